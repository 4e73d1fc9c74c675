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
