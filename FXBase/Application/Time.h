#pragma once
// The time range of a layer or a node: one or more time segments, intervals of document
// ticks in which the object is active. A segment covers the frames t with
// start <= t < end. Local time 0 is the start of the first segment; the segments are
// kept sorted by start, so the first one is always the earliest.
//
// A Time owns its segments. It is held by value by its owner (a node or a layer) and
// cannot be copied; copies of objects take clones of the segments.

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace Orvane::FXBase {

class Layer;
class LoadContext;
class Node;
class PropertyGroup;
class SaveContext;
class Time;

class TimeSegment {
public:
    // Spans 0 to 500 frames, uid 0, no name, no group, no owner.
    TimeSegment() = default;
    TimeSegment(int32_t start, int32_t end) : m_start(start), m_end(end) {}
    // Releases the property group.
    virtual ~TimeSegment();

    TimeSegment(const TimeSegment&) = delete;
    TimeSegment& operator=(const TimeSegment&) = delete;

    // A new segment with the same start, end, anchors, uid and name; no group and no owner.
    TimeSegment* Clone() const;

    int32_t GetStart() const { return m_start; }
    int32_t GetEnd() const { return m_end; }
    // Each setter refuses a change that would leave the segment 1 frame long or shorter.
    void SetStart(int32_t start);
    // Answers end - start after the call.
    int32_t SetEnd(int32_t end);

    int32_t GetAnchors() const { return m_anchors; }
    void SetAnchors(int32_t anchors) { m_anchors = anchors; }
    int32_t GetUid() const { return m_uid; }
    void SetUid(int32_t uid) { m_uid = uid; }
    const std::string& GetName() const { return m_name; }
    void SetName(const std::string& name) { m_name = name; }
    Time* GetOwner() const { return m_owner; }
    void SetOwner(Time* owner) { m_owner = owner; }

    // The segment's own settings group (video clips give one to each segment). Holds one
    // reference on it; null drops the current one.
    PropertyGroup* GetPropertyGroup() const { return m_propertyGroup; }
    void SetPropertyGroup(PropertyGroup* group);

    // Writes the Segment element (start, end, anchors, uid and, when set, name); false
    // (reported) without a context or stream.
    bool Save(SaveContext* context) const;

private:
    PropertyGroup* m_propertyGroup = nullptr;
    int32_t m_start = 0;
    int32_t m_end = 500;
    int32_t m_anchors = 0;
    int32_t m_uid = 0;
    Time* m_owner = nullptr;
    std::string m_name;
};

class Time {
public:
    // Start of an empty range (and end: the smallest value), so nothing empty is active.
    static constexpr int32_t kNoStart = std::numeric_limits<int32_t>::max();
    static constexpr int32_t kNoEnd = std::numeric_limits<int32_t>::min();

    Time() = default;
    // Deletes the segments (ClearSegments).
    virtual ~Time();

    Time(const Time&) = delete;
    Time& operator=(const Time&) = delete;

    // The node told of new segments and owning segment groups, or the layer.
    void SetOwnerNode(Node* node) { m_ownerNode = node; }
    Node* GetOwnerNode() const { return m_ownerNode; }
    void SetOwnerLayer(Layer* layer) { m_ownerLayer = layer; }
    Layer* GetOwnerLayer() const { return m_ownerLayer; }

    uint32_t GetNumSegments() const { return static_cast<uint32_t>(m_segments.size()); }
    // Null (and a report) for an index at or beyond the count.
    TimeSegment* GetSegment(uint32_t index) const;

    // Takes ownership; the segment's owner becomes this time. A uid already used by
    // another segment becomes the largest uid + 1; an unnamed segment is named "S%d" with
    // the new count; the list stays sorted by start. The owner node is told of a segment
    // without a group of its own (OnTimeSegmentsChanged). Null is reported and refused.
    bool AddSegment(TimeSegment* segment);
    // Takes the segment out and deletes it; a segment's own group is first taken out of the
    // owner node's property manager, which gives back its reference. False when the
    // segment is not one of this time's.
    bool RemoveSegment(TimeSegment* segment);
    // RemoveSegment for every segment in order.
    void Clear();
    void ClearSegments() { Clear(); }
    // Removes every segment whose start and end equal those of an earlier one; the earliest
    // of equal segments stays.
    void RemoveDuplicateSegments();

    // The smallest start (kNoStart without segments) and the largest end (kNoEnd). Kept
    // up to date as segments are added, removed or moved, so reading them touches no
    // segment: the frame reads every node's range.
    int32_t GetStartTime() const { return m_startTime; }
    int32_t GetEndTime() const { return m_endTime; }
    // GetEndTime - GetStartTime in 32 bits (wraps for an empty time, as stored ranges do).
    int32_t GetDuration() const;
    // Whether some segment holds the time: start <= time < end.
    bool ContainsTime(double time) const;

    // frame - start of the first segment; the frame unchanged without segments. Results
    // beyond the 32-bit range are saturated.
    int32_t GlobalToLocalTime(int32_t frame) const;
    double GlobalToLocalTime(double time) const;
    // frame + start of the first segment; the frame unchanged without segments. The flag
    // tells whether some segment holds the given frame (start <= frame < end).
    int32_t LocalToGlobalTime(int32_t frame, bool* inside = nullptr) const;
    // As GlobalToLocalTime; the flag tells whether some segment holds the frame with its
    // end included (start <= frame <= end).
    int32_t GlobalToLocal(int32_t frame, bool* inside = nullptr) const;

    // --- project file ------------------------------------------------------------------------
    // Writes the Time element with each segment in order; false (reported) without a
    // context or stream or when a segment fails. What was written stays.
    bool Save(SaveContext* context) const;
    // Adds a segment for each Segment child of the context's current element (start
    // default 0, end default 10000, anchors, uid, name; times as stored). A Segment with
    // fewer than two attributes fails the load (reported); segments read before stay.
    bool Load(LoadContext* context);

private:
    friend class TimeSegment;

    // Takes the smallest start and the largest end from the segments again.
    void UpdateRange();

    int32_t m_startTime = kNoStart;
    int32_t m_endTime = kNoEnd;
    Node* m_ownerNode = nullptr;
    Layer* m_ownerLayer = nullptr;
    std::vector<TimeSegment*> m_segments;
};

// A 64-bit value limited to the 32-bit range.
int32_t SaturateToInt32(int64_t value);
// A stored time in ticks of `fromBase` as ticks of `toBase` (both positive): the exact
// product, truncated toward zero, then limited to the 32-bit range. `clamped` tells
// whether the limit applied.
int32_t ConvertTimeBase(int64_t stored, int32_t fromBase, int32_t toBase, bool& clamped);

} // namespace Orvane::FXBase
