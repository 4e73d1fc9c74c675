#include "fwd/RaytracerDenoiser.h"

#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTargetCache.h"

namespace Orvane::Fwd {

namespace {

void ReturnDenoiserTarget(D3D11::RenderTarget*& target)
{
    if (!target)
        return;
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetD3D11Instance();
    if (device && device->GetRenderTargetCache())
        device->GetRenderTargetCache()->UnlockRenderTarget(target);
    target = nullptr;
}

} // namespace

RaytracerDenoiser::RaytracerDenoiser() = default;

RaytracerDenoiser::~RaytracerDenoiser()
{
    ReleaseHistory();
    ReleaseTargets();
}

void RaytracerDenoiser::ReleaseHistory()
{
    for (HistorySlot& slot : m_history) {
        ReturnDenoiserTarget(slot.m_target);
        slot.m_count = 0;
    }
}

void RaytracerDenoiser::ReleaseTargets()
{
    for (D3D11::RenderTarget*& target : m_workTargets)
        ReturnDenoiserTarget(target);
}

} // namespace Orvane::Fwd

namespace Orvane::Fwd {

void RaytracerDenoiser::Denoise(RenderContext&, D3D11::StructuredBuffer*, RenderLayer&, uint32_t, uint32_t) {}

} // namespace Orvane::Fwd
