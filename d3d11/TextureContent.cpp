// Texture content: loading image files and images held in memory, thumbnails,
// block-compressed copies written as DDS files, and mip chains made on the GPU.
#include "Core/Renderer/BMPLoader.h"
#include "Core/Renderer/EXRLoader.h"
#include "Core/Renderer/PNGLoader.h"
#include "Core/Renderer/StbImageIO.h"
#include "Core/System/FileStream.h"
#include "Core/System/Log.h"
#include "Core/System/MemStream.h"
#include "Core/System/NativePath.h"
#include "Core/System/StringUtils.h"
#include "d3d11/GenerateMipMaps.h"
#include "d3d11/RadianceHDR.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/Texture.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/Format.h"
#include "platform/gpu/Resource.h"
#include "platform/gpu/View.h"
#include "platform/teximg/TexImg.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <new>
#include <vector>

namespace Orvane::D3D11 {

namespace {

constexpr const char* kModule = "D3D11\\Texture";

Gpu::Device* ContentGpuDevice()
{
    RenderDevice* device = RenderDevice::GetD3D11Instance();
    return device ? device->GetDevice() : nullptr;
}

Gpu::Context* ContentGpuContext()
{
    RenderDevice* device = RenderDevice::GetD3D11Instance();
    return device ? device->GetDeviceContext() : nullptr;
}

bool IsExtension(const std::string& extension, const char* wanted)
{
    return Core::StrICmp(extension, wanted) == 0;
}

// Block-compressed formats: BC1 to BC5 (70 to 84) and BC6H, BC7 (94 to 99).
bool IsBlockCompressed(uint32_t format)
{
    return (format >= 70 && format <= 84) || (format >= 94 && format <= 99);
}

// Reads the rest of the file into a memory stream that owns the bytes.
bool ReadWholeFile(Core::FileStream& file, Core::MemStream& memory)
{
    const uint64_t size = file.GetSize();
    uint8_t* bytes = new (std::nothrow) uint8_t[size > 0 ? size : 1];
    if (bytes == nullptr)
        return false;
    const uint64_t read = size > 0 ? file.Read(bytes, size) : 0;
    memory.Attach(bytes, read, Core::MemStream::OWNED);
    return read == size;
}

// ---- TGA ---------------------------------------------------------------------------------

// Decoded samples of 1, 2 or 4 channels of 8 or 16 bits, as 8-bit RGBA.
std::vector<uint8_t> ExpandToRGBA8(const Core::StbImageIO::Image& image)
{
    const size_t pixels = static_cast<size_t>(image.width) * image.height;
    const uint32_t channels = image.channels;
    const bool wide = image.bitsPerPixel == channels * 16;
    std::vector<uint8_t> rgba(pixels * 4);
    const uint8_t* in = image.pixels.get();
    for (size_t i = 0; i < pixels; ++i) {
        uint8_t samples[4] = {0, 0, 0, 255};
        for (uint32_t c = 0; c < channels; ++c) {
            // 16-bit samples keep their high byte (stored little-endian).
            samples[c] = wide ? in[(i * channels + c) * 2 + 1] : in[i * channels + c];
        }
        uint8_t* out = &rgba[i * 4];
        if (channels <= 2) {
            out[0] = out[1] = out[2] = samples[0];
            out[3] = channels == 2 ? samples[1] : 255;
        } else {
            std::memcpy(out, samples, 4);
        }
    }
    return rgba;
}

bool LoadTga(Texture& texture, Core::FileStream& file)
{
    Core::MemStream memory;
    if (!ReadWholeFile(file, memory))
        return false;
    Core::StbImageIO::Image image;
    if (!Core::StbImageIO::Load(memory, nullptr, 0, 0, 0, false, kModule, "Unknown TGA format", image) ||
        !image.pixels)
        return false;
    const std::vector<uint8_t> rgba = ExpandToRGBA8(image);
    image.pixels.reset();
    return texture.Create(image.width, image.height, 1, Gpu::FORMAT_R8G8B8A8_UNORM, false, rgba.data(),
                          image.width * 4, 0, false, 0);
}

// ---- BMP and PNG -----------------------------------------------------------------------------

bool LoadBmp(Texture& texture, Core::FileStream& file)
{
    Core::BMPLoader loader;
    if (!loader.Load(file) || loader.GetPixels() == nullptr)
        return false;
    return texture.Create(loader.GetWidth(), loader.GetHeight(), 1, Gpu::FORMAT_R8G8B8A8_UNORM, false,
                          loader.GetPixels(), loader.GetWidth() * 4, 0, false, 0);
}

uint32_t ChoosePngFormat(uint32_t bitsPerPixel, uint32_t channels)
{
    if (bitsPerPixel == 8 && channels == 1)
        return Gpu::FORMAT_R8_UNORM;
    if (bitsPerPixel == 16 && channels == 1)
        return Gpu::FORMAT_R16_UNORM;
    if (bitsPerPixel == 16 && channels == 2)
        return Gpu::FORMAT_R8G8_UNORM;
    if (bitsPerPixel == 32 && channels == 2)
        return Gpu::FORMAT_R16G16_UNORM;
    if (bitsPerPixel == 64 && channels == 4)
        return Gpu::FORMAT_R16G16B16A16_UNORM;
    return Gpu::FORMAT_R8G8B8A8_UNORM;
}

bool LoadPng(Texture& texture, Core::FileStream& file)
{
    Core::PNGLoader loader;
    if (!loader.Load(file, nullptr, 0, 0, 0) || loader.GetPixels() == nullptr)
        return false;
    const uint32_t format = ChoosePngFormat(loader.GetBitsPerPixel(), loader.GetChannels());
    return texture.Create(loader.GetWidth(), loader.GetHeight(), 1, format, false, loader.GetPixels(),
                          loader.GetBitsPerPixel() / 8 * loader.GetWidth(), 0, false, 0);
}

// ---- Radiance HDR ----------------------------------------------------------------------------

bool LoadHdr(Texture& texture, Core::FileStream& file)
{
    Core::MemStream memory;
    if (!ReadWholeFile(file, memory))
        return false;
    char line[kRadianceLineBufferSize] = {};
    if (memory.Read(line, 2) != 2)
        return false;
    return ReadRadianceHDR(&texture, memory, line);
}

// ---- OpenEXR ---------------------------------------------------------------------------------

// Component 0 to 3 for a channel named R, G, B or A (first letter, either case); -1 else.
int ComponentOfChannel(const char* name)
{
    switch (name ? name[0] : 0) {
    case 'R': case 'r': return 0;
    case 'G': case 'g': return 1;
    case 'B': case 'b': return 2;
    case 'A': case 'a': return 3;
    default: return -1;
    }
}

struct ExrLayout {
    int32_t channelOf[4] = {-1, -1, -1, -1}; // the R, G, B and A channels
    int found = 0;
    int pixelType = -1; // the largest pixel type among them
};

// The first channel whose name starts with R, G, B or A (either case) for each.
ExrLayout DescribeExr(const Core::EXRLoader& loader)
{
    ExrLayout layout;
    const uint32_t count = loader.GetNumChannels();
    for (uint32_t c = 0; c < count; ++c) {
        const int component = ComponentOfChannel(loader.GetChannelName(c));
        if (component >= 0 && layout.channelOf[component] < 0) {
            layout.channelOf[component] = static_cast<int32_t>(c);
            layout.pixelType = std::max(layout.pixelType, static_cast<int>(loader.GetChannelPixelType(c)));
            ++layout.found;
        }
    }
    return layout;
}

bool LoadExr(Texture& texture, Core::FileStream& file)
{
    Core::MemStream memory;
    if (!ReadWholeFile(file, memory))
        return false;
    Core::EXRLoader loader;
    if (!loader.ParseHeader(memory))
        return false;
    const ExrLayout layout = DescribeExr(loader);
    if (layout.found == 0)
        return false;
    const uint32_t width = loader.GetWidth();
    const uint32_t height = loader.GetHeight();
    const size_t pixels = static_cast<size_t>(width) * height;
    const bool half = layout.pixelType == Core::EXRLoader::PIXEL_TYPE_HALF;
    const bool unsignedInt = layout.pixelType == Core::EXRLoader::PIXEL_TYPE_UINT;
    const uint32_t elementSize = half ? 2 : 4;

    // R, G, B and A go to their components in the largest of their types; the rest stays 0.
    std::vector<uint8_t> interleaved(pixels * 4 * elementSize);
    if (!loader.LoadChannelsInto(memory, layout.channelOf, layout.pixelType, interleaved.data(),
                                 width * 4 * elementSize))
        return false;

    const uint32_t components = layout.found == 1 ? 1 : 4;
    std::vector<uint8_t> data;
    if (components == 1) {
        int component = 0;
        while (layout.channelOf[component] < 0)
            ++component;
        data.resize(pixels * elementSize);
        for (size_t i = 0; i < pixels; ++i)
            std::memcpy(&data[i * elementSize], &interleaved[(i * 4 + component) * elementSize], elementSize);
    } else {
        data.swap(interleaved);
    }
    if (unsignedInt) {
        for (size_t i = 0; i < data.size(); i += 4) {
            uint32_t value = 0;
            std::memcpy(&value, &data[i], 4);
            const float scaled = static_cast<float>(value) * 0.003921569f;
            std::memcpy(&data[i], &scaled, 4);
        }
    }
    uint32_t format = 0;
    if (components == 1)
        format = half ? Gpu::FORMAT_R16_FLOAT : Gpu::FORMAT_R32_FLOAT;
    else
        format = half ? Gpu::FORMAT_R16G16B16A16_FLOAT : Gpu::FORMAT_R32G32B32A32_FLOAT;
    return texture.Create(width, height, 1, format, false, data.data(), elementSize * width * components, 0, false,
                          0);
}

} // namespace

// ---- files and memory ----------------------------------------------------------------------

bool Texture::CreateFromFile(const std::string& path)
{
    if (RefuseExisting())
        return false;
    Core::FileStream file;
    if (!file.Open(path)) {
        ORV_LOG(1, kModule) << "unable to open texture: " << path;
        return false;
    }
    const std::string extension = Core::GetExtension(path);
    try {
        if (IsExtension(extension, ".tga")) {
            LoadTga(*this, file);
        } else if (IsExtension(extension, ".bmp")) {
            LoadBmp(*this, file);
        } else if (IsExtension(extension, ".png")) {
            LoadPng(*this, file);
        } else if (IsExtension(extension, ".hdr")) {
            LoadHdr(*this, file);
        } else if (IsExtension(extension, ".exr")) {
            LoadExr(*this, file);
        } else {
            Core::MemStream memory;
            if (ReadWholeFile(file, memory))
                CreateFromMemory(memory.GetData(), memory.GetSize(), extension);
        }
    } catch (const std::exception&) {
        // An image too large for memory, or any library exception, fails like any
        // unreadable file.
    }
    file.Close();
    if (!m_texture)
        return false;
    m_texture->GetDesc(&m_desc);
    SetName(path);
    return true;
}

bool Texture::CreateFromMemory(const void* data, uint64_t size, const std::string& extension)
{
    if (RefuseExisting())
        return false;
    TexImg::ScratchImage image;
    TexImg::TexMetadata metadata;
    const TexImg::Result loaded =
        IsExtension(extension, ".dds")
            ? TexImg::LoadFromDDSMemory(data, size, TexImg::DDS_FLAGS_NONE, &metadata, image)
            : TexImg::LoadFromWICMemory(data, size, TexImg::WIC_FLAGS_IGNORE_SRGB, &metadata, image);
    if (loaded != TexImg::Result::Ok) {
        ORV_LOG(1, kModule) << "unable to get texture info from file in memory";
        return false;
    }
    // Only the top level of the image is uploaded.
    metadata.mipLevels = 1;
    Gpu::Device* device = ContentGpuDevice();
    Gpu::Resource* resource = nullptr;
    if (device != nullptr)
        TexImg::CreateTexture(device, image.GetImages(), image.GetImageCount(), metadata, &resource);
    // Volume images have no place in a 2D texture.
    if (resource != nullptr && resource->GetType() != Gpu::RESOURCE_DIMENSION_TEXTURE2D) {
        resource->Release();
        resource = nullptr;
    }
    if (resource == nullptr) {
        ORV_LOG(1, kModule) << "unable to create texture from file in memory";
        return false;
    }
    m_texture = static_cast<Gpu::Texture2D*>(resource);
    m_texture->GetDesc(&m_desc);
    SetName("");
    CreateShaderViews(0);
    return true;
}

// ---- conversions ---------------------------------------------------------------------------

bool Texture::CreateThumbnail(uint32_t width, uint32_t height, Texture* source)
{
    if (m_texture) {
        ORV_LOG_AT(2, kModule, __LINE__, "m_texture == 0") << "texture already created";
        return false;
    }
    Gpu::Device* device = ContentGpuDevice();
    Gpu::Context* context = ContentGpuContext();
    if (device == nullptr || context == nullptr || device->IsRemoved())
        return false;

    const auto made = [&]() -> bool {
        if (source == nullptr || source->GetTexture2D() == nullptr)
            return false;
        TexImg::ScratchImage captured;
        if (TexImg::CaptureTexture(device, context, source->GetTexture2D(), captured) != TexImg::Result::Ok)
            return false;
        const TexImg::ScratchImage* current = &captured;
        TexImg::ScratchImage decompressed;
        if (IsBlockCompressed(current->GetMetadata().format)) {
            if (TexImg::Decompress(current->GetImages(), current->GetImageCount(), current->GetMetadata(), 0,
                                   decompressed) != TexImg::Result::Ok)
                return false;
            current = &decompressed;
        }
        TexImg::ScratchImage resized;
        if (TexImg::Resize(current->GetImages(), current->GetImageCount(), current->GetMetadata(), width, height,
                           TexImg::TEX_FILTER_LINEAR, resized) != TexImg::Result::Ok)
            return false;
        current = &resized;
        TexImg::ScratchImage converted;
        if (current->GetMetadata().format != Gpu::FORMAT_B8G8R8A8_UNORM) {
            if (TexImg::Convert(current->GetImages(), current->GetImageCount(), current->GetMetadata(),
                                Gpu::FORMAT_B8G8R8A8_UNORM, TexImg::TEX_FILTER_LINEAR, TexImg::TEX_THRESHOLD_DEFAULT,
                                converted) != TexImg::Result::Ok)
                return false;
            current = &converted;
        }
        Gpu::Resource* resource = nullptr;
        if (TexImg::CreateTextureEx(device, current->GetImages(), current->GetImageCount(), current->GetMetadata(),
                                    Gpu::USAGE_STAGING, 0, Gpu::CPU_ACCESS_READ | Gpu::CPU_ACCESS_WRITE, 0, false,
                                    &resource) != TexImg::Result::Ok ||
            resource == nullptr)
            return false;
        if (resource->GetType() != Gpu::RESOURCE_DIMENSION_TEXTURE2D) {
            resource->Release();
            return false;
        }
        m_texture = static_cast<Gpu::Texture2D*>(resource);
        return true;
    };
    if (!made()) {
        ORV_FAIL(kModule) << "Texture.CreateThumbnail.failed " << width << "x" << height;
        return false;
    }
    m_texture->GetDesc(&m_desc);
    SetName("");
    return true;
}

bool Texture::CompressToFile(uint32_t width, uint32_t height, uint32_t format, Texture* source,
                             const std::string& path)
{
    if (RefuseExisting())
        return false;
    Gpu::Device* device = ContentGpuDevice();
    Gpu::Context* context = ContentGpuContext();
    if (device == nullptr || context == nullptr || source == nullptr || source->GetTexture2D() == nullptr)
        return false;
    TexImg::ScratchImage captured;
    if (TexImg::CaptureTexture(device, context, source->GetTexture2D(), captured) != TexImg::Result::Ok)
        return false;
    const TexImg::ScratchImage* current = &captured;
    TexImg::ScratchImage resized;
    const TexImg::TexMetadata& capturedMeta = captured.GetMetadata();
    if ((capturedMeta.width != width || capturedMeta.height != height) &&
        TexImg::Resize(captured.GetImages(), captured.GetImageCount(), capturedMeta, width, height,
                       TexImg::TEX_FILTER_LINEAR, resized) == TexImg::Result::Ok)
        current = &resized;
    TexImg::ScratchImage compressed;
    if (TexImg::Compress(current->GetImages(), current->GetImageCount(), current->GetMetadata(), format,
                         TexImg::TEX_COMPRESS_DEFAULT, TexImg::TEX_THRESHOLD_DEFAULT,
                         compressed) != TexImg::Result::Ok)
        return false;
    Gpu::Resource* resource = nullptr;
    if (TexImg::CreateTextureEx(device, compressed.GetImages(), compressed.GetImageCount(), compressed.GetMetadata(),
                                Gpu::USAGE_DEFAULT, Gpu::BIND_SHADER_RESOURCE, 0, 0, false,
                                &resource) != TexImg::Result::Ok ||
        resource == nullptr)
        return false;
    if (resource->GetType() != Gpu::RESOURCE_DIMENSION_TEXTURE2D) {
        resource->Release();
        return false;
    }
    // The compressed texture stays even when the file cannot be written.
    m_texture = static_cast<Gpu::Texture2D*>(resource);
    m_texture->GetDesc(&m_desc);
    const std::string nativePath = Core::ToNativePath(path);
    if (TexImg::SaveToDDSFile(compressed.GetImages(), compressed.GetImageCount(), compressed.GetMetadata(),
                              TexImg::DDS_FLAGS_NONE, nativePath.c_str()) != TexImg::Result::Ok) {
        ORV_FAIL(kModule) << "unable to compress image to file";
        return false;
    }
    SetName("");
    CreateShaderViews(0);
    return true;
}

// ---- mip chain ---------------------------------------------------------------------------

void Texture::GenerateMipMaps(uint32_t maxLevels)
{
    if (!m_texture || m_desc.MipLevels >= 2 || m_desc.Width <= 4 || m_desc.Height <= 4)
        return;
    if (m_unorderedAccessView) {
        ORV_LOG(1, kModule) << "GenerateMipMaps: can't generate mips for textures with UAVs.";
        return;
    }
    if (IsBlockCompressed(m_desc.Format))
        return;
    if (!m_generateMipMaps)
        m_generateMipMaps = new D3D11::GenerateMipMaps();
    auto* generator = static_cast<D3D11::GenerateMipMaps*>(m_generateMipMaps);
    Texture* mipMapped = generator->CreateMipMapped(this, maxLevels);
    if (mipMapped == nullptr)
        return;
    Gpu::Texture2D* texture = mipMapped->GetTexture2D();
    texture->AddRef();
    mipMapped->Release();
    Gpu::SafeRelease(m_textureView);
    Gpu::SafeRelease(m_textureViewMS);
    for (uint32_t i = 0; i < m_levelShaderViews.GetCount(); ++i)
        Gpu::SafeRelease(*m_levelShaderViews.At(i));
    m_levelShaderViews.Free();
    Gpu::SafeRelease(m_texture);
    m_texture = texture;
    m_texture->GetDesc(&m_desc);
    CreateShaderViews(m_desc.Format);
}

} // namespace Orvane::D3D11
