#pragma once
// The record handed to the process and post-process passes. The node base passes it on
// to its sub-nodes without reading it; a default-constructed context is the freshly
// initialised one of a start-up pass.

#include <cstdint>

namespace Orvane::FXBase {

struct ProcessContext {
    // Times in ticks and the frame's step in seconds, as in the update context: local,
    // global, second local, second global.
    double m_time = 0.0;
    double m_globalTime = 0.0;
    double m_secondTime = 0.0;
    double m_secondGlobalTime = 0.0;
    double m_timeDelta = 0.0;
    // 1 while the frame loop's clock runs.
    uint8_t m_playing = 0;
    // 1 in the warm-up pass before playback.
    uint8_t m_warmUp = 0;
    // 1 from every caller.
    int32_t m_counters[3] = {1, 1, 1};
    // Seconds of one simulation step; 0 during playback.
    double m_simulationStep = 0.0;
    // Set by the layer's root node in its post-process pass.
    void* m_rootData = nullptr;
    int32_t m_flag = 0;
};

} // namespace Orvane::FXBase
