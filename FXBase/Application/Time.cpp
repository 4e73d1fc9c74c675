#include "FXBase/Application/Time.h"

#include "Core/System/Log.h"
#include "FXBase/Application/Node.h"
#include "FXBase/Property/PropertyGroup.h"

#include <algorithm>
#include <cstdio>

namespace Orvane::FXBase {

namespace {
constexpr const char* kModule = "Application\\Time";
}

int32_t SaturateToInt32(int64_t value)
{
    if (value > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (value < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

int32_t ConvertTimeBase(int64_t stored, int32_t fromBase, int32_t toBase, bool& clamped)
{
    // 128 bits hold the product of any 64-bit time with a 32-bit base.
    const __int128 exact = static_cast<__int128>(stored) * toBase / (fromBase > 0 ? fromBase : 1);
    const __int128 low = std::numeric_limits<int32_t>::min();
    const __int128 high = std::numeric_limits<int32_t>::max();
    clamped = exact < low || exact > high;
    return static_cast<int32_t>(exact < low ? low : (exact > high ? high : exact));
}

// ---- segment ---------------------------------------------------------------------------

TimeSegment::~TimeSegment()
{
    SetPropertyGroup(nullptr);
}

TimeSegment* TimeSegment::Clone() const
{
    TimeSegment* clone = new TimeSegment(m_start, m_end);
    clone->m_anchors = m_anchors;
    clone->m_uid = m_uid;
    clone->m_name = m_name;
    return clone;
}

void TimeSegment::SetStart(int32_t start)
{
    if (static_cast<int64_t>(m_end) - start > 1) {
        m_start = start;
        if (m_owner)
            m_owner->UpdateRange();
    }
}

int32_t TimeSegment::SetEnd(int32_t end)
{
    if (static_cast<int64_t>(end) - m_start > 1) {
        m_end = end;
        if (m_owner)
            m_owner->UpdateRange();
    }
    return SaturateToInt32(static_cast<int64_t>(m_end) - m_start);
}

void TimeSegment::SetPropertyGroup(PropertyGroup* group)
{
    if (group)
        group->AddRef();
    if (m_propertyGroup)
        m_propertyGroup->Release();
    m_propertyGroup = group;
}

// ---- time ----------------------------------------------------------------------------------

Time::~Time()
{
    ClearSegments();
}

TimeSegment* Time::GetSegment(uint32_t index) const
{
    ORV_ASSERT(kModule, index < GetNumSegments()) << "index out of bounds";
    return index < m_segments.size() ? m_segments[index] : nullptr;
}

bool Time::AddSegment(TimeSegment* segment)
{
    if (!segment) {
        ORV_FAIL(kModule) << "invalid segment";
        return false;
    }
    segment->SetOwner(this);
    if (!m_segments.empty()) {
        int32_t largestUid = 0;
        bool clash = false;
        for (const TimeSegment* other : m_segments) {
            largestUid = std::max(largestUid, other->GetUid());
            clash = clash || other->GetUid() == segment->GetUid();
        }
        if (clash)
            segment->SetUid(largestUid + 1);
    }
    if (!segment->GetPropertyGroup() && m_ownerNode)
        m_ownerNode->OnTimeSegmentsChanged(segment);
    m_segments.push_back(segment);
    if (segment->GetName().empty()) {
        char name[32];
        std::snprintf(name, sizeof(name), "S%d", static_cast<int>(m_segments.size()));
        segment->SetName(name);
    }
    std::stable_sort(m_segments.begin(), m_segments.end(),
                     [](const TimeSegment* a, const TimeSegment* b) { return a->GetStart() < b->GetStart(); });
    UpdateRange();
    return true;
}

bool Time::RemoveSegment(TimeSegment* segment)
{
    auto it = std::find(m_segments.begin(), m_segments.end(), segment);
    if (it == m_segments.end())
        return false;
    // The manager gives back the reference it took when the group was added; the
    // segment's own reference goes with the segment.
    if (segment->GetPropertyGroup() && m_ownerNode)
        m_ownerNode->RemoveGroup(segment->GetPropertyGroup());
    m_segments.erase(it);
    delete segment;
    UpdateRange();
    return true;
}

void Time::Clear()
{
    while (!m_segments.empty())
        RemoveSegment(m_segments.front());
}

void Time::RemoveDuplicateSegments()
{
    for (size_t i = 0; i < m_segments.size(); ++i) {
        for (size_t j = i + 1; j < m_segments.size();) {
            if (m_segments[j]->GetStart() == m_segments[i]->GetStart() &&
                m_segments[j]->GetEnd() == m_segments[i]->GetEnd())
                RemoveSegment(m_segments[j]);
            else
                ++j;
        }
    }
}

void Time::UpdateRange()
{
    int32_t start = kNoStart;
    int32_t end = kNoEnd;
    for (const TimeSegment* segment : m_segments) {
        start = std::min(start, segment->GetStart());
        end = std::max(end, segment->GetEnd());
    }
    m_startTime = start;
    m_endTime = end;
}

int32_t Time::GetDuration() const
{
    // Wraps like the 32-bit subtraction of stored ranges; callers that compare ranges
    // compute in 64 bits themselves.
    return static_cast<int32_t>(static_cast<uint32_t>(GetEndTime()) - static_cast<uint32_t>(GetStartTime()));
}

bool Time::ContainsTime(double time) const
{
    for (const TimeSegment* segment : m_segments) {
        if (segment->GetStart() <= time && time < segment->GetEnd())
            return true;
    }
    return false;
}

int32_t Time::GlobalToLocalTime(int32_t frame) const
{
    if (m_segments.empty())
        return frame;
    return SaturateToInt32(static_cast<int64_t>(frame) - m_segments.front()->GetStart());
}

double Time::GlobalToLocalTime(double time) const
{
    return m_segments.empty() ? time : time - m_segments.front()->GetStart();
}

int32_t Time::GlobalToLocal(int32_t frame, bool* inside) const
{
    if (inside) {
        *inside = false;
        for (const TimeSegment* segment : m_segments) {
            if (segment->GetStart() <= frame && frame <= segment->GetEnd())
                *inside = true;
        }
    }
    return GlobalToLocalTime(frame);
}

int32_t Time::LocalToGlobalTime(int32_t frame, bool* inside) const
{
    if (inside) {
        *inside = false;
        for (const TimeSegment* segment : m_segments) {
            if (segment->GetStart() <= frame && frame < segment->GetEnd())
                *inside = true;
        }
    }
    // Without segments there is no start to add: the frame stays as it is.
    if (m_segments.empty())
        return frame;
    return SaturateToInt32(static_cast<int64_t>(frame) + m_segments.front()->GetStart());
}

} // namespace Orvane::FXBase
