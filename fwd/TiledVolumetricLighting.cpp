#include "fwd/TiledVolumetricLighting.h"

namespace Orvane::Fwd {

namespace {

bool ListHoldsLight(const Core::DynamicArray<const LightNode*>& lights, const LightNode* light)
{
    for (uint32_t i = 0; i < lights.GetCount(); ++i)
        if (*lights.At(i) == light)
            return true;
    return false;
}

} // namespace

TiledVolumetricLighting::TiledVolumetricLighting() = default;

TiledVolumetricLighting::~TiledVolumetricLighting() = default;

bool TiledVolumetricLighting::AcceptsLight(const LightNode* light) const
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

void TiledVolumetricLighting::Accept(const LightNode* light)
{
    // Outside Begin/End there is nowhere to accumulate into.
    if (m_layer && AcceptsLight(light))
        ++m_acceptedLights;
}

void TiledVolumetricLighting::AccumulateLight(RenderContext&, const DeferredLightEntry&, const LightNode* light)
{
    Accept(light);
}

void TiledVolumetricLighting::AccumulateSpotLightShadowed(RenderContext&, const DeferredLightEntry&,
                                                          const LightNode* light, D3D11::Texture*,
                                                          D3D11::RenderTarget*)
{
    Accept(light);
}

void TiledVolumetricLighting::AccumulatePointLightShadowed(RenderContext&, const DeferredLightEntry&,
                                                           const LightNode* light, D3D11::TextureArray*,
                                                           D3D11::TextureArray*)
{
    Accept(light);
}

void TiledVolumetricLighting::EndAccumulation(RenderContext&, RenderLayer*)
{
    m_layer = nullptr;
}

} // namespace Orvane::Fwd
