#pragma once
// Events delivered to scenes, layers and nodes between frames.

#include <cstdint>

namespace Orvane::FXBase {

enum EventType : int32_t {
    kEventTime = 0,
    kEventState = 1,
    kEventOutOfRange = 2,
    kEventStop = 4,
    kEventMouse = 5,
    kEventKeyboard = 6,
    kEventTimeLooped = 7,
    kEventResetState = 8,
    kEventSelectionChanged = 9,
    kEventLayerChange = 10,
    kEventLayerVisible = 15,
    kEventTouch = 16,
};

class Event {
public:
    virtual ~Event() = default;

    virtual int32_t GetType() const = 0;
    // Every event but the out-of-range event goes on to sub-nodes.
    virtual bool DeliverToSubNodes() const { return GetType() != kEventOutOfRange; }
    // Whether the event also reaches invisible nodes and nodes whose time range does not
    // contain its time.
    virtual bool DeliverOutsideTimeRange() const;

    // Event time in document frames, as receivers read it.
    void SetTime(double time) { m_time = time; }
    double GetTime() const { return m_time; }

private:
    double m_time = 0.0;
};

} // namespace Orvane::FXBase
