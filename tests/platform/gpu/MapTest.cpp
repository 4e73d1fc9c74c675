#include "GpuFixture.h"

#include "LogCapture.h"

#include <cstring>
#include <thread>

namespace Orvane::Test {

using namespace Gpu;

namespace {

Texture2DDesc RgbaDesc(uint32_t width, uint32_t height, uint32_t usage, uint32_t bind, uint32_t cpu)
{
    Texture2DDesc desc;
    desc.Width = width;
    desc.Height = height;
    desc.Format = FORMAT_R8G8B8A8_UNORM;
    desc.Usage = usage;
    desc.BindFlags = bind;
    desc.CPUAccessFlags = cpu;
    return desc;
}

} // namespace

TEST_F(GpuTest, MapFollowsTheUsageRules)
{
    const uint32_t texel = 0x01020304u;
    SubresourceData record{&texel, 4, 0};
    Resource* defaultTexture = MakeTexture2D(RgbaDesc(1, 1, USAGE_DEFAULT, BIND_SHADER_RESOURCE, 0));
    Resource* immutableTexture = MakeTexture2D(RgbaDesc(1, 1, USAGE_IMMUTABLE, BIND_SHADER_RESOURCE, 0), &record, 1);
    Resource* dynamicTexture = MakeTexture2D(RgbaDesc(1, 1, USAGE_DYNAMIC, BIND_SHADER_RESOURCE, CPU_ACCESS_WRITE));
    Resource* readStaging = MakeTexture2D(RgbaDesc(1, 1, USAGE_STAGING, 0, CPU_ACCESS_READ));
    Resource* writeStaging = MakeTexture2D(RgbaDesc(1, 1, USAGE_STAGING, 0, CPU_ACCESS_WRITE));
    Resource* defaultBuffer = MakeBuffer(BufferDesc{16, USAGE_DEFAULT, BIND_VERTEX_BUFFER, 0, 0, 0});
    Resource* immutableBuffer = MakeBuffer(BufferDesc{16, USAGE_IMMUTABLE, BIND_VERTEX_BUFFER, 0, 0, 0}, "0123456789abcdef");
    Resource* dynamicBuffer = MakeBuffer(BufferDesc{16, USAGE_DYNAMIC, BIND_VERTEX_BUFFER, CPU_ACCESS_WRITE, 0, 0});

    struct Case {
        Resource* resource;
        uint32_t type;
        Result expected;
    };
    const Case cases[] = {
        {defaultTexture, MAP_WRITE, E_INVALIDARG},         {defaultTexture, MAP_READ, E_INVALIDARG},
        {immutableTexture, MAP_READ, E_INVALIDARG},        {immutableTexture, MAP_WRITE_DISCARD, E_INVALIDARG},
        {defaultBuffer, MAP_WRITE, E_INVALIDARG},          {defaultBuffer, MAP_WRITE_DISCARD, E_INVALIDARG},
        {immutableBuffer, MAP_READ, E_INVALIDARG},         {dynamicTexture, MAP_WRITE_DISCARD, S_OK},
        {dynamicTexture, MAP_WRITE_NO_OVERWRITE, E_INVALIDARG}, {dynamicTexture, MAP_WRITE, E_INVALIDARG},
        {dynamicBuffer, MAP_WRITE_DISCARD, S_OK},          {dynamicBuffer, MAP_WRITE_NO_OVERWRITE, S_OK},
        {dynamicBuffer, MAP_READ, E_INVALIDARG},           {readStaging, MAP_READ, S_OK},
        {readStaging, MAP_WRITE, E_INVALIDARG},            {readStaging, MAP_READ_WRITE, E_INVALIDARG},
        {writeStaging, MAP_WRITE, S_OK},                   {writeStaging, MAP_READ, E_INVALIDARG},
        {writeStaging, MAP_WRITE_DISCARD, E_INVALIDARG},   {readStaging, 9, E_INVALIDARG},
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        SCOPED_TRACE(i);
        const Case& c = cases[i];
        MappedSubresource mapped;
        EXPECT_EQ(Ctx()->Map(c.resource, 0, c.type, 0, &mapped), c.expected);
        EXPECT_EQ(mapped.pData != nullptr, c.expected == S_OK);
        if (c.expected == S_OK)
            Ctx()->Unmap(c.resource, 0);
    }

    LogCapture capture;
    MappedSubresource mapped;
    EXPECT_EQ(Ctx()->Map(readStaging, 1, MAP_READ, 0, &mapped), E_INVALIDARG);
    EXPECT_EQ(Ctx()->Map(readStaging, 0, MAP_READ, 0x1, &mapped), E_INVALIDARG);
    ASSERT_EQ(Ctx()->Map(readStaging, 0, MAP_READ, 0, &mapped), S_OK);
    EXPECT_EQ(Ctx()->Map(readStaging, 0, MAP_READ, 0, &mapped), E_INVALIDARG); // already mapped
    Ctx()->Unmap(readStaging, 0);
    EXPECT_EQ(capture.Records().size(), 3u);
}

// A copy into staging is in flight until it has been handed to the GPU and its fence has
// signalled: a do-not-wait map says so, a waiting map delivers the data.
TEST_F(GpuTest, DoNotWaitOnAnUnfinishedCopyAnswersStillDrawing)
{
    std::vector<uint32_t> texels(64 * 64);
    for (size_t i = 0; i < texels.size(); ++i)
        texels[i] = static_cast<uint32_t>(i * 2654435761u);
    SubresourceData record{texels.data(), 64 * 4, 0};
    Texture2D* source = MakeTexture2D(RgbaDesc(64, 64, USAGE_DEFAULT, BIND_SHADER_RESOURCE, 0), &record, 1);
    Texture2D* staging = MakeTexture2D(RgbaDesc(64, 64, USAGE_STAGING, 0, CPU_ACCESS_READ));

    LogCapture capture;
    Ctx()->CopyResource(staging, source);
    MappedSubresource mapped;
    EXPECT_EQ(Ctx()->Map(staging, 0, MAP_READ, MAP_FLAG_DO_NOT_WAIT, &mapped), DXGI_ERROR_WAS_STILL_DRAWING);
    EXPECT_EQ(mapped.pData, nullptr);
    ASSERT_EQ(Ctx()->Map(staging, 0, MAP_READ, 0, &mapped), S_OK);
    for (uint32_t row = 0; row < 64; ++row)
        ASSERT_EQ(std::memcmp(static_cast<const uint8_t*>(mapped.pData) + row * mapped.RowPitch, &texels[row * 64], 256), 0);
    Ctx()->Unmap(staging, 0);
    EXPECT_TRUE(capture.Records().empty());

    // Once flushed and finished, a do-not-wait map succeeds.
    Ctx()->CopyResource(staging, source);
    Ctx()->Flush();
    Result result;
    do
        result = Ctx()->Map(staging, 0, MAP_READ, MAP_FLAG_DO_NOT_WAIT, &mapped);
    while (result == DXGI_ERROR_WAS_STILL_DRAWING);
    EXPECT_EQ(result, S_OK);
    Ctx()->Unmap(staging, 0);
}

TEST_F(GpuTest, WriteDiscardUploadsAtTheMappedPitch)
{
    Texture2D* dynamic = MakeTexture2D(RgbaDesc(5, 3, USAGE_DYNAMIC, BIND_SHADER_RESOURCE, CPU_ACCESS_WRITE));
    MappedSubresource mapped;
    ASSERT_EQ(Ctx()->Map(dynamic, 0, MAP_WRITE_DISCARD, 0, &mapped), S_OK);
    EXPECT_EQ(mapped.RowPitch, 256u);
    std::vector<uint8_t> expected;
    for (uint32_t row = 0; row < 3; ++row) {
        auto* out = static_cast<uint8_t*>(mapped.pData) + row * mapped.RowPitch;
        for (uint32_t i = 0; i < 20; ++i) {
            out[i] = static_cast<uint8_t>(row * 40 + i);
            expected.push_back(out[i]);
        }
        std::memset(out + 20, 0xCD, mapped.RowPitch - 20); // ignored padding
    }
    Ctx()->Unmap(dynamic, 0);
    EXPECT_EQ(ReadSubresource(dynamic, 0), expected);

    // Buffers: no-overwrite keeps what earlier maps wrote.
    Buffer* buffer = MakeBuffer(BufferDesc{32, USAGE_DYNAMIC, BIND_VERTEX_BUFFER, CPU_ACCESS_WRITE, 0, 0});
    ASSERT_EQ(Ctx()->Map(buffer, 0, MAP_WRITE_DISCARD, 0, &mapped), S_OK);
    std::memset(mapped.pData, 0x11, 16);
    Ctx()->Unmap(buffer, 0);
    ASSERT_EQ(Ctx()->Map(buffer, 0, MAP_WRITE_NO_OVERWRITE, 0, &mapped), S_OK);
    std::memset(static_cast<uint8_t*>(mapped.pData) + 16, 0x22, 16);
    Ctx()->Unmap(buffer, 0);
    std::vector<uint8_t> bytes(16, 0x11);
    bytes.resize(32, 0x22);
    EXPECT_EQ(ReadSubresource(buffer, 0), bytes);

    // A GPU copy into the dynamic buffer is kept by the next no-overwrite map.
    Buffer* source = MakeBuffer(BufferDesc{32, USAGE_DEFAULT, BIND_VERTEX_BUFFER, 0, 0, 0}, std::vector<uint8_t>(32, 0x33).data());
    Ctx()->CopyResource(buffer, source);
    ASSERT_EQ(Ctx()->Map(buffer, 0, MAP_WRITE_NO_OVERWRITE, 0, &mapped), S_OK);
    static_cast<uint8_t*>(mapped.pData)[0] = 0x44;
    Ctx()->Unmap(buffer, 0);
    bytes.assign(32, 0x33);
    bytes[0] = 0x44;
    EXPECT_EQ(ReadSubresource(buffer, 0), bytes);
}

// Memory of a map may be filled by worker threads between Map and Unmap.
TEST_F(GpuTest, MappedMemoryIsFilledByWorkerThreads)
{
    constexpr uint32_t kSize = 64;
    Texture2D* staging = MakeTexture2D(RgbaDesc(kSize, kSize, USAGE_STAGING, 0, CPU_ACCESS_WRITE));
    Texture2D* target = MakeTexture2D(RgbaDesc(kSize, kSize, USAGE_DEFAULT, BIND_SHADER_RESOURCE, 0));
    MappedSubresource mapped;
    ASSERT_EQ(Ctx()->Map(staging, 0, MAP_WRITE, 0, &mapped), S_OK);
    std::vector<std::thread> workers;
    for (uint32_t t = 0; t < 4; ++t) {
        workers.emplace_back([&, t] {
            for (uint32_t row = t; row < kSize; row += 4) {
                auto* out = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(mapped.pData) + row * mapped.RowPitch);
                for (uint32_t x = 0; x < kSize; ++x)
                    out[x] = row * 1000 + x;
            }
        });
    }
    for (std::thread& worker : workers)
        worker.join();
    Ctx()->Unmap(staging, 0);
    Ctx()->CopyResource(target, staging);
    const std::vector<uint8_t> back = ReadSubresource(target, 0);
    ASSERT_EQ(back.size(), kSize * kSize * 4u);
    for (uint32_t row = 0; row < kSize; ++row)
        for (uint32_t x = 0; x < kSize; ++x) {
            uint32_t value;
            std::memcpy(&value, &back[(row * kSize + x) * 4], 4);
            ASSERT_EQ(value, row * 1000 + x);
        }
}

} // namespace Orvane::Test
