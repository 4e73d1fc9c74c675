#pragma once
// The deferred renderer owned by the render manager: it lights the G-buffers of the frame's
// deferred layers and composes them. Here it carries its settings; lighting, MSAA resolve,
// sample accumulation and picking are added with the deferred lighting path, and until
// then they do nothing (picking finds nothing).

#include "Core/System/DynamicArray.h"
#include "fwd/DeferredLightEntry.h"

#include <cstdint>

namespace Orvane::Core {
class Vector3;
}
namespace Orvane::D3D11 {
class ConstantBuffer;
class RenderTarget;
}
namespace Orvane::Scenegraph {
class BaseNode;
}

namespace Orvane::Fwd {

class BaseShader;
struct DeferredLight;
class DualLevelBrickmap;
class RenderContext;
class RenderLayer;
class RenderManager;

class DeferredRenderer {
public:
    DeferredRenderer();
    ~DeferredRenderer();

    DeferredRenderer(const DeferredRenderer&) = delete;
    DeferredRenderer& operator=(const DeferredRenderer&) = delete;

    // Frame preparation, at the end of the manager's PrepareDrawcalls.
    void AddRenderJobs(RenderContext& context, RenderManager& renderManager);
    // Resolves the layer's multi-sampled targets.
    void ResolveMSAALayer(RenderContext& context, RenderManager& renderManager, RenderLayer& layer);
    // Adds the colour target into the accumulation target (the first sample replaces it).
    void AccumulateRenderPass(RenderContext& context, D3D11::RenderTarget* colour, D3D11::RenderTarget* accumulation,
                              bool firstSample);
    // Writes the accumulation target, divided by the sample count, into the current target.
    void CompositeAccumulationBuffer(RenderContext& context, D3D11::RenderTarget* accumulation, uint32_t sampleCount);
    // The node, position and value under the pixel; false when nothing is there.
    bool EvaluatePicking(int32_t x, int32_t y, RenderContext& context, bool keepBuffers, Scenegraph::BaseNode** node,
                         Core::Vector3* position, float* value);

    // Effects of the lighting and shadow steps; null until they are loaded. Not owned.
    BaseShader* m_lightingShader = nullptr;
    BaseShader* m_shadowShader = nullptr;
    // The renderer's own effects, used when a scene sets no override. Not owned.
    BaseShader* m_defaultLightingShader = nullptr;
    BaseShader* m_defaultShadowShader = nullptr;
    uint8_t m_reservedSwitch = 0; // carried from the scene
    uint8_t m_dither = 1;
    DualLevelBrickmap* m_brickMap = nullptr; // the scene's while ray tracing is on

    // ---- Light records and light lists (DeferredRendererLights.cpp) ----------------------
    using DeferredLightList = Core::DynamicArray<DeferredLightEntry>;

    // Sorts the context's light records into the frame's light lists and writes the
    // unshadowed directional lights into m_directionalLightBuffer (at most
    // kMaxDeferredLights; further ones are dropped with one warning per call).
    void CollectLights(RenderContext& context);
    // Writes the GPU record of one light; the context gives the render manager (linear-space
    // lighting and the lights' object masks). Every field but the two padding words is written.
    void PackLight(DeferredLight& out, const DeferredLightEntry& entry, RenderContext& context) const;
    // Gives the resources of the shadow-mapped and ray-traced lights back to the cache.
    void ReleaseLightResources();
    // A new constant buffer of 256 jittered offsets, one per cell of a 16 x 16 grid over the
    // square -1..1, in an order that is the same on every run. Null without a device.
    static D3D11::ConstantBuffer* CreateAreaLightSampleBuffer();
    // The 256 records (x, y, 0, 0) that CreateAreaLightSampleBuffer uploads.
    static void FillAreaLightSamples(float samples[][4]);

    DeferredLightList m_shadowMappedLights;
    DeferredLightList m_unshadowedLights;
    DeferredLightList m_unshadowedAreaLights;
    DeferredLightList m_scatteringLights;
    DeferredLightList m_skyLights;
    DeferredLightList m_raytracedLights;
    DeferredLightList m_batchedShadowLights; // per layer, filled by the lighting pass
    DeferredLightList m_singleShadowLights;  // per layer, filled by the lighting pass
    D3D11::ConstantBuffer* m_directionalLightBuffer = nullptr; // "DirectionalLightBuffer"
    uint32_t m_numDirectionalLights = 0;
    D3D11::ConstantBuffer* m_areaLightSamplesBuffer = nullptr;
    // ---------------------------------------------------------------------------------------
};

} // namespace Orvane::Fwd
