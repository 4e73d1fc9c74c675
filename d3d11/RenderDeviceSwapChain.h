#pragma once
// One output window's presentation surface: the display layer's swap chain, the monitor used
// for exclusive full screen, and the render target of its back buffer. Main swap chains are
// made by the device's Create for its output windows; secondary ones on request for extra
// windows, which their owner draws and presents itself.
#include "Core/Renderer/BaseSwapChain.h"
#include "platform/gpu/Dxgi.h"
#include "platform/gpu/PipelineTypes.h"

namespace Orvane::D3D11 {

class RenderTarget;

// Name of a presentation failure code: "DXGI_ERROR_INVALID_CALL", "DXGI_ERROR_DEVICE_REMOVED",
// "DXGI_ERROR_DEVICE_HUNG", "DXGI_ERROR_DEVICE_RESET", "DXGI_ERROR_DRIVER_INTERNAL_ERROR", or
// "Unknown" for every other code.
const char* GetDXGIErrorName(Gpu::Result result);
// Whether the code is one of the five named ones (the device is lost).
bool IsDeviceLostResult(Gpu::Result result);

class SwapChain : public Core::BaseSwapChain {
public:
    // Holds a reference of each given object (swap chain and output may be null).
    SwapChain(Gpu::SwapChain* swapChain, const Gpu::SwapChainDesc& desc, Core::Window* window, Gpu::Output* output,
              bool secondary);
    // Releases the back buffer, the swap chain and the output.
    ~SwapChain() override;

    // Size clamped to 16..16384; false without a swap chain or when the size is unchanged.
    void Resize(uint32_t width, uint32_t height) override;
    bool ResizeBuffers(uint32_t width, uint32_t height);
    // True unless presentation answered one of the lost-device codes (logged).
    bool Present(int32_t syncInterval) override;
    // Wraps buffer 0 in a render target with shader views.
    bool CreateBackBuffer();
    void ReleaseBackBuffer();

    Gpu::SwapChain* GetSwapChain() const { return m_swapChain; }
    Gpu::Output* GetOutput() const { return m_output; }
    RenderTarget* GetBackBuffer() const { return m_backBuffer; }
    const Gpu::SwapChainDesc& GetDesc() const { return m_desc; }
    Gpu::SwapChainDesc& Desc() { return m_desc; }
    const Gpu::Viewport& GetViewport() const { return m_viewport; }
    void SetViewport(const Gpu::Viewport& viewport) { m_viewport = viewport; }
    // Sets the viewport to the back buffer's size, depth 0 to 1.
    void SetViewportToBackBuffer();

private:
    Gpu::SwapChain* m_swapChain = nullptr;
    Gpu::Output* m_output = nullptr;
    RenderTarget* m_backBuffer = nullptr;
    Gpu::SwapChainDesc m_desc;
    Gpu::Viewport m_viewport;
};

} // namespace Orvane::D3D11
