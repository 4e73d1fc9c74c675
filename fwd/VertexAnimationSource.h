#pragma once
// What the node being drawn offers for vertex animation from a point cache: the loaded
// point-cache data (null while none is loaded) and its playback frame rate. The point-cache
// node sets itself as the render context's source while its children draw.

namespace Orvane::OrvaneResource {
struct PointCacheData;
}

namespace Orvane::Fwd {

struct VertexAnimationSource {
    const OrvaneResource::PointCacheData* m_pointCache = nullptr;
    float m_frameRate = 1.0f;
};

} // namespace Orvane::Fwd
