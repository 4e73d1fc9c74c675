#pragma once
// The engine's container of one node hierarchy. It owns the root transform node ("Scene
// Root"), keeps the nodes that need per-frame attention outside the hierarchy walk (the
// registered nodes, in dependency order, and every animated node), chooses the active
// camera and sets it into a render context (keeping last frame's view and projection for
// motion vectors), collects active lights and offers a visiting entry point.
//
// The renderer's scene derives from it and adds rendering; the layer graph fills the node
// lists and the hierarchy.

#include "Core/Math/Matrix.h"
#include "Core/Math/Vector.h"
#include "Core/System/DynamicArray.h"
#include "scenegraph/Node.h"

#include <cstdint>
#include <string>

namespace Orvane::Scenegraph {

class BaseCameraNode;
class EditorObjectRenderer;
class LightNode;
class RenderContext;
class SceneTraversal;

class Scene {
public:
    Scene();
    virtual ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // ---------------------------------------------------------------------------------
    // Virtual interface, in its fixed order
    // ---------------------------------------------------------------------------------
    // Offers the active camera (when there is one), then every node active at the time.
    virtual void VisitActiveNodes(void* reserved, SceneTraversal* visitor, double time);
    // The first camera met depth first under the root, or null.
    virtual BaseCameraNode* FindFirstCamera();
    // Nothing here; the renderer's scene rebuilds the instance records.
    virtual void Reset();
    // Null here; the renderer's scene returns its editor gizmo renderer.
    virtual EditorObjectRenderer* GetEditorRenderer();
    // False here; the renderer's scene finds the node under a screen point and the world
    // position hit there (left unchanged when nothing is hit).
    virtual bool PickAtPoint(BaseNode*& result, const Core::Vector2& point, Core::Vector3& hitPosition);
    // Appends every light of the subtree of `node` that is active at the time, enabled
    // and switched on (a light reached by several paths once per path).
    virtual void CollectActiveLights(BaseNode* node, double time, Core::DynamicArray<LightNode*>& out);
    // Called at the end of every rebuild of the layer graph; nothing here.
    virtual void OnGraphRebuilt();

    // ---------------------------------------------------------------------------------
    // Cameras
    // ---------------------------------------------------------------------------------
    // The override, else the best camera active at the time for the view, else the first
    // camera; null when there is none.
    BaseCameraNode* GetActiveCamera(double time, int32_t viewIndex);
    // Chooses the camera for the context time, builds its projection for the view's aspect
    // ratio and sets it into the context (the previous view and projection become those of
    // this scene's last SetupCamera), then lets the camera prepare its views. Without a
    // camera the context is left unchanged.
    void SetupCamera(RenderContext& context, float aspectRatio);

    // ---------------------------------------------------------------------------------
    // Node lists
    // ---------------------------------------------------------------------------------
    void ClearRegisteredNodes() { m_registeredNodes.Clear(); }
    void AddRegisteredNode(BaseNode* node) { m_registeredNodes.PushBack(node); }
    void ClearAnimatedNodes() { m_animatedNodes.Clear(); }
    void AddAnimatedNode(BaseNode* node) { m_animatedNodes.PushBack(node); }
    const Core::DynamicArray<BaseNode*>& GetRegisteredNodes() const { return m_registeredNodes; }
    const Core::DynamicArray<BaseNode*>& GetAnimatedNodes() const { return m_animatedNodes; }

    Node* GetRoot() { return &m_root; }

    // ---------------------------------------------------------------------------------
    // Data
    // ---------------------------------------------------------------------------------
    std::string m_name;

protected:
    Core::DynamicArray<BaseNode*> m_registeredNodes;
    Core::DynamicArray<BaseNode*> m_animatedNodes;

public:
    // When set, used instead of searching the hierarchy.
    BaseCameraNode* m_cameraOverride = nullptr;
    // The view and projection of the last SetupCamera.
    Core::Matrix4 m_previousView;
    Core::Matrix4 m_previousProjection;

protected:
    Node m_root;

public:
    // Used by the renderer's scene.
    uint32_t m_rendererSettings[2] = {0, 0};
    uint8_t m_rendererFlag = 0;
    float m_aspectRatio = 1.7777778f;
    // The node found by the last pick.
    BaseNode* m_pickedNode = nullptr;

protected:
    Core::DynamicArray<void*> m_rendererLists[2];
};

} // namespace Orvane::Scenegraph
