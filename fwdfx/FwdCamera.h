#pragma once
// The "Camera" and "Orbit Camera" node types, and "Camera Focus Target". Each owns one
// engine node and only maps properties onto it: the number properties of the group
// "Attributes" become the keyframe sources of the engine camera's envelopes of the same
// names, the switches are copied into the camera's flags whenever a property changes.
// "Set To Current View" moves the node to the viewer's assigned camera.

#include "fwdfx/FwdBaseNode.h"
#include "scenegraph/BaseCameraNode.h"
#include "scenegraph/BaseCameraNode.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Orvane::FwdFX {

// What "Camera" and "Orbit Camera" share: the fifteen camera properties, their binding,
// their property answers and the action.
class FwdCameraBase : public FwdBaseNode {
public:
    static constexpr const char* kGroup = "Attributes";
    static constexpr const char* kSetToCurrentView = "Set To Current View";

    Scenegraph::BaseNode* GetEngineNode() override { return &GetOwnCamera(); }
    // The base binding; then, into the target when it is a camera, else the own camera:
    // the envelopes bound to their properties, the switches copied, the name.
    void SyncEngineNode(Scenegraph::BaseNode* target) override;
    // Check boxes for the switches, user ranges for the clip distances, and which
    // properties apply under the current switches.
    bool GetPropertyInfo(FXBase::PropertyInfoRequest& request) override;
    void GetActions(std::vector<FXBase::NodeAction>& list) override;
    void ExecuteAction(const std::string& name) override;
    const char* GetTypeName() const override { return "Camera"; }

protected:
    // Declares "Distance" first when asked, then the fifteen camera properties.
    explicit FwdCameraBase(bool withDistance);
    ~FwdCameraBase() override;

    virtual Scenegraph::CameraNode& GetOwnCamera() = 0;

private:
    // Copies the position and rotation of the layer scene's assigned camera into the
    // transform properties; nothing without one or when it is the own camera.
    void SetToCurrentView();

    bool m_withDistance;
    float m_distance = 10.0f;
    float m_zoom = 3.2f;
    float m_fieldOfViewY = 35.0f;
    int32_t m_useFieldOfView = 0;
    int32_t m_fieldOfViewIsHorizontal = 0;
    float m_focalPlaneDistance = 10.0f;
    float m_focalRange = 8.0f;
    float m_focalBluriness = 1.0f;
    float m_nearClip = 0.1f;
    float m_farClip = 300.0f;
    float m_priority = 0.0f;
    int32_t m_orthographic = 0;
    int32_t m_lockAspectRatio = 0;
    float m_aspectRatio = 1.777f;
    float m_filmOffset[2] = {0.0f, 0.0f};
};

class FwdCamera : public FwdCameraBase {
public:
    FwdCamera();

protected:
    ~FwdCamera() override;
    Scenegraph::CameraNode& GetOwnCamera() override { return m_engineNode; }

private:
    Scenegraph::CameraNode m_engineNode;
};

class FwdOrbitCamera : public FwdCameraBase {
public:
    FwdOrbitCamera();

protected:
    ~FwdOrbitCamera() override;
    Scenegraph::CameraNode& GetOwnCamera() override { return m_engineNode; }

private:
    Scenegraph::CameraNode m_engineNode;
};

class FwdCameraFocusNode : public FwdBaseNode {
public:
    FwdCameraFocusNode();

    Scenegraph::BaseNode* GetEngineNode() override { return &m_engineNode; }
    // The base binding; "Focus Range" and "DOF Amount" into the target when it is a focus
    // target, else into the own one.
    void SyncEngineNode(Scenegraph::BaseNode* target) override;
    const char* GetTypeName() const override { return "Camera Focus Target"; }

protected:
    ~FwdCameraFocusNode() override;

private:
    Scenegraph::CameraFocusNode m_engineNode;
    float m_focusRange = 8.0f;
    float m_dofAmount = 1.0f;
};

} // namespace Orvane::FwdFX
