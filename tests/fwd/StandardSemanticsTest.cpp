// The standard semantics end to end: a compute effect copies the parameters the render
// context filled into a buffer, which is read back and compared with values computed here.
// Matrices are checked through mul(v, M) so that their orientation and packing show.
#include "FwdGpuTest.h"

#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "fwd/BaseShader.h"
#include "fwd/RenderContext.h"
#include "scenegraph/PanoramaCameraNode.h"
#include "scenegraph/UVCameraNode.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

using namespace Orvane;
using Core::Matrix4;

namespace {

const char* const kEchoEffect = R"(
float4x4 World : WORLD;
float4x4 Proj : PROJECTION;
float4x4 CurrentMultiProjection : CURRENTMULTIPROJECTION;
float InvFogRange : invfogrange;
float FogRange : fogrange;
float NormalMapStrength : normalmapstrength;
float ColourRGB : VERTEXCOLOURCOLOURRGB;
float4 InverseProjectionValues : INVERSEPROJECTIONVALUES;
float4 InverseProjectionValuesLeft : INVERSEPROJECTIONVALUESLEFT;
float4 InverseProjectionValuesRight : INVERSEPROJECTIONVALUESRIGHT;
int2 MultiViewOffset : CURRENTMULTIVIEWOFFSET;
float4 BackProject[12] : MULTICAMERABACKPROJECT;
float4 RoughnessChannel : ROUGHNESSTEXTURECHANNELVECTOR;
float4 ColourDot : VERTEXCOLOURCOLOURDOT;
float ColourAdd : VERTEXCOLOURCOLOURADD;
float4 AlphaDot : VERTEXCOLOURALPHADOT;
float AlphaAdd : VERTEXCOLOURALPHAADD;
float Shininess : shininess;
float4 Interoccular : INTEROCCULAR360PARAMS;
float4 InteroccularAll : INTEROCCULAR360PARAMSALL;
int3 UVFlip : UVCAMERAFLIP;
int FlipPolygons : FLIPPOLYGONSENABLED;
int2 Picking : PICKINGADDRESSVALUE;
float3 NormalScale : NORMALMAPNORMALSCALE;
float UVDerivative : UVDERIVATIVESCALE;
float Displacement : displacement;
float2 UVScale : uvscale;
float4 EyePositions[12] : MULTIVIEWEYEPOSITIONS;
float4x4 ShadowView : shadowview;
RWStructuredBuffer<uint4> Output;

[numthreads(1, 1, 1)]
void EchoCS()
{
    const float4 v = float4(1, 2, 3, 1);
    Output[0] = asuint(mul(v, World));
    Output[1] = asuint(mul(v, Proj));
    Output[2] = asuint(float4(InvFogRange, FogRange, NormalMapStrength, ColourRGB));
    Output[3] = asuint(InverseProjectionValues);
    Output[4] = asuint(InverseProjectionValuesLeft);
    Output[5] = asuint(InverseProjectionValuesRight);
    Output[6] = asuint(mul(v, CurrentMultiProjection));
    Output[7] = asuint(RoughnessChannel);
    Output[8] = asuint(ColourDot);
    Output[9] = asuint(float4(ColourAdd, AlphaAdd, Shininess, 0));
    Output[10] = asuint(AlphaDot);
    Output[11] = asuint(Interoccular);
    Output[12] = asuint(InteroccularAll);
    Output[13] = uint4(asuint(UVFlip), asuint(FlipPolygons));
    Output[14] = uint4(asuint(Picking), asuint(MultiViewOffset));
    Output[15] = asuint(float4(NormalScale, UVDerivative));
    Output[16] = asuint(float4(Displacement, UVScale, 0));
    Output[17] = asuint(EyePositions[11]);
    for (int i = 0; i < 12; ++i)
        Output[18 + i] = asuint(BackProject[i]);
    Output[30] = asuint(mul(v, ShadowView));
}

technique11 Echo { pass P0 { SetComputeShader(CompileShader(cs_5_0, EchoCS())); } }
)";

constexpr uint32_t kSlots = 31;
using Float4 = std::array<float, 4>;
using Int4 = std::array<int32_t, 4>;

Matrix4 NonSymmetric(float base)
{
    return Matrix4(base, 2.0f, 3.0f, 0.5f, 5.0f, base + 1.0f, 7.0f, 0.25f, 9.0f, 10.0f, base + 2.0f, 0.125f, 13.0f,
                   14.0f, 15.0f, 1.0f);
}

Float4 MulRow(const Matrix4& m)
{
    const Core::Vector4 r = Core::TransformVector4(Core::Vector4(1.0f, 2.0f, 3.0f, 1.0f), m);
    return {r.x, r.y, r.z, r.w};
}

Float4 InverseProjectionValues(const Matrix4& p)
{
    return {1.0f / p.m[0][0], 1.0f / p.m[1][1], p.m[2][0], p.m[2][1]};
}

Float4 BackProject(float n, float f) { return {f / (f - n), -(n * f) / (f - n), n, f}; }

#define EXPECT_FLOAT4(actual, ...)                                                                             \
    do {                                                                                                       \
        const Float4 expected_ = __VA_ARGS__;                                                                  \
        const Float4 actual_ = (actual);                                                                       \
        for (int k_ = 0; k_ < 4; ++k_)                                                                         \
            EXPECT_NEAR(actual_[k_], expected_[k_], 1e-4f * std::max(1.0f, std::fabs(expected_[k_])))          \
                << "component " << k_;                                                                         \
    } while (0)

class StandardSemanticsTest : public Test::FwdGpuTest {
protected:
    void SetUp() override
    {
        Orvane::Test::FwdGpuTest::SetUp();
        m_shader = new Fwd::BaseShader();
        ASSERT_TRUE(m_shader->CreateFromSource("echo.fx", kEchoEffect, std::strlen(kEchoEffect), nullptr, nullptr, 0))
            << m_shader->GetErrorText();
        m_output = new D3D11::StructuredBuffer();
        std::vector<uint8_t> zeros(kSlots * 16, 0);
        ASSERT_TRUE(m_output->Create(kSlots, 16, false, true, zeros.data()));
    }
    void TearDown() override
    {
        for (D3D11::Texture* texture : m_textures)
            texture->Release();
        if (m_output)
            m_output->Release();
        if (m_shader)
            m_shader->Release();
        Orvane::Test::FwdGpuTest::TearDown();
    }

    // Runs the echo effect with the context and keeps the slots.
    void Echo()
    {
        m_shader->GetParameterByName("Output")->SetUnorderedAccessView(m_output->GetUAV());
        ASSERT_TRUE(m_shader->SelectTechnique(m_shader->GetTechniqueByName("Echo")));
        m_shader->DispatchCompute(m_context, 1, 1, 1);
        m_shader->OnEndFrame();
        const std::vector<uint8_t> bytes = ReadBuffer(*m_output);
        ASSERT_EQ(bytes.size(), m_bytes.size());
        std::memcpy(m_bytes.data(), bytes.data(), bytes.size());
    }
    Float4 F(uint32_t slot) const
    {
        Float4 out;
        std::memcpy(out.data(), m_bytes.data() + slot * 16, 16);
        return out;
    }
    Int4 I(uint32_t slot) const
    {
        Int4 out;
        std::memcpy(out.data(), m_bytes.data() + slot * 16, 16);
        return out;
    }
    D3D11::Texture* MakeTexture(uint32_t format)
    {
        auto* texture = new D3D11::Texture();
        m_textures.push_back(texture);
        const uint8_t texel[4] = {255, 255, 255, 255};
        EXPECT_TRUE(texture->Create(1, 1, 1, format, false, texel, 4, 0, false, 0));
        return texture;
    }

    Fwd::BaseShader* m_shader = nullptr;
    D3D11::StructuredBuffer* m_output = nullptr;
    std::vector<D3D11::Texture*> m_textures;
    std::array<uint8_t, kSlots * 16> m_bytes{};
    Fwd::RenderContext m_context;
};

} // namespace

TEST_F(StandardSemanticsTest, MatricesArriveInRowVectorOrder)
{
    m_context.m_world = NonSymmetric(1.0f);
    m_context.m_projection = NonSymmetric(-4.0f);
    Echo();
    EXPECT_FLOAT4(F(0), MulRow(m_context.m_world));
    EXPECT_FLOAT4(F(1), MulRow(m_context.m_projection));
}

TEST_F(StandardSemanticsTest, FirstSetOfRows)
{
    m_context.m_projection = Matrix4::PerspectiveFov(1.0f, 1.5f, 0.1f, 100.0f);
    m_context.m_projection.m[2][0] = 0.25f;
    m_context.m_projection.m[2][1] = -0.5f;
    m_context.m_fogNear = 5.0f;
    m_context.m_fogFar = 5.0f;
    m_context.m_material.m_normalMapStrength = 0.0f;
    m_context.m_material.m_vertexColourToColour = 1;
    m_context.m_material.m_vertexColourToAlpha = 9;
    m_context.m_material.m_flipPolygons = 1;
    m_context.m_flipCulling = 1;
    m_context.m_material.m_invertNormalMask = 5;
    m_context.m_material.m_reserved4[0] = 1;
    m_context.m_material.m_displacement = 0.75f;
    m_context.m_material.m_uvScale[0] = 2.0f;
    m_context.m_material.m_uvScale[1] = 3.0f;
    m_context.m_material.m_textures[OrvaneResource::MaterialDescription::kRoughnessMap].m_texture = MakeTexture(61);
    m_context.m_activeMultiViewSet.m_count = 2;
    m_context.m_activeMultiViewSet.m_projections[0] = Matrix4::Scaling(2.0f, 4.0f, 1.0f);
    m_context.m_activeMultiViewSet.m_projections[1] = Matrix4::Scaling(8.0f, 0.5f, 1.0f);
    m_context.m_activeMultiViewSet.m_eyePositions[11][0] = 6.0f;
    m_context.m_currentMultiViewIndex = 5;
    m_context.m_pickingAddress = 0x0000000500000007ull;
    Scenegraph::PanoramaCameraNode panorama;
    panorama.m_interoccularDistance.m_value = 0.065f;
    panorama.m_convergenceDistance.m_value = 4.0f;
    panorama.m_maxNearSeparation.m_value = 2.0f;
    m_context.m_cameraNode = &panorama;
    m_context.m_currentEyeIndex = 0;
    m_shader->GetParameterBySemantic("shininess")->SetFloat(3.25f);

    Echo();

    EXPECT_FLOAT4(F(2), {1000.0f, 0.0f, 1000.0f, 1.0f});
    EXPECT_FLOAT4(F(3), InverseProjectionValues(m_context.m_projection));
    EXPECT_FLOAT4(F(4), InverseProjectionValues(m_context.m_activeMultiViewSet.m_projections[0]));
    EXPECT_FLOAT4(F(5), InverseProjectionValues(m_context.m_activeMultiViewSet.m_projections[1]));
    // Index 5 is outside a set of two: the offset counts views four to a row and the
    // projection is the context's.
    EXPECT_FLOAT4(F(6), MulRow(m_context.m_projection));
    EXPECT_EQ(I(14)[2], 1);
    EXPECT_EQ(I(14)[3], 1);
    EXPECT_FLOAT4(F(7), {1.0f, 0.0f, 0.0f, 0.0f});
    EXPECT_FLOAT4(F(8), {0.0f, 0.0f, 0.0f, 0.0f});
    EXPECT_FLOAT4(F(9), {0.0f, 1.0f, 3.25f, 0.0f});
    EXPECT_FLOAT4(F(10), {0.0f, 0.0f, 0.0f, -1.0f});
    EXPECT_FLOAT4(F(11), {0.0f, 0.0f, 0.1f, 1.0f});
    EXPECT_FLOAT4(F(12), {0.065f, 4.0f, 0.1f, 2.0f});
    EXPECT_EQ(I(13)[3], 0); // material and context flags, draw-state flag clear
    EXPECT_EQ(I(14)[0], 7);
    EXPECT_EQ(I(14)[1], 5);
    EXPECT_FLOAT4(F(15), {-1.0f, 1.0f, -1.0f, 1.0f});
    EXPECT_FLOAT4(F(16), {0.75f, 2.0f, 3.0f, 0.0f});
    EXPECT_FLOAT4(F(17), {6.0f, 0.0f, 0.0f, 1.0f});
}

TEST_F(StandardSemanticsTest, SecondSetOfRows)
{
    m_context.m_projection = Matrix4::PerspectiveFov(0.8f, 1.0f, 0.5f, 50.0f);
    m_context.m_material.m_normalMapStrength = 2.0f;
    m_context.m_material.m_flipPolygons = 1;
    m_context.m_flipCulling = 1;
    m_context.m_drawState.m_switches[Scenegraph::DrawState::kSwitchFlip] = 1;
    m_context.m_material.m_textures[OrvaneResource::MaterialDescription::kRoughnessMap].m_texture = MakeTexture(28);
    m_context.m_activeMultiViewSet.m_count = 1;
    m_context.m_activeMultiViewSet.m_projections[0] = Matrix4::Scaling(2.0f, 4.0f, 1.0f);
    m_context.m_activeMultiViewSet.m_viewports[0] = {16.7f, 32.2f, 64.0f, 64.0f, 0.0f, 1.0f};
    m_context.m_currentMultiViewIndex = 0;
    Scenegraph::UVCameraNode camera;
    camera.m_flipX = 1;
    camera.m_flipY = 0;
    camera.m_invertNormals = 1;
    m_context.m_cameraNode = &camera;

    Echo();

    EXPECT_NEAR(F(2)[2], 0.5f, 1e-6f);
    const Float4 inverse = InverseProjectionValues(m_context.m_projection);
    EXPECT_FLOAT4(F(4), inverse);
    EXPECT_FLOAT4(F(5), inverse);
    // The only view of a one-view set: its viewport's corner, truncated.
    EXPECT_EQ(I(14)[2], 16);
    EXPECT_EQ(I(14)[3], 32);
    EXPECT_FLOAT4(F(6), MulRow(m_context.m_projection));
    const float third = 1.0f / 3.0f;
    EXPECT_FLOAT4(F(7), {third, third, third, 0.0f});
    EXPECT_EQ(I(13)[0], 1);
    EXPECT_EQ(I(13)[1], 0);
    EXPECT_EQ(I(13)[2], 1);
    EXPECT_EQ(I(13)[3], 1); // all three flip flags
    // Not a panorama camera.
    EXPECT_FLOAT4(F(12), {0.0f, 0.0f, 0.1f, 1.0f});
    // The default vertex-colour modes: colour 1, alpha 5.
    EXPECT_FLOAT4(F(10), {0.0f, 0.0f, 0.0f, 1.0f});
}

TEST_F(StandardSemanticsTest, ThreeViewsBackProjectFromTheSetThenTheCamera)
{
    m_context.m_cameraNear = 0.5f;
    m_context.m_cameraFar = 400.0f;
    Fwd::MultiViewSet& views = m_context.m_activeMultiViewSet;
    views.m_count = 3;
    for (int i = 0; i < 12; ++i) {
        views.m_near[i] = 0.1f * static_cast<float>(i + 1);
        views.m_far[i] = 10.0f * static_cast<float>(i + 1);
    }
    views.m_projections[2] = NonSymmetric(3.0f);
    m_context.m_currentMultiViewIndex = 2;
    m_context.m_activeMultiViewSet.m_viewports[2] = {128.0f, 0.0f, 64.0f, 64.0f, 0.0f, 1.0f};

    Echo();

    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        if (i < 3)
            EXPECT_FLOAT4(F(18 + i), BackProject(views.m_near[i], views.m_far[i]));
        else
            EXPECT_FLOAT4(F(18 + i), BackProject(0.5f, 400.0f));
    }
    EXPECT_FLOAT4(F(6), MulRow(views.m_projections[2]));
    EXPECT_EQ(I(14)[2], 128);
    EXPECT_EQ(I(14)[3], 0);
    // No roughness map.
    const float third = 1.0f / 3.0f;
    EXPECT_FLOAT4(F(7), {third, third, third, 0.0f});
}

TEST_F(StandardSemanticsTest, WithoutMultipleViewsTheSidesAreTheSingleProjection)
{
    m_context.m_projection = NonSymmetric(2.0f);
    m_context.m_activeMultiViewSet.m_count = 0;
    m_context.m_activeMultiViewSet.m_projections[0] = Matrix4::Scaling(3.0f, 3.0f, 1.0f);
    Scenegraph::PanoramaCameraNode panorama;
    panorama.m_interoccularDistance.m_value = 0.07f;
    m_context.m_cameraNode = &panorama;
    m_context.m_currentEyeIndex = 1;

    Echo();

    const Float4 inverse = InverseProjectionValues(m_context.m_projection);
    EXPECT_FLOAT4(F(3), inverse);
    EXPECT_FLOAT4(F(4), inverse);
    EXPECT_FLOAT4(F(5), inverse);
    EXPECT_FLOAT4(F(11), {0.07f, 0.0f, 0.1f, 0.0f});
}

// The shadow rows read the light at the current index; an index outside the light list
// leaves the parameter as the caller set it. A vertex-colour mode outside 0..9 selects the
// constant 1.
TEST_F(StandardSemanticsTest, ShadowRowsReadTheCurrentLightOnly)
{
    Fwd::LightListEntry entry;
    entry.m_record.m_shadowView = NonSymmetric(5.0f);
    m_context.m_lights.PushBack(entry);
    m_context.m_currentLightIndex = 0;
    m_context.m_material.m_vertexColourToColour = 42;
    Echo();
    EXPECT_FLOAT4(F(30), MulRow(entry.m_record.m_shadowView));
    EXPECT_FLOAT4(F(8), {0.0f, 0.0f, 0.0f, 0.0f});
    EXPECT_EQ(F(9)[0], 1.0f);

    const Matrix4 callers = NonSymmetric(-1.0f);
    m_shader->GetParameterBySemantic("shadowview")->SetMatrix(callers);
    m_context.m_currentLightIndex = 3;
    Echo();
    EXPECT_FLOAT4(F(30), MulRow(callers));
}
