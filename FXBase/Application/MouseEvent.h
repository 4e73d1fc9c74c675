#pragma once
// The pointer event of the output window and of interactive views.

#include "Core/Math/Vector.h"
#include "FXBase/Application/BaseInputEvent.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace Orvane::FXBase {

class MouseEvent : public BaseInputEvent {
public:
    // Virtual-key codes tested by view manipulation.
    static constexpr int32_t kKeyLeftShift = 160;
    static constexpr int32_t kKeyLeftControl = 162;
    static constexpr int32_t kKeyLeftAlt = 164;

    int32_t GetType() const override { return kEventMouse; }

    bool IsKeyHeld(int32_t key) const
    {
        return std::find(m_heldKeys.begin(), m_heldKeys.end(), key) != m_heldKeys.end();
    }

    // Cursor position in the viewport, -1 at the left and bottom edges to 1 at the right
    // and top edges.
    float m_x = 0.0f;
    float m_y = 0.0f;
    // A second position; the player writes the same values.
    float m_x2 = 0.0f;
    float m_y2 = 0.0f;
    // Cursor position in window pixels, and a second pair written the same.
    int32_t m_pixelX = 0;
    int32_t m_pixelY = 0;
    int32_t m_pixelX2 = 0;
    int32_t m_pixelY2 = 0;
    // Movement in pixels since the previous event.
    int32_t m_dx = 0;
    int32_t m_dy = 0;
    // Wheel movement: the signed high word of the wheel message, 0 for other messages.
    int32_t m_wheel = 0;
    // Left, right and middle button held.
    bool m_buttons[3] = {false, false, false};
    // Virtual-key codes held while the event happened.
    std::vector<int32_t> m_heldKeys;
    // The 3D point under the pointer.
    Core::Vector3 m_point;
    // The sender's flag word; nodes that edit themselves on pointer input leave events
    // with kFlagNoEdit alone.
    static constexpr uint32_t kFlagNoEdit = 0x40000;
    uint32_t m_flags = 0;
    // Recording flags handed on unchanged to PropertyNumber::SetValuesAtTime.
    bool m_createTrack = false;
    int32_t m_interp = 0;
    bool m_createKey = false;
};

} // namespace Orvane::FXBase
