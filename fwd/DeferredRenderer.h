#pragma once
// The deferred renderer owned by the render manager: it lights the render layers of a view
// after their G-buffers are drawn and carries the output path of the frame (shadow maps,
// tile lists and lighting, composition, scattering and transparency around the Alpha pass,
// MSAA resolve, post-effect replay and the copy to the output). It has no frame loop of
// its own: its twelve jobs are queued once per frame on the render manager's passes, and
// the manager runs them in priority order before and after those passes.
//
// Its effects, the full-screen quad and the Poisson samples are shared by every renderer
// of the process. Main thread only.

#include "fwd/RenderJob.h"

#include "Core/System/DynamicArray.h"
#include "Core/Math/Matrix.h"
#include "fwd/DeferredLightEntry.h"

#include <cstdint>

namespace Orvane::Core {
class Matrix4;
class Vector2;
class Vector3;
}
namespace Orvane::D3D11 {
class ConstantBuffer;
class DepthStencil;
class DrawIndirectArgumentBuffer;
class GenerateDrawCall;
class RenderTarget;
class ShaderTechnique;
class StructuredBuffer;
class Texture;
class TextureArray;
} // namespace Orvane::D3D11
namespace Orvane::Scenegraph {
class BaseNode;
}

namespace Orvane::Fwd {

class BaseGeometry;
class BaseShader;
struct DeferredLight;
class DualLevelBrickmap;
class PoissonSamplesBuffer;
class RenderContext;
class RenderLayer;
class RenderManager;

class DeferredRenderer {
public:
    static constexpr uint32_t kMaxDeferredLights = 128;
    static constexpr uint32_t kDeferredLightStride = 512;
    static constexpr uint32_t kDirectionalLightBufferSize = 12304;

    // One effect slot: the effect the code paths use and the process-wide built-in one.
    struct EffectSlot {
        BaseShader* m_active = nullptr; // set to m_shared at first use, or by the scene
        BaseShader* m_shared = nullptr; // one reference held by the renderer
        // The active effect, made the shared one first when it is still null.
        BaseShader* Use();
    };

    // The ten built-in effects, in the order the constructor takes them.
    enum SharedEffect : uint32_t {
        kDeferredLighting = 0,
        kTileCulling,
        kDeferredShadowing,
        kAreaLight,
        kRimLighting,
        kSkyLight,
        kShadowRayGenerators,
        kShadows,
        kCompositing,
        kCSBuffers,
        kSharedEffectCount
    };
    // The name under which a shared effect is created (null past the last).
    static const char* GetSharedEffectName(uint32_t index);
    // The process-wide instance of a shared effect or of the quad; null while no renderer
    // holds it.
    static BaseShader* GetSharedEffect(uint32_t index);
    static BaseGeometry* GetSharedQuad();

    // A job of the renderer: a render job that knows its renderer.
    class Job : public RenderJob {
    public:
        explicit Job(DeferredRenderer* renderer) : m_renderer(renderer) {}
        DeferredRenderer* m_renderer; // not owned
    };

#define ORV_DEFERRED_JOB(Name, Priority)                                                                \
    class Name : public Job {                                                                         \
    public:                                                                                           \
        static constexpr int32_t kPriority = Priority;                                                \
        using Job::Job;                                                                               \
        int32_t GetPriority() const override { return kPriority; }                                   \
        void Execute(RenderContext& context, RenderManager& renderManager) override;                  \
    };
    ORV_DEFERRED_JOB(PreLightingRenderJob, 1000)
    ORV_DEFERRED_JOB(LightAccumulationRenderJob, 10000)
    ORV_DEFERRED_JOB(EarlyCompositeRenderJob, 20000)
    ORV_DEFERRED_JOB(CompositeRenderJob, 30000)
    ORV_DEFERRED_JOB(EnvmapApplyRenderJob, 40000)
    ORV_DEFERRED_JOB(ResolveAlphaOITRenderJob, 101)
    ORV_DEFERRED_JOB(ScatteringRenderJob, 101)
    ORV_DEFERRED_JOB(ResolveMSAARenderJob, 1000)
    ORV_DEFERRED_JOB(CopyOutputRenderJob, 100000)
    ORV_DEFERRED_JOB(GenerateOITOffsetCountRenderJob, 101)
#undef ORV_DEFERRED_JOB

    // Replays the post effects of one stage (0 or 2) on every used layer.
    class ApplyPostFXRenderJob : public Job {
    public:
        ApplyPostFXRenderJob(DeferredRenderer* renderer, int32_t stage, int32_t priority)
            : Job(renderer), m_stage(stage), m_priority(priority)
        {
        }
        int32_t GetPriority() const override { return m_priority; }
        void Execute(RenderContext& context, RenderManager& renderManager) override;
        int32_t m_stage;
        int32_t m_priority;
    };

    // Creates the jobs; with a render device also takes the shared effects and the quad and
    // creates the light buffers, argument buffers, sample sets and the draw-call generator.
    // Without a device the GPU members stay null and the jobs and their queueing work alone.
    DeferredRenderer();
    virtual ~DeferredRenderer();

    DeferredRenderer(const DeferredRenderer&) = delete;
    DeferredRenderer& operator=(const DeferredRenderer&) = delete;

    // Queues the jobs on the frame's pixel-count (-9), G-buffer (-5) and Alpha (1) passes,
    // once per frame; called at the end of the manager's PrepareDrawcalls.
    void AddRenderJobs(RenderContext& context, RenderManager& renderManager);

    // The work of the jobs. Stages that arrive with later parts of the lighting path do
    // nothing yet.
    void GenerateShadowMaps(RenderContext& context, RenderManager& renderManager);
    // Tile lists of every deferred layer, then the lighting of every layer.
    void AccumulateLighting(RenderContext& context);
    void GenerateTileLists(RenderContext& context);
    // Classifies one layer's G-buffer into its tile data (DeferredRendererTiles.cpp); the
    // seven tile slots of the layer are replaced as a group.
    void GenerateTileMSAAList(RenderContext& context, RenderLayer& layer);
    // Reduces the layer's transparency depths per tile; runs after its tile pass when the
    // layer holds its transparency count buffer. Virtual so that a test can see it reached.
    virtual void DownsampleOITDepths(RenderContext& context, RenderLayer& layer);
    void LightLayers(RenderContext& context);
    void ResolveAlphaOIT(RenderContext& context, RenderManager& renderManager);
    void GenerateLightScattering(RenderContext& context);
    void ResolveMSAA(RenderContext& context, RenderManager& renderManager);
    void GenerateOITOffsetCounts(RenderContext& context, RenderManager& renderManager);

    // Resolves the layer's multi-sampled targets.
    void ResolveMSAALayer(RenderContext& context, RenderManager& renderManager, RenderLayer& layer);
    // One layer's resolve (DeferredRendererResolve.cpp); `clearGammaAfterConversion` clears
    // the output gamma flag after the linear-to-gamma step.
    void ResolveLayer(RenderContext& context, RenderManager& renderManager, RenderLayer& layer,
                      bool clearGammaAfterConversion);
    // Draws technique `name` of the compositing effect into a new one-sample target that
    // replaces the layer's composition target; false when the technique is missing.
    bool ReplaceCompositionTarget(RenderContext& context, RenderLayer& layer, const char* name);
    // ---- Sub-sample accumulation and picking (DeferredRendererAccumulation.cpp) ---------
    // Adds the source's colour into the accumulation target, cleared first when `clear`.
    void AccumulateRenderPass(RenderContext& context, D3D11::RenderTarget* accumulationTarget,
                              D3D11::RenderTarget* source, bool clear);
    // Draws the average of `passCount` accumulated sub-samples onto the current render
    // target with the first used layer's alpha and alpha mode.
    void CompositeAccumulationBuffer(RenderContext& context, RenderManager& renderManager,
                                     D3D11::RenderTarget* accumulationTarget, uint32_t passCount);
    // The technique that composes an accumulation target for a layer alpha mode.
    static const char* GetAccumulationTechnique(int32_t alphaMode);
    // The 64-bit object value stored in the picking target under the screen position (-1..1,
    // y up), with the world position and device depth there; 0 when nothing could be read.
    // Blocks until the GPU has written the answer.
    uint64_t EvaluatePicking(Core::Vector3& outPosition, float& outDepth, RenderContext& context,
                             const Core::Vector2& screenPosition, D3D11::RenderTarget* pickingTarget,
                             D3D11::DepthStencil* depthTarget);
    // The pixel position ("PICKINGPOSITION") of a screen position on a w x h picking target.
    static void GetPickingPosition(uint32_t width, uint32_t height, float x, float y, float out[2]);
    // The bytes of the picking record that are read back.
    static constexpr uint32_t kPickingRecordElements = 4;
    static constexpr uint32_t kPickingRecordStride = 8;

    // ---- Order-independent transparency (DeferredRendererTransparency.cpp) --------------
    // A transparent sample of the sample buffer: RGBA8 colour, packed normal, projected depth.
    struct OITSample {
        uint32_t m_colour;
        uint32_t m_normal;
        float m_depth;
    };
    static constexpr uint32_t kOITSampleStride = 12;
    static constexpr uint32_t kOITSamplesPerPixel = 4;
    // One slot of the AlphaOIT pass's per-pixel fragments: RGBA8 colour, depth bits.
    static constexpr uint32_t kAlphaOITSlots = 8;
    // The 8 x 8 groups of the per-pixel transparency work over a w x h layer (one per tile).
    static void GetOITGroups(uint32_t width, uint32_t height, uint32_t& groupsX, uint32_t& groupsY);
    // The sizes of the three reductions of the tile depth bounds (w >> 1, >> 2, >> 3); the
    // last are those the layer keeps.
    static void GetOITDepthBoundSizes(uint32_t width, uint32_t height, uint32_t sizes[3][2]);

    // ---- Light scattering (DeferredRendererScattering.cpp) -------------------------------
    static constexpr uint32_t kScatteringLightBatch = 32;
    // Whether a scattering light is packed for a layer: the layer includes it and the
    // layer's volumetric lighting node (when it has one) does not take it.
    static bool IsScatteringLightPacked(const RenderLayer& layer, const DeferredLightEntry& entry,
                                        const RenderContext& context);

    // --- jobs (owned, one reference each) ------------------------------------------------
    PreLightingRenderJob* m_preLightingJob = nullptr;
    LightAccumulationRenderJob* m_lightAccumulationJob = nullptr;
    CompositeRenderJob* m_compositeJob = nullptr;
    EarlyCompositeRenderJob* m_earlyCompositeJob = nullptr;
    EnvmapApplyRenderJob* m_envmapApplyJob = nullptr;
    CopyOutputRenderJob* m_copyOutputJob = nullptr;
    ScatteringRenderJob* m_scatteringJob = nullptr;
    ResolveMSAARenderJob* m_resolveMSAAJob = nullptr;
    ApplyPostFXRenderJob* m_applyPostFXBeforeResolveJob = nullptr; // stage 2
    ApplyPostFXRenderJob* m_applyPostFXJob = nullptr;              // stage 0
    GenerateOITOffsetCountRenderJob* m_oitOffsetCountJob = nullptr;
    ResolveAlphaOITRenderJob* m_resolveAlphaOITJob = nullptr;

    // --- GPU resources (owned) -----------------------------------------------------------
    D3D11::Texture* m_ltcTransformTable = nullptr;
    D3D11::Texture* m_ltcMagnitudeTable = nullptr;
    D3D11::DrawIndirectArgumentBuffer* m_dispatchArgs = nullptr;        // dispatch
    D3D11::DrawIndirectArgumentBuffer* m_tileJobDispatchArgs = nullptr; // dispatch
    D3D11::DrawIndirectArgumentBuffer* m_rayHitDispatchArgs = nullptr;  // dispatch
    D3D11::DrawIndirectArgumentBuffer* m_drawArgs = nullptr;            // instanced draw
    D3D11::GenerateDrawCall* m_generateDrawCall = nullptr;
    // Batches of DeferredLight records, CPU-written.
    D3D11::StructuredBuffer* m_deferredLightBuffer = nullptr;
    D3D11::StructuredBuffer* m_areaLightBuffer = nullptr;
    D3D11::StructuredBuffer* m_scatteringLightBuffer = nullptr;
    uint32_t m_numDeferredLights = 0;   // records packed for the current batch, each buffer
    uint32_t m_numAreaLights = 0;
    uint32_t m_numScatteringLights = 0;
    D3D11::ConstantBuffer* m_directionalLightBuffer = nullptr;
    PoissonSamplesBuffer* m_poissonSamplesBuffer = nullptr; // the shared one, one reference
    D3D11::ConstantBuffer* m_areaLightSamplesBuffer = nullptr;
    D3D11::StructuredBuffer* m_pickingStagingBuffer = nullptr;

    uint32_t m_numDirectionalLights = 0;
    uint32_t m_ditherOutput = 0; // written by the scene per view; read by the output copy
    uint8_t m_reservedSwitch = 0; // carried from the scene

    // --- effects ---------------------------------------------------------------------------
    // The scene sets the active effects of m_shadowsShader and m_csBuffersShader at every
    // view (its override, else the shared one); the others are set at their first use.
    EffectSlot m_deferredLightingShader;
    EffectSlot m_tileCullingShader;
    EffectSlot m_deferredShadowingShader;
    EffectSlot m_areaLightShader;
    EffectSlot m_rimLightingShader;
    EffectSlot m_skyLightShader;
    EffectSlot m_compositingShader;
    EffectSlot m_shadowsShader;
    EffectSlot m_csBuffersShader;
    EffectSlot m_shadowRayGeneratorsShader;
    // The slot of a shared effect index.
    EffectSlot& Slot(uint32_t index);

    BaseGeometry* m_quadGeometry = nullptr;     // the shared full-screen quad, one reference
    BaseGeometry* m_tileQuadGeometry = nullptr; // owned; streamless, sized by the composition
    DualLevelBrickmap* m_rayTracer = nullptr;   // the scene's while ray tracing is on; not owned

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

    // ---- Composition and output copy (DeferredRendererComposite.cpp) ---------------------
    // Composes every enabled, tiled layer whose composite-early flag equals `early` into its
    // composition target (tile-classified, or the view mode's debug view), then its
    // transparent samples over it.
    void CompositeLayers(RenderContext& context, bool early);
    // Draws the composition targets of the used layers, in composite order, onto the current
    // render target (or hands a single suitable one to the device), then gives the lights'
    // resources back.
    void CopyToOutput(RenderContext& context);
    // The lit layer's light (with its ambient colour) into the target, for the lighting-bake
    // nodes; only while the compositing slot has an active effect.
    void OutputLightingBuffer(D3D11::RenderTarget* target, RenderContext& context, RenderManager& renderManager,
                              RenderLayer& layer);
    // Composes the layer's lit transparent samples over its composition target.
    void CompositeOIT(RenderContext& context, RenderLayer& layer);
    // The sum of the colours (omni-ambient lights) and ambient colours (other lights) of the
    // context's lights that reach every object and that the layer includes.
    void GetTotalAmbientColour(const RenderContext& context, const RenderLayer& layer, float colour[4]) const;
    // The debug technique of a view mode; null for the tile-classified composition.
    static const char* GetViewModeTechnique(uint32_t viewMode, bool normalRenderMode, bool deferredShading);
    // The output-copy technique of an alpha mode (0 and 7 copy, the others blend).
    static const char* GetCopyTechnique(int32_t alphaMode, bool blend);
    // Whether an output mode draws a layer of the output selection, and on which side
    // (modes 0 and 1: bit 0 of the selection; 2 and 3: only layers whose bit 0 is mode - 2,
    // side 0). Other modes draw like mode 0.
    static bool GetOutputSide(int32_t outputMode, uint32_t outputSelection, uint32_t& side);
    // Thread groups of the tile analysis over a w x h G-buffer: one thread per tile, 8 x 8
    // tiles a group.
    static void GetCompositeTileGroups(uint32_t width, uint32_t height, uint32_t& groupsX, uint32_t& groupsY);
    // Draws technique `name` of the compositing effect with the full-screen quad onto the
    // current target; false when it is missing.
    bool DrawCompositeQuad(RenderContext& context, const char* name);
    // The tile-classified composition of one layer.
    void CompositeLayerTiles(RenderContext& context, RenderLayer& layer);

    // ---- Shadow maps (DeferredRendererShadows.cpp) ---------------------------------------
    // What the shadow-map stage makes for a light of a type, shadow map type and size.
    struct ShadowMapSizes {
        uint32_t m_depthSize = 0;    // spot depth map (0: none)
        uint32_t m_depthSamples = 0;
        uint32_t m_normalMapSize = 0; // R16G16 target (0: none)
        uint32_t m_minMaxLevels[5] = {};
        uint32_t m_minMaxLevelCount = 0;
        uint32_t m_varianceSize = 0; // spot variance texture and companion (0: none)
        uint32_t m_varianceMips = 0;
        uint32_t m_pointSize = 0;    // point depth array, six slices (0: none)
        bool m_pointDepthKept = false; // the depth array stays in the entry
        uint32_t m_variancePointSize = 0; // six-face variance array (0: none)
        uint32_t m_variancePointMips = 0;
    };
    static ShadowMapSizes GetShadowMapSizes(int32_t lightType, int32_t shadowMapType, uint32_t shadowMapSize);
    // The clip-space shadow jitter J(index) of a map of the given size, in [-2/size, 2/size).
    static float ShadowJitter(uint32_t index, uint32_t size);
    // The spot light's depth-bias factor for the eye position: 1 on the cone, up to 5 at
    // the attenuation distance from it.
    static float ShadowBiasFactor(const Scenegraph::LightRecord& light, const Core::Vector3& eye);
    // The rotation whose third row is the view direction of cube face 0..5.
    static Core::Matrix4 GetCubeFaceRotation(uint32_t face);
    // Triangles the sharp-shadow capture buffer holds: the requested count, at most what a
    // storage buffer of maxBytes takes at 28 bytes each (captures past it are dropped).
    static constexpr uint32_t kSharpSpotTriangles = 4194304;
    static constexpr uint32_t kSharpPointTriangles = 12582912;
    static constexpr uint32_t kSharpTriangleStride = 28;
    static uint32_t GetSharpShadowCapacity(uint32_t requested, uint64_t maxBytes);
    // "LIGHTBACKPROJECTPROPERTIES" for a shadow far distance.
    static void GetLightBackProjectProperties(float shadowFar, float out[4]);

    void GenerateLightShadowMaps(DeferredLightEntry& entry, RenderContext& context, RenderManager& renderManager);
    D3D11::RenderTarget* RenderSpotShadowMap(RenderContext& context, DeferredLightEntry& entry, uint32_t size,
                                             uint32_t samples);
    D3D11::TextureArray* RenderPointShadowMap(RenderContext& context, DeferredLightEntry& entry, uint32_t size);
    D3D11::RenderTarget* GenerateMinMaxShadowMap(RenderContext& context, D3D11::DepthStencil* depth,
                                                 DeferredLightEntry& entry);
    // The exponential variance map of a spot depth map (blurred, with its mips) and its
    // companion target; null when a technique is missing.
    D3D11::Texture* GenerateVarianceShadowMap(D3D11::RenderTarget** companion, RenderContext& context,
                                              D3D11::DepthStencil* depth, DeferredLightEntry& entry);
    // The exponential variance array of a point depth array (six faces, blurred, with its
    // mips); null when a technique is missing.
    D3D11::TextureArray* GenerateVariancePointShadowMap(RenderContext& context, D3D11::TextureArray* depth,
                                                        DeferredLightEntry& entry);
    // Draws the variance map into slice sliceIndex of the render manager's forward shadow
    // array with the technique; false (nothing drawn) for a negative index, an index past the
    // slices, or a missing array, map or technique.
    bool CopyVarianceShadowMap(RenderContext& context, RenderManager& renderManager, D3D11::Texture* variance,
                               int32_t sliceIndex, D3D11::ShaderTechnique* technique);
    // Mip 0's render target of a variance map; logs the assertion "rtLevel0" when there is none.
    static D3D11::RenderTarget* GetVarianceLevel0Target(const Core::DynamicArray<D3D11::RenderTarget*>& levels);
    // The point lights' six face matrices while their map is drawn.
    Core::Matrix4 m_pointShadowFaceMatrices[6];

    // ---- Imperfect shadow maps (DeferredRendererImperfectShadows.cpp) --------------------
    // The texel of a direction from a light in an octahedral imperfect shadow map of
    // size x size texels (the effects' ImperfectShadowMapTexel).
    static void GetImperfectShadowTexel(const Core::Vector3& direction, uint32_t size, uint32_t& x, uint32_t& y);
    // A multi-point or mesh-area light: its generated light list and their count into the
    // entry; for a shadowed multi-point light with a point cloud, the imperfect shadow-map
    // atlas with the cloud's points taken into every light's map.
    void GenerateMeshLightShadowMaps(DeferredLightEntry& entry, RenderContext& context);

    DeferredLightList m_shadowMappedLights;
    DeferredLightList m_unshadowedLights;
    DeferredLightList m_unshadowedAreaLights;
    DeferredLightList m_scatteringLights;
    DeferredLightList m_skyLights;
    DeferredLightList m_raytracedLights;
    DeferredLightList m_batchedShadowLights; // per layer, filled by the lighting pass
    DeferredLightList m_singleShadowLights;  // per layer, filled by the lighting pass

    // ---- Deferred lighting pass (DeferredRendererLighting.cpp) ---------------------------
    // A job of a light or batch on one 8 x 8 tile, appended by the tile-culling kernels
    // and read by the lighting kernels.
    struct TileJob {
        uint32_t m_tileIndex;  // the tile's index in the layer's tile list
        uint32_t m_lightMask;  // the batch's lights that reach the tile
        uint32_t m_pixel;      // pixel position of the tile: x | y << 16
        uint32_t m_reserved;   // zero
    };
    static constexpr uint32_t kUnshadowedLightBatch = 16;
    static constexpr uint32_t kUnshadowedAreaLightBatch = 32;
    static constexpr uint32_t kShadowLightBatch = 4;
    static constexpr uint32_t kMaxTileDispatchElements = 4194304;

    // Lights one layer: unshadowed batches, ray-traced and sky lights, directional lights,
    // rim light, shadow-mapped lights, denoising, the volumetric record and the frame's
    // lighting jobs that apply to it.
    void RenderLighting(RenderContext& context, RenderManager& renderManager, RenderLayer& layer);
    // ---- Shadow buffers and ray-traced lights (DeferredRendererShadowBuffers.cpp) --------
    // The packed tile shadow buffer of up to four lights of the list from `first` (channel
    // k, bits 8k..8k+7, holds the k-th light that takes one), blurred, and its depth
    // texture; both borrowed from the render-target cache for the caller to give back.
    // Null without the shadowing effect, the layer's G-buffer or lights.
    virtual D3D11::Texture* GenerateShadowBuffersLayer(D3D11::Texture** depth, RenderContext& context,
                                                       RenderManager& renderManager, RenderLayer& layer,
                                                       DeferredLightList& lights, uint32_t first);
    // The same over ray-hit samples: one packed word per element of the ray-hit lighting
    // buffer, evaluated from m_rayHitDispatchArgs (prepared by the caller). Borrowed.
    D3D11::StructuredBuffer* GenerateShadowBuffersBuffer(RenderContext& context, D3D11::StructuredBuffer* lighting,
                                                         RenderLayer& layer, DeferredLightList& lights,
                                                         uint32_t first);
    // Blurs the channels of the colour-write mask (red 1, green 2, blue 4, alpha 8) of the
    // shadow buffer along x, then y, edge-aware through the depth texture; the others keep
    // their values. The buffer is replaced by the blurred one.
    void BlurTileShadowBuffer(RenderContext& context, D3D11::Texture*& shadow, D3D11::Texture* depth, uint32_t mask);
    // True when the light's affected-object mask is not all ones.
    static bool IsLightRestricted(const Scenegraph::LightNode* light, const RenderManager& renderManager);
    // Traces the shadow rays of one light from the layer's visible pixels and lights them
    // into the lighting buffer (here the layer's shadow-ray result buffer).
    virtual void RaytraceLightsource(D3D11::StructuredBuffer* lighting, RenderContext& context,
                                     RenderManager& renderManager, RenderLayer& layer, DeferredLightEntry& entry,
                                     uint32_t aovSize, bool translucent);
    // The same over ray-hit samples (kind 0 G-buffer samples, 1 point-based GI records).
    virtual void RaytraceLightsourceCSBuffer(D3D11::StructuredBuffer* lighting, RenderContext& context,
                                             RenderManager& renderManager, D3D11::StructuredBuffer* samples,
                                             D3D11::StructuredBuffer* sampleCount, RenderLayer& layer,
                                             uint32_t sampleKind, DeferredLightEntry& entry, bool translucent);

    // Culls the tiles the light reaches into a job buffer and evaluates its shadow over
    // them with the technique, one group per job.
    void EvaluateLightTiles(RenderContext& context, RenderLayer& layer, DeferredLightEntry& entry, BaseShader* effect,
                            D3D11::ShaderTechnique* evaluation, BaseShader* tile, D3D11::ShaderTechnique* culling,
                            uint32_t tileCount);
    // The ray-traced shadow of an area light into channel k of the shadow buffer, then its
    // penumbrae filtered; answers the buffer that replaces `shadow`.
    D3D11::Texture* RaytraceAreaLightShadows(D3D11::Texture* shadow, RenderContext& context,
                                             RenderManager& renderManager, RenderLayer& layer,
                                             DeferredLightEntry& entry, const DeferredLight& record, uint32_t channel,
                                             uint32_t tileCount);
    // How the rays of one traced light are cut into batches of tiles.
    struct RayBatchPlan {
        uint32_t m_raysPerTile = 0;   // r
        uint32_t m_tilesPerBatch = 0; // b, bounded so that the ray buffer fits
        uint32_t m_batchCount = 0;
        uint32_t m_capacity = 0;      // rays of the ray buffer: r x min(b, tiles)
    };
    static constexpr uint32_t kShadowRayStride = 80;
    static constexpr uint32_t kRayResultStride = 16;
    // r = 64 x max(samples, 1) with the MSAA switch on, else 64; b = budget rays / r, at
    // most what a storage buffer of maxBufferBytes holds at 80 bytes a ray (0: no limit).
    static RayBatchPlan PlanRayBatches(uint32_t tileCount, uint32_t msaaSamples, bool msaaSwitch, uint32_t budgetRays,
                                       uint64_t maxBufferBytes);
    // Rays of the ray-hit variant: the samples, twice with both techniques, at most what a
    // storage buffer of maxBufferBytes holds (0: no limit).
    static uint32_t GetCSBufferRayCapacity(uint32_t samples, bool bothTechniques, uint64_t maxBufferBytes);
    // The contributions of P sample passes of the ray-traced area-light path: an integer
    // line walk that spreads 255 over the passes (P up to 254 sums to 255).
    static uint32_t GetSamplePassContributions(uint32_t passes, uint32_t* out, uint32_t capacity);
    // The largest storage buffer the ray buffers may use: the device's limit, or the test
    // override when set (~0: no limit).
    static uint64_t GetMaxRayBufferBytes();
    static uint64_t s_maxRayBufferBytesOverride; // 0: the device's
    // Process-wide counters of the traced lights (G) and of the area-light sample passes (H).
    static uint32_t s_raytracedLightCounter;
    static uint32_t s_shadowRayPassCounter;
    // The sky-light step of one sky light; may create the shadow-ray result buffer.
    virtual void RenderSkyLight(D3D11::StructuredBuffer*& results, RenderContext& context,
                                RenderManager& renderManager, RenderLayer& layer, DeferredLightEntry& entry,
                                uint32_t aovSize);
    // The ambient-occlusion blend mode the last sky light set (0: none).
    int32_t m_skyAmbientOcclusionBlendMode = 0;

    // ---- Sky-light lighting (DeferredRendererSkyLight.cpp) -------------------------------
    // The sky-light step of ray-hit lighting for one sky light over the samples of
    // LightRayResults (the same arguments and the entry).
    void RenderSkyLightCSBuffer(D3D11::StructuredBuffer* output, RenderContext& context, RenderManager& renderManager,
                                D3D11::StructuredBuffer* samples, D3D11::StructuredBuffer* sampleCount,
                                RenderLayer& layer, uint32_t sampleKind, DeferredLightEntry& entry);
    // Screen pixels that share one traced ray in the current layer (P), set by the lighting
    // pass before its sky step.
    uint32_t m_pixelsPerRay = 1;
    // Process-wide counters of the traced sky passes: screen tiles (f) and ray hits (c).
    static uint32_t s_skyRayFrameCounter;
    static uint32_t s_skyRayHitCounter;

    // ---- Ray-hit lighting (DeferredRendererRayHitLighting.cpp) ---------------------------
    static constexpr uint32_t kRayHitSamplesPerGroup = 256;
    static constexpr uint32_t kRayHitLightBatch = 32;
    static constexpr uint32_t kMaxRayHitDispatchElements = 268435456;
    // Lights the samples of `samples` (sampleKind 0: DeferredGBufferSample records, 1:
    // PBGIPoint records; their count in element 0 of `sampleCount`) with the frame's lights
    // into `output`, one RGBA16 element per sample, then hands the same arguments to the
    // frame's lighting jobs. Called within a frame after the lights are collected and the
    // shadow maps drawn.
    void LightRayResults(D3D11::StructuredBuffer* output, RenderContext& context, RenderManager& renderManager,
                         D3D11::StructuredBuffer* samples, D3D11::StructuredBuffer* sampleCount, RenderLayer& layer,
                         uint32_t sampleKind);
    // The sum of the colours (omni-ambient lights) and ambient colours (other lights) of the
    // context's lights that reach every object, whatever the layer's light lists say.
    void GetRayHitAmbientColour(const RenderContext& context, float colour[4]) const;
    // The ambient-occlusion channel of the current LightRayResults call, set by its sky lights.
    uint32_t m_rayHitAmbientOcclusionChannel = 0;
    // ---------------------------------------------------------------------------------------
};

} // namespace Orvane::Fwd
