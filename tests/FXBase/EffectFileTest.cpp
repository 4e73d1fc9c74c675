// The Effect element of the project file: the writer byte for byte, its failures, and the
// tree reader.
#include "NodeFileTestUtil.h"

#include "LogCapture.h"

#include "FXBase/Application/ChildNode.h"
#include "FXBase/Application/Instance.h"
#include "FXBase/Application/LoadContextEffect.h"
#include "FXBase/Effect/DummyEffect.h"
#include "FXBase/Property/PropertyNumber.h"

#include <gtest/gtest.h>

namespace Orvane::FXBase {
namespace {

using Testing::Contents;
using Testing::Crlf;
using Testing::kPlainClassId;
using Testing::NodeDocument;
using Testing::ParseText;
using Testing::PlainEffect;
using Testing::Ref;
using Testing::SaveText;

// The property manager element as the property writer makes it.
std::string PropertyText(const PropertyManager& manager)
{
    Core::MemStream stream;
    SaveContext context(&stream);
    manager.Save(&context);
    return Contents(stream);
}

// A node with everything the Effect element carries.
struct FullNode {
    explicit FullNode(NodeDocument& document)
        : node(document.Create<PlainEffect>(kPlainClassId))
        , inner(document.Create<PlainEffect>(kPlainClassId))
    {
        node->SetExdesc("Note");
        node->SetName("Node \"A\"");
        node->SetGuid("guid-a");
        node->SetExpanded(true);
        node->SetDisplayGroupKey(3);
        node->SetGraphRect(GraphRect{10, 20, 140, 42});
        node->SetKeyframeColour(5);
        node->SetBarMinimised(true);
        node->GetTime().AddSegment(new TimeSegment(0, 500));
        node->m_amount = 0.75f;
        node->FindProperty("Main", "Amount")->SetValueText("0.75");

        auto* part = new Node::ChildNode(node.get());
        part->m_name = "Part";
        part->m_uid = "7";
        part->m_rect = GraphRect{0, 30, 130, 60};
        part->m_childLinks = {ChildLink{"c-9", "2"}, ChildLink{"", "skipped"}};
        part->m_inputLinks = {InputLink{"i-9", "", "", "Texture"}, InputLink{"i-8", "", "", ""}};
        node->AddChildNode(part);

        node->AddChildLink("c-1");
        node->AppendChildLink(ChildLink{"", "x"});
        node->AddChildLink("c-2", "5");

        node->AddInputLink(InputLink{"i-1", "ch", "nin", "In1"});
        node->AddInputLink(InputLink{"i-2", "", "nin", "In2"});
        node->AddInputLink(InputLink{"i-3", "ch", "", "In3"});
        node->AddInputLink(InputLink{"i-4", "", "", "In4"});
        node->AddInputLink(InputLink{"i-5", "", "", ""});
        node->AddInputLink(InputLink{"", "", "", "In6"});

        inner->SetName("Inner");
        inner->SetGuid("guid-b");
        node->AddSubNode(inner.get());
    }

    std::string Expected() const
    {
        return Crlf("<Effect classId=\"5A1D2B3C-1111-4222-8333-444455556666\" expanded=\"1\" thumbExpanded=\"0\" "
                    "visible=\"1\" exdesc=\"Note\" name=\"Node &quot;A&quot;\" guid=\"guid-a\" displayGroupKey=\"3\" "
                    "rect=\"10 20 140 42\" colour=\"1193046\" keyframeColour=\"5\" barMinimised=\"1\" >\n"
                    "\t<Time>\n"
                    "\t<Segment start=\"0\" end=\"500\" anchors=\"0\" uid=\"0\" name=\"S1\"/>\n"
                    "\t</Time>\n") +
               PropertyText(*node.get()) +
               Crlf("\t<CNS>\n"
                    "\t\t<CN name=\"Part\" uid=\"7\" visible=\"1\" rl=\"0\" rt=\"30\" rr=\"130\" rb=\"60\">\n"
                    "\t<PropertyManager>\n"
                    "\t</PropertyManager>\n"
                    "\t<CLS>\n"
                    "\t\t<CL guid=\"c-9\" nid=\"2\"/>\n"
                    "\t</CLS>\n"
                    "\t<ILS>\n"
                    "\t\t<InputLink guid=\"i-9\" inputName=\"Texture\"/>\n"
                    "\t</ILS>\n"
                    "\t\t</CN>\n"
                    "\t</CNS>\n"
                    "\t<CLS>\n"
                    "\t\t<ChildLink guid=\"c-1\" subNodeId=\"\"/>\n"
                    "\t\t<ChildLink guid=\"c-2\" subNodeId=\"5\"/>\n"
                    "\t</CLS>\n"
                    "\t<InputLinks>\n"
                    "\t\t<InputLink guid=\"i-1\" childId=\"ch\" nodeInputName=\"nin\" inputName=\"In1\"/>\n"
                    "\t\t<InputLink guid=\"i-2\" nodeInputName=\"nin\" inputName=\"In2\"/>\n"
                    "\t\t<InputLink guid=\"i-3\" childId=\"ch\" inputName=\"In3\"/>\n"
                    "\t\t<InputLink guid=\"i-4\" inputName=\"In4\"/>\n"
                    "\t</InputLinks>\n"
                    "<Effect classId=\"5A1D2B3C-1111-4222-8333-444455556666\" expanded=\"0\" thumbExpanded=\"0\" "
                    "visible=\"1\" name=\"Inner\" guid=\"guid-b\" displayGroupKey=\"0\" rect=\"0 0 130 22\" "
                    "colour=\"1193046\" keyframeColour=\"0\" barMinimised=\"0\" >\n"
                    "\t<Time>\n"
                    "\t</Time>\n") +
               PropertyText(*inner.get()) + Crlf("</Effect>\n</Effect>\n");
    }

    Ref<PlainEffect> node;
    Ref<PlainEffect> inner;
};

// ---- writer ---------------------------------------------------------------------------------

TEST(EffectFile, WritesTheWholeElement)
{
    NodeDocument document;
    FullNode full(document);
    bool saved = false;
    EXPECT_EQ(SaveText(*full.node.get(), &saved), full.Expected());
    EXPECT_TRUE(saved);
}

TEST(EffectFile, WrappersStayWhenEveryEntryIsSkipped)
{
    NodeDocument document;
    Ref<PlainEffect> node(document.Create<PlainEffect>(kPlainClassId));
    node->SetGuid("g");
    node->AppendChildLink(ChildLink{"", "a"});
    node->AddInputLink(InputLink{"x", "", "", ""});
    const std::string text = SaveText(*node.get());
    EXPECT_NE(text.find(Crlf("\t<CLS>\n\t</CLS>\n\t<InputLinks>\n\t</InputLinks>\n</Effect>\n")), std::string::npos)
        << text;
    EXPECT_EQ(text.find("exdesc"), std::string::npos);
    EXPECT_EQ(text.find("<CNS>"), std::string::npos);
}

TEST(EffectFile, PlaceholderWritesTheClassIdItStandsFor)
{
    NodeDocument document;
    // Read from a file: the stored class id and colour.
    Ref<DummyEffect> read(new DummyEffect());
    read->SetStoredClassId("0F0F0F0F-AAAA-4BBB-8CCC-DDDDEEEEFFFF");
    read->SetColour(0x102030);
    EXPECT_EQ(read->GetName(), "Unloaded Effect");
    std::string text = SaveText(*read.get());
    EXPECT_EQ(text.rfind("<Effect classId=\"0F0F0F0F-AAAA-4BBB-8CCC-DDDDEEEEFFFF\" ", 0), 0u) << text;
    EXPECT_NE(text.find(" colour=\"1056816\" "), std::string::npos);

    // Made from its own class id: no stored id, the placeholder colour whatever the class
    // colour of the node part.
    Ref<DummyEffect> own(document.Create<DummyEffect>(DummyEffect::kClassId));
    ASSERT_NE(own.get(), nullptr);
    own->Node::SetColour(0x111111);
    EXPECT_EQ(own->GetColour(), 0x969696u);
    EXPECT_EQ(own->GetEngineNode(), nullptr);
    text = SaveText(*own.get());
    EXPECT_EQ(text.rfind("<Effect classId=\"\" ", 0), 0u) << text;
    EXPECT_NE(text.find(" colour=\"9868950\" "), std::string::npos);
}

TEST(EffectFile, ClassIdsPassTheContextsEncoding)
{
    struct Encoding : SaveContext {
        using SaveContext::SaveContext;
        std::string EncodeClassId(const std::string& classId) const override { return "enc:" + classId; }
    };
    NodeDocument document;
    Ref<PlainEffect> node(document.Create<PlainEffect>(kPlainClassId));
    Core::MemStream stream;
    Encoding context(&stream);
    ASSERT_TRUE(node->Save(&context));
    EXPECT_EQ(Contents(stream).rfind(std::string("<Effect classId=\"enc:") + kPlainClassId + "\"", 0), 0u);
}

TEST(EffectFile, SaveFailuresAreReportedAndKeepWhatWasWritten)
{
    NodeDocument document;
    Ref<PlainEffect> node(document.Create<PlainEffect>(kPlainClassId));
    {
        Orvane::Test::LogCapture capture;
        EXPECT_FALSE(node->Save(nullptr));
        SaveContext noStream;
        EXPECT_FALSE(node->Save(&noStream));
        const auto records = capture.Records();
        ASSERT_EQ(records.size(), 2u);
        EXPECT_EQ(records[0].text, "invalid saveContext");
        EXPECT_EQ(records[1].text, "invalid scriptStream");
        for (const auto& record : records) {
            EXPECT_EQ(record.level, 2);
            EXPECT_EQ(record.file, "Effect\\Effect");
            EXPECT_EQ(record.expression, "false");
        }
    }

    // A sub-node that fails stops the node after what was already written.
    Ref<PlainEffect> failing(document.Create<PlainEffect>(kPlainClassId));
    failing->m_failSave = true;
    node->AddSubNode(failing.get());
    {
        Orvane::Test::LogCapture capture;
        bool saved = true;
        const std::string text = SaveText(*node.get(), &saved);
        EXPECT_FALSE(saved);
        EXPECT_TRUE(capture.Contains("unable to save node"));
        EXPECT_NE(text.find("\t</PropertyManager>\r\n"), std::string::npos);
        EXPECT_EQ(text.find("</Effect>"), std::string::npos);
    }

    // Link content that fails stops it right after the time element.
    failing->m_failSave = false;
    node->m_failLinks = true;
    {
        Orvane::Test::LogCapture capture;
        bool saved = true;
        const std::string text = SaveText(*node.get(), &saved);
        EXPECT_FALSE(saved);
        EXPECT_TRUE(capture.Contains("unable to save content"));
        EXPECT_EQ(text.substr(text.size() - 9), "</Time>\r\n");
    }
}

// ---- tree reader --------------------------------------------------------------------------------

TEST(EffectFile, WrittenElementLoadsBackIntoTheSameNode)
{
    NodeDocument document;
    FullNode full(document);
    auto context = ParseText(SaveText(*full.node.get()));
    Core::XmlNode* element = context->GetXmlNode();
    Ref<PlainEffect> loaded(document.Create<PlainEffect>(kPlainClassId));
    ASSERT_TRUE(Effect::Load(loaded.get(), context.get()));
    EXPECT_EQ(context->GetXmlNode(), element);

    EXPECT_EQ(loaded->GetName(), "Node \"A\"");
    EXPECT_EQ(loaded->GetGuid(), "guid-a");
    EXPECT_EQ(loaded->GetExdesc(), "Note");
    EXPECT_TRUE(loaded->IsExpanded());
    EXPECT_TRUE(loaded->IsActive());
    EXPECT_EQ(loaded->GetGraphRect(), (GraphRect{10, 20, 140, 42}));
    ASSERT_EQ(loaded->GetTime().GetNumSegments(), 1u);
    EXPECT_EQ(loaded->GetTime().GetSegment(0)->GetEnd(), 500);
    EXPECT_EQ(loaded->GetTime().GetSegment(0)->GetName(), "S1");
    EXPECT_EQ(loaded->FindProperty("Main", "Amount")->GetValueString(), "0.750000");

    ASSERT_EQ(loaded->GetNumChildNodes(), 1u);
    const Node::ChildNode* part = loaded->GetChildNode(0);
    EXPECT_EQ(part->m_name, "Part");
    EXPECT_EQ(part->m_uid, "7");
    EXPECT_EQ(part->m_rect, (GraphRect{0, 30, 130, 60}));
    EXPECT_EQ(part->m_childLinks, (std::vector<ChildLink>{{"c-9", "2"}}));
    EXPECT_EQ(part->m_inputLinks, (std::vector<InputLink>{{"i-9", "", "", "Texture"}}));

    EXPECT_EQ(loaded->GetChildLinks(), (std::vector<ChildLink>{{"c-1", ""}, {"c-2", "5"}}));
    // The node input name is not read back.
    EXPECT_EQ(loaded->GetInputLinks(), (std::vector<InputLink>{{"i-1", "ch", "", "In1"},
                                                               {"i-2", "", "", "In2"},
                                                               {"i-3", "ch", "", "In3"},
                                                               {"i-4", "", "", "In4"}}));
    ASSERT_EQ(loaded->GetNumSubNodes(), 1u);
    EXPECT_EQ(loaded->GetSubNode(0)->GetName(), "Inner");
    EXPECT_EQ(loaded->GetSubNode(0)->GetGuid(), "guid-b");
    EXPECT_EQ(loaded->GetSubNode(0)->GetRefCount(), 1u);
    EXPECT_EQ(loaded->GetSubNode(0)->GetKeyframeColour(), Testing::kPlainColour); // initialised
}

TEST(EffectFile, LongTextsRoundTrip)
{
    NodeDocument document;
    Ref<PlainEffect> node(document.Create<PlainEffect>(kPlainClassId));
    const std::string name(100000, 'n');
    const std::string description = std::string(70000, 'd') + "\"";
    node->SetName(name);
    node->SetExdesc(description);
    node->AddChildLink(std::string(40000, 'g'), "\"sub\"");
    auto context = ParseText(SaveText(*node.get()));
    Ref<PlainEffect> loaded(document.Create<PlainEffect>(kPlainClassId));
    ASSERT_TRUE(Effect::Load(loaded.get(), context.get()));
    EXPECT_EQ(loaded->GetName(), name);
    EXPECT_EQ(loaded->GetExdesc(), description);
    EXPECT_EQ(loaded->GetChildLinks(), node->GetChildLinks());
}

TEST(EffectFile, LongAndShortNamesLoadAlike)
{
    const char* texts[] = {
        "<Effect name=\"N\"><ChildNodes><ChildNode nodeName=\"P\" nodeUniqueId=\"u\" rectLeft=\"1\" rectTop=\"2\" "
        "rectRight=\"3\" rectBottom=\"4\"><ChildLinks><ChildLink guid=\"g\" subNodeId=\"s\"/></ChildLinks>"
        "<InputLinks><InputLink guid=\"h\" childId=\"c\" inputName=\"In\"/></InputLinks></ChildNode></ChildNodes>"
        "<ChildLinks><ChildLink guid=\"k\" subNodeId=\"n\"/><ChildLink subNodeId=\"no guid\"/></ChildLinks>"
        "<InputLinks><InputLink guid=\"m\" inputName=\"X\"/><InputLink guid=\"no input\"/></InputLinks>"
        "<PropertyManager><GRP name=\"Main\" expand=\"1\"><PRP name=\"Amount\" value=\"0.25\"/></GRP></PropertyManager>"
        "</Effect>",
        "<Effect name=\"N\"><CNS><CN name=\"P\" uid=\"u\" rl=\"1\" rt=\"2\" rr=\"3\" rb=\"4\"><CLS><CL guid=\"g\" "
        "nid=\"s\"/></CLS><ILS><IL guid=\"h\" childId=\"c\" inputName=\"In\"/></ILS></CN></CNS>"
        "<CLS><CL guid=\"k\" nid=\"n\"/><CL nid=\"no guid\"/></CLS>"
        "<ILS><IL guid=\"m\" inputName=\"X\"/><IL inputName=\"no guid\"/></ILS>"
        "<PMAN><GRP name=\"Main\" expand=\"1\"><PRP name=\"Amount\" value=\"0.25\"/></GRP></PMAN>"
        "</Effect>",
    };
    NodeDocument document;
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        auto context = ParseText(text);
        Ref<PlainEffect> node(document.Create<PlainEffect>(kPlainClassId));
        ASSERT_TRUE(Effect::Load(node.get(), context.get()));
        ASSERT_EQ(node->GetNumChildNodes(), 1u);
        const Node::ChildNode* part = node->GetChildNode(0);
        EXPECT_EQ(part->m_name, "P");
        EXPECT_EQ(part->m_uid, "u");
        EXPECT_EQ(part->m_rect, (GraphRect{1, 2, 3, 4}));
        EXPECT_EQ(part->m_childLinks, (std::vector<ChildLink>{{"g", "s"}}));
        EXPECT_EQ(part->m_inputLinks, (std::vector<InputLink>{{"h", "c", "", "In"}}));
        EXPECT_EQ(node->GetChildLinks(), (std::vector<ChildLink>{{"k", "n"}}));
        EXPECT_EQ(node->GetInputLinks(), (std::vector<InputLink>{{"m", "", "", "X"}}));
        EXPECT_EQ(node->FindProperty("Main", "Amount")->GetValueString(), "0.250000");
    }
}

TEST(EffectFile, AttributesAndDefaultsOfTheReader)
{
    NodeDocument document;
    auto context = ParseText("<Effect rect=\"10 20 140 42\" expanded=\"5\" visible=\"0\">"
                             "<CNS><CN name=\"Plain\" uid=\"1\"/><CN uid=\"2\"/><CN name=\"No uid\"/></CNS>"
                             "<Instance name=\"Copy\" guid=\"inst\"/></Effect>");
    Ref<PlainEffect> first(document.Create<PlainEffect>(kPlainClassId));
    Ref<PlainEffect> second(document.Create<PlainEffect>(kPlainClassId));
    Orvane::Test::LogCapture capture;
    ASSERT_TRUE(Effect::Load(first.get(), context.get()));
    ASSERT_TRUE(Effect::Load(second.get(), context.get()));

    EXPECT_EQ(first->GetGraphRect(), (GraphRect{10, 20, 140, 42}));
    EXPECT_TRUE(first->IsExpanded());
    EXPECT_FALSE(first->IsActive());
    EXPECT_EQ(first->GetName(), "Plain"); // the factory's name stays without a name attribute
    // No guid: a fresh one for each load.
    EXPECT_EQ(first->GetGuid().size(), 36u);
    EXPECT_NE(first->GetGuid(), second->GetGuid());
    // A child node without rectangle gets the default one; those without name or uid are
    // reported and skipped.
    ASSERT_EQ(first->GetNumChildNodes(), 1u);
    EXPECT_EQ(first->GetChildNode(0)->m_rect, (GraphRect{0, 30, 130, 60}));
    const auto records = capture.Records();
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[0].expression, "childNodeName && childNodeUniqueId");
    EXPECT_EQ(records[0].level, 2);
    // A nested instance becomes an unbound instance sub-node.
    ASSERT_EQ(first->GetNumSubNodes(), 1u);
    EXPECT_EQ(first->GetSubNode(0)->GetNodeKind(), Node::kNodeKindInstance);
    EXPECT_EQ(first->GetSubNode(0)->GetGuid(), "inst");
    EXPECT_EQ(first->GetSubNode(0)->GetName(), "Copy");
}

TEST(EffectFile, ReaderFailures)
{
    NodeDocument document;
    Ref<PlainEffect> node(document.Create<PlainEffect>(kPlainClassId));
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"<Effect><Effect classId=\"0F0F0F0F-0000-4000-8000-000000000000\"/></Effect>", "unable to create effect"},
        {"<Effect><Effect name=\"no class\"/></Effect>", "invalid classId"},
        {"<Effect><Time><Segment start=\"5\"/></Time></Effect>", "unable to load time"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto context = ParseText(c.text);
        Orvane::Test::LogCapture capture;
        EXPECT_FALSE(Effect::Load(node.get(), context.get()));
        EXPECT_TRUE(capture.Contains(c.message));
    }
    EXPECT_EQ(node->GetNumSubNodes(), 0u);

    Orvane::Test::LogCapture capture;
    EXPECT_FALSE(Effect::Load(node.get(), nullptr));
    LoadContext empty;
    EXPECT_FALSE(Effect::Load(node.get(), &empty));
    const auto records = capture.Records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].text, "invalid loadContext");
    EXPECT_EQ(records[1].text, "invalid xmlNode");
}

TEST(EffectFile, CreatingFromTheContextReportsWhatIsMissing)
{
    Orvane::Test::LogCapture capture;
    EXPECT_EQ(CreateEffectFromContext(nullptr), nullptr);
    auto context = ParseText("<Effect/>");
    EXPECT_EQ(CreateEffectFromContext(context.get()), nullptr); // no current document
    NodeDocument document;
    EXPECT_EQ(CreateEffectFromContext(context.get()), nullptr);
    auto unknown = ParseText("<Effect classId=\"unknown\"/>");
    EXPECT_EQ(CreateEffectFromContext(unknown.get()), nullptr);
    const auto records = capture.Records();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].text, "invalid node to create effect from");
    EXPECT_EQ(records[1].text, "invalid fxDocument");
    EXPECT_EQ(records[2].text, "invalid classId");

    auto known = ParseText(std::string("<Effect classId=\"") + kPlainClassId + "\"/>");
    Ref<Effect> made(CreateEffectFromContext(known.get()));
    ASSERT_NE(made.get(), nullptr);
    EXPECT_EQ(made->GetClassId(), kPlainClassId);
    EXPECT_EQ(made->GetName(), "Plain");
    EXPECT_EQ(made->GetColour(), Testing::kPlainColour);
}

} // namespace
} // namespace Orvane::FXBase
