#include "resource/TextureBlenderNode.h"

#include "scenegraph/ExposedTexture.h"
#include "scenegraph/RenderContext.h"
#include "scenegraph/TextureResourceModifierNode.h"

namespace Orvane::OrvaneResource {

TextureBlenderNode::TextureBlenderNode() { m_texturesInput.AddAcceptedType(Scenegraph::TextureResourceModifierNode::kPrime); }

TextureBlenderNode::~TextureBlenderNode() = default;

uint64_t TextureBlenderNode::GetTypeId() const { return kTypeId; }

void TextureBlenderNode::ResetTransforms(Scenegraph::BaseNode* parent) { BaseNode::ResetTransforms(parent); }

uint32_t TextureBlenderNode::GetInputs(Scenegraph::InputList& out)
{
    out.Add(&m_texturesInput);
    out.Add(&m_projectionCameraInput);
    return BaseNode::GetInputs(out);
}

uint32_t TextureBlenderNode::GetEnvelopes(Scenegraph::EnvelopeList& out)
{
    out.Add(&m_brightness);
    out.Add(&m_contrast);
    return out.GetCount();
}

void TextureBlenderNode::UpdateChildren(Scenegraph::BaseNode* parent, Scenegraph::RenderContext* context,
                                        Scenegraph::BaseRenderManager* renderManager)
{
    if (!context) {
        BaseNode::UpdateChildren(parent, context, renderManager);
        return;
    }
    Core::BaseTexture* const saved = context->m_projectedLightmap;
    if (IsActiveIn(*context)) {
        if (m_applyMode == kApplyDiffuseLightmap)
            context->m_projectedLightmap = m_blendedTexture;
        else if (m_applyMode == kApplyDiffuseProjectedLightmap)
            context->m_projectedLightmap = nullptr;
    }
    BaseNode::UpdateChildren(parent, context, renderManager);
    context->m_projectedLightmap = saved;
}

bool TextureBlenderNode::IsActiveIn(const Scenegraph::RenderContext& context) const
{
    return IsActiveAtTime(context.m_globalTime) && (m_flags & kFlagActive) && m_enabled;
}

void TextureBlenderNode::Submit(Scenegraph::RenderContext& context, Scenegraph::BaseRenderManager&)
{
    if (!IsActiveIn(context))
        return;

    Core::BaseTexture* textureA = nullptr;
    Core::BaseTexture* textureB = nullptr;
    float blendAmount = 0.0f;
    float brightnessA = 1.0f;
    float brightnessB = 1.0f;

    for (uint32_t i = 0; i < m_texturesInput.GetConnectionCount(); ++i) {
        Core::BaseNode* connected = m_texturesInput.GetNode(i);
        if (!connected || !connected->IsKindOf(Scenegraph::TextureResourceModifierNode::kTypeId))
            continue;
        auto* node = static_cast<Scenegraph::TextureResourceModifierNode*>(static_cast<Scenegraph::BaseNode*>(connected));
        if (!node->GetTexture() || !node->IsActiveAtTime(context.m_globalTime) ||
            !(node->m_flags & Core::BaseNode::kFlagActive) || !node->m_enabled)
            continue;
        const float blend = node->GetBlendEnvelope().GetValue();
        if (!(blend > kMinimumBlend))
            continue;
        textureA = textureB;
        brightnessA = brightnessB;
        textureB = node->GetTexture();
        brightnessB = node->GetBrightnessEnvelope().GetValue();
        blendAmount = blend;
    }

    if (!textureA) {
        // At most one was taken: it becomes A on its own.
        textureA = textureB;
        textureB = nullptr;
        brightnessA = brightnessB;
        blendAmount = 1.0f;
    }

    BlendTextures(context, textureA, textureB, blendAmount, brightnessA, brightnessB);
}

void TextureBlenderNode::ApplyToResource(Scenegraph::ExposedResource* resource, Scenegraph::RenderContext& context)
{
    if (!resource || resource->GetType() != Scenegraph::ExposedResource::kTypeTexture)
        return;
    UpdateAnimatedObjects(context);
    if (m_blendedTexture)
        static_cast<Scenegraph::ExposedTexture*>(resource)->SetCurrentTexture(m_blendedTexture);
}

} // namespace Orvane::OrvaneResource
