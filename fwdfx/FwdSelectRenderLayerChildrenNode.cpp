#include "fwdfx/FwdSelectRenderLayerChildrenNode.h"

namespace Orvane::FwdFX {

FwdSelectRenderLayerChildrenNode::FwdSelectRenderLayerChildrenNode()
{
    SetColour(0xF5F5F5);
    SetName("Select Render Layer Children");
    AddPropertyFloat(kGroup, "Active", "1", &m_active);
    AddPropertyInt(kGroup, "Mode", "0", &m_mode);
    AddPropertyInt(kGroup, "Camera Clip Plane Mode", "0", &m_clipPlaneMode);
    AddPropertyFloat(kGroup, "Camera Clip Plane Distance", "10", &m_clipPlaneDistance);
}

FwdSelectRenderLayerChildrenNode::~FwdSelectRenderLayerChildrenNode() = default;

bool FwdSelectRenderLayerChildrenNode::Initialise()
{
    m_initialised = true;
    return Effect::Initialise();
}

void FwdSelectRenderLayerChildrenNode::Update(const FXBase::UpdateContext& context)
{
    Effect::Update(context);
    CopyValues(m_engineNode);
}

void FwdSelectRenderLayerChildrenNode::SyncEngineNode(Scenegraph::BaseNode* target)
{
    EvaluateProperties(0.0f);
    Fwd::SelectRenderLayerChildrenNode* engine = dynamic_cast<Fwd::SelectRenderLayerChildrenNode*>(target);
    if (!engine)
        engine = &m_engineNode;
    BindEnvelope(kGroup, "Active", 0, &engine->GetActiveEnvelope());
    BindEnvelope(kGroup, "Camera Clip Plane Distance", 0, &engine->GetClipPlaneDistanceEnvelope());
    CopyValues(*engine);
}

void FwdSelectRenderLayerChildrenNode::OnPropertyChanged(FXBase::Property* property)
{
    Effect::OnPropertyChanged(property);
    if (m_initialised)
        SyncEngineNode(nullptr);
}

void FwdSelectRenderLayerChildrenNode::CopyValues(Fwd::SelectRenderLayerChildrenNode& target) const
{
    target.m_clipPlaneMode = m_clipPlaneMode;
    target.m_mode = m_mode;
}

} // namespace Orvane::FwdFX
