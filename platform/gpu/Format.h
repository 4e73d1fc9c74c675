#pragma once
// The one table of pixel formats, keyed by the numeric DXGI format code. Texture creation,
// transfers, copies, views and the image toolkit all read it. GL values are kept as plain
// numbers so that this header needs no GL header.
#include <cstdint>

namespace Orvane::Gpu {

enum Format : uint32_t {
    FORMAT_UNKNOWN = 0,
    FORMAT_R32G32B32A32_TYPELESS = 1,
    FORMAT_R32G32B32A32_FLOAT = 2,
    FORMAT_R32G32B32A32_UINT = 3,
    FORMAT_R32G32B32A32_SINT = 4,
    FORMAT_R32G32B32_TYPELESS = 5,
    FORMAT_R32G32B32_FLOAT = 6,
    FORMAT_R32G32B32_UINT = 7,
    FORMAT_R32G32B32_SINT = 8,
    FORMAT_R16G16B16A16_TYPELESS = 9,
    FORMAT_R16G16B16A16_FLOAT = 10,
    FORMAT_R16G16B16A16_UNORM = 11,
    FORMAT_R16G16B16A16_UINT = 12,
    FORMAT_R16G16B16A16_SNORM = 13,
    FORMAT_R16G16B16A16_SINT = 14,
    FORMAT_R32G32_TYPELESS = 15,
    FORMAT_R32G32_FLOAT = 16,
    FORMAT_R32G32_UINT = 17,
    FORMAT_R32G32_SINT = 18,
    FORMAT_R32G8X24_TYPELESS = 19,
    FORMAT_D32_FLOAT_S8X24_UINT = 20,
    FORMAT_R32_FLOAT_X8X24_TYPELESS = 21,
    FORMAT_X32_TYPELESS_G8X24_UINT = 22,
    FORMAT_R10G10B10A2_TYPELESS = 23,
    FORMAT_R10G10B10A2_UNORM = 24,
    FORMAT_R10G10B10A2_UINT = 25,
    FORMAT_R11G11B10_FLOAT = 26,
    FORMAT_R8G8B8A8_TYPELESS = 27,
    FORMAT_R8G8B8A8_UNORM = 28,
    FORMAT_R8G8B8A8_UNORM_SRGB = 29,
    FORMAT_R8G8B8A8_UINT = 30,
    FORMAT_R8G8B8A8_SNORM = 31,
    FORMAT_R8G8B8A8_SINT = 32,
    FORMAT_R16G16_TYPELESS = 33,
    FORMAT_R16G16_FLOAT = 34,
    FORMAT_R16G16_UNORM = 35,
    FORMAT_R16G16_UINT = 36,
    FORMAT_R16G16_SNORM = 37,
    FORMAT_R16G16_SINT = 38,
    FORMAT_R32_TYPELESS = 39,
    FORMAT_D32_FLOAT = 40,
    FORMAT_R32_FLOAT = 41,
    FORMAT_R32_UINT = 42,
    FORMAT_R32_SINT = 43,
    FORMAT_R24G8_TYPELESS = 44,
    FORMAT_D24_UNORM_S8_UINT = 45,
    FORMAT_R24_UNORM_X8_TYPELESS = 46,
    FORMAT_X24_TYPELESS_G8_UINT = 47,
    FORMAT_R8G8_TYPELESS = 48,
    FORMAT_R8G8_UNORM = 49,
    FORMAT_R8G8_UINT = 50,
    FORMAT_R8G8_SNORM = 51,
    FORMAT_R8G8_SINT = 52,
    FORMAT_R16_TYPELESS = 53,
    FORMAT_R16_FLOAT = 54,
    FORMAT_D16_UNORM = 55,
    FORMAT_R16_UNORM = 56,
    FORMAT_R16_UINT = 57,
    FORMAT_R16_SNORM = 58,
    FORMAT_R16_SINT = 59,
    FORMAT_R8_TYPELESS = 60,
    FORMAT_R8_UNORM = 61,
    FORMAT_R8_UINT = 62,
    FORMAT_R8_SNORM = 63,
    FORMAT_R8_SINT = 64,
    FORMAT_A8_UNORM = 65,
    FORMAT_R1_UNORM = 66,
    FORMAT_R9G9B9E5_SHAREDEXP = 67,
    FORMAT_R8G8_B8G8_UNORM = 68,
    FORMAT_G8R8_G8B8_UNORM = 69,
    FORMAT_BC1_TYPELESS = 70,
    FORMAT_BC1_UNORM = 71,
    FORMAT_BC1_UNORM_SRGB = 72,
    FORMAT_BC2_TYPELESS = 73,
    FORMAT_BC2_UNORM = 74,
    FORMAT_BC2_UNORM_SRGB = 75,
    FORMAT_BC3_TYPELESS = 76,
    FORMAT_BC3_UNORM = 77,
    FORMAT_BC3_UNORM_SRGB = 78,
    FORMAT_BC4_TYPELESS = 79,
    FORMAT_BC4_UNORM = 80,
    FORMAT_BC4_SNORM = 81,
    FORMAT_BC5_TYPELESS = 82,
    FORMAT_BC5_UNORM = 83,
    FORMAT_BC5_SNORM = 84,
    FORMAT_B5G6R5_UNORM = 85,
    FORMAT_B5G5R5A1_UNORM = 86,
    FORMAT_B8G8R8A8_UNORM = 87,
    FORMAT_B8G8R8X8_UNORM = 88,
    FORMAT_R10G10B10_XR_BIAS_A2_UNORM = 89,
    FORMAT_B8G8R8A8_TYPELESS = 90,
    FORMAT_B8G8R8A8_UNORM_SRGB = 91,
    FORMAT_B8G8R8X8_TYPELESS = 92,
    FORMAT_B8G8R8X8_UNORM_SRGB = 93,
    FORMAT_BC6H_TYPELESS = 94,
    FORMAT_BC6H_UF16 = 95,
    FORMAT_BC6H_SF16 = 96,
    FORMAT_BC7_TYPELESS = 97,
    FORMAT_BC7_UNORM = 98,
    FORMAT_BC7_UNORM_SRGB = 99,
    FORMAT_B4G4R4A4_UNORM = 115,
};

// Formats whose bits may be reinterpreted by views and copies share a class (GL's view
// classes; depth formats are only compatible with their own family).
enum class ViewClass : uint8_t {
    None,
    Bits128,
    Bits96,
    Bits64,
    Bits48,
    Bits32,
    Bits24,
    Bits16,
    Bits8,
    Rgtc1,
    Rgtc2,
    BptcUnorm,
    BptcFloat,
    S3tcDxt1,
    S3tcDxt3,
    S3tcDxt5,
    Depth,
};

enum FormatFlag : uint32_t {
    FORMAT_FLAG_TYPELESS = 0x1,
    FORMAT_FLAG_UINT = 0x2,          // integer, unsigned
    FORMAT_FLAG_SINT = 0x4,          // integer, signed
    FORMAT_FLAG_DEPTH = 0x8,         // storage is a GL depth (or depth-stencil) format
    FORMAT_FLAG_STENCIL = 0x10,      // has a stencil part (or is a stencil view format)
    FORMAT_FLAG_SRGB = 0x20,
    FORMAT_FLAG_COMPRESSED = 0x40,   // 4x4 blocks (BC1-BC7)
    FORMAT_FLAG_RENDER_TARGET = 0x80,// may be bound as render target
    FORMAT_FLAG_UAV = 0x100,         // typed unordered-access stores (GL image formats)
    FORMAT_FLAG_DEPTH_TARGET = 0x200,// may be bound as depth-stencil (typeless: with depth bind)
    FORMAT_FLAG_BGRA = 0x400,        // CPU bytes are B, G, R, A; GL stores RGBA
    FORMAT_FLAG_FLOAT = 0x800,       // float or shared-exponent channels
    FORMAT_FLAG_SNORM = 0x1000,
    FORMAT_FLAG_NEEDS_S3TC = 0x2000, // needs GL_EXT_texture_compression_s3tc
    FORMAT_FLAG_NEEDS_S3TC_SRGB = 0x4000, // needs sRGB S3TC (GL_EXT_texture_sRGB)
};

// CPU-side rework of the bytes around a GL transfer.
enum class TransferConversion : uint8_t {
    None,
    // The platform keeps depth in the low 24 bits and stencil in the top byte; GL's
    // 24_8 transfer type has them the other way round: rotate each 32-bit word by 8.
    RotateD24S8,
};

// How the texture is stored in GL and how the platform's bytes travel to and from it.
struct GLStorage {
    uint32_t internalFormat = 0; // GL sized internal format; 0 = cannot be stored
    uint32_t format = 0;         // transfer format (GL_RGBA, GL_BGRA, GL_RED_INTEGER, ...)
    uint32_t type = 0;           // transfer type (0 for compressed formats)
    TransferConversion conversion = TransferConversion::None;
};

struct FormatInfo {
    uint32_t code = 0;
    const char* name = "";
    GLStorage color;             // storage without depth binding
    GLStorage depth;             // storage with depth binding (internalFormat 0: none)
    uint32_t swizzle[4] = {};    // GL swizzle for R, G, B, A sampling
    uint8_t blockBytes = 0;      // bytes of one texel, or of one 4x4 block
    uint8_t blockWidth = 1;      // 4 for block-compressed formats
    uint8_t blockHeight = 1;
    ViewClass viewClass = ViewClass::None;
    uint32_t family = 0;         // code of the typeless format of the family (0: none)
    uint32_t flags = 0;          // FormatFlag bits
    uint32_t decodedFormat = 0;  // uncompressed format read-back-decoded delivers

    bool Has(uint32_t flag) const { return (flags & flag) != 0; }
    bool IsCompressed() const { return Has(FORMAT_FLAG_COMPRESSED); }
    // The storage used for the given bind flags (depth binding picks the depth storage).
    const GLStorage& StorageFor(uint32_t bindFlags) const;
};

// The table entry of a format, or null for codes GL cannot hold (and unknown codes).
const FormatInfo* GetFormatInfo(uint32_t code);

// Name of a format code ("R8G8B8A8_UNORM"), "UNKNOWN" for 0, "unknown format" otherwise.
const char* GetFormatName(uint32_t code);

// Byte layout of one subresource as blocks: blocks per row and block rows.
uint32_t GetBlocksWide(const FormatInfo& info, uint32_t width);
uint32_t GetBlocksHigh(const FormatInfo& info, uint32_t height);

// Tight bytes of one row of blocks (or texels) of the given width.
uint32_t GetRowBytes(const FormatInfo& info, uint32_t width);

// Row pitch handed out by Map: the row bytes rounded up to 256, kept a multiple of the
// texel size.
uint32_t GetMappedRowPitch(const FormatInfo& info, uint32_t width);

// Uncompressed format that read-back-decoded delivers for a format: BC1-3 and BC7 give
// R8G8B8A8 (sRGB kept), BC4 R8, BC5 R8G8 (UNORM or SNORM), BC6H R16G16B16A16_FLOAT; an
// uncompressed format gives itself; 0 for codes GL cannot hold.
uint32_t GetDecodedFormat(uint32_t code);

} // namespace Orvane::Gpu
