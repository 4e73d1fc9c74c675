#pragma once
// Buffer layouts of an effect, read from the SPIR-V types glslang emits.
//
// Constant buffers: the HLSL packing callers write (4-byte components; a vector never
// straddles a 16-byte register; arrays, matrices and structs start on a register and the last
// array element is not padded; what follows may fill the rest of the last register) and a
// legal GL std140 layout with explicit offsets that GLSL can declare (a float2 at 4 moves to
// 8, a float after a float3x3 moves from 44 to 48). glslang's own "HLSL offsets" differ from
// the platform's in such cases, so both layouts are computed here and the SPIR-V is patched to
// the GL one; copy runs map the HLSL shadow onto the GL block.
//
// Structured buffers: the element's HLSL layout (tightly packed 4-byte components) must equal
// std430, since the GPU reads the bytes the CPU wrote unchanged; a difference is reported.
#include "platform/fx/EffectReflection.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Orvane::Fx::Detail {

class SpirvModule;

struct LayoutNode {
    enum class Kind : uint8_t { Scalar, Vector, Matrix, Array, Struct };
    Kind kind = Kind::Scalar;
    uint32_t spirvType = 0;
    ComponentType component = ComponentType::Float32;
    uint32_t componentBytes = 4;
    uint32_t vectorSize = 1; // vectors: components; matrices: SPIR-V column size (HLSL columns)
    uint32_t spvColumns = 1; // matrices: SPIR-V columns (HLSL rows)
    bool spvRowMajor = false; // matrices: SPIR-V RowMajor, which is HLSL column_major
    uint32_t count = 0;       // arrays
    std::vector<LayoutNode> children; // arrays: the element; structs: the members
    std::vector<uint32_t> hlslOffsets;
    std::vector<uint32_t> glOffsets;
    uint32_t hlslSize = 0, glSize = 0, hlslStride = 0, glStride = 0, glAlign = 4;
    bool aggregate = false;

    // HLSL shape of a matrix.
    uint32_t HlslRows() const { return spvColumns; }
    uint32_t HlslColumns() const { return vectorSize; }
    bool HlslRowMajor() const { return !spvRowMajor; }
};

// Lays out a constant-buffer block (a SPIR-V struct). `explicitOffsets` gives packoffset or
// register(c#) byte offsets per member, -1 where none.
bool BuildConstantBufferLayout(const SpirvModule& module, uint32_t structType,
                               const std::vector<int32_t>& explicitOffsets, LayoutNode& node, std::string& error);

// Writes the GL offsets and strides of a layout into the module's decorations.
void ApplyGlLayout(SpirvModule& module, const LayoutNode& node);

// Appends the byte runs that copy a node's HLSL bytes to its GL bytes.
void AppendCopyRuns(const LayoutNode& node, uint32_t hlslBase, uint32_t glBase, std::vector<CopyRun>& runs);
void MergeCopyRuns(std::vector<CopyRun>& runs);

// Checks a structured buffer's block (a struct whose member 0 is a runtime array of the
// element) and, when the HLSL layout equals std430, writes std430 offsets and strides into the
// module and answers the element stride. On a difference answers false with a reason naming
// the struct and member.
bool CheckStructuredLayout(SpirvModule& module, uint32_t blockType, uint32_t& stride, std::string& problem);

// HLSL-like name of a SPIR-V type for messages ("float3", "uint", a struct's name).
std::string SpirvTypeName(const SpirvModule& module, uint32_t type);

} // namespace Orvane::Fx::Detail
