#pragma once
// What the renderer asks of a node that draws GPU particles: whether it takes part in a
// pass, its draw, the bounds of what it draws with its material and its sort offset. The
// particle nodes derive from it; the render manager records them as particle drawcalls.

#include <cstdint>

namespace Orvane::Fwd {

class RenderContext;

class ParticleRenderNode {
public:
    virtual ~ParticleRenderNode() = default;

    virtual bool UsesPass(int32_t passId, RenderContext& context) = 0;
    virtual void Draw(RenderContext& context, int32_t passId) = 0;
    // The bounds drawn with the node's material; false when it has none.
    virtual bool GetMaterialBounds(float boundsMin[3], float boundsMax[3]) const
    {
        (void)boundsMin;
        (void)boundsMax;
        return false;
    }

    float m_sortOffset = 0.0f; // later sorting for larger values, 1000 per unit
};

} // namespace Orvane::Fwd
