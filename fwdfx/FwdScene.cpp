#include "fwdfx/FwdScene.h"

#include "Core/Math/Keyframe.h"
#include "Core/System/StringUtils.h"
#include "FXBase/Application/ChildNode.h"
#include "FXBase/Application/Instance.h"
#include "FXBase/Property/Property.h"
#include "FXBase/Property/PropertyGroup.h"
#include "FXBase/Property/PropertyInfoRequest.h"
#include "FXBase/Property/PropertyNumber.h"
#include "FXBase/Property/PropertyOption.h"
#include "FXBase/Resource/BaseSceneResource.h"
#include "fwd/ObjectNode.h"
#include "fwdfx/ShaderResource.h"
#include "fwdfx/UberShaderResource.h"
#include "scenegraph/BaseCameraNode.h"
#include "scenegraph/Bone.h"
#include "scenegraph/LightNode.h"
#include "scenegraph/Node.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace Orvane::FwdFX {

namespace FwdSceneDetail {

constexpr const char* kAttributes = "Attributes";

constexpr std::array<std::string_view, 5> kRebuildProperties = {
    "3D Scene", "Use Cameras", "Use Lights", "Ignore Empty Nodes", "Instance Duplicate Objects"};

// Per-node settings that the records copy into the sub-nodes' engine nodes.
constexpr std::array<std::string_view, 11> kNodeProperties = {
    "Shader", "Subpatch Distance", "Object Dissolve", "Normal Map Mode", "Lit", "Casts Shadows",
    "Subsurface Scatter Enabled", "Environment Map Enabled", "Reflection Enabled", "Refraction Enabled",
    "Tessellation Enabled"};

constexpr std::array<std::string_view, 11> kYesNoProperties = {
    "Casts Shadows", "Lit", "Render Z Only", "Render To Shadows Only", "Culling Enabled",
    "Subsurface Scatter Enabled", "Environment Map Enabled", "Reload Materials From File", "Reflection Enabled",
    "Refraction Enabled", "Normalise Spline Time"};

constexpr std::array<std::string_view, 19> kToggleProperties = {
    "Lock to Frame Rate", "Casts Shadows", "Lit", "Render Z Only", "Render To Shadows Only", "Culling Enabled",
    "Subsurface Scatter Enabled", "Environment Map Enabled", "Reload Materials From File", "Reflection Enabled",
    "Refraction Enabled", "Tessellation Enabled", "Show Spline", "Use Cameras", "Use Lights",
    "Normalise Spline Time", "Store Node Properties On Root", "Ignore Empty Nodes", "Instance Duplicate Objects"};

constexpr std::array<std::string_view, 7> kDropDownProperties = {
    "Loop Mode", "Animation Set", "Normal Map Mode", "Alpha Mode", "Spline Time Mode", "Colour Texture UV Set",
    "Diffuse Texture UV Set"};

template <size_t N>
bool IsOneOf(const std::array<std::string_view, N>& names, std::string_view name)
{
    for (std::string_view candidate : names)
        if (candidate == name)
            return true;
    return false;
}

// One of the five scene resource classes, found by its class id text; null otherwise.
FXBase::BaseSceneResource* AcceptedSceneResource(FXBase::Resource* resource)
{
    if (!resource)
        return nullptr;
    const char* typeId = resource->GetTypeId();
    for (const char* accepted : FwdScene::kSceneResourceIds)
        if (typeId && std::strcmp(typeId, accepted) == 0)
            return dynamic_cast<FXBase::BaseSceneResource*>(resource);
    return nullptr;
}

} // namespace FwdSceneDetail

FwdScene::FwdScene()
{
    using FwdSceneDetail::kAttributes;
    SetColour(0xAAFFAA);
    SetName("Scene");
    AddPropertyInt(kAttributes, "Store Node Properties On Root", "1", &m_storeNodePropertiesOnRoot);
    AddPropertyResource(kAttributes, "3D Scene", "0", &m_sceneResource);
    AddPropertyAlias(kAttributes, "3D Scene", "Lightwave Scene");
    AddPropertyResource(kAttributes, "Shader", "0", &m_shaderResource);
    AddPropertyFloat(kAttributes, "Loop Start", "0", &m_loopStart);
    AddPropertyFloat(kAttributes, "Loop End", "100", &m_loopEnd);
    AddPropertyFloat(kAttributes, "Playback Speed", "1", &m_playbackSpeed);
    AddPropertyFloat(kAttributes, "Visible", "1", &m_visible);
    AddPropertyInt(kAttributes, "Loop Mode", "0", &m_loopMode);
    AddPropertyInt(kAttributes, "Reload Materials From File", "0", &m_reloadMaterials);
    AddPropertyAlias(kAttributes, "Reload Materials From File", "Reload Materials From LWS");
    AddPropertyInt(kAttributes, "Lock to Frame Rate", "0", &m_lockToFrameRate);
    AddPropertyInt(kAttributes, "Locked Frame Rate", "25", &m_lockedFrameRate);
    AddPropertyInt(kAttributes, "Use Cameras", "0", &m_useCameras);
    AddPropertyInt(kAttributes, "Use Lights", "0", &m_useLights);
    AddPropertyInt(kAttributes, "Ignore Empty Nodes", "0", &m_ignoreEmptyNodes);
    AddPropertyInt(kAttributes, "Instance Duplicate Objects", "0", &m_instanceDuplicateObjects);
    AddPropertyInt(kAttributes, "Animation Set", "0", &m_animationSet);
    AddPropertyResource(kAttributes, "Deformer Shader", "0", &m_deformerShaderResource);
}

// The records go first, releasing their groups and properties; the sub-nodes, which own
// their engine nodes, go with the base.
FwdScene::~FwdScene() { DeleteNodeProperties(); }

// ---------------------------------------------------------------------------------------
// Time line
// ---------------------------------------------------------------------------------------

void FwdScene::SetTimeProvider(Scenegraph::LWSSceneRootNode& root) { root.SetTimeProvider(true); }

void FwdScene::SetTimeLineKeys(Scenegraph::LWSSceneRootNode& root)
{
    Core::Keyframe* keyframe = root.GetTimeControllerEnvelope().GetKeyframe();
    if (!keyframe)
        return;
    Core::KeyframeKey* first = keyframe->GetKey(0);
    Core::KeyframeKey* second = keyframe->GetKey(1);
    if (!first || !second)
        return;
    const float span = std::fabs(m_loopEnd - m_loopStart) * m_playbackSpeed;
    first->m_values[0] = m_loopStart;
    first->SetTime(0.0f);
    second->m_values[0] = m_loopEnd;
    // The frame number orders the keys: rounded down rather than toward zero, so a key
    // less than a second before 0 (a negative speed) still sorts before the first.
    second->SetFrameAndTime(static_cast<int32_t>(std::floor(span)), span);
    // A speed of 0 or below puts the second key at or before the first: sorted, a
    // negative speed plays the loop backwards and a zero span holds the first value.
    keyframe->SortKeys();
    const int32_t behaviour = m_loopMode == 0 ? Core::kBehaviourRepeat : Core::kBehaviourConstant;
    keyframe->SetPreBehaviour(behaviour);
    keyframe->SetPostBehaviour(behaviour);
}

void FwdScene::ConnectQuantiser(Scenegraph::LWSSceneRootNode& root)
{
    root.GetTimeControllerEnvelope().Connect(&m_timeQuantiser);
}

void FwdScene::SetQuantiserStep()
{
    if (!m_lockToFrameRate) {
        m_timeQuantiser.SetStep(0.0f);
        return;
    }
    const int32_t rate = m_lockedFrameRate < 2 ? 1 : m_lockedFrameRate;
    m_timeQuantiser.SetStep(1.0f / static_cast<float>(rate));
}

void FwdScene::SetRootTimeRange(Scenegraph::LWSSceneRootNode& root)
{
    root.SetStartTime(NodeStartSeconds(*this));
    root.SetEndTime(NodeEndSeconds(*this));
}

// ---------------------------------------------------------------------------------------
// Lifecycle
// ---------------------------------------------------------------------------------------

bool FwdScene::Initialise()
{
    FwdBaseNode::Initialise();
    FXBase::Property* storeOnRoot = FindProperty(FwdSceneDetail::kAttributes, "Store Node Properties On Root");
    if (storeOnRoot && storeOnRoot->GetPropertyType() == FXBase::kPropertyNumber) {
        static_cast<FXBase::PropertyNumber*>(storeOnRoot)->SetChannelValue(0, 0.0f);
        storeOnRoot->Evaluate(0.0f, true);
    }
    if (m_nodePropertiesDirty) {
        ApplyNodeProperties(nullptr);
        m_nodePropertiesDirty = false;
    }
    m_sceneInitialised = true;
    return true;
}

void FwdScene::Update(const FXBase::UpdateContext& context)
{
    FwdBaseNode::Update(context);
    if (m_nodePropertiesDirty) {
        ApplyNodeProperties(nullptr);
        m_nodePropertiesDirty = false;
    }
    SetTimeProvider(m_sceneRoot);
    SetTimeLineKeys(m_sceneRoot);
    ConnectQuantiser(m_sceneRoot);
    SetQuantiserStep();
    SetRootTimeRange(m_sceneRoot);

    const double start = NodeStartSeconds(*this);
    const double end = NodeEndSeconds(*this);
    const bool nodeActive = IsActive();
    for (uint32_t i = 0; i < GetNumChildNodes(); ++i) {
        FXBase::Node::ChildNode* child = GetChildNode(i);
        Scenegraph::BaseNode* engineNode = child ? child->GetEngineNode() : nullptr;
        if (!engineNode)
            continue;
        engineNode->SetStartTime(start);
        engineNode->SetEndTime(end);
        const bool off = (engineNode->IsKindOf(Scenegraph::BaseCameraNode::kTypeId) && !m_useCameras) ||
                         (engineNode->IsKindOf(Scenegraph::LightNode::kTypeId) && !m_useLights) ||
                         !child->m_visible || !nodeActive;
        if (off)
            engineNode->m_flags &= ~Core::BaseNode::kFlagActive;
        else
            engineNode->m_flags |= Core::BaseNode::kFlagActive;
    }
}

void FwdScene::SyncEngineNode(Scenegraph::BaseNode* target)
{
    FwdBaseNode::SyncEngineNode(target);
    Scenegraph::LWSSceneRootNode* root = &m_sceneRoot;
    if (target && target->IsKindOf(Scenegraph::LWSSceneRootNode::kTypeId))
        root = static_cast<Scenegraph::LWSSceneRootNode*>(target);
    BindEnvelope(FwdSceneDetail::kAttributes, "Visible", 0, &root->GetVisibleEnvelope());

    SetTimeProvider(*root);
    if (root->GetTimeControllerEnvelope().GetKeyframe()) {
        SetTimeLineKeys(*root);
        ConnectQuantiser(*root);
    }
    SetRootTimeRange(*root);
    SetQuantiserStep();
    SyncChildNodes(nullptr);
}

void FwdScene::SyncChildNodes(FXBase::Instance* instance)
{
    FXBase::Node* target = instance ? static_cast<FXBase::Node*>(instance) : this;
    const double start = NodeStartSeconds(*this);
    const double end = NodeEndSeconds(*this);
    for (uint32_t i = 0; i < target->GetNumChildNodes(); ++i) {
        FXBase::Node::ChildNode* child = target->GetChildNode(i);
        Scenegraph::BaseNode* engineNode = child ? child->GetEngineNode() : nullptr;
        if (!engineNode)
            continue;
        engineNode->SetStartTime(start);
        engineNode->SetEndTime(end);
        engineNode->m_passTimeToChildren = 0;
        engineNode->m_timeSourceNode = &m_sceneRoot;
        if (engineNode->IsKindOf(Scenegraph::Node::kTypeId))
            static_cast<Scenegraph::Node*>(engineNode)->SelectBakedTrack(m_animationSet);
    }
    ApplyNodeProperties(target);
}

// ---------------------------------------------------------------------------------------
// Sub-nodes and their records
// ---------------------------------------------------------------------------------------


void FwdScene::CollectNodes(std::vector<Scenegraph::BaseNode*>& list, Scenegraph::BaseNode* node)
{
    if (!node)
        return;
    list.push_back(node);
    for (uint32_t i = 0; i < node->GetNumChildren(); ++i)
        CollectNodes(list, node->GetChild(i));
}

void FwdScene::CollectNonEmptyNodes(std::vector<Scenegraph::BaseNode*>& list, Scenegraph::BaseNode* node) const
{
    if (!node)
        return;
    if (HasContent(node, m_useCameras != 0, m_useLights != 0))
        list.push_back(node);
    for (uint32_t i = 0; i < node->GetNumChildren(); ++i)
        CollectNonEmptyNodes(list, node->GetChild(i));
}

bool FwdScene::HasContent(Scenegraph::BaseNode* node, bool useCameras, bool useLights)
{
    if (!node)
        return false;
    if (node->IsKindOf(Fwd::ObjectNode::kTypeId) || node->IsKindOf(Scenegraph::Bone::kTypeId))
        return true;
    if (useCameras && node->IsKindOf(Scenegraph::BaseCameraNode::kTypeId))
        return true;
    if (useLights && node->IsKindOf(Scenegraph::LightNode::kTypeId))
        return true;
    for (uint32_t i = 0; i < node->GetNumChildren(); ++i)
        if (HasContent(node->GetChild(i), useCameras, useLights))
            return true;
    return false;
}

namespace FwdSceneDetail {

constexpr int32_t kSubNodeWidth = 140;
constexpr int32_t kSubNodeHeight = 22;

} // namespace FwdSceneDetail

void FwdScene::LayoutChildNodes(FXBase::Node::ChildNode* subNode, int32_t x, int32_t& y)
{
    using FwdSceneDetail::kSubNodeHeight;
    using FwdSceneDetail::kSubNodeWidth;
    if (!subNode)
        return;
    const bool isRoot = GetNumChildNodes() > 0 && subNode == GetChildNode(0);
    int32_t bottom = y;
    for (const FXBase::ChildLink& link : subNode->m_impliedChildLinks) {
        FXBase::Node::ChildNode* child = FindChildNode(link.m_subNodeId);
        if (!child)
            continue;
        int32_t width = 0;
        for (const FXBase::ChildLink& grandLink : child->m_impliedChildLinks) {
            if (FXBase::Node::ChildNode* grandChild = FindChildNode(grandLink.m_subNodeId))
                width += std::max(MeasureSubtreeWidth(grandChild), kSubNodeWidth);
            width += 10;
        }
        child->m_rect = {x, y, x + kSubNodeWidth, y + kSubNodeHeight};
        int32_t childY = y + 42;
        LayoutChildNodes(child, isRoot ? x + kSubNodeWidth : x + 10, childY);
        bottom = std::max(bottom, childY);
        if (isRoot)
            y = childY + 4;
        else
            x += width < 130 ? kSubNodeWidth : width + 10;
    }
    y = bottom;
}

int32_t FwdScene::MeasureSubtreeWidth(FXBase::Node::ChildNode* subNode)
{
    if (!subNode)
        return 0;
    int32_t width = 0;
    for (const FXBase::ChildLink& link : subNode->m_impliedChildLinks) {
        if (FXBase::Node::ChildNode* child = FindChildNode(link.m_subNodeId))
            width += std::max(MeasureSubtreeWidth(child), FwdSceneDetail::kSubNodeWidth);
        width += 10;
    }
    return width;
}

void FwdScene::ApplyDeformerShader()
{
    const auto* effect = dynamic_cast<const ShaderResource*>(m_deformerShaderResource);
    Fwd::BaseShader* shader = effect ? effect->GetEffect() : nullptr;
    for (uint32_t i = 0; i < GetNumChildNodes(); ++i) {
        FXBase::Node::ChildNode* child = GetChildNode(i);
        Scenegraph::BaseNode* engineNode = child ? child->GetEngineNode() : nullptr;
        if (engineNode && engineNode->IsKindOf(Fwd::ObjectNode::kTypeId))
            static_cast<Fwd::ObjectNode*>(engineNode)->m_activeDeformerShader = shader;
    }
}

Scenegraph::BaseNode* FwdScene::ImportedRootOf(FXBase::Resource* resource)
{
    FXBase::BaseSceneResource* scene = FwdSceneDetail::AcceptedSceneResource(resource);
    return scene ? scene->GetImportedRoot() : nullptr;
}

// ---------------------------------------------------------------------------------------
// Editor answers and property changes
// ---------------------------------------------------------------------------------------

std::string FwdScene::GetInfoText()
{
    const FXBase::BaseSceneResource* scene = FwdSceneDetail::AcceptedSceneResource(m_sceneResource);
    if (!scene)
        return std::string();
    std::string drive, directory, name, extension;
    Core::SplitPath(scene->GetPath(), drive, directory, name, extension);
    return " : " + name + extension;
}

bool FwdScene::GetPropertyInfo(FXBase::PropertyInfoRequest& request)
{
    using namespace FwdSceneDetail;
    if (!request.m_property)
        return FwdBaseNode::GetPropertyInfo(request);
    if (GetRecordPropertyInfo(request))
        return true;
    const std::string& name = request.m_property->GetName();
    switch (request.m_infoType) {
    case FXBase::kInfoOptions:
        if (name == "Loop Mode") {
            AddOptions(request.m_options, {{0, "Repeat"}, {1, "One Shot"}});
            return true;
        }
        if (IsOneOf(kYesNoProperties, name)) {
            AddOptions(request.m_options, {{0, "No"}, {1, "Yes"}});
            return true;
        }
        if (name == "Normal Map Mode") {
            AddOptions(request.m_options, {{0, "Disabled"},
                                           {1, "Normal Mapping"},
                                           {2, "Parallax Mapping"},
                                           {3, "Parallax Occlusion Mapping"}});
            return true;
        }
        if (name == "Alpha Mode") {
            AddOptions(request.m_options, {{0, "Opaque"}, {1, "Alpha To Coverage"}, {2, "Alpha Blended"}});
            return true;
        }
        if (name == "Spline Time Mode") {
            AddOptions(request.m_options, {{0, "Knots"}, {1, "Length"}});
            return true;
        }
        // The UV-set names come from the sub-node's object; without one nothing is added.
        if (name == "Colour Texture UV Set" || name == "Diffuse Texture UV Set")
            return true;
        if (name == "Animation Set") {
            // The takes of an FBX scene by index; a single default otherwise.
            const FXBase::BaseSceneResource* scene = AcceptedSceneResource(m_sceneResource);
            const uint32_t stacks = scene && std::strcmp(scene->GetTypeId(), kFBXResourceId) == 0
                                        ? scene->GetNumAnimationStacks()
                                        : 0;
            for (uint32_t i = 0; i < stacks; ++i)
                request.m_options.Add(
                    FXBase::PropertyOption(static_cast<int32_t>(i), scene->GetAnimationStackName(i)));
            if (stacks == 0)
                AddOptions(request.m_options, {{0, "<Default>"}});
            return true;
        }
        break;
    case FXBase::kInfoWidget:
        if (IsOneOf(kToggleProperties, name)) {
            request.m_widget = FXBase::kWidgetCheckBox;
            return true;
        }
        if (name == "Colour") {
            request.m_widget = FXBase::kWidgetColourPicker;
            return true;
        }
        if (IsOneOf(kDropDownProperties, name)) {
            request.m_widget = FXBase::kWidgetDropDown;
            return true;
        }
        break;
    case FXBase::kInfoResourceTypes:
        if (name == "3D Scene") {
            request.m_resourceClassIds.Clear();
            for (const char* id : kSceneResourceIds)
                request.m_resourceClassIds.PushBack(id);
            return true;
        }
        if (name == "Shader") {
            request.m_resourceClassIds.PushBack("E7D95F1F-F293-4266-B369-EC3C5865317C");
            return true;
        }
        if (name == "Deformer Shader") {
            request.m_resourceClassIds.PushBack("758CADC4-212C-43dc-BC58-25A46F00C252");
            return true;
        }
        if (name == "Colour Texture") {
            request.m_resourceClassIds.PushBack("D0A4CD06-9DB6-4a28-BF94-810233742698");
            return true;
        }
        break;
    case FXBase::kInfoEnabled:
        if (name == "Locked Frame Rate") {
            request.m_enabled = m_lockToFrameRate != 0;
            return true;
        }
        break;
    case FXBase::kInfoVisible:
        if (name == "Store Node Properties On Root")
            return true;
        break;
    case FXBase::kInfoExposable:
        if (name == "3D Scene" || name == "Shader") {
            request.m_exposable = false;
            return true;
        }
        break;
    default:
        break;
    }
    return FwdBaseNode::GetPropertyInfo(request);
}

void FwdScene::OnPropertyChanged(FXBase::Property* property)
{
    using namespace FwdSceneDetail;
    if (!property)
        return;
    property->Evaluate(0.0f, true);
    if (m_rebuilding)
        return;
    const std::string& name = property->GetName();
    const FXBase::PropertyGroup* group = property->GetParentGroup();
    const std::string groupName = group ? group->GetName() : std::string();
    if (IsOneOf(kRebuildProperties, name)) {
        RebuildChildNodes();
    } else if (name == "Deformer Shader") {
        ApplyDeformerShader();
    } else if (name == "Reload Materials From File") {
        if (m_reloadMaterials != 0) {
            ReloadMaterials();
            property->SetValueString("0");
            OnPropertyChanged(property);
        }
    } else if (groupName != kAttributes && groupName != "Transform") {
        m_nodePropertiesDirty = true;
    } else if (IsOneOf(kNodeProperties, name)) {
        m_nodePropertiesDirty = true;
    }
    FwdBaseNode::OnPropertyChanged(property);
}

} // namespace Orvane::FwdFX
