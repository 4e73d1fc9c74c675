// The transform gizmo on the renderer's built-in gizmo model: every handle kind is picked on
// the model's layers where the gizmo places them, and the move handles show on screen with
// the picked one highlighted.
#include "FwdGpuTest.h"

#include "Core/Math/Matrix.h"
#include "Core/Renderer/BaseRenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/Texture.h"
#include "fwd/EditorObjectRenderer.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderManager.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Format.h"
#include "platform/gpu/Resource.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace TransformGizmoModelTests {

namespace Core = Orvane::Core;
namespace Fwd = Orvane::Fwd;
using Gizmo = Orvane::Scenegraph::EditorObjectRenderer;

class TransformGizmoModelTest : public Orvane::Test::FwdGpuTest {
protected:
    static constexpr uint32_t kSize = 128;

    void SetUp() override
    {
        Orvane::Test::FwdGpuTest::SetUp();
        m_renderer = new Fwd::EditorObjectRenderer();
        m_manager = new Fwd::RenderManager();
        m_context.m_renderManager = m_manager;
        m_context.m_viewportRect = m_context.m_outputRect = Fwd::PixelRect{0, 0, kSize, kSize};
        // A camera at the origin looking along +z with P[0][0] = P[1][1] = 1.
        m_context.m_projection =
            Core::Matrix4(1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 100.0f / 99.9f, 1.0f, 0.0f,
                          0.0f, -10.0f / 99.9f, 0.0f);
        m_context.UpdateViewProjectionMatrices();
    }
    void TearDown() override
    {
        m_device->GetDeviceContext()->ClearState();
        m_renderer->Release();
        m_manager->Release();
        Orvane::Test::FwdGpuTest::TearDown();
    }

    // The view of the 2D handles: orthographic, unit scale.
    void UseFlatView()
    {
        m_context.m_projection = Core::Matrix4(1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.00025f,
                                               0.0f, 0.0f, 0.0f, 0.5f, 1.0f);
        m_context.UpdateViewProjectionMatrices();
    }

    Fwd::EditorObjectRenderer* m_renderer = nullptr;
    Fwd::RenderManager* m_manager = nullptr;
    Fwd::RenderContext m_context;
};

const Core::Matrix4 kIdentity;
const Core::Vector3 kAhead(0.0f, 0.0f, 10.0f);

TEST_F(TransformGizmoModelTest, EveryHandleKindIsPickedOnTheModel)
{
    ASSERT_NE(m_renderer->GetGizmoModel(), nullptr);
    // The gizmo ten units ahead spans six: one gizmo unit is 0.6 on screen.
    struct Case {
        const char* name;
        std::function<int32_t(const Core::Vector2&)> test;
        Core::Vector2 point;
        int32_t expected;
    };
    Fwd::EditorObjectRenderer& r = *m_renderer;
    Fwd::RenderContext* c = &m_context;
    const auto move = [&](const Core::Vector2& p) {
        return r.HitTestMoveHandles(c, kIdentity, kAhead, kIdentity, p, 0u);
    };
    const auto rotate = [&](const Core::Vector2& p) {
        return r.HitTestRotateHandles(c, kIdentity, kAhead, Core::Vector3(0, 0, 0), p, 0, 0u);
    };
    const auto scale = [&](const Core::Vector2& p) { return r.HitTestScaleHandles(c, kIdentity, kAhead, p, 0u); };
    const auto uniform = [&](const Core::Vector2& p) { return r.HitTestUniformScaleHandle(c, kIdentity, kAhead, p); };
    const std::vector<Case> cases = {
        {"move X shaft", move, {0.3f, 0.0f}, 0},
        {"move Y shaft", move, {0.0f, 0.3f}, 1},
        {"move Z, seen end-on", move, {0.0f, 0.0f}, 2},
        {"move XY square", move, {0.21f, 0.21f}, 3},
        {"move, off the handles", move, {-0.3f, -0.3f}, -1},
        {"move, outside the sphere", move, {0.9f, 0.9f}, -1},
        {"X ring, edge-on along x = 0", rotate, {0.0f, 0.3f}, 0},
        {"Y ring, edge-on along y = 0", rotate, {0.3f, 0.0f}, 1},
        {"Z ring, a circle of 0.6", rotate, {0.4243f, 0.4243f}, 2},
        {"inside the rings", rotate, {0.2f, 0.25f}, -1},
        {"scale X shaft", scale, {0.3f, 0.0f}, 0},
        {"scale XY band", scale, {0.15f, 0.15f}, 3},
        {"uniform cube", uniform, {0.02f, 0.02f}, 0},
        {"uniform, beside the cube", uniform, {0.3f, 0.3f}, -1},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        EXPECT_EQ(tc.test(tc.point), tc.expected);
    }

    // 2D handles, half a view unit long (X scaled by the viewport's height over width).
    UseFlatView();
    EXPECT_EQ(r.HitTest2DMoveHandles(c, kIdentity, Core::Vector2(0, 0), Core::Vector2(0.0f, 0.3f), 0u), 1);
    EXPECT_EQ(r.HitTest2DMoveHandles(c, kIdentity, Core::Vector2(0, 0), Core::Vector2(0.0f, 0.3f), 2u), -1);
    EXPECT_EQ(r.HitTest2DMoveHandles(c, kIdentity, Core::Vector2(0, 0), Core::Vector2(0.0f, -0.3f), 0u), -1);
    EXPECT_EQ(r.HitTest2DRotateHandle(c, kIdentity, Core::Vector2(0, 0), 0.3f, Core::Vector2(0.0f, 0.5f), false), 0);
    EXPECT_EQ(r.HitTest2DRotateHandle(c, kIdentity, Core::Vector2(0, 0), 0.3f, Core::Vector2(0.0f, 0.5f), true), -1);
    EXPECT_EQ(r.HitTest2DRotateHandle(c, kIdentity, Core::Vector2(0, 0), 0.3f, Core::Vector2(0.0f, 0.0f), false), -1);
    EXPECT_EQ(r.HitTest2DScaleHandles(c, kIdentity, Core::Vector2(0, 0), Core::Vector2(0.3f, 0.0f), 0u), 0);
    EXPECT_EQ(r.HitTest2DScaleHandles(c, kIdentity, Core::Vector2(0, 0), Core::Vector2(0.0f, 0.3f), 0u), 1);
    EXPECT_EQ(r.HitTest2DScaleHandles(c, kIdentity, Core::Vector2(0, 0), Core::Vector2(0.28f, 0.28f), 0u), 2);
}

TEST_F(TransformGizmoModelTest, MoveHandlesShowWhereTheyArePickedWithTheSelectionHighlighted)
{
    Orvane::D3D11::RenderTarget* target = new Orvane::D3D11::RenderTarget();
    ASSERT_TRUE(target->Create(kSize, kSize, Orvane::Gpu::FORMAT_R8G8B8A8_UNORM, 1));
    // The X arrow's cone, 0.8 to 1 gizmo units along X: about x 0.5 on screen, pixel 96.
    const Core::Vector2 cone(0.5f, 0.0f);
    ASSERT_EQ(m_renderer->HitTestMoveHandles(&m_context, kIdentity, kAhead, kIdentity, cone, 0u), 0);
    for (const int32_t selected : {-1, 0}) {
        SCOPED_TRACE(selected);
        const float black[4] = {0, 0, 0, 0};
        m_device->GetDeviceContext()->ClearRenderTargetView(target->GetView(), black);
        Orvane::D3D11::RenderTarget* targets[1] = {target};
        ASSERT_TRUE(m_device->PushRenderTargets(targets, 1, nullptr, false));
        Orvane::Gpu::Viewport viewport;
        viewport.Width = kSize;
        viewport.Height = kSize;
        viewport.MaxDepth = 1.0f;
        m_device->GetDeviceContext()->RSSetViewports(1, &viewport);
        m_renderer->DrawMoveHandles(&m_context, kIdentity, kAhead, kIdentity, selected, 0u);
        m_device->PopRenderTargets();
        const std::vector<uint8_t> pixels = ReadBack(target->GetTexture()->GetTexture2D());
        m_device->GetDeviceContext()->ClearState();
        const uint8_t* pixel = &pixels[(64u * kSize + 96u) * 4u];
        // The red surface, or the pale yellow of the highlight.
        EXPECT_GT(pixel[0], 100);
        if (selected == 0)
            EXPECT_GT(pixel[1], 100);
        else
            EXPECT_LT(pixel[1], 40);
        // Left of the node nothing is drawn.
        EXPECT_EQ(pixels[(64u * kSize + 30u) * 4u], 0);
    }
    target->Release();
}

} // namespace TransformGizmoModelTests
