#pragma once
// The holders of the targets that GPU work writes while a view renders and that the render
// context hands to effects: ray-traced shadow buffers and the deep-pixel buffers. Plain
// records; their owners borrow and give back what they name.

#include <cstdint>

namespace Orvane::D3D11 {
class StructuredBuffer;
class Texture;
} // namespace Orvane::D3D11
namespace Orvane::Gpu {
class UnorderedAccessView;
}

namespace Orvane::Fwd {

// A buffer addressed as a width x height image (one element per pixel), or a texture (or
// texture array) of that size written through its unordered-access view.
struct RayShadowBuffer {
    D3D11::StructuredBuffer* m_buffer = nullptr;
    Gpu::UnorderedAccessView* m_view = nullptr; // used when m_buffer is null
    uint32_t m_width = 0;
    uint32_t m_height = 0;
};

// Per-pixel fragment lists: the fragments, the per-pixel counts, and the cell tables.
struct DeepPixelBuffers {
    D3D11::StructuredBuffer* m_pixelBuffer = nullptr;
    D3D11::StructuredBuffer* m_countBuffer = nullptr;
    D3D11::Texture* m_cellCountTexture = nullptr;
    D3D11::Texture* m_cellOffsetTexture = nullptr;
    int32_t m_width = 0;
    int32_t m_height = 0;
};

} // namespace Orvane::Fwd
