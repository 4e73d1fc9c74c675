#pragma once
// GPU radix-2 Fourier transform of texture pairs (real, imaginary) of widths and heights
// 32, 64, 128, 256 or 512: a row pass and a column pass of one thread group per line.
// The effects "GPUFFT32Shader" to "GPUFFT512Shader" (one source, the size as a define) are
// shared by all transforms; each transform keeps its own butterfly tables per size and
// pass kind. Render thread only.
#include "Core/System/RefCounter.h"

#include <cstdint>
#include <vector>

namespace Orvane::D3D11 {
class Texture;
}

namespace Orvane::Fwd {

class BaseShader;
class RenderContext;

class GPUFFT : public Core::RefCounter {
public:
    static constexpr uint32_t kSizeCount = 5;
    static constexpr uint32_t kSizes[kSizeCount] = {32, 64, 128, 256, 512};

    // Takes a reference on each of the five shared effects, 32 first.
    GPUFFT();
    // Gives back the effects (the last holder clears each) and the butterfly tables.
    ~GPUFFT() override;
    GPUFFT(const GPUFFT&) = delete;
    GPUFFT& operator=(const GPUFFT&) = delete;

    // Transforms the pair in place, direction 0 forward (e^-i) or 1 inverse (scaled by
    // 1/N per axis). Both textures need writable views and the same size, each side one of
    // the five sizes; otherwise nothing happens and the textures stay as they were.
    bool Transform2D(RenderContext& context, uint32_t direction, D3D11::Texture* real, D3D11::Texture* imaginary);

    // One pass over `lines` lines of size N (pass kind 0 rows, 1 columns). False, doing
    // nothing, when N is not one of the five sizes, the effect or technique is missing, the
    // table cannot be made or a view is missing.
    bool ButterflyPass(RenderContext& context, uint32_t passKind, uint32_t direction, uint32_t size, uint32_t lines,
                       D3D11::Texture* sourceReal, D3D11::Texture* sourceImaginary, D3D11::Texture* targetReal,
                       D3D11::Texture* targetImaginary);

    // The cached table of size N for the pass kind, made on first use; null for other sizes.
    D3D11::Texture* GetButterflyTexture(uint32_t passKind, uint32_t size);
    // A new table N wide and log2 N high (R32G32B32A32_FLOAT): texel (j, s) holds (top,
    // bottom, cos theta, -sin theta) of stage s, the indices of stage 0 bit-reversed.
    static D3D11::Texture* CreateButterflyTexture(uint32_t size);
    // The texels of that table, row by row.
    static std::vector<float> ButterflyTexels(uint32_t size);

    // The shared effect of size N (null when no transform holds it or N is not a size).
    static BaseShader* GetSharedEffect(uint32_t size);

private:
    struct ButterflyTable {
        D3D11::Texture* m_texture = nullptr;
        uint32_t m_size = 0;
        uint32_t m_stageCount = 0;
        uint32_t m_passKind = 0;
    };

    BaseShader* m_effects[kSizeCount] = {};
    std::vector<ButterflyTable> m_tables;
};

} // namespace Orvane::Fwd
