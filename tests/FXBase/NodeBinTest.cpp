// Node bins and node-bin documents: the file written byte for byte, reading it back from
// its tree, the refusals of the reader, and copies of bins.
#include "NodeFileTestUtil.h"

#include "LogCapture.h"

#include "FXBase/Application/Layer.h"
#include "FXBase/Application/NodeBin.h"
#include "FXBase/Application/NodeBinDocument.h"
#include "FXBase/Application/ResourceManager.h"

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

struct NodeBinFixture : testing::Test {
    // A bin "Lights" whose layer holds one plain node.
    NodeBin* MakeBin(NodeBinDocument& owner)
    {
        auto* bin = new NodeBin(&owner);
        bin->SetName("Lights");
        bin->SetCategory("Stage & Set");
        bin->SetGuid("bin-guid");
        bin->AddAuthor("A&B");
        bin->AddAuthor("a&b"); // the same author
        bin->AddAuthor("<Zed>");
        auto* layer = new Layer();
        layer->SetName("Layer \"1\"");
        layer->SetGuid("layer-guid");
        layer->GetTime().AddSegment(new TimeSegment(0, 6000));
        Ref<PlainEffect> node(document.Create<PlainEffect>(kPlainClassId));
        node->SetName("Spot");
        node->SetGuid("node-guid");
        layer->AddNode(node.get());
        bin->SetLayer(layer);
        return bin;
    }

    NodeDocument document;
};

TEST_F(NodeBinFixture, WritesTheFile)
{
    NodeBinDocument bins;
    bins.AddBin(MakeBin(bins));
    bins.AddBin(new NodeBin(&bins)); // no layer: writes nothing
    Core::MemStream stream;
    SaveContext context(&stream, false, "build \"7\"");
    ASSERT_TRUE(bins.Save(&context));

    const std::string nodeText = SaveText(*bins.GetBin(0)->GetLayer()->GetNode(0));
    EXPECT_EQ(Contents(stream),
              Crlf("<Orvane version=\"1\" isCompiledProject=\"0\" build=\"build &quot;7&quot;\" timeBase=\"6000\" >\n"
                   "\t\t<NodeBinDocument>\n"
                   "\t<ResourceManager numResources=\"0\">\n"
                   "\t</ResourceManager>\n"
                   "\t\t<NodeBin guid=\"bin-guid\" name=\"Lights\" category=\"Stage & Set\">\n"
                   "\t\t<AuthorData>\n"
                   "\t\t\t<Author name=\"A&amp;B\" />\n"
                   "\t\t\t<Author name=\"&lt;Zed&gt;\" />\n"
                   "\t\t</AuthorData>\n"
                   "\t\t<Layer name=\"Layer &quot;1&quot;\" expanded=\"0\" visible=\"1\" solo=\"0\" guid=\"layer-guid\" "
                   "colour=\"8881538\">\n"
                   "\t<Time>\n"
                   "\t<Segment start=\"0\" end=\"6000\" anchors=\"0\" uid=\"0\" name=\"S1\"/>\n"
                   "\t</Time>\n") +
                  nodeText +
                  Crlf("\t\t<CuePointManager>\n"
                       "\t\t</CuePointManager>\n"
                       "\t\t</Layer>\n"
                       "\t\t</NodeBin>\n"
                       "\t\t</NodeBinDocument>\n"
                       "</Orvane>\n"));
}

TEST_F(NodeBinFixture, BinWithoutLayerWritesNothing)
{
    NodeBinDocument bins;
    auto* empty = new NodeBin(&bins);
    empty->SetName("Empty");
    bins.AddBin(empty);
    Orvane::Test::LogCapture capture;
    bool saved = true;
    EXPECT_EQ(SaveText(*empty, &saved), "");
    EXPECT_FALSE(saved);
    const std::string text = SaveText(bins, &saved);
    EXPECT_TRUE(saved);
    EXPECT_EQ(text.find("<NodeBin "), std::string::npos);
    EXPECT_NE(text.find("\t\t</NodeBinDocument>\r\n</Orvane>\r\n"), std::string::npos);
    EXPECT_TRUE(capture.Records().empty());
}

TEST_F(NodeBinFixture, FileLoadsBack)
{
    NodeBinDocument written;
    written.AddBin(MakeBin(written));
    // Only quotes are protected in attribute texts; the tree reader's XML library would
    // drop a bare "&".
    written.GetBin(0)->SetCategory("Stage \"Left\"");
    auto context = ParseText(SaveText(written));

    NodeBinDocument read;
    ASSERT_TRUE(read.Load(context.get()));
    ASSERT_EQ(read.GetNumBins(), 1u);
    NodeBin* bin = read.GetBin(0);
    EXPECT_EQ(bin->GetName(), "Lights");
    EXPECT_EQ(bin->GetCategory(), "Stage \"Left\"");
    EXPECT_EQ(bin->GetGuid(), "bin-guid");
    EXPECT_EQ(bin->GetOwnerBinDocument(), &read);
    EXPECT_TRUE(bin->GetAuthors().empty()); // authors are read by the project reader only
    ASSERT_NE(bin->GetLayer(), nullptr);
    EXPECT_EQ(bin->GetLayer()->GetName(), "Layer \"1\"");
    EXPECT_EQ(bin->GetLayer()->GetGuid(), "layer-guid");
    ASSERT_EQ(bin->GetLayer()->GetNumNodes(), 1u);
    EXPECT_EQ(bin->GetLayer()->GetNode(0)->GetName(), "Spot");
    EXPECT_EQ(bin->GetLayer()->FindNodeByGuid("node-guid"), bin->GetLayer()->GetNode(0));
    EXPECT_EQ(bin->GetLayer()->GetTime().GetSegment(0)->GetEnd(), 6000);
}

TEST_F(NodeBinFixture, ReaderRefusals)
{
    struct Case {
        const char* text;
        const char* message;
        int line;
    };
    const Case cases[] = {
        {"<Project><NodeBinDocument/></Project>", "not a valid Orvane document", 315},
        {"<Orvane/>", "not a valid Orvane document", 321},
        {"<Orvane><ResourceManager/><NodeBinDocument/></Orvane>", "not a valid Orvane Node Bin document", 328},
        {"<Orvane><NodeBinDocument><NodeBin guid=\"g\"/></NodeBinDocument></Orvane>", "invalid layer node", 141},
        {"<Orvane><NodeBinDocument><NodeBin name=\"n\"><Layer><Effect classId=\"unknown\"/></Layer></NodeBin>"
         "</NodeBinDocument></Orvane>",
         "unable to load layer", 177},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto context = ParseText(c.text);
        NodeBinDocument bins;
        Orvane::Test::LogCapture capture;
        EXPECT_FALSE(bins.Load(context.get()));
        EXPECT_EQ(bins.GetNumBins(), 0u);
        bool found = false;
        for (const auto& record : capture.Records()) {
            if (record.text == c.message) {
                found = true;
                EXPECT_EQ(record.line, c.line);
                EXPECT_EQ(record.file, "Application\\NodeBin");
            }
        }
        EXPECT_TRUE(found);
        if (c.line == 141 || c.line == 177) {
            EXPECT_TRUE(capture.Contains("unable to load node bin"));
        }
    }

    NodeBinDocument bins;
    Orvane::Test::LogCapture capture;
    EXPECT_FALSE(bins.Load(nullptr));
    LoadContext noTree;
    EXPECT_FALSE(bins.Load(&noTree));
    noTree.SetXmlTree(new Core::XmlDocument());
    EXPECT_FALSE(bins.Load(&noTree));
    EXPECT_FALSE(bins.Save(nullptr));
    SaveContext noStream;
    EXPECT_FALSE(bins.Save(&noStream));
    const auto records = capture.Records();
    ASSERT_EQ(records.size(), 5u);
    EXPECT_EQ(records[0].text, "invalid loadContext");
    EXPECT_EQ(records[1].text, "invalid xmlDocument");
    EXPECT_EQ(records[2].text, "unable to get root node");
    EXPECT_EQ(records[3].text, "invalid saveCtx");
    EXPECT_EQ(records[4].text, "invalid scriptStream");
}

TEST_F(NodeBinFixture, BinsLoadedBeforeAFailureStay)
{
    auto context = ParseText("<Orvane><NodeBinDocument><ResourceManager numResources=\"0\"/>"
                             "<NodeBin name=\"First\"/><NodeBin/><NodeBin name=\"Third\"/></NodeBinDocument></Orvane>");
    NodeBinDocument bins;
    Orvane::Test::LogCapture capture;
    EXPECT_FALSE(bins.Load(context.get()));
    ASSERT_EQ(bins.GetNumBins(), 1u);
    EXPECT_EQ(bins.GetBin(0)->GetName(), "First");
    EXPECT_EQ(bins.GetBin(0)->GetGuid().size(), 36u); // no guid: a new one
    EXPECT_EQ(bins.GetBin(0)->GetLayer(), nullptr);
}

TEST_F(NodeBinFixture, CopyOfABin)
{
    NodeBinDocument bins;
    NodeBin* lights = MakeBin(bins);
    bins.AddBin(lights);
    std::unique_ptr<NodeBin> copy(lights->Copy());
    EXPECT_EQ(copy->GetName(), "Lights Copy");
    EXPECT_EQ(copy->GetCategory(), "Stage & Set");
    EXPECT_EQ(copy->GetGuid().size(), 36u);
    EXPECT_NE(copy->GetGuid(), lights->GetGuid());
    EXPECT_TRUE(copy->GetAuthors().empty());
    EXPECT_EQ(copy->GetOwnerBinDocument(), &bins);
    ASSERT_NE(copy->GetLayer(), nullptr);
    EXPECT_NE(copy->GetLayer(), lights->GetLayer());
    ASSERT_EQ(copy->GetLayer()->GetNumNodes(), 1u);
    EXPECT_EQ(copy->GetLayer()->GetNode(0)->GetName(), "Spot");
    EXPECT_NE(copy->GetLayer()->GetNode(0)->GetGuid(), "node-guid");

    bins.RemoveBin(copy.get()); // not listed: nothing happens
    EXPECT_EQ(bins.GetNumBins(), 1u);
    bins.RemoveBin(lights);
    EXPECT_EQ(bins.GetNumBins(), 0u);
}

TEST_F(NodeBinFixture, DocumentDefaultsAndFileName)
{
    NodeBinDocument bins;
    EXPECT_EQ(bins.GetTimeBase(), 6000);
    EXPECT_EQ(bins.GetFactoryManager(), document->GetFactoryManager());
    EXPECT_EQ(bins.GetResourceManager()->GetDocument(), nullptr);
    bins.MakeFileName("Set", "C:\\Bins");
    const std::string& path = bins.GetPath();
    ASSERT_EQ(path.size(), std::string("C:\\Bins\\Set_").size() + 36 + std::string(".ofxbin").size());
    EXPECT_EQ(path.rfind("C:\\Bins\\Set_", 0), 0u);
    EXPECT_EQ(path.substr(path.size() - 7), ".ofxbin");
}

} // namespace
} // namespace Orvane::FXBase
