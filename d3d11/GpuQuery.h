#pragma once
// GPU queries: Query wraps one device query (begin, end, read the result waiting for the
// GPU when needed); TimeStampQuery pairs a timestamp query with a disjoint query so one
// object yields a tick count together with the tick frequency.
#include "Core/Renderer/RenderDeviceListener.h"
#include "Core/System/RefCounter.h"

#include <cstdint>

namespace Orvane::Gpu {
class Query;
}

namespace Orvane::D3D11 {

class Query : public Core::RenderDeviceListener, public Core::RefCounter {
public:
    Query();
    ~Query() override;

    bool OnLostDevice() override;
    bool OnResetDevice() override;

    // Creates the device query of that kind (2 timestamp, 3 timestamp disjoint).
    bool Create(uint32_t kind);
    bool Begin();
    bool End();
    // Waits for the result of the last End and stores it. False when nothing is pending
    // (the result unchanged), and, with a warning, when the device answers an error or
    // the result does not arrive within one second.
    bool GetData();

    uint32_t GetKind() const { return m_kind; }
    bool IsPending() const { return m_pending; }
    Gpu::Query* GetQuery() const { return m_query; }
    const uint8_t* GetResult() const { return m_result; }
    uint64_t GetResultUInt64() const;

private:
    Gpu::Query* m_query = nullptr;
    uint32_t m_kind = 0;
    uint8_t m_result[16] = {};
    bool m_pending = false;
};

class TimeStampQuery : public Core::RefCounter {
public:
    TimeStampQuery() = default;
    ~TimeStampQuery() override;

    // Creates the timestamp and the disjoint query.
    bool Create();
    // Begin on the disjoint query, End on the timestamp query, End on the disjoint query.
    void Take();
    // Reads both queries (waiting for the GPU when pending) into ticks and frequency.
    bool Resolve();

    Query* GetTimeStamp() const { return m_timeStamp; }
    Query* GetDisjoint() const { return m_disjoint; }
    uint64_t GetTicks() const { return m_ticks; }
    uint64_t GetFrequency() const { return m_frequency; }

    // Seconds between two resolved timestamps: (end - start) / start frequency.
    static double SecondsBetween(const TimeStampQuery& start, const TimeStampQuery& end);
    static double SecondsBetween(uint64_t startTicks, uint64_t endTicks, uint64_t frequency);

private:
    Query* m_timeStamp = nullptr;
    Query* m_disjoint = nullptr;
    uint64_t m_ticks = 0;
    uint64_t m_frequency = 0;
};

} // namespace Orvane::D3D11
