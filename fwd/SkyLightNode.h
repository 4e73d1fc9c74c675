#pragma once
// The sky light engine node: lights a render layer from an environment cube (a connected
// environment-map or skybox node, else a uniform grey default). Every frame Submit registers
// a light record of type 9 naming the node, queues the shadow-map job before the deferred
// G-buffer pass and, when asked, draws the environment as a sky dome. The deferred renderer
// reads the values below when it lights a layer or ray hits with the sky.
//
// The same class serves, in its ambient-occlusion mode, as the engine node of the
// ambient-occlusion tracer: there it registers only when the renderer traces rays.
//
// The default effect "SkyLightShader", the box geometry and the default environment are
// shared by every sky light through a reference count. Main thread only.

#include "Core/Math/Matrix.h"
#include "fwd/ObjectNodeInput.h"
#include "fwd/RenderJob.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Node.h"
#include "scenegraph/NodeInput.h"
#include "scenegraph/NodeTypePrimes.h"

#include <cstdint>
#include <vector>

namespace Orvane::D3D11 {
class DepthStencil;
class DrawIndirectArgumentBuffer;
class GenerateDrawCall;
class RenderTarget;
class StructuredBuffer;
class Texture;
class TextureArray;
} // namespace Orvane::D3D11
namespace Orvane::Gpu {
class ShaderResourceView;
} // namespace Orvane::Gpu
namespace Orvane::Scenegraph {
class EditorObjectRenderer;
class LightNode;
class RenderContext;
} // namespace Orvane::Scenegraph

namespace Orvane::Fwd {

class BaseGeometry;
class BaseShader;
class RenderContext;
class RenderLayer;
class RenderManager;
class SkyLightNode;
class PointCacheNode;

// Builds the sky light's sampling buffers and shadow maps before the G-buffer pass.
class SkyLightShadowMapRenderJob : public RenderJob {
public:
    static constexpr int32_t kPriority = 200;

    explicit SkyLightShadowMapRenderJob(SkyLightNode* node) : m_node(node) {}

    int32_t GetPriority() const override { return kPriority; }
    void Execute(RenderContext& context, RenderManager& renderManager) override;

    SkyLightNode* m_node; // not owned
};

class SkyLightNode : public Scenegraph::Node {
public:
    static constexpr uint64_t kPrime = Scenegraph::NodeTypePrime("Fwd::SkyLightNode");
    static constexpr uint64_t kTypeId = Scenegraph::Node::kTypeId * kPrime;
    // The kind that light records' nodes are tested against.
    static constexpr uint64_t m_nodeTypeId = kTypeId;

    static constexpr int32_t kLightType = 9;
    static constexpr uint32_t kMinSampleCount = 16;
    static constexpr int32_t kGBufferPass = -5;
    // The visible dome: its tag, box scale and sort offset (after everything of its pass).
    static constexpr int32_t kTagVisibleSky = 0x534B4C01;
    static constexpr float kDomeSize = 1000.0f;
    static constexpr float kDomeSortOffset = 10000.0f;
    // The default environment: an edge x edge cube of this grey, RGBA32F.
    static constexpr uint32_t kDefaultEnvironmentEdge = 16;
    static constexpr float kDefaultEnvironmentValue = 0.5f;

    SkyLightNode();
    ~SkyLightNode() override;

    SkyLightNode(const SkyLightNode&) = delete;
    SkyLightNode& operator=(const SkyLightNode&) = delete;

    // --- node interface ---------------------------------------------------------------
    uint64_t GetTypeId() const override;
    // Clears the frame's object masks, registers the light, queues the job and draws the
    // dome (see the file comment).
    void Submit(Scenegraph::RenderContext& context, Scenegraph::BaseRenderManager& renderManager) override;
    // Gives back the atlases, the CDF cube and its total, and restarts the shadow maps.
    bool OnInactive() override;
    // The transform envelopes, then "Brightness", "Sky Dome Radius", "Dome Vertical Weight";
    // in ambient-occlusion mode "Brightness", "Blend Amount", "Radius".
    uint32_t GetEnvelopes(Scenegraph::EnvelopeList& out) override;
    // "Objects", then (except in ambient-occlusion mode) "Environment Map" and "Point
    // Cache", then the transform node's inputs.
    uint32_t GetInputs(Scenegraph::InputList& out) override;
    // Unless raytrace is on, the dome as sphere lines of "Sky Dome Radius" about the node.
    void DrawHelpers(Scenegraph::RenderContext& context) override;

    // --- settings -----------------------------------------------------------------------
    // Both ignore an unchanged value; otherwise they store it (the count at least 16), mark
    // the samples dirty and give back the rasterised shadow atlas.
    void SetSampleCount(uint32_t count);
    void SetOmnidirectional(int32_t omnidirectional);
    uint32_t GetSampleCount() const { return m_sampleCount; }
    int32_t GetOmnidirectional() const { return m_omnidirectional; }
    bool AreSamplesDirty() const { return m_samplesDirty; }

    // --- what the deferred renderer reads -------------------------------------------------
    // Light records name their node through the light-node pointer whatever the node's
    // class; every engine node starts with the engine-node root, so the record of a sky
    // light carries this address, and readers take it back as the root before any call.
    Scenegraph::LightNode* AsRecordNode()
    {
        return reinterpret_cast<Scenegraph::LightNode*>(static_cast<Core::BaseNode*>(this));
    }
    static Core::BaseNode* FromRecordNode(Scenegraph::LightNode* node)
    {
        return reinterpret_cast<Core::BaseNode*>(node);
    }
    // The cube of the last enabled node on "Environment Map" active at the context time (an
    // environment map's prefiltered cube, a skybox's current cube); null when none.
    D3D11::TextureArray* GetEnvironmentCubeMap(Scenegraph::RenderContext& context) const;
    // The environment cube, else the shared default environment.
    D3D11::TextureArray* GetEnvironmentCubeMapOrDefault(Scenegraph::RenderContext& context) const;
    bool HasEnvironmentMap(Scenegraph::RenderContext& context) const { return GetEnvironmentCubeMap(context); }
    // The last active node connected to the point-cache input; null when none.
    Scenegraph::BaseNode* GetPointCacheNode() const { return m_pointCacheNode; }
    // The rasterised atlas's width and height in shadow maps; 0 without an atlas.
    uint32_t GetShadowAtlasColumns() const;
    uint32_t GetShadowAtlasRows() const;
    // Bit i for object index i (below 128) of the frame's drawcalls recorded by a node on
    // "Objects"; all ones without connections; zero without a render manager.
    void GetAffectingObjectMask(const RenderManager* renderManager, uint32_t mask[4]) const;
    // The affecting mask as the deferred renderer takes it, before the excluded objects go.
    void GetAffectedObjectMask(const RenderManager& renderManager, uint32_t mask[4]) const;
    // The objects the renderer removes from the affecting mask this frame.
    const uint32_t* GetBakedObjectMask() const { return m_bakedObjectMask; }
    uint32_t* GetChangedObjectMask() { return m_changedObjectMask; }
    RenderLayer* GetCurrentRenderLayer() const { return m_currentRenderLayer; }
    SkyLightShadowMapRenderJob* GetJob() const { return m_job; }
    BaseShader* GetDefaultShader() const { return m_defaultShader; }
    BaseShader* GetActiveShader() const { return m_customShader ? m_customShader : m_defaultShader; }
    // The shared default environment (null without a device).
    static D3D11::TextureArray* GetDefaultEnvironment();

    // The job's work (sampling and shadow maps).
    void UpdateShadowMaps(RenderContext& context, RenderManager& renderManager);
    // The last enabled node on "Point Cache" active at the context time, else the last
    // enabled, active one of the context's point caches; null when none.
    PointCacheNode* FindPointCache(RenderContext& context) const;
    // The CDF cube of the environment (or the default) and its total.
    void GenerateCDF(RenderContext& context);
    void MipmapCubemap(RenderContext& context, D3D11::TextureArray* cdf);
    // One direction and colour per sample into the position and colour buffers.
    void GenerateSamplePoints(RenderContext& context);
    D3D11::TextureArray* GetCDFCubeMap() const { return m_cdfCube; }
    D3D11::StructuredBuffer* GetCDFTotalBuffer() const { return m_cdfTotal; }
    D3D11::StructuredBuffer* GetSamplePositionBuffer() const { return m_positionBuffer; }
    D3D11::StructuredBuffer* GetSampleColourBuffer() const { return m_colourBuffer; }
    D3D11::StructuredBuffer* GetSampleTransformBuffer() const { return m_transformBuffer; }
    // The rasterised atlas's grid: from 1 x 1, while columns x rows is below the sample
    // count, a column when columns equals rows, else a row (256: 16 x 16, 17: 5 x 4).
    static void AtlasGrid(uint32_t samples, uint32_t& columns, uint32_t& rows);
    // Every shadow map's projection: orthographic over the dome (scale 4 / d on x and y),
    // depth 0.1 to 2d, for "Sky Dome Radius" d.
    static Core::Matrix4 ShadowProjection(float domeRadius);
    // Clip space to the texture space of one map of edge `size` (y down, half-texel offset).
    static Core::Matrix4 ShadowTextureTransform(uint32_t size);
    // The view of sample `index`: from "Sky Dome Radius" along its direction towards the
    // origin, in the node's space. A direction along the up axis takes +Z as up, so that
    // the view never degenerates.
    Core::Matrix4 GetSampleView(uint32_t index) const;
    static Core::Matrix4 SampleView(const Core::Vector3& direction, float domeRadius, const Core::Matrix4& world);
    // The R32_FLOAT view over every slice of the imperfect atlas, made anew each run that
    // splats it; null without one.
    Gpu::ShaderResourceView* GetImperfectShadowMapAtlasView() const { return m_imperfectAtlasView; }
    // Where the next partial run of imperfect maps starts.
    uint32_t GetImperfectShadowMapOffset() const { return m_imperfectShadowMapOffset; }
    // The point cache's buffers that the imperfect mode splats (not owned).
    D3D11::StructuredBuffer* GetPointBuffer() const { return m_pointBuffer; }
    D3D11::StructuredBuffer* GetPointCountBuffer() const { return m_pointCountBuffer; }
    // The sample directions read back after the samples changed (3 floats per sample).
    const std::vector<float>& GetSampleDirections() const { return m_sampleDirections; }

    // Sky shadow maps: their count, the atlas they are rendered into and each map's size.
    // Map i is the tile (i mod columns, i div columns) of the depth atlas; its row of the
    // transform buffer is the map's view x projection x texture transform, transposed, so a
    // world position p gives the tile's uv as (p.M).xy / (p.M).w and its depth as .z / .w.
    uint32_t m_numSkyShadowMaps = 0;
    D3D11::DepthStencil* m_shadowMapAtlas = nullptr; // not owned
    uint32_t m_skyShadowMapSize = 0;
    // Per map: direction towards the sky (float4), sky colour (float4), the matrix above.
    D3D11::StructuredBuffer* m_samplePositionBuffer = nullptr;
    D3D11::StructuredBuffer* m_sampleColourBuffer = nullptr;
    D3D11::StructuredBuffer* m_sampleTransformBuffer = nullptr;
    D3D11::StructuredBuffer* m_cdfTotalBuffer = nullptr;
    // The node's own environment cube, and the CDF cube of the environment for importance
    // sampling (the one GenerateCDF built, six slices with their mips) and its mip count.
    D3D11::TextureArray* m_cubeMap = nullptr;
    D3D11::TextureArray* m_cubeMapCDF = nullptr;
    uint32_t m_cubeMapCDFLevels = 0;
    // The point cache's imperfect shadow maps: one R32 slice per sample (borrowed, R32_UINT
    // unordered view), each texel the float bits of the nearest point's depth in that
    // sample's map (1.0 where none); the sample's transform gives the texel and depth of a
    // world position. The lighting reads it through GetImperfectShadowMapAtlasView.
    D3D11::TextureArray* m_imperfectShadowMapAtlas = nullptr;
    // The depth bias of the imperfect maps' comparisons.
    float m_imperfectShadowMapBias = 0.01f;

    // --- inputs ---------------------------------------------------------------------------
    ObjectNodeInput m_objectsInput{"Objects", 1000};
    Scenegraph::NodeInput m_environmentMapInput{"Environment Map", 1};
    Scenegraph::NodeInput m_pointCacheInput{"Point Cache", 1};

    // --- envelopes --------------------------------------------------------------------------
    Scenegraph::Envelope m_blendAmount{"Blend Amount", 1.0f};
    Scenegraph::Envelope m_skyDomeRadius{"Sky Dome Radius", 100.0f};
    Scenegraph::Envelope m_radius{"Radius", 100.0f};
    Scenegraph::Envelope m_brightness{"Brightness", 1.0f};
    Scenegraph::Envelope m_domeVerticalWeight{"Dome Vertical Weight", 1.0f};
    // Plain settings the lighting reads beside the envelopes (not listed as envelopes).
    Scenegraph::Envelope m_aoRadius{"AO Radius", 1.0f};       // ambient-occlusion mode
    Scenegraph::Envelope m_envRadius{"Env AO Radius", 0.0f}; // environment mode (0: unbounded)
    Scenegraph::Envelope m_aoBlendAmount{"AO Blend Amount", 1.0f};

    // --- written by the framework node -------------------------------------------------------
    BaseShader* m_customShader = nullptr; // replaces "SkyLightShader" when set; not owned
    uint32_t m_rendersPerFrame = 256;
    uint32_t m_raytracedSamples = 4;
    uint32_t m_shadowMapSize = 512;
    int32_t m_dynamic = 1;
    int32_t m_rayTraced = 0; // shadows by ray tracing instead of shadow maps
    int32_t m_ambientOcclusion = 0;
    int32_t m_aoBlendMode = 0;
    int32_t m_aoResultsMode = 0;
    int32_t m_applyDiffuse = 1;
    int32_t m_applySpecular = 0;
    int32_t m_applyRefracted = 0;
    int32_t m_visibleSkyDome = 0;
    int32_t m_lockSkyDomeToCamera = 0;
    float m_shadowBias = 0.0001f;
    int32_t m_omnidirectional = 0; // through SetOmnidirectional
    int32_t m_translucentShadows = 0;
    uint32_t m_samplesPerPixel = 1;
    Core::Matrix4 m_worldMatrix;

    uint32_t m_affectedObjectMask[4] = {~0u, ~0u, ~0u, ~0u};
    // Per frame: the excluded objects and the changed objects (filled by the renderer).
    uint32_t m_bakedObjectMask[4] = {0, 0, 0, 0};
    uint32_t m_changedObjectMask[4] = {0, 0, 0, 0};
    // Set directly by owners that hand the light a cube without a connection.
    D3D11::TextureArray* m_connectedEnvironmentMap = nullptr;
    Scenegraph::BaseNode* m_pointCacheNode = nullptr;

private:
    // Rasterised mode: the object test, the dome's drawcalls, the end of the progressive
    // fill and the atlas itself.
    bool ObjectTestPasses(const RenderManager& renderManager) const;
    void UpdateDomeDrawcalls(RenderContext& context, RenderManager& renderManager);
    bool IsShadowMapRunComplete(bool pointCache, bool objectTestPassed) const;
    void UpdateRasterisedShadowMaps(RenderContext& context, RenderManager& renderManager);

    // Imperfect mode: the point cache's points splatted into one map per sample.
    void UpdateImperfectShadowMaps(RenderContext& context, RenderManager& renderManager, PointCacheNode& pointCache);
    void GeneratePoints(RenderContext& context, PointCacheNode& pointCache);
    // Gives back the imperfect atlas and its view (the maps start over).
    void GiveBackImperfectAtlas();
    // The imperfect atlas, its view, the indirect arguments and the count generator.
    void ReleaseImperfectResources();

    void AddDome(RenderContext& context, RenderManager& manager, BaseShader& effect);
    void ReleaseShadowAtlas();
    void ReleaseImperfectAtlas();
    void ReleaseSampling();
    // Makes the sample buffers of the sample count; false when one cannot be made.
    bool EnsureSampleBuffers(bool pointCache);
    void ReadBackSampleDirections();

    uint32_t m_sampleCount = 256;
    bool m_samplesDirty = true;
    uint32_t m_renderedShadowMaps = 0;
    bool m_imperfectStarted = false;
    RenderLayer* m_currentRenderLayer = nullptr;

    D3D11::TextureArray* m_cdfCube = nullptr;      // borrowed
    D3D11::StructuredBuffer* m_cdfTotal = nullptr; // borrowed
    D3D11::StructuredBuffer* m_positionBuffer = nullptr;
    D3D11::StructuredBuffer* m_colourBuffer = nullptr;
    D3D11::StructuredBuffer* m_transformBuffer = nullptr;
    D3D11::StructuredBuffer* m_stagingBuffer = nullptr;
    std::vector<float> m_sampleDirections;
    std::vector<Core::Matrix4> m_sampleMatrices;
    D3D11::TextureArray* m_lastEnvironment = nullptr;

    // Imperfect mode.
    Gpu::ShaderResourceView* m_imperfectAtlasView = nullptr; // owned
    uint32_t m_imperfectShadowMapOffset = 0;
    D3D11::StructuredBuffer* m_pointBuffer = nullptr;      // the point cache's
    D3D11::StructuredBuffer* m_pointCountBuffer = nullptr; // the point cache's
    D3D11::GenerateDrawCall* m_generateDrawCall = nullptr;
    D3D11::DrawIndirectArgumentBuffer* m_pointDispatchArgs = nullptr;

    BaseShader* m_defaultShader = nullptr;
    BaseGeometry* m_box = nullptr;
    BaseGeometry* m_triangle = nullptr; // shared
    D3D11::TextureArray* m_defaultEnvironment = nullptr; // shared
    SkyLightShadowMapRenderJob* m_job = nullptr;

    // --- rasterised atlas ---------------------------------------------------------------------
public:
    // The dome gizmo's renderer, made on first use; released with the node.
    Scenegraph::EditorObjectRenderer* m_editorRenderer = nullptr;
    // Maps the run that borrows the atlas draws; later runs draw the renders per frame.
    static constexpr uint32_t kFirstRunShadowMaps = 64;
    // The pass whose buffered drawcalls cast the sky's shadows.
    static constexpr int32_t kShadowCasterPass = -6;
    // Every map drawn so far (keeps counting past the sample count; map = count mod samples).
    uint32_t GetRenderedShadowMapCount() const { return m_renderedShadowMaps; }
    D3D11::DepthStencil* GetShadowAtlas() const { return m_depthAtlas; }

private:
    // Borrows the atlas for the grid at the shadow map size (given back first when its size
    // no longer fits) and clears it; false when it cannot be had.
    bool EnsureShadowAtlas(uint32_t columns, uint32_t rows);
    void RenderShadowMaps(RenderContext& context, RenderManager& renderManager, uint32_t count, uint32_t columns);
    void WriteSampleMatrices();

    D3D11::DepthStencil* m_depthAtlas = nullptr; // borrowed D24S8 atlas of columns x rows maps
};

} // namespace Orvane::Fwd
