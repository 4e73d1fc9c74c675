#include "Core/System/Timer.h"

#include <atomic>
#include <ctime>

namespace Orvane::Core {

// ---------------------------------------------------------------------------
// Performance counter

namespace {

constexpr std::int64_t kNanosecondsPerSecond = 1000000000;

std::int64_t MonotonicNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * kNanosecondsPerSecond + now.tv_nsec;
}

// Atomic so that timers on worker threads may read it while a test swaps it.
std::atomic<PerformanceCounterSource> g_counterSource{&MonotonicNanoseconds};

} // namespace

PerformanceCounterSource SetPerformanceCounterSource(PerformanceCounterSource source)
{
    PerformanceCounterSource previous = g_counterSource.exchange(source ? source : &MonotonicNanoseconds);
    return previous == &MonotonicNanoseconds ? nullptr : previous;
}

std::int64_t GetPerformanceCounter()
{
    return g_counterSource.load(std::memory_order_relaxed)();
}

std::int64_t GetPerformanceFrequency()
{
    return kNanosecondsPerSecond;
}

bool HasPerformanceCounter()
{
    return true;
}

// ---------------------------------------------------------------------------
// Timer

namespace {

double TicksToSeconds(std::int64_t ticks, std::int64_t frequency)
{
    return static_cast<double>(ticks) / static_cast<double>(frequency);
}

} // namespace

Timer::Timer(bool startNow)
    : m_fps(0.0)
    , m_frameCounter(0.0)
    , m_windowTime(0.0)
    , m_running(false)
    , m_frequency(GetPerformanceFrequency())
    , m_previousTick(0)
    , m_lastTick(0)
    , m_startTick(0)
{
    if (startNow)
        Start();
}

Timer::~Timer() = default;

void Timer::Start()
{
    m_running = true;
    m_startTick = GetPerformanceCounter();
    m_lastTick = m_startTick;
    m_previousTick = m_startTick;
    m_frequency = GetPerformanceFrequency();
}

void Timer::Stop()
{
    m_running = false;
}

void Timer::Toggle()
{
    if (m_running)
        Stop();
    else
        Start();
}

void Timer::Tick()
{
    if (!m_running)
        return;
    m_previousTick = m_lastTick;
    m_lastTick = GetPerformanceCounter();
    m_frequency = GetPerformanceFrequency();

    m_frameCounter += 1.0;
    m_windowTime += GetDeltaTime();
    if (m_frameCounter > 60.0) {
        m_fps = m_frameCounter / m_windowTime;
        m_frameCounter = 0.0;
        m_windowTime = 0.0;
    }
}

double Timer::GetTime() const
{
    return TicksToSeconds(m_lastTick - m_startTick, m_frequency);
}

double Timer::GetDeltaTime() const
{
    const std::int64_t ticks = m_lastTick - m_previousTick;
    return ticks < 0 ? 0.0 : TicksToSeconds(ticks, m_frequency);
}

// ---------------------------------------------------------------------------
// Stopwatch

Stopwatch::Stopwatch()
    : m_startCount(0)
    , m_stopCount(0)
    , m_accumulated(0)
    , m_frequency(static_cast<double>(GetPerformanceFrequency()))
    , m_running(false)
{
}

Stopwatch::~Stopwatch() = default;

void Stopwatch::Start()
{
    if (m_running)
        return;
    m_startCount = GetPerformanceCounter();
    m_running = true;
}

void Stopwatch::Stop()
{
    if (!m_running)
        return;
    m_stopCount = GetPerformanceCounter();
    m_running = false;
    m_accumulated += m_stopCount - m_startCount;
}

void Stopwatch::Reset()
{
    m_running = false;
    m_startCount = 0;
    m_stopCount = 0;
    m_accumulated = 0;
}

void Stopwatch::Restart()
{
    Reset();
    m_startCount = GetPerformanceCounter();
    m_running = true;
}

std::int64_t Stopwatch::GetTicks() const
{
    std::int64_t ticks = m_accumulated;
    if (m_running)
        ticks += GetPerformanceCounter() - m_startCount;
    return ticks;
}

double Stopwatch::GetSeconds() const
{
    return static_cast<double>(GetTicks()) / m_frequency;
}

double Stopwatch::GetMilliseconds() const
{
    return static_cast<double>(GetTicks()) / m_frequency * 1000.0;
}

} // namespace Orvane::Core
