#pragma once
// Events delivered to scenes, layers and nodes between frames. The sender builds an event
// on its own stack, sets its time and hands it on; while it travels down the tree its
// time is rewritten to each receiver's local time and restored afterwards, so receivers
// must not keep it. Three answers of the event decide how far it travels:
//   - DeliverToChildNodes: a node passes the event on to its sub-nodes;
//   - DeliverOutsideTimeRange: the event also reaches layers and nodes whose range does
//     not hold its time, disabled nodes, and non-solo layers while another layer is solo;
//   - DeliverToHiddenLayers: hidden layers pass the event on.

#include <cstdint>
#include <vector>

namespace Orvane::FXBase {

class Node;
class TimeSegment;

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
    virtual bool DeliverToChildNodes() const = 0;
    virtual bool DeliverOutsideTimeRange() const { return false; }
    virtual bool DeliverToHiddenLayers() const { return false; }
    // The name the node passes use.
    bool DeliverToSubNodes() const { return DeliverToChildNodes(); }

    // Event time in ticks, as receivers read it.
    void SetTime(double time) { m_time = time; }
    double GetTime() const { return m_time; }

    // Set by the senders of user input and of the frame loop's second out-of-range event;
    // nodes that edit themselves on pointer input act only on events without it.
    bool m_live = false;

private:
    double m_time = 0.0;
};

// The time jumped (seek, step, play, script).
class TimeEvent : public Event {
public:
    int32_t GetType() const override { return kEventTime; }
    bool DeliverToChildNodes() const override { return true; }
    bool DeliverOutsideTimeRange() const override { return true; }
};

class StateEvent : public Event {
public:
    static constexpr int32_t kPlaying = 1;
    static constexpr int32_t kPaused = 2;

    StateEvent() = default;
    explicit StateEvent(int32_t state) : m_state(state) {}

    int32_t GetType() const override { return kEventState; }
    bool DeliverToChildNodes() const override { return true; }
    bool DeliverOutsideTimeRange() const override { return true; }

    // 1 playing, 2 paused.
    int32_t m_state = 0;
};

// Tells a node that it takes no part in the frame; reaches hidden layers, but only nodes
// whose range holds the time and not their sub-nodes.
class OutOfRangeEvent : public Event {
public:
    int32_t GetType() const override { return kEventOutOfRange; }
    bool DeliverToChildNodes() const override { return false; }
    bool DeliverToHiddenLayers() const override { return true; }
};

// Sent to each sub-node before its parent releases it, and to nodes and layers leaving.
class StopEvent : public Event {
public:
    int32_t GetType() const override { return kEventStop; }
    bool DeliverToChildNodes() const override { return true; }
    bool DeliverOutsideTimeRange() const override { return true; }
};

class TimeLoopedEvent : public Event {
public:
    int32_t GetType() const override { return kEventTimeLooped; }
    bool DeliverToChildNodes() const override { return true; }
    bool DeliverOutsideTimeRange() const override { return true; }
};

class ResetStateEvent : public Event {
public:
    int32_t GetType() const override { return kEventResetState; }
    bool DeliverToChildNodes() const override { return true; }
    bool DeliverOutsideTimeRange() const override { return true; }
};

// A script changed a layer's visibility; reaches hidden layers.
class LayerVisibleEvent : public Event {
public:
    LayerVisibleEvent() = default;
    explicit LayerVisibleEvent(bool visible) : m_visible(visible) {}

    int32_t GetType() const override { return kEventLayerVisible; }
    bool DeliverToChildNodes() const override { return true; }
    bool DeliverOutsideTimeRange() const override { return true; }
    bool DeliverToHiddenLayers() const override { return true; }

    bool m_visible = false;
};

// The editor's selection changed: the selected effect and its selected segments.
class SelectionChangedEvent : public Event {
public:
    int32_t GetType() const override { return kEventSelectionChanged; }
    bool DeliverToChildNodes() const override { return true; }
    bool DeliverOutsideTimeRange() const override { return true; }

    Node* GetEffect() const { return m_effect; }
    bool IsSelectedEffect(const Node* effect) const { return m_effect == effect; }
    // Stores the effect; when it has segments they all become the selected segments.
    void SetEffect(Node* effect);
    void SetSelectedSegment(TimeSegment* segment) { m_segments.assign(1, segment); }
    void SetSelectedSegments(const std::vector<TimeSegment*>& segments) { m_segments = segments; }
    bool IsSegmentSelected(const TimeSegment* segment) const;
    const std::vector<TimeSegment*>& GetSelectedSegments() const { return m_segments; }

private:
    Node* m_effect = nullptr;
    std::vector<TimeSegment*> m_segments;
};

} // namespace Orvane::FXBase
