#pragma once
// Implementation state of resources and of the immediate context, shared by the files of
// this layer (not for layers above: it brings in the GL header).
#include "platform/gpu/Format.h"
#include "platform/gpu/GpuTypes.h"

#include <epoxy/gl.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace Orvane::Gpu {

constexpr const char* kGpuModule = "Platform\\Gpu";

// Memory with 256-byte alignment for mapped subresources.
class AlignedBlock {
public:
    AlignedBlock() = default;
    explicit AlignedBlock(size_t size, bool zero);
    ~AlignedBlock();
    AlignedBlock(AlignedBlock&& other) noexcept;
    AlignedBlock& operator=(AlignedBlock&& other) noexcept;
    AlignedBlock(const AlignedBlock&) = delete;
    AlignedBlock& operator=(const AlignedBlock&) = delete;

    uint8_t* Data() const { return m_data; }
    size_t Size() const { return m_size; }
    explicit operator bool() const { return m_data != nullptr; }

private:
    uint8_t* m_data = nullptr;
    size_t m_size = 0;
};

// Geometry of one subresource in blocks (texels for uncompressed formats), and where it
// lives in the CPU memory of staging resources (rows at the mapped pitch).
struct SubresourceLayout {
    uint32_t mip = 0;
    uint32_t slice = 0;   // array slice (cube face index for cubes); 0 for 3D
    uint32_t width = 1;   // texels
    uint32_t height = 1;
    uint32_t depth = 1;   // depth slices (3D), else 1
    uint32_t blocksWide = 1;
    uint32_t blocksHigh = 1;
    uint32_t rowBytes = 0;   // tight bytes of a block row
    uint32_t rowPitch = 0;   // mapped row pitch (multiple of 256)
    uint32_t depthPitch = 0; // rowPitch x blocksHigh
    size_t cpuOffset = 0;    // staging memory offset
    size_t cpuSize = 0;      // depthPitch x depth
};

// A copy into a staging resource: the GPU packs the region into a buffer; once the fence
// signals, the tight rows go into the staging memory.
struct PendingCopy {
    GLuint buffer = 0;
    size_t bufferSize = 0;
    GLsync fence = nullptr;
    uint64_t batch = 0;          // context batch the copy was recorded in
    size_t dstOffset = 0;        // into the staging memory
    uint32_t rowBytes = 0;       // tight bytes per block row in the buffer
    uint32_t rows = 0;           // block rows per slice
    uint32_t slices = 1;
    uint32_t dstRowPitch = 0;
    size_t dstSlicePitch = 0;
    TransferConversion conversion = TransferConversion::None;
};

struct MapState {
    bool mapped = false;
    uint32_t type = 0;
    AlignedBlock discardMemory; // fresh memory of a write-discard map of a texture
};

struct ResourceImpl {
    ResourceDimension dimension = RESOURCE_DIMENSION_UNKNOWN;
    uint32_t usage = USAGE_DEFAULT;
    uint32_t bindFlags = 0;
    uint32_t cpuAccess = 0;
    uint32_t miscFlags = 0;

    // Textures.
    const FormatInfo* format = nullptr;
    const GLStorage* storage = nullptr;
    uint32_t width = 0;
    uint32_t height = 1;
    uint32_t depth = 1;
    uint32_t mipLevels = 1;
    uint32_t arraySize = 1;
    uint32_t sampleCount = 1;

    // Buffers.
    uint32_t byteWidth = 0;

    // GL objects (none for STAGING).
    GLuint name = 0;
    GLenum target = 0;
    GLenum internalFormat = 0;

    std::vector<SubresourceLayout> layouts;
    AlignedBlock cpuMemory; // STAGING contents, DYNAMIC buffer contents
    std::vector<MapState> maps;
    std::vector<PendingCopy> pending;
    bool shadowStale = false; // DYNAMIC buffer: the GPU copy changed since the CPU copy

    bool IsTexture() const { return dimension == RESOURCE_DIMENSION_TEXTURE2D || dimension == RESOURCE_DIMENSION_TEXTURE3D; }
    bool IsStaging() const { return usage == USAGE_STAGING; }
    bool HasGLObject() const { return name != 0; }
    bool AnyMapped() const;
    uint32_t SubresourceCount() const { return static_cast<uint32_t>(layouts.size()); }

    // Fills layouts (and sizes staging memory offsets) from the geometry fields.
    void BuildLayouts();
    size_t TotalCpuSize() const;
};

// Pack/unpack state and scratch buffers of the context, with every change made through a
// compare first.
struct ContextState {
    uint64_t batch = 1; // advanced by Flush; a copy is submitted once its batch is older
    GLuint boundPackBuffer = 0;
    GLuint boundUnpackBuffer = 0;
    GLint unpackRowLength = 0;
    GLint unpackImageHeight = 0;
    struct FreeBuffer {
        GLuint name;
        size_t size;
    };
    std::vector<FreeBuffer> freeBuffers; // pack buffers kept for reuse

    void Initialise();
    void Release();
    void BindPackBuffer(GLuint buffer);
    void BindUnpackBuffer(GLuint buffer);
    void SetUnpackRowLength(GLint texels);
    void SetUnpackImageHeight(GLint rows);
    // A buffer of at least size bytes that the GPU may pack into and the CPU may map for
    // reading; back to the pool with RecycleBuffer.
    GLuint AcquireBuffer(size_t size, size_t* actualSize);
    void RecycleBuffer(GLuint buffer, size_t size);
    // Forget a deleted GL buffer in the binding cache.
    void ForgetBuffer(GLuint buffer);
    // Hands the recorded work to the GPU and starts a new batch.
    void Submit();
};

// Brings the results of copies into a staging resource into its CPU memory. Without wait,
// answers DXGI_ERROR_WAS_STILL_DRAWING while a copy is unfinished (submitting the work
// that was not yet handed to the GPU).
Result ResolvePending(ContextState& state, ResourceImpl& impl, bool wait);

// ---- transfers (Transfer.cpp) ----------------------------------------------------------

// Region of a texture subresource in texels.
struct TexelRegion {
    uint32_t x = 0, y = 0, z = 0;
    uint32_t width = 0, height = 0, depth = 0;
};

// Rotates each 32-bit word between the platform's D24S8 layout and GL's.
void ConvertToGL(TransferConversion conversion, uint8_t* data, size_t size);
void ConvertFromGL(TransferConversion conversion, uint8_t* data, size_t size);

// Z coordinate of a subresource region for GL calls: the array slice (or cube face) for 2D
// resources, the depth slice for 3D.
uint32_t GLZ(const ResourceImpl& impl, const SubresourceLayout& layout, uint32_t z);

// Uploads a region of one subresource from CPU memory (platform byte layout, block rows
// at rowPitch, slices at slicePitch) with the storage's transfer.
void UploadRegion(ContextState& state, const ResourceImpl& impl, const GLStorage& storage, uint32_t subresource,
                  const TexelRegion& region, const uint8_t* src, size_t rowPitch, size_t slicePitch);

// Uploads a region from a GL buffer holding tight rows (bytes in GL layout).
void UploadRegionFromBuffer(ContextState& state, const ResourceImpl& impl, const GLStorage& storage,
                            uint32_t subresource, const TexelRegion& region, GLuint buffer, size_t offset,
                            size_t size);

// Packs a region of a subresource into a GL buffer as tight rows (GL layout).
void PackRegionToBuffer(ContextState& state, const ResourceImpl& impl, const GLStorage& storage,
                        uint32_t subresource, const TexelRegion& region, GLuint buffer, size_t offset, size_t size);

// Tight bytes of a region: block rows x row bytes x slices.
size_t TightSize(const FormatInfo& info, const TexelRegion& region);

// Checks a box against a texture subresource (block-aligned for compressed formats; the
// far edges may reach the padded size) and gives the texel region, clipped to the level.
// Logs and answers false when it does not fit.
bool BoxToRegion(const char* operation, const ResourceImpl& impl, const SubresourceLayout& layout, const Box& box,
                 TexelRegion* region);

// Zero-fills every subresource of a texture.
void ZeroTexture(const ResourceImpl& impl);

} // namespace Orvane::Gpu
