#include "d3d11/RenderTarget.h"

#include "Core/System/Log.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/Texture.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/View.h"

#include <algorithm>

namespace Orvane::D3D11 {

namespace {
constexpr const char* kModule = "D3D11\\RenderTarget";
}

RenderTarget::RenderTarget()
{
    RenderDevice::Register(this);
}

RenderTarget::~RenderTarget()
{
    RenderDevice::Unregister(this);
    Gpu::SafeRelease(m_renderTargetView);
    if (m_texture) {
        m_texture->Release();
        m_texture = nullptr;
    }
}

bool RenderTarget::RefuseExisting()
{
    if (!m_renderTargetView && !m_texture)
        return false;
    ORV_FAIL(kModule) << "RenderTarget.Create: already created";
    return true;
}

bool RenderTarget::Create(uint32_t width, uint32_t height, uint32_t format, uint32_t sampleCount)
{
    if (RefuseExisting())
        return false;
    if (sampleCount == 0)
        return false;
    RenderDevice* device = RenderDevice::GetD3D11Instance();
    if (!device || !device->GetDevice())
        return false;
    Gpu::Texture2DDesc desc;
    desc.Width = std::max(1u, width);
    desc.Height = std::max(1u, height);
    desc.MipLevels = 1;
    desc.ArraySize = 1;
    desc.Format = format;
    desc.SampleDesc = {sampleCount, 0};
    desc.Usage = Gpu::USAGE_DEFAULT;
    desc.BindFlags = Gpu::BIND_RENDER_TARGET | Gpu::BIND_SHADER_RESOURCE;
    desc.CPUAccessFlags = 0;
    desc.MiscFlags = 0;
    m_texture = new Texture();
    if (!m_texture->CreateFromDesc(desc, nullptr, 0, 0))
        return false;
    m_desc = m_texture->GetDesc();
    m_viewDesc = Gpu::RenderTargetViewDesc();
    m_viewDesc.Format = format;
    m_viewDesc.ViewDimension = sampleCount == 1 ? Gpu::RTV_DIMENSION_TEXTURE2D : Gpu::RTV_DIMENSION_TEXTURE2DMS;
    m_viewDesc.Texture2D.MipSlice = 0;
    return Gpu::Succeeded(
        device->GetDevice()->CreateRenderTargetView(m_texture->GetTexture2D(), &m_viewDesc, &m_renderTargetView));
}

bool RenderTarget::CreateFromTexture(Gpu::Texture2D* texture)
{
    if (RefuseExisting())
        return false;
    m_texture = new Texture();
    m_texture->SetTexture(texture);
    m_desc = m_texture->GetDesc();
    m_viewDesc = Gpu::RenderTargetViewDesc();
    m_viewDesc.Format = m_desc.Format;
    m_viewDesc.ViewDimension =
        m_desc.SampleDesc.Count > 1 ? Gpu::RTV_DIMENSION_TEXTURE2DMS : Gpu::RTV_DIMENSION_TEXTURE2D;
    RenderDevice* device = RenderDevice::GetD3D11Instance();
    if (!texture || !device || !device->GetDevice())
        return false;
    return Gpu::Succeeded(device->GetDevice()->CreateRenderTargetView(texture, nullptr, &m_renderTargetView));
}

bool RenderTarget::CreateFromView(Gpu::RenderTargetView* view, const Gpu::Texture2DDesc& desc)
{
    if (RefuseExisting())
        return false;
    m_desc = desc;
    if (!view)
        return true;
    view->GetDesc(&m_viewDesc);
    view->AddRef();
    m_renderTargetView = view;
    Gpu::Resource* resource = nullptr;
    view->GetResource(&resource);
    if (resource) {
        if (resource->GetType() == Gpu::RESOURCE_DIMENSION_TEXTURE2D) {
            m_texture = new Texture();
            m_texture->SetTexture(static_cast<Gpu::Texture2D*>(resource));
        } else {
            resource->Release();
        }
    }
    return true;
}

bool RenderTarget::CreateFromVolumeView(Gpu::RenderTargetView* view, const Gpu::Texture3DDesc& desc)
{
    if (RefuseExisting())
        return false;
    m_volumeDesc = desc;
    m_desc = Gpu::Texture2DDesc{0, 0, 0, 0, 0, {0, 0}, 0, 0, 0, 0};
    m_desc.Width = desc.Width;
    m_desc.Height = desc.Height;
    m_desc.Format = desc.Format;
    if (view) {
        view->GetDesc(&m_viewDesc);
        view->AddRef();
        m_renderTargetView = view;
    }
    return true;
}

void RenderTarget::Clear(uint32_t colour)
{
    RenderDevice* device = RenderDevice::GetD3D11Instance();
    if (!m_renderTargetView || !device || !device->GetDeviceContext())
        return;
    const float rgba[4] = {static_cast<float>((colour >> 16) & 0xFF) / 255.0f,
                           static_cast<float>((colour >> 8) & 0xFF) / 255.0f,
                           static_cast<float>(colour & 0xFF) / 255.0f,
                           static_cast<float>((colour >> 24) & 0xFF) / 255.0f};
    device->GetDeviceContext()->ClearRenderTargetView(m_renderTargetView, rgba);
}

} // namespace Orvane::D3D11
