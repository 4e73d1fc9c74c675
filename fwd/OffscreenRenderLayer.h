#pragma once
// A render layer with targets of its own, for the layers that nodes render offscreen (the 2D
// render-layer and render-to-texture nodes). The first pass of a frame borrows a colour
// target (its composition colour target) and, with an own depth buffer, a depth-stencil from
// the render-target cache, at the layer's explicit size or else the viewport's, with the
// render manager's sample count when the layer multisamples, in 16-bit float with high
// dynamic range and 8-bit otherwise; a target that no longer fits is given back first. Each
// pass binds them; the first pass on fresh targets clears them as its clear flags say (bit 0
// colour to the background colour, bit 1 depth). Sizes repeat from frame to frame, so the
// cache hands back the same targets.

#include "fwd/RenderLayer.h"

#include <cstdint>

namespace Orvane::Fwd {

class OffscreenRenderLayer : public RenderLayer {
public:
    OffscreenRenderLayer();
    // Gives back the depth-stencil; the base gives back the colour target.
    ~OffscreenRenderLayer() override;

    void BeginPass(RenderContext& context, RenderManager& renderManager, int32_t passId, uint32_t clearFlags) override;
    void EndPass(RenderContext& context, RenderManager& renderManager, int32_t passId) override;

    // Gives back the colour target and the depth-stencil.
    void ReleaseOwnTargets();

    // The size and sample count the layer's targets take in the context.
    void GetTargetSize(const RenderContext& context, uint32_t& width, uint32_t& height) const;
    uint32_t GetSampleCount(const RenderManager& renderManager) const;
    uint32_t GetColourFormat(const RenderManager& renderManager) const;

private:
    // Borrows what is missing or no longer fits; true when a colour target is held.
    bool AcquireTargets(const RenderContext& context, const RenderManager& renderManager);

    bool m_pushed = false;
    bool m_fresh = false; // the targets were borrowed and have not been cleared yet
};

} // namespace Orvane::Fwd
