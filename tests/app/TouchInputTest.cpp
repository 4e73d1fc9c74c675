// The touch table: slots found by point id, lifted points, ageing, the input buffer and
// the touch-input handles, with injected records and a test clock.
#include "app/TouchInput.h"

#include "Core/System/Timer.h"
#include "Core/System/Window.h"
#include "platform/window/GLContext.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace Orvane::FXApplication {
namespace {

std::int64_t g_now = 0;
std::int64_t FakeCounter()
{
    return g_now;
}
constexpr std::int64_t kMillisecond = 1000000;

// The output window's client area lies at (100, 50), 200 x 100.
constexpr int32_t kLeft = 100;
constexpr int32_t kTop = 50;

struct Point {
    uint32_t id;
    int32_t x; // client pixels
    int32_t y;
    bool up = false;
};

class TouchInputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_now = 1000 * kMillisecond;
        m_previous = Core::SetPerformanceCounterSource(&FakeCounter);
        ASSERT_TRUE(Platform::GLContext::Create(false));
        m_window = new Core::Window();
        ASSERT_TRUE(m_window->Create(200, 100, "touch", Core::Window::kStyleVisible, kLeft, kTop));
        m_touch = std::make_unique<TouchInput>();
    }
    void TearDown() override
    {
        m_touch.reset();
        if (m_window) {
            m_window->Close();
            m_window->Release();
        }
        Core::SetPerformanceCounterSource(m_previous);
    }

    // One message with the points, `ms` milliseconds after the last; `count` stands in for
    // the message's word parameter when given.
    bool Send(const std::vector<Point>& points, int64_t ms, uint64_t count = 0)
    {
        g_now += ms * kMillisecond;
        std::vector<Platform::TOUCHINPUT> inputs;
        for (const Point& p : points) {
            Platform::TOUCHINPUT input;
            input.x = (kLeft + p.x) * 100 + 37; // hundredths are cut off
            input.y = (kTop + p.y) * 100;
            input.dwID = p.id;
            input.dwFlags = p.up ? Platform::TOUCHEVENTF_UP : Platform::TOUCHEVENTF_MOVE;
            inputs.push_back(input);
        }
        m_lastHandle = Platform::CreateTouchInputHandle(inputs.data(), static_cast<uint32_t>(inputs.size()));
        return m_touch->HandleMessage(m_window->GetHandle(), count ? count : points.size(), m_lastHandle);
    }
    // Whether the last message's handle was closed (closing it now when it was not).
    bool LastHandleClosed() { return !Platform::CloseTouchInputHandle(m_lastHandle); }

    int32_t SlotOf(int32_t id) const
    {
        for (uint32_t i = 0; i < TouchInput::kNumSlots; ++i)
            if (m_touch->GetSlot(i).m_id == id)
                return static_cast<int32_t>(i);
        return -1;
    }

    Core::PerformanceCounterSource m_previous = nullptr;
    Core::Window* m_window = nullptr;
    std::unique_ptr<TouchInput> m_touch;
    Platform::HTOUCHINPUT m_lastHandle = 0;
};

TEST_F(TouchInputTest, StartsWithEverySlotUnassigned)
{
    for (const TouchInput::Slot& slot : m_touch->GetSlots()) {
        EXPECT_EQ(slot.m_id, -1);
        EXPECT_EQ(slot.m_x, -1);
        EXPECT_EQ(slot.m_y, -1);
        EXPECT_EQ(slot.m_reportAge, 0.0);
    }
}

TEST_F(TouchInputTest, PointsLandInClientPixelsAndFractions)
{
    ASSERT_TRUE(Send({{7, 50, 25}, {8, 200, 100}}, 10));
    const TouchInput::Slot& first = m_touch->GetSlot(SlotOf(7));
    EXPECT_EQ(first.m_x, 50);
    EXPECT_EQ(first.m_y, 25);
    EXPECT_FLOAT_EQ(first.m_nx, 0.25f);
    EXPECT_FLOAT_EQ(first.m_ny, 0.25f);
    // At the client's right (and bottom) edge the fraction is 1.
    const TouchInput::Slot& edge = m_touch->GetSlot(SlotOf(8));
    EXPECT_FLOAT_EQ(edge.m_nx, 1.0f);
    EXPECT_FLOAT_EQ(edge.m_ny, 1.0f);
}

TEST_F(TouchInputTest, ALiftedPointKeepsItsSlotForASecond)
{
    ASSERT_TRUE(Send({{5, 10, 10}}, 0));
    ASSERT_EQ(SlotOf(5), 0);
    ASSERT_TRUE(Send({{5, 10, 10, true}}, 500));
    const TouchInput::Slot& lifted = m_touch->GetSlot(0);
    EXPECT_EQ(lifted.m_id, 5);
    EXPECT_EQ(lifted.m_x, -1);
    EXPECT_EQ(lifted.m_y, -1);
    EXPECT_EQ(lifted.m_reportAge, 0.0);

    // Half a second later slot 0 is not stale yet: a new point takes an unused slot.
    ASSERT_TRUE(Send({{6, 20, 20}}, 500));
    EXPECT_EQ(SlotOf(6), 1);
    EXPECT_EQ(SlotOf(5), 0);
    // Over a second after the lift, the lifted slot goes to the next new point.
    ASSERT_TRUE(Send({{9, 30, 30}}, 600));
    EXPECT_EQ(SlotOf(9), 0);
    EXPECT_EQ(SlotOf(5), -1);
}

TEST_F(TouchInputTest, The257thPointTakesTheSlotSilentTheLongest)
{
    for (uint32_t id = 1; id <= TouchInput::kNumSlots; ++id)
        ASSERT_TRUE(Send({{id, 1, 1}}, 1));
    // Every point but id 3 reports again, so slot 2 is silent the longest.
    std::vector<Point> all;
    for (uint32_t id = 1; id <= TouchInput::kNumSlots; ++id)
        if (id != 3)
            all.push_back({id, 2, 2});
    ASSERT_TRUE(Send(all, 1));
    ASSERT_TRUE(Send({{1000, 3, 3}}, 1));
    EXPECT_EQ(SlotOf(1000), 2);
    EXPECT_EQ(SlotOf(3), -1);
    EXPECT_DOUBLE_EQ(m_touch->GetSlot(2).m_duration, 0.001);
}

TEST_F(TouchInputTest, DurationsAddTheDeltaWhileReported)
{
    ASSERT_TRUE(Send({{4, 1, 1}}, 100));
    ASSERT_TRUE(Send({{4, 2, 1}}, 250));
    ASSERT_TRUE(Send({{4, 3, 1}}, 250));
    const TouchInput::Slot& slot = m_touch->GetSlot(SlotOf(4));
    EXPECT_NEAR(slot.m_duration, 0.6, 1e-12);
    // Lifting adds nothing; other slots only age.
    ASSERT_TRUE(Send({{4, 3, 1, true}}, 400));
    EXPECT_NEAR(slot.m_duration, 0.6, 1e-12);
    EXPECT_NEAR(m_touch->GetSlot(1).m_reportAge, 1.0, 1e-12);
}

TEST_F(TouchInputTest, TheInputBufferOnlyGrows)
{
    EXPECT_EQ(m_touch->GetInputCapacity(), 0u);
    ASSERT_TRUE(Send({{1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {4, 4, 4}, {5, 5, 5}}, 1));
    EXPECT_EQ(m_touch->GetInputCapacity(), 5u);
    ASSERT_TRUE(Send({{1, 1, 1}, {2, 2, 2}, {3, 3, 3}}, 1));
    EXPECT_EQ(m_touch->GetInputCapacity(), 5u);
    EXPECT_EQ(m_touch->GetSlot(SlotOf(3)).m_x, 3);
}

TEST_F(TouchInputTest, MessagesThatAreNotTakenAndTheHandles)
{
    // A taken message closes its handle.
    EXPECT_TRUE(Send({{1, 5, 5}}, 1));
    EXPECT_TRUE(LastHandleClosed());
    // A count of 0 (only the low 16 bits count) is not taken; the handle stays for the
    // default handling.
    EXPECT_FALSE(Send({}, 1, 0x10000));
    EXPECT_FALSE(LastHandleClosed());
    // A point with id 0 is ignored.
    EXPECT_TRUE(Send({{0, 5, 5}}, 1));
    EXPECT_EQ(SlotOf(0), -1);
    EXPECT_EQ(m_touch->GetSlot(1).m_id, -1);
    // A message claiming more points than its handle holds cannot be read: not taken, and
    // its handle is closed all the same.
    const uint32_t open = Platform::GetOpenTouchInputHandleCount();
    EXPECT_FALSE(Send({{2, 5, 5}}, 1, 2));
    EXPECT_TRUE(LastHandleClosed());
    EXPECT_EQ(Platform::GetOpenTouchInputHandleCount(), open);
    EXPECT_EQ(SlotOf(2), -1);
}

} // namespace
} // namespace Orvane::FXApplication
