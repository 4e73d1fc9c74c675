#pragma once
// The document runner's playback clock: turns the irregular wall-clock time between passes
// of the loop into a smoothed step. A Core::Timer feeds the real time (the sum of its tick
// deltas); the smoothed time follows it at about the average frame time of the last 30
// ticks, drawn back towards real time by at most half or double that average, and jumps to
// real time after a stall of over a second or when it is more than half a second off.

#include "Core/System/Timer.h"

#include <cstdint>

namespace Orvane::FXApplication {

class PlaybackClock {
public:
    static constexpr uint32_t kHistorySize = 30;

    // Stopped; every sum 0 and the whole history at 1/60 second.
    PlaybackClock();
    ~PlaybackClock();

    // Starts the timer from now; with reset the smoothed time, the step, the real time and
    // its value at the last tick return to 0.
    void Start(bool reset);
    // Ticks the timer and advances the smoothed time by a new step.
    void Tick();

    bool IsRunning() const { return m_timer.IsRunning(); }
    Core::Timer& GetTimer() { return m_timer; }
    const Core::Timer& GetTimer() const { return m_timer; }

    void SetAudioLatency(double seconds) { m_audioLatency = seconds; }
    double GetAudioLatency() const { return m_audioLatency; }
    double GetSmoothedTime() const { return m_smoothedTime; }
    // The smoothed time gained in the last tick.
    double GetStep() const { return m_step; }
    double GetRealTime() const { return m_realTime; }
    double GetLastRealTime() const { return m_lastRealTime; }
    uint32_t GetTickCount() const { return m_tickCount; }
    double GetHistory(uint32_t index) const { return index < kHistorySize ? m_history[index] : 0.0; }

private:
    // The average real delta: the delta itself until the history is full, then the mean
    // of the history.
    double AverageDelta(double delta) const;

    Core::Timer m_timer;
    // Seconds; copied from the sound device every pass (0 without one).
    double m_audioLatency = 0.0;
    double m_smoothedTime = 0.0;
    double m_step = 0.0;
    // The sum of the timer's deltas while it runs, and its value at the last tick.
    double m_realTime = 0.0;
    double m_lastRealTime = 0.0;
    uint32_t m_tickCount = 0;
    // The last clamped real deltas, written round robin.
    double m_history[kHistorySize];
};

} // namespace Orvane::FXApplication
