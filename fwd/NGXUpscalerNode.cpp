#include "fwd/NGXUpscalerNode.h"

#include "Core/Math/Vector.h"
#include "Core/Math/Colour.h"
#include "d3d11/DrawTexturedQuad.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/Texture.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Resource.h"

namespace Orvane::Fwd {

NGXUpscalerNode::NGXUpscalerNode() = default;

NGXUpscalerNode::~NGXUpscalerNode() = default;

bool NGXUpscalerNode::RunUpscale(D3D11::Texture* /*target*/, D3D11::Texture* /*source*/, float /*scale*/,
                                 int32_t /*qualityMode*/)
{
    return false;
}

bool NGXUpscalerNode::AcquireUpscalingService() { return false; }

bool NGXUpscalerNode::FilteredCopy(D3D11::Texture* target, D3D11::Texture* source)
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetD3D11Instance();
    if (!device || !target || !source || !target->GetTexture2D() || !source->GetShaderView())
        return false;
    D3D11::RenderTargetCache* cache = device->GetRenderTargetCache();
    Gpu::Context* context = device->GetDeviceContext();
    if (!cache || !context)
        return false;
    const Gpu::Texture2DDesc& desc = target->GetDesc();
    D3D11::RenderTarget* temporary = cache->LockRenderTarget(static_cast<int32_t>(desc.Width),
                                                             static_cast<int32_t>(desc.Height), desc.Format, 1);
    if (!temporary || !temporary->GetTexture()) {
        if (temporary)
            cache->UnlockRenderTarget(temporary);
        return false;
    }
    // The device's quad when it has one, else one made for this copy.
    D3D11::DrawTexturedQuad* quad = device->GetQuad();
    D3D11::DrawTexturedQuad* own = nullptr;
    if (!quad) {
        own = new D3D11::DrawTexturedQuad();
        own->Create();
        quad = own;
    }
    bool drawn = device->PushRenderTargets(&temporary, 1, nullptr, false);
    if (drawn) {
        device->SetViewport(0.0f, static_cast<float>(desc.Width), static_cast<float>(desc.Height));
        quad->RenderQuad(source, Core::Vector2(1.0f, 1.0f), Core::Vector2(0.0f, 0.0f), true,
                         Core::Colour(0.0f, 0.0f, 0.0f, 0.0f), false, false, false);
        device->PopRenderTargets();
        context->CopyResource(target->GetTexture2D(), temporary->GetTexture()->GetTexture2D());
    }
    if (own) {
        // The context lets go of the quad's input layout before the quad goes.
        context->IASetInputLayout(nullptr);
        own->Release();
    }
    cache->UnlockRenderTarget(temporary);
    return drawn;
}

} // namespace Orvane::Fwd
