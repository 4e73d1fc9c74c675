#include "fwd/BaseGeneratorNode.h"

#include "Core/Math/Colour.h"
#include "d3d11/GenerateMipMaps.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/Texture.h"
#include "fwd/BasePostProcessNode.h"
#include "fwd/BaseShader.h"
#include "fwd/ColourRampNode.h"
#include "fwd/EditorObjectRenderer.h"
#include "fwd/ExportVideoPostProcessNode.h"
#include "fwd/OffscreenLayerRendering.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderManager.h"
#include "fwd/RenderPass.h"
#include "fwd/VideoProcessingBaseNode.h"
#include "fwd/VisionProcessingUtils.h"
#include "platform/gpu/Format.h"

#include <algorithm>

namespace Orvane::Fwd {

namespace BaseGeneratorShared {

// One quad and one mip-map generator for all generators.
OffscreenLayers::SharedQuad g_quad;
D3D11::GenerateMipMaps* g_mipMaps = nullptr;

D3D11::GenerateMipMaps* AcquireMipMaps()
{
    if (g_mipMaps) {
        g_mipMaps->AddRef();
        return g_mipMaps;
    }
    if (!D3D11::RenderDevice::GetD3D11Instance())
        return nullptr;
    g_mipMaps = new D3D11::GenerateMipMaps();
    return g_mipMaps;
}

void ReleaseMipMaps(D3D11::GenerateMipMaps*& mipMaps)
{
    if (!mipMaps)
        return;
    if (mipMaps == g_mipMaps && mipMaps->GetRefCount() == 1)
        g_mipMaps = nullptr;
    mipMaps->Release();
    mipMaps = nullptr;
}

bool IsActiveNow(const Scenegraph::BaseNode& node, const RenderContext& context)
{
    return node.IsActiveAtTime(context.m_globalTime);
}

D3D11::RenderTargetCache* Cache()
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetD3D11Instance();
    return device ? device->GetRenderTargetCache() : nullptr;
}

} // namespace BaseGeneratorShared

// ---- preview job ---------------------------------------------------------------------------

void BaseGeneratorPreviewInViewportJob::Execute(RenderContext& context, RenderManager&)
{
    if (m_generator)
        m_generator->DrawPreview(context);
}

// ---- node ----------------------------------------------------------------------------------

BaseGeneratorNode::BaseGeneratorNode() : m_utils(std::make_unique<VisionProcessingUtils>())
{
    m_colourRampInput.AddAcceptedType(ColourRampNode::kTypeId);
    m_quad = BaseGeneratorShared::g_quad.Acquire();
    m_mipMaps = BaseGeneratorShared::AcquireMipMaps();
    m_previewJob = new BaseGeneratorPreviewInViewportJob(this);
}

BaseGeneratorNode::~BaseGeneratorNode()
{
    m_previewJob->m_generator = nullptr;
    m_previewJob->Release();
    m_previewRenderer.reset();
    ReleaseMipMappedOutput();
    ReleaseOutputTarget();
    BaseGeneratorShared::g_quad.Release(m_quad);
    BaseGeneratorShared::ReleaseMipMaps(m_mipMaps);
}

uint64_t BaseGeneratorNode::GetTypeId() const { return kTypeId; }

uint32_t BaseGeneratorNode::GetInputs(Scenegraph::InputList& out)
{
    out.Add(&m_colourRampInput);
    return Node::GetInputs(out);
}

uint32_t BaseGeneratorNode::GetEnvelopes(Scenegraph::EnvelopeList& out)
{
    Node::GetEnvelopes(out);
    out.Add(&m_active);
    out.Add(&m_blendAmount);
    return out.GetCount();
}

bool BaseGeneratorNode::HasPreview() { return m_previewMode != 0 || m_thumbnail != 0; }

void BaseGeneratorNode::DrawOverTarget(RenderContext&, D3D11::RenderTarget**) {}

void BaseGeneratorNode::Generate2D(RenderContext&, D3D11::RenderTarget*) {}

void BaseGeneratorNode::Generate3D(RenderContext&, D3D11::VolumeTexture*) {}

uint32_t BaseGeneratorNode::ClampSize(int32_t size)
{
    return std::clamp(static_cast<uint32_t>(size), kMinSize, kMaxSize);
}

uint32_t BaseGeneratorNode::BlendStateIndex(int32_t blendMode)
{
    // Both ends: a negative mode must not read before the table.
    return static_cast<uint32_t>(std::clamp(blendMode, 0, kMaxBlendMode));
}

int32_t BaseGeneratorNode::BlendModeUsesAlpha(int32_t blendMode)
{
    if (blendMode == kSolid || (blendMode >= kMultiply && blendMode <= kLight))
        return 0;
    return 1;
}

D3D11::Texture* BaseGeneratorNode::GetOutputTexture() const
{
    if (m_mipMappedOutput)
        return m_mipMappedOutput;
    return m_outputTarget ? m_outputTarget->GetTexture() : nullptr;
}

void BaseGeneratorNode::ReleaseMipMappedOutput()
{
    if (!m_mipMappedOutput)
        return;
    if (D3D11::RenderTargetCache* cache = BaseGeneratorShared::Cache())
        cache->UnlockTexture(m_mipMappedOutput);
    m_mipMappedOutput = nullptr;
}

void BaseGeneratorNode::ReleaseOutputTarget() { OffscreenLayers::GiveBack(m_outputTarget); }

bool BaseGeneratorNode::CreateMipMappedOutput()
{
    if (!m_outputTarget)
        return false;
    if (m_mipMappedOutput)
        return true;
    if (!m_mipMaps)
        m_mipMaps = BaseGeneratorShared::AcquireMipMaps();
    D3D11::RenderTargetCache* cache = BaseGeneratorShared::Cache();
    if (!m_mipMaps || !cache)
        return false;
    const Gpu::Texture2DDesc& desc = m_outputTarget->GetDesc();
    const uint32_t levels = D3D11::GenerateMipMaps::LevelCount(desc.Width, desc.Height, 32);
    if (levels == 0)
        return false;
    m_mipMappedOutput = cache->LockTexture(desc.Width, desc.Height, desc.Format, desc.Format, levels, true, desc.Format);
    if (!m_mipMappedOutput)
        return false;
    return m_mipMaps->Generate(m_mipMappedOutput, m_outputTarget->GetTexture());
}

void BaseGeneratorNode::SetBlendShaderParameters(RenderContext& context, BaseShader& effect)
{
    if (D3D11::ShaderParam* param = effect.GetParameterBySemantic("BASECOLOUR"))
        param->SetFloat4(m_colour[0], m_colour[1], m_colour[2], m_colour[3]);

    // The first colour ramp that is enabled and active now.
    D3D11::Texture* ramp = nullptr;
    for (uint32_t i = 0; i < m_colourRampInput.GetConnectionCount(); ++i) {
        Core::BaseNode* node = m_colourRampInput.GetNode(i);
        if (!node || !node->IsKindOf(ColourRampNode::kTypeId))
            continue;
        auto* rampNode = static_cast<ColourRampNode*>(node);
        if (!rampNode->m_enabled || !BaseGeneratorShared::IsActiveNow(*rampNode, context))
            continue;
        rampNode->UpdateRampTextures();
        ramp = rampNode->GetRampTexture();
        break;
    }
    effect.SetBySemantic("USECOLOURRAMP", ramp ? 1 : 0);
    if (D3D11::ShaderParam* param = effect.GetParameterBySemantic("COLOURRAMPTEXTURE"))
        param->SetTexture(ramp);
    if (D3D11::ShaderParam* param = effect.GetParameterByName("CurrentBlendState"))
        if (context.m_renderManager)
            param->SetBlendState(context.m_renderManager->GetBlendState(BlendStateIndex(m_blendMode)));
    effect.SetBySemantic("BLENDMODEUSESALPHA", BlendModeUsesAlpha(m_blendMode));
    effect.SetBySemantic("BLENDMODEMLTIPLY", m_blendMode == kMultiply ? 1 : 0);
}

void BaseGeneratorNode::ApplyChildEffects(D3D11::RenderTarget*& target, RenderContext& context)
{
    for (uint32_t i = 0; i < m_children.GetCount(); ++i) {
        Scenegraph::BaseNode* child = m_children.At(i);
        if (!child || !child->m_enabled || !child->IsKindOf(BasePostProcessNode::kTypeId) ||
            !BaseGeneratorShared::IsActiveNow(*child, context))
            continue;
        static_cast<BasePostProcessNode*>(child)->Apply(target, context);
    }
    for (uint32_t i = 0; i < m_children.GetCount(); ++i) {
        Scenegraph::BaseNode* child = m_children.At(i);
        if (!child || !child->m_enabled || !child->IsKindOf(VideoProcessingBaseNode::kTypeId) ||
            !BaseGeneratorShared::IsActiveNow(*child, context))
            continue;
        D3D11::RenderTarget* result = nullptr;
        D3D11::RenderTarget* resultDepth = nullptr;
        static_cast<VideoProcessingBaseNode*>(child)->ProcessFrame(context, &result, &resultDepth, target, nullptr);
        // The child keeps its own outputs for its consumers.
        if (result && result != target)
            OffscreenLayers::GiveBack(result);
        if (resultDepth && resultDepth != target)
            OffscreenLayers::GiveBack(resultDepth);
    }
}

bool BaseGeneratorNode::NeedsRegeneration()
{
    if (m_settingsChanged || m_enabled != m_enabledAtLastGeneration)
        return true;
    for (uint32_t i = 0; i < m_children.GetCount(); ++i) {
        Scenegraph::BaseNode* child = m_children.At(i);
        if (!child)
            continue;
        if (child->IsKindOf(VideoProcessingBaseNode::kTypeId) &&
            static_cast<VideoProcessingBaseNode*>(child)->HasChanged())
            return true;
        if (child->IsKindOf(BasePostProcessNode::kTypeId) && static_cast<BasePostProcessNode*>(child)->m_settingsChanged)
            return true;
    }
    return false;
}

void BaseGeneratorNode::ClearChildChangeFlags()
{
    m_settingsChanged = 0;
    for (uint32_t i = 0; i < m_children.GetCount(); ++i) {
        Scenegraph::BaseNode* child = m_children.At(i);
        if (!child)
            continue;
        if (child->IsKindOf(VideoProcessingBaseNode::kTypeId))
            static_cast<VideoProcessingBaseNode*>(child)->ClearChangeFlags();
        else if (child->IsKindOf(BasePostProcessNode::kTypeId))
            static_cast<BasePostProcessNode*>(child)->m_settingsChanged = 0;
    }
}

void BaseGeneratorNode::Generate(RenderContext& context)
{
    const uint32_t width = ClampSize(m_width);
    const uint32_t height = ClampSize(m_height);
    if (m_outputTarget) {
        if (context.m_previewedTexture && context.m_previewedTexture == m_outputTarget->GetTexture())
            context.m_previewedTexture = nullptr;
        if (m_outputTarget->GetWidth() != width || m_outputTarget->GetHeight() != height) {
            ReleaseOutputTarget();
            ReleaseMipMappedOutput();
        }
    }
    const bool needed = NeedsRegeneration();
    if (m_outputTarget && m_staticImage && !needed) {
        m_outputUpdated = 0;
        return;
    }
    ReleaseMipMappedOutput();
    m_enabledAtLastGeneration = m_enabled;
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetD3D11Instance();
    D3D11::RenderTargetCache* cache = BaseGeneratorShared::Cache();
    if (!m_outputTarget && cache)
        m_outputTarget = cache->LockRenderTarget(static_cast<int32_t>(width), static_cast<int32_t>(height),
                                                 Gpu::FORMAT_R16G16B16A16_FLOAT, 1);
    if (!m_outputTarget || !device)
        return;
    D3D11::RenderTarget* targets[1] = {m_outputTarget};
    if (device->PushRenderTargets(targets, 1, nullptr, false)) {
        device->ClearRenderTarget(Core::Colour(0.0f, 0.0f, 0.0f, 0.0f));
        device->PopRenderTargets();
    }
    const Core::Matrix4 savedWorld = context.m_world;
    context.m_world = m_world;
    context.UpdateWorldMatrices();
    Generate2D(context, m_outputTarget);
    context.m_world = savedWorld;
    context.UpdateWorldMatrices();
    ClearChildChangeFlags();
    m_outputUpdated = 1;
}

void BaseGeneratorNode::GenerateAndQueuePreview(RenderContext& context, RenderManager& manager)
{
    if (m_outputRequested)
        Generate(context);
    if (m_previewMode == 0 || !GetOutputTexture() || !m_previewJob)
        return;
    if (RenderPass* pass = manager.FindRenderPass(1)) {
        m_outputRequested = 1;
        pass->AddPostJob(context, m_previewJob);
    }
}

void BaseGeneratorNode::Submit(Scenegraph::RenderContext& sceneContext, Scenegraph::BaseRenderManager& sceneManager)
{
    // Generators are traversed only by the renderer's scenes, with its context and manager.
    RenderContext& context = static_cast<RenderContext&>(sceneContext);
    RenderManager& manager = static_cast<RenderManager&>(sceneManager);
    for (uint32_t i = 0; i < m_children.GetCount(); ++i) {
        Scenegraph::BaseNode* child = m_children.At(i);
        if (child && child->IsKindOf(VideoProcessingBaseNode::kTypeId) &&
            static_cast<VideoProcessingBaseNode*>(child)->IsOutputNeeded())
            m_outputRequested = 1;
    }
    if (!m_enabled)
        return;
    if (m_previewMode != 0)
        m_outputRequested = 1;
    GenerateAndQueuePreview(context, manager);
}

bool BaseGeneratorNode::IsActive(Scenegraph::RenderContext& sceneContext, Scenegraph::BaseRenderManager& sceneManager)
{
    RenderContext& context = static_cast<RenderContext&>(sceneContext);
    RenderManager& manager = static_cast<RenderManager&>(sceneManager);
    EvaluateTransformHierarchy(nullptr, context);
    for (uint32_t i = 0; i < m_children.GetCount(); ++i) {
        Scenegraph::BaseNode* child = m_children.At(i);
        if (!child || !child->m_enabled)
            continue;
        if (child->IsKindOf(VideoProcessingBaseNode::kTypeId)) {
            if (static_cast<VideoProcessingBaseNode*>(child)->IsOutputNeeded())
                m_outputRequested = 1;
        } else if (child->IsKindOf(ExportVideoPostProcessNode::kTypeId)) {
            m_outputRequested = 1;
        }
    }
    if (m_enabled && m_previewMode != 0)
        m_outputRequested = 1;
    if (!m_enabled || !BaseGeneratorShared::IsActiveNow(*this, context))
        return false;
    GenerateAndQueuePreview(context, manager);
    return true;
}

bool BaseGeneratorNode::OnInactive()
{
    ReleaseOutputTarget();
    ReleaseMipMappedOutput();
    return true;
}

void BaseGeneratorNode::DrawPreview(RenderContext& context)
{
    D3D11::Texture* texture = GetOutputTexture();
    if (!texture)
        return;
    switch (m_previewMode) {
    case 3:
        m_utils->CopyAlphaToScreen(texture, context);
        break;
    case 2:
        m_utils->CopyToScreen(texture, context);
        break;
    case 1:
        if (!m_previewRenderer)
            m_previewRenderer = std::make_unique<EditorObjectRenderer>();
        m_previewRenderer->Draw2DCheckerboard(context, 32.0f, Core::Colour(0.2f, 0.2f, 0.2f, 1.0f),
                                              Core::Colour(0.35f, 0.35f, 0.35f, 1.0f));
        m_utils->CopyToScreenBlend(texture, context);
        break;
    default:
        break;
    }
    context.m_previewedTexture = texture;
}

} // namespace Orvane::Fwd
