// The point-cache playback node: its kind, inputs and envelopes, the frames it chooses for
// a time, the playback time curve built from the speed, the falloff matrix, and what a copy
// carries.
#include "resource/MDDChunkAnimation.h"
#include "resource/MDDFile.h"
#include "resource/MDDNode.h"
#include "resource/SplineDeformerNode.h"

#include "Core/Math/Keyframe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace MDDNodeTests {

namespace Core = Orvane::Core;
namespace SG = Orvane::Scenegraph;
namespace Res = Orvane::OrvaneResource;

// The point p (w = 1) through the matrix, row-vector convention.
Core::Vector3 Transform(const Core::Matrix4& m, float x, float y, float z)
{
    const float p[4] = {x, y, z, 1.0f};
    float r[4] = {0, 0, 0, 0};
    for (int c = 0; c < 4; ++c)
        for (int k = 0; k < 4; ++k)
            r[c] += p[k] * m.m[k][c];
    return Core::Vector3(r[0] / r[3], r[1] / r[3], r[2] / r[3]);
}

float Length(const Core::Vector3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// A node playing a one-point cache with the given frame times; playback follows time
// (the curve built from the default speed 1).
struct CacheFixture {
    explicit CacheFixture(std::vector<float> times)
    {
        file = new Res::MDDFile();
        file->m_frameCount = static_cast<int32_t>(times.size());
        file->m_pointCount = 1;
        file->m_positions.assign(times.size() * 3, 0.0f);
        file->m_frameTimes = std::move(times);
        entry = new Res::MDDFileEntry();
        entry->m_object = file;
        node.SetMDDFile(entry);
        node.BuildPlaybackTimeSamples();
    }
    ~CacheFixture()
    {
        entry->Release();
        file->Release();
    }
    void Set(float offsetFrames, float loopStartFrames, int32_t loopMode)
    {
        node.m_playbackOffset.SetDefaultValue(offsetFrames);
        node.m_playbackOffset.Evaluate(0.0f);
        node.m_loopStart.SetDefaultValue(loopStartFrames);
        node.m_loopStart.Evaluate(0.0f);
        node.m_loopMode = loopMode;
    }

    Res::MDDFile* file;
    Res::MDDFileEntry* entry;
    Res::MDDNode node;
};

TEST(MDDNode, KindInputsAndEnvelopes)
{
    Res::MDDNode node;
    EXPECT_TRUE(node.IsKindOf(SG::Node::kTypeId));
    EXPECT_TRUE(node.IsKindOf(227));
    EXPECT_FALSE(node.IsKindOf(Res::SplineDeformerNode::kTypeId));
    Core::NodeInput* inputs[16];
    SG::InputList inputList(inputs, 16);
    node.GetInputs(inputList);
    EXPECT_STREQ(inputList.At(0)->GetName(), "Falloff Node");

    SG::Envelope* envelopes[32];
    SG::EnvelopeList envelopeList(envelopes, 32);
    const uint32_t count = node.GetEnvelopes(envelopeList);
    ASSERT_GE(count, 5u);
    const char* names[] = {"Playback Speed", "Playback Offset", "Playback Time", "Loop Start", "Falloff"};
    const float defaults[] = {1.0f, 0.0f, 0.0f, 0.0f, 100000000.0f};
    for (uint32_t i = 0; i < 5; ++i) {
        EXPECT_STREQ(envelopeList.At(count - 5 + i)->m_name, names[i]);
        EXPECT_EQ(envelopeList.At(count - 5 + i)->GetDefaultValue(), defaults[i]);
    }
    EXPECT_EQ(node.GetPlaybackSpeedEnvelope(), &node.m_playbackSpeed);
    EXPECT_EQ(node.GetPlaybackOffsetEnvelope(), &node.m_playbackOffset);
    EXPECT_EQ(node.m_importerFlag, 1);
    EXPECT_EQ(node.m_blendMode, 0);
    EXPECT_EQ(node.m_loopMode, 0);
}

TEST(MDDNode, FramesOfAPointCache)
{
    struct Case {
        const char* name;
        std::vector<float> times;
        float offsetFrames, loopStartFrames;
        int32_t loopMode;
        float time;
        bool ok;
        int32_t a, b;
        float blend;
    };
    const std::vector<float> t012 = {0, 1, 2};
    const Case cases[] = {
        {"between frames", t012, 0, 0, 0, 0.5f, true, 0, 1, 0.5f},
        {"past the end holds the last span", t012, 0, 0, 0, 5.0f, true, 1, 2, 1.0f},
        {"loop from one second", t012, 0, 25, 1, 5.0f, true, 1, 2, 0.0f},
        {"loop from the last frame", t012, 0, 0, 1, 2.02f, true, 0, 1, 0.02f},
        {"offset of 25 frames shifts one second", t012, 25, 0, 0, 0.5f, true, 1, 2, 0.5f},
        {"negative time without loop", t012, -25, 0, 0, 0.5f, false, 0, 0, 0.0f},
        {"before the first frame", {0.5f, 1, 2}, 0, 0, 0, 0.2f, true, 2, 2, 0.0f},
        {"one frame", {3}, 0, 0, 0, 7.0f, true, 0, 0, 0.0f},
        {"two frames of one time", {1, 1}, 0, 0, 0, 1.5f, true, 0, 1, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CacheFixture fixture(c.times);
        fixture.Set(c.offsetFrames, c.loopStartFrames, c.loopMode);
        int32_t a = -1, b = -1;
        float blend = -1.0f;
        EXPECT_EQ(fixture.node.FindFrames(a, b, blend, c.time), c.ok);
        EXPECT_EQ(a, c.a);
        EXPECT_EQ(b, c.b);
        EXPECT_NEAR(blend, c.blend, 1e-4f);
    }
}

TEST(MDDNode, NothingToPlay)
{
    Res::MDDNode node;
    int32_t a = -1, b = -1;
    float blend = -1.0f;
    EXPECT_FALSE(node.FindFrames(a, b, blend, 1.0f));
    EXPECT_EQ(a, 0);
    EXPECT_EQ(blend, 0.0f);

    // An entry without a file, and a file without frames.
    Res::MDDFileEntry* entry = new Res::MDDFileEntry();
    node.SetMDDFile(entry);
    EXPECT_EQ(node.GetMDDFile(), nullptr);
    EXPECT_FALSE(node.FindFrames(a, b, blend, 1.0f));
    Res::MDDFile* empty = new Res::MDDFile();
    entry->m_object = empty;
    EXPECT_EQ(node.GetMDDFile(), empty);
    EXPECT_FALSE(node.FindFrames(a, b, blend, 1.0f));
    node.SetMDDFile(nullptr);
    entry->Release();
    empty->Release();
}

TEST(MDDNode, ChunkAnimationReadsTheCurrentPlaybackTimeAndNeverLoops)
{
    Res::MDDChunkAnimation* animation = new Res::MDDChunkAnimation();
    animation->m_frameCount = 3;
    animation->m_frameTimes = {0, 1, 2};
    Res::MDDChunkAnimationEntry* entry = new Res::MDDChunkAnimationEntry();
    entry->m_object = animation;
    Res::MDDNode node;
    node.SetChunkAnimation(entry);
    node.m_loopMode = 1;
    EXPECT_EQ(node.GetChunkAnimation(), animation);
    EXPECT_EQ(node.GetMDDFile(), nullptr);

    // Not evaluated here: the current value, 1.5 s, decides whatever the time asked.
    node.m_playbackTime.SetDefaultValue(1.5f);
    node.m_playbackTime.Evaluate(0.0f);
    int32_t a = -1, b = -1;
    float blend = -1.0f;
    ASSERT_TRUE(node.FindFrames(a, b, blend, 100.0f));
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
    EXPECT_FLOAT_EQ(blend, 0.5f);
    // Past the end: the last span, not wrapped.
    node.m_playbackTime.SetDefaultValue(7.0f);
    node.m_playbackTime.Evaluate(0.0f);
    ASSERT_TRUE(node.FindFrames(a, b, blend, 0.0f));
    EXPECT_EQ(a, 1);
    EXPECT_EQ(blend, 1.0f);
    // Negative: false.
    node.m_playbackTime.SetDefaultValue(-1.0f);
    node.m_playbackTime.Evaluate(0.0f);
    EXPECT_FALSE(node.FindFrames(a, b, blend, 0.0f));

    // Setting a point cache clears the chunk animation.
    node.SetMDDFile(nullptr);
    EXPECT_EQ(node.GetChunkAnimationEntry(), nullptr);
    entry->Release();
    animation->Release();
}

// Speed keys at the given times, values and shapes.
void SetSpeedKeys(Res::MDDNode& node, const std::vector<std::tuple<float, float, int32_t>>& keys)
{
    auto* speed = new Core::Keyframe();
    speed->Create(1, false);
    for (const auto& [time, value, shape] : keys) {
        Core::KeyframeKey* key = speed->NewKey();
        key->SetFrameAndTime(static_cast<int32_t>(time * 25.0f), time);
        key->m_values[0] = value;
        key->m_interp = shape;
        speed->AddKey(key, false);
    }
    speed->RebuildIndex();
    node.GetPlaybackSpeedEnvelope()->SetOwnedKeyframe(speed, 0);
    speed->Release();
}

std::vector<float> KeyTimes(const Core::Keyframe* curve)
{
    std::vector<float> times;
    for (const Core::KeyframeKey* key = curve->GetFirstKey(); key; key = key->GetNext())
        times.push_back(key->GetFTime());
    return times;
}

TEST(MDDNode, PlaybackTimeSamplesIntegrateTheSpeed)
{
    Res::MDDNode node;
    SetSpeedKeys(node, {{0.0f, 1.0f, Core::kInterpLinear}, {2.0f, 3.0f, Core::kInterpLinear}});
    node.BuildPlaybackTimeSamples();
    const Core::Keyframe* curve = node.m_playbackTime.GetKeyframe();
    ASSERT_NE(curve, nullptr);
    EXPECT_EQ(curve->GetPreBehaviour(), Core::kBehaviourConstant);
    EXPECT_EQ(curve->GetPostBehaviour(), Core::kBehaviourConstant);
    const std::vector<float> times = KeyTimes(curve);
    // 0, nineteen samples 0.1 s apart, the key at 2, samples every 0.04 s up to 12 s
    // (249 of them), and 1000.
    ASSERT_EQ(times.size(), 1u + 19 + 1 + 249 + 1);
    for (size_t i = 1; i < 20; ++i)
        EXPECT_NEAR(times[i], 0.1f * i, 1e-5f) << i;
    EXPECT_EQ(times[20], 2.0f);
    for (size_t i = 21; i < 270; ++i)
        EXPECT_NEAR(times[i] - times[i - 1], 0.04f, 1e-4f) << i;
    EXPECT_LT(times[269], 12.0f);
    EXPECT_EQ(times.back(), 1000.0f);

    // Values: the left sum of the speed. At 2 s: 0.1 x (1 + 0 + 1 + 0.1 + ... + 1 + 1.9).
    const Core::KeyframeKey* key = curve->GetFirstKey();
    for (int i = 0; i < 20; ++i)
        key = key->GetNext();
    EXPECT_NEAR(key->m_values[0], 3.9f, 1e-4f);
    EXPECT_EQ(key->m_interp, Core::kInterpLinear);
    // Playback follows the curve.
    EXPECT_NEAR(node.m_playbackTime.Evaluate(2.0f), 3.9f, 1e-4f);
}

TEST(MDDNode, PlaybackTimeSamplesOfStepsAndOfNoKeys)
{
    Res::MDDNode stepped;
    SetSpeedKeys(stepped, {{0.0f, 1.0f, Core::kInterpStepped}, {2.0f, 3.0f, Core::kInterpStepped}});
    stepped.BuildPlaybackTimeSamples();
    EXPECT_EQ(KeyTimes(stepped.m_playbackTime.GetKeyframe()), (std::vector<float>{0.0f, 2.0f, 1000.0f}));

    // Without speed keys: 0 at 0 and 1000 x the speed at 1000 s.
    Res::MDDNode plain;
    plain.m_playbackSpeed.SetDefaultValue(2.0f);
    plain.BuildPlaybackTimeSamples();
    const Core::Keyframe* curve = plain.m_playbackTime.GetKeyframe();
    EXPECT_EQ(KeyTimes(curve), (std::vector<float>{0.0f, 1000.0f}));
    EXPECT_EQ(curve->GetFirstKey()->GetNext()->m_values[0], 2000.0f);
    EXPECT_FLOAT_EQ(plain.m_playbackTime.Evaluate(1.5f), 3.0f);
}

TEST(MDDNode, FalloffMatrix)
{
    Res::MDDNode node;
    Core::Matrix4 m;
    // Blend mode 0: everything to the origin.
    node.GetFalloffMatrix(m);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(m.m[r][c], r == 3 && c == 3 ? 1.0f : 0.0f);

    // Otherwise points at the falloff distance from the node reach the unit sphere.
    node.m_blendMode = 1;
    node.m_falloff.SetDefaultValue(2.0f);
    node.m_falloff.Evaluate(0.0f);
    node.m_world.SetTranslation(10.0f, 0.0f, 0.0f);
    EXPECT_NEAR(Length(Transform(node.GetFalloffMatrix(m), 10.0f, 0.0f, 0.0f)), 0.0f, 1e-5f);
    EXPECT_NEAR(Length(Transform(m, 12.0f, 0.0f, 0.0f)), 1.0f, 1e-5f);

    // The node connected to "Falloff Node" is the centre instead.
    SG::Node centre;
    centre.m_world.SetTranslation(0.0f, 4.0f, 0.0f);
    node.m_falloffNodeInput.Connect(&centre);
    EXPECT_NEAR(Length(Transform(node.GetFalloffMatrix(m), 0.0f, 4.0f, 1.0f)), 0.5f, 1e-5f);
}

TEST(MDDNode, CopySharesFourKeyframesNotFalloff)
{
    CacheFixture fixture({0, 1, 2});
    Res::MDDNode& node = fixture.node;
    node.SetName("Wave");
    node.SetFilePath("D:\\Caches\\wave.mdd");
    SetSpeedKeys(node, {{0.0f, 2.0f, Core::kInterpLinear}});
    for (SG::Envelope* envelope : {&node.m_playbackOffset, &node.m_loopStart, &node.m_falloff})
        envelope->CreateKeyframe();
    node.m_blendMode = Res::MDDNode::kBlendIntoDestination;
    node.m_loopMode = 1;
    node.m_importerFlag = 0;
    node.m_falloff.SetDefaultValue(4.0f);

    Res::MDDNode copy;
    node.CopyTo(&copy);
    EXPECT_EQ(copy.GetName(), "Wave");
    EXPECT_EQ(copy.GetFilePath(), "D:\\Caches\\wave.mdd");
    EXPECT_EQ(copy.GetMDDFileEntry(), fixture.entry);
    EXPECT_EQ(copy.m_playbackSpeed.GetKeyframe(), node.m_playbackSpeed.GetKeyframe());
    EXPECT_EQ(copy.m_playbackOffset.GetKeyframe(), node.m_playbackOffset.GetKeyframe());
    EXPECT_EQ(copy.m_playbackTime.GetKeyframe(), node.m_playbackTime.GetKeyframe());
    EXPECT_EQ(copy.m_loopStart.GetKeyframe(), node.m_loopStart.GetKeyframe());
    EXPECT_EQ(copy.m_falloff.GetKeyframe(), nullptr);
    EXPECT_EQ(copy.m_falloff.GetDefaultValue(), 100000000.0f);
    EXPECT_EQ(copy.m_blendMode, 0);
    EXPECT_EQ(copy.m_loopMode, 0);
    EXPECT_EQ(copy.m_importerFlag, 1);

    // A node with a chunk animation hands that over and clears the copy's point cache.
    Res::MDDChunkAnimationEntry* chunks = new Res::MDDChunkAnimationEntry();
    Res::MDDNode chunked;
    chunked.SetChunkAnimation(chunks);
    chunked.CopyTo(&copy);
    EXPECT_EQ(copy.GetChunkAnimationEntry(), chunks);
    EXPECT_EQ(copy.GetMDDFileEntry(), nullptr);
    chunks->Release();
}

} // namespace MDDNodeTests
