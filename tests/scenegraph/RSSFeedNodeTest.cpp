#include "scenegraph/RSSFeedNode.h"
#include "scenegraph/RSSTextSelectorNode.h"

#include <gtest/gtest.h>

namespace RSSFeedNodeTests {

namespace Scenegraph = Orvane::Scenegraph;

TEST(RSSFeedNode, ItemTextsAndTheSelectorsChoice)
{
    Scenegraph::RSSFeedNode feed;
    EXPECT_EQ(feed.GetTypeId(), 1579u);
    EXPECT_EQ(feed.GetItemCount(), 0u);
    EXPECT_EQ(feed.GetCurrentText(), "");
    EXPECT_EQ(feed.GetItemText(0, 0), "");

    feed.SetItems({{"first.png", "a description"}, {"second.png"}});
    EXPECT_EQ(feed.GetItemCount(), 2u);
    EXPECT_EQ(feed.GetCurrentText(), "first.png");
    EXPECT_EQ(feed.GetItemText(0, 1), "a description");
    EXPECT_EQ(feed.GetItemText(1, 1), ""); // no such field
    EXPECT_EQ(feed.GetItemText(2, 0), ""); // no such item
    feed.SetCurrentItem(1);
    EXPECT_EQ(feed.GetCurrentText(), "second.png");

    Scenegraph::RSSTextSelectorNode selector;
    EXPECT_EQ(selector.GetTypeId(), 1601u);
    EXPECT_EQ(selector.GetText(), ""); // no feed
    EXPECT_TRUE(selector.m_feedInput.AcceptsType(feed.GetTypeId()));
    selector.m_feedInput.Connect(&feed);
    EXPECT_EQ(selector.GetText(), "first.png");
    selector.m_itemIndex = 1;
    EXPECT_EQ(selector.GetText(), "second.png");
    for (const int32_t outOfRange : {2, -1}) {
        selector.m_itemIndex = outOfRange;
        EXPECT_EQ(selector.GetText(), "");
    }
    EXPECT_EQ(selector.FindInput("RSS Feed"), &selector.m_feedInput);
}

} // namespace RSSFeedNodeTests
