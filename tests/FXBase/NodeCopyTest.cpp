// Node copying: Duplicate, the three copy forms, re-targeting links and moving sub-nodes.
#include "NodeFileTestUtil.h"

#include "LogCapture.h"

#include "FXBase/Application/ChildNode.h"
#include "FXBase/Application/Instance.h"
#include "FXBase/Application/Layer.h"
#include "FXBase/Effect/DummyEffect.h"
#include "FXBase/Property/PropertyGroup.h"

#include <gtest/gtest.h>

namespace Orvane::FXBase {
namespace {

using Testing::kPlainClassId;
using Testing::kTransformClassId;
using Testing::NodeDocument;
using Testing::PlainEffect;
using Testing::Ref;

std::vector<Node*> SubNodes(const Node& node)
{
    std::vector<Node*> list;
    for (uint32_t i = 0; i < node.GetNumSubNodes(); ++i)
        list.push_back(node.GetSubNode(i));
    return list;
}

struct CopyFixture : testing::Test {
    // A plain node with a GUID (sub-nodes added to `parent` when given).
    PlainEffect* Make(const std::string& guid, Node* parent = nullptr)
    {
        PlainEffect* node = document.Create<PlainEffect>(kPlainClassId);
        node->SetGuid(guid);
        if (parent) {
            parent->AddSubNode(node);
            node->Release();
        }
        return node;
    }

    NodeDocument document;
};

TEST_F(CopyFixture, DuplicateCopiesStateAndResetsTheSize)
{
    Ref<PlainEffect> source(Make("src"));
    source->SetName("Source");
    source->SetExdesc("desc");
    source->SetExpanded(true);
    source->SetActive(false);
    source->SetGraphRect(GraphRect{200, 100, 500, 300});
    source->FindProperty("Main", "Amount")->SetValueText("0.9");
    source->AddChildLink("other");
    auto* part = new Node::ChildNode(source.get());
    part->m_name = "Part";
    part->m_uid = "u";
    part->m_visible = false;
    source->AddChildNode(part);
    source->GetTime().AddSegment(new TimeSegment(10, 90));

    Ref<PlainEffect> copy(static_cast<PlainEffect*>(source->Duplicate(false, true, nullptr, true)));
    ASSERT_NE(copy.get(), nullptr);
    EXPECT_EQ(copy->GetRefCount(), 1u);
    EXPECT_EQ(copy->GetGraphRect(), (GraphRect{200, 100, 330, 122}));
    EXPECT_EQ(copy->GetName(), "Source");
    EXPECT_EQ(copy->GetExdesc(), "desc");
    EXPECT_TRUE(copy->IsExpanded());
    EXPECT_FALSE(copy->IsActive());
    EXPECT_EQ(copy->GetGuid(), "src");
    EXPECT_EQ(copy->m_amount, 0.9f);
    EXPECT_EQ(copy->GetChildLinks(), source->GetChildLinks());
    ASSERT_EQ(copy->GetNumChildNodes(), 1u);
    EXPECT_EQ(copy->GetChildNode(0)->m_uid, "u");
    EXPECT_FALSE(copy->GetChildNode(0)->m_visible);
    ASSERT_EQ(copy->GetTime().GetNumSegments(), 1u);
    EXPECT_EQ(copy->GetTime().GetSegment(0)->GetStart(), 10);
    EXPECT_EQ(copy->GetKeyframeColour(), Testing::kPlainColour); // initialised
}

TEST_F(CopyFixture, NewGuidsReachTheWholeSubtree)
{
    Ref<PlainEffect> root(Make("root"));
    PlainEffect* child = Make("child", root.get());
    Make("grandchild", child);

    for (const bool newGuid : {false, true}) {
        SCOPED_TRACE(newGuid);
        Ref<Node> copy(root->Duplicate(newGuid, true, nullptr, true));
        std::vector<Node*> sources;
        std::vector<Node*> copies;
        root->CollectNodes(sources);
        copy->CollectNodes(copies);
        ASSERT_EQ(copies.size(), 3u);
        for (size_t i = 0; i < copies.size(); ++i) {
            EXPECT_EQ(copies[i]->GetGuid().size(), newGuid ? 36u : sources[i]->GetGuid().size());
            EXPECT_EQ(copies[i]->GetGuid() == sources[i]->GetGuid(), !newGuid);
            EXPECT_EQ(copies[i]->GetRefCount(), 1u);
        }
    }
}

TEST_F(CopyFixture, SegmentsByCount)
{
    Ref<PlainEffect> source(Make("src"));
    source->GetTime().AddSegment(new TimeSegment(0, 100));
    source->GetTime().AddSegment(new TimeSegment(200, 300));
    source->GetTime().GetSegment(0)->SetName("Intro");
    source->GetTime().GetSegment(1)->SetUid(9);

    // Equal counts: the destination keeps its times, takes uids and names.
    Ref<PlainEffect> same(Make("same"));
    same->GetTime().AddSegment(new TimeSegment(5, 50));
    same->GetTime().AddSegment(new TimeSegment(60, 70));
    ASSERT_TRUE(source->CopyTo(same.get(), false, false, nullptr, false));
    EXPECT_EQ(same->GetTime().GetSegment(0)->GetStart(), 5);
    EXPECT_EQ(same->GetTime().GetSegment(1)->GetEnd(), 70);
    EXPECT_EQ(same->GetTime().GetSegment(0)->GetName(), "Intro");
    EXPECT_EQ(same->GetTime().GetSegment(1)->GetUid(), 9);

    // None: clones of all, with the source's uids and names.
    Ref<PlainEffect> none(Make("none"));
    ASSERT_TRUE(source->CopyTo(none.get(), false, false, nullptr, false));
    ASSERT_EQ(none->GetTime().GetNumSegments(), 2u);
    EXPECT_EQ(none->GetTime().GetSegment(1)->GetStart(), 200);
    EXPECT_EQ(none->GetTime().GetSegment(1)->GetUid(), 9);
    EXPECT_EQ(none->GetTime().GetSegment(1)->GetName(), "S2");
}

TEST_F(CopyFixture, GroupsTheDestinationLacks)
{
    Ref<PlainEffect> source(Make("src"));
    source->SetName("Source");
    Ref<Effect> copied(document.Create(kTransformClassId));
    Ref<Effect> existing(document.Create(kTransformClassId));
    Ref<Effect> keeping(document.Create(kTransformClassId));

    ASSERT_TRUE(source->CopyTo(copied.get(), false, false, nullptr, false));
    ASSERT_NE(copied->FindGroup("Main"), nullptr);
    EXPECT_EQ(copied->FindGroup("Main")->GetNumProperties(), 0u);
    ASSERT_TRUE(source->CopyToExisting(existing.get(), false, false, nullptr, false));
    EXPECT_EQ(existing->FindGroup("Main"), nullptr);
    EXPECT_EQ(existing->GetName(), "Source");
    ASSERT_TRUE(source->CopyToKeepingName(keeping.get(), false, false, nullptr, false, true));
    EXPECT_EQ(keeping->GetName(), "Transform");
}

TEST_F(CopyFixture, NoCurrentDocumentCopiesNothing)
{
    Ref<PlainEffect> source(Make("src"));
    Ref<PlainEffect> target(Make("dst"));
    Document::SetCurrent(nullptr);
    Orvane::Test::LogCapture capture;
    EXPECT_EQ(source->Duplicate(false, true, nullptr, true), nullptr);
    EXPECT_FALSE(source->CopyTo(target.get(), false, true, nullptr, true));
    EXPECT_FALSE(source->CopyToExisting(target.get(), false, true, nullptr, true));
    EXPECT_FALSE(source->CopyToKeepingName(target.get(), false, true, nullptr, true, true));
    Document::SetCurrent(document.Get());
    EXPECT_EQ(target->GetGuid(), "dst");
    const auto records = capture.Records();
    ASSERT_EQ(records.size(), 4u);
    const int lines[] = {1026, 704, 842, 932};
    for (size_t i = 0; i < records.size(); ++i) {
        EXPECT_EQ(records[i].text, "invalid fxDocument");
        EXPECT_EQ(records[i].line, lines[i]);
        EXPECT_EQ(records[i].file, "Application\\Node");
    }
}

TEST_F(CopyFixture, DuplicatesThatCannotBeMade)
{
    Orvane::Test::LogCapture capture;
    // A class no factory provides.
    Ref<PlainEffect> orphan(new PlainEffect());
    EXPECT_EQ(orphan->Duplicate(false, true, nullptr, true), nullptr);
    // An instance without source becomes an unbound instance.
    Ref<Instance> unbound(new Instance());
    unbound->SetName("Lonely");
    Ref<Node> copy(unbound->Duplicate(false, true, nullptr, true));
    ASSERT_NE(copy.get(), nullptr);
    EXPECT_EQ(copy->GetNodeKind(), Node::kNodeKindInstance);
    EXPECT_EQ(copy->GetName(), "Lonely");
    const auto records = capture.Records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].text, "unable to duplicate effect");
    EXPECT_EQ(records[0].line, 1042);
    EXPECT_EQ(records[1].text, "Null / invalid instance created!");
    EXPECT_EQ(records[1].level, 1);
    EXPECT_EQ(records[1].expression, "");
    EXPECT_EQ(records[1].line, 1067);

    // An instance with a source duplicates into another instance of that source.
    Ref<Effect> source(document.Create(kTransformClassId));
    Ref<Node> instance(source->CreateInstance());
    Ref<Node> second(instance->Duplicate(true, true, nullptr, true));
    EXPECT_EQ(static_cast<Instance*>(second.get())->GetSource(), source.get());
    EXPECT_NE(second->GetEngineNode(), nullptr);
}

TEST_F(CopyFixture, RemapLinksKeepsOrDropsUnmatchedLinks)
{
    for (const bool drop : {false, true}) {
        SCOPED_TRACE(drop);
        Ref<PlainEffect> a(Make("a"));
        Ref<PlainEffect> aCopy(Make("a2"));
        Ref<PlainEffect> node(Make("n"));
        node->AddChildLink("a", "s");
        node->AddChildLink("outside", "s");
        node->AddInputLink(InputLink{"outside", "c", "", "In"});
        node->AddInputLink(InputLink{"a", "c", "", "In"});
        auto* part = new Node::ChildNode(node.get());
        part->m_childLinks = {ChildLink{"outside", "s"}, ChildLink{"a", ""}};
        node->AddChildNode(part);

        node->RemapLinks(node.get(), {a.get()}, {aCopy.get()}, drop);
        if (!drop) {
            EXPECT_EQ(node->GetChildLinks(), (std::vector<ChildLink>{{"a2", "s"}, {"outside", "s"}}));
            EXPECT_EQ(node->GetInputLinks(),
                      (std::vector<InputLink>{{"outside", "c", "", "In"}, {"a2", "c", "", "In"}}));
            EXPECT_EQ(part->m_childLinks, (std::vector<ChildLink>{{"outside", "s"}, {"a2", ""}}));
        } else {
            EXPECT_EQ(node->GetChildLinks(), (std::vector<ChildLink>{{"a2", "s"}}));
            EXPECT_EQ(node->GetInputLinks(), (std::vector<InputLink>{{"a2", "c", "", "In"}}));
            EXPECT_EQ(part->m_childLinks, (std::vector<ChildLink>{{"", ""}, {"a2", ""}}));
        }
    }
}

TEST_F(CopyFixture, SubNodeCountMismatchIsReportedOnceAndTheSmallerCountUsed)
{
    Ref<PlainEffect> source(Make("src"));
    PlainEffect* s0 = Make("s0", source.get());
    Make("s1", source.get());
    Make("s2", source.get());
    s0->AddChildLink("s1");
    source->AddInputLink("s2", "In");

    Ref<PlainEffect> copy(Make("copy"));
    PlainEffect* c0 = Make("c0", copy.get());
    Make("c1", copy.get());
    c0->AddChildLink("s1");
    copy->AddChildLink("s1");
    copy->AddInputLink("s2", "In");

    Orvane::Test::LogCapture capture;
    copy->CopySubNodesFrom(source.get());
    const auto records = capture.Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].expression, "srcNode->GetNumSubNodes() == GetNumSubNodes()");
    EXPECT_EQ(records[0].line, 1101);
    EXPECT_EQ(copy->GetChildLinks()[0].m_guid, "c1");
    EXPECT_EQ(copy->GetInputLinks()[0].m_guid, "s2"); // beyond the smaller count
    EXPECT_EQ(c0->GetChildLinks()[0].m_guid, "c1");

    capture.Clear();
    EXPECT_EQ(copy->MapSubNodeGuid(source.get(), "s1"), "c1");
    EXPECT_EQ(copy->MapSubNodeGuid(source.get(), "s2"), "s2");
    EXPECT_EQ(capture.Records().size(), 2u);
}

TEST_F(CopyFixture, MoveSubNode)
{
    Ref<PlainEffect> parent(Make("p"));
    PlainEffect* first = Make("1", parent.get());
    PlainEffect* second = Make("2", parent.get());
    PlainEffect* third = Make("3", parent.get());
    Ref<PlainEffect> stranger(Make("x"));

    EXPECT_TRUE(parent->MoveSubNode(first, third, true));
    EXPECT_EQ(SubNodes(*parent.get()), (std::vector<Node*>{second, first, third}));
    EXPECT_TRUE(parent->MoveSubNode(second, third, false));
    EXPECT_EQ(SubNodes(*parent.get()), (std::vector<Node*>{first, third, second}));

    Orvane::Test::LogCapture capture;
    EXPECT_FALSE(parent->MoveSubNode(first, nullptr, true));
    EXPECT_FALSE(parent->MoveSubNode(first, stranger.get(), true));
    EXPECT_FALSE(parent->MoveSubNode(first, first, true));
    EXPECT_FALSE(parent->MoveSubNode(stranger.get(), first, true));
    EXPECT_EQ(SubNodes(*parent.get()), (std::vector<Node*>{first, third, second}));
    const auto records = capture.Records();
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[0].text, "invalid param");
    EXPECT_EQ(records[0].line, 1491);
}

TEST_F(CopyFixture, PlaceholderCopiesKeepWhatTheyStandFor)
{
    Ref<DummyEffect> placeholder(document.Create<DummyEffect>(DummyEffect::kClassId));
    placeholder->SetStoredClassId("0F0F0F0F-AAAA-4BBB-8CCC-DDDDEEEEFFFF");
    placeholder->SetColour(0x102030);
    float value = 0.0f;
    placeholder->AddPropertyFloat("Read", "Inner", "Value", "4", &value);
    Ref<Node> copy(placeholder->Duplicate(true, true, nullptr, true));
    auto* copied = dynamic_cast<DummyEffect*>(copy.get());
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->GetStoredClassId(), "0F0F0F0F-AAAA-4BBB-8CCC-DDDDEEEEFFFF");
    EXPECT_EQ(copied->GetColour(), 0x102030u);
    ASSERT_NE(copied->FindGroup("Read"), nullptr);
    ASSERT_NE(copied->FindGroup("Read")->FindGroup("Inner"), nullptr);
    Property* property = copied->FindGroup("Read")->FindGroup("Inner")->FindProperty("Value");
    ASSERT_NE(property, nullptr);
    EXPECT_EQ(property->GetValueString(), "4.000000");
}

TEST_F(CopyFixture, LayerCloneRetargetsLinksAmongItsNodes)
{
    Ref<Layer> layer(new Layer());
    layer->SetName("L");
    layer->SetGuid("layer");
    layer->SetColour(7);
    layer->GetTime().AddSegment(new TimeSegment(0, 900));
    Ref<PlainEffect> a(Make("a"));
    Ref<PlainEffect> b(Make("b"));
    PlainEffect* inner = Make("inner", b.get());
    a->AddChildLink("b");
    a->AddChildLink("elsewhere");
    b->AddInputLink("inner", "In");
    inner->AddChildLink("a");
    layer->AddNode(a.get());
    layer->AddNode(b.get());

    Ref<Layer> same(layer->Clone(false));
    EXPECT_EQ(same->GetGuid(), "layer");
    EXPECT_EQ(same->GetName(), "L");
    EXPECT_EQ(same->GetColour(), 7);
    EXPECT_EQ(same->GetTime().GetNumSegments(), 1u);
    ASSERT_EQ(same->GetNumNodes(), 2u);
    EXPECT_EQ(same->GetNode(0)->GetGuid(), "a");
    EXPECT_EQ(same->GetNode(0)->GetLayer(), same.get());

    Ref<Layer> fresh(layer->Clone(true));
    EXPECT_NE(fresh->GetGuid(), "layer");
    ASSERT_EQ(fresh->GetNumNodes(), 2u);
    Node* a2 = fresh->GetNode(0);
    Node* b2 = fresh->GetNode(1);
    Node* inner2 = b2->GetSubNode(0);
    EXPECT_NE(a2->GetGuid(), "a");
    EXPECT_EQ(a2->GetChildLinks(), (std::vector<ChildLink>{{b2->GetGuid(), ""}, {"elsewhere", ""}}));
    EXPECT_EQ(b2->GetInputLinks()[0].m_guid, inner2->GetGuid());
    EXPECT_EQ(inner2->GetChildLinks()[0].m_guid, a2->GetGuid());
    // The source layer is unchanged.
    EXPECT_EQ(a->GetChildLinks()[0].m_guid, "b");
}

} // namespace
} // namespace Orvane::FXBase
