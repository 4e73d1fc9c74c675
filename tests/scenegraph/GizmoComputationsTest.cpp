// The transform gizmo's pure computations: box-edge picking with an end behind the camera,
// the Euler-angle search, and the rotate, scale and 2D drags.
#include "scenegraph/EditorObjectRenderer.h"

#include "Core/Math/Matrix.h"
#include "Core/Math/Vector.h"
#include "scenegraph/RenderContext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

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

using Orvane::Scenegraph::RenderContext;

// A camera at the origin looking along +z with P[0][0] = P[1][1] = 1.
RenderContext Perspective()
{
    RenderContext context;
    context.m_projection = Core::Matrix4(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1.001f, 1, 0, 0, -0.1f, 0);
    context.UpdateViewProjectionMatrices();
    return context;
}

// An orthographic view whose projection scales by `scale`.
RenderContext Orthographic(float scale)
{
    RenderContext context;
    context.m_projection = Core::Matrix4(scale, 0, 0, 0, 0, scale, 0, 0, 0, 0, 0.00025f, 0, 0, 0, 0.5f, 1);
    context.UpdateViewProjectionMatrices();
    return context;
}

void ExpectVectorNear(const Core::Vector3& actual, const Core::Vector3& expected, float tolerance)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

const Core::Vector3 kUntouched(-7.0f, -7.0f, -7.0f);

TEST(GizmoComputations, EulerRingDragsChangeOnlyTheDraggedAngle)
{
    // The ring turns along its axis's screen tangent by 5 x the motion.
    struct Case {
        Core::Vector3 angles;
        Core::Vector2 motion;
        int32_t ring;
        bool orthographic;
        Core::Vector3 expected; // kUntouched: the drag answers false
    };
    const std::vector<Case> cases = {
        {{0.3f, -0.2f, 0.1f}, {0.1f, 0.0f}, 1, false, {0.3f, -0.7f, 0.1f}},
        {{0.3f, -0.2f, 0.1f}, {0.0f, 0.1f}, 0, false, {0.8f, -0.2f, 0.1f}},
        {{0.0f, -0.2f, 0.1f}, {0.0f, 0.1f}, 2, false, {0.0f, -0.2f, -0.4f}},
        // An axis seen end-on takes the diagonal: 5 x 0.1 / sqrt(2).
        {{0.0f, 0.0f, 0.0f}, {0.1f, 0.0f}, 2, false, {0.0f, 0.0f, 0.353553f}},
        // Orthographic motion is measured in view units: twice as far at scale 0.5.
        {{0.3f, -0.2f, 0.1f}, {0.1f, 0.0f}, 1, true, {0.3f, -1.2f, 0.1f}},
        {{0.3f, -0.2f, 0.1f}, {0.00001f, 0.0f}, 1, false, kUntouched},
        {{0.3f, -0.2f, 0.1f}, {0.1f, 0.0f}, 3, false, kUntouched},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "ring " << c.ring << " motion " << c.motion.x << "," << c.motion.y);
        const RenderContext context = c.orthographic ? Orthographic(0.5f) : Perspective();
        Core::Vector3 result = kUntouched;
        const bool moved = Renderer::DragRotate(context, Core::Matrix4(), c.angles, Core::Vector2(0.2f, 0.2f),
                                                Core::Vector2(0.2f, 0.2f) + c.motion, c.ring, Core::Matrix4(), 1,
                                                result);
        EXPECT_EQ(moved, !(c.expected == kUntouched));
        ExpectVectorNear(result, c.expected, 1e-5f);
    }
}

TEST(GizmoComputations, LocalRingDragsSolveTheTurnFromThePreviousAngles)
{
    const RenderContext context = Perspective();
    // The X ring dragged up by 0.1 turns 0.5 about X.
    Core::Vector3 result(0.0f, 0.0f, 0.0f);
    ASSERT_TRUE(Renderer::DragRotate(context, Core::Matrix4(), Core::Vector3(0, 0, 0), Core::Vector2(0, 0),
                                     Core::Vector2(0.0f, 0.1f), 0, Core::Matrix4(), 0, result));
    ExpectVectorNear(result, Core::Vector3(0.5f, 0.0f, 0.0f), 3e-3f);

    // In a frame turned a quarter about Z, the same turn becomes a heading change.
    result = Core::Vector3(0.0f, 0.0f, 0.0f);
    ASSERT_TRUE(Renderer::DragRotate(context, Core::Matrix4(), Core::Vector3(0, 0, 0), Core::Vector2(0, 0),
                                     Core::Vector2(0.0f, 0.1f), 0, Core::Matrix4::RotationZ(1.5707963f), 0, result));
    EXPECT_NEAR(std::fabs(result.y), 0.5f, 3e-3f);
    EXPECT_NEAR(result.x, 0.0f, 3e-3f);
    EXPECT_NEAR(result.z, 0.0f, 3e-3f);

    // From non-zero angles every component may change, each within half a turn of the
    // previous angles, and the rotation is the turned one.
    const Core::Vector3 angles(0.3f, -0.2f, 0.1f);
    for (const int32_t ring : {0, 1, 2}) {
        SCOPED_TRACE(ring);
        result = angles;
        ASSERT_TRUE(Renderer::DragRotate(context, Core::Matrix4(), angles, Core::Vector2(0, 0),
                                         Core::Vector2(0.03f, 0.04f), ring, Core::Matrix4(), 0, result));
        for (int i = 0; i < 3; ++i)
            EXPECT_LE(std::fabs(result[i] - angles[i]), 3.1415927f);
        // The found rotation differs from the start by a turn about the ring's own axis.
        const Core::Matrix4 start = Core::Matrix4::RotationHPB(angles);
        const Core::Matrix4 difference =
            Core::Matrix4::Inverse(start) * Core::Matrix4::RotationHPB(result);
        EXPECT_NEAR(difference.m[ring][ring], 1.0f, 1e-3f);
        EXPECT_LT(difference.m[(ring + 1) % 3][(ring + 1) % 3], 0.9999f);
    }
}

TEST(GizmoComputations, FreeRotateModesPickTheAngleAndTheMotion)
{
    struct Case {
        int32_t mode;
        Core::Vector2 motion;
        Core::Vector3 expected;
    };
    const Core::Vector3 angles(0.3f, -0.2f, 0.1f);
    const std::vector<Case> cases = {
        {0, {0.1f, 0.2f}, {0.3f, 0.3f, 0.1f}},  // heading, horizontal
        {1, {0.1f, 0.2f}, {0.3f, -0.2f, 0.6f}}, // bank, horizontal
        {2, {0.1f, 0.2f}, {1.3f, -0.2f, 0.1f}}, // pitch, vertical
        {5, {0.1f, 0.2f}, {0.8f, -0.2f, 0.1f}}, // pitch, horizontal
        {2, {0.1f, 0.0f}, kUntouched},
    };
    const RenderContext context = Perspective();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        Core::Vector3 result = kUntouched;
        const bool moved = Renderer::DragFreeRotate(context, angles, Core::Vector2(0, 0), c.motion, c.mode,
                                                    Core::Matrix4(), 1, result);
        EXPECT_EQ(moved, !(c.expected == kUntouched));
        ExpectVectorNear(result, c.expected, 1e-5f);
    }
    // Local coordinates solve the turn about the angle's own axis.
    Core::Vector3 result;
    ASSERT_TRUE(Renderer::DragFreeRotate(context, Core::Vector3(0, 0, 0), Core::Vector2(0, 0),
                                         Core::Vector2(0.1f, 0.0f), 0, Core::Matrix4(), 0, result));
    ExpectVectorNear(result, Core::Vector3(0.0f, 0.5f, 0.0f), 3e-3f);
}

TEST(GizmoComputations, ScaleDragsFollowTheHandlesScreenAxis)
{
    struct Case {
        int32_t handle;
        Core::Vector2 motion;
        bool orthographic;
        Core::Vector3 expected;
    };
    const std::vector<Case> cases = {
        {0, {0.1f, 0.0f}, false, {1.5f, 1.0f, 1.0f}},
        {1, {0.0f, 0.1f}, false, {1.0f, 1.5f, 1.0f}},
        {2, {0.1f, 0.0f}, false, {1.0f, 1.0f, 1.353553f}}, // Z seen end-on: the diagonal
        {3, {0.1f, 0.0f}, false, {1.5f, 1.5f, 1.0f}},      // planes follow their first axis
        {4, {0.0f, 0.1f}, false, {1.0f, 1.5f, 1.5f}},
        {5, {0.1f, 0.1f}, false, {1.707107f, 1.0f, 1.707107f}},
        {0, {0.1f, 0.0f}, true, {2.0f, 1.0f, 1.0f}},
        {0, {0.0f, 0.1f}, false, kUntouched},
        {6, {0.1f, 0.0f}, false, kUntouched},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.handle);
        const RenderContext context = c.orthographic ? Orthographic(0.5f) : Perspective();
        Core::Vector3 result = kUntouched;
        const bool moved = Renderer::DragScale(context, Core::Matrix4(), Core::Vector3(1, 1, 1), Core::Vector2(0, 0),
                                               c.motion, c.handle, result);
        EXPECT_EQ(moved, !(c.expected == kUntouched));
        ExpectVectorNear(result, c.expected, 1e-5f);
    }
}

TEST(GizmoComputations, FreeScaleModes)
{
    struct Case {
        int32_t mode;
        Core::Vector2 motion;
        Core::Vector3 expected;
    };
    const std::vector<Case> cases = {
        {1, {0.1f, 0.3f}, {2.0f, 4.5f, 4.0f}},
        {1, {0.0f, 0.3f}, kUntouched},
        {0, {0.1f, -0.1f}, {3.0f, 3.0f, 2.0f}},
        {0, {0.0f, 0.1f}, {2.0f, 3.0f, 6.0f}},
        {0, {0.0f, 0.0f}, kUntouched},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        Core::Vector3 result = kUntouched;
        const bool moved =
            Renderer::DragFreeScale(Core::Vector3(2, 3, 4), Core::Vector2(0, 0), c.motion, c.mode, result);
        EXPECT_EQ(moved, !(c.expected == kUntouched));
        ExpectVectorNear(result, c.expected, 1e-5f);
    }
}

TEST(GizmoComputations, TwoDimensionalRotateAndScaleDrags)
{
    const RenderContext context = Orthographic(1.0f);
    float angle = -9.0f;
    ASSERT_TRUE(Renderer::Drag2DRotate(context, 1.0f, Core::Vector2(0, 0), Core::Vector2(0.1f, 0.5f), angle));
    EXPECT_FLOAT_EQ(angle, 1.0f - 0.6121f);
    EXPECT_FALSE(Renderer::Drag2DRotate(context, 1.0f, Core::Vector2(0, 0), Core::Vector2(0.000001f, 0.5f), angle));
    RenderContext zoomed = context;
    zoomed.m_view = Core::Matrix4::Scaling(2.0f, 2.0f, 1.0f);
    ASSERT_TRUE(Renderer::Drag2DRotate(zoomed, 1.0f, Core::Vector2(0, 0), Core::Vector2(0.1f, 0.0f), angle));
    EXPECT_FLOAT_EQ(angle, 1.0f - 0.30605f);

    const Core::Vector2 kNone(-7.0f, -7.0f);
    const Core::Matrix4 quarter = Core::Matrix4::RotationZ(1.5707963f);
    struct Case {
        const Core::Matrix4* item;
        int32_t handle;
        Core::Vector2 motion;
        Core::Vector2 plain;        // Drag2DScale from (1, 2)
        Core::Vector2 proportional; // Drag2DProportionalScale from (1, 2)
    };
    const Core::Matrix4 identity;
    const std::vector<Case> cases = {
        {&identity, 0, {0.1f, 0.2f}, {1.1f, 2.0f}, {0.8f, 1.6f}},  // across (-0.2) outweighs along
        {&identity, 1, {0.1f, 0.2f}, {1.0f, 2.2f}, {1.2f, 2.4f}},
        {&identity, 2, {0.1f, 0.2f}, {1.1f, 2.2f}, {0.8f, 1.6f}},
        {&identity, 0, {0.1f, 0.05f}, {1.1f, 2.0f}, {1.1f, 2.2f}},
        {&identity, 2, {0.0f, 0.2f}, kNone, {0.8f, 1.6f}},         // no motion along X
        {&identity, 0, {-2.0f, 0.0f}, {-1.0f, 2.0f}, {0.0f, 0.0f}}, // the factor stops at zero
        {&identity, 0, {0.0f, 0.0f}, kNone, kNone},
        {&quarter, 0, {0.1f, 0.2f}, {1.2f, 2.0f}, {1.2f, 2.4f}},   // X turned onto the screen's Y
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "handle " << c.handle << " motion " << c.motion.x << "," << c.motion.y);
        Core::Vector2 plain = kNone;
        EXPECT_EQ(Renderer::Drag2DScale(context, *c.item, Core::Vector2(1, 2), Core::Vector2(0, 0), c.motion, c.handle,
                                        plain),
                  !(c.plain == kNone));
        EXPECT_NEAR(plain.x, c.plain.x, 1e-5f);
        EXPECT_NEAR(plain.y, c.plain.y, 1e-5f);
        Core::Vector2 proportional = kNone;
        EXPECT_EQ(Renderer::Drag2DProportionalScale(context, *c.item, Core::Vector2(1, 2), Core::Vector2(0, 0),
                                                    c.motion, c.handle, proportional),
                  !(c.proportional == kNone));
        EXPECT_NEAR(proportional.x, c.proportional.x, 1e-5f);
        EXPECT_NEAR(proportional.y, c.proportional.y, 1e-5f);
    }
}

} // namespace GizmoComputationsTests
