#include "scenegraph/BaseNode.h"

#include "Core/Renderer/NodeInput.h"
#include "Core/System/Log.h"
#include "Core/System/Prefetch.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/RenderContext.h"
#include "scenegraph/SceneTraversal.h"

#include <cstring>

namespace Orvane::Scenegraph {

namespace {

constexpr const char* kModule = "Scenegraph\\BaseNode";

// Shared by FindInput, DisconnectInputs, ConnectInputByName and ResetTransforms; each
// finishes with it before anything else can use it.
Core::NodeInput* g_inputBuffer[BaseNode::kInputBufferSize];

// Whether node a sorts before node b in the node graph: higher up first, then further
// left.
bool SortsBefore(const Core::BaseNode* a, const Core::BaseNode* b)
{
    return a->m_graphTop < b->m_graphTop || (a->m_graphTop == b->m_graphTop && a->m_graphLeft < b->m_graphLeft);
}

template <typename List>
int32_t IndexOf(const List& list, const BaseNode* node)
{
    for (uint32_t i = 0; i < list.GetCount(); ++i)
        if (list.At(i) == node)
            return static_cast<int32_t>(i);
    return -1;
}

// Removes the entry, moving later entries up; the vacated last place is cleared.
template <typename List>
void RemoveEntry(List& list, uint32_t index)
{
    const uint32_t last = list.GetCount() - 1;
    list.RemoveAt(index);
    list.At(last) = nullptr;
}

} // namespace

AnimatedObject::~AnimatedObject() = default;

// ---------------------------------------------------------------------------------------
// Construction
// ---------------------------------------------------------------------------------------

BaseNode::BaseNode() = default;

BaseNode::~BaseNode() = default;

Core::NodeInput** BaseNode::InputBuffer() { return g_inputBuffer; }

bool BaseNode::IsKindOf(uint64_t typeId) const { return typeId != 0 && GetTypeId() % typeId == 0; }

uint64_t BaseNode::GetTypeId() const { return 1; }

// ---------------------------------------------------------------------------------------
// Lookup by name
// ---------------------------------------------------------------------------------------

Core::Envelope* BaseNode::FindEnvelope(const char* name)
{
    if (!name)
        return nullptr;
    EnvelopeFrame envelopes(*this);
    for (uint32_t i = 0; i < envelopes.GetCount(); ++i) {
        Envelope* envelope = envelopes[i];
        if (envelope && std::strcmp(envelope->m_name, name) == 0)
            return envelope;
    }
    return nullptr;
}

Core::NodeInput* BaseNode::FindInput(const char* name)
{
    if (!name)
        return nullptr;
    InputList inputs(g_inputBuffer, kInputBufferSize);
    GetInputs(inputs);
    for (uint32_t i = 0; i < inputs.GetStoredCount(); ++i) {
        Core::NodeInput* input = inputs.At(i);
        if (input && std::strcmp(input->GetName(), name) == 0)
            return input;
    }
    return nullptr;
}

void BaseNode::DisconnectInputs()
{
    InputList inputs(g_inputBuffer, kInputBufferSize);
    GetInputs(inputs);
    const uint32_t count = inputs.GetCount();
    if (count == 0 || count > kInputBufferSize - 1)
        return;
    for (uint32_t i = 0; i < count; ++i)
        if (inputs.At(i))
            inputs.At(i)->DisconnectAll();
}

void BaseNode::ConnectInputByName(BaseNode* source, const char* name)
{
    if (!source || !name)
        return;
    InputList inputs(g_inputBuffer, kInputBufferSize);
    GetInputs(inputs);
    const uint32_t count = inputs.GetCount();
    if (count > kInputBufferSize - 1)
        return;

    EnvelopeFrame ownEnvelopes(*this);
    const bool sourceIsModifier = source->IsKindOf(13);
    for (uint32_t i = 0; i < count; ++i) {
        Core::NodeInput* input = inputs.At(i);
        if (!input || std::strcmp(input->GetName(), name) != 0)
            continue;
        bool belongsToEnvelope = false;
        for (uint32_t e = 0; e < ownEnvelopes.GetCount() && !belongsToEnvelope; ++e)
            belongsToEnvelope = ownEnvelopes[e] && &ownEnvelopes[e]->GetInput() == input;

        Core::Envelope* sourceEnvelope = nullptr;
        if (belongsToEnvelope && !sourceIsModifier) {
            EnvelopeFrame sourceEnvelopes(*source);
            for (uint32_t e = 0; e < sourceEnvelopes.GetCount(); ++e) {
                if (sourceEnvelopes[e] && std::strcmp(sourceEnvelopes[e]->m_name, name) == 0) {
                    sourceEnvelope = sourceEnvelopes[e];
                    break;
                }
            }
        }
        input->ConnectWithData(source, sourceEnvelope);
    }
}

void BaseNode::SortInputConnections()
{
    InputList inputs(g_inputBuffer, kInputBufferSize);
    GetInputs(inputs);
    for (uint32_t i = 0; i < inputs.GetStoredCount(); ++i)
        if (inputs.At(i) && inputs.At(i)->GetConnectionCount() >= 2)
            inputs.At(i)->SortConnections();
}

bool BaseNode::ShareAnimationFrom(BaseNode* source)
{
    if (!source)
        return false;
    bool matched = false;
    {
        EnvelopeFrame own(*this);
        EnvelopeFrame theirs(*source);
        matched = own.IsValid() && theirs.IsValid() && own.GetCount() == theirs.GetCount();
        if (matched) {
            for (uint32_t i = 0; i < own.GetCount(); ++i) {
                if (!own[i] || !theirs[i])
                    continue;
                own[i]->SetKeyframe(theirs[i]->GetKeyframe(), theirs[i]->GetDefaultValue(), theirs[i]->GetChannel());
            }
        }
    }
    SetStartTime(source->GetStartTime());
    SetEndTime(source->GetEndTime());
    return matched;
}

// ---------------------------------------------------------------------------------------
// Hierarchy
// ---------------------------------------------------------------------------------------

int32_t BaseNode::AddChild(BaseNode* node)
{
    ORV_ASSERT(kModule, node) << "invalid child node";
    if (!node)
        return -1;
    if (!IsChild(node))
        m_children.PushBack(node);
    return node->AddParent(this);
}

void BaseNode::RemoveChild(BaseNode* pNode)
{
    const int32_t index = IndexOf(m_children, pNode);
    if (index >= 0)
        RemoveEntry(m_children, static_cast<uint32_t>(index));
    if (pNode)
        pNode->RemoveParent(this);
    ORV_ASSERT(kModule, !IsChild(pNode)) << "child still present";
}

bool BaseNode::IsChild(const BaseNode* node) const { return IndexOf(m_children, node) >= 0; }

int32_t BaseNode::AddParent(BaseNode* node)
{
    const int32_t index = IndexOf(m_parents, node);
    if (index >= 0)
        return index;
    m_parents.PushBack(node);
    return static_cast<int32_t>(m_parents.GetCount() - 1);
}

void BaseNode::RemoveParent(BaseNode* pNode)
{
    const int32_t index = IndexOf(m_parents, pNode);
    if (index >= 0)
        RemoveEntry(m_parents, static_cast<uint32_t>(index));
    ORV_ASSERT(kModule, !IsParent(pNode)) << "parent still present";
}

bool BaseNode::IsParent(const BaseNode* node) const { return IndexOf(m_parents, node) >= 0; }

void BaseNode::SortChildren()
{
    const uint32_t count = m_children.GetCount();
    for (uint32_t i = 0; i + 1 < count; ++i) {
        for (uint32_t j = i + 1; j < count; ++j) {
            BaseNode*& a = m_children.At(i);
            BaseNode*& b = m_children.At(j);
            if (a && b && SortsBefore(b, a)) {
                BaseNode* swap = a;
                a = b;
                b = swap;
            }
        }
    }
}

bool BaseNode::FindPath(BaseNode* node, const BaseNode* target, BaseNode** path, uint32_t& count, uint32_t capacity)
{
    if (!node)
        return false;
    bool found = node == target;
    for (uint32_t i = 0; !found && i < node->m_children.GetCount(); ++i)
        found = FindPath(node->m_children.At(i), target, path, count, capacity);
    if (!found)
        return false;
    if (count < capacity)
        path[count] = node;
    ++count;
    return true;
}

// ---------------------------------------------------------------------------------------
// Simple operations of the virtual interface
// ---------------------------------------------------------------------------------------

void BaseNode::RecurseHook(BaseNode*)
{
    for (uint32_t i = 0; i < m_children.GetCount(); ++i)
        if (BaseNode* child = m_children.At(i))
            child->RecurseHook(this);
}

void BaseNode::UpdateAnimationTree(RenderContext& context)
{
    for (uint32_t i = 0; i < m_children.GetCount(); ++i)
        if (BaseNode* child = m_children.At(i))
            child->UpdateAnimationTree(context);
}

void BaseNode::UpdateAnimationTime(RenderContext&) { m_flags &= ~kFlagFrame; }

void BaseNode::DrawGizmo(RenderContext&) {}

void BaseNode::DrawHelpers(RenderContext&) {}

uint32_t BaseNode::ProjectBounds(RenderContext&, const Core::Viewport&, Core::Vector3*) { return 0; }

void BaseNode::Submit(RenderContext&, BaseRenderManager&) {}

bool BaseNode::IsActive(RenderContext& context, BaseRenderManager&)
{
    if (IsActiveAtTime(context.m_globalTime) && (m_flags & kFlagActive))
        return true;
    return OnInactive();
}

void BaseNode::RecurseHookWithValue(int32_t value)
{
    for (uint32_t i = 0; i < m_children.GetCount(); ++i)
        if (BaseNode* child = m_children.At(i))
            child->RecurseHookWithValue(value);
}

void BaseNode::FindActiveCamera(float time, BaseCameraNode*& best, int32_t viewIndex)
{
    ConsiderAsActiveCamera(time, best, viewIndex);
    if (!IsActiveAtTime(time) && SkipsChildrenWhenInactive())
        return;
    for (uint32_t i = 0; i < m_children.GetCount(); ++i) {
        PrefetchChildAhead(i);
        if (BaseNode* child = m_children.At(i))
            child->FindActiveCamera(time, best, viewIndex);
    }
}

void BaseNode::ConsiderAsActiveCamera(float, BaseCameraNode*&, int32_t) {}

void BaseNode::Draw(RenderContext&, int32_t) {}

void BaseNode::CollectNodesOfTypesToBuffer(BaseNode** out, uint32_t& counter, uint32_t capacity,
                                           const uint64_t* typeIds, uint32_t typeCount)
{
    if (out && typeIds && counter < capacity) {
        for (uint32_t t = 0; t < typeCount; ++t) {
            if (IsKindOf(typeIds[t])) {
                out[counter++] = this;
                break;
            }
        }
    }
    for (uint32_t i = 0; i < m_children.GetCount(); ++i)
        if (BaseNode* child = m_children.At(i))
            child->CollectNodesOfTypesToBuffer(out, counter, capacity, typeIds, typeCount);
}

void BaseNode::CollectNodesOfTypes(Core::DynamicArray<BaseNode*>& array, const uint64_t* typeIds, uint32_t typeCount)
{
    if (typeIds) {
        for (uint32_t t = 0; t < typeCount; ++t) {
            if (IsKindOf(typeIds[t])) {
                array.PushBack(this);
                break;
            }
        }
    }
    for (uint32_t i = 0; i < m_children.GetCount(); ++i)
        if (BaseNode* child = m_children.At(i))
            child->CollectNodesOfTypes(array, typeIds, typeCount);
}

void BaseNode::OnTimeEvent() {}

bool BaseNode::OnInactive() { return false; }

void BaseNode::ResetAccumulation() {}

void BaseNode::VisitActive(void* reserved, SceneTraversal* visitor, BaseNode* parent, double time)
{
    const double d = time - m_startTime;
    if (visitor && d >= 0.0 && d <= m_endTime - m_startTime && (m_flags & kFlagActive))
        visitor->VisitNode(this, parent, time);
    if (!(m_flags & kFlagActive))
        return;
    for (uint32_t i = 0; i < m_children.GetCount(); ++i)
        if (BaseNode* child = m_children.At(i))
            child->VisitActive(reserved, visitor, this, time);
}

uint32_t BaseNode::GetSourceNodes(NodeList& out) { return out.GetCount(); }

uint32_t BaseNode::GetInputs(InputList& out)
{
    EnvelopeFrame envelopes(*this);
    for (uint32_t i = 0; i < envelopes.GetCount(); ++i) {
        Envelope* envelope = envelopes[i];
        if (envelope && (envelope->m_flags & Core::Envelope::kFlagExposed))
            out.Add(&envelope->GetInput());
    }
    return out.GetCount();
}

uint32_t BaseNode::GetEnvelopes(EnvelopeList& out) { return out.GetCount(); }

uint32_t BaseNode::GetAnimatedObjects(AnimatedObjectList& out) { return out.GetCount(); }

void BaseNode::PostUpdateAnimatedObjects(RenderContext&) {}

void BaseNode::UpdateAnimatedObjects(RenderContext& context)
{
    AnimatedObject* objects[kMaxAnimatedObjects];
    AnimatedObjectList list(objects, kMaxAnimatedObjects);
    GetAnimatedObjects(list);
    const float time = static_cast<float>(context.m_time);
    for (uint32_t i = 0; i < list.GetStoredCount(); ++i)
        if (list.At(i))
            list.At(i)->SetAnimationTime(time);
}

void BaseNode::PostComputeTransform(RenderContext&) {}

void BaseNode::ComputeTransform(RenderContext&, BaseNode* parent)
{
    m_world = parent ? parent->m_world : Core::Matrix4();
    m_parentFrame = m_world;
}

void BaseNode::GetLocalBounds(Core::BoundingBox& out) { out = Core::BoundingBox(); }

void BaseNode::GetCachedBounds(Core::BoundingBox& out) { out = m_cachedBounds; }

void BaseNode::SpareHook() {}

void BaseNode::CopyTo(BaseNode*) {}

BaseNode* BaseNode::FindFirstOfType(uint64_t typeId)
{
    if (IsKindOf(typeId))
        return this;
    for (uint32_t i = 0; i < m_children.GetCount(); ++i) {
        PrefetchChildAhead(i);
        if (BaseNode* child = m_children.At(i))
            if (BaseNode* found = child->FindFirstOfType(typeId))
                return found;
    }
    return nullptr;
}

void BaseNode::SetEnabled(bool enabled)
{
    m_enabled = enabled ? 1 : 0;
    for (uint32_t i = 0; i < m_children.GetCount(); ++i)
        if (BaseNode* child = m_children.At(i))
            child->SetEnabled(enabled);
}

double BaseNode::RemapTime(double time) { return time; }

bool BaseNode::SkipsChildrenWhenInactive() { return true; }

bool BaseNode::IsLight() { return false; }

void BaseNode::SetLocalTime(double time) { m_localTime = time - m_startTime; }

void BaseNode::PassTimeToChildren(RenderContext&, double, double) {}

Core::Matrix4 BaseNode::GetInheritedTransform(BaseNode*) { return Core::Matrix4(); }

bool BaseNode::IsOutputCapture() { return false; }

bool BaseNode::HasPreview() { return false; }

void BaseNode::ResolveLinks() {}

void BaseNode::OnConnectedToInput(BaseNode*, Core::NodeInput*) {}

void BaseNode::PrefetchFrameFields(uint32_t) {}

void BaseNode::PrepareHierarchy(RenderContext& context, BaseNode*)
{
    for (uint32_t i = 0; i < m_children.GetCount(); ++i)
        if (BaseNode* child = m_children.At(i))
            child->PrepareHierarchy(context, this);
}

void BaseNode::ApplyMaterials(RenderContext&) {}

void BaseNode::PrefetchChildAhead(uint32_t i, bool records) const
{
    constexpr uint32_t kAhead = 20;
    if (m_children.GetCount() < kPrefetchMinimumChildren || i + kAhead >= m_children.GetCount())
        return;
    const BaseNode* child = m_children.At(i + kAhead);
    if (!child)
        return;
    // Only the lines such a walk reads: a whole level 0 would queue more fetches than the
    // processor keeps in flight.
    Core::PrefetchLine(child);
    Core::PrefetchLine(&child->m_enabled);
    Core::PrefetchLine(&child->m_children);
    Core::PrefetchLine(&child->m_drawInstanceIndices);
    if (records) {
        Core::PrefetchLine(reinterpret_cast<const char*>(&child->m_instances) + 64);
        Core::PrefetchLine(reinterpret_cast<const char*>(&child->m_instances) + 128);
    }
}

void BaseNode::PrefetchFrame(uint32_t level)
{
    if (level > 0) {
        PrefetchFrameFields(level - 1);
        return;
    }
    // The time range and flags (with the virtual table pointer), the world matrices, the
    // walk fields and child count, the draw indices and the first instance record, the
    // parent frame and the accumulated rotation and scale.
    const char* lines[] = {
        reinterpret_cast<const char*>(this),
        reinterpret_cast<const char*>(&m_world),
        reinterpret_cast<const char*>(&m_world) + 63,
        reinterpret_cast<const char*>(&m_previousWorld) + 63,
        reinterpret_cast<const char*>(&m_enabled),
        reinterpret_cast<const char*>(&m_children),
        reinterpret_cast<const char*>(&m_drawInstanceIndices),
        reinterpret_cast<const char*>(&m_instances) + 64,
        reinterpret_cast<const char*>(&m_instances) + 128,
        reinterpret_cast<const char*>(&m_parentFrame),
        reinterpret_cast<const char*>(&m_parentFrame) + 63,
        reinterpret_cast<const char*>(&m_worldScale),
    };
    for (const char* line : lines)
        Core::PrefetchLine(line);
}

} // namespace Orvane::Scenegraph
