#include "FwdGpuTest.h"

#include "d3d11/StructuredBuffer.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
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
    m_device = std::make_unique<D3D11::RenderDevice>();
    ASSERT_TRUE(m_device->AdoptHostDevice(g_device, g_context));
    ASSERT_TRUE(m_device->CreateRenderTargetCache());
    // Built-in effects keep their cache files in one folder of the build tree, so each
    // compiles once per build rather than once per run.
    if (const char* folder = std::getenv("ORVANE_SHADER_CACHE_DIR"))
        m_device->SetShaderCacheFolder(folder);
}

void FwdGpuTest::TearDown()
{
    if (m_device)
        m_device->DestroyRenderTargetCache();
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

} // namespace Orvane::Test
