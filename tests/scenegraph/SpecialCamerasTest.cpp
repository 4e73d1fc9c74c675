// Focus targets, and the camera kinds that do not take their view from a lens and a
// transform: the region camera (a framed rectangle), the exposed camera (a pose and lens
// given as numbers), the proxy camera (another camera's view) and the multi camera's
// per-view object filter.
#include "Core/Math/Vector.h"
#include "Core/Renderer/BaseDrawContext.h"
#include "Core/Renderer/BaseRenderDevice.h"
#include "scenegraph/BaseCameraNode.h"
#include "scenegraph/ExposedCameraNode.h"
#include "scenegraph/MultiCameraNode.h"
#include "scenegraph/ProxyCameraNode.h"
#include "scenegraph/Region2DNode.h"
#include "scenegraph/RegionCameraNode.h"
#include "scenegraph/RenderContext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace SpecialCamerasTests {

using namespace Orvane;

constexpr float kTolerance = 1e-4f;

// Every envelope of the node takes its value at time 0 (its default without keys).
void Evaluate(Scenegraph::BaseNode& node)
{
    Scenegraph::Envelope* buffer[128];
    Scenegraph::EnvelopeList list(buffer, 128);
    node.GetEnvelopes(list);
    for (uint32_t i = 0; i < list.GetCount(); ++i)
        list.At(i)->Evaluate(0.0f);
}

Core::Vector3 Row(const Core::Matrix4& m, int r) { return Core::Vector3(m.m[r][0], m.m[r][1], m.m[r][2]); }

void ExpectNear(const Core::Vector3& actual, const Core::Vector3& expected)
{
    EXPECT_NEAR(actual.x, expected.x, kTolerance);
    EXPECT_NEAR(actual.y, expected.y, kTolerance);
    EXPECT_NEAR(actual.z, expected.z, kTolerance);
}

void ExpectNear(const Core::Matrix4& actual, const Core::Matrix4& expected)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(actual.m[r][c], expected.m[r][c], kTolerance) << r << "," << c;
}

// (x, y, z) of a point after the projection and the perspective divide.
Core::Vector3 Project(const Core::Vector3& p, const Core::Matrix4& m)
{
    const float x = p.x * m.m[0][0] + p.y * m.m[1][0] + p.z * m.m[2][0] + m.m[3][0];
    const float y = p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1] + m.m[3][1];
    const float z = p.x * m.m[0][2] + p.y * m.m[1][2] + p.z * m.m[2][2] + m.m[3][2];
    const float w = p.x * m.m[0][3] + p.y * m.m[1][3] + p.z * m.m[2][3] + m.m[3][3];
    return Core::Vector3(x / w, y / w, z / w);
}

// --- focus targets ------------------------------------------------------------------------

TEST(CameraFocusTest, FocusTargetChildrenReplaceTheCameraFocusAndTheLastOneWins)
{
    Scenegraph::CameraFocusNode probe;
    EXPECT_EQ(probe.GetTypeId(), 699u);
    Scenegraph::Envelope* buffer[32];
    Scenegraph::EnvelopeList envelopes(buffer, 32);
    const uint32_t count = probe.GetEnvelopes(envelopes);
    ASSERT_GE(count, 2u);
    EXPECT_STREQ(envelopes.At(count - 2)->m_name, "Focus Range");
    EXPECT_STREQ(envelopes.At(count - 1)->m_name, "DOF Amount");
    EXPECT_EQ(envelopes.At(count - 2)->GetDefaultValue(), 8.0f);

    auto camera = std::make_unique<Scenegraph::RegionCameraNode>();
    Evaluate(*camera);
    camera->m_focalPlaneDistance.SetDefaultValue(12.0f);
    camera->m_focalRange.SetDefaultValue(6.0f);
    camera->m_focalBluriness.SetDefaultValue(0.5f);
    Evaluate(*camera);
    float out[4];
    camera->GetFocusParameters(out, 0.0f);
    EXPECT_FLOAT_EQ(out[0], 12.0f);
    EXPECT_FLOAT_EQ(out[1], 6.0f);
    EXPECT_FLOAT_EQ(out[2], 0.4f * 6.0f);
    EXPECT_FLOAT_EQ(out[3], 0.5f);

    // A plain transform child does nothing; focus children at (3, 0, 4), then (0, 2, 0).
    auto plain = std::make_unique<Scenegraph::Node>();
    auto first = std::make_unique<Scenegraph::CameraFocusNode>();
    auto second = std::make_unique<Scenegraph::CameraFocusNode>();
    Evaluate(*first);
    Evaluate(*second);
    first->m_localMatrix.SetTranslation(3.0f, 0.0f, 4.0f);
    second->m_localMatrix.SetTranslation(0.0f, 2.0f, 0.0f);
    second->m_focusRange.SetDefaultValue(3.0f);
    second->m_dofAmount.SetDefaultValue(2.0f);
    Evaluate(*second);
    camera->AddChild(plain.get());
    camera->AddChild(first.get());
    camera->GetFocusParameters(out, 0.0f);
    EXPECT_FLOAT_EQ(out[0], 5.0f);
    EXPECT_FLOAT_EQ(out[1], 8.0f);
    EXPECT_FLOAT_EQ(out[3], 1.0f);
    camera->AddChild(second.get());
    camera->GetFocusParameters(out, 0.0f);
    EXPECT_FLOAT_EQ(out[0], 2.0f);
    EXPECT_FLOAT_EQ(out[1], 3.0f);
    EXPECT_FLOAT_EQ(out[2], 1.2f);
    EXPECT_FLOAT_EQ(out[3], 2.0f);
}

// --- region camera ------------------------------------------------------------------------

struct RegionFrame {
    Core::Matrix4 world;
    Core::Matrix4 view;
    Core::Matrix4 projection;
};

RegionFrame FrameRegion(Scenegraph::RegionCameraNode& camera, Scenegraph::BaseNode* parent = nullptr)
{
    Evaluate(camera);
    Scenegraph::RenderContext context;
    camera.ComputeTransform(context, parent);
    camera.BuildProjection(1.7777778f);
    return {camera.m_world, camera.m_view, camera.m_projection};
}

TEST(RegionCameraTest, DefaultsFrameTheRectangleFromTenUnitsInFront)
{
    Scenegraph::RegionCameraNode camera;
    EXPECT_EQ(camera.GetTypeId(), 40155u);
    EXPECT_TRUE(camera.IsKindOf(Scenegraph::BaseCameraNode::kTypeId));
    const RegionFrame frame = FrameRegion(camera);
    ExpectNear(Row(frame.world, 3), Core::Vector3(0.0f, 0.0f, -10.0f));
    ExpectNear(Row(frame.world, 2), Core::Vector3(0.0f, 0.0f, 1.0f));
    // 90 degrees vertically, aspect 1 whatever the viewport's: the corners land on the
    // view's corners.
    EXPECT_NEAR(frame.projection.m[1][1], 1.0f, kTolerance);
    EXPECT_NEAR(frame.projection.m[0][0], 1.0f, kTolerance);
    const Core::Matrix4 viewProjection = frame.view * frame.projection;
    const Core::Vector3 corner = Project(Core::Vector3(10.0f, -10.0f, 0.0f), viewProjection);
    EXPECT_NEAR(corner.x, 1.0f, kTolerance);
    EXPECT_NEAR(corner.y, -1.0f, kTolerance);
    EXPECT_FLOAT_EQ(camera.GetNearClip(), 0.01f);
    EXPECT_FLOAT_EQ(camera.GetFarClip(), 200.0f);
}

TEST(RegionCameraTest, AxisYLooksDownWithUpAlongZAndSwappedCornersChangeNothing)
{
    Scenegraph::RegionCameraNode camera;
    camera.m_axis = 1;
    const RegionFrame down = FrameRegion(camera);
    ExpectNear(Row(down.world, 3), Core::Vector3(0.0f, 10.0f, 0.0f));
    ExpectNear(Row(down.world, 2), Core::Vector3(0.0f, -1.0f, 0.0f));
    ExpectNear(Row(down.world, 1), Core::Vector3(0.0f, 0.0f, 1.0f));

    // Axis X and an off-centre rectangle: centre (0, y, x) and the eye on -X.
    Scenegraph::RegionCameraNode side;
    side.m_axis = 0;
    side.m_topLeftX.SetDefaultValue(2.0f);
    side.m_bottomRightX.SetDefaultValue(6.0f);
    const RegionFrame sideFrame = FrameRegion(side);
    ExpectNear(Row(sideFrame.world, 3), Core::Vector3(-10.0f, 0.0f, 4.0f));
    ExpectNear(Row(sideFrame.world, 2), Core::Vector3(1.0f, 0.0f, 0.0f));

    for (bool orthographic : {false, true}) {
        SCOPED_TRACE(orthographic);
        Scenegraph::RegionCameraNode normal;
        Scenegraph::RegionCameraNode swapped;
        normal.m_orthographic = swapped.m_orthographic = orthographic;
        normal.m_topLeftX.SetDefaultValue(-4.0f);
        normal.m_topLeftY.SetDefaultValue(1.0f);
        normal.m_bottomRightX.SetDefaultValue(8.0f);
        normal.m_bottomRightY.SetDefaultValue(5.0f);
        swapped.m_topLeftX.SetDefaultValue(8.0f);
        swapped.m_topLeftY.SetDefaultValue(5.0f);
        swapped.m_bottomRightX.SetDefaultValue(-4.0f);
        swapped.m_bottomRightY.SetDefaultValue(1.0f);
        const RegionFrame a = FrameRegion(normal);
        const RegionFrame b = FrameRegion(swapped);
        ExpectNear(a.view, b.view);
        ExpectNear(a.projection, b.projection);
        EXPECT_NEAR(a.projection.m[0][0] / a.projection.m[1][1], 4.0f / 12.0f, kTolerance) << "aspect 12 / 4";
    }
}

TEST(RegionCameraTest, OrthographicDepthSpansFourThousandUnitsWhateverTheClipDistances)
{
    Scenegraph::RegionCameraNode camera;
    camera.m_orthographic = true;
    camera.m_nearClipEnvelope.SetDefaultValue(50.0f);
    camera.m_farClipEnvelope.SetDefaultValue(60.0f);
    const RegionFrame frame = FrameRegion(camera);
    const struct {
        float depth;
        bool inside;
    } cases[] = {{-1999.0f, true}, {0.0f, true}, {1999.0f, true}, {2001.0f, false}, {-2001.0f, false}};
    for (const auto& c : cases) {
        const float z = Project(Core::Vector3(0.0f, 0.0f, c.depth), frame.projection).z;
        EXPECT_EQ(z >= 0.0f && z <= 1.0f, c.inside) << c.depth << " -> " << z;
    }
    // The rectangle fills the view.
    EXPECT_NEAR(Project(Core::Vector3(10.0f, 10.0f, 5.0f), frame.projection).x, 1.0f, kTolerance);
}

TEST(RegionCameraTest, TheParentMovesTheNodeButNotTheView)
{
    Scenegraph::Node parent;
    parent.m_world.SetTranslation(5.0f, 0.0f, 0.0f);
    Scenegraph::RegionCameraNode alone;
    Scenegraph::RegionCameraNode child;
    const RegionFrame a = FrameRegion(alone);
    const RegionFrame b = FrameRegion(child, &parent);
    ExpectNear(Row(b.world, 3), Core::Vector3(5.0f, 0.0f, -10.0f));
    ExpectNear(a.view, b.view);
}

// --- exposed camera -----------------------------------------------------------------------

TEST(ExposedCameraTest, DefaultsLookAlongZWithNinetyDegreesBothWays)
{
    Scenegraph::ExposedCameraNode camera;
    EXPECT_EQ(camera.GetTypeId(), 15u);
    Evaluate(camera);
    Scenegraph::RenderContext context;
    camera.ComputeTransform(context, nullptr);
    camera.BuildProjection(2.0f);
    ExpectNear(Row(camera.m_world, 3), Core::Vector3());
    EXPECT_EQ(camera.m_projection.m[0][0], 1.0f);
    EXPECT_EQ(camera.m_projection.m[1][1], 1.0f);
    EXPECT_FLOAT_EQ(camera.GetNearClip(), 0.01f);
    EXPECT_FLOAT_EQ(camera.GetFarClip(), 200.0f);
    EXPECT_FLOAT_EQ(camera.GetPriority(), 0.0f);
    EXPECT_EQ(camera.GetFieldOfViewY(), 60.0f);
    // A point on the edge of a 90-degree view.
    EXPECT_NEAR(Project(Core::Vector3(3.0f, -3.0f, 3.0f), camera.m_view * camera.m_projection).x, 1.0f, kTolerance);
    const float nearDepth = Project(Core::Vector3(0.0f, 0.0f, 0.01f), camera.m_projection).z;
    const float farDepth = Project(Core::Vector3(0.0f, 0.0f, 200.0f), camera.m_projection).z;
    EXPECT_NEAR(nearDepth, 0.0f, kTolerance);
    EXPECT_NEAR(farDepth, 1.0f, kTolerance);
}

TEST(ExposedCameraTest, FlipZMirrorsThePoseAndThePrincipalOffsetShiftsThePicture)
{
    Scenegraph::ExposedCameraNode camera;
    Evaluate(camera);
    Scenegraph::RenderContext context;
    camera.m_position[2] = 5.0f;
    // A quarter turn about Y: forward becomes +X; mirrored it becomes -X.
    const float s = std::sqrt(0.5f);
    camera.m_orientation[1] = s;
    camera.m_orientation[3] = s;
    camera.ComputeTransform(context, nullptr);
    ExpectNear(Row(camera.m_world, 3), Core::Vector3(0.0f, 0.0f, 5.0f));
    const Core::Vector3 forward = Row(camera.m_world, 2);
    camera.m_flipZ = 1;
    camera.ComputeTransform(context, nullptr);
    ExpectNear(Row(camera.m_world, 3), Core::Vector3(0.0f, 0.0f, -5.0f));
    ExpectNear(Row(camera.m_world, 2), Core::Vector3(-forward.x, -forward.y, forward.z));

    // Principal offset 0.1: the view axis lands 0.1 device units (5 % of the width) right.
    Scenegraph::ExposedCameraNode lens;
    Evaluate(lens);
    lens.m_principalOffset[0] = 0.1f;
    lens.m_focalScale[0] = 0.974f;
    lens.m_focalScale[1] = 1.732f;
    lens.ComputeTransform(context, nullptr);
    lens.BuildProjection(1.0f);
    const Core::Vector3 axis = Project(Core::Vector3(0.0f, 0.0f, 20.0f), lens.m_view * lens.m_projection);
    EXPECT_NEAR(axis.x, 0.1f, kTolerance);
    EXPECT_NEAR(axis.y, 0.0f, kTolerance);
    EXPECT_NEAR(2.0f * std::atan(1.0f / 1.732f) * 57.29578f, 60.0f, 0.01f);
}

// --- proxy camera -------------------------------------------------------------------------

TEST(ProxyCameraTest, WithoutACameraItShowsItsStoredIdentityView)
{
    Scenegraph::ProxyCameraNode proxy;
    EXPECT_EQ(proxy.GetTypeId(), 15u);
    proxy.m_view.SetTranslation(1.0f, 2.0f, 3.0f);
    Scenegraph::RenderContext context;
    proxy.ComputeTransform(context, nullptr);
    ExpectNear(proxy.m_view, Core::Matrix4());
    ExpectNear(proxy.m_projection, Core::Matrix4());
    ExpectNear(proxy.m_world, Core::Matrix4());
    EXPECT_FLOAT_EQ(proxy.GetNearClip(), 0.01f);
    EXPECT_FLOAT_EQ(proxy.GetFarClip(), 1000.0f);
    float focus[4] = {1, 1, 1, 1};
    proxy.GetFocusParameters(focus, 0.0f);
    for (float value : focus)
        EXPECT_EQ(value, 0.0f);

    Core::NodeInput* buffer[16];
    Scenegraph::InputList inputs(buffer, 16);
    ASSERT_GE(proxy.GetInputs(inputs), 1u);
    EXPECT_STREQ(inputs.At(0)->GetName(), "Layer Precomp");
    EXPECT_EQ(inputs.At(0)->GetAcceptedTypes().GetCount(), 0u);

    std::unique_ptr<Core::BaseNode> clone(proxy.CreateClone());
    EXPECT_NE(dynamic_cast<Scenegraph::ProxyCameraNode*>(clone.get()), nullptr);
}

TEST(ProxyCameraTest, CopiesTheProxiedCameraAndNeverStandsInForItself)
{
    Scenegraph::RegionCameraNode region;
    Evaluate(region);
    Scenegraph::RenderContext context;
    region.ComputeTransform(context, nullptr);
    region.BuildProjection(1.0f);
    region.m_focalPlaneDistance.SetDefaultValue(7.0f);
    Evaluate(region);

    Scenegraph::ProxyCameraNode proxy;
    proxy.m_proxiedCamera = &region;
    proxy.ComputeTransform(context, nullptr);
    ExpectNear(proxy.m_view, region.m_view);
    ExpectNear(proxy.m_projection, region.m_projection);
    ExpectNear(proxy.m_world, region.m_world);
    EXPECT_FLOAT_EQ(proxy.GetNearClip(), 0.01f);
    EXPECT_FLOAT_EQ(proxy.GetFarClip(), 200.0f);
    float focus[4];
    proxy.GetFocusParameters(focus, 0.0f);
    EXPECT_FLOAT_EQ(focus[0], 7.0f);

    // Itself, and a chain of proxies that leads back: no camera, and no endless delegation.
    Scenegraph::ProxyCameraNode other;
    const struct {
        Scenegraph::BaseCameraNode* mine;
        Scenegraph::BaseCameraNode* others;
    } loops[] = {{&proxy, nullptr}, {&other, &proxy}};
    for (const auto& loop : loops) {
        proxy.m_proxiedCamera = loop.mine;
        other.m_proxiedCamera = loop.others;
        EXPECT_EQ(proxy.GetEffectiveProxiedCamera(), nullptr);
        EXPECT_FLOAT_EQ(proxy.GetNearClip(), 0.01f);
        EXPECT_FLOAT_EQ(proxy.GetFarClip(), 1000.0f);
        proxy.GetFocusParameters(focus, 0.0f);
        EXPECT_EQ(focus[0], 0.0f);
        proxy.ComputeTransform(context, nullptr);
        ExpectNear(proxy.m_view, Core::Matrix4());
    }
    // A proxy standing in for a proxy of a real camera reaches the camera.
    other.m_proxiedCamera = &region;
    proxy.m_proxiedCamera = &other;
    EXPECT_FLOAT_EQ(proxy.GetFarClip(), 200.0f);
}

// --- multi camera -------------------------------------------------------------------------

// A camera that lets through only one node.
class OnlyCamera : public Scenegraph::CameraNode {
public:
    explicit OnlyCamera(const Scenegraph::BaseNode* node) : m_node(node) {}
    bool IsObjectVisible(const Scenegraph::BaseNode* node, uint32_t) override { return !node || node == m_node; }
    const Scenegraph::BaseNode* m_node;
};

TEST(MultiCameraTest, EachViewFiltersByItsOwnCamera)
{
    Scenegraph::Node boxA;
    Scenegraph::Node boxB;
    OnlyCamera seesA(&boxA);
    OnlyCamera seesB(&boxB);
    Scenegraph::Node notACamera;
    Scenegraph::MultiCameraNode multi;
    EXPECT_EQ(multi.GetTypeId(), 29265u);
    multi.m_cameraNodes.Connect(&seesA);
    multi.m_cameraNodes.Connect(&notACamera);
    multi.m_cameraNodes.Connect(&seesB);
    const struct {
        const Scenegraph::BaseNode* node;
        uint32_t view;
        bool visible;
    } cases[] = {{&boxA, 0, true},  {&boxB, 0, false}, {&boxB, 1, true}, {&boxA, 2, false},
                 {&boxB, 2, true},  {&boxA, 3, true},  {&boxB, 99, true}};
    for (const auto& c : cases)
        EXPECT_EQ(multi.IsObjectVisible(c.node, c.view), c.visible) << c.view;

    Core::NodeInput* buffer[16];
    Scenegraph::InputList inputs(buffer, 16);
    multi.GetInputs(inputs);
    EXPECT_STREQ(inputs.At(0)->GetName(), "Camera Nodes");
    EXPECT_TRUE(inputs.At(0)->AcceptsType(Scenegraph::BaseCameraNode::kTypeId));
    EXPECT_FALSE(inputs.At(0)->AcceptsType(Scenegraph::Node::kTypeId));

    multi.m_view.SetTranslation(1.0f, 1.0f, 1.0f);
    multi.BuildProjection(2.0f);
    ExpectNear(multi.m_view, Core::Matrix4());
    ExpectNear(multi.m_projection, Core::Matrix4());
}

// --- 2D region --------------------------------------------------------------------------

TEST(Region2DPointsTest, AddedPointsSeedTheirEnvelopesAndUpdateReadsThemBack)
{
    Scenegraph::Region2DNode region;
    region.AddPoint(0.25f, -0.5f);
    EXPECT_EQ(region.GetPointEnvelope(0, 0)->GetDefaultValue(), 0.25f);
    EXPECT_EQ(region.GetPointEnvelope(0, 1)->GetDefaultValue(), -0.5f);
    for (int i = 1; i < 33; ++i)
        region.AddPoint(0.0f, 0.0f);
    EXPECT_EQ(region.GetPointCount(), 32u) << "the 33rd point is ignored";
    Evaluate(region);
    region.GetPointEnvelope(0, 0)->SetDefaultValue(0.75f);
    region.GetPointEnvelope(0, 0)->Evaluate(0.0f);
    region.UpdatePoints();
    EXPECT_EQ(region.GetPoint(0)[0], 0.75f);
    EXPECT_EQ(region.GetPoint(0)[1], -0.5f);
}

// A device whose viewport is 200 x 100 and whose draw context records what is drawn.
class RecordingDrawContext : public Core::BaseDrawContext {
public:
    void RenderRect(const Core::Vector2& min, const Core::Vector2& max, const Core::Colour& colour) override
    {
        calls.push_back("rect " + std::to_string(max.x - min.x) + " " + std::to_string(max.y - min.y) + " " +
                        std::to_string(colour.a));
    }
    void RenderRectAtDepth(const Core::Vector3&, const Core::Vector2&, const Core::Colour&) override {}
    void RenderLines(const Core::Vector2* points, uint32_t segments, const Core::Colour&) override
    {
        calls.push_back("lines " + std::to_string(segments) + " last to " + std::to_string(points[2 * segments - 1].x));
    }
    void RenderThickPolyline(const Core::Vector2*, uint32_t, const Core::Colour&, float) override {}
    void RenderPolygon(const Core::Vector2*, uint32_t count, const Core::Colour&) override
    {
        calls.push_back("polygon " + std::to_string(count));
    }
    void RenderText(const char*, float, const char*, const Core::Vector2&, float, const Core::Colour&, float) override {}
    int32_t GetTextWidth(const char*, float, const char*) override { return 0; }
    void RenderLines3D(const Core::Vector3*, uint32_t, const Core::Colour&) override {}
    Core::BaseTexture* FindTexture(const char*) override { return nullptr; }
    Core::BaseTexture* FindTextureById(int32_t) override { return nullptr; }
    Core::BaseTexture* CreateTexture(int32_t, const char*, const uint8_t*, uint32_t, uint32_t, uint32_t) override
    {
        return nullptr;
    }
    void RenderTextureRegion(Core::BaseTexture*, const Core::Vector2&, const Core::Vector2&, const Core::Vector2&,
                             const Core::Vector2&, const Core::Colour&, int32_t) override {}
    void RenderTextureRegionMasked(Core::BaseTexture*, Core::BaseTexture*, const Core::Vector2&, const Core::Vector2&,
                                   const Core::Vector2&, const Core::Vector2&, const Core::Colour&, int32_t) override {}

    std::vector<std::string> calls;
};

class DrawingDevice : public Core::BaseRenderDevice {
public:
    DrawingDevice()
    {
        m_settings.width = 200;
        m_settings.height = 100;
    }
    void ClearRenderTargetCache() override {}
    void DrawStatistics(const char* const*, int32_t) override {}
    void UpdateFrameTiming() override {}
    void EnableReadback(uint32_t, uint32_t) override {}
    void DisableReadback() override {}
    void SetViewportRect(uint32_t, uint32_t, uint32_t, uint32_t) override {}
    bool Present(int32_t) override { return true; }
    Core::BaseDrawContext* GetDrawContext() override { return hasContext ? &draw : nullptr; }

    RecordingDrawContext draw;
    bool hasContext = true;
};

TEST(Region2DPointsTest, DrawsOutlineFillAndHandlesWithTheMarkedPointLarger)
{
    DrawingDevice device;
    Scenegraph::RenderContext context;
    Scenegraph::Region2DNode region;
    region.AddPoint(0.0f, 0.0f);
    Evaluate(region);
    const std::string small = "rect " + std::to_string(0.02f) + " " + std::to_string(0.04f) + " " +
                              std::to_string(0.4f);
    const std::string large = "rect " + std::to_string(0.04f) + " " + std::to_string(0.08f) + " " +
                              std::to_string(0.6f);
    // (points, marked) -> calls.
    const struct {
        uint32_t points;
        int32_t marked;
        std::vector<std::string> calls;
    } cases[] = {
        {1, -1, {small}},
        {1, 1, {small}},
        {1, 0, {small, large}},
        {3, -1, {"lines 3 last to " + std::to_string(0.0f), "polygon 3", small, small, small}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.points << " " << c.marked);
        region.ClearPoints();
        for (uint32_t i = 0; i < c.points; ++i)
            region.AddPoint(0.5f * static_cast<float>(i), 0.0f);
        Evaluate(region);
        region.SetMarkedPoint(c.marked);
        device.draw.calls.clear();
        region.DrawHelpers(context);
        EXPECT_EQ(device.draw.calls, c.calls);
    }
    device.hasContext = false;
    device.draw.calls.clear();
    region.DrawHelpers(context);
    EXPECT_TRUE(device.draw.calls.empty());
}

} // namespace SpecialCamerasTests
