#include "platform/gpu/Format.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

namespace Orvane::Test {

using namespace Gpu;

TEST(FormatTable, HoldsEveryCodeGLCanHoldAndNothingElse)
{
    for (uint32_t code = 0; code < 130; ++code) {
        SCOPED_TRACE(code);
        const bool unheld = code == 0 || code == 66 || code == 68 || code == 69 || code == 89 ||
                            (code > 99 && code != 115);
        const FormatInfo* info = GetFormatInfo(code);
        EXPECT_EQ(info == nullptr, unheld);
        if (info) {
            EXPECT_EQ(info->code, code);
            EXPECT_NE(info->color.internalFormat, 0u);
            EXPECT_NE(info->blockBytes, 0u);
        }
    }
    EXPECT_STREQ(GetFormatName(87), "B8G8R8A8_UNORM");
    EXPECT_STREQ(GetFormatName(66), "R1_UNORM");
    EXPECT_STREQ(GetFormatName(106), "420_OPAQUE");
    EXPECT_STREQ(GetFormatName(114), "A8P8");
    EXPECT_STREQ(GetFormatName(500), "unknown format");
    // Every code up to the last one has its name, held by GL or not.
    for (uint32_t code = 1; code <= 115; ++code)
        EXPECT_STRNE(GetFormatName(code), "unknown format") << code;
}

TEST(FormatTable, StorageAndTransfersKeepThePlatformByteLayout)
{
    constexpr uint32_t DS = 0x40;
    struct Case {
        uint32_t code;
        uint32_t bind;
        GLenum internalFormat;
        GLenum format;
        GLenum type;
    };
    const Case cases[] = {
        {87, 0, GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE},
        {88, 0, GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE},
        {90, 0, GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE},
        {91, 0, GL_SRGB8_ALPHA8, GL_BGRA, GL_UNSIGNED_BYTE},
        {28, 0, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE},
        {65, 0, GL_R8, GL_RED, GL_UNSIGNED_BYTE},
        {45, DS, GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8},
        {44, 0, GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8},
        {40, DS, GL_DEPTH_COMPONENT32F, GL_DEPTH_COMPONENT, GL_FLOAT},
        {39, DS, GL_DEPTH_COMPONENT32F, GL_DEPTH_COMPONENT, GL_FLOAT},
        {39, 0x8, GL_R32UI, GL_RED_INTEGER, GL_UNSIGNED_INT},
        {53, DS, GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT},
        {20, DS, GL_DEPTH32F_STENCIL8, GL_DEPTH_STENCIL, GL_FLOAT_32_UNSIGNED_INT_24_8_REV},
        {10, 0, GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT},
        {24, 0, GL_RGB10_A2, GL_RGBA, GL_UNSIGNED_INT_2_10_10_10_REV},
        {85, 0, GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5},
        {86, 0, GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV},
        {115, 0, GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV},
        {71, 0, GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, 0, 0},
        {74, 0, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 0, 0},
        {77, 0, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 0, 0},
        {80, 0, GL_COMPRESSED_RED_RGTC1, 0, 0},
        {84, 0, GL_COMPRESSED_SIGNED_RG_RGTC2, 0, 0},
        {95, 0, GL_COMPRESSED_RGB_BPTC_UNSIGNED_FLOAT, 0, 0},
        {99, 0, GL_COMPRESSED_SRGB_ALPHA_BPTC_UNORM, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const FormatInfo* info = GetFormatInfo(c.code);
        ASSERT_NE(info, nullptr);
        const GLStorage& storage = info->StorageFor(c.bind);
        EXPECT_EQ(storage.internalFormat, c.internalFormat);
        EXPECT_EQ(storage.format, c.format);
        EXPECT_EQ(storage.type, c.type);
    }
    EXPECT_EQ(GetFormatInfo(45)->color.conversion, TransferConversion::RotateD24S8);
    EXPECT_EQ(GetFormatInfo(87)->swizzle[3], static_cast<uint32_t>(GL_ALPHA));
    EXPECT_EQ(GetFormatInfo(88)->swizzle[3], static_cast<uint32_t>(GL_ONE));
    EXPECT_EQ(GetFormatInfo(65)->swizzle[0], static_cast<uint32_t>(GL_ZERO));
    EXPECT_EQ(GetFormatInfo(65)->swizzle[3], static_cast<uint32_t>(GL_RED));
}

TEST(FormatTable, BlocksPitchesAndDecodedFormats)
{
    const FormatInfo& bc1 = *GetFormatInfo(71);
    EXPECT_EQ(bc1.blockBytes, 8);
    EXPECT_EQ(bc1.blockWidth, 4);
    EXPECT_TRUE(bc1.IsCompressed());
    EXPECT_EQ(GetBlocksWide(bc1, 10), 3u);
    EXPECT_EQ(GetRowBytes(bc1, 16), 32u);
    EXPECT_EQ(GetMappedRowPitch(bc1, 16), 256u);
    EXPECT_EQ(GetRowBytes(*GetFormatInfo(98), 2), 16u);

    EXPECT_EQ(GetMappedRowPitch(*GetFormatInfo(28), 1), 256u);
    EXPECT_EQ(GetMappedRowPitch(*GetFormatInfo(28), 100), 512u);
    // 12-byte texels stay whole in a row: a multiple of 768.
    EXPECT_EQ(GetMappedRowPitch(*GetFormatInfo(6), 10), 768u);

    EXPECT_EQ(GetDecodedFormat(71), 28u);
    EXPECT_EQ(GetDecodedFormat(72), 29u);
    EXPECT_EQ(GetDecodedFormat(80), 61u);
    EXPECT_EQ(GetDecodedFormat(84), 51u);
    EXPECT_EQ(GetDecodedFormat(96), 10u);
    EXPECT_EQ(GetDecodedFormat(99), 29u);
    EXPECT_EQ(GetDecodedFormat(10), 10u);
    EXPECT_EQ(GetDecodedFormat(66), 0u);
}

TEST(FormatTable, FlagsDriveBindingAndCopyRules)
{
    EXPECT_FALSE(GetFormatInfo(71)->Has(FORMAT_FLAG_RENDER_TARGET));
    EXPECT_TRUE(GetFormatInfo(28)->Has(FORMAT_FLAG_RENDER_TARGET | FORMAT_FLAG_UAV));
    EXPECT_FALSE(GetFormatInfo(29)->Has(FORMAT_FLAG_UAV));
    EXPECT_TRUE(GetFormatInfo(39)->Has(FORMAT_FLAG_DEPTH_TARGET));
    EXPECT_FALSE(GetFormatInfo(41)->Has(FORMAT_FLAG_DEPTH_TARGET));
    EXPECT_EQ(GetFormatInfo(87)->family, GetFormatInfo(91)->family);
    EXPECT_NE(GetFormatInfo(87)->family, GetFormatInfo(28)->family);
    EXPECT_EQ(GetFormatInfo(40)->family, 39u);
    EXPECT_EQ(GetFormatInfo(28)->viewClass, GetFormatInfo(87)->viewClass);
}

} // namespace Orvane::Test
