#include "d3d11/RenderDeviceWindowCapture.h"

#include "d3d11/RenderDevice.h"
#include "d3d11/Texture.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Resource.h"
#include "platform/window/Display.h"
#include "platform/window/NativeWindow.h"
#include "platform/window/WindowGrab.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace Orvane::D3D11 {

namespace {
constexpr uint32_t kFormatBGRX8 = 88; // DXGI_FORMAT_B8G8R8X8_UNORM
}

WindowCapture::~WindowCapture()
{
    ReleaseTextures();
}

void WindowCapture::ReleaseTextures()
{
    if (m_texture) {
        m_texture->Release();
        m_texture = nullptr;
    }
    for (Texture*& staging : m_staging) {
        if (staging) {
            staging->Release();
            staging = nullptr;
        }
    }
}

bool WindowCapture::CaptureWindow(Platform::WindowHandle window)
{
    Platform::Rect rect;
    if (window)
        Platform::GetWindowRect(window, &rect);
    else
        Platform::GetDesktopRect(&rect);
    return CaptureRect(window, rect.left, rect.top, rect.right, rect.bottom);
}

bool WindowCapture::CaptureRect(Platform::WindowHandle window, int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    const auto width = static_cast<uint32_t>(std::max(std::abs(right - left), 4));
    const auto height = static_cast<uint32_t>(std::max(std::abs(bottom - top), 4));
    if (!m_pixels.empty() && (width != m_width || height != m_height)) {
        m_pixels.clear();
        m_pixels.shrink_to_fit();
    }
    if (m_pixels.empty()) {
        m_pixels.assign(static_cast<size_t>(width) * height * 4, 0);
        m_width = width;
        m_height = height;
    }
    // A grab that reads nothing leaves the previous pixels in place.
    Platform::GrabWindowPixels(window, left, top, width, height, m_pixels.data());
    m_newFrame = true;
    return true;
}

bool WindowCapture::UploadTexture()
{
    if (m_texture && (m_texture->GetDesc().Width != m_width || m_texture->GetDesc().Height != m_height))
        ReleaseTextures();
    if (m_width == 0 || m_height == 0 || m_pixels.empty())
        return false;
    if (!m_texture) {
        m_texture = new Texture();
        if (!m_texture->Create(m_width, m_height, 1, kFormatBGRX8, false, nullptr, 0, 0, false, 0)) {
            ReleaseTextures();
            return false;
        }
        for (Texture*& staging : m_staging) {
            staging = new Texture();
            staging->CreateStaging(m_width, m_height, kFormatBGRX8);
        }
        m_stagingIndex = 0;
    }
    if (!m_texture || !m_texture->GetTexture2D())
        return false;
    if (!m_newFrame)
        return false;
    m_newFrame = false;
    Texture* staging = m_staging[m_stagingIndex];
    Gpu::MappedSubresource mapped;
    if (!staging || !staging->Lock(0, mapped, true) || !mapped.pData)
        return false;
    const size_t rowBytes = static_cast<size_t>(m_width) * 4;
    for (uint32_t row = 0; row < m_height; ++row)
        std::memcpy(static_cast<uint8_t*>(mapped.pData) + static_cast<size_t>(row) * mapped.RowPitch,
                    m_pixels.data() + row * rowBytes, rowBytes);
    staging->Unlock(0);
    if (Gpu::Context* context = RenderDevice::CurrentContext())
        context->CopyResource(m_texture->GetTexture2D(), staging->GetTexture2D());
    m_stagingIndex ^= 1;
    return true;
}

} // namespace Orvane::D3D11
