// Per-frame evaluation of a document of 10,000 nodes whose position, rotation and scale
// are keyframed (three 3-channel tracks of 10 keys each; half the nodes Bezier 2D, half
// linear), measured the way the player steps a frame:
//   Document/*   the runner's frame step of the document's scene: scene, layer and node
//                updates, property evaluation, keyframe tracks, out-of-range events;
//   Engine/*     the renderer scene's frame: the engine nodes' envelopes, inputs and
//                transforms;
//   Track/*      one 3-channel Bezier 2D track evaluated in cache.
// Each is paired with a plain reference: a straightforward evaluator of the same tracks
// (the key list walked, the Bezier time solved per channel) writing the same values, and
// for the engine side composing the same matrices. Before timing, every value of the
// player's path is checked equal (bit for bit) to the reference's; a mismatch aborts.
//
// Counters: ms_per_frame and ns_per_node (ns_per_track for the track pair), from the CPU
// time of the timed loop.

#include "Core/Math/Keyframe.h"
#include "Core/Math/Matrix.h"
#include "FXBase/Application/Document.h"
#include "FXBase/Application/FrameStep.h"
#include "FXBase/Application/Layer.h"
#include "FXBase/Application/Scene.h"
#include "FXBase/Application/Time.h"
#include "FXBase/Effect/Effect.h"
#include "FXBase/Property/PropertyNumber.h"
#include "fwd/Scene.h"
#include "scenegraph/BaseRenderManager.h"
#include "scenegraph/Node.h"
#include "scenegraph/RenderContext.h"
#include "tests/Core/Math/KeyframeReference.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <random>
#include <vector>

using namespace Orvane;

namespace {

constexpr uint32_t kNumNodes = 10000;
constexpr uint32_t kNumKeys = 10;
constexpr int32_t kTimeBase = 100; // document ticks per second
constexpr double kFrameStep = 1.0 / 60.0;
constexpr const char* kGroup = "Transform";
constexpr const char* kPropertyNames[3] = {"Position", "Rotation", "Scale"};

// The time of the frame being checked, for the report of a mismatch.
double g_checkedTicks = 0.0;

[[noreturn]] void Fail(const char* what, uint32_t node, uint32_t channel, float got, float expected)
{
    std::fprintf(stderr,
                 "bench_evaluation: %s differs at node %u channel %u at %g ticks: %.9g against the reference's %.9g\n",
                 what, node, channel, g_checkedTicks, static_cast<double>(got), static_cast<double>(expected));
    std::abort();
}

float RoundTripDegrees(float radians)
{
    const float degrees = static_cast<float>(static_cast<double>(radians) * 57.29577951308232);
    return static_cast<float>(degrees * 0.017453292519943295);
}

bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof(float)) == 0; }

// A document node whose "Transform" group holds Position, Rotation and Scale (three
// channels each), bound channel by channel to the nine transform envelopes of its engine
// node.
class TransformEffect : public FXBase::Effect {
public:
    TransformEffect()
    {
        AddPropertyFloat(kGroup, kPropertyNames[0], "0,0,0", &m_values[0]);
        AddPropertyFloat(kGroup, kPropertyNames[1], "0,0,0", &m_values[3]);
        AddPropertyFloat(kGroup, kPropertyNames[2], "1,1,1", &m_values[6]);
    }
    Scenegraph::BaseNode* GetEngineNode() override { return &m_engineNode; }
    void SyncEngineNode(Scenegraph::BaseNode* target) override
    {
        Effect::SyncEngineNode(target);
        for (uint32_t p = 0; p < 3; ++p)
            for (uint32_t c = 0; c < 3; ++c)
                BindEnvelope(kGroup, kPropertyNames[p], c, m_engineNode.GetTransformEnvelope(p * 3 + c));
    }

    Scenegraph::Node m_engineNode;
    float m_values[9] = {};

protected:
    ~TransformEffect() override = default;
};

// Ten keys at uneven frames over about ten seconds with random values; Bezier 2D keys get
// random handles inside their segments.
void FillTrack(Core::Keyframe* track, bool bezier, std::mt19937& random, float scale, float offset)
{
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    std::uniform_int_distribution<int32_t> gap(60, 140);
    int32_t frame = 0;
    for (uint32_t k = 0; k < kNumKeys; ++k) {
        Core::KeyframeKey* key = track->NewKey();
        key->SetFrame(frame, static_cast<double>(kTimeBase));
        for (uint32_t c = 0; c < 3; ++c)
            key->m_values[c] = offset + scale * value(random);
        key->m_interp = bezier ? Core::kInterpBezier2D : Core::kInterpLinear;
        if (bezier) {
            key->m_inHandleTime = -0.2f - 0.2f * (value(random) + 1.0f);
            key->m_outHandleTime = 0.2f + 0.2f * (value(random) + 1.0f);
            key->m_inHandleValue = 0.3f * scale * value(random);
            key->m_outHandleValue = 0.3f * scale * value(random);
        }
        track->AddKey(key, false);
        frame += gap(random);
    }
    track->SortKeys();
}

struct Fixture {
    std::unique_ptr<FXBase::Document> m_document;
    FXBase::Scene* m_scene = nullptr;
    std::vector<FXBase::Node*> m_nodes;
    std::vector<TransformEffect*> m_effects;
    // The tracks, three per node, in node order.
    std::vector<Core::Keyframe*> m_tracks;
    Fwd::Scene m_engineScene;
    Scenegraph::RenderContext m_context;
    // Reference counted: made on the heap and released with the fixture.
    Scenegraph::BaseRenderManager* m_renderManager = new Scenegraph::BaseRenderManager();
    // Reference outputs.
    std::vector<Core::Reference::KeyframeEvaluator> m_reference;
    std::vector<float> m_referenceValues;
    std::vector<Core::Matrix4> m_referenceWorld;
    double m_endTicks = 0.0;

    Fixture()
    {
        m_document = std::make_unique<FXBase::Document>();
        m_document->SetTimeBase(kTimeBase);
        FXBase::Document::SetCurrent(m_document.get());

        m_scene = new FXBase::Scene();
        auto* layer = new FXBase::Layer();
        layer->SetGuid("layer");
        layer->GetTime().AddSegment(new FXBase::TimeSegment(0, 1 << 30));
        m_scene->AddLayer(layer);

        std::mt19937 random(20261217);
        for (uint32_t i = 0; i < kNumNodes; ++i) {
            auto* effect = new TransformEffect();
            char guid[16];
            std::snprintf(guid, sizeof(guid), "n%u", i);
            effect->SetGuid(guid);
            effect->GetTime().AddSegment(new FXBase::TimeSegment(0, 1 << 30));
            const bool bezier = i % 2 == 0;
            for (uint32_t p = 0; p < 3; ++p) {
                FXBase::Property* property = effect->FindProperty(kGroup, kPropertyNames[p]);
                if (!property || !property->CreateKeyframeTrack()) {
                    std::fprintf(stderr, "bench_evaluation: cannot key %s\n", kPropertyNames[p]);
                    std::abort();
                }
                Core::Keyframe* track = property->GetKeyframe();
                FillTrack(track, bezier, random, p == 0 ? 100.0f : (p == 1 ? 3.0f : 0.5f), p == 2 ? 1.0f : 0.0f);
                m_tracks.push_back(track);
                const double end = static_cast<double>(track->GetEndFrame());
                if (end > m_endTicks)
                    m_endTicks = end;
            }
            layer->AddNode(effect);
            effect->Initialise();
            m_engineScene.GetRoot()->AddChild(&effect->m_engineNode);
            m_effects.push_back(effect);
            effect->Release();
        }
        m_scene->CollectAllNodes(m_nodes);
        // The scene root stays active over the whole show, as the layer graph sets it.
        m_engineScene.GetRoot()->SetStartTime(0.0);
        m_engineScene.GetRoot()->SetEndTime(1e9);
        m_reference.resize(m_tracks.size());
        m_referenceValues.resize(m_tracks.size() * 3);
        m_referenceWorld.resize(kNumNodes);

        // The engine nodes take their time ranges from the first document update; then
        // the instance records are made as a graph rebuild makes them.
        FXBase::StepSceneFrame(*m_scene, 0.0, kFrameStep, {}, &m_nodes);
        m_engineScene.GetRoot()->ResetInstances();
        m_engineScene.GetRoot()->ResetTransforms(nullptr);
    }

    ~Fixture()
    {
        m_renderManager->Release();
        m_scene->Release();
        FXBase::Document::SetCurrent(nullptr);
    }

    // Frame n at 60 frames per second, wrapping inside the keys (past the last key by a
    // little so the constant post-behaviour is met too).
    double TicksOfFrame(uint64_t n) const
    {
        const double ticks = static_cast<double>(n) * kFrameStep * kTimeBase;
        return std::fmod(ticks, m_endTicks + 20.0);
    }

    void DocumentFrame(double ticks) { FXBase::StepSceneFrame(*m_scene, ticks, kFrameStep, {}, &m_nodes); }

    void EngineFrame(double ticks)
    {
        Fwd::ViewTimes times;
        times.m_time = times.m_secondTime = times.m_globalTime = ticks / kTimeBase;
        times.m_deltaTime = kFrameStep;
        m_engineScene.RenderView(m_context, *m_renderManager, times, false);
    }

    // The document's values by the reference: each track once at the property's time.
    void ReferenceDocumentFrame(double ticks)
    {
        const float seconds = static_cast<float>(ticks) / static_cast<float>(kTimeBase);
        for (size_t t = 0; t < m_tracks.size(); ++t) {
            const float* v = m_reference[t].Evaluate(*m_tracks[t], seconds);
            m_referenceValues[t * 3 + 0] = v[0];
            m_referenceValues[t * 3 + 1] = v[1];
            m_referenceValues[t * 3 + 2] = v[2];
        }
    }

    // The engine's values by the reference: each track once at the node's local time, and
    // the local matrix scale x rotation x translation (no pivot, the root's identity
    // above).
    void ReferenceEngineFrame(double ticks)
    {
        const float seconds = static_cast<float>(static_cast<float>(ticks / kTimeBase));
        for (uint32_t i = 0; i < kNumNodes; ++i) {
            float v[9];
            for (uint32_t p = 0; p < 3; ++p) {
                const size_t t = i * 3 + p;
                const float* out = m_reference[t].Evaluate(*m_tracks[t], seconds);
                for (uint32_t c = 0; c < 3; ++c) {
                    // Angles pass through degrees and back, as the engine's envelopes
                    // show them to their inputs.
                    v[p * 3 + c] = p == 1 ? RoundTripDegrees(out[c]) : out[c];
                    m_referenceValues[t * 3 + c] = v[p * 3 + c];
                }
            }
            Core::Matrix4 local = Core::Matrix4::Scaling(v[6], v[7], v[8]) * Core::Matrix4::RotationHPB(v[4], v[3], v[5]);
            local.m[3][0] = v[0];
            local.m[3][1] = v[1];
            local.m[3][2] = v[2];
            m_referenceWorld[i] = local;
        }
    }

    void CheckDocument(double ticks)
    {
        DocumentFrame(ticks);
        ReferenceDocumentFrame(ticks);
        for (uint32_t i = 0; i < kNumNodes; ++i)
            for (uint32_t c = 0; c < 9; ++c)
                if (!SameBits(m_effects[i]->m_values[c], m_referenceValues[i * 9 + c]))
                    Fail("document value", i, c, m_effects[i]->m_values[c], m_referenceValues[i * 9 + c]);
    }

    void CheckEngine(double ticks)
    {
        EngineFrame(ticks);
        ReferenceEngineFrame(ticks);
        for (uint32_t i = 0; i < kNumNodes; ++i) {
            Scenegraph::Node& node = m_effects[i]->m_engineNode;
            for (uint32_t c = 0; c < 9; ++c) {
                const float value = node.GetTransformEnvelope(c)->GetValue();
                if (!SameBits(value, m_referenceValues[i * 9 + c]))
                    Fail("engine envelope", i, c, value, m_referenceValues[i * 9 + c]);
            }
            // The player's product runs through identity pivots: equal to rounding.
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 4; ++c) {
                    const float got = node.m_world.m[r][c];
                    const float expected = m_referenceWorld[i].m[r][c];
                    if (std::fabs(got - expected) > 1e-5f * (1.0f + std::fabs(expected)))
                        Fail("engine world matrix", i, static_cast<uint32_t>(r * 4 + c), got, expected);
                }
        }
    }
};

Fixture& GetFixture()
{
    static Fixture fixture;
    return fixture;
}

// Checks both sides against the reference over frames forward, a jump back and a repeat.
void CheckAll()
{
    static bool checked = false;
    if (checked)
        return;
    Fixture& f = GetFixture();
    const uint64_t frames[] = {0, 1, 2, 3, 50, 51, 400, 401, 10, 10, 600, 599, 1000};
    for (uint64_t n : frames) {
        g_checkedTicks = f.TicksOfFrame(n);
        f.CheckDocument(f.TicksOfFrame(n));
        f.CheckEngine(f.TicksOfFrame(n));
    }
    checked = true;
}

// CPU time of this thread over the benchmark loop, for counters in plain units (on a
// busy machine the wall time also counts the time the thread waited for a core).
class LoopClock {
public:
    LoopClock() : m_start(Now()) {}
    double Seconds() const { return Now() - m_start; }

private:
    static double Now()
    {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
    }

    double m_start;
};

void SetFrameCounters(benchmark::State& state, const LoopClock& clock)
{
    const double perFrame = clock.Seconds() / static_cast<double>(state.iterations());
    state.counters["ms_per_frame"] = perFrame * 1e3;
    state.counters["ns_per_node"] = perFrame * 1e9 / kNumNodes;
}

void BM_Document_Frame(benchmark::State& state)
{
    CheckAll();
    Fixture& f = GetFixture();
    uint64_t n = 0;
    const LoopClock clock;
    for (auto _ : state)
        f.DocumentFrame(f.TicksOfFrame(n++));
    SetFrameCounters(state, clock);
}

void BM_Document_Reference(benchmark::State& state)
{
    CheckAll();
    Fixture& f = GetFixture();
    uint64_t n = 0;
    const LoopClock clock;
    for (auto _ : state) {
        f.ReferenceDocumentFrame(f.TicksOfFrame(n++));
        benchmark::DoNotOptimize(f.m_referenceValues.data());
    }
    SetFrameCounters(state, clock);
}

void BM_Engine_Frame(benchmark::State& state)
{
    CheckAll();
    Fixture& f = GetFixture();
    uint64_t n = 0;
    const LoopClock clock;
    for (auto _ : state)
        f.EngineFrame(f.TicksOfFrame(n++));
    SetFrameCounters(state, clock);
}

void BM_Engine_Reference(benchmark::State& state)
{
    CheckAll();
    Fixture& f = GetFixture();
    uint64_t n = 0;
    const LoopClock clock;
    for (auto _ : state) {
        f.ReferenceEngineFrame(f.TicksOfFrame(n++));
        benchmark::DoNotOptimize(f.m_referenceWorld.data());
    }
    SetFrameCounters(state, clock);
}

// One 3-channel Bezier 2D track, evaluated at frame times stepping through its keys.
struct TrackFixture {
    Core::Keyframe* m_track = new Core::Keyframe();
    Core::Reference::KeyframeEvaluator m_reference;
    std::vector<float> m_times;

    TrackFixture()
    {
        m_track->Create(3, false);
        std::mt19937 random(7);
        FillTrack(m_track, true, random, 10.0f, 0.0f);
        const float end = m_track->GetEndTime();
        for (float t = 0.0f; t < end; t += static_cast<float>(kFrameStep))
            m_times.push_back(t);
        for (float t : m_times) {
            const float* v = m_track->Evaluate(t);
            const float* r = m_reference.Evaluate(*m_track, t);
            for (uint32_t c = 0; c < 3; ++c)
                if (!SameBits(v[c], r[c]))
                    Fail("track value", 0, c, v[c], r[c]);
        }
    }
    ~TrackFixture() { m_track->Release(); }
};

TrackFixture& GetTrackFixture()
{
    static TrackFixture fixture;
    return fixture;
}

void SetTrackCounters(benchmark::State& state, const LoopClock& clock)
{
    state.counters["ns_per_track"] = clock.Seconds() * 1e9 / static_cast<double>(state.iterations());
}

void BM_Track_Bezier2D(benchmark::State& state)
{
    TrackFixture& f = GetTrackFixture();
    size_t i = 0;
    const LoopClock clock;
    for (auto _ : state) {
        benchmark::DoNotOptimize(f.m_track->Evaluate(f.m_times[i]));
        if (++i == f.m_times.size())
            i = 0;
    }
    SetTrackCounters(state, clock);
}

void BM_Track_Bezier2D_Reference(benchmark::State& state)
{
    TrackFixture& f = GetTrackFixture();
    size_t i = 0;
    const LoopClock clock;
    for (auto _ : state) {
        benchmark::DoNotOptimize(f.m_reference.Evaluate(*f.m_track, f.m_times[i]));
        if (++i == f.m_times.size())
            i = 0;
    }
    SetTrackCounters(state, clock);
}

} // namespace

BENCHMARK(BM_Document_Frame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Document_Reference)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Engine_Frame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Engine_Reference)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Track_Bezier2D);
BENCHMARK(BM_Track_Bezier2D_Reference);

BENCHMARK_MAIN();
