#pragma once
// Block compression of a frame into a texture: the source is copied to the CPU, compressed
// by the image toolkit (BC1, BC3 or BC4) and written into the destination block row by
// block row, by the destination's mapped pitch. The GPU compressor of the post-processing
// engine replaces the CPU step; callers see the same operations.
#include <cstdint>

namespace Orvane::D3D11 {
class Texture;
}

namespace Orvane::Fwd {

class RenderContext;

class DXTCompressionPostProcess {
public:
    DXTCompressionPostProcess() = default;
    ~DXTCompressionPostProcess() = default;
    DXTCompressionPostProcess(const DXTCompressionPostProcess&) = delete;
    DXTCompressionPostProcess& operator=(const DXTCompressionPostProcess&) = delete;

    // BC1; with alpha, texels under half alpha become transparent blocks' texels.
    bool CompressDXT1(D3D11::Texture* destination, D3D11::Texture* source, RenderContext& context, bool alpha);
    // BC3 (alpha kept).
    bool CompressDXT5(D3D11::Texture* destination, D3D11::Texture* source, RenderContext& context);
    // BC4 of the red channel.
    bool CompressBC4(D3D11::Texture* destination, D3D11::Texture* source, RenderContext& context);
    // Not available without the GPU compressor.
    bool CompressHapQ(D3D11::Texture* destination, D3D11::Texture* source, RenderContext& context);

private:
    bool Compress(D3D11::Texture* destination, D3D11::Texture* source, uint32_t format, float threshold);
};

} // namespace Orvane::Fwd
