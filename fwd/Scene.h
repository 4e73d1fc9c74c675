#pragma once
// The renderer's scene: the engine scene of one layer (or of any owner that renders a node
// tree of its own) plus what rendering it needs: the shared render manager, the backdrop
// envelopes, the main render layer, the editor gizmo renderer, a backdrop image plane, the
// ray tracer's brick map and the render settings that the owner copies in every frame.
//
// RenderView renders one view into the current render target: it splits the frame into
// temporal sub-samples (motion blur) and spatial sub-samples (antialiasing and
// depth-of-field jitter), traverses the hierarchy once per sample so that every node
// records its drawcalls and jobs with the render manager, sets up the passes, and runs the
// pre-render jobs, the passes and the post-render jobs. The owner calls ReleaseFrame right
// after it. Main thread only.

#include "Core/Math/LensModel.h"
#include "Core/Math/Vector.h"
#include "Core/Renderer/Envelope.h"
#include "fwd/DualLevelBrickmap.h"
#include "fwd/RenderLayer.h"
#include "scenegraph/Scene.h"

#include <cstdint>

namespace Orvane::D3D11 {
class DepthStencil;
class DrawTexturedQuad;
class RenderTarget;
} // namespace Orvane::D3D11
namespace Orvane::Scenegraph {
class BaseRenderManager;
class EditorObjectRenderer;
class RenderContext;
} // namespace Orvane::Scenegraph

namespace Orvane::Fwd {

class BaseGeometry;
class BaseShader;
class ImagePlaneNode;
class RenderContext;
class RenderManager;

// The times of one temporal sub-sample, in seconds of document time, for the traversal
// entry points that take their times from the caller.
struct ViewTimes {
    double m_time = 0.0;
    double m_secondTime = 0.0;
    double m_deltaTime = 0.0;
    double m_globalTime = 0.0;
};

class Scene : public Scenegraph::Scene {
public:
    // What a pick found: the node (null), the hit position, the device depth there (1 before
    // the query) and the object value the picking pass stored (0: nothing).
    struct PickResult {
        Scenegraph::BaseNode* m_node = nullptr;
        Core::Vector3 m_position;
        float m_value = 1.0f;
        uint64_t m_objectValue = 0;
    };

    // The creator argument is kept as the scene's creator byte (every creator passes 1).
    explicit Scene(uint8_t creatorArgument = 1);
    ~Scene() override;

    // Drops every instance record of the registered nodes and creates them anew, one per
    // path, then runs each registered node's hook.
    void Reset() override;
    // After a rebuild of the layer graph the nodes are prepared again (PrepareNodes).
    void OnGraphRebuilt() override;

    // --- views -------------------------------------------------------------------------------
    // Renders one view of the hierarchy with the scene's settings into the current render
    // target. The context carries the times, the output and viewport rectangles and the
    // sub-sampling values; `includeAll` makes every element take part in every pass and
    // every node take part in the traversal.
    void RenderView(RenderContext& context, bool includeAll);
    // One sub-sample at the given times through the given render manager, without the
    // scene's settings and passes: the manager's frame begins after the time propagation,
    // the hierarchy is traversed, then the manager prepares the frame and runs its jobs and
    // passes. For owners that drive a render manager of their own.
    void RenderView(RenderContext& context, RenderManager& renderManager, const ViewTimes& times,
                    bool includeInactive);
    // The traversal alone, for callers that evaluate a hierarchy without rendering it.
    void RenderView(Scenegraph::RenderContext& context, Scenegraph::BaseRenderManager& renderManager,
                    const ViewTimes& times, bool includeInactive);
    // The pre-render jobs, the passes and the post-render jobs of the prepared frame; the
    // ray tracer's refinement counter is kept afterwards.
    void RenderScenePasses(RenderContext& context);
    // One spatial sub-sample: renders the prepared frame with the sample's jitter into a
    // borrowed target and adds it into the accumulation target (may be null: only the
    // GPU parts are skipped).
    void RenderAccumulationSample(RenderContext& context, D3D11::RenderTarget* accumulation);
    // Begins a new render-manager frame, which releases what the view queued.
    void ReleaseFrame(RenderContext& context);
    // Offers the context to every node below the root (the reset broadcast).
    void VisitNodesWithContext(RenderContext& context);

    // --- nodes -------------------------------------------------------------------------------
    // Rebuilds the instance records, orders the top-level video-processing nodes after the
    // nodes they take their images from, prepares the root and lets the brick map go.
    virtual void PrepareNodes();
    // The editor object renderer, made on first use.
    virtual Scenegraph::EditorObjectRenderer* GetEditorObjectRenderer();
    Scenegraph::EditorObjectRenderer* GetEditorRenderer() override { return GetEditorObjectRenderer(); }
    // The node under a viewport point (pixels), with the hit position and value; only
    // while picking is on and the last view kept its picking buffers. The node found is
    // also kept as the last pick.
    virtual bool Pick(PickResult& result, const Core::Vector2& point);
    bool PickAtPoint(Scenegraph::BaseNode*& result, const Core::Vector2& point, Core::Vector3& hitPosition) override;
    // The registered node whose address is the picked object value (null for none).
    Scenegraph::BaseNode* FindPickedNode(uint64_t value) const;

    // --- document events -----------------------------------------------------------------
    // The brick map's buffers and the main layer's denoiser targets are given back.
    void ReleaseDeviceResources();
    // Mode 0 also resets the main layer's denoisers and the refinement counter; then every
    // animated node clears its accumulated history.
    void ResetTemporalState(int32_t mode);

    // The drawcall callback of the transform gizmo; `data` is the scene.
    static void DrawTransformGizmoCallback(RenderContext& context, void* data);

    // --- shared objects ------------------------------------------------------------------
    // The textured-quad drawer shared by every scene (and the video-processing helpers),
    // made and built by its first user; null without a render device. Each Acquire is
    // matched by one Release, and the last Release deletes it.
    static D3D11::DrawTexturedQuad* AcquireTexturedQuad();
    static void ReleaseTexturedQuad(D3D11::DrawTexturedQuad* quad);
    // The render manager shared by every scene, while any scene lives.
    static RenderManager* GetSharedRenderManager();

    // --- accessors -----------------------------------------------------------------------
    RenderManager* GetRenderManager() const { return m_renderManager; }
    RenderLayer& GetMainRenderLayer() { return m_mainLayer; }
    DualLevelBrickmap& GetBrickmap() { return m_brickmap; }
    DualLevelBrickmapGenerateJob* GetBrickmapGenerateJob() const { return m_generateJob; }
    ImagePlaneNode* GetImagePlane() const { return m_imagePlane; }
    BaseGeometry* GetFullScreenTriangle() const { return m_fullScreenTriangle; }
    D3D11::DrawTexturedQuad* GetTexturedQuad() const { return m_texturedQuad; }
    const Core::LensModel& GetLensModel() const { return m_lensModel; }
    int32_t GetLastRefinementCounter() const { return m_lastRefinementCounter; }
    // The aspect ratio the last view was rendered with.
    float GetViewAspectRatio() const { return m_viewAspectRatio; }
    D3D11::RenderTarget* GetRetainedPickingBuffer(uint32_t index) const
    {
        return index < 2 ? m_pickingBuffers[index] : nullptr;
    }
    // What the deferred renderer's lighting pass reads of a layer and of the manager.
    static D3D11::RenderTarget* GetLayerColourTarget(const RenderLayer& layer) { return layer.m_colourBuffer; }
    static void* GetLayerViewObject(const RenderLayer& layer) { return layer.m_viewObject; }
    static uint8_t GetManagerMultisampling(const RenderManager& manager);

    // --- settings, copied in by the owner every frame --------------------------------------
    float m_backgroundColour[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    Core::Envelope m_backdropEmissiveness{0.0f}; // "Backdrop Emissiveness"
    Core::Envelope m_backdropGlow{0.0f};         // "Backdrop Glow"
    Core::Envelope m_layerAlpha{1.0f};           // "Layer Alpha"
    int32_t m_compositeBlendMode = 0;            // 9 renders nothing; 7 and 10 read a backdrop copy
    uint8_t m_clearColour = 0;                   // the forward pass clears to the background colour
    uint8_t m_antialiasing = 0;

    uint8_t m_postProcessingEnabled = 1;
    uint8_t m_creatorArgument = 1;
    uint8_t m_deferredRendering = 0;
    uint8_t m_linearSpaceLighting = 0;
    uint8_t m_reservedSwitch = 0;                // carried to the deferred renderer
    uint8_t m_highDynamicRange = 0;
    uint8_t m_ditherHighDynamicRange = 0;
    uint8_t m_zPrePass = 0;
    uint8_t m_orderIndependentTransparency = 0;
    uint8_t m_clearAlpha = 0;                    // forces the view's alpha to 1 afterwards
    uint8_t m_wireframe = 0;
    uint8_t m_lightingEnabled = 1;
    uint8_t m_viewLayerAlpha = 0;
    uint8_t m_applicationSwitch = 0;             // the main layer carries its inverse
    uint8_t m_vrOptimisations = 0;
    uint8_t m_picking = 0;
    uint8_t m_outputPremultipliedAlpha = 0;
    uint8_t m_raytracing = 0;
    uint8_t m_dynamicRaytracing = 1;
    uint8_t m_perFrameLayerFlag = 0;             // carried to the main layer
    int32_t m_blendAwareAntialiasing = 0;
    int32_t m_sideBySideMode = 0;                // 1 and 3 also draw the gizmo on the overlay layer
    int32_t m_flipPolygonCulling = 0;
    uint32_t m_viewportShadingMode = 0;          // 6 shows the layer's alpha

    // Overrides (null: the renderer's own).
    BaseShader* m_lightingShader = nullptr;
    BaseShader* m_shadowShader = nullptr;
    BaseShader* m_raytraceLightingShader = nullptr;
    BaseShader* m_generateShader = nullptr;
    float m_ownerValues[2] = {0.0f, 0.0f};       // two values of the owner, mapped to 0..1
    // Rendered into instead of the current target, then drawn over it. Not owned.
    D3D11::RenderTarget* m_offscreenTarget = nullptr;

    // The editor's transform gizmo: drawn through the gizmo renderer while set.
    uint8_t m_drawTransformGizmo = 0;
    int32_t m_gizmoMode = 0;
    // When set, views use the base scene's aspect ratio instead of the output's.
    uint8_t m_fixedAspect = 0;
    // View selection, set by the layer's root each frame: the view index, the camera-view
    // switch, the shading view mode (low 31 bits), the normal-view switch (mode 0), the
    // mode's top-bit switch and the editor overlay switch.
    int32_t m_viewIndex = 1;
    uint8_t m_cameraViews = 0;
    uint32_t m_viewMode = 0;
    uint8_t m_normalView = 1;
    uint8_t m_viewModeTopBit = 0;
    uint8_t m_editorOverlay = 0;

private:
    // Steps 13 to 22 of a sample: animation times, the registered nodes' transforms and
    // activity, the camera, BeginFrame and Update over the hierarchy; the renderer's
    // context (when given) also gets its lists, view sets and main-layer target.
    void TraverseNodes(Scenegraph::RenderContext& context, Scenegraph::BaseRenderManager& renderManager,
                       RenderContext* fwdContext);
    // The single-sample entry points' shared body.
    void RunView(Scenegraph::RenderContext& context, Scenegraph::BaseRenderManager& renderManager,
                 const ViewTimes& times, bool includeInactive, RenderContext* fwdContext, RenderManager* frame);
    // The frame settings of a sample and the passes it needs.
    void ApplyFrameSettings(RenderContext& context, bool includeAll);
    void SetUpPasses(RenderContext& context);
    void SetUpMainLayer(RenderContext& context, bool deferred);
    void AddGizmoDrawcalls(RenderContext& context);
    void AddGizmoDrawcall(RenderContext& context);
    void QueueBrickmapBuild(RenderContext& context);
    void RenderOffscreen(RenderContext& context);
    void TakePickingBuffers();
    void ReleasePickingBuffers();

    RenderManager* m_renderManager = nullptr;
    int32_t m_lastRefinementCounter = 0;
    ImagePlaneNode* m_imagePlane = nullptr;
    RenderLayer m_mainLayer;
    Scenegraph::EditorObjectRenderer* m_editorRenderer = nullptr;
    D3D11::RenderTarget* m_pickingBuffers[2] = {nullptr, nullptr};
    D3D11::DepthStencil* m_pickingDepth = nullptr; // the picked layer's depth, kept with the buffers
    Core::LensModel m_lensModel;
    DualLevelBrickmap m_brickmap;
    DualLevelBrickmapGenerateJob* m_generateJob = nullptr;
    BaseGeometry* m_fullScreenTriangle = nullptr;
    D3D11::DrawTexturedQuad* m_texturedQuad = nullptr;
    float m_viewAspectRatio = 1.7777778f;
};

} // namespace Orvane::Fwd
