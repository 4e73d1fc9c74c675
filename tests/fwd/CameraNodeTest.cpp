// The renderer cameras' editor drawing: the camera gizmo and the frustum outline, never
// for the camera being looked through.
#include "fwd/CameraNode.h"

#include "Core/Math/Colour.h"
#include "scenegraph/EditorObjectRenderer.h"
#include "scenegraph/RenderContext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace Orvane;

namespace {

struct CameraHelperRecorder : Scenegraph::EditorObjectRenderer {
    void DrawGizmoModel(Scenegraph::RenderContext*, const Core::Matrix4& world, int32_t layer, bool highlight,
                        bool ignoreDepth) override
    {
        gizmos.push_back({world, layer, highlight, ignoreDepth});
    }
    void DrawPyramidLines(Scenegraph::RenderContext*, const Core::Matrix4& world, const Core::Colour& colour) override
    {
        pyramids.push_back(world);
        alpha = colour.a;
    }
    void DrawCone(Scenegraph::RenderContext*, const Core::Matrix4&, const Core::Colour&) override {}
    void DrawBox(Scenegraph::RenderContext*, const Core::Matrix4&, const Core::Colour&) override {}
    void DrawLines(Scenegraph::RenderContext*, const Core::Matrix4&, const float*, const float*, uint32_t) override {}
    struct Gizmo {
        Core::Matrix4 world;
        int32_t layer;
        bool highlight;
        bool ignoreDepth;
    };
    std::vector<Gizmo> gizmos;
    std::vector<Core::Matrix4> pyramids;
    float alpha = 0.0f;
};

template <typename Camera>
void CheckCameraHelpers()
{
    Camera camera;
    auto* recorder = new CameraHelperRecorder();
    camera.m_editorRenderer = recorder; // the camera releases it
    camera.m_world = Core::Matrix4();
    camera.m_world.SetTranslation(1.0f, 2.0f, 3.0f);
    camera.m_zoom.m_value = 1.0f;
    camera.m_lockAspectRatio = true;
    camera.m_aspectRatio.m_value = 2.0f;

    Scenegraph::RenderContext context;
    context.m_cameraNode = &camera;
    camera.DrawHelpers(context);
    EXPECT_TRUE(recorder->gizmos.empty()) << "the camera looked through draws nothing";
    EXPECT_TRUE(recorder->pyramids.empty());

    Camera other;
    context.m_cameraNode = &other;
    camera.DrawHelpers(context);
    ASSERT_EQ(recorder->gizmos.size(), 1u);
    EXPECT_EQ(recorder->gizmos[0].layer, 46);
    EXPECT_FALSE(recorder->gizmos[0].highlight);
    EXPECT_TRUE(recorder->gizmos[0].ignoreDepth);
    EXPECT_EQ(recorder->gizmos[0].world, camera.m_world);
    ASSERT_EQ(recorder->pyramids.size(), 1u);
    // Zoom 1 (90 degrees) at aspect 2: 10 wide, 5 high, 5 deep, at the camera.
    const Core::Matrix4& frustum = recorder->pyramids[0];
    EXPECT_NEAR(frustum.m[0][0], 10.0f, 1e-5f);
    EXPECT_NEAR(frustum.m[1][1], 5.0f, 1e-5f);
    EXPECT_NEAR(frustum.m[2][2], 5.0f, 1e-5f);
    EXPECT_EQ(frustum.m[3][2], 3.0f);
    EXPECT_FLOAT_EQ(recorder->alpha, 0.7f);
}

} // namespace

TEST(RendererCameraTest, DrawsGizmoAndFrustumExceptThroughItself)
{
    CheckCameraHelpers<Fwd::CameraNode>();
}

TEST(RendererCameraTest, OrbitCameraDrawsTheSame)
{
    CheckCameraHelpers<Fwd::OrbitCameraNode>();
}
