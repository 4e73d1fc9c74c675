#pragma once
// Small pieces that the compute-driven nodes (point cache, point-based lighting, probe
// lighting, sky light, environment maps) share: dispatching a technique by name, giving
// borrowed resources back to the device's render-target cache, timing a stretch of GPU work,
// pushing a full-size target, a float view over a whole texture array, and the quad
// geometry that all nodes of one kind draw their full-target passes with.

#include "d3d11/DrawIndirectArgumentBuffer.h"
#include "d3d11/GpuTimerProfiler.h"
#include "d3d11/RawBuffer.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderTechnique.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "d3d11/TextureArray.h"
#include "d3d11/VolumeTexture.h"
#include "fwd/BaseGeometry.h"
#include "fwd/BaseShader.h"
#include "fwd/RenderContext.h"
#include "fwd/StandardGeometry.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/Format.h"
#include "platform/gpu/PipelineTypes.h"
#include "platform/gpu/View.h"

#include <cstdint>

namespace Orvane::Fwd::ComputePass {

// The render device's cache of borrowed buffers and textures, or null without a device.
inline D3D11::RenderTargetCache* Cache()
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetD3D11Instance();
    return device ? device->GetRenderTargetCache() : nullptr;
}

inline void Unlock(D3D11::RenderTargetCache& cache, D3D11::StructuredBuffer* buffer) { cache.UnlockStructuredBuffer(buffer); }
inline void Unlock(D3D11::RenderTargetCache& cache, D3D11::Texture* texture) { cache.UnlockTexture(texture); }
inline void Unlock(D3D11::RenderTargetCache& cache, D3D11::RawBuffer* buffer) { cache.UnlockRawBuffer(buffer); }
inline void Unlock(D3D11::RenderTargetCache& cache, D3D11::VolumeTexture* volume) { cache.UnlockVolumeTexture(volume); }

// Gives a borrowed resource back to the cache and nulls the holder.
template <typename T>
void GiveBack(T*& resource)
{
    if (!resource)
        return;
    if (D3D11::RenderTargetCache* cache = Cache())
        Unlock(*cache, resource);
    resource = nullptr;
}

// Selects the technique and dispatches it directly; false when the effect lacks it.
inline bool Dispatch(BaseShader& effect, RenderContext& context, const char* technique, uint32_t x, uint32_t y,
                     uint32_t z)
{
    D3D11::ShaderTechnique* t = effect.GetTechniqueByName(technique);
    if (!t || !effect.SelectTechnique(t))
        return false;
    effect.DispatchCompute(context, x, y, z);
    return true;
}

// The same with the group counts taken from an argument buffer on the GPU.
inline bool DispatchIndirect(BaseShader& effect, RenderContext& context, const char* technique,
                             D3D11::DrawIndirectArgumentBuffer* arguments)
{
    D3D11::ShaderTechnique* t = effect.GetTechniqueByName(technique);
    if (!t || !arguments || !effect.SelectTechnique(t))
        return false;
    effect.DispatchComputeIndirect(context, *arguments);
    return true;
}

// Times the GPU work of its lifetime under a name when a GPU timer exists.
class TimerScope {
public:
    explicit TimerScope(const char* name)
    {
        if ((m_timer = D3D11::GPUTimer::GetInstance()))
            m_timer->Begin(name, nullptr);
    }
    ~TimerScope()
    {
        if (m_timer)
            m_timer->End();
    }
    TimerScope(const TimerScope&) = delete;
    TimerScope& operator=(const TimerScope&) = delete;

private:
    D3D11::GPUTimer* m_timer = nullptr;
};

// A quad shared by the nodes of one kind: the first holder makes it, each further one
// takes a reference, and the last release deletes it and lets the next holder make a new one.
// Pushes a target on the device's render-target stack and makes the viewport cover it;
// false without a device or target, or when the push fails.
inline bool PushTarget(D3D11::RenderTarget* target)
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetD3D11Instance();
    D3D11::RenderTarget* targets[1] = {target};
    if (!device || !target || !device->PushRenderTargets(targets, 1, nullptr, false))
        return false;
    Gpu::Viewport viewport{};
    viewport.Width = static_cast<float>(target->GetWidth());
    viewport.Height = static_cast<float>(target->GetHeight());
    viewport.MaxDepth = 1.0f;
    device->GetRenderTargetStack().SetViewport(viewport);
    return true;
}

inline void PopTarget()
{
    if (D3D11::RenderDevice* device = D3D11::RenderDevice::GetD3D11Instance())
        device->PopRenderTargets();
}

// A new R32_FLOAT shader view over every slice and mip of a 32-bit typeless array (the
// imperfect shadow-map atlases, written through their R32_UINT views); null on failure.
inline Gpu::ShaderResourceView* CreateFloatArrayView(D3D11::TextureArray& atlas)
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetD3D11Instance();
    if (!device || !device->GetDevice() || !atlas.GetTexture2D())
        return nullptr;
    Gpu::ShaderResourceViewDesc desc;
    desc.Format = Gpu::FORMAT_R32_FLOAT;
    desc.ViewDimension = Gpu::SRV_DIMENSION_TEXTURE2DARRAY;
    desc.Texture2DArray.MostDetailedMip = 0;
    desc.Texture2DArray.MipLevels = Gpu::ALL_REMAINING;
    desc.Texture2DArray.FirstArraySlice = 0;
    desc.Texture2DArray.ArraySize = atlas.GetDesc().ArraySize;
    Gpu::ShaderResourceView* view = nullptr;
    if (Gpu::Failed(device->GetDevice()->CreateShaderResourceView(atlas.GetTexture2D(), &desc, &view)))
        return nullptr;
    return view;
}

class SharedQuad {
public:
    BaseGeometry* Acquire()
    {
        if (m_quad) {
            m_quad->AddRef();
            return m_quad;
        }
        m_quad = CreateQuadGeometry(false, false, false);
        return m_quad;
    }

    // Gives the holder's reference back and nulls the holder.
    void Release(BaseGeometry*& quad)
    {
        if (!quad)
            return;
        if (quad == m_quad && quad->GetRefCount() == 1)
            m_quad = nullptr;
        quad->Release();
        quad = nullptr;
    }

private:
    BaseGeometry* m_quad = nullptr;
};

} // namespace Orvane::Fwd::ComputePass
