// The object uber-shader's UV camera path: triangles placed at their texture coordinates
// (UV (0, 0) at clip (-1, -1)), the flips, and inverted normals changing shading only.
#include "FwdGpuTest.h"

#include "Core/Math/Matrix.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "fwd/BaseShader.h"
#include "fwd/DefaultShaderInstance.h"
#include "fwd/Shader.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Format.h"
#include "platform/gpu/PipelineTypes.h"
#include "platform/gpu/Resource.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

using namespace Orvane;

namespace UVCameraUberShaderTests {

constexpr uint32_t kSize = 64;

// A quad in world space far from the view (the UV camera ignores the view), facing -z, whose
// texture coordinates span 0.25 to 0.75; the first triangle holds UV (0.25, 0.25),
// (0.75, 0.25) and (0.25, 0.75), the lower-left half of the rectangle in texture space.
const float kPositions[6][4] = {{10, 10, 50, 1}, {12, 10, 50, 1}, {10, 12, 50, 1},
                                {12, 10, 50, 1}, {12, 12, 50, 1}, {10, 12, 50, 1}};
const float kUVs[6][2] = {{0.25f, 0.25f}, {0.75f, 0.25f}, {0.25f, 0.75f},
                          {0.75f, 0.25f}, {0.75f, 0.75f}, {0.25f, 0.75f}};

class UVCameraUberShaderGpuTest : public Test::FwdGpuTest {
protected:
    void SetUp() override
    {
        FwdGpuTest::SetUp();
        uint32_t length = 0;
        const char* source = Fwd::DefaultShaderInstance::GetSource(&length);
        ASSERT_NE(source, nullptr);
        m_shader = new Fwd::Shader(source, length);
        m_shader->SetUseCache(1);
        std::vector<float> normals(6 * 4, 0.0f);
        for (int i = 0; i < 6; ++i)
            normals[i * 4 + 2] = -1.0f;
        m_positions = Buffer(6, 16, kPositions);
        m_normals = Buffer(6, 16, normals.data());
        m_uvs = Buffer(6, 8, kUVs);
        m_target = new D3D11::RenderTarget();
        ASSERT_TRUE(m_target->Create(kSize, kSize, Gpu::FORMAT_R32G32B32A32_FLOAT, 1));
    }
    void TearDown() override
    {
        for (D3D11::StructuredBuffer* buffer : m_buffers)
            buffer->Release();
        if (m_target)
            m_target->Release();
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

    // Draws `vertices` corners through the variant's colour pass into the cleared target
    // with the UV camera's flips and shading mode 1 (the normal as colour) when asked.
    void Draw(uint32_t features, int32_t flipX, int32_t flipY, int32_t invertNormals, uint32_t vertices)
    {
        Fwd::ShaderVariantKey key;
        key.m_featureMask = features | Fwd::kShaderFeatureUVCamera;
        Fwd::ShaderVariant* variant = m_shader->FindOrCreateVariant(key);
        ASSERT_TRUE(variant && variant->m_effect);
        Fwd::BaseShader& effect = *variant->m_effect;
        const Core::Matrix4 identity;
        for (const char* semantic : {"WORLD", "PREVIOUSWORLD", "VIEWPROJECTION", "PREVIOUSVIEWPROJECTION"})
            if (D3D11::ShaderParam* p = effect.GetParameterBySemantic(semantic))
                p->SetMatrix(identity);
        const float white[4] = {1, 1, 1, 1};
        effect.GetParameterBySemantic("MATERIALCOLOUR")->SetRawValue(white, sizeof white);
        effect.GetParameterBySemantic("OBJECTVERTEXBUFFER")->SetStructuredBuffer(m_positions);
        effect.GetParameterBySemantic("OBJECTNORMALBUFFER")->SetStructuredBuffer(m_normals);
        effect.GetParameterBySemantic("OBJECTUVBUFFER")->SetStructuredBuffer(m_uvs);
        D3D11::ShaderParam* flip = effect.GetParameterBySemantic("UVCAMERAFLIP");
        ASSERT_NE(flip, nullptr);
        flip->SetInt3(flipX, flipY, invertNormals);
        if (D3D11::ShaderParam* mode = effect.GetParameterBySemantic("VIEWPORTSHADINGMODE"))
            mode->SetUInt(1);

        const float clear[4] = {0, 0, 0, 0};
        D3D11::RenderDevice::CurrentContext()->ClearRenderTargetView(m_target->GetView(), clear);
        D3D11::RenderTarget* targets[1] = {m_target};
        ASSERT_TRUE(m_device->SetRenderTargets(targets, 1, nullptr, false));
        m_device->SetViewport(0.0f, static_cast<float>(kSize), static_cast<float>(kSize));
        ASSERT_TRUE(effect.SelectTechnique(Fwd::ShaderVariant::GetTechniqueForPass(variant, 0)));
        ASSERT_TRUE(effect.ApplyPass(0));
        Gpu::Context* context = D3D11::RenderDevice::CurrentContext();
        context->IASetPrimitiveTopology(Gpu::PRIMITIVE_TOPOLOGY_TRIANGLELIST);
        context->Draw(vertices, 0);
        effect.EndPass();
        m_device->SetRenderTargets(nullptr, 0, nullptr, false);
        m_texels = ReadFloats(m_target->GetTexture()->GetTexture2D());
    }
    std::array<float, 4> Texel(uint32_t x, uint32_t row) const
    {
        const size_t at = (static_cast<size_t>(row) * kSize + x) * 4;
        return {m_texels[at], m_texels[at + 1], m_texels[at + 2], m_texels[at + 3]};
    }
    bool Covered(uint32_t x, uint32_t row) const { return Texel(x, row)[3] > 0.5f; }
    // The pixel of a texture coordinate without flips: clip (2u - 1, 2v - 1), row 0 at the top.
    static uint32_t Column(float u) { return static_cast<uint32_t>(u * kSize); }
    static uint32_t Row(float v) { return static_cast<uint32_t>((1.0f - v) * kSize); }

    Fwd::Shader* m_shader = nullptr;
    D3D11::RenderTarget* m_target = nullptr;
    D3D11::StructuredBuffer* m_positions = nullptr;
    D3D11::StructuredBuffer* m_normals = nullptr;
    D3D11::StructuredBuffer* m_uvs = nullptr;
    std::vector<D3D11::StructuredBuffer*> m_buffers;
    std::vector<float> m_texels;
};

TEST_F(UVCameraUberShaderGpuTest, QuadLandsOnItsTextureRectangle)
{
    Draw(0, 0, 0, 0, 6);
    // Pixels 16 to 47 on both axes are inside; their neighbours outside are empty.
    for (uint32_t i = 0; i < kSize; ++i) {
        const bool inside = i >= 16 && i < 48;
        EXPECT_EQ(Covered(i, 32), inside) << "column " << i;
        EXPECT_EQ(Covered(32, i), inside) << "row " << i;
    }
}

TEST_F(UVCameraUberShaderGpuTest, UVOriginIsAtTheBottomLeftAndFlippingBothAxesRotatesHalfATurn)
{
    struct Case {
        int32_t flip;
        bool lowerLeft;  // the first triangle covers UV (0.3, 0.3)'s pixel
        bool upperRight; // ... and UV (0.7, 0.7)'s
    };
    for (const Case& c : {Case{0, true, false}, Case{1, false, true}}) {
        SCOPED_TRACE(c.flip);
        Draw(0, c.flip, c.flip, 0, 3);
        EXPECT_EQ(Covered(Column(0.3f), Row(0.3f)), c.lowerLeft);
        EXPECT_EQ(Covered(Column(0.7f), Row(0.7f)), c.upperRight);
        // Nothing outside the mirrored rectangle.
        EXPECT_FALSE(Covered(Column(0.1f), Row(0.1f)));
        EXPECT_FALSE(Covered(Column(0.9f), Row(0.9f)));
    }
}

TEST_F(UVCameraUberShaderGpuTest, InvertedNormalsChangeShadingNotPlacement)
{
    // Shading mode 1 shows the normal: -z gives (0.5, 0.5, 0), inverted (0.5, 0.5, 1).
    for (int32_t invert : {0, 1}) {
        SCOPED_TRACE(invert);
        Draw(Fwd::kShaderFeatureViewportShadingMode, 0, 0, invert, 6);
        const std::array<float, 4> inside = Texel(32, 32);
        EXPECT_NEAR(inside[0], 0.5f, 1e-4f);
        EXPECT_NEAR(inside[1], 0.5f, 1e-4f);
        EXPECT_NEAR(inside[2], invert ? 1.0f : 0.0f, 1e-4f);
        EXPECT_TRUE(Covered(16, 16));
        EXPECT_FALSE(Covered(15, 32));
        EXPECT_FALSE(Covered(48, 32));
    }
}

} // namespace UVCameraUberShaderTests
