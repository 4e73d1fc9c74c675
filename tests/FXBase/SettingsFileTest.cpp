// The project settings in the project file: the exact lines the writer produces, the
// reading rules of the streaming project reader, the shader-combination merge and the
// translation of the stored resource ids after a load.
#include "FXBaseTestUtil.h"
#include "LogCapture.h"
#include "StreamFeeder.h"

#include "Core/System/FastXml.h"
#include "Core/System/MemStream.h"
#include "Core/System/StringUtils.h"
#include "Core/System/XmlDocument.h"
#include "FXBase/Application/Document.h"
#include "FXBase/Application/Layer.h"
#include "FXBase/Application/Scene.h"
#include "FXBase/Application/LoadContext.h"
#include "FXBase/Application/RenderQueue.h"
#include "FXBase/Application/SaveContext.h"
#include "FXBase/Application/Settings.h"
#include "FXBase/Resource/Resource.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Orvane::FXBase {
namespace {

using Testing::Contents;
using Testing::Crlf;

// Feeds a text through Core::FastXml into the settings rules the way the project reader
// does: Settings switches settings reading on and off, the settings take what they
// recognise, and ExportVideoProfile goes to the render queue rules.
class SettingsFeeder : public Core::FastXmlInterface {
public:
    SettingsFeeder(Document& document, bool allValues) : m_document(document), m_allValues(allValues)
    {
        m_queue.SetDocument(&document);
        m_queue.SetTimeBases(Document::kTicksPerSecond, Document::kTicksPerSecond);
    }

    bool OnElementStart(const char* name, int argc, const char** argv, const char*, int) override
    {
        m_names.push_back(name);
        if (Core::StrICmp(name, "Settings") == 0) {
            m_inside = true;
            return true;
        }
        if (m_document.GetSettings().ReadElement(name, argc, argv, m_inside, m_allValues))
            return true;
        return m_queue.ElementStart(name, argc, argv) != RenderQueueStreamReader::kAbort;
    }
    bool OnElementEnd() override
    {
        const std::string name = m_names.back();
        m_names.pop_back();
        if (Core::StrICmp(name, "Settings") == 0)
            m_inside = false;
        m_queue.ElementEnd(name.c_str());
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
    Document& m_document;
    bool m_allValues;
    bool m_inside = false;
    RenderQueueStreamReader m_queue;
    std::vector<std::string> m_names;
};

std::string SaveSettings(const Settings& settings)
{
    Core::MemStream stream;
    SaveContext context(&stream);
    EXPECT_TRUE(settings.Save(&context));
    return Contents(stream);
}

// Repeats a line for entries 0 to count - 1; "#" stands for the entry.
std::string Lines(const std::string& line, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i) {
        std::string entry = line;
        Core::ReplaceAll(entry, "#", std::to_string(i));
        text += entry;
    }
    return text;
}

const std::string kDefaultSettings =
    "\t<Settings>\n"
    "\t\t<Title value=\"Untitled Project\"/>\n"
    "\t\t<EndBehavior value=\"1\"/>\n"
    "\t\t<ShowSetup value=\"1\"/>\n"
    "\t\t<FadeLoader value=\"1\"/>\n"
    "\t\t<PingPong value=\"0,500\"/>\n"
    "\t\t<LoopMusic value=\"0\"/>\n"
    "\t\t<WidescreenMode value=\"12\"/>\n"
    "\t\t<AllowAA value=\"1\"/>\n"
    "\t\t<AllowPerformanceSettings value=\"0\"/>\n"
    "\t\t<AllowMultimonitor value=\"0\"/>\n"
    "\t\t<WebcamEnabled value=\"0\"/>\n"
    "\t\t<Analglyph3dEnabled value=\"0\"/>\n"
    "\t\t<LoadingScreenResource value=\"0\"/>\n"
    "\t\t<LoadingScreenResource2 value=\"0\"/>\n"
    "\t\t<RenderDeviceId value=\"0\"/>\n"
    "\t\t<OscSettings enabled=\"0\" address=\"127.0.0.1\" port=\"4000\" listenerport=\"9001\" "
    "transportEnabled=\"0\" />\n"
    "\t\t<NetworkEnabled value=\"1\" port=\"3776\"/>\n"
    "\t\t<PluginName value=\"Legacy Direct3D 9 Render Plug-in\"/>\n"
    "\t\t<SelectedLayer value=\"\"/>\n"
    "\t\t<OutputWidth value=\"1920\"/>\n"
    "\t\t<OutputHeight value=\"1080\"/>\n"
    "\t\t<OutputResizeMode value=\"0\"/>\n"
    "\t\t<SelectLayersSeparately value=\"1\"/>\n"
    "\t\t<VideoCaptureInPlugin value=\"0\"/>\n"
    "\t\t<FrameRateLimits minRate=\"0\" maxRate=\"1000\"/>\n"
    "\t\t<Export64Bit value=\"1\"/>\n"
    "\t\t<VramBudget value=\"-1\"/>\n"
    "\t\t<SaveThumbnail value=\"1\"/>\n"
    "\t\t<ExposeRotationsAsDegrees enabled=\"1\"/>\n"
    "\t\t<KeyboardTransport enabled=\"0\"/>\n"
    "\t\t<WebGui enabled=\"0\" port=\"8910\"/>\n"
    "\t\t<NdiSettings senderEnabled=\"0\" senderName=\"Vantrel NDI Sender\" />\n"
    "\t\t<ShaderCombinations entries=\"\"/>\n"
    "\t\t<EnableLogging value=\"1\"/>\n"
    "\t\t<ExeIconResource value=\"0\"/>\n"
    "\t\t<PasswordProtectProject value=\"0\"/>\n"
    "\t\t<PresetResolution value=\"0\"/>\n"
    "\t\t<ProjectCompression enabled=\"1\"/>\n"
    "\t\t<DisplayNodeLinksAs value=\"0\"/>\n"
    "\t\t<BackwardsCompatibleProject enabled=\"0\"/>\n"
    "\t\t<KinectEnabled value=\"0\"/>\n"
    "\t\t<MaxNumKinects value=\"4\"/>\n"
    "\t\t<KinectSkeletonEnabled value=\"0\"/>\n"
    "\t\t<KinectNearModeEnabled value=\"0\"/>\n"
    "\t\t<KinectColourEnabled value=\"1\"/>\n"
    "\t\t<KinectDepthResolution value=\"640\"/>\n"
    "\t\t<Kinect2Enabled value=\"0\"/>\n"
    "\t\t<Kinect2SkeletonEnabled value=\"0\"/>\n"
    "\t\t<Kinect2ColourEnabled value=\"1\"/>\n"
    "\t\t<Kinect4Enabled value=\"0\"/>\n"
    "\t\t<Kinect4SkeletonEnabled value=\"0\"/>\n"
    "\t\t<Kinect4BodyIndexEnabled value=\"0\"/>\n"
    "\t\t<Kinect4ColourEnabled value=\"1\"/>\n"
    "\t\t<Kinect4SyncDevicesEnabled value=\"0\"/>\n"
    "\t\t<SpoutSendEnabled value=\"0\"/>\n"
    "\t\t<SpoutReceiveEnabled value=\"0\"/>\n"
    "\t\t<ArtnetEnabled value=\"0\" ipAddr=\"\" globalOffset=\"0\" />\n"
    "\t\t<ArtnetTransport enabled=\"0\" channel=\"1\" />\n"
    "\t\t<ArtnetLayerSelection enabled=\"0\" channel=\"0\" />\n" +
    Lines("\t\t<VideoInDevice index=\"#\" captureMethod=\"1\" name=\"\" width=\"0\" height=\"0\" fps=\"0\" />\n", 4) +
    "\t\t<RealsenseEnabled value=\"0\"/>\n"
    "\t\t<MaxNumRealsenseSensors value=\"4\"/>\n"
    "\t\t<RealsenseColourEnabled value=\"1\"/>\n"
    "\t\t<RealsenseAlignColourDepthEnabled value=\"1\"/>\n"
    "\t\t<OculusSettings oculusEnabled=\"1\" touchRequired=\"0\" useEyeLevel=\"1\" storeAppId=\"\" />\n"
    "\t\t<OpenVRSettings openVREnabled=\"1\"/>\n"
    "\t\t<ExportVideoProfile name=\"\" width=\"0\" height=\"0\" maxFrames=\"16777216\" fps=\"30.000000\" "
    "exportType=\"0\" codec=\"0\" quality=\"900\" startTime=\"0\" endTime=\"0\" alphaEnabled=\"0\" "
    "audioEnabled=\"0\" audioOffset=\"0\" motionBlurFrames=\"0\" simulationRateScale=\"1\" aaFrames=\"0\" "
    "motionBlurAmount=\"0.000000\" allowLooping=\"0\" prerollEnabled=\"0\" prerollDuration=\"0\" "
    "raytracePasses=\"1\" upscaleMode=\"0\" aiUpscale=\"1\" useViewportRenderer=\"0\" tileGBuffers=\"0\" />\n"
    "\t\t<GridGuideSettings secondsGridLines=\"1\" secondsGridSubdivs=\"5\" defaultBpm=\"0\" bpmSubdivs=\"0\" "
    "valueGridlines=\"10\" valueGridSubdivs=\"5\" timelineFps=\"25\" />\n"
    "\t\t<NCAMSettings enabled=\"0\" serverAddr=\"127.0.0.1\" port=\"38860\" />\n"
    "\t\t<StypeSettings enabled=\"0\" serverAddr=\"127.0.0.1\" port=\"6301\" />\n"
    "\t\t<MotiveSettings enabled=\"0\" serverAddr=\"127.0.0.1\" localAddr=\"127.0.0.1\" port=\"1511\" />\n"
    "\t\t<TUIOSettings enabled=\"0\" tcpEnabled=\"0\" serverAddr=\"127.0.0.1\" port=\"3333\" />\n"
    "\t\t<BlacktraxSettings enabled=\"0\" serverAddr=\"127.0.0.1\" port=\"1511\" />\n" +
    Lines("\t\t<UrgLidarSettings sensor=\"#\" serverAddr=\"\" port=\"10940\" />\n", 4) +
    "\t\t<AudioSettings playbackDevice=\"\" captureDevice=\"\" asioDevice=\"\" exportedPlaybackDevice=\"\" "
    "exportedCaptureDevice=\"\" exportedAsioDevice=\"\" exportedUseAsio=\"0\"  >\n" +
    Lines("\t\t\t<MIDIMapDevice index=\"#\" device=\"#\" />\n", 8) +
    "\t\t</AudioSettings>\n"
    "\t</Settings>\n";

// Every value that is read changed to a value of its own (so that two swapped fields
// show), in the writer's layout.
const std::string kChangedSettings =
    "\t<Settings>\n"
    "\t\t<Title value=\"Show &quot;One&quot; &amp; &lt;Two&gt; &apos;x&apos;\"/>\n"
    "\t\t<EndBehavior value=\"2\"/>\n"
    "\t\t<ShowSetup value=\"0\"/>\n"
    "\t\t<FadeLoader value=\"0\"/>\n"
    "\t\t<PingPong value=\"3,4\"/>\n"
    "\t\t<LoopMusic value=\"1\"/>\n"
    "\t\t<WidescreenMode value=\"5\"/>\n"
    "\t\t<AllowAA value=\"0\"/>\n"
    "\t\t<AllowPerformanceSettings value=\"1\"/>\n"
    "\t\t<AllowMultimonitor value=\"1\"/>\n"
    "\t\t<WebcamEnabled value=\"1\"/>\n"
    "\t\t<Analglyph3dEnabled value=\"1\"/>\n"
    "\t\t<LoadingScreenResource value=\"6\"/>\n"
    "\t\t<LoadingScreenResource2 value=\"7\"/>\n"
    "\t\t<RenderDeviceId value=\"8\"/>\n"
    "\t\t<OscSettings enabled=\"1\" address=\"10.0.0.9\" port=\"9\" listenerport=\"10\" transportEnabled=\"1\" />\n"
    "\t\t<NetworkEnabled value=\"0\" port=\"11\"/>\n"
    "\t\t<PluginName value=\"Plug\"/>\n"
    "\t\t<SelectedLayer value=\"Layer A\"/>\n"
    "\t\t<OutputWidth value=\"12\"/>\n"
    "\t\t<OutputHeight value=\"13\"/>\n"
    "\t\t<OutputResizeMode value=\"14\"/>\n"
    "\t\t<SelectLayersSeparately value=\"0\"/>\n"
    "\t\t<VideoCaptureInPlugin value=\"1\"/>\n"
    "\t\t<FrameRateLimits minRate=\"15\" maxRate=\"16\"/>\n"
    "\t\t<Export64Bit value=\"1\"/>\n"
    "\t\t<VramBudget value=\"17\"/>\n"
    "\t\t<SaveThumbnail value=\"0\"/>\n"
    "\t\t<ExposeRotationsAsDegrees enabled=\"0\"/>\n"
    "\t\t<KeyboardTransport enabled=\"1\"/>\n"
    "\t\t<WebGui enabled=\"1\" port=\"18\"/>\n"
    "\t\t<NdiSettings senderEnabled=\"1\" senderName=\"Sender\" />\n"
    "\t\t<ShaderCombinations entries=\"version_5 A_1 B_2\"/>\n"
    "\t\t<EnableLogging value=\"0\"/>\n"
    "\t\t<ExeIconResource value=\"19\"/>\n"
    "\t\t<PasswordProtectProject value=\"1\"/>\n"
    "\t\t<PresetResolution value=\"20\"/>\n"
    "\t\t<ProjectCompression enabled=\"0\"/>\n"
    "\t\t<DisplayNodeLinksAs value=\"21\"/>\n"
    "\t\t<BackwardsCompatibleProject enabled=\"1\"/>\n"
    "\t\t<KinectEnabled value=\"1\"/>\n"
    "\t\t<MaxNumKinects value=\"22\"/>\n"
    "\t\t<KinectSkeletonEnabled value=\"1\"/>\n"
    "\t\t<KinectNearModeEnabled value=\"1\"/>\n"
    "\t\t<KinectColourEnabled value=\"0\"/>\n"
    "\t\t<KinectDepthResolution value=\"23\"/>\n"
    "\t\t<Kinect2Enabled value=\"1\"/>\n"
    "\t\t<Kinect2SkeletonEnabled value=\"1\"/>\n"
    "\t\t<Kinect2ColourEnabled value=\"0\"/>\n"
    "\t\t<Kinect4Enabled value=\"1\"/>\n"
    "\t\t<Kinect4SkeletonEnabled value=\"1\"/>\n"
    "\t\t<Kinect4BodyIndexEnabled value=\"1\"/>\n"
    "\t\t<Kinect4ColourEnabled value=\"0\"/>\n"
    "\t\t<Kinect4SyncDevicesEnabled value=\"0\"/>\n"
    "\t\t<SpoutSendEnabled value=\"1\"/>\n"
    "\t\t<SpoutReceiveEnabled value=\"1\"/>\n"
    "\t\t<ArtnetEnabled value=\"1\" ipAddr=\"2.0.0.1\" globalOffset=\"24\" />\n"
    "\t\t<ArtnetTransport enabled=\"25\" channel=\"26\" />\n"
    "\t\t<ArtnetLayerSelection enabled=\"27\" channel=\"28\" />\n"
    "\t\t<VideoInDevice index=\"0\" captureMethod=\"29\" name=\"Cam0\" width=\"31\" height=\"32\" fps=\"33\" />\n"
    "\t\t<VideoInDevice index=\"1\" captureMethod=\"29\" name=\"Cam1\" width=\"34\" height=\"35\" fps=\"36\" />\n"
    "\t\t<VideoInDevice index=\"2\" captureMethod=\"29\" name=\"Cam2\" width=\"37\" height=\"38\" fps=\"39\" />\n"
    "\t\t<VideoInDevice index=\"3\" captureMethod=\"29\" name=\"Cam3\" width=\"40\" height=\"41\" fps=\"42\" />\n"
    "\t\t<RealsenseEnabled value=\"1\"/>\n"
    "\t\t<MaxNumRealsenseSensors value=\"43\"/>\n"
    "\t\t<RealsenseColourEnabled value=\"0\"/>\n"
    "\t\t<RealsenseAlignColourDepthEnabled value=\"0\"/>\n"
    "\t\t<OculusSettings oculusEnabled=\"0\" touchRequired=\"1\" useEyeLevel=\"0\" storeAppId=\"App\" />\n"
    "\t\t<OpenVRSettings openVREnabled=\"0\"/>\n"
    "\t\t<ExportVideoProfile name=\"\" width=\"44\" height=\"45\" maxFrames=\"46\" fps=\"25.500000\" "
    "exportType=\"6\" codec=\"47\" quality=\"48\" startTime=\"49\" endTime=\"50\" alphaEnabled=\"1\" "
    "audioEnabled=\"1\" audioOffset=\"51\" motionBlurFrames=\"52\" simulationRateScale=\"53\" aaFrames=\"54\" "
    "motionBlurAmount=\"0.250000\" allowLooping=\"1\" cameraNodeGUID=\"cam-guid\" prerollEnabled=\"1\" "
    "prerollDuration=\"55\" raytracePasses=\"56\" upscaleMode=\"57\" aiUpscale=\"58\" useViewportRenderer=\"59\" "
    "tileGBuffers=\"60\" />\n"
    "\t\t<GridGuideSettings secondsGridLines=\"61\" secondsGridSubdivs=\"62\" defaultBpm=\"63\" bpmSubdivs=\"64\" "
    "valueGridlines=\"65\" valueGridSubdivs=\"66\" timelineFps=\"67\" />\n"
    "\t\t<NCAMSettings enabled=\"1\" serverAddr=\"1.1.1.1\" port=\"68\" />\n"
    "\t\t<StypeSettings enabled=\"1\" serverAddr=\"1.1.1.2\" port=\"69\" />\n"
    "\t\t<MotiveSettings enabled=\"1\" serverAddr=\"1.1.1.3\" localAddr=\"1.1.1.4\" port=\"70\" />\n"
    "\t\t<TUIOSettings enabled=\"1\" tcpEnabled=\"1\" serverAddr=\"1.1.1.5\" port=\"71\" />\n"
    "\t\t<BlacktraxSettings enabled=\"1\" serverAddr=\"1.1.1.6\" port=\"72\" />\n"
    "\t\t<UrgLidarSettings sensor=\"0\" serverAddr=\"u0\" port=\"73\" />\n"
    "\t\t<UrgLidarSettings sensor=\"1\" serverAddr=\"u1\" port=\"74\" />\n"
    "\t\t<UrgLidarSettings sensor=\"2\" serverAddr=\"u2\" port=\"75\" />\n"
    "\t\t<UrgLidarSettings sensor=\"3\" serverAddr=\"u3\" port=\"76\" />\n"
    "\t\t<AudioSettings playbackDevice=\"p\" captureDevice=\"c\" asioDevice=\"a\" exportedPlaybackDevice=\"ep\" "
    "exportedCaptureDevice=\"ec\" exportedAsioDevice=\"ea\" exportedUseAsio=\"1\"  >\n"
    "\t\t\t<MIDIMapDevice index=\"0\" device=\"7\" />\n"
    "\t\t\t<MIDIMapDevice index=\"1\" device=\"6\" />\n"
    "\t\t\t<MIDIMapDevice index=\"2\" device=\"5\" />\n"
    "\t\t\t<MIDIMapDevice index=\"3\" device=\"4\" />\n"
    "\t\t\t<MIDIMapDevice index=\"4\" device=\"3\" />\n"
    "\t\t\t<MIDIMapDevice index=\"5\" device=\"2\" />\n"
    "\t\t\t<MIDIMapDevice index=\"6\" device=\"1\" />\n"
    "\t\t\t<MIDIMapDevice index=\"7\" device=\"0\" />\n"
    "\t\t</AudioSettings>\n"
    "\t\t<AuthorData>\n"
    "\t\t\t<Author name=\"Ann &amp; Bo\" />\n"
    "\t\t\t<Author name=\"Cy &quot;Q&quot;\" />\n"
    "\t\t</AuthorData>\n"
    "\t</Settings>\n";

TEST(SettingsFile, DefaultsWriteTheGoldenLines)
{
    Document document; // current, without scenes: no ProgRes line
    EXPECT_EQ(SaveSettings(document.GetSettings()), Crlf(kDefaultSettings));
}

TEST(SettingsFile, ProgResListsTheResourcesOfTheFirstProgressScene)
{
    Resource* bound[3] = {};
    Document document;
    auto* plain = new Scene();
    document.AddScene(plain);
    plain->Release();
    auto* progress = new Scene();
    progress->SetProgress(true);
    document.AddScene(progress);
    progress->Release();
    auto* layer = new Layer();
    progress->AddLayer(layer);
    auto* node = new Testing::RecordingNode();
    node->AddPropertyResource("Images", "A", "5", &bound[0]);
    node->AddPropertyResource("Images", "B", "65541", &bound[1]); // sub-resource 1 of 5
    node->AddPropertyResource("Images", "C", "5", &bound[2]);
    layer->AddNode(node);
    node->Release();

    const std::string text = SaveSettings(document.GetSettings());
    EXPECT_NE(text.find("<BackwardsCompatibleProject enabled=\"0\"/>\r\n\t\t<ProgRes value=\"5,65541\"/>\r\n"
                        "\t\t<KinectEnabled"),
              std::string::npos)
        << text;

    // Only the first progress scene counts, even when it uses no resources.
    plain->SetProgress(true);
    EXPECT_EQ(SaveSettings(document.GetSettings()).find("ProgRes"), std::string::npos);
}

TEST(SettingsFile, EveryValueReadsBackAsWritten)
{
    Document document;
    SettingsFeeder feeder(document, true);
    Orvane::Test::LogCapture cap;
    ASSERT_TRUE(feeder.Parse(kChangedSettings));
    EXPECT_TRUE(cap.Records().empty()) << cap.DebugOutput();
    const Settings& settings = document.GetSettings();
    // Texts are decoded once.
    EXPECT_EQ(settings.GetTitle(), "Show \"One\" & <Two> 'x'");
    EXPECT_EQ(settings.GetAuthors(), (std::vector<std::string>{"Ann & Bo", "Cy \"Q\""}));
    EXPECT_EQ(settings.GetExportVideoProfile().m_fps, 25.5);
    EXPECT_EQ(SaveSettings(settings), Crlf(kChangedSettings));

    // The full pass reads into a record that already holds the text: nothing changes, the
    // shader pieces are present already and the authors are listed.
    SettingsFeeder again(document, false);
    ASSERT_TRUE(again.Parse(kChangedSettings));
    EXPECT_EQ(SaveSettings(settings), Crlf(kChangedSettings));
}

TEST(SettingsFile, ValuesThatAreNotRead)
{
    Document document;
    SettingsFeeder feeder(document, true);
    ASSERT_TRUE(feeder.Parse("<Settings><Export64Bit value=\"0\"/><Kinect4SyncDevicesEnabled value=\"1\"/>"
                             "<ProgRes value=\"4,5\"/></Settings>"));
    Settings& settings = document.GetSettings();
    EXPECT_TRUE(settings.GetExport64Bit());
    EXPECT_FALSE(settings.GetKinect4Settings().m_syncDevicesEnabled);
    EXPECT_TRUE(settings.GetProgRes().empty());
}

TEST(SettingsFile, ReadingRules)
{
    struct Case {
        const char* text;
        std::string (*read)(Settings&);
        const char* expected;
    };
    auto showSetup = [](Settings& s) { return std::to_string(s.GetShowSetup()); };
    auto pingPong = [](Settings& s) {
        return std::to_string(s.GetPingPongFirst()) + "," + std::to_string(s.GetPingPongSecond());
    };
    auto capture = [](Settings& s) { return std::to_string(s.GetVideoInSettings().m_captureMethod); };
    auto midi = [](Settings& s) {
        std::string text;
        for (const int32_t device : s.GetAudioSettings().m_midiMap)
            text += std::to_string(device);
        return text;
    };
    auto title = [](Settings& s) { return s.GetTitle(); };
    auto lidar = [](Settings& s) {
        const auto& sensors = s.GetTrackerSettings().m_urgLidar;
        return std::to_string(sensors[0].m_port) + "," + std::to_string(sensors[3].m_port);
    };
    auto endBehavior = [](Settings& s) { return std::to_string(s.GetEndBehavior()); };
    const Case cases[] = {
        // Attribute names ignore case.
        {"<Settings><SHOWSETUP Value=\"0\"/></Settings>", showSetup, "0"},
        // A first attribute of another name: not applied, even with value second.
        {"<Settings><ShowSetup other=\"1\" value=\"0\"/></Settings>", showSetup, "1"},
        // Outside Settings the element is not a setting.
        {"<ShowSetup value=\"0\"/>", showSetup, "1"},
        {"<Settings><PingPong value=\"9\"/></Settings>", pingPong, "9,500"},
        {"<Settings><PingPong value=\"x,7\"/></Settings>", pingPong, "0,7"},
        {"<Settings><VideoInDevice captureMethod=\"3\"/><VideoInDevice index=\"2\" captureMethod=\"4\"/>"
         "<VideoInDevice index=\"7\" captureMethod=\"5\"/></Settings>",
         capture, "5"},
        {"<Settings><MIDIMapDevice index=\"9\" device=\"1\"/><MIDIMapDevice device=\"5\"/>"
         "<MIDIMapDevice index=\"-1\" device=\"5\"/></Settings>",
         midi, "51234567"},
        {"<Settings><UrgLidarSettings port=\"1\"/><UrgLidarSettings sensor=\"4\" port=\"2\"/>"
         "<UrgLidarSettings port=\"9\" sensor=\"3\" port=\"3\"/></Settings>",
         lidar, "9,3"},
        // Entities are decoded once, not again.
        {"<Settings><Title value=\"&amp;lt;\"/></Settings>", title, "&lt;"},
        {"<Settings><EndBehavior/><EndBehavior value=\"x\"/></Settings>", endBehavior, "0"},
        {"<Settings><EndBehavior/></Settings>", endBehavior, "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Document document;
        SettingsFeeder feeder(document, true);
        ASSERT_TRUE(feeder.Parse(c.text));
        EXPECT_EQ(c.read(document.GetSettings()), c.expected);
    }
}

TEST(SettingsFile, FullPassTakesOnlyShaderCombinationsAndAuthors)
{
    Document document;
    Settings& settings = document.GetSettings();
    settings.SetTitle("From the first pass");
    settings.SetShaderCombinations("A_1");
    SettingsFeeder feeder(document, false);
    ASSERT_TRUE(feeder.Parse("<Settings><Title value=\"Other\"/><OutputWidth value=\"5\"/>"
                             "<ShaderCombinations entries=\"A_1 B_2\"/>"
                             "<AuthorData><Author name=\"Ann\"/></AuthorData></Settings>"
                             "<ShaderCombinations entries=\"C_3\"/><Author name=\"ANN\"/><Author name=\"Bo\"/>"));
    EXPECT_EQ(settings.GetTitle(), "From the first pass");
    EXPECT_EQ(settings.GetOutputWidth(), 1920);
    EXPECT_EQ(settings.GetShaderCombinations(), "A_1 B_2");
    EXPECT_EQ(settings.GetAuthors(), (std::vector<std::string>{"Ann", "Bo"}));
}

TEST(SettingsFile, ShaderCombinationMerge)
{
    Settings settings;
    settings.AddShaderCombinations("version_1 A_x plain");
    EXPECT_EQ(settings.GetShaderCombinations(), "version_1 A_x plain");

    settings.SetShaderCombinations("S_1");
    settings.AddShaderCombinations("VERSION_2 A_x plain");
    EXPECT_EQ(settings.GetShaderCombinations(), "S_1 A_x");
    settings.AddShaderCombinations("A_x");
    EXPECT_EQ(settings.GetShaderCombinations(), "S_1 A_x A_x");
    // Skipping what is present, also within the merged text.
    settings.AddShaderCombinations("S_1 A_x B_y B_y", true);
    EXPECT_EQ(settings.GetShaderCombinations(), "S_1 A_x A_x B_y");
}

TEST(SettingsFile, ResourceIdsFollowTheRenumbering)
{
    Settings settings;
    settings.SetLoadingScreenResource(7);
    settings.SetLoadingScreenResource2(12);
    settings.SetExeIconResource(9);
    LoadContext context;
    context.AddResourceIdMapping(7, 1);
    context.AddResourceIdMapping(9, 2);
    settings.TranslateResourceIds(context);
    EXPECT_EQ(settings.GetLoadingScreenResource(), 1);
    EXPECT_EQ(settings.GetLoadingScreenResource2(), 12); // no resource of that id was loaded
    EXPECT_EQ(settings.GetExeIconResource(), 2);

    Settings none;
    none.TranslateResourceIds(context);
    EXPECT_EQ(none.GetLoadingScreenResource(), 0);
}

TEST(SettingsFile, SaveWithoutContextOrStream)
{
    Settings settings;
    Orvane::Test::LogCapture cap;
    EXPECT_FALSE(settings.Save(nullptr));
    SaveContext noStream;
    EXPECT_FALSE(settings.Save(&noStream));
    const auto records = cap.Records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].text, "invalid saveCtx");
    EXPECT_EQ(records[1].text, "invalid scriptStream");
    EXPECT_EQ(records[1].level, 2);
}

TEST(SettingsFile, TreeReader)
{
    Core::XmlDocument* tree = new Core::XmlDocument();
    ASSERT_TRUE(tree->Parse("<Settings><Title VALUE=\"A &amp; B\"/><Other/><ProgRes value=\"3,4\"/>"
                            "<PingPong value=\"8\"/><ShowSetup value=\"0\"/><EndBehavior/>"
                            "<LoopMusic value=\"1\"/></Settings>",
                            0));
    LoadContext context;
    context.SetXmlTree(tree);
    context.SetXmlNode(tree->GetRoot());
    Settings settings;
    Orvane::Test::LogCapture cap;
    EXPECT_FALSE(settings.Load(&context));
    EXPECT_TRUE(cap.Contains("invalid attribute"));
    EXPECT_EQ(settings.GetTitle(), "A & B");
    EXPECT_EQ(settings.GetProgRes(), (std::vector<int32_t>{3, 4}));
    EXPECT_EQ(settings.GetPingPongFirst(), 8);
    EXPECT_FALSE(settings.GetShowSetup());
    EXPECT_FALSE(settings.GetLoopMusic()); // after the failure nothing more is read

    cap.Clear();
    EXPECT_FALSE(settings.Load(nullptr));
    LoadContext empty;
    EXPECT_FALSE(settings.Load(&empty));
    EXPECT_TRUE(cap.Contains("invalid loadContext"));
    EXPECT_TRUE(cap.Contains("invalid xmlNode"));
}

TEST(SettingsFile, TreeReaderTitleChildlessAndExactNames)
{
    auto load = [](const char* text, Settings& settings) {
        Core::XmlDocument* tree = new Core::XmlDocument();
        EXPECT_TRUE(tree->Parse(text, 0));
        LoadContext context;
        context.SetXmlTree(tree);
        context.SetXmlNode(tree->GetRoot());
        return settings.Load(&context);
    };
    Orvane::Test::LogCapture cap;

    // A Title without its value fails with its own message, before what follows is read.
    Settings missing;
    EXPECT_FALSE(load("<Settings><Title other=\"x\"/><EndBehavior value=\"4\"/></Settings>", missing));
    auto records = cap.Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].text, "invalid title node");
    EXPECT_EQ(records[0].level, 2);
    EXPECT_EQ(missing.GetEndBehavior(), 1);

    // A Settings element without children loads.
    cap.Clear();
    Settings empty;
    EXPECT_TRUE(load("<Settings></Settings>", empty));
    EXPECT_TRUE(load("<Settings/>", empty));
    EXPECT_EQ(empty.GetTitle(), "Untitled Project");

    // Element names match exactly: other letter cases are elements of no meaning here.
    Settings exact;
    EXPECT_TRUE(load("<Settings><title value=\"lower\"/><SHOWSETUP value=\"0\"/><endbehavior/>"
                     "<EndBehavior value=\"3\"/></Settings>",
                     exact));
    EXPECT_EQ(exact.GetTitle(), "Untitled Project");
    EXPECT_TRUE(exact.GetShowSetup());
    EXPECT_EQ(exact.GetEndBehavior(), 3);
    EXPECT_TRUE(cap.Records().empty());
}

} // namespace
} // namespace Orvane::FXBase
