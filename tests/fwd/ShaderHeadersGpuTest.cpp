// The built-in headers' functions on the GPU: the effects' hash against the program's, and
// G-buffer values encoded by an effect, stored in the targets' formats and decoded by the
// program.
#include "FwdGpuTest.h"

#include "Core/Math/Half.h"
#include "Core/Math/HashRandom.h"
#include "Core/Math/Matrix.h"
#include "Core/Math/Vector.h"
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

// The G-buffer round trip: values written by the "GBufferTestWriter" effect through the
// shaders' encoding, stored in the targets' formats, decode in the program to what was
// written.
TEST_F(ShaderHeadersGpuTest, GBufferWrittenByTheTestWriterDecodesInTheProgram)
{
    using Value = Fwd::GBufferTestValue;
    const Value table[] = {
        {{0.2f, 0.4f, 0.6f, 1.0f}, {0, 0, 1, 0}, {0.5f, 0.25f, 0.75f, 1}, {0.5f, 1, 2, 0}, {0, 1, 0, 0},
         {0.01f, -0.02f, 0, 0}, 0, 0, 0.5f, 0},
        {{1, 0, 0, 0.5f}, {0.6f, 0.8f, 0, 0}, {1, 0.9f, 0.8f, 0}, {0, 0, 0, 0}, {-1, 0, 0, 0},
         {-0.5f, 0.25f, 0, 0}, 1, 0, 0.5f, 0},
        {{0, 0, 0, 0}, {-0.48f, 0.6f, -0.64f, 0}, {0, 0, 0, 1}, {4, 3, 2, 0}, {0.6f, -0.8f, 0, 0}, {0, 0, 0, 0},
         127, 0, 0.5f, 0},
        {{0.9f, 0.9f, 0.9f, 0.25f}, {0, -2, 0, 0}, {0.1f, 0.2f, 0.3f, 0}, {1, 1, 1, 0}, {0, 0, -1, 0},
         {1.5f, -1.5f, 0, 0}, 255, 0, 0.5f, 0},
        {{0.5f, 0.5f, 0.5f, 1}, {0.267f, 0.535f, 0.802f, 0}, {2, -1, 0.5f, 1}, {0, 0, 0, 0},
         {0.577f, 0.577f, 0.577f, 0}, {0, 0, 0, 0}, 1000, 0, 0.5f, 0},
    };
    const uint32_t count = static_cast<uint32_t>(std::size(table));
    m_shader = new Fwd::BaseShader();
    ASSERT_TRUE(Fwd::CreateBuiltInEffect("GBufferTestWriter", *m_shader)) << m_shader->GetErrorText();
    D3D11::StructuredBuffer* inputs = Buffer(count, sizeof(Value), false, table);
    m_shader->GetParameterBySemantic("GBUFFERTESTVALUES")->SetStructuredBuffer(inputs);
    m_shader->GetParameterBySemantic("GBUFFERTESTWIDTH")->SetUInt(count);

    // The targets in their formats, one pixel per entry.
    D3D11::RenderTarget* targets[Fwd::kGBufferTargetCount] = {};
    for (uint32_t t = 0; t < Fwd::kGBufferTargetCount; ++t) {
        targets[t] = new D3D11::RenderTarget();
        ASSERT_TRUE(targets[t]->Create(count, 1, Fwd::kGBufferFormats[t], 1)) << "target " << t;
    }
    ASSERT_TRUE(m_device->SetRenderTargets(targets, Fwd::kGBufferTargetCount, nullptr, false));
    m_device->SetViewport(0.0f, static_cast<float>(count), 1.0f);
    ASSERT_TRUE(m_shader->SelectTechnique(m_shader->GetTechniqueByName("WriteGBuffer")));
    ASSERT_TRUE(m_shader->ApplyPass(0));
    Gpu::Context* context = D3D11::RenderDevice::CurrentContext();
    context->IASetPrimitiveTopology(Gpu::PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    context->Draw(3, 0);
    m_shader->EndPass();
    m_device->SetRenderTargets(nullptr, 0, nullptr, false);

    std::vector<uint8_t> rows[Fwd::kGBufferTargetCount];
    for (uint32_t t = 0; t < Fwd::kGBufferTargetCount; ++t) {
        rows[t] = ReadBack(targets[t]->GetTexture()->GetTexture2D());
        ASSERT_GE(rows[t].size(), count * 4u);
        targets[t]->Release();
    }

    for (uint32_t i = 0; i < count; ++i) {
        const Value& in = table[i];
        float texel[Fwd::kGBufferTargetCount][4];
        for (uint32_t t = 0; t < Fwd::kGBufferTargetCount; ++t)
            ReadTexel(Fwd::kGBufferFormats[t], rows[t].data(), i, texel[t]);
        const Fwd::GBufferSample s =
            Fwd::DecodeGBuffer(texel[Fwd::kGBufferColour], texel[Fwd::kGBufferNormal], texel[Fwd::kGBufferSpecular],
                               texel[Fwd::kGBufferBakedLight], texel[Fwd::kGBufferFaceNormal], texel[Fwd::kGBufferMotion]);
        SCOPED_TRACE(testing::Message() << "entry " << i);
        EXPECT_TRUE(s.m_hasSurface);
        EXPECT_EQ(s.m_materialIndex, in.m_materialIndex);
        EXPECT_EQ(s.m_lit, in.m_specular[3] > 0.5f);
        EXPECT_TRUE(s.m_faceNormalWritten);
        EXPECT_NEAR(s.m_metallicness, std::clamp(in.m_specular[0], 0.0f, 1.0f), 0.5f / 255.0f + 1e-6f);
        EXPECT_NEAR(s.m_roughness, std::clamp(in.m_specular[1], 0.0f, 1.0f), 0.5f / 255.0f + 1e-6f);
        EXPECT_NEAR(s.m_specularity, std::clamp(in.m_specular[2], 0.0f, 1.0f), 0.5f / 255.0f + 1e-6f);
        const float length = std::sqrt(in.m_normal[0] * in.m_normal[0] + in.m_normal[1] * in.m_normal[1] +
                                       in.m_normal[2] * in.m_normal[2]);
        for (int c = 0; c < 3; ++c) {
            EXPECT_NEAR(s.m_normal[c], in.m_normal[c] / length, 1e-3f); // stored as a unit vector
            EXPECT_NEAR(s.m_faceNormal[c], in.m_faceNormal[c], 1.0f / 127.0f);
            EXPECT_NEAR(s.m_albedo[c], in.m_albedoCoverage[c], 0.5f / 255.0f + 1e-6f);
            EXPECT_NEAR(s.m_bakedLight[c], in.m_bakedLight[c], 4e-3f);
        }
        EXPECT_NEAR(s.m_coverage, in.m_albedoCoverage[3], 0.5f / 255.0f + 1e-6f);
        EXPECT_EQ(texel[Fwd::kGBufferBakedLight][3], 0.0f);
        for (int c = 0; c < 2; ++c)
            EXPECT_NEAR(s.m_motion[c], in.m_motion[c], 1e-3f);
    }

    // A cleared normal target holds no surface.
    EXPECT_FALSE(Fwd::GBufferHasSurface(Fwd::kGBufferNormalClear));
}

// World positions from depth: a point projected by a view-projection decodes back through
// its inverse.
TEST(GBufferContractTest, WorldPositionDecodesFromDepthAndTheInverseViewProjection)
{
    const Core::Matrix4 view = Core::Matrix4::LookAtView(Core::Vector3(0, 0, 0), Core::Vector3(1, 2, -5),
                                                          Core::Vector3(0, 1, 0));
    const Core::Matrix4 projection = Core::Matrix4::PerspectiveFov(1.0f, 1.5f, 0.1f, 100.0f);
    const Core::Matrix4 viewProjection = view * projection;
    const Core::Matrix4 inverse = Core::Matrix4::Inverse(viewProjection);
    const float points[][3] = {{0, 0, 0}, {1, -0.5f, 2}, {-3, 1, 4}};
    for (const auto& p : points) {
        const Core::Vector4 clip = Core::TransformVector4(Core::Vector4(p[0], p[1], p[2], 1.0f), viewProjection);
        const float u = clip.x / clip.w * 0.5f + 0.5f;
        const float v = 0.5f - clip.y / clip.w * 0.5f;
        float decoded[3];
        Fwd::DecodeGBufferWorldPosition(u, v, clip.z / clip.w, &inverse.m[0][0], decoded);
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(decoded[c], p[c], 1e-3f);
    }
}
