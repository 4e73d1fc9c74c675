// The imported scene node's context actions: the action list, making nodes for the
// actions, appending a null or a mesh emitter to every imported object, and the matrix
// and quaternion helpers the node conversion uses.
#include "Core/Math/Keyframe.h"
#include "Core/System/Log.h"
#include "FXBase/Application/Document.h"
#include "FXBase/Application/FactoryManager.h"
#include "FXBase/Application/ChildNode.h"
#include "FXBase/Application/Layer.h"
#include "FXBase/Application/Time.h"
#include "FXBase/Effect/Effect.h"
#include "fwdfx/FwdScene.h"
#include "resource/ObjectNode.h"
#include "scenegraph/BaseNode.h"

#include <algorithm>
#include <cmath>
#include <numbers>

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
    if (name == kActionAppendDummy)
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
