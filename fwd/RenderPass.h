#pragma once
// One drawing of the frame's elements with one technique of the object uber-shader (depth
// pre-pass, G-buffer, colour, transparency, shadow maps, picking, ...). The scene and the
// nodes create the passes they need each frame through the render manager, attach jobs to
// them, and the manager executes them in the order of their sort keys.
//
// Pass ids in use: 0 forward colour, 1 transparency, 3 shadow map, -5 deferred G-buffer,
// 16 and above overlay layers, and the others of the technique table in RenderPass.cpp.

#include "fwd/RenderJob.h"

#include <cstdint>

namespace Orvane::Scenegraph {
class BaseCameraNode;
}

namespace Orvane::Fwd {

class RenderContext;
class RenderLayer;

class RenderPass {
public:
    static constexpr int32_t kForwardColour = 0;
    static constexpr int32_t kAlpha = 1;
    static constexpr int32_t kShadow = 3;
    static constexpr int32_t kPointShadow = 4;
    static constexpr int32_t kAfterAll = -2;
    static constexpr int32_t kDeferredGBuffer = -5;
    static constexpr int32_t kForwardZPrePass = -18;
    static constexpr int32_t kDeferredZPrePass = -19;
    static constexpr int32_t kAlphaOIT = -23;
    static constexpr int32_t kPicking = -25;
    static constexpr int32_t kColourCube = -27;
    static constexpr int32_t kFirstOverlay = 16;

    RenderPass();
    ~RenderPass();

    RenderPass(const RenderPass&) = delete;
    RenderPass& operator=(const RenderPass&) = delete;

    // Back to a fresh pass of the id: no layer or camera, clear flags and colour 0, weight
    // 1.0, parameter 0, not per-layer, empty job lists (storage kept).
    void Init(int32_t id);

    // The place of the pass in the frame: ascending keys execute first.
    int32_t GetSortOrder() const { return GetSortOrder(m_id); }
    static int32_t GetSortOrder(int32_t id);
    // The uber-shader technique that draws the pass id ("ColorNormal" for unlisted ids).
    static const char* GetTechniqueName(int32_t id);

    // Queue a job to run at the start or the end of the pass's execution; the job must not
    // be null.
    void AddPreJob(const RenderContext& context, RenderJob* job);
    void AddPostJob(const RenderContext& context, RenderJob* job);

    RenderLayer* m_renderLayer = nullptr;              // drawn when the pass is not per-layer
    Scenegraph::BaseCameraNode* m_camera = nullptr;    // null: the context's camera
    int32_t m_id = 0;
    uint32_t m_clearFlags = 0;                          // handed to the layer's BeginPass
    float m_clearColour[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float m_weight = 1.0f;  // the scene sets 0 on the colour pass when a depth pre-pass runs
    uint32_t m_parameter = 0;
    uint32_t m_perLayer = 0; // 1: the pass draws every used render layer
    RenderJobList m_preJobs;
    RenderJobList m_postJobs;
};

} // namespace Orvane::Fwd
