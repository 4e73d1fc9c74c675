// Broken and hostile project texts: the reader answers false with a message and never
// crashes (the suite runs under the address and undefined-behaviour sanitizers).
#include "FXBase/Application/DisplayGroup.h"
#include "FXBase/Application/DocXmlInterface.h"
#include "FXBase/Application/Document.h"
#include "FXBase/Application/Layer.h"
#include "FXBase/Application/Node.h"
#include "FXBase/Application/LoadContext.h"
#include "FXBase/Application/Scene.h"
#include "LogCapture.h"
#include "ProjectTestUtil.h"

#include <gtest/gtest.h>

#include <vector>

namespace Orvane::FXBase {
namespace {

using Testing::CrLf;
using Testing::PlayerFactories;
using Testing::ReplaceAll;

// The sample's text without its NUL byte.
std::string Sample()
{
    std::string text = Testing::SampleText();
    if (!text.empty() && text.back() == '\0')
        text.pop_back();
    return text;
}

// Whether some record's expression or text holds the fragment.
bool Logged(const Orvane::Test::LogCapture& capture, const std::string& fragment)
{
    for (const Orvane::Test::LogRecord& record : capture.Records()) {
        if (record.expression.find(fragment) != std::string::npos || record.text.find(fragment) != std::string::npos)
            return true;
    }
    return false;
}

class HostileProject : public ::testing::Test {
protected:
    // A full load of the text into a fresh document.
    bool Load(const std::string& text, int32_t mode = DocXmlInterface::kModeFull)
    {
        m_document = std::make_unique<Document>();
        EXPECT_TRUE(m_document->Initialise());
        LoadContext context;
        return LoadDocumentXml(&context, m_document.get(), text.data(), text.size(), mode);
    }

    PlayerFactories m_factories;
    std::unique_ptr<Document> m_document;
};

TEST_F(HostileProject, EveryPrefixBeforeTheRootEndFails)
{
    const std::string text = Sample();
    const size_t rootEnd = text.rfind("</Orvane>");
    ASSERT_NE(rootEnd, std::string::npos);
    ASSERT_TRUE(Load(text));
    Orvane::Test::LogCapture capture;
    for (size_t length = 0; length <= rootEnd; ++length) {
        capture.Clear();
        EXPECT_FALSE(Load(text.substr(0, length))) << length;
        EXPECT_FALSE(capture.Records().empty()) << "no message for a prefix of " << length;
    }
    capture.Clear();
    EXPECT_FALSE(Load(text.substr(0, rootEnd)));
    EXPECT_TRUE(capture.Contains("elements still open")) << capture.DebugOutput();
}

TEST_F(HostileProject, DeletingAnyOneLineNeverCrashes)
{
    const std::string text = Sample();
    std::vector<size_t> starts{0};
    for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1))
        starts.push_back(at + 1);
    Orvane::Test::LogCapture capture;
    for (size_t i = 0; i + 1 < starts.size(); ++i) {
        const std::string shorter = text.substr(0, starts[i]) + text.substr(starts[i + 1]);
        Load(shorter);
    }
}

TEST_F(HostileProject, BrokenStructureEndsTheLoadWithItsMessage)
{
    const std::string text = Sample();
    struct Case {
        const char* what;
        std::string text;
        const char* message;
    };
    std::string deepElements = "<Orvane>";
    for (int i = 0; i < 1100; ++i)
        deepElements += "<Deep>";
    for (int i = 0; i < 1100; ++i)
        deepElements += "</Deep>";
    deepElements += "</Orvane>";
    std::string deepGroups = "\t<PropertyManager>\n";
    for (int i = 0; i < 40; ++i)
        deepGroups += "<GRP name=\"G" + std::to_string(i) + "\">";
    for (int i = 0; i < 40; ++i)
        deepGroups += "</GRP>";
    const std::string rootManager = "\t<PropertyManager>\r\n\t\t<GRP name=\"Attributes\"";

    const std::vector<Case> cases = {
        {"declaration", "<?xml version=\"1.0\"?>\r\n" + text, "m_elementStackPosition >= 0"},
        {"extra end tag", text + "</Orvane>\r\n", "m_elementStackPosition >= 0"},
        {"second root", ReplaceAll(text, "</Orvane>", "</Orvane><Orvane></Orvane>"), "Multiple doc root nodes"},
        {"one-attribute segment",
         ReplaceAll(text, "<Segment start=\"0\" end=\"500\" anchors=\"0\" uid=\"1\" />", "<Segment start=\"0\"/>"),
         "No node for timesegment"},
        {"unknown importer",
         ReplaceAll(text, "6B320F1F-48BB-4214-99B5-FF01DEDA59BA", "00000000-0000-0000-0000-00000000FFFF"),
         "m_resourceImporter && m_resourceId >= 0"},
        {"1100 nested elements", deepElements, "nested deeper than 1024"},
        {"40 nested groups", ReplaceAll(text, rootManager, deepGroups + rootManager), "nested deeper than 32"},
        {"negative time base", ReplaceAll(text, "timeBase=\"100\"", "timeBase=\"-100\""), "invalid timeBase"},
        {"effect outside a layer", "<Orvane><Effect classId=\"x\"/></Orvane>", "No layer for effect"},
        {"layer outside a scene", "<Orvane><Layer name=\"x\"/></Orvane>", "No scene or bin for layer"},
        {"child node outside a node", "<Orvane><CN name=\"x\" uid=\"1\"/></Orvane>", "No effect for childnode"},
        {"key outside a property", "<Orvane><Key time=\"1\"/></Orvane>", "0"},
        {"cue point without a manager", "<Orvane><CuePoint time=\"1\"/></Orvane>", "No cue point manager for cue point"},
        {"selection set outside a layer", "<Orvane><SelectionSet name=\"x\"/></Orvane>", "No layer for selection set"},
        {"resource inside a resource",
         "<Orvane><ResourceManager><Resource id=\"1\" classId=\"6B320F1F-48BB-4214-99B5-FF01DEDA59BA\"><PropertyManager>"
         "<Resource id=\"2\" classId=\"6B320F1F-48BB-4214-99B5-FF01DEDA59BA\"></Resource>"
         "<GRP name=\"\"><PRP name=\"Separator\" propertyType=\"0\" value=\";\"/></GRP>"
         "</PropertyManager></Resource></ResourceManager></Orvane>",
         "Resource inside a resource"},
    };
    for (const Case& test : cases) {
        ASSERT_NE(test.text, text) << test.what;
        Orvane::Test::LogCapture capture;
        EXPECT_FALSE(Load(test.text)) << test.what;
        EXPECT_TRUE(Logged(capture, test.message)) << test.what << "\n" << capture.DebugOutput();
    }
}

TEST_F(HostileProject, TimesPast32BitsAreLimitedWithAWarning)
{
    // One absurd time costs nothing but itself: it is limited to the 32-bit range, named
    // in a warning, and the load goes on.
    const std::string text = Sample();
    const struct {
        const char* what;
        std::string text;
        const char* value;
    } cases[] = {
        {"segment", ReplaceAll(text, "end=\"1000\"", "end=\"2147483647\""), "time 2147483647 "},
        {"key", ReplaceAll(text, "<Key time=\"500\"", "<Key time=\"99999999999\""), "time 99999999999 "},
        {"cue point", ReplaceAll(text, "time=\"25\"", "time=\"-99999999999999999999\""), "time -99999999999999999999 "},
    };
    for (const auto& test : cases) {
        ASSERT_NE(test.text, text) << test.what;
        Orvane::Test::LogCapture capture;
        EXPECT_TRUE(Load(test.text)) << test.what << "\n" << capture.DebugOutput();
        EXPECT_TRUE(Logged(capture, test.value)) << test.what << "\n" << capture.DebugOutput();
        EXPECT_TRUE(Logged(capture, "does not fit 32 bits in the document's time base")) << test.what;
    }
}

TEST_F(HostileProject, TextCutInsideAResourceKeyframeEndsTheLoadSafely)
{
    // The keyframe track left pending belongs to the importer the load releases at its end.
    const std::string text = "<Resource id=\"\" classId=\"6CF64E5E-C379-442B-B6F7-A4E869011812\"><PropertyManager>"
                             "<GRP =\"\"><PRP =\"\"><Keyframe><Key><";
    Orvane::Test::LogCapture capture;
    EXPECT_FALSE(Load(text));
    EXPECT_FALSE(capture.Records().empty());
    EXPECT_FALSE(Load("<Orvane><ResourceManager>" + text));
}

TEST_F(HostileProject, OddButValidValuesLoad)
{
    const std::string text = Sample();
    {
        Orvane::Test::LogCapture capture;
        ASSERT_TRUE(Load(ReplaceAll(text, "<GCLink mode=\"0\"", "<GCLink mode=\"9\""))) << capture.DebugOutput();
        EXPECT_TRUE(capture.Contains("GCLink of unknown mode 9 ignored"));
    }
    // The largest ids and keys.
    std::string large = ReplaceAll(text, "id=\"7\">", "id=\"2147483647\">");
    large = ReplaceAll(large, "key=\"3\"", "key=\"2147483647\"");
    large = ReplaceAll(large, "displayGroupKey=\"3\"", "displayGroupKey=\"2147483647\"");
    large = ReplaceAll(large, "uid=\"2\"", "uid=\"2147483647\"");
    large = ReplaceAll(large, "<Resource id=\"7\"", "<Resource id=\"2147483647\"");
    Orvane::Test::LogCapture capture;
    ASSERT_TRUE(Load(large)) << capture.DebugOutput();
    Layer& stage = *m_document->GetScene(0)->GetLayer(0);
    EXPECT_EQ(m_document->GetScene(0)->GetId(), 2147483647);
    EXPECT_EQ(stage.GetDisplayGroup(0)->GetKey(), 2147483647);
    EXPECT_EQ(stage.FindNodeByName("Null")->GetDisplayGroupKey(), 2147483647);
    EXPECT_EQ(stage.GetTime().GetSegment(1)->GetUid(), 2147483647);
}

TEST_F(HostileProject, DuplicateSegmentsLeaveOneEach)
{
    const std::string segment = "<Segment start=\"0\" end=\"1000\" anchors=\"0\" uid=\"1\" name=\"Intro\"/>";
    const std::string text = ReplaceAll(Sample(), segment, segment + segment + segment);
    ASSERT_TRUE(Load(text));
    Layer& stage = *m_document->GetScene(0)->GetLayer(0);
    ASSERT_EQ(stage.GetTime().GetNumSegments(), 2u);
    EXPECT_EQ(stage.GetTime().GetSegment(0)->GetName(), "Intro");
    EXPECT_EQ(stage.GetTime().GetSegment(0)->GetUid(), 1);
}

} // namespace
} // namespace Orvane::FXBase
