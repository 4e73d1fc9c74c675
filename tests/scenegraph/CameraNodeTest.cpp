// The scene camera: the choice of the active camera, the object filter, the projection it
// builds, its focus, its saved matrices, and the orbit camera's placement.
#include "scenegraph/BaseCameraNode.h"
#include "scenegraph/OrbitCameraNode.h"
#include "scenegraph/RenderContext.h"
#include "scenegraph/Scene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace Orvane;
using Scenegraph::BaseCameraNode;
using Scenegraph::CameraNode;

namespace {

void Set(Scenegraph::Envelope& envelope, float value)
{
    envelope.SetDefaultValue(value);
    envelope.m_value = value;
}

void SetPosition(Scenegraph::Node& node, float x, float y, float z)
{
    Set(*node.GetTransformEnvelope(Scenegraph::Node::kPositionX), x);
    Set(*node.GetTransformEnvelope(Scenegraph::Node::kPositionY), y);
    Set(*node.GetTransformEnvelope(Scenegraph::Node::kPositionZ), z);
}

// (x, y, z, 1) x view x projection, divided by w.
Core::Vector3 ToDevice(const Core::Vector3& p, const Core::Matrix4& view, const Core::Matrix4& projection)
{
    const Core::Vector4 c = Core::TransformVector4(Core::Vector4(p.x, p.y, p.z, 1.0f), view * projection);
    return Core::Vector3(c.x / c.w, c.y / c.w, c.z / c.w);
}

// Envelopes hold their defaults once evaluated, as the traversal does every frame.
void EvaluateAll(Scenegraph::BaseNode& node)
{
    Scenegraph::Envelope* buffer[64];
    Scenegraph::EnvelopeList envelopes(buffer, 64);
    node.GetEnvelopes(envelopes);
    for (uint32_t i = 0; i < envelopes.GetStoredCount(); ++i)
        envelopes.At(i)->Evaluate(0.0f);
}

float Degrees(float radians) { return radians * 180.0f / 3.14159265f; }

struct SceneCameras : testing::Test {
    SceneCameras() { scene.GetRoot()->SetEndTime(1000.0); }
    CameraNode* Add(Scenegraph::BaseNode* parent, float priority)
    {
        nodes.push_back(std::make_unique<CameraNode>());
        auto* camera = static_cast<CameraNode*>(nodes.back().get());
        EvaluateAll(*camera);
        camera->SetEndTime(1000.0);
        Set(camera->m_priority, priority);
        parent->AddChild(camera);
        return camera;
    }
    Scenegraph::Scene scene;
    std::vector<std::unique_ptr<Scenegraph::Node>> nodes;
};

} // namespace

TEST_F(SceneCameras, HighestPriorityWinsAndTiesKeepTheFirstMetDepthFirst)
{
    Scenegraph::Node* root = scene.GetRoot();
    CameraNode* parent = Add(root, 0.0f);
    CameraNode* child = Add(parent, 0.0f);
    CameraNode* sibling = Add(root, 0.0f);
    // Parent before its child, the child before the parent's later sibling.
    EXPECT_EQ(scene.GetActiveCamera(1.0, 0), parent);
    Set(sibling->m_priority, 0.001f);
    EXPECT_EQ(scene.GetActiveCamera(1.0, 0), sibling);
    Set(child->m_priority, 0.5f);
    EXPECT_EQ(scene.GetActiveCamera(1.0, 0), child);
}

TEST_F(SceneCameras, ALoneNegativePriorityCameraIsChosen)
{
    CameraNode* camera = Add(scene.GetRoot(), -5.0f);
    BaseCameraNode* best = nullptr;
    scene.GetRoot()->FindActiveCamera(1.0f, best, 0);
    EXPECT_EQ(best, camera);
}

TEST_F(SceneCameras, DisabledOutOfBarsOrOtherViewCamerasAreOnlyTheFallback)
{
    enum Kind { kDisabled, kOutsideBars, kOtherView };
    for (Kind kind : {kDisabled, kOutsideBars, kOtherView}) {
        SCOPED_TRACE(kind);
        Scenegraph::Scene local;
        local.GetRoot()->SetEndTime(1000.0);
        CameraNode rejected;
        EvaluateAll(rejected);
        CameraNode fine;
        EvaluateAll(fine);
        rejected.SetEndTime(1000.0);
        fine.SetEndTime(1000.0);
        Set(rejected.m_priority, 10.0f);
        if (kind == kDisabled)
            rejected.m_enabled = 0;
        else if (kind == kOutsideBars)
            rejected.SetStartTime(500.0);
        else
            rejected.m_viewIndex = 1;
        local.GetRoot()->AddChild(&rejected);
        BaseCameraNode* best = nullptr;
        local.GetRoot()->FindActiveCamera(1.0f, best, 0);
        EXPECT_EQ(best, nullptr) << "never chosen by the search";
        EXPECT_EQ(local.GetActiveCamera(1.0, 0), &rejected) << "yet the fallback";
        local.GetRoot()->AddChild(&fine);
        EXPECT_EQ(local.GetActiveCamera(1.0, 0), &fine);
        local.GetRoot()->RemoveChild(&fine);
        local.GetRoot()->RemoveChild(&rejected);
    }
}

TEST(CameraFilterTest, IncludeListWinsOverExcludeListAndEmptyListsDrawEverything)
{
    Scenegraph::Node a;
    Scenegraph::Node b;
    CameraNode camera;
    EvaluateAll(camera);
    EXPECT_TRUE(camera.IsObjectVisible(&a, 0));
    EXPECT_TRUE(camera.IsObjectVisible(nullptr, 0));
    camera.m_excludedObjects.Connect(&a);
    EXPECT_FALSE(camera.IsObjectVisible(&a, 0));
    EXPECT_TRUE(camera.IsObjectVisible(&b, 0));
    camera.m_includedObjects.Connect(&a);
    EXPECT_TRUE(camera.IsObjectVisible(&a, 0)) << "only the include list counts";
    EXPECT_FALSE(camera.IsObjectVisible(&b, 0));
    EXPECT_TRUE(camera.IsObjectVisible(nullptr, 0));
}

TEST(CameraNodeTest, InputsAndEnvelopesInTheirOrder)
{
    CameraNode camera;
    EvaluateAll(camera);
    Core::NodeInput* inputBuffer[32];
    Scenegraph::InputList inputs(inputBuffer, 32);
    camera.GetInputs(inputs);
    const char* expectedInputs[] = {"Included Objects", "Excluded Objects", "Transform Modifiers", "Target Node",
                                    "Local Transform Override"};
    ASSERT_GE(inputs.GetCount(), 5u);
    for (uint32_t i = 0; i < 5; ++i)
        EXPECT_STREQ(inputs.At(i)->GetName(), expectedInputs[i]);

    Scenegraph::Envelope* buffer[64];
    Scenegraph::EnvelopeList envelopes(buffer, 64);
    camera.GetEnvelopes(envelopes);
    Scenegraph::Envelope* nodeBuffer[64];
    Scenegraph::EnvelopeList nodeEnvelopes(nodeBuffer, 64);
    Scenegraph::Node node;
    node.GetEnvelopes(nodeEnvelopes);
    const struct {
        const char* name;
        float value;
    } expected[] = {{"Zoom", 3.0f},          {"Field Of View Y", 60.0f}, {"Focal Plane Distance", 10.0f},
                    {"Focal Range", 8.0f},   {"Focal Bluriness", 1.0f},  {"Priority", 0.0f},
                    {"Aspect Ratio", 1.7777778f}, {"Film Offset X", 0.0f}, {"Film Offset Y", 0.0f},
                    {"Near Clip", 0.01f},    {"Far Clip", 200.0f}};
    ASSERT_EQ(envelopes.GetCount(), nodeEnvelopes.GetCount() + 11);
    for (uint32_t i = 0; i < 11; ++i) {
        const Scenegraph::Envelope* envelope = envelopes.At(nodeEnvelopes.GetCount() + i);
        EXPECT_STREQ(envelope->m_name, expected[i].name);
        EXPECT_FLOAT_EQ(envelope->GetDefaultValue(), expected[i].value);
    }
    EXPECT_EQ(camera.GetTypeId(), 15u);
    EXPECT_EQ(Scenegraph::CameraFocusNode().GetTypeId(), 699u);
}

TEST(CameraProjectionTest, FieldOfViewFromZoomOrTheEnvelope)
{
    CameraNode camera;
    EvaluateAll(camera);
    EXPECT_NEAR(camera.GetFieldOfViewY(), 36.87f, 0.005f);
    Set(camera.m_zoom, 1.0f);
    EXPECT_NEAR(camera.GetFieldOfViewY(), 90.0f, 1e-4f);
    Set(camera.m_zoom, 3.2f);
    EXPECT_NEAR(camera.GetFieldOfViewY(), 34.71f, 0.005f);
    camera.m_useFieldOfView = true;
    EXPECT_FLOAT_EQ(camera.GetFieldOfViewY(), 60.0f);

    // The built projection's vertical angle.
    camera.BuildProjection(1.0f);
    EXPECT_NEAR(Degrees(2.0f * std::atan(1.0f / camera.m_projection.m[1][1])), 60.0f, 1e-3f);
}

TEST(CameraProjectionTest, HorizontalAngleAndLockedAspect)
{
    CameraNode camera;
    EvaluateAll(camera);
    Set(camera.m_fieldOfView, 90.0f);
    camera.m_fovIsHorizontal = true;
    camera.BuildProjection(1.7777778f);
    EXPECT_NEAR(Degrees(2.0f * std::atan(1.0f / camera.m_projection.m[1][1])), 36.87f, 0.005f)
        << "without Use Field Of View Y the flag changes nothing";
    camera.m_useFieldOfView = true;
    camera.BuildProjection(1.7777778f);
    EXPECT_NEAR(Degrees(2.0f * std::atan(1.0f / camera.m_projection.m[1][1])), 58.72f, 0.005f);
    EXPECT_NEAR(camera.m_projection.m[0][0] * 1.7777778f, camera.m_projection.m[1][1], 1e-5f);

    camera.m_lockAspectRatio = true;
    Set(camera.m_aspectRatio, 2.35f);
    for (float viewport : {0.5f, 1.0f, 4.0f}) {
        camera.BuildProjection(viewport);
        EXPECT_NEAR(camera.m_projection.m[1][1] / camera.m_projection.m[0][0], 2.35f, 1e-5f);
    }
}

TEST(CameraProjectionTest, PerspectiveMapsNearToZeroAndFarToOne)
{
    CameraNode camera;
    EvaluateAll(camera);
    Set(*camera.GetNearClipEnvelope(), 0.5f);
    Set(*camera.GetFarClipEnvelope(), 50.0f);
    camera.BuildProjection(2.0f);
    const Core::Matrix4& p = camera.m_projection;
    EXPECT_EQ(p.m[2][3], 1.0f);
    EXPECT_EQ(p.m[3][3], 0.0f);
    EXPECT_NEAR(ToDevice(Core::Vector3(0.0f, 0.0f, 0.5f), camera.m_view, p).z, 0.0f, 1e-6f);
    EXPECT_NEAR(ToDevice(Core::Vector3(0.0f, 0.0f, 50.0f), camera.m_view, p).z, 1.0f, 1e-5f);
    // Zoom 3 at aspect 2: a point at the top edge of the field, y = z / 3.
    EXPECT_NEAR(ToDevice(Core::Vector3(0.0f, 10.0f / 3.0f, 10.0f), camera.m_view, p).y, 1.0f, 1e-5f);
    EXPECT_NEAR(ToDevice(Core::Vector3(20.0f / 3.0f, 0.0f, 10.0f), camera.m_view, p).x, 1.0f, 1e-5f);
}

TEST(CameraProjectionTest, OrthographicBoxAndZoomFloor)
{
    CameraNode camera;
    EvaluateAll(camera);
    camera.m_orthographic = true;
    Set(camera.m_zoom, 0.5f);
    Set(*camera.GetNearClipEnvelope(), 1.0f);
    Set(*camera.GetFarClipEnvelope(), 11.0f);
    camera.BuildProjection(2.0f);
    // 2a / z = 8 wide, 2 / z = 4 high; depth 0 at near, 1 at far.
    const Core::Vector3 corner = ToDevice(Core::Vector3(4.0f, 2.0f, 11.0f), camera.m_view, camera.m_projection);
    EXPECT_NEAR(corner.x, 1.0f, 1e-6f);
    EXPECT_NEAR(corner.y, 1.0f, 1e-6f);
    EXPECT_NEAR(corner.z, 1.0f, 1e-6f);
    EXPECT_NEAR(ToDevice(Core::Vector3(0.0f, 0.0f, 1.0f), camera.m_view, camera.m_projection).z, 0.0f, 1e-6f);

    for (float zoom : {0.001f, 0.0f, -2.0f}) {
        Set(camera.m_zoom, zoom);
        camera.BuildProjection(1.0f);
        EXPECT_FLOAT_EQ(camera.m_projection.m[1][1], 0.001f) << zoom;
        EXPECT_TRUE(std::isfinite(camera.m_projection.m[0][0]));
    }
}

TEST(CameraProjectionTest, FilmOffsetShiftsThePictureInDeviceUnitsWithoutChangingTheAngle)
{
    for (bool orthographic : {false, true}) {
        SCOPED_TRACE(orthographic);
        CameraNode camera;
        EvaluateAll(camera);
        camera.m_orthographic = orthographic;
        const Core::Vector3 point(0.3f, -0.2f, 5.0f);
        camera.BuildProjection(1.5f);
        const Core::Vector3 before = ToDevice(point, camera.m_view, camera.m_projection);
        const float angle = camera.m_projection.m[1][1];
        Set(camera.m_filmOffsetX, 0.5f);
        Set(camera.m_filmOffsetY, -0.25f);
        camera.BuildProjection(1.5f);
        const Core::Vector3 after = ToDevice(point, camera.m_view, camera.m_projection);
        EXPECT_NEAR(after.x - before.x, 0.5f, 1e-5f);
        EXPECT_NEAR(after.y - before.y, -0.25f, 1e-5f);
        EXPECT_NEAR(after.z, before.z, 1e-6f);
        EXPECT_EQ(camera.m_projection.m[1][1], angle);
    }
}

TEST(CameraProjectionTest, ViewIsTheInverseWorldAndTheLastViewIsKept)
{
    CameraNode camera;
    EvaluateAll(camera);
    camera.m_world = Core::Matrix4::RotationY(0.5f);
    camera.m_world.SetTranslation(1.0f, 2.0f, 3.0f);
    camera.BuildProjection(1.0f);
    const Core::Matrix4 first = camera.m_view;
    const Core::Vector3 eye = Core::TransformPoint(Core::Vector3(1.0f, 2.0f, 3.0f), first);
    EXPECT_NEAR(eye.x, 0.0f, 1e-5f);
    EXPECT_NEAR(eye.z, 0.0f, 1e-5f);
    camera.m_world = Core::Matrix4();
    camera.BuildProjection(1.0f);
    EXPECT_EQ(camera.m_lastView, first);
    EXPECT_EQ(camera.m_view, Core::Matrix4());
}

TEST(CameraProjectionTest, DegenerateSettingsGiveNonFiniteEntriesAsTheFormulasDo)
{
    CameraNode camera;
    EvaluateAll(camera);
    Set(*camera.GetNearClipEnvelope(), 5.0f);
    Set(*camera.GetFarClipEnvelope(), 5.0f);
    camera.BuildProjection(1.0f);
    EXPECT_FALSE(std::isfinite(camera.m_projection.m[2][2]));
}

TEST(CameraFocusTest, FocusChildrenReplaceTheEnvelopes)
{
    CameraNode camera;
    EvaluateAll(camera);
    Set(camera.m_focalPlaneDistance, 12.0f);
    Set(camera.m_focalRange, 6.0f);
    Set(camera.m_focalBluriness, 0.5f);
    float out[4];
    camera.GetFocusParameters(out, 0.0f);
    EXPECT_FLOAT_EQ(out[0], 12.0f);
    EXPECT_FLOAT_EQ(out[1], 6.0f);
    EXPECT_FLOAT_EQ(out[2], 0.4f * 6.0f);
    EXPECT_FLOAT_EQ(out[3], 0.5f);

    Scenegraph::CameraFocusNode first;
    EvaluateAll(first);
    Scenegraph::CameraFocusNode second;
    EvaluateAll(second);
    Scenegraph::Node plain;
    SetPosition(first, 3.0f, 0.0f, 4.0f);
    first.ComputeLocalTransform(&camera);
    Set(first.m_focusRange, 2.0f);
    Set(first.m_dofAmount, 0.25f);
    camera.AddChild(&first);
    camera.AddChild(&plain);
    camera.GetFocusParameters(out, 0.0f);
    EXPECT_FLOAT_EQ(out[0], 5.0f);
    EXPECT_FLOAT_EQ(out[1], 2.0f);
    EXPECT_FLOAT_EQ(out[2], 0.8f);
    EXPECT_FLOAT_EQ(out[3], 0.25f);

    SetPosition(second, 0.0f, 0.0f, 7.0f);
    second.ComputeLocalTransform(&camera);
    camera.AddChild(&second);
    camera.GetFocusParameters(out, 0.0f);
    EXPECT_FLOAT_EQ(out[0], 7.0f) << "the later focus child wins";
    EXPECT_FLOAT_EQ(out[1], 8.0f);
    camera.RemoveChild(&second);
    camera.RemoveChild(&plain);
    camera.RemoveChild(&first);
}

TEST(CameraSavedMatricesTest, SavedViewHoldsThePreviousFramesView)
{
    CameraNode camera;
    EvaluateAll(camera);
    camera.SetEndTime(1000.0);
    Scenegraph::RenderContext context;
    std::vector<Core::Matrix4> views;
    for (int frame = 0; frame < 3; ++frame) {
        camera.m_world = Core::Matrix4();
        camera.m_world.SetTranslation(static_cast<float>(frame), 0.0f, 0.0f);
        for (uint32_t sample = 0; sample < 2; ++sample) {
            context.m_rendererWords[0] = sample;
            if (sample == 1)
                camera.m_world.SetTranslation(static_cast<float>(frame) + 0.5f, 0.0f, 0.0f);
            camera.BuildProjection(1.0f);
            camera.BeginFrame(nullptr, &context, nullptr);
        }
        views.push_back(camera.m_view); // the frame's view: its last sub-sample's
        if (frame > 0)
            EXPECT_EQ(camera.m_savedView, views[frame - 1]) << frame;
        EXPECT_EQ(camera.m_savedProjection, camera.m_projection);
    }
}

TEST(CameraNodeTest, CopySharesZoomAndFieldOfViewAndTheirSwitchesOnly)
{
    CameraNode source;
    EvaluateAll(source);
    CameraNode copy;
    EvaluateAll(copy);
    source.m_zoom.CreateKeyframe();
    source.m_fieldOfView.CreateKeyframe();
    source.m_focalRange.CreateKeyframe();
    source.m_useFieldOfView = true;
    source.m_orthographic = true;
    source.CopyTo(&copy);
    EXPECT_EQ(copy.m_zoom.GetKeyframe(), source.m_zoom.GetKeyframe());
    EXPECT_EQ(copy.m_fieldOfView.GetKeyframe(), source.m_fieldOfView.GetKeyframe());
    EXPECT_TRUE(copy.m_useFieldOfView);
    EXPECT_FALSE(copy.m_orthographic);
}

TEST(CameraNodeTest, TargetNodeRecordedWhenItIsATransformNode)
{
    CameraNode camera;
    EvaluateAll(camera);
    Scenegraph::Node target;
    camera.GetTargetNodeInput().Connect(&target);
    camera.ResetInstances();
    EXPECT_EQ(camera.m_targetNode, &target);
    camera.GetTargetNodeInput().DisconnectAll();
    camera.ResetInstances();
    EXPECT_EQ(camera.m_targetNode, nullptr);
}

TEST(SceneSetupCameraTest, BuildsForTheViewAspectAndFillsTheContext)
{
    Scenegraph::Scene scene;
    scene.GetRoot()->SetEndTime(1000.0);
    CameraNode camera;
    EvaluateAll(camera);
    camera.SetEndTime(1000.0);
    SetPosition(camera, 0.0f, 0.0f, -5.0f);
    Set(*camera.GetNearClipEnvelope(), 0.5f);
    camera.m_temporalJitter[0] = 3.0f;
    scene.GetRoot()->AddChild(&camera);
    Scenegraph::RenderContext context;
    context.m_subPixelJitter[0] = 0.25f;
    scene.SetupCamera(context, 2.0f);
    EXPECT_EQ(context.m_cameraNode, &camera);
    EXPECT_NEAR(context.m_projection.m[1][1] / context.m_projection.m[0][0], 2.0f, 1e-5f);
    EXPECT_NEAR(context.m_view.m[3][2], 5.0f, 1e-5f);
    EXPECT_NEAR(context.m_eyePosition.z, -5.0f, 1e-5f);
    EXPECT_FLOAT_EQ(context.m_cameraNear, 0.5f);
    EXPECT_FLOAT_EQ(context.m_dofParams[0], 10.0f);
    EXPECT_EQ(camera.m_temporalJitter[0], 0.0f);
    EXPECT_EQ(camera.m_sampleJitter[0], 0.25f);
    scene.GetRoot()->RemoveChild(&camera);
}

// ---- orbit camera ------------------------------------------------------------------------------

TEST(OrbitCameraTest, SitsDistanceBehindThePivotLookingAtIt)
{
    struct Case {
        float distance;
        float expectedZ;
    };
    for (const Case& c : {Case{10.0f, -10.0f}, Case{0.0f, -0.001f}, Case{-3.0f, -0.001f}}) {
        SCOPED_TRACE(c.distance);
        Scenegraph::OrbitCameraNode camera;
        EvaluateAll(camera);
        Set(camera.m_distance, c.distance);
        camera.ComputeLocalTransform(nullptr);
        const Core::Matrix4& l = camera.m_localMatrix;
        EXPECT_NEAR(l.m[3][0], 0.0f, 1e-6f);
        EXPECT_NEAR(l.m[3][1], 0.0f, 1e-6f);
        EXPECT_NEAR(l.m[3][2], c.expectedZ, 1e-6f);
        EXPECT_NEAR(l.m[2][2], 1.0f, 1e-6f) << "looks along +Z";
        EXPECT_NEAR(l.m[1][1], 1.0f, 1e-6f);
        EXPECT_NEAR(l.m[0][0], 1.0f, 1e-6f);
    }
}

TEST(OrbitCameraTest, RotationOrbitsThePivotAndScaleIsDropped)
{
    Scenegraph::OrbitCameraNode camera;
    EvaluateAll(camera);
    SetPosition(camera, 1.0f, 2.0f, 3.0f);
    Set(*camera.GetTransformEnvelope(Scenegraph::Node::kRotationHeading), 1.5707964f);
    for (uint32_t i = Scenegraph::Node::kScaleX; i <= Scenegraph::Node::kScaleZ; ++i)
        Set(*camera.GetTransformEnvelope(i), 2.0f);
    camera.ComputeLocalTransform(nullptr);
    const Core::Matrix4& l = camera.m_localMatrix;
    for (int r = 0; r < 3; ++r) {
        const float length = std::sqrt(l.m[r][0] * l.m[r][0] + l.m[r][1] * l.m[r][1] + l.m[r][2] * l.m[r][2]);
        EXPECT_NEAR(length, 1.0f, 1e-5f) << r;
    }
    // The camera looks at the pivot from 10 units away.
    const Core::Vector3 eye(l.m[3][0], l.m[3][1], l.m[3][2]);
    const Core::Vector3 toPivot(1.0f - eye.x, 2.0f - eye.y, 3.0f - eye.z);
    EXPECT_NEAR(std::sqrt(toPivot.x * toPivot.x + toPivot.y * toPivot.y + toPivot.z * toPivot.z), 10.0f, 1e-4f);
    EXPECT_NEAR(toPivot.x / 10.0f, l.m[2][0], 1e-5f);
    EXPECT_NEAR(toPivot.y / 10.0f, l.m[2][1], 1e-5f);
    EXPECT_NEAR(toPivot.z / 10.0f, l.m[2][2], 1e-5f);

    Scenegraph::Envelope* buffer[64];
    Scenegraph::EnvelopeList envelopes(buffer, 64);
    camera.GetEnvelopes(envelopes);
    EXPECT_STREQ(envelopes.At(envelopes.GetCount() - 1)->m_name, "Distance");
    EXPECT_EQ(camera.GetTypeId(), 15u);
}
