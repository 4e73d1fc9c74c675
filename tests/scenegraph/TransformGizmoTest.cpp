// The transform gizmo's draws and hit tests through the gizmo-model slots (layers, order,
// highlight, masks, placement, the sphere test first), and the move drags.

#include "scenegraph/EditorObjectRenderer.h"
#include "scenegraph/GizmoModelTestUtil.h"
#include "scenegraph/RenderContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace Orvane::Scenegraph {
namespace TransformGizmoTests {

using Gizmo = EditorObjectRenderer;
using GizmoModelTesting::ModelDraw;
using GizmoModelTesting::ModelRenderer;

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

void ExpectMatrixNear(const Core::Matrix4& actual, const Core::Matrix4& expected)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(actual.m[r][c], expected.m[r][c], 1e-4f) << r << "," << c;
}

std::vector<int32_t> Layers(const std::vector<ModelDraw>& draws)
{
    std::vector<int32_t> layers;
    for (const ModelDraw& draw : draws)
        layers.push_back(draw.m_layer);
    return layers;
}

// The drawn layers whose highlight flag is set.
std::vector<int32_t> Highlighted(const std::vector<ModelDraw>& draws)
{
    std::vector<int32_t> layers;
    for (const ModelDraw& draw : draws)
        if (draw.m_highlight)
            layers.push_back(draw.m_layer);
    return layers;
}

struct Fixture {
    Fixture() { renderer->AddMoveHandles(); }
    ~Fixture() { renderer->Release(); }
    ModelRenderer* renderer = new ModelRenderer();
    RenderContext context = PerspectiveContext();
};

TEST(TransformGizmo, ScreenScaleAndAxisScales)
{
    const RenderContext context = PerspectiveContext();
    EXPECT_FLOAT_EQ(Gizmo::ScreenScale(context, kIdentity, kAhead), 6.0f);
    EXPECT_FLOAT_EQ(Gizmo::ScreenScale(context, kIdentity, Core::Vector3(0.0f, 0.0f, 0.0f)), 0.003f);
    // Orthographic: a quarter of the larger view extent.
    EXPECT_FLOAT_EQ(Gizmo::ScreenScale(FlatContext(), kIdentity, kAhead), 0.25f);
    const Core::Vector3 s = Gizmo::InverseAxisScales(Core::Matrix4::Scaling(2.0f, 0.0f, 4.0f));
    EXPECT_FLOAT_EQ(s.x, 0.5f);
    EXPECT_FLOAT_EQ(s.y, 1e6f);
    EXPECT_FLOAT_EQ(s.z, 0.25f);
}

TEST(TransformGizmo, MouseRaysOfBothProjectionsInTheFrame)
{
    Core::Vector3 origin;
    Core::Vector3 direction;
    Core::Matrix4 frame;
    frame.SetTranslation(0.0f, 0.0f, 5.0f);
    Gizmo::MouseRay(PerspectiveContext(), frame, Core::Vector2(1.0f, 0.0f), origin, direction);
    EXPECT_NEAR(origin.z, -5.0f, 1e-5f);
    EXPECT_NEAR(direction.x, std::sqrt(0.5f), 1e-5f);
    EXPECT_NEAR(direction.z, std::sqrt(0.5f), 1e-5f);
    Gizmo::MouseRay(FlatContext(), frame, Core::Vector2(0.5f, -0.25f), origin, direction);
    EXPECT_NEAR(origin.x, 0.5f, 1e-5f);
    EXPECT_NEAR(origin.y, -0.25f, 1e-5f);
    EXPECT_NEAR(direction.z, 1.0f, 1e-5f);
}

TEST(TransformGizmo, MasksHideAxesAndThePlanesThatContainThem)
{
    // Per mask: the move layers drawn (3 to 8 for handles 0 to 5).
    struct Case {
        uint32_t mask;
        std::vector<int32_t> layers;
    };
    const Case cases[] = {
        {0u, {3, 4, 5, 6, 7, 8}},
        {1u, {4, 5, 7}},
        {2u, {3, 5, 8}},
        {4u, {3, 4, 6}},
        {7u, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        Fixture f;
        f.renderer->DrawMoveHandles(&f.context, kIdentity, kAhead, kIdentity, -1, c.mask);
        EXPECT_EQ(Layers(f.renderer->m_draws), c.layers);
    }
    EXPECT_TRUE(Gizmo::Is2DHandleMasked(2, 1u));
    EXPECT_FALSE(Gizmo::Is2DHandleMasked(1, 1u));
    EXPECT_TRUE(Gizmo::IsHandleMasked(6, 0u));
}

TEST(TransformGizmo, EveryDrawUsesItsLayersInOrderAndHighlightsTheSelection)
{
    struct Case {
        const char* name;
        void (*draw)(ModelRenderer&, RenderContext&);
        std::vector<int32_t> layers;
        std::vector<int32_t> highlighted;
    };
    const Case cases[] = {
        {"move", [](ModelRenderer& r, RenderContext& c) { r.DrawMoveHandles(&c, kIdentity, kAhead, kIdentity, 4, 0u); },
         {3, 4, 5, 6, 7, 8}, {7}},
        {"rotate", [](ModelRenderer& r, RenderContext& c) {
             r.DrawRotateHandles(&c, kIdentity, kAhead, Core::Vector3(0, 0, 0), 0, 1, 0u); },
         {10, 9, 11}, {9}},
        {"rotate masked", [](ModelRenderer& r, RenderContext& c) {
             r.DrawRotateHandles(&c, kIdentity, kAhead, Core::Vector3(0, 0, 0), 0, 0, 1u); },
         {9, 11}, {}},
        {"scale", [](ModelRenderer& r, RenderContext& c) { r.DrawScaleHandles(&c, kIdentity, kAhead, 0, 0u); },
         {12, 13, 14, 15, 16, 17}, {12}},
        {"uniform", [](ModelRenderer& r, RenderContext& c) { r.DrawUniformScaleHandle(&c, kIdentity, kAhead, true); },
         {18}, {18}},
        {"2D move", [](ModelRenderer& r, RenderContext& c) {
             r.Draw2DMoveHandles(&c, kIdentity, Core::Vector2(0, 0), 2, 0u); },
         {31, 32, 33}, {33}},
        {"2D move masked", [](ModelRenderer& r, RenderContext& c) {
             r.Draw2DMoveHandles(&c, kIdentity, Core::Vector2(0, 0), 0, 2u); },
         {31}, {31}},
        {"2D rotate", [](ModelRenderer& r, RenderContext& c) {
             r.Draw2DRotateHandle(&c, kIdentity, Core::Vector2(0, 0), 0.5f, 0, false); },
         {34}, {34}},
        {"2D rotate unselected", [](ModelRenderer& r, RenderContext& c) {
             r.Draw2DRotateHandle(&c, kIdentity, Core::Vector2(0, 0), 0.5f, 1, false); },
         {34}, {}},
        {"2D rotate hidden", [](ModelRenderer& r, RenderContext& c) {
             r.Draw2DRotateHandle(&c, kIdentity, Core::Vector2(0, 0), 0.5f, 0, true); },
         {}, {}},
        {"2D scale", [](ModelRenderer& r, RenderContext& c) {
             r.Draw2DScaleHandles(&c, kIdentity, Core::Vector2(0, 0), 1, 0u); },
         {35, 36, 37}, {36}},
        {"2D proportional", [](ModelRenderer& r, RenderContext& c) {
             r.Draw2DProportionalScaleHandles(&c, kIdentity, Core::Vector2(0, 0), 2, 0u); },
         {35, 36}, {35, 36}},
        {"2D proportional unselected", [](ModelRenderer& r, RenderContext& c) {
             r.Draw2DProportionalScaleHandles(&c, kIdentity, Core::Vector2(0, 0), -1, 0u); },
         {35, 36}, {}},
        {"2D proportional masked", [](ModelRenderer& r, RenderContext& c) {
             r.Draw2DProportionalScaleHandles(&c, kIdentity, Core::Vector2(0, 0), 0, 1u); },
         {36}, {36}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        c.draw(*f.renderer, f.context);
        EXPECT_EQ(Layers(f.renderer->m_draws), c.layers);
        EXPECT_EQ(Highlighted(f.renderer->m_draws), c.highlighted);
        for (const ModelDraw& draw : f.renderer->m_draws) {
            EXPECT_EQ(draw.m_context, &f.context);
            EXPECT_FALSE(draw.m_ignoreDepth);
        }
    }
}

TEST(TransformGizmo, WithoutContextNothingIsDrawnOrTested)
{
    Fixture f;
    f.renderer->DrawMoveHandles(nullptr, kIdentity, kAhead, kIdentity, 0, 0u);
    f.renderer->DrawRotateHandles(nullptr, kIdentity, kAhead, Core::Vector3(0, 0, 0), 0, 0, 0u);
    f.renderer->DrawScaleHandles(nullptr, kIdentity, kAhead, 0, 0u);
    f.renderer->DrawUniformScaleHandle(nullptr, kIdentity, kAhead, false);
    f.renderer->Draw2DMoveHandles(nullptr, kIdentity, Core::Vector2(0, 0), 0, 0u);
    f.renderer->Draw2DScaleHandles(nullptr, kIdentity, Core::Vector2(0, 0), 0, 0u);
    EXPECT_TRUE(f.renderer->m_draws.empty());
    EXPECT_EQ(f.renderer->HitTestMoveHandles(nullptr, kIdentity, kAhead, kIdentity, Core::Vector2(0.4f, 0), 0u), -1);
    EXPECT_EQ(f.renderer->HitTest2DMoveHandles(nullptr, kIdentity, Core::Vector2(0, 0), Core::Vector2(0.3f, 0), 0u),
              -1);
    EXPECT_TRUE(f.renderer->m_hitTests.empty());
}

TEST(TransformGizmo, HandlesArePlacedAtAConstantScreenSize)
{
    Fixture f;
    // A frame scaled by 2 and moved: the handles keep their size, rotate and scale handles
    // undo the frame's scale, move handles are turned by the orientation.
    Core::Matrix4 frame = Core::Matrix4::Scaling(2.0f, 2.0f, 2.0f);
    frame.SetTranslation(1.0f, 0.0f, 0.0f);
    const Core::Vector3 position(0.0f, 0.0f, 5.0f); // world (1, 0, 10): depth 10, k = 6
    const Core::Matrix4 turn = Core::Matrix4::RotationY(0.5f);
    f.renderer->DrawMoveHandles(&f.context, frame, position, turn, -1, 0u);
    f.renderer->DrawScaleHandles(&f.context, frame, position, -1, 0u);
    const Core::Vector3 angles(0.2f, 0.3f, 0.4f);
    for (int32_t mode : {0, 1, 2})
        f.renderer->DrawRotateHandles(&f.context, frame, position, angles, mode, -1, 0u);
    ASSERT_EQ(f.renderer->m_draws.size(), 6u + 6u + 9u);

    Core::Matrix4 move = Core::Matrix4::Scaling(6.0f, 6.0f, 6.0f) * turn;
    move.SetTranslation(0.0f, 0.0f, 5.0f);
    ExpectMatrixNear(f.renderer->m_draws[0].m_world, move * frame);

    Core::Matrix4 g = Core::Matrix4::Scaling(3.0f, 3.0f, 3.0f);
    g.SetTranslation(0.0f, 0.0f, 5.0f);
    const Core::Matrix4 handles = g * frame;
    ExpectMatrixNear(f.renderer->m_draws[6].m_world, handles);
    EXPECT_NEAR(f.renderer->m_draws[6].m_world.m[0][0], 6.0f, 1e-4f);

    const Core::Matrix4 rx = Core::Matrix4::RotationX(angles.x);
    const Core::Matrix4 ry = Core::Matrix4::RotationY(angles.y);
    const Core::Matrix4 all = Core::Matrix4::RotationHPB(angles);
    // Mode 0 turns every ring by the whole rotation; mode 1 the X ring by pitch and heading,
    // the Y ring by heading, the Z ring by all; other modes not at all.
    const Core::Matrix4 expected[9] = {all * handles, all * handles, all * handles,
                                       rx * ry * handles, ry * handles, all * handles,
                                       handles, handles, handles};
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        ExpectMatrixNear(f.renderer->m_draws[12 + i].m_world, expected[i]);
    }
}

TEST(TransformGizmo, TwoDimensionalHandlesArePlacedOnTheFrame)
{
    Fixture f;
    Core::Matrix4 frame;
    frame.SetTranslation(0.0f, 0.0f, 3.0f);
    f.renderer->Draw2DMoveHandles(&f.context, frame, Core::Vector2(1.0f, 2.0f), -1, 0u);
    f.renderer->Draw2DRotateHandle(&f.context, frame, Core::Vector2(1.0f, 2.0f), 0.5f, -1, false);
    f.renderer->Draw2DScaleHandles(&f.context, frame, Core::Vector2(4.0f, 6.0f), -1, 0u);
    ASSERT_EQ(f.renderer->m_draws.size(), 7u);
    // Without a render device the viewport counts as square.
    Core::Matrix4 flat = Core::Matrix4::Scaling(0.5f, 0.5f, 0.5f);
    flat.SetTranslation(1.0f, 2.0f, 0.0f);
    ExpectMatrixNear(f.renderer->m_draws[0].m_world, flat * frame);
    ExpectMatrixNear(f.renderer->m_draws[3].m_world, Core::Matrix4::RotationZ(0.5f) * flat * frame);
    Core::Matrix4 offset;
    offset.SetTranslation(4.0f, 6.0f, 0.0f);
    ExpectMatrixNear(f.renderer->m_draws[4].m_world, offset * Core::Matrix4::Scaling(0.5f, 0.5f, 0.5f) * frame);
}

TEST(TransformGizmo, HitTestsTryTheSphereFirstThenTheVisibleHandlesInOrder)
{
    // What the model answers is left out: every layer misses, so each test tries all its
    // visible handles once the sphere is hit.
    struct Case {
        const char* name;
        int32_t (*test)(ModelRenderer&, RenderContext&, const Core::Vector2&);
        Core::Vector2 point;
        std::vector<int32_t> tried;
    };
    const Core::Vector2 near(0.05f, 0.05f);
    const Core::Vector2 far(0.9f, 0.9f); // outside the sphere of radius 7.2 at depth 10
    auto move = [](ModelRenderer& r, RenderContext& c, const Core::Vector2& p) {
        return r.HitTestMoveHandles(&c, kIdentity, kAhead, kIdentity, p, 2u);
    };
    auto rotate = [](ModelRenderer& r, RenderContext& c, const Core::Vector2& p) {
        return r.HitTestRotateHandles(&c, kIdentity, kAhead, Core::Vector3(0, 0, 0), p, 0, 0u);
    };
    auto scale = [](ModelRenderer& r, RenderContext& c, const Core::Vector2& p) {
        return r.HitTestScaleHandles(&c, kIdentity, kAhead, p, 4u);
    };
    auto uniform = [](ModelRenderer& r, RenderContext& c, const Core::Vector2& p) {
        return r.HitTestUniformScaleHandle(&c, kIdentity, kAhead, p);
    };
    auto move2D = [](ModelRenderer& r, RenderContext& c, const Core::Vector2& p) {
        return r.HitTest2DMoveHandles(&c, kIdentity, Core::Vector2(5, 5), p, 1u);
    };
    auto rotate2D = [](ModelRenderer& r, RenderContext& c, const Core::Vector2& p) {
        return r.HitTest2DRotateHandle(&c, kIdentity, Core::Vector2(5, 5), 0.0f, p, false);
    };
    auto rotate2DHidden = [](ModelRenderer& r, RenderContext& c, const Core::Vector2& p) {
        return r.HitTest2DRotateHandle(&c, kIdentity, Core::Vector2(5, 5), 0.0f, p, true);
    };
    auto scale2D = [](ModelRenderer& r, RenderContext& c, const Core::Vector2& p) {
        return r.HitTest2DScaleHandles(&c, kIdentity, Core::Vector2(5, 5), p, 0u);
    };
    const Case cases[] = {
        {"move", move, near, {3, 5, 8}},
        {"move outside the sphere", move, far, {}},
        {"rotate", rotate, near, {10, 9, 11}},
        {"rotate outside the sphere", rotate, far, {}},
        {"scale", scale, near, {12, 13, 15}},
        {"scale outside the sphere", scale, far, {}},
        {"uniform", uniform, near, {18}},
        {"uniform outside the sphere", uniform, far, {}},
        // The 2D hit tests have no sphere: far points are still tried.
        {"2D move", move2D, far, {32}},
        {"2D rotate", rotate2D, far, {34}},
        {"2D rotate hidden", rotate2DHidden, far, {}},
        {"2D scale", scale2D, far, {35, 36, 37}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelRenderer* renderer = new ModelRenderer();
        RenderContext context = PerspectiveContext();
        EXPECT_EQ(c.test(*renderer, context, c.point), -1);
        EXPECT_EQ(renderer->m_hitTests, c.tried);
        renderer->Release();
    }
}

// Answers a hit for the chosen layers only.
class ChosenLayersRenderer : public ModelRenderer {
public:
    bool HitTestGizmoModel(RenderContext* context, float x, float y, const Core::Matrix4& world,
                           int32_t layer) override
    {
        ModelRenderer::HitTestGizmoModel(context, x, y, world, layer);
        return std::find(m_hitting.begin(), m_hitting.end(), layer) != m_hitting.end();
    }
    std::vector<int32_t> m_hitting;
};

TEST(TransformGizmo, TheFirstHandleHitWinsWithItsIndex)
{
    RenderContext context = PerspectiveContext();
    const Core::Vector2 near(0.05f, 0.05f);
    auto* renderer = new ChosenLayersRenderer();
    renderer->m_hitting = {5, 7, 9, 11, 16, 18, 33, 34, 36};
    EXPECT_EQ(renderer->HitTestMoveHandles(&context, kIdentity, kAhead, kIdentity, near, 0u), 2);
    // Masked handles are never tried, whatever the model would answer.
    EXPECT_EQ(renderer->HitTestMoveHandles(&context, kIdentity, kAhead, kIdentity, near, 4u), -1);
    EXPECT_EQ(renderer->HitTestRotateHandles(&context, kIdentity, kAhead, Core::Vector3(0, 0, 0), near, 1, 0u), 1);
    EXPECT_EQ(renderer->HitTestRotateHandles(&context, kIdentity, kAhead, Core::Vector3(0, 0, 0), near, 1, 2u), 2);
    EXPECT_EQ(renderer->HitTestScaleHandles(&context, kIdentity, kAhead, near, 0u), 4);
    EXPECT_EQ(renderer->HitTestUniformScaleHandle(&context, kIdentity, kAhead, near), 0);
    EXPECT_EQ(renderer->HitTest2DMoveHandles(&context, kIdentity, Core::Vector2(0, 0), near, 0u), 2);
    EXPECT_EQ(renderer->HitTest2DRotateHandle(&context, kIdentity, Core::Vector2(0, 0), 1.0f, near, false), 0);
    EXPECT_EQ(renderer->HitTest2DScaleHandles(&context, kIdentity, Core::Vector2(0, 0), near, 0u), 1);
    // The hit tests place the handles as the draws do.
    renderer->m_hitWorlds.clear();
    renderer->m_draws.clear();
    renderer->HitTestRotateHandles(&context, kIdentity, kAhead, Core::Vector3(0.2f, 0.3f, 0.4f), near, 1, 0u);
    renderer->DrawRotateHandles(&context, kIdentity, kAhead, Core::Vector3(0.2f, 0.3f, 0.4f), 1, -1, 0u);
    ASSERT_EQ(renderer->m_hitWorlds.size(), 2u);
    EXPECT_TRUE(renderer->m_hitWorlds[0] == renderer->m_draws[0].m_world);
    EXPECT_TRUE(renderer->m_hitWorlds[1] == renderer->m_draws[1].m_world);
    renderer->Release();
}

TEST(TransformGizmo, MoveHandlesArePickedOnTheModelsPolygons)
{
    Fixture f;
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
        EXPECT_EQ(f.renderer->HitTestMoveHandles(&f.context, kIdentity, kAhead, kIdentity, Core::Vector2(c.x, c.y),
                                                 c.mask),
                  c.handle);
    }
    // The 2D handles: half a view unit from the item's position.
    RenderContext flat = FlatContext();
    const Core::Vector2 origin(0.0f, 0.0f);
    EXPECT_EQ(f.renderer->HitTest2DMoveHandles(&flat, kIdentity, origin, Core::Vector2(0.3f, 0.0f), 0u), 0);
    EXPECT_EQ(f.renderer->HitTest2DMoveHandles(&flat, kIdentity, origin, Core::Vector2(0.0f, 0.3f), 0u), 1);
    EXPECT_EQ(f.renderer->HitTest2DMoveHandles(&flat, kIdentity, origin, Core::Vector2(0.15f, 0.15f), 0u), 2);
    EXPECT_EQ(f.renderer->HitTest2DMoveHandles(&flat, kIdentity, origin, Core::Vector2(0.3f, 0.0f), 1u), -1);
    EXPECT_EQ(f.renderer->HitTest2DMoveHandles(&flat, kIdentity, origin, Core::Vector2(-0.3f, -0.3f), 0u), -1);
}

TEST(TransformGizmo, DragMoveFollowsTheAxisAndStaysStillWithoutMotion)
{
    const RenderContext context = PerspectiveContext();
    Core::Vector3 out(7.0f, 7.0f, 7.0f);
    EXPECT_FALSE(Gizmo::DragMove(context, kIdentity, kAhead, kIdentity, Core::Vector2(0.1f, 0.1f),
                                 Core::Vector2(0.1f, 0.1f), 0, out));
    EXPECT_EQ(out, Core::Vector3(7.0f, 7.0f, 7.0f));

    ASSERT_TRUE(Gizmo::DragMove(context, kIdentity, kAhead, kIdentity, Core::Vector2(0.0f, 0.0f),
                                Core::Vector2(0.1f, 0.0f), 0, out));
    EXPECT_NEAR(out.x, 1.0f, 1e-5f);
    EXPECT_EQ(out.y, 0.0f);
    EXPECT_EQ(out.z, 10.0f);

    // A plane handle follows both of its axes.
    ASSERT_TRUE(Gizmo::DragMove(context, kIdentity, kAhead, kIdentity, Core::Vector2(0.0f, 0.0f),
                                Core::Vector2(0.1f, -0.2f), Gizmo::kHandleXY, out));
    EXPECT_NEAR(out.x, 1.0f, 1e-5f);
    EXPECT_NEAR(out.y, -2.0f, 1e-5f);
    EXPECT_EQ(out.z, 10.0f);

    // X turned to point straight at the camera: horizontal motion still moves the node,
    // towards the screen centre's side.
    const Core::Matrix4 turned(0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, -1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                               0.0f, 1.0f);
    ASSERT_TRUE(Gizmo::DragMove(context, kIdentity, kAhead, turned, Core::Vector2(0.0f, 0.0f),
                                Core::Vector2(0.1f, 0.0f), 0, out));
    EXPECT_NEAR(out.z, 9.0f, 1e-5f);
    ASSERT_TRUE(Gizmo::DragMove(context, kIdentity, Core::Vector3(-1.0f, 0.0f, 10.0f), turned,
                                Core::Vector2(0.0f, 0.0f), Core::Vector2(0.1f, 0.0f), 0, out));
    EXPECT_NEAR(out.z, 11.0f, 1e-5f);

    // Behind the camera nothing moves.
    EXPECT_FALSE(Gizmo::DragMove(context, kIdentity, Core::Vector3(0.0f, 0.0f, -5.0f), kIdentity,
                                 Core::Vector2(0.0f, 0.0f), Core::Vector2(0.1f, 0.0f), 0, out));
}

TEST(TransformGizmo, FreeMoveModes)
{
    const RenderContext context = PerspectiveContext();
    Core::Vector3 out;
    ASSERT_TRUE(Gizmo::DragFreeMove(context, kIdentity, kAhead, Core::Vector2(0.0f, 0.0f), Core::Vector2(0.0f, 0.1f),
                                    1, out));
    EXPECT_NEAR(out.y, 1.0f, 1e-5f);
    EXPECT_EQ(out.x, 0.0f);
    EXPECT_EQ(out.z, 10.0f);
    // The X and Z mode ignores vertical motion in this view.
    EXPECT_FALSE(Gizmo::DragFreeMove(context, kIdentity, kAhead, Core::Vector2(0.0f, 0.0f),
                                     Core::Vector2(0.0f, 0.1f), 0, out));
    ASSERT_TRUE(Gizmo::DragFreeMove(context, kIdentity, kAhead, Core::Vector2(0.0f, 0.0f), Core::Vector2(0.1f, 0.0f),
                                    2, out));
    EXPECT_NEAR(out.x, 1.0f, 1e-5f);
    EXPECT_EQ(out.y, 0.0f);
}

TEST(TransformGizmo, TwoDimensionalMoveDrag)
{
    const RenderContext context = FlatContext();
    const Core::Vector2 origin(0.0f, 0.0f);
    Core::Vector2 out(5.0f, 5.0f);
    ASSERT_TRUE(Gizmo::Drag2DMove(context, Core::Vector2(1.0f, 2.0f), origin, Core::Vector2(0.25f, 0.5f), 2, out));
    EXPECT_FLOAT_EQ(out.x, 1.25f);
    EXPECT_FLOAT_EQ(out.y, 2.5f);
    ASSERT_TRUE(Gizmo::Drag2DMove(context, Core::Vector2(1.0f, 2.0f), origin, Core::Vector2(0.25f, 0.5f), 1, out));
    EXPECT_FLOAT_EQ(out.x, 1.0f);
    EXPECT_FLOAT_EQ(out.y, 2.5f);
    // Purely vertical motion on the XY handle changes nothing.
    out = Core::Vector2(5.0f, 5.0f);
    EXPECT_FALSE(Gizmo::Drag2DMove(context, Core::Vector2(1.0f, 2.0f), origin, Core::Vector2(0.0f, 0.5f), 2, out));
    EXPECT_EQ(out, Core::Vector2(5.0f, 5.0f));
}

} // namespace TransformGizmoTests
} // namespace Orvane::Scenegraph
