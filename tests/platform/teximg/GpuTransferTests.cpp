// Capture and texture creation through the GPU stand-in, on an offscreen GL device.
#include "LogCapture.h"
#include "TexImgTestUtil.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/Format.h"
#include "platform/gpu/PipelineTypes.h"
#include "platform/gpu/View.h"
#include "platform/gpu/Resource.h"
#include "platform/teximg/PixelFormat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace Orvane::TexImg::Test {
namespace {

class TexImgGpu : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (Gpu::Failed(Gpu::CreateDevice(Gpu::CREATE_DEVICE_DEBUG, &s_device, &s_context))) {
            Gpu::SafeRelease(s_context);
            Gpu::SafeRelease(s_device);
        }
    }
    static void TearDownTestSuite()
    {
        Gpu::SafeRelease(s_context);
        Gpu::SafeRelease(s_device);
    }
    void SetUp() override
    {
        if (!s_device)
            GTEST_SKIP() << "no GL 4.5 core device";
    }
    // Successful paths leave no warning or assertion (GL errors are logged by the device).
    void ExpectNoWarnings()
    {
        for (const auto& record : m_log.Records())
            EXPECT_EQ(record.level, 0) << record.text;
    }

    Gpu::Texture2D* MakeTexture(const Gpu::Texture2DDesc& desc, const std::vector<uint8_t>& bytes)
    {
        // One record per subresource, tightly packed in chain order.
        const Gpu::FormatInfo* info = Gpu::GetFormatInfo(desc.Format);
        EXPECT_NE(info, nullptr);
        std::vector<Gpu::SubresourceData> records;
        size_t offset = 0;
        const uint32_t mips = desc.MipLevels;
        for (uint32_t item = 0; item < desc.ArraySize; ++item)
            for (uint32_t mip = 0; mip < mips; ++mip) {
                const uint32_t w = std::max(1u, desc.Width >> mip), h = std::max(1u, desc.Height >> mip);
                const uint32_t rowBytes = Gpu::GetRowBytes(*info, w);
                records.push_back({bytes.data() + offset, rowBytes, rowBytes * Gpu::GetBlocksHigh(*info, h)});
                offset += size_t(rowBytes) * Gpu::GetBlocksHigh(*info, h);
            }
        EXPECT_EQ(offset, bytes.size());
        Gpu::Texture2D* texture = nullptr;
        EXPECT_EQ(s_device->CreateTexture2D(desc, records.data(), uint32_t(records.size()), &texture), Gpu::S_OK);
        return texture;
    }

    static size_t ChainBytes(const Gpu::Texture2DDesc& desc)
    {
        const Gpu::FormatInfo& info = *Gpu::GetFormatInfo(desc.Format);
        size_t total = 0;
        for (uint32_t mip = 0; mip < desc.MipLevels; ++mip)
            total += size_t(Gpu::GetRowBytes(info, std::max(1u, desc.Width >> mip))) *
                     Gpu::GetBlocksHigh(info, std::max(1u, desc.Height >> mip));
        return total * desc.ArraySize;
    }

    static Gpu::Device* s_device;
    static Gpu::Context* s_context;
    ::Orvane::Test::LogCapture m_log;
};

Gpu::Device* TexImgGpu::s_device = nullptr;
Gpu::Context* TexImgGpu::s_context = nullptr;

// Random contents that every format takes back bit for bit (finite halves for float formats).
std::vector<uint8_t> Contents(uint32_t format, size_t bytes, uint32_t seed)
{
    std::vector<uint8_t> data = RandomBytes(bytes, seed);
    if (format == 10)
        for (size_t i = 0; i + 1 < data.size(); i += 2) {
            const uint16_t h = Detail::FloatToHalf(float(data[i]) / 64.0f - 2.0f);
            data[i] = uint8_t(h);
            data[i + 1] = uint8_t(h >> 8);
        }
    return data;
}

TEST_F(TexImgGpu, CaptureDeliversTheUploadedBytesOfEverySubresource)
{
    struct Case {
        const char* name;
        uint32_t format, width, height, mips, array, misc, usage, cpu;
    };
    const Case cases[] = {
        {"RGBA8 array with mips", 28, 16, 8, 5, 2, 0, Gpu::USAGE_DEFAULT, 0},
        {"RGBA16F", 10, 8, 8, 1, 1, 0, Gpu::USAGE_DEFAULT, 0},
        {"BGRA8 odd size", 87, 5, 3, 3, 1, 0, Gpu::USAGE_DEFAULT, 0},
        {"BC1 blocks", 71, 16, 16, 5, 1, 0, Gpu::USAGE_DEFAULT, 0},
        {"BC7 blocks", 98, 8, 8, 1, 1, 0, Gpu::USAGE_DEFAULT, 0},
        {"R8 cube", 61, 4, 4, 3, 6, Gpu::RESOURCE_MISC_TEXTURECUBE, Gpu::USAGE_DEFAULT, 0},
        {"readable staging RGBA8", 28, 7, 5, 1, 1, 0, Gpu::USAGE_STAGING, Gpu::CPU_ACCESS_READ},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Gpu::Texture2DDesc desc;
        desc.Width = c.width;
        desc.Height = c.height;
        desc.MipLevels = c.mips;
        desc.ArraySize = c.array;
        desc.Format = c.format;
        desc.Usage = c.usage;
        desc.BindFlags = c.usage == Gpu::USAGE_STAGING ? 0u : uint32_t(Gpu::BIND_SHADER_RESOURCE);
        desc.CPUAccessFlags = c.cpu;
        desc.MiscFlags = c.misc;
        const std::vector<uint8_t> bytes = Contents(c.format, ChainBytes(desc), c.format);
        Gpu::Texture2D* texture = MakeTexture(desc, bytes);
        ASSERT_NE(texture, nullptr);

        ScratchImage captured;
        ASSERT_EQ(CaptureTexture(s_device, s_context, texture, captured), Result::Ok);
        texture->Release();
        const TexMetadata& m = captured.GetMetadata();
        EXPECT_EQ(m.format, c.format);
        EXPECT_EQ(m.width, c.width);
        EXPECT_EQ(m.height, c.height);
        EXPECT_EQ(m.mipLevels, c.mips);
        EXPECT_EQ(m.arraySize, c.array);
        EXPECT_EQ(m.IsCubemap(), c.misc != 0);
        ASSERT_EQ(captured.GetPixelsSize(), bytes.size());
        EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), captured.GetPixels()));
    }

    // A volume with mips: each level's depth slices in turn.
    Gpu::Texture3DDesc desc;
    desc.Width = 4;
    desc.Height = 4;
    desc.Depth = 4;
    desc.MipLevels = 3;
    desc.Format = 28;
    desc.BindFlags = Gpu::BIND_SHADER_RESOURCE;
    const std::vector<uint8_t> bytes = RandomBytes((64 + 8 + 1) * 4, 77);
    const Gpu::SubresourceData records[3] = {{bytes.data(), 16, 64}, {bytes.data() + 256, 8, 16}, {bytes.data() + 288, 4, 4}};
    Gpu::Texture3D* volume = nullptr;
    ASSERT_EQ(s_device->CreateTexture3D(desc, records, 3, &volume), Gpu::S_OK);
    ScratchImage captured;
    ASSERT_EQ(CaptureTexture(s_device, s_context, volume, captured), Result::Ok);
    volume->Release();
    EXPECT_EQ(captured.GetMetadata().dimension, TEX_DIMENSION_TEXTURE3D);
    EXPECT_EQ(captured.GetImageCount(), 4u + 2u + 1u);
    ASSERT_EQ(captured.GetPixelsSize(), bytes.size());
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), captured.GetPixels()));
    ExpectNoWarnings();
}

// A multisampled texture is resolved, then captured as one single-sampled image.
TEST_F(TexImgGpu, CaptureResolvesMultisampledTextures)
{
    Gpu::Texture2DDesc desc;
    desc.Width = 8;
    desc.Height = 4;
    desc.MipLevels = 1;
    desc.ArraySize = 1;
    desc.Format = 28;
    desc.SampleDesc.Count = 4;
    desc.BindFlags = Gpu::BIND_SHADER_RESOURCE | Gpu::BIND_RENDER_TARGET;
    Gpu::Texture2D* texture = nullptr;
    ASSERT_EQ(s_device->CreateTexture2D(desc, nullptr, 0, &texture), Gpu::S_OK);
    // Every sample of every pixel gets the same colour, so the resolve must deliver it.
    Gpu::RenderTargetView* target = nullptr;
    ASSERT_EQ(s_device->CreateRenderTargetView(texture, nullptr, &target), Gpu::S_OK);
    const float colour[4] = {1.0f, 0.0f, 0.0f, 0.50196081f};
    s_context->ClearRenderTargetView(target, colour);
    target->Release();
    ScratchImage captured;
    ASSERT_EQ(CaptureTexture(s_device, s_context, texture, captured), Result::Ok);
    texture->Release();
    const TexMetadata& m = captured.GetMetadata();
    EXPECT_EQ(m.width, 8u);
    EXPECT_EQ(m.height, 4u);
    EXPECT_EQ(m.mipLevels, 1u);
    EXPECT_EQ(m.format, 28u);
    ASSERT_EQ(captured.GetPixelsSize(), 8u * 4u * 4u);
    for (size_t i = 0; i < captured.GetPixelsSize(); i += 4) {
        EXPECT_EQ(captured.GetPixels()[i + 0], 255) << i;
        EXPECT_EQ(captured.GetPixels()[i + 1], 0) << i;
        EXPECT_EQ(captured.GetPixels()[i + 2], 0) << i;
        EXPECT_EQ(captured.GetPixels()[i + 3], 128) << i;
    }
    ExpectNoWarnings();
}

// Our decoders against the device's own decoding (GL's), for every block format it holds.
TEST_F(TexImgGpu, DecompressMatchesTheDevicesDecodingOfEveryBlockFormat)
{
    static const uint8_t kBc6hModes[14] = {0, 1, 2, 6, 10, 14, 18, 22, 26, 30, 3, 7, 11, 15};
    int formatsChecked = 0;
    for (uint32_t format = 70; format <= 99; ++format) {
        const Gpu::FormatInfo* info = Gpu::GetFormatInfo(format);
        if (!info || !info->IsCompressed())
            continue;
        SCOPED_TRACE(Gpu::GetFormatName(format));
        ++formatsChecked;
        Gpu::Texture2DDesc desc;
        desc.Width = 32;
        desc.Height = 16;
        desc.Format = format;
        desc.BindFlags = Gpu::BIND_SHADER_RESOURCE;
        std::vector<uint8_t> blocks = RandomBytes(ChainBytes(desc), format);
        // Spread the blocks over every mode of the formats that have modes.
        for (size_t b = 0; b * info->blockBytes < blocks.size(); ++b) {
            uint8_t& first = blocks[b * info->blockBytes];
            if (format >= 97) {
                const unsigned mode = unsigned(b % 8);
                first = uint8_t((first << (mode + 1)) | (1u << mode));
            } else if (format >= 94) {
                const uint8_t code = kBc6hModes[b % 14];
                first = uint8_t(code < 2 ? (first & ~3u) | code : (first & ~31u) | code);
            }
        }
        Gpu::Texture2D* texture = MakeTexture(desc, blocks);
        ASSERT_NE(texture, nullptr);

        ScratchImage captured, decoded;
        ASSERT_EQ(CaptureTexture(s_device, s_context, texture, captured), Result::Ok);
        EXPECT_TRUE(std::equal(blocks.begin(), blocks.end(), captured.GetPixels()));
        ASSERT_EQ(Decompress(*captured.GetImage(0, 0, 0), 0, decoded), Result::Ok);
        const Image* ours = decoded.GetImage(0, 0, 0);
        ASSERT_EQ(ours->format, Gpu::GetDecodedFormat(format));

        std::vector<uint8_t> reference(ours->slicePitch);
        ASSERT_EQ(s_context->ReadBackDecoded(texture, 0, reference.data(), uint32_t(ours->rowPitch), reference.size()),
                  Gpu::S_OK);
        texture->Release();
        // BC1 to BC5 interpolate in whole numbers on the device and exactly here: a step or two
        // apart. BC6H and BC7 are defined bit for bit.
        const int tolerance = format >= 94 ? 0 : 2;
        int worst = 0;
        for (size_t i = 0; i < reference.size(); ++i) {
            int a = ours->pixels[i], b = reference[i];
            if (ours->format == 63 || ours->format == 51) { // signed bytes
                a = int8_t(a);
                b = int8_t(b);
            }
            worst = std::max(worst, std::abs(a - b));
        }
        EXPECT_LE(worst, tolerance);
    }
    EXPECT_GE(formatsChecked, 14); // BC4 to BC7 at least; BC1 to BC3 where the driver has S3TC
    ExpectNoWarnings();
}

TEST_F(TexImgGpu, CreatesTexturesFromChainsWithTheRequestedUsage)
{
    // A DDS chain made plain: DEFAULT usage, shader resource, every mip.
    ScratchImage chain;
    ASSERT_EQ(chain.Initialize2D(77, 16, 12, 1, 0), Result::Ok);
    const std::vector<uint8_t> noise = RandomBytes(chain.GetPixelsSize(), 5);
    std::copy(noise.begin(), noise.end(), chain.GetPixels());
    Gpu::Resource* resource = nullptr;
    ASSERT_EQ(CreateTexture(s_device, chain.GetImages(), chain.GetImageCount(), chain.GetMetadata(), &resource),
              Result::Ok);
    ASSERT_EQ(resource->GetType(), Gpu::RESOURCE_DIMENSION_TEXTURE2D);
    Gpu::Texture2DDesc desc = static_cast<Gpu::Texture2D*>(resource)->Desc();
    EXPECT_EQ(desc.MipLevels, 5u); // 16x12 down to 1x1
    EXPECT_EQ(desc.Usage, uint32_t(Gpu::USAGE_DEFAULT));
    EXPECT_EQ(desc.BindFlags, uint32_t(Gpu::BIND_SHADER_RESOURCE));
    ScratchImage back;
    ASSERT_EQ(CaptureTexture(s_device, s_context, resource, back), Result::Ok);
    resource->Release();
    EXPECT_TRUE(std::equal(noise.begin(), noise.end(), back.GetPixels()));

    // Staging with CPU read: mapped rows read the same (the mapped pitch is wider than a row).
    ScratchImage image;
    ASSERT_EQ(image.Initialize2D(87, 9, 7, 1, 2), Result::Ok);
    const std::vector<uint8_t> texels = RandomBytes(image.GetPixelsSize(), 6);
    std::copy(texels.begin(), texels.end(), image.GetPixels());
    ASSERT_EQ(CreateTextureEx(s_device, image.GetImages(), image.GetImageCount(), image.GetMetadata(), Gpu::USAGE_STAGING,
                              0, Gpu::CPU_ACCESS_READ | Gpu::CPU_ACCESS_WRITE, 0, false, &resource),
              Result::Ok);
    for (uint32_t mip = 0; mip < 2; ++mip) {
        const Image* level = image.GetImage(mip, 0, 0);
        Gpu::MappedSubresource mapped;
        ASSERT_EQ(s_context->Map(resource, mip, Gpu::MAP_READ, 0, &mapped), Gpu::S_OK);
        for (size_t y = 0; y < level->height; ++y)
            EXPECT_EQ(std::memcmp(static_cast<const uint8_t*>(mapped.pData) + y * mapped.RowPitch,
                                  level->pixels + y * level->rowPitch, level->rowPitch),
                      0)
                << "mip " << mip << " row " << y;
        s_context->Unmap(resource, mip);
    }
    resource->Release();

    // A cube keeps its flag; forced sRGB picks the sRGB variant; other misc flags pass through.
    ScratchImage cube;
    TexMetadata cm;
    cm.width = cm.height = 8;
    cm.depth = 1;
    cm.arraySize = 6;
    cm.mipLevels = 1;
    cm.miscFlags = TEX_MISC_TEXTURECUBE;
    cm.format = 28;
    ASSERT_EQ(cube.Initialize(cm), Result::Ok);
    ASSERT_EQ(CreateTextureEx(s_device, cube.GetImages(), cube.GetImageCount(), cube.GetMetadata(), Gpu::USAGE_DEFAULT,
                              Gpu::BIND_SHADER_RESOURCE | Gpu::BIND_RENDER_TARGET, 0, Gpu::RESOURCE_MISC_GENERATE_MIPS,
                              true, &resource),
              Result::Ok);
    desc = static_cast<Gpu::Texture2D*>(resource)->Desc();
    EXPECT_EQ(desc.Format, 29u);
    EXPECT_EQ(desc.ArraySize, 6u);
    EXPECT_EQ(desc.MiscFlags, uint32_t(Gpu::RESOURCE_MISC_TEXTURECUBE | Gpu::RESOURCE_MISC_GENERATE_MIPS));
    resource->Release();

    // A volume chain makes a 3D texture with the same contents.
    TexMetadata vm;
    vm.width = 8;
    vm.height = 4;
    vm.depth = 2;
    vm.arraySize = 1;
    vm.mipLevels = 0;
    vm.format = 61;
    vm.dimension = TEX_DIMENSION_TEXTURE3D;
    ScratchImage volume;
    ASSERT_EQ(volume.Initialize(vm), Result::Ok);
    const std::vector<uint8_t> voxels = RandomBytes(volume.GetPixelsSize(), 8);
    std::copy(voxels.begin(), voxels.end(), volume.GetPixels());
    ASSERT_EQ(CreateTexture(s_device, volume.GetImages(), volume.GetImageCount(), volume.GetMetadata(), &resource),
              Result::Ok);
    ASSERT_EQ(resource->GetType(), Gpu::RESOURCE_DIMENSION_TEXTURE3D);
    ASSERT_EQ(CaptureTexture(s_device, s_context, resource, back), Result::Ok);
    resource->Release();
    EXPECT_TRUE(std::equal(voxels.begin(), voxels.end(), back.GetPixels()));
    ExpectNoWarnings();
}

// A loaded file's description cut to one level: every array item gets its own top level.
TEST_F(TexImgGpu, ChainCutToItsTopLevelsUploadsEachItemsTopLevel)
{
    ScratchImage chain;
    ASSERT_EQ(chain.Initialize2D(61, 8, 8, 3, 0), Result::Ok); // 3 items of 4 mips
    for (size_t i = 0; i < chain.GetImageCount(); ++i) {
        const Image& img = chain.GetImages()[i];
        std::fill(img.pixels, img.pixels + img.slicePitch, uint8_t(i + 1));
    }
    TexMetadata top = chain.GetMetadata();
    top.mipLevels = 1;
    Gpu::Resource* resource = nullptr;
    ASSERT_EQ(CreateTexture(s_device, chain.GetImages(), chain.GetImageCount(), top, &resource), Result::Ok);
    ScratchImage back;
    ASSERT_EQ(CaptureTexture(s_device, s_context, resource, back), Result::Ok);
    resource->Release();
    ASSERT_EQ(back.GetMetadata().mipLevels, 1u);
    for (size_t item = 0; item < 3; ++item) {
        const Image* img = back.GetImage(0, item, 0);
        EXPECT_TRUE(std::all_of(img->pixels, img->pixels + img->slicePitch, [&](uint8_t v) { return v == item * 4 + 1; }))
            << "item " << item;
    }
    // Images that cannot be split evenly over the items are refused.
    EXPECT_EQ(CreateTexture(s_device, chain.GetImages(), chain.GetImageCount() - 1, top, &resource), Result::InvalidArg);
    ExpectNoWarnings();
}

TEST_F(TexImgGpu, RefusedTexturesLeaveNothingBehind)
{
    ScratchImage image;
    ASSERT_EQ(image.Initialize2D(28, 8, 8, 1, 1), Result::Ok);
    Gpu::Resource* resource = reinterpret_cast<Gpu::Resource*>(&image); // overwritten on every path
    TexMetadata wrong = image.GetMetadata();
    wrong.mipLevels = 2;
    EXPECT_EQ(CreateTexture(s_device, image.GetImages(), image.GetImageCount(), wrong, &resource), Result::InvalidArg);
    EXPECT_EQ(resource, nullptr);
    // The device refuses a staging texture bound as shader resource (and says so).
    EXPECT_EQ(CreateTextureEx(s_device, image.GetImages(), 1, image.GetMetadata(), Gpu::USAGE_STAGING,
                              Gpu::BIND_SHADER_RESOURCE, Gpu::CPU_ACCESS_READ, 0, false, &resource),
              Result::DeviceFault);
    EXPECT_EQ(resource, nullptr);
    EXPECT_FALSE(m_log.Records().empty());
    ScratchImage captured;
    EXPECT_EQ(CaptureTexture(s_device, s_context, nullptr, captured), Result::InvalidArg);
}

// The thumbnail path of the device layer: capture, decode, shrink, convert, staging copy.
TEST_F(TexImgGpu, CapturedBlockTextureBecomesAReadableThumbnail)
{
    Rgba8 gradient = MakeGradient(64, 32);
    ScratchImage compressed;
    ASSERT_EQ(Compress(gradient.AsImage(), 71, TEX_COMPRESS_DEFAULT, TEX_THRESHOLD_DEFAULT, compressed), Result::Ok);
    Gpu::Resource* source = nullptr;
    ASSERT_EQ(CreateTexture(s_device, compressed.GetImages(), 1, compressed.GetMetadata(), &source), Result::Ok);

    ScratchImage captured, decoded, small, bgra;
    ASSERT_EQ(CaptureTexture(s_device, s_context, source, captured), Result::Ok);
    source->Release();
    ASSERT_TRUE(IsCompressed(captured.GetMetadata().format));
    ASSERT_EQ(Decompress(*captured.GetImage(0, 0, 0), 0, decoded), Result::Ok);
    ASSERT_EQ(Resize(*decoded.GetImage(0, 0, 0), 16, 8, TEX_FILTER_LINEAR, small), Result::Ok);
    ASSERT_EQ(Convert(*small.GetImage(0, 0, 0), 87, TEX_FILTER_LINEAR, TEX_THRESHOLD_DEFAULT, bgra), Result::Ok);
    Gpu::Resource* thumbnail = nullptr;
    ASSERT_EQ(CreateTextureEx(s_device, bgra.GetImages(), 1, bgra.GetMetadata(), Gpu::USAGE_STAGING, 0,
                              Gpu::CPU_ACCESS_READ | Gpu::CPU_ACCESS_WRITE, 0, false, &thumbnail),
              Result::Ok);
    Gpu::MappedSubresource mapped;
    ASSERT_EQ(s_context->Map(thumbnail, 0, Gpu::MAP_READ, 0, &mapped), Gpu::S_OK);
    // Texel (x, y) of the thumbnail sits between source texels 4x+1 and 4x+2: compare its red
    // (byte 2 in B, G, R, A) with the source gradient there.
    for (uint32_t y = 0; y < 8; ++y)
        for (uint32_t x = 0; x < 16; ++x) {
            const uint8_t red = static_cast<const uint8_t*>(mapped.pData)[y * mapped.RowPitch + x * 4 + 2];
            const int expected = int((4 * x + 1.5) * 255 / 63);
            EXPECT_NEAR(red, expected, 10) << x << "," << y;
        }
    s_context->Unmap(thumbnail, 0);
    thumbnail->Release();
    ExpectNoWarnings();
}

} // namespace
} // namespace Orvane::TexImg::Test
