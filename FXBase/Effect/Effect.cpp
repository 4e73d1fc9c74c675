#include "FXBase/Effect/Effect.h"

#include "FXBase/Application/ChildNode.h"
#include "FXBase/Application/Instance.h"
#include "FXBase/Application/Layer.h"
#include "FXBase/Effect/BaseRootNode.h"
#include "FXBase/Sound/CaptureSound.h"
#include "FXBase/Sound/PlayAudio.h"

namespace Orvane::FXBase {

Effect::Effect() = default;

void Effect::SetClassInfo(const EffectClassInfo& info)
{
    m_classInfo = info;
    // The sound pass picks its sources by class id (letter case counts) every frame: the
    // answer is kept with the node, which it reads anyway.
    if (m_classInfo.m_classId == PlayAudio::kClassId)
        SetSoundSourceKind(kSoundSourcePlay);
    else if (m_classInfo.m_classId == CaptureSound::kClassId)
        SetSoundSourceKind(kSoundSourceCapture);
    else
        SetSoundSourceKind(kSoundSourceNone);
}

Effect::~Effect() = default;

// ---- node operations -------------------------------------------------------------------

bool Effect::Initialise()
{
    EvaluateProperties(0.0f);
    return Node::Initialise();
}

void Effect::Process(ProcessContext& context)
{
    Node::Process(context);
}

void Effect::PostProcess(ProcessContext& context)
{
    Node::PostProcess(context);
}

void Effect::GetLinkableNamesOf(std::vector<std::string>& list, ChildNode* childNode, bool onlyUnconnected)
{
    if (childNode)
        CollectEngineLinkableNames(childNode->GetEngineNode(), list, onlyUnconnected);
}

void Effect::GetLinkableNames(std::vector<std::string>& list, bool onlyUnconnected)
{
    Scenegraph::BaseNode* engineNode = GetEngineNode();
    if (!engineNode)
        return;
    CollectEngineLinkableNames(engineNode, list, onlyUnconnected);
    Node::GetLinkableNames(list, onlyUnconnected);
}

void Effect::BuildInputList(bool onlyUnconnected)
{
    CollectEngineInputRecords(GetEngineNode(), GetInputRecords(), onlyUnconnected);
}

// ---- operations added by the effect ---------------------------------------------------------

bool Effect::IsSoundNode() { return false; }
bool Effect::SaveLinks(SaveContext*) { return true; }

Node* Effect::CreateInstance()
{
    auto* instance = new Instance();
    instance->SetSource(this);
    return instance;
}

Scenegraph::RenderContext* Effect::GetRootRenderContext()
{
    const Layer* layer = GetLayer();
    auto* root = dynamic_cast<BaseRootNode*>(layer ? layer->GetRootNode() : nullptr);
    return root ? root->GetRenderContext() : nullptr;
}

// The view-manipulation operations are in EffectView.cpp.

} // namespace Orvane::FXBase
