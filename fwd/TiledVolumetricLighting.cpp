#include "fwd/TiledVolumetricLighting.h"

#include "fwd/DeferredLightEntry.h"

namespace Orvane::Fwd {

namespace {

bool ListHoldsLight(const Core::DynamicArray<const Scenegraph::LightNode*>& lights, const Scenegraph::LightNode* light)
{
    for (uint32_t i = 0; i < lights.GetCount(); ++i)
        if (*lights.At(i) == light)
            return true;
    return false;
}

} // namespace

TiledVolumetricLighting::TiledVolumetricLighting() = default;

TiledVolumetricLighting::~TiledVolumetricLighting() = default;

bool TiledVolumetricLighting::AcceptsLight(const Scenegraph::LightNode* light) const
{
    if (ListHoldsLight(m_excludedLights, light))
        return false;
    return m_affectedLights.GetCount() == 0 || ListHoldsLight(m_affectedLights, light);
}

void TiledVolumetricLighting::BeginAccumulation(RenderContext&, RenderLayer* layer)
{
    m_layer = layer;
    m_acceptedLights = 0;
}

void TiledVolumetricLighting::Accept(const DeferredLightEntry& entry)
{
    // Outside Begin/End there is nowhere to accumulate into.
    if (m_layer && AcceptsLight(entry.m_light.m_node))
        ++m_acceptedLights;
}

void TiledVolumetricLighting::AccumulateLight(RenderContext&, const DeferredLightEntry& entry)
{
    Accept(entry);
}

void TiledVolumetricLighting::AccumulateSpotLightShadowed(RenderContext&, const DeferredLightEntry& entry,
                                                          D3D11::Texture*, D3D11::RenderTarget*)
{
    Accept(entry);
}

void TiledVolumetricLighting::AccumulatePointLightShadowed(RenderContext&, const DeferredLightEntry& entry,
                                                           D3D11::TextureArray*, D3D11::TextureArray*)
{
    Accept(entry);
}

void TiledVolumetricLighting::EndAccumulation(RenderContext&, RenderLayer*)
{
    m_layer = nullptr;
}

} // namespace Orvane::Fwd
