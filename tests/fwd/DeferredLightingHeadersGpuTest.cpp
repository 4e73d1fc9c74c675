// The deferred lighting headers' functions on the GPU: the area-light form factor of the
// linearly transformed cosines against the analytic one, the table coordinates, and the
// distance and cone attenuation of the light records.
#include "FwdGpuTest.h"

#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/BaseShader.h"
#include "fwd/BuiltInEffect.h"
#include "fwd/RenderContext.h"
#include "fwd/ShaderCache.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace DeferredLightingHeadersTests {

namespace Fwd = Orvane::Fwd;
namespace D3D11 = Orvane::D3D11;

namespace {

const char* const kEffect = R"(
#include "DeferredLightingFunctions.h"
#include "LTCUtilities.h"
RWStructuredBuffer<float4> Output;

DeferredLight TestLight(uint type)
{
    DeferredLight l = (DeferredLight)0;
    l.m_lightType = type;
    l.m_attenuationInner = 1.0;
    l.m_attenuationOuter = 3.0;
    l.m_falloffPower = 1.0;
    l.m_penumbraFalloffPower = 1.0;
    l.m_direction = float3(0.0, 0.0, 1.0);
    l.m_coneAngleCosInner = cos(radians(10.0));
    l.m_coneAngleCosOuter = cos(radians(30.0));
    return l;
}

float3 Towards(float degrees)
{
    return float3(sin(radians(degrees)), 0.0, cos(radians(degrees)));
}

[numthreads(1, 1, 1)]
void TestCS()
{
    // A square of half-size 1, one unit above a point facing up.
    float3 corners[4] = {float3(-1, -1, 1), float3(1, -1, 1), float3(1, 1, 1), float3(-1, 1, 1)};
    float3 reversed[4] = {corners[3], corners[2], corners[1], corners[0]};
    float3x3 frame = LTCTangentFrame(float3(0, 0, 1), float3(0, 0, 1));
    float3x3 identity = LTCInverseMatrix(float4(1.0, 0.0, 1.0, 0.0));
    Output[0] = float4(LTCEvaluateQuad(float3(0, 0, 0), frame, identity, corners, false),
                       LTCEvaluateQuad(float3(0, 0, 0), frame, identity, reversed, true),
                       LTCEvaluateQuad(float3(0, 0, 0), frame, identity, reversed, false), 0.0);
    Output[1] = float4(LTCTableCoordinates(0.0, 1.0), LTCTableCoordinates(1.0, 0.0));

    DeferredLight pointLight = TestLight(LIGHT_TYPE_POINT);
    DeferredLight inverseSquare = pointLight;
    inverseSquare.m_flags = LIGHTFLAGS_INVRSQRDATTENUATION;
    Output[2] = float4(DeferredDistanceAttenuation(pointLight, 0.5), DeferredDistanceAttenuation(pointLight, 2.0),
                       DeferredDistanceAttenuation(pointLight, 4.0), DeferredDistanceAttenuation(inverseSquare, 2.0));

    DeferredLight spot = TestLight(LIGHT_TYPE_SPOT);
    Output[3] = float4(DeferredConeAttenuation(spot, Towards(0.0)), DeferredConeAttenuation(spot, Towards(20.0)),
                       DeferredConeAttenuation(spot, Towards(40.0)), DeferredConeAttenuation(pointLight, Towards(40.0)));
}
technique11 Test { pass P0 { SetComputeShader(CompileShader(cs_5_0, TestCS())); } }
)";

} // namespace

class DeferredLightingHeadersGpuTest : public Orvane::Test::FwdGpuTest {};

TEST_F(DeferredLightingHeadersGpuTest, AreaLightAndAttenuationFunctions)
{
    auto* cache = new Fwd::ShaderCache();
    auto* shader = new Fwd::BaseShader();
    ASSERT_TRUE(Fwd::CreateEffectFromSource("test.fx", kEffect, std::strlen(kEffect), *shader, cache))
        << shader->GetErrorText();
    auto* output = new D3D11::StructuredBuffer();
    const std::vector<float> zeros(16, 0.0f);
    ASSERT_TRUE(output->Create(4, 16, false, true, zeros.data()));
    shader->GetParameterByName("Output")->SetUnorderedAccessView(output->GetUAV());
    ASSERT_TRUE(shader->SelectTechnique(shader->GetTechniqueByName("Test")));
    Fwd::RenderContext context;
    shader->DispatchCompute(context, 1, 1, 1);
    const std::vector<uint8_t> bytes = ReadBuffer(*output);
    ASSERT_EQ(bytes.size(), 64u);
    float v[16];
    std::memcpy(v, bytes.data(), sizeof(v));

    // The form factor of a centred square (half-size a = 1 at height 1) seen from below:
    // four quadrants of 1/(2 pi) (2 a / sqrt(1 + a^2) atan(a / sqrt(1 + a^2))).
    const double quadrant = 2.0 / std::sqrt(2.0) * std::atan(1.0 / std::sqrt(2.0)) / (2.0 * M_PI);
    const float formFactor = static_cast<float>(4.0 * quadrant);
    EXPECT_NEAR(v[0], formFactor, 0.005f);
    EXPECT_NEAR(v[1], formFactor, 0.005f); // the other winding, two-sided
    EXPECT_EQ(v[2], 0.0f);                 // the other winding, single-sided
    // Texel centres at the ends of both axes.
    EXPECT_NEAR(v[4], 0.5f / 64.0f, 1e-6f);
    EXPECT_NEAR(v[5], 0.5f / 64.0f, 1e-6f);
    EXPECT_NEAR(v[6], 63.5f / 64.0f, 1e-6f);
    EXPECT_NEAR(v[7], 63.5f / 64.0f, 1e-4f);
    // Inner 1, outer 3, falloff power 1; inverse-square lights fall off as 1 / d^2 alone.
    EXPECT_NEAR(v[8], 1.0f, 1e-6f);
    EXPECT_NEAR(v[9], 0.5f, 1e-6f);
    EXPECT_NEAR(v[10], 0.0f, 1e-6f);
    EXPECT_NEAR(v[11], 0.25f, 1e-6f);
    // Cone of 10 and 30 degrees: full inside, linear in the cosine between, none outside; a
    // point light has no cone.
    const double between = (std::cos(20.0 * M_PI / 180.0) - std::cos(30.0 * M_PI / 180.0)) /
                           (std::cos(10.0 * M_PI / 180.0) - std::cos(30.0 * M_PI / 180.0));
    EXPECT_NEAR(v[12], 1.0f, 1e-6f);
    EXPECT_NEAR(v[13], static_cast<float>(between), 1e-4f);
    EXPECT_NEAR(v[14], 0.0f, 1e-6f);
    EXPECT_NEAR(v[15], 1.0f, 1e-6f);

    output->Release();
    shader->Release();
    cache->Release();
}

} // namespace DeferredLightingHeadersTests
