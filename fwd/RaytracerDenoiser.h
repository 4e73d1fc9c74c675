#pragma once
// The ray-trace denoiser of a render layer: the history it accumulates lit samples into
// (four slots of a render target and a sample count each), its work targets, its history
// mode and its two accumulation counters. Every target is borrowed from the render-target
// cache and given back by ReleaseHistory and ReleaseTargets. Main thread only.

#include <cstdint>

namespace Orvane::D3D11 {
class RenderTarget;
class StructuredBuffer;
} // namespace Orvane::D3D11

namespace Orvane::Fwd {

class BaseShader;
class RenderContext;
class RenderLayer;

class RaytracerDenoiser {
public:
    static constexpr uint32_t kHistorySlotCount = 4;
    static constexpr uint32_t kWorkTargetCount = 2;

    struct HistorySlot {
        D3D11::RenderTarget* m_target = nullptr;
        uint32_t m_count = 0; // samples accumulated into the target
    };

    RaytracerDenoiser();
    // Gives every target back.
    ~RaytracerDenoiser();

    RaytracerDenoiser(const RaytracerDenoiser&) = delete;
    RaytracerDenoiser& operator=(const RaytracerDenoiser&) = delete;

    // Gives the history targets back and zeroes their counts.
    void ReleaseHistory();
    // Gives the work targets back.
    void ReleaseTargets();
    // Samples accumulated since the last reset (the first counter).
    uint32_t GetAccumulatedSampleCount() const { return m_accumulationCounters[0]; }

    // Filters the ray results of one kind (0 diffuse, 1 glossy) of the buffer from the AOV
    // offset on into the layer's lighting buffer. The filter arrives with the ray tracer;
    // until then the results are added unfiltered, diffuse ones times the surface's diffuse
    // colour (the rays carry the light before it).
    void Denoise(RenderContext& context, D3D11::StructuredBuffer* results, RenderLayer& layer, uint32_t aovOffset,
                 uint32_t index);

    HistorySlot m_history[kHistorySlotCount];
    uint32_t m_pixelsPerRay = 1;
    int32_t m_mode = 0; // 1 when the kind's denoiser settings are off
    // The sky light's ambient-occlusion blend mode of the results (0: none), set by the
    // lighting pass before each run.
    int32_t m_ambientOcclusionBlendMode = 0;
    D3D11::RenderTarget* m_workTargets[kWorkTargetCount] = {nullptr, nullptr};
    // 1: a reset of the owner gives history and targets back; otherwise it only restarts
    // the counters.
    int32_t m_historyMode = 0;
    uint32_t m_accumulationCounters[2] = {0, 0};

private:
    BaseShader* m_effect = nullptr; // the shared denoiser effect, made on first use
};

} // namespace Orvane::Fwd
