#pragma once
// The image toolkit: scratch images in CPU memory, DDS input and output, decoding of the
// common image file formats, PNG output, format conversion, resizing, block compression and
// decompression, and the transfers between scratch images and GPU textures.
//
// Formats travel as their plain DXGI numeric codes (0 = unknown). Every operation answers a
// Result; the toolkit itself writes nothing to the log, callers report failures in their
// own words.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Orvane::Gpu {
class Device;
class Context;
class Resource;
} // namespace Orvane::Gpu

namespace Orvane::TexImg {

// ---- flags and constants, with the values callers pass ----------------------------------
constexpr uint32_t DDS_FLAGS_NONE = 0;
constexpr uint32_t WIC_FLAGS_NONE = 0;
constexpr uint32_t WIC_FLAGS_IGNORE_SRGB = 0x20;
constexpr uint32_t TEX_FILTER_DEFAULT = 0;
constexpr uint32_t TEX_FILTER_LINEAR = 0x200000;
constexpr uint32_t TEX_COMPRESS_DEFAULT = 0;
constexpr float TEX_THRESHOLD_DEFAULT = 0.5f;

constexpr uint32_t TEX_MISC_TEXTURECUBE = 0x4;

enum TexDimension : uint32_t {
    TEX_DIMENSION_TEXTURE1D = 2,
    TEX_DIMENSION_TEXTURE2D = 3,
    TEX_DIMENSION_TEXTURE3D = 4,
};

enum class Result {
    Ok,
    InvalidArg,   // arguments that cannot describe an image (zero sizes, mismatched images, ...)
    InvalidData,  // malformed or truncated file data
    NotSupported, // well-formed input of a kind the toolkit does not handle
    OutOfMemory,
    WriteFault,   // a file could not be written
    DeviceFault,  // the GPU refused a resource, copy or map
};

// Short English text for a result, for the callers' log lines and test output.
const char* ResultText(Result result);

// ---- records -------------------------------------------------------------------------------
struct TexMetadata {
    size_t width = 0;
    size_t height = 0;    // 1 for 1D
    size_t depth = 0;     // 1 unless 3D
    size_t arraySize = 0; // for cube maps, a multiple of 6 (faces count as items)
    size_t mipLevels = 0;
    uint32_t miscFlags = 0;
    uint32_t format = 0;
    TexDimension dimension = TEX_DIMENSION_TEXTURE2D;

    bool IsCubemap() const { return (miscFlags & TEX_MISC_TEXTURECUBE) != 0; }
    bool IsVolumemap() const { return dimension == TEX_DIMENSION_TEXTURE3D; }
    // Index into the image chain of (mip, array item, depth slice); SIZE_MAX when out of range.
    size_t ComputeIndex(size_t mip, size_t item, size_t slice) const;
};

// One 2D image of a chain. Pixels rows run top first; rowPitch bytes apart.
struct Image {
    size_t width = 0;
    size_t height = 0;
    uint32_t format = 0;
    size_t rowPitch = 0;   // bytes per row of texels (of 4x4 blocks for block-compressed formats)
    size_t slicePitch = 0; // bytes of the whole image
    uint8_t* pixels = nullptr;
};

// A chain of images owning one block of memory. 1D and 2D chains hold, for each array item,
// its mips largest first; 3D chains hold, for each mip, its depth slices. This is also the
// order of a DDS file's payload.
class ScratchImage {
public:
    ScratchImage() = default;
    ScratchImage(ScratchImage&&) noexcept = default;
    ScratchImage& operator=(ScratchImage&&) noexcept = default;
    ScratchImage(const ScratchImage&) = delete;
    ScratchImage& operator=(const ScratchImage&) = delete;

    // Allocates a zeroed chain. mipLevels 0 means the full chain down to 1x1.
    Result Initialize(const TexMetadata& metadata);
    Result Initialize2D(uint32_t format, size_t width, size_t height, size_t arraySize, size_t mipLevels);
    void Release();

    const TexMetadata& GetMetadata() const { return m_metadata; }
    const Image* GetImage(size_t mip, size_t item, size_t slice) const;
    const Image* GetImages() const { return m_images.empty() ? nullptr : m_images.data(); }
    size_t GetImageCount() const { return m_images.size(); }
    uint8_t* GetPixels() const { return m_memory.empty() ? nullptr : const_cast<uint8_t*>(m_memory.data()); }
    size_t GetPixelsSize() const { return m_memory.size(); }

private:
    TexMetadata m_metadata;
    std::vector<Image> m_images;
    std::vector<uint8_t> m_memory;
};

// ---- format facts ----------------------------------------------------------------------------
bool IsCompressed(uint32_t format); // block-compressed (BC1 to BC7, every variant)
bool IsSRGB(uint32_t format);
bool IsTypeless(uint32_t format);
// Bytes of a row and of a whole image of the given size; false for formats the toolkit
// does not know.
bool ComputePitch(uint32_t format, size_t width, size_t height, size_t& rowPitch, size_t& slicePitch);
// Number of mips of a full chain for a size (1 for 1x1).
size_t CountMips(size_t width, size_t height, size_t depth = 1);

// ---- DDS -------------------------------------------------------------------------------------
// Reads every mip and array item of a DDS file held in memory. metadata may be null.
Result LoadFromDDSMemory(const void* data, size_t size, uint32_t flags, TexMetadata* metadata,
                         ScratchImage& image);
// Writes the chain described by metadata (images in chain order) as a DDS file.
Result SaveToDDSMemory(const Image* images, size_t imageCount, const TexMetadata& metadata, uint32_t flags,
                       std::vector<uint8_t>& blob);
// The path is a native UTF-8 path (callers convert system paths at their boundary).
Result SaveToDDSFile(const Image* images, size_t imageCount, const TexMetadata& metadata, uint32_t flags,
                     const char* path);

// ---- other image files --------------------------------------------------------------------------
// Decodes a JPEG, PNG, BMP, TGA or GIF (first frame) held in memory. Grey images give
// R8_UNORM (61) or R16_UNORM (56), everything else R8G8B8A8_UNORM (28) or
// R16G16B16A16_UNORM (11), by the file's bit depth. Never an sRGB format.
Result LoadFromWICMemory(const void* data, size_t size, uint32_t flags, TexMetadata* metadata,
                         ScratchImage& image);
// Encodes one image as PNG: 8- and 16-bit grey, RGBA8, BGRA8, BGRX8 and RGBA16 are written as
// they are; other formats are converted to RGBA8 first.
Result SaveToPNGMemory(const Image& image, std::vector<uint8_t>& blob);
Result SaveToPNGFile(const Image& image, const char* path);

// ---- operations on scratch images ---------------------------------------------------------------
// Every operation takes a chain (images in chain order with their metadata) or a single image,
// and fills a new scratch image.

// Unpacks to float RGBA and packs into the target format, rounding to nearest; 1-bit alpha is
// set where alpha >= threshold. sRGB sources are linearised and sRGB targets encoded unless
// both are sRGB.
Result Convert(const Image& source, uint32_t format, uint32_t filter, float threshold, ScratchImage& result);
Result Convert(const Image* images, size_t imageCount, const TexMetadata& metadata, uint32_t format,
               uint32_t filter, float threshold, ScratchImage& result);

// Bilinear resize (sample centres aligned, edges clamped) in the source's format. Of a chain,
// the top mip of every array item is resized; the result has one mip.
Result Resize(const Image& source, size_t width, size_t height, uint32_t filter, ScratchImage& result);
Result Resize(const Image* images, size_t imageCount, const TexMetadata& metadata, size_t width, size_t height,
              uint32_t filter, ScratchImage& result);

// Block compression to BC1 (texels under the alpha threshold become BC1's transparent
// texels), BC2, BC3, BC4, BC5 (unsigned and signed) and BC7, with their sRGB and typeless
// variants. BC6H is not encoded.
Result Compress(const Image& source, uint32_t format, uint32_t compress, float threshold, ScratchImage& result);
Result Compress(const Image* images, size_t imageCount, const TexMetadata& metadata, uint32_t format,
                uint32_t compress, float threshold, ScratchImage& result);

// Decodes every block-compressed format. Format 0 chooses: R8G8B8A8_UNORM (sRGB kept) for
// BC1, BC2, BC3 and BC7; R8_UNORM/R8_SNORM for BC4; R8G8_UNORM/R8G8_SNORM for BC5;
// R16G16B16A16_FLOAT for BC6H. Any other uncompressed target is packed from float RGBA.
Result Decompress(const Image& source, uint32_t format, ScratchImage& result);
Result Decompress(const Image* images, size_t imageCount, const TexMetadata& metadata, uint32_t format,
                  ScratchImage& result);

// ---- GPU textures (main thread only) --------------------------------------------------------------
// Copies every subresource of a 2D texture (arrays, cubes) or a 3D texture into a scratch
// image, through a staging copy unless the texture is a CPU-readable staging texture.
// Block-compressed textures come as their blocks (Decompress decodes them). Multisampled
// textures answer NotSupported until the device can resolve them.
Result CaptureTexture(Gpu::Device* device, Gpu::Context* context, Gpu::Resource* source, ScratchImage& result);

// Makes a texture holding the chain: a Gpu::Texture2D (1D chains become one texel high; cube
// maps get the cube flag) or a Gpu::Texture3D. CreateTexture makes a DEFAULT texture bound as
// shader resource; CreateTextureEx takes usage, bind, CPU access and misc flags, and
// forceSRGB picks the sRGB variant of the format where there is one. images may hold more
// mips per item than metadata.mipLevels (a loaded chain whose description was cut to its top
// levels): the first mipLevels of each item are used.
Result CreateTexture(Gpu::Device* device, const Image* images, size_t imageCount, const TexMetadata& metadata,
                     Gpu::Resource** resource);
Result CreateTextureEx(Gpu::Device* device, const Image* images, size_t imageCount, const TexMetadata& metadata,
                       uint32_t usage, uint32_t bindFlags, uint32_t cpuAccessFlags, uint32_t miscFlags, bool forceSRGB,
                       Gpu::Resource** resource);

} // namespace Orvane::TexImg
