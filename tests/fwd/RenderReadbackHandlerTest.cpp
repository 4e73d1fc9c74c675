// Frame read-back: the run-length coder on the GPU against a CPU coder of the same rules,
// the raw and block rings, saving frames as image files, and the placeholders the handler
// drives (LC encoder, upscaler, export node).
#include "FwdGpuTest.h"
#include "Core/System/FileTestSupport.h"

#include "Core/Math/Half.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/Texture.h"
#include "fwd/BasePostProcessNode.h"
#include "fwd/ExportVideoPostProcessNode.h"
#include "fwd/ImageSaveWorkerThread.h"
#include "fwd/NGXUpscalerNode.h"
#include "fwd/RLECompressor.h"
#include "Core/Renderer/EXRLoader.h"
#include "Core/System/MemStream.h"
#include "fwd/RenderReadbackHandler.h"
#include "fwd/VideoCompressionPostProcess.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Resource.h"
#include "platform/teximg/TexImg.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

using namespace Orvane;

namespace {

constexpr uint32_t kRGBA8 = 28;
constexpr uint32_t kRGBA16F = 10;
constexpr uint32_t kRGBA32F = 2;
constexpr uint32_t kR16F = 54;

using Pixels = std::vector<uint8_t>; // tight RGBA8 rows

// The CPU coder: each channel of b / 255 clamped, times 255 and truncated, as the effect
// does; lines as in the QuickTime Animation codec.
std::vector<uint8_t> CodeLines(const Pixels& pixels, uint32_t width, uint32_t height, bool rgba)
{
    auto channel = [](uint8_t b) {
        const float v = std::min(std::max(static_cast<float>(b) / 255.0f, 0.0f), 1.0f);
        return static_cast<uint8_t>(static_cast<uint32_t>(v * 255.0f));
    };
    std::vector<uint8_t> out;
    for (uint32_t y = 0; y < height; ++y) {
        out.push_back(1);
        uint32_t x = 0;
        while (x < width) {
            const uint8_t* p = &pixels[(y * width + x) * 4];
            const uint32_t limit = std::min(width - x, 120u);
            uint32_t n = 1;
            while (n < limit) {
                const uint8_t* q = &pixels[(y * width + x + n) * 4];
                bool same = true;
                for (int c = 0; c < (rgba ? 4 : 3); ++c)
                    same = same && channel(p[c]) == channel(q[c]);
                if (!same)
                    break;
                ++n;
            }
            out.push_back(n > 1 ? static_cast<uint8_t>(256 - n) : 1);
            if (rgba)
                out.push_back(channel(p[3]));
            for (int c = 0; c < 3; ++c)
                out.push_back(channel(p[c]));
            x += n;
        }
        out.push_back(0xFF);
    }
    return out;
}

std::vector<uint8_t> Frame(const std::vector<uint8_t>& lines)
{
    const uint32_t total = static_cast<uint32_t>(lines.size() + 7);
    std::vector<uint8_t> frame = {static_cast<uint8_t>(total >> 24), static_cast<uint8_t>(total >> 16),
                                  static_cast<uint8_t>(total >> 8), static_cast<uint8_t>(total), 0, 0};
    frame.insert(frame.end(), lines.begin(), lines.end());
    frame.push_back(0);
    return frame;
}

class TestExportNode : public Fwd::ExportVideoPostProcessNode {
public:
    void SetOutputTarget(D3D11::RenderTarget* target) { m_outputTarget = target; }
};

std::vector<uint8_t> ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Decodes PNG, JPEG, TGA and BMP files to RGBA8.
Pixels DecodeImage(const std::string& path, uint32_t& width, uint32_t& height)
{
    const std::vector<uint8_t> bytes = ReadFile(path);
    TexImg::TexMetadata metadata;
    TexImg::ScratchImage image;
    if (bytes.empty() ||
        TexImg::LoadFromWICMemory(bytes.data(), bytes.size(), TexImg::WIC_FLAGS_NONE, &metadata, image) !=
            TexImg::Result::Ok ||
        metadata.format != kRGBA8)
        return {};
    width = static_cast<uint32_t>(metadata.width);
    height = static_cast<uint32_t>(metadata.height);
    const TexImg::Image& top = image.GetImages()[0];
    Pixels pixels(static_cast<size_t>(width) * height * 4);
    for (uint32_t y = 0; y < height; ++y)
        std::memcpy(&pixels[y * width * 4], top.pixels + y * top.rowPitch, width * 4);
    return pixels;
}

uint32_t MaxDifference(const Pixels& a, const Pixels& b, bool withAlpha = true)
{
    if (a.size() != b.size())
        return 256;
    uint32_t worst = 0;
    for (size_t i = 0; i < a.size(); ++i)
        if (withAlpha || i % 4 != 3)
            worst = std::max<uint32_t>(worst, static_cast<uint32_t>(std::abs(int(a[i]) - int(b[i]))));
    return worst;
}

class ReadbackTest : public Orvane::Test::FwdGpuTest {
protected:
    void TearDown() override
    {
        m_handler.reset();
        for (D3D11::RenderTarget* target : m_targets)
            target->Release();
        Fwd::RenderReadbackHandler::SetProcessorCountFunction(nullptr);
        FwdGpuTest::TearDown();
    }

    // The device's frame targets at the size, the 8-bit one holding the pixels.
    void SetFrame(const Pixels& pixels, uint32_t width, uint32_t height)
    {
        m_device->EnsureOutputTargets(width, height);
        ASSERT_NE(m_device->GetPresentTarget(), nullptr);
        ASSERT_EQ(m_device->GetPresentTarget()->GetWidth(), width);
        D3D11::RenderDevice::CurrentContext()->UpdateSubresource(
            m_device->GetPresentTarget()->GetTexture()->GetTexture2D(), 0, nullptr, pixels.data(), width * 4, 0);
    }

    // A target of any format holding the bytes, made the export node's output.
    D3D11::RenderTarget* ExportTarget(uint32_t format, uint32_t width, uint32_t height, const void* bytes,
                                      uint32_t rowPitch)
    {
        auto* target = new D3D11::RenderTarget();
        m_targets.push_back(target);
        EXPECT_TRUE(target->Create(width, height, format, 1));
        D3D11::RenderDevice::CurrentContext()->UpdateSubresource(target->GetTexture()->GetTexture2D(), 0, nullptr,
                                                                 bytes, rowPitch, 0);
        m_node.SetOutputTarget(target);
        m_handler->m_sourceNode = static_cast<Core::BaseNode*>(&m_node);
        return target;
    }

    Fwd::RenderReadbackHandler& Make(uint32_t width, uint32_t height, int32_t format)
    {
        m_handler = std::make_unique<Fwd::RenderReadbackHandler>();
        EXPECT_TRUE(m_handler->Create(width, height, format));
        return *m_handler;
    }

    // The RLE frame of the pixels as the handler reads it back.
    std::vector<uint8_t> CodeOnGpu(const Pixels& pixels, uint32_t width, uint32_t height, bool rgba)
    {
        SetFrame(pixels, width, height);
        Fwd::RenderReadbackHandler& handler = Make(width, height, 4);
        EXPECT_TRUE(handler.CompressFrameRLE(rgba));
        uint32_t length = 0;
        EXPECT_TRUE(handler.ReadRLEFrame(&length, true));
        const uint8_t* data = handler.GetCompressedData();
        if (!data)
            return {};
        return std::vector<uint8_t>(data, data + length);
    }

    std::unique_ptr<Fwd::RenderReadbackHandler> m_handler;
    std::vector<D3D11::RenderTarget*> m_targets;
    TestExportNode m_node;
};

Pixels Solid(uint32_t count, uint32_t rgba)
{
    Pixels pixels(count * 4);
    for (uint32_t i = 0; i < count; ++i)
        std::memcpy(&pixels[i * 4], &rgba, 4);
    return pixels;
}

Pixels RandomRuns(uint32_t width, uint32_t height, uint32_t seed)
{
    std::mt19937 random(seed);
    const uint32_t palette[4] = {0xFF000000u, 0xFF2080C0u, 0x80FFFFFFu, 0x802080C0u};
    Pixels pixels(width * height * 4);
    uint32_t i = 0;
    while (i < width * height) {
        const uint32_t colour = palette[random() % 4];
        const uint32_t run = 1 + random() % 150;
        for (uint32_t k = 0; k < run && i < width * height; ++k, ++i)
            std::memcpy(&pixels[i * 4], &colour, 4);
    }
    return pixels;
}

} // namespace

// ---------------------------------------------------------------------------------------
// Run-length coding
// ---------------------------------------------------------------------------------------

TEST_F(ReadbackTest, ALineOfThreeHundredEqualPixelsCodesAsRunsOf120_120_60)
{
    const Pixels pixels = Solid(300, 0xFF336699u); // bytes 99 66 33 FF
    const std::vector<uint8_t> gpu = CodeOnGpu(pixels, 300, 1, false);
    const uint8_t r = pixels[0], g = pixels[1], b = pixels[2];
    const std::vector<uint8_t> lines = {1, 0x88, r, g, b, 0x88, r, g, b, 0xC4, r, g, b, 0xFF};
    EXPECT_EQ(gpu, Frame(lines));
    EXPECT_EQ(CodeLines(pixels, 300, 1, false), lines);
}

TEST_F(ReadbackTest, AlternatingColoursCodeEveryPixelAsALiteral)
{
    Pixels pixels(8 * 4);
    for (uint32_t i = 0; i < 8; ++i) {
        const uint32_t colour = i % 2 ? 0x40C08020u : 0xFF102030u;
        std::memcpy(&pixels[i * 4], &colour, 4);
    }
    for (bool rgba : {false, true}) {
        SCOPED_TRACE(rgba ? "RGBA" : "RGB");
        std::vector<uint8_t> lines = {1};
        for (uint32_t i = 0; i < 8; ++i) {
            lines.push_back(1);
            if (rgba)
                lines.push_back(pixels[i * 4 + 3]);
            lines.insert(lines.end(), {pixels[i * 4], pixels[i * 4 + 1], pixels[i * 4 + 2]});
        }
        lines.push_back(0xFF);
        EXPECT_EQ(CodeOnGpu(pixels, 8, 1, rgba), Frame(lines));
        EXPECT_EQ(CodeLines(pixels, 8, 1, rgba), lines);
    }
}

TEST_F(ReadbackTest, AOneByOneFrameGivesAThirteenByteFrame)
{
    const Pixels pixel = {0x11, 0x22, 0x33, 0xFF};
    const std::vector<uint8_t> expected = {0, 0, 0, 0x0D, 0, 0, 1, 1, 0x11, 0x22, 0x33, 0xFF, 0};
    EXPECT_EQ(CodeOnGpu(pixel, 1, 1, false), expected);
}

TEST_F(ReadbackTest, RandomRunsMatchTheCpuCoderAcrossSharedWords)
{
    for (bool rgba : {false, true}) {
        for (uint32_t seed : {1u, 7u, 42u}) {
            SCOPED_TRACE(std::string(rgba ? "RGBA" : "RGB") + " seed " + std::to_string(seed));
            const Pixels pixels = RandomRuns(37, 5, seed);
            EXPECT_EQ(CodeOnGpu(pixels, 37, 5, rgba), Frame(CodeLines(pixels, 37, 5, rgba)));
        }
    }
}

TEST_F(ReadbackTest, AnRLEReadWithoutCaptureAnswersFalseWithLengthZero)
{
    Fwd::RenderReadbackHandler& handler = Make(4, 4, 4);
    uint32_t length = 99;
    EXPECT_FALSE(handler.ReadRLEFrame(&length, true));
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(handler.GetCompressedData(), nullptr);
}

TEST_F(ReadbackTest, AStreamLongerThanTheCpuBufferGivesNoFrame)
{
    // A handler made for 1 x 1 frames (a CPU buffer of 2048 bytes) fed a 64 x 8 frame whose
    // literals code to 2576 bytes.
    Pixels pixels(64 * 8 * 4);
    for (uint32_t i = 0; i < 64 * 8; ++i) {
        const uint32_t colour = i % 2 ? 0x40C08020u : 0xFF102030u;
        std::memcpy(&pixels[i * 4], &colour, 4);
    }
    SetFrame(pixels, 64, 8);
    Fwd::RenderReadbackHandler& handler = Make(1, 1, 4);
    ASSERT_TRUE(handler.CompressFrameRLE(true));
    uint32_t length = 5;
    EXPECT_FALSE(handler.ReadRLEFrame(&length, true));
    EXPECT_EQ(length, 0u);
    EXPECT_FALSE(handler.ReadRLEFrame(&length, true)); // the frame was consumed
}

// ---------------------------------------------------------------------------------------
// Raw ring
// ---------------------------------------------------------------------------------------

TEST_F(ReadbackTest, RawReadsWaitOnlyWhenAskedOrThreeFramesPend)
{
    const Pixels pixels = RandomRuns(16, 8, 3);
    SetFrame(pixels, 16, 8);
    Fwd::RenderReadbackHandler& handler = Make(16, 8, 0);
    EXPECT_FALSE(handler.ReadFrame(true, false)); // nothing captured
    EXPECT_EQ(handler.GetFrameData(), nullptr);

    ASSERT_TRUE(handler.CopyFrame());
    EXPECT_FALSE(handler.ReadFrame(false, false)); // still busy: nothing consumed
    ASSERT_TRUE(handler.ReadFrame(true, false));
    ASSERT_NE(handler.GetFrameData(), nullptr);
    EXPECT_EQ(Pixels(handler.GetFrameData(), handler.GetFrameData() + pixels.size()), pixels);

    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(handler.CopyFrame());
    EXPECT_TRUE(handler.ReadFrame(false, true)); // three pending: waits although not asked
    Pixels swapped = pixels;
    for (size_t i = 0; i < swapped.size(); i += 4)
        std::swap(swapped[i], swapped[i + 2]);
    EXPECT_EQ(Pixels(handler.GetFrameData(), handler.GetFrameData() + pixels.size()), swapped);
}

TEST_F(ReadbackTest, AFifthCaptureIsRefusedAndOverwritesNothing)
{
    SetFrame(Solid(16, 0xFF0000FFu), 4, 4);
    Fwd::RenderReadbackHandler& handler = Make(4, 4, 0);
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(handler.CopyFrame());
    SetFrame(Solid(16, 0xFF00FF00u), 4, 4);
    EXPECT_FALSE(handler.CopyFrame());
    ASSERT_TRUE(handler.ReadFrame(true, false));
    EXPECT_EQ(Pixels(handler.GetFrameData(), handler.GetFrameData() + 64), Solid(16, 0xFF0000FFu));
    EXPECT_TRUE(handler.CopyFrame()); // a slot is free again
}

TEST_F(ReadbackTest, FloatFormatsCopyTheirBytesPerPixelRowsPacked)
{
    struct Case {
        int32_t code;
        uint32_t format;
        uint32_t bytesPerPixel;
    };
    constexpr uint32_t kWidth = 5, kHeight = 3;
    for (const Case& c : {Case{6, kRGBA16F, 8}, Case{7, kRGBA32F, 16}, Case{8, kR16F, 2}}) {
        SCOPED_TRACE(c.code);
        std::vector<uint8_t> bytes(kWidth * kHeight * c.bytesPerPixel);
        if (c.format == kRGBA32F) {
            for (size_t i = 0; i < bytes.size() / 4; ++i) {
                const float v = static_cast<float>(i) * 0.25f;
                std::memcpy(&bytes[i * 4], &v, 4);
            }
        } else {
            for (size_t i = 0; i < bytes.size() / 2; ++i) {
                const uint16_t h = static_cast<uint16_t>(0x3C00 + i); // finite halves
                std::memcpy(&bytes[i * 2], &h, 2);
            }
        }
        Fwd::RenderReadbackHandler& handler = Make(kWidth, kHeight, c.code);
        ASSERT_EQ(handler.GetRawTexture(0)->GetDesc().Format, c.format);
        ExportTarget(c.format, kWidth, kHeight, bytes.data(), kWidth * c.bytesPerPixel);
        ASSERT_TRUE(handler.CopyFrame());
        ASSERT_TRUE(handler.ReadFrame(true, true)); // convert leaves float formats alone
        EXPECT_EQ(std::vector<uint8_t>(handler.GetFrameData(), handler.GetFrameData() + bytes.size()), bytes);
    }
}

TEST_F(ReadbackTest, FormatCodesOutsideTheTableBehaveAsZero)
{
    for (int32_t code : {12, -1, 10}) {
        Fwd::RenderReadbackHandler& handler = Make(20, 6, code);
        EXPECT_EQ(handler.GetFormat(), 0);
        EXPECT_EQ(handler.GetRawTexture(3)->GetDesc().Format, kRGBA8);
        EXPECT_EQ(handler.GetBlockTexture(3)->GetDesc().Format, 71u);
        EXPECT_EQ(handler.GetBlockTexture(3)->GetDesc().Width, 20u);
        EXPECT_EQ(handler.GetBlockTexture(3)->GetDesc().Height, 8u);
        EXPECT_EQ(handler.GetCpuBufferSize(), 8u * 32 * 16);
    }
}

// ---------------------------------------------------------------------------------------
// Block ring
// ---------------------------------------------------------------------------------------

TEST_F(ReadbackTest, BlockCapturesDecodeToTheSource)
{
    constexpr uint32_t kSize = 16;
    Pixels pixels(kSize * kSize * 4);
    for (uint32_t y = 0; y < kSize; ++y)
        for (uint32_t x = 0; x < kSize; ++x) {
            uint8_t* p = &pixels[(y * kSize + x) * 4];
            p[0] = static_cast<uint8_t>(64 + x * 4);
            p[1] = static_cast<uint8_t>(32 + y * 4);
            p[2] = 128;
            p[3] = static_cast<uint8_t>(255 - x * 4);
        }
    SetFrame(pixels, kSize, kSize);
    struct Case {
        int32_t code;
        uint32_t format;
        uint32_t rowBytes;
        bool alpha;
    };
    for (const Case& c : {Case{1, 71, kSize * 2, false}, Case{2, 77, kSize * 4, true}}) {
        SCOPED_TRACE(c.code);
        Fwd::RenderReadbackHandler& handler = Make(kSize, kSize, c.code);
        ASSERT_TRUE(handler.CompressFrame(c.alpha));
        ASSERT_TRUE(handler.ReadCompressedFrame(true));
        const uint8_t* blocks = handler.GetCompressedData();
        ASSERT_NE(blocks, nullptr);
        TexImg::Image image;
        image.width = kSize;
        image.height = kSize;
        image.format = c.format;
        image.rowPitch = c.rowBytes * 4 / 4; // one block row
        image.slicePitch = c.rowBytes * (kSize / 4);
        image.pixels = const_cast<uint8_t*>(blocks);
        TexImg::ScratchImage decoded;
        ASSERT_EQ(TexImg::Decompress(image, kRGBA8, decoded), TexImg::Result::Ok);
        const TexImg::Image& out = decoded.GetImages()[0];
        Pixels rgba(kSize * kSize * 4);
        for (uint32_t y = 0; y < kSize; ++y)
            std::memcpy(&rgba[y * kSize * 4], out.pixels + y * out.rowPitch, kSize * 4);
        EXPECT_LE(MaxDifference(rgba, pixels, c.alpha), 24u);
    }
    Fwd::RenderReadbackHandler& hap = Make(kSize, kSize, 3);
    EXPECT_FALSE(hap.CompressFrame(false));
}

// ---------------------------------------------------------------------------------------
// Saving
// ---------------------------------------------------------------------------------------

TEST_F(ReadbackTest, WorkerFormatsAnswerFalseAndAreWrittenByTheRelease)
{
    Orvane::Test::TempFolder temp;
    const Pixels pixels = RandomRuns(24, 10, 9);
    SetFrame(pixels, 24, 10);
    Fwd::RenderReadbackHandler& handler = Make(24, 10, 12);
    const char* const names[] = {"frame.PNG", "frame.jpg", "frame.tga", "frame.exr"};
    for (const char* name : names) {
        ASSERT_TRUE(handler.CopyFrame());
        EXPECT_FALSE(handler.SaveFrame(temp.Native(name).c_str(), true, 95)) << name;
    }
    EXPECT_FALSE(handler.SaveFrame(temp.Native("none.png").c_str(), true, 95)); // nothing captured
    handler.ReleaseResources(); // joins the workers
    EXPECT_FALSE(std::filesystem::exists(temp.Native("none.png")));

    uint32_t width = 0, height = 0;
    EXPECT_EQ(DecodeImage(temp.Native("frame.PNG"), width, height), pixels);
    EXPECT_EQ(DecodeImage(temp.Native("frame.tga"), width, height), pixels);
    const Pixels jpeg = DecodeImage(temp.Native("frame.jpg"), width, height);
    EXPECT_EQ(width, 24u);
    EXPECT_LE(MaxDifference(jpeg, pixels, false), 64u);

    std::ifstream exrFile(temp.Native("frame.exr"), std::ios::binary);
    std::vector<uint8_t> exrBytes((std::istreambuf_iterator<char>(exrFile)), std::istreambuf_iterator<char>());
    Core::MemStream exrStream;
    exrStream.Attach(exrBytes.data(), exrBytes.size(), 0);
    Core::EXRLoader exr;
    ASSERT_TRUE(exr.ParseHeader(exrStream));
    ASSERT_EQ(exr.GetWidth() * exr.GetHeight(), 240u);
    int32_t channels[4] = {-1, -1, -1, -1};
    for (uint32_t c = 0; c < exr.GetNumChannels(); ++c)
        for (int32_t k = 0; k < 4; ++k)
            if (std::string(exr.GetChannelName(c)) == std::string(1, "RGBA"[k]))
                channels[k] = static_cast<int32_t>(c);
    std::vector<float> rgba(size_t(240) * 4, -1.0f);
    ASSERT_TRUE(exr.LoadChannelsInto(exrStream, channels, Core::EXRLoader::PIXEL_TYPE_FLOAT, rgba.data(),
                                     exr.GetWidth() * 16));
    float worst = 0.0f;
    for (size_t i = 0; i < rgba.size(); ++i)
        worst = std::max(worst, std::fabs(rgba[i] - pixels[i] / 255.0f));
    EXPECT_LT(worst, 0.002f);
}

TEST_F(ReadbackTest, OtherFormatsAreWrittenAtOnce)
{
    Orvane::Test::TempFolder temp;
    const Pixels pixels = RandomRuns(12, 7, 5);
    SetFrame(pixels, 12, 7);
    Fwd::RenderReadbackHandler& handler = Make(12, 7, 0);
    for (const char* name : {"a.bmp", "b.tif", "c.dds", "d"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(handler.CopyFrame());
        EXPECT_TRUE(handler.SaveFrame(temp.Native(name).c_str(), true, 80));
    }
    uint32_t width = 0, height = 0;
    EXPECT_EQ(MaxDifference(DecodeImage(temp.Native("a.bmp"), width, height), pixels, false), 0u);

    TIFF* tiff = TIFFOpen(temp.Native("b.tif").c_str(), "r");
    ASSERT_NE(tiff, nullptr);
    uint32_t tiffWidth = 0, tiffHeight = 0;
    uint16_t samples = 0;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &tiffWidth);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &tiffHeight);
    TIFFGetField(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
    ASSERT_EQ(tiffWidth, 12u);
    ASSERT_EQ(tiffHeight, 7u);
    ASSERT_EQ(samples, 4);
    Pixels tif(12 * 7 * 4);
    for (uint32_t y = 0; y < 7; ++y)
        ASSERT_EQ(TIFFReadScanline(tiff, &tif[y * 12 * 4], y, 0), 1);
    TIFFClose(tiff);
    EXPECT_EQ(tif, pixels);

    for (const char* name : {"c.dds", "d"}) {
        const std::vector<uint8_t> bytes = ReadFile(temp.Native(name));
        TexImg::TexMetadata metadata;
        TexImg::ScratchImage image;
        ASSERT_EQ(TexImg::LoadFromDDSMemory(bytes.data(), bytes.size(), TexImg::DDS_FLAGS_NONE, &metadata, image),
                  TexImg::Result::Ok)
            << name;
        EXPECT_EQ(metadata.format, kRGBA8);
        EXPECT_EQ(Pixels(image.GetPixels(), image.GetPixels() + pixels.size()), pixels);
    }
    EXPECT_EQ(handler.GetSaveWorkerCount(), Fwd::RenderReadbackHandler::WorkerCountFor(std::thread::hardware_concurrency()));
}

TEST_F(ReadbackTest, WorkersFollowTheProcessorCount)
{
    const uint32_t table[][2] = {{1, 1}, {2, 1}, {3, 2}, {4, 3}, {5, 4}, {8, 4}, {64, 4}};
    for (const auto& row : table)
        EXPECT_EQ(Fwd::RenderReadbackHandler::WorkerCountFor(row[0]), row[1]) << row[0];

    Fwd::RenderReadbackHandler::SetProcessorCountFunction([]() -> uint32_t { return 4; });
    Orvane::Test::TempFolder temp;
    SetFrame(Solid(16, 0xFF808080u), 4, 4);
    Fwd::RenderReadbackHandler& handler = Make(4, 4, 0);
    // More images than workers: each waits for an idle worker, none is replaced.
    for (int i = 0; i < 8; ++i) {
        ASSERT_TRUE(handler.CopyFrame());
        handler.SaveFrame(temp.Native("f" + std::to_string(i) + ".png").c_str(), true, 90);
    }
    EXPECT_EQ(handler.GetSaveWorkerCount(), 3u);
    EXPECT_EQ(handler.GetSaveWorker(0)->GetJpegQuality(), 90);
    handler.ReleaseResources();
    EXPECT_EQ(handler.GetSaveWorkerCount(), 0u);
    for (int i = 0; i < 8; ++i) {
        uint32_t width = 0, height = 0;
        EXPECT_EQ(DecodeImage(temp.Native("f" + std::to_string(i) + ".png"), width, height), Solid(16, 0xFF808080u))
            << i;
    }
}

TEST_F(ReadbackTest, AWorkerRefusesImagesPastItsCapacityOrUnwritablePaths)
{
    Orvane::Test::TempFolder temp;
    Fwd::ImageSaveWorkerThread worker(2, 2, 0, 90); // 128 bytes: images of up to 32 pixels
    const Pixels pixels = Solid(64, 0xFF2060A0u);
    EXPECT_FALSE(worker.QueueImage(pixels.data(), 8, 8, 0, 0, temp.Native("big.png").c_str(), 32));
    EXPECT_FALSE(worker.QueueImage(pixels.data(), 4, 4, 0, 0, temp.Native("no/such/x.png").c_str(), 16));
    EXPECT_TRUE(worker.IsIdle());
    EXPECT_TRUE(worker.QueueImage(pixels.data(), 4, 4, 0, 0, temp.Native("ok.png").c_str(), 16));
    EXPECT_FALSE(worker.IsIdle());
    EXPECT_FALSE(worker.QueueImage(pixels.data(), 4, 4, 0, 0, temp.Native("later.png").c_str(), 16));
    ASSERT_TRUE(worker.Start());
    worker.WaitUntilIdle();
    worker.RequestStop();
    worker.Join();
    uint32_t width = 0, height = 0;
    EXPECT_EQ(DecodeImage(temp.Native("ok.png"), width, height), Solid(16, 0xFF2060A0u));
    EXPECT_FALSE(std::filesystem::exists(temp.Native("later.png")));
}

// ---------------------------------------------------------------------------------------
// Encoders, upscaling and release
// ---------------------------------------------------------------------------------------

TEST_F(ReadbackTest, LCQualitySelectsTheThresholdsAndNoEncoderExists)
{
    SetFrame(Solid(64, 0xFF000000u), 8, 8);
    Fwd::RenderReadbackHandler& handler = Make(8, 8, 4);
    EXPECT_FALSE(handler.CreateVideoEncoder("x.mp4", 8, 8));
    struct Row {
        uint32_t quality;
        float luma, chroma;
    };
    for (const Row& row : {Row{0, 0.35f, 1.4f}, Row{199, 0.35f, 1.4f}, Row{200, 0.25f, 1.0f}, Row{600, 0.05f, 0.2f},
                           Row{800, 0.002f, 0.005f}, Row{5000, 0.002f, 0.005f}}) {
        SCOPED_TRACE(row.quality);
        EXPECT_FALSE(handler.CompressFrameLC(row.quality, false)); // no LC stream coder
        ASSERT_NE(handler.GetLCEncoder(), nullptr);
        EXPECT_FLOAT_EQ(handler.GetLCEncoder()->m_lumaErrorThreshold.GetValue(), row.luma);
        EXPECT_FLOAT_EQ(handler.GetLCEncoder()->m_chromaErrorThreshold.GetValue(), row.chroma);
        uint32_t length = 7;
        EXPECT_FALSE(handler.ReadLCFrame(&length, true));
        EXPECT_EQ(length, 0u);
    }
    Fwd::VideoCompressionPostProcess fresh;
    EXPECT_FLOAT_EQ(fresh.m_lumaErrorThreshold.GetDefaultValue(), 0.15f);
    EXPECT_FLOAT_EQ(fresh.m_chromaErrorThreshold.GetDefaultValue(), 0.2f);
}

TEST_F(ReadbackTest, UpscalingByTwoGivesATargetTwiceTheSourceSize)
{
    Pixels pixels(8 * 4 * 4);
    for (uint32_t i = 0; i < 32; ++i) {
        const uint32_t colour = (i % 8) < 4 ? 0xFF0000FFu : 0xFFFF0000u; // left red, right blue
        std::memcpy(&pixels[i * 4], &colour, 4);
    }
    SetFrame(pixels, 8, 4);
    Fwd::RenderReadbackHandler& handler = Make(16, 8, 0);
    EXPECT_FALSE(handler.IsUpscalerAvailable());
    EXPECT_FALSE(handler.UpscaleFrame(1, true)); // no AI service
    ASSERT_TRUE(handler.UpscaleFrame(1, false));
    D3D11::RenderTarget* own = handler.GetOwnSourceTarget();
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->GetWidth(), 16u);
    EXPECT_EQ(own->GetHeight(), 8u);
    // The up-scaled frame is what the next capture reads.
    ASSERT_TRUE(handler.CopyFrame());
    ASSERT_TRUE(handler.ReadFrame(true, false));
    const uint8_t* frame = handler.GetFrameData();
    EXPECT_EQ(frame[0], 255);          // red at the left edge
    EXPECT_EQ(frame[15 * 4 + 2], 255); // blue at the right edge
    // Sizes past the largest texture are refused, also where 32 bits would wrap.
    EXPECT_FALSE(handler.UpscaleFrame(31, false));
    EXPECT_FALSE(handler.UpscaleFrame(62, false));
}

TEST_F(ReadbackTest, TheExportNodesTargetReplacesTheFrameOnceItHasOne)
{
    EXPECT_TRUE(m_node.IsKindOf(Fwd::ExportVideoPostProcessNode::kTypeId));
    EXPECT_TRUE(m_node.IsKindOf(Fwd::BasePostProcessNode::kPrime));
    EXPECT_EQ(m_node.GetOutputTarget(), nullptr);
    SetFrame(Solid(16, 0xFF0000FFu), 4, 4);
    Fwd::RenderReadbackHandler& handler = Make(4, 4, 0);
    handler.m_sourceNode = static_cast<Core::BaseNode*>(&m_node);
    ASSERT_TRUE(handler.CopyFrame()); // no export target yet: the device's frame
    ASSERT_TRUE(handler.ReadFrame(true, false));
    EXPECT_EQ(Pixels(handler.GetFrameData(), handler.GetFrameData() + 64), Solid(16, 0xFF0000FFu));
    const Pixels green = Solid(16, 0xFF00FF00u);
    ExportTarget(kRGBA8, 4, 4, green.data(), 16);
    ASSERT_TRUE(handler.CopyFrame());
    ASSERT_TRUE(handler.ReadFrame(true, false));
    EXPECT_EQ(Pixels(handler.GetFrameData(), handler.GetFrameData() + 64), green);
}

TEST_F(ReadbackTest, TheReleaseReturnsEveryBorrowedBufferAndTheSharedEffect)
{
    const uint64_t before = Cache()->GetLockedMemorySizeKB();
    SetFrame(RandomRuns(64, 32, 2), 64, 32);
    const uint64_t withFrame = Cache()->GetLockedMemorySizeKB();
    EXPECT_GT(withFrame, before);
    Fwd::RenderReadbackHandler& first = Make(64, 32, 4);
    auto second = std::make_unique<Fwd::RenderReadbackHandler>();
    ASSERT_TRUE(second->Create(64, 32, 4));
    ASSERT_TRUE(first.CompressFrameRLE(true));
    ASSERT_TRUE(second->CompressFrameRLE(false));
    ASSERT_TRUE(first.UpscaleFrame(1, false));
    EXPECT_GT(Cache()->GetLockedMemorySizeKB(), withFrame); // the up-scaled target
    ASSERT_NE(Fwd::RLECompressor::GetSharedEffect(), nullptr);
    first.ReleaseResources();
    EXPECT_EQ(Cache()->GetLockedMemorySizeKB(), withFrame);
    EXPECT_NE(Fwd::RLECompressor::GetSharedEffect(), nullptr); // the second still holds it
    second.reset();
    EXPECT_EQ(Fwd::RLECompressor::GetSharedEffect(), nullptr);
}

TEST_F(ReadbackTest, FloatFramesSaveAsSaturatedBytes)
{
    Orvane::Test::TempFolder temp;
    // R below 0, G a half, B above 1, A 1; then the single-channel form as grey.
    const float rgba[4 * 4] = {-1.0f, 0.5f, 2.0f, 1.0f, 0.0f, 1.0f, 0.25f, 1.0f,
                               1.0f,  0.0f, 0.0f, 1.0f, 0.75f, 0.75f, 0.75f, 1.0f};
    Fwd::RenderReadbackHandler& handler = Make(2, 2, 7);
    ExportTarget(kRGBA32F, 2, 2, rgba, 2 * 16);
    ASSERT_TRUE(handler.CopyFrame());
    EXPECT_FALSE(handler.SaveFrame(temp.Native("float.png").c_str(), true, 90));
    ASSERT_TRUE(handler.CopyFrame());
    EXPECT_TRUE(handler.SaveFrame(temp.Native("float.bmp").c_str(), true, 90));
    handler.ReleaseResources();
    const Pixels expected = {0, 128, 255, 255, 0, 255, 64, 255, 255, 0, 0, 255, 191, 191, 191, 255};
    uint32_t width = 0, height = 0;
    EXPECT_EQ(DecodeImage(temp.Native("float.png"), width, height), expected);
    EXPECT_EQ(DecodeImage(temp.Native("float.bmp"), width, height), expected);
}
