#include "fwdfx/FwdBaseNode.h"

#include "FXBase/Application/Document.h"
#include "FXBase/Application/Event.h"
#include "FXBase/Application/Layer.h"
#include "FXBase/Application/UpdateContext.h"
#include "FXBase/Effect/BaseRootNode.h"
#include "FXBase/Property/Property.h"
#include "FXBase/Property/PropertyGroup.h"
#include "FXBase/Property/PropertyInfoRequest.h"
#include "scenegraph/BaseNode.h"
#include "scenegraph/Node.h"

#include <string>

namespace Orvane::FwdFX {

namespace {

constexpr const char* kTransformGroup = "Transform";
constexpr const char* kInheritGroup = "Inherit Transform Channels";

// The transform properties in binding order, each with the engine envelope of its name.
struct TransformBinding {
    const char* m_name;
    uint32_t m_channel;
};
constexpr TransformBinding kTransformBindings[] = {
    {"Position X", Scenegraph::Node::kPositionX},       {"Position Y", Scenegraph::Node::kPositionY},
    {"Position Z", Scenegraph::Node::kPositionZ},       {"Rotation Pitch", Scenegraph::Node::kRotationPitch},
    {"Rotation Heading", Scenegraph::Node::kRotationHeading}, {"Rotation Bank", Scenegraph::Node::kRotationBank},
    {"Scale X", Scenegraph::Node::kScaleX},             {"Scale Y", Scenegraph::Node::kScaleY},
    {"Scale Z", Scenegraph::Node::kScaleZ},
};

bool InGroup(const FXBase::Property* property, const char* groupName)
{
    const FXBase::PropertyGroup* group = property ? property->GetParentGroup() : nullptr;
    return group && group->GetName() == groupName;
}

// The layer's root node when the node is in a layer that has one.
FXBase::Node* RootNodeOf(const FXBase::Node& node)
{
    const FXBase::Layer* layer = node.GetLayer();
    return layer ? layer->GetRootNode() : nullptr;
}

} // namespace

// ---- shared with the modifier base ----------------------------------------------------------

void AddOptions(FXBase::PropertyOptionList& list, std::initializer_list<std::pair<int32_t, const char*>> options)
{
    for (const auto& [value, label] : options)
        list.Add(FXBase::PropertyOption(value, label));
}

double CurrentFrameRate()
{
    const FXBase::Document* document = FXBase::Document::GetCurrent();
    return document ? static_cast<double>(document->GetTimeBase()) : 100.0;
}

double NodeStartSeconds(const FXBase::Node& node)
{
    return static_cast<double>(node.GetTime().GetStartTime()) / CurrentFrameRate();
}

double NodeEndSeconds(const FXBase::Node& node)
{
    return static_cast<double>(node.GetTime().GetEndTime()) / CurrentFrameRate();
}

void ForwardEventToEngine(Scenegraph::BaseNode* engineNode, const FXBase::Event* event)
{
    if (!engineNode || !event)
        return;
    switch (event->GetType()) {
    case FXBase::kEventTime:
        engineNode->OnTimeEvent();
        break;
    case FXBase::kEventOutOfRange:
    case FXBase::kEventResetState:
        engineNode->OnInactive();
        break;
    default:
        break;
    }
}

Scenegraph::RenderContext* RootRenderContextOf(FXBase::Effect& node)
{
    auto* root = dynamic_cast<FXBase::Effect*>(RootNodeOf(node));
    if (!root || !root->GetEngineScene())
        return nullptr;
    // The root answers for itself; a node that is its own root asks the effect's answer.
    return root == &node ? node.FXBase::Effect::GetRootRenderContext() : root->GetRootRenderContext();
}

float SceneSizeFactorOf(FXBase::Effect& node)
{
    auto* root = dynamic_cast<FXBase::Effect*>(RootNodeOf(node));
    if (!root || root == &node)
        return 2.0f;
    return root->GetManipulatorScale();
}

void FindCameraPropertiesOf(FXBase::Effect& node, Scenegraph::BaseNode* camera,
                            FXBase::Property* (&out)[FXBase::Effect::kNumCameraProperties])
{
    for (FXBase::Property*& property : out)
        property = nullptr;
    const FXBase::Layer* layer = node.GetLayer();
    FXBase::Node* root = RootNodeOf(node);
    if (!camera || !root || !root->GetEngineScene())
        return;

    // The root's built-in views: perspective, left, front, up and orbit.
    if (auto* rootNode = dynamic_cast<FXBase::BaseRootNode*>(root)) {
        static const char* const kPrefixes[FXBase::BaseRootNode::kNumBuiltInViews] = {
            "Perspective Camera ", "Left Camera ", "Front Camera ", "Up Camera ", "Orbit Camera "};
        for (int32_t view = 0; view < FXBase::BaseRootNode::kNumBuiltInViews; ++view) {
            if (rootNode->GetBuiltInView(view) != camera)
                continue;
            const std::string prefix = kPrefixes[view];
            const auto find = [&](const char* name) {
                return root->FindNodeProperty(FXBase::BaseRootNode::kCameraGroup, prefix + name);
            };
            out[0] = find("Position X");
            out[1] = find("Position Y");
            out[2] = find("Position Z");
            if (view == 0) {
                out[3] = find("Rotation X");
                out[4] = find("Rotation Y");
                out[5] = find("Rotation Z");
            } else if (view == FXBase::BaseRootNode::kNumBuiltInViews - 1) {
                out[3] = find("Rotation X");
                out[4] = find("Rotation Y");
                out[9] = find("Distance");
            } else {
                out[9] = find("Zoom");
            }
            return;
        }
    }

    // Another camera: the first layer node that owns it as its engine node.
    for (FXBase::Node* owner : layer->GetNodesWithEngineNode()) {
        if (!owner || owner->GetEngineNode() != camera)
            continue;
        out[0] = owner->FindNodeProperty(kTransformGroup, "Position X");
        out[1] = owner->FindNodeProperty(kTransformGroup, "Position Y");
        out[2] = owner->FindNodeProperty(kTransformGroup, "Position Z");
        out[3] = owner->FindNodeProperty(kTransformGroup, "Rotation Pitch");
        out[4] = owner->FindNodeProperty(kTransformGroup, "Rotation Heading");
        out[5] = owner->FindNodeProperty(kTransformGroup, "Rotation Bank");
        return;
    }
}

// ---- FwdBaseNode -----------------------------------------------------------------------------

FwdBaseNode::FwdBaseNode()
{
    AddPropertyFloat(kTransformGroup, "Position X", "0", &m_position[0]);
    AddPropertyFloat(kTransformGroup, "Position Y", "0", &m_position[1]);
    AddPropertyFloat(kTransformGroup, "Position Z", "0", &m_position[2]);
    AddPropertyFloat(kTransformGroup, "Rotation Heading", "0", &m_rotation[1]);
    AddPropertyFloat(kTransformGroup, "Rotation Pitch", "0", &m_rotation[0]);
    AddPropertyFloat(kTransformGroup, "Rotation Bank", "0", &m_rotation[2]);
    AddPropertyFloat(kTransformGroup, "Scale X", "1", &m_scale[0]);
    AddPropertyFloat(kTransformGroup, "Scale Y", "1", &m_scale[1]);
    AddPropertyFloat(kTransformGroup, "Scale Z", "1", &m_scale[2]);
    AddPropertyInt(kInheritGroup, "Position X", "1", &m_inheritPosition[0]);
    AddPropertyInt(kInheritGroup, "Position Y", "1", &m_inheritPosition[1]);
    AddPropertyInt(kInheritGroup, "Position Z", "1", &m_inheritPosition[2]);
    AddPropertyInt(kInheritGroup, "Rotation Heading", "1", &m_inheritRotation[0]);
    AddPropertyInt(kInheritGroup, "Rotation Pitch", "1", &m_inheritRotation[1]);
    AddPropertyInt(kInheritGroup, "Rotation Bank", "1", &m_inheritRotation[2]);
    AddPropertyInt(kInheritGroup, "Scale X", "1", &m_inheritScale[0]);
    AddPropertyInt(kInheritGroup, "Scale Y", "1", &m_inheritScale[1]);
    AddPropertyInt(kInheritGroup, "Scale Z", "1", &m_inheritScale[2]);
    AddPropertyInt(kInheritGroup, "World Position Only", "0", &m_worldPositionOnly);
    AddPropertyInt(kInheritGroup, "Inherit Time", "1", &m_inheritTime);
    if (FXBase::PropertyGroup* group = FindGroup(kInheritGroup))
        group->SetExpanded(false);
    SetName("Node");
}

FwdBaseNode::~FwdBaseNode() = default;

bool FwdBaseNode::Initialise()
{
    EvaluateProperties(0.0f);
    if (Scenegraph::BaseNode* engineNode = GetEngineNode()) {
        SyncEngineNode(engineNode);
        engineNode->SetStartTime(NodeStartSeconds(*this));
        engineNode->SetEndTime(NodeEndSeconds(*this));
        BindTransform(engineNode);
    }
    m_initialised = true;
    return Effect::Initialise();
}

void FwdBaseNode::Update(const FXBase::UpdateContext& context)
{
    if (Scenegraph::BaseNode* engineNode = GetEngineNode()) {
        engineNode->SetStartTime(NodeStartSeconds(*this));
        engineNode->SetEndTime(NodeEndSeconds(*this));
        if (IsActive())
            engineNode->m_flags |= Core::BaseNode::kFlagActive;
        else
            engineNode->m_flags &= ~Core::BaseNode::kFlagActive;
    }
    Effect::Update(context);
}

void FwdBaseNode::OnEvent(FXBase::Event* event)
{
    ForwardEventToEngine(GetEngineNode(), event);
    Effect::OnEvent(event);
}

void FwdBaseNode::SyncEngineNode(Scenegraph::BaseNode* target)
{
    EvaluateProperties(0.0f);
    if (!target)
        target = GetEngineNode();
    if (!target)
        return;
    if (target->IsKindOf(Scenegraph::Node::kTypeId))
        static_cast<Scenegraph::Node*>(target)->SetName(GetName().c_str());
    BindTransform(target);
    target->m_inheritTime = static_cast<uint32_t>(m_inheritTime);
}

void FwdBaseNode::BindTransform(Scenegraph::BaseNode* target)
{
    if (target->IsKindOf(Scenegraph::Node::kTypeId)) {
        auto* transformNode = static_cast<Scenegraph::Node*>(target);
        for (const TransformBinding& binding : kTransformBindings)
            BindEnvelope(kTransformGroup, binding.m_name, 0, transformNode->GetTransformEnvelope(binding.m_channel));
    }
    target->m_inheritanceMask = BuildInheritanceMask(target->m_inheritanceMask);
}

uint32_t FwdBaseNode::BuildInheritanceMask(uint32_t mask) const
{
    const int32_t channels[9] = {m_inheritPosition[0], m_inheritPosition[1], m_inheritPosition[2],
                                 m_inheritRotation[0], m_inheritRotation[1], m_inheritRotation[2],
                                 m_inheritScale[0],    m_inheritScale[1],    m_inheritScale[2]};
    mask &= ~(Scenegraph::BaseNode::kInheritAll | Scenegraph::BaseNode::kWorldPositionOnly);
    for (uint32_t bit = 0; bit < 9; ++bit)
        if (channels[bit] != 0)
            mask |= 1u << bit;
    if (m_worldPositionOnly != 0)
        mask |= Scenegraph::BaseNode::kWorldPositionOnly;
    return mask;
}

Scenegraph::RenderContext* FwdBaseNode::GetRootRenderContext()
{
    return RootRenderContextOf(*this);
}

void FwdBaseNode::GetCameraProperties(Scenegraph::BaseNode* camera, FXBase::Property* (&out)[kNumCameraProperties])
{
    FindCameraPropertiesOf(*this, camera, out);
}

float FwdBaseNode::GetManipulatorScale()
{
    return SceneSizeFactorOf(*this);
}

bool FwdBaseNode::GetPropertyInfo(FXBase::PropertyInfoRequest& request)
{
    FXBase::Property* property = request.m_property;
    if (!property)
        return Effect::GetPropertyInfo(request);
    const std::string& name = property->GetName();
    switch (request.m_infoType) {
    case FXBase::kInfoChannelNames:
        if (name == "Position" || name == "Scale") {
            request.m_channelNames.PushBack("X");
            request.m_channelNames.PushBack("Y");
            request.m_channelNames.PushBack("Z");
            return true;
        }
        if (name == "Rotation") {
            request.m_channelNames.PushBack("Pitch");
            request.m_channelNames.PushBack("Heading");
            request.m_channelNames.PushBack("Bank");
            return true;
        }
        break;
    case FXBase::kInfoWidget:
        if (name == "Inherit Time" || InGroup(property, kInheritGroup)) {
            request.m_widget = FXBase::kWidgetCheckBox;
            return true;
        }
        break;
    case FXBase::kInfoStep:
        request.m_step = 0.01f;
        return true;
    case FXBase::kInfoEnabled:
        if (name == "World Position Only" || name == "Inherit Time")
            break;
        if (InGroup(property, kInheritGroup) && m_worldPositionOnly != 0) {
            request.m_enabled = false;
            return true;
        }
        break;
    case FXBase::kInfoIsRotation:
        if (name == "Rotation Heading" || name == "Rotation Pitch" || name == "Rotation Bank") {
            request.m_isRotation = true;
            return true;
        }
        break;
    default:
        break;
    }
    return Effect::GetPropertyInfo(request);
}

void FwdBaseNode::OnPropertyChanged(FXBase::Property* property)
{
    Effect::OnPropertyChanged(property);
    if (m_initialised)
        SyncEngineNode(GetEngineNode());
}

} // namespace Orvane::FwdFX
