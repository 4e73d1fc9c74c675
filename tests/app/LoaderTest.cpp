// The loading screen on a render device that records its drawing: the ten-a-second limit,
// the picture and bar layout, the project's own loader resources, and the last frames
// after the resources have loaded.
#include "StartupTestUtil.h"

#include "Core/System/NativePath.h"
#include "FXBase/Application/Document.h"
#include "FXBase/Resource/Resource.h"
#include "Core/System/Timer.h"
#include "app/OwnPath.h"
#include "platform/window/MessageQueue.h"
#include "platform/window/WindowMessages.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace Orvane::FXApplication::Testing {
namespace {

// A loader resource of the project: counts its drawings.
class Overlay : public FXBase::Resource {
public:
    bool DrawFrame(FXBase::FrameRequest*, uint32_t) override
    {
        ++m_draws;
        return true;
    }
    int32_t m_draws = 0;
};

// The loader tests' clock: it moves only when a test moves it, so two calls in a row stay
// within the loader's 0.1 s however busy the machine is.
std::int64_t g_loaderNow = 0;
std::int64_t LoaderCounter()
{
    return g_loaderNow;
}

// More than the loader's 0.1 s between two drawings.
void WaitPastTheLimit()
{
    g_loaderNow += 120 * Core::GetPerformanceFrequency() / 1000;
}

class LoaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_loaderNow = 1000 * Core::GetPerformanceFrequency();
        m_previousCounter = Core::SetPerformanceCounterSource(&LoaderCounter);
        m_device = new FakeDevice();
        m_client.m_renderDevice = m_device;
    }
    void TearDown() override
    {
        for (Overlay* overlay : m_overlays)
            overlay->Release();
        Core::SetPerformanceCounterSource(m_previousCounter);
    }
    Core::PerformanceCounterSource m_previousCounter = nullptr;
    void SetViewport(int32_t width, int32_t height)
    {
        m_device->m_viewport[2] = width;
        m_device->m_viewport[3] = height;
    }
    // The drawing calls of the next drawing at the progress.
    std::vector<DrawCall> Draw(float progress)
    {
        WaitPastTheLimit();
        m_device->m_context->m_calls.clear();
        m_client.DrawLoader(progress);
        return m_device->m_context->m_calls;
    }
    Overlay* AddOverlay()
    {
        m_overlays.push_back(new Overlay());
        return m_overlays.back();
    }

    TestClient m_client;
    FakeDevice* m_device = nullptr; // the client's
    std::vector<Overlay*> m_overlays;
};

void ExpectRect(const DrawCall& call, float left, float top, float right, float bottom)
{
    EXPECT_EQ(call.min.x, left);
    EXPECT_EQ(call.min.y, top);
    EXPECT_EQ(call.max.x, right);
    EXPECT_EQ(call.max.y, bottom);
}

TEST_F(LoaderTest, DrawsAtMostTenTimesASecond)
{
    // The first call starts the loader's clock; nothing is due yet.
    m_client.DrawLoader(0.0f);
    EXPECT_EQ(m_device->m_begins, 0);
    WaitPastTheLimit();
    m_client.DrawLoader(0.1f);
    m_client.DrawLoader(0.2f);
    EXPECT_EQ(m_device->m_begins, 1);
    EXPECT_EQ(m_device->m_ends, 1);
    EXPECT_EQ(m_device->m_presents, 1);
    WaitPastTheLimit();
    m_client.DrawLoader(0.3f);
    EXPECT_EQ(m_device->m_presents, 2);
}

TEST_F(LoaderTest, PictureAndBarAreCentredInTheViewport)
{
    m_client.DrawLoader(0.0f);
    SetViewport(1920, 1080);
    std::vector<DrawCall> calls = Draw(0.5f);
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].kind, DrawCall::kTexture);
    EXPECT_EQ(calls[0].texture, m_client.GetLoaderTexture(0));
    ExpectRect(calls[0], 448, 28, 1472, 1052);
    EXPECT_EQ(calls[1].kind, DrawCall::kRect);
    ExpectRect(calls[1], 760, 690, 1160, 710);
    EXPECT_EQ(calls[1].colour.r, 0.1f);
    // Progress 0.5 fills half the bar.
    ExpectRect(calls[2], 760, 690, 960, 710);
    EXPECT_EQ(calls[2].colour.r, 0.2f);

    // Both pictures became textures named "loader" on the first drawing, once.
    const auto& made = m_device->m_context->m_made;
    ASSERT_EQ(made.size(), 2u);
    for (const auto& texture : made) {
        EXPECT_EQ(texture.name, "loader");
        EXPECT_EQ(texture.width, 1024u);
        EXPECT_EQ(texture.height, 1024u);
        EXPECT_EQ(texture.bits, 32u);
    }
    EXPECT_NE(m_client.GetLoaderTexture(1), nullptr);

    // A viewport narrower than the picture: the picture shrinks to its width.
    SetViewport(800, 600);
    calls = Draw(0.0f);
    ASSERT_EQ(calls.size(), 3u);
    ExpectRect(calls[0], 0, -100, 800, 700);
    ExpectRect(calls[1], 200, 450, 600, 470);
    ExpectRect(calls[2], 200, 450, 200, 470);
    EXPECT_EQ(made.size(), 2u);

    // Load progress reaches three quarters of the bar.
    SetViewport(1920, 1080);
    WaitPastTheLimit();
    m_device->m_context->m_calls.clear();
    m_client.OnLoadProgress(nullptr, 0.8f);
    calls = m_device->m_context->m_calls;
    ASSERT_EQ(calls.size(), 3u);
    ExpectRect(calls[2], 760, 690, 760 + 400 * 0.6f, 710);
}

TEST_F(LoaderTest, TheProjectsLoaderResourcesTakeThePicturesPlace)
{
    m_client.DrawLoader(0.0f);
    Overlay* first = AddOverlay();
    Overlay* second = AddOverlay();
    m_client.SetLoadingScreenResource(first);
    EXPECT_TRUE(Draw(0.7f).empty());
    EXPECT_EQ(first->m_draws, 1);
    EXPECT_EQ(m_device->m_presents, 1);

    m_client.SetLoadingScreenResource2(second);
    Draw(0.5f);
    EXPECT_EQ(first->m_draws, 2);
    EXPECT_EQ(second->m_draws, 0);
    Draw(0.7f);
    EXPECT_EQ(first->m_draws, 2);
    EXPECT_EQ(second->m_draws, 1);
    EXPECT_EQ(m_device->m_context->m_made.size(), 0u);
    m_client.SetLoadingScreenResource(nullptr);
    m_client.SetLoadingScreenResource2(nullptr);
}

TEST_F(LoaderTest, WithoutTheLoaderNothingIsDrawn)
{
    class NoLoader : public Application {
    public:
        NoLoader() : Application(0) {}
        int32_t ShowSetupDialog(LaunchSettings&) override { return 0; }
        int32_t ShowError() override { return 0; }
        void Use(Core::BaseRenderDevice* device) { m_renderDevice = device; }
    };
    NoLoader application;
    auto* device = new FakeDevice();
    application.Use(device);
    application.DrawLoader(0.0f);
    WaitPastTheLimit();
    application.DrawLoader(0.5f);
    EXPECT_EQ(device->m_begins, 0);
    EXPECT_TRUE(device->m_context->m_made.empty());
}

// ---- after the resources have loaded ---------------------------------------------------------------

class ResourcesLoadedTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "orvane-loader-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
        SetTestOwnPath(Core::FromNativePath(m_folder + "/player"));
        m_previous = SetOwnPathFunction(&TestOwnPath);
    }
    void TearDown() override
    {
        SetOwnPathFunction(m_previous);
        Platform::ClearMessageQueue();
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }
    // Starts a client on a project with or without FadeLoader.
    void Start(TestClient& client, bool fade)
    {
        ProjectOptions options;
        options.fadeLoader = fade;
        const std::string archive = m_folder + "/show.zip";
        ASSERT_TRUE(WriteArchive(archive, kPassword, MakeProject(options), {{"table.csv", "a\n"}}));
        ASSERT_TRUE(client.Init({"player", "+document", archive, "+password", kPassword, "+nosetup", "1"}));
        ASSERT_TRUE(client.OpenProject());
        ASSERT_TRUE(client.CreateRenderDevice());
        ASSERT_EQ(client.LoadDocument(), 1);
    }

    std::string m_folder;
    OwnPathFunction m_previous = nullptr;
};

TEST_F(ResourcesLoadedTest, WithoutFadeFourFramesOfTheLastFrame)
{
    TestClient client;
    Start(client, false);
    FakeDevice* device = FakeDevice::s_last;
    const int32_t before = device->m_presents;
    client.OnResourcesLoaded();
    EXPECT_EQ(device->m_presents - before, 4);
    EXPECT_EQ(device->m_begins, device->m_ends);
}

TEST_F(ResourcesLoadedTest, FadeLoaderRendersUntilTheFadeIsComplete)
{
    TestClient client;
    Start(client, true);
    FakeDevice* device = FakeDevice::s_last;
    const int32_t before = device->m_presents;
    const auto start = std::chrono::steady_clock::now();
    client.OnResourcesLoaded();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The fade value grows by 0.6 per second until it reaches 1, then one pass more.
    EXPECT_GE(seconds, 1.0 / 0.6 - 0.01);
    EXPECT_GT(device->m_presents - before, 1);
    EXPECT_EQ(device->m_begins, device->m_ends);
}

TEST_F(LoaderTest, ThePumpWaitsBrieflyAndLeavesAQuitRequestToTheLoop)
{
    Platform::ClearMessageQueue();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(m_client.PumpLoader());
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 5.0);

    Platform::PostQuitMessage(3);
    EXPECT_TRUE(m_client.PumpLoader());
    Platform::Message message;
    ASSERT_TRUE(Platform::PeekMessage(&message, nullptr, 0, 0, Platform::PM_REMOVE));
    EXPECT_EQ(message.message, Platform::WM_QUIT);
    EXPECT_EQ(message.wParam, 3u);
    Platform::ClearMessageQueue();
}

// A project whose document asks for a render size of its own once its resources loaded.
class FixedSizeClient : public TestClient {
public:
    void OnResourcesLoaded() override
    {
        FXBase::Document* document = FXBase::Document::GetCurrent();
        document->m_fixedRenderSize = 1;
        document->m_renderWidth = 320;
        document->m_renderHeight = 200;
        TestClient::OnResourcesLoaded();
    }
};

TEST_F(ResourcesLoadedTest, ADocumentsOwnRenderSizeTakesThePlaceOfTheOutputRectangle)
{
    FixedSizeClient client;
    Start(client, false);
    const FakeDevice* device = FakeDevice::s_last;
    EXPECT_EQ(device->m_renderSize[0], 320u);
    EXPECT_EQ(device->m_renderSize[1], 200u);
    EXPECT_EQ(device->m_viewport[2], 320);
    EXPECT_EQ(device->m_viewport[3], 200);
    EXPECT_EQ(device->GetFixedRenderSize(), 1);
}

TEST_F(ResourcesLoadedTest, LoaderResourcesAreForgottenWithTheirDocument)
{
    TestClient client;
    Start(client, false);
    auto* overlay = new Overlay();
    client.SetLoadingScreenResource(overlay);
    client.Shutdown();
    EXPECT_EQ(client.GetLoaderOverlay(0), nullptr);
    overlay->Release();
}

} // namespace
} // namespace Orvane::FXApplication::Testing
