#include "Core/Math/PressureFloor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

using namespace Orvane;
using Core::PressureFloor;

namespace {

constexpr int s_cells = 128 * 128;

struct Snapshot {
    std::vector<float> values, deltas, peaks;
    std::vector<Core::Vector2> flow;
    int32_t width, height;

    explicit Snapshot(const PressureFloor& f)
        : values(f.GetValues(), f.GetValues() + s_cells),
          deltas(f.GetDeltas(), f.GetDeltas() + s_cells),
          peaks(f.GetPeaks(), f.GetPeaks() + s_cells),
          flow(f.GetFlow(), f.GetFlow() + s_cells),
          width(f.GetWidth()),
          height(f.GetHeight())
    {
    }

    bool operator==(const Snapshot& o) const
    {
        return values == o.values && deltas == o.deltas && peaks == o.peaks && flow == o.flow &&
               width == o.width && height == o.height;
    }
};

// A recording of frames 4 x 4 whose cells all hold frame index + 1.
struct Recording {
    std::vector<float> frames;
    std::vector<double> times;

    explicit Recording(std::vector<double> t) : times(std::move(t))
    {
        for (size_t f = 0; f < times.size(); ++f)
            frames.insert(frames.end(), 16, static_cast<float>(f + 1));
    }
};

} // namespace

TEST(PressureFloorTest, InstancePointerFollowsTheGrid)
{
    EXPECT_EQ(PressureFloor::GetInstance(), nullptr);
    auto floor = std::make_unique<PressureFloor>();
    EXPECT_EQ(PressureFloor::GetInstance(), floor.get());
    EXPECT_EQ(floor->GetWidth(), 128);
    EXPECT_EQ(floor->GetHeight(), 128);
    for (int i = 0; i < s_cells; ++i) {
        ASSERT_EQ(floor->GetValues()[i], 0.0f);
        ASSERT_EQ(floor->GetFlow()[i], Core::Vector2());
    }
    floor.reset();
    EXPECT_EQ(PressureFloor::GetInstance(), nullptr);
}

TEST(PressureFloorTest, SizesAbove128AreRefused)
{
    auto floor = std::make_unique<PressureFloor>();
    std::vector<float> values(129 * 129, 0.5f);
    values[3] = 1.0f;
    floor->Update(values.data(), 16, 8);
    const Snapshot before(*floor);

    floor->Update(values.data(), 129, 4);
    floor->Update(values.data(), 4, 129);
    floor->SetSize(129, 10);
    floor->SetSize(-1, 10);
    // A refused recording is not kept: playing back afterwards must not read its
    // (too small) frames.
    std::vector<float> tooSmall(4, 9.0f);
    const double times[] = {0.0};
    floor->SetRecording(tooSmall.data(), times, 1, 200, 200);
    EXPECT_TRUE(Snapshot(*floor) == before);

    floor->SetSize(100, 50);
    EXPECT_EQ(floor->GetWidth(), 100);
    EXPECT_EQ(floor->GetHeight(), 50);
    floor->SetRecording(nullptr, nullptr, 0, 10, 10);
    EXPECT_EQ(floor->GetWidth(), 96);
    EXPECT_EQ(floor->GetHeight(), 96);
}

TEST(PressureFloorTest, RecordingShowsTheFrameOfTheTime)
{
    auto floor = std::make_unique<PressureFloor>();
    Recording three({0.0, 1.0 / 60.0, 2.0 / 60.0});
    floor->SetRecording(three.frames.data(), three.times.data(), 3, 4, 4);
    EXPECT_EQ(floor->GetWidth(), 4);
    const struct {
        double time;
        float frameValue;
    } cases[] = {
        {0.03, 2.0f},  // frame 1
        {0.045, 1.0f}, // 0.045 - 2/60 = 0.0117: frame 0
        {-1.0, 1.0f},  // clamped to 0
        {0.034, 1.0f}, // just past the end: wraps
        {2.0 / 60.0, 3.0f},
        {1e12, 0.0f},  // very long times wrap too (value not checked)
    };
    for (const auto& c : cases) {
        floor->UpdateFromRecording(c.time, 0.0f);
        if (c.frameValue == 0.0f)
            continue;
        for (int i = 0; i < 16; ++i)
            ASSERT_EQ(floor->GetValues()[i], c.frameValue) << c.time;
    }

    for (double last : {0.0, 0.5}) {
        Recording one({last});
        floor->SetRecording(one.frames.data(), one.times.data(), 1, 4, 4);
        for (double t : {0.0, 0.2, 0.5, 3.7, -2.0, 1e9}) {
            floor->UpdateFromRecording(t, 0.0f);
            EXPECT_EQ(floor->GetValues()[5], 1.0f) << last << " " << t;
        }
    }
}

TEST(PressureFloorTest, CellUpdatesAndPeaks)
{
    auto floor = std::make_unique<PressureFloor>();
    std::vector<float> values(16, 0.0f);
    values[0] = 1.0f;
    values[1] = 0.00005f;
    floor->Update(values.data(), 4, 4);
    EXPECT_EQ(floor->GetDeltas()[0], 1.0f);
    values[0] = 0.25f;
    values[1] = 0.0f;
    floor->Update(values.data(), 4, 4);
    EXPECT_EQ(floor->GetValues()[0], 0.25f);
    EXPECT_EQ(floor->GetDeltas()[0], -0.75f);
    EXPECT_EQ(floor->GetPeaks()[0], 0.98f);
    EXPECT_EQ(floor->GetPeaks()[1], 0.00005f); // live input: no decay at or below 0.0001

    // Recorded input decays the peak always.
    std::vector<float> zeros(16, 0.0f);
    const double times[] = {0.0};
    floor->SetRecording(zeros.data(), times, 1, 4, 4);
    floor->UpdateFromRecording(0.0, 0.0f);
    EXPECT_EQ(floor->GetPeaks()[0], 0.98f * 0.98f);
    EXPECT_EQ(floor->GetPeaks()[1], 0.00005f * 0.98f);
}

TEST(PressureFloorTest, FlowFollowsTheChanges)
{
    auto floor = std::make_unique<PressureFloor>();
    // A uniform change gives no flow.
    std::vector<float> values(32 * 32, 0.3f);
    floor->Update(values.data(), 32, 32);
    std::fill(values.begin(), values.end(), 0.7f);
    floor->Update(values.data(), 32, 32);
    for (int i = 0; i < 32 * 32; ++i)
        ASSERT_EQ(floor->GetFlow()[i], Core::Vector2()) << i;

    // One pressed cell: the flow around it is mirror-symmetric.
    values[16 * 32 + 16] = 1.7f;
    floor->Update(values.data(), 32, 32);
    const Core::Vector2* flow = floor->GetFlow();
    const Core::Vector2 left = flow[16 * 32 + 15], right = flow[16 * 32 + 17];
    const Core::Vector2 above = flow[15 * 32 + 16], below = flow[17 * 32 + 16];
    EXPECT_NE(right.x, 0.0f);
    EXPECT_FLOAT_EQ(left.x, -right.x);
    EXPECT_FLOAT_EQ(above.y, -below.y);
    EXPECT_FLOAT_EQ(above.y, -right.x); // the same flow turned by a quarter
    EXPECT_NEAR(right.y, 0.0f, 1e-6f);
    EXPECT_NEAR(flow[16 * 32 + 16].x, 0.0f, 1e-6f);
    EXPECT_EQ(flow[16 * 32 + 25], Core::Vector2()); // beyond reach of the change and the wave

    // Left alone the wave spreads and dies down without growing.
    float first = 0.0f, last = 0.0f;
    for (int frame = 0; frame < 2000; ++frame) {
        floor->Update(values.data(), 32, 32);
        float energy = 0.0f;
        for (int i = 0; i < 32 * 32; ++i)
            energy += flow[i].x * flow[i].x + flow[i].y * flow[i].y;
        flow = floor->GetFlow();
        if (frame == 0)
            first = energy;
        last = energy;
        ASSERT_TRUE(std::isfinite(energy));
    }
    EXPECT_LT(last, first);
}

TEST(PressureFloorTest, TestPatternWithoutRecording)
{
    auto floor = std::make_unique<PressureFloor>();
    floor->SetSize(50, 40);
    const float position = PressureFloor::GetTestPatternPosition();
    const double counter = PressureFloor::GetTestPatternCounter();
    floor->UpdateFromRecording(0.0, 0.5f);
    const int column = static_cast<int>(50.0f * position);
    for (int r = 0; r < 40; ++r) {
        for (int c = 0; c < 50; ++c)
            ASSERT_EQ(floor->GetValues()[r * 50 + c], (r % 11 == 0 && c == column) ? 1.0f : 0.0f) << r << " " << c;
    }
    float expected = position + 0.5f * 0.12f;
    if (expected > 0.97f)
        expected = 0.03f;
    EXPECT_EQ(PressureFloor::GetTestPatternPosition(), expected);
    EXPECT_EQ(PressureFloor::GetTestPatternCounter(), counter + 0.005);
    // The position restarts at 0.03 once past 0.97.
    for (int i = 0; i < 20; ++i)
        floor->UpdateFromRecording(0.0, 1.0f);
    EXPECT_GE(PressureFloor::GetTestPatternPosition(), 0.03f);
    EXPECT_LE(PressureFloor::GetTestPatternPosition(), 0.97f);
}
