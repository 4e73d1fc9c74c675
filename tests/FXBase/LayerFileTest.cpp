// The Time, Layer and ResourceManager elements of the project file, and node creation
// through the factories' node tables.
#include "NodeFileTestUtil.h"

#include "LogCapture.h"

#include "FXBase/Application/Layer.h"
#include "FXBase/Effect/DummyEffect.h"
#include "FXBase/Resource/Resource.h"
#include "FXBase/Application/ResourceManager.h"

#include <gtest/gtest.h>

namespace Orvane::FXBase {
namespace {

using Testing::Crlf;
using Testing::kPlainClassId;
using Testing::NodeDocument;
using Testing::ParseText;
using Testing::PlainEffect;
using Testing::Ref;
using Testing::SaveText;

TEST(TimeFile, WritesAndReadsSegments)
{
    Time time;
    time.AddSegment(new TimeSegment(0, 500));
    auto* second = new TimeSegment(600, 700);
    second->SetName("Out \"B\"");
    second->SetAnchors(2);
    time.AddSegment(second);
    time.GetSegment(0)->SetName("");
    const std::string text = SaveText(time);
    EXPECT_EQ(text, Crlf("\t<Time>\n"
                         "\t<Segment start=\"0\" end=\"500\" anchors=\"0\" uid=\"0\" />\n"
                         "\t<Segment start=\"600\" end=\"700\" anchors=\"2\" uid=\"1\" name=\"Out &quot;B&quot;\"/>\n"
                         "\t</Time>\n"));

    // Stored uids and names hold even where adding would change them.
    auto context = ParseText("<Time><Segment start=\"20\" end=\"10000\" uid=\"3\"/>"
                             "<Segment start=\"10\" end=\"15\" uid=\"3\" name=\"Same\"/><Other/></Time>");
    Time read;
    ASSERT_TRUE(read.Load(context.get()));
    ASSERT_EQ(read.GetNumSegments(), 2u);
    EXPECT_EQ(read.GetSegment(0)->GetStart(), 10);
    EXPECT_EQ(read.GetSegment(0)->GetUid(), 3);
    EXPECT_EQ(read.GetSegment(0)->GetName(), "Same");
    EXPECT_EQ(read.GetSegment(1)->GetStart(), 20);
    EXPECT_EQ(read.GetSegment(1)->GetEnd(), 10000);
    EXPECT_EQ(read.GetSegment(1)->GetName(), "");

    Orvane::Test::LogCapture capture;
    auto bad = ParseText("<Time><Segment end=\"5\"/></Time>");
    EXPECT_FALSE(read.Load(bad.get()));
    EXPECT_FALSE(time.Save(nullptr));
    SaveContext noStream;
    EXPECT_FALSE(time.Save(&noStream));
    const auto records = capture.Records();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[1].text, "invalid saveContext");
    EXPECT_EQ(records[2].text, "invalid scriptStream");
    EXPECT_EQ(records[2].file, "Application\\Time");
}

TEST(LayerFile, ReadsItsNodes)
{
    NodeDocument document;
    auto context = ParseText(std::string("<Layer name=\"L\" expanded=\"1\" visible=\"0\" solo=\"1\" colour=\"42\">"
                                         "<Time><Segment start=\"0\" end=\"100\"/></Time>"
                                         "<Effect classId=\"") +
                             kPlainClassId +
                             "\" name=\"A\" guid=\"a\"><Instance name=\"Inner\"/></Effect>"
                             "<Instance name=\"B\" guid=\"b\"/></Layer>");
    Ref<Layer> layer(new Layer());
    ASSERT_TRUE(layer->LoadTree(context.get()));
    EXPECT_EQ(layer->GetName(), "L");
    EXPECT_TRUE(layer->IsExpanded());
    EXPECT_FALSE(layer->IsVisible());
    EXPECT_TRUE(layer->IsSolo());
    EXPECT_EQ(layer->GetColour(), 42);
    EXPECT_EQ(layer->GetGuid().size(), 36u);
    EXPECT_EQ(layer->GetTime().GetNumSegments(), 1u);
    ASSERT_EQ(layer->GetNumNodes(), 2u);
    EXPECT_EQ(layer->GetNode(0)->GetName(), "A");
    EXPECT_EQ(layer->GetNode(0)->GetLayer(), layer.get());
    EXPECT_EQ(layer->GetNode(0)->GetRefCount(), 1u);
    EXPECT_EQ(layer->GetNode(0)->GetSubNode(0)->GetLayer(), layer.get());
    EXPECT_EQ(layer->GetNode(1)->GetNodeKind(), Node::kNodeKindInstance);

    Orvane::Test::LogCapture capture;
    auto unknown = ParseText("<Layer><Effect classId=\"unknown\"/></Layer>");
    Ref<Layer> failed(new Layer());
    EXPECT_FALSE(failed->LoadTree(unknown.get()));
    EXPECT_TRUE(capture.Contains("unable to create effect"));
    EXPECT_EQ(failed->GetNumNodes(), 0u);
}

TEST(ResourceManagerFile, EmptyElement)
{
    ResourceManager manager;
    EXPECT_EQ(SaveText(manager), Crlf("\t<ResourceManager numResources=\"0\">\n\t</ResourceManager>\n"));

    auto context = ParseText("<ResourceManager numResources=\"2\"><Resource id=\"1\" classId=\"Importer\"/>"
                             "<Resource id=\"2\"/></ResourceManager>");
    Orvane::Test::LogCapture capture;
    EXPECT_FALSE(manager.Load(context.get())); // no current document
    NodeDocument document;
    EXPECT_FALSE(manager.Load(context.get()));
    auto valid = ParseText("<ResourceManager numResources=\"0\"><Folder/></ResourceManager>");
    EXPECT_TRUE(manager.Load(valid.get()));
    const auto records = capture.Records();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].text, "invalid fxDocument");
    EXPECT_EQ(records[1].text, "unable to create resourceImporter: Importer");
    EXPECT_EQ(records[2].text, "invalid resource");
    EXPECT_EQ(manager.GetNumResources(), 0u);
}

TEST(FactoryManager, CreatesNodesFromTheNodeTables)
{
    NodeDocument document;
    FactoryManager* factories = document->GetFactoryManager();
    Ref<Effect> placeholder(factories->CreateEffect(DummyEffect::kClassId));
    ASSERT_NE(placeholder.get(), nullptr);
    EXPECT_EQ(placeholder->GetClassInfo().m_name, "Unloaded Effect");
    EXPECT_EQ(placeholder->GetClassInfo().m_description, "Unloaded Effect");
    EXPECT_EQ(placeholder->GetClassInfo().m_category, "Test");
    EXPECT_EQ(placeholder->GetClassInfo().m_colour, 0x969696u);
    EXPECT_EQ(placeholder->GetName(), "Unloaded Effect");
    // The framework's own table also holds the group row.
    Ref<Effect> group(factories->CreateEffect("39B6FC7B-4FEA-45A7-834E-82F18C38F620"));
    ASSERT_NE(group.get(), nullptr);
    EXPECT_EQ(group->GetClassInfo().m_name, "Group");
    EXPECT_EQ(group->GetClassInfo().m_description, "Group of Nodes");
    EXPECT_EQ(group->GetClassInfo().m_colour, 0xBBBBBBu);
    EXPECT_EQ(group->GetColour(), 0xBBBBBBu);
    // Class ids match exactly.
    EXPECT_EQ(factories->CreateEffect("93860a73-485e-4ab2-ada0-f4b8673aebf2"), nullptr);
    EXPECT_EQ(factories->CreateEffect(""), nullptr);

    // A factory listing a class it cannot make hands over to the next one that lists it.
    auto failing = std::make_unique<Factory>();
    failing->AddEffectClass({"C1", "Broken", "Test", "", 0, -1}, []() -> Effect* { return nullptr; });
    auto working = std::make_unique<Factory>();
    working->AddEffectClass({"C1", "Working", "Test", "", 0, 4}, &PlainEffect::Construct);
    EXPECT_FALSE(working->AddEffectClass({"C2", "", "", "", 0, -1}, nullptr));
    factories->AddFactory(std::move(failing));
    factories->AddFactory(std::move(working));
    Ref<Effect> made(factories->CreateEffect("C1"));
    ASSERT_NE(made.get(), nullptr);
    EXPECT_EQ(made->GetName(), "Working");
    EXPECT_EQ(made->GetShape(), 4);
    EXPECT_EQ(made->GetColour(), 0x808080u); // colour 0 in the row leaves the node's own
}

} // namespace
} // namespace Orvane::FXBase
