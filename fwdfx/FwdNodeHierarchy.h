#pragma once
// The "Root" node type: the layer's root node in the renderer. On top of the root node
// base (views, "Current Camera", layer graph evaluation) it owns the layer's renderer
// scene and render context, declares the layer's render settings, copies them into the
// scene every frame and renders the layer's view in its post-process pass.

#include "FXBase/Effect/BaseRootNode.h"
#include "fwd/RenderContext.h"

#include <cstdint>
#include <memory>

namespace Orvane::FXBase {
class Document;
class Event;
class Property;
class PropertyInfoRequest;
class Resource;
} // namespace Orvane::FXBase

namespace Orvane::Fwd {
class Scene;
} // namespace Orvane::Fwd

namespace Orvane::FwdFX {

class FwdNodeHierarchy : public FXBase::BaseRootNode {
public:
    FwdNodeHierarchy();

    Scenegraph::RenderContext* GetRenderContext() override { return &m_renderContext; }
    // The layer's renderer scene (the engine scene the base holds).
    Fwd::Scene& GetFwdScene() { return *m_fwdScene; }

    // Runs the base processing (rebuilds and camera choice) first, then copies the
    // envelope defaults and overrides into the scene.
    void Process(FXBase::ProcessContext& context) override;
    // Renders the layer's view: the render context is reset and given the frame's times
    // (frames over the document's time base) and the target's size, the render settings
    // go into the scene, the scene renders the view, the base post-processing runs, the
    // render manager's frame is released and the refinement levels are written back.
    void PostProcess(FXBase::ProcessContext& context) override;

    // Mouse and selection events restart the scene's accumulation keeping the denoiser
    // history; a change of this node's layer (not from a post effect or denoiser) restarts
    // it fully; out-of-range and reset-state events release its per-view history.
    void OnEvent(FXBase::Event* event) override;
    // The scene's size factor: its largest bounding-box extent, clamped to 5..20, × 0.1.
    float GetManipulatorScale() override;
    bool GetPropertyInfo(FXBase::PropertyInfoRequest& request) override;

    // Tiles along an axis of `extent` pixels split into `count` tiles: the tile size is
    // ceil(extent / count) and the answer ceil(extent / size). An extent or count of 0
    // or below gives one tile.
    static int32_t ComputeTileCount(int32_t extent, int32_t count, int32_t* tileSize = nullptr);

protected:
    // With the renderer scene given (the public constructor makes a plain one).
    explicit FwdNodeHierarchy(std::unique_ptr<Fwd::Scene> scene);
    ~FwdNodeHierarchy() override;

    // The camera walk does not enter bake-lighting nodes.
    bool StopsCameraWalk(const Scenegraph::BaseNode* engineNode) const override;
    void SetRenderContextPickPosition(float x, float y) override;
    // Draws the view grid with the scene's editor object renderer.
    void DrawViewGrid(Scenegraph::RenderContext& context, int32_t planeAxis, int32_t halfExtent, int32_t subdivisions,
                      int32_t step) override;

private:
    // The scene switches of the frame from the properties.
    void CopySettingsToScene();
    // The document's output resolution into the render device, when it has a width.
    void SetProjectResolution(const FXBase::Document* document);
    // The document's render options into the renderer's global settings; its render flag
    // and the context's flag into the scene's application and per-frame layer switches.
    void CopyRenderOptions(const FXBase::Document* document, const FXBase::ProcessContext& context);
    // The viewport: the current render target's size, else the back buffer's.
    void SetViewportFromTarget();
    // The tile counts of the document's tiling setting.
    void SetTiling(const FXBase::Document* document);
    // "Current Camera" and the context's view mode into the scene's view selection.
    void SelectView();
    void WriteRefinementLevels();

    Fwd::Scene* m_fwdScene = nullptr;
    // The base's properties the scene reads every frame (bound members of the base).
    FXBase::Property* m_backgroundProperty = nullptr;
    FXBase::Property* m_backdropGlowProperty = nullptr;
    FXBase::Property* m_clearScreenProperty = nullptr;
    FXBase::Property* m_currentRefinementProperty = nullptr;
    FXBase::Property* m_maxRefinementProperty = nullptr;
    Fwd::RenderContext m_renderContext;
    int32_t m_deferredRendering = 0;
    int32_t m_highDynamicRange = 0;
    int32_t m_ditherHighDynamicRange = 0;
    int32_t m_antialiasing = 0;
    int32_t m_linearSpaceLighting = 0;
    int32_t m_vrOptimisations = 0;
    int32_t m_compositeBlendMode = 0;
    float m_layerAlpha = 1.0f;
    int32_t m_outputPremultipliedAlpha = 1;
    int32_t m_viewLayerAlpha = 0;
    int32_t m_antialiasingBlendAware = 0;
    int32_t m_sideBySide = 0;
    int32_t m_flipCulling = 0;
    int32_t m_raytracingEnabled = 0;
    int32_t m_raytracingDynamic = 1;
    int32_t m_currentRefinementLevel = 0;
    int32_t m_maxRefinementLevel = 0;
    FXBase::Resource* m_shader = nullptr;
    FXBase::Resource* m_shadowShader = nullptr;
    FXBase::Resource* m_raytraceLightingShader = nullptr;
    FXBase::Resource* m_generateBvhShader = nullptr;
    FXBase::Resource* m_offscreenRenderTarget = nullptr;
};

} // namespace Orvane::FwdFX
