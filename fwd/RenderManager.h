#pragma once
// The renderer's render manager: the one scheduler of GPU work for every view. During a
// view's traversal the nodes hand it render jobs, passes, the render layers they draw
// into, lighting jobs and post-process entries; afterwards it prepares the frame, runs the
// pre-render jobs, executes the passes in their fixed order and runs the post-render jobs.
// It also owns the GPU state tables, buffers and the deferred renderer that drawing code
// shares. One instance per process, shared by the scenes through its reference count.
//
// A view's frame, per temporal sub-sample: BeginFrame; the scene writes the frame settings,
// creates its passes and adds its main layer; the traversal queues work; PrepareDrawcalls;
// then RunPreRenderJobs, ExecuteRenderPasses and RunPostRenderJobs.
//
// Sources: RenderManager.cpp (construction, GPU states, frame lists, jobs, post-processing),
// RenderManagerPasses.cpp (pass creation and execution), RenderManagerCulling.cpp (instance
// culling). Main thread only.

#include "Core/System/DynamicArray.h"
#include "fwd/MaterialParameters.h"
#include "fwd/RenderJob.h"
#include "scenegraph/BaseRenderManager.h"
#include "scenegraph/TransformContext.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Orvane::Core {
class BaseNode;
class BaseTexture;
} // namespace Orvane::Core
namespace Orvane::Gpu {
class BlendState;
class DepthStencilState;
class RasterizerState;
class SamplerState;
} // namespace Orvane::Gpu
namespace Orvane::D3D11 {
class ConstantBuffer;
class DrawIndirectArgumentBuffer;
class GenerateDrawCall;
class StructuredBuffer;
class TextureArray;
} // namespace Orvane::D3D11
namespace Orvane::Scenegraph {
class BaseCameraNode;
class LightNode;
} // namespace Orvane::Scenegraph

namespace Orvane::Fwd {

class BasePostProcessNode;
class BaseShader;
class BaseGeometry;
struct CloneInstanceData;
class DeferredRenderer;
class EffectRenderElement;
class GPUParticleRenderElement;
class MeshRenderElement;
struct ObjectRenderRecord;
class ParticleRenderNode;
using EffectDrawcall = EffectRenderElement;
class LightingRenderJob;
class RenderContext;
class RenderElement;
class RenderLayer;
class RenderManager;
class RenderPass;
class RenderLayerTargetList;
class Shader;
struct ForwardLightingConstantBufferStruct;

// A post effect queued for replay on one render layer at one phase.
struct PostProcessEntry {
    Scenegraph::TransformContext m_snapshot; // the context's transform state when added
    BasePostProcessNode* m_node = nullptr;
    RenderLayer* m_layer = nullptr;          // set by the caller after adding
    uint32_t m_index = 0;                    // position in the list
    int32_t m_phase = 0;                     // set by the caller after adding
};

// Stands in for the frame's render elements in tests: when installed, the element steps of
// the pass execution ask it instead of the element lists.
class RenderManagerTestHook {
public:
    virtual ~RenderManagerTestHook() = default;
    // How many elements the buffered list of the pass holds now.
    virtual uint32_t OnBuildBufferedDrawcallList(RenderContext& context, RenderManager& manager, int32_t passId) = 0;
    virtual void OnRenderBufferedDrawcalls(RenderContext& context, RenderManager& manager, int32_t passId) = 0;
    // How many elements were drawn.
    virtual uint32_t OnRenderDrawcallsForRenderPass(RenderContext& context, RenderManager& manager,
                                                    int32_t passId) = 0;
};

class RenderManager : public Scenegraph::BaseRenderManager {
public:
    static constexpr uint32_t kMaxPasses = 256;
    static constexpr uint32_t kBlendModeCount = 12;
    static constexpr uint32_t kWriteMaskCount = 16;
    static constexpr uint32_t kSamplerCount = 48;
    static constexpr uint32_t kMaterialParameterCount = 128;
    static constexpr uint32_t kMaterialParameterStride = 132;
    static constexpr uint32_t kForwardLightBufferSize = 6448;

    // Raster states: by cull mode (0 none, 1 front faces, 2 back faces), then wireframe.
    enum RasterState : uint32_t { kCullNone = 0, kCullFront = 1, kCullBack = 2, kWireframe = 3, kRasterStateCount = 4 };
    // Depth-stencil states: off; test less-or-equal; test and write.
    enum DepthState : uint32_t { kDepthOff = 0, kDepthTest = 1, kDepthTestWrite = 2, kDepthStateCount = 3 };
    // Sampler addressing (0 wrap, 1 clamp, 2 border, 3 mirror) and filter (0 point, 1 linear,
    // 2 anisotropic).
    static constexpr uint32_t SamplerIndex(uint32_t addressV, uint32_t addressU, uint32_t filter)
    {
        return addressV * 12u + addressU * 3u + filter;
    }

    // Creates the deferred renderer, the buffers, the GPU state tables and the draw-argument
    // generator with its three argument buffers on the render device; without a device the
    // GPU objects stay null and the frame logic works alone.
    RenderManager();
    ~RenderManager() override;

    // --- frame --------------------------------------------------------------------------
    // Empties the frame: elements and post-process entries; the material list back to one
    // default entry (luminosity 1); the settings to their defaults (post-processing and
    // lighting on, the rest off); every queued job, pass job and used layer released once
    // per entry and the lists emptied. Storage is kept.
    void BeginFrame();
    // Recomputes the view-projection matrices, sorts the used layers by their sort value,
    // marks the frame prepared and lets the deferred renderer prepare it.
    void PrepareDrawcalls(RenderContext& context);

    // --- jobs ---------------------------------------------------------------------------
    // Null jobs are ignored. A job queued twice runs twice and counts two usages.
    void AddPreRenderJob(RenderContext& context, RenderJob* job);
    void AddPostRenderJob(RenderContext& context, RenderJob* job);
    // A job already in the frame's lighting list is not added again; no snapshot is taken.
    void AddLightingJob(LightingRenderJob* job);
    void RunPreRenderJobs(RenderContext& context);
    // Also clears the context's post-process depth target and gives a held glow target back.
    void RunPostRenderJobs(RenderContext& context);

    // --- passes (RenderManagerPasses.cpp) ------------------------------------------------
    // The pass of the id, appended when there is none. Pass records never move: the
    // pointer stays valid for the frame.
    RenderPass* GetRenderPass(int32_t id);
    RenderPass* FindRenderPass(int32_t id);
    uint32_t GetRenderPassCount() const { return m_passCount; }
    RenderPass* GetRenderPassAt(uint32_t index) const;
    void ExecuteRenderPasses(RenderContext& context);
    void ExecutePass(RenderPass& pass, RenderContext& context);

    // The element steps of the passes: the buffered list of the frame's elements that take
    // part in a pass (answers its length), its drawing, and the direct drawing of the
    // passes that are not per-layer (answers how many were drawn); the pass decides which
    // of the opaque, transparent or all elements take part (RenderManagerElements.cpp).
    // An installed test hook stands in for the elements.
    uint32_t BuildBufferedDrawcallList(RenderContext& context, int32_t passId);
    void RenderBufferedDrawcalls(RenderContext& context, int32_t passId);
    uint32_t RenderDrawcallsForRenderPass(RenderContext& context, int32_t passId);
    // Draws, in list order, the opaque and/or transparent elements recorded by the node
    // that take part in the pass and are visible in it.
    void RenderElementsForNode(RenderContext& context, Core::BaseNode* node, int32_t passId, bool opaque,
                               bool transparent);

    // --- drawcalls and materials (RenderManagerDrawcalls.cpp) ---------------------------
    static constexpr uint32_t kObjectValueCount = 1024;

    // A mesh drawcall of the object's geometry (the first slot, else the second); null,
    // and nothing recorded, when the object has neither. The context's state is copied;
    // the geometry's material (and second material) takes its entry, whose bounds grow
    // by the drawcall's world bounds, at an index clamped to 255. Valid until the next
    // mesh drawcall is added; storage is reused from frame to frame.
    MeshRenderElement* AddMeshDrawcall(RenderContext& context, const ObjectRenderRecord& object);
    uint32_t GetMeshDrawcallCount() const { return m_meshDrawcallCount; }
    MeshRenderElement* GetMeshDrawcallAt(uint32_t index) const;
    // Appends every mesh element recorded by the node.
    void CollectMeshElements(Core::DynamicArray<RenderElement*>& output, const Core::BaseNode* node) const;

    // An effect drawcall drawn with the node's effect, or with the uber-shader: the
    // context's state copied, the current material's index assigned (its entry's bounds
    // extended by the drawcall's local bounds). The record stays valid until the next
    // effect drawcall is added; its storage is reused from frame to frame.
    EffectDrawcall* AddEffectDrawcall(RenderContext& context, BaseGeometry* geometry, BaseShader* effect);
    EffectDrawcall* AddUberShaderDrawcall(RenderContext& context, BaseGeometry* geometry, Shader* uberShader);
    uint32_t GetEffectDrawcallCount() const { return m_effectDrawcallCount; }
    // A particle drawcall of the node (null for a null node); valid until the next one.
    GPUParticleRenderElement* AddParticleDrawcall(RenderContext& context, ParticleRenderNode* node);
    EffectDrawcall* GetEffectDrawcallAt(uint32_t index) const;
    // The index of an equal entry of the frame's material list, else of a new copy.
    uint32_t AddMaterialParameters(const MaterialParameters& parameters);
    // Grows the bounds of material entry index to enclose the box.
    void ExtendMaterialBounds(uint32_t index, const float boundsMin[3], const float boundsMax[3]);
    // Assigns the texture indices from the distinct-texture list, packs the first 128
    // entries into the material-parameters buffer (the rest of it zero) and uploads the
    // per-object value table.
    void UploadMaterialParameters();
    // The object-id mask from the lit drawcalls' object indices below 128.
    void UpdateObjectIdMask();
    // The per-object values of the last upload (1.0 where no drawcall set one; 0 first).
    const float* GetObjectValues() const { return m_objectValues; }

    // --- forward lights (RenderManagerLights.cpp) ----------------------------------------
    // The object indices (bits 0-127) the light reaches: all without a light node or
    // without "Affected Nodes" connections, else the connected nodes' elements; the
    // elements of "Excluded Nodes" connections are then removed.
    void GetLightObjectMask(const Scenegraph::LightNode* light, uint32_t mask[4]) const;
    // Fills the forward-lighting constant buffer from the context's environment maps and
    // lights (at most 4 directional, 16 point, 16 spot, 16 area, 8 masked ambient lights
    // and 4 environment maps); in deferred shading it also holds a spot-shadow array and
    // hands its slices to the shadow-casting kind-1 spot lights.
    void UpdateForwardLights(RenderContext& context);
    // The contents of the last fill.
    const ForwardLightingConstantBufferStruct& GetForwardLights() const { return *m_forwardLights; }

    // --- instance culling (RenderManagerCulling.cpp) --------------------------------------
    // Culls the source instances against the two frustum matrices (and, for an element with
    // at least two render-layer target entries, the current layer's cull box and clip
    // plane) on the GPU: the survivors with all their per-instance data go to the
    // destination buffers, borrowed here from the render-target cache, and their number to
    // the destination count buffer. Answers 1 when culling ran (the caller draws with the
    // destination and gives its buffers back after the draw), 0 without the shared culling
    // effect (the caller draws every source instance).
    int32_t FrustumCullInstances(CloneInstanceData& destination, RenderContext& context,
                                 const CloneInstanceData& source, const float boundsMin[3],
                                 const float boundsMax[3], const Core::Matrix4& world,
                                 const Core::Matrix4& cloneTransform, const Core::Matrix4& cullingTransform0,
                                 const Core::Matrix4& cullingTransform1, const RenderLayerTargetList& targets);

    // --- layers and post-processing -----------------------------------------------------
    // Appends the layer and counts one usage of it (BeginFrame releases one per entry).
    void AddUsedRenderLayer(RenderLayer* layer);
    // Appends an entry (layer null, phase 0) with the context's transform state; the
    // caller sets layer and phase. Valid until the next entry is added.
    PostProcessEntry* AddPostProcess(BasePostProcessNode* node, RenderContext& context);
    // Replays, in queueing order, the entries of the context's current layer at the phase.
    void RenderPostProcessing(RenderContext& context, int32_t phase);

    // --- GPU states ---------------------------------------------------------------------
    // The raster state of the cull mode (3: wireframe), 1 and 2 exchanged when mirrored.
    Gpu::RasterizerState* GetRasterState(uint32_t cullMode, bool mirrored) const;
    Gpu::RasterizerState* GetWireframeRasterState() const { return m_rasterStates[kWireframe]; }
    // Blend mode 0-11 of set A and set B (modes above 11 are clamped to 11).
    Gpu::BlendState* GetBlendState(uint32_t mode) const;
    Gpu::BlendState* GetBlendStateB(uint32_t mode) const;
    // Blending one, zero, add with the colour write mask i; i above 15 is reported and null.
    Gpu::BlendState* GetWriteMaskBlendState(uint32_t i) const;
    Gpu::DepthStencilState* GetDepthStencilState(uint32_t index) const;
    Gpu::SamplerState* GetSamplerState(uint32_t index) const;
    // 1 with multisampling off for the frame; otherwise 4, or 1 when the device has an MSAA
    // sample count and no quality level for 4, 8 or 16 samples of R16G16B16A16_FLOAT.
    uint32_t GetMultisampleCount() const;
    // The same rule on given answers: qualityLevels for 4, 8 and 16 samples.
    static uint32_t ChooseMultisampleCount(bool multisampling, int32_t deviceSampleCount,
                                           const uint32_t qualityLevels[3]);
    D3D11::StructuredBuffer* GetMaterialParametersBuffer() const { return m_materialParametersBuffer; }
    D3D11::ConstantBuffer* GetForwardLightBuffer() const { return m_forwardLightBuffer; }
    D3D11::GenerateDrawCall* GetDrawCallGenerator() const { return m_drawCallGenerator; }
    // Kind 0 instanced draw, 1 indexed instanced draw, 2 dispatch.
    D3D11::DrawIndirectArgumentBuffer* GetArgumentBuffer(uint32_t kind) const
    {
        return kind < 3 ? m_argumentBuffers[kind] : nullptr;
    }
    DeferredRenderer* GetDeferredRenderer() const { return m_deferredRenderer; }

    // The process-wide test hook (null: none).
    static void SetTestHook(RenderManagerTestHook* hook) { s_testHook = hook; }

    // Rebuilds m_sortedUsedLayers: the used layers by ascending composite order, layers of
    // equal order in used-list order.
    void SortUsedLayers();

    // --- view settings (set by the scene) -----------------------------------------------
    uint8_t m_includeAll = 0;            // every element takes part in every pass it is offered
    // The shading view mode that composition shows (0: the lit image; the others are the
    // debug views of the G-buffer).
    uint32_t m_viewMode = 0;
    // Cleared while the scene renders in one of its special render modes: composition then
    // shows every layer's colour buffer.
    uint8_t m_normalRenderMode = 1;
    int32_t m_linearSpaceLighting = 0;   // "MATERIALLINEARSPACELIGHTING"; "LINEAR_SPACE_LIGHTING"
    uint8_t m_motionVectors = 0;         // "MOTION_BLUR"; set during traversal

    // --- frame lists --------------------------------------------------------------------
    Core::DynamicArray<RenderElement*> m_allElements;
    Core::DynamicArray<RenderElement*> m_opaqueElements;
    Core::DynamicArray<RenderElement*> m_transparentElements;
    Core::DynamicArray<PostProcessEntry> m_postProcessEntries;
    RenderJobList m_preRenderJobs;
    RenderJobList m_postRenderJobs;
    // The render layers used in the frame, each holding one usage; the first one stands
    // in for the frame's depth.
    Core::DynamicArray<RenderLayer*> m_usedLayers;
    // The used layers by ascending sort value (the scene's main layer uses -1000).
    Core::DynamicArray<RenderLayer*> m_sortedUsedLayers;
    Core::DynamicArray<LightingRenderJob*> m_lightingJobs;
    Core::DynamicArray<MaterialParameters> m_materialParameters;
    Core::DynamicArray<RenderElement*> m_bufferedDrawcalls;
    // The distinct colour textures of the uploaded materials, in slot order.
    Core::DynamicArray<Core::BaseTexture*> m_distinctTextures;

    // --- frame settings -----------------------------------------------------------------
    uint8_t m_hdr = 0;                 // layer colour targets are 16-bit float
    uint8_t m_lightsPresent = 0;
    uint8_t m_deferredShading = 0;
    uint8_t m_multisampling = 0;
    uint8_t m_orderIndependentTransparency = 0;
    uint8_t m_prepared = 0;
    uint8_t m_postProcessingEnabled = 1;
    uint8_t m_wireframe = 0;
    uint8_t m_lightingEnabled = 1;
    uint8_t m_instanceCulling = 0;
    // Set by renderer features that read the previous draw's deformed positions this frame
    // (mesh nodes then keep their positions for the next draw); cleared by BeginFrame.
    uint8_t m_previousPositionsRequested = 0;
    uint8_t m_textureRefresh = 0;
    uint32_t m_viewportShadingMode = 0;  // "VIEWPORTSHADINGMODE"; "VIEWPORT_SHADING_MODE"
    uint8_t m_picking = 0;
    // Set by screen projection nodes for the frame they submit in.
    uint8_t m_screenProjection = 0;
    // Layers render the forward passes (0 and -18) into composition targets of their own
    // instead of the bound target.
    uint8_t m_forwardCompositionTargets = 0;
    // The deferred renderer queued its jobs for the frame.
    uint8_t m_deferredJobsAdded = 0;
    uint8_t m_outputPremultipliedAlpha = 0; // written by the scene every sample
    // Set while the composition targets still hold linear colour; the MSAA resolve clears it.
    uint8_t m_outputGamma = 0;
    // The output mode, written by the scene every sample: 0 layers over each other, 1 the
    // two output selections side by side, 2 and 3 only the layers of output selection 0 or 1.
    int32_t m_sideBySideMode = 0;
    uint32_t m_elementCounter = 0;       // insertion number of the next drawcall
    uint64_t m_objectIdMask[2] = {~0ull, ~0ull};
    uint32_t m_sceneTriangleCount = 0;   // "SCENETRIANGLECOUNT"

    // Forward spot-shadow slices, held from one frame's preparation to the next.
    D3D11::TextureArray* m_forwardSpotShadowArray = nullptr;
    // Created on first use by the drawcalls that carry per-object values.
    D3D11::StructuredBuffer* m_objectValueBuffer = nullptr;
    // The shared clone-culling effect (one reference held from construction to
    // destruction); null without a device or when it cannot be made.
    BaseShader* m_cloneCullingShader = nullptr;

private:
    void CreateGPUStates();
    void ReleaseGPUStates();
    // Runs the manager's pre- or post-render list in a timer section.
    void RunJobList(RenderJobList& jobs, RenderContext& context, const char* section);
    // The per-layer and the single-layer part of ExecutePass.
    void ExecutePerLayer(RenderPass& pass, RenderContext& context, Scenegraph::BaseCameraNode* camera,
                         int32_t viewCount);
    void DrawLayerViews(RenderPass& pass, RenderLayer& layer, int32_t effectiveId, RenderContext& context,
                        Scenegraph::BaseCameraNode* camera, Scenegraph::BaseCameraNode* passCamera, int32_t viewCount);
    void ExecuteSingleLayer(RenderPass& pass, RenderContext& context, Scenegraph::BaseCameraNode* camera,
                            int32_t viewCount);
    // Phase-1 post-processing of each layer of the pass, with the layer's camera.
    void ReplayPostProcessing(RenderPass& pass, RenderContext& context);

    // Pass records; the first m_passCount are this frame's. Records are reused.
    std::vector<std::unique_ptr<RenderPass>> m_passes;
    uint32_t m_passCount = 0;
    bool m_passLimitReported = false; // the 256-pass limit was reported this frame

    // Effect drawcall records; the first m_effectDrawcallCount are this frame's. Records
    // never move, so pointers handed out stay valid while more are added.
    std::vector<std::unique_ptr<EffectRenderElement>> m_effectDrawcalls;
    uint32_t m_effectDrawcallCount = 0;
    std::vector<std::unique_ptr<MeshRenderElement>> m_meshDrawcalls;
    uint32_t m_meshDrawcallCount = 0;
    std::vector<std::unique_ptr<GPUParticleRenderElement>> m_particleDrawcalls;
    uint32_t m_particleDrawcallCount = 0;
    EffectRenderElement* NewEffectDrawcall(RenderContext& context, BaseGeometry* geometry);
    // The preparing steps of the elements: the all-elements list in store order, the
    // opaque and transparent lists, the lights-present setting, the object-id mask and
    // the sort depths with the three sorts (RenderManagerElements.cpp).
    void CollectElements(RenderContext& context);
    // The element filter of a pass: the buffered list (per-layer passes) or the direct
    // drawing; each accepted element is appended to the buffered list or drawn.
    uint32_t FilterElements(RenderContext& context, int32_t passId, bool buffered);
    bool PassesCurrentLightTest(const RenderContext& context, const RenderElement& element) const;
    float m_objectValues[kObjectValueCount] = {};
    std::unique_ptr<ForwardLightingConstantBufferStruct> m_forwardLights;
    bool m_materialOverflowReported = false; // the 128-entry limit was reported this frame

    DeferredRenderer* m_deferredRenderer = nullptr;
    D3D11::StructuredBuffer* m_materialParametersBuffer = nullptr;
    D3D11::ConstantBuffer* m_forwardLightBuffer = nullptr;
    D3D11::GenerateDrawCall* m_drawCallGenerator = nullptr;
    D3D11::DrawIndirectArgumentBuffer* m_argumentBuffers[3] = {nullptr, nullptr, nullptr};

    Gpu::RasterizerState* m_rasterStates[kRasterStateCount] = {};
    Gpu::BlendState* m_blendStatesA[kBlendModeCount] = {};
    Gpu::BlendState* m_blendStatesB[kBlendModeCount] = {};
    Gpu::BlendState* m_writeMaskStates[kWriteMaskCount] = {};
    Gpu::DepthStencilState* m_depthStates[kDepthStateCount] = {};
    Gpu::SamplerState* m_samplers[kSamplerCount] = {};

    static RenderManagerTestHook* s_testHook;
};

} // namespace Orvane::Fwd
