#include "app/PlaybackClock.h"

#include <algorithm>
#include <iterator>

namespace Orvane::FXApplication {

namespace {

constexpr double kInitialDelta = 1.0 / 60.0;
// A gap longer than this is a stall: the clock jumps instead of smoothing it away.
constexpr double kStallSeconds = 1.0;
// Further off real time than this, the smoothed time jumps back to it.
constexpr double kMaxError = 0.5;

} // namespace

PlaybackClock::PlaybackClock() : m_timer(false)
{
    std::fill(std::begin(m_history), std::end(m_history), kInitialDelta);
}

PlaybackClock::~PlaybackClock() = default;

void PlaybackClock::Start(bool reset)
{
    m_timer.Start();
    if (reset) {
        m_smoothedTime = 0.0;
        m_step = 0.0;
        m_realTime = 0.0;
        m_lastRealTime = 0.0;
    }
}

double PlaybackClock::AverageDelta(double delta) const
{
    if (m_tickCount < kHistorySize)
        return delta;
    double sum = 0.0;
    for (double each : m_history)
        sum += each;
    return sum / kHistorySize;
}

void PlaybackClock::Tick()
{
    const double previousSmoothed = m_smoothedTime;
    m_timer.Tick();
    // A stopped timer keeps its last delta readable; it must not count again.
    if (m_timer.IsRunning())
        m_realTime += m_timer.GetDeltaTime();
    double delta = m_realTime - m_lastRealTime;

    if (!m_timer.IsRunning()) {
        m_smoothedTime = m_realTime;
        m_lastRealTime = m_realTime;
        m_step = 0.0;
        return;
    }
    if (delta > kStallSeconds) {
        m_smoothedTime = m_realTime;
        m_lastRealTime = m_realTime;
        m_step = m_realTime - previousSmoothed;
        return;
    }

    delta = std::clamp(delta, 0.0, 1.0);
    m_history[m_tickCount % kHistorySize] = delta;
    const double average = AverageDelta(delta);
    ++m_tickCount;

    const double error = m_realTime - m_smoothedTime;
    double step = error;
    if (error >= -kMaxError && error <= kMaxError) {
        // How far ahead of real time a whole average step would put the smoothed time:
        // ahead, it slows to no less than half the average; behind, it speeds up to no
        // more than double.
        const double ahead = m_smoothedTime + average - m_realTime;
        if (ahead > 0.0)
            step = std::max(average / 2.0, average - ahead);
        else if (ahead < 0.0)
            step = std::min(2.0 * average, average - ahead);
        else
            step = average;
    }
    m_step = step;
    m_lastRealTime = m_realTime;
    m_smoothedTime += step;
}

} // namespace Orvane::FXApplication
