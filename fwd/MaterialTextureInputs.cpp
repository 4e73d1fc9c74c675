#include "fwd/MaterialTextureInputs.h"

#include "Core/Renderer/BaseNode.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/Texture.h"
#include "fwd/BaseGeneratorNode.h"
#include "fwd/ColourRampNode.h"
#include "fwd/FieldNode.h"
#include "fwd/Image2DNode.h"
#include "fwd/ImagePlaneNode.h"
#include "fwd/NodeInput.h"
#include "fwd/RenderToTextureNode.h"
#include "fwd/VideoProcessingBaseNode.h"
#include "resource/ObjectMaterialProperties.h"
#include "scenegraph/RenderContext.h"

namespace Orvane::Fwd {

namespace {

bool Qualifies(const Core::BaseNode* node, const Scenegraph::RenderContext* context)
{
    if (!node || (node->m_flags & Core::BaseNode::kFlagActive) == 0)
        return false;
    return !context || node->IsActiveAt(static_cast<double>(context->m_time) - node->GetStartTime());
}

template <typename T>
T* As(Core::BaseNode* node)
{
    return node->IsKindOf(T::kTypeId) ? static_cast<T*>(static_cast<Scenegraph::BaseNode*>(node)) : nullptr;
}

// The texture a qualifying node supplies; false when its kind supplies none (the candidate
// is then kept).
bool SuppliedTexture(Core::BaseNode* node, Core::BaseTexture*& texture)
{
    if (auto* target = As<RenderToTextureNode>(node)) {
        if (target->m_passThrough)
            return false;
        texture = target->GetOutputTexture();
        return true;
    }
    if (auto* field = As<FieldNode>(node)) {
        texture = field->m_outputTarget ? field->m_outputTarget->GetTexture() : nullptr;
        return true;
    }
    if (auto* plane = As<ImagePlaneNode>(node)) {
        texture = plane->GetTexture();
        return true;
    }
    if (auto* image = As<Image2DNode>(node)) {
        texture = image->GetImageTexture();
        return true;
    }
    if (auto* video = As<VideoProcessingBaseNode>(node)) {
        video->m_outputRequested = 1;
        texture = nullptr;
        if (video->GetOutputTexture()) {
            video->CreateMipMappedOutput();
            texture = video->GetOutputTexture();
        }
        return true;
    }
    if (auto* generator = As<BaseGeneratorNode>(node)) {
        generator->m_outputRequested = 1;
        texture = generator->GetOutputTexture();
        return true;
    }
    if (auto* ramp = As<ColourRampNode>(node)) {
        texture = ramp->GetRampTexture();
        return true;
    }
    return false;
}

} // namespace

void ResolveMaterialTextureInputs(const Scenegraph::RenderContext* context,
                                  OrvaneResource::ObjectMaterialProperties& group)
{
    using Group = OrvaneResource::ObjectMaterialProperties;
    for (uint32_t slot = 0; slot < Group::kTextureInputCount; ++slot) {
        const Scenegraph::NodeInput& input = group.GetTextureInput(static_cast<Group::TextureInput>(slot));
        Core::BaseTexture* candidate = nullptr;
        for (uint32_t c = 0; c < input.GetConnectionCount(); ++c) {
            Core::BaseNode* node = input.GetNode(c);
            if (!Qualifies(node, context))
                continue;
            node = NodeInput::FollowSelectors(node);
            if (!Qualifies(node, context))
                continue;
            Core::BaseTexture* texture = nullptr;
            if (SuppliedTexture(node, texture))
                candidate = texture;
        }
        group.SetTexture(slot, candidate);
    }
}

} // namespace Orvane::Fwd
