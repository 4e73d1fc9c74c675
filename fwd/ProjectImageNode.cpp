#include "fwd/ProjectImageNode.h"

#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/Texture.h"
#include "fwd/BaseGeometry.h"
#include "fwd/BaseShader.h"
#include "fwd/BuiltInEffect.h"
#include "fwd/ObjectLoaderHandler.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderLayer.h"
#include "fwd/RenderManager.h"
#include "fwd/RenderPass.h"
#include "fwd/StandardGeometry.h"

#include <algorithm>

namespace Orvane::Fwd {

namespace ProjectImageShared {

SharedBuiltInEffect<BaseShader> g_effect("ProjectImageShader");
// The -1..1 quad with normals, tangents and colours, shared by every project-image node.
BaseGeometry* g_quad = nullptr;

BaseGeometry* AcquireQuad()
{
    if (g_quad) {
        g_quad->AddRef();
        return g_quad;
    }
    g_quad = CreateQuadGeometry(true, true, true);
    return g_quad;
}

void ReleaseQuad(BaseGeometry*& quad)
{
    if (!quad)
        return;
    if (quad == g_quad && quad->GetRefCount() == 1)
        g_quad = nullptr;
    quad->Release();
    quad = nullptr;
}

} // namespace ProjectImageShared

// ---- job ---------------------------------------------------------------------------------------

ProjectImageRenderJob::ProjectImageRenderJob(ProjectImageNode& node) : m_node(node) {}

ProjectImageRenderJob::~ProjectImageRenderJob() = default;

void ProjectImageRenderJob::Execute(RenderContext& context, RenderManager& renderManager)
{
    m_node.RunProjection(context, renderManager);
}

// ---- node --------------------------------------------------------------------------------------

ProjectImageNode::ProjectImageNode()
{
    m_job = new ProjectImageRenderJob(*this);
    m_loaderHandler = ObjectLoaderHandler::Acquire();
    AcquireSharedObjects();
}

ProjectImageNode::~ProjectImageNode()
{
    ProjectImageShared::ReleaseQuad(m_quad);
    ProjectImageShared::g_effect.Release(m_defaultShader);
    m_shader = nullptr;
    m_job->Release();
    if (m_defaultTexture)
        m_defaultTexture->Release();
    if (m_loaderHandler)
        m_loaderHandler->Release();
}

uint64_t ProjectImageNode::GetTypeId() const { return kTypeId; }

void ProjectImageNode::AcquireSharedObjects()
{
    // Made with the render device; a node made before it tries again when it is submitted.
    if (!D3D11::RenderDevice::GetD3D11Instance())
        return;
    if (!m_defaultShader)
        m_defaultShader = ProjectImageShared::g_effect.Acquire();
    if (!m_quad)
        m_quad = ProjectImageShared::AcquireQuad();
    if (!m_defaultTexture && m_loaderHandler)
        m_defaultTexture = m_loaderHandler->GetDefaultTexture();
}

uint32_t ProjectImageNode::GetEnvelopes(Scenegraph::EnvelopeList& out)
{
    Node::GetEnvelopes(out);
    out.Add(&m_alpha);
    out.Add(&m_uvOffsetX);
    out.Add(&m_uvOffsetY);
    out.Add(&m_uvScaleX);
    out.Add(&m_uvScaleY);
    return out.GetCount();
}

uint32_t ProjectImageNode::GetInputs(Scenegraph::InputList& out)
{
    out.Add(&m_videoNodeInput);
    return Node::GetInputs(out);
}

void ProjectImageNode::Submit(Scenegraph::RenderContext& sceneContext, Scenegraph::BaseRenderManager& sceneManager)
{
    if (!m_enabled)
        return;
    AcquireSharedObjects();
    if (!m_shader)
        m_shader = m_defaultShader;
    if (!m_shader)
        return;
    // Renderer nodes are submitted only by the renderer's scenes, with its own context and
    // manager. Without the G-buffer pass there is nothing to project onto.
    auto& context = static_cast<RenderContext&>(sceneContext);
    auto& manager = static_cast<RenderManager&>(sceneManager);
    if (RenderPass* pass = manager.FindRenderPass(RenderPass::kDeferredGBuffer))
        pass->AddPostJob(context, m_job);
}

Core::BaseTexture* ProjectImageNode::FindImage(RenderContext& context) const
{
    Core::BaseTexture* image = nullptr;
    for (uint32_t i = 0; i < m_videoNodeInput.GetConnectionCount(); ++i)
        if (Core::BaseTexture* texture = NodeInput::EvaluateTexture(m_videoNodeInput, i, context))
            image = texture;
    return image ? image : m_image;
}

void ProjectImageNode::RunProjection(RenderContext& context, RenderManager& manager)
{
    if (!m_shader)
        m_shader = m_defaultShader;
    BaseShader* shader = m_shader;
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetD3D11Instance();
    if (!shader || !m_quad || !device)
        return;
    Core::BaseTexture* image = FindImage(context);
    if (!image)
        return;

    context.m_world = m_world;
    context.m_previousWorld = m_previousWorld;
    context.UpdateWorldMatrices();

    OrvaneResource::MaterialDescription& material = context.m_material;
    std::copy(m_colour, m_colour + 4, material.m_colour);
    material.m_colour[3] *= m_alpha.GetValue();
    material.m_textures[OrvaneResource::MaterialDescription::kColourTexture].m_texture = image;
    material.m_textures[OrvaneResource::MaterialDescription::kColourTexture].m_input = nullptr;
    material.m_uvScale[0] = m_uvScaleX.GetValue();
    material.m_uvScale[1] = m_uvScaleY.GetValue();
    material.m_uvOffset[0] = m_uvOffsetX.GetValue();
    material.m_uvOffset[1] = m_uvOffsetY.GetValue();

    if (manager.m_usedLayers.GetCount() == 0)
        return;
    RenderLayer* layer = *manager.m_usedLayers.At(0);
    if (!layer)
        return;

    shader->SetBySemantic("FLIPIMAGE", m_flipImage);
    shader->SetBySemantic("WRAPMODEU", m_wrapModeU);
    shader->SetBySemantic("WRAPMODEV", m_wrapModeV);
    shader->SetBySemantic("UVCROPENABLED", m_uvCropEnabled);
    // The effect reads the depth texel by texel from a single-sampled texture; a
    // multisampled depth counts as missing.
    D3D11::Texture* depth = RenderLayer::GetDepthTexture(layer, context);
    if (depth && depth->GetDesc().SampleDesc.Count > 1)
        depth = nullptr;
    if (D3D11::ShaderParam* param = shader->GetParameterBySemantic("DEPTHBUFFERMS"))
        param->SetTexture(depth);
    D3D11::RenderTarget* positions = layer->m_worldSpacePositionBuffer;
    if (D3D11::ShaderParam* param = shader->GetParameterBySemantic("WORLDSPACEPOSITIONBUFFER"))
        param->SetTexture(positions ? positions->GetTexture() : nullptr);
    const uint32_t blendMode = static_cast<uint32_t>(std::clamp(m_blendMode, 0, kMaxBlendMode));
    if (D3D11::ShaderParam* param = shader->GetParameterByName("CurrentBlendState"))
        param->SetBlendState(manager.GetBlendState(blendMode));

    D3D11::ShaderTechnique* technique = shader->GetTechniqueByName(positions ? "ProjectImageWorld" : "ProjectImage");
    if (!technique)
        return;
    if (!positions && !depth)
        return;
    D3D11::RenderTarget* target = layer->m_compositionBuffer;
    if (!target)
        return;
    D3D11::RenderTarget* targets[1] = {target};
    if (!device->PushRenderTargets(targets, 1, nullptr, false))
        return;
    shader->SelectTechnique(technique);
    m_quad->Draw(context, *shader);
    device->PopRenderTargets();
}

} // namespace Orvane::Fwd
