#include "fwd/SkyLightNode.h"

namespace Orvane::Fwd {

SkyLightNode::SkyLightNode() = default;

SkyLightNode::~SkyLightNode() = default;

uint64_t SkyLightNode::GetTypeId() const { return kTypeId; }

D3D11::TextureArray* SkyLightNode::GetEnvironmentCubeMap(Scenegraph::RenderContext&) const
{
    return m_connectedEnvironmentMap;
}

void SkyLightNode::GetAffectedObjectMask(const RenderManager&, uint32_t mask[4]) const
{
    for (int i = 0; i < 4; ++i)
        mask[i] = m_affectedObjectMask[i];
}

} // namespace Orvane::Fwd
