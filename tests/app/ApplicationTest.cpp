// The application object and the player client: defaults, Init (own path, log file, the
// registrations it makes), and the process entry's order of steps.
#include "Core/System/Log.h"
#include "Core/System/NativePath.h"
#include "FXBase/Application/Document.h"
#include "FXBase/Application/FactoryManager.h"
#include "FXBase/Application/FxBaseFactory.h"
#include "FXBase/Application/ProjectLoad.h"
#include "FXBase/Application/ResourceManager.h"
#include "FXBase/Resource/ArtnetRecordingResource.h"
#include "LogCapture.h"
#include "app/Client.h"
#include "app/OwnPath.h"
#include "app/PlayerEntry.h"
#include "devices/ArtnetRecording.h"
#include "platform/window/MessageBox.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace Orvane::FXApplication {
namespace {

using Strings = std::vector<std::string>;

std::string FakeOwnPath()
{
    return "\\opt\\shows\\player";
}

// A folder of its own for the length of a test.
class TempFolder {
public:
    TempFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "orvane-app-XXXXXX").string();
        if (mkdtemp(pattern.data()))
            m_path = pattern;
    }
    ~TempFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    std::string Path(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

std::string ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

class OwnPathOverride {
public:
    OwnPathOverride() : m_previous(SetOwnPathFunction(&FakeOwnPath)) {}
    ~OwnPathOverride() { SetOwnPathFunction(m_previous); }

private:
    OwnPathFunction m_previous;
};

// ---- defaults --------------------------------------------------------------------------------

// The base class alone, as a hosting program would derive from it.
class BareApplication : public Application {
public:
    BareApplication() : Application(3) {}
    int32_t ShowSetupDialog(LaunchSettings&) override { return 2; }
    int32_t ShowError() override { return 0; }
};

TEST(Application, ClientAndBaseDefaults)
{
    Ryllic::Client client;
    EXPECT_EQ(client.GetNextRunnerId(), 1);
    EXPECT_TRUE(client.IsLoaderEnabled());
    EXPECT_EQ(client.FindRunner(1), nullptr);
    EXPECT_EQ(client.GetNumRunners(), 0u);
    EXPECT_EQ(client.GetRenderDevice(), nullptr);
    EXPECT_EQ(client.GetSoundDevice(), nullptr);
    EXPECT_EQ(client.GetWindows().GetCount(), 0u);
    EXPECT_TRUE(client.GetArchivePassword().empty());
    EXPECT_EQ(client.GetSettings().GetTitle(), "Untitled Project");
    EXPECT_EQ(client.GetTouchInput().GetSlot(255).m_id, -1);
    EXPECT_TRUE(client.OnLostDevice());
    EXPECT_TRUE(client.OnResetDevice());

    // The cursor follows "+showmousecursor" in the client only.
    EXPECT_FALSE(client.IsCursorVisible());
    client.ParseCommandLine({"player", "+showmousecursor", "1"});
    EXPECT_TRUE(client.IsCursorVisible());
    BareApplication bare;
    bare.ParseCommandLine({"player", "+showmousecursor", "1"});
    EXPECT_FALSE(bare.IsCursorVisible());
    EXPECT_FALSE(bare.IsLoaderEnabled());
    EXPECT_EQ(bare.GetNextRunnerId(), 1);

    // Headless, the error box does not block and answers its only button; its line goes
    // to standard error.
    ASSERT_TRUE(Platform::IsHeadless());
    testing::internal::CaptureStderr();
    EXPECT_EQ(client.ShowError(), Platform::IDOK);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("This demo requires pixelshader 2.0"), std::string::npos);
}

// ---- Init ------------------------------------------------------------------------------------

TEST(Application, InitMakesTheExecutableTheProjectWithoutDocument)
{
    OwnPathOverride own;
    Ryllic::Client plain;
    EXPECT_TRUE(plain.Init({"player"}));
    EXPECT_EQ(plain.GetLaunchSettings().m_projectPath, "\\opt\\shows\\player");

    Ryllic::Client given;
    EXPECT_TRUE(given.Init({"player", "+document", "/shows/a.zip"}));
    EXPECT_EQ(given.GetLaunchSettings().m_projectPath, "/shows/a.zip");
}

TEST(Application, TheOwnPathIsTheRunningExecutable)
{
    const std::string own = GetOwnPath();
    ASSERT_FALSE(own.empty());
    EXPECT_TRUE(std::filesystem::exists(Core::ToNativePath(own))) << own;
    EXPECT_NE(own.find("test_app"), std::string::npos) << own;
}

TEST(Application, LogFileAppendsEveryMessageUntilTheApplicationGoes)
{
    TempFolder folder;
    const std::string path = folder.Path("run.log");
    std::ofstream(path, std::ios::binary) << "earlier\r\n";
    {
        Ryllic::Client client;
        ASSERT_TRUE(client.Init({"player", "+logfile", path}));
        // Run twice: the listener is still installed once.
        ASSERT_TRUE(client.Init({"player", "+logfile", path}));
        ORV_LOG(0, "Test") << "first message";
        ORV_LOG(1, "Test") << "a warning";
        ORV_LOG(0, "Test") << "";
        // The listener never takes a message, so the listeners after it still see it.
        EXPECT_FALSE(Application::LogFileListener(2, "Test", 1, "false", "an assertion"));
    }
    ORV_LOG(0, "Test") << "after the application";
    EXPECT_EQ(ReadFile(path), "earlier\r\nfirst message\r\na warning\r\nan assertion\r\n");
}

TEST(Application, LogFileIsCreatedWhenMissingAndAnUnwritableOneIsSkipped)
{
    TempFolder folder;
    const std::string path = folder.Path("new.log");
    {
        Ryllic::Client client;
        ASSERT_TRUE(client.Init({"player", "+logfile", path}));
        ORV_LOG(0, "Test") << "hello";
    }
    EXPECT_EQ(ReadFile(path), "hello\r\n");

    Ryllic::Client client;
    ASSERT_TRUE(client.Init({"player", "+logfile", folder.Path("missing/folder/x.log")}));
    ORV_LOG(0, "Test") << "goes nowhere";
    EXPECT_FALSE(std::filesystem::exists(folder.Path("missing")));
}

// A recording of one universe with three records.
void WriteRecording(const std::string& path)
{
    std::ofstream file(path, std::ios::binary);
    const uint32_t universes = 1;
    file.write(reinterpret_cast<const char*>(&universes), sizeof(universes));
    for (int i = 0; i < 3; ++i) {
        const double time = i * 0.04;
        file.write(reinterpret_cast<const char*>(&time), sizeof(time));
        file.put(1);
        const std::string channels(512, static_cast<char>(i));
        file.write(channels.data(), static_cast<std::streamsize>(channels.size()));
    }
}

TEST(Application, AfterInitAnArtnetResourceOfAProjectLoadsItsRecording)
{
    TempFolder folder;
    const std::string recordingPath = folder.Path("show.artnet");
    WriteRecording(recordingPath);

    Ryllic::Client client;
    ASSERT_TRUE(client.Init({"player"}));
    ASSERT_NE(FXBase::ArtnetRecordingResource::GetRecordingFunctions().m_load, nullptr);

    auto* factories = new FXBase::FactoryManager();
    factories->Initialise();
    auto* framework = new FXBase::Factory();
    FXBase::InitFxBaseFactory(*framework);
    factories->AddFactory(framework);
    {
        const std::string text = std::string("<Orvane>\r\n\t<ResourceManager numResources=\"1\">\r\n") +
                                 "\t\t<Resource id=\"7\" classId=\"" + FXBase::ArtnetRecordingResource::kTypeId +
                                 "\" reflectChanges=\"0\" >\r\n\t<PropertyManager>\r\n"
                                 "\t\t<GRP name=\"\" expand=\"0\">\r\n"
                                 "\t\t\t<PRP name=\"Filename\" propertyType=\"0\" numChannels=\"1\" value=\"" +
                                 Core::FromNativePath(recordingPath) +
                                 "\">\r\n\t\t\t</PRP>\r\n\t\t</GRP>\r\n\t</PropertyManager>\r\n\t\t</Resource>\r\n"
                                 "\t</ResourceManager>\r\n</Orvane>\r\n";
        FXBase::Document document;
        ASSERT_TRUE(document.Initialise());
        document.SetHost(&client);
        ASSERT_TRUE(FXBase::LoadProject(&document, text.data(), text.size()));
        ASSERT_EQ(document.GetResourceManager()->GetNumResources(), 1u);
        auto* resource = dynamic_cast<FXBase::ArtnetRecordingResource*>(document.GetResourceManager()->GetResource(0));
        ASSERT_NE(resource, nullptr);
        ASSERT_NE(resource->GetRecording(), nullptr);
        EXPECT_EQ(resource->GetRecording()->GetNumFrames(), 3u);
    }
    factories->Release();
}

// ---- the process entry -----------------------------------------------------------------------

// Records the steps the entry runs and fails the chosen one.
class StepClient : public Ryllic::Client {
public:
    explicit StepClient(const std::string& failing) : m_failing(failing) {}

    bool Init(const Strings& args) override { return Step("Init") && Client::Init(args); }
    bool OpenProject() override { return Step("OpenProject"); }
    bool CreateRenderDevice() override { return Step("CreateRenderDevice"); }
    int32_t LoadDocument() override { return Step("LoadDocument") ? 1 : 0; }
    int32_t Run() override
    {
        Step("Run");
        return 7;
    }

    Strings m_steps;

private:
    bool Step(const char* name)
    {
        m_steps.push_back(name);
        return m_failing != name;
    }
    std::string m_failing;
};

TEST(PlayerEntry, AFailingStepEndsStartUpWithoutTheLoop)
{
    const Strings all = {"Init", "OpenProject", "CreateRenderDevice", "LoadDocument", "Run"};
    for (size_t failing = 0; failing < 4; ++failing) {
        SCOPED_TRACE(all[failing]);
        StepClient client(all[failing]);
        EXPECT_EQ(RunApplication(client, {"player"}), -1);
        EXPECT_EQ(client.m_steps, Strings(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(failing) + 1));
    }
    StepClient client("");
    EXPECT_EQ(RunApplication(client, {"player", "+scene", "2"}), 7);
    EXPECT_EQ(client.m_steps, all);
    EXPECT_EQ(client.GetLaunchSettings().m_sceneIndex, 2);
}

TEST(PlayerEntry, ThePlayerWithoutAProjectFailsStartUp)
{
    OwnPathOverride own;
    char program[] = "player";
    char option[] = "+nosetup";
    char value[] = "1";
    char* argv[] = {program, option, value};
    EXPECT_EQ(RunPlayer(3, argv), -1);
}

} // namespace
} // namespace Orvane::FXApplication
