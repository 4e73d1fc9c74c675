// Handing decoded images to textures and caller buffers: whole and row-wise copies, size
// mismatches, failed decodes, and buffers whose pitch or capacity cannot take the image.
#include "D3D11Fixture.h"

#include "d3d11/DecodedImage.h"
#include "d3d11/Texture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace Orvane::Test {

namespace {

constexpr uint8_t kUntouched = 0xAB;

// A decoder-owned RGBA image whose byte i holds (i * 7 + 1) & 0xFF.
D3D11::DecodedImage MakeImage(int32_t width, int32_t height)
{
    D3D11::DecodedImage image;
    image.width = width;
    image.height = height;
    const size_t bytes = static_cast<size_t>(width) * height * 4;
    image.pixels = static_cast<uint8_t*>(std::malloc(bytes));
    for (size_t i = 0; i < bytes; ++i)
        image.pixels[i] = static_cast<uint8_t>(i * 7 + 1);
    return image;
}

uint8_t ImageByte(size_t index)
{
    return static_cast<uint8_t>(index * 7 + 1);
}

using DecodedImageTest = D3D11Test;

} // namespace

TEST_F(DecodedImageTest, CopiesWholeOrRowByRow)
{
    for (const uint32_t pitch : {256u, 512u}) {
        SCOPED_TRACE(pitch);
        std::vector<uint8_t> buffer(static_cast<size_t>(pitch) * 32, kUntouched);
        D3D11::DecodedImage image = MakeImage(64, 32);
        int32_t size[2] = {0, 0};
        EXPECT_TRUE(D3D11::DeliverDecodedImage(size, nullptr, buffer.data(), buffer.size(), pitch, 64, 32, image));
        EXPECT_EQ(size[0], 32);
        EXPECT_EQ(size[1], 64);
        EXPECT_EQ(image.pixels, nullptr);
        bool rowsMatch = true;
        bool gapsKept = true;
        for (size_t y = 0; y < 32; ++y) {
            for (size_t x = 0; x < pitch; ++x) {
                const uint8_t value = buffer[y * pitch + x];
                if (x < 256)
                    rowsMatch = rowsMatch && value == ImageByte(y * 256 + x);
                else
                    gapsKept = gapsKept && value == kUntouched;
            }
        }
        EXPECT_TRUE(rowsMatch);
        EXPECT_TRUE(gapsKept);
    }

    // Expected size 0 x 0 takes any image.
    std::vector<uint8_t> any(3 * 5 * 4, kUntouched);
    D3D11::DecodedImage small = MakeImage(3, 5);
    int32_t size[2] = {0, 0};
    EXPECT_TRUE(D3D11::DeliverDecodedImage(size, nullptr, any.data(), any.size(), 12, 0, 0, small));
    for (size_t i = 0; i < any.size(); ++i)
        ASSERT_EQ(any[i], ImageByte(i)) << i;
}

TEST_F(DecodedImageTest, SizeMismatchClearsTheExpectedRows)
{
    // 64 x 64 expected, 64 x 32 decoded: 64 rows of 256 bytes zeroed, pitch 300.
    std::vector<uint8_t> buffer(300 * 64 + 16, kUntouched);
    D3D11::DecodedImage image = MakeImage(64, 32);
    int32_t size[2] = {0, 0};
    EXPECT_TRUE(D3D11::DeliverDecodedImage(size, nullptr, buffer.data(), buffer.size(), 300, 64, 64, image));
    EXPECT_EQ(size[0], 32);
    EXPECT_EQ(size[1], 64);
    for (size_t i = 0; i < buffer.size(); ++i) {
        const bool inRow = i < 300 * 64 && i % 300 < 256;
        ASSERT_EQ(buffer[i], inRow ? 0 : kUntouched) << i;
    }
}

TEST_F(DecodedImageTest, FailedDecodeOnlyReportsTheSize)
{
    std::vector<uint8_t> buffer(64, kUntouched);
    auto* texture = new D3D11::Texture();
    D3D11::DecodedImage image;
    image.width = 4;
    image.height = 4;
    int32_t size[2] = {0, 0};
    EXPECT_TRUE(D3D11::DeliverDecodedImage(size, texture, buffer.data(), buffer.size(), 16, 4, 4, image));
    EXPECT_EQ(size[0], 4);
    EXPECT_EQ(size[1], 4);
    EXPECT_EQ(buffer, std::vector<uint8_t>(64, kUntouched));
    EXPECT_EQ(texture->GetTexture2D(), nullptr);
    texture->Release();
}

TEST_F(DecodedImageTest, TextureReceivesTheImage)
{
    auto* texture = new D3D11::Texture();
    D3D11::DecodedImage image = MakeImage(5, 3);
    std::vector<uint8_t> expected(image.pixels, image.pixels + 5 * 3 * 4);
    int32_t size[2] = {0, 0};
    EXPECT_TRUE(D3D11::DeliverDecodedImage(size, texture, nullptr, 0, 0, 0, 0, image));
    ASSERT_NE(texture->GetTexture2D(), nullptr);
    EXPECT_EQ(texture->GetDesc().Format, uint32_t(Gpu::FORMAT_R8G8B8A8_UNORM));
    EXPECT_EQ(texture->GetDesc().MipLevels, 1u);
    EXPECT_EQ(ReadSubresource(texture->GetTexture2D(), 0), expected);
    texture->Release();
}

// A pitch below a row's bytes would overlap rows, and rows past the capacity would write
// outside the buffer: the buffer is cleared as far as it reaches instead.
TEST_F(DecodedImageTest, UnfitBuffersAreClearedWithinTheirCapacity)
{
    struct Case {
        const char* name;
        uint32_t pitch;
        size_t capacity;
    };
    const Case cases[] = {
        {"pitch below a row", 200, 200 * 31 + 256},
        {"capacity one byte short", 256, 256 * 32 - 1},
        {"capacity of half the rows", 512, 512 * 16},
        {"expected size 0 into a small buffer", 256, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Exactly the capacity is allocated, so a write past it is caught.
        std::vector<uint8_t> buffer(c.capacity, kUntouched);
        D3D11::DecodedImage image = MakeImage(64, 32);
        int32_t size[2] = {0, 0};
        EXPECT_TRUE(D3D11::DeliverDecodedImage(size, nullptr, buffer.data(), buffer.size(), c.pitch, 0, 0, image));
        for (size_t i = 0; i < buffer.size(); ++i) {
            const bool inRow = c.pitch < 256 || i % c.pitch < 256;
            ASSERT_EQ(buffer[i], inRow ? 0 : kUntouched) << i;
        }
    }

    // A mismatch clears no more than the capacity either.
    std::vector<uint8_t> buffer(1000, kUntouched);
    D3D11::DecodedImage image = MakeImage(64, 32);
    int32_t size[2] = {0, 0};
    EXPECT_TRUE(D3D11::DeliverDecodedImage(size, nullptr, buffer.data(), buffer.size(), 256, 64, 64, image));
    EXPECT_EQ(buffer, std::vector<uint8_t>(1000, 0));
}

} // namespace Orvane::Test
