#pragma once
// The renderer's per-view render context: the scene-graph context plus everything the
// forward and deferred renderer hands down the node hierarchy while one view renders:
// the two multi-view sets, the sub-viewport crop, the current render layer and the layers
// that draw calls must also reach, the clone instance data, the environment-map and light
// lists, the current materials, the object deform context, voxel, ray-shadow and
// post-process targets, and the output rectangles.
//
// The owner of a view (a layer's root node, the GPU benchmark, previews, ...) constructs
// one, resets it before every view and temporal sub-sample, and hands it by reference to
// every node, job, pass and draw call; render jobs keep only a copy of its transform state
// (CopyTransformState). Main thread only.
//
// Fields described only by their reset values belong to the node families that keep their
// state there; they exist with their widths so that those nodes have a place for it.

#include "Core/Math/Matrix.h"
#include "Core/Math/Vector.h"
#include "Core/System/DynamicArray.h"
#include "d3d11/SemanticBinding.h"
#include "fwd/CloneInstanceData.h"
#include "fwd/LightList.h"
#include "fwd/MultiViewSet.h"
#include "fwd/ObjectDeformContext.h"
#include "fwd/RenderLayerTargetList.h"
#include "resource/MaterialDescription.h"
#include "scenegraph/RenderContext.h"

#include <cstdint>

namespace Orvane::Core {
class BaseTexture;
}
namespace Orvane::D3D11 {
class RenderTarget;
class StructuredBuffer;
class Texture;
class VolumeTexture;
} // namespace Orvane::D3D11
namespace Orvane::OrvaneResource {
class Material;
}
namespace Orvane::Scenegraph {
class BaseNode;
class LightNode;
}

namespace Orvane::Fwd {

class DualLevelBrickmap;
class RenderLayer;
class RenderManager;
struct DeepPixelBuffers;
struct EnvmapEntry;
struct RayShadowBuffer;
struct VertexAnimationSource;

// A rectangle in pixels, x0, y0 inclusive and x1, y1 exclusive.
struct PixelRect {
    int32_t m_x0 = 0;
    int32_t m_y0 = 0;
    int32_t m_x1 = 0;
    int32_t m_y1 = 0;
};

// One refinement record of the progressive ray tracer.
struct RefinementRecord {
    uint64_t m_handles[2] = {0, 0};
    int32_t m_level = 1000;
    float m_values[3] = {1.0f, 0.0f, -1.0f};
};

class RenderContext : public Scenegraph::RenderContext {
public:
    static constexpr uint32_t kJitterSampleCount = 256;
    static constexpr uint32_t kRefinementRecordCount = 4;

    RenderContext();
    // The lists free their storage and the target list its overflow array; nothing borrowed
    // is given back.
    ~RenderContext();

    RenderContext(const RenderContext&) = delete;
    RenderContext& operator=(const RenderContext&) = delete;

    // Before every view and temporal sub-sample: the base part, the records and lists, the
    // camera near and far, the scene bounds and the per-view values back to their starting
    // values (list storage is kept). A post-process target still held is reported and
    // given back to the render-target cache before its slot is cleared.
    void Reset();

    // After the camera matrices changed: view-projection, the previous view-projection
    // (previous view x previous projection) and the inverses of view and view-projection.
    void UpdateViewProjectionMatrices();
    // After the world matrix or the clone transform changed: inverse world and its
    // transpose, the clone transform's inverse transpose, and the world-view and
    // world-view-projection matrices of this and the previous frame with their inverses.
    void UpdateWorldMatrices();

    // The projection cropped to the sub-viewport rectangle: the rectangle's part of the
    // device square fills the target. The scale never drops below 1 (a rectangle wider than
    // the device square only moves the centre). A rectangle of zero width or height leaves
    // the projection unchanged.
    Core::Matrix4 CropProjectionToSubViewport(const Core::Matrix4& projection) const;
    // The projection that maps the sub-rectangle `sub` of the full pixel rectangle `full`
    // to the whole target (tiled rendering). A full or sub-rectangle of zero width or
    // height leaves the projection unchanged.
    static Core::Matrix4 CropProjectionToRect(const Core::Matrix4& projection, const PixelRect& full,
                                              const PixelRect& sub);

    // Copies the transform state that render jobs snapshot: the five leading matrices and
    // the times.
    static void CopyTransformState(Scenegraph::TransformContext& destination,
                                   const Scenegraph::TransformContext& source);

    // Sets every parameter of the binding list from the context, as its standard semantic
    // says; semantics for which the context supplies nothing leave the parameter alone.
    // The context is only read.
    static void ApplyStandardSemantics(const RenderContext& context, const D3D11::SemanticBindingList& bindings);

    // --- renderer values of the view ---------------------------------------------------
    // Viewport position of the pending pick, in pixels.
    Core::Vector2 m_pickPosition{0.0f, 0.0f};
    RenderManager* m_renderManager = nullptr;      // set by the scene per frame
    // Scales the tessellation factors of the view's meshes: 1, or 0.5 when the view owner
    // renders at reduced quality.
    float m_tessellationScale = 1.0f;
    uint64_t m_pickingAddress = 0;                 // "PICKINGADDRESSVALUE"
    // The screen area (device units, minimum x and y, maximum x and y) that screen projection
    // nodes map the picture into, grown by each of them; empty (minimum above maximum) after
    // a reset. With the rescale flags set the renderer zooms the projection onto it.
    float m_screenProjectionRect[4] = {1.0f, 1.0f, -1.0f, -1.0f};
    uint8_t m_screenProjectionRescale[2] = {0, 0};
    float m_backgroundColour[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float m_backdropGlow = 0.0f;
    float m_backdropEmissiveness = 0.0f;
    float m_sceneBrightnessMax = 0.0f;

    // --- sub-sampling, set by the view owner before each view ---------------------------
    // The base part's sampling values by name: the temporal sub-sampling switch (the
    // passes also read it to apply the sample jitter), the accumulated-sample counter,
    // samples per time step and time steps.
    uint8_t& SubSampling() { return m_rendererFlag; }
    uint32_t& AccumulatedSamples() { return m_rendererWords[0]; }
    uint32_t& SamplesPerStep() { return m_rendererWords[1]; }
    uint32_t& TimeSteps() { return m_rendererWords[2]; }
    // Seconds of the shutter over which the time steps spread; kept by the reset.
    float m_shutterLength = 0.0f;

    // --- multi-view sets ---------------------------------------------------------------
    MultiViewSet m_viewMultiViewSet;   // the views as the camera defines them this frame
    MultiViewSet m_activeMultiViewSet; // the set shaders read

    // --- sub-viewport crop (normalised device coordinates) --------------------------
    // left, top, right, bottom; the crop applies only when both switches are set.
    float m_subViewport[4];
    int32_t m_subViewportSwitches[2];

    // --- render layers -----------------------------------------------------------------
    RenderLayer* m_currentRenderLayer = nullptr;
    RenderLayer* m_lightLayer = nullptr;       // the layer lights added now belong to
    RenderLayerTargetList m_renderLayerTargets;
    // The texture a render-layer preview last drew into the viewport; null after a reset.
    D3D11::Texture* m_previewedTexture = nullptr;

    CloneInstanceData m_cloneInstanceData;

    // --- lists rebuilt by every traversal --------------------------------------------
    Core::DynamicArray<EnvmapEntry*> m_envmaps;
    LightList m_lights;

    // --- vertex animation and bounds -----------------------------------------------------
    const VertexAnimationSource* m_vertexAnimationSource = nullptr;
    float m_vertexAnimationRandomness = 0.1f;
    float m_sceneBoundsMin[3];
    float m_sceneBoundsMax[3];

    // --- voxel targets -----------------------------------------------------------------
    D3D11::VolumeTexture* m_voxelTarget = nullptr;       // "RWVOXELTARGETBUFFER"
    D3D11::VolumeTexture* m_voxelNormalTarget = nullptr; // "RWVOXELNORMALTARGETBUFFER"
    D3D11::StructuredBuffer* m_voxelPointBuffer = nullptr; // "RWVOXELPOINTBUFFER"

    // --- post-process targets (borrowed; empty at every reset) --------------------------
    D3D11::RenderTarget* m_postProcessRenderTarget = nullptr;
    D3D11::RenderTarget* m_postProcessDepthTarget = nullptr;
    D3D11::RenderTarget* m_postProcessGlowTarget = nullptr;
    D3D11::RenderTarget* m_postProcessTargets[2] = {nullptr, nullptr};

    // --- ray shadows -------------------------------------------------------------------
    D3D11::StructuredBuffer* m_rayShadowTriangleBuffer = nullptr; // "RWRAYSHADOWTRIANGLEBUFFER"
    const RayShadowBuffer* m_rayShadowBuffer = nullptr;           // "RWRAYSHADOWBUFFER"
    const RayShadowBuffer* m_rayPointShadowBuffer = nullptr;      // "RWRAYPOINTSHADOWBUFFER"

    // --- further lists; the second (point caches of the frame) is emptied at every reset
    Core::DynamicArray<Scenegraph::BaseNode*> m_frameNodes;
    Core::DynamicArray<Scenegraph::BaseNode*> m_pointCaches;

    // --- materials ---------------------------------------------------------------------
    OrvaneResource::MaterialDescription m_material;
    OrvaneResource::MaterialDescription m_secondMaterial; // the material-select blend
    // The material every mesh part drawn now takes in place of its own; null for none.
    OrvaneResource::Material* m_overrideMaterial = nullptr;

    // --- shadows and environment -------------------------------------------------------
    uint64_t m_shadowWord = 0;
    int32_t m_currentLightIndex = 0;    // light record whose shadow view the shadow semantics read
    int32_t m_shadowWord2 = 0;
    float m_opacityShadowZValues[16];   // "OPACITYSHADOWZVALUES"
    Core::Matrix4 m_shadowMatrices[3];
    float m_exponentialShadowK = 30.0f; // "EXPONENTIALSHADOWK"
    float m_hemisphereColour0[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float m_hemisphereColour1[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    D3D11::Texture* m_envmapTexture = nullptr;        // "envmap"
    D3D11::Texture* m_diffuseEnvmapTexture = nullptr; // "diffuseenvmap"

    // --- jitter samples ("JITTERSAMPLES") ------------------------------------------------
    uint32_t m_jitterSampleWord = 0;
    float m_jitterSamples[kJitterSampleCount][4] = {};

    Core::Matrix4 m_auxiliaryMatrix;
    uint64_t m_auxiliaryWords[3] = {0, 0, 0};

    // Written by the depth-of-field node; 10 after every reset.
    float m_depthOfFieldSetting = 10.0f;

    ObjectDeformContext m_objectDeformContext;

    // --- scene triangles, deep pixels, point shadows -------------------------------------
    D3D11::StructuredBuffer* m_sceneTriangleBuffer = nullptr; // "RWSCENETRIANGLEBUFFER"
    uint32_t m_sceneTriangleIndexOffset = 0;                  // "SCENETRIANGLEINDEXOFFSET"
    const DeepPixelBuffers* m_deepPixelBuffers = nullptr;     // "RWDEEPPIXELBUFFER" and the others
    D3D11::StructuredBuffer* m_deepOpaqueShadowMap = nullptr; // "RWDEEPOPAQUESHADOWMAP"
    // The light whose shadow map is being drawn (null otherwise).
    Scenegraph::LightNode* m_shadowLightNode = nullptr;
    const Core::Matrix4* m_pointShadowTransforms = nullptr;   // six matrices; "POINTSHADOWTRANSFORMS"
    float m_pointShadowPositionAttenuation[4];

    // --- rectangles (an empty one is filled in when the view renders) ---------------------
    PixelRect m_outputRect;
    PixelRect m_viewportRect;

    // --- per-view values -----------------------------------------------------------------
    int32_t m_currentEyeIndex = 0;       // "CURRENTEYEINDEX"
    int32_t m_currentMultiViewIndex = 0; // "CURRENTMULTIVIEWINDEX"
    int32_t m_captureFlag = 0;           // set while probe-lighting capture renders its views
    int32_t m_flipCulling = 0;           // the scene's "Flip All Polygon Culling"
    // Recorded by every drawcall; nodes clear it around drawing a fully transparent object,
    // which keeps the drawcall out of every pass but the triangle-octree copy.
    int32_t m_visibleSwitch = 1;
    int32_t m_forceWriteGBufferAlpha = 0; // "FORCEWRITEGBUFFERALPHA"
    int32_t m_suppressGizmo = 0;          // set per frame by the view owner
    int32_t m_renderingValue = 1;         // set per frame by the view owner
    int32_t m_drawCounter = 0;            // one more per 2D image submitted; never reset here
    float m_vrResolutionScale = 1.0f;
    DualLevelBrickmap* m_brickMap = nullptr; // the scene's while ray tracing is on
    uint64_t m_brickMapWord = 0;

    // --- progressive ray tracing ---------------------------------------------------------
    RefinementRecord m_refinement[kRefinementRecordCount];
    int32_t m_refinementCounter = 0;
    int32_t m_denoiserHistory = 0;       // the main render layer's, set before each traversal
    int32_t m_ownerValue = 0;            // set per frame by the view owner
    uint8_t m_trailingFlag = 0;

    // --- per-frame values of the view owner ----------------------------------------------
    // Kept over Reset: the owner sets them before each view.
    int32_t m_tileCounts[2] = {1, 1}; // tiles across and down
    uint32_t m_frameCounter = 0;      // views rendered with this context
    int32_t m_vrOptimisations = 0;
    uint32_t m_viewMode = 0;          // the editor's shading view; the top bit is a separate switch
    uint8_t m_preRenderReset = 0;     // the scene is reset before the next view
};

} // namespace Orvane::Fwd
