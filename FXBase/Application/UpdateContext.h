#pragma once
// The record handed unchanged down the node tree in the update pass. Filled by the
// caller of the pass; a default-constructed context is all zeros.

#include <cstdint>

namespace Orvane::FXBase {

struct UpdateContext {
    // Document time of the frame, in frames; properties are evaluated at it.
    double m_time = 0.0;
    // The same time as seen by the sub-nodes of time-shifting nodes (loop-time and
    // jump-to-time nodes replace it before updating their sub-nodes).
    double m_shiftedTime = 0.0;
    // Filled with the frame's time by the callers that fill the context; the node base
    // does not read them.
    double m_secondTime = 0.0;
    double m_secondShiftedTime = 0.0;
    // Elapsed time of the frame in seconds, scaled by the playback rate.
    double m_timeDelta = 0.0;
    // 0 from every caller; the node base does not read it.
    uint8_t m_flag = 0;
    // When set, a node updates only itself and the layer updates none of its nodes.
    uint8_t m_skipSubNodes = 0;
    // Handed through by the callers; the node base only stores it.
    int32_t m_stamp = 0;
};

} // namespace Orvane::FXBase
