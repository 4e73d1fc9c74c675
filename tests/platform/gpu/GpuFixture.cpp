#include "GpuFixture.h"

#include "platform/window/GLContext.h"

#include <cstring>

namespace Orvane::Test {

namespace {

Gpu::Device* g_device = nullptr;
Gpu::Context* g_context = nullptr;

// Made on first use, released when the test program ends (with the GL context).
class GpuEnvironment : public ::testing::Environment {
public:
    void TearDown() override
    {
        Gpu::SafeRelease(g_context);
        Gpu::SafeRelease(g_device);
        Platform::GLContext::Destroy();
    }
};

[[maybe_unused]] ::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new GpuEnvironment);

} // namespace

Gpu::Device* GpuTest::Dev()
{
    return g_device;
}

Gpu::Context* GpuTest::Ctx()
{
    return g_context;
}

void GpuTest::SetUp()
{
    if (!g_device) {
        ASSERT_EQ(Gpu::CreateDevice(Gpu::CREATE_DEVICE_DEBUG, &g_device, &g_context), Gpu::S_OK);
    }
    ASSERT_NE(g_device, nullptr);
    m_errorsAtStart = Platform::GLContext::GetErrorCount();
}

void GpuTest::TearDown()
{
    for (auto it = m_owned.rbegin(); it != m_owned.rend(); ++it)
        (*it)->Release();
    m_owned.clear();
    if (g_device)
        g_device->InjectRemovedReason(Gpu::S_OK);
    EXPECT_EQ(Platform::GLContext::PollError("test"), 0u);
    EXPECT_EQ(Platform::GLContext::GetErrorCount(), m_errorsAtStart) << "GL reported errors during the test";
}

Gpu::Texture2D* GpuTest::MakeTexture2D(const Gpu::Texture2DDesc& desc, const Gpu::SubresourceData* data, uint32_t count)
{
    Gpu::Texture2D* texture = nullptr;
    EXPECT_EQ(Dev()->CreateTexture2D(desc, data, count, &texture), Gpu::S_OK);
    return Own(texture);
}

Gpu::Texture3D* GpuTest::MakeTexture3D(const Gpu::Texture3DDesc& desc, const Gpu::SubresourceData* data, uint32_t count)
{
    Gpu::Texture3D* texture = nullptr;
    EXPECT_EQ(Dev()->CreateTexture3D(desc, data, count, &texture), Gpu::S_OK);
    return Own(texture);
}

Gpu::Buffer* GpuTest::MakeBuffer(const Gpu::BufferDesc& desc, const void* data)
{
    Gpu::Buffer* buffer = nullptr;
    Gpu::SubresourceData record;
    record.pSysMem = data;
    EXPECT_EQ(Dev()->CreateBuffer(desc, data ? &record : nullptr, &buffer), Gpu::S_OK);
    return Own(buffer);
}

std::vector<uint8_t> GpuTest::ReadSubresource(Gpu::Resource* resource, uint32_t subresource)
{
    std::vector<uint8_t> bytes;
    if (!resource)
        return bytes;
    Gpu::Resource* staging = nullptr;
    uint32_t rowBytes = 0;
    uint32_t rows = 1;
    uint32_t slices = 1;
    if (resource->GetType() == Gpu::RESOURCE_DIMENSION_BUFFER) {
        Gpu::BufferDesc desc = static_cast<Gpu::Buffer*>(resource)->Desc();
        desc.Usage = Gpu::USAGE_STAGING;
        desc.BindFlags = 0;
        desc.CPUAccessFlags = Gpu::CPU_ACCESS_READ;
        desc.MiscFlags = 0;
        staging = MakeBuffer(desc);
        rowBytes = desc.ByteWidth;
        Ctx()->CopyResource(staging, resource);
    } else if (resource->GetType() == Gpu::RESOURCE_DIMENSION_TEXTURE2D) {
        const Gpu::Texture2DDesc& src = static_cast<Gpu::Texture2D*>(resource)->Desc();
        const uint32_t mip = subresource % src.MipLevels;
        Gpu::Texture2DDesc desc = StagingOf(src);
        desc.Width = std::max(1u, src.Width >> mip);
        desc.Height = std::max(1u, src.Height >> mip);
        desc.MipLevels = 1;
        desc.ArraySize = 1;
        desc.MiscFlags = 0;
        staging = MakeTexture2D(desc);
        const Gpu::FormatInfo& info = *Gpu::GetFormatInfo(src.Format);
        rowBytes = Gpu::GetRowBytes(info, desc.Width);
        rows = Gpu::GetBlocksHigh(info, desc.Height);
        Ctx()->CopySubresourceRegion(staging, 0, 0, 0, 0, resource, subresource, nullptr);
    } else {
        const Gpu::Texture3DDesc& src = static_cast<Gpu::Texture3D*>(resource)->Desc();
        Gpu::Texture3DDesc desc = src;
        desc.Width = std::max(1u, src.Width >> subresource);
        desc.Height = std::max(1u, src.Height >> subresource);
        desc.Depth = std::max(1u, src.Depth >> subresource);
        desc.MipLevels = 1;
        desc.Usage = Gpu::USAGE_STAGING;
        desc.BindFlags = 0;
        desc.CPUAccessFlags = Gpu::CPU_ACCESS_READ;
        desc.MiscFlags = 0;
        staging = MakeTexture3D(desc);
        const Gpu::FormatInfo& info = *Gpu::GetFormatInfo(src.Format);
        rowBytes = Gpu::GetRowBytes(info, desc.Width);
        rows = Gpu::GetBlocksHigh(info, desc.Height);
        slices = desc.Depth;
        Ctx()->CopySubresourceRegion(staging, 0, 0, 0, 0, resource, subresource, nullptr);
    }
    Gpu::MappedSubresource mapped;
    EXPECT_EQ(Ctx()->Map(staging, 0, Gpu::MAP_READ, 0, &mapped), Gpu::S_OK);
    if (!mapped.pData)
        return bytes;
    bytes.resize(static_cast<size_t>(rowBytes) * rows * slices);
    for (uint32_t z = 0; z < slices; ++z)
        for (uint32_t row = 0; row < rows; ++row)
            std::memcpy(bytes.data() + (static_cast<size_t>(z) * rows + row) * rowBytes,
                        static_cast<const uint8_t*>(mapped.pData) + z * static_cast<size_t>(mapped.DepthPitch) +
                            row * static_cast<size_t>(mapped.RowPitch),
                        rowBytes);
    Ctx()->Unmap(staging, 0);
    return bytes;
}

Gpu::Texture2DDesc StagingOf(Gpu::Texture2DDesc desc)
{
    desc.Usage = Gpu::USAGE_STAGING;
    desc.BindFlags = 0;
    desc.CPUAccessFlags = Gpu::CPU_ACCESS_READ | Gpu::CPU_ACCESS_WRITE;
    desc.MiscFlags &= Gpu::RESOURCE_MISC_TEXTURECUBE;
    return desc;
}

} // namespace Orvane::Test
