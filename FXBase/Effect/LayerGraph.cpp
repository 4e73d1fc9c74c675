// The layer root node's rebuild of the engine graph from the framework links: child
// hierarchy, input connections, their order, the layer and free-standing node lists and
// the in-use marks of source nodes. All working storage belongs to one rebuild and grows
// as needed, so large groups fit and a rebuild never shares tables with another.

#include "FXBase/Application/ChildNode.h"
#include "FXBase/Application/Instance.h"
#include "FXBase/Application/Layer.h"
#include "FXBase/Application/Scene.h"
#include "FXBase/Application/UpdateContext.h"
#include "FXBase/Effect/BaseRootNode.h"
#include "FXBase/Effect/GroupConnector.h"
#include "FXBase/Effect/GroupNode.h"
#include "FXBase/Effect/GroupNodeInstance.h"
#include "Core/Renderer/NodeInput.h"
#include "Core/System/Log.h"
#include "scenegraph/BaseNode.h"

#include <algorithm>
#include <string>
#include <unordered_set>
#include <vector>

namespace Orvane::FXBase {

namespace {

constexpr const char* kModule = "Effect\\BaseRootNode";
// Bits of the engine node's state word owned by the rebuild.
constexpr uint32_t kReached = Core::BaseNode::kGraphReached;
constexpr uint32_t kInUse = Core::BaseNode::kGraphEvaluated;

using EngineNode = Scenegraph::BaseNode;

bool IsEngineActive(const EngineNode* node) { return (node->m_flags & Core::BaseNode::kFlagActive) != 0; }

// One node's inputs in a growable buffer of the rebuild.
void GatherInputs(EngineNode* node, std::vector<Core::NodeInput*>& buffer)
{
    if (buffer.size() < 64)
        buffer.resize(64);
    for (;;) {
        Scenegraph::InputList list(buffer.data(), static_cast<uint32_t>(buffer.size()));
        node->GetInputs(list);
        if (!list.HasOverflowed()) {
            buffer.resize(list.GetCount());
            return;
        }
        buffer.resize(static_cast<size_t>(list.GetCount()));
    }
}

void ClearEngineState(EngineNode* node)
{
    node->RemoveAllChildren();
    node->RemoveAllParents();
    node->DisconnectInputs();
    node->m_secondFlags = 0;
}

// Removes every child that closes a cycle through the path, depth first.
void BreakChildCycles(EngineNode* node, std::vector<EngineNode*>& path)
{
    for (bool again = true; again;) {
        again = false;
        for (uint32_t i = 0; i < node->GetNumChildren(); ++i) {
            EngineNode* child = node->GetChild(i);
            if (child == node || std::find(path.begin(), path.end(), child) != path.end()) {
                node->RemoveChild(child);
                again = true;
                break;
            }
        }
    }
    path.push_back(node);
    for (uint32_t i = 0; i < node->GetNumChildren(); ++i)
        BreakChildCycles(node->GetChild(i), path);
    path.pop_back();
}

void MarkInputRecords(NodeInputRecords& records, const std::string& name)
{
    for (NodeInputRecord& record : records) {
        if (record.m_name == name)
            record.m_connected = true;
    }
}

class LayerGraphBuilder {
public:
    LayerGraphBuilder(Layer& layer, Scenegraph::Scene& scene)
        : m_layer(layer)
        , m_scene(scene)
    {
    }

    // Steps before and after the built-in views are hung under the scene root.
    void Prepare();
    void Wire();

private:
    // The engine node a link names (the node itself or its child node); null when either
    // is missing.
    EngineNode* Resolve(const std::string& guid, const std::string& subNodeId) const
    {
        Node* node = m_layer.FindNodeByGuid(guid);
        if (!node)
            return nullptr;
        if (subNodeId.empty())
            return node->GetEngineNode();
        Node::ChildNode* child = node->FindChildNode(subNodeId);
        return child ? child->GetEngineNode() : nullptr;
    }
    void ApplyChildLinks(EngineNode* parent, const std::vector<ChildLink>& links) const
    {
        for (const ChildLink& link : links) {
            if (EngineNode* target = Resolve(link.m_guid, link.m_subNodeId))
                parent->AddChild(target);
        }
    }
    void ApplyInputLinks(EngineNode* target, const std::vector<InputLink>& links) const
    {
        for (const InputLink& link : links) {
            if (EngineNode* source = Resolve(link.m_guid, link.m_childId))
                target->ConnectInputByName(source, link.m_inputName.c_str());
        }
    }
    void Append(EngineNode* node)
    {
        m_allNodes.push_back(node);
    }

    void WireNode(Node* node);
    void WireGroup(GroupNode* group, GroupNodeInstance* instance);
    // Mode-0 members become children of the parent; mode-4 members get it on their input.
    void WireConnectorMembers(const GroupConnector& connector, EngineNode* parent);
    void WireOuterTarget(const InputLink& link, EngineNode* source);
    bool IsNeeded(EngineNode* node, std::unordered_set<EngineNode*>& visited);
    void MarkInUse(EngineNode* node)
    {
        node->m_secondFlags |= kInUse;
        m_stack.push_back(node);
    }
    void MarkInputs(EngineNode* node);

    Layer& m_layer;
    Scenegraph::Scene& m_scene;
    std::vector<EngineNode*> m_allNodes;
    std::vector<EngineNode*> m_stack;
    std::vector<Core::NodeInput*> m_inputs;
    std::vector<std::string> m_names;
};

void LayerGraphBuilder::WireNode(Node* node)
{
    EngineNode* engine = node->GetEngineNode();
    const GraphRect& rect = node->GetGraphRect();
    engine->m_secondFlags = 0;
    engine->m_graphLeft = rect.m_left;
    engine->m_graphTop = rect.m_top;
    Append(engine);

    for (uint32_t i = 0; i < node->GetNumChildLinks(); ++i) {
        const ChildLink* link = node->GetChildLink(i);
        if (!link)
            continue;
        if (EngineNode* target = Resolve(link->m_guid, link->m_subNodeId))
            engine->AddChild(target);
    }

    for (uint32_t i = 0; i < node->GetNumInputLinks(); ++i) {
        const InputLink* link = node->GetInputLink(i);
        if (!link)
            continue;
        if (link->m_guid == node->GetGuid()) {
            ORV_LOG(1, kModule) << "Circular connection detected and removed.";
            continue;
        }
        if (EngineNode* source = Resolve(link->m_guid, link->m_childId))
            engine->ConnectInputByName(source, link->m_inputName.c_str());
    }

    // A group member also takes the group's own input links addressed to it.
    if (GroupNode::IsGroup(node->GetParent())) {
        const GroupNode* group = static_cast<const GroupNode*>(node->GetParent());
        m_names.clear();
        node->GetLinkableNames(m_names, false);
        for (const GroupNode::InnerInputLink& resolved : group->ResolveInnerInputLinks(node, m_names)) {
            if (EngineNode* source = resolved.m_node ? resolved.m_node->GetEngineNode() : nullptr)
                engine->ConnectInputByName(source, resolved.m_name->c_str());
        }
    }

    for (uint32_t i = 0; i < node->GetNumChildNodes(); ++i) {
        Node::ChildNode* child = node->GetChildNode(i);
        EngineNode* childEngine = child ? child->GetEngineNode() : nullptr;
        if (!childEngine)
            continue;
        childEngine->m_secondFlags = 0;
        childEngine->m_graphLeft = rect.m_left + child->m_rect.m_left;
        childEngine->m_graphTop = rect.m_top + child->m_rect.m_top;
        Append(childEngine);
        if (i == 0)
            engine->AddChild(childEngine);
        ApplyChildLinks(childEngine, child->m_childLinks);
        ApplyChildLinks(childEngine, child->m_impliedChildLinks);
        ApplyInputLinks(childEngine, child->m_inputLinks);
        ApplyInputLinks(childEngine, child->m_impliedInputLinks);
    }
}

void LayerGraphBuilder::WireConnectorMembers(const GroupConnector& connector, EngineNode* parent)
{
    for (const ChildLink& member : connector.m_mode0) {
        EngineNode* engine = Resolve(member.m_guid, member.m_subNodeId);
        if (engine && parent)
            parent->AddChild(engine);
    }
    for (const InputLink& member : connector.m_mode4)
        WireOuterTarget(member, parent);
}

void LayerGraphBuilder::WireOuterTarget(const InputLink& link, EngineNode* source)
{
    Node* node = m_layer.FindNodeByGuid(link.m_guid);
    if (!node)
        return;
    EngineNode* engine = nullptr;
    NodeInputRecords* records = nullptr;
    if (link.m_childId.empty()) {
        engine = node->GetEngineNode();
        records = &node->GetInputRecords();
    } else if (Node::ChildNode* child = node->FindChildNode(link.m_childId)) {
        engine = child->GetEngineNode();
        records = &child->GetInputRecords();
    }
    if (!engine)
        return;
    if (source)
        engine->ConnectInputByName(source, link.m_inputName.c_str());
    MarkInputRecords(*records, link.m_inputName);
}

void LayerGraphBuilder::WireGroup(GroupNode* group, GroupNodeInstance* instance)
{
    EngineNode* groupEngine = (instance ? static_cast<Node*>(instance) : group)->GetEngineNode();
    if (groupEngine) {
        for (const IntPLink& link : group->GetIntPLinks()) {
            if (EngineNode* inner = Resolve(link.m_guid, link.m_subNodeId))
                groupEngine->AddChild(inner);
        }
    }

    for (uint32_t c = 0; c < group->GetNumConnectors(); ++c) {
        const GroupConnector* connector = group->GetConnector(c);
        if (!connector)
            continue;
        const InstanceConnector* own = instance ? instance->FindInstanceConnector(connector->m_id) : nullptr;

        // Outer parents take the members of mode 0 as children and feed those of mode 4.
        std::vector<const ChildLink*> parents;
        for (const ChildLink& link : connector->m_mode3)
            parents.push_back(&link);
        if (own) {
            for (const ChildLink& link : own->m_mode3)
                parents.push_back(&link);
        }
        for (const ChildLink* link : parents)
            WireConnectorMembers(*connector, Resolve(link->m_guid, link->m_subNodeId));

        // Inner sources feed the outer children of mode 2 and the outer targets of mode 5.
        for (const ChildLink& sourceLink : connector->m_mode1) {
            EngineNode* source = Resolve(sourceLink.m_guid, sourceLink.m_subNodeId);
            for (const ChildLink& link : connector->m_mode2) {
                if (EngineNode* child = Resolve(link.m_guid, link.m_subNodeId)) {
                    if (source)
                        source->AddChild(child);
                    continue;
                }
                // A nested group hands the source on through its connector of that id.
                Node* nested = m_layer.FindNodeByGuid(link.m_guid);
                GroupNode* nestedGroup = nullptr;
                if (GroupNode::IsGroup(nested))
                    nestedGroup = static_cast<GroupNode*>(nested);
                else if (nested && nested->GetNodeKind() == Node::kNodeKindInstance)
                    nestedGroup = GroupNode::IsGroup(static_cast<Instance*>(nested)->GetSource())
                                      ? static_cast<GroupNode*>(static_cast<Instance*>(nested)->GetSource())
                                      : nullptr;
                if (nestedGroup) {
                    if (const GroupConnector* inner = nestedGroup->FindConnector(link.m_subNodeId))
                        WireConnectorMembers(*inner, source);
                }
            }
            for (const InputLink& link : connector->m_mode5)
                WireOuterTarget(link, source);
            if (own) {
                for (const ChildLink& link : own->m_mode2) {
                    EngineNode* child = Resolve(link.m_guid, link.m_subNodeId);
                    if (child && source)
                        source->AddChild(child);
                }
                for (const InputLink& link : own->m_mode5)
                    WireOuterTarget(link, source);
            }
        }
    }
}

bool LayerGraphBuilder::IsNeeded(EngineNode* node, std::unordered_set<EngineNode*>& visited)
{
    if (node->m_secondFlags & kInUse)
        return true;
    bool needed = (IsEngineActive(node) && node->IsOutputCapture()) || node->HasPreview();
    for (uint32_t i = 0; i < node->GetNumChildren(); ++i) {
        EngineNode* child = node->GetChild(i);
        if (child == node || !visited.insert(child).second)
            continue;
        if (IsNeeded(child, visited))
            needed = true;
    }
    if (needed && !(node->m_secondFlags & kInUse))
        MarkInUse(node);
    return needed;
}

void LayerGraphBuilder::MarkInputs(EngineNode* node)
{
    GatherInputs(node, m_inputs);
    // Reported, and all of the inputs are still followed.
    const size_t numInputs = m_inputs.size();
    ORV_ASSERT(kModule, numInputs < 2048);
    // Copied: marking may gather the inputs of other nodes into the shared buffer later.
    const std::vector<Core::NodeInput*> inputs = m_inputs;
    for (Core::NodeInput* input : inputs) {
        for (uint32_t i = 0; i < input->GetConnectionCount(); ++i) {
            EngineNode* source = static_cast<EngineNode*>(input->GetNode(i));
            if (!source || !IsEngineActive(source))
                continue;
            source->OnConnectedToInput(node, input);
            if (!(source->m_secondFlags & kInUse))
                MarkInUse(source);
        }
    }
}

void LayerGraphBuilder::Prepare()
{
    const std::vector<Node*> listed = m_layer.GetNodesWithEngineNode();
    EngineNode* root = m_scene.GetRoot();

    // 1. Start from an empty scene root and empty lists; the owning scene lists its audio
    // sources again on its next update.
    if (Scene* owner = m_layer.GetScene())
        owner->GetSoundSources().clear();
    root->RemoveAllChildren();
    root->RemoveAllParents();
    root->DisconnectInputs();
    m_scene.ClearRegisteredNodes();
    m_scene.ClearAnimatedNodes();

    // 2. Tear down what the previous rebuild wired.
    for (Node* node : listed) {
        EngineNode* engine = node->GetEngineNode();
        if (engine == root)
            continue;
        ClearEngineState(engine);
        for (uint32_t i = 0; i < node->GetNumChildNodes(); ++i) {
            Node::ChildNode* child = node->GetChildNode(i);
            if (child && child->GetEngineNode())
                ClearEngineState(child->GetEngineNode());
        }
    }

    // 3. Engine nodes carry current values, time ranges and active flags before wiring.
    UpdateContext context;
    context.m_flag = 1;
    context.m_skipSubNodes = 0;
    for (Node* node : listed)
        node->Update(context);
}

void LayerGraphBuilder::Wire()
{
    const std::vector<Node*> listed = m_layer.GetNodesWithEngineNode();
    EngineNode* root = m_scene.GetRoot();

    // 5. Links of each node and its child nodes.
    for (Node* node : listed) {
        if (node->GetEngineNode())
            WireNode(node);
    }

    // 6. Groups and instances of groups.
    std::vector<Node*> all;
    m_layer.CollectAllNodes(all);
    for (Node* node : all) {
        if (GroupNode::IsGroup(node)) {
            WireGroup(static_cast<GroupNode*>(node), nullptr);
        } else if (node->GetNodeKind() == Node::kNodeKindInstance) {
            Node* source = static_cast<Instance*>(node)->GetSource();
            if (GroupNode::IsGroup(source))
                WireGroup(static_cast<GroupNode*>(source), dynamic_cast<GroupNodeInstance*>(node));
        }
    }

    // 7. Order children and connections, and register the nodes.
    for (EngineNode* engine : m_allNodes) {
        engine->SortChildren();
        engine->SortInputConnections();
        engine->ResolveLinks();
        m_scene.AddRegisteredNode(engine);
    }

    // 8. Reachability from the scene root.
    std::vector<EngineNode*> path;
    BreakChildCycles(root, path);
    root->m_secondFlags = 0;
    std::vector<EngineNode*> pending{root};
    while (!pending.empty()) {
        EngineNode* node = pending.back();
        pending.pop_back();
        if (node->m_secondFlags & kReached)
            continue;
        node->m_secondFlags |= kReached;
        for (uint32_t i = 0; i < node->GetNumChildren(); ++i)
            pending.push_back(node->GetChild(i));
    }

    // 9. Output and preview nodes, and everything above them.
    for (Node* node : listed) {
        EngineNode* engine = node->GetEngineNode();
        if (!IsEngineActive(engine))
            continue;
        std::unordered_set<EngineNode*> visited;
        IsNeeded(engine, visited);
    }

    // 10. Sources feeding reached or needed nodes.
    auto markIfUsed = [this](EngineNode* engine) {
        if (engine && IsEngineActive(engine) && (engine->m_secondFlags & (kReached | kInUse)))
            MarkInputs(engine);
    };
    for (Node* node : listed) {
        markIfUsed(node->GetEngineNode());
        for (uint32_t i = 0; i < node->GetNumChildNodes(); ++i) {
            if (Node::ChildNode* child = node->GetChildNode(i))
                markIfUsed(child->GetEngineNode());
        }
    }

    // 11. Propagation through inputs, parents and children.
    while (!m_stack.empty()) {
        EngineNode* node = m_stack.back();
        m_stack.pop_back();
        if (IsEngineActive(node))
            MarkInputs(node);
        const EngineNode::ParentList& parents = node->GetParents();
        std::vector<EngineNode*> related;
        for (uint32_t i = 0; i < parents.GetCount(); ++i)
            related.push_back(parents.At(i));
        for (uint32_t i = 0; i < node->GetNumChildren(); ++i)
            related.push_back(node->GetChild(i));
        for (EngineNode* other : related) {
            if (!(other->m_secondFlags & (kReached | kInUse)))
                MarkInUse(other);
        }
    }

    // 12. Free-standing nodes, each after the nodes feeding it.
    std::vector<Node*> loose;
    for (Node* node : listed) {
        if (!(node->GetEngineNode()->m_secondFlags & kReached))
            loose.push_back(node);
    }
    for (size_t i = 0; i < loose.size(); ++i) {
        for (size_t j = i + 1; j < loose.size(); ++j) {
            if (loose[j]->GetGraphRect().m_top < loose[i]->GetGraphRect().m_top)
                std::swap(loose[i], loose[j]);
        }
    }
    std::vector<std::vector<size_t>> dependencies(loose.size());
    for (size_t i = 0; i < loose.size(); ++i) {
        GatherInputs(loose[i]->GetEngineNode(), m_inputs);
        for (Core::NodeInput* input : m_inputs) {
            for (uint32_t c = 0; c < input->GetConnectionCount(); ++c) {
                for (size_t k = 0; k < loose.size(); ++k) {
                    if (k != i && loose[k]->GetEngineNode() == input->GetNode(c))
                        dependencies[i].push_back(k);
                }
            }
        }
    }
    std::vector<size_t> order;
    std::vector<char> visitedLoose(loose.size());
    auto visit = [&](auto&& self, size_t index) -> void {
        if (visitedLoose[index])
            return;
        visitedLoose[index] = 1;
        for (size_t dependency : dependencies[index])
            self(self, dependency);
        if (std::find(order.begin(), order.end(), index) == order.end())
            order.push_back(index);
    };
    for (size_t i = 0; i < loose.size(); ++i) {
        std::fill(visitedLoose.begin(), visitedLoose.end(), 0);
        visit(visit, i);
    }

    // 13. Register them in that order.
    for (size_t index : order) {
        EngineNode* engine = loose[index]->GetEngineNode();
        path.clear();
        BreakChildCycles(engine, path);
        m_scene.AddAnimatedNode(engine);
    }
}

} // namespace

void BaseRootNode::EvaluateLayerGraph()
{
    Layer* layer = GetLayer();
    if (!layer || !GetEngineScene())
        return;
    if (m_rebuilding) {
        // A node's update inside the rebuild asked for another one: serve it next frame.
        m_rebuildRequested = true;
        return;
    }
    m_rebuilding = true;
    BuildLayerGraph();
    m_rebuilding = false;
}

void BaseRootNode::BuildLayerGraph()
{
    LayerGraphBuilder builder(*GetLayer(), *m_scene);
    builder.Prepare();
    AttachBuiltInViews();
    builder.Wire();
    m_scene->OnGraphRebuilt();
    ++m_numRebuilds;
    ApplyCurrentCamera();
}

} // namespace Orvane::FXBase
