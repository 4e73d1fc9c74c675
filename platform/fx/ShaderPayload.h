#pragma once
// One compiled shader stage as the GPU layer consumes it: GLSL 4.50 core source plus the
// tables that tie the platform's per-stage slots (t0-127, s0-15, b0-13, u0-7) to GL binding
// points, and the stage interface keyed by semantic. The effect compiler fills it; the GPU
// layer builds shader objects and programs from it. Header only and free of GL, so the GPU
// layer can include it without linking the effect library.
//
// GL binding numbers are local to the stage: each class (uniform blocks, texture units,
// storage blocks, image units) is numbered from 0 within one stage, and every GLSL resource
// name carries a stage prefix, so the same name never appears in two stages. A program that
// joins several stages moves the bindings of each stage apart by name after linking
// (glUniformBlockBinding, glShaderStorageBlockBinding, glProgramUniform1i).
//
// Stage interfaces: inputs and outputs between stages carry GL locations chosen per semantic
// (name and index), the same for every shader of one effect that can meet in a pass, so a
// vertex shader's outputs meet the next stage's inputs in any order. Vertex inputs keep
// their own locations and are matched to input layouts by semantic.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace Orvane::Fx {

enum class ShaderStage : uint8_t { Vertex = 0, Hull = 1, Domain = 2, Geometry = 3, Pixel = 4, Compute = 5 };
constexpr uint32_t ShaderStageCount = 6;

// Short stage name as in the profile prefix ("vs", "hs", "ds", "gs", "ps", "cs").
inline const char* ShaderStageName(ShaderStage stage)
{
    static const char* const names[ShaderStageCount] = {"vs", "hs", "ds", "gs", "ps", "cs"};
    const auto index = static_cast<uint32_t>(stage);
    return index < ShaderStageCount ? names[index] : "??";
}

// Register component type, numbered as the platform numbers it.
enum class ComponentType : uint8_t { Unknown = 0, UInt32 = 1, SInt32 = 2, Float32 = 3 };

// Slot classes of the platform's per-stage binding tables.
enum class SlotClass : uint8_t { ConstantBuffer = 0, ShaderResource = 1, Sampler = 2, UnorderedAccess = 3 };

// Slot counts per stage, as on the platform.
constexpr uint32_t MaxConstantBufferSlots = 14;
constexpr uint32_t MaxShaderResourceSlots = 128;
constexpr uint32_t MaxSamplerSlots = 16;
constexpr uint32_t MaxUnorderedAccessSlots = 8;
// Combined texture+sampler pairs one stage may use (GL texture units per stage).
constexpr uint32_t MaxTextureUnits = 32;

// Resource dimension, numbered as the platform's shader-resource-view dimensions.
enum class ResourceDimension : uint8_t {
    Unknown = 0,
    Buffer = 1,
    Texture1D = 2,
    Texture1DArray = 3,
    Texture2D = 4,
    Texture2DArray = 5,
    Texture2DMS = 6,
    Texture2DMSArray = 7,
    Texture3D = 8,
    TextureCube = 9,
    TextureCubeArray = 10,
};

// One element of a stage interface. Semantic names are upper case, without the index.
struct SignatureElement {
    std::string semanticName;
    uint32_t semanticIndex = 0;
    uint32_t location = 0;
    ComponentType componentType = ComponentType::Float32;
    uint8_t componentCount = 4;
    bool perPatch = false; // hull-shader patch constants read by the domain shader

    bool operator==(const SignatureElement&) const = default;
};

// A constant buffer at slot b<slot>, a GL uniform block.
struct ConstantBufferBinding {
    uint32_t slot = 0;
    uint32_t glBinding = 0;
    uint32_t glSize = 0; // bytes of the GL block
    std::string glslName; // block name

    bool operator==(const ConstantBufferBinding&) const = default;
};

// A GL texture unit: the texture at t<textureSlot> read through the sampler at
// s<samplerSlot>, or, with samplerSlot -1, through point sampling (Load, GetDimensions,
// typed buffers).
struct TextureBinding {
    uint32_t glUnit = 0;
    uint32_t textureSlot = 0;
    int32_t samplerSlot = -1;
    ResourceDimension dimension = ResourceDimension::Texture2D;
    ComponentType returnType = ComponentType::Float32;
    bool comparison = false; // sampled with SampleCmp
    std::string glslName;

    bool operator==(const TextureBinding&) const = default;
};

// A GL shader storage block: a structured or raw buffer at t<slot> (read only) or u<slot>.
// Append, consume and counter buffers name the storage block of their hidden counter, a
// single 32-bit word that the GPU layer keeps per view.
struct BufferBinding {
    SlotClass slotClass = SlotClass::ShaderResource;
    uint32_t slot = 0;
    uint32_t glBinding = 0;
    int32_t counterGlBinding = -1;
    uint32_t stride = 0; // element stride; 4 for raw buffers
    bool raw = false;    // byte-address buffer
    std::string glslName;
    std::string counterGlslName;

    bool operator==(const BufferBinding&) const = default;
};

// A GL image unit: a typed unordered-access view at u<slot>. Images that are only written
// carry no format (format 0) so one program serves views of any format; images that are read
// or used atomically keep their declared format (a DXGI code).
struct ImageBinding {
    uint32_t slot = 0;
    uint32_t glUnit = 0;
    ResourceDimension dimension = ResourceDimension::Texture2D;
    ComponentType componentType = ComponentType::Float32;
    uint32_t format = 0;
    bool readable = false;
    std::string glslName;

    bool operator==(const ImageBinding&) const = default;
};

struct ShaderPayload {
    ShaderStage stage = ShaderStage::Vertex;
    std::string entryPoint; // entry function as written in the source
    std::string profile;    // "vs_5_0" and the like
    std::string glsl;       // GLSL 4.50 core source

    std::vector<SignatureElement> inputs;  // user-semantic inputs (vertex inputs: the input signature)
    std::vector<SignatureElement> outputs; // user-semantic outputs (pixel shaders: render targets)

    std::vector<ConstantBufferBinding> constantBuffers;
    std::vector<TextureBinding> textures;
    std::vector<BufferBinding> buffers;
    std::vector<ImageBinding> images;

    uint32_t threadGroupSize[3] = {0, 0, 0}; // compute shaders

    bool operator==(const ShaderPayload&) const = default;
};

// ---- input signatures as bytes ------------------------------------------------------
// The vertex shader's input signature travels as a byte block (pointer and size) from a
// pass to input-layout creation. Layout, little-endian 32-bit words: magic "OSG1", element
// count, then per element: name length, name bytes padded to 4, semantic index, location,
// component type, component count.

constexpr uint32_t InputSignatureMagic = 0x3147534Fu; // "OSG1"

inline std::vector<uint8_t> EncodeInputSignature(const std::vector<SignatureElement>& elements)
{
    std::vector<uint8_t> bytes;
    auto put = [&bytes](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    put(InputSignatureMagic);
    put(static_cast<uint32_t>(elements.size()));
    for (const SignatureElement& e : elements) {
        put(static_cast<uint32_t>(e.semanticName.size()));
        bytes.insert(bytes.end(), e.semanticName.begin(), e.semanticName.end());
        while (bytes.size() % 4 != 0)
            bytes.push_back(0);
        put(e.semanticIndex);
        put(e.location);
        put(static_cast<uint32_t>(e.componentType));
        put(e.componentCount);
    }
    return bytes;
}

// Answers false for bytes that are not a complete signature of this form.
inline bool DecodeInputSignature(const void* data, size_t size, std::vector<SignatureElement>& elements)
{
    elements.clear();
    if (data == nullptr)
        return false;
    const auto* p = static_cast<const uint8_t*>(data);
    size_t pos = 0;
    auto get = [&](uint32_t& v) {
        if (size - pos < 4)
            return false;
        v = static_cast<uint32_t>(p[pos]) | (static_cast<uint32_t>(p[pos + 1]) << 8) |
            (static_cast<uint32_t>(p[pos + 2]) << 16) | (static_cast<uint32_t>(p[pos + 3]) << 24);
        pos += 4;
        return true;
    };
    uint32_t magic = 0, count = 0;
    if (!get(magic) || magic != InputSignatureMagic || !get(count) || count > (size - pos) / 20)
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t length = 0, type = 0, components = 0;
        SignatureElement e;
        if (!get(length) || length > size - pos)
            return false;
        e.semanticName.assign(reinterpret_cast<const char*>(p + pos), length);
        pos += (length + 3) & ~size_t(3);
        if (pos > size || !get(e.semanticIndex) || !get(e.location) || !get(type) || !get(components))
            return false;
        if (type > 3 || components < 1 || components > 4)
            return false;
        e.componentType = static_cast<ComponentType>(type);
        e.componentCount = static_cast<uint8_t>(components);
        elements.push_back(std::move(e));
    }
    return pos == size;
}

} // namespace Orvane::Fx
