// The built-in headers' functions on the GPU: the effects' hash against the program's, and
// G-buffer values encoded by an effect, stored in the targets' formats and decoded by the
// program.
#include "FwdGpuTest.h"

#include "Core/Math/Half.h"
#include "Core/Math/HashRandom.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/ShaderTechnique.h"
#include "d3d11/Texture.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/PipelineTypes.h"
#include "platform/gpu/Resource.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/BaseShader.h"
#include "fwd/BuiltInEffect.h"
#include "fwd/RenderContext.h"
#include "fwd/ShaderCache.h"
#include "fwd/ShaderSharedStructures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

using namespace Orvane;

namespace {

const char* const kHashEffect = R"(
#include "ShaderRandom.h"
uint Count;
RWStructuredBuffer<uint4> Output;

[numthreads(64, 1, 1)]
void HashCS(uint3 id : SV_DispatchThreadID)
{
    if (id.x >= Count)
        return;
    uint n = id.x * 2654435761u;
    Output[id.x] = uint4(n, RandomHash(n), asuint(NormalisedRand(n)), asuint(RandRange(n, -1.0, 3.0)));
}
technique11 Hash { pass P0 { SetComputeShader(CompileShader(cs_5_0, HashCS())); } }
)";

// One entry of the G-buffer table: what a surface writes.
struct GBufferInput {
    float colour[4];   // rgb albedo, a coverage
    float normal[4];   // xyz, w unused
    float specular[4]; // rgb, a unused
    float face[4];     // xyz face normal
    float motion[4];   // xy
    uint32_t material;
    uint32_t lit;
    uint32_t pad[2];
};
static_assert(sizeof(GBufferInput) == 96);

const char* const kGBufferEffect = R"(
#include "ShaderSharedStructures.h"
struct GBufferInput
{
    float4 colour;
    float4 normal;
    float4 specular;
    float4 face;
    float4 motion;
    uint material;
    uint lit;
    uint pad0;
    uint pad1;
};
StructuredBuffer<GBufferInput> Inputs;

// One pixel per entry: a triangle covering the targets, each pixel writing its entry.
float4 CoverVS(uint id : SV_VertexID) : SV_Position
{
    return float4(id == 1 ? 3.0 : -1.0, id == 2 ? -3.0 : 1.0, 0.5, 1.0);
}

GBufferOutput WritePS(float4 position : SV_Position)
{
    GBufferInput i = Inputs[(uint)position.x];
    GBufferOutput o;
    o.m_colour = EncodeGBufferColour(i.colour.rgb, i.colour.a);
    o.m_normal = EncodeGBufferNormal(i.normal.xyz, i.material);
    o.m_specular = EncodeGBufferSpecular(i.specular.rgb, i.lit != 0);
    o.m_bakedLight = EncodeGBufferBakedLight(i.colour.rgb * 4.0);
    o.m_faceNormal = EncodeGBufferFaceNormal(i.face.xyz);
    o.m_motion = EncodeGBufferMotion(i.motion.xy);
    return o;
}

RasterizerState NoCull { CullMode = NONE; };
technique11 Write
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, CoverVS()));
        SetPixelShader(CompileShader(ps_5_0, WritePS()));
        SetRasterizerState(NoCull);
    }
}
)";

// Texel x of a row read back from a target of the given format, as floats.
void ReadTexel(uint32_t format, const uint8_t* row, uint32_t x, float out[4])
{
    for (int c = 0; c < 4; ++c) {
        uint16_t half = 0;
        switch (format) {
        case 28: // R8G8B8A8_UNORM
            out[c] = row[x * 4 + c] / 255.0f;
            break;
        case 10: // R16G16B16A16_FLOAT
            std::memcpy(&half, row + x * 8 + c * 2, 2);
            out[c] = Core::HalfToFloat(half);
            break;
        case 34: // R16G16_FLOAT
            if (c < 2)
                std::memcpy(&half, row + x * 4 + c * 2, 2);
            out[c] = c < 2 ? Core::HalfToFloat(half) : 0.0f;
            break;
        default:
            out[c] = 0.0f;
        }
    }
}

class ShaderHeadersGpuTest : public Test::FwdGpuTest {
protected:
    void TearDown() override
    {
        for (D3D11::StructuredBuffer* buffer : m_buffers)
            buffer->Release();
        if (m_shader)
            m_shader->Release();
        if (m_cache)
            m_cache->Release();
        Orvane::Test::FwdGpuTest::TearDown();
    }

    Fwd::BaseShader* Make(const char* source)
    {
        m_cache = new Fwd::ShaderCache();
        m_shader = new Fwd::BaseShader();
        EXPECT_TRUE(Fwd::CreateEffectFromSource("test.fx", source, std::strlen(source), *m_shader, m_cache))
            << m_shader->GetErrorText();
        return m_shader;
    }

    D3D11::StructuredBuffer* Buffer(uint32_t count, uint32_t stride, bool writable, const void* data)
    {
        auto* buffer = new D3D11::StructuredBuffer();
        m_buffers.push_back(buffer);
        std::vector<uint8_t> zeros(static_cast<size_t>(count) * stride, 0);
        EXPECT_TRUE(buffer->Create(count, stride, false, writable, data ? data : zeros.data()));
        return buffer;
    }

    Fwd::BaseShader* m_shader = nullptr;
    Fwd::ShaderCache* m_cache = nullptr;
    std::vector<D3D11::StructuredBuffer*> m_buffers;
    Fwd::RenderContext m_context;
};

} // namespace

TEST_F(ShaderHeadersGpuTest, EffectHashEqualsTheProgramsHash)
{
    constexpr uint32_t kCount = 10000;
    Fwd::BaseShader* shader = Make(kHashEffect);
    ASSERT_NE(shader->GetEffect(), nullptr);
    D3D11::StructuredBuffer* output = Buffer(kCount, 16, true, nullptr);
    shader->GetParameterByName("Output")->SetUnorderedAccessView(output->GetUAV());
    shader->GetParameterByName("Count")->SetUInt(kCount);
    ASSERT_TRUE(shader->SelectTechnique(shader->GetTechniqueByName("Hash")));
    shader->DispatchCompute(m_context, (kCount + 63) / 64, 1, 1);

    const std::vector<uint8_t> bytes = ReadBuffer(*output);
    ASSERT_EQ(bytes.size(), kCount * 16u);
    std::vector<uint32_t> words(bytes.size() / 4);
    std::memcpy(words.data(), bytes.data(), bytes.size());
    EXPECT_EQ(words[1] & 0xFFu, 83u); // H(0)
    uint32_t mismatches = 0;
    for (uint32_t i = 0; i < kCount; ++i) {
        const uint32_t n = i * 2654435761u;
        ASSERT_EQ(words[4 * i], n);
        if (words[4 * i + 1] != Core::HashRandom::Hash(n) && ++mismatches < 5)
            ADD_FAILURE() << "H(" << n << ") = " << words[4 * i + 1] << ", program " << Core::HashRandom::Hash(n);
        float unit, range;
        std::memcpy(&unit, &words[4 * i + 2], 4);
        std::memcpy(&range, &words[4 * i + 3], 4);
        ASSERT_GE(unit, 0.0f);
        ASSERT_LE(unit, 1.0f);
        ASSERT_GE(range, -1.0f);
        ASSERT_LE(range, 3.0f);
    }
    EXPECT_EQ(mismatches, 0u);
}

TEST_F(ShaderHeadersGpuTest, GBufferWrittenByAnEffectDecodesInTheProgram)
{
    const GBufferInput table[] = {
        {{0.2f, 0.4f, 0.6f, 1.0f}, {0, 0, 1, 0}, {0.5f, 0.5f, 0.5f, 0}, {0, 1, 0, 0}, {0.01f, -0.02f, 0, 0}, 0, 1, {}},
        {{1, 0, 0, 0.5f}, {0.6f, 0.8f, 0, 0}, {1, 0.9f, 0.8f, 0}, {-1, 0, 0, 0}, {-0.5f, 0.25f, 0, 0}, 1, 0, {}},
        {{0, 0, 0, 0}, {-0.48f, 0.6f, -0.64f, 0}, {0, 0, 0, 0}, {0.6f, -0.8f, 0, 0}, {0, 0, 0, 0}, 127, 1, {}},
        {{0.9f, 0.9f, 0.9f, 0.25f}, {0, -1, 0, 0}, {0.1f, 0.2f, 0.3f, 0}, {0, 0, -1, 0}, {1.5f, -1.5f, 0, 0}, 255, 0, {}},
        {{0.5f, 0.5f, 0.5f, 1}, {0.267f, 0.535f, 0.802f, 0}, {2, -1, 0.5f, 0}, {0.577f, 0.577f, 0.577f, 0}, {0, 0, 0, 0}, 1000, 1, {}},
    };
    const uint32_t count = static_cast<uint32_t>(std::size(table));
    Fwd::BaseShader* shader = Make(kGBufferEffect);
    ASSERT_NE(shader->GetEffect(), nullptr);
    D3D11::StructuredBuffer* inputs = Buffer(count, sizeof(GBufferInput), false, table);
    shader->GetParameterByName("Inputs")->SetStructuredBuffer(inputs);

    // The targets in their formats, one pixel per entry.
    D3D11::RenderTarget* targets[Fwd::kGBufferTargetCount] = {};
    for (uint32_t t = 0; t < Fwd::kGBufferTargetCount; ++t) {
        targets[t] = new D3D11::RenderTarget();
        ASSERT_TRUE(targets[t]->Create(count, 1, Fwd::kGBufferFormats[t], 1)) << "target " << t;
    }
    ASSERT_TRUE(m_device->SetRenderTargets(targets, Fwd::kGBufferTargetCount, nullptr, false));
    m_device->SetViewport(0.0f, static_cast<float>(count), 1.0f);
    ASSERT_TRUE(shader->SelectTechnique(shader->GetTechniqueByName("Write")));
    ASSERT_TRUE(shader->ApplyPass(0));
    Gpu::Context* context = D3D11::RenderDevice::CurrentContext();
    context->IASetPrimitiveTopology(Gpu::PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    context->Draw(3, 0);
    shader->EndPass();
    m_device->SetRenderTargets(nullptr, 0, nullptr, false);

    std::vector<uint8_t> rows[Fwd::kGBufferTargetCount];
    for (uint32_t t = 0; t < Fwd::kGBufferTargetCount; ++t) {
        rows[t] = ReadBack(targets[t]->GetTexture()->GetTexture2D());
        ASSERT_GE(rows[t].size(), count * 4u);
        targets[t]->Release();
    }

    for (uint32_t i = 0; i < count; ++i) {
        const GBufferInput& in = table[i];
        float texel[Fwd::kGBufferTargetCount][4];
        for (uint32_t t = 0; t < Fwd::kGBufferTargetCount; ++t)
            ReadTexel(Fwd::kGBufferFormats[t], rows[t].data(), i, texel[t]);
        SCOPED_TRACE(testing::Message() << "entry " << i);
        EXPECT_TRUE(Fwd::GBufferHasSurface(texel[Fwd::kGBufferNormal]));
        EXPECT_EQ(Fwd::DecodeGBufferMaterialIndex(texel[Fwd::kGBufferNormal]), in.material);
        EXPECT_EQ(Fwd::DecodeGBufferLit(texel[Fwd::kGBufferSpecular]), in.lit != 0);
        float face[3];
        Fwd::DecodeGBufferFaceNormal(texel[Fwd::kGBufferFaceNormal], face);
        for (int c = 0; c < 3; ++c) {
            EXPECT_NEAR(texel[Fwd::kGBufferNormal][c], in.normal[c], 1e-3f);
            EXPECT_NEAR(face[c], in.face[c], 1.0f / 127.0f);
            EXPECT_NEAR(texel[Fwd::kGBufferColour][c], in.colour[c], 0.5f / 255.0f + 1e-6f);
            EXPECT_NEAR(texel[Fwd::kGBufferSpecular][c], std::clamp(in.specular[c], 0.0f, 1.0f), 0.5f / 255.0f + 1e-6f);
            EXPECT_NEAR(texel[Fwd::kGBufferBakedLight][c], in.colour[c] * 4.0f, 4e-3f);
        }
        EXPECT_NEAR(texel[Fwd::kGBufferColour][3], in.colour[3], 0.5f / 255.0f + 1e-6f);
        for (int c = 0; c < 2; ++c)
            EXPECT_NEAR(texel[Fwd::kGBufferMotion][c], in.motion[c], 1e-3f);
    }

    // A cleared normal target holds no surface.
    const float cleared[4] = {0, 0, 0, 0};
    EXPECT_FALSE(Fwd::GBufferHasSurface(cleared));
}
