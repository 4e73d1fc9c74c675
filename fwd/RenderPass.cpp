#include "fwd/RenderPass.h"

#include "Core/System/Log.h"

namespace Orvane::Fwd {

namespace {

struct PassTechnique {
    int32_t m_id;
    const char* m_technique;
};

constexpr PassTechnique kTechniques[] = {
    {-32, "ShadeAlphaBuffer"},
    {-30, "ShadeBuffer"},
    {-29, "RayPointShadow"},
    {-28, "RayShadow"},
    {-27, "ColorNormalCube"},
    {-26, "RenderVoxelConeGeometry"},
    {-25, "PickingMain"},
    {-24, "RenderGeneratePoints"},
    {-23, "AlphaOIT"},
    {-22, "DeepOpaqueShadow"},
    {-21, "RenderVoxelGeometryWireframe"},
    {-20, "RenderVoxelGeometry"},
    {-19, "DeferredZPrePass"},
    {-18, "ForwardZPrePass"},
    {-17, "PointShadow"},
    {-15, "CopyTriangleOctreeGeometry"},
    {-14, "CaptureTriangleOctreeGeometry"},
    {-12, "CaptureTriangleOctreeGeometry"},
    {-11, "RenderNormalDepthSamplesPass"},
    {-10, "RenderPixelSamplesPass"},
    {-9, "RenderPixelCountsPass"},
    {-8, "RenderUvsPass"},
    {-7, "OpacityShadow"},
    {-6, "Shadow"},
    {-5, "DeferredGBufferPass"},
    {1, "Alpha"},
    {3, "Shadow"},
    {4, "PointShadow"},
};

} // namespace

RenderPass::RenderPass() = default;

RenderPass::~RenderPass() = default;

void RenderPass::Init(int32_t id)
{
    m_renderLayer = nullptr;
    m_camera = nullptr;
    m_id = id;
    m_clearFlags = 0;
    for (float& c : m_clearColour)
        c = 0.0f;
    m_weight = 1.0f;
    m_parameter = 0;
    m_perLayer = 0;
    m_preJobs.Clear();
    m_postJobs.Clear();
}

int32_t RenderPass::GetSortOrder(int32_t id)
{
    if (id == -22 || id == -7 || (id >= 3 && id <= 7))
        return id - 3;
    if (id >= kFirstOverlay)
        return id + 1001;
    switch (id) {
    case -19: return 1;
    case -18: return 10;
    case -9: return 30;
    case -11: return 60;
    case -8: return 99;
    case -6: return 101;
    case -17: return 102;
    case 0: return 1000;
    case -25: return 1010;
    case 1: return 1100;
    case -2: return 10000;
    default: return 100;
    }
}

const char* RenderPass::GetTechniqueName(int32_t id)
{
    for (const PassTechnique& entry : kTechniques)
        if (entry.m_id == id)
            return entry.m_technique;
    return "ColorNormal";
}

void RenderPass::AddPreJob(const RenderContext& context, RenderJob* job)
{
    ORV_ASSERT("RenderPass", job != nullptr);
    if (job)
        QueueRenderJob(m_preJobs, context, job);
}

void RenderPass::AddPostJob(const RenderContext& context, RenderJob* job)
{
    ORV_ASSERT("RenderPass", job != nullptr);
    if (job)
        QueueRenderJob(m_postJobs, context, job);
}

} // namespace Orvane::Fwd
