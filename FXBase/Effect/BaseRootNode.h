#pragma once
// The layer's root node: the node that owns the layer's engine scene. It declares the
// "Perspective Camera" group from which the built-in views (perspective, left, front, up
// and orbit) place their cameras, answers the active camera of its scene, and adds no
// drag objects of its own.
//
// It turns the framework links of its layer into the engine graph (EvaluateLayerGraph):
// at initialisation, in each of the layer's first three frames, on request and whenever
// the layer rebuilds its lookup maps.

#include "FXBase/Effect/Effect.h"
#include "scenegraph/BaseCameraNode.h"
#include "scenegraph/Scene.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Orvane::Scenegraph {
class RenderContext;
} // namespace Orvane::Scenegraph

namespace Orvane::FXBase {

class Document;
class ViewportInputState;

class BaseRootNode : public Effect {
public:
    static constexpr const char* kCameraGroup = "Perspective Camera";
    // Built-in views at the head of the view camera list.
    static constexpr int32_t kNumBuiltInViews = 5;
    // Entries of the view camera list at most.
    static constexpr uint32_t kMaxViewCameras = 1024;

    // A root with a plain engine scene; renderer roots hand in their own scene.
    BaseRootNode();

    Scenegraph::BaseNode* GetEngineNode() override { return m_scene->GetRoot(); }
    Scenegraph::Scene* GetEngineScene() override { return m_scene.get(); }
    // The render context the layer is drawn with; none here, the renderer's root owns one.
    virtual Scenegraph::RenderContext* GetRenderContext() { return nullptr; }
    virtual const char* GetTypeName() const { return "Root Node"; }

    // Nothing: the root node has no handles.
    void AddRootDragObjects(DragObjectManager* objects, const Core::Matrix4& view,
                            const Core::Matrix4& projection) override;
    // The scene's camera at the layer's current time (the camera set on the scene, else
    // the best one active at that time, else the first one); null without a camera.
    Scenegraph::BaseCameraNode* GetActiveCamera() override;
    float GetManipulatorScale() override { return 2.0f; }

    // Rebuilds the engine graph of the layer when the node was initialised, each frame
    // while a rebuild is requested or fewer than three frames have completed.
    bool Initialise() override;
    void Process(ProcessContext& context) override;
    void PostProcess(ProcessContext& context) override;

    // Rebuilds, from nothing, the engine hierarchy, input connections, layer node list,
    // free-standing node list and in-use marks of the layer. Nothing without a layer or
    // an engine scene.
    // A rebuild asked for while one runs (a node's update may rebuild its layer's maps)
    // only sets the rebuild request, served by the next frame's processing.
    void EvaluateLayerGraph() override;
    void RequestRebuild() { m_rebuildRequested = true; }

    // The five built-in views ("Perspective View", "Left View", "Front View", "Top View",
    // "Orbit View"), then the engine cameras of the layer's camera nodes in graph order.
    void CollectViewCameras(std::vector<Scenegraph::BaseCameraNode*>& cameras, std::vector<Node*>& cameraNodes);
    // Sets the scene's camera override from "Current Camera": -1 (or below) none, a value
    // beyond the list its last entry. Answers the index used.
    int32_t ApplyCurrentCamera();
    int32_t GetCurrentCameraIndex() const { return m_currentCamera; }
    Scenegraph::BaseCameraNode* GetBuiltInView(int32_t index) { return index >= 0 && index < kNumBuiltInViews ? &m_views[index] : nullptr; }
    Scenegraph::Node& GetPerspectivePivot() { return m_perspectivePivot; }
    Scenegraph::Node& GetOrbitPivot() { return m_orbitPivot; }
    void OnPropertyChanged(Property* property) override;
    // Option lists, widgets and editing answers for its own properties and for the
    // render settings of the concrete root class.
    bool GetPropertyInfo(PropertyInfoRequest& request) override;
    bool IsRebuildRequested() const { return m_rebuildRequested; }
    // Rebuilds completed since construction.
    uint32_t GetNumRebuilds() const { return m_numRebuilds; }

    Scenegraph::Scene& GetScene() { return *m_scene; }

    // --- viewport tool pass (BaseRootNodeViewport.cpp) -------------------------------------
    // Answer of PickAt when no handle lies under the position.
    static constexpr int32_t kNoHandle = 0xFFFF;
    // Hover pick at a viewport position (-1 to 1, y upward): the move handle of a selected
    // node under it, or kNoHandle.
    int32_t PickAt(float x, float y);
    int32_t PickNodeAtPoint(const Core::Vector2& point) override { return PickAt(point.x, point.y); }
    // A pointer press in the viewport.
    void OnViewportMouse(ViewportInputState* input);
    // A drag or release after a press.
    void OnViewportDrag(ViewportInputState* input);
    // The pass: camera navigation with Alt, moving the selected nodes with their move
    // handles or along a free axis, and node picking. Without a document, engine scene or
    // layer it does nothing. Every edit is recorded for undo and announced to the document
    // with a layer-change event.
    void RunViewportTool(bool pick, ViewportInputState* input, bool press);
    // The view grid of an editing host; never drawn by the player.
    void DrawViewGizmo();
    // -1 none, 0 to 5 the handles of the move gizmo.
    int32_t GetPickedHandle() const { return m_pickedHandle; }
    // -1 none, else the free-drag axis (0, 1 or 2).
    int32_t GetDragAxis() const { return m_dragAxis; }
    const float* GetViewportPosition() const { return m_viewportPosition; }

protected:
    explicit BaseRootNode(std::unique_ptr<Scenegraph::Scene> scene);
    ~BaseRootNode() override;

    // True for an engine node whose subtree the camera walk must not enter (the
    // renderer's bake-lighting node); none here.
    virtual bool StopsCameraWalk(const Scenegraph::BaseNode* engineNode) const;
    // Hands the viewport position to the renderer's context as its pick position; the
    // renderer's root overrides it (its context type lives above this library).
    virtual void SetRenderContextPickPosition(float x, float y);
    // Draws the view grid through the renderer's editor gizmo renderer; nothing here.
    virtual void DrawViewGrid(Scenegraph::RenderContext& context, int32_t planeAxis, int32_t halfExtent,
                              int32_t subdivisions, int32_t step);

private:
    void BuildLayerGraph();
    // Hangs the pivots and the orthographic views under the scene root.
    void AttachBuiltInViews();
    // Copies the "Perspective Camera" group into the built-in views' envelope defaults.
    void DriveBuiltInViews();
    void SetPropertyText(const char* group, const char* name, const std::string& text);
    // Moves the current view (or camera node) to look at the node from 15 units away.
    void FocusOnNode(const std::string& guid);
    // The document's authors joined by ", ", into "Creators".
    void FillCreators();
    // Parts of the viewport tool pass.
    void NavigateViewCamera(Document& document, Layer& layer, Scenegraph::BaseCameraNode* camera,
                            ViewportInputState& input);
    int32_t MoveSelectedNode(Document& document, Layer& layer, Scenegraph::Scene& scene,
                             Scenegraph::RenderContext& context, Scenegraph::BaseCameraNode* camera, Node& node,
                             ViewportInputState* input, bool press, bool hoverPick, int32_t timeBase);
    void PickNode(Document& document, Layer& layer, Scenegraph::Scene& scene, ViewportInputState& input);

    float m_background[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float m_backdropGlow = 0.0f;
    int32_t m_clearScreen = 1;
    int32_t m_currentCamera = 4;
    std::string m_creators;
    std::string m_focusNode;
    // Perspective, left, front, top and orbit views, and the two pivots.
    Scenegraph::CameraNode m_views[kNumBuiltInViews];
    Scenegraph::Node m_perspectivePivot;
    Scenegraph::Node m_orbitPivot;

    // Declared after the views: destroyed first, while the views it holds still live.
    std::unique_ptr<Scenegraph::Scene> m_scene;
    bool m_rebuildRequested = true;
    bool m_rebuilding = false;
    uint32_t m_framesCompleted = 0;
    uint32_t m_numRebuilds = 0;
    // Perspective position x, y, z, rotation x, y, z, zoom.
    float m_perspective[7] = {0.0f, 0.0f, -10.0f, 0.0f, 0.0f, 0.0f, 3.2f};
    // Left, front and up: position x, y, z, zoom each.
    float m_left[4] = {0.0f, 0.0f, 0.0f, 0.2f};
    float m_front[4] = {0.0f, 0.0f, 0.0f, 0.2f};
    float m_up[4] = {0.0f, 0.0f, 0.0f, 0.2f};
    // Orbit pivot x, y, z, rotation x, y, distance.
    float m_orbit[6] = {0.0f, 0.0f, 0.0f, 0.4f, 0.785398f, 15.0f};

    // Viewport tool state: the picked move handle, the free-drag axis and the last
    // viewport position given to PickAt.
    int32_t m_pickedHandle = -1;
    int32_t m_dragAxis = -1;
    float m_viewportPosition[2] = {0.0f, 0.0f};
};

} // namespace Orvane::FXBase
