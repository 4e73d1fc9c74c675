#pragma once
// The AI upscaler as the frame read-back uses it: a strength and a scale factor, the AI
// upscale (which needs a GPU vendor's upscaling service that this player does not have,
// so it answers false) and a filtered-copy upscale that resamples the source through a
// linear-filtered draw.
#include <cstdint>

namespace Orvane::D3D11 {
class Texture;
}

namespace Orvane::Fwd {

class NGXUpscalerNode {
public:
    NGXUpscalerNode();
    ~NGXUpscalerNode();
    NGXUpscalerNode(const NGXUpscalerNode&) = delete;
    NGXUpscalerNode& operator=(const NGXUpscalerNode&) = delete;

    // AI upscale of the source into the target; false: no upscaling service.
    bool RunUpscale(D3D11::Texture* target, D3D11::Texture* source, float scale, int32_t qualityMode);
    // Resamples the source to the target's size through a linear-filtered draw into a
    // temporary target of the target's size and format, then copies that into the target.
    // False when either is missing or a temporary cannot be had.
    bool FilteredCopy(D3D11::Texture* target, D3D11::Texture* source);

    // Takes the shared upscaling service, made on first use; false: there is none here.
    bool AcquireUpscalingService();
    // Whether the acquired service reports itself available: never, here.
    bool IsServiceAvailable() const { return false; }

    float m_strength = 0.0f;
    float m_scale = 1.0f;
};

} // namespace Orvane::Fwd
