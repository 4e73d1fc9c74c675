#include "fwd/ProxyCameraNode.h"

#include "fwd/EditorObjectRenderer.h"
#include "fwd/LayerPrecompSourceNode.h"
#include "scenegraph/RenderContext.h"

namespace Orvane::Fwd {

namespace {
constexpr int32_t kProxyGizmoModel = 46;
} // namespace

ProxyCameraNode::ProxyCameraNode() { m_layerPrecomp.AddAcceptedType(LayerPrecompSourceNode::kPrime); }

ProxyCameraNode::~ProxyCameraNode()
{
    if (m_gizmoRenderer)
        m_gizmoRenderer->Release();
}

LayerPrecompSourceNode* ProxyCameraNode::GetPrecompSource() const
{
    if (m_layerPrecomp.GetConnectionCount() == 0)
        return nullptr;
    Core::BaseNode* node = m_layerPrecomp.GetNode(0);
    if (!node || !node->IsKindOf(LayerPrecompSourceNode::kPrime))
        return nullptr;
    return static_cast<LayerPrecompSourceNode*>(static_cast<Scenegraph::BaseNode*>(node));
}

void ProxyCameraNode::ComputeTransform(Scenegraph::RenderContext& context, Scenegraph::BaseNode* parent)
{
    if (LayerPrecompSourceNode* source = GetPrecompSource()) {
        m_precompNearClip = source->GetNearClip();
        m_precompFarClip = source->GetFarClip();
        m_localMatrix = source->GetCameraWorld();
        m_world = source->GetCameraWorld();
        m_view = source->GetCameraView();
        m_projection = source->GetCameraProjection();
        return;
    }
    Scenegraph::ProxyCameraNode::ComputeTransform(context, parent);
}

void ProxyCameraNode::GetFocusParameters(float out[4], float time)
{
    if (LayerPrecompSourceNode* source = GetPrecompSource()) {
        for (int i = 0; i < 4; ++i)
            out[i] = source->GetFocusParameters()[i];
        return;
    }
    Scenegraph::ProxyCameraNode::GetFocusParameters(out, time);
}

float ProxyCameraNode::GetNearClip() const
{
    if (m_layerPrecomp.GetConnectionCount() > 0)
        return m_precompNearClip;
    return Scenegraph::ProxyCameraNode::GetNearClip();
}

float ProxyCameraNode::GetFarClip() const
{
    if (m_layerPrecomp.GetConnectionCount() > 0)
        return m_precompFarClip;
    return Scenegraph::ProxyCameraNode::GetFarClip();
}

void ProxyCameraNode::DrawHelpers(Scenegraph::RenderContext& context)
{
    if (!m_gizmoRenderer)
        m_gizmoRenderer = new EditorObjectRenderer();
    if (context.m_cameraNode == this)
        return;
    m_gizmoRenderer->DrawGizmoModel(&context, m_world, kProxyGizmoModel, false, true);
    const Core::Matrix4 frustum =
        Core::Matrix4::Scaling(5.0f / m_projection.m[0][0], 5.0f / m_projection.m[1][1], 5.0f) * m_world;
    m_gizmoRenderer->DrawPyramidLines(&context, frustum, Core::Colour(1.0f, 1.0f, 1.0f, 0.7f));
}

} // namespace Orvane::Fwd
