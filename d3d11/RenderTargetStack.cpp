#include "d3d11/RenderTargetStack.h"

#include "Core/System/Log.h"
#include "d3d11/DepthStencil.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "platform/gpu/Context.h"

namespace Orvane::D3D11 {

namespace {
constexpr const char* kModule = "D3D11\\RenderTargetStack";

Gpu::Context* ImmediateContext()
{
    RenderDevice* device = RenderDevice::GetD3D11Instance();
    return device ? device->GetDeviceContext() : nullptr;
}
} // namespace

void RenderTargetStack::Underflow()
{
    ORV_LOG(1, kModule) << "Error: render target stack underflow.";
}

bool RenderTargetStack::Push(RenderTarget* const* targets, uint32_t count, DepthStencil* depthStencil,
                             bool readOnlyDepth)
{
    RenderTargetStackEntry entry;
    entry.count = count < 8 ? count : 8;
    for (uint32_t i = 0; i < entry.count; ++i)
        entry.renderTargets[i] = targets[i];
    entry.depthStencil = depthStencil;
    entry.readOnlyDepth = readOnlyDepth;
    // An entry with neither a first target nor a depth-stencil keeps an empty viewport;
    // its caller sets one with SetViewport.
    if (entry.count > 0 && entry.renderTargets[0]) {
        entry.viewport.Width = static_cast<float>(entry.renderTargets[0]->GetWidth());
        entry.viewport.Height = static_cast<float>(entry.renderTargets[0]->GetHeight());
    } else if (depthStencil) {
        entry.viewport.Width = static_cast<float>(depthStencil->GetWidth());
        entry.viewport.Height = static_cast<float>(depthStencil->GetHeight());
    }
    if (m_depth < m_entries.GetCount())
        *m_entries.At(m_depth) = entry;
    else
        m_entries.PushBack(entry);
    ++m_depth;
    Apply();
    return true;
}

bool RenderTargetStack::Pop()
{
    if (m_depth == 0) {
        Underflow();
        return false;
    }
    --m_depth;
    Apply();
    return true;
}

bool RenderTargetStack::Apply()
{
    RenderDevice* device = RenderDevice::GetD3D11Instance();
    if (!device)
        return true;
    const RenderTargetStackEntry* top = Top();
    if (!top) {
        device->SetRenderTargets(nullptr, 0, nullptr, false);
        return true;
    }
    device->SetRenderTargets(top->renderTargets, top->count, top->depthStencil, top->readOnlyDepth);
    if (Gpu::Context* context = device->GetDeviceContext()) {
        context->RSSetViewports(1, &top->viewport);
        Gpu::Rect scissor;
        scissor.right = static_cast<int32_t>(top->viewport.Width);
        scissor.bottom = static_cast<int32_t>(top->viewport.Height);
        context->RSSetScissorRects(1, &scissor);
    }
    return true;
}

bool RenderTargetStack::Clear(const float colour[4], float depth)
{
    const RenderTargetStackEntry* top = Top();
    if (!top) {
        Underflow();
        return false;
    }
    Gpu::Context* context = ImmediateContext();
    if (!context)
        return true;
    for (uint32_t i = 0; i < top->count; ++i)
        if (top->renderTargets[i] && top->renderTargets[i]->GetView())
            context->ClearRenderTargetView(top->renderTargets[i]->GetView(), colour);
    if (top->depthStencil && top->depthStencil->GetView())
        context->ClearDepthStencilView(top->depthStencil->GetView(), Gpu::CLEAR_DEPTH | Gpu::CLEAR_STENCIL, depth, 0);
    return true;
}

void RenderTargetStack::SetViewport(const Gpu::Viewport& viewport)
{
    RenderTargetStackEntry* top = Top();
    if (!top)
        return;
    top->viewport = viewport;
    if (Gpu::Context* context = ImmediateContext())
        context->RSSetViewports(1, &viewport);
}

Gpu::Viewport RenderTargetStack::GetViewport()
{
    const RenderTargetStackEntry* top = Top();
    if (!top) {
        Underflow();
        Gpu::Viewport empty;
        empty.MaxDepth = 0.0f;
        return empty;
    }
    return top->viewport;
}

RenderTarget* RenderTargetStack::GetRenderTarget(uint32_t slot)
{
    const RenderTargetStackEntry* top = Top();
    if (!top) {
        Underflow();
        return nullptr;
    }
    return slot < top->count ? top->renderTargets[slot] : nullptr;
}

} // namespace Orvane::D3D11
