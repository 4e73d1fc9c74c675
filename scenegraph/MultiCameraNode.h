#pragma once
// The multi camera renders the views of up to twelve other cameras side by side in one
// pass: it is itself the scene's active camera, with identity matrices, and the renderer
// side fills the render context's multi-view set with one view per connected camera. Each
// view draws what its own camera's object lists let through.

#include "scenegraph/BaseCameraNode.h"
#include "scenegraph/NodeInput.h"
#include "scenegraph/NodeTypePrimes.h"

#include <cstdint>

namespace Orvane::Scenegraph {

class MultiCameraNode : public CameraNode {
public:
    static constexpr uint64_t kPrime = NodeTypePrime("Scenegraph::MultiCameraNode");
    static constexpr uint64_t kTypeId = BaseCameraNode::kTypeId * kPrime;
    // Cameras used at most, in connection order.
    static constexpr uint32_t kMaxCameras = 12;
    // Largest view size the framework node hands over.
    static constexpr uint32_t kMaxViewSize = 8192;

    MultiCameraNode();
    ~MultiCameraNode() override;

    uint64_t GetTypeId() const override;
    // "Camera Nodes", then the camera's inputs.
    uint32_t GetInputs(InputList& out) override;
    // Identity view and projection; the argument is not used.
    void BuildProjection(float aspect) override;
    // The multi camera's own filter first; then, for view i, the answer of the i-th
    // connection when it is a camera (nodes pass for views without one).
    bool IsObjectVisible(const BaseNode* node, uint32_t viewIndex) override;

    // The connected cameras in connection order, skipping empty entries and other kinds,
    // at most kMaxCameras; answers the count.
    uint32_t CollectCameras(BaseCameraNode* (&out)[kMaxCameras]) const;

    NodeInput m_cameraNodes{"Camera Nodes", 1000};
    // Size of each view in pixels; 0 chooses it from the viewport.
    int32_t m_viewWidth = 0;
    int32_t m_viewHeight = 0;
};

} // namespace Orvane::Scenegraph
