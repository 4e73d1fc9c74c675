#pragma once
// A layer of a scene: an identity, a display name, its own time range, visible and solo
// switches, the ordered list of its top-level nodes (one reference held on each), lookups
// of its nodes by GUID and name, and its display groups. Reference counted.
//
// Each frame the layer hands an update context and then a process context to its
// top-level nodes, which recurse into their sub-nodes; events reach the nodes at
// node-local time. The lookups are rebuilt whole by RebuildNodeMaps, not kept in step
// with the node list.

#include "Core/System/RefCounter.h"
#include "FXBase/Application/Time.h"
#include "FXBase/TreeNode/TreeNode.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Orvane::FXBase {

class DisplayGroup;
class Event;
class LoadContext;
class Node;
class SaveContext;
class Scene;
struct ProcessContext;
struct UpdateContext;

class Layer : public TreeNode, public Core::RefCounter {
public:
    // Empty and visible; owner of its time.
    Layer();

    int32_t GetTreeNodeType() const override { return kTreeNodeLayer; }
    // Visits the layer, then each node of its list in order.
    void Accept(TreeNodeIterator* iterator) override;

    void SetName(const std::string& name) { m_name = name; }
    const std::string& GetName() const { return m_name; }
    void SetGuid(const std::string& guid) { m_guid = guid; }
    const std::string& GetGuid() const { return m_guid; }
    void GenerateGuid();
    void SetScene(Scene* scene) { m_scene = scene; }
    Scene* GetScene() const { return m_scene; }

    Time& GetTime() { return m_time; }
    const Time& GetTime() const { return m_time; }
    // Plain switches, read every frame.
    void SetVisible(bool visible) { m_visible = visible; }
    bool IsVisible() const { return m_visible; }
    void SetSolo(bool solo) { m_solo = solo; }
    bool IsSolo() const { return m_solo; }
    // Editor state, saved and copied; no effect on playback.
    void SetExpanded(bool expanded) { m_expanded = expanded; }
    bool IsExpanded() const { return m_expanded; }
    // Display colour, 24-bit RGB.
    void SetColour(int32_t colour) { m_colour = colour; }
    int32_t GetColour() const { return m_colour; }

    // --- nodes ---------------------------------------------------------------------------
    // Appends the node, takes a reference and makes this the layer of the node and its
    // sub-nodes. Null is reported and refused.
    bool AddNode(Node* node);
    uint32_t GetNumNodes() const { return static_cast<uint32_t>(m_nodes.size()); }
    // Null (and a report) beyond the count.
    Node* GetNode(uint32_t index) const;
    // Appends every node of the layer, top-level nodes in order each followed depth first
    // by its sub-nodes. The list is not cleared first.
    void CollectAllNodes(std::vector<Node*>& list) const;
    // The first node, depth first, that owns an engine scene; null when none does.
    Node* GetRootNode() const;

    // Rebuilds the GUID and name lookups over all nodes of the layer (the first node of a
    // GUID or name wins), then lets the root node rebuild the engine graph.
    void RebuildNodeMaps();
    // From the lookups: null when no node has it (or the maps were not built since).
    Node* FindNodeByGuid(std::string_view guid) const;
    Node* FindNodeByName(std::string_view name) const;

    // --- per-frame passes ---------------------------------------------------------------------
    // Visible layer, unless the context skips sub-nodes: each top-level node's in-range
    // flag becomes whether the context time lies within its range (both ends included),
    // then the node updates, visible or not.
    void Update(const UpdateContext& context);
    // Visible layer: Process on each visible top-level node, then PostProcess on each.
    void Process(ProcessContext& context);
    // Delivers the event to the top-level nodes at node-local time; hidden layers and
    // invisible or out-of-range nodes get only the events that ask for it.
    void SendEvent(Event* event);

    // --- project file and copies -------------------------------------------------------------------
    // Writes the Layer element with the layer's time and its nodes; false (reported) when
    // the context lacks a stream or a part fails. What was written stays.
    bool Save(SaveContext* context) const;
    // Reads the context's current Layer element into this layer: its attributes (a missing
    // guid gives a new GUID), its time and each Effect or Instance element as a new node.
    // False (reported) on a failure; what was read stays.
    bool LoadTree(LoadContext* context);
    // A new layer (one reference for the caller) with the same name, flags, colour and
    // copies of the segments, holding a duplicate of each top-level node, links and
    // sub-nodes included. Without new GUIDs it keeps this layer's GUID and the nodes
    // theirs; with them everything gets a new GUID and the links among the copied nodes
    // follow the copies. The lookups of the new layer are not built.
    Layer* Clone(bool newGuids) const;

    // --- display groups (owned) ------------------------------------------------------------------
    // Takes ownership; null is refused.
    bool AddDisplayGroup(DisplayGroup* group);
    uint32_t GetNumDisplayGroups() const { return static_cast<uint32_t>(m_displayGroups.size()); }
    // The first group of that key, or null.
    DisplayGroup* FindDisplayGroup(int32_t key) const;

protected:
    // Clears each node's layer and releases the nodes.
    ~Layer() override;

private:
    std::string m_name;
    std::string m_guid;
    std::vector<Node*> m_nodes;
    Time m_time;
    bool m_expanded = false;
    bool m_visible = true;
    bool m_solo = false;
    int32_t m_colour = 8881538;
    Scene* m_scene = nullptr;
    std::map<std::string, Node*, std::less<>> m_nodesByGuid;
    std::map<std::string, Node*, std::less<>> m_nodesByName;
    std::vector<std::unique_ptr<DisplayGroup>> m_displayGroups;
};

} // namespace Orvane::FXBase
