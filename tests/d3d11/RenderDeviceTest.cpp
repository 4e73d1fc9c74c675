#include "D3D11Fixture.h"
#include "LogCapture.h"

namespace Orvane::Test {

using RenderDeviceTest = D3D11Test;

TEST_F(RenderDeviceTest, HostModeTakesTheHostDevice)
{
    EXPECT_EQ(D3D11::RenderDevice::GetD3D11Instance(), m_device);
    EXPECT_EQ(Core::BaseRenderDevice::GetInstance(), m_device);
    EXPECT_EQ(m_device->GetDevice(), Dev());
    EXPECT_EQ(m_device->GetDeviceContext(), Ctx());
    EXPECT_EQ(m_device->GetFeatureLevel(), 0xB000u);
    EXPECT_EQ(m_device->GetSettings().width, 1024);
    EXPECT_EQ(m_device->GetSettings().height, 768);
    EXPECT_EQ(m_device->GetRendererType(), 2);
    EXPECT_EQ(m_device->GetRenderTargetCache(), nullptr);
    int32_t x = -1, y = -1, w = 0, h = 0;
    m_device->GetViewportRect(x, y, w, h);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(w, 1024);
    EXPECT_EQ(h, 768);
    m_device->SetViewportRect(10, 20, 300, 200);
    m_device->GetViewportRect(x, y, w, h);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(h, 200);

    // The device holds one reference of the host device: two of ours, plus the fixture's.
    const uint32_t held = Dev()->AddRef();
    Dev()->Release();
    delete m_device;
    m_device = nullptr;
    EXPECT_EQ(Dev()->AddRef(), held - 1);
    Dev()->Release();
}

TEST_F(RenderDeviceTest, HostInitialisationBuildsTheDrawingObjects)
{
    delete m_device;
    m_device = new D3D11::RenderDevice();
    ASSERT_TRUE(m_device->InitFromHostDevice(Dev(), Ctx()));
    m_baseListeners = m_device->GetListeners().size();
    EXPECT_NE(m_device->GetRenderTargetCache(), nullptr);
    EXPECT_NE(m_device->GetDrawContext(), nullptr);
    EXPECT_NE(m_device->GetGPUTimer(), nullptr);
}

TEST_F(RenderDeviceTest, SetViewportBindsFromTheTop)
{
    m_device->SetViewport(5.0f, 64.0f, 32.0f);
    uint32_t count = 1;
    Gpu::Viewport viewport;
    Ctx()->RSGetViewports(&count, &viewport);
    EXPECT_EQ(viewport.TopLeftX, 0.0f);
    EXPECT_EQ(viewport.TopLeftY, 5.0f);
    EXPECT_EQ(viewport.Width, 64.0f);
    EXPECT_EQ(viewport.Height, 32.0f);
    EXPECT_EQ(viewport.MaxDepth, 1.0f);
}

TEST(RenderDeviceSingletonTest, SecondDeviceIsReported)
{
    auto* first = new D3D11::RenderDevice();
    LogCapture cap;
    auto* second = new D3D11::RenderDevice();
    ASSERT_EQ(cap.Records().size(), 1u);
    EXPECT_EQ(cap.Records()[0].expression, "g_renderDevice == 0");
    EXPECT_EQ(cap.Records()[0].text, "renderdevice instance allready created");
    EXPECT_EQ(D3D11::RenderDevice::GetD3D11Instance(), second);
    delete second;
    EXPECT_EQ(D3D11::RenderDevice::GetD3D11Instance(), nullptr);
    delete first; // the base reports that it was no longer the singleton
    EXPECT_TRUE(cap.Contains("") && cap.Records().back().expression == "m_instance == this");
}

} // namespace Orvane::Test
