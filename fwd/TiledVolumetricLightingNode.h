#pragma once
// The engine node behind the volumetric lighting node: haze and smoke lit by the scene's
// lights in front of the surfaces of the render layer it is submitted in. Each frame it
// copies its settings into its lighting object, hangs the object on the current render layer
// (the deferred renderer then accumulates every light that scatters into it) and adds an
// effect drawcall without geometry whose callback composites the result onto the layer.
// "Affecting Lights" limits the lights that scatter when it is not empty; "Excluded Lights"
// never scatter.
#include "fwd/RenderJob.h"
#include "fwd/TiledVolumetricLighting.h"
#include "scenegraph/BaseNode.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/NodeInput.h"

#include <cstdint>

namespace Orvane::Scenegraph {
struct DrawState;
}

namespace Orvane::Fwd {

class BaseShader;
class RenderContext;
class RenderManager;

// Queued before the alpha pass; its execution does nothing.
class TiledVolumetricLightingJob : public RenderJob {
public:
    static constexpr int32_t kPriority = 20000;
    int32_t GetPriority() const override { return kPriority; }
};

class TiledVolumetricLightingNode : public Scenegraph::BaseNode {
public:
    TiledVolumetricLightingNode();
    ~TiledVolumetricLightingNode() override;

    // "Affecting Lights", "Excluded Lights", then the inputs of the base.
    uint32_t GetInputs(Scenegraph::InputList& out) override;
    // "Sample Density", "Uniform Scattering", "Max Depth Range", "Shadow Noise", "Smokiness",
    // "Smoke Scale", "Smoke Speed", then the base's.
    uint32_t GetEnvelopes(Scenegraph::EnvelopeList& out) override;

    // Nothing unless enabled and the frame has the G-buffer pass and the alpha pass: queues
    // the job, refreshes the lighting object's settings, adds the composite drawcall and
    // puts the object into the current render layer's volumetric slot.
    void Submit(Scenegraph::RenderContext& context, Scenegraph::BaseRenderManager& renderManager) override;

    // The composite drawcall's work: composites with the current "Uniform Scattering".
    static bool CompositeTiledVolumetricLighting(TiledVolumetricLightingNode* node, void* unused,
                                                 RenderContext& context, const Scenegraph::DrawState& drawState);

    TiledVolumetricLighting& GetVolumetricLighting() { return m_volumetricLighting; }
    const TiledVolumetricLighting& GetVolumetricLighting() const { return m_volumetricLighting; }
    Scenegraph::NodeInput& GetAffectingLightsInput() { return m_affectingLightsInput; }
    Scenegraph::NodeInput& GetExcludedLightsInput() { return m_excludedLightsInput; }
    TiledVolumetricLightingJob* GetRenderJob() const { return m_renderJob; }

    Scenegraph::NodeInput m_affectingLightsInput{"Affecting Lights", 1000};
    Scenegraph::NodeInput m_excludedLightsInput{"Excluded Lights", 1000};
    TiledVolumetricLighting m_volumetricLighting;
    TiledVolumetricLightingJob* m_renderJob = nullptr;
    uint32_t m_numDepthSlices = 64; // used clamped to 1..512
    int32_t m_smokeTimeMode = 0;    // 0 accumulated deltas, 1 locked to the document time
    Scenegraph::Envelope m_maxDepthRange{"Max Depth Range", 0.0f};
    Scenegraph::Envelope m_uniformScattering{"Uniform Scattering", 0.0f};
    Scenegraph::Envelope m_shadowNoise{"Shadow Noise", 0.0f};
    Scenegraph::Envelope m_smokiness{"Smokiness", 0.0f};
    Scenegraph::Envelope m_smokeScale{"Smoke Scale", 1.0f};
    Scenegraph::Envelope m_smokeSpeed{"Smoke Speed", 1.0f};
    Scenegraph::Envelope m_sampleDensity{"Sample Density", 0.1f};
    // Written by the framework node: the "Shader" resource's effect (not owned; null: the
    // built-in one).
    BaseShader* m_shader = nullptr;

private:
    static void CompositeCallback(RenderContext& context, void* data);
};

} // namespace Orvane::Fwd
