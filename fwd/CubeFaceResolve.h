#pragma once
// Helpers shared by the renderer's fisheye and cylindrical cameras: the output size of
// their resolve, binding a layer target as a copy source, and one shared full-screen
// triangle per camera family.

#include <cstdint>

namespace Orvane::D3D11 {
class DepthStencil;
class RenderTarget;
class Texture;
} // namespace Orvane::D3D11

namespace Orvane::Fwd {

class BaseGeometry;
class BaseShader;
class RenderContext;
class RenderLayer;

namespace CubeFaceResolve {

// One side of the output: the layer's fixed size when set; else the context's viewport
// rectangle, halved for a half-resolution layer (the unhalved size when halving gives 0
// and `unhalvedWhenZero` is set); else the render device's viewport, truncated.
void OutputSize(const RenderContext& context, const RenderLayer& layer, bool unhalvedWhenZero, uint32_t& width,
                uint32_t& height);

// Binds `texture` as a copy source under `semantic` (single-sampled view), under
// `semantic` + "MS" (its multisampled view, null for one sample) and its sample count under
// `semantic` + "SAMPLES". Null clears the views.
void BindSource(BaseShader& effect, const char* semantic, D3D11::Texture* texture);

// Sets an integer or float parameter when the effect has it.
void SetInt(BaseShader& effect, const char* semantic, int32_t value);
void SetFloat(BaseShader& effect, const char* semantic, float value);

// One full-screen triangle shared by the holders of `slot`, counted by `users`.
BaseGeometry* AcquireTriangle(BaseGeometry*& slot, uint32_t& users);
void ReleaseTriangle(BaseGeometry*& slot, uint32_t& users, BaseGeometry*& held);

} // namespace CubeFaceResolve

} // namespace Orvane::Fwd
