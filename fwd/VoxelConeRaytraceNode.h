#pragma once
// Lighting by cone tracing through voxel trees. A voxel tree is a volume texture whose mips
// halve the voxel edge, so that a cone of growing radius reads ever coarser mips. The two
// occlusion modes (0, 1) use one occlusion tree; the three colour modes (2 to 4) use six
// axis trees, one per signed axis direction. Trees come either from the connected objects,
// voxelised into two R32_UINT volumes inside the grid box, or from a point cache's grid.
//
// Trees persist across frames and are built by the first generator job that finds them
// missing; with "Dynamic" set they are given back and rebuilt every frame, otherwise they
// stay until the node goes inactive.
//
// The grid box joins the bounds of the connected objects, widened by 5 % and 0.1 per half
// extent; a node on "Bounding Box" places it instead, and a point cache's own grid wins over
// both. When nothing contributes bounds and nothing is on "Bounding Box" the box is the cube
// -1..1 (an empty box has no extent to invert).
//
// Main thread only.

#include "Core/Math/BoundingBox.h"
#include "Core/Math/Matrix.h"
#include "Core/Math/Vector.h"
#include "fwd/LightingRenderJob.h"
#include "fwd/ObjectNodeInput.h"
#include "fwd/RenderJob.h"
#include "scenegraph/BaseNode.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/NodeInput.h"
#include "scenegraph/NodeTypePrimes.h"

#include <cstdint>

namespace Orvane::D3D11 {
class DrawIndirectArgumentBuffer;
class GenerateDrawCall;
class StructuredBuffer;
class Texture;
class TextureArray;
class VolumeTexture;
} // namespace Orvane::D3D11

namespace Orvane::Fwd {

class BaseGeometry;
class BaseShader;
class BoundingBoxDrawer;
class PointCacheNode;
class RenderContext;
class RenderLayer;
class RenderManager;
class VoxelConeRaytraceNode;

// Clears in `mask` every bit that is set in `other`, word by word (128-bit object masks).
inline void ClearObjectMaskBits(uint32_t mask[4], const uint32_t other[4])
{
    for (uint32_t i = 0; i < 4; ++i)
        mask[i] &= ~other[i];
}

// Builds the node's trees; a post job of the deferred G-buffer pass.
class VoxelConeGeneratorRenderJob : public RenderJob {
public:
    static constexpr int32_t kPriority = 500;
    explicit VoxelConeGeneratorRenderJob(VoxelConeRaytraceNode* node) : m_node(node) {}
    ~VoxelConeGeneratorRenderJob() override;
    int32_t GetPriority() const override { return kPriority; }
    // GenerateVoxelTrees of the node; nothing without one.
    void Execute(RenderContext& context, RenderManager& renderManager) override;
    VoxelConeRaytraceNode* m_node;
};

// The lighting job through which the deferred renderer asks the node for its lighting.
class VoxelConeRaytraceRenderJob : public LightingRenderJob {
public:
    static constexpr int32_t kPriority = 25000;
    explicit VoxelConeRaytraceRenderJob(VoxelConeRaytraceNode* node) : m_node(node) {}
    ~VoxelConeRaytraceRenderJob() override;
    int32_t GetPriority() const override { return kPriority; }
    // Both hand the work to the node; nothing without one.
    void ApplyLayerLighting(RenderContext& context, RenderManager& renderManager, RenderLayer& layer) override;
    void ApplyRayResultLighting(D3D11::StructuredBuffer* output, RenderContext& context, RenderManager& renderManager,
                                D3D11::StructuredBuffer* samples, D3D11::StructuredBuffer* sampleCount,
                                RenderLayer& layer, uint32_t sampleKind) override;
    VoxelConeRaytraceNode* m_node;
};

class VoxelConeRaytraceNode : public Scenegraph::BaseNode {
public:
    static constexpr uint64_t kPrime = Scenegraph::NodeTypePrime("Fwd::VoxelConeRaytraceNode");
    static constexpr uint64_t kTypeId = kPrime;

    // Modes ("Mode" option index).
    static constexpr int32_t kModeAmbientOcclusion = 0;
    static constexpr int32_t kModeAmbientOcclusionColour = 1;
    static constexpr int32_t kModeDiffuseBounce = 2;
    static constexpr int32_t kModeDiffuseAndReflection = 3;
    static constexpr int32_t kModeReflection = 4;

    static constexpr uint32_t kSampleDirectionCount = 256;
    static constexpr uint32_t kSampleTextureWidth = 8;
    static constexpr uint32_t kSampleTextureHeight = 32;
    static constexpr float kSampleAngleScale = 6.21f;
    static constexpr uint32_t kConeCount = 10;
    static constexpr uint32_t kTreeMips = 6;
    static constexpr uint32_t kAxisTreeCount = 6;
    static constexpr uint32_t kMinReflectionSteps = 10;
    static constexpr uint32_t kMaxReflectionSteps = 256;
    static constexpr int32_t kDebugPass = 2;
    static constexpr int32_t kVoxelisePass = -26;
    static constexpr float kMaxVoxelDiameter = 0.03125f;

    // DXGI formats of the trees and volumes.
    static constexpr uint32_t kFormatRGBA32Float = 2;
    static constexpr uint32_t kFormatRGBA16Float = 10;
    static constexpr uint32_t kFormatR11G11B10Float = 26;
    static constexpr uint32_t kFormatRGBA8Unorm = 28;
    static constexpr uint32_t kFormatR32Uint = 42;

    VoxelConeRaytraceNode();
    ~VoxelConeRaytraceNode() override;
    VoxelConeRaytraceNode(const VoxelConeRaytraceNode&) = delete;
    VoxelConeRaytraceNode& operator=(const VoxelConeRaytraceNode&) = delete;

    uint64_t GetTypeId() const override { return kTypeId; }

    // Clears the excluded-object mask, then (enabled, with an effect) queues the generator
    // job after the deferred G-buffer pass, the lighting job for the context's layer and the
    // debug view.
    void Submit(Scenegraph::RenderContext& context, Scenegraph::BaseRenderManager& renderManager) override;
    // Gives back the occlusion tree and the six axis trees.
    bool OnInactive() override;
    // Draws the grid box.
    void DrawHelpers(Scenegraph::RenderContext& context) override;
    // "Objects", "Bounding Box", "Environment Map", "Point Cache", "Affected Objects", then
    // the base node's inputs.
    uint32_t GetInputs(Scenegraph::InputList& out) override;
    // The eleven envelopes of the node.
    uint32_t GetEnvelopes(Scenegraph::EnvelopeList& out) override;

    // --- generator job ----------------------------------------------------------------------
    virtual void GenerateVoxelTrees(RenderContext& context, RenderManager& renderManager);
    // The last enabled, active point cache on "Point Cache", else among the caches of the
    // frame; null when none qualifies.
    PointCacheNode* FindPointCache(RenderContext& context) const;
    // Voxelises the objects into two borrowed N^3 R32_UINT volumes inside the grid box and
    // returns the voxel volume (the colour volume through `colourVolume`); null when they
    // cannot be borrowed. Sets m_worldToGrid.
    D3D11::VolumeTexture* RenderVoxels(D3D11::VolumeTexture*& colourVolume, RenderContext& context,
                                       RenderManager& renderManager, uint32_t resolution);
    D3D11::VolumeTexture* BuildOcclusionTreeFromPointCache(PointCacheNode& pointCache);
    D3D11::VolumeTexture* BuildOcclusionTreeFromVoxels(D3D11::VolumeTexture* voxels);
    void BuildColourTreesFromVoxels(D3D11::VolumeTexture* voxels, D3D11::VolumeTexture* colours, uint32_t resolution);
    void BuildColourTreesFromPointCache(PointCacheNode& pointCache, uint32_t resolution);
    // Gives back the occlusion tree and the axis trees.
    void ReleaseTrees();

    // --- lighting (called through the lighting job) -------------------------------------------
    virtual void ApplyLayerLighting(RenderContext& context, RenderManager& renderManager, RenderLayer& layer);
    virtual void ApplyRayResultLighting(D3D11::StructuredBuffer* output, RenderContext& context,
                                        RenderManager& renderManager, D3D11::StructuredBuffer* samples,
                                        D3D11::StructuredBuffer* sampleCount, RenderLayer& layer,
                                        uint32_t sampleKind);

    // --- settings rules ---------------------------------------------------------------------
    // Sample direction i (x, y, z, 1): Sobol dimensions 0 and 1 of index i, angle 6.21 u,
    // radius sqrt(v), z sqrt(1 - v) + 0.05, normalised.
    static void SampleDirection(uint32_t index, float out[4]);
    // The 256 directions as the 8 x 32 texture holds them (texel i at row i / 8, column i % 8).
    static void FillSampleDirections(float out[kSampleDirectionCount * 4]);
    // "CONEVECTORS": the normal cone (0, 1, 0, 1) and nine cones 30 degrees above the
    // tangent plane, weight 0.7 (y is the normal).
    static void ConeTable(float out[kConeCount][4]);
    static float ClampConeRadius(float value);
    static float ClampMaxRayDistance(float value);
    static float ClampRayStartOffset(float value);
    static uint32_t ClampReflectionMaxSteps(uint32_t value);
    // The edge of mip `mip` of a tree of edge `edge`.
    static uint32_t TreeMipEdge(uint32_t edge, uint32_t mip) { return edge >> mip; }
    // The levels of a tree of that largest edge: six, fewer when the edge cannot be halved
    // five times.
    static uint32_t TreeMipCount(uint32_t edge);
    // The grid cube [-1,1]^3 to [0,1]^3 (row vectors): diagonal 0.5, translation 0.5.
    static Core::Matrix4 BoxToGridTransform();
    // The box matrix of joined bounds: half extents x 1.05 + 0.1, centred; the cube -1..1
    // for an empty box.
    static Core::Matrix4 BoxMatrixFromBounds(const Core::BoundingBox& bounds);
    // The joined world bounds of the nodes on "Objects" that contribute bounds (object,
    // primitive, text and depth-camera mesh nodes).
    Core::BoundingBox ComputeObjectBounds() const;
    // The box cube to world: the "Bounding Box" node's world matrix when connected, else
    // the box of the objects' bounds.
    Core::Matrix4 ComputeBoxMatrix() const;
    // The prefiltered cube of the environment map on "Environment Map", or null.
    D3D11::TextureArray* GetEnvironmentCube() const;
    // World to the grid cube [0,1]^3 of a point cache's grid.
    static Core::Matrix4 PointCacheWorldToGrid(const PointCacheNode& pointCache);
    // Binds the steps clamped to 10..256 and stores them back.
    uint32_t UpdateReflectionMaxSteps();
    // Binds what both lighting operations share: the trees, the cone table, the grid
    // transforms, the clamped settings, the sample directions and the environment cube.
    void SetShaderParameters(RenderContext& context, RenderManager& renderManager);

    // --- accessors ------------------------------------------------------------------------
    BaseShader* GetShader() const { return m_shader; }
    BaseShader* GetDefaultShader() const { return m_defaultShader; }
    void SetShader(BaseShader* shader) { m_shader = shader; }
    D3D11::VolumeTexture* GetOcclusionTree() const { return m_occlusionTree; }
    D3D11::VolumeTexture* GetAxisTree(uint32_t i) const { return i < kAxisTreeCount ? m_axisTrees[i] : nullptr; }
    const Core::Matrix4& GetWorldToGrid() const { return m_worldToGrid; }
    D3D11::Texture* GetSampleDirectionTexture() const { return m_sampleDirections; }
    D3D11::TextureArray* GetWhiteCube() const { return m_whiteCube; }
    BaseGeometry* GetVoxelViewGeometry() const { return m_voxelViewGeometry; }
    BaseGeometry* GetSliceGeometry() const { return m_sliceGeometry; }
    VoxelConeGeneratorRenderJob* GetGeneratorJob() const { return m_generatorJob; }
    VoxelConeRaytraceRenderJob* GetLightingJob() const { return m_lightingJob; }
    ObjectNodeInput& GetObjectsInput() { return m_objectsInput; }
    Scenegraph::NodeInput& GetBoundingBoxInput() { return m_boundingBoxInput; }
    Scenegraph::NodeInput& GetEnvironmentMapInput() { return m_environmentMapInput; }
    Scenegraph::NodeInput& GetPointCacheInput() { return m_pointCacheInput; }
    ObjectNodeInput& GetAffectedObjectsInput() { return m_affectedObjectsInput; }
    uint32_t* GetExcludedObjectMask() { return m_excludedObjectMask; }
    // How many trees (occlusion or axis-tree sets) the node has built since construction.
    uint32_t GetTreeBuildCount() const { return m_treeBuildCount; }

    // --- envelopes ------------------------------------------------------------------------
    Scenegraph::Envelope m_brightness{"Brightness", 1.0f};
    Scenegraph::Envelope m_pointBrightness{"Point Brightness", 1.0f};
    Scenegraph::Envelope m_envmapBrightness{"Envmap Brightness", 1.0f};
    Scenegraph::Envelope m_reflectionBrightness{"Reflection Brightness", 1.0f};
    Scenegraph::Envelope m_diffuseBrightness{"Diffuse Brightness", 1.0f};
    Scenegraph::Envelope m_coneRadius{"Cone Radius", 0.5f};
    Scenegraph::Envelope m_maxRayDistance{"Max Ray Distance", 1.0f};
    Scenegraph::Envelope m_rayStartOffset{"Ray Start Offset", 2.0f};
    Scenegraph::Envelope m_distanceIntensityBoost{"Distance Intensity Boost", 0.0f};
    Scenegraph::Envelope m_minRoughness{"Min Roughness", 0.0f};
    Scenegraph::Envelope m_maxRoughness{"Max Roughness", 1.0f};

    // --- settings written by the framework node every frame --------------------------------
    int32_t m_mode = kModeAmbientOcclusion;
    int32_t m_viewVoxels = 0;
    int32_t m_showMipLevel = 0;
    int32_t m_showAxis = 0;
    uint32_t m_gridResolution = 256;
    int32_t m_voxelFormat = 0; // 0: 8-bit point-cache axis trees, else 16-bit
    uint32_t m_reflectionMaxSteps = 90;
    int32_t m_dynamic = 1;
    int32_t m_antialiasPointCache = 0;
    uint32_t m_sampleCount = 1;

private:
    void BorrowAxisTrees(uint32_t resolution, uint32_t format);

    ObjectNodeInput m_objectsInput{"Objects", 1000};
    Scenegraph::NodeInput m_boundingBoxInput{"Bounding Box", 1};
    Scenegraph::NodeInput m_environmentMapInput{"Environment Map", 1};
    Scenegraph::NodeInput m_pointCacheInput{"Point Cache", 1};
    ObjectNodeInput m_affectedObjectsInput{"Affected Objects", 1000};

    BaseShader* m_shader = nullptr;
    BaseShader* m_defaultShader = nullptr;
    D3D11::VolumeTexture* m_occlusionTree = nullptr;
    D3D11::VolumeTexture* m_axisTrees[kAxisTreeCount] = {};
    Core::Matrix4 m_worldToGrid;
    uint32_t m_excludedObjectMask[4] = {0, 0, 0, 0};
    VoxelConeRaytraceRenderJob* m_lightingJob = nullptr;
    VoxelConeGeneratorRenderJob* m_generatorJob = nullptr;
    D3D11::DrawIndirectArgumentBuffer* m_dispatchArgs = nullptr;
    D3D11::DrawIndirectArgumentBuffer* m_drawArgs = nullptr;
    D3D11::GenerateDrawCall* m_generateDrawCall = nullptr;
    D3D11::Texture* m_sampleDirections = nullptr;
    D3D11::TextureArray* m_whiteCube = nullptr;
    BaseGeometry* m_sliceGeometry = nullptr;
    BaseGeometry* m_voxelViewGeometry = nullptr;
    BaseGeometry* m_pointGeometry = nullptr;
    BoundingBoxDrawer* m_boxDrawer = nullptr;
    uint32_t m_treeBuildCount = 0;
};

} // namespace Orvane::Fwd
