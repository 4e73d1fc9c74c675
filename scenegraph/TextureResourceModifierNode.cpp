#include "scenegraph/TextureResourceModifierNode.h"

namespace Orvane::Scenegraph {

TextureResourceModifierNode::TextureResourceModifierNode() = default;

TextureResourceModifierNode::~TextureResourceModifierNode() = default;

uint64_t TextureResourceModifierNode::GetTypeId() const { return kTypeId; }

uint32_t TextureResourceModifierNode::GetEnvelopes(EnvelopeList& out)
{
    out.Add(&m_blend);
    out.Add(&m_brightness);
    out.Add(&m_contrast);
    return out.GetCount();
}

uint32_t TextureResourceModifierNode::GetAnimatedObjects(AnimatedObjectList& out)
{
    out.Add(&m_texture);
    return out.GetCount();
}

void TextureResourceModifierNode::ApplyToResource(ExposedResource* resource, RenderContext& context)
{
    if (!resource || resource->GetType() != ExposedResource::kTypeTexture)
        return;
    UpdateAnimatedObjects(context);
    if (Core::BaseTexture* texture = m_texture.GetCurrentTexture())
        static_cast<ExposedTexture*>(resource)->SetCurrentTexture(texture);
}

} // namespace Orvane::Scenegraph
