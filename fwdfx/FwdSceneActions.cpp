// The imported scene node's context actions: the action list, making nodes for the
// actions, appending a null or a mesh emitter to every imported object, and the matrix
// and quaternion helpers the node conversion uses.
#include "Core/Math/Keyframe.h"
#include "Core/System/Log.h"
#include "FXBase/Application/Document.h"
#include "FXBase/Application/FactoryManager.h"
#include "FXBase/Application/ChildNode.h"
#include "FXBase/Application/Layer.h"
#include "FXBase/Application/LayerChangeEvent.h"
#include "FXBase/Application/Time.h"
#include "FXBase/Effect/Effect.h"
#include "FXBase/Property/PropertyNumber.h"
#include "FXBase/Resource/BaseSceneResource.h"
#include "fwdfx/FwdObjectResource.h"
#include "fwdfx/FwdScene.h"
#include "resource/MDDNode.h"
#include "resource/ObjectLayer.h"
#include "resource/ObjectNode.h"
#include "scenegraph/BaseCameraNode.h"
#include "scenegraph/BaseNode.h"
#include "scenegraph/Bone.h"
#include "scenegraph/LightNode.h"
#include "scenegraph/Node.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

namespace Orvane::FwdFX {

namespace FwdSceneActionsDetail {

constexpr const char* kModule = "FwdScene";

// The earliest key time above 0 over all keyframed envelopes of the node, in frames of
// the time base; 100000 when there is none.
int32_t EarliestPositiveKeyFrame(Scenegraph::BaseNode& node, int32_t timeBase)
{
    int32_t earliest = 100000;
    Scenegraph::EnvelopeFrame envelopes(node);
    for (uint32_t e = 0; e < envelopes.GetCount(); ++e) {
        const Core::Keyframe* keyframe = envelopes[e] ? envelopes[e]->GetKeyframe() : nullptr;
        if (!keyframe)
            continue;
        for (uint32_t k = 0; k < keyframe->GetNumKeys(); ++k) {
            const Core::KeyframeKey* key = keyframe->GetKey(k);
            if (!key)
                continue;
            const auto frame = static_cast<int32_t>(key->GetFTime() * static_cast<float>(timeBase));
            if (frame > 0 && frame < earliest)
                earliest = frame;
        }
    }
    return earliest;
}

// Document node classes of the imported node kinds.
constexpr const char* kCameraClassId = "A1F00298-AE71-43C2-B044-72FFE4D19DB0";
constexpr const char* kLightClassId = "D2719472-1EDD-40E0-A0EE-4AA2B46DD8F6";
constexpr const char* kObjectClassId = "CEE5226F-0FCB-4DB0-B20F-5C8D4759B7C1";
constexpr const char* kMDDDeformerClassId = "CBC8A39B-EE2D-4a60-91E9-F2B28A751DD9";
constexpr const char* kBoneClassId = "4AA32E3F-8379-4DD2-BF36-18861BD96A5B";

constexpr const char* kTransformNames[Scenegraph::Node::kNumTransformChannels] = {
    "Position X",      "Position Y",    "Position Z", "Rotation Heading", "Rotation Pitch",
    "Rotation Bank",   "Scale X",       "Scale Y",    "Scale Z"};

OrvaneResource::ObjectNode* AsObjectWithLayer(Scenegraph::BaseNode* node)
{
    if (!node || !node->IsKindOf(OrvaneResource::ObjectNode::kTypeId))
        return nullptr;
    auto* object = static_cast<OrvaneResource::ObjectNode*>(node);
    return object->GetCurrentLayer() ? object : nullptr;
}

const char* ClassIdFor(Scenegraph::BaseNode* node)
{
    if (node->IsKindOf(Scenegraph::BaseCameraNode::kTypeId))
        return kCameraClassId;
    if (node->IsKindOf(Scenegraph::LightNode::kTypeId))
        return kLightClassId;
    if (node->IsKindOf(OrvaneResource::ObjectNode::kTypeId))
        return AsObjectWithLayer(node) ? kObjectClassId : FwdScene::kNullClassId;
    if (node->IsKindOf(OrvaneResource::MDDNode::kTypeId))
        return kMDDDeformerClassId;
    if (node->IsKindOf(Scenegraph::Bone::kTypeId))
        return kBoneClassId;
    return FwdScene::kNullClassId;
}

// Only numbers take envelope values; other kinds of the same name are left alone.
FXBase::PropertyNumber* NumberProperty(FXBase::Node* node, const char* group, const char* name)
{
    FXBase::Property* property = node->FindProperty(group, name);
    return property && property->GetPropertyType() == FXBase::kPropertyNumber
               ? static_cast<FXBase::PropertyNumber*>(property)
               : nullptr;
}

void SetNumber(FXBase::Node* node, const char* group, const char* name, float value, uint32_t channel = 0)
{
    if (FXBase::PropertyNumber* property = NumberProperty(node, group, name))
        if (channel < property->GetNumChannels())
            property->SetChannelValue(channel, value);
}

// The envelope's keys into a new track of the property, at frames of the time base (the
// interpolation parameters too with `withParameters`), then the track's index and order.
void CopyKeys(const Core::Keyframe& source, FXBase::PropertyNumber& property, int32_t timeBase, bool withParameters)
{
    if (!property.CreateKeyframeTrack())
        return;
    Core::Keyframe* track = property.GetKeyframe();
    for (uint32_t k = 0; k < source.GetNumKeys(); ++k) {
        const Core::KeyframeKey* key = source.GetKey(k);
        if (!key)
            continue;
        Core::KeyframeKey* copy = track->NewKey();
        copy->m_values[0] = key->m_values[0];
        copy->m_interp = key->m_interp;
        if (withParameters) {
            copy->m_easeIn = key->m_easeIn;
            copy->m_easeOut = key->m_easeOut;
            copy->m_inHandleValue = key->m_inHandleValue;
            copy->m_outHandleValue = key->m_outHandleValue;
            copy->m_inHandleTime = key->m_inHandleTime;
            copy->m_outHandleTime = key->m_outHandleTime;
            copy->m_tension = key->m_tension;
            copy->m_continuity = key->m_continuity;
            copy->m_bias = key->m_bias;
        }
        copy->SetFrame(static_cast<int32_t>(key->GetFTime() * static_cast<float>(timeBase)),
                       static_cast<double>(timeBase));
        track->AddKey(copy, false);
    }
    if (withParameters) {
        track->SetPreBehaviour(source.GetPreBehaviour());
        track->SetPostBehaviour(source.GetPostBehaviour());
    }
    track->RebuildIndex();
    track->SortKeys();
}

// The transform properties from the baked track 0 when there is one, else from the nine
// transform envelopes (keys copied when there are two or more).
void CopyTransform(Scenegraph::Node& imported, FXBase::Node* node, int32_t timeBase)
{
    constexpr const char* kTransform = "Transform";
    if (const Scenegraph::BakedTransformTrack* baked = imported.FindBakedTrack(0)) {
        Core::Vector3 scale;
        const Core::Matrix4 unit = FwdScene::SplitScale(baked->m_rest, scale);
        Core::Quaternion rotation;
        Core::Quaternion::FromMatrix(rotation, unit);
        const Core::Vector3 angles = FwdScene::QuaternionToHeadingPitchBank(rotation);
        const float values[Scenegraph::Node::kNumTransformChannels] = {
            unit.m[3][0], unit.m[3][1], unit.m[3][2], angles.y, angles.x, angles.z, scale.x, scale.y, scale.z};
        for (uint32_t i = 0; i < Scenegraph::Node::kNumTransformChannels; ++i)
            SetNumber(node, kTransform, kTransformNames[i], values[i]);
        return;
    }
    for (uint32_t i = 0; i < Scenegraph::Node::kNumTransformChannels; ++i) {
        const Scenegraph::Envelope* envelope = imported.GetTransformEnvelope(i);
        FXBase::PropertyNumber* property = NumberProperty(node, kTransform, kTransformNames[i]);
        if (!envelope || !property)
            continue;
        const Core::Keyframe* keyframe = envelope->GetKeyframe();
        if (keyframe && keyframe->GetNumKeys() >= 2) {
            CopyKeys(*keyframe, *property, timeBase, true);
            continue;
        }
        const Core::KeyframeKey* key = keyframe && keyframe->GetNumKeys() == 1 ? keyframe->GetKey(0) : nullptr;
        property->SetChannelValue(0, key ? key->m_values[0] : envelope->GetDefaultValue());
    }
}

// Every envelope with an "Attributes" property of its name: the default value, then the
// single key's value or the keys.
void CopyAttributes(Scenegraph::BaseNode& imported, FXBase::Node* node, int32_t timeBase)
{
    Scenegraph::EnvelopeFrame envelopes(imported);
    for (uint32_t e = 0; e < envelopes.GetCount(); ++e) {
        const Scenegraph::Envelope* envelope = envelopes[e];
        if (!envelope || !envelope->m_name)
            continue;
        FXBase::PropertyNumber* property = NumberProperty(node, "Attributes", envelope->m_name);
        if (!property || property->GetNumChannels() == 0)
            continue;
        property->SetChannelValue(0, envelope->GetDefaultValue());
        const Core::Keyframe* keyframe = envelope->GetKeyframe();
        if (!keyframe)
            continue;
        if (keyframe->GetNumKeys() >= 2)
            CopyKeys(*keyframe, *property, timeBase, false);
        else if (keyframe->GetNumKeys() == 1 && keyframe->GetKey(0))
            property->SetChannelValue(0, keyframe->GetKey(0)->m_values[0]);
    }
}

// The values of the node kinds: a bone's rest pose and weight map, a light's colour, an
// object's resource and layer.
void CopyKindValues(Scenegraph::BaseNode& imported, FXBase::Node* node, FXBase::Resource* sceneResource)
{
    constexpr const char* kAttributes = "Attributes";
    if (imported.IsKindOf(Scenegraph::Bone::kTypeId)) {
        const auto& bone = static_cast<const Scenegraph::Bone&>(imported);
        if (FXBase::Property* name = node->FindProperty(kAttributes, "Weightmap Name"))
            name->SetValueString(bone.m_weightMapName);
        SetNumber(node, kAttributes, "Active", static_cast<float>(bone.m_active));
        SetNumber(node, kAttributes, "Weightmap Only", static_cast<float>(bone.m_weightMapOnly));
        SetNumber(node, kAttributes, "Bone Strength", bone.m_boneStrength);
        SetNumber(node, kAttributes, "Rest Length", bone.m_restLength);
        SetNumber(node, kAttributes, "Rest Position X", bone.m_restPosition[0]);
        SetNumber(node, kAttributes, "Rest Position Y", bone.m_restPosition[1]);
        SetNumber(node, kAttributes, "Rest Position Z", bone.m_restPosition[2]);
        SetNumber(node, kAttributes, "Rest Heading", bone.m_restRotation[0]);
        SetNumber(node, kAttributes, "Rest Pitch", bone.m_restRotation[1]);
        SetNumber(node, kAttributes, "Rest Bank", bone.m_restRotation[2]);
    } else if (imported.IsKindOf(Scenegraph::LightNode::kTypeId)) {
        const auto& light = static_cast<const Scenegraph::LightNode&>(imported);
        SetNumber(node, kAttributes, "Colour", light.m_colourR.GetDefaultValue(), 0);
        SetNumber(node, kAttributes, "Colour", light.m_colourG.GetDefaultValue(), 1);
        SetNumber(node, kAttributes, "Colour", light.m_colourB.GetDefaultValue(), 2);
    } else if (OrvaneResource::ObjectNode* object = AsObjectWithLayer(&imported)) {
        const OrvaneResource::ObjectLayer* layer = object->GetCurrentLayer();
        for (uint32_t r = 0; r < sceneResource->GetNumSubResources(); ++r) {
            auto* resource = dynamic_cast<FwdObjectResource*>(sceneResource->GetSubResource(r));
            if (!resource || std::strcmp(resource->GetTypeId(), FwdObjectResource::kTypeId) != 0 ||
                !resource->GetObject() || resource->GetObject() != object->GetObject())
                continue;
            const uint32_t id = (resource->GetId() * 65536u) | sceneResource->GetId();
            if (FXBase::Property* property = node->FindProperty(kAttributes, "Object")) {
                property->SetValueString(std::to_string(id));
                node->OnPropertyChanged(property);
            }
            if (FXBase::Property* property = node->FindProperty(kAttributes, "Layer Index")) {
                property->SetValueString(std::to_string(layer->m_number + 1));
                node->OnPropertyChanged(property);
            }
        }
    }
}

} // namespace FwdSceneActionsDetail

void FwdScene::GetActions(std::vector<FXBase::NodeAction>& list)
{
    for (const char* name : {kActionCreateNodes, kActionAppendDummy, kActionAppendEmitter, kActionBake}) {
        FXBase::NodeAction action;
        action.m_label = name;
        action.m_kind = 0;
        action.m_enabled = true;
        action.m_flagB = false;
        action.m_flagC = name != kActionBake;
        list.push_back(action);
    }
}

void FwdScene::ExecuteAction(const std::string& name)
{
    if (name == kActionCreateNodes)
        CreateNodesFromScene();
    else if (name == kActionAppendDummy)
        AppendNodeToAllObjects(kNullClassId, false);
    else if (name == kActionAppendEmitter)
        AppendNodeToAllObjects(kMeshEmitterClassId, true);
    else if (name == kActionBake)
        BakeSceneToObjAndMdd();
}

FXBase::Effect* FwdScene::CreateEffect(const std::string& classId)
{
    using namespace FwdSceneActionsDetail;
    FXBase::Document* document = FXBase::Document::GetCurrent();
    FXBase::FactoryManager* factories = document ? document->GetFactoryManager() : nullptr;
    FXBase::Effect* effect = factories ? factories->CreateEffect(classId) : nullptr;
    ORV_ASSERT(kModule, effect != 0) << "unable to create effect: " << classId;
    if (!effect)
        return nullptr;
    effect->GenerateGuid();
    effect->GetTime().AddSegment(new FXBase::TimeSegment(0, 500));
    effect->EvaluateProperties(0.0f);
    if (!effect->Initialise()) {
        ORV_FAIL(kModule) << "unable to create/initialise effect";
        effect->Release();
        return nullptr;
    }
    return effect;
}

void FwdScene::AppendNodeToAllObjects(const char* classId, bool emitter)
{
    using namespace FwdSceneActionsDetail;
    FXBase::Document* document = FXBase::Document::GetCurrent();
    const int32_t timeBase = document ? document->GetTimeBase() : FXBase::Document::kDefaultTimeBase;
    const FXBase::TimeSegment* ownSegment = GetTime().GetNumSegments() > 0 ? GetTime().GetSegment(0) : nullptr;
    const int32_t sceneStart = ownSegment ? ownSegment->GetStart() : 0;
    const FXBase::GraphRect& ownRect = GetGraphRect();
    FXBase::Layer* layer = GetLayer();
    FXBase::Node* root = layer ? layer->GetRootNode() : nullptr;

    for (uint32_t i = 0; i < GetNumChildNodes(); ++i) {
        FXBase::Node::ChildNode* subNode = GetChildNode(i);
        Scenegraph::BaseNode* engine = subNode ? subNode->GetEngineNode() : nullptr;
        if (!engine || !engine->IsKindOf(OrvaneResource::ObjectNode::kTypeId))
            continue;
        FXBase::Effect* node = CreateEffect(classId);
        if (!node)
            continue;

        FXBase::GraphRect rect;
        rect.m_left = ownRect.m_left + subNode->m_rect.m_left + 100;
        rect.m_right = ownRect.m_left + subNode->m_rect.m_right + 100;
        rect.m_top = subNode->m_rect.m_top + ownRect.m_top - 20;
        rect.m_bottom = subNode->m_rect.m_bottom + ownRect.m_top - 20;
        node->SetGraphRect(rect);

        const int32_t earliest = EarliestPositiveKeyFrame(*engine, timeBase);
        int32_t start = earliest < 100000 ? sceneStart + earliest : sceneStart;
        start -= static_cast<int32_t>(m_loopStart * static_cast<float>(timeBase));
        if (FXBase::TimeSegment* segment = node->GetTime().GetSegment(0)) {
            // Moved in the order that never makes the segment shorter than 2 frames.
            if (start >= segment->GetStart()) {
                segment->SetEnd(start + 500);
                segment->SetStart(start);
            } else {
                segment->SetStart(start);
                segment->SetEnd(start + 500);
            }
        }

        if (emitter)
            node->AddInputLink(FXBase::InputLink{GetGuid(), subNode->m_uid, "", "Object Nodes"});
        else
            subNode->m_childLinks.push_back(FXBase::ChildLink{node->GetGuid(), ""});

        if (root)
            root->AddSubNode(node);
        node->Release();
    }
}

void FwdScene::CreateNodesFromScene()
{
    using namespace FwdSceneActionsDetail;
    FXBase::Document* document = FXBase::Document::GetCurrent();
    FXBase::Layer* layer = GetLayer();
    if (!m_sceneResource || !document || !layer)
        return;
    // Scene files of the LightWave, Cinema 4D and FBX importers only.
    const char* typeId = m_sceneResource->GetTypeId();
    if (!typeId || (std::strcmp(typeId, kLWSSceneResourceId) != 0 && std::strcmp(typeId, kC4DResourceId) != 0 &&
                    std::strcmp(typeId, kFBXResourceId) != 0))
        return;
    auto* scene = dynamic_cast<FXBase::BaseSceneResource*>(m_sceneResource);
    Scenegraph::BaseNode* importedRoot = scene ? scene->GetImportedRoot() : nullptr;
    if (!importedRoot)
        return;

    const FXBase::Time& time = GetTime();
    int32_t start = 0;
    int32_t end = 0;
    if (time.GetNumSegments() > 0) {
        start = time.GetSegment(0)->GetStart();
        end = time.GetSegment(time.GetNumSegments() - 1)->GetEnd();
    }
    const int32_t timeBase = document->GetTimeBase();

    std::vector<Scenegraph::BaseNode*> collected;
    if (m_ignoreEmptyNodes)
        CollectNonEmptyNodes(collected, importedRoot);
    else
        CollectNodes(collected, importedRoot);

    std::vector<FXBase::Effect*> created(collected.size(), nullptr);
    for (size_t i = 0; i < collected.size(); ++i) {
        Scenegraph::BaseNode* imported = collected[i];
        if (!imported)
            continue;
        FXBase::Effect* node = document->CreateEffect(ClassIdFor(imported));
        if (!node)
            continue;
        created[i] = node;
        auto* transform = imported->IsKindOf(Scenegraph::Node::kTypeId) ? static_cast<Scenegraph::Node*>(imported)
                                                                         : nullptr;
        if (transform)
            CopyTransform(*transform, node, timeBase);
        CopyAttributes(*imported, node, timeBase);
        if (transform)
            node->SetName(transform->GetName());
        node->GenerateGuid();
        node->GetTime().AddSegment(new FXBase::TimeSegment(start, end));
        CopyKindValues(*imported, node, m_sceneResource);
        if (i < GetNumChildNodes())
            if (const FXBase::Node::ChildNode* subNode = GetChildNode(static_cast<uint32_t>(i)))
                node->SetGraphRect(subNode->m_rect);
    }

    // The imported hierarchy as child links between the new nodes.
    for (size_t j = 0; j < collected.size(); ++j) {
        if (!created[j])
            continue;
        for (uint32_t c = 0; c < collected[j]->GetNumChildren(); ++c) {
            const Scenegraph::BaseNode* child = collected[j]->GetChild(c);
            for (size_t l = 0; l < collected.size(); ++l)
                if (l != j && created[l] && collected[l] == child)
                    created[j]->AddChildLink(created[l]);
        }
    }

    // The comms manager of remote editing does not exist in the player: nothing to announce.
    const FXBase::GraphRect& ownRect = GetGraphRect();
    for (FXBase::Effect* node : created) {
        if (!node)
            continue;
        FXBase::GraphRect rect = node->GetGraphRect();
        rect.m_left += ownRect.m_left + 300;
        rect.m_right += ownRect.m_left + 300;
        rect.m_top += ownRect.m_top;
        rect.m_bottom += ownRect.m_top;
        node->SetGraphRect(rect);
        node->EvaluateProperties(0.0f);
        if (node->Initialise())
            layer->AddNode(node);
    }
    for (FXBase::Effect* node : created)
        if (node)
            node->Release();

    if (FXBase::Node* root = layer->GetRootNode())
        root->EvaluateLayerGraph();
    FXBase::LayerChangeEvent event(layer);
    document->SendEvent(&event);
}

Core::Matrix4 FwdScene::SplitScale(const Core::Matrix4& matrix, Core::Vector3& scale)
{
    Core::Matrix4 result = matrix;
    float lengths[3];
    for (int r = 0; r < 3; ++r) {
        const float* row = matrix.m[r];
        lengths[r] = std::sqrt(row[0] * row[0] + row[1] * row[1] + row[2] * row[2]);
        const float divisor = std::max(lengths[r], 1e-6f);
        for (int c = 0; c < 4; ++c)
            result.m[r][c] = matrix.m[r][c] * (1.0f / divisor);
    }
    scale = Core::Vector3(lengths[0], lengths[1], lengths[2]);
    return result;
}

Core::Vector3 FwdScene::QuaternionToHeadingPitchBank(const Core::Quaternion& q)
{
    const float x = q.x;
    const float y = q.y;
    const float z = q.z;
    const float w = q.w;
    const float t = x * y + z * w;
    const float pi = std::numbers::pi_v<float>;
    if (t > 0.499f)
        return Core::Vector3(2.0f * pi * 0.25f, 2.0f * std::atan2(x, w), 0.0f);
    if (t < -0.499f)
        return Core::Vector3(-pi / 2.0f, -2.0f * std::atan2(x, w), 0.0f);
    const float a = std::atan2(2.0f * (x * w - y * z), w * w - x * x + y * y - z * z);
    const float b = std::asin(2.0f * t);
    const float c = std::atan2(2.0f * (y * w - x * z), x * x + w * w - y * y - z * z);
    return Core::Vector3(a, b, c);
}

} // namespace Orvane::FwdFX
