// The fisheye and cylindrical cameras: their views, and their resolve of a layer whose
// targets hold flat-coloured faces (fisheye) or a texel-coordinate gradient (cylindrical),
// read back and compared with the directions each output pixel must show.
#include "FwdGpuTest.h"
#include "LogCapture.h"

#include "d3d11/DepthStencil.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/Texture.h"
#include "fwd/BaseShader.h"
#include "fwd/BuiltInEffect.h"
#include "fwd/CylindricalCameraNode.h"
#include "fwd/FishEyeCameraNode.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderLayer.h"
#include "fwd/RenderManager.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Format.h"
#include "platform/gpu/Resource.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace CubeFaceCamerasGpuTests {

namespace Fwd = Orvane::Fwd;
namespace D3D11 = Orvane::D3D11;
namespace Gpu = Orvane::Gpu;

using Rgba = std::array<float, 4>;

// Face colours in cube order +X, -X, +Y, -Y, +Z, -Z.
const Rgba kFaceColours[6] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 0, 1}, {1, 0, 1, 1}, {0, 1, 1, 1}};
enum Face { kPosX, kNegX, kPosY, kNegY, kPosZ, kNegZ };

// An effect without any of the cameras' techniques, as a custom "Shader" may be.
constexpr const char* kUnrelatedEffect = R"(
float4 VS(float3 p : POSITION) : SV_Position { return float4(p, 1); }
float4 PS() : SV_Target { return float4(1, 1, 1, 1); }
technique11 SomethingElse { pass P0 { SetVertexShader(CompileShader(vs_5_0, VS())); SetGeometryShader(NULL);
    SetPixelShader(CompileShader(ps_5_0, PS())); } }
)";

class CubeFaceCameraTest : public Orvane::Test::FwdGpuTest {
protected:
    void SetUp() override
    {
        FwdGpuTest::SetUp();
        m_manager = new Fwd::RenderManager();
        m_context.m_renderManager = m_manager;
        m_layer = new Fwd::RenderLayer();
        m_manager->m_usedLayers.PushBack(m_layer);
    }
    void TearDown() override
    {
        m_manager->m_usedLayers.Clear();
        m_layer->ReleaseTargets();
        delete m_layer;
        // Nothing stays bound; then the shared effects and triangles go before the device.
        D3D11::RenderDevice::CurrentContext()->ClearState();
        m_fishEye.reset();
        m_cylinder.reset();
        if (m_custom)
            m_custom->Release();
        m_manager->Release();
        FwdGpuTest::TearDown();
    }
    // A float composite target of the given size holding `texels` (RGBA rows, top first).
    void SetComposite(uint32_t width, uint32_t height, const std::vector<float>& texels)
    {
        m_layer->m_compositionBuffer = Cache()->LockRenderTarget(static_cast<int32_t>(width),
                                                                 static_cast<int32_t>(height),
                                                                 Gpu::FORMAT_R32G32B32A32_FLOAT, 1);
        ASSERT_NE(m_layer->m_compositionBuffer, nullptr);
        D3D11::RenderDevice::CurrentContext()->UpdateSubresource(
            m_layer->m_compositionBuffer->GetTexture()->GetTexture2D(), 0, nullptr, texels.data(), width * 16, 0);
    }
    // The face grid of the cube cameras: face k fills cell (k mod 4, k div 4) of b x b.
    void SetFaceGrid(uint32_t b)
    {
        std::vector<float> texels(4 * b * 2 * b * 4, 0.0f);
        for (uint32_t y = 0; y < 2 * b; ++y)
            for (uint32_t x = 0; x < 4 * b; ++x) {
                const uint32_t face = (y / b) * 4 + x / b;
                if (face < 6)
                    std::memcpy(&texels[(y * 4 * b + x) * 4], kFaceColours[face].data(), 16);
            }
        SetComposite(4 * b, 2 * b, texels);
    }
    Rgba Pixel(uint32_t x, uint32_t y) const
    {
        const D3D11::RenderTarget* target = m_layer->m_compositionBuffer;
        const std::vector<float> texels = ReadFloats(target->GetTexture()->GetTexture2D());
        const size_t at = (static_cast<size_t>(y) * target->GetWidth() + x) * 4;
        return {texels[at], texels[at + 1], texels[at + 2], texels[at + 3]};
    }
    Fwd::BaseShader* UnrelatedEffect()
    {
        m_custom = new Fwd::BaseShader();
        EXPECT_TRUE(Fwd::CreateEffectFromSource("unrelated.fx", kUnrelatedEffect, std::strlen(kUnrelatedEffect),
                                                *m_custom));
        return m_custom;
    }
    static void ExpectColour(const Rgba& actual, const Rgba& expected, const char* what)
    {
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(actual[c], expected[c], 1e-3f) << what << " channel " << c;
    }

    Fwd::RenderManager* m_manager = nullptr;
    Fwd::RenderLayer* m_layer = nullptr;
    Fwd::RenderContext m_context;
    Fwd::BaseShader* m_custom = nullptr;
    std::unique_ptr<Fwd::FishEyeCameraNode> m_fishEye = std::make_unique<Fwd::FishEyeCameraNode>();
    std::unique_ptr<Fwd::CylindricalCameraNode> m_cylinder = std::make_unique<Fwd::CylindricalCameraNode>();
};

// ---------------------------------------------------------------------------------------
// views

TEST_F(CubeFaceCameraTest, FishEyeViewsAreTheSixFacesInAGridFourWide)
{
    m_fishEye->m_faceSize = 1024;
    m_fishEye->m_nearClipEnvelope.m_value = 0.5f;
    m_fishEye->m_farClipEnvelope.m_value = 50.0f;
    m_context.m_eyePosition = Orvane::Core::Vector3(1.0f, 2.0f, 3.0f);
    m_fishEye->PrepareViews(m_context);
    const Fwd::MultiViewSet& views = m_context.m_viewMultiViewSet;
    ASSERT_EQ(views.m_count, 6);
    const float expected[6][2] = {{0, 0}, {1024, 0}, {2048, 0}, {3072, 0}, {0, 1024}, {1024, 1024}};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(views.m_viewports[i].m_x, expected[i][0]);
        EXPECT_EQ(views.m_viewports[i].m_y, expected[i][1]);
        EXPECT_EQ(views.m_viewports[i].m_width, 1024.0f);
        EXPECT_EQ(views.m_viewports[i].m_height, 1024.0f);
        EXPECT_EQ(views.m_viewWords[i], 0);
        EXPECT_FLOAT_EQ(views.m_near[i], 0.5f);
        EXPECT_FLOAT_EQ(views.m_far[i], 50.0f);
        EXPECT_EQ(views.m_eyePositions[i][2], 3.0f);
        EXPECT_EQ(views.m_eyePositions[i][3], 1.0f);
        // The face transform takes the face's look direction onto +Z.
        const Orvane::Core::Matrix4& t = views.m_viewTransforms[i];
        const float axis[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
        const float z = axis[i][0] * t.m[0][2] + axis[i][1] * t.m[1][2] + axis[i][2] * t.m[2][2];
        EXPECT_NEAR(z, 1.0f, 1e-6f);
    }
    EXPECT_EQ(views.m_viewWidth, 1024);
}

TEST_F(CubeFaceCameraTest, CylindricalViewsLookAroundInOneRowWithTheCameraClipDistances)
{
    m_cylinder->m_faceSize = 512;
    m_cylinder->m_nearClipEnvelope.m_value = 0.25f;
    m_cylinder->m_farClipEnvelope.m_value = 80.0f;
    m_cylinder->PrepareViews(m_context);
    const Fwd::MultiViewSet& views = m_context.m_viewMultiViewSet;
    ASSERT_EQ(views.m_count, 4);
    // Headings 0, 90, 180, 270: +Z, +X, -Z, -X.
    const float looks[4][3] = {{0, 0, 1}, {1, 0, 0}, {0, 0, -1}, {-1, 0, 0}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(views.m_viewports[i].m_x, 512.0f * static_cast<float>(i));
        EXPECT_EQ(views.m_viewports[i].m_y, 0.0f);
        EXPECT_EQ(views.m_viewports[i].m_width, 512.0f);
        EXPECT_FLOAT_EQ(views.m_near[i], 0.25f);
        EXPECT_FLOAT_EQ(views.m_far[i], 80.0f);
        const Orvane::Core::Matrix4& r = views.m_inverseViewTransforms[i];
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(r.m[2][c], looks[i][c], 1e-6f) << "look axis " << c;
    }
}

// ---------------------------------------------------------------------------------------
// fisheye resolve

TEST_F(CubeFaceCameraTest, FishEyeEdgeMiddlesLookAlongTheAxesAt180AndBackwardsAt360)
{
    constexpr uint32_t b = 8;
    constexpr uint32_t w = 17; // odd, so that edge middles and the centre are pixels
    m_fishEye->m_faceSize = b;
    m_layer->m_sizeOverride[0] = w;
    m_layer->m_sizeOverride[1] = w;
    struct Case {
        float angle;
        Face right, left, top, bottom, centre;
    };
    for (const Case& c : {Case{180.0f, kPosX, kNegX, kPosY, kNegY, kPosZ}, Case{360.0f, kNegZ, kNegZ, kNegZ, kNegZ, kPosZ}}) {
        SCOPED_TRACE(c.angle);
        SetFaceGrid(b);
        m_fishEye->m_angle.m_value = c.angle;
        m_fishEye->ComposeViews(m_context, m_manager);
        ASSERT_EQ(m_layer->m_compositionBuffer->GetWidth(), w);
        ExpectColour(Pixel(w - 1, w / 2), kFaceColours[c.right], "right edge");
        ExpectColour(Pixel(0, w / 2), kFaceColours[c.left], "left edge");
        ExpectColour(Pixel(w / 2, 0), kFaceColours[c.top], "top edge");
        ExpectColour(Pixel(w / 2, w - 1), kFaceColours[c.bottom], "bottom edge");
        ExpectColour(Pixel(w / 2, w / 2), kFaceColours[c.centre], "centre");
        Cache()->UnlockRenderTarget(m_layer->m_compositionBuffer);
        m_layer->m_compositionBuffer = nullptr;
    }
}

TEST_F(CubeFaceCameraTest, FishEyeReplacesColourAndDepthButLeavesMotionAndAbsentDepth)
{
    constexpr uint32_t b = 8;
    m_fishEye->m_faceSize = b;
    m_layer->m_sizeOverride[0] = 12;
    m_layer->m_sizeOverride[1] = 6;
    D3D11::RenderTarget* motion = Cache()->LockRenderTarget(4 * b, 2 * b, Gpu::FORMAT_R16G16_FLOAT, 1);
    m_layer->m_motionBuffer = motion;

    // Without a depth-stencil target only the colour is replaced.
    SetFaceGrid(b);
    D3D11::RenderTarget* before = m_layer->m_compositionBuffer;
    m_fishEye->ComposeViews(m_context, m_manager);
    EXPECT_NE(m_layer->m_compositionBuffer, before);
    EXPECT_EQ(m_layer->m_compositionBuffer->GetWidth(), 12u);
    EXPECT_EQ(m_layer->m_compositionBuffer->GetHeight(), 6u);
    EXPECT_EQ(m_layer->m_depthStencil, nullptr);
    EXPECT_EQ(m_layer->m_motionBuffer, motion);

    // With one, a new depth-stencil of the output size replaces it; the cubes go back.
    m_layer->m_depthStencil = Cache()->LockDepthStencil(4 * b, 2 * b, Gpu::FORMAT_D24_UNORM_S8_UINT, 1);
    D3D11::DepthStencil* oldDepth = m_layer->m_depthStencil;
    const uint64_t lockedBefore = Cache()->GetLockedMemorySizeKB();
    m_fishEye->ComposeViews(m_context, m_manager);
    ASSERT_NE(m_layer->m_depthStencil, nullptr);
    EXPECT_NE(m_layer->m_depthStencil, oldDepth);
    EXPECT_EQ(m_layer->m_depthStencil->GetDesc().Width, 12u);
    EXPECT_EQ(m_layer->m_motionBuffer, motion);
    EXPECT_LE(Cache()->GetLockedMemorySizeKB(), lockedBefore);
}

TEST_F(CubeFaceCameraTest, WithoutAnyOutputSizeBothCamerasFallBackToTheDeviceElseLeaveTheLayer)
{
    // No fixed size and an empty viewport rectangle: the device's viewport gives the size;
    // without that either, nothing is borrowed and the layer stays as rendered.
    m_fishEye->m_faceSize = 8;
    struct Case {
        uint32_t deviceWidth, deviceHeight;
        bool resolved;
    };
    for (const Case& c : {Case{20, 10, true}, Case{0, 0, false}}) {
        for (int camera = 0; camera < 2; ++camera) {
            SCOPED_TRACE(camera == 0 ? "fisheye" : "cylindrical");
            SetFaceGrid(8);
            m_device->SetViewportRect(0, 0, c.deviceWidth, c.deviceHeight);
            D3D11::RenderTarget* before = m_layer->m_compositionBuffer;
            const uint64_t locked = Cache()->GetLockedMemorySizeKB();
            if (camera == 0)
                m_fishEye->ComposeViews(m_context, m_manager);
            else
                m_cylinder->ComposeViews(m_context, m_manager);
            EXPECT_EQ(m_layer->m_compositionBuffer != before, c.resolved);
            EXPECT_EQ(m_layer->m_compositionBuffer->GetWidth(), c.resolved ? 20u : 32u);
            EXPECT_EQ(m_layer->m_compositionBuffer->GetHeight(), c.resolved ? 10u : 16u);
            if (!c.resolved)
                EXPECT_EQ(Cache()->GetLockedMemorySizeKB(), locked);
            Cache()->UnlockRenderTarget(m_layer->m_compositionBuffer);
            m_layer->m_compositionBuffer = nullptr;
        }
    }
}

// ---------------------------------------------------------------------------------------
// cylindrical resolve

TEST_F(CubeFaceCameraTest, CylindricalColumnsUnrollTheFourViewsAsTheReferenceDoes)
{
    // The input holds its own texture coordinate (texel centres) in red and green, so each
    // output pixel shows where it sampled.
    constexpr uint32_t d = 8;
    constexpr uint32_t iw = 4 * d;
    std::vector<float> texels(iw * d * 4);
    for (uint32_t y = 0; y < d; ++y)
        for (uint32_t x = 0; x < iw; ++x) {
            float* t = &texels[(y * iw + x) * 4];
            t[0] = (static_cast<float>(x) + 0.5f) / iw;
            t[1] = (static_cast<float>(y) + 0.5f) / d;
            t[2] = 0.0f;
            t[3] = 1.0f;
        }
    SetComposite(iw, d, texels);
    constexpr uint32_t w = 12; // columns 1 and 4 sit at 1/8 and 3/8 of the width
    constexpr uint32_t h = 9;
    m_layer->m_sizeOverride[0] = w;
    m_layer->m_sizeOverride[1] = h;
    m_cylinder->ComposeViews(m_context, m_manager);
    ASSERT_EQ(m_layer->m_compositionBuffer->GetWidth(), w);
    const std::vector<float> out = ReadFloats(m_layer->m_compositionBuffer->GetTexture()->GetTexture2D());
    const double pi = 3.141592653589793;
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            const double u = (x + 0.5) / w;
            const double v = 1.0 - (y + 0.5) / h;
            const double k = std::floor(4.0 * u);
            const double a = (360.0 * u - 45.0 - 90.0 * k) * pi / 180.0;
            const double height = (2.0 * v - 1.0) / std::sqrt(2.0);
            const double s = std::clamp(k / 4.0 + (std::tan(a) + 1.0) / 8.0, 0.5 / iw, 1.0 - 0.5 / iw);
            const double t = std::clamp(0.5 - height / std::cos(a) / 2.0, 0.5 / d, 1.0 - 0.5 / d);
            EXPECT_NEAR(out[(y * w + x) * 4], s, 2e-3) << "column " << x << " row " << y;
            EXPECT_NEAR(out[(y * w + x) * 4 + 1], t, 2e-3) << "column " << x << " row " << y;
        }
    // Column 1/8 reads the middle of view 0 (+Z), 3/8 the middle of view 1 (+X); the two
    // edge columns read towards heading -45 degrees: the left part of view 0 and the right
    // part of view 3.
    EXPECT_NEAR(out[(4 * w + 1) * 4], 0.125, 1e-3);
    EXPECT_NEAR(out[(4 * w + 4) * 4], 0.375, 1e-3);
    EXPECT_LT(out[(4 * w + 0) * 4], 0.125);
    EXPECT_GT(out[(4 * w + w - 1) * 4], 0.875);
}

TEST_F(CubeFaceCameraTest, CylindricalHalfResolutionOfOnePixelKeepsOnePixel)
{
    SetComposite(4, 1, std::vector<float>(16, 1.0f));
    m_layer->m_halfResolution = 1;
    m_context.m_viewportRect = {0, 0, 1, 4};
    m_cylinder->ComposeViews(m_context, m_manager);
    EXPECT_EQ(m_layer->m_compositionBuffer->GetWidth(), 1u);
    EXPECT_EQ(m_layer->m_compositionBuffer->GetHeight(), 2u);
}

// ---------------------------------------------------------------------------------------
// failures

TEST_F(CubeFaceCameraTest, CustomEffectWithoutTheTechniquesLeavesTheLayerAndLogsOnce)
{
    Fwd::BaseShader* custom = UnrelatedEffect();
    ASSERT_NE(custom, nullptr);
    m_fishEye->SetCustomEffect(custom);
    m_cylinder->SetCustomEffect(custom);
    m_fishEye->m_faceSize = 8;
    SetFaceGrid(8);
    m_layer->m_depthStencil = Cache()->LockDepthStencil(32, 16, Gpu::FORMAT_D24_UNORM_S8_UINT, 1);
    m_layer->m_sizeOverride[0] = 8;
    m_layer->m_sizeOverride[1] = 8;
    D3D11::RenderTarget* composite = m_layer->m_compositionBuffer;
    D3D11::DepthStencil* depth = m_layer->m_depthStencil;
    const std::vector<float> rendered = ReadFloats(composite->GetTexture()->GetTexture2D());
    const uint64_t lockedBefore = Cache()->GetLockedMemorySizeKB();
    Orvane::Test::LogCapture log;
    for (int frame = 0; frame < 2; ++frame) {
        m_fishEye->ComposeViews(m_context, m_manager);
        m_cylinder->ComposeViews(m_context, m_manager);
    }
    EXPECT_EQ(m_layer->m_compositionBuffer, composite);
    EXPECT_EQ(m_layer->m_depthStencil, depth);
    EXPECT_EQ(ReadFloats(composite->GetTexture()->GetTexture2D()), rendered);
    EXPECT_EQ(Cache()->GetLockedMemorySizeKB(), lockedBefore);
    ASSERT_EQ(log.Records().size(), 2u); // one line per camera, not per frame
    EXPECT_TRUE(log.Contains("\"CubeToFishEye\""));
    EXPECT_TRUE(log.Contains("\"ConvertToCylindrical\""));
}

TEST_F(CubeFaceCameraTest, NoLayerOrCompositeTargetLeavesEverythingAlone)
{
    m_manager->m_usedLayers.Clear();
    m_fishEye->ComposeViews(m_context, m_manager);
    m_cylinder->ComposeViews(m_context, m_manager);
    m_manager->m_usedLayers.PushBack(m_layer);
    m_fishEye->ComposeViews(m_context, m_manager);
    m_cylinder->ComposeViews(m_context, m_manager);
    EXPECT_EQ(m_layer->m_compositionBuffer, nullptr);
    EXPECT_EQ(Cache()->GetLockedMemorySizeKB(), 0u);
}

} // namespace CubeFaceCamerasGpuTests
