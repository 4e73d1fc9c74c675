#pragma once
// The application runner's frame clock: a Core::Timer together with the time it has
// accumulated (the sum of the timer's tick deltas) and the value that sum had at the
// last frame step.

#include "Core/System/Timer.h"

namespace Orvane {

class FrameClock {
public:
    FrameClock();
    ~FrameClock();

    // A resetting start: the timer starts from now and both sums return to 0.
    void Start();
    // Ticks the timer and adds its delta to the accumulated time.
    void Tick();
    // A frame step: remembers the accumulated time as its value at the last step.
    void Step();

    // Seconds ticked since the last frame step (0 right after a step or a start).
    double GetTimeSinceStep() const { return m_accumulatedTime - m_accumulatedTimeAtStep; }
    double GetAccumulatedTime() const { return m_accumulatedTime; }
    double GetAccumulatedTimeAtStep() const { return m_accumulatedTimeAtStep; }

    Core::Timer& GetTimer() { return m_timer; }
    const Core::Timer& GetTimer() const { return m_timer; }

private:
    Core::Timer m_timer;
    double m_accumulatedTime;
    double m_accumulatedTimeAtStep;
};

} // namespace Orvane
