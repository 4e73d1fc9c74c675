// Scenes: frame steps over logged nodes (taking part, solo, ranges, passes, context
// times), the sound pass, scene ids and the layer list operations.
#include "FXBaseTestUtil.h"
#include "LogCapture.h"
#include "StepTestUtil.h"

#include "FXBase/Application/BaseInputEvent.h"
#include "FXBase/Application/Document.h"
#include "FXBase/Application/FrameStep.h"
#include "FXBase/Application/MouseEvent.h"
#include "FXBase/Sound/CaptureSound.h"
#include "FXBase/Sound/PlayAudio.h"
#include "FXBase/Sound/SoundDevice.h"

#include <gtest/gtest.h>

#include <limits>

namespace Orvane::FXBase {
namespace {

using Testing::AddLayer;
using Testing::AddStepNode;
using Testing::AddStepSubNode;
using Testing::Filter;
using Testing::Ref;
using Testing::StepNode;
using Strings = std::vector<std::string>;

struct SceneFixture : testing::Test {
    SceneFixture() : scene(new Scene()) {}

    void Step(double time) { StepSceneFrame(*scene.get(), time, 0.04); }

    Strings log;
    Ref<Scene> scene;
};

TEST_F(SceneFixture, LayerSeesLocalTimeAndItsEndIsExcluded)
{
    Layer* layer = AddLayer(scene.get(), "L", {{100, 200}});
    StepNode* node = AddStepNode(layer, "n", &log);
    Step(150);
    EXPECT_EQ(Filter(log, "U:"), Strings{"U:n@50"});
    EXPECT_EQ(Filter(log, "P:"), Strings{"P:n"});
    EXPECT_TRUE(node->IsInRangeThisFrame());

    log.clear();
    Step(200);
    EXPECT_TRUE(Filter(log, "U:").empty());
    EXPECT_TRUE(Filter(log, "P:").empty());
    EXPECT_FALSE(node->IsInRangeThisFrame());
    // Out of range: the first event of the step, then the live one after processing.
    EXPECT_EQ(Filter(log, "E2:"), (Strings{"E2:n@200", "E2:n@200L"}));
}

TEST_F(SceneFixture, NodeRangeEndIsInRangeForTheUpdateButNotForEvents)
{
    Layer* layer = AddLayer(scene.get(), "L");
    StepNode* node = AddStepNode(layer, "n", &log, {{10, 20}});
    Step(20);
    EXPECT_TRUE(node->IsInRangeThisFrame());
    EXPECT_EQ(Filter(log, "U:"), Strings{"U:n@20"});

    log.clear();
    MouseEvent mouse;
    mouse.SetTime(20);
    scene->SendEvent(&mouse);
    EXPECT_TRUE(log.empty());
    mouse.SetTime(19);
    scene->SendEvent(&mouse);
    EXPECT_EQ(log, Strings{"E5:n@9"});
}

TEST_F(SceneFixture, GapBetweenSegmentsCountsForTheUpdateButInputEventsSkipIt)
{
    Layer* layer = AddLayer(scene.get(), "L");
    StepNode* node = AddStepNode(layer, "n", &log, {{0, 10}, {20, 30}});
    Step(15);
    EXPECT_TRUE(node->IsInRangeThisFrame());
    EXPECT_EQ(Filter(log, "U:"), Strings{"U:n@15"});

    log.clear();
    KeyboardEvent key;
    key.SetTime(15);
    scene->SendEvent(&key);
    EXPECT_TRUE(log.empty());
    TimeEvent time;
    time.SetTime(15);
    scene->SendEvent(&time);
    EXPECT_EQ(log, Strings{"E0:n@15"});
}

TEST_F(SceneFixture, OnlyTheSoloLayerRuns)
{
    Layer* a = AddLayer(scene.get(), "a");
    Layer* b = AddLayer(scene.get(), "b");
    StepNode* na = AddStepNode(a, "na", &log);
    AddStepNode(b, "nb", &log);
    b->SetSolo(true);
    Step(10);
    EXPECT_EQ(Filter(log, "U:"), Strings{"U:nb@10"});
    EXPECT_EQ(Filter(log, "P:"), Strings{"P:nb"});
    EXPECT_FALSE(na->IsInRangeThisFrame());
    // The other layer's node is told it is out of range.
    EXPECT_EQ(Filter(log, "E2:"), (Strings{"E2:na@10", "E2:na@10L"}));

    // An event that asks for delivery outside the range reaches both layers.
    log.clear();
    StopEvent stop;
    stop.SetTime(10);
    scene->SendEvent(&stop);
    EXPECT_EQ(log, (Strings{"E4:na@10", "E4:nb@10"}));
}

TEST_F(SceneFixture, HiddenSoloLayerStopsTheScene)
{
    Layer* a = AddLayer(scene.get(), "a");
    Layer* b = AddLayer(scene.get(), "b");
    AddStepNode(a, "na", &log);
    AddStepNode(b, "nb", &log);
    b->SetSolo(true);
    b->SetVisible(false);
    Step(10);
    EXPECT_TRUE(Filter(log, "U:").empty());
    EXPECT_TRUE(Filter(log, "P:").empty());
    // Out-of-range events go to the nodes of visible layers only.
    EXPECT_EQ(Filter(log, "E2:"), (Strings{"E2:na@10", "E2:na@10L"}));
}

TEST_F(SceneFixture, InactiveNodeIsUpdatedButNotProcessed)
{
    Layer* layer = AddLayer(scene.get(), "L");
    StepNode* node = AddStepNode(layer, "n", &log);
    node->SetActive(false);
    Step(10);
    EXPECT_EQ(log, Strings{"U:n@10"});
}

TEST_F(SceneFixture, AllProcessingPrecedesPostProcessing)
{
    Layer* layer = AddLayer(scene.get(), "L");
    StepNode* a = AddStepNode(layer, "a", &log);
    AddStepSubNode(a, "a1", &log);
    AddStepNode(layer, "b", &log);
    Step(10);
    // Sub-nodes are processed and post-processed within their parent's process.
    EXPECT_EQ(Filter(log, "P:").size() + Filter(log, "Q:").size(), 6u);
    const Strings expected{"P:a", "P:a1", "Q:a1", "P:b", "Q:a", "Q:b"};
    Strings passes;
    for (const std::string& entry : log) {
        if (entry[0] == 'P' || entry[0] == 'Q')
            passes.push_back(entry);
    }
    EXPECT_EQ(passes, expected);
}

TEST_F(SceneFixture, ContextTimesAreRestored)
{
    AddLayer(scene.get(), "a", {{100, 300}});
    AddLayer(scene.get(), "b", {{500, 600}});
    UpdateContext update;
    update.m_time = update.m_globalTime = update.m_secondTime = update.m_secondGlobalTime = 250;
    scene->Update(update);
    EXPECT_EQ(update.m_time, 250);
    EXPECT_EQ(update.m_secondTime, 250);
    ProcessContext process;
    process.m_time = process.m_globalTime = process.m_secondTime = process.m_secondGlobalTime = 250;
    scene->Process(process);
    EXPECT_EQ(process.m_time, 250);
    EXPECT_EQ(process.m_secondTime, 250);
}

TEST_F(SceneFixture, ProcessedLastFrameGetsTheLiveOutOfRangeEvent)
{
    Layer* layer = AddLayer(scene.get(), "L");
    StepNode* node = AddStepNode(layer, "n", &log);
    Step(10);
    EXPECT_TRUE(Filter(log, "E2:").empty());
    // Disabled: still in range, but no longer processed.
    node->SetActive(false);
    log.clear();
    Step(11);
    EXPECT_EQ(Filter(log, "E2:"), Strings{"E2:n@11L"});
}

TEST_F(SceneFixture, LiveOutOfRangeEventsReachOnlyTheNodesLeftOutInNodeOrder)
{
    Layer* layer = AddLayer(scene.get(), "L");
    StepNode* dropped = AddStepNode(layer, "dropped", &log);
    AddStepNode(layer, "ending", &log, {{0, 100}});
    AddStepNode(layer, "kept", &log);
    StepNode* late = AddStepNode(layer, "late", &log);
    Step(10);
    EXPECT_TRUE(Filter(log, "E2:").empty());

    // "dropped" and "late" were processed last frame and are not now; "ending" is past its
    // range; "kept" is in range and processed.
    dropped->SetActive(false);
    late->SetActive(false);
    log.clear();
    Step(150);
    EXPECT_EQ(Filter(log, "E2:"),
              (Strings{"E2:ending@150", "E2:dropped@150L", "E2:ending@150L", "E2:late@150L"}));

    // Still left out, but no longer latched: only the out-of-range node hears again.
    log.clear();
    Step(151);
    EXPECT_EQ(Filter(log, "E2:"), (Strings{"E2:ending@151", "E2:ending@151L"}));
}

TEST_F(SceneFixture, EmptySceneAndLayerRangesUseTheSentinels)
{
    EXPECT_EQ(scene->GetStartTime(), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(scene->GetEndTime(), std::numeric_limits<int32_t>::min());
    // A layer without segments never takes part and causes no overflow.
    Layer* layer = AddLayer(scene.get(), "L", {});
    AddStepNode(layer, "n", &log);
    Step(std::numeric_limits<int32_t>::max() - 1.0);
    Step(std::numeric_limits<int32_t>::min());
    EXPECT_TRUE(Filter(log, "U:").empty());
}

// ---- ids ------------------------------------------------------------------------------------------

TEST(SceneIds, ConsecutiveFromTheCounterAndKeptByDuplicate)
{
    Ref<Scene> a(new Scene());
    Ref<Scene> b(new Scene());
    EXPECT_EQ(b->GetId(), a->GetId() + 1);
    EXPECT_EQ(Scene::GetNextId(), b->GetId() + 1);
    b->SetName("B");
    b->SetProgress(true);
    Ref<Scene> copy(b->Duplicate(false));
    EXPECT_EQ(copy->GetId(), b->GetId());
    EXPECT_EQ(copy->GetName(), "B");
    EXPECT_TRUE(copy->GetProgress());
    EXPECT_EQ(Scene::GetNextId(), b->GetId() + 2); // the copy consumed a value
}

TEST(SceneIds, StoredIdsRaiseTheCounterExceptAtTheLimit)
{
    const int32_t next = Scene::GetNextId();
    Scene::ReserveId(next - 1);
    EXPECT_EQ(Scene::GetNextId(), next);
    Scene::ReserveId(next + 5);
    EXPECT_EQ(Scene::GetNextId(), next + 6);
    Ref<Scene> scene(new Scene());
    EXPECT_EQ(scene->GetId(), next + 6);

    Orvane::Test::LogCapture cap;
    Scene::ReserveId(std::numeric_limits<int32_t>::max());
    EXPECT_EQ(Scene::GetNextId(), next + 7);
    EXPECT_EQ(cap.Records().size(), 1u);
}

// ---- layer list -----------------------------------------------------------------------------------

struct LayerListFixture : testing::Test {
    LayerListFixture() : scene(new Scene())
    {
        a = AddLayer(scene.get(), "a");
        b = AddLayer(scene.get(), "b");
        c = AddLayer(scene.get(), "c");
    }
    Strings Order() const
    {
        Strings order;
        for (uint32_t i = 0; i < scene->GetNumLayers(); ++i)
            order.push_back(scene->GetLayer(i)->GetGuid());
        return order;
    }

    Ref<Scene> scene;
    Layer* a;
    Layer* b;
    Layer* c;
};

TEST_F(LayerListFixture, SwapMoveAndTheirRefusals)
{
    EXPECT_TRUE(scene->SwapLayers(a, c));
    EXPECT_EQ(Order(), (Strings{"c", "b", "a"}));
    EXPECT_TRUE(scene->SwapLayers(a, c));

    EXPECT_TRUE(scene->MoveLayer(a, c, false));
    EXPECT_EQ(Order(), (Strings{"b", "c", "a"}));
    EXPECT_EQ(scene->FindLayerByGuid("a"), a);
    EXPECT_EQ(a->GetScene(), scene.get());
    EXPECT_TRUE(scene->MoveLayer(a, b, true));
    EXPECT_EQ(Order(), (Strings{"a", "b", "c"}));

    Ref<Layer> foreign(new Layer());
    Orvane::Test::LogCapture cap;
    EXPECT_FALSE(scene->SwapLayers(a, a));
    EXPECT_TRUE(cap.Contains("source and dest can't be the same"));
    EXPECT_FALSE(scene->SwapLayers(a, foreign.get()));
    EXPECT_TRUE(cap.Contains("unable to find layer in scene"));
    EXPECT_FALSE(scene->MoveLayer(a, nullptr, true));
    EXPECT_TRUE(cap.Contains("invalid params"));
    EXPECT_FALSE(scene->MoveLayer(a, a, true));
    EXPECT_FALSE(scene->MoveLayer(a, foreign.get(), true));
    EXPECT_FALSE(scene->MoveLayer(foreign.get(), a, true));
    EXPECT_EQ(Order(), (Strings{"a", "b", "c"}));
    EXPECT_EQ(foreign->GetScene(), nullptr);
}

TEST_F(LayerListFixture, ReorderReleasesTheLayersItDrops)
{
    b->AddRef();
    scene->ReorderLayers({"c", "a", "missing"});
    EXPECT_EQ(Order(), (Strings{"c", "a"}));
    EXPECT_EQ(b->GetScene(), nullptr);
    EXPECT_EQ(b->GetRefCount(), 1u);
    EXPECT_EQ(scene->FindLayerByGuid("b"), nullptr);
    b->Release();
}

TEST_F(LayerListFixture, RemoveSendsStopOnlyWhileInTheDocument)
{
    Strings log;
    AddStepNode(b, "nb", &log);
    b->AddRef();
    EXPECT_TRUE(scene->RemoveLayer(b));
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(b->GetScene(), nullptr);
    EXPECT_FALSE(scene->RemoveLayer(b));
    scene->AddLayer(b); // takes the reference RemoveLayer handed back

    Document document;
    document.AddScene(scene.get());
    EXPECT_EQ(scene->GetDocument(), &document);
    EXPECT_TRUE(scene->RemoveAndReleaseLayer(b));
    EXPECT_EQ(log, Strings{"E4:nb@0"});
    EXPECT_EQ(b->GetRefCount(), 1u);
    b->Release();
    EXPECT_EQ(Order(), (Strings{"a", "c"}));
    document.RemoveScene(scene.get());
}

TEST(SceneLayers, AddLayerTakesOverTheReferenceAndRefusesNull)
{
    Ref<Scene> scene(new Scene());
    auto* layer = new Layer();
    EXPECT_TRUE(scene->AddLayer(layer));
    EXPECT_EQ(layer->GetRefCount(), 1u);
    EXPECT_EQ(layer->GetScene(), scene.get());
    Orvane::Test::LogCapture cap;
    EXPECT_FALSE(scene->AddLayer(nullptr));
    EXPECT_TRUE(cap.Contains("invalid layer"));
}

// ---- sound pass -----------------------------------------------------------------------------------

struct TestStream : AudioStream {};

class TestSound : public SoundObject {
public:
    explicit TestSound(AudioStream* stream) : m_stream(stream) {}
    AudioStream* GetOutputStream() const override { return m_stream; }
    AudioStream* m_stream;
};

class TestPlayAudio : public PlayAudio {
public:
    explicit TestPlayAudio(SoundObject* sound) : m_sound(sound)
    {
        SetClassInfo({kClassId, "Play Sound", "Sound", "", 0, -1});
    }
    SoundObject* GetSoundObject() const override { return m_sound; }
    void Update(const UpdateContext& context) override
    {
        ++m_updates;
        PlayAudio::Update(context);
    }
    SoundObject* m_sound;
    int m_updates = 0;

protected:
    ~TestPlayAudio() override = default;
};

class TestCaptureSound : public CaptureSound {
public:
    TestCaptureSound() { SetClassInfo({kClassId, "Capture Sound", "Sound", "", 0, -1}); }

protected:
    ~TestCaptureSound() override = default;
};

class TestSoundDevice : public BaseSoundDevice {
public:
    AudioStream* GetCaptureStream() const override { return const_cast<TestStream*>(&m_capture); }
    TestStream m_capture;
};

template <class T>
T* Add(Layer* layer, T* node)
{
    node->GetTime().AddSegment(new TimeSegment(0, 500));
    layer->AddNode(node);
    node->Release();
    return node;
}

TEST(SceneSound, PlaySoundEntriesPrecedeTheCaptureEntry)
{
    TestSoundDevice device;
    BaseSoundDevice::SetInstance(&device);
    TestStream s1, s2;
    TestSound sound1(&s1), sound2(&s2), silent(nullptr);

    Ref<Scene> scene(new Scene());
    Layer* second = AddLayer(scene.get(), "second");
    Layer* first = new Layer();
    first->GetTime().AddSegment(new TimeSegment(0, 1000));
    scene->AddLayer(first);
    scene->SwapLayers(first, second);
    TestCaptureSound* capture = Add(second, new TestCaptureSound());
    TestPlayAudio* play1 = Add(first, new TestPlayAudio(&sound1));
    Add(first, new TestPlayAudio(&silent)); // no stream: updated, not listed
    TestPlayAudio* play2 = Add(first, new TestPlayAudio(&sound2));

    StepSceneFrame(*scene.get(), 10, 0.04);
    const auto& sources = scene->GetSoundSources();
    ASSERT_EQ(sources.size(), 3u);
    EXPECT_EQ(sources[0], Scene::SoundSource(&s1, play1));
    EXPECT_EQ(sources[1], Scene::SoundSource(&s2, play2));
    EXPECT_EQ(sources[2], Scene::SoundSource(&device.m_capture, capture));
    // The sound pass and the layer update each update the sound node.
    EXPECT_EQ(play1->m_updates, 2);

    BaseSoundDevice::SetInstance(nullptr);
    StepSceneFrame(*scene.get(), 10, 0.04);
    EXPECT_EQ(scene->GetSoundSources().size(), 2u);
}

// The pass goes by the class id the node's class info holds (letter case counts), not by
// its C++ type, and follows a class info set again.
TEST(SceneSound, SourcesFollowTheClassIdOfTheClassInfo)
{
    TestStream stream;
    TestSound sound(&stream);
    Ref<Scene> scene(new Scene());
    Layer* layer = AddLayer(scene.get(), "layer");
    TestPlayAudio* renamed = Add(layer, new TestPlayAudio(&sound));
    TestPlayAudio* lowerCase = Add(layer, new TestPlayAudio(&sound));
    lowerCase->SetClassInfo({"8b4dffee-2744-4b60-b682-2b03cd3cce4e", "Play Sound", "Sound", "", 0, -1});
    TestPlayAudio* listed = Add(layer, new TestPlayAudio(&sound));

    StepSceneFrame(*scene.get(), 10, 0.04);
    ASSERT_EQ(scene->GetSoundSources().size(), 2u);
    EXPECT_EQ(scene->GetSoundSources()[0], Scene::SoundSource(&stream, renamed));
    EXPECT_EQ(scene->GetSoundSources()[1], Scene::SoundSource(&stream, listed));
    EXPECT_EQ(lowerCase->m_updates, 1); // the layer update only

    renamed->SetClassInfo({"another", "Other", "Sound", "", 0, -1});
    lowerCase->SetClassInfo({PlayAudio::kClassId, "Play Sound", "Sound", "", 0, -1});
    StepSceneFrame(*scene.get(), 10, 0.04);
    ASSERT_EQ(scene->GetSoundSources().size(), 2u);
    EXPECT_EQ(scene->GetSoundSources()[0], Scene::SoundSource(&stream, lowerCase));
    EXPECT_EQ(scene->GetSoundSources()[1], Scene::SoundSource(&stream, listed));
}

} // namespace
} // namespace Orvane::FXBase
