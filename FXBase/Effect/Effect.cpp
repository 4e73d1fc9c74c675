#include "FXBase/Effect/Effect.h"

#include "FXBase/Application/ChildNode.h"

namespace Orvane::FXBase {

Effect::Effect() = default;

Effect::~Effect() = default;

// ---- node operations -------------------------------------------------------------------

bool Effect::Save(SaveContext*)
{
    // The node's project-file element is written by the file code of the document model;
    // until it exists nothing is written and the save does not claim success.
    return false;
}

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
void Effect::BuildDragObjects() { m_dragObjects.Clear(); }
void Effect::AddRootDragObjects(DragObjectManager*, const Core::Matrix4&, const Core::Matrix4&) {}
Scenegraph::BaseCameraNode* Effect::GetActiveCamera() { return nullptr; }

void Effect::GetCameraProperties(Scenegraph::BaseNode*, Property* (&out)[kNumCameraProperties])
{
    for (Property*& property : out)
        property = nullptr;
}

float Effect::GetManipulatorScale() { return 2.0f; }
Node* Effect::CreateInstance() { return nullptr; }
void Effect::NavigateFreeCamera(MouseEvent*, Scenegraph::BaseCameraNode*, const Core::Vector3&, Property*, Property*,
                                Property*, Property*, Property*, Property*)
{
}
void Effect::NavigateOrbitCamera(MouseEvent*, Scenegraph::BaseCameraNode*, void*, Property*, Property*, Property*,
                                 Property*, Property*, Property*)
{
}
void Effect::NavigateOrthoCamera(MouseEvent*, Scenegraph::BaseCameraNode*, Property*, Property*, Property*, Property*)
{
}
void Effect::DragTransform(MouseEvent*) {}

} // namespace Orvane::FXBase
