// The operations for a hosting program: the runner's pause, steps, rates, layers and
// exposed textures; further runners, saving, the host's device and targets, the
// head-mounted display, the viewport and the thread's processor.
#include "StartupTestUtil.h"

#include "Core/System/NativePath.h"
#include "FXBase/Application/Document.h"
#include "FXBase/Application/ExposedProperties.h"
#include "FXBase/Application/Layer.h"
#include "FXBase/Application/ResourceManager.h"
#include "FXBase/Application/Scene.h"
#include "FXBase/Application/Settings.h"
#include "FXBase/Application/Time.h"
#include "FXBase/Resource/Image.h"
#include "FXBase/Resource/ResourceImporter.h"
#include "LogCapture.h"
#include "app/DocumentRunner.h"
#include "app/OwnPath.h"
#include "d3d11/RenderDevice.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/Format.h"
#include "platform/gpu/Resource.h"
#include "platform/window/MessageQueue.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <sched.h>

#include <cstring>
#include <filesystem>
#include <thread>

namespace Orvane::FXApplication::HostedTests {
namespace {

using Testing::FakeDevice;
using Testing::TestClient;
using Strings = std::vector<std::string>;

// A scene of one layer whose root node clears the frame to green.
std::string GreenProject()
{
    return "<Orvane version=\"1\" isCompiledProject=\"0\" build=\"\" timeBase=\"100\" >\n"
           "\t<Settings>\n\t\t<Title value=\"Green\"/>\n\t</Settings>\n"
           "\t<Scene name=\"Main\" progress=\"0\" id=\"1\">\n"
           "\t\t<Layer name=\"Background\" visible=\"1\" guid=\"green-layer\">\n"
           "\t<Time>\n\t<Segment start=\"0\" end=\"1000\" uid=\"1\" />\n\t</Time>\n"
           "<Effect classId=\"D8716FA9-188C-4B31-BF77-BD48D6BF39B0\" name=\"Root\" guid=\"green-root\" >\n"
           "\t<Time>\n\t<Segment start=\"0\" end=\"1000\" uid=\"1\" />\n\t</Time>\n"
           "\t<PropertyManager>\n\t\t<GRP name=\"Attributes\" expand=\"1\">\n"
           "\t\t\t<PRP name=\"Background Colour\" propertyType=\"1\" numChannels=\"4\" value=\"0,1,0,1\">\n"
           "\t\t\t</PRP>\n\t\t</GRP>\n\t</PropertyManager>\n</Effect>\n"
           "\t\t</Layer>\n\t</Scene>\n</Orvane>\n";
}

Gpu::Texture2D* MakeTexture(Gpu::Device* device, uint32_t size, uint32_t bind)
{
    Gpu::Texture2DDesc desc;
    desc.Width = size;
    desc.Height = size;
    desc.MipLevels = 1;
    desc.ArraySize = 1;
    desc.Format = Gpu::FORMAT_R8G8B8A8_UNORM;
    desc.SampleDesc.Count = 1;
    desc.BindFlags = bind;
    Gpu::Texture2D* texture = nullptr;
    EXPECT_EQ(device->CreateTexture2D(desc, nullptr, 0, &texture), Gpu::S_OK);
    return texture;
}

std::vector<uint8_t> ReadPixels(Gpu::Device* device, Gpu::Context* context, Gpu::Texture2D* texture)
{
    Gpu::Texture2DDesc desc = texture->Desc();
    desc.Usage = Gpu::USAGE_STAGING;
    desc.BindFlags = 0;
    desc.CPUAccessFlags = Gpu::CPU_ACCESS_READ;
    Gpu::Texture2D* staging = nullptr;
    std::vector<uint8_t> pixels;
    if (device->CreateTexture2D(desc, nullptr, 0, &staging) != Gpu::S_OK || !staging)
        return pixels;
    context->CopySubresourceRegion(staging, 0, 0, 0, 0, texture, 0, nullptr);
    Gpu::MappedSubresource mapped;
    if (context->Map(staging, 0, Gpu::MAP_READ, 0, &mapped) == Gpu::S_OK && mapped.pData) {
        pixels.resize(static_cast<size_t>(desc.Width) * desc.Height * 4);
        for (uint32_t y = 0; y < desc.Height; ++y)
            std::memcpy(&pixels[static_cast<size_t>(y) * desc.Width * 4],
                        static_cast<const uint8_t*>(mapped.pData) + static_cast<size_t>(y) * mapped.RowPitch,
                        static_cast<size_t>(desc.Width) * 4);
        context->Unmap(staging, 0);
    }
    staging->Release();
    return pixels;
}

class HostedTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "orvane-hosted-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
        Testing::SetTestOwnPath(Core::FromNativePath(m_folder + "/player"));
        m_previousOwnPath = SetOwnPathFunction(&Testing::TestOwnPath);
        FakeDevice::s_createSucceeds = true;
        TestClient::s_inputEvents.clear();
        Platform::ClearMessageQueue();
        m_archive = m_folder + "/show.zip";
        ASSERT_TRUE(Testing::WriteArchive(m_archive, Testing::kPassword, Testing::MakeProject(Testing::ProjectOptions()),
                                          {{"table.csv", "a,b\n1,2\n"}}));
    }
    void TearDown() override
    {
        SetOwnPathFunction(m_previousOwnPath);
        Platform::ClearMessageQueue();
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }
    Strings Args(const std::string& archive, const Strings& more = {}) const
    {
        Strings args = {"player", "+document", archive, "+password", Testing::kPassword, "+nosetup", "1",
                        "+windowed", "1", "+width", "64", "+height", "64"};
        args.insert(args.end(), more.begin(), more.end());
        return args;
    }
    int32_t Start(TestClient& client, const Strings& more = {}) const
    {
        if (!client.Init(Args(m_archive, more)) || !client.OpenProject() || !client.CreateRenderDevice())
            return 0;
        return client.LoadDocument();
    }

    std::string m_folder;
    std::string m_archive;
    OwnPathFunction m_previousOwnPath = nullptr;
};

// ---- runner: pause, steps and rates ---------------------------------------------------------------

TEST_F(HostedTest, PausingStepsAndRates)
{
    TestClient client;
    ASSERT_EQ(Start(client), 1);
    DocumentRunner* runner = client.FindRunner(1);
    runner->Start();
    ASSERT_TRUE(runner->GetClock().IsRunning());
    runner->Seek(0.1, 0.0);
    TestClient::s_inputEvents.clear();

    runner->SetPaused(true);
    runner->SetPaused(true);
    EXPECT_EQ(TestClient::s_inputEvents, (Strings{"state 2"}));
    EXPECT_FALSE(runner->GetClock().IsRunning());
    TestClient::s_inputEvents.clear();
    runner->SetPaused(false);
    runner->SetPaused(false);
    // The document counts 6000 frames a second.
    ASSERT_DOUBLE_EQ(runner->GetTimeBase(), 6000.0);
    EXPECT_EQ(TestClient::s_inputEvents, (Strings{"time 600", "state 1"}));
    EXPECT_TRUE(runner->GetClock().IsRunning());

    // A step back from 0.1 s stops at 0; a step forward goes a quarter of a second.
    TestClient::s_inputEvents.clear();
    runner->StepBack();
    EXPECT_DOUBLE_EQ(runner->GetCurrentFrame(), 0.0);
    runner->StepForward();
    EXPECT_DOUBLE_EQ(runner->GetCurrentFrame(), 1500.0);
    EXPECT_EQ(TestClient::s_inputEvents, (Strings{"time 0", "time 1500"}));

    runner->HalveRate();
    EXPECT_DOUBLE_EQ(runner->GetPlaybackRate(), 0.5);
    runner->ResetRate();
    runner->DoubleRate();
    EXPECT_DOUBLE_EQ(runner->GetPlaybackRate(), 2.0);
    runner->ResetRate();
    EXPECT_DOUBLE_EQ(runner->GetPlaybackRate(), 1.0);

    runner->SetPaused(true);
    runner->RestartClock();
    EXPECT_TRUE(runner->GetClock().IsRunning());
    EXPECT_GE(runner->GetClock().GetTickCount(), 200u);
    EXPECT_FALSE(client.TakeRemoteChangeFlag());
    client.Shutdown();
}

// ---- runner: layers ------------------------------------------------------------------------------------

TEST_F(HostedTest, LayersByNameAndDuration)
{
    TestClient client;
    ASSERT_EQ(Start(client), 1);
    DocumentRunner* runner = client.FindRunner(1);
    FXBase::Document* document = runner->GetDocument();
    EXPECT_EQ(runner->FindLayer("A"), 0);
    EXPECT_EQ(runner->FindLayer("B"), 1);
    EXPECT_EQ(runner->FindLayer("a"), -1);
    EXPECT_EQ(runner->FindLayer("B "), -1);

    // Layers A and B end at frame 200 of a 100 frames-per-second document.
    double seconds = -1.0;
    document->GetSettings().SetSelectLayersSeparately(false);
    EXPECT_FALSE(runner->GetLayerDuration("A", &seconds));
    EXPECT_TRUE(runner->GetDuration(&seconds));
    EXPECT_DOUBLE_EQ(seconds, 2.0);
    document->GetSettings().SetSelectLayersSeparately(true);
    ASSERT_TRUE(runner->GetLayerDuration("B", &seconds));
    EXPECT_DOUBLE_EQ(seconds, 2.0);
    EXPECT_FALSE(runner->GetLayerDuration("missing", &seconds));

    // Durations under a second count as 0.
    for (uint32_t i = 0; i < runner->GetScene()->GetNumLayers(); ++i)
        runner->GetScene()->GetLayer(i)->GetTime().GetSegment(0)->SetEnd(60);
    seconds = -1.0;
    EXPECT_FALSE(runner->GetDuration(&seconds));
    document->GetSettings().SetSelectLayersSeparately(false);
    EXPECT_FALSE(runner->GetDuration(&seconds));
    EXPECT_DOUBLE_EQ(seconds, -1.0);

    // A name of 64 characters or more comes back cut to 63 and terminated.
    runner->GetScene()->GetLayer(1)->SetName(std::string(70, 'n'));
    char text[80];
    std::memset(text, '#', sizeof(text));
    ASSERT_TRUE(runner->GetLayerName(1, text));
    EXPECT_EQ(std::strlen(text), 63u);
    EXPECT_EQ(text[64], '#');
    EXPECT_FALSE(runner->GetLayerName(2, text));

    // The selector's value is clamped to the layers.
    document->GetSettings().SetSelectLayersSeparately(true);
    runner->UpdateExposedProperties();
    auto* selector = dynamic_cast<FXBase::Document::ExposedLayerProperty*>(document->GetExposedProperty(0));
    ASSERT_NE(selector, nullptr);
    selector->m_selectedLayer = 9;
    std::memset(text, '#', sizeof(text));
    ASSERT_TRUE(runner->GetSelectedLayerName(text));
    EXPECT_EQ(std::string(text), std::string(63, 'n'));
    client.Shutdown();
}

// ---- runner: exposed textures --------------------------------------------------------------------------

TEST_F(HostedTest, ExposedTexturesBecomeImageResourcesAndTheirRecordsAreReused)
{
    Testing::ProjectOptions options;
    options.pluginName = "";
    ASSERT_TRUE(Testing::WriteArchive(m_archive, Testing::kPassword, Testing::MakeProject(options),
                                      {{"table.csv", "a\n"}}));
    TestClient client;
    client.m_addTestFactory = false;
    ASSERT_EQ(Start(client), 1);
    auto* d3d = dynamic_cast<D3D11::RenderDevice*>(client.GetRenderDevice());
    ASSERT_NE(d3d, nullptr);
    DocumentRunner* runner = client.FindRunner(1);
    FXBase::ResourceManager* resources = runner->GetDocument()->GetResourceManager();
    const uint32_t largest = resources->GetMaxResourceId();
    ASSERT_GT(largest, 0u);

    Gpu::Texture2D* textures[4];
    for (Gpu::Texture2D*& texture : textures)
        texture = MakeTexture(d3d->GetDevice(), 4, Gpu::BIND_SHADER_RESOURCE);
    EXPECT_EQ(runner->ExposeTexture(nullptr, 0), nullptr);
    FXBase::Image* first = runner->ExposeTexture(textures[0], 0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetId(), largest + 1);
    ASSERT_NE(first->GetImporter(), nullptr);
    EXPECT_EQ(first->GetImporter()->GetClassId(), "8EF34C74-3114-42db-B535-9D071B2EC65E");
    EXPECT_NE(first->GetTexture(), nullptr);
    EXPECT_EQ(runner->ExposeTexture(textures[0], 0), first);
    FXBase::Image* second = runner->ExposeTexture(textures[1], 0);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetId(), largest + 2);
    EXPECT_EQ(resources->FindResource(largest + 2), second);

    runner->ReleaseExposedTextures();
    EXPECT_TRUE(runner->GetExposedTextures().empty());
    ASSERT_EQ(runner->GetFreeExposedTextures().size(), 2u);
    EXPECT_EQ(resources->FindResource(largest + 1), nullptr);
    EXPECT_EQ(second->GetTexture(), nullptr);
    // The last free record is taken first.
    EXPECT_EQ(runner->ExposeTexture(textures[2], 0), second);
    EXPECT_EQ(second->GetId(), largest + 1);
    EXPECT_EQ(runner->GetFreeExposedTextures().size(), 1u);

    // A free record that lost its image is dropped, and a new image is made.
    runner->GetFreeExposedTextureList().push_back(ExposedTextureRecord{});
    Orvane::Test::LogCapture capture;
    FXBase::Image* fresh = runner->ExposeTexture(textures[3], 0);
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, first);
    EXPECT_NE(fresh, second);
    EXPECT_NE(fresh->GetTexture(), nullptr);
    EXPECT_TRUE(capture.Contains("exposed texture record without image resource")) << capture.DebugOutput();
    ASSERT_EQ(runner->GetFreeExposedTextures().size(), 1u);
    EXPECT_EQ(runner->GetFreeExposedTextures()[0].m_image, first);

    client.Shutdown();
    for (Gpu::Texture2D* texture : textures)
        texture->Release();
}

// ---- runners --------------------------------------------------------------------------------------------

TEST_F(HostedTest, ASharedRunnerPlaysTheFirstDocumentAndUnloadingKeepsTheOrder)
{
    TestClient client;
    ASSERT_TRUE(client.Init(Args(m_archive)) && client.OpenProject() && client.CreateRenderDevice());
    // Without a runner the project is loaded first.
    EXPECT_EQ(client.LoadDocumentShared(), 2);
    ASSERT_EQ(client.GetNumRunners(), 2u);
    DocumentRunner* owner = client.FindRunner(1);
    DocumentRunner* shared = client.FindRunner(2);
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->GetDocument()->GetSharedDocument(), owner->GetDocument());
    EXPECT_EQ(shared->GetScene(), owner->GetScene());
    EXPECT_EQ(shared->GetDocument()->GetResourceManager(), owner->GetDocument()->GetResourceManager());
    EXPECT_EQ(shared->GetNodeList().size(), owner->GetNodeList().size());
    EXPECT_EQ(client.LoadDocument(), 3);

    EXPECT_TRUE(client.UnloadDocument(2));
    EXPECT_FALSE(client.UnloadDocument(2));
    ASSERT_EQ(client.GetNumRunners(), 2u);
    EXPECT_EQ(client.GetRunner(0)->GetId(), 1);
    EXPECT_EQ(client.GetRunner(1)->GetId(), 3);
    // The owner's scenes outlive the shared runner.
    EXPECT_EQ(owner->GetScene()->GetDocument(), owner->GetDocument());
    // A shared runner that outlives the owner keeps its scenes until it goes.
    EXPECT_EQ(client.LoadDocumentShared(), 4);
    EXPECT_TRUE(client.UnloadDocument(1));
    DocumentRunner* orphan = client.FindRunner(4);
    ASSERT_NE(orphan, nullptr);
    EXPECT_EQ(orphan->GetDocument()->GetSharedDocument(), nullptr);
    ASSERT_NE(orphan->GetScene(), nullptr);
    EXPECT_EQ(orphan->GetScene()->GetNumLayers(), 2u);
    client.Shutdown();
}

TEST_F(HostedTest, ASavedProjectIsPlayedByTheNextStart)
{
    {
        TestClient client;
        ASSERT_EQ(Start(client), 1);
        client.FindRunner(1)->GetScene()->GetLayer(0)->SetName("Renamed");
        client.SaveProject();
        client.Shutdown();
    }
    const std::string saved = Testing::ReadFile(m_folder + "/savedDocument.script");
    ASSERT_NE(saved.find("Renamed"), std::string::npos);
    EXPECT_EQ(saved.find('\0'), std::string::npos);
    TestClient client;
    ASSERT_EQ(Start(client), 1);
    EXPECT_EQ(client.FindRunner(1)->GetScene()->GetLayer(0)->GetName(), "Renamed");
    client.Shutdown();

    // A folder that cannot be written is reported.
    Testing::SetTestOwnPath(Core::FromNativePath(m_folder + "/missing/player"));
    TestClient third;
    ASSERT_EQ(Start(third), 1);
    Orvane::Test::LogCapture capture;
    third.SaveProject();
    EXPECT_TRUE(capture.Contains("unable to save file: ")) << capture.DebugOutput();
    third.Shutdown();
}

// ---- the host's device -----------------------------------------------------------------------------------

TEST_F(HostedTest, FramesRenderIntoTheHostsTarget)
{
    ASSERT_TRUE(Testing::WriteArchive(m_archive, Testing::kPassword, GreenProject(), {}));
    Gpu::Device* gpu = nullptr;
    Gpu::Context* gpuContext = nullptr;
    ASSERT_EQ(Gpu::CreateDevice(0, &gpu, &gpuContext), Gpu::S_OK);
    {
        TestClient client;
        client.m_addTestFactory = false;
        ASSERT_TRUE(client.Init(Args(m_archive)) && client.OpenProject());
        EXPECT_FALSE(client.RenderHostedFrame(1));
        ASSERT_TRUE(client.InitHostedDevice(gpu, gpuContext));
        testing::internal::CaptureStderr();
        EXPECT_FALSE(client.InitHostedDevice(gpu, gpuContext));
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("Vantrel Application: Renderdevice already allocated."), std::string::npos) << err;
        ASSERT_EQ(client.LoadDocument(), 1);

        Gpu::Texture2D* target = MakeTexture(gpu, 32, Gpu::BIND_RENDER_TARGET | Gpu::BIND_SHADER_RESOURCE);
        ASSERT_NE(target, nullptr);
        EXPECT_FALSE(client.RenderIntoHostTarget(target, 5));
        EXPECT_TRUE(client.RenderIntoHostTarget(target, 1));
        const std::vector<uint8_t> pixels = ReadPixels(gpu, gpuContext, target);
        ASSERT_EQ(pixels.size(), 32u * 32u * 4u);
        for (size_t pixel : {size_t{0}, size_t{16 * 32 + 16}, size_t{32 * 32 - 1}}) {
            SCOPED_TRACE(pixel);
            EXPECT_EQ(pixels[pixel * 4 + 0], 0);
            EXPECT_EQ(pixels[pixel * 4 + 1], 255);
            EXPECT_EQ(pixels[pixel * 4 + 2], 0);
        }
        EXPECT_TRUE(client.SetHostRenderTarget(nullptr, nullptr));
        EXPECT_TRUE(client.ClearRenderTargetCache());
        client.Shutdown();
        target->Release();
    }
    gpuContext->ClearState();
    gpuContext->Release();
    gpu->Release();
}

TEST_F(HostedTest, AHeadMountedDisplayThatCannotStartFailsTheDevice)
{
    Testing::ProjectOptions options;
    options.pluginName = "";
    ASSERT_TRUE(Testing::WriteArchive(m_archive, Testing::kPassword, Testing::MakeProject(options),
                                      {{"table.csv", "a\n"}}));
    struct Case {
        int32_t type;
        const char* message;
    };
    for (const Case& c : {Case{0, "Failed to initialise Oculus LibOVR."}, Case{7, "Failed to initialise VR SDK."}}) {
        SCOPED_TRACE(c.type);
        TestClient client;
        client.m_addTestFactory = false;
        ASSERT_TRUE(client.Init(Args(m_archive)) && client.OpenProject());
        testing::internal::CaptureStderr();
        EXPECT_FALSE(client.CreateRenderDeviceVR(c.type));
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(std::string("Vantrel Application: ") + c.message), std::string::npos) << err;
        client.Shutdown();
    }
}

// ---- viewport and thread -----------------------------------------------------------------------------------

TEST_F(HostedTest, TheViewportFollowsTheOutputRectangleUnlessTheRenderSizeIsFixed)
{
    TestClient client;
    ASSERT_EQ(Start(client, {"+width", "400", "+height", "400"}), 1);
    auto* device = dynamic_cast<FakeDevice*>(client.GetRenderDevice());
    client.m_launchSettings.m_aspectMode = 12;
    client.m_settings.SetOutputWidth(200);
    client.m_settings.SetOutputHeight(100);
    client.UpdateViewport();
    EXPECT_EQ((std::vector<int32_t>(device->m_viewport, device->m_viewport + 4)), (std::vector<int32_t>{0, 100, 400, 200}));
    device->SetFixedRenderSize(1);
    device->SetViewportRect(1, 2, 3, 4);
    client.UpdateViewport();
    EXPECT_EQ(device->m_viewport[2], 3);
    client.Shutdown();
}

TEST(HostedThread, PinningBindsTheThreadToTheLowestAllowedProcessor)
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    ASSERT_EQ(sched_getaffinity(0, sizeof(allowed), &allowed), 0);
    int lowest = -1;
    for (int cpu = 0; cpu < CPU_SETSIZE && lowest < 0; ++cpu)
        if (CPU_ISSET(cpu, &allowed))
            lowest = cpu;
    bool pinned = false;
    cpu_set_t after;
    CPU_ZERO(&after);
    std::thread worker([&] {
        pinned = Application::PinThreadToFirstCpu();
        pthread_getaffinity_np(pthread_self(), sizeof(after), &after);
    });
    worker.join();
    EXPECT_TRUE(pinned);
    EXPECT_EQ(CPU_COUNT(&after), 1);
    EXPECT_TRUE(CPU_ISSET(lowest, &after));
}

} // namespace
} // namespace Orvane::FXApplication::HostedTests
