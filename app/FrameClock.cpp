#include "app/FrameClock.h"

namespace Orvane {

FrameClock::FrameClock()
    : m_timer(false)
    , m_accumulatedTime(0.0)
    , m_accumulatedTimeAtStep(0.0)
{
}

FrameClock::~FrameClock() = default;

void FrameClock::Start()
{
    m_timer.Start();
    m_accumulatedTime = 0.0;
    m_accumulatedTimeAtStep = 0.0;
}

void FrameClock::Tick()
{
    m_timer.Tick();
    if (m_timer.IsRunning())
        m_accumulatedTime += m_timer.GetDeltaTime();
}

void FrameClock::Step()
{
    m_accumulatedTimeAtStep = m_accumulatedTime;
}

} // namespace Orvane
