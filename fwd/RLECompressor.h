#pragma once
// The GPU run-length coder of the frame read-back: three compute passes of the shared
// "RLECompressShader" effect turn a texture into the line codes of the QuickTime Animation
// codec (depth 24, or 32 in the RGBA form), packed four bytes per 32-bit element, and the
// stream's byte count. Render thread only.
#include <cstdint>

namespace Orvane::D3D11 {
class StructuredBuffer;
class Texture;
} // namespace Orvane::D3D11

namespace Orvane::Fwd {

class BaseShader;
class RenderContext;

class RLECompressor {
public:
    // Takes a reference on the shared effect, making it on first use.
    RLECompressor();
    // Gives back the effect reference (as Release).
    ~RLECompressor();
    RLECompressor(const RLECompressor&) = delete;
    RLECompressor& operator=(const RLECompressor&) = delete;

    // Codes the source into `stream` (at least width x height x 2 elements of 4 bytes)
    // and writes the stream's byte count into element 0 of `size`. False without an
    // effect, a stream buffer, a source or a context, when a scratch buffer would pass the
    // device's storage-buffer limit or cannot be borrowed, or when `stream` is too small.
    bool Compress(D3D11::StructuredBuffer* stream, D3D11::StructuredBuffer* size, D3D11::Texture* source,
                  RenderContext* context, bool rgba);
    // Gives back the effect reference; the last holder clears the shared effect.
    void Release();

    // The process-wide effect (null when no compressor holds it).
    static BaseShader* GetSharedEffect();
    // The largest storage buffer the passes borrow, in bytes.
    static constexpr uint64_t kMaxStorageBufferBytes = 1ull << 27;

private:
    BaseShader* m_effect = nullptr;   // in use
    BaseShader* m_creation = nullptr; // the reference taken at construction
};

} // namespace Orvane::Fwd
