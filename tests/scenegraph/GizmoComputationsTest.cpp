// The transform gizmo's pure computations: box-edge picking with an end behind the camera,
// the Euler-angle search and the uniform-scale drag.
#include "scenegraph/EditorObjectRenderer.h"

#include "Core/Math/Matrix.h"
#include "Core/Math/Vector.h"

#include <gtest/gtest.h>

#include <limits>

namespace GizmoComputationsTests {

namespace Core = Orvane::Core;
using Renderer = Orvane::Scenegraph::EditorObjectRenderer;

// Clip w = view z; x and y pass unchanged.
Core::Matrix4 DepthAsW()
{
    Core::Matrix4 p = Core::Matrix4::Identity();
    p.m[2][3] = 1.0f;
    p.m[3][3] = 0.0f;
    return p;
}

TEST(GizmoComputations, BoxEdgesClipAnEndBehindTheCameraAndStillPickTheEdge)
{
    Core::Vector3 edges[12][2];
    for (auto& edge : edges) {
        edge[0] = Core::Vector3(0, 0, -1); // wholly behind the camera: skipped
        edge[1] = Core::Vector3(1, 0, -2);
    }
    edges[7][0] = Core::Vector3(-1.0f, 0.5f, 2.0f);  // projects to (-0.5, 0.25)
    edges[7][1] = Core::Vector3(-1.0f, 0.5f, -2.0f); // behind: clipped at w = 0.002
    float distance = 0.0f;
    EXPECT_EQ(Renderer::HitTestBoxEdges(distance, Core::Vector2(-0.5f, 0.25f), edges, Core::Matrix4::Identity(),
                                        DepthAsW(), 0.05f),
              7);
    EXPECT_NEAR(distance, 0.0f, 1e-5f);
    // Further out along the clipped part of the edge, it is still picked.
    EXPECT_EQ(Renderer::HitTestBoxEdges(distance, Core::Vector2(-1.0f, 0.5f), edges, Core::Matrix4::Identity(),
                                        DepthAsW(), 0.05f),
              7);
    // Off the edge: the distance is reported, the threshold refuses it.
    EXPECT_EQ(Renderer::HitTestBoxEdges(distance, Core::Vector2(0.5f, 0.25f), edges, Core::Matrix4::Identity(),
                                        DepthAsW(), 0.05f),
              -1);
    EXPECT_GT(distance, 0.5f);

    edges[7][0] = Core::Vector3(-1.0f, 0.5f, -3.0f);
    EXPECT_EQ(Renderer::HitTestBoxEdges(distance, Core::Vector2(-0.5f, 0.25f), edges, Core::Matrix4::Identity(),
                                        DepthAsW(), 10.0f),
              -1);
    EXPECT_EQ(distance, std::numeric_limits<float>::max());
}

TEST(GizmoComputations, EulerSearchMatchesEveryRowWithinTheStepLimit)
{
    const Core::Vector3 reference(0.3f, -0.2f, 0.1f);
    for (const float angle : {0.05f, -0.08f}) {
        SCOPED_TRACE(angle);
        const Core::Matrix4 turn = Core::Matrix4::RotationAxis(angle, Core::Vector3(0.0f, 1.0f, 0.0f));
        const Core::Vector3 result = Renderer::SolveEulerAngles(reference, turn, angle, reference);
        const Core::Matrix4 target = Core::Matrix4::RotationHPB(reference) * turn;
        const Core::Matrix4 found = Core::Matrix4::RotationHPB(result);
        for (int i = 0; i < 3; ++i) {
            double row = 0.0;
            for (int c = 0; c < 3; ++c)
                row += static_cast<double>(found.m[i][c]) * target.m[i][c];
            EXPECT_GT(row, 0.999999) << i;
        }
    }
}

TEST(GizmoComputations, UniformScaleGrowsFromZeroAndStopsAtZero)
{
    Core::Vector3 scale;
    // f = 1 + 5 x 0.1 = 1.5: a zero scale becomes 0.5 on every axis.
    ASSERT_TRUE(Renderer::DragUniformScale(Core::Vector3(0, 0, 0), Core::Vector2(0, 0), Core::Vector2(0.1f, 0.02f),
                                           scale));
    EXPECT_FLOAT_EQ(scale.x, 0.5f);
    EXPECT_FLOAT_EQ(scale.y, 0.5f);
    EXPECT_FLOAT_EQ(scale.z, 0.5f);
    // The larger motion in magnitude decides, here the vertical one: f = 0.5.
    ASSERT_TRUE(Renderer::DragUniformScale(Core::Vector3(2, 4, 0), Core::Vector2(0, 0), Core::Vector2(0.05f, -0.1f),
                                           scale));
    EXPECT_FLOAT_EQ(scale.x, 1.0f);
    EXPECT_FLOAT_EQ(scale.y, 2.0f);
    EXPECT_FLOAT_EQ(scale.z, 0.0f);
    ASSERT_TRUE(Renderer::DragUniformScale(Core::Vector3(2, 4, 1), Core::Vector2(0, 0), Core::Vector2(-1.0f, 0.0f),
                                           scale));
    EXPECT_FLOAT_EQ(scale.x, 0.0f);
    EXPECT_FALSE(Renderer::DragUniformScale(Core::Vector3(1, 1, 1), Core::Vector2(0.3f, 0.3f),
                                            Core::Vector2(0.30001f, 0.3f), scale));
}

} // namespace GizmoComputationsTests
