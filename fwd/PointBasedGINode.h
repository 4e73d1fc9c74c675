#pragma once
// Ambient occlusion and indirect light from a point cache, added to the deferred lighting
// of a render layer. After the G-buffer pass the node places samples on the layer's lit
// pixels (one per 4 x 4 block, its position in the block changing with the frame), gives
// each a T x T hemispherical raster inside a shared (128 T)^2 texture, rasterises the point
// cache's cell hierarchy into it coarse to fine (cells near the sample are refined into
// their children down to the fine cells, whose points are rasterised one by one), reduces
// each raster into an occlusion and light result, reuses the samples of up to four earlier
// frames, and finally evaluates the results per pixel into the layer's lighting buffer.
//
// Everything GPU-side sized by counts is dispatched indirectly from counter copies. The
// refine lists hold at most kMaxRefineCells records; appends past it are dropped and the
// dispatches generated from a list never exceed it. Every borrowed resource is checked: a
// failed lock ends the frame's evaluation, giving back what it borrowed, and leaves the
// history of earlier frames as it was.
//
// Main thread only.

#include "Core/Math/Matrix.h"
#include "fwd/ObjectNodeInput.h"
#include "fwd/RenderJob.h"
#include "fwd/RenderLayer.h"
#include "scenegraph/BaseNode.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/NodeInput.h"

#include <cstdint>

namespace Orvane::D3D11 {
class DrawIndirectArgumentBuffer;
class GenerateDrawCall;
class StructuredBuffer;
class Texture;
} // namespace Orvane::D3D11

namespace Orvane::Fwd {

class BaseGeometry;
class BaseShader;
class PointBasedGINode;
class PointCacheNode;
class RenderContext;
class RenderManager;

// The node's private layer: the base layer's behaviour, owned by the node.
class PointBasedGIRenderLayer : public RenderLayer {
public:
    PointBasedGIRenderLayer();
    ~PointBasedGIRenderLayer() override;
};

// Runs EvaluateGlobalIllumination; a post-job of pass -5.
class PointBasedGINodeRenderJob : public RenderJob {
public:
    static constexpr int32_t kPriority = 25000;
    explicit PointBasedGINodeRenderJob(PointBasedGINode* node) : m_node(node) {}
    ~PointBasedGINodeRenderJob() override;
    int32_t GetPriority() const override { return kPriority; }
    void Execute(RenderContext& context, RenderManager& renderManager) override;
    PointBasedGINode* m_node;
};

class PointBasedGINode : public Scenegraph::BaseNode {
public:
    static constexpr int32_t kDefaultTileSize = 32;
    static constexpr int32_t kMinTileSize = 8;
    static constexpr int32_t kMaxTileSize = 64;
    // Samples per raster row and column: 128 x 128 samples a pass.
    static constexpr uint32_t kRasterSamplesPerAxis = 128;
    static constexpr uint32_t kSamplesPerPass = kRasterSamplesPerAxis * kRasterSamplesPerAxis;
    static constexpr uint32_t kPassCount = 8;
    static constexpr uint32_t kLevelCount = 6;
    static constexpr uint32_t kHistorySlots = 8;
    static constexpr uint32_t kReusedHistorySlots = 4;
    // Refine lists: 8-byte records, at most this many (128 MiB, the largest storage buffer
    // a device must bind).
    static constexpr uint32_t kMaxRefineCells = 16777216;
    static constexpr uint32_t kRefineCellStride = 8;
    static constexpr uint32_t kSampleInfoStride = 8;
    static constexpr uint32_t kSampleTransformStride = 64;
    static constexpr uint32_t kSampleDataStride = 48;
    static constexpr uint32_t kMaxActiveTileGroups = 4194304;
    static constexpr uint32_t kPointViewVertices = 8u << 20;
    static constexpr int32_t kDebugPass = 2;

    PointBasedGINode();
    ~PointBasedGINode() override;

    // Queues the job and the debug views; nothing without an effect or "Objects".
    void Submit(Scenegraph::RenderContext& context, Scenegraph::BaseRenderManager& renderManager) override;
    // Gives back the result, previous-position and history resources and restarts the
    // frame count; the debug raster stays until the next evaluation.
    bool OnInactive() override;
    // "Point Cache", "Objects", "Bounding Box", "Debug Sample Node".
    uint32_t GetInputs(Scenegraph::InputList& out) override;
    // "Max Sample Distance", "Point Density", "Emissive Surface Intensity Scale",
    // "Direct Illumination Scale", "Indirect Illumination Scale".
    uint32_t GetEnvelopes(Scenegraph::EnvelopeList& out) override;

    // Job work.
    virtual void EvaluateGlobalIllumination(RenderContext& context, RenderManager& renderManager);
    virtual bool ReservedHook0() { return false; }
    virtual bool ReservedHook1() { return false; }

    // --- settings rules ------------------------------------------------------------------
    static uint32_t ClampTileSize(int32_t tileSize);
    // Views per raster row and column of the layer's multi-view layout (at most four a row)
    // and the scale of one view; no view counts as one.
    static void MultiViewLayout(uint32_t views, uint32_t& x, uint32_t& y, float scale[2]);
    // The 140-degree perspective of the sample rasters: near plane 0.0001, far plane
    // 1.1 x the sample distance.
    static Core::Matrix4 RasteriserProjection(float maxSampleDistance);
    // The refine distance of hierarchy levels 5 down to 0: 0.8 x the sample distance,
    // shrinking by 0.8 a level.
    static void RefineDistances(float maxSampleDistance, float out[kLevelCount]);
    // The direction of a debug sample: the z axis (third row) normalised, zero when it has no
    // length.
    static Core::Vector3 DebugSampleDirection(const Core::Matrix4& world);

    BaseShader* GetShader() const { return m_shader; }
    BaseShader* GetDefaultShader() const { return m_defaultShader; }
    void SetShader(BaseShader* shader) { m_shader = shader; }
    BaseGeometry* GetPointGeometry() const { return m_pointGeometry; }
    BaseGeometry* GetOctreeGeometry() const { return m_octreeGeometry; }
    PointBasedGINodeRenderJob* GetRenderJob() const { return m_renderJob; }
    Scenegraph::NodeInput& GetPointCacheInput() { return m_pointCacheInput; }
    ObjectNodeInput& GetObjectsInput() { return m_objectsInput; }
    Scenegraph::NodeInput& GetBoundingBoxInput() { return m_boundingBoxInput; }
    Scenegraph::NodeInput& GetDebugSampleInput() { return m_debugSampleInput; }
    Scenegraph::Envelope& GetMaxSampleDistance() { return m_maxSampleDistance; }
    Scenegraph::Envelope& GetDirectIlluminationScale() { return m_directIlluminationScale; }
    Scenegraph::Envelope& GetIndirectIlluminationScale() { return m_indirectIlluminationScale; }
    PointBasedGIRenderLayer& GetLayer() { return m_layer; }
    // The history slot's sample data and count buffers (slot 0 newest); null when empty.
    D3D11::StructuredBuffer* GetHistoryData(uint32_t slot) const { return slot < kHistorySlots ? m_sampleHistory[slot].m_data : nullptr; }
    D3D11::StructuredBuffer* GetHistoryCount(uint32_t slot) const { return slot < kHistorySlots ? m_sampleHistory[slot].m_count : nullptr; }

    // Borrowed from the render-target cache. The raster shown by "RenderRasterTexture" (the
    // debug sample's, else the last pass's); the result (indirect light, 1 + visibility; zero
    // where there is none) and the positions seen last frame (world position, 1; w 100000
    // where there was no surface), both kept across frames.
    D3D11::Texture* m_debugRasterTexture = nullptr;
    D3D11::Texture* m_aoResultTexture = nullptr;
    D3D11::Texture* m_prevPositionTexture = nullptr;
    uint32_t m_frameIndex = 0; // evaluations since the node became active

    // --- written by the framework node ("Tile Size", "Debug Render Level", "Show Debug") ---
    int32_t m_tileSize = kDefaultTileSize;
    uint32_t m_gridResolution = 256; // the point cache's N; neither owner changes it
    int32_t m_debugRenderLevel = 0;
    int32_t m_showDebug = 0;

private:
    struct HistorySlot {
        D3D11::StructuredBuffer* m_data = nullptr;
        D3D11::StructuredBuffer* m_count = nullptr;
    };

    void EvaluateAmbientOcclusion(RenderContext& context, RenderManager& renderManager);
    // False when a lock failed (nothing was rasterised).
    bool EvaluateSamples(D3D11::Texture* output, RenderContext& context, D3D11::StructuredBuffer* transforms,
                         D3D11::StructuredBuffer* count, uint32_t tileSize, uint32_t sampleIndexOffset);
    void GenerateDebugSamples(RenderContext& context);
    void ReduceAoSamples(D3D11::Texture* raster, RenderContext& context, uint32_t tileSize,
                         D3D11::StructuredBuffer* sampleInfo, D3D11::Texture* result, uint32_t sampleIndexOffset);
    // False when the new raster could not be locked (the old one stays).
    bool DilateAoSamples(D3D11::Texture*& raster, RenderContext& context, uint32_t tileSize);
    void ReleaseHistory();
    // The render layer the evaluation works on, or null.
    RenderLayer* EvaluationLayer(RenderContext& context, RenderManager& renderManager) const;

    Scenegraph::NodeInput m_pointCacheInput{"Point Cache", 1};
    ObjectNodeInput m_objectsInput{"Objects", 1000};
    Scenegraph::NodeInput m_boundingBoxInput{"Bounding Box", 1};
    Scenegraph::NodeInput m_debugSampleInput{"Debug Sample Node", 1};
    Scenegraph::Envelope m_emissiveSurfaceIntensityScale{"Emissive Surface Intensity Scale", 1.0f};
    Scenegraph::Envelope m_indirectIlluminationScale{"Indirect Illumination Scale", 1.0f};
    Scenegraph::Envelope m_directIlluminationScale{"Direct Illumination Scale", 1.0f};
    Scenegraph::Envelope m_maxSampleDistance{"Max Sample Distance", 1.0f};
    Scenegraph::Envelope m_pointDensity{"Point Density", 1.0f};
    PointBasedGINodeRenderJob* m_renderJob = nullptr;
    HistorySlot m_sampleHistory[kHistorySlots];
    BaseShader* m_shader = nullptr;
    BaseShader* m_defaultShader = nullptr;
    D3D11::GenerateDrawCall* m_generateDrawCall = nullptr;
    D3D11::DrawIndirectArgumentBuffer* m_dispatchArgs = nullptr;
    BaseGeometry* m_pointGeometry = nullptr;
    BaseGeometry* m_octreeGeometry = nullptr;
    BaseGeometry* m_quad = nullptr;
    PointBasedGIRenderLayer m_layer;
};

} // namespace Orvane::Fwd
