#include "fwdfx/FwdBaseModifier.h"

#include "FXBase/Property/PropertyInfoRequest.h"
#include "fwd/BasePostProcessNode.h"
#include "fwd/VideoProcessingBaseNode.h"
#include "fwdfx/FwdBaseNode.h"
#include "scenegraph/Node.h"

namespace Orvane::FwdFX {

namespace {

// Marks the engine node's settings as changed when it is a post-process node.
void MarkSettingsChanged(Scenegraph::BaseNode* engineNode)
{
    if (engineNode && engineNode->IsKindOf(Fwd::BasePostProcessNode::kTypeId))
        static_cast<Fwd::BasePostProcessNode*>(engineNode)->m_settingsChanged = 1;
}

// The same for a time range or active state that changed: a post-process node, else a
// video-processing node.
void MarkRangeChanged(Scenegraph::BaseNode* engineNode)
{
    if (engineNode->IsKindOf(Fwd::BasePostProcessNode::kTypeId))
        MarkSettingsChanged(engineNode);
    else if (engineNode->IsKindOf(Fwd::VideoProcessingBaseNode::kTypeId))
        static_cast<Fwd::VideoProcessingBaseNode*>(engineNode)->m_settingsChanged = 1;
}

} // namespace

FwdBaseModifier::FwdBaseModifier()
{
    SetName("Node");
}

FwdBaseModifier::~FwdBaseModifier() = default;

bool FwdBaseModifier::Initialise()
{
    EvaluateProperties(0.0f);
    SyncEngineNode(GetEngineNode());
    m_initialised = true;
    return Effect::Initialise();
}

void FwdBaseModifier::Update(const FXBase::UpdateContext& context)
{
    if (Scenegraph::BaseNode* engineNode = GetEngineNode()) {
        const double start = NodeStartSeconds(*this);
        const double end = NodeEndSeconds(*this);
        const bool active = IsActive();
        // A comparison with NaN counts as a change.
        const bool changed = !(start == engineNode->GetStartTime()) || !(end == engineNode->GetEndTime()) ||
                             ((engineNode->m_flags & Core::BaseNode::kFlagActive) != 0) != active;
        engineNode->SetStartTime(start);
        engineNode->SetEndTime(end);
        if (active)
            engineNode->m_flags |= Core::BaseNode::kFlagActive;
        else
            engineNode->m_flags &= ~Core::BaseNode::kFlagActive;
        if (changed)
            MarkRangeChanged(engineNode);
    }
    Effect::Update(context);
}

void FwdBaseModifier::OnEvent(FXBase::Event* event)
{
    ForwardEventToEngine(GetEngineNode(), event);
    Effect::OnEvent(event);
}

void FwdBaseModifier::SyncEngineNode(Scenegraph::BaseNode* target)
{
    EvaluateProperties(0.0f);
    if (!target)
        target = GetEngineNode();
    if (!target)
        return;
    if (target->IsKindOf(Scenegraph::Node::kTypeId))
        static_cast<Scenegraph::Node*>(target)->SetName(GetName().c_str());
    MarkSettingsChanged(target);
}

Scenegraph::RenderContext* FwdBaseModifier::GetRootRenderContext()
{
    return RootRenderContextOf(*this);
}

void FwdBaseModifier::GetCameraProperties(Scenegraph::BaseNode* camera,
                                          FXBase::Property* (&out)[kNumCameraProperties])
{
    FindCameraPropertiesOf(*this, camera, out);
}

float FwdBaseModifier::GetManipulatorScale()
{
    return SceneSizeFactorOf(*this);
}

bool FwdBaseModifier::GetPropertyInfo(FXBase::PropertyInfoRequest& request)
{
    if (request.m_property && request.m_infoType == FXBase::kInfoStep) {
        request.m_step = 0.01f;
        return true;
    }
    return Effect::GetPropertyInfo(request);
}

void FwdBaseModifier::OnPropertyChanged(FXBase::Property* property)
{
    Effect::OnPropertyChanged(property);
    if (m_initialised)
        SyncEngineNode(GetEngineNode());
}

} // namespace Orvane::FwdFX
