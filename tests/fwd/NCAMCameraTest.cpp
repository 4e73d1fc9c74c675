// The hardware tracking camera without the GPU: the pose and field of view from no system,
// from an NCAM instance and from a Stype instance (each rotation order), the published
// tracked values, and the overscanned view size.
#include "Core/System/CameraTrackingManagers.h"
#include "fwd/NCAMCameraNode.h"
#include "fwd/RenderContext.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace NCAMCameraTests {

using namespace Orvane;

constexpr double kPi = 3.14159265358979323846;

void SetEnvelope(Scenegraph::Envelope& envelope, float value)
{
    envelope.SetDefaultValue(value);
    envelope.m_value = value;
}

void ExpectMatrixNear(const Core::Matrix4& actual, const Core::Matrix4& expected, float tolerance)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(actual.m[r][c], expected.m[r][c], tolerance) << r << "," << c;
}

// Installs the managers a test gives and removes them again.
class TrackingFixture : public ::testing::Test {
protected:
    void TearDown() override
    {
        Core::NCAMManager::SetManager(nullptr);
        Core::StypeManager::SetManager(nullptr);
    }
    Core::StypeManager::StypeInstance& InstallStype()
    {
        Core::StypeManager::SetManager(&m_stype);
        Core::StypeManager::StypeInstance& instance = m_stype.AddInstance();
        instance.m_valid = 1;
        return instance;
    }
    // Transform and projection as a frame does them.
    void Frame(Scenegraph::NCAMCameraNode& camera, float aspect)
    {
        Scenegraph::Envelope* buffer[64] = {};
        Scenegraph::EnvelopeList list(buffer, 64);
        camera.GetEnvelopes(list);
        for (uint32_t i = 0; i < list.GetStoredCount(); ++i)
            list.At(i)->Evaluate(0.0f);
        camera.ComputeTransform(m_context, nullptr);
        camera.BuildProjection(aspect);
    }

    Core::StypeManager m_stype;
    Fwd::RenderContext m_context;
};

class LiveNCAMInstance : public Core::NCAMManager::BaseNCAMInstance {
public:
    bool HasData() const override { return true; }
};

using NCAMCameraTest = TrackingFixture;

TEST_F(NCAMCameraTest, WithoutASystemTheCameraKeepsItsTransformAndSixtyDegrees)
{
    Fwd::NCAMCameraNode camera;
    SetEnvelope(*camera.GetTransformEnvelope(Scenegraph::Node::kPositionX), 2.0f);
    SetEnvelope(camera.m_fovOffset, 5.0f);
    Frame(camera, 2.0f);
    ExpectMatrixNear(camera.m_trackingPose, Core::Matrix4(), 0.0f);
    EXPECT_FLOAT_EQ(camera.m_world.m[3][0], 2.0f);
    EXPECT_FLOAT_EQ(camera.m_fieldOfViewY, 65.0f);
    EXPECT_FLOAT_EQ(camera.m_cameraFieldOfViewY.GetValue(), 65.0f);
    EXPECT_FLOAT_EQ(camera.m_cameraFieldOfViewY.GetDefaultValue(), 65.0f);
    const float t = std::tan(static_cast<float>(65.0 * kPi / 180.0) / 2.0f);
    EXPECT_NEAR(camera.m_projection.m[1][1], 1.0f / t, 1e-5f);
    EXPECT_NEAR(camera.m_projection.m[0][0], 1.0f / t / 2.0f, 1e-5f);
    EXPECT_EQ(camera.m_projection.m[2][3], 1.0f);
    EXPECT_FLOAT_EQ(camera.m_view.m[3][0], -2.0f);

    // "Override FOV" ignores the offset; "Lock Aspect Ratio" ignores the viewport.
    camera.m_overrideFov = 1;
    camera.m_lockAspectRatio = 1;
    SetEnvelope(camera.m_fieldOfView, 30.0f);
    Frame(camera, 2.0f);
    EXPECT_FLOAT_EQ(camera.m_fieldOfViewY, 30.0f);
    EXPECT_NEAR(camera.m_projection.m[0][0] * 1.7777778f, camera.m_projection.m[1][1], 1e-5f);

    // Without the lens pass the context keeps its ordinary view.
    camera.m_useDistortData = 0;
    m_context.m_viewMultiViewSet.m_viewWidth = 123;
    camera.PrepareViews(m_context);
    EXPECT_EQ(m_context.m_viewMultiViewSet.m_viewWidth, 123);
}

TEST_F(NCAMCameraTest, TheNCAMPoseIsTurnedHalfWayAboutTwoAxesAndInverted)
{
    Core::NCAMManager manager;
    LiveNCAMInstance instance;
    // Identity rotation at (1, 2, 3): negating [0][0], [2][2] and [3][2] gives diag(-1, 1, -1)
    // at (1, 2, -3); its inverse lies at (1, -2, -3), and the half turns about Z and Y
    // (diag(1, -1, -1)) turn the rotation to diag(-1, -1, 1).
    instance.m_pose[12] = 1.0;
    instance.m_pose[13] = 2.0;
    instance.m_pose[14] = 3.0;
    instance.m_fieldOfViewY = 40.0f;
    manager.AddInstance(&instance);
    Core::NCAMManager::SetManager(&manager);

    Fwd::NCAMCameraNode camera;
    SetEnvelope(camera.m_fovOffset, 2.0f);
    Frame(camera, 1.5f);
    const Core::Matrix4 expected(-1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, 0, 1, -2, -3, 1);
    ExpectMatrixNear(camera.m_trackingPose, expected, 1e-6f);
    EXPECT_FLOAT_EQ(camera.m_trackedPosition[0], 1.0f);
    EXPECT_FLOAT_EQ(camera.m_trackedPosition[1], -2.0f);
    EXPECT_FLOAT_EQ(camera.m_trackedPosition[2], -3.0f);
    EXPECT_FLOAT_EQ(camera.m_cameraPosition[1].GetValue(), -2.0f);
    EXPECT_FLOAT_EQ(camera.m_fieldOfViewY, 42.0f);
    // NCAM wins over a valid Stype source.
    InstallStype().m_position[0] = 9.0f;
    Frame(camera, 1.5f);
    EXPECT_FLOAT_EQ(camera.m_trackedPosition[0], 1.0f);
}

// The three Stype rotations, applied to a row vector one by one.
Core::Vector3 RotateX(Core::Vector3 v, double a)
{
    const float c = static_cast<float>(std::cos(a)), s = static_cast<float>(std::sin(a));
    return {v.x, v.y * c - v.z * s, v.y * s + v.z * c};
}
Core::Vector3 RotateY(Core::Vector3 v, double a)
{
    const float c = static_cast<float>(std::cos(a)), s = static_cast<float>(std::sin(a));
    return {v.x * c + v.z * s, v.y, -v.x * s + v.z * c};
}
Core::Vector3 RotateZ(Core::Vector3 v, double a)
{
    const float c = static_cast<float>(std::cos(a)), s = static_cast<float>(std::sin(a));
    return {v.x * c - v.y * s, v.x * s + v.y * c, v.z};
}

TEST_F(NCAMCameraTest, StypeRotationOrdersApplyFromTheLastLetter)
{
    Core::StypeManager::StypeInstance& stype = InstallStype();
    const float a1 = 30.0f, a2 = 50.0f, a3 = 70.0f;
    stype.m_angles[0] = a1;
    stype.m_angles[1] = a2;
    stype.m_angles[2] = a3;
    const double rad = kPi / 180.0;
    const char* const names[] = {"XYZ", "XZY", "YXZ", "YZX", "ZXY", "ZYX"};
    Fwd::NCAMCameraNode camera;
    EXPECT_EQ(camera.m_rotationOrder, 2) << "\"YXZ\" by default";
    const Core::Vector3 probe(0.3f, -0.5f, 0.8f);
    for (int32_t order = 0; order < 6; ++order) {
        SCOPED_TRACE(names[order]);
        camera.m_rotationOrder = order;
        Frame(camera, 1.0f);
        Core::Vector3 expected = probe;
        for (int k = 2; k >= 0; --k) {
            const char axis = names[order][k];
            expected = axis == 'X' ? RotateX(expected, -a2 * rad)
                     : axis == 'Y' ? RotateY(expected, a1 * rad)
                                   : RotateZ(expected, -a3 * rad);
        }
        const Core::Matrix4& m = camera.m_trackingPose;
        EXPECT_NEAR(probe.x * m.m[0][0] + probe.y * m.m[1][0] + probe.z * m.m[2][0], expected.x, 1e-5f);
        EXPECT_NEAR(probe.x * m.m[0][1] + probe.y * m.m[1][1] + probe.z * m.m[2][1], expected.y, 1e-5f);
        EXPECT_NEAR(probe.x * m.m[0][2] + probe.y * m.m[1][2] + probe.z * m.m[2][2], expected.z, 1e-5f);
    }
    camera.m_rotationOrder = 6;
    Frame(camera, 1.0f);
    ExpectMatrixNear(camera.m_trackingPose,
                     Core::Matrix4::RotationHPB(static_cast<float>(-a2 * rad), static_cast<float>(a1 * rad),
                                                static_cast<float>(-a3 * rad)),
                     1e-6f);
}

TEST_F(NCAMCameraTest, StypePositionAnglesAndTimecodeArePublished)
{
    Core::StypeManager::StypeInstance& stype = InstallStype();
    stype.m_position[0] = 1.0f;
    stype.m_position[1] = 2.0f;
    stype.m_position[2] = 3.0f;
    stype.m_angles[0] = 90.0f;
    stype.m_angles[1] = 45.0f;
    stype.m_angles[2] = -30.0f;
    stype.m_timecodeSeconds = 12.0;
    stype.m_frameNumber = 45; // 45 mod 30 = 15 frames: half a second more

    Fwd::NCAMCameraNode camera;
    Scenegraph::Node parent;
    parent.m_world.SetTranslation(0.0f, 10.0f, 0.0f);
    camera.ComputeTransform(m_context, &parent);
    EXPECT_FLOAT_EQ(camera.m_trackingPose.m[3][0], 1.0f);
    EXPECT_FLOAT_EQ(camera.m_trackingPose.m[3][1], 2.0f);
    EXPECT_FLOAT_EQ(camera.m_trackingPose.m[3][2], -3.0f);
    EXPECT_NEAR(camera.m_world.m[3][1], 12.0f, 1e-5f) << "the parent moves the tracked pose";
    const float position[3] = {1.0f, 2.0f, -3.0f};
    const float angles[3] = {90.0f, 45.0f, -30.0f};
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(camera.m_trackedPosition[i], position[i]);
        EXPECT_FLOAT_EQ(camera.m_cameraPosition[i].GetValue(), position[i]);
        EXPECT_FLOAT_EQ(camera.m_cameraPosition[i].GetDefaultValue(), position[i]);
        EXPECT_FLOAT_EQ(camera.m_trackedRotation[i], angles[i]);
        EXPECT_NEAR(camera.m_cameraRotation[i].GetValue(), angles[i] * kPi / 180.0, 1e-6);
    }
    EXPECT_DOUBLE_EQ(camera.m_trackedTimecode, 12.5);
    EXPECT_FLOAT_EQ(camera.m_cameraTimecode.GetValue(), 12.5f);

    // An invalid source counts as none: identity pose, the last values kept.
    stype.m_valid = 0;
    camera.ComputeTransform(m_context, nullptr);
    Frame(camera, 1.0f);
    ExpectMatrixNear(camera.m_trackingPose, Core::Matrix4(), 0.0f);
    EXPECT_FLOAT_EQ(camera.m_trackedPosition[2], -3.0f);
    EXPECT_FLOAT_EQ(camera.m_fieldOfViewY, 60.0f);
}

TEST_F(NCAMCameraTest, OverscanWidensTheStypeFieldByTheFullAmountAndTheRenderSizeInSteps)
{
    Core::StypeManager::StypeInstance& stype = InstallStype();
    stype.m_fieldOfViewX = 40.0f;
    stype.m_projectionAreaWidth = 10.0f;
    struct Case {
        float overscan;
        int32_t outputWidth, outputHeight;
        int32_t renderWidth, renderHeight;
    };
    const Case cases[] = {
        {0.0f, 1000, 500, 1000, 500},
        {0.12f, 1000, 500, 1100, 550}, // 1.10 x the output
        {1.5f, 1000, 500, 2000, 1000},  // clamped to twice
        {0.05f, 2, 3, 4, 4},           // raised to 4 pixels
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.overscan);
        Fwd::NCAMCameraNode camera;
        SetEnvelope(camera.m_overscanAmount, c.overscan);
        Frame(camera, 1.5f);
        const double h = 2.0 * std::atan((1.0 + c.overscan) * std::tan(20.0 * kPi / 180.0));
        const double f = 2.0 * std::atan(std::tan(h / 2.0) / 1.5) * 180.0 / kPi;
        EXPECT_NEAR(camera.m_fieldOfViewY, f, 1e-4);

        m_context.m_outputRect = Fwd::PixelRect{0, 0, c.outputWidth, c.outputHeight};
        camera.PrepareViews(m_context);
        const Fwd::MultiViewSet& views = m_context.m_viewMultiViewSet;
        EXPECT_EQ(views.m_count, 1);
        EXPECT_EQ(views.m_viewWidth, c.renderWidth);
        EXPECT_EQ(views.m_viewHeight, c.renderHeight);
        EXPECT_EQ(views.m_viewports[0].m_width, static_cast<float>(c.renderWidth));
        ExpectMatrixNear(views.m_projections[0], camera.m_projection, 0.0f);
        ExpectMatrixNear(views.m_viewTransforms[0], Core::Matrix4(), 0.0f);
    }
}

TEST_F(NCAMCameraTest, ANonPositiveProjectionAreaDoesNotWidenAndLogsOnce)
{
    Core::StypeManager::StypeInstance& stype = InstallStype();
    stype.m_fieldOfViewX = 40.0f;
    stype.m_projectionAreaWidth = 0.0f;
    Fwd::NCAMCameraNode camera;
    SetEnvelope(camera.m_overscanAmount, 0.2f);
    Orvane::Test::LogCapture log;
    Frame(camera, 1.0f);
    Frame(camera, 1.0f);
    EXPECT_NEAR(camera.m_fieldOfViewY, 40.0f, 1e-4f) << "the lens's own field of view";
    EXPECT_TRUE(std::isfinite(camera.m_projection.m[0][0]));
    ASSERT_EQ(log.Records().size(), 1u);
    EXPECT_NE(log.Records()[0].text.find("projection area width"), std::string::npos);
}

} // namespace NCAMCameraTests
