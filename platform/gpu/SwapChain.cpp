// Swap chains: a back-buffer texture per window, presented by a vertically flipped blit into
// the window's own framebuffer (textures keep row 0 at the top; windows count rows from the
// bottom), with sRGB encoding off so the stored bytes reach the screen unchanged.
#include "platform/gpu/Dxgi.h"

#include "Core/System/Log.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/PipelineImpl.h"
#include "platform/gpu/Resource.h"
#include "platform/window/GLContext.h"
#include "platform/window/NativeWindow.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

namespace Orvane::Gpu {

struct SwapChainImpl {
    Device* device = nullptr; // counted
    SwapChainDesc desc;
    Texture2D* backBuffer = nullptr;
    Texture2D* resolved = nullptr; // single-sampled copy of a multisampled back buffer
    GLuint readFramebuffer = 0;
    bool fullscreen = false;
    Output* output = nullptr;      // counted
    Result forced = S_OK;
    int swapInterval = -2;         // last interval set (-2: none yet)
    bool capture = false;
    std::vector<uint8_t> captured;
    uint32_t capturedWidth = 0;
    uint32_t capturedHeight = 0;
};

namespace {

uint32_t ReferencesHeld(Object* object)
{
    const uint32_t count = object->AddRef();
    object->Release();
    return count - 1;
}

bool ClientSize(Platform::WindowHandle window, uint32_t* width, uint32_t* height)
{
    Platform::Rect client;
    if (!Platform::GetClientRect(window, &client))
        return false;
    *width = static_cast<uint32_t>(std::max(client.Width(), 1));
    *height = static_cast<uint32_t>(std::max(client.Height(), 1));
    return true;
}

} // namespace

SwapChain::SwapChain(SwapChainImpl* impl) : m_impl(impl)
{
}

SwapChain::~SwapChain()
{
    if (m_impl->fullscreen)
        SetFullscreenState(false, nullptr);
    ReleaseBuffers();
    if (m_impl->readFramebuffer && Platform::GLContext::Exists())
        glDeleteFramebuffers(1, &m_impl->readFramebuffer);
    SafeRelease(m_impl->output);
    SafeRelease(m_impl->device);
    delete m_impl;
}

void SwapChain::ReleaseBuffers()
{
    SafeRelease(m_impl->backBuffer);
    SafeRelease(m_impl->resolved);
}

Result SwapChain::CreateBuffers()
{
    const SwapChainDesc& d = m_impl->desc;
    Texture2DDesc desc;
    desc.Width = d.BufferDesc.Width;
    desc.Height = d.BufferDesc.Height;
    desc.Format = d.BufferDesc.Format;
    desc.SampleDesc = d.SampleDesc;
    desc.BindFlags = BIND_RENDER_TARGET | ((d.BufferUsage & DXGI_USAGE_SHADER_INPUT) ? BIND_SHADER_RESOURCE : 0u);
    Result result = m_impl->device->CreateTexture2D(desc, nullptr, 0, &m_impl->backBuffer);
    if (Failed(result))
        return result;
    if (d.SampleDesc.Count > 1) {
        desc.SampleDesc = SampleDesc();
        desc.BindFlags = BIND_RENDER_TARGET;
        result = m_impl->device->CreateTexture2D(desc, nullptr, 0, &m_impl->resolved);
        if (Failed(result)) {
            ReleaseBuffers();
            return result;
        }
    }
    Texture2D* source = m_impl->resolved ? m_impl->resolved : m_impl->backBuffer;
    glNamedFramebufferTexture(m_impl->readFramebuffer, GL_COLOR_ATTACHMENT0, source->GetGLName(), 0);
    glNamedFramebufferReadBuffer(m_impl->readFramebuffer, GL_COLOR_ATTACHMENT0);
    return S_OK;
}

Result Factory::CreateSwapChain(Device* device, const SwapChainDesc* desc, SwapChain** swapChain)
{
    constexpr const char* op = "CreateSwapChain";
    if (swapChain)
        *swapChain = nullptr;
    if (!device || !desc || !swapChain) {
        ORV_LOG(1, kGpuModule) << op << ": no device, description or out pointer";
        return DXGI_ERROR_INVALID_CALL;
    }
    if (!Platform::GLContext::IsOwnerThread())
        return E_FAIL;
    SwapChainDesc d = *desc;
    if (!Platform::GetSDLWindow(d.OutputWindow)) {
        ORV_LOG(1, kGpuModule) << op << ": OutputWindow is no window";
        return DXGI_ERROR_INVALID_CALL;
    }
    if ((d.BufferDesc.Width == 0 || d.BufferDesc.Height == 0)) {
        uint32_t width = 0;
        uint32_t height = 0;
        ClientSize(d.OutputWindow, &width, &height);
        if (d.BufferDesc.Width == 0)
            d.BufferDesc.Width = width;
        if (d.BufferDesc.Height == 0)
            d.BufferDesc.Height = height;
    }
    if (d.BufferCount == 0 || d.SampleDesc.Count == 0) {
        ORV_LOG(1, kGpuModule) << op << ": BufferCount " << d.BufferCount << ", SampleDesc.Count "
                               << d.SampleDesc.Count;
        return DXGI_ERROR_INVALID_CALL;
    }
    auto* impl = new SwapChainImpl();
    impl->device = device;
    device->AddRef();
    impl->desc = d;
    glCreateFramebuffers(1, &impl->readFramebuffer);
    auto* chain = new SwapChain(impl);
    const Result result = chain->CreateBuffers();
    if (Failed(result)) {
        ORV_LOG(1, kGpuModule) << op << ": the back buffer of " << d.BufferDesc.Width << "x" << d.BufferDesc.Height
                               << " format " << d.BufferDesc.Format << " cannot be made";
        chain->Release();
        return result == E_OUTOFMEMORY ? E_OUTOFMEMORY : DXGI_ERROR_INVALID_CALL;
    }
    if (!d.Windowed)
        chain->SetFullscreenState(true, nullptr);
    *swapChain = chain;
    return S_OK;
}

Result SwapChain::GetBuffer(uint32_t index, Texture2D** buffer)
{
    if (!buffer)
        return E_INVALIDARG;
    *buffer = nullptr;
    if (index != 0 || !m_impl->backBuffer)
        return DXGI_ERROR_INVALID_CALL;
    *buffer = m_impl->backBuffer;
    (*buffer)->AddRef();
    return S_OK;
}

Result SwapChain::GetDesc(SwapChainDesc* desc) const
{
    if (!desc)
        return E_INVALIDARG;
    *desc = m_impl->desc;
    return S_OK;
}

void SwapChain::ForcePresentResult(Result result)
{
    m_impl->forced = result;
}

void SwapChain::CapturePresents(bool capture)
{
    m_impl->capture = capture;
}

const std::vector<uint8_t>& SwapChain::GetLastPresented(uint32_t* width, uint32_t* height) const
{
    if (width)
        *width = m_impl->capturedWidth;
    if (height)
        *height = m_impl->capturedHeight;
    return m_impl->captured;
}

Result SwapChain::Present(uint32_t syncInterval, uint32_t flags)
{
    if (m_impl->forced != S_OK)
        return m_impl->forced;
    if (!Platform::GLContext::IsOwnerThread()) {
        ORV_FAIL(kGpuModule) << "Present: called outside the thread that owns the GL context";
        return E_FAIL;
    }
    Device& device = *m_impl->device;
    const Result removed = device.GetDeviceRemovedReason();
    if (Failed(removed))
        return removed;
    SDL_Window* window = Platform::GetSDLWindow(m_impl->desc.OutputWindow);
    if (!window || (SDL_GetWindowFlags(window) & SDL_WINDOW_MINIMIZED))
        return DXGI_STATUS_OCCLUDED;
    if ((flags & DXGI_PRESENT_TEST) || !m_impl->backBuffer)
        return S_OK;

    Context& context = *device.GetImmediateContextNoRef();
    if (m_impl->resolved)
        context.ResolveSubresource(m_impl->resolved, 0, m_impl->backBuffer, 0, m_impl->desc.BufferDesc.Format);
    if (!Platform::GLContext::MakeCurrent(window))
        return E_FAIL;
    int drawableWidth = 0;
    int drawableHeight = 0;
    SDL_GL_GetDrawableSize(window, &drawableWidth, &drawableHeight);
    const auto width = static_cast<GLint>(m_impl->desc.BufferDesc.Width);
    const auto height = static_cast<GLint>(m_impl->desc.BufferDesc.Height);

    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    context.InvalidateFramebufferBinding();
    context.Pipeline().rasterDirty = true;
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_FRAMEBUFFER_SRGB);
    const bool scaled = width != drawableWidth || height != drawableHeight;
    glBlitNamedFramebuffer(m_impl->readFramebuffer, 0, 0, 0, width, height, 0, drawableHeight, drawableWidth, 0,
                           GL_COLOR_BUFFER_BIT, scaled ? GL_LINEAR : GL_NEAREST);
    if (m_impl->capture && drawableWidth > 0 && drawableHeight > 0) {
        const auto w = static_cast<uint32_t>(drawableWidth);
        const auto h = static_cast<uint32_t>(drawableHeight);
        std::vector<uint8_t> rows(static_cast<size_t>(w) * h * 4);
        context.State().BindPackBuffer(0);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        glReadBuffer(GL_BACK);
        glReadPixels(0, 0, drawableWidth, drawableHeight, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
        m_impl->captured.resize(rows.size());
        for (uint32_t y = 0; y < h; ++y)
            std::memcpy(&m_impl->captured[static_cast<size_t>(y) * w * 4], &rows[static_cast<size_t>(h - 1 - y) * w * 4],
                        static_cast<size_t>(w) * 4);
        m_impl->capturedWidth = w;
        m_impl->capturedHeight = h;
    }
    const int interval = syncInterval > 0 ? 1 : 0;
    if (m_impl->swapInterval != interval) {
        Platform::GLContext::SetSwapInterval(interval);
        m_impl->swapInterval = interval;
    }
    Platform::GLContext::Swap(window);
    Platform::GLContext::MakeCurrent(nullptr);
    glEnable(GL_FRAMEBUFFER_SRGB);
    return S_OK;
}

Result SwapChain::ResizeBuffers(uint32_t bufferCount, uint32_t width, uint32_t height, uint32_t format, uint32_t flags)
{
    constexpr const char* op = "ResizeBuffers";
    if (!Platform::GLContext::IsOwnerThread())
        return E_FAIL;
    if (m_impl->backBuffer && ReferencesHeld(m_impl->backBuffer) > 1) {
        ORV_LOG(1, kGpuModule) << op << ": the back buffer is still referenced ("
                               << ReferencesHeld(m_impl->backBuffer) - 1 << " references beside the swap chain's)";
        return DXGI_ERROR_INVALID_CALL;
    }
    SwapChainDesc& d = m_impl->desc;
    const SwapChainDesc old = d;
    if (bufferCount != 0)
        d.BufferCount = bufferCount;
    if (format != 0)
        d.BufferDesc.Format = format;
    uint32_t clientWidth = d.BufferDesc.Width;
    uint32_t clientHeight = d.BufferDesc.Height;
    if (width == 0 || height == 0)
        ClientSize(d.OutputWindow, &clientWidth, &clientHeight);
    d.BufferDesc.Width = width ? width : clientWidth;
    d.BufferDesc.Height = height ? height : clientHeight;
    d.Flags = flags;
    ReleaseBuffers();
    const Result result = CreateBuffers();
    if (Failed(result)) {
        ORV_LOG(1, kGpuModule) << op << ": " << d.BufferDesc.Width << "x" << d.BufferDesc.Height << " format "
                               << d.BufferDesc.Format << " cannot be made; the old buffers stay";
        d = old;
        CreateBuffers();
        return DXGI_ERROR_INVALID_CALL;
    }
    return S_OK;
}

Result SwapChain::SetFullscreenState(bool fullscreen, Output* target)
{
    SDL_Window* window = Platform::GetSDLWindow(m_impl->desc.OutputWindow);
    if (!window)
        return DXGI_ERROR_INVALID_CALL;
    if (fullscreen && target) {
        OutputDesc output;
        target->GetDesc(&output);
        SDL_SetWindowPosition(window, output.DesktopCoordinates.left, output.DesktopCoordinates.top);
    }
    if (SDL_SetWindowFullscreen(window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        ORV_LOG(1, kGpuModule) << "SetFullscreenState: " << SDL_GetError();
        return DXGI_ERROR_NOT_CURRENTLY_AVAILABLE;
    }
    m_impl->fullscreen = fullscreen;
    m_impl->desc.Windowed = !fullscreen;
    if (target)
        target->AddRef();
    SafeRelease(m_impl->output);
    m_impl->output = fullscreen ? target : nullptr;
    if (!fullscreen && target)
        target->Release();
    return S_OK;
}

Result SwapChain::GetFullscreenState(bool* fullscreen, Output** target)
{
    if (fullscreen)
        *fullscreen = m_impl->fullscreen;
    if (target) {
        *target = m_impl->output;
        if (*target)
            (*target)->AddRef();
    }
    return S_OK;
}

} // namespace Orvane::Gpu
