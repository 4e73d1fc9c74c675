#include "FwdGpuTest.h"

#include "d3d11/StructuredBuffer.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/Format.h"
#include "platform/gpu/Resource.h"
#include "platform/window/GLContext.h"

#include <cstdlib>
#include <cstring>

namespace Orvane::Test {

namespace {

Gpu::Device* g_device = nullptr;
Gpu::Context* g_context = nullptr;

// The offscreen GPU device lives for the whole test program and goes with the GL context.
class GpuEnvironment : public ::testing::Environment {
public:
    void TearDown() override
    {
        if (g_context)
            g_context->Release();
        if (g_device)
            g_device->Release();
        g_context = nullptr;
        g_device = nullptr;
        Platform::GLContext::Destroy();
    }
};
[[maybe_unused]] ::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new GpuEnvironment);

} // namespace

void FwdGpuTest::SetUp()
{
    if (!g_device) {
        ASSERT_EQ(Gpu::CreateDevice(0, &g_device, &g_context), Gpu::S_OK);
    }
    m_device = NewDevice();
    ASSERT_TRUE(m_device->AdoptHostDevice(g_device, g_context));
    ASSERT_TRUE(m_device->CreateRenderTargetCache());
    m_baseListeners = m_device->GetListeners().size();
    // Built-in effects keep their cache files in one folder of the build tree, so each
    // compiles once per build rather than once per run.
    if (const char* folder = std::getenv("ORVANE_SHADER_CACHE_DIR"))
        m_device->SetShaderCacheFolder(folder);
}

void FwdGpuTest::TearDown()
{
    if (g_context)
        g_context->ClearState();
    if (m_device) {
        EXPECT_EQ(m_device->GetListeners().size(), m_baseListeners) << "a GPU object of the test is still registered";
        m_device->DestroyRenderTargetCache();
    }
    m_device.reset();
}

std::vector<uint8_t> FwdGpuTest::ReadBuffer(const D3D11::StructuredBuffer& buffer)
{
    std::vector<uint8_t> bytes(static_cast<size_t>(buffer.GetElementCount()) * buffer.GetStride());
    auto* staging = new D3D11::StructuredBuffer();
    if (staging->CreateStaging(buffer.GetElementCount(), buffer.GetStride())) {
        g_context->CopyResource(staging->GetBuffer(), buffer.GetBuffer());
        if (const void* data = staging->LockRead(true)) {
            std::memcpy(bytes.data(), data, bytes.size());
            staging->Unlock();
        }
    }
    staging->Release();
    return bytes;
}

std::vector<uint8_t> FwdGpuTest::ReadBack(Gpu::Resource* resource)
{
    Gpu::Device* device = g_device;
    Gpu::Context* context = g_context;
    Gpu::Resource* staging = nullptr;
    uint32_t width = 0, height = 0, depth = 1, format = 0;
    if (resource->GetType() == Gpu::RESOURCE_DIMENSION_TEXTURE2D) {
        Gpu::Texture2DDesc desc = static_cast<Gpu::Texture2D*>(resource)->Desc();
        desc.MipLevels = 1;
        desc.Usage = Gpu::USAGE_STAGING;
        desc.BindFlags = 0;
        desc.CPUAccessFlags = Gpu::CPU_ACCESS_READ;
        Gpu::Texture2D* texture = nullptr;
        EXPECT_EQ(device->CreateTexture2D(desc, nullptr, 0, &texture), Gpu::S_OK);
        staging = texture;
        width = desc.Width;
        height = desc.Height;
        format = desc.Format;
    } else {
        Gpu::Texture3DDesc desc = static_cast<Gpu::Texture3D*>(resource)->Desc();
        desc.MipLevels = 1;
        desc.Usage = Gpu::USAGE_STAGING;
        desc.BindFlags = 0;
        desc.CPUAccessFlags = Gpu::CPU_ACCESS_READ;
        Gpu::Texture3D* texture = nullptr;
        EXPECT_EQ(device->CreateTexture3D(desc, nullptr, 0, &texture), Gpu::S_OK);
        staging = texture;
        width = desc.Width;
        height = desc.Height;
        depth = desc.Depth;
        format = desc.Format;
    }
    std::vector<uint8_t> bytes;
    if (!staging)
        return bytes;
    context->CopySubresourceRegion(staging, 0, 0, 0, 0, resource, 0, nullptr);
    Gpu::MappedSubresource mapped;
    if (context->Map(staging, 0, Gpu::MAP_READ, 0, &mapped) == Gpu::S_OK && mapped.pData) {
        const uint32_t rowBytes = Gpu::GetRowBytes(*Gpu::GetFormatInfo(format), width);
        bytes.resize(static_cast<size_t>(rowBytes) * height * depth);
        for (uint32_t z = 0; z < depth; ++z)
            for (uint32_t y = 0; y < height; ++y)
                std::memcpy(bytes.data() + (static_cast<size_t>(z) * height + y) * rowBytes,
                            static_cast<const uint8_t*>(mapped.pData) + z * static_cast<size_t>(mapped.DepthPitch) +
                                y * static_cast<size_t>(mapped.RowPitch),
                            rowBytes);
        context->Unmap(staging, 0);
    }
    staging->Release();
    return bytes;
}

std::vector<float> FwdGpuTest::ReadFloats(Gpu::Resource* resource)
{
    const std::vector<uint8_t> bytes = ReadBack(resource);
    std::vector<float> floats(bytes.size() / 4);
    if (!floats.empty())
        std::memcpy(floats.data(), bytes.data(), floats.size() * 4);
    return floats;
}

} // namespace Orvane::Test
