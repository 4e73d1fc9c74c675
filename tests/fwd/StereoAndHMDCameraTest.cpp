// The stereo and VR headset cameras: the stereo eye transforms and views, its output modes
// drawn from a side-by-side picture; the headset camera's views with and without a test
// headset, its dynamic resolution and the upsample of scaled eye rectangles.
#include "FwdGpuTest.h"

#include "Core/Math/Matrix.h"
#include "Core/Math/Vector.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderDeviceServices.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/Texture.h"
#include "fwd/HMDCameraNode.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderLayer.h"
#include "fwd/RenderManager.h"
#include "fwd/StereoCameraNode.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Format.h"
#include "platform/gpu/Resource.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <vector>

namespace StereoAndHMDCameraTests {

namespace Core = Orvane::Core;
namespace Fwd = Orvane::Fwd;
namespace D3D11 = Orvane::D3D11;
namespace Gpu = Orvane::Gpu;
using Rgba = std::array<float, 4>;

bool NearMatrix(const Core::Matrix4& a, const Core::Matrix4& b, float tolerance = 1e-5f)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (std::fabs(a.m[r][c] - b.m[r][c]) > tolerance)
                return false;
    return true;
}

Core::Matrix4 Translation(float x, float y, float z)
{
    Core::Matrix4 m;
    m.SetTranslation(x, y, z);
    return m;
}

// ---------------------------------------------------------------------------------------
// stereo views
// ---------------------------------------------------------------------------------------

TEST(StereoCameraViews, ToeInAndEyeTransforms)
{
    Fwd::StereoCameraNode camera;
    EXPECT_EQ(camera.GetTypeId(), 32145u);
    // The envelopes as evaluated with their defaults.
    camera.m_interocularDistance.m_value = camera.m_interocularDistance.GetDefaultValue();
    camera.m_convergenceDistance.m_value = camera.m_convergenceDistance.GetDefaultValue();
    EXPECT_NEAR(camera.GetToeInAngle() * 57.29577951308232, 0.2865, 1e-4);
    const float t = camera.GetToeInAngle();
    // Left eye: shifted by -0.05 along view x, then turned by +t about Y; the right mirrors it.
    const Core::Matrix4 left = camera.GetEyeTransform(0);
    const Core::Matrix4 right = camera.GetEyeTransform(1);
    EXPECT_NEAR(left.m[0][2], -std::sin(t), 1e-6f);
    EXPECT_NEAR(right.m[0][2], std::sin(t), 1e-6f);
    EXPECT_NEAR(left.m[3][0], -0.05f * std::cos(t), 1e-6f);
    EXPECT_NEAR(left.m[3][2], 0.05f * std::sin(t), 1e-6f);
    EXPECT_NEAR(right.m[3][0], 0.05f * std::cos(t), 1e-6f);

    // The shift is the world x axis carried into view space: a camera turned half a turn
    // about Y shifts the left eye the other way along view x.
    camera.m_view = Core::Matrix4::RotationY(3.14159265f);
    EXPECT_NEAR(camera.GetEyeTransform(0).m[3][0], 0.05f * std::cos(t), 1e-5f);
}

TEST(StereoCameraViews, ViewportsAndZeroInterocular)
{
    Fwd::StereoCameraNode camera;
    camera.m_interocularDistance.m_value = 0.1f;
    camera.m_convergenceDistance.m_value = 10.0f;
    camera.m_projection = Core::Matrix4::PerspectiveFov(1.0f, 16.0f / 9.0f, 0.1f, 100.0f);
    Fwd::RenderContext context;
    context.m_viewportRect = {0, 0, 1280, 720};
    context.m_eyePosition = Core::Vector3(1.0f, 2.0f, 3.0f);
    camera.PrepareViews(context);
    const Fwd::MultiViewSet& views = context.m_viewMultiViewSet;
    EXPECT_EQ(views.m_count, 2);
    EXPECT_EQ(views.m_viewWidth, 1280);
    EXPECT_EQ(views.m_viewHeight, 720);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(views.m_viewports[i].m_x, 1280.0f * i);
        EXPECT_FLOAT_EQ(views.m_viewports[i].m_width, 1280.0f);
        EXPECT_FLOAT_EQ(views.m_viewports[i].m_height, 720.0f);
        EXPECT_EQ(views.m_viewWords[i], i);
        EXPECT_FLOAT_EQ(views.m_eyePositions[i][2], 3.0f);
        EXPECT_TRUE(NearMatrix(views.m_viewProjections[i], camera.GetEyeTransform(i) * camera.m_projection));
    }

    // Without eye separation both eyes see through the camera's own view.
    camera.m_interocularDistance.m_value = 0.0f;
    camera.PrepareViews(context);
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(NearMatrix(views.m_viewTransforms[i], Core::Matrix4()));
        EXPECT_TRUE(NearMatrix(views.m_viewProjections[i], camera.m_projection));
    }
}

// ---------------------------------------------------------------------------------------
// composition fixture: a 16 x 8 float layer picture, the manager and the context
// ---------------------------------------------------------------------------------------

constexpr uint32_t kWidth = 16;
constexpr uint32_t kHeight = 8;

class CameraComposeTest : public Orvane::Test::FwdGpuTest {
protected:
    void SetUp() override
    {
        FwdGpuTest::SetUp();
        m_manager = new Fwd::RenderManager();
        m_context.m_renderManager = m_manager;
        m_layer = new Fwd::RenderLayer();
        m_manager->m_usedLayers.PushBack(m_layer);
        m_layer->m_compositionBuffer = Cache()->LockRenderTarget(kWidth, kHeight, Gpu::FORMAT_R32G32B32A32_FLOAT, 1);
        ASSERT_NE(m_layer->m_compositionBuffer, nullptr);
        m_texels.assign(kWidth * kHeight * 4, 0.0f);
    }
    void TearDown() override
    {
        m_manager->m_usedLayers.Clear();
        m_layer->ReleaseTargets();
        delete m_layer;
        m_stereo.reset();
        m_hmd.reset();
        D3D11::RenderDevice::CurrentContext()->ClearState();
        m_manager->Release();
        FwdGpuTest::TearDown();
    }
    void Fill(uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1, const Rgba& value)
    {
        for (uint32_t y = y0; y < y1; ++y)
            for (uint32_t x = x0; x < x1; ++x)
                for (int c = 0; c < 4; ++c)
                    m_texels[(y * kWidth + x) * 4 + c] = value[c];
    }
    void Upload()
    {
        D3D11::RenderDevice::CurrentContext()->UpdateSubresource(
            m_layer->m_compositionBuffer->GetTexture()->GetTexture2D(), 0, nullptr, m_texels.data(), kWidth * 16, 0);
    }
    Rgba Texel(uint32_t x, uint32_t y)
    {
        const std::vector<float> f = ReadFloats(m_layer->m_compositionBuffer->GetTexture()->GetTexture2D());
        const size_t at = (static_cast<size_t>(y) * kWidth + x) * 4;
        return {f[at], f[at + 1], f[at + 2], f[at + 3]};
    }
    static void ExpectNear(const Rgba& actual, const Rgba& expected, const char* what)
    {
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(actual[c], expected[c], 1e-4f) << what << " channel " << c;
    }
    // Views of w x h each; view 0's viewport vw x vh.
    void SetViews(int32_t w, int32_t h, float vw, float vh)
    {
        Fwd::MultiViewSet& views = m_context.m_viewMultiViewSet;
        views.m_count = 2;
        views.m_viewWidth = w;
        views.m_viewHeight = h;
        views.m_viewports[0].m_width = vw;
        views.m_viewports[0].m_height = vh;
    }

    Fwd::RenderManager* m_manager = nullptr;
    Fwd::RenderLayer* m_layer = nullptr;
    Fwd::RenderContext m_context;
    std::unique_ptr<Fwd::StereoCameraNode> m_stereo = std::make_unique<Fwd::StereoCameraNode>();
    std::unique_ptr<Fwd::HMDCameraNode> m_hmd;
    std::vector<float> m_texels;
};

const Rgba kLeft = {0.25f, 0.5f, 0.75f, 1.0f};
const Rgba kRight = {0.6f, 0.3f, 0.1f, 0.5f};

TEST_F(CameraComposeTest, StereoOutputModes)
{
    struct Case {
        int32_t mode;
        Rgba at4;  // output pixel (4, 3)
        Rgba at5;  // output pixel (5, 3)
        Rgba at12; // output pixel (12, 3)
    };
    const Rgba anaglyph = {kLeft[0], kRight[1], kRight[2], 1.0f};
    const Rgba black = {0, 0, 0, 0};
    const Case cases[] = {
        {Fwd::StereoCameraNode::kSideBySide, kLeft, kLeft, kRight},
        {Fwd::StereoCameraNode::kLeftEye, kLeft, kLeft, kLeft},
        {Fwd::StereoCameraNode::kRightEye, kRight, kRight, kRight},
        {Fwd::StereoCameraNode::kAnaglyph, anaglyph, anaglyph, anaglyph},
        // (x + y) odd takes the right eye: (4, 3) right, (5, 3) left.
        {Fwd::StereoCameraNode::kCheckerboard, kRight, kLeft, kRight},
        {5, black, black, black},
    };
    SetViews(8, 8, 8.0f, 8.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        Fill(0, 0, 8, 8, kLeft);
        Fill(8, 0, 16, 8, kRight);
        Upload();
        m_stereo->m_outputMode = c.mode;
        D3D11::RenderTarget* before = m_layer->m_compositionBuffer;
        m_stereo->ComposeViews(m_context, m_manager);
        EXPECT_NE(m_layer->m_compositionBuffer, before);
        ExpectNear(Texel(4, 3), c.at4, "(4, 3)");
        ExpectNear(Texel(5, 3), c.at5, "(5, 3)");
        ExpectNear(Texel(12, 3), c.at12, "(12, 3)");
    }
}

TEST_F(CameraComposeTest, StereoPendingGammaIsAppliedAndMarkedDone)
{
    SetViews(8, 8, 8.0f, 8.0f);
    Fill(0, 0, 16, 8, kLeft);
    Upload();
    m_manager->m_outputGamma = 1;
    m_manager->m_linearSpaceLighting = 1;
    m_stereo->m_outputMode = Fwd::StereoCameraNode::kLeftEye;
    m_stereo->ComposeViews(m_context, m_manager);
    EXPECT_EQ(m_manager->m_outputGamma, 0);
    const float g = 0.45454544f;
    ExpectNear(Texel(3, 3), {std::pow(kLeft[0], g), std::pow(kLeft[1], g), std::pow(kLeft[2], g), 1.0f}, "gamma");
}

// ---------------------------------------------------------------------------------------
// headset camera
// ---------------------------------------------------------------------------------------

// A headset whose eyes sit 6 cm apart at 1.6 m, with a projection of its own per eye.
class TestHeadset : public Core::BaseHMD {
public:
    TestHeadset()
    {
        RecommendedEyeWidth = 100;
        RecommendedEyeHeight = 80;
    }
    void BeginFrame() override {}
    bool Initialise() override { return true; }
    bool Open() override { return true; }
    void Shutdown() override {}
    bool SubmitFrame(Core::BaseTexture*) override { return true; }
    void EndFrame() override {}
    Core::Matrix4 GetEyePose(int32_t eye) override { return Translation(eye == 0 ? -0.03f : 0.03f, 1.6f, 0.0f); }
    Core::Matrix4 GetEyeProjection(int32_t eye, float, float) override
    {
        Core::Matrix4 m;
        m.m[2][0] = eye == 0 ? 0.1f : -0.1f;
        return m;
    }
};

TEST(HMDCameraViews, WithoutAHeadsetTwoIdenticalViewsAtTheDefaultEyeSize)
{
    Fwd::HMDCameraNode camera;
    EXPECT_EQ(camera.GetTypeId(), 15u * 3083u);
    EXPECT_TRUE(camera.IsHMDCamera());
    camera.m_resolutionScaling.m_value = 1.0f;
    Fwd::RenderContext context;
    camera.PrepareViews(context);
    const Fwd::MultiViewSet& views = context.m_viewMultiViewSet;
    EXPECT_EQ(views.m_count, 2);
    EXPECT_EQ(views.m_viewWidth, 1332);
    EXPECT_EQ(views.m_viewHeight, 1586);
    EXPECT_TRUE(NearMatrix(views.m_viewTransforms[0], Core::Matrix4()));
    EXPECT_TRUE(NearMatrix(views.m_viewTransforms[1], Core::Matrix4()));
    EXPECT_TRUE(NearMatrix(views.m_projections[0], views.m_projections[1]));
    EXPECT_FLOAT_EQ(views.m_viewports[1].m_x, 1332.0f);
    EXPECT_FLOAT_EQ(views.m_viewports[1].m_height, 1586.0f);
}

class HMDCameraTest : public CameraComposeTest {
protected:
    void SetUp() override
    {
        CameraComposeTest::SetUp();
        m_hmd = std::make_unique<Fwd::HMDCameraNode>();
        m_hmd->m_resolutionScaling.m_value = 1.0f;
        m_hmd->m_dynamicMinScale.m_value = 0.5f;
        m_hmd->m_dynamicMaxScale.m_value = 1.0f;
    }
    void TearDown() override
    {
        if (m_headset) {
            m_device->DestroyHMD();
            D3D11::GetRenderDeviceServices().makeHMD = nullptr;
        }
        CameraComposeTest::TearDown();
    }
    void InstallHeadset()
    {
        D3D11::GetRenderDeviceServices().makeHMD = [this](int32_t) -> Core::BaseHMD* {
            m_headset = new TestHeadset();
            return m_headset;
        };
        ASSERT_EQ(m_device->CreateHMD(0), 0);
    }
    // Every sample of the device's frame-rate ring at this GPU frame time.
    void FrameTime(double milliseconds)
    {
        for (int i = 0; i < 30; ++i)
            m_device->RecordFrameInterval(milliseconds / 1000.0);
    }
    TestHeadset* m_headset = nullptr;
};

TEST_F(HMDCameraTest, HeadsetPosesGiveEyeOneItsOffsetAndRecentre)
{
    InstallHeadset();
    m_hmd->PrepareViews(m_context);
    const Fwd::MultiViewSet& views = m_context.m_viewMultiViewSet;
    EXPECT_EQ(views.m_viewWidth, 100);
    EXPECT_EQ(views.m_viewHeight, 80);
    EXPECT_TRUE(NearMatrix(views.m_viewTransforms[0], Core::Matrix4()));
    // From eye 0 to eye 1: 6 cm along -x in view space.
    EXPECT_TRUE(NearMatrix(views.m_viewTransforms[1], Translation(-0.06f, 0.0f, 0.0f)));
    EXPECT_FLOAT_EQ(views.m_projections[1].m[2][0], -0.1f);
    EXPECT_FLOAT_EQ(m_hmd->m_projection.m[2][0], 0.1f);
    EXPECT_NEAR(views.m_eyePositions[1][0], 0.03f, 1e-6f);
    EXPECT_NEAR(views.m_eyePositions[1][1], 1.6f, 1e-6f);

    // Recentring X takes the mean tracked x off the eye poses; Y stays as tracked.
    m_headset->AddPositionSample(Core::Vector3(0.2f, 1.0f, 0.0f));
    m_headset->AddPositionSample(Core::Vector3(0.4f, 1.0f, 0.0f));
    m_hmd->m_recentre[0] = 1;
    m_hmd->PrepareViews(m_context);
    EXPECT_NEAR(views.m_eyePositions[0][0], -0.03f - 0.3f, 1e-6f);
    EXPECT_NEAR(views.m_eyePositions[0][1], 1.6f, 1e-6f);
    // During the first 0.2 s of playback the average restarts from the mean.
    m_context.m_time = 0.1;
    m_hmd->BeginFrame(nullptr, &m_context, m_manager);
    EXPECT_EQ(m_headset->GetPositionSampleCount(), 1u);
    EXPECT_NEAR(m_headset->GetAveragePosition().x, 0.3f, 1e-6f);
}

TEST_F(HMDCameraTest, DynamicResolutionFollowsTheGpuFrameTime)
{
    m_hmd->m_dynamicScaling = 1;
    m_context.m_deltaTime = 0.016;
    struct Case {
        double milliseconds;
        float start;
        float minimum;
        float maximum;
        float expected;
    };
    const Case cases[] = {
        {11.0, 1.0f, 0.5f, 1.0f, 0.9f},
        {8.0, 0.5f, 0.5f, 1.0f, 0.525f},
        {9.5, 0.7f, 0.5f, 1.0f, 0.7f},
        // The minimum wins below it even above the maximum; otherwise the maximum applies.
        {9.5, 0.5f, 0.8f, 0.6f, 0.8f},
        {9.5, 0.9f, 0.8f, 0.6f, 0.6f},
        {9.5, 1.0f, 0.0f, 0.0f, 0.1f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.milliseconds);
        FrameTime(c.milliseconds);
        m_hmd->m_dynamicScale = c.start;
        m_hmd->m_dynamicMinScale.m_value = c.minimum;
        m_hmd->m_dynamicMaxScale.m_value = c.maximum;
        m_hmd->PrepareViews(m_context);
        EXPECT_NEAR(m_hmd->m_dynamicScale, c.expected, 1e-6f);
        EXPECT_FLOAT_EQ(m_context.m_viewMultiViewSet.m_viewports[0].m_width, std::ceil(1332.0f * c.expected));
    }
    // A repeated sub-sample (no elapsed time) leaves the scale.
    FrameTime(20.0);
    m_context.m_deltaTime = 0.0;
    m_hmd->m_dynamicScale = 0.7f;
    m_hmd->m_dynamicMinScale.m_value = 0.5f;
    m_hmd->m_dynamicMaxScale.m_value = 1.0f;
    m_hmd->PrepareViews(m_context);
    EXPECT_FLOAT_EQ(m_hmd->m_dynamicScale, 0.7f);
}

TEST_F(HMDCameraTest, ScaledEyesAreStretchedBackOverTheirHalves)
{
    const Rgba red = {1, 0, 0, 1};
    const Rgba green = {0, 1, 0, 1};
    const Rgba blue = {0, 0, 1, 1};
    // Full size: nothing happens.
    SetViews(8, 8, 8.0f, 8.0f);
    D3D11::RenderTarget* before = m_layer->m_compositionBuffer;
    m_hmd->ComposeViews(m_context, m_manager);
    EXPECT_EQ(m_layer->m_compositionBuffer, before);

    // Half size: eye 0 at (0..4, 0..4), eye 1 at (4..8, 0..4), blue elsewhere.
    Fill(0, 0, 16, 8, blue);
    Fill(0, 0, 4, 4, red);
    Fill(4, 0, 8, 4, green);
    Upload();
    SetViews(8, 8, 4.0f, 4.0f);
    m_hmd->ComposeViews(m_context, m_manager);
    EXPECT_NE(m_layer->m_compositionBuffer, before);
    for (uint32_t y = 1; y < 7; ++y)
        for (uint32_t x = 1; x < 7; ++x) {
            ExpectNear(Texel(x, y), red, "left half");
            ExpectNear(Texel(x + 8, y), green, "right half");
        }

    // A pending linear-to-gamma resolve is done by the copy and cleared.
    Fill(0, 0, 16, 8, {0.25f, 0.25f, 0.25f, 1.0f});
    Upload();
    m_manager->m_outputGamma = 1;
    m_manager->m_linearSpaceLighting = 1;
    m_hmd->ComposeViews(m_context, m_manager);
    EXPECT_EQ(m_manager->m_outputGamma, 0);
    const float v = std::pow(0.25f, 0.4545455f);
    ExpectNear(Texel(3, 3), {v, v, v, 1.0f}, "linear copy");
}

} // namespace StereoAndHMDCameraTests
