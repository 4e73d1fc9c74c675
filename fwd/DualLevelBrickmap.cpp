#include "fwd/DualLevelBrickmap.h"

namespace Orvane::Fwd {

DualLevelBrickmap::DualLevelBrickmap() = default;

DualLevelBrickmap::~DualLevelBrickmap() { Release(); }

void DualLevelBrickmap::Build(RenderContext&, RenderManager&, uint32_t) {}

void DualLevelBrickmap::ReleaseBuffers() {}

void DualLevelBrickmap::Release() { ReleaseBuffers(); }

bool DualLevelBrickmap::IsMissingBuffers() const
{
    for (const D3D11::StructuredBuffer* buffer : m_levels[0].m_buffers)
        if (!buffer)
            return true;
    return false;
}

DualLevelBrickmapGenerateJob::DualLevelBrickmapGenerateJob(DualLevelBrickmap* brickmap) : m_brickmap(brickmap) {}

void DualLevelBrickmapGenerateJob::Execute(RenderContext& context, RenderManager& renderManager)
{
    if (!m_brickmap)
        return;
    m_brickmap->Build(context, renderManager, 0);
    m_brickmap->Build(context, renderManager, 1);
}

} // namespace Orvane::Fwd
