#include "scenegraph/ProxyCameraNode.h"

namespace Orvane::Scenegraph {

ProxyCameraNode::ProxyCameraNode() = default;

ProxyCameraNode::~ProxyCameraNode() = default;

Core::BaseNode* ProxyCameraNode::CreateClone() { return new ProxyCameraNode(); }

uint32_t ProxyCameraNode::GetInputs(InputList& out)
{
    out.Add(&m_layerPrecomp);
    BaseCameraNode::GetInputs(out);
    return out.GetCount();
}

BaseCameraNode* ProxyCameraNode::GetEffectiveProxiedCamera() const
{
    // Following the chain of proxies: meeting this proxy again would make every delegated
    // question come back here for ever, so such a camera counts as none. A loop that does
    // not pass through this proxy is the business of the proxies in it (each sees itself).
    const BaseCameraNode* camera = m_proxiedCamera;
    for (uint32_t step = 0; camera && step < kMaxChainLength; ++step) {
        if (camera == this)
            return nullptr;
        auto* proxy = dynamic_cast<const ProxyCameraNode*>(camera);
        if (!proxy)
            break;
        camera = proxy->m_proxiedCamera;
    }
    return m_proxiedCamera;
}

void ProxyCameraNode::ComputeTransform(RenderContext&, BaseNode*)
{
    if (BaseCameraNode* camera = GetEffectiveProxiedCamera()) {
        m_localMatrix = camera->m_localMatrix;
        m_world = camera->m_world;
        m_view = camera->m_view;
        m_projection = camera->m_projection;
        return;
    }
    m_localMatrix = m_storedWorld;
    m_world = m_storedWorld;
    m_view = m_storedView;
    m_projection = m_storedProjection;
}

void ProxyCameraNode::GetFocusParameters(float out[4], float time)
{
    if (BaseCameraNode* camera = GetEffectiveProxiedCamera()) {
        camera->GetFocusParameters(out, time);
        return;
    }
    for (int i = 0; i < 4; ++i)
        out[i] = 0.0f;
}

float ProxyCameraNode::GetNearClip() const
{
    const BaseCameraNode* camera = GetEffectiveProxiedCamera();
    return camera ? camera->GetNearClip() : m_storedNearClip;
}

float ProxyCameraNode::GetFarClip() const
{
    const BaseCameraNode* camera = GetEffectiveProxiedCamera();
    return camera ? camera->GetFarClip() : m_storedFarClip;
}

} // namespace Orvane::Scenegraph
