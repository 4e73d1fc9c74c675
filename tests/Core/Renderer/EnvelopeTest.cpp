#include "Core/Renderer/Envelope.h"

#include "Core/Math/Keyframe.h"
#include "Core/Renderer/BaseNode.h"
#include "Core/Renderer/BaseRenderDevice.h"
#include "Core/System/ArtnetManager.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Orvane;
using Core::Envelope;
using Core::Keyframe;
using Core::KeyframeKey;

namespace {

// A render device of a given render size; nothing else is used.
class EnvelopeTestDevice : public Core::BaseRenderDevice {
public:
    EnvelopeTestDevice(int32_t width, int32_t height)
    {
        m_settings.width = width;
        m_settings.height = height;
    }
    void ClearRenderTargetCache() override {}
    void DrawStatistics(const char* const*, int32_t) override {}
    void UpdateFrameTiming() override {}
    void EnableReadback(uint32_t, uint32_t) override {}
    void DisableReadback() override {}
    void SetViewportRect(uint32_t, uint32_t, uint32_t, uint32_t) override {}
};

// A one-key linear track of `channels` channels whose key holds the given values.
Keyframe* MakeTrack(uint32_t channels, std::initializer_list<float> values)
{
    Keyframe* track = new Keyframe();
    track->Create(channels, false);
    KeyframeKey* key = track->NewKey();
    int i = 0;
    for (float v : values)
        key->m_values[i++] = v;
    track->AddKey(key, true);
    return track;
}

// Adds keys (time, value) to a track.
void AddKeys(Keyframe* track, std::initializer_list<std::pair<float, float>> keys)
{
    for (const auto& [time, value] : keys) {
        KeyframeKey* key = track->NewKey();
        key->m_values[0] = value;
        key->m_interp = Core::kInterpLinear;
        key->SetFrameAndTime(static_cast<int32_t>(time * 100.0f), time);
        track->AddKey(key, true);
    }
}

} // namespace

TEST(EnvelopeTest, StartsEmptyOwningAndExposed)
{
    Envelope envelope(2.5f);
    EXPECT_EQ(envelope.m_flags, 6u);
    EXPECT_EQ(envelope.GetKeyframe(), nullptr);
    EXPECT_EQ(envelope.m_dmxChannel, -1);
    EXPECT_EQ(envelope.m_dmxMaximum, 1.0f);
    EXPECT_EQ(envelope.GetInput().GetFlags(), 0u);
    EXPECT_EQ(envelope.GetInput().GetValue(), 1000);
    EXPECT_FALSE(envelope.IsColour());
    EXPECT_EQ(envelope.Evaluate(1.0f), 2.5f);
    EXPECT_EQ(envelope.GetValue(), 2.5f);
}

TEST(EnvelopeTest, DefaultValueWhenTheTrackHasNoKeys)
{
    for (bool isStatic : {false, true}) {
        Envelope envelope(4.0f);
        envelope.CreateKeyframe();
        ASSERT_NE(envelope.GetKeyframe(), nullptr);
        envelope.GetKeyframe()->SetStaticValue(0, 9.0f);
        envelope.GetKeyframe()->SetStatic(isStatic);
        EXPECT_EQ(envelope.Evaluate(0.0f), 4.0f) << isStatic;
    }
}

TEST(EnvelopeTest, ReadsItsChannelAndFallsBackToChannelZero)
{
    Keyframe* track = MakeTrack(3, {1.0f, 2.0f, 3.0f});
    Envelope envelope;
    envelope.SetKeyframe(track, 0.0f, 2);
    EXPECT_EQ(envelope.Evaluate(0.0f), 3.0f);
    envelope.SetKeyframe(track, 0.0f, 3);
    EXPECT_EQ(envelope.Evaluate(0.0f), 1.0f);
    envelope.SetKeyframe(track, 0.0f, -1);
    EXPECT_EQ(envelope.Evaluate(0.0f), 1.0f);
    Keyframe* single = MakeTrack(1, {8.0f});
    envelope.SetKeyframe(single, 0.0f, 3);
    single->Release();
    EXPECT_EQ(envelope.Evaluate(0.0f), 8.0f);

    // Static tracks give their static values.
    track->SetStaticValue(1, 7.0f);
    track->SetStatic(true);
    envelope.SetKeyframe(track, 0.0f, 1);
    EXPECT_EQ(envelope.Evaluate(0.0f), 7.0f);
    track->Release();
}

TEST(EnvelopeTest, PixelValuesMapToTheRenderSize)
{
    struct Case {
        uint32_t flags;
        float pixels;
        float expected;
    };
    const Case cases[] = {
        {Envelope::kFlagPixelPosition, 0.0f, -1.0f},
        {Envelope::kFlagPixelPosition, 960.0f, 0.0f},
        {Envelope::kFlagPixelPosition, 1920.0f, 1.0f},
        {Envelope::kFlagPixelSize, 960.0f, 1.0f},
        {Envelope::kFlagPixelPosition | Envelope::kFlagUseHeight, 540.0f, 0.0f},
        {Envelope::kFlagPixelSize | Envelope::kFlagUseHeight, 540.0f, 1.0f},
        {Envelope::kFlagPixelPosition | Envelope::kFlagPixelSize, 960.0f, 0.0f}, // position wins
    };
    {
        EnvelopeTestDevice device(1920, 1080);
        for (const Case& c : cases) {
            Envelope envelope(c.pixels);
            envelope.m_flags |= c.flags;
            EXPECT_FLOAT_EQ(envelope.Evaluate(0.0f), c.expected) << c.flags << " " << c.pixels;
        }
    }
    // Without a render device the value stays in pixels.
    Envelope envelope(960.0f);
    envelope.m_flags |= Envelope::kFlagPixelPosition;
    EXPECT_EQ(envelope.Evaluate(0.0f), 960.0f);
}

TEST(EnvelopeTest, ArtnetManagerIsTheProcessWideInstance)
{
    EXPECT_EQ(Core::ArtnetManager::GetInstance(), nullptr);
    {
        Core::ArtnetManager manager;
        EXPECT_EQ(Core::ArtnetManager::GetInstance(), &manager);
        EXPECT_TRUE(manager.IsEnabled());
        const uint8_t* data = manager.GetDMXData();
        ASSERT_NE(data, nullptr);
        for (uint32_t i = 0; i < Core::ArtnetManager::kDMXBufferSize; ++i)
            ASSERT_EQ(data[i], 0) << i;
    }
    EXPECT_EQ(Core::ArtnetManager::GetInstance(), nullptr);
}

TEST(EnvelopeTest, DMXChannelOverridesTheTrack)
{
    Keyframe* track = MakeTrack(1, {0.25f});
    auto evaluate = [track](int32_t channel, float minimum, float maximum) {
        Envelope envelope;
        envelope.SetKeyframe(track, 0.0f, 0);
        envelope.m_dmxChannel = channel;
        envelope.m_dmxMinimum = minimum;
        envelope.m_dmxMaximum = maximum;
        return envelope.Evaluate(0.0f);
    };
    const int32_t wide = static_cast<int32_t>(Envelope::kDMX16Bit);

    // Without a manager the channel is ignored.
    EXPECT_EQ(evaluate(10, 0.0f, 1.0f), 0.25f);
    {
        Core::ArtnetManager manager;
        uint8_t* data = manager.GetDMXData();
        EXPECT_EQ(evaluate(10, 0.0f, 1.0f), 0.0f); // nothing received: the minimum
        data[10] = 255;
        EXPECT_EQ(evaluate(10, 0.0f, 1.0f), 1.0f);
        EXPECT_EQ(evaluate(10, 2.0f, 1.0f), 1.0f); // inverted range
        data[10] = 0;
        EXPECT_EQ(evaluate(10, 2.0f, 1.0f), 2.0f);

        data[10] = 0x80;
        data[11] = 0x00;
        EXPECT_FLOAT_EQ(evaluate(wide | 10, 0.0f, 1.0f), 32768.0f / 65535.0f);
        data[11] = 0xFF;
        EXPECT_FLOAT_EQ(evaluate(wide | 10, 0.0f, 1.0f), 33023.0f / 65535.0f);

        // Indices at or past the end of the buffer are skipped.
        data[32767] = 255;
        EXPECT_EQ(evaluate(32767, 0.0f, 1.0f), 1.0f);
        EXPECT_EQ(evaluate(32768, 0.0f, 1.0f), 0.25f);
        EXPECT_EQ(evaluate(0x7FFFFFFF, 0.0f, 1.0f), 0.25f);
        EXPECT_EQ(evaluate(wide | 32767, 0.0f, 1.0f), 0.25f);
        EXPECT_FLOAT_EQ(evaluate(wide | 32766, 0.0f, 1.0f), 255.0f / 65535.0f);

        manager.SetEnabled(false);
        EXPECT_EQ(evaluate(10, 0.0f, 1.0f), 0.25f);
    }
    track->Release();
}

TEST(EnvelopeTest, ShareKeyframeReadsChannelZeroOfTheSourceTrack)
{
    Keyframe* track = MakeTrack(3, {1.0f, 2.0f, 3.0f});
    Envelope source(5.0f);
    source.SetOwnedKeyframe(track, 2);
    track->Release(); // the envelope holds it now
    EXPECT_EQ(source.Evaluate(0.0f), 3.0f);
    EXPECT_NE(source.m_flags & Envelope::kFlagOwnsKeyframe, 0u);

    Envelope destination;
    Envelope::ShareKeyframe(&source, &destination);
    EXPECT_EQ(destination.GetKeyframe(), track);
    EXPECT_EQ(destination.GetChannel(), 0);
    EXPECT_EQ(destination.GetDefaultValue(), 5.0f);
    EXPECT_EQ(destination.m_flags & Envelope::kFlagOwnsKeyframe, 0u);
    EXPECT_EQ(destination.Evaluate(0.0f), 1.0f);
}

TEST(EnvelopeTest, BorrowerKeepsReadingAfterTheLenderReplacesAndDies)
{
    auto lender = std::make_unique<Envelope>();
    lender->CreateKeyframe();
    AddKeys(lender->GetKeyframe(), {{0.0f, 0.0f}, {1.0f, 10.0f}});
    Envelope borrower;
    Envelope::ShareKeyframe(lender.get(), &borrower);

    // The lender replaces its own track, then goes away.
    Keyframe* replacement = MakeTrack(1, {42.0f});
    lender->SetOwnedKeyframe(replacement, 0);
    replacement->Release();
    EXPECT_EQ(lender->Evaluate(0.5f), 42.0f);
    lender.reset();

    EXPECT_FLOAT_EQ(borrower.Evaluate(0.5f), 5.0f);
    EXPECT_EQ(borrower.GetKeyframe()->GetRefCount(), 1u);
}

TEST(EnvelopeTest, HandingBackItsOwnTrackKeepsIt)
{
    Envelope envelope;
    envelope.CreateKeyframe();
    Keyframe* track = envelope.GetKeyframe();
    AddKeys(track, {{0.0f, 3.0f}});
    envelope.SetOwnedKeyframe(track, 0);
    envelope.SetKeyframe(envelope.GetKeyframe(), 0.0f, 0);
    EXPECT_EQ(envelope.GetKeyframe(), track);
    EXPECT_EQ(track->GetRefCount(), 1u);
    EXPECT_EQ(envelope.Evaluate(0.0f), 3.0f);
}

TEST(EnvelopeTest, DestroyingABorrowerLeavesTheTrack)
{
    Keyframe* track = MakeTrack(1, {6.0f});
    {
        Envelope borrower;
        borrower.SetKeyframe(track, 0.0f, 0);
        EXPECT_EQ(track->GetRefCount(), 2u);
    }
    EXPECT_EQ(track->GetRefCount(), 1u);
    EXPECT_EQ(track->Evaluate(0.0f)[0], 6.0f);
    track->Release();
}

TEST(EnvelopeTest, EvaluateSampledBlendsNeighbouringSamples)
{
    Envelope envelope(-1.0f);
    EXPECT_EQ(envelope.EvaluateSampled(0.1f), -1.0f);
    envelope.CreateKeyframe();
    AddKeys(envelope.GetKeyframe(), {{0.0f, 0.0f}});
    EXPECT_EQ(envelope.EvaluateSampled(0.1f), -1.0f); // fewer than 2 keys
    AddKeys(envelope.GetKeyframe(), {{0.1f, 10.0f}, {0.2f, 20.0f}, {0.3f, 40.0f}});
    EXPECT_NEAR(envelope.EvaluateSampled(0.25f), 30.0f, 1e-4f);
    EXPECT_NEAR(envelope.EvaluateSampled(0.05f), 5.0f, 1e-4f);
    EXPECT_EQ(envelope.EvaluateSampled(-1.0f), 0.0f);
    EXPECT_EQ(envelope.EvaluateSampled(0.3f), 40.0f);
    EXPECT_EQ(envelope.EvaluateSampled(5.0f), 40.0f);
}

TEST(EnvelopeTest, ConnectAndDisconnectGoToTheInput)
{
    Envelope envelope;
    Core::BaseNode a, b;
    envelope.Connect(&a);
    envelope.Connect(&b);
    envelope.Disconnect(&a);
    ASSERT_EQ(envelope.GetInput().GetConnectionCount(), 1u);
    EXPECT_EQ(envelope.GetInput().GetNode(0), &b);
    envelope.DisconnectAll();
    EXPECT_EQ(envelope.GetInput().GetConnectionCount(), 0u);
}
