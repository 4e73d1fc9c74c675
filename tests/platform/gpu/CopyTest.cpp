#include "GpuFixture.h"

#include "LogCapture.h"
#include "platform/window/GLContext.h"

#include <epoxy/gl.h>

#include <cstring>

namespace Orvane::Test {

using namespace Gpu;

namespace {

// Two 8-byte BC1 blocks' worth of colours: colour0 red (0xF800), colour1 blue (0x001F),
// indices row by row 0, 1, 2, 3 (red, blue, 2/3 red + 1/3 blue, 1/3 red + 2/3 blue).
const uint8_t kRedBlueBlock[8] = {0x00, 0xF8, 0x1F, 0x00, 0xE4, 0xE4, 0xE4, 0xE4};

} // namespace

TEST_F(GpuTest, UpdateSubresourceChangesOnlyItsBox)
{
    Texture2DDesc desc;
    desc.Width = 32;
    desc.Height = 32;
    desc.MipLevels = 4;
    desc.ArraySize = 3;
    desc.Format = FORMAT_R8G8B8A8_UNORM;
    desc.BindFlags = BIND_SHADER_RESOURCE;
    Texture2D* texture = MakeTexture2D(desc);

    // Box (1, 2)-(5, 6) of mip 2 (8x8) of slice 1, source rows 40 bytes apart.
    std::vector<uint32_t> source(10 * 4, 0xDEADBEEF);
    for (uint32_t row = 0; row < 4; ++row)
        for (uint32_t x = 0; x < 4; ++x)
            source[row * 10 + x] = 0xA0000000u + row * 16 + x;
    Box box{1, 2, 0, 5, 6, 1};
    const uint32_t target = CalcSubresource(2, 1, 4);
    Ctx()->UpdateSubresource(texture, target, &box, source.data(), 40, 0);

    for (uint32_t sub = 0; sub < 12; ++sub) {
        SCOPED_TRACE(sub);
        const std::vector<uint8_t> bytes = ReadSubresource(texture, sub);
        const uint32_t width = 32u >> (sub % 4);
        for (uint32_t y = 0; y < width; ++y)
            for (uint32_t x = 0; x < width; ++x) {
                uint32_t texel;
                std::memcpy(&texel, &bytes[(y * width + x) * 4], 4);
                const bool inside = sub == target && x >= 1 && x < 5 && y >= 2 && y < 6;
                ASSERT_EQ(texel, inside ? 0xA0000000u + (y - 2) * 16 + (x - 1) : 0u) << x << ", " << y;
            }
    }
}

// R32G32_UINT texels are BC1 blocks: a 4x4 of them fills a 16x16 BC1 texture block for
// block, whole or by region, and back.
TEST_F(GpuTest, ReinterpretingCopiesMoveBlocksBetweenBc1AndR32G32Uint)
{
    std::vector<uint8_t> blocks(16 * 8);
    for (size_t i = 0; i < blocks.size(); ++i)
        blocks[i] = static_cast<uint8_t>(i * 37 + 5);
    Texture2DDesc plainDesc;
    plainDesc.Width = 4;
    plainDesc.Height = 4;
    plainDesc.Format = FORMAT_R32G32_UINT;
    plainDesc.BindFlags = BIND_SHADER_RESOURCE | BIND_UNORDERED_ACCESS;
    SubresourceData record{blocks.data(), 32, 0};
    Texture2D* plain = MakeTexture2D(plainDesc, &record, 1);

    Texture2DDesc bcDesc;
    bcDesc.Width = 16;
    bcDesc.Height = 16;
    bcDesc.Format = FORMAT_BC1_UNORM;
    bcDesc.BindFlags = BIND_SHADER_RESOURCE;
    Texture2D* bc = MakeTexture2D(bcDesc);
    Ctx()->CopyResource(bc, plain);
    EXPECT_EQ(ReadSubresource(bc, 0), blocks);

    // Region: the plain texel (2, 1) lands on the BC1 block at texel (8, 4), and one block
    // copies back to a plain texel.
    Texture2D* bc2 = MakeTexture2D(bcDesc);
    Box one{2, 1, 0, 3, 2, 1};
    Ctx()->CopySubresourceRegion(bc2, 0, 8, 4, 0, plain, 0, &one);
    std::vector<uint8_t> expected(blocks.size(), 0);
    std::memcpy(&expected[(1 * 4 + 2) * 8], &blocks[(1 * 4 + 2) * 8], 8);
    EXPECT_EQ(ReadSubresource(bc2, 0), expected);

    Texture2D* plain2 = MakeTexture2D(plainDesc);
    Box block{8, 4, 0, 12, 8, 1};
    Ctx()->CopySubresourceRegion(plain2, 0, 0, 3, 0, bc2, 0, &block);
    expected.assign(blocks.size(), 0);
    std::memcpy(&expected[(3 * 4 + 0) * 8], &blocks[(1 * 4 + 2) * 8], 8);
    EXPECT_EQ(ReadSubresource(plain2, 0), expected);

    // Staging on either side takes the same path through CPU memory.
    Texture2D* bcStaging = MakeTexture2D(StagingOf(bcDesc));
    Ctx()->CopyResource(bcStaging, plain);
    EXPECT_EQ(ReadSubresource(bcStaging, 0), blocks);
}

TEST_F(GpuTest, RefusalsAreLoggedAndLeaveNoGLError)
{
    Texture2DDesc desc;
    desc.Width = 16;
    desc.Height = 16;
    desc.Format = FORMAT_R8G8B8A8_UNORM;
    desc.BindFlags = BIND_SHADER_RESOURCE;

    struct Case {
        const char* name;
        Texture2DDesc desc;
        const char* fragment;
    };
    std::vector<Case> cases;
    auto with = [&](auto change) {
        Texture2DDesc d = desc;
        change(d);
        return d;
    };
    cases.push_back({"unknown format", with([](Texture2DDesc& d) { d.Format = 200; }), "Format 200"});
    cases.push_back({"format GL cannot hold", with([](Texture2DDesc& d) { d.Format = FORMAT_R1_UNORM; }), "R1_UNORM"});
    cases.push_back({"samples above the limit", with([&](Texture2DDesc& d) {
                         d.SampleDesc.Count = static_cast<uint32_t>(Dev()->GetLimits().maxSamples) * 2;
                         d.BindFlags = BIND_RENDER_TARGET;
                     }),
                     "above the GL limit"});
    cases.push_back({"BC render target", with([](Texture2DDesc& d) {
                         d.Format = FORMAT_BC1_UNORM;
                         d.BindFlags = BIND_SHADER_RESOURCE | BIND_RENDER_TARGET;
                     }),
                     "block-compressed"});
    cases.push_back({"BC unordered access", with([](Texture2DDesc& d) {
                         d.Format = FORMAT_BC7_UNORM;
                         d.BindFlags = BIND_UNORDERED_ACCESS;
                     }),
                     "block-compressed"});
    cases.push_back({"immutable without data", with([](Texture2DDesc& d) { d.Usage = USAGE_IMMUTABLE; }), "IMMUTABLE"});
    cases.push_back({"staging with binding", with([](Texture2DDesc& d) {
                         d.Usage = USAGE_STAGING;
                         d.CPUAccessFlags = CPU_ACCESS_READ;
                     }),
                     "STAGING"});
    cases.push_back({"too many mips", with([](Texture2DDesc& d) { d.MipLevels = 6; }), "MipLevels 6"});
    cases.push_back({"cube of 5 slices", with([](Texture2DDesc& d) {
                         d.ArraySize = 5;
                         d.MiscFlags = RESOURCE_MISC_TEXTURECUBE;
                     }),
                     "TEXTURECUBE"});
    cases.push_back({"typed depth read by shaders", with([](Texture2DDesc& d) {
                         d.Format = FORMAT_D24_UNORM_S8_UINT;
                         d.BindFlags = BIND_DEPTH_STENCIL | BIND_SHADER_RESOURCE;
                     }),
                     "typeless"});
    cases.push_back({"zero width", with([](Texture2DDesc& d) { d.Width = 0; }), "Width 0"});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture capture;
        Texture2D* texture = reinterpret_cast<Texture2D*>(1);
        EXPECT_EQ(Dev()->CreateTexture2D(c.desc, nullptr, 0, &texture), E_INVALIDARG);
        EXPECT_EQ(texture, nullptr);
        ASSERT_EQ(capture.Records().size(), 1u);
        EXPECT_EQ(capture.Records()[0].level, 1);
        EXPECT_TRUE(capture.Contains(c.fragment)) << capture.Records()[0].text;
    }

    // A buffer with a bad stride, a copy between different sizes.
    {
        LogCapture capture;
        Buffer* buffer = nullptr;
        EXPECT_EQ(Dev()->CreateBuffer(BufferDesc{100, USAGE_DEFAULT, BIND_SHADER_RESOURCE, 0,
                                                 RESOURCE_MISC_BUFFER_STRUCTURED, 12}, nullptr, &buffer),
                  E_INVALIDARG);
        EXPECT_TRUE(capture.Contains("StructureByteStride 12"));
    }
    {
        const std::vector<uint8_t> ones(16 * 16 * 4, 1);
        SubresourceData record{ones.data(), 64, 0};
        Texture2D* small = MakeTexture2D(desc, &record, 1);
        desc.Width = 32;
        Texture2D* large = MakeTexture2D(desc);
        LogCapture capture;
        Ctx()->CopyResource(large, small);
        EXPECT_EQ(capture.Records().size(), 1u);
        EXPECT_TRUE(capture.Contains("sizes differ"));
        const std::vector<uint8_t> after = ReadSubresource(large, 0);
        EXPECT_EQ(after, std::vector<uint8_t>(after.size(), 0));
    }
    {
        desc.Width = 16;
        Texture2D* rgba = MakeTexture2D(desc);
        desc.Format = FORMAT_B8G8R8A8_UNORM;
        Texture2D* bgra = MakeTexture2D(desc);
        LogCapture capture;
        Ctx()->CopyResource(bgra, rgba);
        EXPECT_TRUE(capture.Contains("cannot be copied"));
    }
}

// A texture of three levels given one record holds the record in level 0 and zeros below.
TEST_F(GpuTest, OneRecordForSeveralLevelsUploadsLevelZeroOnly)
{
    Texture2DDesc desc;
    desc.Width = 4;
    desc.Height = 4;
    desc.MipLevels = 3;
    desc.Format = FORMAT_R8G8B8A8_UNORM;
    desc.BindFlags = BIND_SHADER_RESOURCE;
    const std::vector<uint8_t> level0(64, 0x5A);
    SubresourceData record{level0.data(), 16, 0};
    Texture2D* texture = MakeTexture2D(desc, &record, 1);
    EXPECT_EQ(ReadSubresource(texture, 0), level0);
    EXPECT_EQ(ReadSubresource(texture, 1), std::vector<uint8_t>(16, 0));
    EXPECT_EQ(ReadSubresource(texture, 2), std::vector<uint8_t>(4, 0));

    // The same for an immutable texture (the record count is what the caller has).
    desc.Usage = USAGE_IMMUTABLE;
    Texture2D* immutable = MakeTexture2D(desc, &record, 1);
    EXPECT_EQ(ReadSubresource(immutable, 0), level0);
    EXPECT_EQ(ReadSubresource(immutable, 2), std::vector<uint8_t>(4, 0));
}

// Depth bound R32_TYPELESS and an R32_FLOAT texture share a family: copies go both ways
// bit for bit, though GL cannot copy depth and colour storage directly.
TEST_F(GpuTest, DepthAndColourMembersOfOneFamilyCopyBitForBit)
{
    const float depths[4] = {0.0f, 0.25f, 0.5f, 1.0f};
    Texture2DDesc colourDesc;
    colourDesc.Width = 2;
    colourDesc.Height = 2;
    colourDesc.Format = FORMAT_R32_FLOAT;
    colourDesc.BindFlags = BIND_SHADER_RESOURCE;
    SubresourceData record{depths, 8, 0};
    Texture2D* colour = MakeTexture2D(colourDesc, &record, 1);

    Texture2DDesc depthDesc = colourDesc;
    depthDesc.Format = FORMAT_R32_TYPELESS;
    depthDesc.BindFlags = BIND_DEPTH_STENCIL | BIND_SHADER_RESOURCE;
    Texture2D* depth = MakeTexture2D(depthDesc);
    Ctx()->CopyResource(depth, colour);
    const std::vector<uint8_t> expected(reinterpret_cast<const uint8_t*>(depths), reinterpret_cast<const uint8_t*>(depths) + 16);
    EXPECT_EQ(ReadSubresource(depth, 0), expected);

    Texture2D* back = MakeTexture2D(colourDesc);
    Ctx()->CopyResource(back, depth);
    EXPECT_EQ(ReadSubresource(back, 0), expected);
}

TEST_F(GpuTest, ReadBackDecodedDeliversBlockTexturesUncompressed)
{
    Texture2DDesc desc;
    desc.Width = 4;
    desc.Height = 4;
    desc.Format = FORMAT_BC1_UNORM;
    desc.BindFlags = BIND_SHADER_RESOURCE;
    SubresourceData record{kRedBlueBlock, 8, 0};
    Texture2D* gpu = MakeTexture2D(desc, &record, 1);
    Texture2D* staging = MakeTexture2D(StagingOf(desc), &record, 1);

    for (Texture2D* texture : {gpu, staging}) {
        std::vector<uint8_t> rgba(4 * 20, 0xEE); // rows of 16 bytes at a pitch of 20
        ASSERT_EQ(Ctx()->ReadBackDecoded(texture, 0, rgba.data(), 20, rgba.size()), S_OK);
        for (uint32_t x = 0; x < 4; ++x) {
            const uint8_t* texel = &rgba[x * 4];
            SCOPED_TRACE(x);
            const int red[4] = {255, 0, 170, 85};
            EXPECT_NEAR(texel[0], red[x], 2);
            EXPECT_NEAR(texel[2], 255 - red[x], 2);
            EXPECT_EQ(texel[1], 0);
            EXPECT_EQ(texel[3], 255);
        }
        EXPECT_EQ(rgba[16], 0xEE); // the pitch's padding stays
    }

    // BC7 (mode 6, solid white-ish) decodes on this driver too.
    uint8_t bc7[16];
    bc7[0] = 0x40;
    std::memset(bc7 + 1, 0xFF, 15);
    desc.Format = FORMAT_BC7_UNORM;
    record = SubresourceData{bc7, 16, 0};
    Texture2D* bptc = MakeTexture2D(desc, &record, 1);
    std::vector<uint8_t> rgba(64);
    ASSERT_EQ(Ctx()->ReadBackDecoded(bptc, 0, rgba.data(), 16, rgba.size()), S_OK);
    EXPECT_GE(rgba[0], 250);
    EXPECT_EQ(rgba[3], 255);

    LogCapture capture;
    EXPECT_EQ(Ctx()->ReadBackDecoded(bptc, 0, rgba.data(), 8, rgba.size()), E_INVALIDARG);
    EXPECT_EQ(capture.Records().size(), 1u);
}

} // namespace Orvane::Test

namespace Orvane::Test {

using namespace Gpu;

// Levels smaller than a block hold one block; updates and copies address it whole.
TEST_F(GpuTest, BlockLevelsSmallerThanABlockUpdateAndCopyWhole)
{
    Texture2DDesc desc;
    desc.Width = 16;
    desc.Height = 16;
    desc.MipLevels = 4; // 16, 8, 4, 2
    desc.Format = FORMAT_BC1_UNORM;
    desc.BindFlags = BIND_SHADER_RESOURCE;
    Texture2D* first = MakeTexture2D(desc);
    Ctx()->UpdateSubresource(first, 3, nullptr, kRedBlueBlock, 8, 0);
    const std::vector<uint8_t> block(kRedBlueBlock, kRedBlueBlock + 8);
    EXPECT_EQ(ReadSubresource(first, 3), block);

    Texture2D* second = MakeTexture2D(desc);
    Box whole{0, 0, 0, 4, 4, 1}; // the padded block of the 2x2 level
    Ctx()->CopySubresourceRegion(second, 3, 0, 0, 0, first, 3, &whole);
    EXPECT_EQ(ReadSubresource(second, 3), block);

    Texture2DDesc plainDesc;
    plainDesc.Width = 1;
    plainDesc.Height = 1;
    plainDesc.Format = FORMAT_R32G32_UINT;
    plainDesc.BindFlags = BIND_SHADER_RESOURCE;
    Texture2D* plain = MakeTexture2D(plainDesc);
    Ctx()->CopySubresourceRegion(plain, 0, 0, 0, 0, second, 3, nullptr);
    EXPECT_EQ(ReadSubresource(plain, 0), block);

    LogCapture capture;
    Box unaligned{1, 0, 0, 4, 4, 1};
    Ctx()->UpdateSubresource(first, 2, &unaligned, kRedBlueBlock, 8, 0);
    EXPECT_TRUE(capture.Contains("not aligned"));
}

TEST_F(GpuTest, ResolveAveragesSamplesIntoASingleSampledTexture)
{
    Texture2DDesc desc;
    desc.Width = 8;
    desc.Height = 4;
    desc.Format = FORMAT_R8G8B8A8_TYPELESS;
    desc.SampleDesc.Count = 4;
    desc.BindFlags = BIND_RENDER_TARGET | BIND_SHADER_RESOURCE;
    Texture2D* multisampled = MakeTexture2D(desc);
    const uint8_t colour[4] = {10, 20, 30, 40};
    glClearTexImage(multisampled->GetGLName(), 0, GL_RGBA_INTEGER, GL_UNSIGNED_BYTE, colour);

    desc.SampleDesc.Count = 1;
    desc.Format = FORMAT_R8G8B8A8_UNORM;
    Texture2D* resolved = MakeTexture2D(desc);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 1, 1);
    Ctx()->ResolveSubresource(resolved, 0, multisampled, 0, FORMAT_R8G8B8A8_UNORM);
    EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
    glDisable(GL_SCISSOR_TEST);
    std::vector<uint8_t> expected;
    for (int i = 0; i < 8 * 4; ++i)
        expected.insert(expected.end(), colour, colour + 4);
    EXPECT_EQ(ReadSubresource(resolved, 0), expected);

    LogCapture capture;
    Ctx()->ResolveSubresource(resolved, 0, multisampled, 0, FORMAT_R8G8B8A8_UINT);
    EXPECT_TRUE(capture.Contains("cannot resolve"));
}

} // namespace Orvane::Test
