#include "d3d11/VolumeTexture.h"

#include "Core/System/Log.h"
#include "d3d11/FormatBytesPerPixel.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/Format.h"
#include "platform/gpu/Resource.h"
#include "platform/gpu/View.h"

#include <algorithm>

namespace Orvane::D3D11 {

namespace {
constexpr const char* kModule = "D3D11\\VolumeTexture";
}

VolumeTexture::VolumeTexture() = default;

VolumeTexture::~VolumeTexture()
{
    for (uint32_t i = 0; i < m_levelShaderViews.GetCount(); ++i)
        Gpu::SafeRelease(*m_levelShaderViews.At(i));
    for (uint32_t i = 0; i < m_levelUnorderedAccessViews.GetCount(); ++i)
        Gpu::SafeRelease(*m_levelUnorderedAccessViews.At(i));
    for (uint32_t i = 0; i < m_levelRenderTargets.GetCount(); ++i)
        if (RenderTarget* target = *m_levelRenderTargets.At(i))
            target->Release();
    Gpu::SafeRelease(m_unorderedAccessView);
    Gpu::SafeRelease(m_textureView);
    Gpu::SafeRelease(m_renderTargetView);
    if (m_renderTarget) {
        m_renderTarget->Release();
        m_renderTarget = nullptr;
    }
    if (m_texture) {
        const uint32_t numRefs = m_texture->Release();
        m_texture = nullptr;
        if (numRefs != 0)
            ORV_LOG_AT(2, kModule, __LINE__, "numRefs == 0") << "Texture.MemoryLeak";
    }
}

uint64_t VolumeTexture::GetMemorySize() const
{
    return static_cast<uint64_t>(m_desc.Width) * m_desc.Height * m_desc.Depth * GetFormatBytesPerPixel(m_desc.Format);
}

bool VolumeTexture::RefuseExisting()
{
    if (!m_texture)
        return false;
    ORV_LOG_AT(2, kModule, __LINE__, "m_texture == 0") << "texture allready created";
    return true;
}

uint32_t VolumeTexture::ChooseUAVFormat(uint32_t format)
{
    switch (format) {
    case Gpu::FORMAT_R10G10B10A2_TYPELESS:
    case Gpu::FORMAT_R8G8B8A8_TYPELESS:
    case Gpu::FORMAT_R16G16_TYPELESS:
    case Gpu::FORMAT_R32_TYPELESS:
        return Gpu::FORMAT_R32_UINT;
    case Gpu::FORMAT_R16G16B16A16_TYPELESS:
        return Gpu::FORMAT_R32G32_UINT;
    default:
        return format;
    }
}

// ---- creation --------------------------------------------------------------------------------

bool VolumeTexture::Create(uint32_t width, uint32_t height, uint32_t depth, uint32_t mipLevels, uint32_t format,
                           const void* data, uint32_t rowPitch, uint32_t viewFormat, bool uav)
{
    Gpu::Texture3DDesc desc;
    desc.Width = width;
    desc.Height = height;
    desc.Depth = depth;
    desc.MipLevels = mipLevels;
    desc.Format = format;
    desc.BindFlags = Gpu::BIND_SHADER_RESOURCE | (uav ? Gpu::BIND_UNORDERED_ACCESS : 0u);
    desc.MiscFlags = 0;
    if (uav || (data && rowPitch != 0)) {
        desc.Usage = Gpu::USAGE_DEFAULT;
        desc.CPUAccessFlags = 0;
    } else {
        desc.Usage = Gpu::USAGE_DYNAMIC;
        desc.CPUAccessFlags = Gpu::CPU_ACCESS_WRITE;
    }
    if (!CreateFromDesc(desc, data, rowPitch, viewFormat))
        return false;
    if (!uav)
        return true;
    Gpu::Device* device = RenderDevice::CurrentDevice();
    Gpu::UnorderedAccessViewDesc viewDesc;
    viewDesc.Format = ChooseUAVFormat(format);
    viewDesc.ViewDimension = Gpu::UAV_DIMENSION_TEXTURE3D;
    viewDesc.Texture3D.MipSlice = 0;
    viewDesc.Texture3D.FirstWSlice = 0;
    viewDesc.Texture3D.WSize = depth;
    device->CreateUnorderedAccessView(m_texture, &viewDesc, &m_unorderedAccessView);
    for (uint32_t i = 0; i < mipLevels; ++i) {
        viewDesc.Texture3D.MipSlice = i;
        // A level never has fewer than one slice, however shallow the volume.
        viewDesc.Texture3D.WSize = std::max(1u, depth >> i);
        Gpu::UnorderedAccessView* view = nullptr;
        if (Gpu::Failed(device->CreateUnorderedAccessView(m_texture, &viewDesc, &view)) || !view) {
            ORV_LOG_AT(2, kModule, __LINE__, "0") << "";
            continue;
        }
        m_levelUnorderedAccessViews.PushBack(view);
    }
    return true;
}

bool VolumeTexture::CreateWithRenderTargets(uint32_t width, uint32_t height, uint32_t depth, uint32_t mipLevels,
                                            uint32_t format, uint32_t viewFormat)
{
    Gpu::Texture3DDesc desc;
    desc.Width = width;
    desc.Height = height;
    desc.Depth = depth;
    desc.MipLevels = mipLevels;
    desc.Format = format;
    desc.Usage = Gpu::USAGE_DEFAULT;
    desc.BindFlags = Gpu::BIND_SHADER_RESOURCE | Gpu::BIND_RENDER_TARGET;
    desc.CPUAccessFlags = 0;
    desc.MiscFlags = 0;
    if (!CreateFromDesc(desc, nullptr, 0, viewFormat))
        return false;
    Gpu::Device* device = RenderDevice::CurrentDevice();
    if (Gpu::Failed(device->CreateRenderTargetView(m_texture, nullptr, &m_renderTargetView)) || !m_renderTargetView)
        return false;
    m_renderTargetView->GetDesc(&m_viewDesc);
    m_renderTarget = new RenderTarget();
    m_renderTarget->CreateFromVolumeView(m_renderTargetView, desc);
    RenderDevice::Unregister(m_renderTarget);
    if (m_desc.MipLevels > 1) {
        for (uint32_t i = 0; i < m_desc.MipLevels; ++i) {
            Gpu::RenderTargetViewDesc levelDesc;
            levelDesc.Format = format;
            levelDesc.ViewDimension = Gpu::RTV_DIMENSION_TEXTURE3D;
            levelDesc.Texture3D.MipSlice = i;
            levelDesc.Texture3D.FirstWSlice = 0;
            levelDesc.Texture3D.WSize = Gpu::ALL_REMAINING;
            Gpu::RenderTargetView* view = nullptr;
            if (Gpu::Failed(device->CreateRenderTargetView(m_texture, &levelDesc, &view)) || !view)
                return false;
            auto* target = new RenderTarget();
            target->CreateFromVolumeView(view, m_desc);
            RenderDevice::Unregister(target);
            m_levelRenderTargets.PushBack(target);
            view->Release();
        }
    }
    return true;
}

bool VolumeTexture::CreateStaging(uint32_t width, uint32_t height, uint32_t depth, uint32_t format)
{
    Gpu::Texture3DDesc desc;
    desc.Width = width;
    desc.Height = height;
    desc.Depth = depth;
    desc.MipLevels = 1;
    desc.Format = format;
    desc.Usage = Gpu::USAGE_STAGING;
    desc.BindFlags = 0;
    desc.CPUAccessFlags = Gpu::CPU_ACCESS_READ | Gpu::CPU_ACCESS_WRITE;
    desc.MiscFlags = 0;
    return CreateFromDesc(desc, nullptr, 0, 0);
}

bool VolumeTexture::CreateFromDesc(const Gpu::Texture3DDesc& desc, const void* data, uint32_t rowPitch,
                                   uint32_t viewFormat)
{
    if (RefuseExisting())
        return false;
    Gpu::Device* device = RenderDevice::CurrentDevice();
    if (!device)
        return false;
    // Only level 0 is given; the other levels start zeroed.
    Gpu::SubresourceData record;
    record.pSysMem = data;
    record.SysMemPitch = rowPitch;
    record.SysMemSlicePitch = rowPitch * desc.Height;
    Gpu::Texture3D* texture = nullptr;
    if (Gpu::Failed(device->CreateTexture3D(desc, data ? &record : nullptr, data ? 1u : 0u, &texture)) || !texture) {
        ORV_FAIL(kModule) << "unable to create texture " << desc.Width << "x" << desc.Height << ", fmt: " << desc.Format;
        return false;
    }
    m_texture = texture;
    m_texture->GetDesc(&m_desc);
    SetName("");
    CreateShaderView(viewFormat);
    if (m_desc.MipLevels >= 2) {
        m_levelShaderViews.Free();
        m_levelShaderViews.Reserve(m_desc.MipLevels);
        for (uint32_t i = 0; i < m_desc.MipLevels; ++i)
            m_levelShaderViews.PushBack(nullptr);
        for (uint32_t i = 0; i < m_desc.MipLevels; ++i)
            CreateLevelShaderView(i, viewFormat);
    }
    return true;
}

bool VolumeTexture::CreateShaderView(uint32_t viewFormat)
{
    if (!m_texture)
        return false;
    if (m_textureView) {
        ORV_LOG_AT(2, kModule, __LINE__, "m_textureView == 0") << "texture view already created";
        return false;
    }
    if ((m_desc.BindFlags & Gpu::BIND_SHADER_RESOURCE) == 0)
        return true;
    Gpu::ShaderResourceViewDesc viewDesc;
    viewDesc.Format = viewFormat ? viewFormat : m_desc.Format;
    viewDesc.ViewDimension = Gpu::SRV_DIMENSION_TEXTURE3D;
    viewDesc.Texture3D.MostDetailedMip = 0;
    viewDesc.Texture3D.MipLevels = m_desc.MipLevels;
    return Gpu::Succeeded(RenderDevice::CurrentDevice()->CreateShaderResourceView(m_texture, &viewDesc, &m_textureView));
}

bool VolumeTexture::CreateLevelShaderView(uint32_t level, uint32_t viewFormat)
{
    if (!m_texture)
        return false;
    if ((m_desc.BindFlags & Gpu::BIND_SHADER_RESOURCE) == 0)
        return true;
    if (level >= m_desc.MipLevels) {
        ORV_LOG(1, kModule) << "Invalid mip level for shader view.";
        return false;
    }
    if (level >= m_levelShaderViews.GetCount()) {
        ORV_LOG_AT(2, kModule, __LINE__, "level < m_levelShaderViews.size()") << "";
        return false;
    }
    if (*m_levelShaderViews.At(level) != nullptr) {
        ORV_LOG_AT(2, kModule, __LINE__, "m_levelShaderViews[level] == 0") << "texture view already created";
        return false;
    }
    Gpu::ShaderResourceViewDesc viewDesc;
    viewDesc.Format = viewFormat ? viewFormat : m_desc.Format;
    viewDesc.ViewDimension = Gpu::SRV_DIMENSION_TEXTURE3D;
    viewDesc.Texture3D.MostDetailedMip = level;
    viewDesc.Texture3D.MipLevels = 1;
    return Gpu::Succeeded(
        RenderDevice::CurrentDevice()->CreateShaderResourceView(m_texture, &viewDesc, m_levelShaderViews.At(level)));
}

// ---- CPU access and clears -------------------------------------------------------------------

bool VolumeTexture::Lock(Gpu::MappedSubresource& mapping)
{
    if (!m_texture) {
        ORV_FAIL(kModule) << "Texture.Lock: invalid texture";
        return false;
    }
    Gpu::Context* context = RenderDevice::CurrentContext();
    Gpu::MappedSubresource mapped;
    if (!context || Gpu::Failed(context->Map(m_texture, 0, Gpu::MAP_READ, 0, &mapped)))
        return false;
    if (!mapped.pData) {
        ORV_FAIL(kModule) << "Texture.Lock: lock failed";
        return false;
    }
    mapping = mapped;
    return true;
}

bool VolumeTexture::Unlock()
{
    if (!m_texture) {
        ORV_FAIL(kModule) << "Texture.Unlock: invalid texture";
        return false;
    }
    if (Gpu::Context* context = RenderDevice::CurrentContext())
        context->Unmap(m_texture, 0);
    return true;
}

void VolumeTexture::ClearUAV(uint32_t value)
{
    Gpu::Context* context = RenderDevice::CurrentContext();
    if (!context)
        return;
    if (m_unorderedAccessView) {
        const uint32_t values[4] = {value, value, value, value};
        context->ClearUnorderedAccessViewUint(m_unorderedAccessView, values);
    } else if (m_renderTarget) {
        m_renderTarget->Clear(value);
    }
}

void VolumeTexture::ClearFloat(float value)
{
    Gpu::Context* context = RenderDevice::CurrentContext();
    if (!context)
        return;
    const float values[4] = {value, value, value, value};
    if (m_unorderedAccessView)
        context->ClearUnorderedAccessViewFloat(m_unorderedAccessView, values);
    else if (m_renderTarget && m_renderTarget->GetView())
        context->ClearRenderTargetView(m_renderTarget->GetView(), values);
}

} // namespace Orvane::D3D11
