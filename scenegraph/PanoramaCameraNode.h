#pragma once
// The 360-degree camera: a scene camera with a fixed square 90-degree lens that renders
// the six cube faces around it (one set per eye when stereoscopic) in one pass, and whose
// renderer class maps them to a panorama layout afterwards. The renderer also reads its
// eye-separation settings for the right eye's shading.

#include "scenegraph/BaseCameraNode.h"
#include "scenegraph/Envelope.h"

namespace Orvane::Scenegraph {

class PanoramaCameraNode : public CameraNode {
public:
    static constexpr uint64_t kTypeId = BaseCameraNode::kPanoramaCameraTypeId;

    // Output layouts of the resolve.
    enum ProjectionMode : int32_t {
        kProjection360 = 0,
        kProjection180 = 1,
        kProjectionCube61 = 2,
        kProjectionCube32 = 3,
        kProjectionCube23 = 4,
        kProjection180Warped = 5,
        kProjectionMeshPositions = 6,
        kProjectionMeshUVs = 7,
    };

    PanoramaCameraNode();
    ~PanoramaCameraNode() override;

    uint64_t GetTypeId() const override;
    // The scene camera's envelopes, then the eight panorama envelopes in member order.
    uint32_t GetEnvelopes(EnvelopeList& out) override;
    // Square faces: the projection ignores the viewport's aspect ratio.
    bool UsesViewportAspect() override { return false; }
    float GetFieldOfViewY() override;

    // The face-view transform of cube face `face` (see CubeFaceTransform.h).
    static Core::Matrix4 GetCubeFaceTransform(int32_t face);

    int32_t m_stereoscopic = 0;
    int32_t m_faceSize = 1024;
    int32_t m_invertX = 0;
    int32_t m_invertY = 0;
    int32_t m_stereoLayout = 0; // 0 top and bottom, else side by side
    int32_t m_projectionMode = kProjection360;

    Envelope m_interoccularDistance{"Interoccular Distance", 0.05f};
    Envelope m_convergenceDistance{"Convergence Distance", 5.0f};
    Envelope m_maxNearSeparation{"Max Near Separation", 1.0f};
    Envelope m_vr180MaskAngle{"VR180 Mask Angle", 90.0f};
    Envelope m_vr180WarpAmount{"VR180 Warp Amount", 1.0f};
    Envelope m_vr180Zoom{"VR180 Zoom", 0.0f};
    Envelope m_meshUScale{"Mesh U Scale", 1.0f};
    Envelope m_meshVScale{"Mesh V Scale", 1.0f};
};

} // namespace Orvane::Scenegraph
