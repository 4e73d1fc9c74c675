#pragma once
// Light probes for the deferred render layers. Every active child of the node that is not a
// probe grid is one probe at its world position; every active child ProbeGridNode adds a
// width x height x depth lattice of probes. Probe i owns slice i of three texture arrays
// borrowed from the render-target cache (the atlases): a D x D depth map (R32 typeless,
// written as unsigned words), a 2D x 2D probe map with mips and a 2D x 2D blurred diffuse
// map. Point probes take indices 0..m_numProbes-1 in child order, then each grid its
// consecutive range from its first probe index.
//
// At most kMaxProbes probes get a slice (the layer limit of the device): the point probes,
// the positions and the grids kept are cut to the probes below that count, so nothing past
// the last slice is ever written or reported.
//
// The probe-map job gathers the probes each frame and fills the maps, by rasterising the lit
// points of a point cache when one is found (at most m_numRendersPerFrame maps a frame, in
// cyclic order), else by capturing a cube at each point probe.
//
// Main render thread only.

#include "Core/Math/Matrix.h"
#include "fwd/LightingRenderJob.h"
#include "fwd/ObjectNodeInput.h"
#include "fwd/RenderJob.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Node.h"
#include "scenegraph/NodeInput.h"
#include "scenegraph/NodeTypePrimes.h"

#include <cstdint>
#include <vector>

namespace Orvane::Gpu {
class UnorderedAccessView;
}

namespace Orvane::D3D11 {
class DrawIndirectArgumentBuffer;
class GenerateDrawCall;
class StructuredBuffer;
class TextureArray;
} // namespace Orvane::D3D11

namespace Orvane::Fwd {

class BaseGeometry;
class BaseShader;
class PointCacheNode;
class ProbeLightingNode;
class RenderContext;
class RenderLayer;
class RenderManager;

// Gathers the probes and fills their maps; a pre-job of the main pass.
class ProbeLightingProbeMapRenderJob : public RenderJob {
public:
    static constexpr int32_t kPriority = 2000;
    explicit ProbeLightingProbeMapRenderJob(ProbeLightingNode* node) : m_node(node) {}
    ~ProbeLightingProbeMapRenderJob() override;
    int32_t GetPriority() const override { return kPriority; }
    void Execute(RenderContext& context, RenderManager& renderManager) override;
    ProbeLightingNode* m_node;
};

// The lighting job through which the deferred renderer asks the node for its lighting.
class ProbeLightingRenderJob : public LightingRenderJob {
public:
    static constexpr int32_t kPriority = 25000;
    explicit ProbeLightingRenderJob(ProbeLightingNode* node);
    ~ProbeLightingRenderJob() override;
    int32_t GetPriority() const override { return kPriority; }
    // Both hand the work to the node; nothing without one.
    void ApplyLayerLighting(RenderContext& context, RenderManager& renderManager, RenderLayer& layer) override;
    void ApplyRayResultLighting(D3D11::StructuredBuffer* output, RenderContext& context, RenderManager& renderManager,
                                D3D11::StructuredBuffer* samples, D3D11::StructuredBuffer* sampleCount,
                                RenderLayer& layer, uint32_t sampleKind) override;
    ProbeLightingNode* m_node;
};

class ProbeLightingNode : public Scenegraph::Node {
public:
    static constexpr uint64_t kPrime = Scenegraph::NodeTypePrime("Fwd::ProbeLightingNode");
    static constexpr uint64_t kTypeId = Scenegraph::Node::kTypeId * kPrime;

    // Slices of an atlas, and so probes that get maps.
    static constexpr uint32_t kMaxProbes = 2048;
    static constexpr int32_t kMainPass = -5;
    static constexpr uint32_t kPointsPerGroup = 256;

    ProbeLightingNode();
    ~ProbeLightingNode() override;

    uint64_t GetTypeId() const override { return kTypeId; }

    // Queues the probe-map job before the main pass and the lighting job for the context's
    // current layer.
    void Submit(Scenegraph::RenderContext& context, Scenegraph::BaseRenderManager& renderManager) override;
    // Gives the atlases back; the next active frame makes its maps anew.
    bool OnInactive() override;
    // "Affected Objects", "Point Cache", "Environment Map", then the transform node's inputs.
    uint32_t GetInputs(Scenegraph::InputList& out) override;
    // The transform node's envelopes, then "Specular Brightness", "Diffuse Brightness".
    uint32_t GetEnvelopes(Scenegraph::EnvelopeList& out) override;

    // --- probe-map job steps ------------------------------------------------------------
    // Walks the active children into point probes and grids (null context: reported, time 0).
    void GatherProbes(RenderContext* context);
    // Finds this frame's point cache and binds its points.
    void GeneratePoints(RenderContext* context);
    // The last enabled, active point cache on "Point Cache", else among the caches that
    // submitted this frame; null without a context.
    PointCacheNode* FindPointCacheNode(RenderContext* context) const;
    // The prefiltered cube of the last enabled, active node on "Environment Map".
    D3D11::TextureArray* GetEnvironmentCube(RenderContext* context) const;
    // Captures a cube at every point probe (pass -27 into a 512 x 512 six-slice target),
    // folds it into the probe's map through a mip-0 view of the atlas, then makes the mips
    // and the diffuse maps. Grid probes get no maps this way.
    void GenerateProbeMapsFromCubes(RenderContext& context, RenderManager& renderManager);
    void GenerateProbeMapsFromPoints(RenderContext& context, RenderManager& renderManager);

    // --- cube path --------------------------------------------------------------------------
    static constexpr int32_t kCubeCapturePass = -27;
    static constexpr uint32_t kCubeCaptureSize = 512;
    // View x projection of the six capture faces (+X, -X, +Y, -Y, +Z, -Z) at a point.
    static void GetCubeCaptureMatrices(const float position[3], Core::Matrix4 faces[6]);
    // An unordered view of mip 0 of the probe map atlas over all its slices, in its format;
    // the caller releases it. Null without an atlas or when the device refuses it.
    Gpu::UnorderedAccessView* CreateProbeMapMip0View() const;
    // Draws pass -27 into a borrowed cube and folds it into slice `probe`; true also when
    // nothing was drawn, false when a cube could not be borrowed (everything given back).
    bool CaptureProbeCube(RenderContext& context, RenderManager& renderManager, BaseShader& effect, uint32_t probe,
                          Gpu::UnorderedAccessView* mip0);
    // The two blur passes from the probe maps into the diffuse maps; false (skipped) when the
    // temporary array cannot be borrowed.
    bool BlurProbeMaps(RenderContext& context, BaseShader& effect);

    // --- evaluation ----------------------------------------------------------------------
    // Lights the layer the renderer names (the context's current layer becomes the manager's
    // first used layer when it has none).
    virtual void ApplyLayerLighting(RenderContext& context, RenderManager& renderManager, RenderLayer& layer);
    // Adds probe lighting to a list of samples: ray hits (kind 0) or point-cache points (1).
    void ApplyRayResultLighting(D3D11::StructuredBuffer* output, RenderContext& context, RenderManager& renderManager,
                                D3D11::StructuredBuffer* samples, D3D11::StructuredBuffer* sampleCount,
                                RenderLayer& layer, uint32_t sampleKind);
    // Samples lit by one group of the ray-result pass.
    static constexpr uint32_t kRayResultsPerGroup = 256;
    // The point cache whose points are `points` (this frame's, else one that submitted).
    const PointCacheNode* FindPointCacheOfBuffer(const RenderContext& context,
                                                 const D3D11::StructuredBuffer* points) const;
    // Lights the pixels of the layer's tiles that "AnalyseTiles" marks active.
    void EvaluateProbeLighting(RenderContext& context, RenderManager& renderManager, RenderLayer& layer);
    // The editor display: spheres at the probes, coloured from their maps; only after a
    // gathering and while both map atlases exist.
    void DrawProbes(RenderContext& context);
    static void DrawProbesCallback(RenderContext& context, void* node);
    // Everything the evaluation reads: masks, material parameters, probes, atlases, brightness.
    void BindProbeParameters(RenderContext& context, RenderManager& renderManager);

    // --- rules ------------------------------------------------------------------------------
    // One frame of the point path: which maps it rasterises and where the next frame starts.
    struct PointRenderStep {
        uint32_t m_mapIndexOffset = 0; // MAPINDEXOFFSET
        uint32_t m_numProbes = 0;      // NUMPROBES during the rasterisation
        uint32_t m_nextOffset = 0;     // m_mapIndexOffset afterwards
        bool m_all = false;            // every map this frame: the depth atlas is cleared
    };
    static PointRenderStep PlanPointRenders(uint32_t offset, uint32_t rendersPerFrame, uint32_t total,
                                            uint32_t numProbes);
    // The affected-object mask: zero without a render manager, all ones without connections,
    // else the bits (below 128) of the frame's drawcalls of the connected nodes.
    static void ComputeAffectedObjectMask(const ObjectNodeInput& objects, const RenderManager* renderManager,
                                          uint32_t mask[4]);
    // Whether generation is skipped this frame: a required mask that the frame's objects
    // satisfy once every point probe has been rendered.
    bool ShouldSkipGeneration(const RenderManager& renderManager) const;
    // Gives back each atlas whose size, slice count or format no longer fits the settings.
    void ReleaseMismatchedAtlases();
    // Makes the missing atlases (the depth atlas cleared to 0); false when one cannot be
    // borrowed, in which case the atlases made here are given back again.
    bool MakeAtlases();
    // Writes the four probe buffers (made or re-made at their element counts).
    void UploadProbeBuffers();
    // Binds the probe buffers, counts and atlases on the effect.
    void BindProbeResources(BaseShader& effect) const;
    // The probes' positions, grids, map size, map atlases and counts (both generation and
    // evaluation read them).
    void BindProbeLayout(BaseShader& effect) const;

    // --- state -----------------------------------------------------------------------------
    ObjectNodeInput& GetAffectedObjectsInput() { return m_affectedObjectsInput; }
    Scenegraph::NodeInput& GetPointCacheInput() { return m_pointCacheInput; }
    Scenegraph::NodeInput& GetEnvironmentMapInput() { return m_environmentMapInput; }
    Scenegraph::Envelope& GetSpecularBrightness() { return m_specularBrightness; }
    Scenegraph::Envelope& GetDiffuseBrightness() { return m_diffuseBrightness; }
    ProbeLightingProbeMapRenderJob* GetProbeMapJob() const { return m_probeMapJob; }
    ProbeLightingRenderJob* GetLightingJob() const { return m_lightingJob; }
    BaseShader* GetDefaultShader() const { return m_defaultShader; }
    D3D11::TextureArray* GetDepthAtlas() const { return m_probeDepthMapAtlas; }
    D3D11::TextureArray* GetProbeMapAtlas() const { return m_probeMapAtlas; }
    D3D11::TextureArray* GetDiffuseMapAtlas() const { return m_probeDiffuseMapAtlas; }
    D3D11::StructuredBuffer* GetProbePositionBuffer() const { return m_probePositionBuffer; }
    D3D11::StructuredBuffer* GetGridParamBuffer() const { return m_gridParamBuffer; }
    D3D11::StructuredBuffer* GetGridInvTransformBuffer() const { return m_gridInvTransformBuffer; }
    D3D11::StructuredBuffer* GetGridTransformBuffer() const { return m_gridTransformBuffer; }
    const std::vector<float>& GetProbePositions() const { return m_probePositions; }
    const std::vector<uint32_t>& GetGridParams() const { return m_gridParams; }
    const std::vector<Core::Matrix4>& GetGridTransforms() const { return m_gridTransforms; }
    const std::vector<Core::Matrix4>& GetGridInvTransforms() const { return m_gridInvTransforms; }
    PointCacheNode* GetPointCacheNode() const { return m_pointCacheNode; }
    D3D11::DrawIndirectArgumentBuffer* GetPointDispatchArgs() const { return m_pointDispatchArgs; }

    // --- written by the framework node and by the bake nodes ------------------------------
    uint32_t m_numRendersPerFrame = 256;
    uint32_t m_mapIndexOffset = 0;
    uint32_t m_numProbes = 0;
    uint32_t m_numProbesTotal = 0;
    uint32_t m_numGrids = 0;
    uint32_t m_probeMapSize = 256;
    uint32_t m_excludedObjectMask[4] = {0, 0, 0, 0};
    uint32_t m_requiredObjectMask[4] = {0, 0, 0, 0};
    uint32_t m_dynamic = 1;
    uint32_t m_hdr = 0;
    int32_t m_allocatedHdr = -1;
    uint32_t m_showProbes = 0;
    uint32_t m_numProbesRendered = 0;
    float m_probeDisplayRadius = 0.5f;
    RenderLayer* m_targetLayer = nullptr;
    // The "Shader" resource's effect (not owned); null: the default effect.
    BaseShader* m_shader = nullptr;

private:
    void ReleaseAtlases();

    ObjectNodeInput m_affectedObjectsInput{"Affected Objects", 1000};
    Scenegraph::NodeInput m_pointCacheInput{"Point Cache", 1};
    Scenegraph::NodeInput m_environmentMapInput{"Environment Map", 1000};
    ProbeLightingRenderJob* m_lightingJob = nullptr;
    ProbeLightingProbeMapRenderJob* m_probeMapJob = nullptr;
    D3D11::TextureArray* m_probeDepthMapAtlas = nullptr;
    D3D11::TextureArray* m_probeMapAtlas = nullptr;
    D3D11::TextureArray* m_probeDiffuseMapAtlas = nullptr;
    Scenegraph::Envelope m_specularBrightness{"Specular Brightness", 1.0f};
    Scenegraph::Envelope m_diffuseBrightness{"Diffuse Brightness", 1.0f};

    std::vector<float> m_probePositions;         // x, y, z per point probe
    std::vector<uint32_t> m_gridParams;          // width, height, depth, first index per grid
    std::vector<Core::Matrix4> m_gridInvTransforms;
    std::vector<Core::Matrix4> m_gridTransforms;
    D3D11::StructuredBuffer* m_probePositionBuffer = nullptr;
    D3D11::StructuredBuffer* m_gridParamBuffer = nullptr;
    D3D11::StructuredBuffer* m_gridInvTransformBuffer = nullptr;
    D3D11::StructuredBuffer* m_gridTransformBuffer = nullptr;
    D3D11::StructuredBuffer* m_pointBuffer = nullptr;      // the point cache's, not owned
    D3D11::StructuredBuffer* m_pointCountBuffer = nullptr; // the point cache's, not owned

    BaseShader* m_defaultShader = nullptr;
    D3D11::GenerateDrawCall* m_generateDrawCall = nullptr;
    D3D11::DrawIndirectArgumentBuffer* m_dispatchArgs = nullptr;
    D3D11::DrawIndirectArgumentBuffer* m_pointDispatchArgs = nullptr;
    BaseGeometry* m_quadGeometry = nullptr;
    BaseGeometry* m_sphereGeometry = nullptr;
    PointCacheNode* m_pointCacheNode = nullptr;
};

} // namespace Orvane::Fwd
