#include "FXBase/Application/DisplayGroup.h"
#include "FXBase/Application/Document.h"
#include "FXBase/Application/Layer.h"
#include "FXBase/Application/Node.h"
#include "FXBase/Application/Time.h"
#include "FXBase/Application/UpdateContext.h"
#include "FXBase/Property/PropertyGroup.h"
#include "FXBase/Property/PropertyDivider.h"
#include "FXBase/Property/PropertyInfoRequest.h"
#include "FXBase/Property/PropertyNumber.h"
#include "FXBase/Property/PropertyString.h"
#include "scenegraph/Scene.h"

#include "FXBaseTestUtil.h"
#include "LogCapture.h"
#include "TestEffects.h"

#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>
#include <vector>

using namespace Orvane;
using namespace Orvane::FXBase;
using Testing::AddSegment;
using Testing::Ref;
using Testing::TraceEffect;

namespace {

std::vector<std::string> NamesOf(const std::vector<Node*>& nodes)
{
    std::vector<std::string> names;
    for (Node* node : nodes)
        names.push_back(node->GetName());
    return names;
}

} // namespace

// ---- construction and identity ---------------------------------------------------------

TEST(Node, NewNodeHasTheDesignedDefaultsAndInitialiseSettlesTheKeyframeColour)
{
    Ref<TraceEffect> node(new TraceEffect("n"));
    Ref<Testing::RecordingNode> plain(new Testing::RecordingNode());
    EXPECT_EQ(plain->GetName(), "Unnamed");
    EXPECT_TRUE(plain->GetGuid().empty());
    EXPECT_EQ(plain->GetColour(), 0x808080u);
    EXPECT_EQ(plain->GetGraphRect(), (GraphRect{0, 0, 130, 22}));
    EXPECT_TRUE(plain->IsActive());
    EXPECT_TRUE(plain->IsInRangeThisFrame());
    EXPECT_EQ(plain->GetNodeKind(), Node::kNodeKindEffect);
    EXPECT_EQ(plain->GetUpdateStamp(), -1);
    EXPECT_EQ(plain->GetTime().GetNumSegments(), 0u);
    EXPECT_EQ(plain->GetKeyframeColour(), 0u);

    plain->SetColour(0x123456);
    EXPECT_TRUE(plain->Initialise());
    EXPECT_EQ(plain->GetKeyframeColour(), 0x123456u);

    // A keyframe colour that is already set stays.
    node->SetKeyframeColour(0xABCDEF);
    node->Initialise();
    EXPECT_EQ(node->GetKeyframeColour(), 0xABCDEFu);
    EXPECT_EQ(node->m_syncs, 1);
}

TEST(Node, GeneratedGuidsAreDistinctLowerCaseCanonicalTexts)
{
    Ref<TraceEffect> node(new TraceEffect("n"));
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        node->GenerateGuid();
        const std::string& guid = node->GetGuid();
        ASSERT_EQ(guid.size(), 36u) << guid;
        for (size_t c = 0; c < guid.size(); ++c) {
            if (c == 8 || c == 13 || c == 18 || c == 23)
                EXPECT_EQ(guid[c], '-') << guid;
            else
                EXPECT_TRUE(std::isxdigit(static_cast<unsigned char>(guid[c])) && !std::isupper(guid[c])) << guid;
        }
        seen.insert(guid);
    }
    EXPECT_EQ(seen.size(), 200u);
}

TEST(Node, DisplayShapeFollowsTheThumbnailState)
{
    Ref<TraceEffect> node(new TraceEffect("n"));
    const std::vector<std::pair<int32_t, int32_t>> cases = {{8, 3}, {13, 12}, {5, 9}, {0, 10}, {6, 10}, {7, 10}, {4, 4}};
    for (const auto& [shape, expanded] : cases) {
        SCOPED_TRACE(shape);
        node->SetShape(shape);
        node->SetThumbExpanded(false);
        EXPECT_EQ(node->GetDisplayShape(), shape);
        node->SetThumbExpanded(true);
        EXPECT_EQ(node->GetDisplayShape(), expanded);
    }
}

// ---- tree -------------------------------------------------------------------------------

TEST(Node, GraphBoundsCoverExpandedSubNodesWithTheirMargin)
{
    Ref<TraceEffect> node(new TraceEffect("n"));
    Ref<TraceEffect> sub(new TraceEffect("s"));
    sub->SetGraphRect(GraphRect{200, 100, 330, 122});
    node->AddSubNode(sub.get());

    GraphRect bounds;
    node->GetGraphBounds(bounds);
    EXPECT_EQ(bounds, (GraphRect{0, 0, 130, 22})); // collapsed

    node->SetExpanded(true);
    node->GetGraphBounds(bounds);
    EXPECT_EQ(bounds, (GraphRect{0, 0, 370, 182}));

    // An expanded sub-node's own contents count too.
    Ref<TraceEffect> deeper(new TraceEffect("d"));
    deeper->SetGraphRect(GraphRect{-50, 300, 0, 320});
    sub->AddSubNode(deeper.get());
    sub->SetExpanded(true);
    node->GetGraphBounds(bounds);
    EXPECT_EQ(bounds, (GraphRect{-50, 0, 370, 440}));
}

TEST(Node, FindRootNodeAnswersTheFirstNodeWithAnEngineSceneDepthFirst)
{
    Scenegraph::Scene engineScene;
    Ref<TraceEffect> top(new TraceEffect("top"));
    Ref<TraceEffect> a(new TraceEffect("a"));
    Ref<TraceEffect> a1(new TraceEffect("a1"));
    Ref<TraceEffect> b(new TraceEffect("b"));
    top->AddSubNode(a.get());
    a->AddSubNode(a1.get());
    top->AddSubNode(b.get());

    EXPECT_EQ(top->FindRootNode(), nullptr);
    b->m_engineScene = &engineScene;
    a1->m_engineScene = &engineScene;
    EXPECT_EQ(top->FindRootNode(), a1.get());
    top->m_engineScene = &engineScene;
    EXPECT_EQ(top->FindRootNode(), top.get());
}

TEST(Node, CollectActiveNodesSkipsInvisibleSubtreesAndSegmentGaps)
{
    Ref<TraceEffect> root(new TraceEffect("root"));
    Ref<TraceEffect> visible(new TraceEffect("visible"));
    Ref<TraceEffect> hidden(new TraceEffect("hidden"));
    Ref<TraceEffect> underHidden(new TraceEffect("underHidden"));
    Ref<TraceEffect> gapped(new TraceEffect("gapped"));
    Ref<TraceEffect> later(new TraceEffect("later"));
    Ref<TraceEffect> underLater(new TraceEffect("underLater"));
    Ref<TraceEffect> noSegments(new TraceEffect("noSegments"));
    AddSegment(visible.get(), 0, 500);
    AddSegment(hidden.get(), 0, 500);
    AddSegment(underHidden.get(), 0, 500);
    hidden->SetActive(false);
    AddSegment(gapped.get(), 0, 100);
    AddSegment(gapped.get(), 200, 300);
    AddSegment(later.get(), 100, 200);
    AddSegment(underLater.get(), 0, 60); // local to "later"
    for (TraceEffect* sub : {visible.get(), hidden.get(), gapped.get(), later.get(), noSegments.get()})
        root->AddSubNode(sub);
    hidden->AddSubNode(underHidden.get());
    later->AddSubNode(underLater.get());

    std::vector<Node*> list;
    root->CollectActiveNodesAt(150.0, list);
    EXPECT_EQ(NamesOf(list), (std::vector<std::string>{"root", "visible", "later", "underLater"}));

    list.clear();
    root->CollectActiveNodesAt(250.0, list);
    EXPECT_EQ(NamesOf(list), (std::vector<std::string>{"root", "visible", "gapped"}));

    list.clear();
    root->CollectNodes(list);
    EXPECT_EQ(NamesOf(list), (std::vector<std::string>{"root", "visible", "hidden", "underHidden", "gapped", "later",
                                                       "underLater", "noSegments"}));
}

TEST(Node, DestructionStopsEachSubNodeBeforeReleasingIt)
{
    std::vector<std::string> trace;
    TraceEffect* parent = new TraceEffect("parent", &trace);
    Ref<Layer> layer(new Layer());
    Ref<TraceEffect> kept(new TraceEffect("kept", &trace));
    TraceEffect* owned = new TraceEffect("owned", &trace);
    parent->AddSubNode(kept.get());
    parent->AddSubNode(owned);
    owned->Release(); // the parent holds the only reference now
    layer->AddNode(parent);
    parent->Release();
    EXPECT_EQ(kept->GetLayer(), layer.get());

    // Releasing the layer clears it: the parent hears a stop event (passed on to its
    // sub-nodes) and an out-of-range event, then it is released, which stops and releases
    // its sub-nodes.
    layer.p->Release();
    layer.p = nullptr;
    EXPECT_EQ(trace, (std::vector<std::string>{"E4:parent", "E4:kept", "E4:owned", "E2:parent", "E4:kept",
                                               "E4:owned"}));
    // The sub-node held elsewhere no longer points at its destroyed parent.
    EXPECT_EQ(kept->GetParent(), nullptr);
    EXPECT_EQ(kept->GetLayer(), nullptr);
}

TEST(Node, AddSubNodeRefusesNullCyclesDuplicatesAndNodesOfAnotherParent)
{
    Ref<TraceEffect> grandParent(new TraceEffect("g"));
    Ref<TraceEffect> parent(new TraceEffect("p"));
    Ref<TraceEffect> child(new TraceEffect("c"));
    Ref<TraceEffect> other(new TraceEffect("o"));
    Ref<TraceEffect> stranger(new TraceEffect("s"));
    ASSERT_TRUE(grandParent->AddSubNode(parent.get()));
    ASSERT_TRUE(parent->AddSubNode(child.get()));
    ASSERT_TRUE(other->AddSubNode(stranger.get()));

    struct Case {
        const char* label;
        Node* target;
        Node* node;
        const char* text;
    };
    const Case cases[] = {
        {"null", parent.get(), nullptr, "invalid node"},
        {"itself", child.get(), child.get(), "sub-node would contain itself"},
        {"ancestor", child.get(), grandParent.get(), "sub-node would contain itself"},
        {"duplicate", parent.get(), child.get(), "node is already a sub-node"},
        {"another parent", parent.get(), stranger.get(), "node is a sub-node of another node"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const uint32_t before = c.target->GetNumSubNodes();
        Orvane::Test::LogCapture cap;
        EXPECT_FALSE(c.target->AddSubNode(c.node));
        EXPECT_EQ(c.target->GetNumSubNodes(), before);
        ASSERT_EQ(cap.Records().size(), 1u);
        EXPECT_EQ(cap.Records()[0].level, 2);
        EXPECT_EQ(cap.Records()[0].text, c.text);
        EXPECT_EQ(cap.Records()[0].file, "Application\\Node");
    }
    {
        Orvane::Test::LogCapture cap;
        parent->AddSubNode(nullptr);
        EXPECT_EQ(cap.Records()[0].line, 194);
        EXPECT_EQ(cap.Records()[0].expression, "node != 0");
    }
    EXPECT_EQ(stranger->GetParent(), other.get());
    EXPECT_EQ(child->GetParent(), parent.get());
}

TEST(Node, AddSubNodeHandsTheLayerDownTheWholeSubtree)
{
    Ref<Layer> layer(new Layer());
    Ref<TraceEffect> top(new TraceEffect("top"));
    Ref<TraceEffect> sub(new TraceEffect("sub"));
    Ref<TraceEffect> leaf(new TraceEffect("leaf"));
    sub->AddSubNode(leaf.get());
    layer->AddNode(top.get());
    top->AddSubNode(sub.get());
    EXPECT_EQ(sub->GetLayer(), layer.get());
    EXPECT_EQ(leaf->GetLayer(), layer.get());
    EXPECT_EQ(sub->GetParent(), top.get());
}

TEST(Node, AccessorsBeyondTheirCountsReportAndAnswerNull)
{
    Ref<TraceEffect> node(new TraceEffect("n"));
    Orvane::Test::LogCapture cap;
    EXPECT_EQ(node->GetSubNode(0), nullptr);
    EXPECT_EQ(node->GetChildLink(0), nullptr);
    EXPECT_EQ(static_cast<const Node*>(node.get())->GetChildLink(3), nullptr);
    EXPECT_EQ(node->GetInputLink(1), nullptr);
    EXPECT_EQ(node->GetChildNode(0), nullptr);
    const auto records = cap.Records();
    ASSERT_EQ(records.size(), 5u);
    EXPECT_EQ(records[0].line, 807);
    EXPECT_EQ(records[0].expression, "index < GetNumSubNodes()");
    for (const auto& record : records) {
        EXPECT_EQ(record.level, 2);
        EXPECT_EQ(record.text, "index out of bounds");
    }
}

// ---- property questions --------------------------------------------------------------------

namespace {

// Shows its four-channel "Tint" with the colour picker.
class ColourNode : public TraceEffect {
public:
    ColourNode() : TraceEffect("colour")
    {
        AddPropertyFloat("Attributes", "Tint", "1,0.5,0.25,1", m_tint);
        AddPropertyFloat("Attributes", "Corners", "1,2,3,4", m_corners);
    }
    bool GetPropertyInfo(PropertyInfoRequest& request) override
    {
        if (request.m_infoType == kInfoWidget && request.m_property && request.m_property->GetName() == "Tint") {
            request.m_widget = kWidgetColourPicker;
            return true;
        }
        return TraceEffect::GetPropertyInfo(request);
    }
    float m_tint[4] = {};
    float m_corners[4] = {};
};

} // namespace

TEST(Node, ChannelLabelsNameTheSingleChannelOrCountThem)
{
    Ref<TraceEffect> node(new TraceEffect("n"));
    float amount = 0.0f;
    float position[3] = {};
    Property* single = node->AddPropertyFloat("Attributes", "Amount", "0.5", &amount);
    Property* triple = node->AddPropertyFloat("Attributes", "Position", "1,2,3", position);

    PropertyInfoRequest one(kInfoChannelNames, single);
    ASSERT_TRUE(node->GetPropertyInfo(one));
    ASSERT_EQ(one.m_channelNames.GetCount(), 1u);
    EXPECT_EQ(*one.m_channelNames.At(0), "Amount");

    PropertyInfoRequest three(kInfoChannelNames, triple);
    three.m_channelNames.PushBack("stale");
    ASSERT_TRUE(node->GetPropertyInfo(three));
    ASSERT_EQ(three.m_channelNames.GetCount(), 3u);
    EXPECT_EQ(*three.m_channelNames.At(0), "ch-1");
    EXPECT_EQ(*three.m_channelNames.At(1), "ch-2");
    EXPECT_EQ(*three.m_channelNames.At(2), "ch-3");

    PropertyInfoRequest none(kInfoChannelNames, nullptr);
    EXPECT_FALSE(node->GetPropertyInfo(none));
}

TEST(Node, DisplayRangeConvertsRotationsAndAnswersColourPickersWithUnitRange)
{
    Ref<ColourNode> node(new ColourNode());
    float rotation = 0.0f;
    float lowerRotation = 0.0f;
    Property* upper = node->AddPropertyFloat("Transform", "Rotation", "0", &rotation);
    Property* lower = node->AddPropertyFloat("Transform", "rotation", "0", &lowerRotation);
    for (Property* property : {upper, lower}) {
        property->SetUserMinMaxEnabled(true);
        property->SetUserMin(-180.0f);
        property->SetUserMax(180.0f);
    }

    PropertyInfoRequest radians(kInfoRange, upper);
    ASSERT_TRUE(node->GetPropertyInfo(radians));
    EXPECT_NEAR(radians.m_rangeMin, -3.14159f, 1e-5f);
    EXPECT_NEAR(radians.m_rangeMax, 3.14159f, 1e-5f);

    PropertyInfoRequest degrees(kInfoRange, lower);
    ASSERT_TRUE(node->GetPropertyInfo(degrees));
    EXPECT_EQ(degrees.m_rangeMin, -180.0f);
    EXPECT_EQ(degrees.m_rangeMax, 180.0f);

    PropertyInfoRequest tint(kInfoRange, node->FindProperty("Attributes", "Tint"));
    ASSERT_TRUE(node->GetPropertyInfo(tint));
    EXPECT_EQ(tint.m_rangeMin, 0.0f);
    EXPECT_EQ(tint.m_rangeMax, 1.0f);

    // Four channels without the colour picker, and a plain number, give no answer.
    for (const char* name : {"Corners"}) {
        PropertyInfoRequest request(kInfoRange, node->FindProperty("Attributes", name));
        const float before = request.m_rangeMax;
        EXPECT_FALSE(node->GetPropertyInfo(request));
        EXPECT_EQ(request.m_rangeMax, before);
    }
}

TEST(Node, AnswersTheBaseQuestionsByPropertyKind)
{
    Ref<TraceEffect> node(new TraceEffect("n"));
    float value = 0.0f;
    int32_t count = 0;
    std::string text;
    Property* number = node->AddPropertyFloat("Attributes", "Value", "0", &value);
    Property* integer = node->AddPropertyInt("Attributes", "Count", "0", &count);
    Property* string = node->AddPropertyString("Attributes", "Text", "", &text);
    Property* divider = node->AddPropertyDivider("Attributes", "Split");

    PropertyInfoRequest animatable(kInfoAnimatable, number);
    EXPECT_TRUE(node->GetPropertyInfo(animatable) && animatable.m_animatable);
    PropertyInfoRequest animatableInt(kInfoAnimatable, integer);
    EXPECT_TRUE(node->GetPropertyInfo(animatableInt));
    EXPECT_FALSE(animatableInt.m_animatable);

    PropertyInfoRequest step(kInfoStep, number);
    EXPECT_TRUE(node->GetPropertyInfo(step));
    EXPECT_FLOAT_EQ(step.m_step, 0.01f);
    PropertyInfoRequest intStep(kInfoStep, integer);
    EXPECT_TRUE(node->GetPropertyInfo(intStep));
    EXPECT_EQ(intStep.m_step, 1.0f);
    PropertyInfoRequest stringStep(kInfoStep, string);
    EXPECT_FALSE(node->GetPropertyInfo(stringStep));

    PropertyInfoRequest widget(kInfoWidget, string);
    EXPECT_TRUE(node->GetPropertyInfo(widget));
    EXPECT_EQ(widget.m_widget, kWidgetText);

    PropertyInfoRequest colours(kInfoChannelColours, number);
    EXPECT_TRUE(node->GetPropertyInfo(colours));
    EXPECT_EQ(colours.m_channelColours.GetCount(), 16u);

    PropertyInfoRequest exposable(kInfoExposable, divider);
    EXPECT_TRUE(node->GetPropertyInfo(exposable));
    EXPECT_FALSE(exposable.m_exposable);

    for (int32_t kind : {10, 11, 13, 16, 17, 18, 22}) {
        PropertyInfoRequest request(kind, number);
        EXPECT_FALSE(node->GetPropertyInfo(request)) << kind;
    }
}

// ---- time, display group and utilities ------------------------------------------------------

TEST(Node, AbsoluteStartTimeSumsTheChainAndSaturates)
{
    Ref<Layer> layer(new Layer());
    layer->GetTime().AddSegment(new TimeSegment(1000, 5000));
    Ref<TraceEffect> parent(new TraceEffect("parent"));
    Ref<TraceEffect> sub(new TraceEffect("sub"));
    AddSegment(parent.get(), 100, 900);
    AddSegment(sub.get(), 10, 90);
    layer->AddNode(parent.get());
    parent->AddSubNode(sub.get());
    EXPECT_EQ(sub->GetAbsoluteStartTime(), 1110);
    EXPECT_EQ(parent->GetAbsoluteStartTime(), 1100);

    // A node without segments starts at the largest frame; the sum saturates instead of
    // wrapping around.
    Ref<TraceEffect> empty(new TraceEffect("empty"));
    parent->AddSubNode(empty.get());
    EXPECT_EQ(empty->GetAbsoluteStartTime(), 2147483647);
    Ref<TraceEffect> alone(new TraceEffect("alone"));
    EXPECT_EQ(alone->GetAbsoluteStartTime(), 2147483647);
}

TEST(Node, TimeConversionsGoThroughTheLayerAndLeaveEmptyTimesAlone)
{
    Ref<Layer> layer(new Layer());
    layer->GetTime().AddSegment(new TimeSegment(1000, 5000));
    Ref<TraceEffect> node(new TraceEffect("n"));
    AddSegment(node.get(), 100, 900);
    layer->AddNode(node.get());
    EXPECT_EQ(node->GlobalToLocalTime(1250), 150);
    EXPECT_EQ(node->LocalToGlobalTime(150), 1250);

    Ref<Layer> emptyLayer(new Layer());
    Ref<TraceEffect> empty(new TraceEffect("e"));
    emptyLayer->AddNode(empty.get());
    EXPECT_EQ(empty->GlobalToLocalTime(1250), 1250);
    EXPECT_EQ(empty->LocalToGlobalTime(1250), 1250);
    Ref<TraceEffect> alone(new TraceEffect("alone"));
    EXPECT_EQ(alone->LocalToGlobalTime(-7), -7);
}

TEST(Node, RotationPropertiesConvertDegreesToRadians)
{
    Ref<TraceEffect> node(new TraceEffect("n"));
    float bank = 0.0f;
    float speed = 0.0f;
    Property* rotation = node->AddPropertyFloat("Transform", "Rotation Bank", "0", &bank);
    Property* other = node->AddPropertyFloat("Transform", "Rotation Speed", "0", &speed);
    EXPECT_FLOAT_EQ(DegreesToRadiansForProperty(rotation, 180.0f), 3.1415927f);
    EXPECT_EQ(DegreesToRadiansForProperty(other, 180.0f), 180.0f);
    EXPECT_EQ(DegreesToRadiansForProperty(nullptr, 180.0f), 180.0f);
    EXPECT_FALSE(IsRotationPropertyName(nullptr));
}

TEST(Node, DisplayGroupIsFoundByKeyInTheNodesLayer)
{
    Ref<Layer> layer(new Layer());
    DisplayGroup* group = new DisplayGroup(7);
    layer->AddDisplayGroup(group);
    Ref<TraceEffect> node(new TraceEffect("n"));

    node->SetDisplayGroup(group);
    EXPECT_EQ(node->GetDisplayGroupKey(), 7);
    EXPECT_EQ(node->GetDisplayGroup(), nullptr); // not in a layer yet
    layer->AddNode(node.get());
    EXPECT_EQ(node->GetDisplayGroup(), group);
    node->SetDisplayGroup(nullptr);
    EXPECT_EQ(node->GetDisplayGroupKey(), 0);
    EXPECT_EQ(node->GetDisplayGroup(), nullptr);
}

TEST(Node, PrimeProcessRunsTheNodeThenEverySubNodeVisibleOrNot)
{
    std::vector<std::string> trace;
    Ref<TraceEffect> root(new TraceEffect("root", &trace));
    Ref<TraceEffect> hidden(new TraceEffect("hidden", &trace));
    hidden->SetActive(false);
    root->AddSubNode(hidden.get());
    root->PrimeProcess();
    // The root's own Process skips the invisible sub-node; the prime pass reaches it.
    EXPECT_EQ(trace, (std::vector<std::string>{"P:root", "Q:root", "P:hidden", "Q:hidden"}));
}

// ---- time segments -----------------------------------------------------------------------------

namespace {

class SegmentNode : public TraceEffect {
public:
    SegmentNode() : TraceEffect("segments") {}
    bool OnTimeSegmentsChanged(TimeSegment* segment) override
    {
        m_told.push_back(segment);
        return false;
    }
    std::vector<TimeSegment*> m_told;
};

} // namespace

TEST(Time, AddSegmentMakesUidsUniqueNamesAndSortsSegments)
{
    Ref<SegmentNode> node(new SegmentNode());
    Time& time = node->GetTime();
    TimeSegment* a = new TimeSegment(300, 400);
    TimeSegment* b = new TimeSegment(100, 200);
    TimeSegment* c = new TimeSegment(200, 300);
    c->SetName("Named");
    b->SetUid(5);
    ASSERT_TRUE(time.AddSegment(a));
    ASSERT_TRUE(time.AddSegment(b));
    ASSERT_TRUE(time.AddSegment(c));
    EXPECT_EQ(time.GetSegment(0), b);
    EXPECT_EQ(time.GetSegment(1), c);
    EXPECT_EQ(time.GetSegment(2), a);
    EXPECT_EQ(a->GetName(), "S1");
    EXPECT_EQ(b->GetName(), "S2");
    EXPECT_EQ(c->GetName(), "Named");
    EXPECT_EQ(a->GetUid(), 0);
    EXPECT_EQ(b->GetUid(), 5);  // fresh uid kept
    EXPECT_EQ(c->GetUid(), 6);  // clashed with a's 0: largest + 1
    EXPECT_EQ(c->GetOwner(), &time);
    EXPECT_EQ(node->m_told, (std::vector<TimeSegment*>{a, b, c}));
    EXPECT_EQ(time.GetStartTime(), 100);
    EXPECT_EQ(time.GetEndTime(), 400);

    Orvane::Test::LogCapture cap;
    EXPECT_FALSE(time.AddSegment(nullptr));
    EXPECT_TRUE(cap.Contains("invalid segment"));
    EXPECT_EQ(time.GetSegment(3), nullptr);
    EXPECT_TRUE(cap.Contains("index out of bounds"));
}

TEST(Time, EmptyTimeAndSegmentSettersKeepSegmentsLongerThanOneFrame)
{
    Time empty;
    EXPECT_EQ(empty.GetStartTime(), 2147483647);
    EXPECT_EQ(empty.GetEndTime(), -2147483647 - 1);
    EXPECT_FALSE(empty.ContainsTime(0.0));
    EXPECT_EQ(empty.GlobalToLocalTime(42), 42);
    EXPECT_EQ(empty.LocalToGlobalTime(42), 42);

    TimeSegment segment;
    EXPECT_EQ(segment.GetStart(), 0);
    EXPECT_EQ(segment.GetEnd(), 500);
    segment.SetEnd(1);
    EXPECT_EQ(segment.GetEnd(), 500);
    segment.SetEnd(2);
    EXPECT_EQ(segment.GetEnd(), 2);
    segment.SetEnd(500);
    segment.SetStart(499);
    EXPECT_EQ(segment.GetStart(), 0);
    segment.SetStart(498);
    EXPECT_EQ(segment.GetStart(), 498);

    segment.SetAnchors(3);
    segment.SetUid(9);
    segment.SetName("Clip");
    TimeSegment* clone = segment.Clone();
    EXPECT_EQ(clone->GetStart(), 498);
    EXPECT_EQ(clone->GetEnd(), 500);
    EXPECT_EQ(clone->GetAnchors(), 3);
    EXPECT_EQ(clone->GetUid(), 9);
    EXPECT_EQ(clone->GetName(), "Clip");
    EXPECT_EQ(clone->GetOwner(), nullptr);
    delete clone;

    Time gapped;
    gapped.AddSegment(new TimeSegment(0, 100));
    gapped.AddSegment(new TimeSegment(200, 300));
    EXPECT_FALSE(gapped.ContainsTime(150.0));
    EXPECT_FALSE(gapped.ContainsTime(100.0));
    EXPECT_TRUE(gapped.ContainsTime(299.5));
}

TEST(Time, ClearSegmentsDetachesSegmentGroupsFromTheOwnerNode)
{
    Ref<TraceEffect> node(new TraceEffect("n"));
    PropertyGroup* group = new PropertyGroup("Segment 1 Properties");
    node->AddGroup(group);
    TimeSegment* segment = new TimeSegment(0, 100);
    segment->SetPropertyGroup(group);
    node->GetTime().AddSegment(segment);
    group->Release();
    ASSERT_EQ(node->GetNumGroups(), 1u);

    node->GetTime().ClearSegments();
    EXPECT_EQ(node->GetTime().GetNumSegments(), 0u);
    EXPECT_EQ(node->GetNumGroups(), 0u);
}

// ---- tree walk and value capture -------------------------------------------------------------

namespace {

struct NodeCounter : TreeNodeIterator {
    std::vector<std::string> m_names;
    void Visit(TreeNode* node) override
    {
        if (node->GetTreeNodeType() == kTreeNodeNode)
            m_names.push_back(static_cast<Node*>(node)->GetName());
    }
};

} // namespace

TEST(Node, AcceptWalksTheSubNodesAfterTheNodesOwnGroups)
{
    Ref<TraceEffect> root(new TraceEffect("root"));
    Ref<TraceEffect> sub(new TraceEffect("sub"));
    root->AddSubNode(sub.get());
    NodeCounter counter;
    root->Accept(&counter);
    // Each node is visited as a node and once more as its own property manager.
    EXPECT_EQ(counter.m_names, (std::vector<std::string>{"root", "root", "sub", "sub"}));
}

TEST(Node, CaptureStoresEngineEnvelopeValuesOfRecordingProperties)
{
    Ref<Testing::TransformEffect> node(new Testing::TransformEffect());
    Property* x = node->FindProperty("Transform", "Position X");
    Property* y = node->FindProperty("Transform", "Position Y");
    x->SetRecordValues(true);
    node->m_engineNode.GetTransformEnvelope(0)->m_value = 4.5f;
    node->m_engineNode.GetTransformEnvelope(1)->m_value = 7.0f;
    node->CaptureEnvelopeValues(node->FindGroup("Transform"), 10);
    EXPECT_EQ(static_cast<PropertyNumber*>(x)->GetRecordedValue(10), 4.5f);
    EXPECT_EQ(static_cast<PropertyNumber*>(y)->GetNumRecordedValues(), 0u);
}
