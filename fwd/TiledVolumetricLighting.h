#pragma once
// The record that a tiled volumetric lighting node attaches to a render layer: the deferred
// renderer opens it for the layer, hands it every light it lights (unshadowed ones, and
// shadowed spot and point lights with their shadow maps) and closes it. A light the node
// does not accept is ignored. The volumetric accumulation itself arrives with the
// volumetric lighting node; until then an open record only counts what it accepted.
#include "Core/System/DynamicArray.h"

#include <cstdint>

namespace Orvane::D3D11 {
class RenderTarget;
class Texture;
class TextureArray;
} // namespace Orvane::D3D11

namespace Orvane::Scenegraph {
class LightNode;
}

namespace Orvane::Fwd {

class RenderContext;
class RenderLayer;
struct DeferredLightEntry;

class TiledVolumetricLighting {
public:
    TiledVolumetricLighting();
    ~TiledVolumetricLighting();

    TiledVolumetricLighting(const TiledVolumetricLighting&) = delete;
    TiledVolumetricLighting& operator=(const TiledVolumetricLighting&) = delete;

    // Opens the record for the layer: the accepted-light count starts at 0.
    void BeginAccumulation(RenderContext& context, RenderLayer* layer);
    // One light of the layer; the entry's light node decides whether the node takes it.
    void AccumulateLight(RenderContext& context, const DeferredLightEntry& entry);
    void AccumulateSpotLightShadowed(RenderContext& context, const DeferredLightEntry& entry,
                                     D3D11::Texture* shadowDepth, D3D11::RenderTarget* varianceMap);
    void AccumulatePointLightShadowed(RenderContext& context, const DeferredLightEntry& entry,
                                      D3D11::TextureArray* depthArray, D3D11::TextureArray* varianceArray);
    // Closes the record for the layer.
    void EndAccumulation(RenderContext& context, RenderLayer* layer);

    // Whether the node takes the light: never when it is in the excluded list; always when
    // the affected list is empty; else only when it is in that list.
    bool AcceptsLight(const Scenegraph::LightNode* light) const;

    // The node's lists of light nodes (not owned).
    Core::DynamicArray<const Scenegraph::LightNode*> m_affectedLights;
    Core::DynamicArray<const Scenegraph::LightNode*> m_excludedLights;

    RenderLayer* m_layer = nullptr;   // the open layer, null outside Begin/End
    uint32_t m_acceptedLights = 0;    // lights accepted since Begin

private:
    void Accept(const DeferredLightEntry& entry);
};

} // namespace Orvane::Fwd
