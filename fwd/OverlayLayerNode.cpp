#include "fwd/OverlayLayerNode.h"

#include "fwd/RenderContext.h"
#include "fwd/RenderLayerTargetList.h"
#include "fwd/RenderManager.h"
#include "fwd/RenderPass.h"
#include "scenegraph/BaseCameraNode.h"

namespace Orvane::Fwd {

OverlayLayerNode::OverlayLayerNode()
{
    m_layer.m_ownDepth = 1;
    m_layer.m_enabled = 0;
    m_layer.m_halfResolution = 0;
    m_layer.m_alpha = 0.0f;
}

OverlayLayerNode::~OverlayLayerNode() = default;

void OverlayLayerNode::UpdateChildren(Scenegraph::BaseNode* parent, Scenegraph::RenderContext* sceneContext,
                                      Scenegraph::BaseRenderManager* sceneManager)
{
    m_layer.m_enabled = 0;
    if (!m_enabled || m_children.GetCount() == 0 || !sceneContext || !sceneManager)
        return;
    // Renderer nodes are traversed only by the renderer's scenes, with its own context and
    // manager.
    RenderContext& context = static_cast<RenderContext&>(*sceneContext);
    RenderManager& manager = static_cast<RenderManager&>(*sceneManager);

    RenderPass* pass = nullptr;
    for (int32_t id = kFirstPassId; id <= kLastPassId && !pass; ++id)
        if (!manager.FindRenderPass(id))
            pass = manager.GetRenderPass(id);
    if (!pass)
        return;
    pass->m_perLayer = 0;
    pass->m_renderLayer = &m_layer;
    m_layer.m_projectionFlag = 0;
    manager.AddUsedRenderLayer(&m_layer);

    // The last camera among the children draws the overlay.
    Core::BaseNode* const previousCamera = context.m_cameraNode;
    const Core::Matrix4 previousView = context.m_view;
    const Core::Matrix4 previousProjection = context.m_projection;
    for (uint32_t i = 0; i < m_children.GetCount(); ++i) {
        Scenegraph::BaseNode* child = m_children.At(i);
        if (!child || !child->IsKindOf(Scenegraph::BaseCameraNode::kTypeId))
            continue;
        auto* camera = static_cast<Scenegraph::BaseCameraNode*>(child);
        pass->m_camera = camera;
        context.m_cameraNode = camera;
        context.m_view = camera->m_view;
        context.m_projection = camera->m_projection;
        context.UpdateViewProjectionMatrices();
    }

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

    Scenegraph::BaseNode::UpdateChildren(parent, sceneContext, sceneManager);

    context.m_currentRenderLayer = previousLayer;
    context.m_renderLayerTargets.Clear();
    for (uint32_t i = 0; i < previousTargets.GetCount(); ++i)
        context.m_renderLayerTargets.Add(previousTargets.At(i));

    context.m_cameraNode = previousCamera;
    if (previousCamera) {
        context.m_view = previousView;
        context.m_projection = previousProjection;
        context.UpdateViewProjectionMatrices();
    }
}

} // namespace Orvane::Fwd
