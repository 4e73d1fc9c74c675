#pragma once
// User input from the output window: the base of the mouse, keyboard and touch events.
// Input events reach only visible, solo-respecting, in-range, enabled nodes and their
// in-range sub-nodes. A node that consumes the input sets the used flag; a node that
// changes a property in response records the property first (AddPropertyChange).

#include "FXBase/Application/Event.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace Orvane::FXBase {

class Node;
class Property;

class BaseInputEvent : public Event {
public:
    struct PropertyChange {
        Node* m_node = nullptr;
        Property* m_property = nullptr;
        // A copy of the property as it was; one reference held by the event.
        Property* m_copy = nullptr;
    };

    BaseInputEvent() = default;
    // Releases the recorded copies.
    ~BaseInputEvent() override;
    // Moving hands the recorded copies over; copying would release them twice.
    BaseInputEvent(BaseInputEvent&& other) noexcept
        : Event(other), m_used(other.m_used), m_propertyChanges(std::move(other.m_propertyChanges))
    {
        other.m_propertyChanges.clear();
    }
    BaseInputEvent(const BaseInputEvent&) = delete;
    BaseInputEvent& operator=(const BaseInputEvent&) = delete;

    bool DeliverToChildNodes() const override { return true; }

    // Records a copy of a string, number or resource property (same name, value and parent
    // group) before a node changes it; any other kind is reported and not recorded.
    void AddPropertyChange(Node* node, Property* property);
    const std::vector<PropertyChange>& GetPropertyChanges() const { return m_propertyChanges; }

    bool m_used = false;

private:
    std::vector<PropertyChange> m_propertyChanges;
};

class KeyboardEvent : public BaseInputEvent {
public:
    int32_t GetType() const override { return kEventKeyboard; }

    // Windows virtual-key code.
    int32_t m_key = 0;
};

// A touch message of the output window.
class WindowsTouchEvent : public BaseInputEvent {
public:
    static constexpr uint32_t kShift = 0x10000;
    static constexpr uint32_t kControl = 0x20000;
    static constexpr uint32_t kAlt = 0x40000;

    int32_t GetType() const override { return kEventTouch; }

    // The application's table of current touch points; null when none.
    const void* m_touchSource = nullptr;
    int32_t m_viewportWidth = 0;
    int32_t m_viewportHeight = 0;
    // Modifier keys held: kShift, kControl, kAlt.
    uint32_t m_modifiers = 0;
};

} // namespace Orvane::FXBase
