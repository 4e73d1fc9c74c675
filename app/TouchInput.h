#pragma once
// The touch points of the output window: a fixed table of 256 slots that every touch
// message is folded into, so that interactive nodes can read the current points. A point
// keeps its slot while it is reported; a lifted point keeps its id (at -1, -1) until a new
// point takes the slot.

#include "Core/System/DynamicArray.h"
#include "Core/System/Timer.h"
#include "platform/window/Touch.h"

#include <array>
#include <cstdint>

namespace Orvane::FXApplication {

class TouchInput {
public:
    static constexpr uint32_t kNumSlots = 256;

    struct Slot {
        // Client-area pixels of the last report; -1 when lifted or never assigned.
        int32_t m_x = -1;
        int32_t m_y = -1;
        // The system's touch point id; -1 while the slot was never used.
        int32_t m_id = -1;
        // Seconds since the point was last reported.
        double m_reportAge = 0.0;
        // Seconds the point has been reported while it held this slot.
        double m_duration = 0.0;
        // x and y over the client width and height (0..1 inside the window).
        float m_nx = 0.0f;
        float m_ny = 0.0f;
    };

    // Every slot unassigned; the timer starts.
    TouchInput();
    ~TouchInput();
    TouchInput(const TouchInput&) = delete;
    TouchInput& operator=(const TouchInput&) = delete;

    // Folds one touch message into the table: `pointCount` is the message's word parameter
    // (its low 16 bits count the points), `handle` its touch-input handle, which is closed.
    // Every slot ages by the time since the last message. False (not taken) for a count of
    // 0 or points that cannot be read.
    bool HandleMessage(Platform::WindowHandle window, uint64_t pointCount, Platform::HTOUCHINPUT handle);

    // The slot of a point id: the slot holding it; else the first lifted or unused slot
    // silent for over a second; else the first never used; else the one silent the longest.
    // A slot that takes the id starts a new duration.
    uint32_t FindSlot(int32_t id);

    const Slot& GetSlot(uint32_t index) const { return m_slots[index]; }
    const std::array<Slot, kNumSlots>& GetSlots() const { return m_slots; }
    // Records the input buffer has room for; it only grows.
    uint32_t GetInputCapacity() const { return m_inputs.GetCapacity(); }

private:
    Core::DynamicArray<Platform::TOUCHINPUT> m_inputs;
    std::array<Slot, kNumSlots> m_slots;
    Core::Timer m_timer;
};

} // namespace Orvane::FXApplication
