#pragma once
// Helpers of the render-device tests that create the device the way the player does: output
// windows on SDL's offscreen driver, an optional fake adapter list, and access to what the
// swap chains presented.
#include "Core/System/Window.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderDeviceServices.h"
#include "d3d11/RenderDeviceSwapChain.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/Texture.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/Dxgi.h"
#include "platform/gpu/Resource.h"
#include "platform/window/GLContext.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace Orvane::Test {

// An adapter list of the test's choosing; every adapter draws with the real GL context.
class FakeAdapters : public Gpu::AdapterProvider {
public:
    std::vector<Gpu::AdapterRecord> adapters;
    std::vector<Gpu::AdapterRecord> ListAdapters() override { return adapters; }

    void Add(const std::string& description, uint32_t level = Gpu::FEATURE_LEVEL_11_0, int outputs = 0)
    {
        Gpu::AdapterRecord record;
        record.desc.Description = description;
        record.desc.DedicatedVideoMemory = 2048ull << 20;
        record.featureLevel = level;
        for (int i = 0; i < outputs; ++i) {
            Gpu::OutputDesc output;
            output.DeviceName = "\\\\.\\DISPLAY" + std::to_string(i + 1);
            output.DesktopCoordinates = Gpu::Rect{i * 1920, 0, (i + 1) * 1920, 1080};
            record.outputs.push_back(output);
        }
        adapters.push_back(record);
    }
};

// The device with its protected lists reachable, for tests that must arrange them.
class TestRenderDevice : public D3D11::RenderDevice {
public:
    Core::DynamicArray<Core::BaseSwapChain*>& SwapChainList() { return m_swapChains; }
    void SetViewportSize(float width, float height)
    {
        m_viewport.Width = width;
        m_viewport.Height = height;
    }
};

class CreatedDeviceTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        delete m_device;
        m_device = nullptr;
        for (Core::Window* window : m_windows)
            window->Release();
        m_windows.clear();
        Gpu::SetAdapterProvider(nullptr);
        D3D11::GetRenderDeviceServices() = D3D11::RenderDeviceServices();
    }

    void UseFakeAdapters() { Gpu::SetAdapterProvider(&m_fake); }

    Core::Window* MakeWindow(uint32_t width, uint32_t height)
    {
        // Under EGL a window shows the context only when it was made with the context's
        // attributes, which exist once the context does.
        EXPECT_TRUE(Platform::GLContext::Create(false));
        auto* window = new Core::Window();
        EXPECT_TRUE(window->Create(width, height, "output", Core::Window::kStyleVisible, 0, 0));
        m_windows.push_back(window);
        return window;
    }

    // Creates the device over `count` new windows of width x height; the render size is the
    // settings' (the window size unless given).
    bool CreateDevice(uint32_t count, uint32_t width, uint32_t height, Core::RenderDeviceSettings settings = {},
                      bool sizeFromWindow = true)
    {
        if (sizeFromWindow) {
            settings.width = static_cast<int32_t>(width);
            settings.height = static_cast<int32_t>(height);
        }
        Core::DynamicArray<Core::Window*> windows;
        for (uint32_t i = 0; i < count; ++i)
            windows.PushBack(MakeWindow(width, height));
        if (!m_device)
            m_device = new TestRenderDevice();
        return m_device->Create(settings, windows);
    }

    D3D11::SwapChain* SwapChainAt(uint32_t index) const
    {
        return static_cast<D3D11::SwapChain*>(*m_device->GetSwapChains().At(index));
    }

    // Tight RGBA8 bytes of a texture of ours (level 0).
    std::vector<uint8_t> ReadTexture(D3D11::Texture* texture)
    {
        std::vector<uint8_t> bytes;
        const Gpu::Texture2DDesc& source = texture->GetDesc();
        auto* staging = new D3D11::Texture();
        if (!staging->CreateStaging(source.Width, source.Height, source.Format)) {
            staging->Release();
            return bytes;
        }
        m_device->GetDeviceContext()->CopyResource(staging->GetTexture2D(), texture->GetTexture2D());
        Gpu::MappedSubresource mapped;
        if (staging->LockRead(0, mapped, true)) {
            const size_t row = static_cast<size_t>(source.Width) * 4;
            bytes.resize(row * source.Height);
            for (uint32_t y = 0; y < source.Height; ++y)
                std::memcpy(bytes.data() + y * row, static_cast<const uint8_t*>(mapped.pData) + y * mapped.RowPitch,
                            row);
            staging->Unlock(0);
        }
        staging->Release();
        return bytes;
    }

    // Clears the device's float frame to a colour.
    void ClearFrame(float r, float g, float b, float a)
    {
        const float colour[4] = {r, g, b, a};
        m_device->GetDeviceContext()->ClearRenderTargetView(m_device->GetOutputTarget()->GetView(), colour);
    }

    static std::array<uint8_t, 4> Pixel(const std::vector<uint8_t>& bytes, uint32_t width, uint32_t x, uint32_t y)
    {
        const size_t at = (static_cast<size_t>(y) * width + x) * 4;
        if (at + 3 >= bytes.size())
            return {0, 0, 0, 0};
        return {bytes[at], bytes[at + 1], bytes[at + 2], bytes[at + 3]};
    }

    TestRenderDevice* m_device = nullptr;
    std::vector<Core::Window*> m_windows;
    FakeAdapters m_fake;
};

inline void ExpectPixelNear(const std::array<uint8_t, 4>& actual, const std::array<uint8_t, 4>& expected, int tolerance = 1)
{
    for (int c = 0; c < 4; ++c)
        EXPECT_NEAR(actual[c], expected[c], tolerance) << "channel " << c;
}

} // namespace Orvane::Test
