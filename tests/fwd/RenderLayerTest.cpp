#include "FwdGpuTest.h"

#include "d3d11/DepthStencil.h"
#include "d3d11/RenderTargetCache.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderLayer.h"
#include "fwd/RenderManager.h"

#include <gtest/gtest.h>

using namespace Orvane;

class RenderLayerTest : public Test::FwdGpuTest {};

// A layer without a depth-stencil of its own reads the depth of the frame's first used
// layer.
TEST_F(RenderLayerTest, DepthTextureFallsBackToTheFirstUsedLayer)
{
    Fwd::RenderContext context;
    Fwd::RenderLayer own;
    Fwd::RenderLayer without;
    EXPECT_EQ(Fwd::RenderLayer::GetDepthTexture(&without, context), nullptr);
    EXPECT_EQ(Fwd::RenderLayer::GetDepthTexture(nullptr, context), nullptr);

    own.m_depthStencil = Cache()->LockDepthStencil(64, 64, 45, 1);
    ASSERT_NE(own.m_depthStencil, nullptr);
    ASSERT_NE(own.m_depthStencil->GetTexture(), nullptr);
    EXPECT_EQ(Fwd::RenderLayer::GetDepthTexture(&own, context), own.m_depthStencil->GetTexture());

    auto* manager = new Fwd::RenderManager();
    context.m_renderManager = manager;
    EXPECT_EQ(Fwd::RenderLayer::GetDepthTexture(&without, context), nullptr);
    manager->AddUsedRenderLayer(&own);
    manager->AddUsedRenderLayer(&without);
    EXPECT_EQ(Fwd::RenderLayer::GetDepthTexture(&without, context), own.m_depthStencil->GetTexture());
    Cache()->UnlockDepthStencil(own.m_depthStencil);
    own.m_depthStencil = nullptr;
    manager->Release();
}

// The depth-stencil a pass binds: the output-size one, else the layer's own, else the
// frame's first used layer's.
TEST_F(RenderLayerTest, DepthStencilPrefersTheCompositeOne)
{
    Fwd::RenderContext context;
    auto* manager = new Fwd::RenderManager();
    context.m_renderManager = manager;
    Fwd::RenderLayer first;
    Fwd::RenderLayer layer;
    D3D11::DepthStencil* a = Cache()->LockDepthStencil(64, 64, 45, 1);
    D3D11::DepthStencil* b = Cache()->LockDepthStencil(32, 32, 45, 1);
    D3D11::DepthStencil* c = Cache()->LockDepthStencil(16, 16, 45, 1);
    EXPECT_EQ(layer.GetDepthStencil(context), nullptr);
    first.m_depthStencil = a;
    manager->AddUsedRenderLayer(&first);
    EXPECT_EQ(layer.GetDepthStencil(context), a);
    EXPECT_EQ(layer.GetOwnDepthTexture(), nullptr);
    layer.m_depthStencil = b;
    EXPECT_EQ(layer.GetDepthStencil(context), b);
    EXPECT_EQ(layer.GetOwnDepthTexture(), b->GetTexture());
    layer.m_compositeDepthStencil = c;
    EXPECT_EQ(layer.GetDepthStencil(context), c);
    manager->BeginFrame();
    manager->Release();
    first.m_depthStencil = layer.m_depthStencil = layer.m_compositeDepthStencil = nullptr;
    Cache()->UnlockDepthStencil(a);
    Cache()->UnlockDepthStencil(b);
    Cache()->UnlockDepthStencil(c);
}
