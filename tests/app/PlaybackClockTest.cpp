// The runner's playback clock on a counter of the test's own: the real time it sums, the
// smoothed step, stalls and large errors that jump, and the pull back towards real time.
#include "app/PlaybackClock.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace Orvane::FXApplication::PlaybackClockTests {
namespace {

std::int64_t g_now = 0;
std::int64_t FakeCounter()
{
    return g_now;
}
constexpr std::int64_t kMillisecond = 1000000;
// 1/64 second: every multiple is exact in a double, so steps compare exactly.
constexpr std::int64_t kSixtyFourth = 15625000;
constexpr double kSixtyFourthSeconds = 1.0 / 64.0;

class PlaybackClockTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_now = 1000 * kMillisecond;
        m_previous = Core::SetPerformanceCounterSource(&FakeCounter);
    }
    void TearDown() override { Core::SetPerformanceCounterSource(m_previous); }

    static void Advance(PlaybackClock& clock, std::int64_t ticks)
    {
        g_now += ticks;
        clock.Tick();
    }
    // Starts the clock afresh and ticks it 30 times at 1/64 second: smoothed time equal to
    // real time and a full history of 1/64.
    static void Steady(PlaybackClock& clock)
    {
        clock.Start(true);
        for (uint32_t i = 0; i < PlaybackClock::kHistorySize; ++i)
            Advance(clock, kSixtyFourth);
    }

    Core::PerformanceCounterSource m_previous = nullptr;
};

TEST_F(PlaybackClockTest, RealTimeSumsTheRunningTimersDeltas)
{
    PlaybackClock clock;
    EXPECT_FALSE(clock.IsRunning());
    for (uint32_t i = 0; i < PlaybackClock::kHistorySize; ++i)
        EXPECT_EQ(clock.GetHistory(i), 1.0 / 60.0);
    Advance(clock, 50 * kMillisecond); // not started: nothing accumulates, no step
    EXPECT_EQ(clock.GetRealTime(), 0.0);
    EXPECT_EQ(clock.GetStep(), 0.0);
    EXPECT_EQ(clock.GetTickCount(), 0u);

    clock.Start(true);
    Advance(clock, 10 * kMillisecond);
    Advance(clock, 20 * kMillisecond);
    EXPECT_NEAR(clock.GetRealTime(), 0.030, 1e-12);
    EXPECT_EQ(clock.GetLastRealTime(), clock.GetRealTime());

    // A stopped timer adds nothing; the smoothed time sits on real time without a step.
    clock.GetTimer().Stop();
    Advance(clock, 100 * kMillisecond);
    EXPECT_NEAR(clock.GetRealTime(), 0.030, 1e-12);
    EXPECT_EQ(clock.GetSmoothedTime(), clock.GetRealTime());
    EXPECT_EQ(clock.GetStep(), 0.0);

    // Start without reset keeps the sums; with reset they return to 0 and the restart
    // leaves no stale delta.
    clock.Start(false);
    EXPECT_NEAR(clock.GetRealTime(), 0.030, 1e-12);
    clock.Start(true);
    EXPECT_EQ(clock.GetRealTime(), 0.0);
    EXPECT_EQ(clock.GetSmoothedTime(), 0.0);
    EXPECT_EQ(clock.GetLastRealTime(), 0.0);
    Advance(clock, 16 * kMillisecond);
    EXPECT_NEAR(clock.GetRealTime(), 0.016, 1e-12);
}

TEST_F(PlaybackClockTest, WhileTheHistoryFillsEachStepIsItsOwnTick)
{
    PlaybackClock clock;
    clock.Start(true);
    // Irregular ticks: the average is the tick itself, so the smoothed time follows real
    // time exactly.
    for (int sixtyFourths : {1, 3, 2, 5}) {
        Advance(clock, sixtyFourths * kSixtyFourth);
        EXPECT_EQ(clock.GetStep(), sixtyFourths * kSixtyFourthSeconds);
        EXPECT_EQ(clock.GetSmoothedTime(), clock.GetRealTime());
    }
    EXPECT_EQ(clock.GetTickCount(), 4u);
    EXPECT_EQ(clock.GetHistory(1), 3 * kSixtyFourthSeconds);
}

TEST_F(PlaybackClockTest, SmallErrorsArePulledBackByAtMostHalfOrDoubleTheAverage)
{
    {
        // Ahead: a pass with no time gone. A whole average step (of 29 x 1/64 and the 0)
        // would put the clock ahead, so it moves by half the average.
        PlaybackClock clock;
        Steady(clock);
        const double before = clock.GetSmoothedTime();
        Advance(clock, 0);
        const double average = 29.0 * kSixtyFourthSeconds / 30.0;
        EXPECT_DOUBLE_EQ(clock.GetStep(), average / 2.0);
        EXPECT_DOUBLE_EQ(clock.GetSmoothedTime(), before + average / 2.0);
    }
    {
        // Behind: a slow pass of 4/64, within half a second. The clock catches up by no
        // more than double the average.
        PlaybackClock clock;
        Steady(clock);
        Advance(clock, 4 * kSixtyFourth);
        const double average = 33.0 * kSixtyFourthSeconds / 30.0;
        EXPECT_DOUBLE_EQ(clock.GetStep(), 2.0 * average);
        EXPECT_LT(clock.GetSmoothedTime(), clock.GetRealTime());
    }
    {
        // Slightly behind: the step closes the gap when that is less than double.
        PlaybackClock clock;
        Steady(clock);
        Advance(clock, 2 * kSixtyFourth);
        EXPECT_DOUBLE_EQ(clock.GetSmoothedTime(), clock.GetRealTime());
    }
}

TEST_F(PlaybackClockTest, LargeErrorsAndStallsJumpToRealTime)
{
    {
        // An error over half a second (a pass of 0.75 s): the step is the whole error.
        PlaybackClock clock;
        Steady(clock);
        const double before = clock.GetSmoothedTime();
        Advance(clock, 750 * kMillisecond);
        EXPECT_DOUBLE_EQ(clock.GetStep(), clock.GetRealTime() - before);
        EXPECT_DOUBLE_EQ(clock.GetSmoothedTime(), clock.GetRealTime());
        EXPECT_EQ(clock.GetTickCount(), 31u);
    }
    {
        // Within half a second the clock smooths: 0.25 s is not jumped.
        PlaybackClock clock;
        Steady(clock);
        Advance(clock, 250 * kMillisecond);
        EXPECT_LT(clock.GetSmoothedTime(), clock.GetRealTime());
    }
    {
        // A stall over one second: smoothed time is real time at once, the step is what it
        // gained, and the stall neither enters the history nor counts as a tick.
        PlaybackClock clock;
        Steady(clock);
        const double before = clock.GetSmoothedTime();
        Advance(clock, 1500 * kMillisecond);
        EXPECT_EQ(clock.GetSmoothedTime(), clock.GetRealTime());
        EXPECT_EQ(clock.GetLastRealTime(), clock.GetRealTime());
        EXPECT_DOUBLE_EQ(clock.GetStep(), clock.GetRealTime() - before);
        EXPECT_EQ(clock.GetTickCount(), 30u);
        for (uint32_t i = 0; i < PlaybackClock::kHistorySize; ++i)
            EXPECT_EQ(clock.GetHistory(i), kSixtyFourthSeconds);
    }
}

} // namespace
} // namespace Orvane::FXApplication::PlaybackClockTests
