#pragma once
// The base of every node a layer holds. It carries what all node types share: identity
// (GUID text and display name), properties (the node is its own property manager), time
// segments, its place in the node tree (layer, parent node, ordered sub-nodes), its links
// to other nodes (child links and input links, by GUID), its named child nodes, its
// linkable inputs and its display state in the node graph.
//
// The engine node that renders the node is not held here: each node class owns one and
// hands it out through GetEngineNode; the node drives it through the update, process and
// event passes.
//
// The virtual interface below is the contract of every node class; its order is fixed.
//
// Reference counted: the creator holds the first reference; a layer or a parent node
// that takes the node holds one of its own. Main thread only.

#include "Core/Math/Vector.h"
#include "Core/System/RefCounter.h"
#include "FXBase/Application/GraphRect.h"
#include "FXBase/Application/NodeInputList.h"
#include "FXBase/Application/NodeLinks.h"
#include "FXBase/Application/Time.h"
#include "FXBase/Property/PropertyManager.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Orvane::Core {
class Envelope;
class NodeInput;
} // namespace Orvane::Core

namespace Orvane::Scenegraph {
class BaseNode;
class Scene;
} // namespace Orvane::Scenegraph

namespace Orvane::FXBase {

class DisplayGroup;
class DrawCommandList;
class Event;
class ExportVideoProfile;
class Instance;
class Layer;
class MouseEvent;
class PropertyCopyListener;
class PropertyGroup;
class Resource;
class SaveContext;
struct ProcessContext;
struct UpdateContext;

// An action a node offers to an editing front end.
struct NodeAction {
    std::string m_label;
    std::string m_fileType;
    int32_t m_kind = 0;
    bool m_enabled = true;
    bool m_flagB = false;
    bool m_flagC = false;
};

class Node : public Core::RefCounter, public PropertyManager {
public:
    class ChildNode;

    // Kinds answered by GetNodeKind.
    static constexpr int32_t kNodeKindEffect = 0;
    static constexpr int32_t kNodeKindInstance = 1;

    // Named "Unnamed", colour 0x808080, rect (0, 0, 130, 22), visible, no GUID, no layer,
    // no segments; owner of its own property manager and of its time.
    Node();

    // =====================================================================================
    // Virtual interface, in its fixed order.
    // =====================================================================================
    // 0 for a node that owns its data (an effect), 1 for an instance of another node.
    virtual int32_t GetNodeKind() const = 0;
    // Writes the node to a save context.
    virtual bool Save(SaveContext* context) = 0;
    // Once the node is complete: RebuildInputs, SyncEngineNode (own engine node); a
    // keyframeColour still 0 becomes GetColour. Answers true.
    virtual bool Initialise();
    virtual void CheckRequirements();
    // The update pass: properties evaluated at the context's time, the time range, time
    // bars, enabled flag and colour handed to the engine node, then the visible sub-nodes.
    virtual void Update(const UpdateContext& context);
    // Marks the node processed this frame, then processes and post-processes each visible
    // sub-node in turn.
    virtual void Process(ProcessContext& context);
    virtual void PostProcess(ProcessContext& context);
    virtual void SpareHookA();
    virtual void SpareHookB();
    virtual bool OnPropertyEdited(Property* property);
    virtual bool GetLinkedProperties(std::vector<Property*>& list);
    virtual void DrawPropertyWidget(Property* property, DrawCommandList* commands, const GraphRect& rect);
    virtual void OnPropertyRenamed(Property* property, const std::string& oldName);
    virtual void OnButtonPressed(Property* property);
    // Time and state events make the keyframe tracks sample again; every event but the
    // out-of-range event goes on to the sub-nodes at their local time.
    virtual void OnEvent(Event* event);
    virtual void UpgradeFromVersion(int32_t version);
    virtual Property* ResolveUnknownProperty(PropertyGroup* group, const std::string& propertyName);
    virtual void EvaluateLayerGraph();
    virtual bool SpareTimeTest(double time);
    // The engine node the node owns, or null.
    virtual Scenegraph::BaseNode* GetEngineNode() = 0;
    // The engine scene the node renders into; only the layer's root node has one.
    virtual Scenegraph::Scene* GetEngineScene();
    virtual uint32_t GetColour() const;
    virtual uint32_t GetSecondColour() const;
    virtual int32_t GetGraphFrameAlpha() const;
    // The box the node and, when expanded, its sub-nodes cover in the node graph.
    virtual void GetGraphBounds(GraphRect& out);
    virtual void* SpareValueLookup(void* value);
    virtual bool CanImportFiles();
    virtual bool ImportFile(const std::string& path);
    virtual void GetActions(std::vector<NodeAction>& list);
    virtual void ExecuteAction(const std::string& name);
    // Copies the node's settings into the engine node (null: the node's own).
    virtual void SyncEngineNode(Scenegraph::BaseNode* target);
    virtual void SyncChildNodes(Instance* instance);
    virtual std::string GetInfoText();
    // Translation of the engine node's world matrix; zero without engine node.
    virtual Core::Vector3 GetWorldPosition();
    virtual bool QueryFlagA();
    virtual bool QueryFlagB();
    virtual bool TestEngineFlags();
    virtual bool IsReady();
    virtual bool AcceptsInputType(uint64_t typeId);
    // True for no candidate or one without engine node; else AcceptsInputType of the
    // candidate's engine type id.
    virtual bool CanAcceptInput(Node* candidate);
    virtual bool GetErrorText(std::string& out);
    virtual void GetCompatibleClassIds(std::vector<std::string>& list);
    // 0 none, 1 3D transform, 2 2D transform.
    virtual int32_t GetTransformKind();
    virtual void PrepareExport();
    virtual void SyncExportSettings();
    virtual ExportVideoProfile* GetExporter();
    virtual PropertyManager* GetExportSource();
    virtual bool BeginExport(ExportVideoProfile* profile);
    virtual bool ExportFrame();
    virtual void EndExport();
    virtual bool IsExporter();
    virtual void ApplyLegacyDefaults(const std::string& build);
    virtual uint32_t GetNumChildLinks() const;
    // Null (and a report) beyond the count.
    virtual ChildLink* GetChildLink(uint32_t index);
    virtual const ChildLink* GetChildLink(uint32_t index) const;
    virtual bool CanDrawPreview();
    virtual void DrawPreview(const GraphRect& rect);
    virtual bool HasThumbnails();
    virtual void DrawThumbnail(const GraphRect& rect);
    virtual void BuildCompiledShaders(std::vector<Resource*>& list, const std::string& path);
    virtual uint32_t GetNumInputLinks() const;
    // Null (and a report) beyond the count.
    virtual const InputLink* GetInputLink(uint32_t index) const;
    virtual std::string GetName() const;
    // The copy forms: this node's flags, position (the size returns to 130 by 22), name,
    // GUID (or a new one), links (with copyLinks), time segments, property values (a group
    // the destination lacks is added to it empty), child nodes and, with copyChildren,
    // duplicates of the sub-nodes; then the destination is initialised. False (reported,
    // destination untouched) without a current document.
    // CopyToExisting pairs groups and properties by name only, skips groups the destination
    // lacks and initialises before the sub-nodes are copied; CopyToKeepingName is
    // CopyToExisting that keeps the destination's name and hands copyDefault on.
    virtual bool CopyTo(Node* destination, bool newGuid, bool copyLinks, PropertyCopyListener* listener,
                        bool copyChildren);
    virtual bool CopyToExisting(Node* destination, bool newGuid, bool copyLinks, PropertyCopyListener* listener,
                                bool copyChildren);
    virtual bool CopyToKeepingName(Node* destination, bool newGuid, bool copyLinks, PropertyCopyListener* listener,
                                   bool copyChildren, bool copyDefault);
    // Called on a copy after a set of nodes was copied (newNodes[i] is the copy of
    // oldNodes[i]): every link GUID of the node and of its child nodes naming an old node
    // now names its copy. An unmatched link keeps its GUID, or with dropUnmatched loses its
    // GUID and second text, and the node's own emptied links are removed. Then
    // CopySubNodesFrom(source).
    virtual void RemapLinks(Node* source, const std::vector<Node*>& oldNodes, const std::vector<Node*>& newNodes,
                            bool dropUnmatched);
    // Called on a copy whose sub-nodes are copies of srcNode's, paired by position (a count
    // mismatch is reported and the smaller count used): links naming a source sub-node now
    // name its copy, and each sub-node runs RemapLinks against its source sub-node.
    virtual void CopySubNodesFrom(Node* srcNode);
    virtual void OnViewportInput(MouseEvent* event);
    virtual void SpareHookC();
    virtual int32_t PickNodeAtPoint(const Core::Vector2& point);
    // The node's own property of that group and name, or null.
    virtual Property* FindNodeProperty(const std::string& groupName, const std::string& propertyName);
    // Linkable names of a child node's engine node; nothing in the base.
    virtual void GetLinkableNamesOf(std::vector<std::string>& list, ChildNode* childNode, bool onlyUnconnected);
    // Linkable names of the engine node; nothing in the base.
    virtual void GetLinkableNames(std::vector<std::string>& list, bool onlyUnconnected);
    // Appends input records; nothing in the base. The list is not cleared first.
    virtual void BuildInputList(bool onlyUnconnected);
    // The engine node's envelope named like the property, or null.
    virtual Core::Envelope* GetPropertyEnvelope(Property* property);
    virtual bool QueryFlagC();
    virtual bool QueryFlagD();
    // Told when a segment without a property group of its own joins the node's time.
    virtual bool OnTimeSegmentsChanged(TimeSegment* segment);
    virtual bool OnTimeSegmentMoved(TimeSegment* segment, int32_t oldStart, int32_t newStart);

    // =====================================================================================
    // Property-manager and tree-node side
    // =====================================================================================
    int32_t GetTreeNodeType() const override { return kTreeNodeNode; }
    // Visits the node, walks it as a property manager (the node once more, then its
    // groups), then each sub-node in order.
    void Accept(TreeNodeIterator* iterator) override;
    // The node's default answers about its properties.
    bool GetPropertyInfo(PropertyInfoRequest& request) override;
    // Evaluates the changed property again at time 0 with modifiers, so its bound member
    // holds the new value. Nothing happens for no property.
    void OnPropertyChanged(Property* property) override;

    // =====================================================================================
    // Identity and display state
    // =====================================================================================
    void SetName(const std::string& name) { m_name = name; }
    void SetGuid(const std::string& guid) { m_guid = guid; }
    const std::string& GetGuid() const { return m_guid; }
    // A new GUID text (36 lower-case characters).
    void GenerateGuid();
    void SetExdesc(const std::string& text);
    const std::string& GetExdesc() const { return m_exdesc; }

    void SetExpanded(bool expanded) { m_expanded = expanded; }
    bool ToggleExpanded() { return m_expanded = !m_expanded; }
    bool IsExpanded() const { return m_expanded; }
    void SetThumbExpanded(bool expanded) { m_thumbExpanded = expanded; }
    bool IsThumbExpanded() const { return m_thumbExpanded; }
    void SetBarMinimised(bool minimised) { m_barMinimised = minimised; }
    bool IsBarMinimised() const { return m_barMinimised; }
    // The enabled state ("visible" in the project file).
    void SetActive(bool active) { m_visible = active; }
    bool ToggleActive() { return m_visible = !m_visible; }
    bool IsActive() const { return m_visible; }

    void SetColour(uint32_t colour) { m_colour = colour; }
    void SetShape(int32_t shape) { m_shape = shape; }
    int32_t GetShape() const { return m_shape; }
    // The shape to draw: a thumbnail-expanded node of shape 8 draws 3, 13 draws 12, 5
    // draws 9, and 0, 6 and 7 draw 10.
    int32_t GetDisplayShape() const;
    const GraphRect& GetGraphRect() const { return m_rect; }
    void SetGraphRect(const GraphRect& rect) { m_rect = rect; }
    void SetKeyframeColour(uint32_t colour) { m_keyframeColour = colour; }
    uint32_t GetKeyframeColour() const { return m_keyframeColour; }

    // =====================================================================================
    // Copying
    // =====================================================================================
    // A new node of the same kind holding a copy made with CopyTo (the caller holds its
    // first reference): a node that owns its data is made by the current document's
    // factory manager from its class id; an instance by its source's CreateInstance (an
    // unbound instance, with a warning, when there is none). Null (reported) without a
    // current document or when the factory cannot make the class.
    Node* Duplicate(bool newGuid, bool copyLinks, PropertyCopyListener* listener, bool copyChildren);
    // The GUID of this node's sub-node at the position where srcNode's sub-node has the
    // GUID; the text itself when none has it.
    std::string MapSubNodeGuid(Node* srcNode, const std::string& guid) const;
    // Appends the source's own child links and input links, and a copy of each of its
    // child nodes (name, uid, rect and links; no engine node, no properties).
    void CopyLinksFrom(Node* source);
    // For each child node of this node: the destination's child node of the same uid takes
    // its links, visible flag, rect and property values; a missing one is appended.
    void CopyChildNodesTo(Node* destination, PropertyCopyListener* listener);
    // Places the sub-node right before (or after) the anchor sub-node. Refused (reported)
    // for a missing argument, a node or anchor that is not a sub-node, or the two being
    // the same node.
    bool MoveSubNode(Node* node, Node* anchor, bool before);

    // =====================================================================================
    // Tree: layer, parent, sub-nodes
    // =====================================================================================
    // Sets the layer; with `recursive`, on every sub-node and theirs too.
    void SetLayer(Layer* layer, bool recursive = false);
    Layer* GetLayer() const { return m_layer; }
    void SetParent(Node* parent) { m_parent = parent; }
    Node* GetParent() const { return m_parent; }

    uint32_t GetNumSubNodes() const { return static_cast<uint32_t>(m_subNodes.size()); }
    // Null (and a report) beyond the count.
    Node* GetSubNode(uint32_t index) const;
    // Appends the node, takes a reference, becomes its parent and hands it this node's
    // layer (recursively). Refused with a report: no node, this node itself or one of its
    // ancestors (a cycle), a node already listed, a node with another parent.
    bool AddSubNode(Node* node);
    // Sends the node a stop event, clears its parent and its subtree's layer and takes it
    // out of the list; the reference passes to the caller. False when it is not listed.
    bool DetachSubNode(Node* node);
    // DetachSubNode, then releases the reference.
    bool RemoveSubNode(Node* node);

    // The node itself when it has an engine scene, else the first sub-node that has one,
    // depth first; null when none.
    Node* FindRootNode();
    // Appends the node, then each sub-node's collection, depth first.
    void CollectNodes(std::vector<Node*>& list);
    // Appends the node, then each visible sub-node active at the time (frames, local to
    // this node) with its own active sub-nodes at its local time.
    void CollectActiveNodesAt(double time, std::vector<Node*>& list);
    // Appends the node's child nodes, then every sub-node's, depth first.
    void CollectChildNodes(std::vector<ChildNode*>& list);

    // =====================================================================================
    // Engine node helpers
    // =====================================================================================
    // When set, GetTransformEngineNode answers it instead of GetEngineNode.
    void SetTransformEngineNode(Scenegraph::BaseNode* node) { m_transformEngineNode = node; }
    Scenegraph::BaseNode* GetTransformEngineNode();
    // The engine node's input of that name; null without engine node.
    Core::NodeInput* FindEngineInput(const char* name);

    // =====================================================================================
    // Time and per-frame state
    // =====================================================================================
    Time& GetTime() { return m_time; }
    const Time& GetTime() const { return m_time; }
    bool IsInRangeThisFrame() const { return m_inRangeThisFrame; }
    void SetInRangeThisFrame(bool inRange) { m_inRangeThisFrame = inRange; }
    // Sets the in-range flag of the node and of all its sub-nodes.
    void SetInRange(bool inRange);
    bool IsProcessedThisFrame() const { return m_processedThisFrame; }
    bool IsProcessedLastFrame() const { return m_processedLastFrame; }
    // processedLastFrame := processedThisFrame, then processedThisFrame := false.
    void LatchResetFlag();
    // A frame's update of many nodes in a row waits on memory more than it computes: the
    // walk fetches the nodes ahead of it one level at a time, each level reading only what
    // the level before fetched: 0 the node, 1 its engine node's time fields and its group
    // list, then the levels of PropertyManager::PrefetchEvaluation. A hint: nothing
    // changes. Not const: the engine node is reached through GetEngineNode.
    static constexpr uint32_t kUpdatePrefetchLevels = 1 + PropertyManager::kPrefetchLevels;
    // Walks over fewer nodes do not fetch ahead: what they read (a few kilobytes a node)
    // stays in the core's cache from one frame to the next, and fetching would only add
    // work.
    static constexpr size_t kPrefetchMinimumNodes = 256;
    void PrefetchUpdate(uint32_t level);
    // For the frame's light walks over every node (reset latch, sound pass, process,
    // out-of-range events, root search), which read a few fields of each: fetches those
    // of the node some places after position i of the list while the walk works on i.
    static void PrefetchWalkAhead(const std::vector<Node*>& nodes, size_t i);
    // Processed in the previous frame but not in this one.
    bool IsResetLatched() const { return !m_processedThisFrame && m_processedLastFrame; }
    // The stamp of the last update's context; -1 before the first update.
    int32_t GetUpdateStamp() const { return m_updateStamp; }
    // The sound source the node's class is, for the scene's sound pass: an effect of the
    // play-sound or capture-sound class (set with its class info), else none.
    static constexpr uint8_t kSoundSourceNone = 0;
    static constexpr uint8_t kSoundSourcePlay = 1;
    static constexpr uint8_t kSoundSourceCapture = 2;
    uint8_t GetSoundSourceKind() const { return m_soundSourceKind; }
    // The kind code a node type's constructor gives itself (0 unless set); the editor reads
    // it to tell node families apart.
    int32_t GetNodeKindCode() const { return m_nodeKindCode; }

    // Start of the node's range plus the parent's absolute start (or, for a top-level
    // node, the layer's start); computed in 64 bits and saturated to 32.
    int32_t GetAbsoluteStartTime() const;
    // Document frame into the layer's time, then into the node's.
    int32_t GlobalToLocalTime(int32_t frame) const;
    // Node frame into the layer's time, then into document time.
    int32_t LocalToGlobalTime(int32_t frame) const;
    // When the node owns its data, Process and PostProcess with a fresh context; then
    // every sub-node, visible or not, primes itself.
    void PrimeProcess();
    // Stores each engine envelope's current value into the recorded values of the number
    // properties of the group (and its sub-groups) that record values.
    void CaptureEnvelopeValues(PropertyGroup* group, int32_t frame);

    // =====================================================================================
    // Display group
    // =====================================================================================
    int32_t GetDisplayGroupKey() const { return m_displayGroupKey; }
    void SetDisplayGroupKey(int32_t key) { m_displayGroupKey = key; }
    // The layer's display group of the node's key; null for key 0 or without a layer.
    DisplayGroup* GetDisplayGroup() const;
    void SetDisplayGroup(DisplayGroup* group);

    // =====================================================================================
    // Child links
    // =====================================================================================
    void AddChildLink(const std::string& guid);
    void AddChildLink(const std::string& guid, const std::string& subNodeId);
    void AddChildLink(Node* node);
    void AddChildLink(Node* node, const std::string& subNodeId);
    void AppendChildLink(const ChildLink& record) { m_childLinks.push_back(record); }
    void ClearChildLinks() { m_childLinks.clear(); }
    // Drops the links to the node itself; links to its child nodes stay.
    void RemoveChildLink(const std::string& guid);
    void RemoveChildLink(Node* node);
    const std::vector<ChildLink>& GetChildLinks() const { return m_childLinks; }

    // =====================================================================================
    // Input links
    // =====================================================================================
    // Appends the record unless an equal one (all four texts) is listed; either way every
    // input record of its inputName is marked connected.
    void AddInputLink(const InputLink& record);
    void AddInputLink(const std::string& guid, const std::string& inputName);
    void AddInputLink(const std::string& guid, const std::string& childId, const std::string& inputName);
    void AddInputLink(Node* node, const std::string& inputName);
    void AddInputLink(Node* node, const std::string& childId, const std::string& inputName);
    // Append without duplicate check and without marking inputs.
    void AppendInputLink(const std::string& guid, const std::string& nodeInputName, const std::string& inputName);
    void AppendInputLink(const std::string& guid, const std::string& childId, const std::string& nodeInputName,
                         const std::string& inputName);
    void AppendInputLink(Node* node, const std::string& nodeInputName, const std::string& inputName);
    void AppendInputLink(Node* node, const std::string& childId, const std::string& nodeInputName,
                         const std::string& inputName);
    void ClearInputLinks() { m_inputLinks.clear(); }
    // Drops the links into the input that name a node itself; links from child nodes stay.
    void RemoveInputLinksTo(const std::string& inputName);
    // Drops the links from the node itself into the input; links from its child nodes stay.
    void RemoveInputLink(const std::string& guid, const std::string& inputName);
    void RemoveInputLink(Node* node, const std::string& inputName);
    const std::vector<InputLink>& GetInputLinks() const { return m_inputLinks; }

    // =====================================================================================
    // Child nodes (owned); the uid index is rebuilt on request only
    // =====================================================================================
    // Appends it; the node now owns it. The index is not updated.
    void AddChildNode(ChildNode* childNode);
    // Destroys every child node. The index is not updated.
    void DeleteChildNodes();
    void RebuildChildNodeIndex();
    // From the index: null for an unknown uid.
    ChildNode* FindChildNode(const std::string& uid) const;
    // The uid recorded in the index, or empty.
    std::string GetChildNodeUid(const ChildNode* childNode) const;
    uint32_t GetNumChildNodes() const { return static_cast<uint32_t>(m_childNodes.size()); }
    // Null (and a report) beyond the count.
    ChildNode* GetChildNode(uint32_t index) const;

    // =====================================================================================
    // Input records and input tree
    // =====================================================================================
    // ClearInputs, BuildInputList (all inputs), then the connected marks from the input
    // links and the input tree.
    void RebuildInputs();
    void ClearInputs();
    void LayoutInputs(int32_t rowHeight);
    NodeInputRecords& GetInputRecords() { return m_inputs; }
    const NodeInputRecords& GetInputRecords() const { return m_inputs; }
    const InputTree& GetInputTree() const { return m_inputTree; }

protected:
    // Child nodes first, then each sub-node gets a stop event and is released; then links,
    // inputs and segments.
    ~Node() override;
    void SetSoundSourceKind(uint8_t kind) { m_soundSourceKind = kind; }
    void SetNodeKindCode(int32_t code) { m_nodeKindCode = code; }

private:
    // Whether the node is this node or one of its ancestors.
    bool IsSelfOrAncestor(const Node* node) const;
    // Empties the list and adds the kept records again through AddInputLink.
    void ReplaceInputLinks(std::vector<InputLink> kept);
    // The copy forms share one body; the mode selects CopyTo, CopyToExisting or
    // CopyToKeepingName.
    bool CopyInto(Node* destination, int32_t mode, bool newGuid, bool copyLinks, PropertyCopyListener* listener,
                  bool copyChildren, bool copyDefault);
    // Replaces each link GUID (own lists, then child nodes' lists) that names a node of
    // `from` by the GUID of the node at the same position of `to` (positions below both
    // sizes; the first match wins). With dropUnmatched, a link that matches none loses its
    // GUID and its second text.
    void RetargetLinks(const std::vector<Node*>& from, const std::vector<Node*>& to, bool dropUnmatched);

    // What the frame's walks over every node read comes right after the property groups
    // (which end the first 64 bytes): the sub-node list and the frame's flags in the next
    // 64 bytes, then the time range the update reads.
    std::vector<Node*> m_subNodes;
    Layer* m_layer = nullptr;
    Node* m_parent = nullptr;
    bool m_visible = true;
    bool m_processedThisFrame = false;
    bool m_processedLastFrame = false;
    bool m_inRangeThisFrame = true;
    uint32_t m_colour = 0x808080;
    int32_t m_updateStamp = -1;
    uint8_t m_soundSourceKind = kSoundSourceNone;
    Scenegraph::BaseNode* m_transformEngineNode = nullptr;
    Time m_time;
    std::string m_guid;
    std::string m_name = "Unnamed";
    bool m_expanded = false;
    bool m_thumbExpanded = false;
    bool m_barMinimised = false;
    std::string m_exdesc;
    std::vector<ChildLink> m_childLinks;
    std::vector<InputLink> m_inputLinks;
    std::vector<std::unique_ptr<ChildNode>> m_childNodes;
    std::map<std::string, ChildNode*> m_childNodesByUid;
    std::map<const ChildNode*, std::string> m_childNodeUids;
    int32_t m_shape = 0;
    GraphRect m_rect{0, 0, 130, 22};
    int32_t m_displayGroupKey = 0;
    uint32_t m_keyframeColour = 0;
    int32_t m_nodeKindCode = 0;
    NodeInputRecords m_inputs;
    InputTree m_inputTree;
};

// Whether the property's name is exactly "Rotation Heading", "Rotation Pitch",
// "Rotation Bank", "Rotation" or "Rest Rotation"; false for no property.
bool IsRotationPropertyName(const Property* property);
// Degrees to radians (single precision, 2 pi as a float) for rotation properties; any
// other value unchanged.
float DegreesToRadiansForProperty(const Property* property, float value);

} // namespace Orvane::FXBase
