#pragma once
// The record handed down scene, layer and node tree in the update pass. Filled by the
// caller of the pass; a default-constructed context is all zeros.

#include <cstdint>

namespace Orvane::FXBase {

struct UpdateContext {
    // Time in ticks in the receiver's own frame: the scene subtracts a layer's start before
    // calling it, a layer gives its nodes the value it received; properties are evaluated
    // at it.
    double m_time = 0.0;
    // Document time in ticks; never shifted.
    double m_globalTime = 0.0;
    // Shifted like m_time (the frame loop fills it equal to the first).
    double m_secondTime = 0.0;
    // Never shifted.
    double m_secondGlobalTime = 0.0;
    // Seconds this frame advances.
    double m_timeDelta = 0.0;
    // 1 when the layer graph rebuild refreshes the nodes; passed on.
    uint8_t m_flag = 0;
    // Shallow pass: a scene updates no layer, a layer neither its root range nor its
    // nodes, and a node only itself.
    uint8_t m_skipSubNodes = 0;
    // Frame index: 0 during playback, the step index of a layer evaluation; each updated
    // node stores it.
    int32_t m_stamp = 0;
};

} // namespace Orvane::FXBase
