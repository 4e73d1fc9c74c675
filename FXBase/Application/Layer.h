#pragma once
// A layer of a scene: an identity, a display name, its own time range, visible and solo
// switches, the ordered list of its top-level nodes (one reference held on each), lookups
// of its nodes, and its display groups, selection sets, presets and cue points.
// Reference counted.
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

class CuePointManager;
class DisplayGroup;
class Event;
class LoadContext;
class Node;
class SaveContext;
class SelectionSet;
class SelectionSetProperties;
class Scene;
struct ProcessContext;
struct UpdateContext;

class Layer : public TreeNode, public Core::RefCounter {
public:
    // The class id of the Layer Precomp node type, whose layers the refinement queries
    // follow.
    static constexpr const char* kLayerPrecompClassId = "E4738999-087C-43A2-A2AD-F34AF2C1277A";

    // Empty and visible, with a cue point manager; owner of its time.
    Layer();

    int32_t GetTreeNodeType() const override { return kTreeNodeLayer; }
    // Visits the layer, then each node of its list in order.
    void Accept(TreeNodeIterator* iterator) override;

    void SetName(const std::string& name) { m_name = name; }
    const std::string& GetName() const { return m_name; }
    // Both ask the layer's scene to rebuild its GUID map.
    void SetGuid(const std::string& guid);
    void GenerateGuid();
    const std::string& GetGuid() const { return m_guid; }
    void SetScene(Scene* scene) { m_scene = scene; }
    Scene* GetScene() const { return m_scene; }

    Time& GetTime() { return m_time; }
    const Time& GetTime() const { return m_time; }
    // Plain switches, read every frame; no event is sent.
    void SetVisible(bool visible) { m_visible = visible; }
    bool IsVisible() const { return m_visible; }
    bool ToggleVisible() { return m_visible = !m_visible; }
    void SetSolo(bool solo) { m_solo = solo; }
    bool IsSolo() const { return m_solo; }
    bool ToggleSolo() { return m_solo = !m_solo; }
    // Editor state, saved and copied; no effect on playback.
    void SetExpanded(bool expanded) { m_expanded = expanded; }
    bool IsExpanded() const { return m_expanded; }
    bool ToggleExpanded() { return m_expanded = !m_expanded; }
    // Display colour, 0xRRGGBB.
    void SetColour(int32_t colour) { m_colour = colour; }
    int32_t GetColour() const { return m_colour; }
    // The frame the layer was last rendered at, in ticks of the document time base; set
    // by the root node after each frame.
    // Where the node-graph view of the layer is scrolled to; the loader centres it on the
    // root node.
    void SetViewOffset(double x, double y)
    {
        m_viewOffset[0] = x;
        m_viewOffset[1] = y;
    }
    const double* GetViewOffset() const { return m_viewOffset; }
    void SetCurrentRenderFrame(double frame) { m_currentRenderFrame = frame; }
    double GetCurrentRenderFrame() const { return m_currentRenderFrame; }
    // The project file's ScratchRender switch; no effect in the player.
    void SetScratchRender(bool) {}
    // Global time of the last update of the visible layer.
    double GetLastUpdateTime() const { return m_lastUpdateTime; }
    // Null after Clear.
    CuePointManager* GetCuePointManager() const { return m_cuePointManager.get(); }

    // --- nodes ---------------------------------------------------------------------------
    // Appends the node, takes a reference and makes this the layer of the node and its
    // sub-nodes. Null is reported and refused. The maps are not touched.
    bool AddNode(Node* node);
    // Sends the node a stop event, takes it out and clears its layer; the layer's
    // reference passes to the caller. False when it is not a top-level node here.
    bool RemoveNode(Node* node);
    // RemoveNode, then releases the node.
    bool RemoveAndReleaseNode(Node* node);
    // Puts the node directly before (or after) the target. Refused (reported for a null
    // argument) when either is not a top-level node here or both are the same node.
    bool MoveNode(Node* node, Node* target, bool before);
    uint32_t GetNumNodes() const { return static_cast<uint32_t>(m_nodes.size()); }
    const std::vector<Node*>& GetNodes() const { return m_nodes; }
    // Null (and a report) beyond the count.
    Node* GetNode(uint32_t index) const;
    // Appends every node of the layer, top-level nodes in order each followed depth first
    // by its sub-nodes. The list is not cleared first.
    void CollectAllNodes(std::vector<Node*>& list) const;
    // Visible layer: each active top-level node whose range holds the layer-local time,
    // with its active sub-nodes at their own local times.
    void CollectActiveNodesAt(double time, std::vector<Node*>& list) const;
    // The first node, depth first, that owns an engine scene; null when none does.
    Node* GetRootNode() const;
    // No node type of the player answers; false for a hidden layer.
    bool QueryNodesAtTime(double time) const;

    // Rebuilds the GUID, node and name maps and the list of nodes with an engine node over
    // all nodes of the layer (the first entry of a key wins; an instance also stands for
    // its source), then lets the root node rebuild the engine graph. The maps are never
    // rebuilt implicitly.
    void RebuildNodeMaps();
    // From the maps: null when no node has it (or the maps were not built since).
    Node* FindNodeByGuid(std::string_view guid) const;
    Node* FindNodeByName(std::string_view name) const;
    // Empty when the node is not in the node map.
    std::string GetNodeGuid(const Node* node) const;
    const std::vector<Node*>& GetNodesWithEngineNode() const { return m_nodesWithEngineNode; }

    // --- per-frame passes ---------------------------------------------------------------------
    // Visible layer: unless shallow, the root node is made to span the layer's duration
    // from 0, each top-level node's in-range flag becomes whether the context time lies
    // within its range (both ends included) and the node updates; then the global time is
    // kept as the last update time.
    void Update(const UpdateContext& context);
    // Visible layer: Process on each active top-level node, then PostProcess on each.
    void Process(ProcessContext& context);
    void ProcessLate(ProcessContext&) {}
    // Delivers the event to the top-level nodes at node-local time; hidden layers and
    // disabled or out-of-range nodes get only the events that ask for it. Answers true.
    bool SendEvent(Event* event);
    // Evaluates the layer alone as one frame of playback at the time (ticks), for nodes
    // that bake sequences.
    void EvaluateAtTime(double time, double timeStep, int32_t frameIndex);

    // --- project file and copies -------------------------------------------------------------------
    // Writes the Layer element with the layer's time and its nodes; false (reported) when
    // the context lacks a stream or a part fails. What was written stays.
    bool Save(SaveContext* context) const;
    // Reads the context's current Layer element into this layer: its attributes (a missing
    // guid gives a new GUID), its time and each Effect or Instance element as a new node.
    // False (reported) on a failure; what was read stays.
    bool LoadTree(LoadContext* context);
    // A new layer in no scene (one reference for the caller) with the same name, flags,
    // colour, segments, copies of the nodes (links and sub-nodes included), selection
    // sets, presets and cue points; display groups are not copied. Without new GUIDs it
    // keeps this layer's GUIDs; with them everything gets a new GUID, and links and the
    // GUIDs of sets and presets that name nodes of this layer follow the copies. The maps
    // of the new layer are not built.
    Layer* Duplicate(bool newGuids) const;
    Layer* Clone(bool newGuids) const { return Duplicate(newGuids); }
    // Stops, releases and forgets every node, deletes the display groups, selection sets,
    // presets and the cue point manager, and empties the maps.
    void Clear();

    // --- display groups, selection sets, presets (owned) ---------------------------------------
    // Takes ownership; null is refused.
    bool AddDisplayGroup(DisplayGroup* group);
    // Nodes of any depth with the group's key get key 0, then the group leaves the list;
    // the caller owns it. False when it is not in the list.
    bool RemoveDisplayGroup(DisplayGroup* group);
    uint32_t GetNumDisplayGroups() const { return static_cast<uint32_t>(m_displayGroups.size()); }
    DisplayGroup* GetDisplayGroup(uint32_t index) const;
    // The first group of that key, or null.
    DisplayGroup* FindDisplayGroup(int32_t key) const;

    // Takes ownership and sorts the sets by name, ignoring case.
    void AddSelectionSet(SelectionSet* set);
    // Takes the set out; the caller owns it.
    void RemoveSelectionSet(SelectionSet* set);
    // Exact (case-sensitive) name.
    SelectionSet* FindSelectionSet(std::string_view name) const;
    uint32_t GetNumSelectionSets() const { return static_cast<uint32_t>(m_selectionSets.size()); }
    SelectionSet* GetSelectionSet(uint32_t index) const;

    void AddPreset(SelectionSetProperties* preset);
    void RemovePreset(SelectionSetProperties* preset);
    SelectionSetProperties* FindPreset(std::string_view name) const;
    uint32_t GetNumPresets() const { return static_cast<uint32_t>(m_presets.size()); }
    SelectionSetProperties* GetPreset(uint32_t index) const;

    // --- ray-tracing refinement, from the root node's "Raytracing" group --------------------------
    bool IsRaytraceRefining() const;
    int32_t GetMaxRefinementLevel() const;
    int32_t GetCurrentRefinementLevel() const;

protected:
    // Clear.
    ~Layer() override;

private:
    // The refinement queries over the layers that active Layer Precomp nodes refer to,
    // each layer visited once.
    bool IsRaytraceRefining(std::vector<const Layer*>& visited) const;
    int32_t GetRefinementLevel(const char* propertyName, std::vector<const Layer*>& visited) const;
    std::vector<const Layer*> ReferredLayers(std::vector<const Layer*>& visited) const;

    std::string m_name;
    std::string m_guid;
    std::vector<Node*> m_nodes;
    bool m_expanded = false;
    Time m_time;
    bool m_visible = true;
    bool m_solo = false;
    Scene* m_scene = nullptr;
    int32_t m_colour = 8881538;
    double m_lastUpdateTime = 0.0;
    double m_currentRenderFrame = 0.0;
    double m_viewOffset[2] = {0.0, 0.0};
    std::map<std::string, Node*, std::less<>> m_nodesByGuid;
    std::map<const Node*, std::string> m_guidsByNode;
    std::vector<Node*> m_nodesWithEngineNode;
    std::map<std::string, Node*, std::less<>> m_nodesByName;
    std::unique_ptr<CuePointManager> m_cuePointManager;
    std::vector<std::unique_ptr<DisplayGroup>> m_displayGroups;
    std::vector<std::unique_ptr<SelectionSet>> m_selectionSets;
    std::vector<std::unique_ptr<SelectionSetProperties>> m_presets;
};

} // namespace Orvane::FXBase
