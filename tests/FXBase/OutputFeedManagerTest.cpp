// The output feed manager's property view: the groups it builds from its lists, the
// answers it gives editors, and the "Remove" buttons.
#include "LogCapture.h"
#include "StreamFeeder.h"

#include "FXBase/Application/Document.h"
#include "FXBase/Application/OutputFeedManager.h"
#include "FXBase/Property/Property.h"
#include "FXBase/Property/PropertyGroup.h"
#include "FXBase/Property/PropertyInfoRequest.h"
#include "FXBase/Property/PropertyNumber.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Orvane::FXBase {
namespace {

Core::OutputDisplay* MakeDisplay(int32_t id, const std::string& name, int32_t width = 640)
{
    auto* display = new Core::OutputDisplay();
    display->m_id = id;
    display->m_name = name;
    display->m_right = width;
    return display;
}

Core::OutputFeed* MakeFeed(int32_t target)
{
    auto* feed = new Core::OutputFeed();
    feed->m_targetDisplay = target;
    return feed;
}

std::vector<std::string> SubGroupNames(const PropertyGroup* group)
{
    std::vector<std::string> names;
    for (uint32_t i = 0; i < group->GetNumGroups(); ++i)
        names.push_back(group->GetGroup(i)->GetName());
    return names;
}

std::vector<std::string> PropertyNames(const PropertyGroup* group)
{
    std::vector<std::string> names;
    for (uint32_t i = 0; i < group->GetNumProperties(); ++i)
        names.push_back(group->GetProperty(i)->GetName());
    return names;
}

using Names = std::vector<std::string>;

TEST(OutputFeedManager, PropertyViewFollowsTheLists)
{
    OutputFeedManager manager;
    manager.AddDisplay(MakeDisplay(1, "Left", 1920));
    manager.AddDisplay(MakeDisplay(2, "Right"));
    manager.AddFeedRegion(MakeFeed(1));

    ASSERT_EQ(manager.GetNumGroups(), 2u);
    const PropertyGroup* displays = manager.GetGroup(0);
    const PropertyGroup* regions = manager.GetGroup(1);
    EXPECT_EQ(displays->GetName(), "Displays");
    EXPECT_EQ(regions->GetName(), "Feed Regions");
    EXPECT_EQ(SubGroupNames(displays), (Names{"Display 0", "Display 1"}));
    EXPECT_EQ(SubGroupNames(regions), (Names{"Feed Region 0"}));
    EXPECT_EQ(PropertyNames(displays->GetGroup(0)), (Names{"Display Name", "Width", "Height", "Remove"}));
    EXPECT_EQ(PropertyNames(regions->GetGroup(0)),
              (Names{"Target Display", "Source Left", "Source Right", "Source Top", "Source Bottom", "Dest Left",
                     "Dest Right", "Dest Top", "Dest Bottom", "Remove"}));
    EXPECT_EQ(displays->GetGroup(0)->GetProperty(0)->GetValueString(), "Left");
    EXPECT_EQ(displays->GetGroup(0)->GetProperty(1)->GetValueString(), "1920");

    // The properties are bound to the records: an edit lands in the record.
    displays->GetGroup(1)->GetProperty(1)->SetValueString("800");
    manager.EvaluateProperties(0.0f);
    EXPECT_EQ(manager.GetDisplay(1)->m_right, 800);
    regions->GetGroup(0)->GetProperty(2)->SetValueString("320"); // Source Right
    manager.EvaluateProperties(0.0f);
    EXPECT_EQ(manager.GetFeedRegion(0)->m_sourceRect.right, 320.0f);
    EXPECT_EQ(manager.GetFeedRegion(0)->m_sourceRect.top, 0.0f);
}

TEST(OutputFeedManager, EditorAnswers)
{
    OutputFeedManager manager;
    manager.AddDisplay(MakeDisplay(1, "Left"));
    manager.AddDisplay(MakeDisplay(2, "Right"));
    manager.AddFeedRegion(MakeFeed(0));
    PropertyGroup* region = manager.GetGroup(1)->GetGroup(0);
    Property* target = region->GetProperty(0);
    Property* remove = region->GetProperty(region->GetNumProperties() - 1);
    Property* left = region->GetProperty(1);

    PropertyInfoRequest widget(kInfoWidget, target);
    EXPECT_TRUE(manager.GetPropertyInfo(widget));
    EXPECT_EQ(widget.m_widget, kWidgetDropDown);
    PropertyInfoRequest button(kInfoWidget, remove);
    EXPECT_TRUE(manager.GetPropertyInfo(button));
    EXPECT_EQ(button.m_widget, kWidgetPushButton);
    PropertyInfoRequest number(kInfoWidget, left);
    EXPECT_TRUE(manager.GetPropertyInfo(number));
    EXPECT_EQ(number.m_widget, kWidgetNumber);

    PropertyInfoRequest options(kInfoOptions, target);
    EXPECT_TRUE(manager.GetPropertyInfo(options));
    ASSERT_EQ(options.m_options.GetCount(), 3u);
    EXPECT_EQ(options.m_options.Get(0).m_value, 0);
    EXPECT_EQ(options.m_options.Get(0).m_label, "Left");
    EXPECT_EQ(options.m_options.Get(1).m_label, "Right");
    EXPECT_EQ(options.m_options.Get(2).m_value, -1);
    EXPECT_EQ(options.m_options.Get(2).m_label, "<None>");

    PropertyInfoRequest leftOptions(kInfoOptions, left);
    EXPECT_FALSE(manager.GetPropertyInfo(leftOptions));
}

TEST(OutputFeedManager, RemoveOnDisplayZeroOfThreeRenumbers)
{
    Document document;
    OutputFeedManager& manager = *document.GetOutputFeedManager();
    // Loaded from the project text; the stray SrcRect before the feed changes nothing.
    Testing::StreamFeeder reader;
    reader.m_feeds.SetManager(&manager);
    ASSERT_TRUE(reader.Parse("<OutputFeedManager>"
                             "<OutputDisplay id=\"10\" name=\"A\"/>"
                             "<OutputDisplay id=\"11\" name=\"B\"/>"
                             "<OutputDisplay id=\"12\" name=\"C\"/>"
                             "<SrcRect l=\"7\" t=\"7\" r=\"7\" b=\"7\"/>"
                             "<OutputFeed id=\"1\"><DestRect l=\"2\"/></OutputFeed>"
                             "</OutputFeedManager>"));
    ASSERT_EQ(manager.GetNumFeedRegions(), 1u);
    const Core::OutputFeed& feed = *manager.GetFeedRegion(0);
    EXPECT_EQ(feed.m_sourceRect.left, 0.0f);
    EXPECT_EQ(feed.m_sourceRect.right, 640.0f);
    EXPECT_EQ(feed.m_sourceRect.bottom, 480.0f);
    EXPECT_EQ(feed.m_destRect.left, 2.0f);

    PropertyGroup* oldDisplay0 = manager.GetGroup(0)->GetGroup(0);
    Property* remove = oldDisplay0->GetProperty(3);
    ASSERT_EQ(remove->GetName(), "Remove");
    remove->SetValueString("1");
    manager.OnPropertyChanged(remove);
    // The removed record is deleted by the manager (the sanitizer build sees a leak).
    ASSERT_EQ(manager.GetNumDisplays(), 2u);
    EXPECT_EQ(manager.GetDisplay(0)->m_id, 11);
    EXPECT_EQ(manager.GetDisplay(1)->m_id, 12);
    EXPECT_EQ(SubGroupNames(manager.GetGroup(0)), (Names{"Display 0", "Display 1"}));
    EXPECT_EQ(manager.GetGroup(0)->GetGroup(0)->GetProperty(0)->GetValueString(), "B");
    // The feed keeps its target position, which now names the display that was 2.
    EXPECT_EQ(manager.GetFeedRegion(0)->m_targetDisplay, 1);
    EXPECT_EQ(manager.GetDisplay(1)->m_name, "C");
    // The group an editor still shows stays valid until the next rebuild.
    EXPECT_EQ(oldDisplay0->GetName(), "Display 0");
    EXPECT_EQ(remove->GetName(), "Remove");

    // A feed region's Remove.
    Property* removeFeed = manager.GetGroup(1)->GetGroup(0)->GetProperty(9);
    manager.OnPropertyChanged(removeFeed);
    EXPECT_EQ(manager.GetNumFeedRegions(), 0u);
    EXPECT_EQ(manager.GetGroup(1)->GetNumGroups(), 0u);

    // Other properties, and a Remove outside the two lists, do nothing.
    manager.OnPropertyChanged(manager.GetGroup(0)->GetGroup(0)->GetProperty(1));
    manager.OnPropertyChanged(nullptr);
    auto* stray = new PropertyGroup("Displays");
    auto* strayChild = new PropertyGroup("Display 0");
    stray->AddGroup(strayChild);
    strayChild->Release();
    manager.OnPropertyChanged(strayChild->AddPropertyInt("Remove", "0", nullptr));
    EXPECT_EQ(manager.GetNumDisplays(), 2u);
    stray->Release();
}

TEST(OutputFeedManager, RemovedByCallerBelongsToTheCaller)
{
    OutputFeedManager manager;
    Core::OutputDisplay* display = MakeDisplay(1, "A");
    manager.AddDisplay(display);
    Core::OutputFeed* feed = MakeFeed(0);
    manager.AddFeedRegion(feed);
    manager.RemoveDisplay(display);
    manager.RemoveFeedRegion(feed);
    manager.RemoveFeedRegion(feed); // absent: nothing changes
    EXPECT_EQ(manager.GetNumDisplays(), 0u);
    EXPECT_EQ(manager.GetNumFeedRegions(), 0u);
    EXPECT_EQ(manager.GetGroup(0)->GetNumGroups(), 0u);
    EXPECT_EQ(manager.GetDisplay(0), nullptr);
    delete display;
    delete feed;
}

} // namespace
} // namespace Orvane::FXBase
