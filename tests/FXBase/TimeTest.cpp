// Time ranges: segment setters, adding, sorting, the empty range, conversions and
// duplicates.
#include "LogCapture.h"

#include "FXBase/Application/Time.h"

#include <gtest/gtest.h>

#include <limits>

namespace Orvane::FXBase {
namespace {

TEST(TimeRange, SettersKeepSegmentsAtLeastTwoTicksLong)
{
    struct Case {
        bool setEnd;
        int32_t value;
        int32_t start, end;
    };
    const Case cases[] = {
        {true, 1, 0, 500}, {true, 2, 0, 2}, {false, 499, 0, 500}, {false, 498, 498, 500},
        {true, std::numeric_limits<int32_t>::min(), 0, 500},
    };
    for (const Case& c : cases) {
        TimeSegment segment;
        if (c.setEnd)
            segment.SetEnd(c.value);
        else
            segment.SetStart(c.value);
        EXPECT_EQ(segment.GetStart(), c.start) << c.value;
        EXPECT_EQ(segment.GetEnd(), c.end) << c.value;
    }
}

TEST(TimeRange, AddingRenumbersUidsNamesAndSorts)
{
    Time time;
    auto* first = new TimeSegment(300, 400);
    first->SetUid(4);
    auto* second = new TimeSegment(100, 200);
    second->SetUid(4); // collides: becomes the largest + 1
    auto* third = new TimeSegment(200, 300);
    third->SetUid(9); // fresh: kept
    ASSERT_TRUE(time.AddSegment(first));
    ASSERT_TRUE(time.AddSegment(second));
    ASSERT_TRUE(time.AddSegment(third));
    EXPECT_EQ(second->GetUid(), 5);
    EXPECT_EQ(third->GetUid(), 9);
    EXPECT_EQ(third->GetName(), "S3");
    EXPECT_EQ(third->GetOwner(), &time);
    EXPECT_EQ(time.GetSegment(0), second);
    EXPECT_EQ(time.GetSegment(1), third);
    EXPECT_EQ(time.GetSegment(2), first);
    EXPECT_EQ(time.GetStartTime(), 100);
    EXPECT_EQ(time.GetEndTime(), 400);
    EXPECT_EQ(time.GetDuration(), 300);

    Orvane::Test::LogCapture cap;
    EXPECT_FALSE(time.AddSegment(nullptr));
    EXPECT_TRUE(cap.Contains("invalid segment"));
}

TEST(TimeRange, EmptyTimeUsesTheSentinels)
{
    Time time;
    EXPECT_EQ(time.GetStartTime(), 2147483647);
    EXPECT_EQ(time.GetEndTime(), -2147483647 - 1);
    EXPECT_FALSE(time.ContainsTime(0));
    bool inside = true;
    EXPECT_EQ(time.GlobalToLocal(42, &inside), 42);
    EXPECT_FALSE(inside);
    EXPECT_EQ(time.LocalToGlobalTime(42), 42);
    EXPECT_EQ(time.GlobalToLocalTime(42.5), 42.5);
}

// The range is kept, not computed per call: it must follow every change of the segments,
// including a segment moved through its own setters.
TEST(TimeRange, RangeFollowsSegmentChanges)
{
    Time time;
    auto* early = new TimeSegment(100, 200);
    auto* late = new TimeSegment(300, 400);
    time.AddSegment(early);
    time.AddSegment(late);
    EXPECT_EQ(time.GetStartTime(), 100);
    EXPECT_EQ(time.GetEndTime(), 400);

    early->SetStart(50);
    late->SetEnd(450);
    EXPECT_EQ(time.GetStartTime(), 50);
    EXPECT_EQ(time.GetEndTime(), 450);
    early->SetEnd(51); // refused: one tick long
    late->SetStart(449); // refused: one tick long
    late->SetStart(448); // allowed: two ticks long
    EXPECT_EQ(time.GetEndTime(), 450);
    EXPECT_EQ(time.GetDuration(), 400);
    EXPECT_EQ(time.GetSegment(1)->GetStart(), 448);
    late->SetEnd(120); // refused
    EXPECT_EQ(time.GetEndTime(), 450);
    early->SetEnd(600);
    EXPECT_EQ(time.GetEndTime(), 600);

    EXPECT_TRUE(time.RemoveSegment(early));
    EXPECT_EQ(time.GetStartTime(), 448);
    EXPECT_EQ(time.GetEndTime(), 450);
    time.Clear();
    EXPECT_EQ(time.GetStartTime(), Time::kNoStart);
    EXPECT_EQ(time.GetEndTime(), Time::kNoEnd);
}

TEST(TimeRange, GapsAndTheIncludedEndOfGlobalToLocal)
{
    Time time;
    time.AddSegment(new TimeSegment(200, 300));
    time.AddSegment(new TimeSegment(0, 100));
    EXPECT_FALSE(time.ContainsTime(150));
    EXPECT_FALSE(time.ContainsTime(100));
    EXPECT_TRUE(time.ContainsTime(99.5));
    bool inside = false;
    EXPECT_EQ(time.GlobalToLocal(100, &inside), 100);
    EXPECT_TRUE(inside);
    time.GlobalToLocal(150, &inside);
    EXPECT_FALSE(inside);
    time.LocalToGlobalTime(100, &inside);
    EXPECT_FALSE(inside);
    EXPECT_EQ(time.LocalToGlobalTime(250, &inside), 250);
    EXPECT_TRUE(inside);
}

TEST(TimeRange, DuplicatesShrinkToTheEarliest)
{
    Time time;
    auto* kept = new TimeSegment(0, 100);
    time.AddSegment(kept);
    time.AddSegment(new TimeSegment(0, 100));
    time.AddSegment(new TimeSegment(0, 100));
    time.AddSegment(new TimeSegment(0, 200));
    time.RemoveDuplicateSegments();
    ASSERT_EQ(time.GetNumSegments(), 2u);
    EXPECT_EQ(time.GetSegment(0), kept);
    EXPECT_EQ(time.GetSegment(1)->GetEnd(), 200);

    TimeSegment foreign;
    EXPECT_FALSE(time.RemoveSegment(&foreign));
    EXPECT_TRUE(time.RemoveSegment(kept));
    EXPECT_EQ(time.GetNumSegments(), 1u);
}

} // namespace
} // namespace Orvane::FXBase
