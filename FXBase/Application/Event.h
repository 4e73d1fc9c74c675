#pragma once
// Events delivered to scenes, layers and nodes between frames. The sender builds an event
// on its own stack, sets its time and hands it on; while it travels down the tree its
// time is rewritten to each receiver's local time and restored afterwards, so receivers
// must not keep it. Three answers of the event decide how far it travels.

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
    // contain its time: time, state, stop, time-looped, reset-state, selection-changed,
    // layer-change and layer-visible events.
    virtual bool DeliverOutsideTimeRange() const;
    // Whether hidden layers pass the event on: out-of-range, layer-change and
    // layer-visible events.
    virtual bool DeliverToHiddenLayers() const;

    // Event time in document frames, as receivers read it.
    void SetTime(double time) { m_time = time; }
    double GetTime() const { return m_time; }

private:
    double m_time = 0.0;
};

class TimeEvent : public Event {
public:
    int32_t GetType() const override { return kEventTime; }
};

class StateEvent : public Event {
public:
    int32_t GetType() const override { return kEventState; }
    // 1 playing, 2 paused.
    int32_t m_state = 0;
};

class OutOfRangeEvent : public Event {
public:
    int32_t GetType() const override { return kEventOutOfRange; }
};

// Sent to each sub-node before its parent releases it, and to nodes leaving a layer.
class StopEvent : public Event {
public:
    int32_t GetType() const override { return kEventStop; }
};

class TimeLoopedEvent : public Event {
public:
    int32_t GetType() const override { return kEventTimeLooped; }
};

class ResetStateEvent : public Event {
public:
    int32_t GetType() const override { return kEventResetState; }
};

} // namespace Orvane::FXBase
