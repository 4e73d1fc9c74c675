// Events: type codes and delivery flags of every class, the delivery rules through scene,
// layer and node, and the recorded property changes of input events.
#include "FXBaseTestUtil.h"
#include "LogCapture.h"
#include "StepTestUtil.h"

#include "FXBase/Application/BaseInputEvent.h"
#include "FXBase/Application/LayerChangeEvent.h"
#include "FXBase/Application/MouseEvent.h"
#include "FXBase/Property/PropertyDivider.h"
#include "FXBase/Property/PropertyNumber.h"

#include <gtest/gtest.h>

#include <memory>

namespace Orvane::FXBase {
namespace {

using Testing::AddLayer;
using Testing::AddStepNode;
using Testing::AddStepSubNode;
using Testing::Ref;
using Strings = std::vector<std::string>;

TEST(Events, CodesAndFlagsOfEveryClass)
{
    struct Row {
        std::unique_ptr<Event> event;
        int32_t type;
        bool children, outside, hidden;
    };
    Row rows[] = {
        {std::make_unique<TimeEvent>(), 0, true, true, false},
        {std::make_unique<StateEvent>(), 1, true, true, false},
        {std::make_unique<OutOfRangeEvent>(), 2, false, false, true},
        {std::make_unique<StopEvent>(), 4, true, true, false},
        {std::make_unique<MouseEvent>(), 5, true, false, false},
        {std::make_unique<KeyboardEvent>(), 6, true, false, false},
        {std::make_unique<TimeLoopedEvent>(), 7, true, true, false},
        {std::make_unique<ResetStateEvent>(), 8, true, true, false},
        {std::make_unique<SelectionChangedEvent>(), 9, true, true, false},
        {std::make_unique<LayerChangeEvent>(), 10, true, true, true},
        {std::make_unique<LayerVisibleEvent>(), 15, true, true, true},
        {std::make_unique<WindowsTouchEvent>(), 16, true, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.type);
        EXPECT_EQ(row.event->GetType(), row.type);
        EXPECT_EQ(row.event->DeliverToChildNodes(), row.children);
        EXPECT_EQ(row.event->DeliverOutsideTimeRange(), row.outside);
        EXPECT_EQ(row.event->DeliverToHiddenLayers(), row.hidden);
        EXPECT_EQ(row.event->GetTime(), 0.0);
        EXPECT_FALSE(row.event->m_live);
    }
    EXPECT_EQ(WindowsTouchEvent::kShift | WindowsTouchEvent::kAlt, 0x50000u);
}

struct DispatchFixture : testing::Test {
    DispatchFixture() : scene(new Scene())
    {
        hidden = AddLayer(scene.get(), "hidden", {{0, 1000}});
        hidden->SetVisible(false);
        Node* in = AddStepNode(hidden, "in", &log, {{0, 100}});
        AddStepSubNode(in, "child", &log, {{0, 100}});
        AddStepNode(hidden, "out", &log, {{200, 300}});
        Node* disabled = AddStepNode(hidden, "disabled", &log, {{0, 100}});
        disabled->SetActive(false);
        other = AddLayer(scene.get(), "other", {{500, 600}});
        AddStepNode(other, "o", &log, {{0, 100}});
        solo = AddLayer(scene.get(), "solo", {{0, 1000}});
        AddStepNode(solo, "s", &log, {{0, 100}});
    }
    void Send(Event& event, double time)
    {
        event.SetTime(time);
        scene->SendEvent(&event);
        EXPECT_EQ(event.GetTime(), time); // the sender's time after dispatch
    }

    Strings log;
    Ref<Scene> scene;
    Layer* hidden;
    Layer* other;
    Layer* solo;
};

TEST_F(DispatchFixture, OutOfRangeReachesInRangeNodesOfHiddenLayersButNotTheirChildren)
{
    OutOfRangeEvent event;
    Send(event, 50);
    EXPECT_EQ(log, (Strings{"E2:in@50", "E2:s@50"}));
}

TEST_F(DispatchFixture, LayerChangeReachesEverything)
{
    solo->SetSolo(true);
    LayerChangeEvent event(hidden);
    Send(event, 50);
    EXPECT_EQ(log, (Strings{"E10:in@50", "E10:child@50", "E10:out@-150", "E10:disabled@50", "E10:o@-450",
                            "E10:s@50"}));
}

TEST_F(DispatchFixture, MouseSkipsNonSoloLayers)
{
    hidden->SetVisible(true);
    MouseEvent mouse;
    Send(mouse, 50);
    EXPECT_EQ(log, (Strings{"E5:in@50", "E5:child@50", "E5:s@50"}));
    log.clear();
    solo->SetSolo(true);
    Send(mouse, 50);
    EXPECT_EQ(log, Strings{"E5:s@50"});
    log.clear();
    TimeEvent time;
    Send(time, 50);
    EXPECT_EQ(log.size(), 6u);
}

TEST_F(DispatchFixture, TimeEventInAGapUsesTheFirstSegmentsStart)
{
    auto* gap = new Layer();
    gap->GetTime().AddSegment(new TimeSegment(100, 200));
    gap->GetTime().AddSegment(new TimeSegment(300, 400));
    scene->AddLayer(gap);
    AddStepNode(gap, "g", &log, {{0, 500}});
    hidden->SetVisible(true);
    KeyboardEvent key;
    Send(key, 250);
    EXPECT_TRUE(Testing::Filter(log, "E6:g").empty());
    TimeEvent time;
    Send(time, 250);
    EXPECT_EQ(Testing::Filter(log, "E0:g"), Strings{"E0:g@150"});
}

TEST(InputEvents, RecordsNumberPropertiesAndRefusesOtherKinds)
{
    Testing::CurrentDocument document;
    Ref<Testing::RecordingNode> node(new Testing::RecordingNode());
    float value = 0.0f;
    PropertyNumber* number = node->AddPropertyFloat("Main", "Amount", "0.5", &value);
    {
        MouseEvent event;
        event.AddPropertyChange(node.get(), number);
        ASSERT_EQ(event.GetPropertyChanges().size(), 1u);
        const Property* copy = event.GetPropertyChanges()[0].m_copy;
        EXPECT_NE(copy, number);
        EXPECT_EQ(copy->GetName(), "Amount");
        EXPECT_EQ(copy->GetValueString(), number->GetValueString());
        EXPECT_EQ(copy->GetParentGroup(), number->GetParentGroup());
    }
    Ref<PropertyDivider> divider(new PropertyDivider());
    KeyboardEvent key;
    Orvane::Test::LogCapture cap;
    key.AddPropertyChange(node.get(), divider.get());
    EXPECT_TRUE(key.GetPropertyChanges().empty());
    ASSERT_EQ(cap.Records().size(), 1u);
}

TEST(InputEvents, SelectionChangedTakesTheEffectsSegments)
{
    Testing::CurrentDocument document;
    Ref<Testing::RecordingNode> node(new Testing::RecordingNode());
    node->GetTime().AddSegment(new TimeSegment(0, 10));
    node->GetTime().AddSegment(new TimeSegment(20, 30));
    SelectionChangedEvent event;
    event.SetEffect(node.get());
    EXPECT_TRUE(event.IsSelectedEffect(node.get()));
    EXPECT_EQ(event.GetSelectedSegments().size(), 2u);
    EXPECT_TRUE(event.IsSegmentSelected(node->GetTime().GetSegment(1)));
}

} // namespace
} // namespace Orvane::FXBase
