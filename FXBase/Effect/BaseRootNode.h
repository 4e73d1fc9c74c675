#pragma once
// The layer's root node: the node that owns the layer's engine scene. It declares the
// "Perspective Camera" group from which the built-in views (perspective, left, front, up
// and orbit) place their cameras, answers the active camera of its scene, and adds no
// drag objects of its own.
//
// The engine hierarchy of the layer (EvaluateLayerGraph) and the pointer handling of
// the interactive views belong to the layer graph and are added there.

#include "FXBase/Effect/Effect.h"
#include "scenegraph/Scene.h"

#include <cstdint>

namespace Orvane::FXBase {

class BaseRootNode : public Effect {
public:
    static constexpr const char* kCameraGroup = "Perspective Camera";

    BaseRootNode();

    Scenegraph::BaseNode* GetEngineNode() override { return m_scene.GetRoot(); }
    Scenegraph::Scene* GetEngineScene() override { return &m_scene; }

    // Nothing: the root node has no handles.
    void AddRootDragObjects(DragObjectManager* objects, const Core::Matrix4& view,
                            const Core::Matrix4& projection) override;
    // The scene's camera at the layer's current time (the camera set on the scene, else
    // the best one active at that time, else the first one); null without a camera.
    Scenegraph::BaseCameraNode* GetActiveCamera() override;
    float GetManipulatorScale() override { return 2.0f; }

    Scenegraph::Scene& GetScene() { return m_scene; }

protected:
    ~BaseRootNode() override;

private:
    Scenegraph::Scene m_scene;
    // Perspective position x, y, z, rotation x, y, z, zoom.
    float m_perspective[7] = {0.0f, 0.0f, -10.0f, 0.0f, 0.0f, 0.0f, 3.2f};
    // Left, front and up: position x, y, z, zoom each.
    float m_left[4] = {0.0f, 0.0f, 0.0f, 0.2f};
    float m_front[4] = {0.0f, 0.0f, 0.0f, 0.2f};
    float m_up[4] = {0.0f, 0.0f, 0.0f, 0.2f};
    // Orbit pivot x, y, z, rotation x, y, distance.
    float m_orbit[6] = {0.0f, 0.0f, 0.0f, 0.4f, 0.785398f, 15.0f};
};

} // namespace Orvane::FXBase
