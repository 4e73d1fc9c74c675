// The object shader's right-eye shift of a stereo panorama: with "INTEROCCULAR360PARAMS"
// (I, C, 0.1, M) every camera-space point p moves by normalize(cross(normalize(p), +Y)) x I x f,
// f = min(max((C - |p|) x 0.1, -1), M); with I = 0 nothing moves.
#include "FwdGpuTest.h"

#include "Core/Math/Matrix.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/ShaderParam.h"
#include "platform/gpu/Resource.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "fwd/BaseShader.h"
#include "fwd/DefaultShaderInstance.h"
#include "fwd/Shader.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Format.h"
#include "platform/gpu/PipelineTypes.h"

#include <gtest/gtest.h>

#include <vector>

namespace PanoramaEyeShiftTests {

using namespace Orvane;

constexpr uint32_t kSize = 64;

class PanoramaEyeShiftGpuTest : public Test::FwdGpuTest {
protected:
    void TearDown() override
    {
        for (D3D11::StructuredBuffer* buffer : m_buffers)
            buffer->Release();
        if (m_shader)
            m_shader->Release();
        FwdGpuTest::TearDown();
    }
    D3D11::StructuredBuffer* Buffer(uint32_t count, uint32_t stride, const void* data)
    {
        auto* buffer = new D3D11::StructuredBuffer();
        m_buffers.push_back(buffer);
        EXPECT_TRUE(buffer->Create(count, stride, false, false, data));
        return buffer;
    }
    // Columns of the middle row covered by a square 0.5 wide around x = 0 at distance 5,
    // drawn with the given eye parameters (orthographic in x and y).
    std::vector<int> CoveredColumns(float interocular)
    {
        uint32_t length = 0;
        const char* source = Fwd::DefaultShaderInstance::GetSource(&length);
        if (!m_shader) {
            m_shader = new Fwd::Shader(source, length);
            m_shader->SetUseCache(1);
        }
        Fwd::ShaderVariantKey key;
        Fwd::ShaderVariant* variant = m_shader->FindOrCreateVariant(key);
        EXPECT_TRUE(variant && variant->m_effect);
        if (!variant || !variant->m_effect)
            return {};
        Fwd::BaseShader& effect = *variant->m_effect;
        const float positions[6][4] = {{-0.25f, 0.25f, 5, 1}, {0.25f, 0.25f, 5, 1},   {-0.25f, -0.25f, 5, 1},
                                       {0.25f, 0.25f, 5, 1},  {0.25f, -0.25f, 5, 1}, {-0.25f, -0.25f, 5, 1}};
        const float normals[6][4] = {{0, 0, -1, 0}, {0, 0, -1, 0}, {0, 0, -1, 0},
                                     {0, 0, -1, 0}, {0, 0, -1, 0}, {0, 0, -1, 0}};
        const float uvs[6][2] = {};
        effect.GetParameterBySemantic("OBJECTVERTEXBUFFER")->SetStructuredBuffer(Buffer(6, 16, positions));
        effect.GetParameterBySemantic("OBJECTNORMALBUFFER")->SetStructuredBuffer(Buffer(6, 16, normals));
        effect.GetParameterBySemantic("OBJECTUVBUFFER")->SetStructuredBuffer(Buffer(6, 8, uvs));
        const Core::Matrix4 identity;
        for (const char* semantic : {"WORLD", "PREVIOUSWORLD", "VIEW", "VIEWINVERSE", "PREVIOUSVIEWPROJECTION"})
            effect.GetParameterBySemantic(semantic)->SetMatrix(identity);
        // Depth 5 lands at 0.5.
        effect.GetParameterBySemantic("VIEWPROJECTION")->SetMatrix(Core::Matrix4::Scaling(1.0f, 1.0f, 0.1f));
        const float colour[4] = {1, 1, 1, 1};
        effect.GetParameterBySemantic("MATERIALCOLOUR")->SetRawValue(colour, 16);
        effect.GetParameterBySemantic("INTEROCCULAR360PARAMS")->SetFloat4(interocular, 10.0f, 0.1f, 1.0f);

        auto* target = new D3D11::RenderTarget();
        EXPECT_TRUE(target->Create(kSize, kSize, Gpu::FORMAT_R32G32B32A32_FLOAT, 1));
        target->Clear(0);
        EXPECT_TRUE(m_device->SetRenderTargets(&target, 1, nullptr, false));
        m_device->SetViewport(0.0f, static_cast<float>(kSize), static_cast<float>(kSize));
        EXPECT_TRUE(effect.SelectTechnique(Fwd::ShaderVariant::GetTechniqueForPass(variant, 0)));
        EXPECT_TRUE(effect.ApplyPass(0));
        Gpu::Context* context = D3D11::RenderDevice::CurrentContext();
        context->IASetPrimitiveTopology(Gpu::PRIMITIVE_TOPOLOGY_TRIANGLELIST);
        context->Draw(6, 0);
        effect.EndPass();
        m_device->SetRenderTargets(nullptr, 0, nullptr, false);
        const std::vector<float> f = ReadFloats(target->GetTexture()->GetTexture2D());
        target->Release();
        std::vector<int> columns;
        for (uint32_t x = 0; x < kSize; ++x)
            if (f.size() >= kSize * kSize * 4 && f[((kSize / 2) * kSize + x) * 4 + 3] > 0.5f)
                columns.push_back(static_cast<int>(x));
        return columns;
    }

    Fwd::Shader* m_shader = nullptr;
    std::vector<D3D11::StructuredBuffer*> m_buffers;
};

TEST_F(PanoramaEyeShiftGpuTest, RightEyeMovesPointsSidewaysByTheConvergenceFactor)
{
    // Unmoved: x from -0.25 to 0.25, pixels 24 to 39.
    const std::vector<int> still = CoveredColumns(0.0f);
    ASSERT_FALSE(still.empty());
    EXPECT_EQ(still.front(), 24);
    EXPECT_EQ(still.back(), 39);
    // I = 0.5 at |p| = 5 with C = 10: f = 0.5, and cross(+Z, +Y) = -X, so the square moves
    // 0.25 to the left (8 pixels).
    const std::vector<int> moved = CoveredColumns(0.5f);
    ASSERT_FALSE(moved.empty());
    EXPECT_NEAR(moved.front(), 16, 1);
    EXPECT_NEAR(moved.back(), 31, 1);
}

} // namespace PanoramaEyeShiftTests
