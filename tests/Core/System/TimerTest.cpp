#include "Core/System/Timer.h"

#include <gtest/gtest.h>

#include <cstdint>

using namespace Orvane;

namespace {

// A counter the test moves by hand; one second is 1,000,000,000 ticks.
std::int64_t g_now = 0;
std::int64_t FakeCounter() { return g_now; }
constexpr std::int64_t kSecond = 1000000000;

class TimerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_now = 5 * kSecond;
        m_previous = Core::SetPerformanceCounterSource(&FakeCounter);
    }
    void TearDown() override { Core::SetPerformanceCounterSource(m_previous); }

    Core::PerformanceCounterSource m_previous = nullptr;
};

} // namespace

TEST(PerformanceCounterTest, MonotonicNanoseconds)
{
    EXPECT_TRUE(Core::HasPerformanceCounter());
    EXPECT_EQ(Core::GetPerformanceFrequency(), 1000000000);
    const std::int64_t a = Core::GetPerformanceCounter();
    const std::int64_t b = Core::GetPerformanceCounter();
    EXPECT_GT(a, 0);
    EXPECT_LE(a, b);
}

TEST_F(TimerTest, SourceIsReplaceableAndRestorable)
{
    EXPECT_EQ(Core::GetPerformanceCounter(), 5 * kSecond);
    // Setting null restores the clock and answers the fake that was in place.
    EXPECT_EQ(Core::SetPerformanceCounterSource(nullptr), &FakeCounter);
    EXPECT_EQ(Core::SetPerformanceCounterSource(&FakeCounter), nullptr);
    EXPECT_EQ(Core::GetPerformanceCounter(), 5 * kSecond);
}

TEST_F(TimerTest, StoppedTimerIgnoresTicks)
{
    Core::Timer timer;
    EXPECT_FALSE(timer.IsRunning());
    g_now += kSecond;
    timer.Tick();
    EXPECT_EQ(timer.GetTime(), 0.0);
    EXPECT_EQ(timer.GetDeltaTime(), 0.0);
    EXPECT_EQ(timer.GetFPS(), 0.0);
}

TEST_F(TimerTest, TimeAndDeltaChangeOnlyAtTicks)
{
    Core::Timer timer(true);
    EXPECT_TRUE(timer.IsRunning());
    g_now += kSecond / 4;
    timer.Tick();
    EXPECT_DOUBLE_EQ(timer.GetTime(), 0.25);
    EXPECT_EQ(timer.GetTime(), timer.GetDeltaTime());

    g_now += kSecond / 2;
    EXPECT_DOUBLE_EQ(timer.GetTime(), 0.25); // no tick yet
    timer.Tick();
    EXPECT_DOUBLE_EQ(timer.GetTime(), 0.75);
    EXPECT_DOUBLE_EQ(timer.GetDeltaTime(), 0.5);

    // A counter going backwards gives a delta of 0, not a negative one.
    g_now -= kSecond;
    timer.Tick();
    EXPECT_EQ(timer.GetDeltaTime(), 0.0);
}

TEST_F(TimerTest, FpsIsAveragedOverWindowsOf61Ticks)
{
    Core::Timer timer(true);
    double summed = 0.0;
    for (int i = 1; i <= 61; ++i) {
        const std::int64_t step = 10000000 + i * 100000; // 10.1 ms, 10.2 ms, ...
        g_now += step;
        summed += static_cast<double>(step) / kSecond;
        timer.Tick();
        if (i == 60) {
            EXPECT_EQ(timer.GetFPS(), 0.0);
        }
    }
    const double firstWindow = 61.0 / summed;
    EXPECT_NEAR(timer.GetFPS(), firstWindow, 1e-9);

    // The next window starts afresh: 60 ticks of 5 ms keep the old figure, the
    // 61st gives 200.
    for (int i = 1; i <= 61; ++i) {
        g_now += kSecond / 200;
        timer.Tick();
        if (i == 60) {
            EXPECT_NEAR(timer.GetFPS(), firstWindow, 1e-9);
        }
    }
    EXPECT_NEAR(timer.GetFPS(), 200.0, 1e-6);
}

TEST_F(TimerTest, ToggleStopsAndRestartsFromNow)
{
    Core::Timer timer(true);
    g_now += 3 * kSecond;
    timer.Tick();
    ASSERT_DOUBLE_EQ(timer.GetTime(), 3.0);

    timer.Toggle();
    EXPECT_FALSE(timer.IsRunning());
    EXPECT_DOUBLE_EQ(timer.GetTime(), 3.0); // stopping keeps the last values
    g_now += 10 * kSecond;
    timer.Tick();
    EXPECT_DOUBLE_EQ(timer.GetTime(), 3.0);

    timer.Toggle();
    EXPECT_TRUE(timer.IsRunning());
    EXPECT_EQ(timer.GetTime(), 0.0);
    g_now += kSecond;
    timer.Tick();
    EXPECT_DOUBLE_EQ(timer.GetTime(), 1.0); // the earlier 3 s are gone
    EXPECT_DOUBLE_EQ(timer.GetDeltaTime(), 1.0);
}

TEST_F(TimerTest, StopwatchIntervalsAddUp)
{
    Core::Stopwatch watch;
    EXPECT_FALSE(watch.IsRunning());
    EXPECT_EQ(watch.GetTicks(), 0);

    watch.Start();
    g_now += kSecond;
    watch.Start(); // keeps the first start
    g_now += kSecond;
    watch.Stop();
    watch.Stop(); // adds the interval once
    EXPECT_FALSE(watch.IsRunning());
    EXPECT_EQ(watch.GetTicks(), 2 * kSecond);

    g_now += 7 * kSecond; // not counted while stopped
    watch.Start();
    g_now += kSecond;
    EXPECT_TRUE(watch.IsRunning());
    EXPECT_DOUBLE_EQ(watch.GetSeconds(), 3.0); // read while running
    EXPECT_DOUBLE_EQ(watch.GetMilliseconds(), 3000.0);

    watch.Restart();
    EXPECT_TRUE(watch.IsRunning());
    EXPECT_EQ(watch.GetTicks(), 0);
    g_now += kSecond / 2;
    EXPECT_DOUBLE_EQ(watch.GetSeconds(), 0.5);

    watch.Reset();
    EXPECT_FALSE(watch.IsRunning());
    g_now += kSecond;
    EXPECT_EQ(watch.GetTicks(), 0);
}
