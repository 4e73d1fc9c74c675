// Copying the finished frame to CPU memory, saving it as an image file, and saving a
// thumbnail of its centre.
#include "d3d11/RenderDevice.h"

#include "Core/Renderer/SaveImageFile.h"
#include "Core/System/StringUtils.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/Texture.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Resource.h"

#include <algorithm>
#include <cstring>

namespace Orvane::D3D11 {

namespace {

constexpr uint32_t kReadbackFormatRGBA8 = 28; // DXGI_FORMAT_R8G8B8A8_UNORM

// Copies the mapped rows of a staging texture into tight rows; the destination is sized from
// the texture, so no frame size given elsewhere can make the copy run past it.
void CopyRows(const Gpu::MappedSubresource& mapped, uint32_t width, uint32_t height, std::vector<uint8_t>& out)
{
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    out.resize(rowBytes * height);
    for (uint32_t row = 0; row < height; ++row)
        std::memcpy(out.data() + row * rowBytes,
                    static_cast<const uint8_t*>(mapped.pData) + static_cast<size_t>(row) * mapped.RowPitch, rowBytes);
}

} // namespace

void RenderDevice::EnableReadback(uint32_t width, uint32_t height)
{
    DisableReadback();
    EnsureOutputTargets(width, height);
    RenderTarget* source = m_hostTarget ? m_hostTarget : m_outputTarget;
    if (!source)
        return;
    const uint32_t w = source->GetWidth();
    const uint32_t h = source->GetHeight();
    m_readbackTexture = new Texture();
    if (!m_readbackTexture->CreateStaging(w, h, kReadbackFormatRGBA8)) {
        m_readbackTexture->Release();
        m_readbackTexture = nullptr;
        return;
    }
    m_readbackBuffer.assign(static_cast<size_t>(w) * h * 4, 0);
}

void RenderDevice::DisableReadback()
{
    if (m_readbackTexture) {
        m_readbackTexture->Release();
        m_readbackTexture = nullptr;
    }
    m_readbackBuffer.clear();
    m_readbackBuffer.shrink_to_fit();
}

bool RenderDevice::ReadbackFrame()
{
    if (!m_readbackTexture || m_readbackBuffer.empty() || (!m_outputTarget && !m_hostTarget))
        return false;
    RenderTarget* source = m_hostTarget ? m_hostTarget : (m_presentTarget ? m_presentTarget : m_outputTarget);
    if (m_context && source->GetTexture() && source->GetTexture()->GetTexture2D())
        m_context->CopyResource(m_readbackTexture->GetTexture2D(), source->GetTexture()->GetTexture2D());
    Gpu::MappedSubresource mapped;
    if (!m_readbackTexture->LockRead(0, mapped, true))
        return false;
    const Gpu::Texture2DDesc& desc = m_readbackTexture->GetDesc();
    CopyRows(mapped, desc.Width, desc.Height, m_readbackBuffer);
    m_readbackTexture->Unlock(0);
    return true;
}

bool RenderDevice::SaveFrameImage(const char* path, bool keepAlpha)
{
    if (!m_readbackTexture || m_readbackBuffer.empty() || !path)
        return false;
    const std::string extension = Core::GetExtension(path);
    Gpu::MappedSubresource mapped;
    if (!m_readbackTexture->LockRead(0, mapped, true))
        return false;
    const Gpu::Texture2DDesc& desc = m_readbackTexture->GetDesc();
    CopyRows(mapped, desc.Width, desc.Height, m_readbackBuffer);
    std::vector<uint8_t> encoding(static_cast<size_t>(desc.Width) * desc.Height * 8);
    m_readbackTexture->Unlock(0);
    return Core::SaveImageFile(path, extension, m_readbackBuffer.data(), desc.Width, desc.Height, encoding.data(),
                               encoding.size(), keepAlpha);
}

void RenderDevice::ThumbnailRegion(uint32_t width, uint32_t height, uint32_t region[4])
{
    const uint32_t a = std::min(width, 256u);
    const uint32_t b = std::min(height, 256u);
    region[0] = width / 2 - a / 2;
    region[1] = height / 2 - b / 2;
    region[2] = region[0] + a;
    region[3] = region[1] + b;
}

bool RenderDevice::SaveThumbnail(const char* path)
{
    if (!m_outputTarget || !path)
        return false;
    RenderTarget* source = m_presentTarget ? m_presentTarget : m_outputTarget;
    Texture* sourceTexture = source->GetTexture();
    if (!sourceTexture || !sourceTexture->GetTexture2D() || !m_context)
        return false;
    uint32_t region[4];
    ThumbnailRegion(source->GetWidth(), source->GetHeight(), region);
    const uint32_t a = region[2] - region[0];
    const uint32_t b = region[3] - region[1];
    auto* staging = new Texture();
    if (!staging->CreateStaging(a, b, kReadbackFormatRGBA8)) {
        staging->Release();
        return false;
    }
    Gpu::Box box;
    box.left = region[0];
    box.top = region[1];
    box.right = region[2];
    box.bottom = region[3];
    box.front = 0;
    box.back = 1;
    m_context->CopySubresourceRegion(staging->GetTexture2D(), 0, 0, 0, 0, sourceTexture->GetTexture2D(), 0, &box);
    bool saved = false;
    Gpu::MappedSubresource mapped;
    if (staging->LockRead(0, mapped, true)) {
        std::vector<uint8_t> pixels;
        CopyRows(mapped, a, b, pixels);
        staging->Unlock(0);
        // The thumbnail is always a PNG, whatever the path's extension; alpha is kept as the
        // frame has it.
        saved = Core::SaveImageFile(path, ".png", pixels.data(), a, b, nullptr, 0, true);
    }
    staging->Release();
    return saved;
}

} // namespace Orvane::D3D11
