#include "platform/gpu/Format.h"

#include <epoxy/gl.h>

#include <array>

namespace Orvane::Gpu {

namespace {

constexpr uint32_t kMaxCode = 116;

// ---- row builders --------------------------------------------------------------------

constexpr GLStorage Store(uint32_t internalFormat, uint32_t format, uint32_t type,
                          TransferConversion conversion = TransferConversion::None)
{
    return GLStorage{internalFormat, format, type, conversion};
}

constexpr GLStorage Compressed(uint32_t internalFormat)
{
    return GLStorage{internalFormat, 0, 0, TransferConversion::None};
}

constexpr uint32_t F_TL = FORMAT_FLAG_TYPELESS;
constexpr uint32_t F_UI = FORMAT_FLAG_UINT;
constexpr uint32_t F_SI = FORMAT_FLAG_SINT;
constexpr uint32_t F_DEPTH = FORMAT_FLAG_DEPTH;
constexpr uint32_t F_STENCIL = FORMAT_FLAG_STENCIL;
constexpr uint32_t F_SRGB = FORMAT_FLAG_SRGB;
constexpr uint32_t F_BC = FORMAT_FLAG_COMPRESSED;
constexpr uint32_t F_RT = FORMAT_FLAG_RENDER_TARGET;
constexpr uint32_t F_UAV = FORMAT_FLAG_UAV;
constexpr uint32_t F_DT = FORMAT_FLAG_DEPTH_TARGET;
constexpr uint32_t F_BGRA = FORMAT_FLAG_BGRA;
constexpr uint32_t F_FLOAT = FORMAT_FLAG_FLOAT;
constexpr uint32_t F_SNORM = FORMAT_FLAG_SNORM;
constexpr uint32_t F_S3TC = FORMAT_FLAG_NEEDS_S3TC;
constexpr uint32_t F_S3TC_SRGB = FORMAT_FLAG_NEEDS_S3TC_SRGB;

enum class Swizzle { Identity, AlphaFromRed, AlphaOne };

struct Row {
    uint32_t code;
    const char* name;
    GLStorage color;
    GLStorage depth;
    uint8_t bytes;
    ViewClass viewClass;
    uint32_t family;
    uint32_t flags;
    uint32_t decoded = 0; // 0: the format itself
    Swizzle swizzle = Swizzle::Identity;
};

constexpr GLStorage kNone{};

// Uncompressed colour format.
constexpr Row C(uint32_t code, const char* name, GLStorage storage, uint8_t bytes, ViewClass vc, uint32_t family,
                uint32_t flags, Swizzle swizzle = Swizzle::Identity)
{
    return Row{code, name, storage, kNone, bytes, vc, family, flags, 0, swizzle};
}

// Block-compressed format.
constexpr Row B(uint32_t code, const char* name, uint32_t internalFormat, uint8_t bytes, ViewClass vc,
                uint32_t family, uint32_t flags, uint32_t decoded)
{
    return Row{code, name, Compressed(internalFormat), kNone, bytes, vc, family, flags | F_BC, decoded};
}

// Depth (or depth-stencil) format: the same storage with and without depth binding.
constexpr Row D(uint32_t code, const char* name, GLStorage storage, uint8_t bytes, uint32_t family, uint32_t flags)
{
    return Row{code, name, storage, storage, bytes, ViewClass::Depth, family, flags | F_DEPTH};
}

// Typeless family that is colour unless bound as depth.
constexpr Row T(uint32_t code, const char* name, GLStorage color, GLStorage depth, uint8_t bytes, ViewClass vc,
                uint32_t flags)
{
    return Row{code, name, color, depth, bytes, vc, code, flags | F_TL};
}

using VC = ViewClass;
constexpr TransferConversion kRotate = TransferConversion::RotateD24S8;

// Typeless colour families are stored as their unsigned-integer member: transfers and
// copies then move the bits unchanged, and typed views reinterpret them.
const Row kRows[] = {
    C(1, "R32G32B32A32_TYPELESS", Store(GL_RGBA32UI, GL_RGBA_INTEGER, GL_UNSIGNED_INT), 16, VC::Bits128, 1, F_TL | F_RT | F_UAV),
    C(2, "R32G32B32A32_FLOAT", Store(GL_RGBA32F, GL_RGBA, GL_FLOAT), 16, VC::Bits128, 1, F_FLOAT | F_RT | F_UAV),
    C(3, "R32G32B32A32_UINT", Store(GL_RGBA32UI, GL_RGBA_INTEGER, GL_UNSIGNED_INT), 16, VC::Bits128, 1, F_UI | F_RT | F_UAV),
    C(4, "R32G32B32A32_SINT", Store(GL_RGBA32I, GL_RGBA_INTEGER, GL_INT), 16, VC::Bits128, 1, F_SI | F_RT | F_UAV),
    C(5, "R32G32B32_TYPELESS", Store(GL_RGB32UI, GL_RGB_INTEGER, GL_UNSIGNED_INT), 12, VC::Bits96, 5, F_TL),
    C(6, "R32G32B32_FLOAT", Store(GL_RGB32F, GL_RGB, GL_FLOAT), 12, VC::Bits96, 5, F_FLOAT),
    C(7, "R32G32B32_UINT", Store(GL_RGB32UI, GL_RGB_INTEGER, GL_UNSIGNED_INT), 12, VC::Bits96, 5, F_UI),
    C(8, "R32G32B32_SINT", Store(GL_RGB32I, GL_RGB_INTEGER, GL_INT), 12, VC::Bits96, 5, F_SI),
    C(9, "R16G16B16A16_TYPELESS", Store(GL_RGBA16UI, GL_RGBA_INTEGER, GL_UNSIGNED_SHORT), 8, VC::Bits64, 9, F_TL | F_RT | F_UAV),
    C(10, "R16G16B16A16_FLOAT", Store(GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT), 8, VC::Bits64, 9, F_FLOAT | F_RT | F_UAV),
    C(11, "R16G16B16A16_UNORM", Store(GL_RGBA16, GL_RGBA, GL_UNSIGNED_SHORT), 8, VC::Bits64, 9, F_RT | F_UAV),
    C(12, "R16G16B16A16_UINT", Store(GL_RGBA16UI, GL_RGBA_INTEGER, GL_UNSIGNED_SHORT), 8, VC::Bits64, 9, F_UI | F_RT | F_UAV),
    C(13, "R16G16B16A16_SNORM", Store(GL_RGBA16_SNORM, GL_RGBA, GL_SHORT), 8, VC::Bits64, 9, F_SNORM | F_RT | F_UAV),
    C(14, "R16G16B16A16_SINT", Store(GL_RGBA16I, GL_RGBA_INTEGER, GL_SHORT), 8, VC::Bits64, 9, F_SI | F_RT | F_UAV),
    C(15, "R32G32_TYPELESS", Store(GL_RG32UI, GL_RG_INTEGER, GL_UNSIGNED_INT), 8, VC::Bits64, 15, F_TL | F_RT | F_UAV),
    C(16, "R32G32_FLOAT", Store(GL_RG32F, GL_RG, GL_FLOAT), 8, VC::Bits64, 15, F_FLOAT | F_RT | F_UAV),
    C(17, "R32G32_UINT", Store(GL_RG32UI, GL_RG_INTEGER, GL_UNSIGNED_INT), 8, VC::Bits64, 15, F_UI | F_RT | F_UAV),
    C(18, "R32G32_SINT", Store(GL_RG32I, GL_RG_INTEGER, GL_INT), 8, VC::Bits64, 15, F_SI | F_RT | F_UAV),
    D(19, "R32G8X24_TYPELESS", Store(GL_DEPTH32F_STENCIL8, GL_DEPTH_STENCIL, GL_FLOAT_32_UNSIGNED_INT_24_8_REV), 8, 19, F_TL | F_STENCIL | F_DT),
    D(20, "D32_FLOAT_S8X24_UINT", Store(GL_DEPTH32F_STENCIL8, GL_DEPTH_STENCIL, GL_FLOAT_32_UNSIGNED_INT_24_8_REV), 8, 19, F_STENCIL | F_DT),
    D(21, "R32_FLOAT_X8X24_TYPELESS", Store(GL_DEPTH32F_STENCIL8, GL_DEPTH_STENCIL, GL_FLOAT_32_UNSIGNED_INT_24_8_REV), 8, 19, F_TL),
    D(22, "X32_TYPELESS_G8X24_UINT", Store(GL_DEPTH32F_STENCIL8, GL_DEPTH_STENCIL, GL_FLOAT_32_UNSIGNED_INT_24_8_REV), 8, 19, F_TL | F_STENCIL | F_UI),
    C(23, "R10G10B10A2_TYPELESS", Store(GL_RGB10_A2UI, GL_RGBA_INTEGER, GL_UNSIGNED_INT_2_10_10_10_REV), 4, VC::Bits32, 23, F_TL | F_RT | F_UAV),
    C(24, "R10G10B10A2_UNORM", Store(GL_RGB10_A2, GL_RGBA, GL_UNSIGNED_INT_2_10_10_10_REV), 4, VC::Bits32, 23, F_RT | F_UAV),
    C(25, "R10G10B10A2_UINT", Store(GL_RGB10_A2UI, GL_RGBA_INTEGER, GL_UNSIGNED_INT_2_10_10_10_REV), 4, VC::Bits32, 23, F_UI | F_RT | F_UAV),
    C(26, "R11G11B10_FLOAT", Store(GL_R11F_G11F_B10F, GL_RGB, GL_UNSIGNED_INT_10F_11F_11F_REV), 4, VC::Bits32, 0, F_FLOAT | F_RT | F_UAV),
    C(27, "R8G8B8A8_TYPELESS", Store(GL_RGBA8UI, GL_RGBA_INTEGER, GL_UNSIGNED_BYTE), 4, VC::Bits32, 27, F_TL | F_RT | F_UAV),
    C(28, "R8G8B8A8_UNORM", Store(GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE), 4, VC::Bits32, 27, F_RT | F_UAV),
    C(29, "R8G8B8A8_UNORM_SRGB", Store(GL_SRGB8_ALPHA8, GL_RGBA, GL_UNSIGNED_BYTE), 4, VC::Bits32, 27, F_SRGB | F_RT),
    C(30, "R8G8B8A8_UINT", Store(GL_RGBA8UI, GL_RGBA_INTEGER, GL_UNSIGNED_BYTE), 4, VC::Bits32, 27, F_UI | F_RT | F_UAV),
    C(31, "R8G8B8A8_SNORM", Store(GL_RGBA8_SNORM, GL_RGBA, GL_BYTE), 4, VC::Bits32, 27, F_SNORM | F_RT | F_UAV),
    C(32, "R8G8B8A8_SINT", Store(GL_RGBA8I, GL_RGBA_INTEGER, GL_BYTE), 4, VC::Bits32, 27, F_SI | F_RT | F_UAV),
    C(33, "R16G16_TYPELESS", Store(GL_RG16UI, GL_RG_INTEGER, GL_UNSIGNED_SHORT), 4, VC::Bits32, 33, F_TL | F_RT | F_UAV),
    C(34, "R16G16_FLOAT", Store(GL_RG16F, GL_RG, GL_HALF_FLOAT), 4, VC::Bits32, 33, F_FLOAT | F_RT | F_UAV),
    C(35, "R16G16_UNORM", Store(GL_RG16, GL_RG, GL_UNSIGNED_SHORT), 4, VC::Bits32, 33, F_RT | F_UAV),
    C(36, "R16G16_UINT", Store(GL_RG16UI, GL_RG_INTEGER, GL_UNSIGNED_SHORT), 4, VC::Bits32, 33, F_UI | F_RT | F_UAV),
    C(37, "R16G16_SNORM", Store(GL_RG16_SNORM, GL_RG, GL_SHORT), 4, VC::Bits32, 33, F_SNORM | F_RT | F_UAV),
    C(38, "R16G16_SINT", Store(GL_RG16I, GL_RG_INTEGER, GL_SHORT), 4, VC::Bits32, 33, F_SI | F_RT | F_UAV),
    T(39, "R32_TYPELESS", Store(GL_R32UI, GL_RED_INTEGER, GL_UNSIGNED_INT), Store(GL_DEPTH_COMPONENT32F, GL_DEPTH_COMPONENT, GL_FLOAT), 4, VC::Bits32, F_RT | F_UAV | F_DT),
    D(40, "D32_FLOAT", Store(GL_DEPTH_COMPONENT32F, GL_DEPTH_COMPONENT, GL_FLOAT), 4, 39, F_DT | F_FLOAT),
    C(41, "R32_FLOAT", Store(GL_R32F, GL_RED, GL_FLOAT), 4, VC::Bits32, 39, F_FLOAT | F_RT | F_UAV),
    C(42, "R32_UINT", Store(GL_R32UI, GL_RED_INTEGER, GL_UNSIGNED_INT), 4, VC::Bits32, 39, F_UI | F_RT | F_UAV),
    C(43, "R32_SINT", Store(GL_R32I, GL_RED_INTEGER, GL_INT), 4, VC::Bits32, 39, F_SI | F_RT | F_UAV),
    D(44, "R24G8_TYPELESS", Store(GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, kRotate), 4, 44, F_TL | F_STENCIL | F_DT),
    D(45, "D24_UNORM_S8_UINT", Store(GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, kRotate), 4, 44, F_STENCIL | F_DT),
    D(46, "R24_UNORM_X8_TYPELESS", Store(GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, kRotate), 4, 44, F_TL),
    D(47, "X24_TYPELESS_G8_UINT", Store(GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, kRotate), 4, 44, F_TL | F_STENCIL | F_UI),
    C(48, "R8G8_TYPELESS", Store(GL_RG8UI, GL_RG_INTEGER, GL_UNSIGNED_BYTE), 2, VC::Bits16, 48, F_TL | F_RT | F_UAV),
    C(49, "R8G8_UNORM", Store(GL_RG8, GL_RG, GL_UNSIGNED_BYTE), 2, VC::Bits16, 48, F_RT | F_UAV),
    C(50, "R8G8_UINT", Store(GL_RG8UI, GL_RG_INTEGER, GL_UNSIGNED_BYTE), 2, VC::Bits16, 48, F_UI | F_RT | F_UAV),
    C(51, "R8G8_SNORM", Store(GL_RG8_SNORM, GL_RG, GL_BYTE), 2, VC::Bits16, 48, F_SNORM | F_RT | F_UAV),
    C(52, "R8G8_SINT", Store(GL_RG8I, GL_RG_INTEGER, GL_BYTE), 2, VC::Bits16, 48, F_SI | F_RT | F_UAV),
    T(53, "R16_TYPELESS", Store(GL_R16UI, GL_RED_INTEGER, GL_UNSIGNED_SHORT), Store(GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT), 2, VC::Bits16, F_RT | F_UAV | F_DT),
    C(54, "R16_FLOAT", Store(GL_R16F, GL_RED, GL_HALF_FLOAT), 2, VC::Bits16, 53, F_FLOAT | F_RT | F_UAV),
    D(55, "D16_UNORM", Store(GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT), 2, 53, F_DT),
    C(56, "R16_UNORM", Store(GL_R16, GL_RED, GL_UNSIGNED_SHORT), 2, VC::Bits16, 53, F_RT | F_UAV),
    C(57, "R16_UINT", Store(GL_R16UI, GL_RED_INTEGER, GL_UNSIGNED_SHORT), 2, VC::Bits16, 53, F_UI | F_RT | F_UAV),
    C(58, "R16_SNORM", Store(GL_R16_SNORM, GL_RED, GL_SHORT), 2, VC::Bits16, 53, F_SNORM | F_RT | F_UAV),
    C(59, "R16_SINT", Store(GL_R16I, GL_RED_INTEGER, GL_SHORT), 2, VC::Bits16, 53, F_SI | F_RT | F_UAV),
    C(60, "R8_TYPELESS", Store(GL_R8UI, GL_RED_INTEGER, GL_UNSIGNED_BYTE), 1, VC::Bits8, 60, F_TL | F_RT | F_UAV),
    C(61, "R8_UNORM", Store(GL_R8, GL_RED, GL_UNSIGNED_BYTE), 1, VC::Bits8, 60, F_RT | F_UAV),
    C(62, "R8_UINT", Store(GL_R8UI, GL_RED_INTEGER, GL_UNSIGNED_BYTE), 1, VC::Bits8, 60, F_UI | F_RT | F_UAV),
    C(63, "R8_SNORM", Store(GL_R8_SNORM, GL_RED, GL_BYTE), 1, VC::Bits8, 60, F_SNORM | F_RT | F_UAV),
    C(64, "R8_SINT", Store(GL_R8I, GL_RED_INTEGER, GL_BYTE), 1, VC::Bits8, 60, F_SI | F_RT | F_UAV),
    C(65, "A8_UNORM", Store(GL_R8, GL_RED, GL_UNSIGNED_BYTE), 1, VC::Bits8, 0, F_RT, Swizzle::AlphaFromRed),
    C(67, "R9G9B9E5_SHAREDEXP", Store(GL_RGB9_E5, GL_RGB, GL_UNSIGNED_INT_5_9_9_9_REV), 4, VC::Bits32, 0, F_FLOAT),
    B(70, "BC1_TYPELESS", GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, 8, VC::S3tcDxt1, 70, F_TL | F_S3TC, 28),
    B(71, "BC1_UNORM", GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, 8, VC::S3tcDxt1, 70, F_S3TC, 28),
    B(72, "BC1_UNORM_SRGB", GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT1_EXT, 8, VC::S3tcDxt1, 70, F_SRGB | F_S3TC | F_S3TC_SRGB, 29),
    B(73, "BC2_TYPELESS", GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 16, VC::S3tcDxt3, 73, F_TL | F_S3TC, 28),
    B(74, "BC2_UNORM", GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 16, VC::S3tcDxt3, 73, F_S3TC, 28),
    B(75, "BC2_UNORM_SRGB", GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT3_EXT, 16, VC::S3tcDxt3, 73, F_SRGB | F_S3TC | F_S3TC_SRGB, 29),
    B(76, "BC3_TYPELESS", GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 16, VC::S3tcDxt5, 76, F_TL | F_S3TC, 28),
    B(77, "BC3_UNORM", GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 16, VC::S3tcDxt5, 76, F_S3TC, 28),
    B(78, "BC3_UNORM_SRGB", GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT5_EXT, 16, VC::S3tcDxt5, 76, F_SRGB | F_S3TC | F_S3TC_SRGB, 29),
    B(79, "BC4_TYPELESS", GL_COMPRESSED_RED_RGTC1, 8, VC::Rgtc1, 79, F_TL, 61),
    B(80, "BC4_UNORM", GL_COMPRESSED_RED_RGTC1, 8, VC::Rgtc1, 79, 0, 61),
    B(81, "BC4_SNORM", GL_COMPRESSED_SIGNED_RED_RGTC1, 8, VC::Rgtc1, 79, F_SNORM, 63),
    B(82, "BC5_TYPELESS", GL_COMPRESSED_RG_RGTC2, 16, VC::Rgtc2, 82, F_TL, 49),
    B(83, "BC5_UNORM", GL_COMPRESSED_RG_RGTC2, 16, VC::Rgtc2, 82, 0, 49),
    B(84, "BC5_SNORM", GL_COMPRESSED_SIGNED_RG_RGTC2, 16, VC::Rgtc2, 82, F_SNORM, 51),
    C(85, "B5G6R5_UNORM", Store(GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5), 2, VC::None, 0, F_RT),
    C(86, "B5G5R5A1_UNORM", Store(GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV), 2, VC::None, 0, F_RT),
    C(87, "B8G8R8A8_UNORM", Store(GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE), 4, VC::Bits32, 90, F_BGRA | F_RT),
    C(88, "B8G8R8X8_UNORM", Store(GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE), 4, VC::Bits32, 92, F_BGRA | F_RT, Swizzle::AlphaOne),
    C(90, "B8G8R8A8_TYPELESS", Store(GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE), 4, VC::Bits32, 90, F_TL | F_BGRA | F_RT),
    C(91, "B8G8R8A8_UNORM_SRGB", Store(GL_SRGB8_ALPHA8, GL_BGRA, GL_UNSIGNED_BYTE), 4, VC::Bits32, 90, F_SRGB | F_BGRA | F_RT),
    C(92, "B8G8R8X8_TYPELESS", Store(GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE), 4, VC::Bits32, 92, F_TL | F_BGRA | F_RT),
    C(93, "B8G8R8X8_UNORM_SRGB", Store(GL_SRGB8_ALPHA8, GL_BGRA, GL_UNSIGNED_BYTE), 4, VC::Bits32, 92, F_SRGB | F_BGRA | F_RT, Swizzle::AlphaOne),
    B(94, "BC6H_TYPELESS", GL_COMPRESSED_RGB_BPTC_UNSIGNED_FLOAT, 16, VC::BptcFloat, 94, F_TL | F_FLOAT, 10),
    B(95, "BC6H_UF16", GL_COMPRESSED_RGB_BPTC_UNSIGNED_FLOAT, 16, VC::BptcFloat, 94, F_FLOAT, 10),
    B(96, "BC6H_SF16", GL_COMPRESSED_RGB_BPTC_SIGNED_FLOAT, 16, VC::BptcFloat, 94, F_FLOAT, 10),
    B(97, "BC7_TYPELESS", GL_COMPRESSED_RGBA_BPTC_UNORM, 16, VC::BptcUnorm, 97, F_TL, 28),
    B(98, "BC7_UNORM", GL_COMPRESSED_RGBA_BPTC_UNORM, 16, VC::BptcUnorm, 97, 0, 28),
    B(99, "BC7_UNORM_SRGB", GL_COMPRESSED_SRGB_ALPHA_BPTC_UNORM, 16, VC::BptcUnorm, 97, F_SRGB, 29),
    C(115, "B4G4R4A4_UNORM", Store(GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV), 2, VC::None, 0, F_RT),
};

// Names of the codes GL cannot hold, for log texts.
const char* UnheldName(uint32_t code)
{
    switch (code) {
    case 0: return "UNKNOWN";
    case 66: return "R1_UNORM";
    case 68: return "R8G8_B8G8_UNORM";
    case 69: return "G8R8_G8B8_UNORM";
    case 89: return "R10G10B10_XR_BIAS_A2_UNORM";
    // Video and palette formats.
    case 100: return "AYUV";
    case 101: return "Y410";
    case 102: return "Y416";
    case 103: return "NV12";
    case 104: return "P010";
    case 105: return "P016";
    case 106: return "420_OPAQUE";
    case 107: return "YUY2";
    case 108: return "Y210";
    case 109: return "Y216";
    case 110: return "NV11";
    case 111: return "AI44";
    case 112: return "IA44";
    case 113: return "P8";
    case 114: return "A8P8";
    default: return "unknown format";
    }
}

struct Table {
    std::array<FormatInfo, kMaxCode> entries{};
    std::array<bool, kMaxCode> present{};

    Table()
    {
        for (const Row& row : kRows) {
            FormatInfo& info = entries[row.code];
            info.code = row.code;
            info.name = row.name;
            info.color = row.color;
            info.depth = row.depth;
            info.blockBytes = row.bytes;
            const bool compressed = (row.flags & F_BC) != 0;
            info.blockWidth = compressed ? 4 : 1;
            info.blockHeight = compressed ? 4 : 1;
            info.viewClass = row.viewClass;
            info.family = row.family;
            info.flags = row.flags;
            info.decodedFormat = row.decoded ? row.decoded : row.code;
            info.swizzle[0] = GL_RED;
            info.swizzle[1] = GL_GREEN;
            info.swizzle[2] = GL_BLUE;
            info.swizzle[3] = GL_ALPHA;
            if (row.swizzle == Swizzle::AlphaFromRed) {
                info.swizzle[0] = GL_ZERO;
                info.swizzle[1] = GL_ZERO;
                info.swizzle[2] = GL_ZERO;
                info.swizzle[3] = GL_RED;
            } else if (row.swizzle == Swizzle::AlphaOne) {
                info.swizzle[3] = GL_ONE;
            }
            present[row.code] = true;
        }
    }
};

const Table& GetTable()
{
    static const Table table;
    return table;
}

} // namespace

const GLStorage& FormatInfo::StorageFor(uint32_t bindFlags) const
{
    constexpr uint32_t kBindDepthStencil = 0x40;
    if ((bindFlags & kBindDepthStencil) && depth.internalFormat != 0)
        return depth;
    return color;
}

const FormatInfo* GetFormatInfo(uint32_t code)
{
    const Table& table = GetTable();
    if (code >= kMaxCode || !table.present[code])
        return nullptr;
    return &table.entries[code];
}

const char* GetFormatName(uint32_t code)
{
    const FormatInfo* info = GetFormatInfo(code);
    return info ? info->name : UnheldName(code);
}

uint32_t GetBlocksWide(const FormatInfo& info, uint32_t width)
{
    return (width + info.blockWidth - 1) / info.blockWidth;
}

uint32_t GetBlocksHigh(const FormatInfo& info, uint32_t height)
{
    return (height + info.blockHeight - 1) / info.blockHeight;
}

uint32_t GetRowBytes(const FormatInfo& info, uint32_t width)
{
    return GetBlocksWide(info, width) * info.blockBytes;
}

uint32_t GetMappedRowPitch(const FormatInfo& info, uint32_t width)
{
    uint32_t pitch = (GetRowBytes(info, width) + 255u) & ~255u;
    // 12-byte texels: keep whole texels per row (a multiple of 768).
    while (info.blockBytes != 0 && pitch % info.blockBytes != 0)
        pitch += 256;
    return pitch;
}

uint32_t GetDecodedFormat(uint32_t code)
{
    const FormatInfo* info = GetFormatInfo(code);
    return info ? info->decodedFormat : 0;
}

} // namespace Orvane::Gpu
