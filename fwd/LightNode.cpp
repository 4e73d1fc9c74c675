#include "fwd/LightNode.h"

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
    return out.GetCount();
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
