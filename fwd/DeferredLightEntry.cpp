#include "fwd/DeferredLightEntry.h"

#include "Core/System/Log.h"
#include "d3d11/RenderTargetCache.h"
#include "platform/gpu/View.h"

namespace Orvane::Fwd {

void DeferredLightEntry::Assign(const Scenegraph::LightRecord& record, RenderLayer* layer)
{
    m_light.Init();
    m_light = record;
    m_lightLayer = layer;
    for (uint32_t i = 0; i < kResourceSlots; ++i) {
        m_resources[i] = nullptr;
        m_resourceKinds[i] = kNoResource;
    }
}

void DeferredLightEntry::Put(uint32_t slot, void* resource, ResourceKind kind)
{
    ORV_ASSERT("DeferredRenderer", slot < kResourceSlots);
    if (slot >= kResourceSlots)
        return;
    ORV_ASSERT("DeferredRenderer", m_resources[slot] == nullptr);
    m_resources[slot] = resource;
    m_resourceKinds[slot] = resource ? kind : kNoResource;
}

void DeferredLightEntry::SetResource(uint32_t slot, D3D11::RenderTarget* r) { Put(slot, r, kRenderTargetResource); }
void DeferredLightEntry::SetResource(uint32_t slot, D3D11::DepthStencil* r) { Put(slot, r, kDepthStencilResource); }
void DeferredLightEntry::SetResource(uint32_t slot, D3D11::Texture* r) { Put(slot, r, kTextureResource); }
void DeferredLightEntry::SetResource(uint32_t slot, D3D11::VolumeTexture* r) { Put(slot, r, kVolumeTextureResource); }
void DeferredLightEntry::SetResource(uint32_t slot, D3D11::TextureArray* r) { Put(slot, r, kTextureArrayResource); }
void DeferredLightEntry::SetResource(uint32_t slot, D3D11::StructuredBuffer* r)
{
    Put(slot, r, kStructuredBufferResource);
}
void DeferredLightEntry::SetResource(uint32_t slot, D3D11::RawBuffer* r) { Put(slot, r, kRawBufferResource); }
void DeferredLightEntry::SetResource(uint32_t slot, D3D11::IndexBuffer* r) { Put(slot, r, kIndexBufferResource); }
void DeferredLightEntry::SetResource(uint32_t slot, Gpu::ShaderResourceView* view)
{
    Put(slot, view, kShaderViewResource);
}

uint32_t DeferredLightEntry::ReleaseResources(D3D11::RenderTargetCache* cache)
{
    uint32_t released = 0;
    for (uint32_t i = 0; i < kResourceSlots; ++i) {
        void* r = m_resources[i];
        if (!r)
            continue;
        if (m_resourceKinds[i] == kShaderViewResource)
            static_cast<Gpu::ShaderResourceView*>(r)->Release();
        else if (cache) {
            switch (m_resourceKinds[i]) {
            case kRenderTargetResource: cache->UnlockRenderTarget(static_cast<D3D11::RenderTarget*>(r)); break;
            case kDepthStencilResource: cache->UnlockDepthStencil(static_cast<D3D11::DepthStencil*>(r)); break;
            case kTextureResource: cache->UnlockTexture(static_cast<D3D11::Texture*>(r)); break;
            case kVolumeTextureResource: cache->UnlockVolumeTexture(static_cast<D3D11::VolumeTexture*>(r)); break;
            case kTextureArrayResource: cache->UnlockTextureArray(static_cast<D3D11::TextureArray*>(r)); break;
            case kStructuredBufferResource:
                cache->UnlockStructuredBuffer(static_cast<D3D11::StructuredBuffer*>(r));
                break;
            case kRawBufferResource: cache->UnlockRawBuffer(static_cast<D3D11::RawBuffer*>(r)); break;
            case kIndexBufferResource: cache->UnlockIndexBuffer(static_cast<D3D11::IndexBuffer*>(r)); break;
            case kShaderViewResource:
            case kNoResource: break;
            }
        }
        m_resources[i] = nullptr;
        m_resourceKinds[i] = kNoResource;
        ++released;
    }
    return released;
}

} // namespace Orvane::Fwd
