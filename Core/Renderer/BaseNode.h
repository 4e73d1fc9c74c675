#pragma once
// Root of every engine node: world matrices, the time range and time bars in which the
// node is active, flags, the node's place in the node-graph editor and its class's type
// id.
//
// Type ids replace run-time type queries: each node class that declares an id answers its
// parent's id multiplied by a prime of its own, so node N is of kind K when id(N) is a
// multiple of id(K). The root answers 1.
//
// Every engine node holds one reference to each of three shared memory pools, created with
// the first node and deleted with the last. Main thread only: the pools and their counts
// are not locked.

#include "Core/Math/Matrix.h"
#include "Core/Renderer/InlineList.h"

#include <cstdint>

namespace Orvane::Core {

class Envelope;
class MemoryPoolAllocator;
class NodeInput;

class BaseNode {
public:
    // Flag bits of m_flags.
    static constexpr uint32_t kFlagActive = 1u << 0;
    static constexpr uint32_t kFlagFrame = 1u << 1;
    // Bits of m_secondFlags, written by the layer graph's rebuild: the node hangs below the
    // scene root, and the node was evaluated in the layer's graph as feeding a consumer
    // (an output, a preview or another node's input), so its output is in use.
    static constexpr uint32_t kGraphReached = 1u << 0;
    static constexpr uint32_t kGraphEvaluated = 1u << 1;

    // A time bar: [start, end) in seconds of document time.
    struct TimeBar {
        double m_start = 0.0;
        double m_end = 0.0;
    };
    class TimeBarList : public InlineList4<TimeBar> {
    public:
        void PushBack(double start, double end) { InlineList4<TimeBar>::PushBack(TimeBar{start, end}); }
    };

    BaseNode();
    virtual ~BaseNode();

    BaseNode(const BaseNode&) = delete;
    BaseNode& operator=(const BaseNode&) = delete;

    // --- virtual interface -----------------------------------------------------------
    // The root answers false; the scene-graph base answers whether its type id is a
    // multiple of the given one.
    virtual bool IsKindOf(uint64_t typeId) const;
    virtual uint64_t GetTypeId() const;
    virtual Envelope* FindEnvelope(const char* name);
    virtual NodeInput* FindInput(const char* name);
    // Node classes that can be cloned override this; the root reports and answers null.
    virtual BaseNode* CreateClone();
    virtual void AdoptInputTypes(BaseNode* source);

    // --- time range and bars ---------------------------------------------------------
    void SetStartTime(double seconds) { m_startTime = seconds; }
    void SetEndTime(double seconds) { m_endTime = seconds; }
    double GetStartTime() const { return m_startTime; }
    double GetEndTime() const { return m_endTime; }

    // Count 0; a heap array stays for the next fill.
    void ClearTimeBars() { m_timeBars.Clear(); }
    void AddTimeBar(double start, double end) { m_timeBars.PushBack(start, end); }
    const TimeBarList& GetTimeBars() const { return m_timeBars; }

    // Whether the node is active at a time measured from its start time: inside its time
    // range without bars, else inside some bar (both ends less one millionth of a second).
    bool IsActiveAt(double localTime) const;

    // Whether the last rebuild of the layer's graph evaluated the node as in use.
    bool IsGraphEvaluated() const { return (m_secondFlags & kGraphEvaluated) != 0; }

    // --- shared pools ----------------------------------------------------------------
    // Null while no engine node exists.
    static MemoryPoolAllocator* GetNodePool() { return s_nodePool; }
    static MemoryPoolAllocator* GetSmallPool() { return s_smallPool; }
    static MemoryPoolAllocator* GetMediumPool() { return s_mediumPool; }

    // --- data ------------------------------------------------------------------------
    // What the walks over every node read (time range, flags, time bar count) comes
    // first, in one cache line with the virtual table pointer; the matrices follow.
    double m_startTime = 0.0;
    double m_endTime = 0.0;
    // Bit 0 active (copied from the framework), bit 1 per-frame flag of the scene graph.
    uint32_t m_flags = kFlagActive;
    // kGraphReached and kGraphEvaluated.
    uint32_t m_secondFlags = 0;
    // The owning document node's colour.
    uint32_t m_colour = 0;
    // Set when the node was traversed this frame.
    uint32_t m_updated = 0;
    // Place in the node-graph editor; children and connections are ordered by top, then
    // left.
    int32_t m_graphLeft = 0;
    int32_t m_graphTop = 0;

private:
    TimeBarList m_timeBars;

public:
    Matrix4 m_world;
    Matrix4 m_previousWorld;

private:
    static MemoryPoolAllocator* s_nodePool;
    static MemoryPoolAllocator* s_smallPool;
    static MemoryPoolAllocator* s_mediumPool;
};

} // namespace Orvane::Core
