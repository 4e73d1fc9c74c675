// The object uber-shader drawing a quad into 64 x 64 targets: the unlit colour, one
// directional light against the diffuse value computed here, the G-buffer contract, a
// tessellated variant, and the techniques and variables callers look up by name.
#include "FwdGpuTest.h"

#include "Core/Math/Half.h"
#include "Core/Math/Matrix.h"
#include "d3d11/ConstantBuffer.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "fwd/BaseShader.h"
#include "fwd/DefaultShaderInstance.h"
#include "fwd/Shader.h"
#include "fwd/ShaderSharedStructures.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/PipelineTypes.h"
#include "platform/gpu/Resource.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

using namespace Orvane;

namespace {

constexpr uint32_t kUberTargetSize = 64;
constexpr uint32_t kUberFormatRGBA32F = 2;

// Two clockwise triangles covering the view at depth 0.5, facing the camera (normal -z).
const float kUberQuadPositions[6][4] = {{-1, 1, 0.5f, 1}, {1, 1, 0.5f, 1},   {-1, -1, 0.5f, 1},
                                {1, 1, 0.5f, 1},  {1, -1, 0.5f, 1}, {-1, -1, 0.5f, 1}};

class ObjectUberShaderGpuTest : public Test::FwdGpuTest {
protected:
    void SetUp() override
    {
        Orvane::Test::FwdGpuTest::SetUp();
        uint32_t length = 0;
        const char* source = Fwd::DefaultShaderInstance::GetSource(&length);
        ASSERT_NE(source, nullptr);
        m_shader = new Fwd::Shader(source, length);
        m_shader->SetUseCache(1);
        std::vector<float> normals(6 * 4, 0.0f), uvs(6 * 2, 0.0f);
        for (int i = 0; i < 6; ++i) {
            normals[i * 4 + 2] = -1.0f;
            uvs[i * 2] = kUberQuadPositions[i][0] * 0.5f + 0.5f;
            uvs[i * 2 + 1] = 0.5f - kUberQuadPositions[i][1] * 0.5f;
        }
        m_positions = Buffer(6, 16, kUberQuadPositions);
        m_normals = Buffer(6, 16, normals.data());
        m_uvs = Buffer(6, 8, uvs.data());
    }

    void TearDown() override
    {
        for (D3D11::StructuredBuffer* buffer : m_buffers)
            buffer->Release();
        if (m_lights)
            m_lights->Release();
        if (m_shader)
            m_shader->Release();
        Orvane::Test::FwdGpuTest::TearDown();
    }

    D3D11::StructuredBuffer* Buffer(uint32_t count, uint32_t stride, const void* data)
    {
        auto* buffer = new D3D11::StructuredBuffer();
        m_buffers.push_back(buffer);
        EXPECT_TRUE(buffer->Create(count, stride, false, false, data));
        return buffer;
    }

    Fwd::ShaderVariant* Variant(uint32_t features)
    {
        Fwd::ShaderVariantKey key;
        key.m_featureMask = features;
        Fwd::ShaderVariant* variant = m_shader->FindOrCreateVariant(key);
        EXPECT_NE(variant, nullptr) << "features " << std::hex << features;
        return variant;
    }

    void Set(Fwd::BaseShader& effect, const char* semantic, const float* values, uint32_t count)
    {
        D3D11::ShaderParam* param = effect.GetParameterBySemantic(semantic);
        ASSERT_NE(param, nullptr) << semantic;
        param->SetRawValue(values, count * 4);
    }

    // Identity transforms, the quad's buffers, the material colour and index.
    void Prepare(Fwd::BaseShader& effect, const float colour[4], int32_t materialIndex)
    {
        const Core::Matrix4 identity;
        for (const char* semantic : {"WORLD", "PREVIOUSWORLD", "VIEWPROJECTION", "PREVIOUSVIEWPROJECTION"})
            effect.GetParameterBySemantic(semantic)->SetMatrix(identity);
        Set(effect, "MATERIALCOLOUR", colour, 4);
        effect.GetParameterBySemantic("MATERIALINDEX")->SetInt(materialIndex);
        effect.GetParameterBySemantic("OBJECTVERTEXBUFFER")->SetStructuredBuffer(m_positions);
        effect.GetParameterBySemantic("OBJECTNORMALBUFFER")->SetStructuredBuffer(m_normals);
        effect.GetParameterBySemantic("OBJECTUVBUFFER")->SetStructuredBuffer(m_uvs);
    }

    void Draw(Fwd::BaseShader& effect, D3D11::ShaderTechnique* technique, D3D11::RenderTarget* const* targets,
              uint32_t count, uint32_t topology = Gpu::PRIMITIVE_TOPOLOGY_TRIANGLELIST)
    {
        ASSERT_NE(technique, nullptr);
        ASSERT_TRUE(m_device->SetRenderTargets(targets, count, nullptr, false));
        m_device->SetViewport(0.0f, static_cast<float>(kUberTargetSize), static_cast<float>(kUberTargetSize));
        ASSERT_TRUE(effect.SelectTechnique(technique));
        ASSERT_TRUE(effect.ApplyPass(0));
        Gpu::Context* context = D3D11::RenderDevice::CurrentContext();
        context->IASetPrimitiveTopology(topology);
        context->Draw(6, 0);
        effect.EndPass();
        m_device->SetRenderTargets(nullptr, 0, nullptr, false);
    }

    D3D11::RenderTarget* Target(uint32_t format)
    {
        auto* target = new D3D11::RenderTarget();
        EXPECT_TRUE(target->Create(kUberTargetSize, kUberTargetSize, format, 1));
        target->Clear(0);
        return target;
    }

    // The centre texel of a float target.
    std::vector<float> Centre(D3D11::RenderTarget* target)
    {
        const std::vector<float> floats = ReadFloats(target->GetTexture()->GetTexture2D());
        const size_t at = (static_cast<size_t>(kUberTargetSize / 2) * kUberTargetSize + kUberTargetSize / 2) * 4;
        if (floats.size() < at + 4)
            return {};
        return {floats.begin() + at, floats.begin() + at + 4};
    }

    Fwd::Shader* m_shader = nullptr;
    D3D11::ConstantBuffer* m_lights = nullptr;
    D3D11::StructuredBuffer* m_positions = nullptr;
    D3D11::StructuredBuffer* m_normals = nullptr;
    D3D11::StructuredBuffer* m_uvs = nullptr;
    std::vector<D3D11::StructuredBuffer*> m_buffers;
};

} // namespace

TEST_F(ObjectUberShaderGpuTest, ColorNormalDrawsTheMaterialColourUnlitAndTheDiffuseLightLit)
{
    const float colour[4] = {0.5f, 0.75f, 1.0f, 1.0f};
    Fwd::ShaderVariant* unlit = Variant(0);
    ASSERT_TRUE(unlit && unlit->m_effect);
    Prepare(*unlit->m_effect, colour, 0);
    D3D11::RenderTarget* target = Target(kUberFormatRGBA32F);
    Draw(*unlit->m_effect, Fwd::ShaderVariant::GetTechniqueForPass(unlit, 0), &target, 1);
    std::vector<float> texel = Centre(target);
    ASSERT_EQ(texel.size(), 4u);
    for (int c = 0; c < 4; ++c)
        EXPECT_NEAR(texel[c], colour[c], 1e-5f) << "channel " << c;

    // One directional light at 45 degrees and an ambient term.
    Fwd::ShaderVariant* lit = Variant(Fwd::kShaderFeatureLighting);
    ASSERT_TRUE(lit && lit->m_effect);
    Prepare(*lit->m_effect, colour, 0);
    Fwd::ForwardLightingConstantBufferStruct lights{};
    const float light[3] = {0.8f, 0.6f, 0.4f};
    const float ambient[3] = {0.1f, 0.05f, 0.0f};
    std::memcpy(lights.m_directionalLights[0].m_colour, light, sizeof light);
    lights.m_directionalLights[0].m_direction[0] = 1.0f;
    lights.m_directionalLights[0].m_direction[2] = 1.0f;
    for (uint32_t& word : lights.m_directionalLights[0].m_affectedObjectsMask)
        word = 0xFFFFFFFFu;
    std::memcpy(lights.m_ambientColour, ambient, sizeof ambient);
    lights.m_numDirectionalLights = 1;
    m_lights = new D3D11::ConstantBuffer();
    ASSERT_TRUE(m_lights->Create(sizeof lights));
    void* mapped = m_lights->Lock();
    ASSERT_NE(mapped, nullptr);
    std::memcpy(mapped, &lights, sizeof lights);
    m_lights->Unlock();
    D3D11::ShaderParam* buffer = lit->m_effect->GetParameterByName("ForwardRenderLightBuffer");
    ASSERT_NE(buffer, nullptr);
    buffer->SetConstantBuffer(m_lights);
    lit->m_effect->GetParameterBySemantic("OBJECTINDEX")->SetInt(1);

    target->Clear(0);
    Draw(*lit->m_effect, Fwd::ShaderVariant::GetTechniqueForPass(lit, 0), &target, 1);
    texel = Centre(target);
    ASSERT_EQ(texel.size(), 4u);
    const float ndotl = 1.0f / std::sqrt(2.0f); // the normal -z against the light from (-1, 0, -1)
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(texel[c], colour[c] * (ambient[c] + light[c] * ndotl), 1e-3f) << "channel " << c;
    target->Release();
}

TEST_F(ObjectUberShaderGpuTest, GBufferPassFillsTheTargetsAsTheContractDecodes)
{
    const float colour[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    Fwd::ShaderVariant* variant = Variant(0);
    ASSERT_TRUE(variant && variant->m_effect);
    Prepare(*variant->m_effect, colour, 6);
    D3D11::RenderTarget* targets[Fwd::kGBufferTargetCount];
    for (uint32_t t = 0; t < Fwd::kGBufferTargetCount; ++t)
        targets[t] = Target(Fwd::kGBufferFormats[t]);
    Draw(*variant->m_effect, Fwd::ShaderVariant::GetTechniqueForPass(variant, -5), targets, Fwd::kGBufferTargetCount);

    float texel[Fwd::kGBufferTargetCount][4] = {};
    for (uint32_t t = 0; t < Fwd::kGBufferTargetCount; ++t) {
        const std::vector<uint8_t> bytes = ReadBack(targets[t]->GetTexture()->GetTexture2D());
        const size_t pixel = static_cast<size_t>(kUberTargetSize / 2) * kUberTargetSize + kUberTargetSize / 2;
        for (int c = 0; c < 4; ++c) {
            uint16_t half = 0;
            switch (Fwd::kGBufferFormats[t]) {
            case 28: texel[t][c] = bytes[pixel * 4 + c] / 255.0f; break;
            case 10:
                std::memcpy(&half, &bytes[pixel * 8 + c * 2], 2);
                texel[t][c] = Core::HalfToFloat(half);
                break;
            case 34:
                if (c < 2)
                    std::memcpy(&half, &bytes[pixel * 4 + c * 2], 2);
                texel[t][c] = c < 2 ? Core::HalfToFloat(half) : 0.0f;
                break;
            }
        }
        targets[t]->Release();
    }
    EXPECT_TRUE(Fwd::GBufferHasSurface(texel[Fwd::kGBufferNormal]));
    EXPECT_NEAR(texel[Fwd::kGBufferNormal][3], 7.0f, 1e-3f); // material index + 1
    EXPECT_EQ(Fwd::DecodeGBufferMaterialIndex(texel[Fwd::kGBufferNormal]), 6u);
    EXPECT_FALSE(Fwd::DecodeGBufferLit(texel[Fwd::kGBufferSpecular]));
    float face[3];
    Fwd::DecodeGBufferFaceNormal(texel[Fwd::kGBufferFaceNormal], face);
    const float normal[3] = {0.0f, 0.0f, -1.0f};
    for (int c = 0; c < 3; ++c) {
        EXPECT_NEAR(texel[Fwd::kGBufferColour][c], colour[c], 0.5f / 255.0f + 1e-6f) << c;
        EXPECT_NEAR(texel[Fwd::kGBufferNormal][c], normal[c], 1e-3f) << c;
        EXPECT_NEAR(face[c], normal[c], 1.0f / 127.0f) << c;
    }
    EXPECT_NEAR(texel[Fwd::kGBufferMotion][0], 0.0f, 1e-3f);
    EXPECT_NEAR(texel[Fwd::kGBufferMotion][1], 0.0f, 1e-3f);
}

TEST_F(ObjectUberShaderGpuTest, TessellatedVariantDrawsPatches)
{
    const float colour[4] = {0.125f, 0.25f, 0.5f, 1.0f};
    Fwd::ShaderVariant* variant = Variant(Fwd::kShaderFeatureTessellation);
    ASSERT_TRUE(variant && variant->m_effect);
    Prepare(*variant->m_effect, colour, 0);
    variant->m_effect->GetParameterBySemantic("MAXTESSELLATIONFACTOR")->SetFloat(4.0f);
    D3D11::RenderTarget* target = Target(kUberFormatRGBA32F);
    Draw(*variant->m_effect, Fwd::ShaderVariant::GetTechniqueForPass(variant, 0), &target, 1,
         Gpu::PRIMITIVE_TOPOLOGY_1_CONTROL_POINT_PATCHLIST + 2);
    const std::vector<float> floats = ReadFloats(target->GetTexture()->GetTexture2D());
    target->Release();
    ASSERT_EQ(floats.size(), kUberTargetSize * kUberTargetSize * 4u);
    uint32_t covered = 0;
    for (size_t p = 0; p < kUberTargetSize * kUberTargetSize; ++p)
        covered += std::fabs(floats[p * 4] - colour[0]) < 1e-5f && std::fabs(floats[p * 4 + 2] - colour[2]) < 1e-5f;
    EXPECT_EQ(covered, kUberTargetSize * kUberTargetSize);
}

TEST_F(ObjectUberShaderGpuTest, TechniquesAndNamedVariablesOfAVariant)
{
    Fwd::ShaderVariant* variant = Variant(0);
    ASSERT_TRUE(variant && variant->m_effect);
    for (uint32_t slot = 0; slot < Fwd::kUberShaderTechniqueSlotCount; ++slot) {
        const std::string name = Fwd::GetUberShaderPassTechniqueName(slot);
        const bool absent = name.empty() || name == "RenderToVolume" || name == "RenderUvsPass" ||
                            name == "CaptureTriangleOctreeGeometry";
        EXPECT_EQ(variant->m_techniques[slot] == nullptr, absent) << "slot " << slot << " " << name;
    }
    for (const char* name : {"LinesDefault", "LinesExpandedDefault", "PointsDefault"})
        EXPECT_NE(variant->m_effect->GetTechniqueByName(name), nullptr) << name;
    for (const char* name : {"ForwardRenderLightBuffer", "EnvmapCubemap", "CurrentBlendState",
                             "CurrentColourTextureSampler", "CurrentDiffuseTextureSampler",
                             "CurrentUVRemapTextureSampler", "CurrentRasterState"})
        EXPECT_NE(variant->m_effect->GetParameterByName(name), nullptr) << name;
    for (const char* semantic : {"WORLD", "VIEW", "PROJECTION", "WORLDVIEWPROJECTION", "EYEPOSITION",
                                 "MATERIALCOLOUR", "COLOURTEXTURE", "UVSCALE", "CURRENTMATERIALPARAMETERS",
                                 "OBJECTINDEX", "PICKINGADDRESSVALUE", "CLONETRANSFORMBUFFER",
                                 "MULTIVIEWPROJECTIONS", "FLIPPOLYGONSENABLED", "FORWARDRENDERSPOTSHADOWBUFFER"})
        EXPECT_NE(variant->m_effect->GetParameterBySemantic(semantic), nullptr) << semantic;
}

TEST_F(ObjectUberShaderGpuTest, ShadowPickingAndLinePassesWriteTheirValues)
{
    const float colour[4] = {0.25f, 0.5f, 1.0f, 1.0f};
    Fwd::ShaderVariant* variant = Variant(0);
    ASSERT_TRUE(variant && variant->m_effect);
    Fwd::BaseShader& effect = *variant->m_effect;
    Prepare(effect, colour, 9);
    const float light[4] = {0.0f, 0.0f, 0.0f, 2.0f};
    Set(effect, "POINTSHADOWPOSITIONATTENUATION", light, 4);
    effect.GetParameterBySemantic("OBJECTINDEX")->SetInt(3);
    effect.GetParameterBySemantic("PICKINGADDRESSVALUE")->SetInt2(0x12345678, 0x9ABC);

    D3D11::RenderTarget* target = Target(kUberFormatRGBA32F);
    // Shadow: the device depth (0.5 everywhere) and its square.
    Draw(effect, Fwd::ShaderVariant::GetTechniqueForPass(variant, 3), &target, 1);
    std::vector<float> texel = Centre(target);
    ASSERT_EQ(texel.size(), 4u);
    EXPECT_NEAR(texel[0], 0.5f, 1e-5f);
    EXPECT_NEAR(texel[1], 0.25f, 1e-5f);
    // Point shadow: the distance to the light times its attenuation scale. The pass sends
    // each triangle through the six face matrices; only face 0 is the identity here, the
    // others map everything to one point and draw nothing.
    Core::Matrix4 faces[6];
    for (uint32_t face = 1; face < 6; ++face)
        std::memset(faces[face].m, 0, sizeof(faces[face].m));
    effect.GetParameterBySemantic("POINTSHADOWTRANSFORMS")->SetMatrixArray(faces, 6);
    target->Clear(0);
    Draw(effect, Fwd::ShaderVariant::GetTechniqueForPass(variant, 4), &target, 1);
    texel = Centre(target);
    ASSERT_EQ(texel.size(), 4u);
    const float offset = 1.0f / kUberTargetSize; // the centre texel lies half a texel off the axis
    EXPECT_NEAR(texel[0], 2.0f * std::sqrt(0.25f + 2.0f * offset * offset), 1e-4f);
    target->Release();

    // Picking: address, object index and material index, as the bits of float texels (the
    // layer's picking target is a float one).
    D3D11::RenderTarget* pick = Target(kUberFormatRGBA32F);
    Draw(effect, Fwd::ShaderVariant::GetTechniqueForPass(variant, -25), &pick, 1);
    const std::vector<uint8_t> bytes = ReadBack(pick->GetTexture()->GetTexture2D());
    pick->Release();
    ASSERT_EQ(bytes.size(), kUberTargetSize * kUberTargetSize * 16u);
    uint32_t words[4];
    std::memcpy(words, &bytes[((kUberTargetSize / 2) * kUberTargetSize + kUberTargetSize / 2) * 16], sizeof words);
    EXPECT_EQ(words[0], 0x12345678u);
    EXPECT_EQ(words[1], 0x9ABCu);
    EXPECT_EQ(words[2], 3u);
    EXPECT_EQ(words[3], 9u);

    // An expanded line across the middle, a quarter of the view thick.
    const float line[2][4] = {{-1, 0, 0.5f, 1}, {1, 0, 0.5f, 1}};
    D3D11::StructuredBuffer* points = Buffer(2, 16, line);
    effect.GetParameterBySemantic("OBJECTVERTEXBUFFER")->SetStructuredBuffer(points);
    effect.GetParameterBySemantic("OBJECTLINETHICKNESS")->SetFloat(0.25f);
    target = Target(kUberFormatRGBA32F);
    Draw(effect, effect.GetTechniqueByName("LinesExpandedDefault"), &target, 1);
    const std::vector<float> floats = ReadFloats(target->GetTexture()->GetTexture2D());
    target->Release();
    ASSERT_EQ(floats.size(), kUberTargetSize * kUberTargetSize * 4u);
    const auto blue = [&](uint32_t x, uint32_t y) { return floats[(y * kUberTargetSize + x) * 4 + 2]; };
    EXPECT_NEAR(blue(kUberTargetSize / 2, kUberTargetSize / 2), 1.0f, 1e-5f);
    for (uint32_t x : {1u, 5u, kUberTargetSize - 2})
        for (uint32_t y : {kUberTargetSize / 2 - 3, kUberTargetSize / 2 + 2})
            EXPECT_NEAR(blue(x, y), 1.0f, 1e-5f) << x << ", " << y;
    EXPECT_EQ(blue(kUberTargetSize / 2, 2), 0.0f);
    EXPECT_EQ(blue(kUberTargetSize / 2, kUberTargetSize - 3), 0.0f);
}

TEST_F(ObjectUberShaderGpuTest, EveryFeatureAtOnceCompiles)
{
    Fwd::ShaderVariantKey key;
    key.m_featureMask = 0xFFFFFFFFu;
    key.m_viewportCount = 4;
    key.m_defines = "#define GENERATED_SHADING 1\n";
    Fwd::ShaderVariant* variant = m_shader->FindOrCreateVariant(key);
    ASSERT_NE(variant, nullptr);
    ASSERT_NE(variant->m_effect, nullptr);
    EXPECT_NE(variant->m_techniques[0], nullptr);
    EXPECT_NE(variant->m_techniques[3], nullptr);
    EXPECT_NE(variant->m_effect->GetTechniqueByName("PointsDefault"), nullptr);
}
