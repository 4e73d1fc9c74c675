// The renderer's multi camera filling the multi-view set from its connected cameras, and the
// proxy camera taking its view from a layer-precomp source.
#include "fwd/LayerPrecompSourceNode.h"
#include "fwd/MultiCameraNode.h"
#include "fwd/ProxyCameraNode.h"
#include "fwd/RegionCameraNode.h"
#include "fwd/RenderContext.h"
#include "scenegraph/RegionCameraNode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace MultiAndProxyCameraTests {

using namespace Orvane;

// A camera that records the aspect it was built with and shows a view of its own.
class RecordingCamera : public Scenegraph::CameraNode {
public:
    explicit RecordingCamera(float id) : m_id(id) {}
    void BuildProjection(float aspect) override
    {
        m_aspect = aspect;
        m_view = Core::Matrix4();
        m_view.SetTranslation(m_id, 0.0f, 0.0f);
        m_projection = Core::Matrix4();
        m_projection.m[0][0] = m_id;
    }
    float m_id;
    double m_aspect = 0.0;
};

struct Layout {
    uint32_t cameras;
    int32_t viewWidth;
    int32_t viewHeight;
    int32_t viewportWidth;
    int32_t viewportHeight;
    int32_t expectedCount;
    int32_t expectedWidth;
    int32_t expectedHeight;
};

TEST(MultiCameraViewsTest, ConnectedCamerasFillAGridOfFourColumns)
{
    const Layout layouts[] = {
        {3, 0, 0, 1920, 1080, 3, 640, 1080},
        {5, 400, 300, 1920, 1080, 5, 400, 300},
        {13, 100, 50, 1920, 1080, 12, 100, 50},
        {0, 0, 0, 1920, 1080, 0, 1920, 1080},
    };
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.cameras);
        std::vector<std::unique_ptr<RecordingCamera>> cameras;
        Fwd::MultiCameraNode multi;
        Scenegraph::Node notACamera;
        multi.m_cameraNodes.Connect(&notACamera);
        for (uint32_t i = 0; i < layout.cameras; ++i) {
            cameras.push_back(std::make_unique<RecordingCamera>(static_cast<float>(i + 1)));
            cameras.back()->m_world.SetTranslation(0.0f, static_cast<float>(i), 0.0f);
            multi.m_cameraNodes.Connect(cameras.back().get());
        }
        multi.m_viewWidth = layout.viewWidth;
        multi.m_viewHeight = layout.viewHeight;
        Fwd::RenderContext context;
        context.m_viewportRect = {0, 0, layout.viewportWidth, layout.viewportHeight};
        context.m_viewMultiViewSet.m_cube = 1;
        multi.PrepareViews(context);

        const Fwd::MultiViewSet& views = context.m_viewMultiViewSet;
        EXPECT_EQ(views.m_count, layout.expectedCount);
        EXPECT_EQ(views.m_cube, 0);
        EXPECT_EQ(views.m_viewWidth, layout.expectedWidth);
        EXPECT_EQ(views.m_viewHeight, layout.expectedHeight);
        for (int32_t j = 0; j < layout.expectedCount; ++j) {
            const RecordingCamera& camera = *cameras[static_cast<size_t>(j)];
            EXPECT_DOUBLE_EQ(camera.m_aspect, static_cast<float>(layout.expectedWidth) /
                                                  static_cast<float>(layout.expectedHeight));
            EXPECT_EQ(views.m_cameras[j], &camera);
            EXPECT_EQ(views.m_viewports[j].m_x, static_cast<float>(layout.expectedWidth * (j % 4)));
            EXPECT_EQ(views.m_viewports[j].m_y, static_cast<float>(layout.expectedHeight * (j / 4)));
            EXPECT_EQ(views.m_viewports[j].m_width, static_cast<float>(layout.expectedWidth));
            EXPECT_EQ(views.m_viewports[j].m_maxDepth, 1.0f);
            EXPECT_EQ(views.m_viewTransforms[j].m[3][0], camera.m_id);
            EXPECT_EQ(views.m_inverseViewTransforms[j].m[3][0], -camera.m_id);
            EXPECT_EQ(views.m_projections[j].m[0][0], camera.m_id);
            EXPECT_EQ(views.m_viewProjections[j].m[3][0], camera.m_id * camera.m_id);
            EXPECT_EQ(views.m_eyePositions[j][1], static_cast<float>(j));
            EXPECT_EQ(views.m_eyePositions[j][3], 1.0f);
        }
        if (layout.cameras > 12) {
            EXPECT_EQ(cameras[12]->m_aspect, 0.0) << "the thirteenth camera is not used";
        }
    }
}

TEST(ProxyCameraPrecompTest, APrecompSourceGivesTheViewAndTheClipDistances)
{
    Fwd::ProxyCameraNode proxy;
    auto source = std::make_unique<Fwd::LayerPrecompSourceNode>();
    EXPECT_TRUE(proxy.m_layerPrecomp.AcceptsType(source->GetTypeId()));
    EXPECT_FALSE(proxy.m_layerPrecomp.AcceptsType(Scenegraph::Node::kTypeId));

    // Connected but not yet evaluated: the precomp defaults.
    proxy.m_layerPrecomp.Connect(source.get());
    EXPECT_FLOAT_EQ(proxy.GetNearClip(), 0.01f);
    EXPECT_FLOAT_EQ(proxy.GetFarClip(), 500.0f);

    // A real camera as the proxied one loses against the source, whose layer had none.
    Scenegraph::RegionCameraNode other;
    other.m_view.SetTranslation(4.0f, 0.0f, 0.0f);
    proxy.m_proxiedCamera = &other;
    source->SetCamera(nullptr);
    Scenegraph::RenderContext context;
    proxy.ComputeTransform(context, nullptr);
    EXPECT_EQ(proxy.m_view, Core::Matrix4());
    EXPECT_EQ(proxy.m_projection, Core::Matrix4());
    float focus[4] = {1, 1, 1, 1};
    proxy.GetFocusParameters(focus, 0.0f);
    for (float value : focus)
        EXPECT_EQ(value, 0.0f);

    // The source's recorded camera.
    Scenegraph::RegionCameraNode recorded;
    recorded.m_world.SetTranslation(1.0f, 2.0f, 3.0f);
    recorded.m_view.SetTranslation(-1.0f, -2.0f, -3.0f);
    recorded.m_projection.m[0][0] = 2.0f;
    source->SetCamera(&recorded);
    proxy.ComputeTransform(context, nullptr);
    EXPECT_EQ(proxy.m_world.m[3][2], 3.0f);
    EXPECT_EQ(proxy.m_localMatrix.m[3][2], 3.0f);
    EXPECT_EQ(proxy.m_view.m[3][1], -2.0f);
    EXPECT_EQ(proxy.m_projection.m[0][0], 2.0f);
    EXPECT_FLOAT_EQ(proxy.GetNearClip(), source->GetNearClip());
    EXPECT_FLOAT_EQ(proxy.GetFarClip(), source->GetFarClip());

    // A clone is the plain proxy: no precomp handling, any node accepted.
    std::unique_ptr<Core::BaseNode> clone(proxy.CreateClone());
    EXPECT_EQ(dynamic_cast<Fwd::ProxyCameraNode*>(clone.get()), nullptr);
    auto* plain = dynamic_cast<Scenegraph::ProxyCameraNode*>(clone.get());
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->m_layerPrecomp.GetAcceptedTypes().GetCount(), 0u);
    proxy.m_layerPrecomp.DisconnectAll();
}

TEST(RegionCameraGizmoTest, TheGridCoversTheRectangleInItsPlaneInWorldSpace)
{
    // Corners (-2, 1) and (6, 5): centre (2, 3), half sizes 4 and 2.
    const struct {
        int32_t axis;
        float corner[3]; // where the unit grid's corner (1, 1, 0) lands
    } cases[] = {{2, {6.0f, 5.0f, 0.0f}}, {1, {6.0f, 0.0f, 5.0f}}, {0, {0.0f, 5.0f, 6.0f}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.axis);
        Fwd::RegionCameraNode camera;
        camera.m_axis = c.axis;
        camera.m_topLeftX.SetDefaultValue(-2.0f);
        camera.m_topLeftY.SetDefaultValue(1.0f);
        camera.m_bottomRightX.SetDefaultValue(6.0f);
        camera.m_bottomRightY.SetDefaultValue(5.0f);
        for (auto* envelope : {&camera.m_topLeftX, &camera.m_topLeftY, &camera.m_bottomRightX, &camera.m_bottomRightY,
                               &camera.m_distance})
            envelope->Evaluate(0.0f);
        const Core::Matrix4 m = camera.GetRectangleMatrix();
        const float x = m.m[0][0] + m.m[1][0] + m.m[3][0];
        const float y = m.m[0][1] + m.m[1][1] + m.m[3][1];
        const float z = m.m[0][2] + m.m[1][2] + m.m[3][2];
        // Axis X puts the rectangle's x along Z, so mirrored corners are fine: compare the
        // set of reached coordinates through their absolute offsets from the centre.
        EXPECT_NEAR(std::fabs(x - m.m[3][0]) + m.m[3][0], c.corner[0], 1e-4f);
        EXPECT_NEAR(std::fabs(y - m.m[3][1]) + m.m[3][1], c.corner[1], 1e-4f);
        EXPECT_NEAR(std::fabs(z - m.m[3][2]) + m.m[3][2], c.corner[2], 1e-4f);
    }
}

} // namespace MultiAndProxyCameraTests
