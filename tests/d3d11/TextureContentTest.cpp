// Texture content: image files by extension (PNG formats, OpenEXR channels, TGA, BMP, HDR,
// DDS), images in memory, mip chains made on the GPU, block-compressed copies written as
// DDS files, and CPU-readable thumbnails.
#include "D3D11Fixture.h"

#include "Core/Renderer/BMPLoader.h"
#include "Core/System/FileStream.h"
#include "LogCapture.h"
#include "d3d11/Texture.h"
#include "platform/teximg/TexImg.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace Orvane::Test {

namespace {

constexpr uint32_t kAllLevels = 0xFFFFFFFFu;
constexpr uint32_t kFormatBC1Unorm = 71;
constexpr uint32_t kContentFormatBC3Unorm = 77;

std::string TempPath(const std::string& name)
{
    return ::testing::TempDir() + "orvane_texcontent_" + std::to_string(getpid()) + "_" + name;
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void PutBE32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(value >> shift));
}

template <typename T>
void PutLE(std::vector<uint8_t>& out, T value)
{
    uint8_t bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    out.insert(out.end(), bytes, bytes + sizeof(T));
}

// ---- PNG files: stored (uncompressed) deflate blocks, filter 0 on every row -------------

uint32_t PngCrc(const uint8_t* data, size_t size)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void PutChunk(std::vector<uint8_t>& png, const char* type, const std::vector<uint8_t>& data)
{
    PutBE32(png, static_cast<uint32_t>(data.size()));
    std::vector<uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    png.insert(png.end(), body.begin(), body.end());
    PutBE32(png, PngCrc(body.data(), body.size()));
}

// Rows of samples as PNG stores them (16-bit samples big-endian), without filter bytes.
std::vector<uint8_t> MakePng(uint32_t width, uint32_t height, uint8_t bitDepth, uint8_t colourType,
                             const std::vector<uint8_t>& rows, const std::vector<uint8_t>& palette = {})
{
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    std::vector<uint8_t> header;
    PutBE32(header, width);
    PutBE32(header, height);
    header.insert(header.end(), {bitDepth, colourType, 0, 0, 0});
    PutChunk(png, "IHDR", header);
    if (!palette.empty())
        PutChunk(png, "PLTE", palette);
    const size_t rowBytes = rows.size() / height;
    std::vector<uint8_t> raw;
    for (uint32_t y = 0; y < height; ++y) {
        raw.push_back(0);
        raw.insert(raw.end(), rows.begin() + static_cast<std::ptrdiff_t>(y * rowBytes),
                   rows.begin() + static_cast<std::ptrdiff_t>((y + 1) * rowBytes));
    }
    std::vector<uint8_t> zlib = {0x78, 0x01, 0x01};
    PutLE<uint16_t>(zlib, static_cast<uint16_t>(raw.size()));
    PutLE<uint16_t>(zlib, static_cast<uint16_t>(~raw.size()));
    zlib.insert(zlib.end(), raw.begin(), raw.end());
    uint32_t a = 1, b = 0;
    for (uint8_t byte : raw) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    PutBE32(zlib, (b << 16) | a);
    PutChunk(png, "IDAT", zlib);
    PutChunk(png, "IEND", {});
    return png;
}

// ---- OpenEXR files: scanline, uncompressed, one line per block -----------------------------

struct ExrChannel {
    std::string name;
    int pixelType; // 0 UINT, 1 HALF, 2 FLOAT
    std::vector<uint32_t> values; // one per pixel; halves in the low 16 bits
};

void PutAttribute(std::vector<uint8_t>& out, const char* name, const char* type, const std::vector<uint8_t>& value)
{
    out.insert(out.end(), name, name + std::strlen(name) + 1);
    out.insert(out.end(), type, type + std::strlen(type) + 1);
    PutLE<int32_t>(out, static_cast<int32_t>(value.size()));
    out.insert(out.end(), value.begin(), value.end());
}

// Channels given in name order, as the format stores them.
std::vector<uint8_t> MakeExr(int32_t width, int32_t height, const std::vector<ExrChannel>& channels)
{
    std::vector<uint8_t> exr = {0x76, 0x2F, 0x31, 0x01, 2, 0, 0, 0};
    std::vector<uint8_t> list;
    for (const ExrChannel& c : channels) {
        list.insert(list.end(), c.name.begin(), c.name.end());
        list.push_back(0);
        PutLE<int32_t>(list, c.pixelType);
        list.insert(list.end(), {0, 0, 0, 0});
        PutLE<int32_t>(list, 1);
        PutLE<int32_t>(list, 1);
    }
    list.push_back(0);
    PutAttribute(exr, "channels", "chlist", list);
    PutAttribute(exr, "compression", "compression", {0});
    std::vector<uint8_t> box;
    for (int32_t v : {0, 0, width - 1, height - 1})
        PutLE<int32_t>(box, v);
    PutAttribute(exr, "dataWindow", "box2i", box);
    PutAttribute(exr, "displayWindow", "box2i", box);
    PutAttribute(exr, "lineOrder", "lineOrder", {0});
    std::vector<uint8_t> one;
    PutLE<float>(one, 1.0f);
    PutAttribute(exr, "pixelAspectRatio", "float", one);
    std::vector<uint8_t> centre;
    PutLE<float>(centre, 0.0f);
    PutLE<float>(centre, 0.0f);
    PutAttribute(exr, "screenWindowCenter", "v2f", centre);
    PutAttribute(exr, "screenWindowWidth", "float", one);
    exr.push_back(0);

    std::vector<std::vector<uint8_t>> blocks;
    for (int32_t y = 0; y < height; ++y) {
        std::vector<uint8_t> data;
        for (const ExrChannel& c : channels)
            for (int32_t x = 0; x < width; ++x) {
                const uint32_t value = c.values[static_cast<size_t>(y * width + x)];
                if (c.pixelType == 1)
                    PutLE<uint16_t>(data, static_cast<uint16_t>(value));
                else
                    PutLE<uint32_t>(data, value);
            }
        std::vector<uint8_t> block;
        PutLE<int32_t>(block, y);
        PutLE<int32_t>(block, static_cast<int32_t>(data.size()));
        block.insert(block.end(), data.begin(), data.end());
        blocks.push_back(block);
    }
    uint64_t offset = exr.size() + 8 * static_cast<uint64_t>(height);
    for (const auto& block : blocks) {
        PutLE<uint64_t>(exr, offset);
        offset += block.size();
    }
    for (const auto& block : blocks)
        exr.insert(exr.end(), block.begin(), block.end());
    return exr;
}

uint32_t FloatBits(float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, 4);
    return bits;
}

float FloatAt(const std::vector<uint8_t>& bytes, size_t index)
{
    float value = 0;
    std::memcpy(&value, &bytes[index * 4], 4);
    return value;
}

uint16_t HalfAt(const std::vector<uint8_t>& bytes, size_t index)
{
    uint16_t value = 0;
    std::memcpy(&value, &bytes[index * 2], 2);
    return value;
}

class TextureContentTest : public D3D11Test {
protected:
    void TearDown() override
    {
        for (D3D11::Texture* texture : m_textures)
            texture->Release();
        m_textures.clear();
        if (m_cache)
            m_device->DestroyRenderTargetCache();
        for (const std::string& path : m_files)
            std::remove(path.c_str());
        D3D11Test::TearDown();
    }

    D3D11::Texture* NewTexture()
    {
        m_textures.push_back(new D3D11::Texture());
        return m_textures.back();
    }

    std::string File(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        const std::string path = TempPath(name);
        WriteFile(path, bytes);
        m_files.push_back(path);
        return path;
    }

    D3D11::Texture* Load(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        D3D11::Texture* texture = NewTexture();
        const std::string path = File(name, bytes);
        EXPECT_TRUE(texture->CreateFromFile(path));
        EXPECT_EQ(texture->GetName(), path);
        return texture;
    }

    D3D11::Texture* MakeRGBA(uint32_t width, uint32_t height, const std::vector<uint8_t>& pixels, bool uav = false)
    {
        D3D11::Texture* texture = NewTexture();
        EXPECT_TRUE(texture->Create(width, height, 1, Gpu::FORMAT_R8G8B8A8_UNORM, false, pixels.data(), width * 4, 0,
                                    uav, 0));
        return texture;
    }

    void UseRenderTargetCache()
    {
        ASSERT_TRUE(m_device->CreateRenderTargetCache());
        m_cache = true;
    }

    std::vector<uint8_t> Read(D3D11::Texture* texture, uint32_t level = 0)
    {
        return ReadSubresource(texture->GetTexture2D(), level);
    }

    std::vector<D3D11::Texture*> m_textures;
    std::vector<std::string> m_files;
    bool m_cache = false;
};

// A smooth 64 x 64 picture that block compression keeps close.
std::vector<uint8_t> Gradient(uint32_t size)
{
    std::vector<uint8_t> pixels(static_cast<size_t>(size) * size * 4);
    for (uint32_t y = 0; y < size; ++y)
        for (uint32_t x = 0; x < size; ++x) {
            uint8_t* p = &pixels[(static_cast<size_t>(y) * size + x) * 4];
            p[0] = static_cast<uint8_t>(x * 255 / (size - 1));
            p[1] = static_cast<uint8_t>(y * 255 / (size - 1));
            p[2] = 128;
            p[3] = 255;
        }
    return pixels;
}

std::vector<uint8_t> Uniform(uint32_t width, uint32_t height, std::array<uint8_t, 4> colour)
{
    std::vector<uint8_t> pixels;
    for (uint32_t i = 0; i < width * height; ++i)
        pixels.insert(pixels.end(), colour.begin(), colour.end());
    return pixels;
}

} // namespace

// ---- files ---------------------------------------------------------------------------------

TEST_F(TextureContentTest, PngFormatTable)
{
    struct Case {
        const char* name;
        uint8_t colourType;
        uint8_t bitDepth;
        std::vector<uint8_t> rows; // 2 x 1 pixels
        uint32_t format;
        std::vector<uint8_t> firstTexel;
    };
    const std::vector<uint8_t> palette = {10, 20, 30, 40, 50, 60};
    const Case cases[] = {
        {"grey 8", 0, 8, {77, 78}, Gpu::FORMAT_R8_UNORM, {77}},
        {"grey 16", 0, 16, {0x12, 0x34, 0, 0}, Gpu::FORMAT_R16_UNORM, {0x34, 0x12}},
        {"grey alpha 8", 4, 8, {77, 200, 0, 0}, Gpu::FORMAT_R8G8_UNORM, {77, 200}},
        {"grey alpha 16", 4, 16, {0x12, 0x34, 0x56, 0x78, 0, 0, 0, 0}, Gpu::FORMAT_R16G16_UNORM, {0x34, 0x12, 0x78, 0x56}},
        {"rgb 8", 2, 8, {1, 2, 3, 4, 5, 6}, Gpu::FORMAT_R8G8B8A8_UNORM, {1, 2, 3, 255}},
        {"rgba 8", 6, 8, {1, 2, 3, 4, 5, 6, 7, 8}, Gpu::FORMAT_R8G8B8A8_UNORM, {1, 2, 3, 4}},
        {"palette", 3, 8, {1, 0}, Gpu::FORMAT_R8G8B8A8_UNORM, {40, 50, 60, 255}},
        {"rgba 16", 6, 16, std::vector<uint8_t>(16, 0x80), Gpu::FORMAT_R16G16B16A16_UNORM, std::vector<uint8_t>(8, 0x80)},
        {"rgb 16", 2, 16, std::vector<uint8_t>(12, 0x40), Gpu::FORMAT_R16G16B16A16_UNORM,
         {0x40, 0x40, 0x40, 0x40, 0x40, 0x40, 0xFF, 0xFF}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        D3D11::Texture* texture =
            Load("table.png", MakePng(2, 1, c.bitDepth, c.colourType, c.rows, c.colourType == 3 ? palette : std::vector<uint8_t>{}));
        ASSERT_NE(texture->GetTexture2D(), nullptr);
        EXPECT_EQ(texture->GetDesc().Format, c.format);
        EXPECT_EQ(texture->GetDesc().Width, 2u);
        EXPECT_EQ(texture->GetDesc().MipLevels, 1u);
        const std::vector<uint8_t> texels = Read(texture);
        ASSERT_GE(texels.size(), c.firstTexel.size());
        EXPECT_EQ(std::vector<uint8_t>(texels.begin(), texels.begin() + static_cast<std::ptrdiff_t>(c.firstTexel.size())),
                  c.firstTexel);
    }
}

TEST_F(TextureContentTest, ExtensionsIgnoreCaseAndPickTheReader)
{
    const std::vector<uint8_t> png = MakePng(2, 1, 8, 6, {1, 2, 3, 4, 5, 6, 7, 8});
    D3D11::Texture* upper = Load("UPPER.PNG", png);
    EXPECT_EQ(upper->GetDesc().Format, uint32_t(Gpu::FORMAT_R8G8B8A8_UNORM));
    EXPECT_EQ(Read(upper), std::vector<uint8_t>({1, 2, 3, 4, 5, 6, 7, 8}));

    // Uncompressed top-down 32-bit TGA (BGRA in the file) and an 8-bit grey one.
    std::vector<uint8_t> tga = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 1, 0, 32, 0x28};
    tga.insert(tga.end(), {3, 2, 1, 4, 7, 6, 5, 8});
    EXPECT_EQ(Read(Load("a.Tga", tga)), std::vector<uint8_t>({1, 2, 3, 4, 5, 6, 7, 8}));
    std::vector<uint8_t> grey = {0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 1, 0, 8, 0x20, 90, 91};
    EXPECT_EQ(Read(Load("grey.tga", grey)), std::vector<uint8_t>({90, 90, 90, 255, 91, 91, 91, 255}));

    // BMP through the system's own writer: alpha comes back opaque.
    const std::string bmpPath = TempPath("a.bmp");
    m_files.push_back(bmpPath);
    {
        const uint8_t pixels[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
        Core::FileStream out;
        ASSERT_TRUE(out.Create(bmpPath));
        ASSERT_TRUE(Core::BMPLoader::Save(pixels, 1, 3, out));
    }
    D3D11::Texture* bmp = NewTexture();
    ASSERT_TRUE(bmp->CreateFromFile(bmpPath));
    EXPECT_EQ(Read(bmp), std::vector<uint8_t>({1, 2, 3, 255, 5, 6, 7, 255, 9, 10, 11, 255}));

    // Radiance pictures: a file of one byte fails, a valid one loads as half floats.
    D3D11::Texture* shortHdr = NewTexture();
    EXPECT_FALSE(shortHdr->CreateFromFile(File("short.hdr", {'#'})));
    EXPECT_EQ(shortHdr->GetTexture2D(), nullptr);
    const std::string text = "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 1 +X 1\n";
    std::vector<uint8_t> hdr(text.begin(), text.end());
    hdr.insert(hdr.end(), {128, 64, 32, 129});
    D3D11::Texture* picture = Load("a.HDR", hdr);
    EXPECT_EQ(picture->GetDesc().Format, uint32_t(Gpu::FORMAT_R16G16B16A16_FLOAT));
    EXPECT_EQ(HalfAt(Read(picture), 0), 0x3C04); // 1.00390625
}

TEST_F(TextureContentTest, OpenExrChannels)
{
    const uint16_t halfOne = 0x3C00, halfTwo = 0x4000, halfHalf = 0x3800;
    // Only a channel named Y: nothing to load.
    D3D11::Texture* luminance = NewTexture();
    EXPECT_FALSE(luminance->CreateFromFile(File("y.exr", MakeExr(2, 1, {{"Y", 1, {halfOne, halfOne}}}))));
    EXPECT_EQ(luminance->GetTexture2D(), nullptr);

    // A single R channel gives a one-channel float texture of its own precision.
    D3D11::Texture* red = Load("r.exr", MakeExr(2, 1, {{"R", 2, {FloatBits(0.25f), FloatBits(7.5f)}}}));
    EXPECT_EQ(red->GetDesc().Format, uint32_t(Gpu::FORMAT_R32_FLOAT));
    EXPECT_EQ(FloatAt(Read(red), 1), 7.5f);
    D3D11::Texture* redHalf = Load("rh.exr", MakeExr(2, 1, {{"R", 1, {halfOne, halfTwo}}}));
    EXPECT_EQ(redHalf->GetDesc().Format, uint32_t(Gpu::FORMAT_R16_FLOAT));
    EXPECT_EQ(HalfAt(Read(redHalf), 1), halfTwo);

    // Half RGB: four half floats with alpha 0.
    D3D11::Texture* rgb = Load(
        "rgb.exr", MakeExr(2, 1, {{"B", 1, {halfHalf, halfHalf}}, {"G", 1, {halfTwo, halfTwo}}, {"R", 1, {halfOne, 0}}}));
    EXPECT_EQ(rgb->GetDesc().Format, uint32_t(Gpu::FORMAT_R16G16B16A16_FLOAT));
    const std::vector<uint8_t> texels = Read(rgb);
    EXPECT_EQ(HalfAt(texels, 0), halfOne);
    EXPECT_EQ(HalfAt(texels, 1), halfTwo);
    EXPECT_EQ(HalfAt(texels, 2), halfHalf);
    EXPECT_EQ(HalfAt(texels, 3), 0);
    EXPECT_EQ(HalfAt(texels, 4), 0);

    // Unsigned channels become floats scaled by 1/255.
    D3D11::Texture* counts = Load("u.exr", MakeExr(1, 1, {{"A", 0, {255}}, {"G", 0, {51}}}));
    EXPECT_EQ(counts->GetDesc().Format, uint32_t(Gpu::FORMAT_R32G32B32A32_FLOAT));
    const std::vector<uint8_t> scaled = Read(counts);
    EXPECT_EQ(FloatAt(scaled, 0), 0.0f);
    EXPECT_NEAR(FloatAt(scaled, 1), 0.2f, 1e-6);
    EXPECT_NEAR(FloatAt(scaled, 3), 1.0f, 1e-6);

    // Channels of mixed types take the largest type; a channel of another name sorting
    // before R takes no component.
    D3D11::Texture* mixed = Load(
        "mixed.exr", MakeExr(2, 1, {{"Depth", 2, {FloatBits(9.0f), FloatBits(9.0f)}}, {"G", 2, {FloatBits(0.75f), FloatBits(-3.0f)}},
                                    {"R", 1, {halfTwo, halfHalf}}}));
    EXPECT_EQ(mixed->GetDesc().Format, uint32_t(Gpu::FORMAT_R32G32B32A32_FLOAT));
    const std::vector<uint8_t> wide = Read(mixed);
    EXPECT_EQ(FloatAt(wide, 0), 2.0f);
    EXPECT_EQ(FloatAt(wide, 1), 0.75f);
    EXPECT_EQ(FloatAt(wide, 2), 0.0f);
    EXPECT_EQ(FloatAt(wide, 3), 0.0f);
    EXPECT_EQ(FloatAt(wide, 4), 0.5f);
    EXPECT_EQ(FloatAt(wide, 5), -3.0f);
}

TEST_F(TextureContentTest, DdsLoadsItsTopLevelOnly)
{
    TexImg::ScratchImage chain;
    ASSERT_EQ(chain.Initialize2D(Gpu::FORMAT_R8G8B8A8_UNORM, 8, 8, 1, 0), TexImg::Result::Ok);
    ASSERT_EQ(chain.GetMetadata().mipLevels, 4u);
    for (size_t i = 0; i < chain.GetPixelsSize(); ++i)
        chain.GetPixels()[i] = static_cast<uint8_t>(i);
    std::vector<uint8_t> dds;
    ASSERT_EQ(TexImg::SaveToDDSMemory(chain.GetImages(), chain.GetImageCount(), chain.GetMetadata(), 0, dds),
              TexImg::Result::Ok);
    D3D11::Texture* texture = Load("mips.dds", dds);
    EXPECT_EQ(texture->GetDesc().MipLevels, 1u);
    EXPECT_EQ(texture->GetDesc().Width, 8u);
    EXPECT_EQ(texture->GetLevelShaderViews().GetCount(), 0u);
    EXPECT_NE(texture->GetShaderView(), nullptr);
    const std::vector<uint8_t> top(chain.GetPixels(), chain.GetPixels() + 8 * 8 * 4);
    EXPECT_EQ(Read(texture), top);

    // The same bytes from memory: no name.
    D3D11::Texture* fromMemory = NewTexture();
    ASSERT_TRUE(fromMemory->CreateFromMemory(dds.data(), dds.size(), ".DDS"));
    EXPECT_EQ(fromMemory->GetName(), "");
    EXPECT_EQ(fromMemory->GetDesc().MipLevels, 1u);
}

TEST_F(TextureContentTest, FailuresAreReported)
{
    LogCapture cap;
    const std::string missing = TempPath("missing.png");
    D3D11::Texture* texture = NewTexture();
    EXPECT_FALSE(texture->CreateFromFile(missing));
    EXPECT_EQ(texture->GetTexture2D(), nullptr);
    ASSERT_EQ(cap.Records().size(), 1u);
    EXPECT_EQ(cap.Records()[0].level, 1);
    EXPECT_EQ(cap.Records()[0].expression, "");
    EXPECT_EQ(cap.Records()[0].text, "unable to open texture: " + missing);

    cap.Clear();
    const std::vector<uint8_t> garbage(64, 0x5A);
    EXPECT_FALSE(texture->CreateFromMemory(garbage.data(), garbage.size(), ".jpg"));
    EXPECT_FALSE(texture->CreateFromMemory(garbage.data(), garbage.size(), ".dds"));
    ASSERT_EQ(cap.Records().size(), 2u);
    EXPECT_EQ(cap.Records()[1].level, 1);
    EXPECT_EQ(cap.Records()[1].text, "unable to get texture info from file in memory");
    EXPECT_EQ(texture->GetTexture2D(), nullptr);

    // An existing texture is refused by every loader.
    cap.Clear();
    const std::vector<uint8_t> png = MakePng(2, 1, 8, 0, {1, 2});
    D3D11::Texture* loaded = Load("once.png", png);
    EXPECT_FALSE(loaded->CreateFromFile(m_files.back()));
    EXPECT_FALSE(loaded->CreateFromMemory(png.data(), png.size(), ".png"));
    ASSERT_EQ(cap.Records().size(), 2u);
    EXPECT_EQ(cap.Records()[0].level, 2);
    EXPECT_EQ(cap.Records()[0].expression, "m_texture == 0");
    EXPECT_EQ(cap.Records()[0].text, "texture allready created");
    EXPECT_EQ(loaded->GetName(), m_files.back());
}

// ---- mip chains ------------------------------------------------------------------------------

TEST_F(TextureContentTest, GenerateMipMaps)
{
    UseRenderTargetCache();
    LogCapture cap;
    D3D11::Texture* narrow = MakeRGBA(4, 1024, Uniform(4, 1024, {1, 2, 3, 4}));
    Gpu::Texture2D* before = narrow->GetTexture2D();
    narrow->GenerateMipMaps(kAllLevels);
    EXPECT_EQ(narrow->GetTexture2D(), before);
    EXPECT_EQ(narrow->GetDesc().MipLevels, 1u);

    D3D11::Texture* square = MakeRGBA(512, 512, Uniform(512, 512, {40, 80, 120, 160}));
    square->GenerateMipMaps(kAllLevels);
    EXPECT_EQ(square->GetDesc().MipLevels, 8u);
    EXPECT_EQ(square->GetLevelShaderViews().GetCount(), 8u);
    EXPECT_NE(square->GetShaderView(), nullptr);
    EXPECT_EQ(Read(square, 7), Uniform(4, 4, {40, 80, 120, 160}));
    EXPECT_EQ(Read(square, 0), Uniform(512, 512, {40, 80, 120, 160}));
    // A texture that has levels is left as it is.
    before = square->GetTexture2D();
    square->GenerateMipMaps(kAllLevels);
    EXPECT_EQ(square->GetTexture2D(), before);

    D3D11::Texture* limited = MakeRGBA(512, 512, Uniform(512, 512, {0, 0, 0, 0}));
    limited->GenerateMipMaps(3);
    EXPECT_EQ(limited->GetDesc().MipLevels, 3u);
    EXPECT_TRUE(cap.Records().empty());

    D3D11::Texture* writable = MakeRGBA(64, 64, Uniform(64, 64, {0, 0, 0, 0}), true);
    before = writable->GetTexture2D();
    writable->GenerateMipMaps(kAllLevels);
    EXPECT_EQ(writable->GetTexture2D(), before);
    ASSERT_EQ(cap.Records().size(), 1u);
    EXPECT_EQ(cap.Records()[0].level, 1);
    EXPECT_EQ(cap.Records()[0].text, "GenerateMipMaps: can't generate mips for textures with UAVs.");

    cap.Clear();
    D3D11::Texture* compressed = NewTexture();
    const std::vector<uint8_t> blocks(16 * 16 / 2, 0);
    ASSERT_TRUE(compressed->Create(16, 16, 1, kFormatBC1Unorm, false, blocks.data(), 32, 0, false, 0));
    before = compressed->GetTexture2D();
    compressed->GenerateMipMaps(kAllLevels);
    EXPECT_EQ(compressed->GetTexture2D(), before);
    EXPECT_TRUE(cap.Records().empty());
}

// ---- compression and thumbnails ----------------------------------------------------------------

TEST_F(TextureContentTest, CompressToFileRoundTrip)
{
    const std::vector<uint8_t> pixels = Gradient(64);
    D3D11::Texture* source = MakeRGBA(64, 64, pixels);
    const std::string path = TempPath("compressed.dds");
    m_files.push_back(path);
    D3D11::Texture* compressed = NewTexture();
    ASSERT_TRUE(compressed->CompressToFile(64, 64, kContentFormatBC3Unorm, source, path));
    EXPECT_EQ(compressed->GetDesc().Format, kContentFormatBC3Unorm);
    EXPECT_NE(compressed->GetShaderView(), nullptr);

    D3D11::Texture* reloaded = NewTexture();
    ASSERT_TRUE(reloaded->CreateFromFile(path));
    EXPECT_EQ(reloaded->GetDesc().Format, kContentFormatBC3Unorm);
    EXPECT_EQ(reloaded->GetDesc().Width, 64u);
    std::vector<uint8_t> blocks = Read(reloaded);
    TexImg::Image image;
    image.width = 64;
    image.height = 64;
    image.format = kContentFormatBC3Unorm;
    image.rowPitch = 16 * 16;
    image.slicePitch = blocks.size();
    image.pixels = blocks.data();
    TexImg::ScratchImage decoded;
    ASSERT_EQ(TexImg::Decompress(image, Gpu::FORMAT_R8G8B8A8_UNORM, decoded), TexImg::Result::Ok);
    int worst = 0;
    for (size_t i = 0; i < pixels.size(); ++i)
        worst = std::max(worst, std::abs(int(decoded.GetPixels()[i]) - int(pixels[i])));
    EXPECT_LE(worst, 12);

    // Another size is resized first.
    D3D11::Texture* smaller = NewTexture();
    const std::string smallPath = TempPath("small.dds");
    m_files.push_back(smallPath);
    ASSERT_TRUE(smaller->CompressToFile(32, 16, kFormatBC1Unorm, source, smallPath));
    EXPECT_EQ(smaller->GetDesc().Width, 32u);
    EXPECT_EQ(smaller->GetDesc().Height, 16u);
}

TEST_F(TextureContentTest, CompressToAnUnwritablePathKeepsTheTexture)
{
    D3D11::Texture* source = MakeRGBA(16, 16, Gradient(16));
    D3D11::Texture* compressed = NewTexture();
    LogCapture cap;
    EXPECT_FALSE(compressed->CompressToFile(16, 16, kFormatBC1Unorm, source, "/nonexistent-orvane-folder/x.dds"));
    ASSERT_EQ(cap.Records().size(), 1u);
    EXPECT_EQ(cap.Records()[0].level, 2);
    EXPECT_EQ(cap.Records()[0].expression, "false");
    EXPECT_EQ(cap.Records()[0].text, "unable to compress image to file");
    ASSERT_NE(compressed->GetTexture2D(), nullptr);
    EXPECT_EQ(compressed->GetDesc().Format, kFormatBC1Unorm);
    EXPECT_EQ(compressed->GetShaderView(), nullptr);
}

TEST_F(TextureContentTest, ThumbnailIsAReadableStagingCopy)
{
    D3D11::Texture* source = MakeRGBA(64, 64, Uniform(64, 64, {200, 100, 50, 255}));
    D3D11::Texture* compressedSource = NewTexture();
    const std::string path = TempPath("thumbsource.dds");
    m_files.push_back(path);
    ASSERT_TRUE(compressedSource->CompressToFile(64, 64, kFormatBC1Unorm, source, path));

    for (D3D11::Texture* from : {source, compressedSource}) {
        D3D11::Texture* thumbnail = NewTexture();
        ASSERT_TRUE(thumbnail->CreateThumbnail(16, 8, from));
        const Gpu::Texture2DDesc& desc = thumbnail->GetDesc();
        EXPECT_EQ(desc.Width, 16u);
        EXPECT_EQ(desc.Height, 8u);
        EXPECT_EQ(desc.Format, uint32_t(Gpu::FORMAT_B8G8R8A8_UNORM));
        EXPECT_EQ(desc.Usage, uint32_t(Gpu::USAGE_STAGING));
        EXPECT_EQ(desc.CPUAccessFlags, uint32_t(Gpu::CPU_ACCESS_READ | Gpu::CPU_ACCESS_WRITE));
        EXPECT_EQ(thumbnail->GetShaderView(), nullptr);
        Gpu::MappedSubresource mapping;
        ASSERT_TRUE(thumbnail->LockRead(0, mapping, true));
        const auto* row = static_cast<const uint8_t*>(mapping.pData) + 7 * static_cast<size_t>(mapping.RowPitch);
        EXPECT_NEAR(row[15 * 4 + 0], 50, 4);
        EXPECT_NEAR(row[15 * 4 + 1], 100, 4);
        EXPECT_NEAR(row[15 * 4 + 2], 200, 4);
        EXPECT_EQ(row[15 * 4 + 3], 255);
        thumbnail->Unlock(0);
    }

    LogCapture cap;
    D3D11::Texture* again = m_textures.back();
    EXPECT_FALSE(again->CreateThumbnail(16, 8, source));
    D3D11::Texture* orphan = NewTexture();
    EXPECT_FALSE(orphan->CreateThumbnail(16, 8, nullptr));
    ASSERT_EQ(cap.Records().size(), 2u);
    EXPECT_EQ(cap.Records()[0].expression, "m_texture == 0");
    EXPECT_EQ(cap.Records()[0].text, "texture already created");
    EXPECT_EQ(cap.Records()[1].level, 2);
    EXPECT_EQ(cap.Records()[1].expression, "false");
    EXPECT_EQ(cap.Records()[1].text, "Texture.CreateThumbnail.failed 16x8");
}

} // namespace Orvane::Test
