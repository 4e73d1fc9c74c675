// The engine colour ramp: its gradient and key textures read back against a plain
// reference of the ramp's rules, and the current colour picked by time or by index.
#include "FwdGpuTest.h"

#include "d3d11/Texture.h"
#include "fwd/ColourRampNode.h"
#include "fwd/RenderContext.h"
#include "platform/gpu/Format.h"
#include "platform/gpu/Resource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace ColourRampTexturesTests {

namespace Fwd = Orvane::Fwd;
namespace Gpu = Orvane::Gpu;
using Key = std::array<float, 4>;

void SetKeys(Fwd::ColourRampNode& ramp, const std::vector<Key>& keys)
{
    ramp.m_numKeys = static_cast<int32_t>(keys.size());
    for (size_t i = 0; i < keys.size(); ++i)
        for (int c = 0; c < 4; ++c)
            ramp.GetKeyEnvelope(static_cast<int32_t>(i), c).m_value = keys[i][c];
}

// The ramp's rules written out plainly, in double precision: texel i at t = i / 511.
std::vector<float> ReferenceGradient(std::vector<Key> keys, bool stepped, bool inverted)
{
    if (inverted)
        std::reverse(keys.begin(), keys.end());
    const int n = static_cast<int>(keys.size());
    std::vector<float> out;
    for (int i = 0; i < 512; ++i) {
        const double t = i / 511.0;
        Key colour{};
        if (stepped) {
            colour = keys[std::min(static_cast<int>(t * n), n - 1)];
        } else {
            const double position = t * (n - 1);
            const int k = std::clamp(static_cast<int>(std::floor(position)), 0, n - 1);
            const int k1 = std::min(k + 1, n - 1);
            const double f = position - std::floor(position);
            const double s = 6 * std::pow(f, 5) - 15 * std::pow(f, 4) + 10 * std::pow(f, 3);
            for (int c = 0; c < 4; ++c)
                colour[c] = static_cast<float>(keys[k][c] + (keys[k1][c] - keys[k][c]) * s);
        }
        for (float value : colour)
            out.push_back(std::clamp(value, 0.0f, 1.0f));
    }
    return out;
}

class ColourRampTexturesTest : public Orvane::Test::FwdGpuTest {};

TEST_F(ColourRampTexturesTest, GradientAndKeyTexturesMatchTheReference)
{
    const std::vector<Key> four = {{{1.0f, 0.0f, 0.0f, 1.0f}},
                                   {{0.0f, 1.0f, 0.0f, 0.5f}},
                                   {{0.2f, 0.4f, 1.0f, 0.0f}},
                                   {{1.5f, -0.5f, 0.75f, 1.0f}}}; // out of range: clamped
    const std::vector<Key> one = {{{0.3f, 0.6f, 0.9f, 0.25f}}};
    const std::vector<Key> three = {{{0.0f, 0.0f, 0.0f, 0.0f}}, {{1.0f, 1.0f, 1.0f, 1.0f}}, {{0.5f, 0.1f, 0.9f, 0.3f}}};
    struct Case {
        const char* name;
        std::vector<Key> keys;
        int32_t mode;
        int32_t invert;
    } cases[] = {
        {"smooth", four, 0, 0},        {"stepped", four, 1, 0}, {"inverted smooth", four, 0, 1},
        {"inverted stepped", three, 1, 1}, {"one key", one, 0, 0},  {"three keys", three, 0, 0},
    };
    Fwd::ColourRampNode ramp;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetKeys(ramp, c.keys);
        ramp.m_gradientTextureMode = c.mode;
        ramp.m_invert = c.invert;
        ramp.UpdateRampTextures();
        ASSERT_NE(ramp.GetRampTexture(), nullptr);
        ASSERT_NE(ramp.GetKeyTexture(), nullptr);
        EXPECT_EQ(ramp.GetRampTexture()->GetDesc().Width, 512u);
        EXPECT_EQ(ramp.GetRampTexture()->GetDesc().Height, 1u);
        EXPECT_EQ(ramp.GetRampTexture()->GetDesc().Format, static_cast<uint32_t>(Gpu::FORMAT_R8G8B8A8_UNORM));

        const std::vector<uint8_t> texels = ReadBack(ramp.GetRampTexture()->GetTexture2D());
        ASSERT_EQ(texels.size(), 512u * 4u);
        const std::vector<float> expected = ReferenceGradient(c.keys, c.mode == 1, c.invert != 0);
        int worst = -1;
        float worstError = 0.0f;
        for (size_t i = 0; i < texels.size(); ++i) {
            const float error = std::fabs(texels[i] / 255.0f - expected[i]);
            if (error > worstError) {
                worstError = error;
                worst = static_cast<int>(i);
            }
        }
        EXPECT_LE(worstError, 1.0f / 255.0f + 1e-6f) << "texel " << worst / 4 << " channel " << worst % 4;

        // The key texture: count x 1 floats, in the order the gradient uses.
        const auto count = static_cast<uint32_t>(c.keys.size());
        EXPECT_EQ(ramp.GetKeyTexture()->GetDesc().Width, count);
        EXPECT_EQ(ramp.GetKeyTexture()->GetDesc().Format, static_cast<uint32_t>(Gpu::FORMAT_R32G32B32A32_FLOAT));
        const std::vector<float> keys = ReadFloats(ramp.GetKeyTexture()->GetTexture2D());
        ASSERT_EQ(keys.size(), count * 4u);
        for (uint32_t k = 0; k < count; ++k) {
            const Key& source = c.keys[c.invert ? count - 1 - k : k];
            for (int ch = 0; ch < 4; ++ch)
                EXPECT_EQ(keys[k * 4 + ch], source[ch]) << "key " << k;
        }
    }
}

TEST_F(ColourRampTexturesTest, AChangedKeyReachesTheTextureAndTheTextureIsKeptAcrossUpdates)
{
    Fwd::ColourRampNode ramp;
    SetKeys(ramp, {{{0.0f, 0.0f, 0.0f, 1.0f}}, {{0.0f, 0.0f, 0.0f, 1.0f}}});
    ramp.UpdateRampTextures();
    Orvane::D3D11::Texture* texture = ramp.GetRampTexture();
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(ReadBack(texture->GetTexture2D())[4 * 511], 0u);

    // An unchanged ramp keeps its texture and contents; a changed key is written.
    ramp.UpdateRampTextures();
    EXPECT_EQ(ramp.GetRampTexture(), texture);
    ramp.GetKeyEnvelope(1, 0).m_value = 1.0f;
    ramp.UpdateRampTextures();
    EXPECT_EQ(ramp.GetRampTexture(), texture);
    EXPECT_EQ(ReadBack(texture->GetTexture2D())[4 * 511], 255u);
}

// ---------------------------------------------------------------------------------------
// The current colour
// ---------------------------------------------------------------------------------------

TEST(ColourRampCurrentColour, SelectionModesPickByTimeOrIndex)
{
    Fwd::ColourRampNode ramp;
    SetKeys(ramp, {{{0.0f, 0.0f, 0.0f, 0.0f}}, {{0.1f, 0.1f, 0.1f, 0.1f}}, {{0.2f, 0.2f, 0.2f, 0.2f}},
                   {{0.3f, 0.3f, 0.3f, 0.3f}}});
    struct Case {
        const char* name;
        int32_t mode;
        double time;
        float index;
        float red;
    } cases[] = {
        {"cycle: one key a second", 0, 5.3, 0.0f, 0.1f},
        {"cycle before zero wraps", 0, -0.5, 0.0f, 0.3f},
        {"blend between neighbours", 1, 1.25, 0.0f, 0.125f},
        {"blend mode 2 as 1", 2, 2.5, 0.0f, 0.25f},
        {"blend wraps last to first", 1, 3.5, 0.0f, 0.15f},
        {"single: 2.7 rounds to key 3", 3, 0.0, 2.7f, 0.3f},
        {"single: -2 stays at key 0", 3, 0.0, -2.0f, 0.0f},
        {"single: 5 wraps to key 1", 3, 0.0, 5.0f, 0.1f},
        {"single: 1.49 is key 1", 3, 0.0, 1.49f, 0.1f},
        {"unknown mode: first key", 7, 2.0, 2.0f, 0.0f},
    };
    for (const Case& c : cases) {
        ramp.m_selectionMode = c.mode;
        ramp.GetSingleColourIndexEnvelope().m_value = c.index;
        float colour[4];
        ramp.GetColourAtTime(colour, c.time);
        EXPECT_NEAR(colour[0], c.red, 1e-5f) << c.name;
        EXPECT_NEAR(colour[3], c.red, 1e-5f) << c.name;
    }
}

TEST(ColourRampCurrentColour, KeyCountIsClampedAndInversionReversesTheKeys)
{
    Fwd::ColourRampNode ramp;
    EXPECT_EQ(ramp.m_numKeys, 2);
    float colour[4];
    ramp.GetColourAtTime(colour, 0.0);
    EXPECT_EQ(colour[0], 1.0f) << "keys start white";

    SetKeys(ramp, {{{0.0f, 0.0f, 0.0f, 1.0f}}, {{0.5f, 0.5f, 0.5f, 1.0f}}, {{1.0f, 1.0f, 1.0f, 1.0f}}});
    ramp.m_invert = 1;
    ramp.m_selectionMode = 3;
    ramp.GetSingleColourIndexEnvelope().m_value = 0.0f;
    ramp.GetColourAtTime(colour, 0.0);
    EXPECT_EQ(colour[0], 1.0f) << "key 0 of the inverted ramp is the last key";

    ramp.m_numKeys = 40;
    EXPECT_EQ(ramp.GetKeyCount(), 16);
    ramp.m_numKeys = 0;
    EXPECT_EQ(ramp.GetKeyCount(), 1);
    ramp.m_numKeys = -3;
    EXPECT_EQ(ramp.GetKeyCount(), 1);
}

TEST(ColourRampEnvelopes, TheRampNamesItsSixtyFiveEnvelopes)
{
    Fwd::ColourRampNode ramp;
    EXPECT_EQ(ramp.FindEnvelope("Colour 0 Red"), &ramp.GetKeyEnvelope(0, 0));
    EXPECT_EQ(ramp.FindEnvelope("Colour 15 Alpha"), &ramp.GetKeyEnvelope(15, 3));
    EXPECT_EQ(ramp.FindEnvelope("Colour 7 Green"), &ramp.GetKeyEnvelope(7, 1));
    EXPECT_EQ(ramp.FindEnvelope("Single Colour Index"), &ramp.GetSingleColourIndexEnvelope());
    Fwd::ColourTextureRampNode textureRamp;
    ASSERT_NE(textureRamp.FindEnvelope("Colour Selection Position"), nullptr);
    EXPECT_EQ(textureRamp.FindEnvelope("Colour Selection Position")->GetDefaultValue(), 0.0f);
}

} // namespace ColourRampTexturesTests
