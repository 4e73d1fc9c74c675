// The render queue and export profiles: the jobs, their order, the lines the writers
// produce and the rules of the streaming project reader.
#include "FXBaseTestUtil.h"
#include "LogCapture.h"
#include "StreamFeeder.h"

#include "Core/System/FastXml.h"
#include "Core/System/MemStream.h"
#include "Core/System/StringUtils.h"
#include "FXBase/Application/Document.h"
#include "FXBase/Application/Layer.h"
#include "FXBase/Application/LoadContext.h"
#include "FXBase/Application/RenderQueue.h"
#include "FXBase/Application/SaveContext.h"
#include "FXBase/Application/Scene.h"
#include "FXBase/Application/Settings.h"
#include "FXBase/Resource/Resource.h"
#include "FXBase/Resource/ResourceImporter.h"
#include "FXBase/Application/ResourceManager.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace Orvane::FXBase {
namespace {

using Testing::Contents;
using Testing::Crlf;
using Testing::RecordingNode;

// A document with a queue and a first scene holding layer "layer-1" ("Main") with the
// node "node-1" ("Cam"), and resource 1.
struct QueueDocument {
    Document document;
    Layer* layer = nullptr;
    RecordingNode* node = nullptr;
    Resource* resource = nullptr;

    QueueDocument()
    {
        EXPECT_TRUE(document.Initialise());
        auto* scene = new Scene();
        document.AddScene(scene);
        scene->Release();
        layer = new Layer();
        layer->SetGuid("layer-1");
        layer->SetName("Main");
        scene->AddLayer(layer);
        node = new RecordingNode();
        node->SetGuid("node-1");
        node->SetName("Cam");
        layer->AddNode(node);
        node->Release();
        layer->RebuildNodeMaps();
        resource = new Resource(1);
        document.GetResourceManager()->AddResource(resource);
        resource->Release();
        Document::SetCurrent(&document);
    }
    RenderQueue& Queue() { return *document.GetRenderQueue(); }
};

// Feeds a text through Core::FastXml into the render queue rules.
class QueueFeeder : public Core::FastXmlInterface {
public:
    RenderQueueStreamReader m_reader;

    QueueFeeder(Document& document, const LoadContext* context, int32_t fileTimeBase = Document::kTicksPerSecond)
    {
        m_reader.SetDocument(&document);
        m_reader.SetLoadContext(context);
        m_reader.SetTimeBases(fileTimeBase, document.GetTimeBase());
    }
    bool OnElementStart(const char* name, int argc, const char** argv, const char*, int) override
    {
        m_names.push_back(name);
        return m_reader.ElementStart(name, argc, argv) != RenderQueueStreamReader::kAbort;
    }
    bool OnElementEnd() override
    {
        m_reader.ElementEnd(m_names.back().c_str());
        m_names.pop_back();
        return true;
    }
    bool Parse(const std::string& text)
    {
        std::string document = "<Orvane>\r\n" + text + "</Orvane>\r\n";
        std::vector<char> buffer(document.begin(), document.end());
        buffer.push_back('\0');
        Core::FastXml* reader = Core::CreateFastXml();
        const bool result = reader->Parse(buffer.data(), static_cast<int>(document.size()), this);
        Core::ReleaseFastXml(reader);
        return result;
    }

private:
    std::vector<std::string> m_names;
};

std::string SaveQueue(const RenderQueue& queue)
{
    Core::MemStream stream;
    SaveContext context(&stream);
    queue.Save(&context);
    return Contents(stream);
}

std::string SaveProfile(const ExportVideoProfile& profile)
{
    Core::MemStream stream;
    SaveContext context(&stream);
    EXPECT_TRUE(profile.Save(&context));
    return Contents(stream);
}

const char* const kDefaultProfileLine =
    "\t\t<ExportVideoProfile name=\"\" width=\"0\" height=\"0\" maxFrames=\"16777216\" fps=\"30.000000\" "
    "exportType=\"0\" codec=\"0\" quality=\"900\" startTime=\"0\" endTime=\"0\" alphaEnabled=\"0\" "
    "audioEnabled=\"0\" audioOffset=\"0\" motionBlurFrames=\"0\" simulationRateScale=\"1\" aaFrames=\"0\" "
    "motionBlurAmount=\"0.000000\" allowLooping=\"0\" prerollEnabled=\"0\" prerollDuration=\"0\" "
    "raytracePasses=\"1\" upscaleMode=\"0\" aiUpscale=\"1\" useViewportRenderer=\"0\" tileGBuffers=\"0\" />\n";

std::vector<RenderQueueItem*> Items(const RenderQueue& queue)
{
    std::vector<RenderQueueItem*> items;
    for (uint32_t i = 0; i < queue.GetNumItems(); ++i)
        items.push_back(queue.GetItem(i));
    return items;
}

TEST(ExportVideoProfile, Lines)
{
    ExportVideoProfile profile;
    EXPECT_EQ(SaveProfile(profile), Crlf(kDefaultProfileLine));

    profile.m_name = "say \"hi\"";
    profile.m_cameraNodeGUID = "cam";
    profile.m_fps = 25.0;
    profile.m_width = 1920;
    profile.m_motionBlurAmount = 0.5;
    EXPECT_EQ(SaveProfile(profile),
              Crlf("\t\t<ExportVideoProfile name=\"say &quot;hi&quot;\" width=\"1920\" height=\"0\" "
                   "maxFrames=\"16777216\" fps=\"25.000000\" exportType=\"0\" codec=\"0\" quality=\"900\" "
                   "startTime=\"0\" endTime=\"0\" alphaEnabled=\"0\" audioEnabled=\"0\" audioOffset=\"0\" "
                   "motionBlurFrames=\"0\" simulationRateScale=\"1\" aaFrames=\"0\" motionBlurAmount=\"0.500000\" "
                   "allowLooping=\"0\" cameraNodeGUID=\"cam\" prerollEnabled=\"0\" prerollDuration=\"0\" "
                   "raytracePasses=\"1\" upscaleMode=\"0\" aiUpscale=\"1\" useViewportRenderer=\"0\" "
                   "tileGBuffers=\"0\" />\n"));

    // Reset keeps the name only.
    profile.Reset();
    EXPECT_EQ(profile.m_name, "say \"hi\"");
    EXPECT_EQ(profile.m_fps, 30.0);
    EXPECT_TRUE(profile.m_cameraNodeGUID.empty());

    Orvane::Test::LogCapture cap;
    EXPECT_FALSE(profile.Save(nullptr));
    SaveContext noStream;
    EXPECT_FALSE(profile.Save(&noStream));
    ASSERT_EQ(cap.Records().size(), 2u);
    EXPECT_EQ(cap.Records()[0].text, "invalid saveCtx");
    EXPECT_EQ(cap.Records()[1].text, "invalid scriptStream");

    EXPECT_STREQ(ExportVideoProfile::GetExportTypeName(3), "Image Frame Sequence (.png, .jpg, .tga, .exr)");
    EXPECT_STREQ(ExportVideoProfile::GetExportTypeName(6), "MP4 (.mp4)");
    EXPECT_STREQ(ExportVideoProfile::GetExportTypeName(7), "Unknown");
    EXPECT_STREQ(ExportVideoProfile::GetExportTypeName(-1), "Unknown");
}

TEST(RenderQueue, WriterLinesAndItemsWithoutTargets)
{
    QueueDocument fixture;
    RenderQueue& queue = fixture.Queue();
    auto* whole = new DocumentRenderQueueItem();
    whole->SetEnabled(false);
    whole->SetTargetFilename("C:\\out\\a \"b\".mov");
    queue.AddItem(whole);
    queue.AddItem(new LayerRenderQueueItem()); // no layer: not written
    auto* layer = new LayerRenderQueueItem();
    layer->SetLayer(fixture.layer);
    queue.AddItem(layer);
    auto* node = new NodeRenderQueueItem();
    node->SetNode(fixture.node);
    queue.AddItem(node);
    auto* noNode = new NodeRenderQueueItem();
    noNode->SetLayerId("layer-1"); // no node: not written
    queue.AddItem(noNode);
    queue.AddItem(new TranscodeRenderQueueItem()); // no resource: not written
    auto* transcode = new TranscodeRenderQueueItem();
    transcode->SetResource(fixture.resource);
    transcode->SetTargetFilename("t.mov");
    queue.AddItem(transcode);

    const std::string profile = kDefaultProfileLine;
    EXPECT_EQ(SaveQueue(queue),
              Crlf("\t\t<RenderQueue>\n"
                   "\t\t<DocumentRenderQueueItem enabled=\"0\" targetFilename=\"C:\\out\\a &quot;b&quot;.mov\" >\n" +
                   profile +
                   "\t\t</DocumentRenderQueueItem>\n"
                   "\t\t<LayerRenderQueueItem enabled=\"1\" layerId=\"layer-1\" targetFilename=\"\">\n" +
                   profile +
                   "\t\t</LayerRenderQueueItem>\n"
                   "\t\t<NodeRenderQueueItem enabled=\"1\" layerId=\"layer-1\" nodeId=\"node-1\" "
                   "targetFilename=\"\">\n" +
                   profile +
                   "\t\t</NodeRenderQueueItem>\n"
                   "\t\t<TranscodeRenderQueueItem enabled=\"1\" resId=\"1\" targetFilename=\"t.mov\" >\n" +
                   profile +
                   "\t\t</TranscodeRenderQueueItem>\n"
                   "\t\t</RenderQueue>\n"));

    // Names: the layer with its camera node, the node, the whole document.
    EXPECT_EQ(whole->GetName(), "Scene");
    EXPECT_EQ(layer->GetName(), "Main");
    layer->GetProfile().m_cameraNodeGUID = "node-1";
    EXPECT_EQ(layer->GetName(), "Main: Cam");
    EXPECT_EQ(node->GetName(), "Cam");
    EXPECT_EQ(noNode->GetName(), "");

    Orvane::Test::LogCapture cap;
    EXPECT_FALSE(queue.Save(nullptr));
    queue.AddItem(nullptr);
    EXPECT_TRUE(cap.Contains("invalid saveContext"));
    EXPECT_TRUE(cap.Contains("invalid resource"));
    EXPECT_EQ(queue.GetNumItems(), 7u);
}

TEST(RenderQueue, NodeItemReadsBackWithItsProfile)
{
    QueueDocument written;
    auto* node = new NodeRenderQueueItem();
    node->SetNode(written.node);
    node->SetTargetFilename("node.mov");
    node->GetProfile().m_cameraNodeGUID = "node-1";
    node->GetProfile().m_fps = 25.0;
    node->GetProfile().m_width = 1920;
    node->GetProfile().m_startTime = 6000;
    written.Queue().AddItem(node);
    const std::string text = SaveQueue(written.Queue());

    QueueDocument read;
    LoadContext context;
    QueueFeeder feeder(read.document, &context);
    Orvane::Test::LogCapture cap;
    ASSERT_TRUE(feeder.Parse(text));
    EXPECT_TRUE(cap.Records().empty()) << cap.DebugOutput();
    ASSERT_EQ(read.Queue().GetNumItems(), 1u);
    const RenderQueueItem* item = read.Queue().GetItem(0);
    ASSERT_EQ(item->GetType(), RenderQueueItem::kNodeItem);
    EXPECT_EQ(static_cast<const NodeRenderQueueItem*>(item)->GetNode(), read.node);
    EXPECT_EQ(item->GetProfile().m_cameraNodeGUID, "node-1");
    EXPECT_EQ(item->GetProfile().m_fps, 25.0);
    EXPECT_EQ(item->GetProfile().m_width, 1920);
    EXPECT_TRUE(item->IsEnabled());
    EXPECT_EQ(SaveQueue(read.Queue()), text);
}

TEST(RenderQueue, ReadingRules)
{
    QueueDocument fixture;
    Document& document = fixture.document;
    // The resource stored as 7 was loaded as 1; nothing was loaded for 9.
    LoadContext context;
    context.AddResourceIdMapping(7, 1);
    const std::map<std::string, std::string> renamed = {{"stored-layer", "layer-1"}};
    QueueFeeder feeder(document, &context, 100);
    feeder.m_reader.SetLayerGuidMap(&renamed);
    const std::string profile = "<ExportVideoProfile name=\"P\" startTime=\"50\" endTime=\"-3\" width=\"64\"/>";
    Orvane::Test::LogCapture cap;
    ASSERT_TRUE(feeder.Parse(
        "<RenderQueue>"
        "<DocumentRenderQueueItem targetFilename=\"a&quot;b\">" + profile + "</DocumentRenderQueueItem>"
        "<LayerRenderQueueItem enabled=\"1\" layerId=\"stored-layer\"/>"
        "<NodeRenderQueueItem enabled=\"1\" layerId=\"stored-layer\" nodeId=\"node-1\">" + profile +
        "</NodeRenderQueueItem>"
        "<TranscodeRenderQueueItem enabled=\"1\" resId=\"7\"/>"
        "<TranscodeRenderQueueItem enabled=\"1\" resId=\"9\">" + profile + "</TranscodeRenderQueueItem>"
        "<TranscodeRenderQueueItem enabled=\"1\" resId=\"1\"/>"
        "</RenderQueue>"));
    EXPECT_TRUE(cap.Records().empty()) << cap.DebugOutput();

    const std::vector<RenderQueueItem*> items = Items(fixture.Queue());
    ASSERT_EQ(items.size(), 3u);
    // Without enabled the job is disabled; times are converted from base 100; the name
    // attribute is not read.
    EXPECT_EQ(items[0]->GetType(), RenderQueueItem::kDocumentItem);
    EXPECT_FALSE(items[0]->IsEnabled());
    EXPECT_EQ(items[0]->GetTargetFilename(), "a\"b");
    EXPECT_EQ(items[0]->GetProfile().m_startTime, 3000);
    EXPECT_EQ(items[0]->GetProfile().m_endTime, -180);
    EXPECT_EQ(items[0]->GetProfile().m_width, 64);
    EXPECT_EQ(items[0]->GetProfile().m_name, "");
    // The layer stored under its old GUID is found under its new one; the node job uses
    // the stored GUID as written and finds nothing.
    ASSERT_EQ(items[1]->GetType(), RenderQueueItem::kLayerItem);
    EXPECT_EQ(static_cast<LayerRenderQueueItem*>(items[1])->GetLayer(), fixture.layer);
    // Resource 7 became 1; 9 names nothing, and 1 is not a stored id of this load.
    ASSERT_EQ(items[2]->GetType(), RenderQueueItem::kTranscodeItem);
    EXPECT_EQ(static_cast<TranscodeRenderQueueItem*>(items[2])->GetResource(), fixture.resource);
    EXPECT_EQ(items[2]->GetProfile().m_width, 0);
    // Profiles of elements that produced no job reached neither a job nor the settings.
    EXPECT_EQ(document.GetSettings().GetExportVideoProfile().m_width, 0);

    // Anywhere else a profile sets the project settings' profile.
    ASSERT_TRUE(feeder.Parse(profile));
    EXPECT_EQ(document.GetSettings().GetExportVideoProfile().m_width, 64);
    EXPECT_EQ(document.GetSettings().GetExportVideoProfile().m_startTime, 3000);
}

TEST(RenderQueue, SettingsPassReadsOnlyTheSettingsProfile)
{
    QueueDocument fixture;
    QueueFeeder feeder(fixture.document, nullptr);
    feeder.m_reader.SetSettingsOnly(true);
    ASSERT_TRUE(feeder.Parse("<DocumentRenderQueueItem enabled=\"1\"><ExportVideoProfile width=\"5\"/>"
                             "</DocumentRenderQueueItem><ExportVideoProfile height=\"6\"/>"));
    EXPECT_EQ(fixture.Queue().GetNumItems(), 0u);
    EXPECT_EQ(fixture.document.GetSettings().GetExportVideoProfile().m_width, 0);
    EXPECT_EQ(fixture.document.GetSettings().GetExportVideoProfile().m_height, 6);
}

TEST(RenderQueue, TimesThatCannotBeHeldEndTheLoad)
{
    for (const char* text : {"<ExportVideoProfile startTime=\"2147483647\"/>",
                             "<ExportVideoProfile endTime=\"-2147483648\"/>",
                             "<ExportVideoProfile startTime=\"99999999999999\"/>"}) {
        SCOPED_TRACE(text);
        QueueDocument fixture;
        QueueFeeder feeder(fixture.document, nullptr, 100);
        Orvane::Test::LogCapture cap;
        EXPECT_FALSE(feeder.Parse(text));
        EXPECT_TRUE(cap.Contains("cannot be held as a time of the document")) << cap.DebugOutput();
        EXPECT_EQ(fixture.document.GetSettings().GetExportVideoProfile().m_startTime, 0);
    }
    // At the largest value that still fits, the load goes on.
    QueueDocument fixture;
    QueueFeeder feeder(fixture.document, nullptr, 100);
    EXPECT_TRUE(feeder.Parse("<ExportVideoProfile startTime=\"35791394\"/>"));
    EXPECT_EQ(fixture.document.GetSettings().GetExportVideoProfile().m_startTime, 2147483640);
}

TEST(RenderQueue, MovesRemovalAndStaleItems)
{
    QueueDocument fixture;
    RenderQueue& queue = fixture.Queue();
    std::vector<RenderQueueItem*> items;
    for (int i = 0; i < 4; ++i) {
        items.push_back(new DocumentRenderQueueItem());
        queue.AddItem(items.back());
    }
    using List = std::vector<RenderQueueItem*>;
    EXPECT_TRUE(queue.MoveItemAfter(items[3], items[0]));
    EXPECT_EQ(Items(queue), (List{items[1], items[2], items[3], items[0]}));
    EXPECT_TRUE(queue.MoveItemBefore(items[1], items[0]));
    EXPECT_EQ(Items(queue), (List{items[0], items[1], items[2], items[3]}));
    EXPECT_TRUE(queue.MoveItemBefore(items[3], items[1]));
    EXPECT_EQ(Items(queue), (List{items[0], items[2], items[1], items[3]}));

    // A target that is not listed, or the item itself: nothing moves, nothing is lost.
    DocumentRenderQueueItem outside;
    EXPECT_FALSE(queue.MoveItemBefore(&outside, items[0]));
    EXPECT_FALSE(queue.MoveItemAfter(&outside, items[2]));
    EXPECT_FALSE(queue.MoveItemAfter(items[0], &outside));
    EXPECT_FALSE(queue.MoveItemAfter(items[0], items[0]));
    EXPECT_EQ(Items(queue), (List{items[0], items[2], items[1], items[3]}));

    // RemoveItem hands the item back.
    queue.RemoveItem(items[2]);
    queue.RemoveItem(&outside);
    EXPECT_EQ(Items(queue), (List{items[0], items[1], items[3]}));
    delete items[2];

    auto* gone = new LayerRenderQueueItem();
    gone->SetLayerId("no-such-layer");
    queue.AddItem(gone);
    auto* kept = new LayerRenderQueueItem();
    kept->SetLayer(fixture.layer);
    queue.AddItem(kept);
    auto* goneNode = new NodeRenderQueueItem();
    goneNode->SetLayerId("layer-1");
    goneNode->SetNodeId("no-such-node");
    queue.AddItem(goneNode);
    queue.RemoveStaleItems();
    EXPECT_EQ(Items(queue), (List{items[0], items[1], items[3], kept}));

    queue.Clear();
    EXPECT_EQ(queue.GetNumItems(), 0u);
    EXPECT_EQ(queue.GetItem(0), nullptr);
}

TEST(RenderQueue, TranscodeItemNameShowsTheFileAndStatus)
{
    auto* importer = new ResourceImporter();
    importer->AddPropertyString("", "Filename", "C:\\media\\clip.mov", nullptr);
    auto* resource = new Resource(importer);
    importer->Release();
    resource->SetLoadTime(1.5f);
    TranscodeRenderQueueItem item;
    EXPECT_EQ(item.GetName(), "");
    item.SetResource(resource);
    EXPECT_EQ(item.GetName(), "clip.mov Loaded in 1.50s");
    resource->Release();
}

TEST(RenderQueue, TranscodeItemHoldsItsResource)
{
    auto* resource = new Resource(4);
    {
        TranscodeRenderQueueItem item;
        item.SetResource(resource);
        EXPECT_EQ(resource->GetRefCount(), 2u);
        item.SetResource(resource);
        EXPECT_EQ(resource->GetRefCount(), 2u);
    }
    EXPECT_EQ(resource->GetRefCount(), 1u);
    resource->Release();
}

} // namespace
} // namespace Orvane::FXBase
