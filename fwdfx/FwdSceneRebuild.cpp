// The imported scene node's sub-nodes, rebuilt from the linked scene resource: one sub-node
// per imported node, each owning an engine copy of it; the imported hierarchy and input
// connections become generated links between the sub-nodes, which the layer graph wires
// on every evaluation; references between imported nodes move over to the copies; objects
// sharing a mesh can be drawn through one instancer. What the user gave a sub-node (links,
// visibility, graph rectangle) carries over to the new sub-node of the same uid.
#include "fwdfx/FwdScene.h"

#include "Core/System/Log.h"
#include "Core/System/StringUtils.h"
#include "FXBase/Application/ChildNode.h"
#include "FXBase/Application/Document.h"
#include "FXBase/Application/Layer.h"
#include "FXBase/Application/LayerChangeEvent.h"
#include "fwd/ObjectInstancerNode.h"
#include "fwd/ObjectLayer.h"
#include "fwd/ObjectLoaderHandler.h"
#include "fwd/ObjectNode.h"
#include "resource/MDDNode.h"
#include "resource/Object.h"
#include "resource/SplineDeformerNode.h"
#include "scenegraph/BaseCameraNode.h"
#include "scenegraph/LightNode.h"
#include "scenegraph/Node.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

namespace Orvane::FwdFX {

namespace {

constexpr const char* kModule = "FwdScene";
constexpr const char* kInstanceArraySuffix = "_InstanceArray";
constexpr const char* kInstanceNodesInput = "Instance Nodes";

constexpr uint32_t kCameraColour = 0xE18C8C;
constexpr uint32_t kLightColour = 0x8CE18C;
constexpr uint32_t kObjectColour = 0x8C8CE1;
constexpr uint32_t kPlainColour = 0x626262;
constexpr uint32_t kInstancerColour = 0x5AA05A;

constexpr FXBase::GraphRect kNewSubNodeRect{0, 0, 140, 22};

// What the user gave a sub-node, kept while the sub-nodes are rebuilt.
struct SavedSubNode {
    std::string m_name;
    std::string m_uid;
    std::vector<FXBase::ChildLink> m_childLinks;
    std::vector<FXBase::InputLink> m_inputLinks;
    bool m_visible = true;
    FXBase::GraphRect m_rect;
};

// Objects that show one mesh layer: the first one and the ones after it.
struct DuplicateGroup {
    Scenegraph::BaseNode* m_first = nullptr;
    const Fwd::ObjectLayer* m_layer = nullptr;
    std::vector<Scenegraph::BaseNode*> m_further;
};

Scenegraph::Node* AsTransformNode(Core::BaseNode* node)
{
    return node && node->IsKindOf(Scenegraph::Node::kTypeId) ? static_cast<Scenegraph::Node*>(node) : nullptr;
}

Fwd::ObjectNode* AsObjectNode(Scenegraph::BaseNode* node)
{
    return node && node->IsKindOf(Fwd::ObjectNode::kTypeId) ? dynamic_cast<Fwd::ObjectNode*>(node) : nullptr;
}

std::string IdTextOf(Core::BaseNode* node)
{
    const Scenegraph::Node* transform = AsTransformNode(node);
    return transform ? transform->GetIdText() : std::string();
}

bool IsCamera(const Scenegraph::BaseNode* node) { return node->IsKindOf(Scenegraph::BaseCameraNode::kTypeId); }
bool IsLight(const Scenegraph::BaseNode* node) { return node->IsKindOf(Scenegraph::LightNode::kTypeId); }

// The node's inputs, however many it has.
std::vector<Core::NodeInput*> InputsOf(Scenegraph::BaseNode* node)
{
    std::vector<Core::NodeInput*> buffer(32);
    for (;;) {
        Scenegraph::InputList list(buffer.data(), static_cast<uint32_t>(buffer.size()));
        node->GetInputs(list);
        if (!list.HasOverflowed()) {
            buffer.resize(list.GetCount());
            return buffer;
        }
        buffer.resize(list.GetCount());
    }
}

bool FirstInputIsInstanceNodes(Scenegraph::BaseNode* node, Core::NodeInput** input)
{
    const std::vector<Core::NodeInput*> inputs = InputsOf(node);
    if (inputs.empty() || !inputs[0] || !inputs[0]->GetName() ||
        std::string(inputs[0]->GetName()) != kInstanceNodesInput)
        return false;
    if (input)
        *input = inputs[0];
    return true;
}

// The engine node leaves the graph the previous layer evaluation wired, so that no parent
// or child keeps a pointer to it once it is deleted.
void DetachFromGraph(Scenegraph::BaseNode* node)
{
    while (node->GetParents().GetCount() > 0) {
        Scenegraph::BaseNode* parent = node->GetParents().At(node->GetParents().GetCount() - 1);
        const uint32_t before = node->GetParents().GetCount();
        if (parent)
            parent->RemoveChild(node);
        if (node->GetParents().GetCount() == before)
            node->RemoveAllParents();
    }
    while (node->GetNumChildren() > 0)
        node->RemoveChild(node->GetChild(node->GetNumChildren() - 1));
}

std::string FileNameWithExtension(const std::string& path)
{
    std::string drive, directory, name, extension;
    Core::SplitPath(path, drive, directory, name, extension);
    return name + extension;
}

std::string FileNameOnly(const std::string& path)
{
    std::string drive, directory, name, extension;
    Core::SplitPath(path, drive, directory, name, extension);
    return name;
}

} // namespace

void FwdScene::RebuildChildNodes()
{
    EvaluateProperties(0.0f);
    const std::string& guid = GetGuid();

    // The user's links, visibility and rectangles of the current sub-nodes, then the
    // sub-nodes go with their engine copies.
    std::vector<SavedSubNode> saved;
    saved.reserve(GetNumChildNodes());
    for (uint32_t i = 0; i < GetNumChildNodes(); ++i) {
        FXBase::Node::ChildNode* child = GetChildNode(i);
        if (!child)
            continue;
        saved.push_back({child->m_name, child->m_uid, child->m_childLinks, child->m_inputLinks, child->m_visible,
                         child->m_rect});
        if (Scenegraph::BaseNode* engineNode = child->GetEngineNode())
            DetachFromGraph(engineNode);
        child->SetEngineNode(nullptr);
    }
    DeleteChildNodes();
    RebuildChildNodeIndex();

    if (Scenegraph::BaseNode* importedRoot = ImportedRootOf(m_sceneResource)) {
        std::vector<Scenegraph::BaseNode*> collected;
        if (m_ignoreEmptyNodes)
            CollectNonEmptyNodes(collected, importedRoot);
        else
            CollectNodes(collected, importedRoot);

        // Objects that show the same mesh layer, in collection order.
        std::vector<DuplicateGroup> groups;
        if (m_instanceDuplicateObjects) {
            for (Scenegraph::BaseNode* node : collected) {
                const Fwd::ObjectNode* object = AsObjectNode(node);
                const Fwd::ObjectLayer* layer = object ? object->GetCurrentLayer() : nullptr;
                if (!layer)
                    continue;
                auto group = std::find_if(groups.begin(), groups.end(),
                                          [layer](const DuplicateGroup& g) { return g.m_layer == layer; });
                if (group != groups.end())
                    group->m_further.push_back(node);
                else
                    groups.push_back({node, layer, {}});
            }
        }
        auto isFurtherObject = [&groups](const Scenegraph::BaseNode* node) {
            for (const DuplicateGroup& group : groups)
                if (std::find(group.m_further.begin(), group.m_further.end(), node) != group.m_further.end())
                    return true;
            return false;
        };
        auto isInstancedFirst = [&groups](const Scenegraph::BaseNode* node) {
            for (const DuplicateGroup& group : groups)
                if (group.m_first == node && !group.m_further.empty())
                    return true;
            return false;
        };

        // Imported node -> its copy (null for one that could not be copied); pairs in order,
        // the instancers made here with no imported node.
        std::unordered_map<const Scenegraph::BaseNode*, Scenegraph::BaseNode*> copies;
        std::vector<std::pair<Scenegraph::BaseNode*, Scenegraph::BaseNode*>> pairs;

        for (Scenegraph::BaseNode* imported : collected) {
            auto* childNode = new FXBase::Node::ChildNode(this);
            const Scenegraph::Node* importedTransform = AsTransformNode(imported);
            childNode->m_name = importedTransform ? importedTransform->GetName() : std::string();
            childNode->m_uid = IdTextOf(imported);
            childNode->m_rect = kNewSubNodeRect;

            childNode->SetEngineNode(Fwd::ObjectLoaderHandler::CreateSceneNode(imported));
            copies[imported] = childNode->GetEngineNode();
            if (!childNode->GetEngineNode()) {
                ORV_LOG_AT(2, kModule, __LINE__, "childNode->m_lightwaveNode") << "no engine copy of an imported node";
                delete childNode;
                continue;
            }
            Scenegraph::BaseNode* copy = childNode->GetEngineNode();
            copy->RemoveAllChildren();
            pairs.emplace_back(imported, copy);

            if ((IsCamera(copy) && !m_useCameras) || (IsLight(copy) && !m_useLights))
                copy->m_flags &= ~Core::BaseNode::kFlagActive;

            if (IsCamera(imported))
                childNode->m_colour = kCameraColour;
            else if (IsLight(imported))
                childNode->m_colour = kLightColour;
            else if (imported->IsKindOf(Fwd::ObjectNode::kTypeId))
                childNode->m_colour = kObjectColour;
            else
                childNode->m_colour = kPlainColour;

            Fwd::ObjectNode* importedObject = AsObjectNode(imported);
            if (const Fwd::ObjectLayer* layer = importedObject ? importedObject->GetCurrentLayer() : nullptr) {
                if (isFurtherObject(imported)) {
                    // Index 0 matches no layer: the instancer draws this object's mesh.
                    if (Fwd::ObjectNode* objectCopy = AsObjectNode(copy))
                        objectCopy->SetLayerIndex(0);
                    childNode->m_colour = kPlainColour;
                }
                const OrvaneResource::Object* object = importedObject->GetObject();
                if (object && !object->GetPath().empty()) {
                    const std::string text =
                        layer->m_name.empty() ? std::to_string(importedObject->GetLayerIndex()) : layer->m_name;
                    const std::string file = FileNameOnly(object->GetPath());
                    childNode->m_description = (childNode->m_name.empty() ? "" : " : ") + text + ", " + file;
                }
            }
            if (imported->IsKindOf(OrvaneResource::MDDNode::kTypeId)) {
                const auto* mdd = dynamic_cast<const OrvaneResource::MDDNode*>(imported);
                if (mdd && !mdd->GetFilePath().empty())
                    childNode->m_description = "MDD: " + FileNameWithExtension(mdd->GetFilePath());
            }

            for (uint32_t c = 0; c < imported->GetNumChildren(); ++c) {
                Scenegraph::BaseNode* child = imported->GetChild(c);
                if (!AsTransformNode(child))
                    continue;
                if (m_instanceDuplicateObjects && isInstancedFirst(child))
                    continue;
                childNode->m_impliedChildLinks.push_back({guid, IdTextOf(child)});
            }
            for (Core::NodeInput* input : InputsOf(imported)) {
                if (!input)
                    continue;
                const char* inputName = input->GetName();
                for (uint32_t n = 0; n < input->GetConnectionCount(); ++n) {
                    const std::string idText = IdTextOf(input->GetNode(n));
                    if (!idText.empty())
                        childNode->m_impliedInputLinks.push_back(
                            {guid, idText, std::string(), inputName ? inputName : ""});
                }
            }

            const std::string& alternativeId =
                importedTransform ? importedTransform->GetAlternativeIdText() : std::string();
            for (const SavedSubNode& record : saved) {
                const bool sameUid = !childNode->m_uid.empty() && record.m_uid == childNode->m_uid;
                const bool sameAlternative = !alternativeId.empty() && record.m_uid == alternativeId;
                if (!sameUid && !sameAlternative)
                    continue;
                childNode->m_childLinks.insert(childNode->m_childLinks.end(), record.m_childLinks.begin(),
                                               record.m_childLinks.end());
                childNode->m_inputLinks.insert(childNode->m_inputLinks.end(), record.m_inputLinks.begin(),
                                               record.m_inputLinks.end());
                childNode->m_visible = record.m_visible;
                childNode->m_rect = record.m_rect;
            }
            AddChildNode(childNode);
        }

        // One instancer per group of objects that share a mesh, under the root's sub-node,
        // drawing the group's objects; the first object hangs under it.
        if (m_instanceDuplicateObjects) {
            for (const DuplicateGroup& group : groups) {
                if (group.m_further.empty())
                    continue;
                const Scenegraph::Node* first = AsTransformNode(group.m_first);
                const std::string name = first->GetName() + kInstanceArraySuffix;
                const std::string idText = first->GetIdText() + kInstanceArraySuffix;
                auto* instancer = new Fwd::ObjectInstancerNode(name.c_str(), idText.c_str());

                auto* childNode = new FXBase::Node::ChildNode(this);
                childNode->m_name = name;
                childNode->m_uid = idText;
                childNode->m_rect = kNewSubNodeRect;
                childNode->m_colour = kInstancerColour;
                childNode->SetEngineNode(instancer);
                pairs.emplace_back(nullptr, instancer);

                if (GetNumChildNodes() > 0)
                    GetChildNode(0)->m_impliedChildLinks.push_back({guid, idText});
                const std::string inputName = instancer->GetInstanceInput().GetName();
                for (Scenegraph::BaseNode* further : group.m_further)
                    childNode->m_impliedInputLinks.push_back({guid, IdTextOf(further), std::string(), inputName});
                childNode->m_impliedInputLinks.push_back({guid, first->GetIdText(), std::string(), inputName});
                childNode->m_impliedChildLinks.push_back({guid, first->GetIdText()});
                AddChildNode(childNode);
            }
        }

        // Instancers of the scene file: what feeds them becomes a user link of their
        // sub-node, so it can be edited and is saved.
        RebuildChildNodeIndex();
        for (const auto& [imported, copy] : pairs) {
            if (!imported)
                continue;
            Core::NodeInput* importedInput = nullptr;
            if (!FirstInputIsInstanceNodes(imported, &importedInput) || !FirstInputIsInstanceNodes(copy, nullptr))
                continue;
            FXBase::Node::ChildNode* childNode = FindChildNode(IdTextOf(imported));
            if (!childNode)
                continue;
            for (uint32_t n = 0; n < importedInput->GetConnectionCount(); ++n) {
                const FXBase::InputLink link{guid, IdTextOf(importedInput->GetNode(n)), std::string(),
                                             kInstanceNodesInput};
                if (std::find(childNode->m_inputLinks.begin(), childNode->m_inputLinks.end(), link) ==
                    childNode->m_inputLinks.end())
                    childNode->m_inputLinks.push_back(link);
            }
        }

        // References between imported nodes now point at the copies. A reference to a node
        // that was not collected is reported and stays unset; one to a node that could not
        // be copied stays unset.
        auto copyOf = [&copies](Scenegraph::BaseNode* referenced, bool& found) -> Scenegraph::BaseNode* {
            auto entry = copies.find(referenced);
            found = entry != copies.end();
            return found ? entry->second : nullptr;
        };
        auto moveReference = [&copyOf](Scenegraph::BaseNode* referenced, auto assign) {
            if (!referenced)
                return;
            bool found = false;
            Scenegraph::BaseNode* copy = copyOf(referenced, found);
            const int32_t goalIdx = found ? 0 : -1;
            ORV_ASSERT_AT(kModule, __LINE__, goalIdx != -1) << "referenced node not among the scene's nodes";
            if (goalIdx == -1)
                return;
            if (copy)
                assign(copy);
        };
        for (const auto& [imported, copy] : pairs) {
            Scenegraph::Node* from = AsTransformNode(imported);
            Scenegraph::Node* to = AsTransformNode(copy);
            if (!from || !to)
                continue;
            moveReference(from->m_ikGoalNode, [to](Scenegraph::BaseNode* n) { to->m_ikGoalNode = n; });
            std::copy(std::begin(from->m_channelMap), std::end(from->m_channelMap), std::begin(to->m_channelMap));
            std::copy(std::begin(from->m_channelScale), std::end(from->m_channelScale),
                      std::begin(to->m_channelScale));
            std::copy(std::begin(from->m_channelOffset), std::end(from->m_channelOffset),
                      std::begin(to->m_channelOffset));
            to->m_channelTimeOffset = from->m_channelTimeOffset;
            moveReference(from->m_motionSourceNode, [to](Scenegraph::BaseNode* n) {
                to->m_motionSourceNode = AsTransformNode(n);
            });
            moveReference(from->m_targetNode, [to](Scenegraph::BaseNode* n) { to->m_targetNode = n; });
            moveReference(from->m_poleNode, [to](Scenegraph::BaseNode* n) { to->m_poleNode = n; });
            moveReference(from->m_positionNode, [to](Scenegraph::BaseNode* n) { to->m_positionNode = n; });
            Fwd::ObjectNode* fromObject = AsObjectNode(from);
            Fwd::ObjectNode* toObject = AsObjectNode(to);
            if (fromObject && toObject) {
                toObject->SetBoneSourceNode(nullptr);
                moveReference(fromObject->GetBoneSourceNode(),
                              [toObject](Scenegraph::BaseNode* n) { toObject->SetBoneSourceNode(n); });
            }
            // Springs and deformer splines not found keep what the copy carries.
            std::copy(std::begin(from->m_springSettings), std::end(from->m_springSettings),
                      std::begin(to->m_springSettings));
            if (from->m_springSecondNode) {
                bool found = false;
                if (Scenegraph::BaseNode* spring = copyOf(from->m_springSecondNode, found))
                    to->m_springSecondNode = spring;
            }
            auto* fromDeformer = dynamic_cast<OrvaneResource::SplineDeformerNode*>(from);
            auto* toDeformer = dynamic_cast<OrvaneResource::SplineDeformerNode*>(to);
            if (fromDeformer && toDeformer) {
                for (uint32_t e = 0; e < toDeformer->GetNumSplineEntries(); ++e) {
                    const OrvaneResource::SplineDeformerNode::SplineEntry* source = fromDeformer->GetSplineEntry(e);
                    bool found = false;
                    Scenegraph::BaseNode* spline = source ? copyOf(source->m_splineNode, found) : nullptr;
                    if (spline)
                        toDeformer->GetSplineEntry(e)->m_splineNode = spline;
                }
            }
        }

        RebuildChildNodeIndex();

        // Laid out from the root's sub-node; rectangles the user placed win.
        if (GetNumChildNodes() > 0) {
            int32_t y = 60;
            LayoutChildNodes(GetChildNode(0), 180, y);
        }
        for (uint32_t i = 0; i < GetNumChildNodes(); ++i) {
            FXBase::Node::ChildNode* childNode = GetChildNode(i);
            for (const SavedSubNode& record : saved)
                if (record.m_name == childNode->m_name && record.m_uid == childNode->m_uid)
                    childNode->m_rect = record.m_rect;
            childNode->RebuildInputs();
        }
    }

    RebuildChildNodeIndex();
    RebuildNodeProperties();
    if (FXBase::Layer* layer = GetLayer()) {
        if (FXBase::Node* root = layer->GetRootNode())
            root->EvaluateLayerGraph();
        if (FXBase::Document* document = FXBase::Document::GetCurrent()) {
            FXBase::LayerChangeEvent event(layer);
            document->SendEvent(&event);
        }
    }
}

} // namespace Orvane::FwdFX
