// The move gizmo's hit test and drag solvers: handle order and masks, and a few sanity
// cases of the arithmetic.

#include "scenegraph/MoveGizmo.h"
#include "scenegraph/RenderContext.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Orvane::Scenegraph {
namespace {

// A camera at the origin looking along +z with P[0][0] = P[1][1] = 1: a point (x, y, z)
// shows at (x / z, y / z).
RenderContext PerspectiveContext()
{
    RenderContext context;
    const float n = 0.1f;
    const float f = 100.0f;
    context.m_projection = Core::Matrix4(1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, f / (f - n), 1.0f,
                                         0.0f, 0.0f, -n * f / (f - n), 0.0f);
    context.UpdateViewProjectionMatrices();
    return context;
}

RenderContext FlatContext()
{
    RenderContext context;
    context.m_projection = Core::Matrix4(1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.00025f, 0.0f,
                                         0.0f, 0.0f, 0.5f, 1.0f);
    context.UpdateViewProjectionMatrices();
    return context;
}

const Core::Matrix4 kIdentity;
const Core::Vector3 kAhead(0.0f, 0.0f, 10.0f);

TEST(MoveGizmo, ScreenScaleAndAxisScales)
{
    const RenderContext context = PerspectiveContext();
    EXPECT_FLOAT_EQ(ScreenScale(context, kIdentity, kAhead), 6.0f);
    EXPECT_FLOAT_EQ(ScreenScale(context, kIdentity, Core::Vector3(0.0f, 0.0f, 0.0f)), 0.003f);
    const Core::Vector3 s = InverseAxisScales(Core::Matrix4::Scaling(2.0f, 0.0f, 4.0f));
    EXPECT_FLOAT_EQ(s.x, 0.5f);
    EXPECT_FLOAT_EQ(s.y, 1e6f);
    EXPECT_FLOAT_EQ(s.z, 0.25f);
}

TEST(MoveGizmo, MasksHideAxesAndThePlanesThatContainThem)
{
    // Per mask: which of the handles 0 to 5 are hidden.
    struct Case {
        uint32_t mask;
        bool hidden[6];
    };
    const Case cases[] = {
        {0u, {false, false, false, false, false, false}},
        {1u, {true, false, false, true, false, true}},
        {2u, {false, true, false, true, true, false}},
        {4u, {false, false, true, false, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        for (int32_t handle = 0; handle < 6; ++handle)
            EXPECT_EQ(IsMoveHandleMasked(handle, c.mask), c.hidden[handle]) << handle;
    }
    EXPECT_TRUE(Is2DMoveHandleMasked(2, 1u));
    EXPECT_FALSE(Is2DMoveHandleMasked(1, 1u));
}

TEST(MoveGizmo, HitTestFindsHandlesInOrderUnderTheMask)
{
    const RenderContext context = PerspectiveContext();
    // The gizmo at depth 10 spans 6 units: the X arrow covers x / z of 0.06 to 0.6.
    struct Case {
        float x, y;
        uint32_t mask;
        int32_t handle;
    };
    const Case cases[] = {
        {0.4f, 0.0f, 0u, 0},   {0.0f, 0.4f, 0u, 1},  {0.0f, 0.0f, 0u, 2},  {0.2f, 0.2f, 0u, 3},
        {0.9f, 0.9f, 0u, -1},  {0.0f, 0.4f, 2u, -1}, {0.2f, 0.2f, 2u, -1}, {0.4f, 0.0f, 2u, 0},
        {-0.4f, 0.0f, 0u, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " mask " << c.mask);
        EXPECT_EQ(HitTestMoveHandles(context, kIdentity, kAhead, kIdentity, Core::Vector2(c.x, c.y), c.mask),
                  c.handle);
    }
}

TEST(MoveGizmo, DragMoveFollowsTheAxisAndStaysStillWithoutMotion)
{
    const RenderContext context = PerspectiveContext();
    Core::Vector3 out(7.0f, 7.0f, 7.0f);
    EXPECT_FALSE(DragMove(context, kIdentity, kAhead, kIdentity, Core::Vector2(0.1f, 0.1f), Core::Vector2(0.1f, 0.1f),
                          0, out));
    EXPECT_EQ(out, Core::Vector3(7.0f, 7.0f, 7.0f));

    ASSERT_TRUE(DragMove(context, kIdentity, kAhead, kIdentity, Core::Vector2(0.0f, 0.0f), Core::Vector2(0.1f, 0.0f),
                         0, out));
    EXPECT_NEAR(out.x, 1.0f, 1e-5f);
    EXPECT_EQ(out.y, 0.0f);
    EXPECT_EQ(out.z, 10.0f);

    // X turned to point straight at the camera: horizontal motion still moves the node.
    const Core::Matrix4 turned(0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, -1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                               0.0f, 1.0f);
    ASSERT_TRUE(DragMove(context, kIdentity, kAhead, turned, Core::Vector2(0.0f, 0.0f), Core::Vector2(0.1f, 0.0f), 0,
                         out));
    EXPECT_NEAR(out.z, 9.0f, 1e-5f);

    // Behind the camera nothing moves.
    EXPECT_FALSE(DragMove(context, kIdentity, Core::Vector3(0.0f, 0.0f, -5.0f), kIdentity, Core::Vector2(0.0f, 0.0f),
                          Core::Vector2(0.1f, 0.0f), 0, out));
}

TEST(MoveGizmo, FreeMoveModes)
{
    const RenderContext context = PerspectiveContext();
    Core::Vector3 out;
    ASSERT_TRUE(DragFreeMove(context, kIdentity, kAhead, Core::Vector2(0.0f, 0.0f), Core::Vector2(0.0f, 0.1f), 1, out));
    EXPECT_NEAR(out.y, 1.0f, 1e-5f);
    EXPECT_EQ(out.x, 0.0f);
    EXPECT_EQ(out.z, 10.0f);
    // The X and Z mode ignores vertical motion in this view.
    EXPECT_FALSE(DragFreeMove(context, kIdentity, kAhead, Core::Vector2(0.0f, 0.0f), Core::Vector2(0.0f, 0.1f), 0, out));
    ASSERT_TRUE(DragFreeMove(context, kIdentity, kAhead, Core::Vector2(0.0f, 0.0f), Core::Vector2(0.1f, 0.0f), 2, out));
    EXPECT_NEAR(out.x, 1.0f, 1e-5f);
    EXPECT_EQ(out.y, 0.0f);
}

TEST(MoveGizmo, TwoDimensionalHandles)
{
    const RenderContext context = FlatContext();
    const Core::Vector2 origin(0.0f, 0.0f);
    EXPECT_EQ(HitTest2DMoveHandles(context, kIdentity, origin, Core::Vector2(0.3f, 0.0f), 0u), 0);
    EXPECT_EQ(HitTest2DMoveHandles(context, kIdentity, origin, Core::Vector2(0.0f, 0.3f), 0u), 1);
    EXPECT_EQ(HitTest2DMoveHandles(context, kIdentity, origin, Core::Vector2(0.15f, 0.15f), 0u), 2);
    EXPECT_EQ(HitTest2DMoveHandles(context, kIdentity, origin, Core::Vector2(0.3f, 0.0f), 1u), -1);
    EXPECT_EQ(HitTest2DMoveHandles(context, kIdentity, origin, Core::Vector2(-0.3f, -0.3f), 0u), -1);

    Core::Vector2 out(5.0f, 5.0f);
    ASSERT_TRUE(Drag2DMove(context, Core::Vector2(1.0f, 2.0f), origin, Core::Vector2(0.25f, 0.5f), 2, out));
    EXPECT_FLOAT_EQ(out.x, 1.25f);
    EXPECT_FLOAT_EQ(out.y, 2.5f);
    ASSERT_TRUE(Drag2DMove(context, Core::Vector2(1.0f, 2.0f), origin, Core::Vector2(0.25f, 0.5f), 1, out));
    EXPECT_FLOAT_EQ(out.x, 1.0f);
    EXPECT_FLOAT_EQ(out.y, 2.5f);
    // Purely vertical motion on the XY handle changes nothing.
    out = Core::Vector2(5.0f, 5.0f);
    EXPECT_FALSE(Drag2DMove(context, Core::Vector2(1.0f, 2.0f), origin, Core::Vector2(0.0f, 0.5f), 2, out));
    EXPECT_EQ(out, Core::Vector2(5.0f, 5.0f));
}

} // namespace
} // namespace Orvane::Scenegraph
