#include "d3d11/Texture.h"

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
constexpr const char* kModule = "D3D11\\Texture";

Gpu::Device* GpuDevice()
{
    RenderDevice* device = RenderDevice::GetD3D11Instance();
    return device ? device->GetDevice() : nullptr;
}

Gpu::Context* GpuContext()
{
    RenderDevice* device = RenderDevice::GetD3D11Instance();
    return device ? device->GetDeviceContext() : nullptr;
}
} // namespace

Texture::Texture()
{
    RenderDevice::Register(this);
}

Texture::~Texture()
{
    RenderDevice::Unregister(this);
    if (m_generateMipMaps) {
        m_generateMipMaps->Release();
        m_generateMipMaps = nullptr;
    }
    ReleaseLevels();
    Gpu::SafeRelease(m_textureView);
    Gpu::SafeRelease(m_textureViewMS);
    Gpu::SafeRelease(m_unorderedAccessView);
    Gpu::SafeRelease(m_texture);
}

void Texture::ReleaseLevels()
{
    for (uint32_t i = 0; i < m_levelShaderViews.GetCount(); ++i)
        Gpu::SafeRelease(*m_levelShaderViews.At(i));
    m_levelShaderViews.Free();
    for (uint32_t i = 0; i < m_levelRenderTargetViews.GetCount(); ++i)
        if (RenderTarget* target = *m_levelRenderTargetViews.At(i))
            target->Release();
    m_levelRenderTargetViews.Free();
}

uint64_t Texture::GetMemorySize() const
{
    const uint64_t samples = m_desc.SampleDesc.Count > 1 ? m_desc.SampleDesc.Count : 1;
    return static_cast<uint64_t>(m_desc.Width) * m_desc.Height * samples * GetFormatBytesPerPixel(m_desc.Format);
}

void Texture::SetMipGenerator(Core::RefCounter* generator)
{
    if (m_generateMipMaps)
        m_generateMipMaps->Release();
    m_generateMipMaps = generator;
}

bool Texture::RefuseExisting()
{
    if (!m_texture)
        return false;
    ORV_LOG_AT(2, kModule, __LINE__, "m_texture == 0") << "texture allready created";
    return true;
}

uint32_t Texture::ChooseUAVFormat(uint32_t textureFormat, uint32_t requested)
{
    const uint32_t format = requested ? requested : textureFormat;
    return format == Gpu::FORMAT_BC1_UNORM ? Gpu::FORMAT_R32G32_UINT : format;
}

// ---- creation --------------------------------------------------------------------------------

bool Texture::Create(uint32_t width, uint32_t height, uint32_t mipLevels, uint32_t format, bool dynamic,
                     const void* data, uint32_t rowPitch, uint32_t viewFormat, bool uav, uint32_t uavFormat)
{
    Gpu::Texture2DDesc desc;
    desc.Width = width;
    desc.Height = height;
    desc.MipLevels = mipLevels;
    desc.ArraySize = 1;
    desc.Format = format;
    desc.SampleDesc = {1, 0};
    desc.MiscFlags = 0;
    if (uav) {
        desc.Usage = Gpu::USAGE_DEFAULT;
        desc.BindFlags = Gpu::BIND_SHADER_RESOURCE | Gpu::BIND_UNORDERED_ACCESS;
        desc.CPUAccessFlags = 0;
    } else if (dynamic) {
        desc.Usage = Gpu::USAGE_DYNAMIC;
        desc.BindFlags = Gpu::BIND_SHADER_RESOURCE;
        desc.CPUAccessFlags = Gpu::CPU_ACCESS_WRITE;
    } else {
        desc.Usage = Gpu::USAGE_DEFAULT;
        desc.BindFlags = Gpu::BIND_SHADER_RESOURCE;
        desc.CPUAccessFlags = 0;
    }
    if (!CreateFromDesc(desc, data, rowPitch, viewFormat))
        return false;
    if (uav)
        CreateUAV(uavFormat ? uavFormat : viewFormat);
    return true;
}

Texture* Texture::CreateOneTexel(uint32_t texel, uint32_t format)
{
    Gpu::Texture2DDesc desc;
    desc.Width = 1;
    desc.Height = 1;
    desc.MipLevels = 1;
    desc.ArraySize = 1;
    desc.Format = static_cast<Gpu::Format>(format);
    desc.SampleDesc.Count = 1;
    desc.SampleDesc.Quality = 0;
    desc.Usage = Gpu::USAGE_DEFAULT;
    desc.BindFlags = Gpu::BIND_SHADER_RESOURCE;
    desc.CPUAccessFlags = 0;
    desc.MiscFlags = 0;
    auto* texture = new Texture();
    if (!texture->CreateFromDesc(desc, &texel, 4, 0)) {
        texture->Release();
        return nullptr;
    }
    return texture;
}

bool Texture::CreateFromDesc(const Gpu::Texture2DDesc& desc, const void* data, uint32_t rowPitch, uint32_t viewFormat)
{
    if (RefuseExisting())
        return false;
    Gpu::Device* device = GpuDevice();
    if (!device || device->GetDeviceRemovedReason() != Gpu::S_OK)
        return false;
    // Only level 0 of the first slice is given; every other subresource starts zeroed.
    Gpu::SubresourceData record;
    record.pSysMem = data;
    record.SysMemPitch = rowPitch;
    record.SysMemSlicePitch = 0;
    Gpu::Texture2D* texture = nullptr;
    if (Gpu::Failed(device->CreateTexture2D(desc, data ? &record : nullptr, data ? 1u : 0u, &texture)) || !texture) {
        ORV_FAIL(kModule) << "unable to create texture " << desc.Width << "x" << desc.Height << ", fmt: " << desc.Format;
        return false;
    }
    m_texture = texture;
    m_texture->GetDesc(&m_desc);
    SetName("");
    CreateShaderViews(viewFormat);
    return true;
}

bool Texture::CreateStaging(uint32_t width, uint32_t height, uint32_t format)
{
    if (RefuseExisting())
        return false;
    Gpu::Device* device = GpuDevice();
    if (!device)
        return false;
    Gpu::Texture2DDesc desc;
    desc.Width = width;
    desc.Height = height;
    desc.MipLevels = 1;
    desc.ArraySize = 1;
    desc.Format = format;
    desc.SampleDesc = {1, 0};
    desc.Usage = Gpu::USAGE_STAGING;
    desc.BindFlags = 0;
    desc.CPUAccessFlags = Gpu::CPU_ACCESS_READ | Gpu::CPU_ACCESS_WRITE;
    desc.MiscFlags = 0;
    Gpu::Texture2D* texture = nullptr;
    if (Gpu::Failed(device->CreateTexture2D(desc, nullptr, 0, &texture)) || !texture) {
        ORV_FAIL(kModule) << "unable to create texture " << width << "x" << height << ", fmt: " << format;
        return false;
    }
    m_texture = texture;
    m_texture->GetDesc(&m_desc);
    SetName("");
    return true;
}

bool Texture::CreateWithMipRenderTargets(uint32_t width, uint32_t height, uint32_t mipLevels, uint32_t format,
                                         uint32_t viewFormat)
{
    if (m_texture) {
        ORV_LOG_AT(2, kModule, __LINE__, "m_texture == 0") << "texture already created";
        return false;
    }
    Gpu::Texture2DDesc desc;
    desc.Width = width;
    desc.Height = height;
    desc.MipLevels = mipLevels;
    desc.ArraySize = 1;
    desc.Format = format;
    desc.SampleDesc = {1, 0};
    desc.Usage = Gpu::USAGE_DEFAULT;
    desc.BindFlags = Gpu::BIND_SHADER_RESOURCE | Gpu::BIND_RENDER_TARGET;
    desc.CPUAccessFlags = 0;
    desc.MiscFlags = mipLevels > 1 ? uint32_t(Gpu::RESOURCE_MISC_GENERATE_MIPS) : 0u;
    if (!CreateFromDesc(desc, nullptr, 0, viewFormat))
        return false;
    Gpu::Device* device = GpuDevice();
    for (uint32_t i = 0; i < m_desc.MipLevels; ++i) {
        Gpu::RenderTargetViewDesc viewDesc;
        viewDesc.Format = m_desc.Format;
        viewDesc.ViewDimension = Gpu::RTV_DIMENSION_TEXTURE2D;
        viewDesc.Texture2D.MipSlice = i;
        Gpu::RenderTargetView* view = nullptr;
        if (Gpu::Failed(device->CreateRenderTargetView(m_texture, &viewDesc, &view)) || !view)
            return false;
        Gpu::Texture2DDesc levelDesc = m_desc;
        levelDesc.Width = std::max(1u, width >> i);
        levelDesc.Height = std::max(1u, height >> i);
        auto* target = new RenderTarget();
        target->CreateFromView(view, levelDesc);
        // Level targets report no memory and take no device events of their own.
        RenderDevice::Unregister(target);
        if (target->GetTexture())
            RenderDevice::Unregister(target->GetTexture());
        m_levelRenderTargetViews.PushBack(target);
        view->Release();
    }
    return true;
}

bool Texture::SetTexture(Gpu::Texture2D* texture)
{
    if (RefuseExisting())
        return false;
    m_texture = texture;
    if (m_texture)
        m_texture->GetDesc(&m_desc);
    return true;
}

void Texture::Attach(Gpu::Texture2D* texture, Gpu::ShaderResourceView* view)
{
    if (m_levelShaderViews.GetCount() != 0)
        ORV_LOG_AT(2, kModule, __LINE__, "m_levelShaderViews.size() == 0") << "";
    if (m_levelRenderTargetViews.GetCount() != 0)
        ORV_LOG_AT(2, kModule, __LINE__, "m_levelRenderTargetViews.size() == 0") << "";
    ReleaseLevels();
    Gpu::SafeRelease(m_unorderedAccessView);
    Gpu::SafeRelease(m_textureView);
    Gpu::SafeRelease(m_textureViewMS);
    Gpu::SafeRelease(m_texture);
    m_desc = Gpu::Texture2DDesc{0, 0, 0, 0, 0, {0, 0}, 0, 0, 0, 0};
    m_texture = texture;
    if (m_texture)
        m_texture->GetDesc(&m_desc);
    m_textureView = view;
}

// ---- views -----------------------------------------------------------------------------------

bool Texture::CreateShaderViews(uint32_t viewFormat)
{
    if (!m_texture)
        return false;
    if (m_textureView) {
        ORV_LOG_AT(2, kModule, __LINE__, "m_textureView == 0") << "texture view already created";
        return false;
    }
    if ((m_desc.BindFlags & Gpu::BIND_SHADER_RESOURCE) == 0)
        return true;
    Gpu::Device* device = GpuDevice();
    if (!device)
        return false;
    Gpu::ShaderResourceViewDesc viewDesc;
    viewDesc.Format = viewFormat ? viewFormat : m_desc.Format;
    viewDesc.ViewDimension = Gpu::SRV_DIMENSION_TEXTURE2D;
    viewDesc.Texture2D.MostDetailedMip = 0;
    viewDesc.Texture2D.MipLevels = m_desc.MipLevels;
    if (m_desc.SampleDesc.Count == 1) {
        if (Gpu::Failed(device->CreateShaderResourceView(m_texture, &viewDesc, &m_textureView)))
            return false;
    } else {
        // Only a multisampled texture can have the multisampled view; asking for it on a
        // single-sampled one would only make the platform log its refusal.
        viewDesc.ViewDimension = Gpu::SRV_DIMENSION_TEXTURE2DMS;
        device->CreateShaderResourceView(m_texture, &viewDesc, &m_textureViewMS);
    }
    m_viewFormat = viewDesc.Format;
    if (m_desc.MipLevels > 1) {
        m_levelShaderViews.Free();
        m_levelShaderViews.Reserve(m_desc.MipLevels);
        for (uint32_t i = 0; i < m_desc.MipLevels; ++i)
            m_levelShaderViews.PushBack(nullptr);
        for (uint32_t i = 0; i < m_desc.MipLevels; ++i)
            CreateLevelShaderView(i, viewFormat);
    }
    return true;
}

bool Texture::CreateLevelShaderView(uint32_t level, uint32_t viewFormat)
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
    Gpu::Device* device = GpuDevice();
    if (!device)
        return false;
    Gpu::ShaderResourceViewDesc viewDesc;
    viewDesc.Format = viewFormat ? viewFormat : m_desc.Format;
    viewDesc.ViewDimension = Gpu::SRV_DIMENSION_TEXTURE2D;
    viewDesc.Texture2D.MostDetailedMip = level;
    viewDesc.Texture2D.MipLevels = 1;
    return Gpu::Succeeded(device->CreateShaderResourceView(m_texture, &viewDesc, m_levelShaderViews.At(level)));
}

bool Texture::CreateUAV(uint32_t uavFormat)
{
    if (!m_texture)
        return false;
    if (m_unorderedAccessView) {
        ORV_LOG_AT(2, kModule, __LINE__, "m_unorderedAccessView == 0") << "uav already created";
        return false;
    }
    if ((m_desc.BindFlags & Gpu::BIND_UNORDERED_ACCESS) == 0)
        return true;
    Gpu::Device* device = GpuDevice();
    if (!device)
        return false;
    Gpu::UnorderedAccessViewDesc viewDesc;
    viewDesc.Format = ChooseUAVFormat(m_desc.Format, uavFormat);
    viewDesc.ViewDimension = Gpu::UAV_DIMENSION_TEXTURE2D;
    viewDesc.Texture2D.MipSlice = 0;
    if (Gpu::Failed(device->CreateUnorderedAccessView(m_texture, &viewDesc, &m_unorderedAccessView)))
        return false;
    m_uavFormat = viewDesc.Format;
    return true;
}

// ---- CPU access ------------------------------------------------------------------------------

bool Texture::Lock(uint32_t subresource, Gpu::MappedSubresource& mapping, bool wait)
{
    if (!m_texture) {
        ORV_FAIL(kModule) << "Texture.Lock: invalid texture";
        return false;
    }
    Gpu::Context* context = GpuContext();
    const uint32_t type = m_desc.Usage == Gpu::USAGE_DYNAMIC ? Gpu::MAP_WRITE_DISCARD : Gpu::MAP_WRITE;
    const uint32_t flags = wait ? 0u : static_cast<uint32_t>(Gpu::MAP_FLAG_DO_NOT_WAIT);
    Gpu::MappedSubresource mapped;
    if (context && Gpu::Succeeded(context->Map(m_texture, subresource, type, flags, &mapped)) && mapped.pData) {
        mapping = mapped;
        return true;
    }
    if (wait)
        ORV_FAIL(kModule) << "Texture.Lock: lock failed";
    return false;
}

bool Texture::LockRead(uint32_t subresource, Gpu::MappedSubresource& mapping, bool wait)
{
    if (!m_texture) {
        ORV_FAIL(kModule) << "Texture.Lock: invalid texture";
        return false;
    }
    Gpu::Context* context = GpuContext();
    const uint32_t flags = wait ? 0u : static_cast<uint32_t>(Gpu::MAP_FLAG_DO_NOT_WAIT);
    Gpu::MappedSubresource mapped;
    if (context && Gpu::Succeeded(context->Map(m_texture, subresource, Gpu::MAP_READ, flags, &mapped)) &&
        mapped.pData) {
        mapping = mapped;
        return true;
    }
    return false;
}

bool Texture::Unlock(uint32_t subresource)
{
    if (!m_texture) {
        ORV_FAIL(kModule) << "Texture.Unlock: invalid texture";
        return false;
    }
    if (Gpu::Context* context = GpuContext())
        context->Unmap(m_texture, subresource);
    return true;
}

bool Texture::ClearUAV(uint32_t value)
{
    if (!m_unorderedAccessView)
        return false;
    Gpu::Context* context = GpuContext();
    if (!context)
        return false;
    const uint32_t values[4] = {value, value, value, value};
    context->ClearUnorderedAccessViewUint(m_unorderedAccessView, values);
    return true;
}

} // namespace Orvane::D3D11
