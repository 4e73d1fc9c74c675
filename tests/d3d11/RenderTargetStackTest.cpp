#include "D3D11Fixture.h"
#include "LogCapture.h"

#include "d3d11/DepthStencil.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/Texture.h"
#include "platform/gpu/View.h"

#include <cstring>

namespace Orvane::Test {

using D3D11::DepthStencil;
using D3D11::RenderTarget;

class RenderTargetStackTest : public D3D11Test {
protected:
    RenderTarget* Target(uint32_t width, uint32_t height)
    {
        auto* target = new RenderTarget();
        EXPECT_TRUE(target->Create(width, height, Gpu::FORMAT_R8G8B8A8_UNORM, 1));
        m_targets.push_back(target);
        return target;
    }
    void TearDown() override
    {
        Ctx()->ClearState();
        for (RenderTarget* target : m_targets)
            target->Release();
        D3D11Test::TearDown();
    }
    Gpu::RenderTargetView* BoundTarget()
    {
        Gpu::RenderTargetView* view = nullptr;
        Gpu::DepthStencilView* depth = nullptr;
        Ctx()->OMGetRenderTargets(1, &view, &depth);
        Gpu::SafeRelease(depth);
        if (view)
            view->Release(); // the pointer is only compared
        return view;
    }
    Gpu::Viewport BoundViewport()
    {
        uint32_t count = 1;
        Gpu::Viewport viewport;
        Ctx()->RSGetViewports(&count, &viewport);
        return viewport;
    }
    std::vector<RenderTarget*> m_targets;
};

TEST_F(RenderTargetStackTest, PushKeepsAtMostEightTargets)
{
    RenderTarget* targets[10];
    for (auto& target : targets)
        target = Target(8, 8);
    auto& stack = m_device->GetRenderTargetStack();
    ASSERT_TRUE(stack.Push(targets, 10, nullptr, false));
    EXPECT_EQ(stack.GetRenderTarget(7), targets[7]);
    EXPECT_EQ(stack.GetRenderTarget(8), nullptr);
    EXPECT_EQ(BoundTarget(), targets[0]->GetView());
    EXPECT_TRUE(stack.Pop());
}

TEST_F(RenderTargetStackTest, DepthOnlyEntryTakesTheDepthSize)
{
    auto* depth = new DepthStencil();
    ASSERT_TRUE(depth->Create(512, 256, Gpu::FORMAT_D32_FLOAT, 1));
    auto& stack = m_device->GetRenderTargetStack();
    ASSERT_TRUE(stack.Push(nullptr, 0, depth, false));
    EXPECT_EQ(stack.GetViewport().Width, 512.0f);
    EXPECT_EQ(stack.GetViewport().Height, 256.0f);
    EXPECT_EQ(BoundViewport().Width, 512.0f);
    EXPECT_EQ(BoundTarget(), nullptr);
    EXPECT_TRUE(stack.Pop());
    depth->Release();
}

TEST_F(RenderTargetStackTest, MismatchedSizesBindNothingButSetTheViewport)
{
    RenderTarget* targets[2] = {Target(64, 32), Target(32, 16)};
    auto& stack = m_device->GetRenderTargetStack();
    LogCapture cap;
    ASSERT_TRUE(stack.Push(targets, 2, nullptr, false));
    EXPECT_TRUE(cap.Contains("Error: render targets have mismatched sizes."));
    EXPECT_EQ(BoundTarget(), nullptr);
    EXPECT_EQ(BoundViewport().Width, 64.0f);
    EXPECT_EQ(BoundViewport().Height, 32.0f);
    EXPECT_TRUE(stack.Pop());
}

TEST_F(RenderTargetStackTest, DeviceRefusesBadSets)
{
    RenderTarget* targets[9];
    for (auto& target : targets)
        target = Target(8, 8);
    auto* depth = new DepthStencil();
    ASSERT_TRUE(depth->Create(16, 16, Gpu::FORMAT_D32_FLOAT, 1));
    RenderTarget* withNull[2] = {nullptr, targets[0]};
    const struct {
        RenderTarget* const* targets;
        uint32_t count;
        DepthStencil* depth;
        const char* warning;
    } cases[] = {
        {targets, 9, nullptr, "Error: number of render targets exceeds max simultaneous render target count."},
        {withNull, 2, depth, "Error: depth stencil has mismatched size with render targets."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.warning);
        LogCapture cap;
        EXPECT_FALSE(m_device->SetRenderTargets(c.targets, c.count, c.depth, false));
        ASSERT_EQ(cap.Records().size(), 1u);
        EXPECT_EQ(cap.Records()[0].level, 1);
        EXPECT_EQ(cap.Records()[0].text, c.warning);
        EXPECT_EQ(BoundTarget(), nullptr);
    }
    // Null slots bind no view and are not size-checked.
    EXPECT_TRUE(m_device->SetRenderTargets(withNull, 2, nullptr, false));
    depth->Release();
}

TEST_F(RenderTargetStackTest, PopRestoresTheEnclosingEntryAndUnderflowWarns)
{
    RenderTarget* outer = Target(64, 64);
    RenderTarget* inner = Target(16, 16);
    ASSERT_TRUE(m_device->PushRenderTargets(&outer, 1, nullptr, false));
    Gpu::Viewport custom;
    custom.Width = 10;
    custom.Height = 20;
    m_device->GetRenderTargetStack().SetViewport(custom);
    EXPECT_EQ(BoundViewport().Width, 10.0f);
    ASSERT_TRUE(m_device->PushRenderTargets(&inner, 1, nullptr, false));
    EXPECT_EQ(BoundTarget(), inner->GetView());
    EXPECT_EQ(BoundViewport().Width, 16.0f);
    ASSERT_TRUE(m_device->PopRenderTargets());
    EXPECT_EQ(BoundTarget(), outer->GetView());
    EXPECT_EQ(BoundViewport().Width, 10.0f) << "the enclosing entry keeps its own viewport";
    EXPECT_EQ(BoundViewport().Height, 20.0f);
    ASSERT_TRUE(m_device->PopRenderTargets());
    EXPECT_EQ(BoundTarget(), nullptr);

    LogCapture cap;
    auto& stack = m_device->GetRenderTargetStack();
    EXPECT_FALSE(m_device->PopRenderTargets());
    const float colour[4] = {0, 0, 0, 0};
    EXPECT_FALSE(stack.Clear(colour, 1.0f));
    EXPECT_EQ(stack.GetRenderTarget(0), nullptr);
    stack.SetViewport(custom); // silent
    ASSERT_EQ(cap.Records().size(), 3u);
    for (const auto& record : cap.Records()) {
        EXPECT_EQ(record.level, 1);
        EXPECT_EQ(record.text, "Error: render target stack underflow.");
    }
}

TEST_F(RenderTargetStackTest, ClearClearsTheTopEntry)
{
    RenderTarget* target = Target(8, 8);
    auto* depth = new DepthStencil();
    ASSERT_TRUE(depth->Create(8, 8, Gpu::FORMAT_D24_UNORM_S8_UINT, 1));
    ASSERT_TRUE(m_device->PushRenderTargets(&target, 1, depth, false));
    const float colour[4] = {0, 1, 0, 1};
    ASSERT_TRUE(m_device->GetRenderTargetStack().Clear(colour, 0.25f));
    ASSERT_TRUE(m_device->PopRenderTargets());
    const auto pixels = ReadSubresource(target->GetTexture()->GetTexture2D(), 0);
    EXPECT_EQ(PixelAt(pixels, 8, 3, 3)[1], 255);
    const auto depthBytes = ReadSubresource(depth->GetTexture()->GetTexture2D(), 0);
    uint32_t word = 0;
    std::memcpy(&word, depthBytes.data(), 4);
    EXPECT_NEAR((word & 0xFFFFFF) / 16777215.0, 0.25, 1e-4);
    depth->Release();
}

} // namespace Orvane::Test
