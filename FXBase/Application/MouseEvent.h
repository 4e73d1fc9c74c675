#pragma once
// The pointer event of the output window and of interactive views.

#include "Core/Math/Vector.h"
#include "FXBase/Application/Event.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace Orvane::FXBase {

class MouseEvent : public Event {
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
    // Movement in pixels since the previous event.
    int32_t m_dx = 0;
    int32_t m_dy = 0;
    // Wheel movement (signed).
    int32_t m_wheel = 0;
    // First, second and third button.
    bool m_buttons[3] = {false, false, false};
    // Virtual-key codes held while the event happened.
    std::vector<int32_t> m_heldKeys;
    // The 3D point under the pointer.
    Core::Vector3 m_point;
    // Recording flags handed on unchanged to PropertyNumber::SetValuesAtTime.
    bool m_createTrack = false;
    int32_t m_interp = 0;
    bool m_createKey = false;
};

} // namespace Orvane::FXBase
