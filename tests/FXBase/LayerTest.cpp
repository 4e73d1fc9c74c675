// Layers: node maps, node list operations, the root node's range, display groups,
// selection sets, presets, cue points, duplication and evaluation at a time.
#include "FXBaseTestUtil.h"
#include "LogCapture.h"
#include "NodeFileTestUtil.h"
#include "StepTestUtil.h"

#include "FXBase/Application/CuePoint.h"
#include "FXBase/Application/DisplayGroup.h"
#include "FXBase/Application/Instance.h"
#include "FXBase/Application/SelectionSet.h"
#include "TestEffects.h"
#include "scenegraph/Scene.h"

#include <gtest/gtest.h>

namespace Orvane::FXBase {
namespace {

using Testing::AddStepNode;
using Testing::AddStepSubNode;
using Testing::kPlainClassId;
using Testing::NodeDocument;
using Testing::PlainEffect;
using Testing::Ref;
using Testing::StepNode;
using Strings = std::vector<std::string>;

Strings NodeNames(const Layer& layer)
{
    Strings names;
    for (uint32_t i = 0; i < layer.GetNumNodes(); ++i)
        names.push_back(layer.GetNode(i)->GetName());
    return names;
}

TEST(LayerMaps, InstanceStandsForItsSourceUnlessTheSourceComesFirst)
{
    Strings log;
    Ref<Layer> other(new Layer());
    StepNode* foreignSource = AddStepNode(other.get(), "foreign", &log);

    Ref<Layer> layer(new Layer());
    StepNode* localSource = AddStepNode(layer.get(), "local", &log);
    Ref<Instance> ofLocal(new Instance());
    ofLocal->SetGuid("inst-local");
    ofLocal->SetSource(localSource);
    Ref<Instance> ofForeign(new Instance());
    ofForeign->SetGuid("inst-foreign");
    ofForeign->SetSource(foreignSource);
    layer->AddNode(ofLocal.get());
    layer->AddNode(ofForeign.get());

    // The maps are stale until rebuilt.
    EXPECT_EQ(layer->FindNodeByGuid("local"), nullptr);
    layer->RebuildNodeMaps();
    EXPECT_EQ(layer->FindNodeByGuid("local"), localSource);
    EXPECT_EQ(layer->FindNodeByGuid("inst-local"), ofLocal.get());
    EXPECT_EQ(layer->FindNodeByGuid("foreign"), ofForeign.get());
    EXPECT_EQ(layer->GetNodeGuid(foreignSource), "inst-foreign");
    EXPECT_EQ(layer->GetNodeGuid(localSource), "local");
    EXPECT_EQ(layer->FindNodeByName("local"), localSource);
    EXPECT_EQ(layer->GetNodeGuid(nullptr), "");
}

TEST(LayerNodes, MoveNodeAndItsRefusals)
{
    Strings log;
    Ref<Layer> layer(new Layer());
    StepNode* a = AddStepNode(layer.get(), "a", &log);
    StepNode* b = AddStepNode(layer.get(), "b", &log);
    StepNode* c = AddStepNode(layer.get(), "c", &log);
    EXPECT_TRUE(layer->MoveNode(a, c, true));
    EXPECT_EQ(NodeNames(*layer.get()), (Strings{"b", "a", "c"}));
    EXPECT_TRUE(layer->MoveNode(a, c, false));
    EXPECT_EQ(NodeNames(*layer.get()), (Strings{"b", "c", "a"}));

    Ref<PlainEffect> foreign(new PlainEffect());
    Orvane::Test::LogCapture cap;
    EXPECT_FALSE(layer->MoveNode(nullptr, a, true));
    EXPECT_TRUE(cap.Contains("invalid param"));
    EXPECT_FALSE(layer->MoveNode(b, b, true));
    EXPECT_FALSE(layer->MoveNode(b, foreign.get(), true));
    EXPECT_FALSE(layer->MoveNode(foreign.get(), b, true));
    EXPECT_EQ(NodeNames(*layer.get()), (Strings{"b", "c", "a"}));
    EXPECT_EQ(b->GetRefCount(), 1u);
}

TEST(LayerNodes, RemoveNodeStopsItAndHandsTheReferenceBack)
{
    Strings log;
    Ref<Layer> layer(new Layer());
    StepNode* a = AddStepNode(layer.get(), "a", &log);
    AddStepSubNode(a, "a1", &log);
    a->AddRef();
    EXPECT_TRUE(layer->RemoveNode(a));
    EXPECT_EQ(log, (Strings{"E4:a@0", "E4:a1@0"}));
    EXPECT_EQ(a->GetLayer(), nullptr);
    EXPECT_EQ(a->GetSubNode(0)->GetLayer(), nullptr);
    EXPECT_FALSE(layer->RemoveNode(a));
    EXPECT_EQ(a->GetRefCount(), 2u);
    a->Release();
    a->Release();
}

TEST(LayerUpdate, RootNodeSpansTheLayerFromZero)
{
    struct Case {
        std::vector<std::pair<int32_t, int32_t>> layerSegments;
        bool rootHasSegment;
        int32_t start, end;
    };
    const Case cases[] = {
        {{{100, 600}}, true, 0, 500},
        {{{100, 300}, {400, 600}}, true, 0, 500},
        {{{100, 101}}, true, 0, 777}, // a span of one tick is refused
        {{}, true, 50, 777},          // no segments: no duration to give
        {{{100, 600}}, false, 0, 0},  // a root without segments: nothing to set
    };
    for (const Case& c : cases) {
        Ref<Layer> layer(new Layer());
        for (const auto& [start, end] : c.layerSegments)
            layer->GetTime().AddSegment(new TimeSegment(start, end));
        Scenegraph::Scene engineScene;
        auto* root = new Testing::TraceEffect("root");
        root->m_engineScene = &engineScene;
        if (c.rootHasSegment)
            root->GetTime().AddSegment(new TimeSegment(50, 777));
        layer->AddNode(root);
        root->Release();
        ASSERT_EQ(layer->GetRootNode(), root);

        UpdateContext context;
        context.m_time = context.m_globalTime = 10;
        layer->Update(context);
        if (c.rootHasSegment) {
            EXPECT_EQ(root->GetTime().GetSegment(0)->GetStart(), c.start);
            EXPECT_EQ(root->GetTime().GetSegment(0)->GetEnd(), c.end);
        } else {
            EXPECT_EQ(root->GetTime().GetNumSegments(), 0u);
        }
        EXPECT_EQ(layer->GetLastUpdateTime(), 10);
        root->m_engineScene = nullptr;
    }
}

TEST(LayerUpdate, HiddenLayerDoesNothing)
{
    Strings log;
    Ref<Layer> layer(new Layer());
    AddStepNode(layer.get(), "a", &log);
    layer->SetVisible(false);
    UpdateContext update;
    update.m_globalTime = 42;
    layer->Update(update);
    ProcessContext process;
    layer->Process(process);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(layer->GetLastUpdateTime(), 0);
}

TEST(LayerEvaluate, OutOfRangeGoesToNodesNoLongerProcessedAndOutOfRange)
{
    Strings log;
    Ref<Layer> layer(new Layer());
    StepNode* a = AddStepNode(layer.get(), "a", &log, {{0, 100}});
    AddStepNode(layer.get(), "b", &log, {{200, 300}});
    // No render device in the tests: the frame brackets are left out.
    layer->EvaluateAtTime(50, 0.04, 3);
    EXPECT_EQ(a->GetUpdateStamp(), 3);
    EXPECT_EQ(Testing::Filter(log, "E2:"), Strings{"E2:b@50L"});
    log.clear();
    a->SetActive(false);
    layer->EvaluateAtTime(51, 0.04, 4);
    EXPECT_EQ(Testing::Filter(log, "E2:"), (Strings{"E2:a@51L", "E2:b@51L"}));
}

// ---- display groups, sets, presets ----------------------------------------------------------------

TEST(LayerGroups, RemovingAGroupClearsItsKeyAtEveryDepth)
{
    Strings log;
    Ref<Layer> layer(new Layer());
    auto* three = new DisplayGroup(3);
    auto* five = new DisplayGroup(5);
    layer->AddDisplayGroup(three);
    layer->AddDisplayGroup(five);
    StepNode* a = AddStepNode(layer.get(), "a", &log);
    StepNode* a1 = AddStepSubNode(a, "a1", &log);
    StepNode* a2 = AddStepSubNode(a1, "a2", &log);
    StepNode* b = AddStepNode(layer.get(), "b", &log);
    a->SetDisplayGroup(three);
    a2->SetDisplayGroup(three);
    b->SetDisplayGroup(five);
    EXPECT_EQ(a2->GetDisplayGroup(), three);

    EXPECT_TRUE(layer->RemoveDisplayGroup(three));
    EXPECT_EQ(a->GetDisplayGroupKey(), 0);
    EXPECT_EQ(a2->GetDisplayGroupKey(), 0);
    EXPECT_EQ(b->GetDisplayGroupKey(), 5);
    EXPECT_EQ(layer->GetNumDisplayGroups(), 1u);
    EXPECT_FALSE(layer->RemoveDisplayGroup(three));
    delete three; // the caller owns a removed group
}

TEST(LayerGroups, SelectionSetsSortIgnoringCaseAndAreFoundExactly)
{
    Ref<Layer> layer(new Layer());
    for (const char* name : {"beta", "Alpha", "gamma"}) {
        auto* set = new SelectionSet();
        set->SetName(name);
        layer->AddSelectionSet(set);
    }
    Strings order;
    for (uint32_t i = 0; i < layer->GetNumSelectionSets(); ++i)
        order.push_back(layer->GetSelectionSet(i)->GetName());
    EXPECT_EQ(order, (Strings{"Alpha", "beta", "gamma"}));
    EXPECT_EQ(layer->FindSelectionSet("alpha"), nullptr);
    ASSERT_NE(layer->FindSelectionSet("Alpha"), nullptr);

    SelectionSet* alpha = layer->FindSelectionSet("Alpha");
    layer->RemoveSelectionSet(alpha);
    EXPECT_EQ(layer->GetNumSelectionSets(), 2u);
    delete alpha;
}

// ---- duplication -----------------------------------------------------------------------------------

struct DuplicateFixture : testing::Test {
    PlainEffect* Add(Layer* target, const std::string& guid, Node* parent = nullptr)
    {
        auto* node = document.Create<PlainEffect>(kPlainClassId);
        node->SetGuid(guid);
        node->SetName(guid);
        node->GetTime().AddSegment(new TimeSegment(0, 500));
        if (parent)
            parent->AddSubNode(node);
        else
            target->AddNode(node);
        node->Release();
        return node;
    }

    NodeDocument document;
};

TEST_F(DuplicateFixture, NewGuidsRemapInnerLinksSetsAndPresets)
{
    Ref<Layer> layer(new Layer());
    layer->SetGuid("layer");
    layer->SetName("L");
    layer->SetColour(42);
    layer->GetTime().AddSegment(new TimeSegment(100, 600));
    PlainEffect* a = Add(layer.get(), "a");
    Add(layer.get(), "a1", a);
    Add(layer.get(), "b");
    a->AddChildLink("b");
    a->AddChildLink("outside");
    layer->AddDisplayGroup(new DisplayGroup());

    auto* set = new SelectionSet();
    set->SetName("set");
    set->AddNodeId("a");
    set->AddNodeId("outside");
    set->AddPropertyIds("b", "Main", "Amount");
    layer->AddSelectionSet(set);
    auto* preset = new SelectionSetProperties();
    preset->SetName("preset");
    preset->AddValue("a1", "Main", "Amount", "0.25");
    layer->AddPreset(preset);
    CuePoint* cue = layer->GetCuePointManager()->AddNew();
    cue->SetName("cue");
    cue->SetTime(30);

    Ref<Layer> same(layer->Duplicate(false));
    EXPECT_EQ(same->GetGuid(), "layer");
    EXPECT_EQ(same->GetNode(0)->GetGuid(), "a");
    EXPECT_EQ(same->GetScene(), nullptr);

    Ref<Layer> copy(layer->Duplicate(true));
    EXPECT_NE(copy->GetGuid(), "layer");
    EXPECT_EQ(copy->GetName(), "L");
    EXPECT_EQ(copy->GetColour(), 42);
    EXPECT_EQ(copy->GetTime().GetStartTime(), 100);
    ASSERT_EQ(copy->GetNumNodes(), 2u);
    Node* copyA = copy->GetNode(0);
    Node* copyB = copy->GetNode(1);
    Node* copyA1 = copyA->GetSubNode(0);
    EXPECT_NE(copyA->GetGuid(), "a");
    ASSERT_EQ(copyA->GetChildLinks().size(), 2u);
    EXPECT_EQ(copyA->GetChildLinks()[0].m_guid, copyB->GetGuid());
    EXPECT_EQ(copyA->GetChildLinks()[1].m_guid, "outside");

    // Sets and presets follow the copies; display groups are not copied.
    EXPECT_EQ(copy->GetNumDisplayGroups(), 0u);
    ASSERT_EQ(copy->GetNumSelectionSets(), 1u);
    const SelectionSet* copiedSet = copy->GetSelectionSet(0);
    EXPECT_EQ(copiedSet->GetNodeIds(), (Strings{copyA->GetGuid(), "outside"}));
    EXPECT_EQ(copiedSet->GetProperties()[0].m_nodeId, copyB->GetGuid());
    ASSERT_EQ(copy->GetNumPresets(), 1u);
    EXPECT_EQ(copy->GetPreset(0)->GetValues()[0].m_nodeId, copyA1->GetGuid());
    EXPECT_EQ(copy->GetPreset(0)->GetValues()[0].m_value, "0.25");
    ASSERT_EQ(copy->GetCuePointManager()->GetNumCuePoints(), 1u);
    EXPECT_EQ(copy->GetCuePointManager()->GetCuePoint(0)->GetName(), "cue");
    EXPECT_EQ(copy->GetCuePointManager()->GetCuePoint(0)->GetTime(), 30);
    // The source is untouched.
    EXPECT_EQ(layer->GetSelectionSet(0)->GetNodeIds()[0], "a");
    // The maps of the copy are not built.
    EXPECT_EQ(copy->FindNodeByGuid(copyA->GetGuid()), nullptr);
}

TEST(LayerClear, StopsNodesAndDropsTheCuePointManager)
{
    Strings log;
    Ref<Layer> layer(new Layer());
    AddStepNode(layer.get(), "a", &log);
    layer->AddDisplayGroup(new DisplayGroup());
    layer->Clear();
    EXPECT_EQ(log, (Strings{"E4:a@0", "E2:a@0"}));
    EXPECT_EQ(layer->GetNumNodes(), 0u);
    EXPECT_EQ(layer->GetNumDisplayGroups(), 0u);
    EXPECT_EQ(layer->GetCuePointManager(), nullptr);
}

} // namespace
} // namespace Orvane::FXBase
