#pragma once
// The LC video encoder of the frame read-back: its two error thresholds as envelopes and
// the encoding of a texture into an LC stream. The stream coder itself is not part of
// this player; EncodeTexture answers false, so an LC capture fails cleanly.
#include "scenegraph/BaseNode.h"
#include "scenegraph/Envelope.h"

#include <cstdint>

namespace Orvane::D3D11 {
class StructuredBuffer;
class Texture;
} // namespace Orvane::D3D11

namespace Orvane::Fwd {

class RenderContext;

class VideoCompressionPostProcess : public Scenegraph::BaseNode {
public:
    VideoCompressionPostProcess();
    ~VideoCompressionPostProcess() override;

    // "Luma Error Threshold", then "Chroma Error Threshold".
    uint32_t GetEnvelopes(Scenegraph::EnvelopeList& out) override;

    // Writes the LC stream of the source into the buffer (its 32-bit word 9 holding the
    // stream's length in bytes). No stream coder: false.
    bool EncodeTexture(D3D11::StructuredBuffer* buffer, RenderContext& context, D3D11::Texture* source, bool alpha);
    // Decodes an LC-coded frame into a texture of the format borrowed from the render-target
    // cache. No stream decoder either: null, so LC frames draw nothing.
    D3D11::Texture* DecodeToTexture(RenderContext* context, const uint8_t* data, uint32_t size, int32_t width,
                                    int32_t height, bool alpha, uint32_t format);

    Scenegraph::Envelope m_lumaErrorThreshold{"Luma Error Threshold", 0.15f};
    Scenegraph::Envelope m_chromaErrorThreshold{"Chroma Error Threshold", 0.2f};
};

} // namespace Orvane::Fwd
