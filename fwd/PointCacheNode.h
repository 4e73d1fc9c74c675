#pragma once
// A cloud of surface points inside a box-shaped grid, shared by the lighting nodes. Each
// frame the node rasterises the surfaces of its objects (or of every drawcall) into
// PBGIPoint records in grid space, sorts them by cell with a two-level counting sort
// (64^3 coarse cells, then N^3 fine cells), and with lighting on has the deferred renderer
// light them as ray hits and builds a hierarchy of the lit colour per cell.
//
// Three render jobs carry the work: generation (pre-render, priority 55), lighting (before
// the G-buffer pass -5, 1400) and the ambient-occlusion screen step (after -5, 25000).
// With m_renderAO (which the framework node never sets) the lighting job also estimates
// occlusion between points from the hierarchy into an (N/2)^3 volume of visibility and
// darkens the points' light with it, and the screen step darkens the lighting of the
// layer's pixels inside the grid by the same volume.
// In static mode ("Dynamic" off) points are made and lit once and kept until OnInactive.
//
// The point buffer has room for m_maxNumPoints points; the GPU keeps counting appends past
// it, so right after generation both count buffers are clamped to the capacity on the GPU
// and every indirect argument is written with the capacity as its maximum. The raw count
// is read back only for the debug view.
//
// Main thread only.

#include "Core/Math/Matrix.h"
#include "fwd/ObjectNodeInput.h"
#include "fwd/RenderJob.h"
#include "fwd/RenderLayer.h"
#include "fwd/BoundingBoxDrawer.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Node.h"
#include "scenegraph/NodeInput.h"
#include "scenegraph/NodeTypePrimes.h"

#include <cstdint>

namespace Orvane::D3D11 {
class BitmapText;
class DrawIndirectArgumentBuffer;
class GenerateDrawCall;
class StructuredBuffer;
class VolumeTexture;
} // namespace Orvane::D3D11

namespace Orvane::Fwd {

class BaseGeometry;
class BaseShader;
class PointCacheNode;
class RenderContext;
class RenderManager;

// The private layer through which the deferred renderer lights the points; the base
// layer's behaviour, owned by the node.
class PointCacheRenderLayer : public RenderLayer {
public:
    PointCacheRenderLayer();
    ~PointCacheRenderLayer() override;
};

// Generation and cell sort; a pre-render job.
class PointCacheNodeRenderJob : public RenderJob {
public:
    static constexpr int32_t kPriority = 55;
    explicit PointCacheNodeRenderJob(PointCacheNode* node) : m_node(node) {}
    ~PointCacheNodeRenderJob() override;
    int32_t GetPriority() const override { return kPriority; }
    void Execute(RenderContext& context, RenderManager& renderManager) override;
    PointCacheNode* m_node;
};

// Lighting and the hierarchy; a pre-job of pass -5.
class PointCacheNodeApplyLightingJob : public RenderJob {
public:
    static constexpr int32_t kPriority = 1400;
    explicit PointCacheNodeApplyLightingJob(PointCacheNode* node) : m_node(node) {}
    ~PointCacheNodeApplyLightingJob() override;
    int32_t GetPriority() const override { return kPriority; }
    void Execute(RenderContext& context, RenderManager& renderManager) override;
    PointCacheNode* m_node;
};

// The ambient-occlusion screen step; a post-job of pass -5.
class PointCacheNodeRenderAOJob : public RenderJob {
public:
    static constexpr int32_t kPriority = 25000;
    explicit PointCacheNodeRenderAOJob(PointCacheNode* node) : m_node(node) {}
    ~PointCacheNodeRenderAOJob() override;
    int32_t GetPriority() const override { return kPriority; }
    void Execute(RenderContext& context, RenderManager& renderManager) override;
    PointCacheNode* m_node;
};

class PointCacheNode : public Scenegraph::Node {
public:
    static constexpr uint64_t kPrime = Scenegraph::NodeTypePrime("Fwd::PointCacheNode");
    static constexpr uint64_t kTypeId = Scenegraph::Node::kTypeId * kPrime;

    static constexpr uint32_t kMinGridResolution = 16;
    static constexpr uint32_t kMaxGridResolution = 256;
    static constexpr uint32_t kCoarseGridResolution = 64;
    static constexpr uint32_t kDefaultMaxNumPoints = 8u << 20;
    static constexpr uint32_t kPointsPerGroup = 256;
    static constexpr uint32_t kPointStride = 16;
    static constexpr uint32_t kLightResultStride = 8;
    // The rasterisation surface, a framebuffer without attachments: points come from
    // pixels of three square viewports of RasterSize() pixels, at most this large.
    static constexpr uint32_t kRasterTargetSize = 2048;
    static constexpr uint32_t kRasterSampleCount = 8;
    static constexpr uint32_t kPointViewVertices = 8u << 20;
    static constexpr uint32_t kLightingLayerSize = 512;
    static constexpr int32_t kGeneratePointsPass = -24;
    static constexpr int32_t kDebugPass = 2;

    PointCacheNode();
    ~PointCacheNode() override;

    uint64_t GetTypeId() const override { return kTypeId; }

    // Without a "Bounding Box" connection, the unit box with the node's world matrix.
    void DrawGizmo(Scenegraph::RenderContext& context) override;
    // Queues the jobs and the debug views (see the header comment).
    void Submit(Scenegraph::RenderContext& context, Scenegraph::BaseRenderManager& renderManager) override;
    // Gives back the point, count, light, hierarchy and ambient-occlusion resources; the
    // next active frame generates and lights anew.
    bool OnInactive() override;
    // "Objects", "Bounding Box", then the transform node's inputs.
    uint32_t GetInputs(Scenegraph::InputList& out) override;
    // The transform node's envelopes, then "Point Density".
    uint32_t GetEnvelopes(Scenegraph::EnvelopeList& out) override;

    // Job work.
    virtual void GeneratePointCache(RenderContext& context, RenderManager& renderManager);
    virtual bool ReservedHook0() { return false; }
    virtual bool ReservedHook1() { return false; }
    void ApplyLighting(RenderContext& context, RenderManager& renderManager);
    // The screen step: multiplies the lighting of the layer's pixels inside the grid by the
    // visibility of their cell.
    void ApplyAOResults(RenderContext& context, RenderManager& renderManager);
    // Occlusion between points (with m_renderAO, after lighting): visibility per cell of
    // the (N/2)^3 volumes, applied to the points' light results, then the screen step.
    void RenderAO(RenderContext& context, RenderManager& renderManager);
    // Rebuilds the hierarchy from the fine cell ranges and the light results bound.
    void AccumulateCellPointsOctree(RenderContext& context);
    // The point view: one vertex per point from the indirect arguments, then the text.
    void DrawPointView(RenderContext& context);
    // Draws the background quad and "%d req, %d buffer" after the point view.
    void DrawDebugText(RenderContext& context);

    // --- settings rules ------------------------------------------------------------------
    static uint32_t ClampGridResolution(uint32_t resolution);
    // 1 + the halvings of n until it is 8 or less (256: 6 levels).
    static uint32_t HierarchyLevelCount(uint32_t resolution);
    // Viewport size in pixels: density x 512 within 4..2048.
    static uint32_t RasterSize(float pointDensity);
    // Samples of the rasterisation surface: eight, or the device's largest count for
    // rasterising without attachments when that is smaller.
    static uint32_t RasterSampleCount();
    // Cells per axis of the cell-box view at a debug level.
    static uint32_t OctreeCellsPerAxis(uint32_t resolution, int32_t debugRenderLevel);
    // The bit an object index sets in the 32-bit object mask: index mod 32; none above 255
    // or below 0.
    static uint32_t ObjectMaskBit(int32_t objectIndex);
    // The mask of this frame: all ones without "Objects" connections, else the bits of the
    // frame's elements recorded by a connected node or by a child of one.
    uint32_t ComputeObjectMask(const RenderManager& renderManager) const;
    // The same rule over any object input (the point-based GI node's as well).
    static uint32_t ComputeObjectMask(const ObjectNodeInput& objects, const RenderManager& renderManager);
    // The point cache a consumer reads: the last node on its point-cache input that is an
    // enabled point cache active at the context time; when none qualifies, by the same test
    // the last of the context's point caches of the frame. Null without a context.
    static PointCacheNode* FindForConsumer(const Core::NodeInput& input, const RenderContext* context);
    // Viewport axis of a triangle from its grid-space normal: 0 x, 1 y, 2 z (the rule the
    // geometry stage of the point generation pass follows).
    static uint32_t DominantAxis(float nx, float ny, float nz);

    // The effect in use (the owner's, else the shared default).
    BaseShader* GetShader() const { return m_shader; }
    BaseShader* GetDefaultShader() const { return m_defaultShader; }
    void SetShader(BaseShader* shader) { m_shader = shader; }
    BaseGeometry* GetPointGeometry() const { return m_pointGeometry; }
    BaseGeometry* GetOctreeGeometry() const { return m_octreeGeometry; }
    D3D11::DrawIndirectArgumentBuffer* GetDispatchArgs() const { return m_dispatchArgs; }
    D3D11::DrawIndirectArgumentBuffer* GetDrawArgs() const { return m_drawArgs; }
    const char* GetDebugText() const { return m_debugTextLine; }
    PointCacheRenderLayer& GetLightingLayer() { return m_lightingLayer; }
    PointCacheNodeRenderJob* GetRenderJob() const { return m_renderJob; }
    PointCacheNodeApplyLightingJob* GetApplyLightingJob() const { return m_applyLightingJob; }
    PointCacheNodeRenderAOJob* GetRenderAOJob() const { return m_renderAOJob; }
    ObjectNodeInput& GetObjectsInput() { return m_objectsInput; }
    Scenegraph::NodeInput& GetBoundingBoxInput() { return m_boundingBoxInput; }
    Scenegraph::Envelope& GetPointDensity() { return m_pointDensity; }

    // Seconds the cache runs behind the scene: lights look for it active at their time less
    // this offset.
    float m_timeOffset = 0.0f;

    Core::Matrix4 m_gridToWorld; // grid cube -1..1 to world
    Core::Matrix4 m_worldToGrid;
    // Borrowed from the render-target cache; null until generated.
    D3D11::StructuredBuffer* m_pointBuffer = nullptr;       // PBGIPoint records, cell-sorted
    D3D11::StructuredBuffer* m_lightResultBuffer = nullptr; // PBGILightResult per point
    D3D11::StructuredBuffer* m_pointCountBuffer = nullptr;  // four uint32, element 0 the count
    D3D11::StructuredBuffer* m_pointCountCopy = nullptr;    // the count consumers bind
    D3D11::VolumeTexture* m_coarseCellOffsetCounts = nullptr; // 64^3 (start, count)
    D3D11::VolumeTexture* m_cellOffsetCounts = nullptr;       // N^3 (start, count)
    D3D11::VolumeTexture* m_hierarchyTexture = nullptr;       // N^3 with L mips
    D3D11::VolumeTexture* m_aoInteractions = nullptr;
    D3D11::VolumeTexture* m_aoLightInteractions = nullptr;

    // --- written by the framework node -----------------------------------------------------
    uint32_t m_gridResolution = kMaxGridResolution;
    uint32_t m_coarseGridResolution = kCoarseGridResolution;
    int32_t m_debugRenderLevel = 0;
    int32_t m_showPoints = 0;
    int32_t m_renderAO = 0;
    int32_t m_applyLighting = 0;
    int32_t m_numPointsRequested = 0;
    uint32_t m_maxNumPoints = kDefaultMaxNumPoints;
    RenderLayer* m_targetLayer = nullptr;
    int32_t m_dynamic = 1;
    int32_t m_pointsGenerated = 0;
    int32_t m_pointsLit = 0;

private:
    void GeneratePoints(RenderContext& context, RenderManager& renderManager);
    D3D11::StructuredBuffer* RenderObjectsToPoints(RenderContext& context, RenderManager& renderManager);
    void AssignPointsToCells(RenderContext& context, RenderManager& renderManager);
    void WritePointDrawArgs();
    void BindPointBuffers();
    // Gives back the point, count and light buffers.
    void ReleasePointBuffers();

    ObjectNodeInput m_objectsInput{"Objects", 1000};
    Scenegraph::NodeInput m_boundingBoxInput{"Bounding Box", 1};
    Scenegraph::Envelope m_pointDensity{"Point Density", 1.0f};

    PointCacheNodeRenderJob* m_renderJob = nullptr;
    PointCacheNodeApplyLightingJob* m_applyLightingJob = nullptr;
    PointCacheNodeRenderAOJob* m_renderAOJob = nullptr;

    BaseShader* m_shader = nullptr;
    BaseShader* m_defaultShader = nullptr;
    D3D11::GenerateDrawCall* m_generateDrawCall = nullptr;
    D3D11::DrawIndirectArgumentBuffer* m_dispatchArgs = nullptr;
    D3D11::DrawIndirectArgumentBuffer* m_drawArgs = nullptr;
    BaseGeometry* m_pointGeometry = nullptr;
    BaseGeometry* m_octreeGeometry = nullptr;
    BaseGeometry* m_quad = nullptr;
    PointCacheRenderLayer m_lightingLayer;
    D3D11::BitmapText* m_debugText = nullptr;
    char m_debugTextLine[64] = {};
    BoundingBoxDrawer m_boxDrawer;
};

} // namespace Orvane::Fwd
