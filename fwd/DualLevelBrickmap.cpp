#include "fwd/DualLevelBrickmap.h"

#include "d3d11/StructuredBuffer.h"
#include "fwd/ShaderSharedStructures.h"

namespace Orvane::Fwd {

uint32_t DualLevelBrickmap::s_quality = 100;
uint32_t DualLevelBrickmap::s_rayBudget = 8;

uint32_t DualLevelBrickmap::GetPixelsPerRay(uint32_t quality)
{
    const uint32_t pixels = 100u / (quality > 1u ? quality : 1u);
    return pixels < 1u ? 1u : (pixels > 64u ? 64u : pixels);
}

uint32_t DualLevelBrickmap::GetRayBudget(uint32_t budget)
{
    const uint32_t steps = budget & 0x7FFu;
    const uint64_t rays = steps >= 2u ? static_cast<uint64_t>(kRaysPerBudgetStep) * steps : kRaysPerBudgetStep;
    return rays > kMaxRays ? kMaxRays : static_cast<uint32_t>(rays);
}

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

bool DualLevelBrickmap::s_placeholderAllMiss = false;

void DualLevelBrickmap::DispatchRays(RenderContext&, D3D11::StructuredBuffer*, D3D11::StructuredBuffer*,
                                     D3D11::StructuredBuffer* results, uint32_t)
{
    // A hit is instance 0 at distance 0; a miss carries the miss index in every word.
    if (results)
        results->ClearUAV(s_placeholderAllMiss ? kRayResultMiss : 0u);
}

} // namespace Orvane::Fwd
