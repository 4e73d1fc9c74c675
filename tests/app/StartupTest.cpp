// The start-up steps run in process and headless, on archives the tests make: opening the
// project (plain, appended to an executable, with a saved script beside it), the choice of
// the render plug-in, the device and its window, the sound device, loading the document,
// the output rectangle and the shutdown.
#include "StartupTestUtil.h"

#include "Core/System/CSVTable.h"
#include "Core/System/FileStream.h"
#include "Core/System/NativePath.h"
#include "FXBase/Application/CommsManager.h"
#include "FXBase/Application/Document.h"
#include "FXBase/Application/FactoryManager.h"
#include "FXBase/Application/Layer.h"
#include "FXBase/Application/Node.h"
#include "FXBase/Application/ResourceManager.h"
#include "FXBase/Application/Scene.h"
#include "FXBase/Resource/CSVResource.h"
#include "LogCapture.h"
#include "app/DocumentRunner.h"
#include "app/OwnPath.h"
#include "app/PlayerEntry.h"
#include "d3d11/RenderDevice.h"
#include "fwd/RenderDevice.h"
#include "platform/window/MessageQueue.h"
#include "platform/window/NativeWindow.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <filesystem>

namespace Orvane::FXApplication::Testing {
namespace {

using Strings = std::vector<std::string>;

class StartupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "orvane-startup-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
        SetTestOwnPath(Core::FromNativePath(Path("player")));
        m_previousOwnPath = SetOwnPathFunction(&TestOwnPath);
        FakeDevice::s_createSucceeds = true;
        FakeSoundDevice::s_outputs.clear();
        FakeSoundDevice::s_asio.clear();
        FakeSoundDevice::s_captures.clear();
        TestClient::s_layerEvents.clear();
        Platform::ClearMessageQueue();
    }
    void TearDown() override
    {
        SetOwnPathFunction(m_previousOwnPath);
        Platform::ClearMessageQueue();
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }
    std::string Path(const std::string& name) const { return m_folder + "/" + name; }

    // An archive "show.zip" with the project and its table, encrypted with the test password.
    std::string MakeShow(const ProjectOptions& options = ProjectOptions())
    {
        const std::string path = Path("show.zip");
        EXPECT_TRUE(WriteArchive(path, kPassword, MakeProject(options), {{"table.csv", "a,b\n1,2\n3,4\n"}}));
        return path;
    }
    Strings Args(const std::string& archive, const Strings& more = {}) const
    {
        Strings args = {"player", "+document", archive, "+password", kPassword, "+nosetup", "1"};
        args.insert(args.end(), more.begin(), more.end());
        return args;
    }
    // Init and the three start-up steps; the runner id (0 when a step failed).
    static int32_t Start(TestClient& client, const Strings& args)
    {
        if (!client.Init(args) || !client.OpenProject() || !client.CreateRenderDevice())
            return 0;
        return client.LoadDocument();
    }

    std::string m_folder;
    OwnPathFunction m_previousOwnPath = nullptr;
};

const FXBase::CSVResource* FindTable(const FXBase::Document* document)
{
    const FXBase::ResourceManager* resources = document->GetResourceManager();
    for (uint32_t i = 0; resources && i < resources->GetNumResources(); ++i)
        if (auto* table = dynamic_cast<const FXBase::CSVResource*>(resources->GetResource(i)))
            return table;
    return nullptr;
}

// ---- the whole start-up --------------------------------------------------------------------------

TEST_F(StartupTest, APlainArchiveLoadsToTheEndOfLoadDocument)
{
    ProjectOptions options;
    options.shaderCombinations = "Obj_Lit_1 Obj_Unlit_2";
    const std::string archive = MakeShow(options);
    TestClient client;
    Orvane::Test::LogCapture capture;
    testing::internal::CaptureStderr();
    ASSERT_EQ(Start(client, Args(archive)), 1) << capture.DebugOutput();
    const std::string boxes = testing::internal::GetCapturedStderr();
    EXPECT_EQ(boxes.find("Vantrel Application"), std::string::npos) << boxes;

    int32_t loading = 0;
    int32_t completed = 0;
    for (const Orvane::Test::LogRecord& record : capture.Records()) {
        if (record.text == "Loading document." && record.file == "Application" && record.level == 0)
            loading = record.line;
        if (record.text == "Loading document completed." && record.file == "Application" && record.level == 0)
            completed = record.line;
    }
    EXPECT_EQ(loading, 3496);
    EXPECT_EQ(completed, 3568);
    // The project's settings reached the launch settings before the device existed.
    EXPECT_EQ(client.GetLaunchSettings().m_title, "Start-up Test");
    EXPECT_EQ(client.GetWindows().GetCount(), 1u);
    EXPECT_EQ(Platform::GetWindowText((*client.GetWindows().At(0))->GetHandle()), "Start-up Test");

    // Factory 0 is the framework's, 1 the renderer's; the test factory was chosen by name
    // and the renderer's creator switched off.
    FXBase::FactoryManager* factories = client.GetFactoryManager();
    ASSERT_EQ(factories->GetNumFactories(), 3u);
    EXPECT_FALSE(factories->GetFactory(0)->HasRenderDeviceCreator());
    EXPECT_EQ(factories->GetFactory(0)->GetNumEffects(), 61u);
    EXPECT_EQ(factories->GetFactory(1)->GetNumEffects(), 615u);
    EXPECT_TRUE(factories->GetFactory(1)->HasRenderDeviceCreator());
    EXPECT_FALSE(factories->GetFactory(1)->IsEnabled());
    EXPECT_TRUE(factories->GetFactory(0)->IsEnabled());
    auto* device = dynamic_cast<FakeDevice*>(client.GetRenderDevice());
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->m_variantTexts, Strings{"Obj_Lit_1 Obj_Unlit_2"});

    DocumentRunner* runner = client.FindRunner(1);
    ASSERT_NE(runner, nullptr);
    EXPECT_EQ(client.FindRunner(2), nullptr);
    EXPECT_EQ(client.GetNextRunnerId(), 2);
    EXPECT_EQ(runner->GetApplication(), &client);
    ASSERT_NE(runner->GetScene(), nullptr);
    EXPECT_EQ(runner->GetScene()->GetName(), "Scene0");
    // Layer "A" ends at 200 hundredths: 2 seconds in the document's frames.
    EXPECT_EQ(runner->GetEndFrame(), 2.0 * runner->GetDocument()->GetTimeBase());
    EXPECT_EQ(runner->GetSelectedLayer(), -1);
    EXPECT_EQ(runner->GetPlaybackRate(), 1.0);

    // One layer-change event per layer of every scene, in order, to every node.
    Strings seen;
    for (const std::string& entry : TestClient::s_layerEvents)
        if (entry.rfind("A-rec:", 0) == 0)
            seen.push_back(entry.substr(6));
    EXPECT_EQ(seen, (Strings{"A", "B", "C"}));

    // Every node of every layer of the scene, depth first.
    Strings nodes;
    for (const FXBase::Node* node : runner->GetNodeList())
        nodes.push_back(node->GetName());
    EXPECT_EQ(nodes, (Strings{"A-rec", "Parent", "Child", "B-rec"}));

    // The table was read from the archive.
    const FXBase::CSVResource* table = FindTable(runner->GetDocument());
    ASSERT_NE(table, nullptr);
    ASSERT_NE(table->GetTable(), nullptr);
    EXPECT_EQ(table->GetTable()->GetNumRows(), 3u);

    // A second device is refused.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(client.CreateRenderDevice());
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Renderdevice already allocated."), std::string::npos);
    client.Shutdown();
    EXPECT_EQ(client.GetNumRunners(), 0u);
    EXPECT_EQ(client.GetRenderDevice(), nullptr);
    EXPECT_EQ(Core::BaseFileStream::GetMountedArchive(), nullptr);
}

TEST_F(StartupTest, StartUpFailuresShowTheirMessageAndEndWithMinusOne)
{
    const std::string archive = MakeShow();
    struct Case {
        const char* name;
        Strings args;
        const char* message; // null: no box at all
    };
    const Case cases[] = {
        {"wrong password", {"player", "+document", archive, "+password", "not-the-password", "+nosetup", "1"},
         "Unable to open Orvane.Script."},
        {"missing file", {"player", "+document", Path("missing.zip"), "+nosetup", "1"}, "Unable to open project file."},
        {"no scene 5", Args(archive, {"+scene", "5"}), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestClient client;
        testing::internal::CaptureStderr();
        EXPECT_EQ(RunApplication(client, c.args), -1);
        const std::string err = testing::internal::GetCapturedStderr();
        if (c.message)
            EXPECT_NE(err.find(std::string("Vantrel Application: ") + c.message), std::string::npos) << err;
        else
            EXPECT_EQ(err.find("Vantrel Application"), std::string::npos) << err;
        EXPECT_EQ(err.find(kPassword), std::string::npos);
        EXPECT_EQ(client.GetNumRunners(), 0u);
    }
}

TEST_F(StartupTest, AnArchiveAppendedToTheExecutableIsTheProject)
{
    const std::string zip = Path("show.zip");
    ASSERT_TRUE(WriteArchive(zip, kPassword, MakeProject(ProjectOptions()), {{"table.csv", "x\n"}}));
    // A copy of an executable with the archive after it.
    const std::string player = Path("player");
    ASSERT_TRUE(WriteFile(player, ReadFile("/bin/true") + ReadFile(zip)));
    std::filesystem::remove(zip);

    TestClient client;
    ASSERT_EQ(Start(client, {"player", "+password", kPassword, "+nosetup", "1"}), 1);
    EXPECT_EQ(client.GetLaunchSettings().m_projectPath, TestOwnPath());
    const FXBase::CSVResource* table = FindTable(client.FindRunner(1)->GetDocument());
    ASSERT_NE(table, nullptr);
    ASSERT_NE(table->GetTable(), nullptr);
    EXPECT_EQ(table->GetTable()->GetNumRows(), 1u);
}

TEST_F(StartupTest, ASavedDocumentBesideTheExecutableIsPlayedWithTheArchiveMedia)
{
    const std::string archive = MakeShow();
    ProjectOptions saved;
    saved.title = "Saved Copy";
    saved.scenes = {{"Saved"}};
    ASSERT_TRUE(WriteFile(Path("savedDocument.script"), MakeProject(saved)));

    TestClient client;
    ASSERT_EQ(Start(client, Args(archive)), 1);
    EXPECT_EQ(client.GetLaunchSettings().m_title, "Saved Copy");
    DocumentRunner* runner = client.FindRunner(1);
    ASSERT_NE(runner, nullptr);
    EXPECT_EQ(runner->GetScene()->GetLayer(0)->GetName(), "Saved");
    const FXBase::CSVResource* table = FindTable(runner->GetDocument());
    ASSERT_NE(table, nullptr);
    ASSERT_NE(table->GetTable(), nullptr);
    EXPECT_EQ(table->GetTable()->GetNumRows(), 3u);
}

TEST_F(StartupTest, TheRealRenderDeviceOpensAndShutdownDeletesACopiedProject)
{
    ProjectOptions options;
    options.pluginName = "";
    const std::string copy = Path("copy.zip");
    ASSERT_TRUE(WriteArchive(copy, kPassword, MakeProject(options), {{"table.csv", "a\n"}}));

    TestClient client;
    client.m_addTestFactory = false;
    ASSERT_EQ(Start(client, Args(copy, {"+width", "96", "+height", "64", "+deleteSource", "1"})), 1);
    ASSERT_NE(dynamic_cast<Fwd::RenderDevice*>(client.GetRenderDevice()), nullptr);
    // Loading this small project takes less than the loader's 0.1 s: the first drawing
    // makes the pictures' textures.
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    client.DrawLoader(0.5f);
    EXPECT_NE(client.GetLoaderTexture(0), nullptr);
    EXPECT_NE(client.GetLoaderTexture(1), nullptr);
    // The picture fills the 96-pixel width, centred on row 27: a white play mark inside a
    // dark disc inside an orange ring, clear around it.
    auto* d3d = dynamic_cast<D3D11::RenderDevice*>(client.GetRenderDevice());
    d3d->EnableReadback(96, 54);
    ASSERT_TRUE(d3d->ReadbackFrame());
    const std::vector<uint8_t>& pixels = d3d->GetReadbackBuffer();
    ASSERT_GE(pixels.size(), 96u * 54u * 4u);
    auto pixel = [&pixels](int px, int py) {
        const uint8_t* p = &pixels[(static_cast<size_t>(py) * 96 + static_cast<size_t>(px)) * 4];
        return std::array<int, 3>{p[0], p[1], p[2]};
    };
    auto near = [](std::array<int, 3> got, std::array<int, 3> want) {
        for (int i = 0; i < 3; ++i)
            if (std::abs(got[i] - want[i]) > 12)
                return false;
        return true;
    };
    EXPECT_TRUE(near(pixel(48, 27), {255, 255, 255}));
    EXPECT_TRUE(near(pixel(38, 27), {28, 30, 38}));
    EXPECT_TRUE(near(pixel(32, 27), {240, 138, 36}));
    EXPECT_TRUE(near(pixel(2, 27), {0, 0, 0}));
    d3d->DisableReadback();
    // Mode 12 with 1920 x 1080: the whole 96 x 54 band of the 96 x 64 buffer.
    int32_t x = 0, y = 0, w = 0, h = 0;
    client.GetRenderDevice()->GetViewportRect(x, y, w, h);
    EXPECT_EQ(w, 96);
    EXPECT_EQ(h, 54);

    FXBase::CommsManager* comms = FXBase::CommsManager::GetInstance();
    ASSERT_NE(comms, nullptr);
    ASSERT_TRUE(comms->Start(nullptr, 47613, "startup test"));
    EXPECT_TRUE(comms->HasThread());
    client.Shutdown();
    EXPECT_FALSE(comms->HasThread());
    EXPECT_FALSE(std::filesystem::exists(copy));
    EXPECT_EQ(client.GetWindows().GetCount(), 0u);
    EXPECT_EQ(client.GetFactoryManager(), nullptr);
}

// ---- the render plug-in -------------------------------------------------------------------------

Core::BaseRenderDevice* NoDevice()
{
    return nullptr;
}

TEST_F(StartupTest, TheRenderPluginIsTheLastOfItsNameElseTheFirstWithACreator)
{
    const std::string archive = MakeShow();
    TestClient client;
    client.m_addTestFactory = false;
    ASSERT_TRUE(client.Init(Args(archive)));
    ASSERT_TRUE(client.OpenProject());
    FXBase::FactoryManager* factories = client.GetFactoryManager();
    auto add = [factories](const char* name, FXBase::RenderDeviceCreator creator) {
        auto* factory = new FXBase::Factory();
        factory->SetName(name);
        factory->SetRenderDeviceCreator(creator);
        factories->AddFactory(factory);
        return factory;
    };
    FXBase::Factory* first = add(kTestPluginName, &CreateFakeDevice);
    FXBase::Factory* other = add("Other", &NoDevice);
    FXBase::Factory* last = add(kTestPluginName, &CreateFakeDevice);

    Core::BaseRenderDevice* device = client.ChooseRenderPlugin();
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device, FakeDevice::s_last);
    delete device;
    EXPECT_TRUE(last->IsEnabled());
    EXPECT_FALSE(first->IsEnabled());
    EXPECT_FALSE(other->IsEnabled());
    EXPECT_FALSE(factories->GetFactory(1)->IsEnabled());
    EXPECT_TRUE(factories->GetFactory(0)->IsEnabled());

    // No name matches: the first factory with a creator, the renderer's.
    client.m_settings.SetPluginName("Nobody");
    device = client.ChooseRenderPlugin();
    EXPECT_NE(dynamic_cast<Fwd::RenderDevice*>(device), nullptr);
    delete device;
    EXPECT_FALSE(last->IsEnabled());

    // A creator that fails: the plug-in message.
    client.m_settings.SetPluginName("Other");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(client.CreateRenderDevice());
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Unable to create renderdevice from plugin."),
              std::string::npos);
}

// ---- the device and its window --------------------------------------------------------------------

TEST_F(StartupTest, AWindowedOutputIsCentredOnItsDisplay)
{
    const std::string archive = MakeShow();
    TestClient client;
    ASSERT_TRUE(client.Init(Args(archive, {"+monitor", "1"})));
    ASSERT_TRUE(client.OpenProject());
    ASSERT_TRUE(client.CreateRenderDevice());
    ASSERT_EQ(client.GetWindows().GetCount(), 1u);
    Platform::Rect rect;
    ASSERT_TRUE(Platform::GetWindowRect((*client.GetWindows().At(0))->GetHandle(), &rect));
    EXPECT_EQ(rect.left, 2560);
    EXPECT_EQ(rect.top, 300);
    const FakeDevice* device = FakeDevice::s_last;
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->m_created.outputName, "\\\\.\\DISPLAY2");
    EXPECT_EQ(device->m_created.width, 640);
    EXPECT_EQ(device->m_created.height, 480);
    EXPECT_EQ(device->m_created.fullscreen, 0);
    EXPECT_EQ(device->m_created.vsync, 1);
    EXPECT_EQ(device->m_created.reserved3, 3);
    EXPECT_EQ(device->GetListeners().size(), 1u);
}

TEST_F(StartupTest, PacingIsAskedOnlyForTwoBlanksPerPresentInFullScreen)
{
    const std::string archive = MakeShow();
    struct Case {
        bool windowed;
        int32_t blanks;
        int32_t pacing;
    };
    for (const Case& c : {Case{false, 2, 30}, Case{true, 2, 0}, Case{false, 1, 0}}) {
        SCOPED_TRACE(testing::Message() << c.windowed << " " << c.blanks);
        TestClient client;
        ASSERT_TRUE(client.Init(Args(archive, {"+windowed", c.windowed ? "1" : "0", "+width", "64", "+height", "48"})));
        client.m_launchSettings.m_vblanksPerPresent = c.blanks;
        ASSERT_TRUE(client.OpenProject());
        ASSERT_TRUE(client.CreateRenderDevice());
        EXPECT_EQ(FakeDevice::s_last->m_created.refreshRate, c.pacing);
        EXPECT_EQ(FakeDevice::s_last->m_created.fullscreen, c.windowed ? 0 : 1);
    }
}

TEST_F(StartupTest, ADeviceFailureClosesTheWindow)
{
    const std::string archive = MakeShow();
    FakeDevice::s_createSucceeds = false;
    TestClient client;
    ASSERT_TRUE(client.Init(Args(archive)));
    ASSERT_TRUE(client.OpenProject());
    testing::internal::CaptureStderr();
    EXPECT_FALSE(client.CreateRenderDevice());
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Vantrel Application: Unable to create renderdevice."),
              std::string::npos);
    ASSERT_EQ(client.GetWindows().GetCount(), 1u);
    const Core::Window* window = *client.GetWindows().At(0);
    EXPECT_EQ(window->GetHandle(), nullptr);
    EXPECT_EQ(FakeDevice::s_last->m_creates, 1);
}

// ---- sound ----------------------------------------------------------------------------------------

TEST_F(StartupTest, TheSoundOutputIsTheLastListEntryThatContainsTheName)
{
    FakeSoundDevice::s_outputs = {"Speakers (Realtek)", "HDMI Output", "Speakers (USB Audio)"};
    FakeSoundDevice::s_captures = {"Line In", "Microphone (USB Audio)"};
    FakeSoundDevice::s_asio = {"ASIO4ALL", "Focusrite ASIO"};
    struct Case {
        const char* name;
        std::string playback;
        std::string capture;
        bool asio;
        bool noSound;
        int32_t output;
        int32_t captureDevice;
        int32_t asioDevice;
    };
    const Case cases[] = {
        {"contained in two", "speakers", "usb audio", true, false, 3, 2, 2},
        {"none wanted", "", "", false, false, 1, 0, 0},
        {"no match", "Headphones", "Line", false, false, 1, 1, 0},
        {"no sound", "speakers", "", false, true, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestClient client;
        auto& audio = client.m_settings.GetAudioSettings();
        audio.m_exportedPlaybackDevice = c.playback;
        audio.m_exportedCaptureDevice = c.capture;
        audio.m_exportedAsioDevice = c.asio ? "focusrite" : "";
        audio.m_exportedUseAsio = c.asio;
        client.m_launchSettings.m_noSound = c.noSound;
        EXPECT_TRUE(client.OpenSoundDevice());
        EXPECT_EQ(FakeSoundDevice::s_output, c.output);
        EXPECT_EQ(FakeSoundDevice::s_capture, c.captureDevice);
        EXPECT_EQ(FakeSoundDevice::s_asioDevice, c.asioDevice);
    }
    // The setup dialog's choice when autodetect is off.
    TestClient chosen;
    chosen.m_launchSettings.m_autodetectSound = false;
    chosen.m_launchSettings.m_soundDevice = 4;
    EXPECT_TRUE(chosen.OpenSoundDevice());
    EXPECT_EQ(FakeSoundDevice::s_output, 4);
    // Without an audio library the device does not open, and start-up goes on.
    TestClient plain;
    plain.m_fakeSound = false;
    EXPECT_FALSE(plain.OpenSoundDevice());
}

// ---- the output rectangle ---------------------------------------------------------------------------

TEST(OutputRect, AspectModesFixedViewportAndFitOff)
{
    struct Case {
        const char* name;
        int32_t mode;
        int32_t width;
        int32_t height;
        OutputRect expected;
    };
    const Case cases[] = {
        {"4:3 pillar-boxed", 0, 1920, 1080, {240, 0, 1680, 1080}},
        {"16:9 letter-boxed", 1, 1920, 1200, {0, 60, 1920, 1140}},
        {"unknown mode is 16:9", 99, 1920, 1200, {0, 60, 1920, 1140}},
        {"1:1", 11, 1920, 1080, {420, 0, 1500, 1080}},
        {"9:16", 6, 1920, 1080, {656, 0, 1263, 1080}},
        {"project output size", 12, 1000, 1000, {0, 250, 1000, 750}},
    };
    FXBase::Settings settings;
    settings.SetOutputWidth(2000);
    settings.SetOutputHeight(1000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LaunchSettings launch;
        launch.m_aspectMode = c.mode;
        EXPECT_EQ(Application::ComputeOutputRect(launch, settings, c.width, c.height), c.expected);
    }

    // An output size of 0 or less would divide by zero: 16:9 instead.
    LaunchSettings launch;
    launch.m_aspectMode = 12;
    for (auto [w, h] : {std::pair{0, 1080}, std::pair{1920, 0}, std::pair{-5, -5}}) {
        settings.SetOutputWidth(w);
        settings.SetOutputHeight(h);
        EXPECT_EQ(Application::ComputeOutputRect(launch, settings, 1920, 1200), (OutputRect{0, 60, 1920, 1140}));
    }

    launch.m_fixedViewport = true;
    EXPECT_EQ(Application::ComputeOutputRect(launch, settings, 1920, 1080), (OutputRect{0, 0, 256, 1024}));
    launch.m_fixedViewportWidth = 2000;
    launch.m_fixedViewportHeight = 2000;
    EXPECT_EQ(Application::ComputeOutputRect(launch, settings, 1920, 1080), (OutputRect{0, 0, 1920, 1080}));
    launch.m_fitOutput = false;
    launch.m_aspectMode = 0;
    EXPECT_EQ(Application::ComputeOutputRect(launch, settings, 1920, 1080), (OutputRect{0, 0, 1920, 1080}));
}

TEST_F(StartupTest, LoadDocumentSizesTheFrameToTheOutputRectangle)
{
    const std::string archive = MakeShow();
    TestClient client;
    // A 4:3 project in a 1920 x 1080 buffer.
    ASSERT_TRUE(client.Init(Args(archive, {"+width", "1920", "+height", "1080"})));
    ASSERT_TRUE(client.OpenProject());
    client.m_settings.SetWidescreenMode(0);
    client.m_launchSettings.m_aspectMode = 0;
    ASSERT_TRUE(client.CreateRenderDevice());
    ASSERT_EQ(client.LoadDocument(), 1);
    const FakeDevice* device = FakeDevice::s_last;
    EXPECT_EQ(device->m_renderSize[0], 1440u);
    EXPECT_EQ(device->m_renderSize[1], 1080u);
    EXPECT_EQ(device->m_viewport[0], 0);
    EXPECT_EQ(device->m_viewport[2], 1440);
    EXPECT_EQ(device->m_viewport[3], 1080);
    EXPECT_EQ(device->GetFixedRenderSize(), 0);
}

} // namespace
} // namespace Orvane::FXApplication::Testing
