// The document node's per-frame passes, event delivery, time conversions and display
// group.

#include "Core/Renderer/Envelope.h"
#include "Core/System/Prefetch.h"
#include "FXBase/Application/Document.h"
#include "FXBase/Application/DisplayGroup.h"
#include "FXBase/Application/Event.h"
#include "FXBase/Application/Layer.h"
#include "FXBase/Application/Node.h"
#include "FXBase/Application/ProcessContext.h"
#include "FXBase/Application/UpdateContext.h"
#include "FXBase/Property/Property.h"
#include "FXBase/Property/PropertyGroup.h"
#include "FXBase/Property/PropertyNumber.h"
#include "scenegraph/BaseNode.h"

namespace Orvane::FXBase {

namespace {

// Event type of the envelope-value capture; no event class of the player carries it.
constexpr int32_t kEventCaptureEnvelopeValues = 14;

// Whether an event or a collection at time t (frames, measured like the range) reaches an
// object with this range: 0 <= t - start < end - start. Computed in doubles: an empty
// range (start 2147483647, end -2147483648) would overflow 32-bit arithmetic.
bool InsideRange(double time, const Time& range)
{
    const double start = range.GetStartTime();
    const double local = time - start;
    return local >= 0.0 && local < static_cast<double>(range.GetEndTime()) - start;
}

} // namespace

// ---- update -------------------------------------------------------------------------------

void Node::Update(const UpdateContext& context)
{
    m_updateStamp = context.m_stamp;
    EvaluateProperties(static_cast<float>(context.m_time));

    if (Scenegraph::BaseNode* engineNode = GetEngineNode()) {
        const Document* document = Document::GetCurrent();
        const double timeBase = document ? static_cast<double>(document->GetTimeBase()) : 100.0;
        engineNode->SetStartTime(m_time.GetStartTime() / timeBase);
        engineNode->SetEndTime(m_time.GetEndTime() / timeBase);
        if (m_visible)
            engineNode->m_flags |= Core::BaseNode::kFlagActive;
        else
            engineNode->m_flags &= ~Core::BaseNode::kFlagActive;
        engineNode->m_colour = GetColour();
        engineNode->ClearTimeBars();
        // A single segment is the time range itself; bars only describe gaps.
        if (m_time.GetNumSegments() > 1) {
            for (uint32_t i = 0; i < m_time.GetNumSegments(); ++i) {
                const TimeSegment* segment = m_time.GetSegment(i);
                engineNode->AddTimeBar(segment->GetStart() / timeBase, segment->GetEnd() / timeBase);
            }
        }
    }

    if (context.m_skipSubNodes)
        return;
    for (uint32_t i = 0; i < m_subNodes.size(); ++i) {
        Node* subNode = m_subNodes[i];
        if (subNode->m_visible) {
            subNode->m_inRangeThisFrame = true;
            subNode->Update(context);
        } else {
            subNode->SetInRange(false);
        }
    }
}

void Node::PrefetchUpdate(uint32_t level)
{
    if (level == 0) {
        // The first bytes up to the end of the time range (the walk fields lie between).
        const char* first = reinterpret_cast<const char*>(this);
        const char* last = reinterpret_cast<const char*>(&m_time + 1) - 1;
        for (const char* line = first; line < last; line += 64)
            Core::PrefetchLine(line);
        Core::PrefetchLine(last);
        return;
    }
    if (level == 1)
        if (const Core::BaseNode* engineNode = GetEngineNode()) {
            // Its time range, flags, colour and time bar count.
            Core::PrefetchLine(engineNode);
            Core::PrefetchLine(reinterpret_cast<const char*>(engineNode) + 63);
        }
    PrefetchEvaluation(level - 1);
}

void Node::PrefetchWalkAhead(const std::vector<Node*>& nodes, size_t i)
{
    constexpr size_t kAhead = 16;
    if (nodes.size() < kPrefetchMinimumNodes || i + kAhead >= nodes.size())
        return;
    const Node* node = nodes[i + kAhead];
    if (!node)
        return;
    // The virtual table pointer, the sub-node list and the frame's flags beside it.
    Core::PrefetchLine(node);
    Core::PrefetchLine(&node->m_subNodes);
    Core::PrefetchLine(reinterpret_cast<const char*>(&node->m_transformEngineNode + 1) - 1);
}

void Node::SetInRange(bool inRange)
{
    m_inRangeThisFrame = inRange;
    for (Node* subNode : m_subNodes)
        subNode->SetInRange(inRange);
}

// ---- process -------------------------------------------------------------------------------

void Node::Process(ProcessContext& context)
{
    m_processedThisFrame = true;
    for (uint32_t i = 0; i < m_subNodes.size(); ++i) {
        Node* subNode = m_subNodes[i];
        if (!subNode->m_visible)
            continue;
        subNode->Process(context);
        subNode->PostProcess(context);
    }
}

void Node::PostProcess(ProcessContext&) {}

void Node::LatchResetFlag()
{
    m_processedLastFrame = m_processedThisFrame;
    m_processedThisFrame = false;
}

void Node::PrimeProcess()
{
    if (GetNodeKind() == kNodeKindEffect) {
        ProcessContext context;
        Process(context);
        PostProcess(context);
    }
    for (uint32_t i = 0; i < m_subNodes.size(); ++i)
        m_subNodes[i]->PrimeProcess();
}

// ---- events -------------------------------------------------------------------------------------

void Node::OnEvent(Event* event)
{
    if (!event)
        return;
    const int32_t type = event->GetType();
    if (type == kEventTime || type == kEventState) {
        // The tracks are sampled again after a jump.
        for (uint32_t i = 0; i < GetNumGroups(); ++i)
            GetGroup(i)->ClearStaticValues();
    }
    if (type == kEventCaptureEnvelopeValues && GetEngineNode()) {
        for (uint32_t i = 0; i < GetNumGroups(); ++i)
            CaptureEnvelopeValues(GetGroup(i), static_cast<int32_t>(event->GetTime()));
    }
    if (!event->DeliverToSubNodes())
        return;

    const bool outside = event->DeliverOutsideTimeRange();
    for (uint32_t i = 0; i < m_subNodes.size(); ++i) {
        Node* subNode = m_subNodes[i];
        if (!subNode->m_visible && !outside)
            continue;
        const double time = event->GetTime();
        if (!outside && !InsideRange(time, subNode->m_time))
            continue;
        if (!outside && !subNode->m_time.ContainsTime(time))
            continue;
        event->SetTime(time - subNode->m_time.GetStartTime());
        subNode->OnEvent(event);
        event->SetTime(time);
    }
}

// ---- collections ------------------------------------------------------------------------------------

void Node::CollectNodes(std::vector<Node*>& list)
{
    list.push_back(this);
    for (Node* subNode : m_subNodes)
        subNode->CollectNodes(list);
}

void Node::CollectActiveNodesAt(double time, std::vector<Node*>& list)
{
    list.push_back(this);
    for (Node* subNode : m_subNodes) {
        if (!subNode->m_visible)
            continue;
        if (!InsideRange(time, subNode->m_time) || !subNode->m_time.ContainsTime(time))
            continue;
        subNode->CollectActiveNodesAt(time - subNode->m_time.GetStartTime(), list);
    }
}

// ---- time ------------------------------------------------------------------------------------------

int32_t Node::GetAbsoluteStartTime() const
{
    const int64_t start = m_time.GetStartTime();
    if (m_parent)
        return SaturateToInt32(start + m_parent->GetAbsoluteStartTime());
    if (m_layer)
        return SaturateToInt32(start + m_layer->GetTime().GetStartTime());
    return static_cast<int32_t>(start);
}

int32_t Node::GlobalToLocalTime(int32_t frame) const
{
    if (m_layer)
        frame = m_layer->GetTime().GlobalToLocalTime(frame);
    return m_time.GlobalToLocalTime(frame);
}

int32_t Node::LocalToGlobalTime(int32_t frame) const
{
    frame = m_time.LocalToGlobalTime(frame);
    if (m_layer)
        frame = m_layer->GetTime().LocalToGlobalTime(frame);
    return frame;
}

void Node::CaptureEnvelopeValues(PropertyGroup* group, int32_t frame)
{
    Scenegraph::BaseNode* engineNode = GetEngineNode();
    if (!group || !engineNode)
        return;
    for (uint32_t i = 0; i < group->GetNumProperties(); ++i) {
        Property* property = group->GetProperty(i);
        if (!property || property->GetPropertyType() != kPropertyNumber || !property->GetRecordValues())
            continue;
        if (Core::Envelope* envelope = engineNode->FindEnvelope(property->GetName().c_str()))
            static_cast<PropertyNumber*>(property)->RecordValue(frame, envelope->GetValue());
    }
    for (uint32_t i = 0; i < group->GetNumGroups(); ++i)
        CaptureEnvelopeValues(group->GetGroup(i), frame);
}

// ---- display group -------------------------------------------------------------------------------------

DisplayGroup* Node::GetDisplayGroup() const
{
    if (!m_layer || m_displayGroupKey == 0)
        return nullptr;
    return m_layer->FindDisplayGroup(m_displayGroupKey);
}

void Node::SetDisplayGroup(DisplayGroup* group)
{
    m_displayGroupKey = group ? group->GetKey() : 0;
}

} // namespace Orvane::FXBase
