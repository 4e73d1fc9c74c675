#include "Core/Math/Keyframe.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <vector>

using namespace Orvane;
using Core::Keyframe;
using Core::KeyframeKey;

namespace {

constexpr float kPi = 3.14159265f;

// Holds the test's reference to a heap track.
class Track {
public:
    explicit Track(uint32_t channels = 1, bool rotation = false)
    {
        m_track->Create(channels, rotation);
    }
    ~Track() { m_track->Release(); }
    Track(const Track&) = delete;
    Track& operator=(const Track&) = delete;

    Keyframe* operator->() const { return m_track; }
    Keyframe* Get() const { return m_track; }

    // Appends a key at `seconds` (frame = seconds x 100) and rebuilds the index.
    KeyframeKey* Add(float seconds, std::initializer_list<float> values, int32_t interp = Core::kInterpTCB)
    {
        KeyframeKey* key = m_track->NewKey();
        int i = 0;
        for (float v : values)
            key->m_values[i++] = v;
        key->SetFrameAndTime(static_cast<int32_t>(std::lround(seconds * 100.0f)), seconds);
        key->m_interp = interp;
        m_track->AddKey(key, true);
        return key;
    }

    float At(float seconds) const { return m_track->Evaluate(seconds)[0]; }

private:
    Keyframe* m_track = new Keyframe();
};

float QuatLength(const float* q) { return std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]); }

float QuatDot(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3]; }

std::vector<float> Quat(const float* q) { return {q[0], q[1], q[2], q[3]}; }

} // namespace

// ---------------------------------------------------------------------------------------
// Keys
// ---------------------------------------------------------------------------------------

TEST(KeyframeKeyTest, DefaultsAndTimeSetters)
{
    KeyframeKey key(2);
    EXPECT_EQ(key.m_numChannels, 2u);
    EXPECT_EQ(key.m_interp, 0);
    EXPECT_FLOAT_EQ(key.m_inHandleTime, -1.0f);
    EXPECT_FLOAT_EQ(key.m_outHandleTime, 1.0f);
    EXPECT_FLOAT_EQ(key.m_reserved, 0.2f);
    EXPECT_EQ(key.m_orientation, Core::Quaternion(0, 0, 0, 1));

    key.SetFrame(1, 3.0); // 1 / 3 in double, stored as float
    EXPECT_EQ(key.GetFrame(), 1);
    EXPECT_EQ(key.GetFTime(), static_cast<float>(1.0 / 3.0));
    key.SetTime(-2.75f); // frame truncated toward zero
    EXPECT_EQ(key.GetFrame(), -2);
    EXPECT_EQ(key.GetFTime(), -2.75f);
}

TEST(KeyframeKeyTest, MoreThanFourChannelsIsReportedAndLimited)
{
    Orvane::Test::LogCapture cap;
    KeyframeKey key(5);
    EXPECT_EQ(key.m_numChannels, 4u);
    key.m_values[0] = 7.0f;
    EXPECT_TRUE(key.Init(6));
    EXPECT_EQ(key.m_numChannels, 4u);
    EXPECT_EQ(key.m_values[0], 7.0f); // Init keeps the values

    const auto records = cap.Records();
    ASSERT_EQ(records.size(), 2u);
    for (const auto& r : records) {
        EXPECT_EQ(r.level, 2);
        EXPECT_EQ(r.file, "Math\\KeyframeKey");
        EXPECT_EQ(r.expression, "numChannels <= 4");
        EXPECT_EQ(r.text, "Error - only up to 4 values allowed");
    }
}

TEST(KeyframeKeyTest, CloneCopiesFieldsWithoutLinks)
{
    Track track;
    KeyframeKey* a = track.Add(0.0f, {1.0f});
    track.Add(1.0f, {2.0f});
    a->m_tension = 0.5f;
    a->m_easeOut = 0.25f;
    KeyframeKey* copy = a->Clone();
    EXPECT_EQ(copy->GetNext(), nullptr);
    EXPECT_EQ(copy->GetPrev(), nullptr);
    EXPECT_EQ(copy->m_values[0], 1.0f);
    EXPECT_EQ(copy->m_tension, 0.5f);
    EXPECT_EQ(copy->m_easeOut, 0.25f);
    delete copy;
}

// ---------------------------------------------------------------------------------------
// Track structure
// ---------------------------------------------------------------------------------------

TEST(KeyframeTest, CreateReportsBadChannelCounts)
{
    Orvane::Test::LogCapture cap;
    Keyframe* zero = new Keyframe();
    EXPECT_TRUE(zero->Create(0, false));
    EXPECT_EQ(zero->GetNumChannels(), 0u);
    Keyframe* wide = new Keyframe();
    EXPECT_TRUE(wide->Create(65, false));
    EXPECT_EQ(wide->GetNumChannels(), 64u);

    const auto records = cap.Records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].file, "Math\\Keyframe");
    EXPECT_EQ(records[0].expression, "numChannels > 0");
    EXPECT_EQ(records[0].text, "can't create keyframe with 0 channels");
    EXPECT_EQ(records[1].expression, "numChannels <= kMaxNumKeyframeChannels");
    EXPECT_EQ(records[1].text, "cant create keyframe with more than max channels");

    // Even a track without channels evaluates safely.
    zero->AddKey(zero->NewKey(), true);
    EXPECT_NE(zero->Evaluate(1.0f), nullptr);
    zero->Release();
    wide->Release();
}

TEST(KeyframeTest, WideTrackKeysFourChannelsAndReadsTheRestFromStaticValues)
{
    Track track(64);
    for (uint32_t c = 0; c < 64; ++c)
        track->SetStaticValue(c, 100.0f + static_cast<float>(c));
    KeyframeKey* key = track.Add(0.0f, {1, 2, 3, 4}, Core::kInterpLinear);
    EXPECT_EQ(key->m_numChannels, 4u);
    track.Add(1.0f, {3, 4, 5, 6}, Core::kInterpLinear);

    const float* v = track->Evaluate(0.5f);
    EXPECT_FLOAT_EQ(v[0], 2.0f);
    EXPECT_FLOAT_EQ(v[3], 5.0f);
    EXPECT_FLOAT_EQ(v[4], 104.0f);
    EXPECT_FLOAT_EQ(v[63], 163.0f);

    track->SetStatic(true);
    EXPECT_FLOAT_EQ(track->GetStaticValues()[0], 100.0f);
    EXPECT_FLOAT_EQ(track->GetStaticValues()[63], 163.0f);
}

TEST(KeyframeTest, NoKeysGivesZerosAndOneKeyGivesItsValues)
{
    Track track(2);
    EXPECT_EQ(track->Evaluate(3.0f)[0], 0.0f);
    track.Add(5.0f, {4.0f, -1.0f});
    for (float t : {-10.0f, 5.0f, 99.0f}) {
        EXPECT_EQ(track->Evaluate(t)[0], 4.0f);
        EXPECT_EQ(track->Evaluate(t)[1], -1.0f);
    }
}

TEST(KeyframeTest, GetKeyPastTheCountIsNull)
{
    Track track;
    EXPECT_EQ(track->GetKey(0), nullptr);
    KeyframeKey* a = track.Add(0.0f, {0});
    KeyframeKey* b = track.Add(1.0f, {1});
    EXPECT_EQ(track->GetKey(0), a);
    EXPECT_EQ(track->GetKey(1), b);
    EXPECT_EQ(track->GetKey(2), nullptr);
    EXPECT_EQ(track->GetKey(1000000), nullptr);
}

TEST(KeyframeTest, ALoneKeyAddedWithoutRebuildIsEvaluatedAfterSorting)
{
    // Keying a property adds its key unindexed and then sorts: the first key of a track
    // must be seen too.
    Track track;
    KeyframeKey* key = track->NewKey();
    key->m_values[0] = 0.75f;
    key->SetFrameAndTime(20, 0.2f);
    track->AddKey(key, false);
    track->SortKeys();
    EXPECT_FLOAT_EQ(track.At(0.0f), 0.75f);
    EXPECT_FLOAT_EQ(track.At(1.0f), 0.75f);
}

TEST(KeyframeTest, SortKeepsKeysOfEqualFrameAndRemoveKeepsTheRest)
{
    Track track;
    track.Add(0.3f, {3});
    track.Add(0.1f, {1});
    track.Add(0.1f, {2});
    track.Add(0.0f, {0});
    track->SortKeys();
    ASSERT_EQ(track->GetNumKeys(), 4u);
    std::vector<int32_t> frames;
    for (KeyframeKey* k = track->GetFirstKey(); k; k = k->GetNext())
        frames.push_back(k->GetFrame());
    EXPECT_EQ(frames, (std::vector<int32_t>{0, 10, 10, 30}));
    EXPECT_EQ(track->GetKey(3)->GetPrev(), track->GetKey(2));
    EXPECT_EQ(track->GetStartFrame(), 0);
    EXPECT_EQ(track->GetEndFrame(), 30);
    EXPECT_FLOAT_EQ(track->GetEndTime(), 0.3f);

    track->RemoveKeyAt(1);
    track->RemoveKeyAt(9); // past the end: nothing
    EXPECT_EQ(track->GetNumKeys(), 3u);
    EXPECT_EQ(track->FindKeyAtFrame(30), track->GetKey(2));
    EXPECT_EQ(track->FindKeyAtFrame(20), nullptr);
    track->Clear();
    EXPECT_EQ(track->GetNumKeys(), 0u);
    EXPECT_EQ(track->GetKey(0), nullptr);
    EXPECT_EQ(track->GetEndFrame(), 0);
}

TEST(KeyframeTest, CloneOfStaticTrackIsNonStaticWithTheSameKeys)
{
    Track track(2);
    track->SetPreBehaviour(Core::kBehaviourRepeat);
    track->SetPostBehaviour(Core::kBehaviourOscillate);
    track.Add(0.0f, {1, 2}, Core::kInterpLinear)->m_easeOut = 0.5f;
    track.Add(2.0f, {3, 4}, Core::kInterpLinear);
    track->SetStaticValue(1, 9.0f);
    track->SetStatic(true);

    Keyframe* clone = track->Clone();
    EXPECT_FALSE(clone->IsStatic());
    EXPECT_EQ(clone->GetStaticValue(1), 0.0f);
    EXPECT_EQ(clone->GetNumChannels(), 2u);
    EXPECT_EQ(clone->GetPreBehaviour(), Core::kBehaviourRepeat);
    EXPECT_EQ(clone->GetPostBehaviour(), Core::kBehaviourOscillate);
    ASSERT_EQ(clone->GetNumKeys(), 2u);
    EXPECT_EQ(clone->GetKey(0)->m_easeOut, 0.5f);
    EXPECT_EQ(clone->GetKey(1)->GetFrame(), 200);
    for (float t : {-1.0f, 0.7f, 3.3f})
        EXPECT_EQ(clone->Evaluate(t)[1], track->Evaluate(t)[1]) << t;
    clone->Release();
}

// ---------------------------------------------------------------------------------------
// Behaviours
// ---------------------------------------------------------------------------------------

TEST(KeyframeTest, BehavioursOutsideTheKeyRange)
{
    // Linear 0 at 2 s to 10 at 4 s: value(t) = (t - 2) x 5 inside.
    struct Case {
        int32_t behaviour;
        float time;
        float expected;
    };
    const Case cases[] = {
        {Core::kBehaviourReset, 5.0f, 0.0f},
        {Core::kBehaviourConstant, 5.0f, 10.0f},
        {Core::kBehaviourConstant, 1.0f, 0.0f},
        {Core::kBehaviourRepeat, 5.0f, 5.0f},  // as 3 s
        {Core::kBehaviourRepeat, 1.0f, 5.0f},  // as 3 s
        {Core::kBehaviourOscillate, 4.5f, 7.5f}, // as 3.5 s
        {Core::kBehaviourOscillate, 6.5f, 2.5f}, // as 2.5 s
        {Core::kBehaviourOscillate, 1.5f, 2.5f}, // as 2.5 s
        {Core::kBehaviourLinear, 5.0f, 15.0f},
        {Core::kBehaviourLinear, 1.0f, -5.0f},
        {Core::kBehaviourConstant, 4.0f, 10.0f}, // on the last key: inside
        {Core::kBehaviourReset, 2.0f, 0.0f},     // on the first key: inside
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "behaviour " << c.behaviour << " at " << c.time);
        Track track;
        track.Add(2.0f, {0.0f}, Core::kInterpLinear);
        track.Add(4.0f, {10.0f}, Core::kInterpLinear);
        track->SetPreBehaviour(c.behaviour);
        track->SetPostBehaviour(c.behaviour);
        EXPECT_NEAR(track.At(c.time), c.expected, 1e-5f);
    }
}

TEST(KeyframeTest, OffsetRepeatAddsTheRiseOfEveryCycle)
{
    Track track; // TCB keys: the two-key segment is symmetric, 5 at 0.5 s
    track.Add(0.0f, {0.0f});
    track.Add(1.0f, {10.0f});
    track->SetPreBehaviour(Core::kBehaviourOffsetRepeat);
    track->SetPostBehaviour(Core::kBehaviourOffsetRepeat);
    EXPECT_NEAR(track.At(2.5f), 25.0f, 1e-4f);
    EXPECT_FLOAT_EQ(track->GetOffsets()[0], 20.0f);
    EXPECT_NEAR(track.At(-0.5f), -5.0f, 1e-4f);
    EXPECT_NEAR(track.At(0.5f), 5.0f, 1e-4f);
    EXPECT_EQ(track->GetOffsets()[0], 0.0f); // reset by every evaluation
}

TEST(KeyframeTest, ZeroLengthKeyRangeClampsAndAddsNoOffset)
{
    struct Case {
        int32_t behaviour;
        float time;
        float expected;
    };
    const Case cases[] = {
        {Core::kBehaviourRepeat, 5.0f, 3.0f},       {Core::kBehaviourRepeat, -5.0f, 3.0f},
        {Core::kBehaviourOscillate, 5.0f, 3.0f},    {Core::kBehaviourOffsetRepeat, 5.0f, 3.0f},
        {Core::kBehaviourOffsetRepeat, -5.0f, 3.0f}, {Core::kBehaviourLinear, 5.0f, 7.0f},
        {Core::kBehaviourLinear, -5.0f, 3.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "behaviour " << c.behaviour << " at " << c.time);
        Track track;
        track.Add(1.0f, {3.0f}, Core::kInterpLinear);
        track.Add(1.0f, {7.0f}, Core::kInterpLinear);
        track->SetPreBehaviour(c.behaviour);
        track->SetPostBehaviour(c.behaviour);
        const float v = track.At(c.time);
        EXPECT_TRUE(std::isfinite(v));
        EXPECT_EQ(v, c.expected);
        EXPECT_EQ(track->GetOffsets()[0], 0.0f);
    }
}

TEST(KeyframeTest, UnknownInterpolationYieldsOnlyTheOffsets)
{
    Track track;
    track.Add(0.0f, {2.0f});
    track.Add(1.0f, {12.0f}, 9);
    track->SetPostBehaviour(Core::kBehaviourOffsetRepeat);
    EXPECT_EQ(track.At(0.5f), 0.0f);
    EXPECT_FLOAT_EQ(track.At(2.5f), 20.0f); // two cycles of +10
    EXPECT_FLOAT_EQ(track.At(1.0f), 12.0f); // on a key: that key's value
}

// ---------------------------------------------------------------------------------------
// Interpolation kinds
// ---------------------------------------------------------------------------------------

TEST(KeyframeTest, EachInterpolationKindOnThreeKeys)
{
    // Keys (0 s, 0), (1 s, 10), (3 s, 4), every key of the kind under test. The middle key
    // carries TCB parameters, explicit tangents and 2D Bezier handles; only its kind reads
    // them. Values computed by hand from the segment formulas.
    struct Case {
        int32_t interp;
        float time;
        float expected;
        float tolerance;
    };
    const Case cases[] = {
        {Core::kInterpTCB, 0.5f, 5.899333f, 1e-4f},
        {Core::kInterpTCB, 2.0f, 7.795333f, 1e-4f},
        {Core::kInterpHermite, 0.5f, 5.041667f, 1e-4f},
        {Core::kInterpHermite, 2.0f, 6.625f, 1e-4f},
        {Core::kInterpHermite2, 0.5f, 5.041667f, 1e-4f},
        {Core::kInterpHermite2, 2.0f, 6.625f, 1e-4f},
        {Core::kInterpLinear, 0.5f, 5.0f, 1e-5f},
        {Core::kInterpLinear, 2.0f, 7.0f, 1e-5f},
        {Core::kInterpStepped, 0.5f, 0.0f, 0.0f},
        {Core::kInterpStepped, 2.0f, 10.0f, 0.0f},
        {Core::kInterpBezier2D, 0.5f, 5.375f, 1e-4f},
        {Core::kInterpBezier2D, 2.0f, 8.125f, 1e-4f},
        {Core::kInterpBezier2D, 0.25f, 2.797398f, 5e-3f}, // time solved by halving
        {Core::kInterpLateEase, 0.5f, 0.0f, 0.0f},
        {Core::kInterpLateEase, 0.85f, 0.3125f, 1e-3f},
        {Core::kInterpLateEase, 0.95f, 9.6875f, 1e-3f},
        {Core::kInterpLateEase, 2.0f, 10.0f, 0.0f},
        {Core::kInterpAutoSmooth, 0.5f, 6.2f, 1e-4f},
        {Core::kInterpAutoSmooth, 2.0f, 7.765f, 1e-4f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "interp " << c.interp << " at " << c.time);
        Track track;
        KeyframeKey* k0 = track.Add(0.0f, {0.0f}, c.interp);
        KeyframeKey* k1 = track.Add(1.0f, {10.0f}, c.interp);
        KeyframeKey* k2 = track.Add(3.0f, {4.0f}, c.interp);
        k1->m_tension = 0.2f;
        k1->m_continuity = -0.3f;
        k1->m_bias = 0.1f;
        k0->m_outControl[0] = 2.0f;
        k1->m_inControl[0] = 5.0f;
        k1->m_outControl[0] = -3.0f;
        k2->m_inControl[0] = 1.0f;
        k0->m_outHandleTime = 0.25f;
        k0->m_outHandleValue = 3.0f;
        k1->m_inHandleTime = -0.25f;
        k1->m_inHandleValue = -2.0f;
        k1->m_outHandleTime = 0.5f;
        k1->m_outHandleValue = 1.0f;
        k2->m_inHandleTime = -0.5f;
        k2->m_inHandleValue = 2.0f;
        EXPECT_NEAR(track.At(c.time), c.expected, c.tolerance);
        // On an inner key the value is that key's.
        EXPECT_EQ(track.At(1.0f), 10.0f);
    }
}

TEST(KeyframeTest, AutoSmoothFollowsMonotoneNeighbours)
{
    Track track;
    track.Add(0.0f, {0.0f}, Core::kInterpAutoSmooth);
    track.Add(1.0f, {10.0f}, Core::kInterpAutoSmooth);
    track.Add(2.0f, {30.0f}, Core::kInterpAutoSmooth);
    EXPECT_NEAR(track.At(0.5f), 4.962501f, 1e-4f);
    EXPECT_NEAR(track.At(1.5f), 19.924997f, 1e-4f);
}

TEST(KeyframeTest, ZeroBezierHandleTimeGivesAScaledTangentInsteadOfDividing)
{
    // Start key of kind 5 with an out handle time of 0 feeding a Hermite segment:
    // tangent = segment length x handle value x 100000 = 1.
    Track track;
    KeyframeKey* a = track.Add(0.0f, {0.0f}, Core::kInterpBezier2D);
    track.Add(1.0f, {0.0f}, Core::kInterpHermite);
    a->m_outHandleTime = 0.0f;
    a->m_outHandleValue = 1e-5f;
    EXPECT_NEAR(track.At(0.5f), 0.125f, 1e-5f); // h10(0.5) x 1
}

TEST(KeyframeTest, Easing)
{
    struct Case {
        float s, a, b, expected;
    };
    const Case cases[] = {
        {0.5f, 0.0f, 0.0f, 0.5f},       // no easing
        {0.0f, 0.5f, 0.5f, 0.0f},       {1.0f, 0.5f, 0.5f, 1.0f},
        {0.5f, 0.2f, 0.3f, 0.8f / 1.5f}, // middle phase k x (2s - a)
        {0.25f, 0.6f, 0.6f, 0.125f},    // sum above 1 scaled to 0.5 + 0.5
        {0.75f, 0.6f, 0.6f, 0.875f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(Keyframe::Ease(c.s, c.a, c.b), c.expected, 1e-6f) << c.s << " " << c.a << " " << c.b;

    Track track;
    track.Add(0.0f, {0.0f}, Core::kInterpLinear)->m_easeOut = 0.2f;
    track.Add(1.0f, {10.0f}, Core::kInterpLinear)->m_easeIn = 0.3f;
    EXPECT_NEAR(track.At(0.5f), 8.0f / 1.5f, 1e-5f);
}

// ---------------------------------------------------------------------------------------
// Key search
// ---------------------------------------------------------------------------------------

TEST(KeyframeTest, SearchModeFollowsKeySpacing)
{
    struct Case {
        int keys;
        float offSpacing; // added to one spacing
        int32_t expected;
    };
    const Case cases[] = {
        {7, 0.0f, Core::kSearchLinear},
        {8, 0.0f, Core::kSearchDirect},
        {8, 0.0005f, Core::kSearchDirect},
        {8, 0.002f, Core::kSearchBinary},
        {20, -0.002f, Core::kSearchBinary},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.keys << " keys, off by " << c.offSpacing);
        Track track;
        float t = 0.0f;
        for (int i = 0; i < c.keys; ++i) {
            track.Add(t, {static_cast<float>(i)});
            t += 0.25f + (i == c.keys / 2 ? c.offSpacing : 0.0f);
        }
        EXPECT_EQ(track->GetSearchMode(), c.expected);
    }
}

TEST(KeyframeTest, KeysAllAtOneTimeTakeNoDirectIndex)
{
    Orvane::Test::LogCapture cap;
    Track track;
    for (int i = 0; i < 8; ++i)
        track.Add(1.0f, {static_cast<float>(i)});
    EXPECT_EQ(track->GetSearchMode(), Core::kSearchBinary);
    EXPECT_TRUE(std::isfinite(track.At(1.0f)));
    // Even a forced direct index finds a key without dividing by the zero step.
    track->SetSearchMode(Core::kSearchDirect);
    EXPECT_NE(track->FindKey(1.0f), nullptr);
    EXPECT_TRUE(cap.Records().empty());
}

TEST(KeyframeTest, EverySearchModeGivesTheSameValues)
{
    Orvane::Test::LogCapture cap;
    // Evenly spaced keys (all three modes valid) and unevenly spaced keys (binary and walk).
    struct Layout {
        bool even;
        std::vector<int32_t> modes;
    };
    const Layout layouts[] = {
        {true, {Core::kSearchBinary, Core::kSearchLinear, Core::kSearchDirect}},
        {false, {Core::kSearchBinary, Core::kSearchLinear}},
    };
    for (const Layout& layout : layouts) {
        Track track;
        std::vector<float> keyTimes;
        float t = 0.0f;
        for (int i = 0; i < 13; ++i) {
            keyTimes.push_back(t);
            track.Add(t, {std::sin(static_cast<float>(i) * 1.3f) * 5.0f}, i % 3 == 0 ? Core::kInterpLinear : Core::kInterpTCB);
            t += layout.even ? 0.1f : 0.05f + 0.02f * static_cast<float>(i % 4);
        }
        std::vector<float> times = keyTimes;
        for (float s = -0.2f; s < t + 0.2f; s += 0.0037f)
            times.push_back(s);

        std::vector<std::vector<float>> results;
        for (int32_t mode : layout.modes) {
            std::vector<float> values;
            for (float time : times) {
                track->SetSearchMode(mode);
                values.push_back(track.At(time));
            }
            results.push_back(values);
        }
        for (size_t m = 1; m < results.size(); ++m)
            EXPECT_EQ(results[m], results[0]) << "even " << layout.even << " mode " << layout.modes[m];
    }
    EXPECT_TRUE(cap.Records().empty());
}

TEST(KeyframeTest, FindKeyAnswersTheSegmentStart)
{
    Track track;
    for (int i = 0; i < 5; ++i)
        track.Add(static_cast<float>(i), {0.0f});
    EXPECT_EQ(track->FindKey(2.5f), track->GetKey(2));
    EXPECT_EQ(track->FindKey(2.0f), track->GetKey(1)); // on an inner key: the key before it
    EXPECT_EQ(track->FindKey(9.0f), track->GetKey(3));
    EXPECT_EQ(track->FindKey(-1.0f), track->GetKey(0));

    Orvane::Test::LogCapture cap;
    track->SetSearchMode(7);
    EXPECT_EQ(track->FindKey(2.5f), nullptr);
    ASSERT_EQ(cap.Records().size(), 1u);
    EXPECT_EQ(cap.Records()[0].expression, "0");
}

// ---------------------------------------------------------------------------------------
// Rotation mode
// ---------------------------------------------------------------------------------------

TEST(KeyframeRotationTest, TwoKeysTurnAboutTheirAxis)
{
    Track track(4, true);
    track.Add(0.0f, {0.0f, 1.0f, 0.0f, 0.0f});
    track.Add(1.0f, {0.0f, 2.0f, 0.0f, 1.0f}); // axis length is divided out
    track->PrepareRotation();
    const float* q = track->Evaluate(0.5f);
    EXPECT_NEAR(q[0], 0.0f, 1e-6f);
    EXPECT_NEAR(q[1], std::sin(0.25f), 1e-5f);
    EXPECT_NEAR(q[2], 0.0f, 1e-6f);
    EXPECT_NEAR(q[3], std::cos(0.25f), 1e-5f);
    EXPECT_NEAR(track->Evaluate(-3.0f)[3], 1.0f, 1e-6f); // before: first orientation
    EXPECT_NEAR(track->Evaluate(7.0f)[1], std::sin(0.5f), 1e-6f); // after: last
}

TEST(KeyframeRotationTest, LinearFirstKeySlerps)
{
    Track track(4, true);
    track.Add(0.0f, {0.0f, 0.0f, 1.0f, 0.0f}, Core::kInterpLinear);
    track.Add(2.0f, {0.0f, 0.0f, 1.0f, kPi / 2.0f});
    track->PrepareRotation();
    const float* q = track->Evaluate(1.0f);
    EXPECT_NEAR(q[2], std::sin(kPi / 8.0f), 1e-5f);
    EXPECT_NEAR(q[3], std::cos(kPi / 8.0f), 1e-5f);
}

TEST(KeyframeRotationTest, MultiTurnKeysStayUnitAndContinuous)
{
    for (int turns : {1, 2, 3}) {
        SCOPED_TRACE(testing::Message() << turns << " turns");
        Track track(4, true);
        track.Add(0.0f, {1.0f, 1.0f, 0.0f, 0.3f});
        const float angle = static_cast<float>(turns) * 2.0f * kPi + 1.0f;
        track.Add(1.0f, {1.0f, 1.0f, 0.0f, angle});
        track.Add(2.0f, {0.0f, 0.0f, 1.0f, 0.5f});
        track->PrepareRotation();
        EXPECT_EQ(track->GetKey(1)->m_revolutions, turns);
        EXPECT_NEAR(track->GetKey(1)->m_values[3], 1.0f, 1e-5f);

        for (float t = 0.0f; t <= 2.0f; t += 0.001f)
            ASSERT_NEAR(QuatLength(track->Evaluate(t)), 1.0f, 1e-4f) << t;

        // Phase boundaries of the multi-turn segment (0 to 1 s): s = a and s = Cb.
        const float u = static_cast<float>(turns) * 2.0f * kPi + 1.0f;
        const float a = kPi / u;
        for (float boundary : {a, 1.0f - a}) {
            const std::vector<float> before = Quat(track->Evaluate(boundary - 1e-4f));
            const std::vector<float> after = Quat(track->Evaluate(boundary + 1e-4f));
            EXPECT_GT(std::fabs(QuatDot(before.data(), after.data())), 0.9999f) << boundary;
        }
        // The segment ends on the second key's orientation (up to sign).
        const Core::Quaternion& o = track->GetKey(1)->m_orientation;
        const float end[4] = {o.x, o.y, o.z, o.w};
        EXPECT_GT(std::fabs(QuatDot(track->Evaluate(0.9999f), end)), 0.9999f);
    }
}

TEST(KeyframeRotationTest, MultiTurnAboutOneAxisTurnsSteadilyForward)
{
    // About one axis the segment's controls lie on the same great circle, so the turn
    // must run forward all the way: 0 to U = turns x 2 pi + 1 without turning back.
    for (int turns : {1, 2}) {
        SCOPED_TRACE(testing::Message() << turns << " turns");
        Track track(4, true);
        track.Add(0.0f, {0.0f, 1.0f, 0.0f, 0.0f});
        const float u = static_cast<float>(turns) * 2.0f * kPi + 1.0f;
        track.Add(1.0f, {0.0f, 1.0f, 0.0f, u});
        track->PrepareRotation();
        double total = 0.0;
        double previous = 0.0;
        for (int i = 1; i <= 1000; ++i) {
            const float* q = track->Evaluate(static_cast<float>(i) / 1000.0f);
            // Angle of the x axis turned about y; the same for q and -q.
            const double phi = std::atan2(2.0 * q[1] * q[3], static_cast<double>(q[3]) * q[3] - static_cast<double>(q[1]) * q[1]);
            double step = phi - previous;
            if (step > 3.14159265)
                step -= 2.0 * 3.14159265358979;
            if (step < -3.14159265)
                step += 2.0 * 3.14159265358979;
            ASSERT_GT(step, -1e-4) << "turns back at s = " << static_cast<float>(i) / 1000.0f;
            total += step;
            previous = phi;
        }
        EXPECT_NEAR(total, u, 1e-3);
    }
}

TEST(KeyframeRotationTest, DegenerateKeysGiveFiniteOrientations)
{
    Orvane::Test::LogCapture cap;
    {
        // A zero axis is no rotation.
        Track track(4, true);
        track.Add(0.0f, {0.0f, 1.0f, 0.0f, 0.5f});
        track.Add(1.0f, {0.0f, 0.0f, 0.0f, 1.0f});
        track->PrepareRotation();
        EXPECT_EQ(track->GetKey(1)->m_orientation, track->GetKey(0)->m_orientation);
        for (float t : {0.25f, 0.5f, 0.75f})
            EXPECT_NEAR(QuatLength(track->Evaluate(t)), 1.0f, 1e-5f) << t;
    }
    {
        // Repeat over keys at one time: the working time is the first key's.
        Track track(4, true);
        track.Add(1.0f, {0.0f, 0.0f, 1.0f, 0.5f});
        track.Add(1.0f, {0.0f, 0.0f, 1.0f, 1.0f});
        track->SetPreBehaviour(Core::kBehaviourRepeat);
        track->SetPostBehaviour(Core::kBehaviourRepeat);
        track->PrepareRotation();
        for (float t : {-4.0f, 5.0f}) {
            const float* q = track->Evaluate(t);
            EXPECT_TRUE(std::isfinite(q[0]) && std::isfinite(q[3])) << t;
            EXPECT_NEAR(q[2], std::sin(0.25f), 1e-6f) << t;
        }
    }
    EXPECT_TRUE(cap.Records().empty());
}

TEST(KeyframeRotationTest, RepeatWrapsTheTime)
{
    Track track(4, true);
    track.Add(0.0f, {0.0f, 1.0f, 0.0f, 0.0f});
    track.Add(1.0f, {0.0f, 1.0f, 0.0f, 1.0f});
    track.Add(2.0f, {0.0f, 1.0f, 0.0f, 0.5f});
    track->SetPreBehaviour(Core::kBehaviourRepeat);
    track->SetPostBehaviour(Core::kBehaviourRepeat);
    track->PrepareRotation();
    const std::vector<float> inside = Quat(track->Evaluate(0.6f));
    for (float t : {4.6f, -1.4f}) {
        const std::vector<float> wrapped = Quat(track->Evaluate(t));
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(wrapped[i], inside[i], 1e-5f) << t;
    }
}
