#pragma once
// Result codes, flag values and description records of the GPU layer. The values are the
// platform's own numbers, because the device layer above passes them through as they
// stand (usage 0-3, bind 0x8/0x20/0x40/0x80, CPU access 0x10000/0x20000, map types 1-5).
#include <cstddef>
#include <cstdint>

namespace Orvane::Gpu {

// ---- result codes ------------------------------------------------------------------

// A signed 32-bit status; negative values are failures.
using Result = int32_t;

constexpr Result S_OK = 0;
constexpr Result S_FALSE = 1;
constexpr Result E_NOTIMPL = static_cast<Result>(0x80004001u);
constexpr Result E_FAIL = static_cast<Result>(0x80004005u);
constexpr Result E_OUTOFMEMORY = static_cast<Result>(0x8007000Eu);
constexpr Result E_INVALIDARG = static_cast<Result>(0x80070057u);
constexpr Result DXGI_ERROR_INVALID_CALL = static_cast<Result>(0x887A0001u);
constexpr Result DXGI_ERROR_NOT_FOUND = static_cast<Result>(0x887A0002u);
constexpr Result DXGI_ERROR_MORE_DATA = static_cast<Result>(0x887A0003u);
constexpr Result DXGI_ERROR_UNSUPPORTED = static_cast<Result>(0x887A0004u);
constexpr Result DXGI_ERROR_DEVICE_REMOVED = static_cast<Result>(0x887A0005u);
constexpr Result DXGI_ERROR_DEVICE_HUNG = static_cast<Result>(0x887A0006u);
constexpr Result DXGI_ERROR_DEVICE_RESET = static_cast<Result>(0x887A0007u);
constexpr Result DXGI_ERROR_WAS_STILL_DRAWING = static_cast<Result>(0x887A000Au);
constexpr Result DXGI_ERROR_DRIVER_INTERNAL_ERROR = static_cast<Result>(0x887A0020u);
constexpr Result DXGI_STATUS_OCCLUDED = static_cast<Result>(0x087A0001u);

constexpr bool Failed(Result r) { return r < 0; }
constexpr bool Succeeded(Result r) { return r >= 0; }

// Symbolic name of a code for log texts ("E_INVALIDARG"); "Unknown" for anything else.
const char* ResultName(Result r);

// ---- flag values -------------------------------------------------------------------

enum Usage : uint32_t {
    USAGE_DEFAULT = 0,
    USAGE_IMMUTABLE = 1,
    USAGE_DYNAMIC = 2,
    USAGE_STAGING = 3,
};

enum BindFlag : uint32_t {
    BIND_VERTEX_BUFFER = 0x1,
    BIND_INDEX_BUFFER = 0x2,
    BIND_CONSTANT_BUFFER = 0x4,
    BIND_SHADER_RESOURCE = 0x8,
    BIND_STREAM_OUTPUT = 0x10,
    BIND_RENDER_TARGET = 0x20,
    BIND_DEPTH_STENCIL = 0x40,
    BIND_UNORDERED_ACCESS = 0x80,
};

enum CpuAccessFlag : uint32_t {
    CPU_ACCESS_WRITE = 0x10000,
    CPU_ACCESS_READ = 0x20000,
};

enum ResourceMiscFlag : uint32_t {
    RESOURCE_MISC_GENERATE_MIPS = 0x1,
    RESOURCE_MISC_TEXTURECUBE = 0x4,
    RESOURCE_MISC_DRAWINDIRECT_ARGS = 0x10,
    RESOURCE_MISC_BUFFER_ALLOW_RAW_VIEWS = 0x20,
    RESOURCE_MISC_BUFFER_STRUCTURED = 0x40,
};

enum MapType : uint32_t {
    MAP_READ = 1,
    MAP_WRITE = 2,
    MAP_READ_WRITE = 3,
    MAP_WRITE_DISCARD = 4,
    MAP_WRITE_NO_OVERWRITE = 5,
};

enum MapFlag : uint32_t {
    MAP_FLAG_DO_NOT_WAIT = 0x100000,
};

enum ResourceDimension : uint32_t {
    RESOURCE_DIMENSION_UNKNOWN = 0,
    RESOURCE_DIMENSION_BUFFER = 1,
    RESOURCE_DIMENSION_TEXTURE1D = 2,
    RESOURCE_DIMENSION_TEXTURE2D = 3,
    RESOURCE_DIMENSION_TEXTURE3D = 4,
};

enum CreateDeviceFlag : uint32_t {
    CREATE_DEVICE_DEBUG = 0x2, // GL debug context; GL errors are logged and counted
};

// Standard sample patterns accepted as the sample quality of multisampled resources.
constexpr uint32_t STANDARD_MULTISAMPLE_PATTERN = 0xFFFFFFFFu;
constexpr uint32_t CENTER_MULTISAMPLE_PATTERN = 0xFFFFFFFEu;

constexpr uint32_t FEATURE_LEVEL_11_0 = 0xB000;

// ---- description records -----------------------------------------------------------

struct SampleDesc {
    uint32_t Count = 1;
    uint32_t Quality = 0;
};

struct Texture2DDesc {
    uint32_t Width = 0;
    uint32_t Height = 0;
    uint32_t MipLevels = 1; // 0: the full chain down to 1x1
    uint32_t ArraySize = 1;
    uint32_t Format = 0;    // DXGI format code
    Gpu::SampleDesc SampleDesc;
    uint32_t Usage = USAGE_DEFAULT;
    uint32_t BindFlags = 0;
    uint32_t CPUAccessFlags = 0;
    uint32_t MiscFlags = 0;
};

struct Texture3DDesc {
    uint32_t Width = 0;
    uint32_t Height = 0;
    uint32_t Depth = 0;
    uint32_t MipLevels = 1; // 0: the full chain
    uint32_t Format = 0;
    uint32_t Usage = USAGE_DEFAULT;
    uint32_t BindFlags = 0;
    uint32_t CPUAccessFlags = 0;
    uint32_t MiscFlags = 0;
};

struct BufferDesc {
    uint32_t ByteWidth = 0;
    uint32_t Usage = USAGE_DEFAULT;
    uint32_t BindFlags = 0;
    uint32_t CPUAccessFlags = 0;
    uint32_t MiscFlags = 0;
    uint32_t StructureByteStride = 0;
};

// Initial contents of one subresource. Pitches are in bytes; rows of block-compressed
// formats are rows of 4x4 blocks.
struct SubresourceData {
    const void* pSysMem = nullptr;
    uint32_t SysMemPitch = 0;
    uint32_t SysMemSlicePitch = 0;
};

// CPU view of a mapped subresource. RowPitch is rounded up to 256 bytes for textures;
// DepthPitch is the distance between depth slices (and the size of one 2D subresource).
struct MappedSubresource {
    void* pData = nullptr;
    uint32_t RowPitch = 0;
    uint32_t DepthPitch = 0;
};

// Region of a subresource, right/bottom/back exclusive. Buffers use left/right in bytes.
struct Box {
    uint32_t left = 0;
    uint32_t top = 0;
    uint32_t front = 0;
    uint32_t right = 0;
    uint32_t bottom = 0;
    uint32_t back = 0;
};

// Subresource index of a mip level in an array slice.
constexpr uint32_t CalcSubresource(uint32_t mipSlice, uint32_t arraySlice, uint32_t mipLevels)
{
    return mipSlice + arraySlice * mipLevels;
}

} // namespace Orvane::Gpu
