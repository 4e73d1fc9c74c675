#include "app/FrameClock.h"

#include <gtest/gtest.h>

#include <cstdint>

using namespace Orvane;

namespace {

std::int64_t g_now = 0;
std::int64_t FakeCounter() { return g_now; }
constexpr std::int64_t kMillisecond = 1000000;

class FrameClockTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_now = 1000 * kMillisecond;
        m_previous = Core::SetPerformanceCounterSource(&FakeCounter);
    }
    void TearDown() override { Core::SetPerformanceCounterSource(m_previous); }

    Core::PerformanceCounterSource m_previous = nullptr;
};

} // namespace

TEST_F(FrameClockTest, TimeSinceStepFollowsTicksAndSteps)
{
    FrameClock clock;
    EXPECT_FALSE(clock.GetTimer().IsRunning());
    g_now += 50 * kMillisecond;
    clock.Tick(); // not started: nothing accumulates
    EXPECT_EQ(clock.GetAccumulatedTime(), 0.0);

    clock.Start();
    g_now += 10 * kMillisecond;
    clock.Tick();
    g_now += 20 * kMillisecond;
    clock.Tick();
    EXPECT_NEAR(clock.GetAccumulatedTime(), 0.030, 1e-12);
    EXPECT_NEAR(clock.GetTimeSinceStep(), 0.030, 1e-12);

    clock.Step();
    EXPECT_EQ(clock.GetTimeSinceStep(), 0.0);
    EXPECT_NEAR(clock.GetAccumulatedTimeAtStep(), 0.030, 1e-12);
    g_now += 5 * kMillisecond;
    clock.Tick();
    EXPECT_NEAR(clock.GetTimeSinceStep(), 0.005, 1e-12);

    // A stopped timer adds nothing.
    clock.GetTimer().Stop();
    g_now += 100 * kMillisecond;
    clock.Tick();
    EXPECT_NEAR(clock.GetAccumulatedTime(), 0.035, 1e-12);
}

TEST_F(FrameClockTest, StartResetsBothSums)
{
    FrameClock clock;
    clock.Start();
    g_now += 40 * kMillisecond;
    clock.Tick();
    clock.Step();
    g_now += 10 * kMillisecond;
    clock.Tick();

    clock.Start();
    EXPECT_EQ(clock.GetAccumulatedTime(), 0.0);
    EXPECT_EQ(clock.GetAccumulatedTimeAtStep(), 0.0);
    EXPECT_EQ(clock.GetTimeSinceStep(), 0.0);
    g_now += 16 * kMillisecond;
    clock.Tick();
    EXPECT_NEAR(clock.GetTimeSinceStep(), 0.016, 1e-12); // the restart left no stale delta
}
