// The sky light's imperfect mode: with a point cache, every sample's shadow map is splatted
// from the cache's points on the GPU instead of rasterising the scene.
#include "fwd/SkyLightNode.h"

#include "fwd/PointCacheNode.h"
#include "fwd/RenderContext.h"

namespace Orvane::Fwd {

PointCacheNode* SkyLightNode::FindPointCache(RenderContext& context) const
{
    (void)context;
    return nullptr;
}

void SkyLightNode::UpdateImperfectShadowMaps(RenderContext& context, RenderManager& renderManager,
                                             PointCacheNode& pointCache)
{
    (void)context;
    (void)renderManager;
    (void)pointCache;
}

void SkyLightNode::GeneratePoints(RenderContext& context, PointCacheNode& pointCache)
{
    (void)context;
    (void)pointCache;
}

} // namespace Orvane::Fwd
