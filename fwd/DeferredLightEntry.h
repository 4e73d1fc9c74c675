#pragma once
// The deferred renderer's per-frame copy of one light record: the record, the render layer
// it is bound to, and 20 slots for the GPU resources the shadow stages borrow for the light
// from the render-target cache for this frame. The entry owns nothing but the shader views
// put into it: the slots are given back to the cache, the textures and nodes the record
// points to belong elsewhere.
#include "scenegraph/LightRecord.h"

#include <cstdint>

namespace Orvane::Gpu {
class ShaderResourceView;
}
namespace Orvane::D3D11 {
class DepthStencil;
class IndexBuffer;
class RawBuffer;
class RenderTarget;
class RenderTargetCache;
class StructuredBuffer;
class Texture;
class TextureArray;
class VolumeTexture;
}

namespace Orvane::Fwd {

class RenderLayer;

struct DeferredLightEntry {
    static constexpr uint32_t kResourceSlots = 20;

    // The slots the shadow-map stage fills, in slot order.
    enum ShadowSlot : uint32_t {
        kShadowDepthMapSlot = 0,       // D32 depth-stencil, spot lights
        kShadowNormalMapSlot,          // R16G16 target drawn with a 1-sample depth map
        kOpacityShadowMapSlot,         // R8G8B8A8 target of the translucent casters
        kPointShadowDepthArraySlot,    // six-face depth array
        kMinMaxDepthMapSlot,           // R32G32 min/max per 16 x 16 texels
        kVarianceShadowMapSlot,        // RGBA32F exponential variance map with mips
        kVariancePointShadowMapSlot,   // six-face exponential variance array
        kShadowViewDepthMapSlot,       // R32G32 companion of the variance map
        kGpuLightBufferSlot,           // multi-point / mesh-area generated lights
        kGpuLightCountSlot,            // their count
        kImperfectShadowAtlasSlot,     // multi-point atlas
        kImperfectShadowAtlasViewSlot, // its shader view (not a cache resource)
        kSharpShadowTriangleSlot,      // captured triangles
        kSharpShadowTexelSlot,         // per-texel words, spot
        kSharpShadowTexelArraySlot,    // per-texel words, six faces
    };

    // What a slot holds, which picks the cache list it goes back to.
    enum ResourceKind : uint8_t {
        kNoResource,
        kRenderTargetResource,
        kDepthStencilResource,
        kTextureResource,
        kVolumeTextureResource,
        kTextureArrayResource, // texture and depth-stencil arrays
        kStructuredBufferResource,
        kRawBufferResource,
        kIndexBufferResource,
        kShaderViewResource, // a view the entry holds one reference of; released, not cached
    };

    // The record's defaults, no layer, every slot empty.
    DeferredLightEntry() = default;
    // The list entry's record and layer over the defaults, every slot empty.
    void Assign(const Scenegraph::LightRecord& record, RenderLayer* layer);

    // Puts a borrowed resource into a slot (slot below kResourceSlots, which must be empty).
    void SetResource(uint32_t slot, D3D11::RenderTarget* resource);
    void SetResource(uint32_t slot, D3D11::DepthStencil* resource);
    void SetResource(uint32_t slot, D3D11::Texture* resource);
    void SetResource(uint32_t slot, D3D11::VolumeTexture* resource);
    void SetResource(uint32_t slot, D3D11::TextureArray* resource);
    void SetResource(uint32_t slot, D3D11::StructuredBuffer* resource);
    void SetResource(uint32_t slot, D3D11::RawBuffer* resource);
    void SetResource(uint32_t slot, D3D11::IndexBuffer* resource);
    // Takes over one reference of the view.
    void SetResource(uint32_t slot, Gpu::ShaderResourceView* view);
    void* GetResource(uint32_t slot) const { return slot < kResourceSlots ? m_resources[slot] : nullptr; }

    // Gives every filled slot back to the cache list of its kind and empties it; answers
    // how many were given back. With no cache the slots are only emptied. Views are
    // released either way.
    uint32_t ReleaseResources(D3D11::RenderTargetCache* cache);

    Scenegraph::LightRecord m_light;
    RenderLayer* m_lightLayer = nullptr; // the bound render layer; null: every layer
    void* m_resources[kResourceSlots] = {};
    ResourceKind m_resourceKinds[kResourceSlots] = {};

private:
    void Put(uint32_t slot, void* resource, ResourceKind kind);
};

} // namespace Orvane::Fwd
