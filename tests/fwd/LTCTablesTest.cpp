// The built-in area-light tables: their DDS images, the telling texels, a few texels fitted
// again against the committed tables, and the textures made from them.
#include "FwdGpuTest.h"
#include "LTCFit.h"

#include "d3d11/Texture.h"
#include "fwd/LTCTables.h"
#include "platform/gpu/Resource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace LTCTablesTests {

using namespace Orvane;

constexpr uint32_t kHeaderBytes = 148; // "DDS ", the header and its DX10 extension

uint32_t Word(const uint8_t* image, uint32_t offset)
{
    uint32_t v;
    std::memcpy(&v, image + offset, 4);
    return v;
}

// Channel c of texel (x, y) of a table image with `channels` floats per texel.
float Texel(const uint8_t* image, uint32_t channels, uint32_t x, uint32_t y, uint32_t c)
{
    float v;
    std::memcpy(&v, image + kHeaderBytes + ((y * 64 + x) * channels + c) * 4, 4);
    return v;
}

// Within 5% of the reference value (zero references within 1e-3).
void ExpectNear5(float actual, float expected, const char* what)
{
    EXPECT_NEAR(actual, expected, std::max(0.05f * std::fabs(expected), 1e-3f)) << what;
}

struct Images {
    Images()
    {
        Fwd::GetLTCTransformTableImage(&transform, &transformSize);
        Fwd::GetLTCMagnitudeTableImage(&magnitude, &magnitudeSize);
    }
    const uint8_t* transform = nullptr;
    const uint8_t* magnitude = nullptr;
    uint32_t transformSize = 0;
    uint32_t magnitudeSize = 0;
};

TEST(LTCTablesTest, ImagesAreDX10DDSOf64By64Floats)
{
    const Images images;
    EXPECT_EQ(images.transformSize, 65684u);
    EXPECT_EQ(images.magnitudeSize, 32916u);
    const struct {
        const uint8_t* image;
        uint32_t format;
        uint32_t pitch;
    } tables[] = {{images.transform, 2, 64 * 16}, {images.magnitude, 16, 64 * 8}};
    for (const auto& t : tables) {
        EXPECT_EQ(Word(t.image, 0), 0x20534444u);  // "DDS "
        EXPECT_EQ(Word(t.image, 4), 124u);
        EXPECT_EQ(Word(t.image, 12), 64u);         // height
        EXPECT_EQ(Word(t.image, 16), 64u);         // width
        EXPECT_EQ(Word(t.image, 20), t.pitch);
        EXPECT_EQ(Word(t.image, 28), 1u);          // mip levels
        EXPECT_EQ(Word(t.image, 84), 0x30315844u); // "DX10"
        EXPECT_EQ(Word(t.image, 128), t.format);
        EXPECT_EQ(Word(t.image, 132), 3u);         // 2D
        EXPECT_EQ(Word(t.image, 140), 1u);         // one slice
    }
}

TEST(LTCTablesTest, TellingTexelsMatchTheReferenceFit)
{
    const Images images;
    // The well-conditioned texels; (0, 0) and (0, 63) of the smoothest lobes are not compared.
    const struct {
        uint32_t x, y;
        float transform[4];
        float magnitude;
    } texels[] = {
        {63, 0, {1.127918f, 0.0f, 1.0f, 0.0f}, 0.306905f},
        {32, 32, {0.502204f, -0.387133f, 1.745634f, 0.951594f}, 0.876571f},
        {63, 63, {1.670777f, -0.056398f, 0.999208f, 0.032691f}, 0.942877f},
    };
    for (const auto& t : texels) {
        SCOPED_TRACE(testing::Message() << "texel (" << t.x << ", " << t.y << ")");
        for (uint32_t c = 0; c < 4; ++c)
            ExpectNear5(Texel(images.transform, 4, t.x, t.y, c), t.transform[c], "transform");
        ExpectNear5(Texel(images.magnitude, 2, t.x, t.y, 0), t.magnitude, "magnitude");
        EXPECT_EQ(Texel(images.magnitude, 2, t.x, t.y, 1), 0.0f);
    }
}

TEST(LTCTablesTest, RefittedTexelsMatchTheCommittedTables)
{
    const Images images;
    const uint32_t texels[][2] = {{63, 0}, {32, 32}, {63, 63}, {20, 45}};
    for (const auto& t : texels) {
        SCOPED_TRACE(testing::Message() << "texel (" << t[0] << ", " << t[1] << ")");
        const LTCFit::Cell cell = LTCFit::FitCell(t[0], t[1]);
        for (uint32_t c = 0; c < 4; ++c) {
            const float committed = Texel(images.transform, 4, t[0], t[1], c);
            EXPECT_NEAR(cell.m_transform[c], committed, 0.01f * std::fabs(committed) + 1e-3f) << c;
        }
        EXPECT_NEAR(cell.m_magnitude, Texel(images.magnitude, 2, t[0], t[1], 0), 1e-5f);
    }
}

using LTCTablesGpuTest = Test::FwdGpuTest;

TEST_F(LTCTablesGpuTest, TexturesHoldTheTables)
{
    const Images images;
    D3D11::Texture* transform = Fwd::CreateLTCTransformTable();
    D3D11::Texture* magnitude = Fwd::CreateLTCMagnitudeTable();
    ASSERT_TRUE(transform && magnitude);
    const std::vector<float> t = ReadFloats(transform->GetTexture2D());
    const std::vector<float> m = ReadFloats(magnitude->GetTexture2D());
    ASSERT_EQ(t.size(), 64u * 64u * 4u);
    ASSERT_EQ(m.size(), 64u * 64u * 2u);
    EXPECT_EQ(std::memcmp(t.data(), images.transform + kHeaderBytes, t.size() * 4), 0);
    EXPECT_EQ(std::memcmp(m.data(), images.magnitude + kHeaderBytes, m.size() * 4), 0);
    transform->Release();
    magnitude->Release();
}

} // namespace LTCTablesTests
