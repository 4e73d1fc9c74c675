#include "d3d11/TextureArray.h"

#include "Core/System/Log.h"
#include "d3d11/DepthStencil.h"
#include "d3d11/FormatBytesPerPixel.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/Texture.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/Format.h"
#include "platform/gpu/Resource.h"
#include "platform/gpu/View.h"

#include <algorithm>
#include <vector>

namespace Orvane::D3D11 {

namespace {
constexpr const char* kModule = "D3D11\\TextureArray";

template <typename T>
void ReleaseAll(Core::DynamicArray<T*>& array)
{
    for (uint32_t i = 0; i < array.GetCount(); ++i)
        if (T* object = *array.At(i))
            object->Release();
    array.Free();
}
} // namespace

TextureArray::~TextureArray()
{
    ReleaseAll(m_sliceDepthStencils);
    ReleaseAll(m_sliceRenderTargets);
    ReleaseAll(m_levelRenderTargets);
    ReleaseAll(m_levelShaderViews);
    ReleaseAll(m_levelArrayShaderViews);
    Gpu::SafeRelease(m_textureView);
    Gpu::SafeRelease(m_renderTargetView);
    Gpu::SafeRelease(m_depthStencilView);
    Gpu::SafeRelease(m_unorderedAccessView);
    if (m_renderTarget) {
        m_renderTarget->Release();
        m_renderTarget = nullptr;
    }
    if (m_depthStencil) {
        m_depthStencil->Release();
        m_depthStencil = nullptr;
    }
    if (m_texture) {
        const uint32_t numRefs = m_texture->Release();
        m_texture = nullptr;
        if (numRefs != 0)
            ORV_LOG_AT(2, kModule, __LINE__, "numRefs == 0") << "Texture.MemoryLeak";
    }
}

uint64_t TextureArray::GetMemorySize() const
{
    const uint64_t samples = m_desc.SampleDesc.Count > 1 ? m_desc.SampleDesc.Count : 1;
    return static_cast<uint64_t>(m_desc.Width) * m_desc.Height * m_desc.ArraySize * samples *
           GetFormatBytesPerPixel(m_desc.Format);
}

uint32_t TextureArray::ChooseUAVFormat(uint32_t format)
{
    switch (format) {
    case Gpu::FORMAT_R8G8B8A8_TYPELESS:
    case Gpu::FORMAT_R32_TYPELESS:
        return Gpu::FORMAT_R32_UINT;
    case Gpu::FORMAT_R16_TYPELESS:
        return Gpu::FORMAT_R16_UINT;
    case Gpu::FORMAT_R16G16B16A16_TYPELESS:
        return Gpu::FORMAT_R32G32_UINT;
    default:
        return format;
    }
}

// ---- creation from descriptions -------------------------------------------------------------

bool TextureArray::CreateFromDesc(const Gpu::Texture2DDesc& desc, const void* data, uint32_t rowPitch,
                                  uint32_t viewFormat)
{
    return Build(desc, nullptr, data, rowPitch, viewFormat);
}

bool TextureArray::CreateFromDescPerSlice(const Gpu::Texture2DDesc& desc, const void* const* sliceData,
                                          uint32_t rowPitch, uint32_t viewFormat)
{
    return Build(desc, sliceData, nullptr, rowPitch, viewFormat);
}

bool TextureArray::Build(const Gpu::Texture2DDesc& desc, const void* const* sliceData, const void* sharedData,
                         uint32_t rowPitch, uint32_t viewFormat)
{
    if (m_texture) {
        ORV_LOG_AT(2, kModule, __LINE__, "m_texture == 0") << "texture allready created";
        return false;
    }
    if (desc.ArraySize == 0)
        ORV_LOG_AT(2, kModule, __LINE__, "desc.ArraySize > 0") << "";
    Gpu::Device* device = RenderDevice::CurrentDevice();
    if (!device)
        return false;

    // Records in subresource order (level + slice x levels). Each slice's level 0 takes the
    // given data; the lower levels take zeros, so nothing past the caller's data is read.
    const bool hasData = sharedData || sliceData;
    const uint32_t levels = std::max(1u, desc.MipLevels);
    std::vector<Gpu::SubresourceData> records;
    std::vector<uint8_t> zeros;
    if (hasData) {
        const Gpu::FormatInfo* info = Gpu::GetFormatInfo(desc.Format);
        if (levels > 1 && info) {
            const uint32_t w = std::max(1u, desc.Width >> 1);
            const uint32_t h = std::max(1u, desc.Height >> 1);
            zeros.assign(static_cast<size_t>(Gpu::GetRowBytes(*info, w)) * Gpu::GetBlocksHigh(*info, h), 0);
        }
        for (uint32_t slice = 0; slice < desc.ArraySize; ++slice) {
            for (uint32_t level = 0; level < levels; ++level) {
                Gpu::SubresourceData record;
                if (level == 0) {
                    record.pSysMem = sliceData ? sliceData[slice] : sharedData;
                    record.SysMemPitch = rowPitch;
                    record.SysMemSlicePitch = rowPitch * desc.Height;
                } else {
                    const uint32_t w = std::max(1u, desc.Width >> level);
                    record.pSysMem = zeros.data();
                    record.SysMemPitch = info ? Gpu::GetRowBytes(*info, w) : 0;
                }
                records.push_back(record);
            }
        }
    }
    Gpu::Texture2D* texture = nullptr;
    if (Gpu::Failed(device->CreateTexture2D(desc, records.empty() ? nullptr : records.data(),
                                            static_cast<uint32_t>(records.size()), &texture)) ||
        !texture) {
        ORV_FAIL(kModule) << "unable to create texture " << desc.Width << "x" << desc.Height << ", fmt: " << desc.Format;
        return false;
    }
    m_texture = texture;
    m_texture->GetDesc(&m_desc);
    CreateShaderViews(viewFormat);
    return true;
}

// ---- shader views ---------------------------------------------------------------------------

Gpu::ShaderResourceViewDesc TextureArray::ViewDesc(uint32_t format, uint32_t mostDetailedMip, uint32_t mipLevels,
                                                   bool asArray) const
{
    Gpu::ShaderResourceViewDesc viewDesc;
    viewDesc.Format = format;
    const bool cube = (m_desc.MiscFlags & Gpu::RESOURCE_MISC_TEXTURECUBE) && m_desc.SampleDesc.Count == 1;
    if (cube && !asArray) {
        const uint32_t cubes = m_desc.ArraySize / 6;
        if (cubes > 1) {
            viewDesc.ViewDimension = Gpu::SRV_DIMENSION_TEXTURECUBEARRAY;
            viewDesc.TextureCubeArray.MostDetailedMip = mostDetailedMip;
            viewDesc.TextureCubeArray.MipLevels = mipLevels;
            viewDesc.TextureCubeArray.First2DArrayFace = 0;
            viewDesc.TextureCubeArray.NumCubes = cubes;
        } else {
            viewDesc.ViewDimension = Gpu::SRV_DIMENSION_TEXTURECUBE;
            viewDesc.TextureCube.MostDetailedMip = mostDetailedMip;
            viewDesc.TextureCube.MipLevels = mipLevels;
        }
    } else if (m_desc.SampleDesc.Count == 1) {
        viewDesc.ViewDimension = Gpu::SRV_DIMENSION_TEXTURE2DARRAY;
        viewDesc.Texture2DArray.MostDetailedMip = mostDetailedMip;
        viewDesc.Texture2DArray.MipLevels = mipLevels;
        viewDesc.Texture2DArray.FirstArraySlice = 0;
        viewDesc.Texture2DArray.ArraySize = m_desc.ArraySize;
    } else {
        viewDesc.ViewDimension = Gpu::SRV_DIMENSION_TEXTURE2DMSARRAY;
        viewDesc.Texture2DMSArray.FirstArraySlice = 0;
        viewDesc.Texture2DMSArray.ArraySize = m_desc.ArraySize;
    }
    return viewDesc;
}

bool TextureArray::CreateShaderViews(uint32_t viewFormat)
{
    if (m_textureView) {
        ORV_LOG_AT(2, kModule, __LINE__, "m_textureView == 0") << "texture view already created";
        return false;
    }
    if (!m_texture)
        return false;
    if ((m_desc.BindFlags & Gpu::BIND_SHADER_RESOURCE) == 0)
        return true;
    const uint32_t format = viewFormat ? viewFormat : m_desc.Format;
    const Gpu::ShaderResourceViewDesc viewDesc = ViewDesc(format, 0, m_desc.MipLevels, false);
    if (Gpu::Failed(RenderDevice::CurrentDevice()->CreateShaderResourceView(m_texture, &viewDesc, &m_textureView)))
        return false;
    m_textureView->GetDesc(&m_shaderViewDesc);
    for (uint32_t level = 0; level < m_desc.MipLevels; ++level)
        CreateLevelShaderViews(level, viewFormat);
    return true;
}

bool TextureArray::CreateLevelShaderViews(uint32_t level, uint32_t viewFormat)
{
    if (!m_texture)
        return false;
    if ((m_desc.BindFlags & Gpu::BIND_SHADER_RESOURCE) == 0)
        return true;
    Gpu::Device* device = RenderDevice::CurrentDevice();
    const uint32_t format = viewFormat ? viewFormat : m_desc.Format;
    Gpu::ShaderResourceViewDesc viewDesc = ViewDesc(format, level, 1, false);
    Gpu::ShaderResourceView* view = nullptr;
    if (Gpu::Succeeded(device->CreateShaderResourceView(m_texture, &viewDesc, &view)) && view)
        m_levelShaderViews.PushBack(view);
    viewDesc = ViewDesc(format, level, 1, true);
    Gpu::ShaderResourceView* arrayView = nullptr;
    if (Gpu::Failed(device->CreateShaderResourceView(m_texture, &viewDesc, &arrayView)) || !arrayView)
        return false;
    m_levelArrayShaderViews.PushBack(arrayView);
    return true;
}

// ---- cube maps and target arrays ------------------------------------------------------------

bool TextureArray::CreateCubeMap(uint32_t width, uint32_t height, uint32_t format, const void* faceData,
                                 uint32_t viewFormat)
{
    Gpu::Texture2DDesc desc;
    desc.Width = width;
    desc.Height = height;
    desc.MipLevels = 1;
    desc.ArraySize = 6;
    desc.Format = format;
    desc.SampleDesc = {1, 0};
    desc.Usage = faceData ? Gpu::USAGE_IMMUTABLE : Gpu::USAGE_DEFAULT;
    desc.BindFlags = Gpu::BIND_SHADER_RESOURCE;
    desc.CPUAccessFlags = 0;
    desc.MiscFlags = Gpu::RESOURCE_MISC_TEXTURECUBE;
    // The face image is tightly packed: one row of the format at this width per row.
    const Gpu::FormatInfo* info = Gpu::GetFormatInfo(format);
    const uint32_t rowPitch = info ? Gpu::GetRowBytes(*info, width) : 0;
    return CreateFromDesc(desc, faceData, rowPitch, viewFormat);
}

RenderTarget* TextureArray::WrapRenderTargetView(Gpu::RenderTargetView* view, const Gpu::Texture2DDesc& desc)
{
    auto* target = new RenderTarget();
    target->CreateFromView(view, desc);
    RenderDevice::Unregister(target);
    if (target->GetTexture())
        RenderDevice::Unregister(target->GetTexture());
    return target;
}

bool TextureArray::CreateRenderTargetArray(uint32_t width, uint32_t height, uint32_t arraySize, uint32_t mipLevels,
                                           uint32_t format, uint32_t viewFormat, bool cube, bool uav,
                                           uint32_t extraMiscFlags, uint32_t extraBindFlags)
{
    Gpu::Texture2DDesc desc;
    desc.Width = width;
    desc.Height = height;
    desc.MipLevels = mipLevels;
    desc.ArraySize = arraySize;
    desc.Format = format;
    desc.SampleDesc = {1, 0};
    desc.Usage = Gpu::USAGE_DEFAULT;
    desc.CPUAccessFlags = 0;
    desc.BindFlags = extraBindFlags | Gpu::BIND_SHADER_RESOURCE |
                     (uav ? Gpu::BIND_UNORDERED_ACCESS : Gpu::BIND_RENDER_TARGET);
    desc.MiscFlags = extraMiscFlags | (cube ? Gpu::RESOURCE_MISC_TEXTURECUBE : 0u);
    if (!CreateFromDesc(desc, nullptr, 0, viewFormat))
        return false;
    Gpu::Device* device = RenderDevice::CurrentDevice();
    if (uav) {
        Gpu::UnorderedAccessViewDesc uavDesc;
        uavDesc.Format = ChooseUAVFormat(format);
        uavDesc.ViewDimension = Gpu::UAV_DIMENSION_TEXTURE2DARRAY;
        uavDesc.Texture2DArray.MipSlice = 0;
        uavDesc.Texture2DArray.FirstArraySlice = 0;
        uavDesc.Texture2DArray.ArraySize = arraySize;
        device->CreateUnorderedAccessView(m_texture, &uavDesc, &m_unorderedAccessView);
        return true;
    }
    Gpu::RenderTargetViewDesc viewDesc;
    viewDesc.Format = format;
    viewDesc.ViewDimension = Gpu::RTV_DIMENSION_TEXTURE2DARRAY;
    viewDesc.Texture2DArray.MipSlice = 0;
    viewDesc.Texture2DArray.FirstArraySlice = 0;
    viewDesc.Texture2DArray.ArraySize = arraySize;
    if (Gpu::Failed(device->CreateRenderTargetView(m_texture, &viewDesc, &m_renderTargetView)) || !m_renderTargetView)
        return false;
    m_renderTargetView->GetDesc(&m_renderTargetViewDesc);
    m_renderTarget = WrapRenderTargetView(m_renderTargetView, desc);

    for (uint32_t i = 0; i < arraySize; ++i) {
        Gpu::RenderTargetViewDesc sliceDesc = viewDesc;
        sliceDesc.Texture2DArray.FirstArraySlice = i;
        sliceDesc.Texture2DArray.ArraySize = 1;
        Gpu::RenderTargetView* view = nullptr;
        if (Gpu::Failed(device->CreateRenderTargetView(m_texture, &sliceDesc, &view)) || !view)
            return false;
        m_sliceRenderTargets.PushBack(WrapRenderTargetView(view, desc));
        view->Release();
    }
    if (m_desc.MipLevels > 1) {
        for (uint32_t i = 0; i < m_desc.MipLevels; ++i) {
            Gpu::RenderTargetViewDesc levelDesc = viewDesc;
            levelDesc.Texture2DArray.MipSlice = i;
            Gpu::RenderTargetView* view = nullptr;
            if (Gpu::Failed(device->CreateRenderTargetView(m_texture, &levelDesc, &view)) || !view)
                return false;
            // A level is never smaller than 1x1.
            Gpu::Texture2DDesc surface = m_desc;
            surface.Width = std::max(1u, m_desc.Width >> i);
            surface.Height = std::max(1u, m_desc.Height >> i);
            m_levelRenderTargets.PushBack(WrapRenderTargetView(view, surface));
            view->Release();
        }
    }
    return true;
}

bool TextureArray::CreateDepthStencilArray(uint32_t width, uint32_t height, uint32_t arraySize,
                                           uint32_t textureFormat, uint32_t depthFormat, uint32_t shaderViewFormat,
                                           bool cube, uint32_t sampleCount)
{
    Gpu::Texture2DDesc desc;
    desc.Width = width;
    desc.Height = height;
    desc.MipLevels = 1;
    desc.ArraySize = arraySize;
    desc.Format = textureFormat;
    desc.SampleDesc = {sampleCount, 0};
    desc.Usage = Gpu::USAGE_DEFAULT;
    desc.CPUAccessFlags = 0;
    desc.BindFlags = Gpu::BIND_DEPTH_STENCIL | (shaderViewFormat ? Gpu::BIND_SHADER_RESOURCE : 0u);
    desc.MiscFlags = cube ? Gpu::RESOURCE_MISC_TEXTURECUBE : 0u;
    if (!CreateFromDesc(desc, nullptr, 0, shaderViewFormat))
        return false;
    Gpu::Device* device = RenderDevice::CurrentDevice();
    const bool single = sampleCount == 1;
    m_depthStencilViewDesc = Gpu::DepthStencilViewDesc();
    m_depthStencilViewDesc.Format = depthFormat;
    m_depthStencilViewDesc.Flags = 0;
    if (single) {
        m_depthStencilViewDesc.ViewDimension = Gpu::DSV_DIMENSION_TEXTURE2DARRAY;
        m_depthStencilViewDesc.Texture2DArray.MipSlice = 0;
        m_depthStencilViewDesc.Texture2DArray.FirstArraySlice = 0;
        m_depthStencilViewDesc.Texture2DArray.ArraySize = arraySize;
    } else {
        m_depthStencilViewDesc.ViewDimension = Gpu::DSV_DIMENSION_TEXTURE2DMSARRAY;
        m_depthStencilViewDesc.Texture2DMSArray.FirstArraySlice = 0;
        m_depthStencilViewDesc.Texture2DMSArray.ArraySize = arraySize;
    }
    m_renderTargetViewDesc.Format = depthFormat;
    if (Gpu::Failed(device->CreateDepthStencilView(m_texture, &m_depthStencilViewDesc, &m_depthStencilView)) ||
        !m_depthStencilView)
        return false;
    m_depthStencil = new DepthStencil();
    m_depthStencil->AdoptView(m_depthStencilView, desc);
    RenderDevice::Unregister(m_depthStencil);

    for (uint32_t i = 0; i < arraySize; ++i) {
        Gpu::DepthStencilViewDesc sliceDesc = m_depthStencilViewDesc;
        if (single) {
            sliceDesc.Texture2DArray.FirstArraySlice = i;
            sliceDesc.Texture2DArray.ArraySize = 1;
        } else {
            sliceDesc.Texture2DMSArray.FirstArraySlice = i;
            sliceDesc.Texture2DMSArray.ArraySize = 1;
        }
        Gpu::DepthStencilView* view = nullptr;
        if (Gpu::Failed(device->CreateDepthStencilView(m_texture, &sliceDesc, &view)) || !view)
            return false;
        auto* slice = new DepthStencil();
        slice->AdoptView(view, desc);
        RenderDevice::Unregister(slice);
        m_sliceDepthStencils.PushBack(slice);
        view->Release();
    }
    return true;
}

bool TextureArray::ClearUAV(uint32_t value)
{
    Gpu::Context* context = RenderDevice::CurrentContext();
    if (!m_unorderedAccessView || !context)
        return false;
    const uint32_t values[4] = {value, value, value, value};
    context->ClearUnorderedAccessViewUint(m_unorderedAccessView, values);
    return true;
}

} // namespace Orvane::D3D11
