// The document runner on projects the tests make, loaded in process, with time from a
// counter of the test's own: the start, the end of the document, idle runners, seek
// requests, layer selectors, failed device frames and the automated-testing capture
// (on the headless render device).
#include "StartupTestUtil.h"

#include "Core/Renderer/PNGFile.h"
#include "Core/System/NativePath.h"
#include "FXBase/Application/Document.h"
#include "FXBase/Application/Event.h"
#include "FXBase/Application/ExposedProperties.h"
#include "FXBase/Application/Layer.h"
#include "FXBase/Application/ProcessContext.h"
#include "FXBase/Application/Scene.h"
#include "FXBase/Effect/Effect.h"
#include "LogCapture.h"
#include "app/DocumentRunner.h"
#include "app/OwnPath.h"
#include "d3d11/RenderDevice.h"
#include "platform/window/MessageQueue.h"
#include "scenegraph/Scene.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <set>

namespace Orvane::FXApplication::DocumentRunnerTests {
namespace {

using Testing::FakeDevice;
using Testing::ProjectOptions;

std::int64_t g_now = 0;
std::int64_t FakeCounter()
{
    return g_now;
}
constexpr std::int64_t kMillisecond = 1000000;

// What a node received.
struct Received {
    const FXBase::Node* node;
    int32_t type;
    double time;
    bool live;
};
std::vector<Received> g_events;
// Process calls and layer-graph evaluations per node name.
std::map<std::string, int> g_processed;
std::map<std::string, int> g_evaluated;
// Nodes of these names own an engine scene: they are their layers' root nodes.
std::set<std::string> g_rootNames;

class RecordingNode : public FXBase::Effect {
public:
    RecordingNode() : m_engineScene(std::make_unique<Scenegraph::Scene>()) {}
    Scenegraph::BaseNode* GetEngineNode() override { return nullptr; }
    Scenegraph::Scene* GetEngineScene() override { return g_rootNames.count(GetName()) ? m_engineScene.get() : nullptr; }
    void OnEvent(FXBase::Event* event) override
    {
        if (event)
            g_events.push_back({this, event->GetType(), event->GetTime(), event->m_live});
        FXBase::Effect::OnEvent(event);
    }
    void Process(FXBase::ProcessContext& context) override
    {
        ++g_processed[GetName()];
        FXBase::Effect::Process(context);
    }
    void EvaluateLayerGraph() override { ++g_evaluated[GetName()]; }

private:
    std::unique_ptr<Scenegraph::Scene> m_engineScene;
};

// A fake device whose frames can be made to fail.
class RunnerDevice : public FakeDevice {
public:
    bool BeginFrame() override
    {
        FakeDevice::BeginFrame();
        return !s_beginFails;
    }
    static bool s_beginFails;
};
bool RunnerDevice::s_beginFails = false;

Core::BaseRenderDevice* CreateRunnerDevice()
{
    return new RunnerDevice();
}

// The player client with a factory of recording nodes (under the class id the test
// projects use) and, unless the real device is wanted, the fake device.
class RunnerClient : public Testing::TestClient {
public:
    bool OpenProject() override
    {
        if (!Application::OpenProject())
            return false;
        auto* factory = new FXBase::Factory();
        factory->SetName(Testing::kTestPluginName);
        if (!m_realDevice)
            factory->SetRenderDeviceCreator(&CreateRunnerDevice);
        factory->AddEffectClass({Testing::kLayerEventNode, "Recording Node", "", "", 0, -1},
                                []() -> FXBase::Effect* { return new RecordingNode(); });
        m_factoryManager->AddFactory(factory);
        return true;
    }

    bool m_realDevice = false;
};

class DocumentRunnerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "orvane-runner-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
        Testing::SetTestOwnPath(Core::FromNativePath(Path("player")));
        m_previousOwnPath = SetOwnPathFunction(&Testing::TestOwnPath);
        g_now = 1000 * kMillisecond;
        m_previousCounter = Core::SetPerformanceCounterSource(&FakeCounter);
        g_events.clear();
        g_processed.clear();
        g_evaluated.clear();
        g_rootNames = {"A-rec", "C-rec"};
        RunnerDevice::s_beginFails = false;
        Platform::ClearMessageQueue();
    }
    void TearDown() override
    {
        Core::SetPerformanceCounterSource(m_previousCounter);
        SetOwnPathFunction(m_previousOwnPath);
        Platform::ClearMessageQueue();
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }
    std::string Path(const std::string& name) const { return m_folder + "/" + name; }

    // Start-up of "show.zip" (scene 0: layers A with A-rec, Parent and its Child, and B
    // with B-rec; scene 1: layer C with C-rec) up to the loaded document.
    DocumentRunner* Load(RunnerClient& client, const std::vector<std::string>& more = {})
    {
        const std::string archive = Path("show.zip");
        EXPECT_TRUE(Testing::WriteArchive(archive, Testing::kPassword, Testing::MakeProject(ProjectOptions()),
                                          {{"table.csv", "a\n"}}));
        std::vector<std::string> args = {"player", "+document", archive, "+password", Testing::kPassword, "+nosetup",
                                         "1"};
        args.insert(args.end(), more.begin(), more.end());
        if (!client.Init(args) || !client.OpenProject() || !client.CreateRenderDevice())
            return nullptr;
        const int32_t id = client.LoadDocument();
        return id ? client.FindRunner(id) : nullptr;
    }

    // A runner that advances exactly one document frame per pass (time base 30, steps of
    // 1/30 s) with no capture, started, with the end frame given.
    static void OneFramePerPass(RunnerClient& client, DocumentRunner* runner, double endFrame, int32_t endBehavior)
    {
        client.m_launchSettings.m_automatedTesting = true;
        client.m_launchSettings.m_automatedTestingNumber = -1;
        runner->GetDocument()->SetTimeBase(30);
        runner->GetDocument()->GetSettings().SetEndBehavior(endBehavior);
        runner->SetEndFrame(endFrame);
        runner->Start();
        g_events.clear();
    }
    static void Pass(DocumentRunner* runner)
    {
        runner->UpdateTime();
        runner->UpdateFrame();
    }

    static std::vector<Received> EventsOf(int32_t type)
    {
        std::vector<Received> found;
        for (const Received& each : g_events)
            if (each.type == type)
                found.push_back(each);
        return found;
    }
    static std::vector<std::string> Names(const std::vector<Received>& events)
    {
        std::vector<std::string> names;
        for (const Received& each : events)
            names.push_back(each.node->GetName());
        return names;
    }
    // The nodes of every scene of the runner's document.
    static std::set<const FXBase::Node*> NodesOf(const DocumentRunner* runner)
    {
        std::set<const FXBase::Node*> nodes;
        const FXBase::Document* document = runner->GetDocument();
        for (uint32_t s = 0; s < document->GetNumScenes(); ++s) {
            std::vector<FXBase::Node*> list;
            document->GetScene(s)->CollectAllNodes(list);
            nodes.insert(list.begin(), list.end());
        }
        return nodes;
    }

    std::string m_folder;
    OwnPathFunction m_previousOwnPath = nullptr;
    Core::PerformanceCounterSource m_previousCounter = nullptr;
};

// ---- start --------------------------------------------------------------------------------------

TEST_F(DocumentRunnerTest, StartWarmsEveryVisibleNodeUpThenStartsTheClock)
{
    RunnerClient client;
    DocumentRunner* runner = Load(client);
    ASSERT_NE(runner, nullptr);
    // Layer C is hidden: its root is evaluated by the node-map rebuild only, its node is
    // not warmed up.
    runner->GetDocument()->GetScene(1)->GetLayer(0)->SetVisible(false);
    auto* device = dynamic_cast<RunnerDevice*>(client.GetRenderDevice());
    ASSERT_NE(device, nullptr);
    device->m_context->m_calls.clear();
    const int32_t presents = device->m_presents;
    g_events.clear();
    g_processed.clear();
    g_evaluated.clear();
    g_now += 200 * kMillisecond; // past the loader's ten draws a second

    runner->Start();

    // Node maps rebuilt (which evaluates the root's graph) and the graph evaluated again
    // for the visible layer.
    EXPECT_EQ(g_evaluated["A-rec"], 2);
    EXPECT_EQ(g_evaluated["C-rec"], 1);
    // Two node passes: each node of a visible layer is processed and told twice that it is
    // out of range at -1.
    std::map<std::string, int> outOfRange;
    for (const Received& each : EventsOf(FXBase::kEventOutOfRange)) {
        EXPECT_EQ(each.time, -1.0);
        ++outOfRange[each.node->GetName()];
    }
    EXPECT_EQ(outOfRange, (std::map<std::string, int>{{"A-rec", 2}, {"Parent", 2}, {"Child", 2}, {"B-rec", 2}}));
    for (const char* name : {"A-rec", "Parent", "Child", "B-rec"})
        EXPECT_GE(g_processed[name], 2) << name;
    EXPECT_EQ(g_processed.count("C-rec"), 0u);

    // The loading screen at 0.8125: a bar filled to 400 x 0.8125 pixels.
    bool bar = false;
    for (const Testing::DrawCall& call : device->m_context->m_calls)
        bar = bar || (call.kind == Testing::DrawCall::kRect && call.max.x - call.min.x == 325.0f);
    EXPECT_TRUE(bar);
    // Eight presented frames, and the loader's own (the fake device never reports being
    // inside a frame, so the loader presents what it began).
    EXPECT_EQ(device->m_presents - presents, 8 + 1);

    const PlaybackClock& clock = runner->GetClock();
    EXPECT_TRUE(clock.IsRunning());
    EXPECT_EQ(clock.GetTickCount(), 200u);
}

// ---- the end of the document ------------------------------------------------------------------------

TEST_F(DocumentRunnerTest, EndBehaviourTwoQuitsAtTheEndFrame)
{
    RunnerClient client;
    DocumentRunner* runner = Load(client);
    ASSERT_NE(runner, nullptr);
    OneFramePerPass(client, runner, 500.0, 2);
    for (int pass = 1; pass < 500; ++pass) {
        Pass(runner);
        ASSERT_FALSE(runner->IsQuitRequested()) << pass;
    }
    Pass(runner);
    EXPECT_EQ(runner->GetCurrentFrame(), 500.0);
    EXPECT_TRUE(runner->IsQuitRequested());
    EXPECT_TRUE(EventsOf(FXBase::kEventTimeLooped).empty());
    EXPECT_TRUE(EventsOf(FXBase::kEventResetState).empty());
    EXPECT_EQ(runner->GetFrameCount(), 500);
}

TEST_F(DocumentRunnerTest, EndBehaviourOneWrapsWithATimeLoopedEvent)
{
    RunnerClient client;
    DocumentRunner* runner = Load(client);
    ASSERT_NE(runner, nullptr);
    OneFramePerPass(client, runner, 500.0, 1);
    for (int pass = 1; pass <= 500; ++pass)
        Pass(runner);
    EXPECT_FALSE(runner->IsQuitRequested());
    EXPECT_NEAR(runner->GetCurrentFrame(), 0.01, 1e-9);
    // The looped event reached the nodes of the scene being played, solo or not, and of no
    // other scene.
    const std::vector<Received> looped = EventsOf(FXBase::kEventTimeLooped);
    EXPECT_EQ(Names(looped), (std::vector<std::string>{"A-rec", "Parent", "Child", "B-rec"}));
    EXPECT_TRUE(EventsOf(FXBase::kEventResetState).empty());
}

TEST_F(DocumentRunnerTest, EndBehaviourZeroRestartsFromTheOvershootAndResetsEveryScene)
{
    RunnerClient client;
    DocumentRunner* runner = Load(client);
    ASSERT_NE(runner, nullptr);
    OneFramePerPass(client, runner, 500.0, 0);
    for (int pass = 1; pass <= 500; ++pass)
        Pass(runner);
    EXPECT_NEAR(runner->GetCurrentFrame(), 0.01, 1e-9);
    EXPECT_FALSE(runner->IsQuitRequested());
    EXPECT_TRUE(EventsOf(FXBase::kEventTimeLooped).empty());
    // Both scenes, every node (the reset goes past the solo choice and the time ranges).
    std::set<std::string> reset;
    for (const Received& each : EventsOf(FXBase::kEventResetState))
        reset.insert(each.node->GetName());
    EXPECT_EQ(reset, (std::set<std::string>{"A-rec", "Parent", "Child", "B-rec", "C-rec"}));
}

TEST_F(DocumentRunnerTest, AnEndFrameOfOneOrLessNeverWrapsByZeroOrANegativeSpan)
{
    for (double end : {1.0, 0.5, static_cast<double>(INT_MIN)}) {
        SCOPED_TRACE(end);
        RunnerClient client;
        DocumentRunner* runner = Load(client);
        ASSERT_NE(runner, nullptr);
        OneFramePerPass(client, runner, end, 1);
        for (int pass = 0; pass < 3; ++pass) {
            g_events.clear();
            Pass(runner);
            // The time update wraps past 0.99 to the overshoot, which grows by 0.01 a pass;
            // the frame update leaves it there and sends nothing more.
            EXPECT_NEAR(runner->GetCurrentFrame(), 0.01 * (pass + 1), 1e-9);
            EXPECT_EQ(EventsOf(FXBase::kEventTimeLooped).size(), 4u); // one event, four nodes
        }
        client.Shutdown();
    }
}

// ---- idle runners -------------------------------------------------------------------------------

TEST_F(DocumentRunnerTest, ARunnerIdleForMoreThanAHundredFramesIsResetOnce)
{
    RunnerClient client;
    DocumentRunner* first = Load(client);
    ASSERT_NE(first, nullptr);
    DocumentRunner* second = client.FindRunner(client.LoadDocument());
    ASSERT_NE(second, nullptr);
    ASSERT_NE(second, first);
    const std::set<const FXBase::Node*> secondNodes = NodesOf(second);
    // Out-of-range events at -1 that reached the second runner's nodes.
    auto resets = [&secondNodes] {
        std::vector<std::string> names;
        for (const Received& each : EventsOf(FXBase::kEventOutOfRange))
            if (each.time == -1.0 && secondNodes.count(each.node))
                names.push_back(each.node->GetName());
        return names;
    };
    // Layers with a root node only: B has none.
    const std::vector<std::string> expected = {"A-rec", "Parent", "Child", "C-rec"};

    for (int frame = 0; frame < 100; ++frame)
        first->UpdateFrame();
    EXPECT_EQ(second->GetIdleFrames(), 100);
    EXPECT_TRUE(resets().empty());
    first->UpdateFrame();
    EXPECT_EQ(resets(), expected);
    EXPECT_TRUE(second->IsIdleReset());
    EXPECT_EQ(first->GetIdleFrames(), 1);
    EXPECT_FALSE(first->IsIdleReset());
    for (int frame = 0; frame < 50; ++frame)
        first->UpdateFrame();
    EXPECT_EQ(resets(), expected); // once

    // Rendering clears the count; another 101 idle frames reset it again.
    second->UpdateFrame();
    EXPECT_FALSE(second->IsIdleReset());
    g_events.clear();
    for (int frame = 0; frame < 101; ++frame)
        first->UpdateFrame();
    EXPECT_EQ(resets(), expected);
}

// ---- seek requests, layer selectors -----------------------------------------------------------------

TEST_F(DocumentRunnerTest, ASeekRequestJumpsAndATargetOfZeroResetsEveryScene)
{
    RunnerClient client;
    DocumentRunner* runner = Load(client);
    ASSERT_NE(runner, nullptr);
    OneFramePerPass(client, runner, 500.0, 1);
    FXBase::Document* document = runner->GetDocument();
    struct Case {
        int32_t target;
        double frame;
        size_t resets;
    };
    // Time base 30: a target of 60 is 2 seconds, frame 60.
    for (const Case& c : {Case{60, 60.0, 0}, Case{0, 0.0, 5}}) {
        SCOPED_TRACE(c.target);
        g_events.clear();
        document->m_jumpRequested = true;
        document->m_jumpTarget = c.target;
        runner->UpdateFrame();
        EXPECT_FALSE(document->m_jumpRequested);
        EXPECT_EQ(document->m_jumpTarget, 0);
        EXPECT_EQ(runner->GetCurrentFrame(), c.frame);
        EXPECT_FALSE(EventsOf(FXBase::kEventTime).empty());
        EXPECT_EQ(EventsOf(FXBase::kEventResetState).size(), c.resets);
    }
}

TEST_F(DocumentRunnerTest, LayerSelectorsMakeTheClampedLayerSolo)
{
    RunnerClient client;
    DocumentRunner* runner = Load(client);
    ASSERT_NE(runner, nullptr);
    FXBase::Document* document = runner->GetDocument();
    ASSERT_GE(document->GetNumExposedProperties(), 1u);
    auto* selector = dynamic_cast<FXBase::Document::ExposedLayerProperty*>(document->GetExposedProperty(0));
    ASSERT_NE(selector, nullptr);
    FXBase::Scene* scene = runner->GetScene();
    struct Case {
        int32_t value;
        int32_t layer;
    };
    for (const Case& c : {Case{1, 1}, Case{7, 1}, Case{-3, 0}, Case{0, 0}}) {
        SCOPED_TRACE(c.value);
        selector->m_selectedLayer = c.value;
        runner->UpdateFrame();
        EXPECT_EQ(runner->GetSelectedLayer(), c.layer);
        EXPECT_EQ(scene->GetLayer(0)->IsSolo(), c.layer == 0);
        EXPECT_EQ(scene->GetLayer(1)->IsSolo(), c.layer == 1);
    }
    // Without a selector the solo flags stay as they are and no layer counts as chosen.
    document->GetSettings().SetSelectLayersSeparately(false);
    document->UpdateExposedProperties();
    scene->GetLayer(1)->SetSolo(true);
    runner->UpdateFrame();
    EXPECT_EQ(runner->GetSelectedLayer(), -1);
    EXPECT_TRUE(scene->GetLayer(0)->IsSolo());
    EXPECT_TRUE(scene->GetLayer(1)->IsSolo());
}

// ---- failed device frames ---------------------------------------------------------------------------

TEST_F(DocumentRunnerTest, AFailedDeviceFrameSkipsUpdateAndRenderButNotTheRest)
{
    RunnerClient client;
    DocumentRunner* runner = Load(client);
    ASSERT_NE(runner, nullptr);
    OneFramePerPass(client, runner, 3.0, 2);
    client.m_launchSettings.m_automatedTestingNumber = 2;
    RunnerDevice::s_beginFails = true;
    g_processed.clear();
    Orvane::Test::LogCapture capture;
    for (int pass = 0; pass < 2; ++pass) {
        runner->UpdateTime();
        EXPECT_FALSE(runner->UpdateFrame());
    }
    EXPECT_EQ(runner->GetCurrentFrame(), 2.0);
    EXPECT_EQ(runner->GetFrameCount(), 2);
    EXPECT_FALSE(runner->IsQuitRequested());
    runner->UpdateTime();
    runner->UpdateFrame();
    // Nothing was updated or rendered, yet time, the end, the capture and the count went on.
    EXPECT_TRUE(g_processed.empty());
    EXPECT_TRUE(g_events.empty());
    EXPECT_EQ(runner->GetCurrentFrame(), 3.0);
    EXPECT_EQ(runner->GetFrameCount(), 3);
    EXPECT_TRUE(runner->IsQuitRequested());
    // The fake device reads nothing back: the capture was tried and its failure reported.
    EXPECT_TRUE(runner->HasCaptureFailed());
    EXPECT_TRUE(capture.Contains("show.png")) << capture.DebugOutput();
}

// ---- automated testing on the headless device -------------------------------------------------------------

TEST_F(DocumentRunnerTest, AutomatedTestingSavesTheCaptureFrameAndQuits)
{
    struct Case {
        const char* number;
        int32_t frames;
    };
    for (const Case& c : {Case{"2", 3}, Case{"0", 1}}) {
        SCOPED_TRACE(c.number);
        const std::string shots = Path(std::string("shots") + c.number);
        std::filesystem::create_directory(shots);
        RunnerClient client;
        client.m_realDevice = true;
        DocumentRunner* runner =
            Load(client, {"+width", "96", "+height", "64", "+automatedtesting", c.number, shots});
        ASSERT_NE(runner, nullptr);
        ASSERT_NE(dynamic_cast<D3D11::RenderDevice*>(client.GetRenderDevice()), nullptr);
        runner->Start();
        int32_t passes = 0;
        while (!runner->IsQuitRequested() && passes < 10) {
            g_now += 7 * kMillisecond; // whatever the clock says, each step is 1/30 s
            runner->UpdateTime();
            EXPECT_DOUBLE_EQ(runner->GetFrameDelta(), 1.0 / 30.0);
            runner->UpdateFrame();
            ++passes;
        }
        EXPECT_EQ(passes, c.frames);
        EXPECT_FALSE(runner->HasCaptureFailed());

        // The viewport is the 16:9 band of the 96 x 64 output: 96 x 54.
        const std::string picture = Testing::ReadFile(shots + "/show.png");
        ASSERT_FALSE(picture.empty());
        Core::PNGFile png;
        ASSERT_TRUE(png.Decode(picture.data(), picture.size()));
        EXPECT_EQ(png.GetWidth(), 96u);
        EXPECT_EQ(png.GetHeight(), 54u);
        client.Shutdown();
    }
}

TEST_F(DocumentRunnerTest, ACaptureThatCannotBeSavedIsLoggedAndFlagged)
{
    // A folder under a regular file cannot exist.
    ASSERT_TRUE(Testing::WriteFile(Path("plain"), "x"));
    const std::string prefix = Path("plain") + "/shots";
    RunnerClient client;
    client.m_realDevice = true;
    DocumentRunner* runner = Load(client, {"+width", "64", "+height", "64", "+automatedtesting", "0", prefix});
    ASSERT_NE(runner, nullptr);
    runner->Start();
    Orvane::Test::LogCapture capture;
    runner->UpdateTime();
    runner->UpdateFrame();
    EXPECT_TRUE(runner->IsQuitRequested());
    EXPECT_TRUE(runner->HasCaptureFailed());
    EXPECT_TRUE(capture.Contains(prefix + "\\show.png")) << capture.DebugOutput();
    client.Shutdown();
}

} // namespace
} // namespace Orvane::FXApplication::DocumentRunnerTests
