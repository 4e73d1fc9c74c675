#pragma once
// The pointer and keyboard state an editor hands to the node manipulators and to the
// layer root node's viewport tool pass, built anew for each pointer event. The tool pass
// writes the pick point and the picked node back into it.

#include "Core/Math/Vector.h"
#include "FXBase/Application/Node.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace Orvane::FXBase {

class ViewportInputState {
public:
    // Win32 virtual-key codes the readers test.
    static constexpr int32_t kKeyAlt = 18;
    static constexpr int32_t kKeyLeftShift = 160;
    static constexpr int32_t kKeyRightShift = 161;
    static constexpr int32_t kKeyLeftControl = 162;
    static constexpr int32_t kKeyLeftAlt = 164;

    // The keyframe-recording arguments handed unchanged to PropertyNumber::SetValuesAtTime
    // by every edit made from this state.
    ViewportInputState(bool createTrack, bool createKey, int32_t interpolation)
        : m_createTrack(createTrack), m_createKey(createKey), m_interpolation(interpolation)
    {
    }

    void SetTime(int32_t time) { m_time = time; }
    void SetValue64(int64_t value) { m_value64 = value; }
    void SetMovement(int32_t x, int32_t y)
    {
        m_movement[0] = x;
        m_movement[1] = y;
    }
    void SetPosition(int32_t x, int32_t y)
    {
        m_position[0] = x;
        m_position[1] = y;
    }
    void SetActiveObjectId(int32_t id) { m_activeObjectId = id; }
    void SetActiveObjectMode(int32_t mode) { m_activeObjectMode = mode; }
    void SetPointer(float x, float y)
    {
        m_pointer[0] = x;
        m_pointer[1] = y;
    }
    void SetPreviousPointer(float x, float y)
    {
        m_previousPointer[0] = x;
        m_previousPointer[1] = y;
    }

    void AddHeldKey(int32_t code) { m_heldKeys.push_back(code); }
    bool IsKeyHeld(int32_t code) const
    {
        return std::find(m_heldKeys.begin(), m_heldKeys.end(), code) != m_heldKeys.end();
    }

    // --- data, in record order --------------------------------------------------------------
    bool m_createTrack;
    bool m_createKey;
    int32_t m_interpolation;
    // Document time in ticks; readers turn it into node-local time.
    int32_t m_time = 0;
    int64_t m_value64 = 0;
    // Pointer movement in pixels since the previous event (x, y).
    int32_t m_movement[2] = {0, 0};
    // Pointer position in viewport pixels.
    int32_t m_position[2] = {0, 0};
    std::vector<int32_t> m_heldKeys;
    // The drag object an editor has grabbed (-1 none) and its mode; for the editor's own use.
    int32_t m_activeObjectId = -1;
    int32_t m_activeObjectMode = 0;
    int32_t m_wheel = 0;
    // Pointer buttons held: the first is a click that may pick a node, the second forces
    // the vertical free-drag axis.
    bool m_buttons[3] = {false, false, false};
    // Written by the tool pass: the 3D point found under the pointer.
    Core::Vector3 m_pickPoint{0.0f, 0.0f, 0.0f};
    // Pointer positions in viewport coordinates, -1 to 1 with y upward.
    float m_pointer[2] = {0.0f, 0.0f};
    float m_previousPointer[2] = {0.0f, 0.0f};
    // Written by the tool pass's node picking.
    Node* m_pickedNode = nullptr;
    Node::ChildNode* m_pickedChildNode = nullptr;
};

} // namespace Orvane::FXBase
