#pragma once
// Description records and numeric codes of views, pipeline states, input layouts, viewports,
// queries and primitive topologies. Field names and values are the platform's own, so the
// device layer above fills them as it would on Windows.
#include "platform/gpu/GpuTypes.h"

#include <cfloat>

namespace Orvane::Gpu {

// ---- shader stages and slot counts -----------------------------------------------------

// Numbered as the effect compiler numbers them (Fx::ShaderStage).
enum class ShaderStage : uint8_t { Vertex = 0, Hull = 1, Domain = 2, Geometry = 3, Pixel = 4, Compute = 5 };
constexpr uint32_t SHADER_STAGE_COUNT = 6;

constexpr uint32_t SHADER_RESOURCE_SLOT_COUNT = 128;
constexpr uint32_t SAMPLER_SLOT_COUNT = 16;
constexpr uint32_t CONSTANT_BUFFER_SLOT_COUNT = 14;
constexpr uint32_t UNORDERED_ACCESS_SLOT_COUNT = 8;
constexpr uint32_t SIMULTANEOUS_RENDER_TARGET_COUNT = 8;
constexpr uint32_t VERTEX_INPUT_SLOT_COUNT = 32;
constexpr uint32_t VIEWPORT_COUNT = 16;

// Initial count of an append or counter view that keeps the hidden counter as it is.
constexpr uint32_t KEEP_UAV_COUNTER = 0xFFFFFFFFu;
// Counts of OMSetRenderTargetsAndUnorderedAccessViews that keep the bound targets or views.
constexpr uint32_t KEEP_RENDER_TARGETS_AND_DEPTH_STENCIL = 0xFFFFFFFFu;
constexpr uint32_t KEEP_UNORDERED_ACCESS_VIEWS = 0xFFFFFFFFu;

// ---- views -----------------------------------------------------------------------------

enum SrvDimension : uint32_t {
    SRV_DIMENSION_UNKNOWN = 0,
    SRV_DIMENSION_BUFFER = 1,
    SRV_DIMENSION_TEXTURE1D = 2,
    SRV_DIMENSION_TEXTURE1DARRAY = 3,
    SRV_DIMENSION_TEXTURE2D = 4,
    SRV_DIMENSION_TEXTURE2DARRAY = 5,
    SRV_DIMENSION_TEXTURE2DMS = 6,
    SRV_DIMENSION_TEXTURE2DMSARRAY = 7,
    SRV_DIMENSION_TEXTURE3D = 8,
    SRV_DIMENSION_TEXTURECUBE = 9,
    SRV_DIMENSION_TEXTURECUBEARRAY = 10,
    SRV_DIMENSION_BUFFEREX = 11,
};

enum RtvDimension : uint32_t {
    RTV_DIMENSION_UNKNOWN = 0,
    RTV_DIMENSION_BUFFER = 1,
    RTV_DIMENSION_TEXTURE1D = 2,
    RTV_DIMENSION_TEXTURE1DARRAY = 3,
    RTV_DIMENSION_TEXTURE2D = 4,
    RTV_DIMENSION_TEXTURE2DARRAY = 5,
    RTV_DIMENSION_TEXTURE2DMS = 6,
    RTV_DIMENSION_TEXTURE2DMSARRAY = 7,
    RTV_DIMENSION_TEXTURE3D = 8,
};

enum DsvDimension : uint32_t {
    DSV_DIMENSION_UNKNOWN = 0,
    DSV_DIMENSION_TEXTURE1D = 1,
    DSV_DIMENSION_TEXTURE1DARRAY = 2,
    DSV_DIMENSION_TEXTURE2D = 3,
    DSV_DIMENSION_TEXTURE2DARRAY = 4,
    DSV_DIMENSION_TEXTURE2DMS = 5,
    DSV_DIMENSION_TEXTURE2DMSARRAY = 6,
};

enum UavDimension : uint32_t {
    UAV_DIMENSION_UNKNOWN = 0,
    UAV_DIMENSION_BUFFER = 1,
    UAV_DIMENSION_TEXTURE1D = 2,
    UAV_DIMENSION_TEXTURE1DARRAY = 3,
    UAV_DIMENSION_TEXTURE2D = 4,
    UAV_DIMENSION_TEXTURE2DARRAY = 5,
    UAV_DIMENSION_TEXTURE3D = 8,
};

enum ViewFlag : uint32_t {
    BUFFEREX_SRV_FLAG_RAW = 0x1,
    BUFFER_UAV_FLAG_RAW = 0x1,
    BUFFER_UAV_FLAG_APPEND = 0x2,
    BUFFER_UAV_FLAG_COUNTER = 0x4,
    DSV_READ_ONLY_DEPTH = 0x1,
    DSV_READ_ONLY_STENCIL = 0x2,
};

enum ClearFlag : uint32_t {
    CLEAR_DEPTH = 0x1,
    CLEAR_STENCIL = 0x2,
};

// Counts of 0xFFFFFFFF (MipLevels, ArraySize, WSize, NumCubes) mean "all that remain".
constexpr uint32_t ALL_REMAINING = 0xFFFFFFFFu;

struct BufferSrv {
    uint32_t FirstElement;
    uint32_t NumElements;
};
struct BufferExSrv {
    uint32_t FirstElement;
    uint32_t NumElements;
    uint32_t Flags;
};
struct Tex2DSrv {
    uint32_t MostDetailedMip;
    uint32_t MipLevels;
};
struct Tex2DArraySrv {
    uint32_t MostDetailedMip;
    uint32_t MipLevels;
    uint32_t FirstArraySlice;
    uint32_t ArraySize;
};
struct Tex2DMSSrv {
    uint32_t UnusedField_NothingToDefine;
};
struct Tex2DMSArraySrv {
    uint32_t FirstArraySlice;
    uint32_t ArraySize;
};
struct Tex3DSrv {
    uint32_t MostDetailedMip;
    uint32_t MipLevels;
};
struct TexCubeSrv {
    uint32_t MostDetailedMip;
    uint32_t MipLevels;
};
struct TexCubeArraySrv {
    uint32_t MostDetailedMip;
    uint32_t MipLevels;
    uint32_t First2DArrayFace;
    uint32_t NumCubes;
};

// Format 0 means the resource's own format.
struct ShaderResourceViewDesc {
    uint32_t Format;
    uint32_t ViewDimension;
    union {
        BufferSrv Buffer;
        BufferExSrv BufferEx;
        Tex2DSrv Texture2D;
        Tex2DArraySrv Texture2DArray;
        Tex2DMSSrv Texture2DMS;
        Tex2DMSArraySrv Texture2DMSArray;
        Tex3DSrv Texture3D;
        TexCubeSrv TextureCube;
        TexCubeArraySrv TextureCubeArray;
    };
    ShaderResourceViewDesc() : Format(0), ViewDimension(0), Texture2DArray{} {}
};

struct BufferRtv {
    uint32_t FirstElement;
    uint32_t NumElements;
};
struct Tex2DRtv {
    uint32_t MipSlice;
};
struct Tex2DArrayRtv {
    uint32_t MipSlice;
    uint32_t FirstArraySlice;
    uint32_t ArraySize;
};
struct Tex2DMSRtv {
    uint32_t UnusedField_NothingToDefine;
};
struct Tex2DMSArrayRtv {
    uint32_t FirstArraySlice;
    uint32_t ArraySize;
};
struct Tex3DRtv {
    uint32_t MipSlice;
    uint32_t FirstWSlice;
    uint32_t WSize;
};

struct RenderTargetViewDesc {
    uint32_t Format;
    uint32_t ViewDimension;
    union {
        BufferRtv Buffer;
        Tex2DRtv Texture2D;
        Tex2DArrayRtv Texture2DArray;
        Tex2DMSRtv Texture2DMS;
        Tex2DMSArrayRtv Texture2DMSArray;
        Tex3DRtv Texture3D;
    };
    RenderTargetViewDesc() : Format(0), ViewDimension(0), Texture2DArray{} {}
};

struct Tex2DDsv {
    uint32_t MipSlice;
};
struct Tex2DArrayDsv {
    uint32_t MipSlice;
    uint32_t FirstArraySlice;
    uint32_t ArraySize;
};
struct Tex2DMSDsv {
    uint32_t UnusedField_NothingToDefine;
};
struct Tex2DMSArrayDsv {
    uint32_t FirstArraySlice;
    uint32_t ArraySize;
};

struct DepthStencilViewDesc {
    uint32_t Format;
    uint32_t ViewDimension;
    uint32_t Flags; // DSV_READ_ONLY_DEPTH, DSV_READ_ONLY_STENCIL
    union {
        Tex2DDsv Texture2D;
        Tex2DArrayDsv Texture2DArray;
        Tex2DMSDsv Texture2DMS;
        Tex2DMSArrayDsv Texture2DMSArray;
    };
    DepthStencilViewDesc() : Format(0), ViewDimension(0), Flags(0), Texture2DArray{} {}
};

struct BufferUav {
    uint32_t FirstElement;
    uint32_t NumElements;
    uint32_t Flags; // BUFFER_UAV_FLAG_RAW, _APPEND, _COUNTER
};
struct Tex2DUav {
    uint32_t MipSlice;
};
struct Tex2DArrayUav {
    uint32_t MipSlice;
    uint32_t FirstArraySlice;
    uint32_t ArraySize;
};
struct Tex3DUav {
    uint32_t MipSlice;
    uint32_t FirstWSlice;
    uint32_t WSize;
};

struct UnorderedAccessViewDesc {
    uint32_t Format;
    uint32_t ViewDimension;
    union {
        BufferUav Buffer;
        Tex2DUav Texture2D;
        Tex2DArrayUav Texture2DArray;
        Tex3DUav Texture3D;
    };
    UnorderedAccessViewDesc() : Format(0), ViewDimension(0), Buffer{} {}
};

// ---- pipeline states ---------------------------------------------------------------------

enum Blend : uint32_t {
    BLEND_ZERO = 1,
    BLEND_ONE = 2,
    BLEND_SRC_COLOR = 3,
    BLEND_INV_SRC_COLOR = 4,
    BLEND_SRC_ALPHA = 5,
    BLEND_INV_SRC_ALPHA = 6,
    BLEND_DEST_ALPHA = 7,
    BLEND_INV_DEST_ALPHA = 8,
    BLEND_DEST_COLOR = 9,
    BLEND_INV_DEST_COLOR = 10,
    BLEND_SRC_ALPHA_SAT = 11,
    BLEND_BLEND_FACTOR = 14,
    BLEND_INV_BLEND_FACTOR = 15,
    BLEND_SRC1_COLOR = 16,
    BLEND_INV_SRC1_COLOR = 17,
    BLEND_SRC1_ALPHA = 18,
    BLEND_INV_SRC1_ALPHA = 19,
};

enum BlendOp : uint32_t {
    BLEND_OP_ADD = 1,
    BLEND_OP_SUBTRACT = 2,
    BLEND_OP_REV_SUBTRACT = 3,
    BLEND_OP_MIN = 4,
    BLEND_OP_MAX = 5,
};

enum ColorWriteEnable : uint8_t {
    COLOR_WRITE_ENABLE_RED = 1,
    COLOR_WRITE_ENABLE_GREEN = 2,
    COLOR_WRITE_ENABLE_BLUE = 4,
    COLOR_WRITE_ENABLE_ALPHA = 8,
    COLOR_WRITE_ENABLE_ALL = 15,
};

enum ComparisonFunc : uint32_t {
    COMPARISON_NEVER = 1,
    COMPARISON_LESS = 2,
    COMPARISON_EQUAL = 3,
    COMPARISON_LESS_EQUAL = 4,
    COMPARISON_GREATER = 5,
    COMPARISON_NOT_EQUAL = 6,
    COMPARISON_GREATER_EQUAL = 7,
    COMPARISON_ALWAYS = 8,
};

enum DepthWriteMask : uint32_t {
    DEPTH_WRITE_MASK_ZERO = 0,
    DEPTH_WRITE_MASK_ALL = 1,
};

enum StencilOp : uint32_t {
    STENCIL_OP_KEEP = 1,
    STENCIL_OP_ZERO = 2,
    STENCIL_OP_REPLACE = 3,
    STENCIL_OP_INCR_SAT = 4,
    STENCIL_OP_DECR_SAT = 5,
    STENCIL_OP_INVERT = 6,
    STENCIL_OP_INCR = 7,
    STENCIL_OP_DECR = 8,
};

enum FillMode : uint32_t {
    FILL_WIREFRAME = 2,
    FILL_SOLID = 3,
};

enum CullMode : uint32_t {
    CULL_NONE = 1,
    CULL_FRONT = 2,
    CULL_BACK = 3,
};

// Filter codes: bit 0 linear mip, bit 2 linear magnification, bit 4 linear minification,
// 0x40 anisotropic, 0x80 comparison (0x100 minimum, 0x180 maximum reductions).
enum Filter : uint32_t {
    FILTER_MIN_MAG_MIP_POINT = 0x00,
    FILTER_MIN_MAG_POINT_MIP_LINEAR = 0x01,
    FILTER_MIN_POINT_MAG_LINEAR_MIP_POINT = 0x04,
    FILTER_MIN_POINT_MAG_MIP_LINEAR = 0x05,
    FILTER_MIN_LINEAR_MAG_MIP_POINT = 0x10,
    FILTER_MIN_LINEAR_MAG_POINT_MIP_LINEAR = 0x11,
    FILTER_MIN_MAG_LINEAR_MIP_POINT = 0x14,
    FILTER_MIN_MAG_MIP_LINEAR = 0x15,
    FILTER_ANISOTROPIC = 0x55,
    FILTER_COMPARISON_MIN_MAG_MIP_POINT = 0x80,
    FILTER_COMPARISON_MIN_MAG_LINEAR_MIP_POINT = 0x94,
    FILTER_COMPARISON_MIN_MAG_MIP_LINEAR = 0x95,
    FILTER_COMPARISON_ANISOTROPIC = 0xD5,
};

enum TextureAddressMode : uint32_t {
    TEXTURE_ADDRESS_WRAP = 1,
    TEXTURE_ADDRESS_MIRROR = 2,
    TEXTURE_ADDRESS_CLAMP = 3,
    TEXTURE_ADDRESS_BORDER = 4,
    TEXTURE_ADDRESS_MIRROR_ONCE = 5,
};

// The default-constructed records are the platform's default states (what binding null
// means).
struct RenderTargetBlendDesc {
    bool BlendEnable = false;
    uint32_t SrcBlend = BLEND_ONE;
    uint32_t DestBlend = BLEND_ZERO;
    uint32_t BlendOp = BLEND_OP_ADD;
    uint32_t SrcBlendAlpha = BLEND_ONE;
    uint32_t DestBlendAlpha = BLEND_ZERO;
    uint32_t BlendOpAlpha = BLEND_OP_ADD;
    uint8_t RenderTargetWriteMask = COLOR_WRITE_ENABLE_ALL;

    bool operator==(const RenderTargetBlendDesc&) const = default;
};

struct BlendDesc {
    bool AlphaToCoverageEnable = false;
    bool IndependentBlendEnable = false; // false: every target uses RenderTarget[0]
    RenderTargetBlendDesc RenderTarget[SIMULTANEOUS_RENDER_TARGET_COUNT];

    bool operator==(const BlendDesc&) const = default;
};

struct DepthStencilOpDesc {
    uint32_t StencilFailOp = STENCIL_OP_KEEP;
    uint32_t StencilDepthFailOp = STENCIL_OP_KEEP;
    uint32_t StencilPassOp = STENCIL_OP_KEEP;
    uint32_t StencilFunc = COMPARISON_ALWAYS;

    bool operator==(const DepthStencilOpDesc&) const = default;
};

struct DepthStencilDesc {
    bool DepthEnable = true;
    uint32_t DepthWriteMask = DEPTH_WRITE_MASK_ALL;
    uint32_t DepthFunc = COMPARISON_LESS;
    bool StencilEnable = false;
    uint8_t StencilReadMask = 0xFF;
    uint8_t StencilWriteMask = 0xFF;
    DepthStencilOpDesc FrontFace;
    DepthStencilOpDesc BackFace;

    bool operator==(const DepthStencilDesc&) const = default;
};

struct RasterizerDesc {
    uint32_t FillMode = FILL_SOLID;
    uint32_t CullMode = CULL_BACK;
    bool FrontCounterClockwise = false;
    int32_t DepthBias = 0;
    float DepthBiasClamp = 0.0f;
    float SlopeScaledDepthBias = 0.0f;
    bool DepthClipEnable = true;
    bool ScissorEnable = false;
    bool MultisampleEnable = false;
    bool AntialiasedLineEnable = false;

    bool operator==(const RasterizerDesc&) const = default;
};

struct SamplerDesc {
    uint32_t Filter = FILTER_MIN_MAG_MIP_LINEAR;
    uint32_t AddressU = TEXTURE_ADDRESS_CLAMP;
    uint32_t AddressV = TEXTURE_ADDRESS_CLAMP;
    uint32_t AddressW = TEXTURE_ADDRESS_CLAMP;
    float MipLODBias = 0.0f;
    uint32_t MaxAnisotropy = 1;
    uint32_t ComparisonFunc = COMPARISON_NEVER;
    float BorderColor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float MinLOD = -FLT_MAX;
    float MaxLOD = FLT_MAX;

    bool operator==(const SamplerDesc&) const = default;
};

// ---- input assembly -------------------------------------------------------------------------

enum InputClassification : uint32_t {
    INPUT_PER_VERTEX_DATA = 0,
    INPUT_PER_INSTANCE_DATA = 1,
};

// Byte offset that places an element right after the previous one of its slot.
constexpr uint32_t APPEND_ALIGNED_ELEMENT = 0xFFFFFFFFu;

struct InputElementDesc {
    const char* SemanticName = nullptr;
    uint32_t SemanticIndex = 0;
    uint32_t Format = 0;
    uint32_t InputSlot = 0;
    uint32_t AlignedByteOffset = 0;
    uint32_t InputSlotClass = INPUT_PER_VERTEX_DATA;
    uint32_t InstanceDataStepRate = 0;
};

enum PrimitiveTopology : uint32_t {
    PRIMITIVE_TOPOLOGY_UNDEFINED = 0,
    PRIMITIVE_TOPOLOGY_POINTLIST = 1,
    PRIMITIVE_TOPOLOGY_LINELIST = 2,
    PRIMITIVE_TOPOLOGY_LINESTRIP = 3,
    PRIMITIVE_TOPOLOGY_TRIANGLELIST = 4,
    PRIMITIVE_TOPOLOGY_TRIANGLESTRIP = 5,
    PRIMITIVE_TOPOLOGY_LINELIST_ADJ = 10,
    PRIMITIVE_TOPOLOGY_LINESTRIP_ADJ = 11,
    PRIMITIVE_TOPOLOGY_TRIANGLELIST_ADJ = 12,
    PRIMITIVE_TOPOLOGY_TRIANGLESTRIP_ADJ = 13,
    // 33..64: patch lists of 1..32 control points.
    PRIMITIVE_TOPOLOGY_1_CONTROL_POINT_PATCHLIST = 33,
    PRIMITIVE_TOPOLOGY_3_CONTROL_POINT_PATCHLIST = 35,
    PRIMITIVE_TOPOLOGY_4_CONTROL_POINT_PATCHLIST = 36,
    PRIMITIVE_TOPOLOGY_32_CONTROL_POINT_PATCHLIST = 64,
};

// ---- rasterizer regions --------------------------------------------------------------------

// Pixels of the target, row 0 at the top.
struct Viewport {
    float TopLeftX = 0.0f;
    float TopLeftY = 0.0f;
    float Width = 0.0f;
    float Height = 0.0f;
    float MinDepth = 0.0f;
    float MaxDepth = 1.0f;
};

// left, top, right, bottom; right and bottom exclusive.
struct Rect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

// ---- queries ---------------------------------------------------------------------------------

enum QueryKind : uint32_t {
    QUERY_EVENT = 0,
    QUERY_OCCLUSION = 1,
    QUERY_TIMESTAMP = 2,
    QUERY_TIMESTAMP_DISJOINT = 3,
};

enum AsyncGetDataFlag : uint32_t {
    ASYNC_GETDATA_DONOTFLUSH = 0x1,
};

struct QueryDesc {
    uint32_t Query = QUERY_TIMESTAMP;
    uint32_t MiscFlags = 0;
};

// Result of a TIMESTAMP_DISJOINT query (16 bytes, as on the platform).
struct QueryDataTimestampDisjoint {
    uint64_t Frequency = 0;
    int32_t Disjoint = 0;
};

} // namespace Orvane::Gpu
