#pragma once
// High-resolution timing on the monotonic clock.
//
// The performance counter counts nanoseconds of CLOCK_MONOTONIC, so its frequency
// is 1,000,000,000 ticks per second. Every timer reads it through one replaceable
// source, which lets tests drive timers with a counter of their own.
//
//   Core::Timer      elapsed time, time between the last two ticks, frames per second
//   Core::Stopwatch  sum of any number of start-stop intervals, readable while running

#include <cstdint>

namespace Orvane::Core {

// Reads the counter. A source answers counter ticks.
using PerformanceCounterSource = std::int64_t (*)();
// Answers the previous source; null restores the monotonic clock.
PerformanceCounterSource SetPerformanceCounterSource(PerformanceCounterSource source);
std::int64_t GetPerformanceCounter();

// Counter ticks per second.
std::int64_t GetPerformanceFrequency();
// True when the system has a high-resolution counter (always, on a monotonic clock).
bool HasPerformanceCounter();

class Timer {
public:
    explicit Timer(bool startNow = false);
    ~Timer();

    // Restarts from now; the earlier elapsed time is lost.
    void Start();
    // Stops ticking; the last values stay readable.
    void Stop();
    void Toggle();

    // Once per frame or measured step; does nothing while stopped. The
    // frames-per-second figure is averaged over windows of 61 ticks and updated
    // once per window.
    void Tick();

    // Seconds from the start to the last tick.
    double GetTime() const;
    // Seconds between the last two ticks (0 when the counter went backwards).
    double GetDeltaTime() const;
    double GetFPS() const { return m_fps; }
    bool IsRunning() const { return m_running; }

private:
    double m_fps;
    double m_frameCounter;
    double m_windowTime;
    bool m_running;
    std::int64_t m_frequency;
    std::int64_t m_previousTick;
    std::int64_t m_lastTick;
    std::int64_t m_startTick;
};

class Stopwatch {
public:
    Stopwatch();
    ~Stopwatch();

    // Opens an interval; a running stopwatch keeps its open interval.
    void Start();
    // Closes the open interval and adds it; nothing when not running.
    void Stop();
    // Stopped, all counts 0.
    void Reset();
    // Reset, then start.
    void Restart();

    bool IsRunning() const { return m_running; }
    // Counter ticks of all finished intervals plus the open one.
    std::int64_t GetTicks() const;
    double GetSeconds() const;
    double GetMilliseconds() const;

private:
    std::int64_t m_startCount;
    std::int64_t m_stopCount;
    std::int64_t m_accumulated;
    double m_frequency;
    bool m_running;
};

} // namespace Orvane::Core
