#pragma once
// What the environment-map nodes share to add an image into a layer's lighting after the
// G-buffer pass: the 32-bit object mask of an "Objects" input, the table that names the
// object drawn with each material slot (pixels carry their material, not their object), and
// the tile pass: "AnalyseTiles" appends the layer tiles that need the image, their count
// becomes indirect dispatch arguments, and the apply kernel runs one group per listed tile.
//
// Main thread only.

#include <cstdint>

namespace Orvane::Core {
class NodeInput;
}
namespace Orvane::D3D11 {
class DrawIndirectArgumentBuffer;
class GenerateDrawCall;
class ShaderTechnique;
class StructuredBuffer;
} // namespace Orvane::D3D11

namespace Orvane::Fwd {

class BaseShader;
class RenderContext;
class RenderLayer;
class RenderManager;

namespace EnvmapTiles {

// Most tiles one apply dispatch covers.
constexpr uint32_t kMaxActiveTiles = 4194304;
// Material slots of the object table.
constexpr uint32_t kMaterialObjectSlots = 256;

// All ones without connections; otherwise bit (index mod 32) of every drawcall of the frame,
// with an object index up to 255, recorded by a connected node (or on its behalf).
uint32_t ComputeObjectMask(const Core::NodeInput& objects, const RenderManager& renderManager);

// One entry per material slot: the object index of the last drawcall drawn with that slot,
// or all ones.
void FillMaterialObjectTable(const RenderManager& renderManager, uint32_t table[kMaterialObjectSlots]);

// Binds "ENVMAPMATERIALOBJECTBUFFER" when the effect has it: a new buffer that the caller
// gives to ReleaseMaterialObjects; null when the effect lacks it.
D3D11::StructuredBuffer* BindMaterialObjects(BaseShader& shader, const RenderManager& renderManager);
void ReleaseMaterialObjects(BaseShader& shader, D3D11::StructuredBuffer* buffer);

// The tile pass over a layer whose buffers are bound: nothing without tile information or
// without "AnalyseTiles"; `apply` null analyses only. The argument buffer is made on first
// use. Buffers are borrowed from the render-target cache and given back.
void DispatchOverActiveTiles(RenderContext& context, BaseShader& shader, RenderLayer& layer,
                             D3D11::GenerateDrawCall* generator, D3D11::DrawIndirectArgumentBuffer*& arguments,
                             D3D11::ShaderTechnique* apply);

} // namespace EnvmapTiles

} // namespace Orvane::Fwd
