// The main loop on the headless window with injected messages: the window filter's table,
// the quit keys and the exit code, keyboard and mouse events reaching the scene, the
// full-screen toggle, presenting, minimising, and touch input.
#include "StartupTestUtil.h"

#include "Core/System/NativePath.h"
#include "Core/System/Window.h"
#include "FXBase/Application/Document.h"
#include "FXBase/Application/OutputFeedManager.h"
#include "app/DocumentRunner.h"
#include "app/OwnPath.h"
#include "platform/window/Input.h"
#include "platform/window/MessageQueue.h"
#include "platform/window/Touch.h"
#include "platform/window/WindowMessages.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

namespace Orvane::FXApplication::LoopTests {
namespace {

using Testing::FakeDevice;
using Testing::TestClient;
using Strings = std::vector<std::string>;

constexpr uint64_t kFullscreenHotKey = 0xD000;

class LoopTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "orvane-loop-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
        Testing::SetTestOwnPath(Core::FromNativePath(m_folder + "/player"));
        m_previousOwnPath = SetOwnPathFunction(&Testing::TestOwnPath);
        FakeDevice::s_createSucceeds = true;
        TestClient::s_inputEvents.clear();
        FakeDevice::s_presentIntervals.clear();
        FakeDevice::s_presentTimes.clear();
        FakeDevice::s_toggles = 0;
        Platform::ClearMessageQueue();
        m_archive = m_folder + "/show.zip";
        ASSERT_TRUE(Testing::WriteArchive(m_archive, Testing::kPassword, Testing::MakeProject(Testing::ProjectOptions()),
                                          {{"table.csv", "a,b\n1,2\n"}}));
    }
    void TearDown() override
    {
        Platform::SetHeldModifiers(0);
        SetOwnPathFunction(m_previousOwnPath);
        Platform::ClearMessageQueue();
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }

    // The start-up steps on the fake device in a 64 x 64 window; the runner id.
    int32_t Start(TestClient& client, const Strings& more = {}) const
    {
        Strings args = {"player", "+document", m_archive, "+password", Testing::kPassword, "+nosetup", "1",
                        "+windowed",  "1",       "+width",  "64",  "+height", "64"};
        args.insert(args.end(), more.begin(), more.end());
        if (!client.Init(args) || !client.OpenProject() || !client.CreateRenderDevice())
            return 0;
        // Whatever the start-up windows sent is not part of the test.
        Platform::ClearMessageQueue();
        return client.LoadDocument();
    }
    static FakeDevice* Device(TestClient& client) { return dynamic_cast<FakeDevice*>(client.GetRenderDevice()); }
    static Platform::WindowHandle Handle(const TestClient& client) { return client.GetFirstWindow()->GetHandle(); }
    static void Post(const TestClient& client, uint32_t message, uint64_t wParam, int64_t lParam = 0)
    {
        Platform::PostMessage(Handle(client), message, wParam, lParam);
    }
    static bool QuitPending()
    {
        Platform::Message message;
        return Platform::PeekMessage(&message, nullptr, Platform::WM_QUIT, Platform::WM_QUIT, Platform::PM_NOREMOVE);
    }
    static Strings Keys()
    {
        Strings keys;
        for (const std::string& event : TestClient::s_inputEvents)
            if (event.rfind("key ", 0) == 0)
                keys.push_back(event);
        return keys;
    }

    std::string m_folder;
    std::string m_archive;
    OwnPathFunction m_previousOwnPath = nullptr;
};

// ---- the filter's table ------------------------------------------------------------------------------

TEST_F(LoopTest, TheFilterTableDecidesQuitsTogglesAndSwallowedMessages)
{
    using namespace Platform;
    TestClient client;
    ASSERT_EQ(Start(client), 1);
    Core::Window* window = client.GetFirstWindow();
    struct Case {
        const char* name;
        uint32_t message;
        uint64_t wParam;
        bool fixedViewport;
        uint32_t modifiers;
        bool fullscreen;
        bool handled;
        bool quits;
        bool toggles;
    };
    const Case cases[] = {
        {"Esc", WM_KEYDOWN, VK_ESCAPE, false, 0, false, true, true, false},
        {"Esc with a fixed viewport", WM_KEYDOWN, VK_ESCAPE, true, 0, false, false, false, false},
        {"Ctrl+Q with a fixed viewport", WM_KEYDOWN, 'Q', true, MOD_CONTROL, false, true, true, false},
        {"Q", WM_KEYDOWN, 'Q', false, 0, false, false, false, false},
        {"F4", WM_KEYDOWN, VK_F4, false, 0, false, true, false, false},
        {"another key", WM_KEYDOWN, 'A', false, MOD_CONTROL, false, false, false, false},
        {"key in the high word", WM_KEYDOWN, 0x10000u | VK_ESCAPE, false, 0, false, true, true, false},
        {"maximised", WM_SIZE, SIZE_MAXIMIZED, false, 0, false, true, false, true},
        {"restored", WM_SIZE, SIZE_RESTORED, false, 0, false, false, false, false},
        {"Alt+Enter", WM_HOTKEY, kFullscreenHotKey, false, 0, false, true, false, true},
        {"another hot key", WM_HOTKEY, 1, false, 0, false, false, false, false},
        {"move, windowed", WM_SYSCOMMAND, SC_MOVE, false, 0, false, false, false, false},
        {"move, full screen", WM_SYSCOMMAND, SC_MOVE, false, 0, true, true, false, false},
        {"monitor power, full screen", WM_SYSCOMMAND, SC_MONITORPOWER, false, 0, true, true, false, false},
        {"close, full screen", WM_SYSCOMMAND, SC_CLOSE, false, 0, true, false, false, false},
        {"move with extra bits, full screen", WM_SYSCOMMAND, SC_MOVE | 2, false, 0, true, false, false, false},
        {"hit test, windowed", WM_NCHITTEST, 0, false, 0, false, false, false, false},
        {"hit test, full screen", WM_NCHITTEST, 0, false, 0, true, true, false, false},
        {"touch of no points", WM_TOUCH, 0, false, 0, false, false, false, false},
        {"key up", WM_KEYUP, VK_ESCAPE, false, 0, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearMessageQueue();
        client.m_launchSettings.m_fixedViewport = c.fixedViewport;
        SetHeldModifiers(c.modifiers);
        window->SetFullscreen(c.fullscreen);
        const bool handled = client.FilterMessage(window, c.message, c.wParam, 0);
        EXPECT_EQ(handled, c.handled);
        EXPECT_EQ(QuitPending(), c.quits);
        EXPECT_EQ(client.IsFullscreenToggleRequested(), c.toggles);
        // The next idle pass consumes the request.
        client.SetLoopRunner(nullptr);
        client.RunIdlePass();
        EXPECT_FALSE(client.IsFullscreenToggleRequested());
    }
    window->SetFullscreen(false);
    SetHeldModifiers(0);
    client.Shutdown();
}

TEST_F(LoopTest, MinimisingMinimisesTheFirstWindowAndIsHandled)
{
    TestClient client;
    ASSERT_EQ(Start(client), 1);
    Core::Window* window = client.GetFirstWindow();
    EXPECT_TRUE(client.FilterMessage(window, Platform::WM_SIZE, Platform::SIZE_MINIMIZED, 0));
    client.Shutdown();
}

// ---- the loop ----------------------------------------------------------------------------------------

TEST_F(LoopTest, EscQuitsWithZeroAfterEveryKeyReachedTheScene)
{
    TestClient client;
    ASSERT_EQ(Start(client, {"+automatedtesting", "50", m_folder}), 1);
    // Q is no quit key; F4 is swallowed by the filter but is sent to the scene before.
    Post(client, Platform::WM_KEYDOWN, 'Q');
    Post(client, Platform::WM_KEYDOWN, Platform::VK_F4);
    Post(client, Platform::WM_KEYDOWN, Platform::VK_ESCAPE);
    EXPECT_EQ(client.Application::Run(), 0);
    EXPECT_EQ(Keys(), (Strings{"key 81", "key 115", "key 27"}));
    EXPECT_EQ(client.GetNumRunners(), 0u); // the shutdown ran
}

TEST_F(LoopTest, WithAFixedViewportEscIsAKeyAndCtrlQQuits)
{
    TestClient client;
    ASSERT_EQ(Start(client, {"+fixedviewport", "1", "+automatedtesting", "50", m_folder}), 1);
    Post(client, Platform::WM_KEYDOWN, Platform::VK_ESCAPE);
    Post(client, Platform::WM_KEYDOWN, 'A');
    EXPECT_EQ(client.Application::Run(), 1); // ended by the runner: its capture cannot be written
    EXPECT_EQ(Keys(), (Strings{"key 27", "key 65"}));

    TestClient second;
    ASSERT_EQ(Start(second, {"+fixedviewport", "1", "+automatedtesting", "50", m_folder}), 1);
    Platform::SetHeldModifiers(Platform::MOD_CONTROL);
    Post(second, Platform::WM_KEYDOWN, 'Q');
    EXPECT_EQ(second.Application::Run(), 0);
}

TEST_F(LoopTest, TheRunnerEndingTheLoopGivesZeroOrOneForAFailedCapture)
{
    // The fake device reads nothing back, so its capture fails: 1, after the three frames.
    TestClient client;
    ASSERT_EQ(Start(client, {"+automatedtesting", "2", m_folder}), 1);
    EXPECT_EQ(client.Application::Run(), 1);
    EXPECT_EQ(FakeDevice::s_presentIntervals.size(), 3u);

    // A quit request of the document ends the loop as a success.
    TestClient second;
    ASSERT_EQ(Start(second), 1);
    second.FindRunner(1)->GetDocument()->RequestExit();
    EXPECT_EQ(second.Application::Run(), 0);
}

TEST_F(LoopTest, DoubleVBlankPresentsWithTwoBlanksWindowedAndAltEnterGoesFullScreen)
{
    for (const bool altEnter : {false, true}) {
        SCOPED_TRACE(altEnter ? "after Alt+Enter" : "windowed");
        FakeDevice::s_presentIntervals.clear();
        FakeDevice::s_toggles = 0;
        TestClient client;
        ASSERT_EQ(Start(client, {"+automatedtesting", "1", m_folder}), 1);
        client.m_launchSettings.m_vblanksPerPresent = 2;
        if (altEnter)
            Post(client, Platform::WM_HOTKEY, kFullscreenHotKey,
                 Platform::MakeLParam(static_cast<int32_t>(Platform::MOD_ALT), static_cast<int32_t>(Platform::VK_RETURN)));
        EXPECT_EQ(client.Application::Run(), 1);
        EXPECT_EQ(FakeDevice::s_toggles, altEnter ? 1 : 0);
        EXPECT_EQ(FakeDevice::s_presentIntervals, altEnter ? (std::vector<int32_t>{1, 1}) : (std::vector<int32_t>{2, 2}));
        // The hot key never reaches the scene.
        EXPECT_TRUE(Keys().empty());
    }
}

TEST_F(LoopTest, FullScreenPresentsWithOneBlankAfterTheToggle)
{
    TestClient client;
    ASSERT_EQ(Start(client), 1);
    client.m_launchSettings.m_vblanksPerPresent = 2;
    FakeDevice* device = Device(client);
    client.SetLoopRunner(client.FindRunner(1));
    Platform::SendMessage(Handle(client), Platform::WM_HOTKEY, kFullscreenHotKey, 0);
    client.RunIdlePass();
    EXPECT_EQ(FakeDevice::s_toggles, 1);
    EXPECT_TRUE(client.GetFirstWindow()->IsFullscreen());
    client.RunIdlePass();
    EXPECT_EQ(FakeDevice::s_presentIntervals, (std::vector<int32_t>{1, 1}));
    EXPECT_EQ(device->m_lastFeeds,
              static_cast<Core::OutputFeedManager*>(client.FindRunner(1)->GetDocument()->GetOutputFeedManager()));
    // Maximising toggles back.
    Platform::SendMessage(Handle(client), Platform::WM_SIZE, Platform::SIZE_MAXIMIZED, 0);
    client.RunIdlePass();
    EXPECT_EQ(FakeDevice::s_toggles, 2);
    EXPECT_FALSE(client.GetFirstWindow()->IsFullscreen());
    EXPECT_EQ(FakeDevice::s_presentIntervals.back(), 2);
    EXPECT_TRUE(Keys().empty());
    client.SetLoopRunner(nullptr);
    client.Shutdown();
}

TEST_F(LoopTest, AMinimisedPlayerRendersNothingUntilRestored)
{
    TestClient client;
    ASSERT_EQ(Start(client, {"+automatedtesting", "1", m_folder}), 1);
    Post(client, Platform::WM_SIZE, Platform::SIZE_MINIMIZED);
    const Platform::WindowHandle handle = Handle(client);
    std::atomic<bool> restored{false};
    std::chrono::steady_clock::time_point restoredAt;
    std::thread restorer([handle, &restored, &restoredAt] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        restoredAt = std::chrono::steady_clock::now();
        restored = true;
        Platform::PostMessage(handle, Platform::WM_SIZE, Platform::SIZE_RESTORED, 0);
    });
    const int32_t code = client.Application::Run();
    restorer.join();
    EXPECT_EQ(code, 1);
    ASSERT_TRUE(restored);
    // Both frames of the run were presented after the restore.
    ASSERT_EQ(FakeDevice::s_presentTimes.size(), 2u);
    for (const auto& time : FakeDevice::s_presentTimes)
        EXPECT_GE(time, restoredAt);
}

// ---- mouse ---------------------------------------------------------------------------------------------

TEST_F(LoopTest, ClicksAtTheViewportCornersAndTheWheel)
{
    using namespace Platform;
    TestClient client;
    ASSERT_EQ(Start(client), 1);
    FakeDevice* device = Device(client);
    device->SetViewportRect(10, 20, 200, 100);
    const auto message = [](uint32_t id, int32_t x, int32_t y, uint64_t wParam = 0) {
        Message m;
        m.message = id;
        m.wParam = wParam;
        m.lParam = MakeLParam(x, y);
        return m;
    };
    client.HandleInputMessage(message(WM_LBUTTONDOWN, 10, 20));
    EXPECT_FLOAT_EQ(client.GetMouseX(), -1.0f);
    EXPECT_FLOAT_EQ(client.GetMouseY(), 1.0f);
    EXPECT_TRUE(client.IsLeftButtonDown());
    client.HandleInputMessage(message(WM_LBUTTONUP, 210, 120));
    EXPECT_FLOAT_EQ(client.GetMouseX(), 1.0f);
    EXPECT_FLOAT_EQ(client.GetMouseY(), -1.0f);
    EXPECT_FALSE(client.IsLeftButtonDown());
    client.HandleInputMessage(message(WM_RBUTTONDOWN, 110, 70));
    client.HandleInputMessage(message(WM_MOUSEWHEEL, 110, 70, MakeWParam(0, 120)));
    client.HandleInputMessage(message(WM_LBUTTONDBLCLK, 110, 70));
    EXPECT_EQ(TestClient::s_inputEvents,
              (Strings{"mouse -1 1 1 0 0 10 20 10 20", "mouse 1 -1 0 0 0 210 120 200 100", "mouse 0 -0 0 1 0 110 70 -100 -50",
                       "mouse 0 -0 0 1 120 110 70 0 0"}));
    client.Shutdown();
}

TEST_F(LoopTest, AMouseMessageBeforeAnyRunnerOnlyStoresThePosition)
{
    TestClient client;
    Strings args = {"player", "+document", m_archive, "+password", Testing::kPassword, "+nosetup", "1",
                    "+windowed", "1", "+width", "64", "+height", "64"};
    ASSERT_TRUE(client.Init(args) && client.OpenProject() && client.CreateRenderDevice());
    Platform::Message message;
    message.message = Platform::WM_MOUSEMOVE;
    message.lParam = Platform::MakeLParam(5, 6);
    client.HandleInputMessage(message);
    EXPECT_EQ(client.GetMousePixelX(), 5);
    EXPECT_EQ(client.GetMousePixelY(), 6);
    EXPECT_TRUE(TestClient::s_inputEvents.empty());
    client.Shutdown();
}

// ---- touch -----------------------------------------------------------------------------------------------

TEST_F(LoopTest, ATouchMessageReachesTheSceneWithTheViewportAndModifiers)
{
    using namespace Platform;
    TestClient client;
    ASSERT_EQ(Start(client), 1);
    Device(client)->SetViewportRect(0, 0, 48, 27);
    TOUCHINPUT point;
    point.dwID = 7;
    point.dwFlags = TOUCHEVENTF_DOWN;
    const HTOUCHINPUT handle = CreateTouchInputHandle(&point, 1);
    SetHeldModifiers(MOD_SHIFT | MOD_ALT);
    EXPECT_TRUE(client.FilterMessage(client.GetFirstWindow(), WM_TOUCH, 1, handle));
    EXPECT_EQ(TestClient::s_inputEvents, (Strings{"touch 48 27 327680"}));
    client.Shutdown();
}

} // namespace
} // namespace Orvane::FXApplication::LoopTests
