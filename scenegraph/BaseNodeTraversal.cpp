// The per-frame passes of the scene-graph node base and the transform passes used outside
// the frame: time propagation, frame preparation, update with the time rules, traversal
// with instance recording, instance replay, the reset that creates instance records, and
// the evaluation of a subtree, of one path or of a dependency chain.

#include "Core/Math/Keyframe.h"
#include "Core/Renderer/NodeInput.h"
#include "Core/System/Log.h"
#include "scenegraph/BaseNode.h"
#include "scenegraph/BaseRenderManager.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Node.h"
#include "scenegraph/RenderContext.h"

#include <typeinfo>

namespace Orvane::Scenegraph {

namespace {

constexpr const char* kModule = "Scenegraph\\BaseNode";

// The angle conversions of Envelope::ApplyInputs, to the bit.
constexpr double kAngleToDegrees = 57.29577951308232;
constexpr double kAngleToRadians = 0.017453292519943295;

// Whether ApplyInputs would only pass the value through degrees and back: an envelope of
// the base kind with nothing connected whose only unit flag is the angle. Most rotation
// envelopes are; the frame then converts the value here instead of the call.
bool OnlyRoundTripsAngle(const Envelope& envelope)
{
    constexpr uint32_t units =
        Core::Envelope::kFlagAngle | Core::Envelope::kFlagPixelPosition | Core::Envelope::kFlagPixelSize;
    return envelope.GetInput().GetConnectionCount() == 0 && (envelope.m_flags & units) == Core::Envelope::kFlagAngle &&
           typeid(envelope) == typeid(Envelope);
}

// The envelope buffer, used as a stack by nested evaluations.
Envelope* g_envelopeBuffer[EnvelopeFrame::kBufferSize];
uint32_t g_envelopeBufferOffset = 0;

// The child check of the per-frame passes: a null child is reported and skipped.
bool CheckChild(const BaseNode* node)
{
    ORV_ASSERT(kModule, node) << "invalid child node";
    return node != nullptr;
}

double ClampTime(double time) { return time < 0.0 ? 0.0 : time; }

} // namespace

// ---------------------------------------------------------------------------------------
// Envelope buffer
// ---------------------------------------------------------------------------------------

EnvelopeFrame::EnvelopeFrame(BaseNode& node)
    : m_start(g_envelopeBufferOffset)
{
    EnvelopeList list(g_envelopeBuffer + m_start, kBufferSize - m_start);
    node.GetEnvelopes(list);
    if (list.HasOverflowed()) {
        ORV_LOG_AT(2, kModule, __LINE__, "g_envelopeBufferOffset <= (4096*4)") << "envelope buffer overflow";
        return;
    }
    m_count = list.GetCount();
    m_valid = true;
    g_envelopeBufferOffset = m_start + m_count;
}

EnvelopeFrame::~EnvelopeFrame()
{
    if (m_valid)
        g_envelopeBufferOffset = m_start;
}

Envelope* EnvelopeFrame::operator[](uint32_t index) const { return g_envelopeBuffer[m_start + index]; }

uint32_t EnvelopeFrame::GetBufferOffset() { return g_envelopeBufferOffset; }

// ---------------------------------------------------------------------------------------
// Time rules shared by Update and the transform passes
// ---------------------------------------------------------------------------------------

struct BaseNode::SavedTimes {
    double m_time;
    double m_secondTime;
    double m_timeSourceTime;

    void RestoreAll(RenderContext& context) const
    {
        context.m_time = m_time;
        context.m_secondTime = m_secondTime;
        context.m_timeSourceTime = m_timeSourceTime;
    }
};

// Saves the context times and sets the time this node is evaluated in; answers whether
// the node counts as active.
bool BaseNode::ApplyTimeRules(RenderContext& context, SavedTimes& saved)
{
    const bool active = m_timeSourceNode ? true : IsActiveAtTime(context.m_globalTime);
    saved.m_time = context.m_time;
    saved.m_secondTime = context.m_secondTime;
    saved.m_timeSourceTime = context.m_timeSourceTime;
    if (m_timeSourceNode)
        context.m_time = context.m_timeSourceTime;
    if (!m_inheritTime) {
        context.m_time = context.m_globalTime;
        context.m_secondTime = context.m_globalTime;
    }
    return active;
}

// Decides the time the children see: the parent's again, or the time this node leaves
// (optionally set by PassTimeToChildren).
void BaseNode::RestoreTimesAfterEvaluation(RenderContext& context, const SavedTimes& saved)
{
    if (m_timeSourceNode) {
        context.m_time = saved.m_time;
        context.m_secondTime = saved.m_secondTime;
    }
    if (!m_passTimeToChildren)
        saved.RestoreAll(context);
    else if (!m_timeSourceNode)
        PassTimeToChildren(context, saved.m_time, saved.m_secondTime);
}

// ---------------------------------------------------------------------------------------
// Per-frame passes
// ---------------------------------------------------------------------------------------

void BaseNode::PropagateTime(BaseNode* parent, RenderContext* context, BaseRenderManager* renderManager)
{
    if (!context)
        return;
    if (!parent)
        context->m_parentStack.Clear();
    m_drawInstanceIndices.Clear();
    context->m_parentStack.PushBack(this);
    for (uint32_t i = 0; i < m_children.GetCount(); ++i) {
        PrefetchChildAhead(i);
        BaseNode* child = m_children.At(i);
        if (CheckChild(child))
            child->PropagateTime(this, context, renderManager);
    }
    context->m_parentStack.PopBack();
}

void BaseNode::BeginFrame(BaseNode* parent, RenderContext* context, BaseRenderManager* renderManager)
{
    if (!context)
        return;
    if (!parent)
        context->m_parentStack.Clear();
    if (!IsActiveAtTime(context->m_globalTime) || !(m_flags & kFlagActive))
        OnInactive();
    m_updated = 0;
    m_drawInstanceIndices.Clear();
    if (m_visitCount > 0) {
        for (uint32_t i = 0; i < m_instances.GetCount(); ++i) {
            InstanceRecord& record = m_instances.At(i);
            record.m_previousWorld = record.m_world;
            record.m_previousValid = record.m_valid;
            record.m_valid = 0;
        }
        m_visitCount = 0;
    }
    context->m_parentStack.PushBack(this);
    for (uint32_t i = 0; i < m_children.GetCount(); ++i) {
        PrefetchChildAhead(i, true);
        BaseNode* child = m_children.At(i);
        if (CheckChild(child))
            child->BeginFrame(this, context, renderManager);
    }
    context->m_parentStack.PopBack();
}

void BaseNode::Update(BaseNode* parent, RenderContext* context, BaseRenderManager* renderManager)
{
    if (!context)
        return;
    if (!parent)
        context->m_parentStack.Clear();
    if (!m_enabled)
        return;

    SavedTimes saved;
    const bool active = ApplyTimeRules(*context, saved);
    Traverse(parent, context, renderManager);
    RestoreTimesAfterEvaluation(*context, saved);

    const bool inactiveNodes = renderManager && renderManager->m_renderInactiveNodes;
    if (!SkipsChildrenWhenInactive() || active || inactiveNodes)
        UpdateChildren(parent, context, renderManager);
    saved.RestoreAll(*context);
}

void BaseNode::Traverse(BaseNode* parent, RenderContext* context, BaseRenderManager* renderManager)
{
    if (!context || !renderManager || !m_enabled)
        return;
    const bool active = m_timeSourceNode ? true : IsActiveAtTime(context->m_globalTime);
    if (!active && !renderManager->m_renderInactiveNodes)
        return;

    EvaluateTransform(parent, *context);
    context->m_time = ClampTime(context->m_time);
    UpdateAnimatedObjects(*context);
    PostUpdateAnimatedObjects(*context);
    context->m_currentNode = this;

    // Without a record of this path from the last frame the path has no motion.
    m_previousWorld = m_world;
    if (m_visitCount < m_instances.GetCount()) {
        InstanceRecord& record = m_instances.At(m_visitCount);
        record.m_world = m_world;
        record.m_valid = 1;
        if (record.m_previousValid)
            m_previousWorld = record.m_previousWorld;
    }
    ++m_visitCount;

    m_drawInstanceIndices.PushBack(RenderContext::AddInstance(*context, *this));
    m_updated = 1;
    Submit(*context, *renderManager);
}

void BaseNode::UpdateChildren(BaseNode*, RenderContext* context, BaseRenderManager* renderManager)
{
    if (!context)
        return;
    context->m_parentStack.PushBack(this);
    const bool fetchAhead = m_children.GetCount() >= kPrefetchMinimumChildren;
    for (uint32_t i = 0; i < m_children.GetCount(); ++i) {
        // The child `ahead` places further on is fetched `level` steps deep, so each
        // reaches its update with what it reads in the cache: one memory wait per level
        // shared by many children instead of a chain of waits for each.
        for (uint32_t level = 0; fetchAhead && level < kPrefetchLevels; ++level) {
            const uint32_t ahead = i + kPrefetchLevels - level;
            if (ahead < m_children.GetCount())
                if (BaseNode* next = m_children.At(ahead))
                    next->PrefetchFrame(level);
        }
        BaseNode* child = m_children.At(i);
        if (CheckChild(child))
            child->Update(this, context, renderManager);
    }
    context->m_parentStack.PopBack();
}

void BaseNode::EvaluateTransform(BaseNode* parent, RenderContext& context)
{
    const Core::Matrix4 parentWorld = parent ? parent->m_world : Core::Matrix4();
    m_world = parentWorld;
    context.m_parentWorld = parentWorld;
    context.m_local = Core::Matrix4();
    if (m_timeSourceNode)
        context.m_time = context.m_timeSourceTime + m_startTime;
    context.m_time = ClampTime(context.m_time);
    EvaluateEnvelopes(context, context.m_time, 0);
    ComputeTransform(context, parent);
    context.m_time = static_cast<float>(m_localTime);
}

void BaseNode::EvaluateEnvelopes(RenderContext& context, double time, int32_t extra)
{
    SetLocalTime(time);
    EnvelopeFrame envelopes(*this);
    if (!envelopes.IsValid())
        return;
    const float localTime = static_cast<float>(m_localTime);
    const uint32_t count = envelopes.GetCount();
    // Every envelope is evaluated before any applies its inputs, so an input reading a
    // sibling envelope of this node sees its keyframed value.
    //
    // Envelopes reading channels of one track (a position's x, y and z) share one
    // evaluation of it: nothing between them changes a track, so the output values of
    // the last few tracks evaluated here are still those of this time.
    // The tracks are fetched from memory together rather than one after another.
    const Core::Keyframe* fetched = nullptr;
    for (uint32_t i = 0; i < count; ++i) {
        const Envelope* envelope = envelopes[i];
        const Core::Keyframe* track = envelope ? envelope->GetKeyframe() : nullptr;
        if (track && track != fetched)
            track->Prefetch();
        fetched = track;
    }
    constexpr uint32_t kRecentTracks = 4;
    const Core::Keyframe* recent[kRecentTracks] = {};
    uint32_t nextRecent = 0;
    for (uint32_t i = 0; i < count; ++i) {
        Envelope* envelope = envelopes[i];
        if (!envelope)
            continue;
        const Core::Keyframe* track = envelope->GetKeyframe();
        const Core::Keyframe* evaluated = nullptr;
        for (const Core::Keyframe* r : recent)
            if (track && r == track)
                evaluated = track;
        envelope->Evaluate(localTime, evaluated);
        if (track && !evaluated && track->GetNumKeys() > 0) {
            recent[nextRecent] = track;
            nextRecent = (nextRecent + 1) % kRecentTracks;
        }
    }
    for (uint32_t i = 0; i < count; ++i) {
        Envelope* envelope = envelopes[i];
        if (!envelope)
            continue;
        // Most envelopes have nothing connected: their value stays as it is, or for an
        // angle goes to degrees and back as ApplyInputs would take it.
        if (envelope->PassesValueThrough())
            continue;
        if (OnlyRoundTripsAngle(*envelope)) {
            const float degrees = static_cast<float>(static_cast<double>(envelope->m_value) * kAngleToDegrees);
            envelope->m_value = static_cast<float>(degrees * kAngleToRadians);
            continue;
        }
        envelope->ApplyInputs(context, this, localTime, static_cast<float>(time), extra);
    }
}

void BaseNode::DrawInstances(RenderContext& context, int32_t pass)
{
    const Core::Matrix4 savedWorld = context.m_world;
    const double savedTime = context.m_time;
    const double savedDelta = context.m_deltaTime;
    for (uint32_t i = 0; i < m_drawInstanceIndices.GetCount(); ++i) {
        const uint32_t index = m_drawInstanceIndices.At(i);
        if (index >= context.m_instances.GetCount())
            continue;
        const InstanceEntry& entry = *context.m_instances.At(index);
        m_world = entry.m_world;
        context.m_time = entry.m_time;
        context.m_deltaTime = entry.m_deltaTime;
        context.m_world = entry.m_world;
        context.UpdateWorldMatrices();
        Draw(context, pass);
    }
    context.m_world = savedWorld;
    context.m_time = savedTime;
    context.m_deltaTime = savedDelta;
    context.UpdateWorldMatrices();
}

// ---------------------------------------------------------------------------------------
// Reset
// ---------------------------------------------------------------------------------------

void BaseNode::ResetInstances()
{
    m_resetInstanceCount = 0;
    m_visitCount = 0;
    m_instances.Clear();
    for (uint32_t i = 0; i < m_children.GetCount(); ++i)
        if (BaseNode* child = m_children.At(i))
            child->ResetInstances();
}

void BaseNode::ResetTransforms(BaseNode* parent)
{
    m_world = parent ? parent->m_world : Core::Matrix4();

    InputList inputs(InputBuffer(), kInputBufferSize);
    GetInputs(inputs);
    for (uint32_t i = 0; i < inputs.GetStoredCount(); ++i)
        if (inputs.At(i))
            inputs.At(i)->MarkSourcesUsed();

    {
        RenderContext fresh;
        EvaluateEnvelopes(fresh, 0.0, 0);
        ComputeTransform(fresh, parent);
    }

    m_instances.PushBack(InstanceRecord());
    ++m_resetInstanceCount;

    for (uint32_t i = 0; i < m_children.GetCount(); ++i)
        if (BaseNode* child = m_children.At(i))
            child->ResetTransforms(this);
}

// ---------------------------------------------------------------------------------------
// Transform passes outside the frame
// ---------------------------------------------------------------------------------------

void BaseNode::EvaluateTransformHierarchy(BaseNode* parent, RenderContext& context)
{
    if (!m_enabled)
        return;
    SavedTimes saved;
    const bool active = ApplyTimeRules(context, saved);
    if (active)
        EvaluateTransform(parent, context);
    RestoreTimesAfterEvaluation(context, saved);
    if (!SkipsChildrenWhenInactive() || active) {
        for (uint32_t i = 0; i < m_children.GetCount(); ++i)
            if (BaseNode* child = m_children.At(i))
                child->EvaluateTransformHierarchy(this, context);
    }
    saved.RestoreAll(context);
}

void BaseNode::EvaluateTransformPath(RenderContext& context, BaseNode* const* path, uint32_t count, uint32_t index)
{
    if (!path || index >= count || !m_enabled)
        return;
    BaseNode* parent = index + 1 < count ? path[index + 1] : nullptr;
    SavedTimes saved;
    const bool active = ApplyTimeRules(context, saved);
    if (active)
        EvaluateTransform(parent, context);
    RestoreTimesAfterEvaluation(context, saved);
    if (index > 0 && path[index - 1])
        path[index - 1]->EvaluateTransformPath(context, path, count, index - 1);
    saved.RestoreAll(context);
}

void BaseNode::UpdateTransforms(BaseNode* parent, RenderContext& context)
{
    if (!m_enabled)
        return;
    EvaluateEnvelopes(context, context.m_time, 0);
    ComputeTransform(context, parent);
    PostComputeTransform(context);
    for (uint32_t i = 0; i < m_children.GetCount(); ++i)
        if (BaseNode* child = m_children.At(i))
            child->UpdateTransforms(this, context);
}

namespace {

// The path from `root` to `target` (target first, root last); its length, at most the
// capacity, or 0 when `target` lies outside the subtree of `root`.
uint32_t BuildPath(BaseNode* root, BaseNode* target, BaseNode** path)
{
    constexpr uint32_t capacity = BaseNode::kMaxPathLength;
    if (!root || !target)
        return 0;
    uint32_t count = 0;
    if (root == target) {
        path[count++] = root;
        return count;
    }
    for (uint32_t i = 0; i < root->GetNumChildren(); ++i) {
        if (BaseNode::FindPath(root->GetChild(i), target, path, count, capacity)) {
            if (count < capacity)
                path[count] = root;
            ++count;
            break;
        }
    }
    // Entries nearest the root beyond the capacity were dropped: the path then starts at
    // the last node recorded.
    return count < capacity ? count : capacity;
}

// The targets of the chain evaluations in progress, innermost first.
struct ChainLink {
    const BaseNode* m_target;
    const ChainLink* m_outer;

    bool Contains(const BaseNode* node) const
    {
        for (const ChainLink* link = this; link; link = link->m_outer)
            if (link->m_target == node)
                return true;
        return false;
    }
};

// The node that a transform node's transform depends on: its aim target, its scene-file
// parent or its motion source, the first that is set.
BaseNode* DependencyOf(BaseNode* node)
{
    if (!node->IsKindOf(3))
        return nullptr;
    Node* transformNode = static_cast<Node*>(node);
    if (transformNode->m_targetNode)
        return transformNode->m_targetNode;
    if (transformNode->m_fileParentNode)
        return transformNode->m_fileParentNode;
    return transformNode->m_motionSourceNode;
}

void EvaluateChain(RenderContext& context, BaseNode* root, BaseNode* target, double time, const ChainLink* outer)
{
    BaseNode* path[BaseNode::kMaxPathLength];
    const uint32_t count = BuildPath(root, target, path);
    if (count == 0)
        return;
    const ChainLink link{target, outer};
    double current = time;
    for (uint32_t i = count; i-- > 0;) {
        BaseNode* node = path[i];
        BaseNode* previous = i + 1 < count ? path[i + 1] : nullptr;
        // Nodes depending on each other would otherwise resolve each other forever.
        BaseNode* dependency = DependencyOf(node);
        if (dependency && !link.Contains(dependency))
            EvaluateChain(context, root, dependency, current, &link);
        node->EvaluateEnvelopes(context, current, 0);
        node->ComputeTransform(context, previous);
        if (node->m_passTimeToChildren)
            current = node->GetLocalTime();
    }
}

} // namespace

void EvaluateTransformToNode(BaseNode* root, BaseNode* target, RenderContext& context)
{
    BaseNode* path[BaseNode::kMaxPathLength];
    const uint32_t count = BuildPath(root, target, path);
    if (count == 0)
        return;
    path[count - 1]->EvaluateTransformPath(context, path, count, count - 1);
}

void EvaluateTransformChain(RenderContext& context, BaseNode* root, BaseNode* target, double time)
{
    EvaluateChain(context, root, target, time, nullptr);
}

} // namespace Orvane::Scenegraph
