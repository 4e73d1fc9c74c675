#pragma once
// The two-level brick map over the scene's triangles that ray-traced lighting walks, and
// the render job that (re)builds it. Each level keeps eight GPU buffers, the view time it
// was built for and the effect that builds it (an override, else the level's default).
// Building and releasing do nothing yet: the buffers stay empty until the ray tracer
// arrives, so a scene with ray tracing on queues the build every frame.

#include "fwd/RenderJob.h"

#include <cstdint>

namespace Orvane::D3D11 {
class StructuredBuffer;
class Texture;
}

namespace Orvane::Fwd {

class BaseShader;
class RenderContext;
class RenderManager;

class DualLevelBrickmap {
public:
    static constexpr uint32_t kLevelCount = 2;
    static constexpr uint32_t kBufferCount = 8;

    struct Level {
        D3D11::StructuredBuffer* m_buffers[kBufferCount] = {};
        // The view time of the last build; -1 before the first.
        double m_buildTime = -1.0;
        BaseShader* m_shader = nullptr;        // the effect the next build uses
        BaseShader* m_defaultShader = nullptr; // the level's own effect
    };

    DualLevelBrickmap();
    ~DualLevelBrickmap();

    DualLevelBrickmap(const DualLevelBrickmap&) = delete;
    DualLevelBrickmap& operator=(const DualLevelBrickmap&) = delete;

    // Builds one level for the view.
    void Build(RenderContext& context, RenderManager& renderManager, uint32_t level);
    // Gives back the buffers of both levels; the next view rebuilds them.
    void ReleaseBuffers();
    // The buffers and everything else the map holds.
    void Release();
    // True when one of the first level's buffers is missing.
    bool IsMissingBuffers() const;

    // The global ray-tracing settings, copied from the document's render options by the
    // layer root node every frame: quality (100 at start) and ray budget (8 at start).
    static uint32_t s_quality;
    static uint32_t s_rayBudget;
    static constexpr uint32_t kRaysPerBudgetStep = 262144;
    static constexpr uint32_t kMaxRays = 33554432;
    // Screen pixels that share one ray: 100 / quality (quality below 1 counts as 1, whole
    // numbers), clamped to 1..64.
    static uint32_t GetPixelsPerRay(uint32_t quality);
    static uint32_t GetPixelsPerRay() { return GetPixelsPerRay(s_quality); }
    // Rays a frame may trace: 262,144 per step of the budget's low 11 bits when that value
    // is at least 2, else 262,144; at most 33,554,432.
    static uint32_t GetRayBudget(uint32_t budget);
    static uint32_t GetRayBudget() { return GetRayBudget(s_rayBudget); }

    // Traces the rays of `rays` (ShadowRay records, their count in element 0 of `rayCount`)
    // into `results` (one RayResult per ray). Mode 0 finds any hit, mode 2 also passes
    // translucent surfaces. Until the tracer arrives no ray is walked: every result is a
    // hit or every result a miss, as s_placeholderAllMiss says.
    void DispatchRays(RenderContext& context, D3D11::StructuredBuffer* rays, D3D11::StructuredBuffer* rayCount,
                      D3D11::StructuredBuffer* results, uint32_t mode);
    static bool s_placeholderAllMiss;
    // The blue-noise texture the ray generators jitter with (none yet).
    D3D11::Texture* GetBlueNoiseTexture() const { return nullptr; }

    Level m_levels[kLevelCount];
};

// Builds level 0, then level 1, of its scene's brick map.
class DualLevelBrickmapGenerateJob : public RenderJob {
public:
    static constexpr int32_t kPriority = 6000000;

    explicit DualLevelBrickmapGenerateJob(DualLevelBrickmap* brickmap);

    int32_t GetPriority() const override { return kPriority; }
    void Execute(RenderContext& context, RenderManager& renderManager) override;

private:
    DualLevelBrickmap* m_brickmap;
};

} // namespace Orvane::Fwd
