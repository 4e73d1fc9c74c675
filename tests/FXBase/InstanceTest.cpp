// The instance: forwarding to its source under the transform engine node override, its
// clone of the source's engine node, links over the instance chain, and its element.
#include "NodeFileTestUtil.h"

#include "LogCapture.h"

#include "Core/Math/Keyframe.h"
#include "Core/Renderer/Envelope.h"
#include "FXBase/Application/ChildNode.h"
#include "FXBase/Application/Event.h"
#include "FXBase/Application/Instance.h"
#include "FXBase/Property/PropertyInfoRequest.h"
#include "FXBase/Property/PropertyNumber.h"

#include <gtest/gtest.h>

namespace Orvane::FXBase {
namespace {

using Testing::Crlf;
using Testing::KeyedTransformEffect;
using Testing::kTransformClassId;
using Testing::NodeDocument;
using Testing::Ref;
using Testing::SaveText;

struct InstanceFixture : testing::Test {
    InstanceFixture() : source(document.Create<KeyedTransformEffect>(kTransformClassId))
    {
        source->SetName("Source");
        source->SetGuid("source-guid");
    }

    // The instance of the source (bound through CreateInstance).
    Instance* MakeInstance() { return static_cast<Instance*>(source->CreateInstance()); }

    NodeDocument document;
    Ref<KeyedTransformEffect> source;
};

TEST_F(InstanceFixture, UnboundInstanceAnswersWithItsOwnState)
{
    Ref<Instance> instance(new Instance());
    instance->SetName("Own");
    instance->SetGuid("inst-guid");
    instance->AddChildLink("a");
    instance->AppendChildLink(ChildLink{"", "not written"});
    instance->AddInputLink(InputLink{"", "", "", "In"});
    instance->AddInputLink(InputLink{"b", "ch", "nin", "Other"});

    EXPECT_EQ(instance->GetNodeKind(), Node::kNodeKindInstance);
    EXPECT_EQ(instance->GetName(), "Own");
    EXPECT_EQ(instance->GetColour(), 0x5A5A5Au);
    EXPECT_EQ(instance->GetInfoText(), "");
    EXPECT_EQ(instance->GetNumChildLinks(), 2u);
    EXPECT_EQ(instance->GetNumInputLinks(), 2u);
    EXPECT_EQ(instance->GetEngineNode(), nullptr);
    EXPECT_EQ(instance->GetSource(), nullptr);
    instance->SyncEngineNode(nullptr);

    bool saved = false;
    EXPECT_EQ(SaveText(*instance.get(), &saved),
              Crlf("\t\t<Instance origClassId=\"invalidClassDesc\" expanded=\"0\" visible=\"1\" name=\"Own\" "
                   "guid=\"inst-guid\" origGuid=\"invalidGuid\" displayGroupKey=\"0\" rect=\"0 0 130 22\">\n"
                   "\t<Time>\n"
                   "\t</Time>\n"
                   "\t<ChildLinks>\n"
                   "\t\t<ChildLink guid=\"a\" subNodeId=\"\"/>\n"
                   "\t</ChildLinks>\n"
                   "\t<InputLinks>\n"
                   "\t\t<InputLink guid=\"\" inputName=\"In\"/>\n"
                   "\t\t<InputLink guid=\"b\" childId=\"ch\" nodeInputName=\"nin\" inputName=\"Other\"/>\n"
                   "\t</InputLinks>\n"
                   "\t<PropertyManager>\n"
                   "\t</PropertyManager>\n"
                   "\t\t</Instance>\n"));
    EXPECT_TRUE(saved);
}

TEST_F(InstanceFixture, BoundInstanceShowsTheSourceButSavesItsOwnName)
{
    Ref<Instance> instance(MakeInstance());
    instance->SetGuid("inst-guid");
    EXPECT_EQ(instance->GetSource(), source.get());
    EXPECT_EQ(instance->GetSourceGuid(), "source-guid");
    EXPECT_EQ(instance->GetName(), "Source");
    EXPECT_EQ(instance->GetColour(), Testing::kTransformColour);
    EXPECT_EQ(instance->GetInfoText(), "info");
    const std::string text = SaveText(*instance.get());
    EXPECT_EQ(text.rfind(std::string("\t\t<Instance origClassId=\"") + kTransformClassId +
                             "\" expanded=\"0\" visible=\"1\" name=\"Unnamed\" guid=\"inst-guid\" "
                             "origGuid=\"source-guid\" ",
                         0),
              0u)
        << text;

    // Its own property wins over the source's of the same group and name.
    EXPECT_EQ(instance->FindNodeProperty("Transform", "Position X"), source->FindProperty("Transform", "Position X"));
    float own = 0.0f;
    Property* mine = instance->AddPropertyFloat("Transform", "Position X", "3", &own);
    EXPECT_EQ(instance->FindNodeProperty("Transform", "Position X"), mine);
    EXPECT_EQ(instance->FindNodeProperty("Transform", "Missing"), nullptr);
}

TEST_F(InstanceFixture, CloneEvaluatesTheSourcesTrackAndTakesItsTimeRange)
{
    auto* x = static_cast<PropertyNumber*>(source->FindProperty("Transform", "Position X"));
    const float zero = 0.0f;
    const float ten = 10.0f;
    x->SetValuesAtTime(0, &zero, true, Core::kInterpLinear, true);
    x->SetValuesAtTime(100, &ten, true, Core::kInterpLinear, true);
    source->GetTime().AddSegment(new TimeSegment(100, 300));
    source->SetActive(false);

    Ref<Instance> instance(MakeInstance());
    auto* clone = dynamic_cast<Scenegraph::Node*>(instance->GetEngineNode());
    ASSERT_NE(clone, nullptr);
    EXPECT_NE(clone, &source->m_engineNode);
    Core::Envelope* envelope = clone->GetTransformEnvelope(0);
    EXPECT_EQ(envelope->GetKeyframe(), x->GetKeyframe());
    EXPECT_FLOAT_EQ(envelope->Evaluate(0.5f), 5.0f);
    EXPECT_EQ(clone->GetStartTime(), 1.0);
    EXPECT_EQ(clone->GetEndTime(), 3.0);
    EXPECT_EQ(clone->m_flags & Core::BaseNode::kFlagActive, 0u);
    // The source's own engine node is bound too.
    EXPECT_EQ(source->m_engineNode.GetTransformEnvelope(0)->GetKeyframe(), x->GetKeyframe());
}

TEST_F(InstanceFixture, OverrideIsSetOnlyWhileACallIsForwarded)
{
    Ref<Instance> instance(MakeInstance());
    Scenegraph::BaseNode* own = &source->m_engineNode;
    Scenegraph::BaseNode* clone = instance->GetEngineNode();
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(source->GetTransformEngineNode(), own);

    UpdateContext context;
    instance->Update(context);
    EXPECT_EQ(source->GetTransformEngineNode(), own);
    StopEvent stop;
    instance->OnEvent(&stop);
    EXPECT_EQ(source->GetTransformEngineNode(), own);
    EXPECT_EQ(source->m_seen, (std::vector<Scenegraph::BaseNode*>{clone, clone}));

    PropertyInfoRequest request(kInfoAnimatable, source->FindProperty("Transform", "Position X"));
    EXPECT_TRUE(instance->GetPropertyInfo(request));
    EXPECT_EQ(source->GetTransformEngineNode(), own);
    instance->OnPropertyChanged(source->FindProperty("Transform", "Position X"));
    EXPECT_EQ(source->GetTransformEngineNode(), own);
    instance->SyncEngineNode(nullptr);
    EXPECT_EQ(source->GetTransformEngineNode(), own);
}

TEST_F(InstanceFixture, LinksAddUpOverTheChain)
{
    source->AddChildLink("s1");
    source->AddChildLink("s2");
    source->AddChildLink("s3");
    source->AddInputLink("si", "In");
    Ref<Instance> middle(MakeInstance());
    middle->SetGuid("middle-guid");
    middle->AddChildLink("m1");
    middle->AddChildLink("m2");
    Ref<Instance> outer(static_cast<Instance*>(middle->CreateInstance()));
    outer->AddChildLink("o1");

    EXPECT_EQ(middle->GetNumChildLinks(), 5u);
    EXPECT_EQ(middle->GetChildLink(3)->m_guid, "s2");
    EXPECT_EQ(static_cast<const Instance*>(middle.get())->GetChildLink(3)->m_guid, "s2");
    EXPECT_EQ(outer->GetNumChildLinks(), 6u);
    EXPECT_EQ(outer->GetChildLink(5)->m_guid, "s3");
    EXPECT_EQ(outer->GetNumInputLinks(), 1u);
    EXPECT_EQ(outer->GetInputLink(0)->m_guid, "si");

    const std::string text = SaveText(*outer.get());
    EXPECT_EQ(text.rfind("\t\t<Instance origClassId=\"invalidClassDesc\" ", 0), 0u) << text;
    EXPECT_NE(text.find(" origGuid=\"middle-guid\" "), std::string::npos);

    // Beyond every list: reported; the answers are records that nothing else reads.
    Orvane::Test::LogCapture capture;
    ChildLink* scratch = outer->GetChildLink(6);
    ASSERT_NE(scratch, nullptr);
    scratch->m_guid = "written";
    EXPECT_EQ(outer->GetChildLink(6)->m_guid, "");
    EXPECT_EQ(static_cast<const Instance*>(outer.get())->GetChildLink(9)->m_guid, "");
    EXPECT_EQ(outer->GetInputLink(1)->m_guid, "");
    EXPECT_EQ(outer->GetNumChildLinks(), 6u);
    const auto records = capture.Records();
    ASSERT_EQ(records.size(), 4u);
    for (const auto& record : records) {
        EXPECT_EQ(record.level, 2);
        EXPECT_EQ(record.expression, "0");
        EXPECT_EQ(record.file, "Application\\Instance");
    }
}

TEST_F(InstanceFixture, RebindingAndUnbinding)
{
    auto* part = new Node::ChildNode(source.get());
    part->m_name = "Part";
    part->m_uid = "p";
    part->m_colour = 0x010203;
    part->m_childLinks = {ChildLink{"x", ""}};
    part->m_impliedChildLinks = {ChildLink{"y", ""}};
    part->m_impliedInputLinks = {InputLink{"z", "", "", "In"}};
    part->SetEngineNode(new Scenegraph::Node());
    source->AddChildNode(part);

    Ref<Instance> instance(MakeInstance());
    const uint32_t references = source->GetRefCount();
    EXPECT_TRUE(instance->SetSource(source.get()));
    EXPECT_EQ(source->GetRefCount(), references);

    ASSERT_EQ(instance->GetNumChildNodes(), 1u);
    const Node::ChildNode* copy = instance->GetChildNode(0);
    EXPECT_EQ(copy->m_name, "Part");
    EXPECT_EQ(copy->m_colour, 0x010203u);
    EXPECT_EQ(copy->m_childLinks, part->m_childLinks);
    EXPECT_EQ(copy->m_impliedChildLinks, part->m_impliedChildLinks);
    EXPECT_TRUE(copy->m_impliedInputLinks.empty());
    EXPECT_NE(copy->GetEngineNode(), nullptr);
    EXPECT_NE(copy->GetEngineNode(), part->GetEngineNode());
    EXPECT_EQ(instance->FindChildNode("p"), copy);

    EXPECT_TRUE(instance->SetSource(nullptr));
    EXPECT_EQ(source->GetRefCount(), references - 1);
    EXPECT_EQ(instance->GetSourceGuid(), "");
    EXPECT_EQ(instance->GetEngineNode(), nullptr);
    EXPECT_EQ(instance->GetNumChildNodes(), 0u);
    EXPECT_NE(SaveText(*instance.get()).find(" origGuid=\"invalidGuid\" "), std::string::npos);
}

TEST_F(InstanceFixture, SourceLeadingBackToTheInstanceIsRefused)
{
    Ref<Instance> first(MakeInstance());
    Ref<Instance> second(static_cast<Instance*>(first->CreateInstance()));
    const uint32_t references = first->GetRefCount();

    Orvane::Test::LogCapture capture;
    EXPECT_FALSE(first->SetSource(second.get()));
    EXPECT_FALSE(first->SetSource(first.get()));
    // A source that contains the instance would update it, and so itself, again.
    Ref<Effect> holder(document.Create(Testing::kPlainClassId));
    Ref<Instance> inside(new Instance());
    holder->AddSubNode(inside.get());
    EXPECT_FALSE(inside->SetSource(holder.get()));
    EXPECT_EQ(inside->GetSource(), nullptr);
    EXPECT_EQ(capture.Records().size(), 3u);
    // The binding stays as it was and the chain still ends.
    EXPECT_EQ(first->GetSource(), source.get());
    EXPECT_NE(first->GetEngineNode(), nullptr);
    EXPECT_EQ(first->GetRefCount(), references);
    EXPECT_EQ(second->GetNumChildLinks(), 0u);
    UpdateContext context;
    second->Update(context);
}

TEST_F(InstanceFixture, SourceWithoutEngineNodeLeavesTheInstanceWithoutOne)
{
    Ref<Effect> plain(document.Create(Testing::kPlainClassId));
    Ref<Instance> instance(static_cast<Instance*>(plain->CreateInstance()));
    EXPECT_EQ(instance->GetEngineNode(), nullptr);
    EXPECT_EQ(instance->GetSource(), plain.get());
    UpdateContext context;
    context.m_stamp = 7;
    instance->Update(context);
    EXPECT_EQ(instance->GetUpdateStamp(), 7);
    EXPECT_EQ(plain->GetUpdateStamp(), 7);
}

} // namespace
} // namespace Orvane::FXBase
