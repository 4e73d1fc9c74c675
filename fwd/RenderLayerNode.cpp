#include "fwd/RenderLayerNode.h"

#include "Core/Math/BoundingBox.h"
#include "Core/Math/Colour.h"
#include "Core/Math/Vector.h"
#include "d3d11/RenderTarget.h"
#include "fwd/EditorObjectRenderer.h"
#include "fwd/EffectRenderElement.h"
#include "fwd/MeshRenderElement.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderLayerTargetList.h"
#include "fwd/RenderManager.h"
#include "fwd/VisionProcessingUtils.h"
#include "scenegraph/LightNode.h"

#include <cfloat>

namespace Orvane::Fwd {

namespace RenderLayerNodeDetail {

void SetEmpty(float bounds[6])
{
    for (int i = 0; i < 3; ++i) {
        bounds[i] = FLT_MAX;
        bounds[i + 3] = -FLT_MAX;
    }
}

} // namespace RenderLayerNodeDetail

// ---- preview job -------------------------------------------------------------------------------

RenderLayerPreviewJob::RenderLayerPreviewJob(RenderLayerNode& node)
    : m_node(node)
{
}

RenderLayerPreviewJob::~RenderLayerPreviewJob() = default;

int32_t RenderLayerPreviewJob::GetPriority() const { return kPriority; }

void RenderLayerPreviewJob::Execute(RenderContext& context, RenderManager&) { m_node.RunPreview(context); }

// ---- node --------------------------------------------------------------------------------------

RenderLayerNode::RenderLayerNode()
{
    m_affectingLightsInput.AddAcceptedType(Scenegraph::LightNode::kTypeId);
    m_excludedLightsInput.AddAcceptedType(Scenegraph::LightNode::kTypeId);
    m_layer.m_owner = this;
    RenderLayerNodeDetail::SetEmpty(m_bounds);
    m_previewJob = new RenderLayerPreviewJob(*this);
}

RenderLayerNode::~RenderLayerNode()
{
    m_previewJob->Release();
    if (m_editorRenderer)
        m_editorRenderer->Release();
}

uint64_t RenderLayerNode::GetTypeId() const { return kTypeId; }

bool RenderLayerNode::OnInactive()
{
    m_layer.ReleaseTargets();
    m_layer.ReleaseDenoiserTargets();
    return BaseNode::OnInactive();
}

void RenderLayerNode::ResetAccumulation() { m_layer.ResetDenoisers(); }

uint32_t RenderLayerNode::GetInputs(Scenegraph::InputList& out)
{
    out.Add(&m_affectingLightsInput);
    out.Add(&m_excludedLightsInput);
    return BaseNode::GetInputs(out);
}

uint32_t RenderLayerNode::GetEnvelopes(Scenegraph::EnvelopeList& out)
{
    out.Add(&m_compositeOrderEnvelope);
    out.Add(&m_alphaEnvelope);
    return out.GetCount();
}

void RenderLayerNode::UpdateChildren(Scenegraph::BaseNode* parent, Scenegraph::RenderContext* sceneContext,
                                     Scenegraph::BaseRenderManager* sceneManager)
{
    if (!m_enabled)
        return;
    if (!sceneContext || !sceneManager) {
        BaseNode::UpdateChildren(parent, sceneContext, sceneManager);
        return;
    }
    // Renderer nodes are traversed only by the renderer's scenes, with its own context and
    // manager.
    RenderContext& context = static_cast<RenderContext&>(*sceneContext);
    RenderManager& manager = static_cast<RenderManager&>(*sceneManager);

    // The scene's side-by-side mode is the output index: from 2 on, side-by-side output
    // renders the layers of one half (output index - 2) at a time.
    const int32_t outputIndex = manager.m_sideBySideMode;
    if (outputIndex >= 2 && outputIndex != 2 + (m_compositeOutputPosition & 1))
        return;

    if (manager.m_usedLayers.GetCount() > 0) {
        for (int i = 0; i < 4; ++i)
            m_layer.m_backgroundColour[i] = m_backgroundColour[i];
    }

    const uint32_t k = manager.m_usedLayers.GetCount();
    if (m_layer.m_usageRefCount == 0) {
        RenderLayerNodeDetail::SetEmpty(m_bounds);
        m_layer.m_enabled = 1;
        manager.AddUsedRenderLayer(&m_layer);
    }

    m_layer.m_halfResolution = static_cast<uint8_t>(m_halfResolution != 0);
    m_layer.m_ownDepth = static_cast<uint8_t>(m_ownDepthBuffer != 0);
    m_layer.m_alpha = m_alphaEnvelope.GetValue();
    m_layer.m_cameraPosition[0] = context.m_eyePosition.x;
    m_layer.m_cameraPosition[1] = context.m_eyePosition.y;
    m_layer.m_cameraPosition[2] = context.m_eyePosition.z;
    m_layer.m_viewObject = nullptr;
    m_layer.m_alphaMode = m_blendMode;
    m_layer.m_alphaBlend = 1;
    m_layer.m_compositeOrder = m_compositeOrderEnvelope.GetValue() * 1000.0f + static_cast<float>(k);
    m_layer.m_useLighting = 1;
    m_layer.m_deferred = static_cast<uint8_t>(m_deferredLighting != 0);
    MultiViewSet::Restore(m_layer.m_multiViewSet, context.m_viewMultiViewSet);
    m_layer.m_msaa = manager.m_multisampling;
    m_layer.m_projectionFlag = 0;
    m_layer.m_showAlpha = static_cast<uint8_t>(m_showAlpha != 0);
    m_layer.m_outputSelection = static_cast<uint32_t>(m_compositeOutputPosition);

    RebuildLightLists(context);

    // The children record with this layer as their only target; what was current before
    // comes back afterwards.
    RenderLayer* previousLayer = context.m_currentRenderLayer;
    RenderLayerTargetList previousTargets;
    for (uint32_t i = 0; i < context.m_renderLayerTargets.GetCount(); ++i)
        previousTargets.Add(context.m_renderLayerTargets.At(i));
    context.m_currentRenderLayer = &m_layer;
    context.m_renderLayerTargets.Clear();
    RenderLayerTarget own;
    own.m_layer = &m_layer;
    context.m_renderLayerTargets.Add(own);

    BaseNode::UpdateChildren(parent, sceneContext, sceneManager);

    ComputeBounds(manager);

    context.m_currentRenderLayer = previousLayer;
    context.m_renderLayerTargets.Clear();
    for (uint32_t i = 0; i < previousTargets.GetCount(); ++i)
        context.m_renderLayerTargets.Add(previousTargets.At(i));

    if (m_previewMode != kPreviewOff)
        manager.AddPostRenderJob(context, m_previewJob);
}

void RenderLayerNode::RebuildLightLists(const RenderContext& context)
{
    m_layer.m_includedLights.Clear();
    m_layer.m_excludedLights.Clear();
    const uint64_t light = Scenegraph::LightNode::kTypeId;
    for (uint32_t i = 0; i < m_affectingLightsInput.GetConnectionCount(); ++i) {
        Core::BaseNode* node = m_affectingLightsInput.GetNode(i);
        if (node && node->IsKindOf(light))
            m_layer.m_includedLights.PushBack(static_cast<Scenegraph::BaseNode*>(node));
    }
    for (uint32_t i = 0; i < m_children.GetCount(); ++i) {
        Scenegraph::BaseNode* child = m_children.At(i);
        if (child && child->m_enabled && child->IsActiveAtTime(context.m_globalTime) && child->IsKindOf(light))
            m_layer.m_includedLights.PushBack(child);
    }
    for (uint32_t i = 0; i < m_excludedLightsInput.GetConnectionCount(); ++i) {
        Core::BaseNode* node = m_excludedLightsInput.GetNode(i);
        if (node && node->IsKindOf(light))
            m_layer.m_excludedLights.PushBack(static_cast<Scenegraph::BaseNode*>(node));
    }
}

void RenderLayerNode::ComputeBounds(const RenderManager& manager)
{
    Core::BoundingBox box;
    auto grow = [&](const RenderElement* element, const float* minimum, const float* maximum) {
        if (!element->IsInTargetLayers(&m_layer))
            return;
        const Core::BoundingBox elementBox(Core::Vector3(minimum[0], minimum[1], minimum[2]),
                                           Core::Vector3(maximum[0], maximum[1], maximum[2]));
        box = Core::BoundingBox::Union(box, elementBox);
    };
    for (uint32_t i = 0; i < manager.GetMeshDrawcallCount(); ++i) {
        if (const MeshRenderElement* element = manager.GetMeshDrawcallAt(i))
            grow(element, element->m_worldBoundsMin, element->m_worldBoundsMax);
    }
    for (uint32_t i = 0; i < manager.GetEffectDrawcallCount(); ++i) {
        if (const EffectRenderElement* element = manager.GetEffectDrawcallAt(i))
            grow(element, element->m_worldBoundsMin, element->m_worldBoundsMax);
    }
    for (int i = 0; i < 3; ++i) {
        m_bounds[i] = box.min[i];
        m_bounds[i + 3] = box.max[i];
        m_layer.m_boundsMin[i] = box.min[i];
        m_layer.m_boundsMax[i] = box.max[i];
    }
}

void RenderLayerNode::RunPreview(RenderContext& context)
{
    D3D11::RenderTarget* composed = m_layer.m_compositionBuffer;
    D3D11::Texture* texture = composed ? composed->GetTexture() : nullptr;
    if (!texture)
        return;
    if (m_previewMode != kPreviewComposite && m_previewMode != kPreviewColour && m_previewMode != kPreviewAlpha)
        return;

    switch (m_previewMode) {
    case kPreviewAlpha:
        m_imageUtils.CopyAlphaToScreen(texture, context);
        break;
    case kPreviewColour:
        m_imageUtils.CopyToScreen(texture, context);
        break;
    default:
        if (!m_editorRenderer)
            m_editorRenderer = new EditorObjectRenderer();
        m_editorRenderer->Draw2DCheckerboard(context, kCheckerSize, Core::Colour(0.2f, 0.2f, 0.2f, 1.0f),
                                             Core::Colour(0.35f, 0.35f, 0.35f, 1.0f));
        m_imageUtils.CopyToScreenBlend(texture, context);
        break;
    }
    context.m_previewedTexture = texture;
}

} // namespace Orvane::Fwd
