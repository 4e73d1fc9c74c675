#include "d3d11/DepthStencil.h"

#include "Core/System/Log.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/Texture.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/Format.h"
#include "platform/gpu/View.h"

namespace Orvane::D3D11 {

namespace {
constexpr const char* kModule = "D3D11\\DepthStencil";
}

DepthStencil::DepthStencil()
{
    RenderDevice::Register(this);
}

DepthStencil::~DepthStencil()
{
    RenderDevice::Unregister(this);
    Gpu::SafeRelease(m_depthStencilView);
    Gpu::SafeRelease(m_readOnlyDepthStencilView);
    if (m_texture) {
        m_texture->Release();
        m_texture = nullptr;
    }
}

uint64_t DepthStencil::GetMemorySize() const
{
    if (m_texture)
        return 0;
    const uint64_t samples = m_desc.SampleDesc.Count > 1 ? m_desc.SampleDesc.Count : 1;
    return static_cast<uint64_t>(m_desc.Width) * m_desc.Height * 4 * samples;
}

bool DepthStencil::Create(uint32_t width, uint32_t height, uint32_t depthFormat, uint32_t sampleCount)
{
    if (m_depthStencilView || m_readOnlyDepthStencilView || m_texture) {
        ORV_FAIL(kModule) << "DepthStencil.Create: already created";
        return false;
    }
    RenderDevice* device = RenderDevice::GetD3D11Instance();
    if (!device || !device->GetDevice())
        return false;
    const bool d24 = depthFormat == Gpu::FORMAT_D24_UNORM_S8_UINT;
    Gpu::Texture2DDesc desc;
    desc.Width = width;
    desc.Height = height;
    desc.MipLevels = 1;
    desc.ArraySize = 1;
    desc.Format = d24 ? Gpu::FORMAT_R24G8_TYPELESS : Gpu::FORMAT_R32_TYPELESS;
    desc.SampleDesc = {sampleCount, 0};
    desc.Usage = Gpu::USAGE_DEFAULT;
    desc.BindFlags = Gpu::BIND_DEPTH_STENCIL | Gpu::BIND_SHADER_RESOURCE;
    desc.CPUAccessFlags = 0;
    desc.MiscFlags = 0;
    m_texture = new Texture();
    if (!m_texture->CreateFromDesc(desc, nullptr, 0,
                                   d24 ? Gpu::FORMAT_R24_UNORM_X8_TYPELESS : Gpu::FORMAT_R32_FLOAT))
        return false;
    m_desc = m_texture->GetDesc();
    m_viewDesc = Gpu::DepthStencilViewDesc();
    m_viewDesc.Format = depthFormat;
    m_viewDesc.ViewDimension = sampleCount == 1 ? Gpu::DSV_DIMENSION_TEXTURE2D : Gpu::DSV_DIMENSION_TEXTURE2DMS;
    m_viewDesc.Flags = 0;
    m_viewDesc.Texture2D.MipSlice = 0;
    Gpu::Device* gpu = device->GetDevice();
    if (Gpu::Failed(gpu->CreateDepthStencilView(m_texture->GetTexture2D(), &m_viewDesc, &m_depthStencilView)))
        return false;
    // The stencil stays writable in the read-only view.
    Gpu::DepthStencilViewDesc readOnly = m_viewDesc;
    readOnly.Flags = Gpu::DSV_READ_ONLY_DEPTH;
    return Gpu::Succeeded(gpu->CreateDepthStencilView(m_texture->GetTexture2D(), &readOnly, &m_readOnlyDepthStencilView));
}

void DepthStencil::AdoptView(Gpu::DepthStencilView* view, const Gpu::Texture2DDesc& desc)
{
    if (view) {
        view->GetDesc(&m_viewDesc);
        view->AddRef();
    }
    Gpu::SafeRelease(m_depthStencilView);
    m_depthStencilView = view;
    m_desc = desc;
}

} // namespace Orvane::D3D11
