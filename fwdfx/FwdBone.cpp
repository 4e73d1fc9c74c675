#include "fwdfx/FwdBone.h"

#include "FXBase/Application/Layer.h"
#include "FXBase/Property/Property.h"
#include "FXBase/Property/PropertyInfoRequest.h"
#include "FXBase/Property/PropertyNumber.h"

#include <cmath>

namespace Orvane::FwdFX {

namespace {

constexpr double kBoneDegreesToRadians = 0.017453292519943295;
constexpr const char* kRecordRestPose = "Record Rest Pose";
constexpr const char* kResetToRestPose = "Reset To Rest Pose";

void SetNumberProperty(FXBase::Node& node, const char* group, const char* name, float value)
{
    FXBase::Property* property = node.FindProperty(group, name);
    if (property && property->GetPropertyType() == FXBase::kPropertyNumber)
        static_cast<FXBase::PropertyNumber*>(property)->SetChannelValue(0, value);
}

float Radians(float degrees)
{
    return static_cast<float>(degrees * kBoneDegreesToRadians);
}

} // namespace

FwdBone::FwdBone()
{
    AddPropertyInt("Attributes", "Active", "1", &m_active);
    AddPropertyString("Attributes", "Weightmap Name", "", &m_weightMapName);
    AddPropertyInt("Attributes", "Weightmap Only", "0", &m_weightMapOnly);
    AddPropertyFloat("Attributes", "Bone Strength", "1", &m_boneStrength);
    AddPropertyFloat("Attributes", "Rest Position X", "0", &m_restPosition[0]);
    AddPropertyFloat("Attributes", "Rest Position Y", "0", &m_restPosition[1]);
    AddPropertyFloat("Attributes", "Rest Position Z", "0", &m_restPosition[2]);
    AddPropertyFloat("Attributes", "Rest Heading", "0", &m_restRotation[0]);
    AddPropertyFloat("Attributes", "Rest Pitch", "0", &m_restRotation[1]);
    AddPropertyFloat("Attributes", "Rest Bank", "0", &m_restRotation[2]);
    AddPropertyFloat("Attributes", "Rest Length", "1", &m_restLength);
    AddPropertyFloat("Limits", "Heading Limits", "-360,360", m_headingLimits);
    AddPropertyFloat("Limits", "Pitch Limits", "-360,360", m_pitchLimits);
    AddPropertyFloat("Limits", "Bank Limits", "-360,360", m_bankLimits);
    SetName("Bone");
}

FwdBone::~FwdBone() = default;

void FwdBone::GetActions(std::vector<FXBase::NodeAction>& list)
{
    for (const char* name : {kRecordRestPose, kResetToRestPose}) {
        FXBase::NodeAction action;
        action.m_label = name;
        action.m_kind = 0;
        action.m_enabled = true;
        action.m_flagB = false;
        action.m_flagC = true;
        list.push_back(action);
    }
}

void FwdBone::ExecuteAction(const std::string& name)
{
    if (name == kRecordRestPose)
        RecordRestPose();
    else if (name == kResetToRestPose)
        ResetToRestPose();
}

void FwdBone::SyncEngineNode(Scenegraph::BaseNode* target)
{
    FwdBaseNode::SyncEngineNode(target);
    Scenegraph::Bone* bone = &m_engineNode;
    if (target && target->IsKindOf(Scenegraph::Bone::kTypeId))
        bone = static_cast<Scenegraph::Bone*>(target);
    bone->m_weightMapName = m_weightMapName;
    bone->SetName(GetName().c_str());
    bone->m_weightMapOnly = m_weightMapOnly;
    bone->m_active = m_active;
    for (int i = 0; i < 3; ++i) {
        bone->m_restPosition[i] = m_restPosition[i];
        bone->m_restRotation[i] = m_restRotation[i];
    }
    bone->m_boneStrength = m_boneStrength;
    bone->m_restLength = m_restLength;
    bone->m_headingMinimum = Radians(m_headingLimits[0]);
    bone->m_headingMaximum = Radians(m_headingLimits[1]);
    bone->m_pitchMinimum = Radians(m_pitchLimits[0]);
    bone->m_pitchMaximum = Radians(m_pitchLimits[1]);
    bone->m_bankMinimum = Radians(m_bankLimits[0]);
    bone->m_bankMaximum = Radians(m_bankLimits[1]);
}

bool FwdBone::GetPropertyInfo(FXBase::PropertyInfoRequest& request)
{
    if (request.m_property && request.m_infoType == FXBase::kInfoWidget) {
        const std::string& name = request.m_property->GetName();
        if (name == "Active" || name == "Weightmap Only") {
            request.m_widget = FXBase::kWidgetCheckBox;
            return true;
        }
    }
    return FwdBaseNode::GetPropertyInfo(request);
}

// ---- rest pose actions -------------------------------------------------------------------

void FwdBone::RecordRestPose()
{
    VisitedBones visited;
    RecordRestPose(visited);
}

void FwdBone::ResetToRestPose()
{
    VisitedBones visited;
    ResetToRestPose(visited);
}

std::vector<FwdBone*> FwdBone::LinkedChildBones() const
{
    std::vector<FwdBone*> bones;
    const FXBase::Layer* layer = GetLayer();
    if (!layer)
        return bones;
    for (const FXBase::ChildLink& link : GetChildLinks()) {
        FXBase::Node* child = layer->FindNodeByGuid(link.m_guid);
        if (!child || child->GetNodeKind() != kNodeKindEffect)
            continue;
        auto* bone = dynamic_cast<FwdBone*>(child);
        if (bone && bone->GetClassId() == GetClassId())
            bones.push_back(bone);
    }
    return bones;
}

void FwdBone::RecordRestPose(VisitedBones& visited)
{
    if (!GetLayer() || !visited.insert(this).second)
        return;

    using Channel = Scenegraph::Node::TransformChannel;
    const auto value = [](Scenegraph::Node& node, Channel channel) {
        return node.GetTransformEnvelope(channel)->GetValue();
    };
    m_restPosition[0] = value(m_engineNode, Scenegraph::Node::kPositionX);
    m_restPosition[1] = value(m_engineNode, Scenegraph::Node::kPositionY);
    m_restPosition[2] = value(m_engineNode, Scenegraph::Node::kPositionZ);
    m_restRotation[0] = value(m_engineNode, Scenegraph::Node::kRotationHeading);
    m_restRotation[1] = value(m_engineNode, Scenegraph::Node::kRotationPitch);
    m_restRotation[2] = value(m_engineNode, Scenegraph::Node::kRotationBank);

    // The rest length reaches the first child bone.
    for (uint32_t i = 0; i < m_engineNode.GetNumChildren(); ++i) {
        Scenegraph::BaseNode* child = m_engineNode.GetChild(i);
        if (!child || !child->IsKindOf(Scenegraph::Bone::kTypeId))
            continue;
        auto* childBone = static_cast<Scenegraph::Bone*>(child);
        const float x = value(*childBone, Scenegraph::Node::kPositionX);
        const float y = value(*childBone, Scenegraph::Node::kPositionY);
        const float z = value(*childBone, Scenegraph::Node::kPositionZ);
        m_restLength = std::sqrt(x * x + y * y + z * z);
        break;
    }

    SetNumberProperty(*this, "Attributes", "Rest Position X", m_restPosition[0]);
    SetNumberProperty(*this, "Attributes", "Rest Position Y", m_restPosition[1]);
    SetNumberProperty(*this, "Attributes", "Rest Position Z", m_restPosition[2]);
    SetNumberProperty(*this, "Attributes", "Rest Heading", m_restRotation[0]);
    SetNumberProperty(*this, "Attributes", "Rest Pitch", m_restRotation[1]);
    SetNumberProperty(*this, "Attributes", "Rest Bank", m_restRotation[2]);
    SetNumberProperty(*this, "Attributes", "Rest Length", m_restLength);

    for (FwdBone* child : LinkedChildBones())
        child->RecordRestPose(visited);
    SyncEngineNode(&m_engineNode);
}

void FwdBone::ResetToRestPose(VisitedBones& visited)
{
    if (!GetLayer() || !visited.insert(this).second)
        return;
    SetNumberProperty(*this, "Transform", "Position X", m_restPosition[0]);
    SetNumberProperty(*this, "Transform", "Position Y", m_restPosition[1]);
    SetNumberProperty(*this, "Transform", "Position Z", m_restPosition[2]);
    SetNumberProperty(*this, "Transform", "Rotation Heading", m_restRotation[0]);
    SetNumberProperty(*this, "Transform", "Rotation Pitch", m_restRotation[1]);
    SetNumberProperty(*this, "Transform", "Rotation Bank", m_restRotation[2]);
    for (FwdBone* child : LinkedChildBones())
        child->ResetToRestPose(visited);
    SyncEngineNode(&m_engineNode);
}

} // namespace Orvane::FwdFX
