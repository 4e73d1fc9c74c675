#include "fwd/TriangleOctreeNode.h"

#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"

namespace Orvane::Fwd {

void TriangleOctree::Bind(BaseShader& /*effect*/) const {}

TriangleOctreeNode::TriangleOctreeNode() = default;

TriangleOctreeNode::~TriangleOctreeNode() { ReleaseLightTargets(); }

uint64_t TriangleOctreeNode::GetTypeId() const { return kTypeId; }

void TriangleOctreeNode::ReleaseLightTargets()
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetD3D11Instance();
    D3D11::RenderTargetCache* cache = device ? device->GetRenderTargetCache() : nullptr;
    for (D3D11::RenderTarget** target : {&m_voxelCompositeTarget, &m_accumulatedLightTarget}) {
        if (*target && cache)
            cache->UnlockRenderTarget(*target);
        *target = nullptr;
    }
}

} // namespace Orvane::Fwd
