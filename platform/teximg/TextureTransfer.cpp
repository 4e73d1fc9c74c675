// Transfers between scratch images and GPU textures: capture (staging copy and map) and
// texture creation from a chain. Main thread only, like every call into the device.
#include "platform/teximg/TexImg.h"
#include "platform/teximg/ImageChain.h"

#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/Format.h"
#include "platform/gpu/Resource.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace Orvane::TexImg {

namespace {

// Releases a GPU object at the end of a scope.
template <typename T>
struct Held {
    T* object = nullptr;
    ~Held() { Gpu::SafeRelease(object); }
};

size_t BlockRows(const Image& image)
{
    return IsCompressed(image.format) ? (image.height + 3) / 4 : image.height;
}

void CopyRows(const Image& image, const uint8_t* source, size_t sourcePitch)
{
    size_t rowBytes = 0, sliceBytes = 0;
    ComputePitch(image.format, image.width, image.height, rowBytes, sliceBytes);
    for (size_t row = 0; row < BlockRows(image); ++row)
        std::memcpy(image.pixels + row * image.rowPitch, source + row * sourcePitch, rowBytes);
}

// Maps one subresource for reading and copies it into the images (depth slices in order).
Result ReadSubresource(Gpu::Context* context, Gpu::Resource* staging, uint32_t subresource, const Image* images,
                       size_t sliceCount)
{
    Gpu::MappedSubresource mapped;
    if (Gpu::Failed(context->Map(staging, subresource, Gpu::MAP_READ, 0, &mapped)))
        return Result::DeviceFault;
    for (size_t slice = 0; slice < sliceCount; ++slice)
        CopyRows(images[slice], static_cast<const uint8_t*>(mapped.pData) + slice * mapped.DepthPitch, mapped.RowPitch);
    context->Unmap(staging, subresource);
    return Result::Ok;
}

// Fills selected when images holds more mips per item than metadata describes.
Result SelectTopMips(const Image* images, size_t imageCount, const TexMetadata& metadata, std::vector<Image>& selected)
{
    TexMetadata m;
    uint64_t expected = 0, bytes = 0;
    if (!images || Detail::ValidateMetadata(metadata, m) != Result::Ok || metadata.mipLevels == 0 ||
        !Detail::ComputeChainSize(m, expected, bytes) || imageCount <= expected)
        return Result::Ok; // nothing to select; the chain check that follows decides
    try {
        if (m.dimension == TEX_DIMENSION_TEXTURE3D) {
            selected.assign(images, images + expected); // each mip's slices follow the previous mip's
        } else {
            if (imageCount % m.arraySize != 0)
                return Result::InvalidArg;
            const size_t perItem = imageCount / m.arraySize;
            for (size_t item = 0; item < m.arraySize; ++item)
                for (size_t mip = 0; mip < m.mipLevels; ++mip)
                    selected.push_back(images[item * perItem + mip]);
        }
    } catch (const std::bad_alloc&) {
        return Result::OutOfMemory;
    }
    return Result::Ok;
}

uint32_t MakeSRGB(uint32_t format)
{
    switch (format) {
    case 28: return 29;
    case 87: return 91;
    case 88: return 93;
    case 71: return 72;
    case 74: return 75;
    case 77: return 78;
    case 98: return 99;
    default: return format;
    }
}

} // namespace

Result CaptureTexture(Gpu::Device* device, Gpu::Context* context, Gpu::Resource* source, ScratchImage& result)
{
    result.Release();
    if (!device || !context || !source)
        return Result::InvalidArg;

    TexMetadata m;
    m.arraySize = 1;
    m.depth = 1;
    const bool volume = source->GetType() == Gpu::RESOURCE_DIMENSION_TEXTURE3D;
    if (volume) {
        const Gpu::Texture3DDesc& desc = static_cast<Gpu::Texture3D*>(source)->Desc();
        m.width = desc.Width;
        m.height = desc.Height;
        m.depth = desc.Depth;
        m.mipLevels = desc.MipLevels;
        m.format = desc.Format;
        m.dimension = TEX_DIMENSION_TEXTURE3D;
    } else if (source->GetType() == Gpu::RESOURCE_DIMENSION_TEXTURE2D) {
        const Gpu::Texture2DDesc& desc = static_cast<Gpu::Texture2D*>(source)->Desc();
        m.width = desc.Width;
        m.height = desc.Height;
        m.arraySize = desc.ArraySize;
        m.mipLevels = desc.MipLevels;
        m.format = desc.Format;
        m.miscFlags = desc.MiscFlags & Gpu::RESOURCE_MISC_TEXTURECUBE;
        m.dimension = TEX_DIMENSION_TEXTURE2D;
    } else {
        return Result::InvalidArg;
    }
    if (Result r = result.Initialize(m); r != Result::Ok)
        return r;

    // A multisampled texture is resolved into a single-sampled one, which is then captured.
    Held<Gpu::Resource> resolved;
    if (!volume && static_cast<Gpu::Texture2D*>(source)->Desc().SampleDesc.Count > 1) {
        Gpu::Texture2DDesc desc = static_cast<Gpu::Texture2D*>(source)->Desc();
        desc.SampleDesc.Count = 1;
        desc.SampleDesc.Quality = 0;
        desc.Usage = Gpu::USAGE_DEFAULT;
        desc.BindFlags = 0;
        desc.CPUAccessFlags = 0;
        desc.MiscFlags = 0;
        Gpu::Texture2D* texture = nullptr;
        if (Gpu::Failed(device->CreateTexture2D(desc, nullptr, 0, &texture))) {
            result.Release();
            return Result::DeviceFault;
        }
        resolved.object = texture;
        for (uint32_t item = 0; item < desc.ArraySize; ++item) {
            const uint32_t subresource = Gpu::CalcSubresource(0, item, desc.MipLevels);
            context->ResolveSubresource(texture, subresource, source, subresource, desc.Format);
        }
        source = texture;
    }

    // A CPU-readable staging texture is read in place; anything else is copied to one first.
    Held<Gpu::Resource> staging;
    const bool readable = source->GetUsage() == Gpu::USAGE_STAGING && (source->GetCPUAccessFlags() & Gpu::CPU_ACCESS_READ);
    if (readable) {
        staging.object = source;
        source->AddRef();
    } else if (volume) {
        Gpu::Texture3DDesc desc = static_cast<Gpu::Texture3D*>(source)->Desc();
        desc.Usage = Gpu::USAGE_STAGING;
        desc.BindFlags = 0;
        desc.CPUAccessFlags = Gpu::CPU_ACCESS_READ;
        desc.MiscFlags = 0;
        Gpu::Texture3D* texture = nullptr;
        if (Gpu::Failed(device->CreateTexture3D(desc, nullptr, 0, &texture))) {
            result.Release();
            return Result::DeviceFault;
        }
        staging.object = texture;
    } else {
        Gpu::Texture2DDesc desc = static_cast<Gpu::Texture2D*>(source)->Desc();
        desc.Usage = Gpu::USAGE_STAGING;
        desc.BindFlags = 0;
        desc.CPUAccessFlags = Gpu::CPU_ACCESS_READ;
        desc.MiscFlags &= Gpu::RESOURCE_MISC_TEXTURECUBE;
        Gpu::Texture2D* texture = nullptr;
        if (Gpu::Failed(device->CreateTexture2D(desc, nullptr, 0, &texture))) {
            result.Release();
            return Result::DeviceFault;
        }
        staging.object = texture;
    }
    if (!readable)
        context->CopyResource(staging.object, source);

    const TexMetadata& meta = result.GetMetadata();
    if (volume) {
        for (size_t mip = 0; mip < meta.mipLevels; ++mip) {
            const size_t first = meta.ComputeIndex(mip, 0, 0);
            const size_t slices = std::max<size_t>(1, meta.depth >> mip);
            if (Result r = ReadSubresource(context, staging.object, uint32_t(mip), result.GetImages() + first, slices);
                r != Result::Ok) {
                result.Release();
                return r;
            }
        }
    } else {
        for (size_t item = 0; item < meta.arraySize; ++item)
            for (size_t mip = 0; mip < meta.mipLevels; ++mip) {
                const uint32_t subresource = Gpu::CalcSubresource(uint32_t(mip), uint32_t(item), uint32_t(meta.mipLevels));
                if (Result r = ReadSubresource(context, staging.object, subresource, result.GetImage(mip, item, 0), 1);
                    r != Result::Ok) {
                    result.Release();
                    return r;
                }
            }
    }
    return Result::Ok;
}

Result CreateTextureEx(Gpu::Device* device, const Image* images, size_t imageCount, const TexMetadata& metadata,
                       uint32_t usage, uint32_t bindFlags, uint32_t cpuAccessFlags, uint32_t miscFlags, bool forceSRGB,
                       Gpu::Resource** resource)
{
    if (resource)
        *resource = nullptr;
    if (!device || !resource)
        return Result::InvalidArg;
    // A chain with more mips than the description asks for (a loaded file whose description
    // was cut to its top levels) gives the first mipLevels of each item.
    std::vector<Image> selected;
    if (Result r = SelectTopMips(images, imageCount, metadata, selected); r != Result::Ok)
        return r;
    if (!selected.empty()) {
        images = selected.data();
        imageCount = selected.size();
    }
    if (Result r = Detail::ValidateChain(images, imageCount, metadata); r != Result::Ok)
        return r;
    const uint32_t format = forceSRGB ? MakeSRGB(metadata.format) : metadata.format;
    const uint32_t misc = (miscFlags & ~uint32_t(Gpu::RESOURCE_MISC_TEXTURECUBE)) |
                          (metadata.IsCubemap() ? uint32_t(Gpu::RESOURCE_MISC_TEXTURECUBE) : 0u);

    std::vector<Gpu::SubresourceData> initial;
    std::vector<std::vector<uint8_t>> gathered; // volume slices that do not lie one after another
    try {
        if (metadata.dimension == TEX_DIMENSION_TEXTURE3D) {
            for (size_t mip = 0; mip < metadata.mipLevels; ++mip) {
                const size_t first = metadata.ComputeIndex(mip, 0, 0);
                const size_t slices = std::max<size_t>(1, metadata.depth >> mip);
                const Image& top = images[first];
                bool contiguous = true;
                for (size_t s = 1; s < slices; ++s)
                    contiguous = contiguous && images[first + s].pixels == top.pixels + s * top.slicePitch &&
                                 images[first + s].rowPitch == top.rowPitch;
                Gpu::SubresourceData data{top.pixels, uint32_t(top.rowPitch), uint32_t(top.slicePitch)};
                if (!contiguous) {
                    std::vector<uint8_t>& block = gathered.emplace_back(top.slicePitch * slices);
                    for (size_t s = 0; s < slices; ++s) {
                        const Image& slice = images[first + s];
                        for (size_t row = 0; row < BlockRows(slice); ++row)
                            std::memcpy(block.data() + s * top.slicePitch + row * top.rowPitch,
                                        slice.pixels + row * slice.rowPitch, std::min(top.rowPitch, slice.rowPitch));
                    }
                    data.pSysMem = block.data();
                }
                initial.push_back(data);
            }
        } else {
            // Subresource order is the chain order: each item's mips in turn.
            for (size_t i = 0; i < imageCount; ++i)
                initial.push_back({images[i].pixels, uint32_t(images[i].rowPitch), uint32_t(images[i].slicePitch)});
        }
    } catch (const std::bad_alloc&) {
        return Result::OutOfMemory;
    }

    Gpu::Result hr;
    if (metadata.dimension == TEX_DIMENSION_TEXTURE3D) {
        Gpu::Texture3DDesc desc;
        desc.Width = uint32_t(metadata.width);
        desc.Height = uint32_t(metadata.height);
        desc.Depth = uint32_t(metadata.depth);
        desc.MipLevels = uint32_t(metadata.mipLevels);
        desc.Format = format;
        desc.Usage = usage;
        desc.BindFlags = bindFlags;
        desc.CPUAccessFlags = cpuAccessFlags;
        desc.MiscFlags = misc;
        Gpu::Texture3D* texture = nullptr;
        hr = device->CreateTexture3D(desc, initial.data(), uint32_t(initial.size()), &texture);
        *resource = texture;
    } else {
        // One-dimensional chains become textures one texel high.
        Gpu::Texture2DDesc desc;
        desc.Width = uint32_t(metadata.width);
        desc.Height = uint32_t(metadata.height);
        desc.MipLevels = uint32_t(metadata.mipLevels);
        desc.ArraySize = uint32_t(metadata.arraySize);
        desc.Format = format;
        desc.Usage = usage;
        desc.BindFlags = bindFlags;
        desc.CPUAccessFlags = cpuAccessFlags;
        desc.MiscFlags = misc;
        Gpu::Texture2D* texture = nullptr;
        hr = device->CreateTexture2D(desc, initial.data(), uint32_t(initial.size()), &texture);
        *resource = texture;
    }
    if (Gpu::Failed(hr)) {
        Gpu::SafeRelease(*resource);
        return hr == Gpu::E_OUTOFMEMORY ? Result::OutOfMemory : Result::DeviceFault;
    }
    return Result::Ok;
}

Result CreateTexture(Gpu::Device* device, const Image* images, size_t imageCount, const TexMetadata& metadata,
                     Gpu::Resource** resource)
{
    return CreateTextureEx(device, images, imageCount, metadata, Gpu::USAGE_DEFAULT, Gpu::BIND_SHADER_RESOURCE, 0, 0,
                           false, resource);
}

} // namespace Orvane::TexImg
