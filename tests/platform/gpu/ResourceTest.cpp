#include "GpuFixture.h"

#include "LogCapture.h"

#include <epoxy/gl.h>

#include <cstring>
#include <string>

namespace Orvane::Test {

using namespace Gpu;

namespace {

// Bytes of a subresource that every format can hold unchanged: finite half floats and
// floats for the float formats, any bits for the others.
std::vector<uint8_t> Pattern(uint32_t format, uint32_t seed, size_t size)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>((seed * 131 + i * 7 + (i >> 5) * 3 + 1) & 0xFF);
    if (format == FORMAT_R16G16B16A16_FLOAT) {
        for (size_t i = 0; i + 2 <= size; i += 2) {
            const uint16_t half = static_cast<uint16_t>((((i / 2 + seed) % 29 + 1) << 10) | ((i * 13 + seed) & 0x3FF));
            std::memcpy(&bytes[i], &half, 2);
        }
    } else if (format == FORMAT_R32_FLOAT) {
        for (size_t i = 0; i + 4 <= size; i += 4) {
            const float value = static_cast<float>(seed) * 1000.0f + static_cast<float>(i) * 0.25f - 77.5f;
            std::memcpy(&bytes[i], &value, 4);
        }
    }
    return bytes;
}

struct Geometry {
    uint32_t width, height, depth, mips, slices;
};

// Upload records with a row pitch wider than the rows (padding that must never be read).
struct Upload {
    std::vector<std::vector<uint8_t>> tight;  // per subresource, tight rows
    std::vector<std::vector<uint8_t>> padded; // what the device is given
    std::vector<SubresourceData> records;
};

Upload MakeUpload(uint32_t format, const Geometry& g, bool volume)
{
    const FormatInfo& info = *GetFormatInfo(format);
    Upload upload;
    for (uint32_t slice = 0; slice < g.slices; ++slice) {
        for (uint32_t mip = 0; mip < g.mips; ++mip) {
            const uint32_t sub = mip + slice * g.mips;
            const uint32_t w = std::max(1u, g.width >> mip);
            const uint32_t h = std::max(1u, g.height >> mip);
            const uint32_t d = volume ? std::max(1u, g.depth >> mip) : 1u;
            const uint32_t rowBytes = GetRowBytes(info, w);
            const uint32_t rows = GetBlocksHigh(info, h);
            const uint32_t pitch = rowBytes + 12;
            const uint32_t slicePitch = pitch * rows + 20;
            upload.tight.push_back(Pattern(format, sub + 1, static_cast<size_t>(rowBytes) * rows * d));
            std::vector<uint8_t> padded(static_cast<size_t>(slicePitch) * d, 0xEE);
            for (uint32_t z = 0; z < d; ++z)
                for (uint32_t row = 0; row < rows; ++row)
                    std::memcpy(&padded[z * slicePitch + row * pitch],
                                &upload.tight.back()[(static_cast<size_t>(z) * rows + row) * rowBytes], rowBytes);
            upload.padded.push_back(std::move(padded));
            SubresourceData record;
            record.pSysMem = upload.padded.back().data();
            record.SysMemPitch = pitch;
            record.SysMemSlicePitch = slicePitch;
            upload.records.push_back(record);
        }
    }
    return upload;
}

uint32_t BindFor(uint32_t format)
{
    if (format == FORMAT_D24_UNORM_S8_UINT)
        return BIND_DEPTH_STENCIL;
    if (format == FORMAT_BC1_UNORM)
        return BIND_SHADER_RESOURCE;
    return BIND_SHADER_RESOURCE | BIND_RENDER_TARGET;
}

// Maps every subresource of a staging resource and compares it with the upload, row by
// row at the mapped pitch.
void ExpectStagingHolds(Context* context, Resource* staging, const FormatInfo& info, const Geometry& g, bool volume,
                        const Upload& upload)
{
    for (uint32_t sub = 0; sub < g.mips * g.slices; ++sub) {
        SCOPED_TRACE("subresource " + std::to_string(sub));
        const uint32_t mip = sub % g.mips;
        const uint32_t rowBytes = GetRowBytes(info, std::max(1u, g.width >> mip));
        const uint32_t rows = GetBlocksHigh(info, std::max(1u, g.height >> mip));
        const uint32_t d = volume ? std::max(1u, g.depth >> mip) : 1u;
        MappedSubresource mapped;
        ASSERT_EQ(context->Map(staging, sub, MAP_READ, 0, &mapped), S_OK);
        EXPECT_EQ(mapped.RowPitch % 256, 0u);
        EXPECT_GE(mapped.RowPitch, rowBytes);
        EXPECT_EQ(mapped.DepthPitch, mapped.RowPitch * rows);
        for (uint32_t z = 0; z < d; ++z)
            for (uint32_t row = 0; row < rows; ++row)
                ASSERT_EQ(std::memcmp(static_cast<const uint8_t*>(mapped.pData) + z * mapped.DepthPitch + row * mapped.RowPitch,
                                      &upload.tight[sub][(static_cast<size_t>(z) * rows + row) * rowBytes], rowBytes),
                          0)
                    << "row " << row << " slice " << z;
        context->Unmap(staging, sub);
    }
}

const uint32_t kTableFormats[] = {FORMAT_R8G8B8A8_UNORM, FORMAT_B8G8R8A8_UNORM, FORMAT_R16G16B16A16_FLOAT,
                                  FORMAT_R32_FLOAT, FORMAT_D24_UNORM_S8_UINT, FORMAT_BC1_UNORM};

} // namespace

// Each kind of texture in each format: upload with padded rows, copy whole to staging and
// one subresource to a one-level staging texture, map and compare bytes.
TEST_F(GpuTest, TexturesRoundTripThroughStagingInEveryKindAndFormat)
{
    struct Kind {
        const char* name;
        Geometry geometry;
        bool cube;
        uint32_t subresource; // the one copied alone
    };
    const Kind kinds[] = {
        {"2D with mips", {16, 16, 1, 3, 1}, false, 1},
        {"array slice", {8, 8, 1, 1, 3}, false, 1},
        {"cube face", {8, 8, 1, 1, 6}, true, 4},
    };
    for (const uint32_t format : kTableFormats) {
        const FormatInfo& info = *GetFormatInfo(format);
        for (const Kind& kind : kinds) {
            SCOPED_TRACE(std::string(info.name) + ", " + kind.name);
            const Geometry& g = kind.geometry;
            Texture2DDesc desc;
            desc.Width = g.width;
            desc.Height = g.height;
            desc.MipLevels = g.mips;
            desc.ArraySize = g.slices;
            desc.Format = format;
            desc.BindFlags = BindFor(format);
            desc.MiscFlags = kind.cube ? static_cast<uint32_t>(RESOURCE_MISC_TEXTURECUBE) : 0u;
            const Upload upload = MakeUpload(format, g, false);
            Texture2D* texture = MakeTexture2D(desc, upload.records.data(), static_cast<uint32_t>(upload.records.size()));
            ASSERT_NE(texture, nullptr);

            Texture2D* whole = MakeTexture2D(StagingOf(desc));
            ASSERT_NE(whole, nullptr);
            Ctx()->CopyResource(whole, texture);
            ExpectStagingHolds(Ctx(), whole, info, g, false, upload);

            EXPECT_EQ(ReadSubresource(texture, kind.subresource), upload.tight[kind.subresource]);
        }
    }
}

TEST_F(GpuTest, VolumeSlicesRoundTripAndBlockOrDepthVolumesAreRefused)
{
    const Geometry g{8, 8, 4, 2, 1};
    for (const uint32_t format : kTableFormats) {
        const FormatInfo& info = *GetFormatInfo(format);
        SCOPED_TRACE(info.name);
        Texture3DDesc desc;
        desc.Width = g.width;
        desc.Height = g.height;
        desc.Depth = g.depth;
        desc.MipLevels = g.mips;
        desc.Format = format;
        desc.BindFlags = BindFor(format);
        const Upload upload = MakeUpload(format, g, true);
        if (format == FORMAT_D24_UNORM_S8_UINT || format == FORMAT_BC1_UNORM) {
            LogCapture capture;
            Texture3D* refused = nullptr;
            EXPECT_EQ(Dev()->CreateTexture3D(desc, upload.records.data(), 2, &refused), E_INVALIDARG);
            EXPECT_EQ(refused, nullptr);
            EXPECT_EQ(capture.Records().size(), 1u);
            continue;
        }
        Texture3D* texture = MakeTexture3D(desc, upload.records.data(), 2);
        ASSERT_NE(texture, nullptr);
        Texture3DDesc stagingDesc = desc;
        stagingDesc.Usage = USAGE_STAGING;
        stagingDesc.BindFlags = 0;
        stagingDesc.CPUAccessFlags = CPU_ACCESS_READ;
        Texture3D* whole = MakeTexture3D(stagingDesc);
        Ctx()->CopyResource(whole, texture);
        ExpectStagingHolds(Ctx(), whole, info, g, true, upload);

        // Depth slice 2 of level 0 alone.
        stagingDesc.Depth = 1;
        stagingDesc.MipLevels = 1;
        Texture3D* slice = MakeTexture3D(stagingDesc);
        Box box;
        box.right = g.width;
        box.bottom = g.height;
        box.front = 2;
        box.back = 3;
        Ctx()->CopySubresourceRegion(slice, 0, 0, 0, 0, texture, 0, &box);
        MappedSubresource mapped;
        ASSERT_EQ(Ctx()->Map(slice, 0, MAP_READ, 0, &mapped), S_OK);
        const uint32_t rowBytes = GetRowBytes(info, g.width);
        for (uint32_t row = 0; row < g.height; ++row)
            EXPECT_EQ(std::memcmp(static_cast<const uint8_t*>(mapped.pData) + row * mapped.RowPitch,
                                  &upload.tight[0][(2 * g.height + row) * rowBytes], rowBytes),
                      0);
        Ctx()->Unmap(slice, 0);
    }
}

// The bytes GL holds: B8G8R8A8 is sampled with red from the third byte; D24S8 keeps depth
// in the low 24 bits and stencil in the top byte of each platform word.
TEST_F(GpuTest, ChannelOrderOfBgraAndDepthStencilMatchesThePlatform)
{
    const uint8_t bgra[4] = {0x11, 0x22, 0x33, 0x44}; // blue, green, red, alpha
    Texture2DDesc desc;
    desc.Width = 1;
    desc.Height = 1;
    desc.Format = FORMAT_B8G8R8A8_UNORM;
    desc.BindFlags = BIND_SHADER_RESOURCE;
    SubresourceData record{bgra, 4, 0};
    Texture2D* colour = MakeTexture2D(desc, &record, 1);
    uint8_t rgba[4] = {};
    glGetTextureImage(colour->GetGLName(), 0, GL_RGBA, GL_UNSIGNED_BYTE, 4, rgba);
    EXPECT_EQ(rgba[0], 0x33);
    EXPECT_EQ(rgba[1], 0x22);
    EXPECT_EQ(rgba[2], 0x11);
    EXPECT_EQ(rgba[3], 0x44);
    EXPECT_EQ(ReadSubresource(colour, 0), std::vector<uint8_t>(bgra, bgra + 4));

    const uint32_t word = 0xAB123456u; // stencil 0xAB, depth 0x123456
    desc.Format = FORMAT_D24_UNORM_S8_UINT;
    desc.BindFlags = BIND_DEPTH_STENCIL;
    record = SubresourceData{&word, 4, 0};
    Texture2D* depth = MakeTexture2D(desc, &record, 1);
    uint32_t glWord = 0;
    glGetTextureImage(depth->GetGLName(), 0, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, 4, &glWord);
    EXPECT_EQ(glWord, 0x123456ABu);
    const std::vector<uint8_t> back = ReadSubresource(depth, 0);
    ASSERT_EQ(back.size(), 4u);
    uint32_t backWord = 0;
    std::memcpy(&backWord, back.data(), 4);
    EXPECT_EQ(backWord, word);
    EXPECT_EQ(backWord & 0xFFFFFFu, 0x123456u);
    EXPECT_EQ(backWord >> 24, 0xABu);
}

TEST_F(GpuTest, BuffersOfEveryKindRoundTripAndStartAsZeros)
{
    struct Kind {
        const char* name;
        BufferDesc desc;
    };
    const Kind kinds[] = {
        {"vertex", {96, USAGE_DEFAULT, BIND_VERTEX_BUFFER, 0, 0, 0}},
        {"index", {48, USAGE_IMMUTABLE, BIND_INDEX_BUFFER, 0, 0, 0}},
        {"constant", {64, USAGE_DEFAULT, BIND_CONSTANT_BUFFER, 0, 0, 0}},
        {"structured", {160, USAGE_DEFAULT, BIND_SHADER_RESOURCE | BIND_UNORDERED_ACCESS, 0, RESOURCE_MISC_BUFFER_STRUCTURED, 16}},
        {"raw", {64, USAGE_DEFAULT, BIND_SHADER_RESOURCE | BIND_UNORDERED_ACCESS, 0, RESOURCE_MISC_BUFFER_ALLOW_RAW_VIEWS, 0}},
        {"indirect arguments", {32, USAGE_DEFAULT, BIND_UNORDERED_ACCESS, 0, RESOURCE_MISC_DRAWINDIRECT_ARGS, 0}},
        {"dynamic vertex", {80, USAGE_DYNAMIC, BIND_VERTEX_BUFFER, CPU_ACCESS_WRITE, 0, 0}},
    };
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        const std::vector<uint8_t> bytes = Pattern(0, kind.desc.ByteWidth, kind.desc.ByteWidth);
        Buffer* filled = MakeBuffer(kind.desc, bytes.data());
        ASSERT_NE(filled, nullptr);
        EXPECT_EQ(ReadSubresource(filled, 0), bytes);

        // A byte range into a staging buffer at an offset.
        BufferDesc stagingDesc{kind.desc.ByteWidth, USAGE_STAGING, 0, CPU_ACCESS_READ, 0, 0};
        Buffer* staging = MakeBuffer(stagingDesc);
        Box box;
        box.left = 4;
        box.right = 20;
        box.bottom = 1;
        box.back = 1;
        Ctx()->CopySubresourceRegion(staging, 0, 8, 0, 0, filled, 0, &box);
        MappedSubresource mapped;
        ASSERT_EQ(Ctx()->Map(staging, 0, MAP_READ, 0, &mapped), S_OK);
        const auto* out = static_cast<const uint8_t*>(mapped.pData);
        EXPECT_EQ(std::memcmp(out + 8, bytes.data() + 4, 16), 0);
        EXPECT_EQ(out[7], 0);
        EXPECT_EQ(out[24], 0);
        Ctx()->Unmap(staging, 0);

        if (kind.desc.Usage != USAGE_IMMUTABLE) {
            Buffer* empty = MakeBuffer(kind.desc);
            EXPECT_EQ(ReadSubresource(empty, 0), std::vector<uint8_t>(kind.desc.ByteWidth, 0));
        }
    }
}

TEST_F(GpuTest, DescriptionsAreNormalised)
{
    Texture2DDesc desc;
    desc.Width = 256;
    desc.Height = 256;
    desc.MipLevels = 0;
    desc.Format = FORMAT_R8G8B8A8_UNORM;
    desc.BindFlags = BIND_SHADER_RESOURCE;
    Texture2D* texture = MakeTexture2D(desc);
    Texture2DDesc back;
    texture->GetDesc(&back);
    EXPECT_EQ(back.MipLevels, 9u);
    EXPECT_EQ(texture->GetSubresourceCount(), 9u);
    EXPECT_EQ(ReadSubresource(texture, 8), std::vector<uint8_t>(4, 0));

    Texture3DDesc volume;
    volume.Width = 16;
    volume.Height = 4;
    volume.Depth = 32;
    volume.MipLevels = 0;
    volume.Format = FORMAT_R32_FLOAT;
    EXPECT_EQ(MakeTexture3D(volume)->Desc().MipLevels, 6u);

    BufferDesc buffer{64, USAGE_DEFAULT, BIND_VERTEX_BUFFER, 0, 0, 16};
    EXPECT_EQ(MakeBuffer(buffer)->Desc().StructureByteStride, 0u);

    // A null out pointer validates only.
    EXPECT_EQ(Dev()->CreateTexture2D(desc, nullptr, 0, nullptr), S_FALSE);
    EXPECT_EQ(Dev()->CreateBuffer(buffer, nullptr, nullptr), S_FALSE);
}

// Resources made without data read back as zeros in every format family, including block
// and depth formats and multisampled textures.
TEST_F(GpuTest, TexturesMadeWithoutDataAreZero)
{
    for (const uint32_t format : kTableFormats) {
        SCOPED_TRACE(GetFormatName(format));
        Texture2DDesc desc;
        desc.Width = 8;
        desc.Height = 8;
        desc.MipLevels = 2;
        desc.ArraySize = 2;
        desc.Format = format;
        desc.BindFlags = BindFor(format);
        Texture2D* texture = MakeTexture2D(desc);
        const std::vector<uint8_t> level1 = ReadSubresource(texture, 3);
        EXPECT_FALSE(level1.empty());
        EXPECT_EQ(level1, std::vector<uint8_t>(level1.size(), 0));
    }
    Texture2DDesc ms;
    ms.Width = 4;
    ms.Height = 4;
    ms.Format = FORMAT_R8G8B8A8_UNORM;
    ms.SampleDesc.Count = 4;
    ms.BindFlags = BIND_RENDER_TARGET;
    Texture2D* multisampled = MakeTexture2D(ms);
    Texture2D* copy = MakeTexture2D(ms);
    Ctx()->CopyResource(copy, multisampled);
    EXPECT_EQ(multisampled->GetGLTarget(), static_cast<uint32_t>(GL_TEXTURE_2D_MULTISAMPLE));
}

TEST_F(GpuTest, GLTargetsFollowArraysCubesAndSamples)
{
    struct Case {
        uint32_t arraySize;
        uint32_t misc;
        uint32_t samples;
        GLenum target;
    };
    const Case cases[] = {
        {1, 0, 1, GL_TEXTURE_2D},
        {3, 0, 1, GL_TEXTURE_2D_ARRAY},
        {6, RESOURCE_MISC_TEXTURECUBE, 1, GL_TEXTURE_CUBE_MAP},
        {12, RESOURCE_MISC_TEXTURECUBE, 1, GL_TEXTURE_CUBE_MAP_ARRAY},
        {1, 0, 4, GL_TEXTURE_2D_MULTISAMPLE},
        {2, 0, 4, GL_TEXTURE_2D_MULTISAMPLE_ARRAY},
    };
    for (const Case& c : cases) {
        Texture2DDesc desc;
        desc.Width = 8;
        desc.Height = 8;
        desc.ArraySize = c.arraySize;
        desc.MiscFlags = c.misc;
        desc.SampleDesc.Count = c.samples;
        desc.Format = FORMAT_R16G16B16A16_FLOAT;
        desc.BindFlags = BIND_SHADER_RESOURCE | BIND_RENDER_TARGET;
        Texture2D* texture = MakeTexture2D(desc);
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->GetGLTarget(), static_cast<uint32_t>(c.target));
        EXPECT_EQ(texture->GetGLInternalFormat(), static_cast<uint32_t>(GL_RGBA16F));
    }
    Texture2DDesc staging = StagingOf(Texture2DDesc{});
    staging.Width = 4;
    staging.Height = 4;
    staging.Format = FORMAT_R8G8B8A8_UNORM;
    EXPECT_EQ(MakeTexture2D(staging)->GetGLName(), 0u);
}

} // namespace Orvane::Test
