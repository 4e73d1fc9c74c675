#pragma once
// The common base of every engine node that can stand in a scene's hierarchy.
//
// The hierarchy is a directed acyclic graph: a node may have several parents and is
// visited once for every path that leads to it from the scene root. Each path has an
// instance record holding the world matrix of this frame and of the previous one (the
// latter feeds motion vectors). Records are created only by ResetTransforms and reused
// from frame to frame.
//
// The virtual interface below is the contract of every engine node family; its order is
// fixed (the transform node and the modifier node append theirs). The base has no local
// transform: its world matrix is its parent's.
//
// A node does not own its children or parents; destroying a node does not unlink its
// neighbours, so the owner rebuilds the hierarchy before a destroyed node could be
// reached. Main thread only: the envelope buffer and the input buffer are process-wide.

#include "Core/Math/BoundingBox.h"
#include "Core/Math/Matrix.h"
#include "Core/Math/Vector.h"
#include "Core/Renderer/BaseNode.h"
#include "Core/Renderer/InlineList.h"
#include "Core/System/DynamicArray.h"

#include <cstdint>

namespace Orvane::Core {
class NodeInput;
}

namespace Orvane::Scenegraph {

class BaseCameraNode;
class BaseNode;
class BaseRenderManager;
class Envelope;
class RenderContext;
class SceneTraversal;

// An object that must receive the time every frame (GetAnimatedObjects).
class AnimatedObject {
public:
    virtual void SetAnimationTime(float time) = 0;
    virtual ~AnimatedObject();
};

// Where a node lists envelopes, inputs or nodes: a caller's buffer of fixed capacity.
// Every entry offered is counted; only those that fit are stored, so a caller sees an
// overflow (count above capacity) without anything written past the buffer.
template <typename T>
class OutputList {
public:
    OutputList(T** buffer, uint32_t capacity)
        : m_buffer(buffer)
        , m_capacity(capacity)
    {
    }
    void Add(T* entry)
    {
        if (m_count < m_capacity)
            m_buffer[m_count] = entry;
        ++m_count;
    }
    // Entries offered, stored or not.
    uint32_t GetCount() const { return m_count; }
    uint32_t GetStoredCount() const { return m_count < m_capacity ? m_count : m_capacity; }
    uint32_t GetCapacity() const { return m_capacity; }
    bool HasOverflowed() const { return m_count > m_capacity; }
    // The caller keeps the index below the stored count.
    T* At(uint32_t index) const { return m_buffer[index]; }

private:
    T** m_buffer;
    uint32_t m_capacity;
    uint32_t m_count = 0;
};

using EnvelopeList = OutputList<Envelope>;
using InputList = OutputList<Core::NodeInput>;
using NodeList = OutputList<BaseNode>;
using AnimatedObjectList = OutputList<AnimatedObject>;

// One node's envelopes, listed into a slice of the process-wide envelope buffer of 16384
// entries. Frames opened while another is open (nested evaluations through envelope
// inputs) stack above it; closing a frame gives its slice back. A node whose envelopes do
// not fit is reported and lists nothing.
class EnvelopeFrame {
public:
    static constexpr uint32_t kBufferSize = 4096 * 4;

    explicit EnvelopeFrame(BaseNode& node);
    ~EnvelopeFrame();
    EnvelopeFrame(const EnvelopeFrame&) = delete;
    EnvelopeFrame& operator=(const EnvelopeFrame&) = delete;

    // False when the envelopes did not fit; the frame then holds none.
    bool IsValid() const { return m_valid; }
    uint32_t GetCount() const { return m_count; }
    Envelope* operator[](uint32_t index) const;

    // Fill offset of the buffer: the entries held by open frames.
    static uint32_t GetBufferOffset();

private:
    uint32_t m_start;
    uint32_t m_count = 0;
    bool m_valid = false;
};

class BaseNode : public Core::BaseNode {
public:
    // Inheritance mask bits: position x, y, z; heading, pitch, bank; scale x, y, z; and
    // World Position Only.
    static constexpr uint32_t kInheritPositionX = 1u << 0;
    static constexpr uint32_t kInheritPositionY = 1u << 1;
    static constexpr uint32_t kInheritPositionZ = 1u << 2;
    static constexpr uint32_t kInheritHeading = 1u << 3;
    static constexpr uint32_t kInheritPitch = 1u << 4;
    static constexpr uint32_t kInheritBank = 1u << 5;
    static constexpr uint32_t kInheritScaleX = 1u << 6;
    static constexpr uint32_t kInheritScaleY = 1u << 7;
    static constexpr uint32_t kInheritScaleZ = 1u << 8;
    static constexpr uint32_t kInheritAll = 511;
    static constexpr uint32_t kWorldPositionOnly = 1u << 9;

    // Capacity of the paths built by FindPath for the transform passes.
    static constexpr uint32_t kMaxPathLength = 1024;
    // Inputs fetched by FindInput, DisconnectInputs and ConnectInputByName.
    static constexpr uint32_t kInputBufferSize = 4096;
    // Objects taken from GetAnimatedObjects.
    static constexpr uint32_t kMaxAnimatedObjects = 1024;

    // One per path from the scene root to the node.
    struct InstanceRecord {
        Core::Matrix4 m_world;
        Core::Matrix4 m_previousWorld;
        uint32_t m_valid = 0;         // written this frame
        uint32_t m_previousValid = 0; // written the previous frame
    };

    using ChildList = Core::InlineList<BaseNode*, 16>;
    using ParentList = Core::InlineList<BaseNode*, 4>;
    using IndexList = Core::InlineList<uint32_t, 4>;
    using InstanceList = Core::InlineList<InstanceRecord, 4>;

    BaseNode();

    // ---------------------------------------------------------------------------------
    // Virtual interface, in its fixed order. The first slots (destructor, IsKindOf,
    // GetTypeId, FindEnvelope, FindInput, CreateClone, AdoptInputTypes) are those of
    // Core::BaseNode.
    // ---------------------------------------------------------------------------------
    // Frees the heap parts of the child, parent, index and instance lists only.
    ~BaseNode() override;
    bool IsKindOf(uint64_t typeId) const override;
    uint64_t GetTypeId() const override;
    // First envelope (from GetEnvelopes) or input (from GetInputs) whose name equals the
    // text exactly; null if none.
    Core::Envelope* FindEnvelope(const char* name) override;
    Core::NodeInput* FindInput(const char* name) override;

    // Removes every connection of every input.
    virtual void DisconnectInputs();
    // Drops every instance record of this node and its subtree.
    virtual void ResetInstances();
    // Rebuilds the transform at time 0 and creates one instance record per path.
    virtual void ResetTransforms(BaseNode* parent);
    virtual void RecurseHook(BaseNode* parent);
    virtual void UpdateAnimationTree(RenderContext& context);
    // Clears the per-frame bit of the flags.
    virtual void UpdateAnimationTime(RenderContext& context);
    // Rolls the instance records of the last frame (when the node was traversed).
    virtual void BeginFrame(BaseNode* parent, RenderContext* context, BaseRenderManager* renderManager);
    virtual void PropagateTime(BaseNode* parent, RenderContext* context, BaseRenderManager* renderManager);
    virtual void DrawGizmo(RenderContext& context);
    virtual void DrawHelpers(RenderContext& context);
    // Writes projected box corners (at most 8) and answers their count; 0 here.
    virtual uint32_t ProjectBounds(RenderContext& context, const Core::Viewport& view, Core::Vector3* out);
    // The per-frame update with the node's time rules.
    virtual void Update(BaseNode* parent, RenderContext* context, BaseRenderManager* renderManager);
    // Transform, instance recording and submission of one path.
    virtual void Traverse(BaseNode* parent, RenderContext* context, BaseRenderManager* renderManager);
    virtual void UpdateChildren(BaseNode* parent, RenderContext* context, BaseRenderManager* renderManager);
    // The node family's own per-frame work and draw submission.
    virtual void Submit(RenderContext& context, BaseRenderManager& renderManager);
    // Active at the context's global time with the active bit set; otherwise OnInactive's
    // answer.
    virtual bool IsActive(RenderContext& context, BaseRenderManager& renderManager);
    virtual void RecurseHookWithValue(int32_t value);
    // Offers the node, then its subtree, as the active camera.
    virtual void FindActiveCamera(float time, BaseCameraNode*& best, int32_t viewIndex);
    virtual void ConsiderAsActiveCamera(float time, BaseCameraNode*& best, int32_t viewIndex);
    // Draws one recorded instance.
    virtual void Draw(RenderContext& context, int32_t pass);
    // Replays this frame's instances through Draw.
    virtual void DrawInstances(RenderContext& context, int32_t pass);
    // Appends the nodes of the subtree that are of one of the kinds (this node first);
    // the buffer form stores at most `capacity` pointers and counts those it stores.
    virtual void CollectNodesOfTypesToBuffer(BaseNode** out, uint32_t& counter, uint32_t capacity,
                                             const uint64_t* typeIds, uint32_t typeCount);
    virtual void CollectNodesOfTypes(Core::DynamicArray<BaseNode*>& array, const uint64_t* typeIds,
                                     uint32_t typeCount);
    virtual void OnTimeEvent();
    // Node families free per-frame resources or reset state here; answers what IsActive
    // answers for an inactive node (false here).
    virtual bool OnInactive();
    virtual void ResetAccumulation();
    // World transform of this node for one path.
    virtual void EvaluateTransform(BaseNode* parent, RenderContext& context);
    virtual void EvaluateTransformHierarchy(BaseNode* parent, RenderContext& context);
    // `path` lists the target first and the root last; the node at `index` is evaluated
    // with the entry at index + 1 as parent, then the path continues downward.
    virtual void EvaluateTransformPath(RenderContext& context, BaseNode* const* path, uint32_t count, uint32_t index);
    // Calls the visitor for every node active in its time range at `time`.
    virtual void VisitActive(void* reserved, SceneTraversal* visitor, BaseNode* parent, double time);
    // Envelopes, transform and PostComputeTransform over the subtree; no time rules.
    virtual void UpdateTransforms(BaseNode* parent, RenderContext& context);
    virtual uint32_t GetSourceNodes(NodeList& out);
    // The inputs of the exposed envelopes; families list their own inputs first.
    virtual uint32_t GetInputs(InputList& out);
    // The node's envelopes; every animatable family lists its own.
    virtual uint32_t GetEnvelopes(EnvelopeList& out);
    virtual uint32_t GetAnimatedObjects(AnimatedObjectList& out);
    // Evaluates every envelope at the node's local time, then lets each apply its inputs.
    virtual void EvaluateEnvelopes(RenderContext& context, double time, int32_t extra);
    virtual void PostUpdateAnimatedObjects(RenderContext& context);
    virtual void UpdateAnimatedObjects(RenderContext& context);
    virtual void PostComputeTransform(RenderContext& context);
    // World matrix and m_parentFrame := the parent's world matrix (identity without one).
    virtual void ComputeTransform(RenderContext& context, BaseNode* parent);
    // The empty box.
    virtual void GetLocalBounds(Core::BoundingBox& out);
    virtual void GetCachedBounds(Core::BoundingBox& out);
    virtual void SpareHook();
    virtual void CopyTo(BaseNode* destination);
    // This node when it is of the kind, else the first match depth first; null if none.
    virtual BaseNode* FindFirstOfType(uint64_t typeId);
    // Sets m_enabled on this node and every descendant.
    virtual void SetEnabled(bool enabled);
    virtual double RemapTime(double time);
    // True: an inactive node's subtree is not updated.
    virtual bool SkipsChildrenWhenInactive();
    virtual bool IsLight();
    // m_localTime := time minus the start time.
    virtual void SetLocalTime(double time);
    // Time nodes set the time their children see.
    virtual void PassTimeToChildren(RenderContext& context, double savedTime, double savedSecondTime);
    // The part of the parent's transform that the node does not inherit; identity here.
    virtual Core::Matrix4 GetInheritedTransform(BaseNode* parent);
    virtual bool IsOutputCapture();
    virtual bool HasPreview();
    // Called once on every node when the layer graph has been rebuilt.
    virtual void ResolveLinks();
    // Told by the layer graph rebuild that this node feeds `input` of `owner`; nothing here.
    virtual void OnConnectedToInput(BaseNode* owner, Core::NodeInput* input);
    // What PrefetchFrame fetches beyond the base's fields, level by level from 0 (see
    // there); nothing here. The transform node fetches its matrices and envelopes, then
    // its tracks, then their keys.
    virtual void PrefetchFrameFields(uint32_t level);
    // Readies the subtree for drawing before its transforms are evaluated: here it hands
    // the call to every child with this node as parent. Nodes that draw materials refresh
    // them first.
    virtual void PrepareHierarchy(RenderContext& context, BaseNode* parent);
    // Gives the node's materials their per-frame values; nothing here.
    virtual void ApplyMaterials(RenderContext& context);

    // ---------------------------------------------------------------------------------
    // Hierarchy
    // ---------------------------------------------------------------------------------
    // Appends the node unless it is already a child, registers this node as its parent
    // and answers the parent index; -1 for a null node.
    int32_t AddChild(BaseNode* node);
    void RemoveChild(BaseNode* node);
    bool IsChild(const BaseNode* node) const;
    // Count 0; the children's parent lists are not touched.
    void RemoveAllChildren() { m_children.Clear(); }
    int32_t AddParent(BaseNode* node);
    void RemoveParent(BaseNode* node);
    bool IsParent(const BaseNode* node) const;
    void RemoveAllParents() { m_parents.Clear(); }

    const ChildList& GetChildren() const { return m_children; }
    uint32_t GetNumChildren() const { return m_children.GetCount(); }
    BaseNode* GetChild(uint32_t index) const { return index < m_children.GetCount() ? m_children.At(index) : nullptr; }
    const ParentList& GetParents() const { return m_parents; }
    const InstanceList& GetInstances() const { return m_instances; }
    const IndexList& GetDrawInstanceIndices() const { return m_drawInstanceIndices; }

    // Connects `source` to every input of this node of that name; an envelope's input
    // gets the same-named envelope of `source` as connection data (unless `source` is a
    // modifier).
    void ConnectInputByName(BaseNode* source, const char* name);
    // Orders the children, and the connections of every input, by the graph position of
    // their nodes: top edge, then left edge.
    void SortChildren();
    void SortInputConnections();
    // Reads the keyframes of `source`'s envelopes (same count required) and takes its
    // time range; answers whether the envelope counts matched.
    bool ShareAnimationFrom(BaseNode* source);

    // Depth-first search in child order; the path lists the target first and `node`
    // last. Entries beyond the capacity are dropped (the count still grows).
    static bool FindPath(BaseNode* node, const BaseNode* target, BaseNode** path, uint32_t& count, uint32_t capacity);

    // A walk over many children waits on memory more than it computes: it fetches the
    // children ahead of it one level at a time, each level reading only what the level
    // before fetched: 0 the base's fields the frame's walks read, then the levels of
    // PrefetchFrameFields. A hint: nothing changes.
    static constexpr uint32_t kPrefetchLevels = 4;
    // Walks over fewer children do not fetch ahead: what they read (a few kilobytes a
    // child) stays in the core's cache from one frame to the next, and fetching would only
    // add work.
    static constexpr uint32_t kPrefetchMinimumChildren = 256;
    void PrefetchFrame(uint32_t level);

    // Active at a time of the view (its time bars, measured from the start time).
    bool IsActiveAtTime(double time) const { return IsActiveAt(time - m_startTime); }
    double GetLocalTime() const { return m_localTime; }

    // ---------------------------------------------------------------------------------
    // Data
    // ---------------------------------------------------------------------------------
    // Declared in the order of the frame's walks: the fields every walk reads share a
    // cache line with the child count, and this frame's instance indices and records
    // follow.
    uint8_t m_enabled = 1;
    double m_localTime = 0.0;
    int32_t m_resetInstanceCount = 0;
    // Children are updated in the time this node leaves in the context.
    uint32_t m_passTimeToChildren = 0;
    // When clear, the node and its subtree see the context's global time.
    uint32_t m_inheritTime = 1;
    // Traversals this frame; the index of the next record to fill.
    uint32_t m_visitCount = 0;
    uint32_t m_inheritanceMask = kInheritAll;
    // While set, the node counts as active and takes the context's time-source time.
    BaseNode* m_timeSourceNode = nullptr;
    // The node this one renders on behalf of: the drawcalls it records count as that
    // node's where the renderer matches drawcalls to a node (lights, per-node drawing).
    BaseNode* m_sourceNodeLink = nullptr;

protected:
    ChildList m_children;
    IndexList m_drawInstanceIndices;
    InstanceList m_instances;
    ParentList m_parents;

public:
    // The frame in which the node's local transform is applied.
    Core::Matrix4 m_parentFrame;
    // Pitch, heading, bank summed along the chain of transform nodes.
    Core::Vector3 m_worldRotation;
    Core::Vector3 m_worldScale{1.0f, 1.0f, 1.0f};
    Core::BoundingBox m_cachedBounds{Core::Vector3(), Core::Vector3()};

private:
    // The buffer shared by FindInput, DisconnectInputs, ConnectInputByName and the reset.
    static Core::NodeInput** InputBuffer();
    // In a light walk over the children (one reading a few fields of each): fetches the
    // walk fields of the child some places after child i (and its first instance record
    // when `records`) while the walk works on i.
    void PrefetchChildAhead(uint32_t i, bool records = false) const;

    // Saved context times of Update and the transform passes.
    struct SavedTimes;
    bool ApplyTimeRules(RenderContext& context, SavedTimes& saved);
    void RestoreTimesAfterEvaluation(RenderContext& context, const SavedTimes& saved);
};

// Evaluates the transforms on the path from `root` to `target`; nothing when `target`
// lies outside the subtree of `root`.
void EvaluateTransformToNode(BaseNode* root, BaseNode* target, RenderContext& context);
// Evaluates envelopes and transforms from `root` down to `target` outside the frame,
// first resolving the nodes that the transforms on the path depend on. A node already
// being resolved in the chain is not resolved again.
void EvaluateTransformChain(RenderContext& context, BaseNode* root, BaseNode* target, double time);

} // namespace Orvane::Scenegraph
