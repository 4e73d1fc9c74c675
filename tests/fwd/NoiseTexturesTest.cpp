// The noise lookup textures: contents read back against the tables and the hash, the shared
// lifetime over holders, and binding by semantic.
#include "FwdGpuTest.h"
#include "platform/gpu/Resource.h"

#include "Core/Math/HashRandom.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/Texture.h"
#include "d3d11/VolumeTexture.h"
#include "fwd/BaseShader.h"
#include "fwd/BuiltInEffect.h"
#include "fwd/NoiseTextures.h"
#include "platform/gpu/Context.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

namespace NoiseTexturesTests {

using Orvane::Fwd::NoiseTextures;

class NoiseTexturesTest : public Orvane::Test::FwdGpuTest {};

std::vector<uint8_t> Texels(Orvane::D3D11::Texture* texture)
{
    return Orvane::Test::FwdGpuTest::ReadBack(texture->GetTexture2D());
}

uint8_t Enc(int c) { return c < 0 ? 0 : (c == 0 ? 127 : 255); }

TEST_F(NoiseTexturesTest, ContentsMatchTheTablesAndTheHash)
{
    // The table is a permutation of 0..255 that starts as improved noise's does.
    std::set<uint8_t> values(NoiseTextures::kPermutation, NoiseTextures::kPermutation + 256);
    EXPECT_EQ(values.size(), 256u);
    const uint8_t* P = NoiseTextures::kPermutation;

    NoiseTextures holder;
    const std::vector<uint8_t> perm = Texels(NoiseTextures::GetSharedPermTexture());
    ASSERT_EQ(perm.size(), 256u * 4);
    EXPECT_EQ(perm[0], 151);
    EXPECT_EQ(perm[4], 160);
    EXPECT_EQ(perm[8], 137);
    EXPECT_EQ(perm[12], 91);
    for (uint32_t x = 0; x < 256; ++x)
        for (uint32_t c = 0; c < 4; ++c)
            ASSERT_EQ(perm[x * 4 + c], P[x]) << x;

    const std::vector<uint8_t> perm2d = Texels(NoiseTextures::GetSharedPermTexture2D());
    ASSERT_EQ(perm2d.size(), 256u * 256 * 4);
    for (uint32_t y = 0; y < 256; y += 5)
        for (uint32_t x = 0; x < 256; ++x) {
            const uint32_t a = P[x] + y, b = P[(x + 1) % 256] + y;
            const uint8_t* t = &perm2d[(y * 256 + x) * 4];
            ASSERT_EQ(t[0], P[a % 256]);
            ASSERT_EQ(t[1], P[(a + 1) % 256]);
            ASSERT_EQ(t[2], P[b % 256]);
            ASSERT_EQ(t[3], P[(b + 1) % 256]);
        }

    static const int kG3[16][3] = {{1, 1, 0},  {-1, 1, 0},  {1, -1, 0}, {-1, -1, 0}, {1, 0, 1},  {-1, 0, 1},
                                   {1, 0, -1}, {-1, 0, -1}, {0, 1, 1}, {0, -1, 1},  {0, 1, -1}, {0, -1, -1},
                                   {1, 1, 0},  {0, -1, 1},  {-1, 1, 0}, {0, -1, -1}};
    const std::vector<uint8_t> grad = Texels(NoiseTextures::GetSharedPermGradTexture());
    ASSERT_EQ(grad.size(), 256u * 4);
    EXPECT_EQ(std::vector<uint8_t>(grad.begin(), grad.begin() + 4), (std::vector<uint8_t>{0, 127, 0, 255}));
    for (uint32_t x = 0; x < 256; ++x) {
        const int* g = kG3[P[x] % 16];
        ASSERT_EQ(grad[x * 4], Enc(g[0]));
        ASSERT_EQ(grad[x * 4 + 1], Enc(g[1]));
        ASSERT_EQ(grad[x * 4 + 2], Enc(g[2]));
        ASSERT_EQ(grad[x * 4 + 3], 255);
    }

    const std::vector<uint8_t> grad4 = Texels(NoiseTextures::GetSharedGradTexture4D());
    ASSERT_EQ(grad4.size(), 32u * 4);
    EXPECT_EQ(std::vector<uint8_t>(grad4.begin(), grad4.begin() + 8),
              (std::vector<uint8_t>{127, 0, 0, 0, 127, 0, 0, 255}));
    EXPECT_EQ(std::vector<uint8_t>(grad4.end() - 4, grad4.end()), (std::vector<uint8_t>{127, 255, 255, 127}));

    const std::vector<uint8_t> hash = Texels(NoiseTextures::GetSharedHashNoiseTexture());
    ASSERT_EQ(hash.size(), 256u * 256 * 4);
    EXPECT_EQ(hash[0], 83);
    for (uint32_t y = 0; y < 256; y += 3)
        for (uint32_t x = 0; x < 256; ++x) {
            const uint8_t* t = &hash[(y * 256 + x) * 4];
            ASSERT_EQ(t[0], Orvane::Core::HashRandom::Hash(y * 256 + x) % 256);
            ASSERT_EQ(t[1], Orvane::Core::HashRandom::Hash(((y + 17) % 256) * 256 + (x + 37) % 256) % 256);
            ASSERT_EQ(t[2], 0);
            ASSERT_EQ(t[3], 0);
        }

    const std::vector<float> volume =
        ReadFloats(NoiseTextures::GetSharedNoise3DTexture()->GetTexture3D());
    ASSERT_EQ(volume.size(), 8u * 8 * 8 * 4);
    for (uint32_t t = 0; t < 512; ++t)
        for (uint32_t k = 0; k < 4; ++k) {
            const float expected = static_cast<float>(Orvane::Core::HashRandom::Hash(4 * t + k + 1)) * 0x1p-32f;
            ASSERT_EQ(volume[t * 4 + k], expected) << t << " " << k;
        }
    const auto& desc = NoiseTextures::GetSharedNoise3DTexture()->GetDesc();
    EXPECT_EQ(desc.Format, 2u);
    EXPECT_EQ(NoiseTextures::GetSharedPermTexture2D()->GetDesc().Format, 28u);
    EXPECT_EQ(NoiseTextures::GetSharedPermTexture2D()->GetDesc().MipLevels, 1u);
}

TEST_F(NoiseTexturesTest, HoldersShareOneSetAndTheLastReleaseClearsIt)
{
    const auto pointers = [] {
        return std::vector<const void*>{NoiseTextures::GetSharedPermTexture(),
                                        NoiseTextures::GetSharedPermTexture2D(),
                                        NoiseTextures::GetSharedPermGradTexture(),
                                        NoiseTextures::GetSharedGradTexture4D(),
                                        NoiseTextures::GetSharedHashNoiseTexture(),
                                        NoiseTextures::GetSharedNoise3DTexture()};
    };
    for (const void* p : pointers())
        EXPECT_EQ(p, nullptr);
    std::vector<const void*> first;
    {
        auto* a = new NoiseTextures();
        first = pointers();
        auto* b = new NoiseTextures();
        EXPECT_EQ(pointers(), first);
        EXPECT_EQ(NoiseTextures::GetSharedPermTexture()->GetRefCount(), 2u);
        EXPECT_EQ(NoiseTextures::GetSharedNoise3DTexture()->GetRefCount(), 2u);
        delete a;
        EXPECT_EQ(pointers(), first);
        EXPECT_EQ(NoiseTextures::GetSharedPermTexture()->GetRefCount(), 1u);
        delete b;
    }
    for (const void* p : pointers())
        EXPECT_EQ(p, nullptr);
    {
        NoiseTextures third;
        for (const void* p : pointers())
            EXPECT_NE(p, nullptr);
        EXPECT_EQ(NoiseTextures::GetSharedHashNoiseTexture()->GetRefCount(), 1u);
    }
    for (const void* p : pointers())
        EXPECT_EQ(p, nullptr);
}

TEST_F(NoiseTexturesTest, BindSetsOnlyTheSemanticsTheEffectHas)
{
    static const char* const kVolumeOnly = R"(
Texture3D Noise : NOISE3DTEXTURE;
SamplerState S { Filter = MIN_MAG_MIP_POINT; };
RWStructuredBuffer<float4> Output;
[numthreads(1, 1, 1)] void MainCS() { Output[0] = Noise.SampleLevel(S, float3(0.0625, 0.0625, 0.0625), 0); }
technique11 T { pass P0 { SetComputeShader(CompileShader(cs_5_0, MainCS())); } }
)";
    static const char* const kHeaders = R"(
#include "PerlinShader.h"
#include "FastPerlinShader.h"
RWStructuredBuffer<float4> Output;
[numthreads(1, 1, 1)] void MainCS()
{
    Output[0] = float4(PerlinNoise3D(float3(0.3, 0.6, 0.9)), HashNoise3D(float3(1.5, 2.5, 3.5)),
                       FastNoise3D(float3(0.5, 0.5, 0.5)).x, PerlinPerm(0));
}
technique11 T { pass P0 { SetComputeShader(CompileShader(cs_5_0, MainCS())); } }
)";
    class Recorder : public Orvane::Fwd::ShaderTestHook {
    public:
        void OnShaderEvent(const Orvane::Fwd::ShaderEvent& event) override
        {
            if (event.m_kind == Orvane::Fwd::ShaderEvent::kLookupBySemantic)
                m_found.push_back(std::string(event.m_key) + (event.m_found ? "+" : "-"));
        }
        std::vector<std::string> m_found;
    };

    NoiseTextures holder;
    auto* volumeOnly = new Orvane::Fwd::BaseShader();
    ASSERT_TRUE(Orvane::Fwd::CreateEffectFromSource("VolumeOnly", kVolumeOnly, std::strlen(kVolumeOnly), *volumeOnly));
    auto* headers = new Orvane::Fwd::BaseShader();
    ASSERT_TRUE(Orvane::Fwd::CreateEffectFromSource("NoiseHeaders", kHeaders, std::strlen(kHeaders), *headers))
        << headers->GetErrorText();

    Recorder recorder;
    Orvane::Fwd::BaseShader::SetTestHook(&recorder);
    holder.Bind(*volumeOnly);
    Orvane::Fwd::BaseShader::SetTestHook(nullptr);
    EXPECT_EQ(recorder.m_found, (std::vector<std::string>{"PERMTEXTURE-", "PERMTEXTURE2D-", "PERMGRADTEXTURE-",
                                                          "GRADTEXTURE4D-", "NOISE3DTEXTURE+", "HASHNOISETEXTURE-"}));

    // Both headers' parameters are found by semantic and take the textures.
    recorder.m_found.clear();
    Orvane::Fwd::BaseShader::SetTestHook(&recorder);
    holder.Bind(*headers);
    Orvane::Fwd::BaseShader::SetTestHook(nullptr);
    for (const std::string& entry : recorder.m_found)
        EXPECT_EQ(entry.back(), '+') << entry;

    headers->Release();
    volumeOnly->Release();
}

} // namespace NoiseTexturesTests
