#pragma once
// What a compiled effect holds, as loaded from its container: variables in declaration
// order (loose globals and constant-buffer members alike), constant buffers ("$Globals"
// first when there are loose numeric globals), state blocks, techniques with passes, and the
// compiled shaders with their payloads. Type codes and state values are the platform's own
// numbers, so the layers above can hand them on unchanged.
#include "platform/fx/ShaderPayload.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Orvane::Fx {

// Variable class, numbered as the platform numbers it.
enum class VariableClass : uint8_t {
    Scalar = 0,
    Vector = 1,
    MatrixRows = 2,    // row_major
    MatrixColumns = 3, // column_major
    Object = 4,
    Struct = 5,
};

// Variable type, numbered as the platform numbers it.
enum class VariableType : uint8_t {
    Void = 0,
    Bool = 1,
    Int = 2,
    Float = 3,
    String = 4,
    Texture = 5,
    Texture1D = 6,
    Texture2D = 7,
    Texture3D = 8,
    TextureCube = 9,
    Sampler = 10,
    PixelShader = 15,
    VertexShader = 16,
    UInt = 19,
    GeometryShader = 21,
    Rasterizer = 22,
    DepthStencil = 23,
    Blend = 24,
    Buffer = 25,
    CBuffer = 26,
    Texture1DArray = 28,
    Texture2DArray = 29,
    RenderTargetView = 30,
    DepthStencilView = 31,
    Texture2DMS = 32,
    Texture2DMSArray = 33,
    TextureCubeArray = 34,
    HullShader = 35,
    DomainShader = 36,
    ComputeShader = 38,
    Double = 39,
    RWTexture1D = 40,
    RWTexture1DArray = 41,
    RWTexture2D = 42,
    RWTexture2DArray = 43,
    RWTexture3D = 44,
    RWBuffer = 45,
    ByteAddressBuffer = 46,
    RWByteAddressBuffer = 47,
    StructuredBuffer = 48,
    RWStructuredBuffer = 49,
    AppendStructuredBuffer = 50,
    ConsumeStructuredBuffer = 51,
};

// Variable flags.
enum VariableFlags : uint32_t {
    VariableFlagAnnotation = 0x2,        // the variable is an annotation
    VariableFlagExplicitBindPoint = 0x4, // register(...) or packoffset(...) given
};

// An annotation `<type name = value;>`: numeric values as 32-bit words of the base type
// (float bits, int, uint, bool 0/1); strings in `text`.
struct Annotation {
    std::string name;
    VariableType type = VariableType::Float;
    uint32_t columns = 1;
    std::vector<uint32_t> values;
    std::string text;

    bool operator==(const Annotation&) const = default;
};

struct MemberDesc;

// Type of a variable or struct member. Numeric types carry their HLSL shape and their
// constant-buffer layouts: the HLSL packing (what callers write) and the GL std140 layout
// the GLSL declares (what the GPU reads).
struct TypeDesc {
    VariableClass cls = VariableClass::Scalar;
    VariableType type = VariableType::Float;
    std::string typeName; // as declared: "float4x4", "Texture2D", a struct's name
    uint32_t rows = 1;
    uint32_t columns = 1;
    uint32_t elements = 0; // array elements, 0 when not an array
    std::vector<MemberDesc> members;

    // Constant-buffer layout (numeric and struct types; 0 for objects).
    uint32_t hlslSize = 0;   // packed size, the last array element not padded
    uint32_t hlslStride = 0; // array element stride
    uint32_t glSize = 0;
    uint32_t glStride = 0;

    bool operator==(const TypeDesc&) const = default;
};

struct MemberDesc {
    std::string name;
    std::string semantic;
    TypeDesc type;
    uint32_t hlslOffset = 0; // from the start of the struct
    uint32_t glOffset = 0;

    bool operator==(const MemberDesc&) const = default;
};

// A byte range that is copied from the HLSL-layout shadow to the GL block.
struct CopyRun {
    uint32_t hlslOffset = 0;
    uint32_t glOffset = 0;
    uint32_t size = 0;

    bool operator==(const CopyRun&) const = default;
};

struct EffectVariable {
    std::string name;
    std::string semantic; // as written, empty without one
    TypeDesc type;
    std::vector<Annotation> annotations;
    uint32_t flags = 0;
    int32_t explicitBindPoint = -1; // register number or packoffset register

    // Numeric variables: their constant buffer and place in it.
    int32_t constantBuffer = -1;
    uint32_t hlslOffset = 0;
    uint32_t glOffset = 0;
    std::vector<uint8_t> defaultValue; // HLSL layout, type.hlslSize bytes; empty without initialiser

    // Object variables.
    int32_t stateBlock = -1;        // index into the effect's samplers/blends/depthStencils/rasterizers
    int32_t shader = -1;            // shader variables: index into the effect's shaders
    uint32_t structuredStride = 0;  // structured buffers: element stride

    bool operator==(const EffectVariable&) const = default;
};

struct ConstantBufferDesc {
    std::string name; // "$Globals" for loose globals
    uint32_t hlslSize = 0;
    uint32_t glSize = 0;
    int32_t explicitBindPoint = -1;
    std::vector<uint32_t> variables; // indices into the effect's variables
    std::vector<CopyRun> copyRuns;   // HLSL shadow to GL block, ascending, merged
    std::vector<uint8_t> defaults;   // HLSL layout, hlslSize bytes

    bool operator==(const ConstantBufferDesc&) const = default;
};

// ---- state blocks, as the platform's description records -------------------------------

struct SamplerDesc {
    uint32_t filter = 0x15; // min/mag/mip linear
    uint32_t addressU = 3;  // clamp
    uint32_t addressV = 3;
    uint32_t addressW = 3;
    float mipLodBias = 0.0f;
    uint32_t maxAnisotropy = 1;
    uint32_t comparisonFunc = 1; // never
    float borderColor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float minLod = -3.402823466e+38f;
    float maxLod = 3.402823466e+38f;

    bool operator==(const SamplerDesc&) const = default;
};

struct RenderTargetBlendDesc {
    bool blendEnable = false;
    uint32_t srcBlend = 2; // one
    uint32_t destBlend = 1; // zero
    uint32_t blendOp = 1;  // add
    uint32_t srcBlendAlpha = 2;
    uint32_t destBlendAlpha = 1;
    uint32_t blendOpAlpha = 1;
    uint8_t renderTargetWriteMask = 0xF;

    bool operator==(const RenderTargetBlendDesc&) const = default;
};

struct BlendDesc {
    bool alphaToCoverageEnable = false;
    bool independentBlendEnable = false;
    RenderTargetBlendDesc renderTarget[8];

    bool operator==(const BlendDesc&) const = default;
};

struct DepthStencilOpDesc {
    uint32_t stencilFailOp = 1; // keep
    uint32_t stencilDepthFailOp = 1;
    uint32_t stencilPassOp = 1;
    uint32_t stencilFunc = 8; // always

    bool operator==(const DepthStencilOpDesc&) const = default;
};

struct DepthStencilDesc {
    bool depthEnable = true;
    uint32_t depthWriteMask = 1; // all
    uint32_t depthFunc = 2;      // less
    bool stencilEnable = false;
    uint8_t stencilReadMask = 0xFF;
    uint8_t stencilWriteMask = 0xFF;
    DepthStencilOpDesc frontFace;
    DepthStencilOpDesc backFace;

    bool operator==(const DepthStencilDesc&) const = default;
};

struct RasterizerDesc {
    uint32_t fillMode = 3; // solid
    uint32_t cullMode = 3; // back
    bool frontCounterClockwise = false;
    int32_t depthBias = 0;
    float depthBiasClamp = 0.0f;
    float slopeScaledDepthBias = 0.0f;
    bool depthClipEnable = true;
    bool scissorEnable = false;
    bool multisampleEnable = false;
    bool antialiasedLineEnable = false;

    bool operator==(const RasterizerDesc&) const = default;
};

// ---- shaders, passes, techniques -------------------------------------------------------

// Which effect variable feeds which slot of a shader's stage.
struct ShaderResourceUse {
    SlotClass slotClass = SlotClass::ShaderResource;
    uint32_t slot = 0;
    uint32_t index = 0; // constant buffers: index into constantBuffers; else into variables

    bool operator==(const ShaderResourceUse&) const = default;
};

struct EffectShader {
    ShaderPayload payload;
    std::vector<uint32_t> spirv;
    std::vector<ShaderResourceUse> resources;

    bool operator==(const EffectShader&) const = default;
};

struct EffectPass {
    std::string name;
    std::vector<Annotation> annotations;
    int32_t shaders[ShaderStageCount] = {-1, -1, -1, -1, -1, -1}; // indices into shaders; -1 none

    // State assignments; a variable index of -1 with the flag set means NULL (the defaults).
    bool setsBlendState = false;
    int32_t blendState = -1;
    float blendFactor[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    uint32_t sampleMask = 0xFFFFFFFFu;
    bool setsDepthStencilState = false;
    int32_t depthStencilState = -1;
    uint32_t stencilRef = 0;
    bool setsRasterizerState = false;
    int32_t rasterizerState = -1;

    // The vertex shader's input signature (EncodeInputSignature), empty without one.
    std::vector<uint8_t> inputSignature;

    bool operator==(const EffectPass&) const = default;
};

struct EffectTechnique {
    std::string name;
    std::vector<Annotation> annotations;
    std::vector<EffectPass> passes;

    bool operator==(const EffectTechnique&) const = default;
};

struct EffectReflection {
    std::string sourceName;
    std::vector<EffectVariable> variables;
    std::vector<ConstantBufferDesc> constantBuffers;
    std::vector<EffectTechnique> techniques;
    std::vector<EffectShader> shaders;
    std::vector<SamplerDesc> samplers;
    std::vector<BlendDesc> blends;
    std::vector<DepthStencilDesc> depthStencils;
    std::vector<RasterizerDesc> rasterizers;

    bool operator==(const EffectReflection&) const = default;
};

} // namespace Orvane::Fx
