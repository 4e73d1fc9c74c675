#include "fwd/ApplyBakedLightmapNode.h"

#include "FXBase/Resource/BakedLightmapAnimation.h"
#include "d3d11/Texture.h"
#include "fwd/RenderToTextureNode.h"
#include "platform/gpu/Format.h"
#include "platform/gpu/GpuTypes.h"
#include "scenegraph/RenderContext.h"

namespace Orvane::Fwd {

ApplyBakedLightmapNode::ApplyBakedLightmapNode()
{
    // Any engine node may be connected; the kind is checked when the lightmap is sought.
    m_lightmapTextureInput.AddAcceptedType(1);
    m_secondInput.AddAcceptedType(1);
}

ApplyBakedLightmapNode::~ApplyBakedLightmapNode() { ReleaseUploadTexture(); }

void ApplyBakedLightmapNode::ReleaseUploadTexture()
{
    if (m_currentLightmap == m_uploadTexture)
        m_currentLightmap = nullptr;
    if (m_uploadTexture) {
        m_uploadTexture->Release();
        m_uploadTexture = nullptr;
    }
}

Core::Matrix4 ApplyBakedLightmapNode::TextureMapping()
{
    return Core::Matrix4(0.5f, 0.0f, 0.0f, 0.0f, 0.0f, -0.5f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.5f, 0.5f, 0.0f,
                         1.0f);
}

uint32_t ApplyBakedLightmapNode::GetEnvelopes(Scenegraph::EnvelopeList& out)
{
    out.Add(&m_brightness);
    out.Add(&m_contrast);
    return out.GetCount();
}

uint32_t ApplyBakedLightmapNode::GetInputs(Scenegraph::InputList& out)
{
    out.Add(&m_lightmapTextureInput);
    out.Add(&m_secondInput);
    return BaseNode::GetInputs(out);
}

void ApplyBakedLightmapNode::UpdateChildren(Scenegraph::BaseNode* parent, Scenegraph::RenderContext* context,
                                            Scenegraph::BaseRenderManager* renderManager)
{
    if (!context) {
        BaseNode::UpdateChildren(parent, context, renderManager);
        return;
    }
    Core::BaseTexture* const saved = context->m_projectedLightmap;
    if (m_enabled) {
        if (m_applyMode == kModeDiffuse)
            context->m_projectedLightmap = m_currentLightmap;
        else if (m_applyMode == kModeDiffuseProjected)
            context->m_projectedLightmap = nullptr;
    }
    BaseNode::UpdateChildren(parent, context, renderManager);
    context->m_projectedLightmap = saved;
}

void ApplyBakedLightmapNode::Submit(Scenegraph::RenderContext& context, Scenegraph::BaseRenderManager&)
{
    m_currentLightmap = nullptr;
    if (m_lightmapTextureInput.GetConnectionCount() > 0) {
        Core::BaseNode* source = m_lightmapTextureInput.GetNode(0);
        if (source && source->IsKindOf(RenderToTextureNode::kTypeId)) {
            const auto* node = static_cast<const RenderToTextureNode*>(static_cast<Scenegraph::BaseNode*>(source));
            m_currentLightmap = node->GetOutputTexture();
            m_sourceProjection = node->GetViewProjection();
            return;
        }
    }
    if (!m_animation)
        return;
    if (UploadAnimationFrame(context)) {
        m_lightmapProjection = m_sourceProjection * TextureMapping();
        m_currentLightmap = m_uploadTexture;
    }
}

bool ApplyBakedLightmapNode::UploadAnimationFrame(const Scenegraph::RenderContext& context)
{
    const uint32_t width = m_animation->GetWidth();
    const uint32_t height = m_animation->GetHeight();
    if (m_uploadTexture) {
        const Gpu::Texture2DDesc& desc = m_uploadTexture->GetDesc();
        if (desc.Width != width || desc.Height != height)
            ReleaseUploadTexture();
    }
    if (!m_uploadTexture) {
        auto* texture = new D3D11::Texture();
        if (!texture->Create(width, height, 1, Gpu::FORMAT_R8_UNORM, true, nullptr, 0, 0, false, 0)) {
            // Reported by the texture; tried again next frame.
            texture->Release();
            return false;
        }
        m_uploadTexture = texture;
    }
    Gpu::MappedSubresource mapping;
    if (!m_uploadTexture->Lock(0, mapping, true) || !mapping.pData)
        return false;
    m_animation->WriteFrame(mapping.pData, mapping.RowPitch, context.m_time, m_sourceProjection);
    m_uploadTexture->Unlock(0);
    return true;
}

} // namespace Orvane::Fwd
