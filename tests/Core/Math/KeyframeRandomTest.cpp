// Random tracks of every interpolation kind, behaviour and search mode, evaluated at
// random times forwards, backwards, repeated and at the keys themselves: every value must
// equal, bit for bit, that of the plain reference evaluator kept in KeyframeReference.h.
// Also: edits between two evaluations at the same time are always seen.

#include "Core/Math/Keyframe.h"
#include "KeyframeReference.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>
#include <random>
#include <vector>

using namespace Orvane;
using Core::Keyframe;
using Core::KeyframeKey;

namespace {

struct TrackDeleter {
    void operator()(Keyframe* track) const { track->Release(); }
};
using TrackPtr = std::unique_ptr<Keyframe, TrackDeleter>;

class RandomTracks {
public:
    explicit RandomTracks(uint32_t seed)
        : m_random(seed)
    {
    }

    float Uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(m_random); }
    int32_t Int(int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(m_random); }
    bool Chance(float p) { return Uniform(0.0f, 1.0f) < p; }

    // A track with random keys; `interp` < 0 mixes the kinds per key (an unknown kind
    // now and then).
    TrackPtr Make(bool rotation, int32_t interp)
    {
        TrackPtr track(new Keyframe());
        const uint32_t channels = rotation ? 4u : static_cast<uint32_t>(Int(1, 8));
        track->Create(channels, rotation);
        // Behaviours 0..5 and, rarely, an unknown code.
        track->SetPreBehaviour(Chance(0.05f) ? 9 : Int(0, 5));
        track->SetPostBehaviour(Chance(0.05f) ? 9 : Int(0, 5));
        for (uint32_t c = 0; c < channels; ++c)
            track->SetStaticValue(c, Uniform(-5.0f, 5.0f));

        const int32_t count = Chance(0.1f) ? Int(0, 3) : Int(2, 24);
        const bool even = Chance(0.4f);
        const int32_t spacing = Int(1, 60);
        int32_t frame = Int(-50, 50);
        for (int32_t k = 0; k < count; ++k) {
            KeyframeKey* key = track->NewKey();
            // Even spacing gives the direct search; now and then two keys share a frame.
            key->SetFrame(frame, 25.0);
            if (!(Chance(0.08f)))
                frame += even ? spacing : Int(1, 80);
            for (float& v : key->m_values)
                v = rotation ? Uniform(-1.0f, 1.0f) : Uniform(-100.0f, 100.0f);
            if (rotation)
                key->m_values[3] = Chance(0.2f) ? Uniform(-20.0f, 20.0f) : Uniform(-3.0f, 3.0f);
            key->m_interp = interp >= 0 ? interp : (Chance(0.03f) ? 11 : Int(0, 7));
            key->m_tension = Uniform(-1.0f, 1.0f);
            key->m_continuity = Uniform(-1.0f, 1.0f);
            key->m_bias = Uniform(-1.0f, 1.0f);
            key->m_inControl[0] = Uniform(-50.0f, 50.0f);
            key->m_outControl[0] = Uniform(-50.0f, 50.0f);
            key->m_inHandleValue = Uniform(-30.0f, 30.0f);
            key->m_outHandleValue = Uniform(-30.0f, 30.0f);
            // Handle times: inside the segment mostly, sometimes tiny or outside.
            key->m_inHandleTime = Chance(0.1f) ? Uniform(-1e-5f, 1e-5f) : -Uniform(0.0f, 1.5f);
            key->m_outHandleTime = Chance(0.1f) ? Uniform(-1e-5f, 1e-5f) : Uniform(0.0f, 1.5f);
            if (Chance(0.3f)) {
                key->m_easeIn = Uniform(0.0f, 0.8f);
                key->m_easeOut = Uniform(0.0f, 0.8f);
            }
            track->AddKey(key, false);
        }
        if (rotation) {
            track->PrepareRotation();
        } else if (Chance(0.1f) && count > 0) {
            // Keys appended without a rebuild run past the index: the search follows the
            // list, evaluation the index.
            track->RebuildIndex();
            KeyframeKey* key = track->NewKey();
            key->SetFrame(frame + 10, 25.0);
            key->m_values[0] = 1.0f;
            track->AddKey(key, false);
        } else {
            track->SortKeys();
        }
        if (Chance(0.1f))
            track->SetSearchMode(Int(0, 2));
        return track;
    }

    // Times around the keys: forward by small steps, back, repeats, exact key times and
    // far outside.
    std::vector<float> Times(const Keyframe& track)
    {
        const float start = track.GetStartTime();
        const float end = track.GetEndTime();
        const float span = end - start > 0.0f ? end - start : 1.0f;
        std::vector<float> times;
        float t = start - 0.3f * span;
        for (int i = 0; i < 60; ++i) {
            times.push_back(t);
            t += span / 40.0f;
        }
        for (int i = 0; i < 30; ++i) {
            t -= span / 25.0f;
            times.push_back(t);
        }
        for (int i = 0; i < 20; ++i) {
            const float r = Uniform(start - 3.0f * span, end + 3.0f * span);
            times.push_back(r);
            times.push_back(r);
        }
        for (uint32_t k = 0; const KeyframeKey* key = track.GetKey(k); ++k)
            times.push_back(key->GetFTime());
        times.push_back(-1e30f);
        times.push_back(1e30f);
        return times;
    }

private:
    std::mt19937 m_random;
};

::testing::AssertionResult SameBits(const float* got, const float* expected, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i) {
        if (std::memcmp(&got[i], &expected[i], sizeof(float)) != 0)
            return ::testing::AssertionFailure() << "channel " << i << ": " << got[i] << " against the reference's "
                                                 << expected[i];
    }
    return ::testing::AssertionSuccess();
}

// The same, except that two NaNs are equal whatever their sign and payload: which
// operand's NaN an operation passes on is the compiler's choice of operand order, in the
// reference as well as in the track.
::testing::AssertionResult SameBitsOrBothNaN(const float* got, const float* expected, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i) {
        if (std::isnan(got[i]) && std::isnan(expected[i]))
            continue;
        if (!SameBits(&got[i], &expected[i], 1))
            return ::testing::AssertionFailure() << "channel " << i << ": " << got[i] << " against the reference's "
                                                 << expected[i];
    }
    return ::testing::AssertionSuccess();
}

} // namespace

TEST(KeyframeRandomTest, EveryKindMatchesTheReferenceBitForBit)
{
    // Forced search modes and keys at one time report through assertions; they are part
    // of what is compared.
    Orvane::Test::LogCapture log;
    RandomTracks random(20261217);
    uint32_t evaluations = 0;
    // Each kind on its own, then mixed kinds, scalar and rotation.
    for (int32_t interp = -1; interp <= Core::kInterpAutoSmooth; ++interp) {
        for (int n = 0; n < 40; ++n) {
            const bool rotation = interp < 0 && n % 4 == 0;
            TrackPtr track = random.Make(rotation, interp);
            Core::Reference::KeyframeEvaluator reference;
            const uint32_t count = rotation ? 4u : track->GetNumChannels();
            for (float t : random.Times(*track)) {
                const float* got = track->Evaluate(t);
                const float* expected = reference.Evaluate(*track, t);
                ASSERT_TRUE(SameBits(got, expected, count)) << "interp " << interp << " track " << n << " time " << t;
                ++evaluations;
            }
        }
    }
    EXPECT_GT(evaluations, 40000u);
}

// Signed zeros, infinities, NaNs and denormals in values, handles and evaluation times:
// the faster evaluation (the Bezier time solved two halvings per round) must still give
// the reference's bits, and NaN wherever the reference gives NaN.
TEST(KeyframeRandomTest, SpecialValuesMatchTheReferenceBitForBit)
{
    Orvane::Test::LogCapture log;
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float tiny = std::numeric_limits<float>::denorm_min();
    const float specials[] = {0.0f, -0.0f, inf, -inf, nan, tiny, -tiny, 1e-38f, 3e38f, -3e38f};
    const float times[] = {0.0f, -0.0f, inf, -inf, nan, tiny, -tiny, 0.4f, 0.5f, 1.0f, 1.2f, 1.99f, 2.0f};
    std::mt19937 random(104);
    std::uniform_int_distribution<int> pick(0, 2 * static_cast<int>(std::size(specials)) - 1);
    std::uniform_real_distribution<float> ordinary(-2.0f, 2.0f);
    const auto value = [&]() {
        const int k = pick(random);
        return k < static_cast<int>(std::size(specials)) ? specials[k] : ordinary(random);
    };
    for (int32_t interp = Core::kInterpTCB; interp <= Core::kInterpAutoSmooth; ++interp) {
        for (int n = 0; n < 60; ++n) {
            TrackPtr track(new Keyframe());
            track->Create(3, false);
            for (int32_t k = 0; k < 3; ++k) {
                KeyframeKey* key = track->NewKey();
                key->SetFrame(k * 100, 100.0);
                key->m_interp = interp;
                for (uint32_t c = 0; c < 3; ++c)
                    key->m_values[c] = value();
                key->m_inHandleValue = value();
                key->m_outHandleValue = value();
                key->m_inHandleTime = value();
                key->m_outHandleTime = value();
                key->m_inControl[0] = value();
                key->m_outControl[0] = value();
                track->AddKey(key, false);
            }
            track->SortKeys();
            Core::Reference::KeyframeEvaluator reference;
            for (float t : times) {
                const float* got = track->Evaluate(t);
                ASSERT_TRUE(SameBitsOrBothNaN(got, reference.Evaluate(*track, t), 3))
                    << "interp " << interp << " track " << n << " time " << t;
            }
        }
    }
}

// Prefetch remembers the last segment only as a hint: after keys are removed it must
// neither read past the index nor change what evaluation gives.
TEST(KeyframeRandomTest, PrefetchAfterKeysGoChangesNothing)
{
    TrackPtr track(new Keyframe());
    track->Create(2, false);
    std::vector<KeyframeKey*> keys;
    for (int32_t k = 0; k < 10; ++k) {
        KeyframeKey* key = track->NewKey();
        key->SetFrame(k * 10, 10.0);
        key->m_values[0] = static_cast<float>(k * k);
        key->m_values[1] = static_cast<float>(-k);
        track->AddKey(key, true);
        keys.push_back(key);
    }
    Core::Reference::KeyframeEvaluator reference;
    track->Prefetch();
    EXPECT_TRUE(SameBits(track->Evaluate(8.5f), reference.Evaluate(*track, 8.5f), 2)); // the last segment
    for (int32_t k = 9; k >= 2; --k)
        track->RemoveKey(keys[k]);
    track->Prefetch();
    EXPECT_TRUE(SameBits(track->Evaluate(0.5f), reference.Evaluate(*track, 0.5f), 2));
    track->Clear();
    track->Prefetch();
    EXPECT_EQ(track->Evaluate(0.5f)[0], 0.0f);
}

TEST(KeyframeRandomTest, EditsBetweenEvaluationsAtOneTimeAreSeen)
{
    TrackPtr track(new Keyframe());
    track->Create(3, false);
    std::vector<KeyframeKey*> keys;
    for (int32_t k = 0; k < 4; ++k) {
        KeyframeKey* key = track->NewKey();
        key->SetFrame(k * 100, 100.0);
        key->m_interp = Core::kInterpBezier2D;
        for (uint32_t c = 0; c < 3; ++c)
            key->m_values[c] = static_cast<float>(k * 10 + static_cast<int32_t>(c));
        track->AddKey(key, true);
        keys.push_back(key);
    }
    const float t = 1.5f;
    Core::Reference::KeyframeEvaluator reference;
    auto expectReference = [&](const char* edit) {
        const float* got = track->Evaluate(t);
        EXPECT_TRUE(SameBits(got, reference.Evaluate(*track, t), 3)) << edit;
    };
    const float before = track->Evaluate(t)[0];
    expectReference("none");

    keys[1]->m_values[0] = 500.0f; // a key value changed in place
    EXPECT_NE(track->Evaluate(t)[0], before);
    expectReference("key value");

    keys[2]->m_inHandleTime = -0.9f; // a handle changed in place
    expectReference("handle");

    keys[2]->m_interp = Core::kInterpLinear; // the segment's kind
    expectReference("interpolation");

    keys[2]->SetFrame(170, 100.0); // a key moved, then the keys sorted again
    track->SortKeys();
    expectReference("key time");

    track->SetPostBehaviour(Core::kBehaviourRepeat); // behaviours, past the last key
    const float late = track->Evaluate(4.0f)[0];
    track->SetPostBehaviour(Core::kBehaviourReset);
    EXPECT_EQ(track->Evaluate(4.0f)[0], 0.0f);
    EXPECT_NE(late, 0.0f);

    track->RemoveKey(keys[1]); // keys removed and added
    expectReference("removed key");
    KeyframeKey* added = track->NewKey();
    added->SetFrame(150, 100.0);
    added->m_values[0] = -7.0f;
    track->AddKey(added, false);
    track->SortKeys();
    EXPECT_EQ(track->Evaluate(t)[0], -7.0f);
    expectReference("added key");

    track->SetStatic(true); // static values are read by the owners, the keys stay
    track->SetStaticValue(0, 3.0f);
    EXPECT_EQ(track->GetStaticValues()[0], 3.0f);
    track->SetStatic(false);
    expectReference("static cleared");
}
