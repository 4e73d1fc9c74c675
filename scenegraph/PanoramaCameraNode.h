#pragma once
// The 360-degree camera: a scene camera that renders cube faces (one set per eye when
// stereoscopic) and maps them to a panorama. The renderer reads its eye-separation
// settings for stereo shading.

#include "scenegraph/BaseCameraNode.h"
#include "scenegraph/Envelope.h"

namespace Orvane::Scenegraph {

class PanoramaCameraNode : public CameraNode {
public:
    static constexpr uint64_t kTypeId = BaseCameraNode::kPanoramaCameraTypeId;

    PanoramaCameraNode();
    ~PanoramaCameraNode() override;

    uint64_t GetTypeId() const override;
    // The scene camera's envelopes, then the eye-separation settings.
    uint32_t GetEnvelopes(EnvelopeList& out) override;

    Envelope m_interoccularDistance{"Interoccular Distance", 0.05f};
    Envelope m_convergenceDistance{"Convergence Distance", 5.0f};
    Envelope m_maxNearSeparation{"Max Near Separation", 1.0f};
};

} // namespace Orvane::Scenegraph
