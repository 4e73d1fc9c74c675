#include "d3d11/RenderDeviceSwapChain.h"

#include "Core/System/Log.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/Texture.h"
#include "platform/gpu/Resource.h"

#include <algorithm>

namespace Orvane::D3D11 {

namespace {
constexpr const char* kModule = "D3D11\\SwapChain";
}

const char* GetDXGIErrorName(Gpu::Result result)
{
    switch (result) {
    case Gpu::DXGI_ERROR_INVALID_CALL:
        return "DXGI_ERROR_INVALID_CALL";
    case Gpu::DXGI_ERROR_DEVICE_REMOVED:
        return "DXGI_ERROR_DEVICE_REMOVED";
    case Gpu::DXGI_ERROR_DEVICE_HUNG:
        return "DXGI_ERROR_DEVICE_HUNG";
    case Gpu::DXGI_ERROR_DEVICE_RESET:
        return "DXGI_ERROR_DEVICE_RESET";
    case Gpu::DXGI_ERROR_DRIVER_INTERNAL_ERROR:
        return "DXGI_ERROR_DRIVER_INTERNAL_ERROR";
    default:
        return "Unknown";
    }
}

bool IsDeviceLostResult(Gpu::Result result)
{
    return result == Gpu::DXGI_ERROR_INVALID_CALL || result == Gpu::DXGI_ERROR_DEVICE_REMOVED ||
           result == Gpu::DXGI_ERROR_DEVICE_HUNG || result == Gpu::DXGI_ERROR_DEVICE_RESET ||
           result == Gpu::DXGI_ERROR_DRIVER_INTERNAL_ERROR;
}

SwapChain::SwapChain(Gpu::SwapChain* swapChain, const Gpu::SwapChainDesc& desc, Core::Window* window,
                     Gpu::Output* output, bool secondary)
    : m_swapChain(swapChain), m_output(output), m_desc(desc)
{
    if (m_swapChain)
        m_swapChain->AddRef();
    if (m_output)
        m_output->AddRef();
    m_window = window;
    m_secondary = secondary ? 1 : 0;
}

SwapChain::~SwapChain()
{
    ReleaseBackBuffer();
    Gpu::SafeRelease(m_swapChain);
    Gpu::SafeRelease(m_output);
}

void SwapChain::ReleaseBackBuffer()
{
    if (m_backBuffer) {
        m_backBuffer->Release();
        m_backBuffer = nullptr;
    }
}

bool SwapChain::CreateBackBuffer()
{
    ReleaseBackBuffer();
    if (!m_swapChain)
        return false;
    ORV_LOG(0, kModule) << "SwapChain : OnResetDevice";
    Gpu::Texture2D* buffer = nullptr;
    if (Gpu::Failed(m_swapChain->GetBuffer(0, &buffer)) || !buffer) {
        ORV_LOG_AT(2, kModule, __LINE__, "false") << "unable to get backbuffer texture";
        return false;
    }
    m_backBuffer = new RenderTarget();
    if (!m_backBuffer->CreateFromTexture(buffer)) {
        ReleaseBackBuffer();
        return false;
    }
    // The back buffer is sampled by secondary-window owners (shader input usage).
    if (Texture* texture = m_backBuffer->GetTexture(); texture && (buffer->Desc().BindFlags & Gpu::BIND_SHADER_RESOURCE))
        texture->CreateShaderViews(0);
    return true;
}

void SwapChain::SetViewportToBackBuffer()
{
    m_viewport = Gpu::Viewport();
    if (m_backBuffer) {
        m_viewport.Width = static_cast<float>(m_backBuffer->GetWidth());
        m_viewport.Height = static_cast<float>(m_backBuffer->GetHeight());
    }
}

void SwapChain::Resize(uint32_t width, uint32_t height)
{
    ResizeBuffers(width, height);
}

bool SwapChain::ResizeBuffers(uint32_t width, uint32_t height)
{
    width = std::clamp<uint32_t>(width, 16, 16384);
    height = std::clamp<uint32_t>(height, 16, 16384);
    if (!m_swapChain || (width == m_desc.BufferDesc.Width && height == m_desc.BufferDesc.Height))
        return false;
    ORV_LOG(0, kModule) << "SwapChain : Resize to " << width << " x " << height;
    ReleaseBackBuffer();
    m_swapChain->ResizeBuffers(m_desc.BufferCount, width, height, m_desc.BufferDesc.Format, 0);
    m_desc.BufferDesc.Width = width;
    m_desc.BufferDesc.Height = height;
    return CreateBackBuffer();
}

bool SwapChain::Present(int32_t syncInterval)
{
    if (!m_swapChain)
        return true;
    const Gpu::Result result = m_swapChain->Present(static_cast<uint32_t>(std::max(syncInterval, 0)), 0);
    if (IsDeviceLostResult(result)) {
        ORV_LOG(0, kModule) << "device lost: result=" << result << " (" << GetDXGIErrorName(result) << ")";
        return false;
    }
    // Every other answer keeps presenting; failures outside the table are still noted.
    if (Gpu::Failed(result))
        ORV_LOG(0, kModule) << "present result=" << result;
    return true;
}

} // namespace Orvane::D3D11
