#include "Core/Math/Keyframe.h"
#include "FXBase/Application/Document.h"
#include "FXBase/Application/Event.h"
#include "FXBase/Application/Layer.h"
#include "FXBase/Application/MouseEvent.h"
#include "FXBase/Application/ProcessContext.h"
#include "FXBase/Application/UpdateContext.h"
#include "FXBase/Property/PropertyNumber.h"

#include "FXBaseTestUtil.h"
#include "TestEffects.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

using namespace Orvane;
using namespace Orvane::FXBase;
using Testing::AddSegment;
using Testing::CurrentDocument;
using Testing::Ref;
using Testing::TraceEffect;

namespace {

UpdateContext At(double time, int32_t stamp = 0)
{
    UpdateContext context;
    context.m_time = time;
    context.m_globalTime = time;
    context.m_stamp = stamp;
    return context;
}

std::vector<std::pair<double, double>> BarsOf(const Scenegraph::BaseNode& node)
{
    std::vector<std::pair<double, double>> bars;
    for (uint32_t i = 0; i < node.GetTimeBars().GetCount(); ++i)
        bars.push_back({node.GetTimeBars().At(i).m_start, node.GetTimeBars().At(i).m_end});
    return bars;
}

} // namespace

// ---- update ---------------------------------------------------------------------------

TEST(NodePasses, UpdateHandsSegmentsToTheEngineNodeInSeconds)
{
    CurrentDocument document; // time base 100
    Ref<TraceEffect> single(new TraceEffect("single", nullptr, true));
    AddSegment(single.get(), 0, 500);
    single->SetColour(0x112233);
    single->Update(At(0.0, 42));
    EXPECT_EQ(single->m_engineNode.GetStartTime(), 0.0);
    EXPECT_EQ(single->m_engineNode.GetEndTime(), 5.0);
    EXPECT_TRUE(BarsOf(single->m_engineNode).empty());
    EXPECT_EQ(single->m_engineNode.m_colour, 0x112233u);
    EXPECT_EQ(single->GetUpdateStamp(), 42);

    Ref<TraceEffect> two(new TraceEffect("two", nullptr, true));
    AddSegment(two.get(), 200, 300);
    AddSegment(two.get(), 0, 100);
    two->Update(At(0.0));
    EXPECT_EQ(two->m_engineNode.GetStartTime(), 0.0);
    EXPECT_EQ(two->m_engineNode.GetEndTime(), 3.0);
    EXPECT_EQ(BarsOf(two->m_engineNode), (std::vector<std::pair<double, double>>{{0.0, 1.0}, {2.0, 3.0}}));

    // Bars are rebuilt, not appended, each frame.
    two->Update(At(1.0));
    EXPECT_EQ(BarsOf(two->m_engineNode).size(), 2u);

    document->SetTimeBase(50);
    single->Update(At(0.0));
    EXPECT_EQ(single->m_engineNode.GetEndTime(), 10.0);
}

TEST(NodePasses, WithoutCurrentDocumentTheTimeBaseIs100)
{
    ASSERT_EQ(Document::GetCurrent(), nullptr);
    Ref<TraceEffect> node(new TraceEffect("n", nullptr, true));
    AddSegment(node.get(), 0, 250);
    node->Update(At(0.0));
    EXPECT_EQ(node->m_engineNode.GetEndTime(), 2.5);
}

TEST(NodePasses, NodeWithoutSegmentsIsNeverActive)
{
    Ref<TraceEffect> node(new TraceEffect("n", nullptr, true));
    node->Update(At(0.0));
    EXPECT_GT(node->m_engineNode.GetStartTime(), node->m_engineNode.GetEndTime());
    for (double t : {-1.0, 0.0, 1.0, 1e6})
        EXPECT_FALSE(node->m_engineNode.IsActiveAtTime(t)) << t;
}

TEST(NodePasses, UpdateCopiesTheEnabledStateAndSkipsInvisibleSubtrees)
{
    Ref<TraceEffect> root(new TraceEffect("root", nullptr, true));
    Ref<TraceEffect> shown(new TraceEffect("shown", nullptr, true));
    Ref<TraceEffect> hidden(new TraceEffect("hidden", nullptr, true));
    Ref<TraceEffect> underHidden(new TraceEffect("underHidden", nullptr, true));
    root->AddSubNode(shown.get());
    root->AddSubNode(hidden.get());
    hidden->AddSubNode(underHidden.get());
    AddSegment(root.get(), 0, 500);

    root->SetActive(false);
    hidden->SetActive(false);
    shown->SetInRangeThisFrame(false);
    root->Update(At(10.0, 7));
    EXPECT_EQ(root->m_engineNode.m_flags & Core::BaseNode::kFlagActive, 0u);
    EXPECT_TRUE(shown->IsInRangeThisFrame());
    EXPECT_EQ(shown->GetUpdateStamp(), 7);
    EXPECT_FALSE(hidden->IsInRangeThisFrame());
    EXPECT_FALSE(underHidden->IsInRangeThisFrame());
    // The invisible sub-node is not updated: its engine node keeps its enabled bit.
    EXPECT_EQ(hidden->GetUpdateStamp(), -1);
    EXPECT_NE(hidden->m_engineNode.m_flags & Core::BaseNode::kFlagActive, 0u);

    root->SetActive(true);
    root->Update(At(10.0));
    EXPECT_NE(root->m_engineNode.m_flags & Core::BaseNode::kFlagActive, 0u);
}

TEST(NodePasses, SkipSubNodesUpdatesTheNodeOnly)
{
    Ref<TraceEffect> root(new TraceEffect("root"));
    Ref<TraceEffect> sub(new TraceEffect("sub"));
    root->AddSubNode(sub.get());
    sub->SetInRangeThisFrame(false);
    UpdateContext context = At(0.0, 3);
    context.m_skipSubNodes = 1;
    root->Update(context);
    EXPECT_EQ(root->GetUpdateStamp(), 3);
    EXPECT_EQ(sub->GetUpdateStamp(), -1);
    EXPECT_FALSE(sub->IsInRangeThisFrame());
}

TEST(NodePasses, UpdateEvaluatesPropertiesAtTheContextTime)
{
    Ref<TraceEffect> node(new TraceEffect("n"));
    float value = 0.0f;
    PropertyNumber* property = node->AddPropertyFloat("Attributes", "Value", "0", &value);
    const float zero = 0.0f;
    const float ten = 10.0f;
    property->SetValuesAtTime(0, &zero, true, Core::kInterpLinear, true);
    property->SetValuesAtTime(100, &ten, true, Core::kInterpLinear, true);
    node->Update(At(50.0));
    EXPECT_FLOAT_EQ(value, 5.0f);
}

// ---- process -------------------------------------------------------------------------------

TEST(NodePasses, ProcessAndPostProcessAlternatePerVisibleSubNode)
{
    std::vector<std::string> trace;
    Ref<TraceEffect> root(new TraceEffect("root", &trace));
    Ref<TraceEffect> a(new TraceEffect("a", &trace));
    Ref<TraceEffect> b(new TraceEffect("b", &trace));
    Ref<TraceEffect> c(new TraceEffect("c", &trace));
    root->AddSubNode(a.get());
    root->AddSubNode(b.get());
    root->AddSubNode(c.get());
    b->SetActive(false);
    ProcessContext context;
    root->Process(context);
    EXPECT_EQ(trace, (std::vector<std::string>{"P:root", "P:a", "Q:a", "P:c", "Q:c"}));
    EXPECT_TRUE(root->IsProcessedThisFrame());
    EXPECT_FALSE(b->IsProcessedThisFrame());
}

TEST(NodePasses, ResetLatchHoldsForOneFrameAfterProcessingStops)
{
    Ref<TraceEffect> node(new TraceEffect("n"));
    ProcessContext context;
    std::vector<bool> latched;
    // Processed in frames 0 and 1, not in 2, 3 and 4.
    for (int frame = 0; frame < 5; ++frame) {
        node->LatchResetFlag();
        if (frame < 2)
            node->Process(context);
        latched.push_back(node->IsResetLatched());
    }
    EXPECT_EQ(latched, (std::vector<bool>{false, false, true, false, false}));
}

// ---- events ---------------------------------------------------------------------------------

TEST(NodePasses, TimeEventsReachSubNodesAtLocalTimeAndMarkTracksForResampling)
{
    Ref<TraceEffect> root(new TraceEffect("root"));
    Ref<TraceEffect> inside(new TraceEffect("inside"));
    Ref<TraceEffect> gapped(new TraceEffect("gapped"));
    Ref<TraceEffect> deeper(new TraceEffect("deeper"));
    AddSegment(inside.get(), 100, 200);
    AddSegment(gapped.get(), 0, 100);
    AddSegment(gapped.get(), 200, 300);
    AddSegment(deeper.get(), 20, 80);
    root->AddSubNode(inside.get());
    root->AddSubNode(gapped.get());
    inside->AddSubNode(deeper.get());

    float value = 0.0f;
    PropertyNumber* property = root->AddPropertyFloat("Attributes", "Value", "1", &value);
    ASSERT_TRUE(property->CreateKeyframeTrack());
    property->SetStaticValuesFromCurrent();

    OutOfRangeEvent outOfRange;
    outOfRange.SetTime(150.0);
    root->OnEvent(&outOfRange);
    EXPECT_TRUE(property->GetKeyframe()->IsStatic());
    EXPECT_TRUE(inside->m_received.empty());

    // A mouse event obeys the ranges: 150 lies in "inside" but in the gap of "gapped".
    MouseEvent mouse;
    mouse.SetTime(150.0);
    root->OnEvent(&mouse);
    ASSERT_EQ(inside->m_received.size(), 1u);
    EXPECT_EQ(inside->m_received[0].m_time, 50.0);
    ASSERT_EQ(deeper->m_received.size(), 1u);
    EXPECT_EQ(deeper->m_received[0].m_time, 30.0); // shifted again at the next level
    EXPECT_TRUE(gapped->m_received.empty());
    EXPECT_EQ(mouse.GetTime(), 150.0);

    TimeEvent time;
    time.SetTime(150.0);
    root->OnEvent(&time);
    EXPECT_FALSE(property->GetKeyframe()->IsStatic());
    EXPECT_EQ(time.GetTime(), 150.0);
    // Time events are delivered outside ranges too, still at the local time.
    ASSERT_EQ(gapped->m_received.size(), 1u);
    EXPECT_EQ(gapped->m_received[0].m_time, 150.0);
    EXPECT_EQ(inside->m_received.back().m_time, 50.0);
}

TEST(NodePasses, InvisibleSubNodesGetOnlyEventsDeliveredOutsideTheirRange)
{
    Ref<TraceEffect> root(new TraceEffect("root"));
    Ref<TraceEffect> hidden(new TraceEffect("hidden"));
    AddSegment(hidden.get(), 100, 200);
    hidden->SetActive(false);
    root->AddSubNode(hidden.get());

    MouseEvent mouse;
    mouse.SetTime(150.0);
    root->OnEvent(&mouse);
    EXPECT_TRUE(hidden->m_received.empty());

    StopEvent stop;
    stop.SetTime(20.0); // before the sub-node's range
    root->OnEvent(&stop);
    ASSERT_EQ(hidden->m_received.size(), 1u);
    EXPECT_EQ(hidden->m_received[0].m_type, kEventStop);
    EXPECT_EQ(hidden->m_received[0].m_time, -80.0);
}

TEST(Event, DeliveryAnswersFollowTheEventType)
{
    const TimeEvent time;
    const StateEvent state;
    const OutOfRangeEvent outOfRange;
    const StopEvent stop;
    const ResetStateEvent reset;
    const MouseEvent mouse;
    EXPECT_TRUE(time.DeliverToSubNodes() && time.DeliverOutsideTimeRange());
    EXPECT_TRUE(state.DeliverOutsideTimeRange() && stop.DeliverOutsideTimeRange() && reset.DeliverOutsideTimeRange());
    EXPECT_FALSE(outOfRange.DeliverToSubNodes());
    EXPECT_FALSE(outOfRange.DeliverOutsideTimeRange());
    EXPECT_TRUE(outOfRange.DeliverToHiddenLayers());
    EXPECT_FALSE(time.DeliverToHiddenLayers());
    EXPECT_FALSE(mouse.DeliverOutsideTimeRange());
    EXPECT_TRUE(mouse.DeliverToSubNodes());
    EXPECT_EQ(reset.GetType(), kEventResetState);
    EXPECT_EQ(mouse.GetType(), kEventMouse);
}

// ---- layer ---------------------------------------------------------------------------------------

TEST(LayerPasses, UpdateAndProcessReachTheTopLevelNodesOfVisibleLayers)
{
    std::vector<std::string> trace;
    Ref<Layer> layer(new Layer());
    Ref<TraceEffect> a(new TraceEffect("a", &trace));
    Ref<TraceEffect> b(new TraceEffect("b", &trace));
    Ref<TraceEffect> c(new TraceEffect("c", &trace));
    AddSegment(a.get(), 10, 20);
    AddSegment(b.get(), 0, 10);
    AddSegment(b.get(), 30, 40);
    layer->AddNode(a.get());
    layer->AddNode(b.get());
    layer->AddNode(c.get());
    c->SetActive(false);

    // Both ends of the range count for the update; gaps count as in range.
    layer->Update(At(20.0, 1));
    EXPECT_TRUE(a->IsInRangeThisFrame());
    EXPECT_TRUE(b->IsInRangeThisFrame());
    EXPECT_FALSE(c->IsInRangeThisFrame()); // no segments
    EXPECT_EQ(c->GetUpdateStamp(), 1);     // updated although invisible
    layer->Update(At(41.0));
    EXPECT_FALSE(b->IsInRangeThisFrame());

    ProcessContext context;
    layer->Process(context);
    EXPECT_EQ(trace, (std::vector<std::string>{"P:a", "P:b", "Q:a", "Q:b"}));

    trace.clear();
    layer->SetVisible(false);
    layer->Update(At(5.0, 9));
    layer->Process(context);
    EXPECT_TRUE(trace.empty());
    EXPECT_EQ(a->GetUpdateStamp(), 0);
}

TEST(LayerPasses, SendEventDeliversAtNodeLocalTime)
{
    Ref<Layer> layer(new Layer());
    Ref<TraceEffect> a(new TraceEffect("a"));
    Ref<TraceEffect> b(new TraceEffect("b"));
    AddSegment(a.get(), 10, 20);
    AddSegment(b.get(), 0, 10);
    AddSegment(b.get(), 20, 30);
    layer->AddNode(a.get());
    layer->AddNode(b.get());

    MouseEvent mouse;
    mouse.SetTime(15.0);
    layer->SendEvent(&mouse);
    ASSERT_EQ(a->m_received.size(), 1u);
    EXPECT_EQ(a->m_received[0].m_time, 5.0);
    EXPECT_TRUE(b->m_received.empty()); // in b's gap
    EXPECT_EQ(mouse.GetTime(), 15.0);

    // The end of a range is outside for events; b's second segment starts there.
    mouse.SetTime(20.0);
    layer->SendEvent(&mouse);
    EXPECT_EQ(a->m_received.size(), 1u);
    ASSERT_EQ(b->m_received.size(), 1u);
    EXPECT_EQ(b->m_received[0].m_time, 20.0);

    TimeEvent time;
    time.SetTime(15.0);
    layer->SendEvent(&time);
    EXPECT_EQ(b->m_received.size(), 2u);

    layer->SetVisible(false);
    layer->SendEvent(&time);
    EXPECT_EQ(a->m_received.size(), 2u);
    OutOfRangeEvent outOfRange;
    outOfRange.SetTime(15.0);
    layer->SendEvent(&outOfRange);
    EXPECT_EQ(a->m_received.size(), 3u);
    EXPECT_EQ(a->m_received.back().m_type, kEventOutOfRange);
}

// The layer's update fetches the nodes ahead of the one it updates, level by level (node,
// engine node, groups, sub-groups, properties, tracks, keys), and its light walks fetch a
// few fields eight nodes ahead, in layers of many nodes. With such a layer, keyed and unkeyed
// properties, a sub-group, a string property and nodes with and without engine node,
// every node must end the frame as its own update leaves it, and the process walks must
// still reach every node in order; the fetching itself, at any level, changes nothing.
TEST(LayerPasses, UpdateFetchingAheadLeavesEveryNodeAsItsOwnUpdate)
{
    class KeyedEffect : public TraceEffect {
    public:
        KeyedEffect(const std::string& name, std::vector<std::string>* trace, uint32_t seed)
            : TraceEffect(name, trace, seed % 2 == 0)
        {
            Property* keyed[] = {AddPropertyFloat("Transform", "Position", "0,0,0", &m_values[0]),
                                 AddPropertyFloat("Transform", "Detail", "Spin", "0", &m_values[3])};
            AddPropertyString("Transform", "Label", "text", &m_label);
            AddPropertyFloat("Other", "Level", "0.5", &m_values[4]);
            if (seed % 4 == 3)
                return; // nothing keyed
            for (Property* property : keyed) {
                if (!property || !property->CreateKeyframeTrack()) {
                    ADD_FAILURE() << "cannot key a property of " << name;
                    continue;
                }
                Core::Keyframe* track = property->GetKeyframe();
                for (int32_t k = 0; k < 5; ++k) {
                    Core::KeyframeKey* key = track->NewKey();
                    key->SetFrame(k * 10, 100.0);
                    for (uint32_t c = 0; c < 3; ++c)
                        key->m_values[c] = static_cast<float>((seed * 5 + k * 3 + c) % 13) * 0.5f;
                    key->m_interp = (seed + k) % 3 ? Core::kInterpLinear : Core::kInterpBezier2D;
                    track->AddKey(key, false);
                }
                track->SortKeys();
            }
        }
        float m_values[5] = {};
        std::string m_label;

    protected:
        ~KeyedEffect() override = default;
    };

    // Enough for the walks to fetch ahead.
    constexpr uint32_t kNodes = Node::kPrefetchMinimumNodes + 11;
    std::vector<std::string> trace;
    Ref<Layer> layer(new Layer());
    std::deque<Ref<KeyedEffect>> nodes;
    std::deque<Ref<KeyedEffect>> twins;
    for (uint32_t i = 0; i < kNodes; ++i) {
        nodes.emplace_back(new KeyedEffect("n" + std::to_string(i), &trace, i));
        twins.emplace_back(new KeyedEffect("t" + std::to_string(i), nullptr, i));
        AddSegment(nodes.back().get(), 0, 100);
        AddSegment(twins.back().get(), 0, 100);
        layer->AddNode(nodes.back().get());
    }
    for (double time : {0.0, 3.0, 17.5, 40.0, 12.0, 80.0}) {
        layer->Update(At(time));
        for (uint32_t i = 0; i < kNodes; ++i) {
            twins[i]->Update(At(time));
            for (uint32_t level = 0; level <= Node::kUpdatePrefetchLevels + 1; ++level)
                nodes[i]->PrefetchUpdate(level);
            EXPECT_EQ(std::memcmp(nodes[i]->m_values, twins[i]->m_values, sizeof(nodes[i]->m_values)), 0)
                << "node " << i << " at " << time;
            EXPECT_EQ(nodes[i]->m_label, "text");
            if (Scenegraph::BaseNode* engineNode = nodes[i]->GetEngineNode()) {
                EXPECT_EQ(engineNode->GetEndTime(), 1.0);
            }
        }
    }
    EXPECT_NE(nodes[1]->m_values[0], 0.0f); // keyed values arrived

    ProcessContext context;
    layer->Process(context);
    std::vector<std::string> expected;
    for (const char* pass : {"P:", "Q:"})
        for (uint32_t i = 0; i < kNodes; ++i)
            expected.push_back(pass + nodes[i]->GetName());
    EXPECT_EQ(trace, expected);
}
