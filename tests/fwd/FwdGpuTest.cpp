#include "FwdGpuTest.h"

#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "platform/window/GLContext.h"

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
}

void FwdGpuTest::TearDown()
{
    if (m_device)
        m_device->DestroyRenderTargetCache();
    m_device.reset();
}

} // namespace Orvane::Test
