#include "fwd/LightNode.h"

#include "Core/Renderer/NodeInput.h"

namespace Orvane::Fwd {

LightNode::LightNode() = default;

LightNode::~LightNode() = default;

uint32_t LightNode::GetInputs(Scenegraph::InputList& out)
{
    out.Add(&m_projectionImage);
    return Scenegraph::LightNode::GetInputs(out);
}

uint32_t LightNode::GetEnvelopes(Scenegraph::EnvelopeList& out)
{
    Scenegraph::LightNode::GetEnvelopes(out);
    out.Add(&m_brightness);
    out.Add(&m_shadowSoftness);
    out.Add(&m_lightZBias);
    return out.GetCount();
}

D3D11::StructuredBuffer* LightNode::GenerateMeshLights(RenderContext&, DeferredLightEntry&)
{
    return nullptr;
}

PointCacheNode* LightNode::GetPointCacheNode(RenderContext&)
{
    return m_pointCache;
}

bool LightNode::AffectsNode(const Core::NodeInput& affectedLights, const Core::NodeInput& excludedLights) const
{
    const auto holds = [this](const Core::NodeInput& input) {
        for (uint32_t i = 0; i < input.GetConnectionCount(); ++i)
            if (input.GetNode(i) == this)
                return true;
        return false;
    };
    if (holds(excludedLights))
        return false;
    return affectedLights.GetConnectionCount() == 0 || holds(affectedLights);
}

Core::BaseTexture* LightNode::GetProjectionTexture(RenderContext& context)
{
    NodeInput::RefreshConnectedImageOutputs(m_projectionImage);
    Core::BaseTexture* texture = nullptr;
    const uint32_t count = m_projectionImage.GetConnectionCount();
    for (uint32_t i = 0; i < count; ++i)
        if (Core::BaseTexture* connected = NodeInput::EvaluateTexture(m_projectionImage, i, context))
            texture = connected;
    return texture ? texture : m_projectionTextureResource;
}

} // namespace Orvane::Fwd
