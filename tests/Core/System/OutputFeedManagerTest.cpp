#include "Core/System/OutputFeedManager.h"

#include <gtest/gtest.h>

#include <vector>

namespace Orvane::Core {
namespace {

std::vector<OutputFeed*> Feeds(const OutputFeedManager& manager)
{
    std::vector<OutputFeed*> out;
    for (uint32_t i = 0; i < manager.GetFeedRegions().GetCount(); ++i)
        out.push_back(*manager.GetFeedRegions().At(i));
    return out;
}

TEST(OutputFeedManagerTest, RecordsStartWithTheirDefaults)
{
    OutputDisplay display;
    EXPECT_EQ(display.m_id, 0);
    EXPECT_EQ(display.m_name, "<Unnamed>");
    EXPECT_EQ(display.m_left, 0);
    EXPECT_EQ(display.m_top, 0);
    EXPECT_EQ(display.m_right, 640);
    EXPECT_EQ(display.m_bottom, 480);
    OutputFeed feed;
    EXPECT_EQ(feed.m_targetDisplay, 0);
    for (const OutputFeedRect& rect : {feed.m_sourceRect, feed.m_destRect}) {
        EXPECT_EQ(rect.left, 0.0f);
        EXPECT_EQ(rect.top, 0.0f);
        EXPECT_EQ(rect.right, 640.0f);
        EXPECT_EQ(rect.bottom, 480.0f);
    }
}

TEST(OutputFeedManagerTest, RemovalKeepsOrderAndReturnsOwnership)
{
    OutputFeedManager manager;
    OutputFeed* a = new OutputFeed();
    OutputFeed* b = new OutputFeed();
    OutputFeed* c = new OutputFeed();
    manager.AddFeedRegion(a);
    manager.AddFeedRegion(b);
    manager.AddFeedRegion(c);
    manager.AddFeedRegion(b);
    EXPECT_EQ(manager.GetFeedRegions().GetCapacity(), 16u);

    // The last occurrence goes; the others keep their order.
    manager.RemoveFeedRegion(b);
    EXPECT_EQ(Feeds(manager), (std::vector<OutputFeed*>{a, b, c}));
    manager.RemoveFeedRegion(a);
    EXPECT_EQ(Feeds(manager), (std::vector<OutputFeed*>{b, c}));
    manager.RemoveFeedRegion(c); // the last entry
    EXPECT_EQ(Feeds(manager), (std::vector<OutputFeed*>{b}));
    OutputFeed absent;
    manager.RemoveFeedRegion(&absent);
    EXPECT_EQ(Feeds(manager), (std::vector<OutputFeed*>{b}));
    manager.RemoveFeedRegion(b);
    EXPECT_EQ(manager.GetFeedRegions().GetCount(), 0u);
    EXPECT_EQ(manager.GetFeedRegions().GetCapacity(), 16u);

    // Removed records belong to the caller again.
    delete a;
    delete b;
    delete c;
}

// The sanitizer build checks both halves: a listed record left undeleted is a leak, a removed
// record deleted by the manager is a double free below.
TEST(OutputFeedManagerTest, DestructionDeletesListedRecordsOnly)
{
    auto* removed = new OutputDisplay();
    auto* removedFeed = new OutputFeed();
    {
        OutputFeedManager manager;
        manager.AddDisplay(new OutputDisplay());
        manager.AddDisplay(removed);
        manager.AddDisplay(new OutputDisplay());
        manager.AddFeedRegion(removedFeed);
        manager.AddFeedRegion(new OutputFeed());
        manager.RemoveDisplay(removed);
        manager.RemoveFeedRegion(removedFeed);
        ASSERT_EQ(manager.GetDisplays().GetCount(), 2u);
        ASSERT_EQ(manager.GetFeedRegions().GetCount(), 1u);
    }
    removed->m_name = "still mine";
    EXPECT_EQ(removed->m_name, "still mine");
    delete removed;
    delete removedFeed;
}

} // namespace
} // namespace Orvane::Core
