// The image resource's thumbnail: pixels top row first, the bottom-up bitmap made from
// them, and the copy from rows of a locked texture with its own pitch.
#include "FXBase/Resource/DummyResourceImporter.h"
#include "FXBase/Resource/Image.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace Orvane::FXBase {
namespace {

constexpr uint32_t kRed = 0xFF0000FFu;  // R8G8B8A8 in memory order, read as one word
constexpr uint32_t kBlue = 0xFFFF0000u;

TEST(ImageThumbnail, AllocateClearsAndRebuildsReplace)
{
    ImageThumbnail thumbnail;
    thumbnail.Init();
    thumbnail.MakeBitmap(); // without pixels nothing is made
    EXPECT_EQ(thumbnail.GetBitmap(), nullptr);

    thumbnail.Allocate(64, 64);
    EXPECT_EQ(thumbnail.GetWidth(), 64u);
    EXPECT_EQ(thumbnail.GetHeight(), 64u);
    for (uint32_t i = 0; i < 64 * 64; ++i)
        ASSERT_EQ(thumbnail.GetPixels()[i], 0u);

    thumbnail.MakeBitmap();
    const ThumbnailBitmap* first = thumbnail.GetBitmap();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->m_header.m_size, 40u);
    EXPECT_EQ(first->m_header.m_width, 64);
    EXPECT_EQ(first->m_header.m_height, 64); // positive: rows run bottom-up
    EXPECT_EQ(first->m_header.m_planes, 1);
    EXPECT_EQ(first->m_header.m_bitCount, 32);
    EXPECT_EQ(first->m_header.m_compression, 0u);
    // A rebuild replaces the bitmap; the old one is released (the sanitizer build checks).
    thumbnail.MakeBitmap();
    EXPECT_NE(thumbnail.GetBitmap(), nullptr);
    thumbnail.FreePixels();
    EXPECT_EQ(thumbnail.GetPixels(), nullptr);
    EXPECT_NE(thumbnail.GetBitmap(), nullptr);
}

TEST(ImageThumbnail, BitmapStandsUpright)
{
    Image* image = new Image();
    ImageThumbnail& thumbnail = image->GetThumbnail();
    thumbnail.Allocate(4, 3);
    for (uint32_t x = 0; x < 4; ++x) {
        thumbnail.GetPixels()[x] = kRed;             // top row
        thumbnail.GetPixels()[2 * 4 + x] = kBlue;    // bottom row
    }
    thumbnail.MakeBitmap();
    const ThumbnailBitmap* bitmap = thumbnail.GetBitmap();
    ASSERT_NE(bitmap, nullptr);
    // The first row of the bits is the bottom of the picture.
    EXPECT_EQ(bitmap->m_bits[0], kBlue);
    EXPECT_EQ(bitmap->m_bits[2 * 4 + 3], kRed);
    EXPECT_EQ(bitmap->GetDisplayPixel(0, 0), kRed);
    EXPECT_EQ(bitmap->GetDisplayPixel(3, 2), kBlue);
    EXPECT_EQ(bitmap->GetDisplayPixel(1, 1), 0u);
    image->Release();
}

TEST(ImageThumbnail, CopiesRowsWithTheirPitch)
{
    // A locked 64 x 64 texture whose rows are 320 bytes apart: each row's pixels carry
    // the row number, the padding a marker that must not arrive.
    constexpr uint32_t kPitch = 320;
    std::vector<uint8_t> texture(64 * kPitch, 0xEE);
    for (uint32_t y = 0; y < 64; ++y) {
        for (uint32_t x = 0; x < 64; ++x) {
            const uint32_t value = y * 1000 + x;
            std::memcpy(&texture[y * kPitch + x * 4], &value, 4);
        }
    }
    ImageThumbnail thumbnail;
    EXPECT_FALSE(thumbnail.CopyFromRows(texture.data(), kPitch)); // no pixels yet
    thumbnail.Allocate(64, 64);
    EXPECT_FALSE(thumbnail.CopyFromRows(texture.data(), 200)); // shorter than a row
    ASSERT_TRUE(thumbnail.CopyFromRows(texture.data(), kPitch));
    for (uint32_t y = 0; y < 64; ++y)
        for (uint32_t x = 0; x < 64; ++x)
            ASSERT_EQ(thumbnail.GetPixels()[y * 64 + x], y * 1000 + x) << x << "," << y;
}

TEST(DummyResourceImporter, CarriesClassInformation)
{
    auto* importer = new DummyResourceImporter();
    EXPECT_EQ(importer->GetClassId(), DummyResourceImporter::kClassId);
    // The class information it carries is the importer's it stands for; its own class id
    // stays.
    importer->SetClassInfo({"1234", "Image", "Images", "An image"});
    EXPECT_EQ(importer->GetClassId(), DummyResourceImporter::kClassId);
    EXPECT_EQ(importer->GetClassInfo().m_classId, "1234");
    importer->Release();
}

} // namespace
} // namespace Orvane::FXBase
