#pragma once
// The camera focus target: a transform node that, placed as a child of a camera, supplies
// the camera's focus distance (its distance from the camera) and depth-of-field amounts.
// It does nothing itself; cameras read it.

#include "scenegraph/Envelope.h"
#include "scenegraph/Node.h"
#include "scenegraph/NodeTypePrimes.h"

#include <cstdint>

namespace Orvane::Scenegraph {

class CameraFocusNode : public Node {
public:
    static constexpr uint64_t kPrime = NodeTypePrime("Scenegraph::CameraFocusNode");
    static constexpr uint64_t kTypeId = Node::kTypeId * kPrime;

    CameraFocusNode();
    ~CameraFocusNode() override;

    uint64_t GetTypeId() const override;
    // The transform envelopes, then "Focus Range" and "DOF Amount".
    uint32_t GetEnvelopes(EnvelopeList& out) override;

    Envelope m_focusRange{"Focus Range", 8.0f};
    Envelope m_dofAmount{"DOF Amount", 1.0f};
};

// The focus values a camera answers: (distance, range, bluriness) start as the camera's own
// values; each focus target among the camera's children, in child order, replaces them with
// the length of its local translation, its Focus Range and its DOF Amount, so the last one
// wins. Writes (distance, range, 0.4 x range, bluriness).
void ResolveCameraFocus(const BaseNode& camera, float distance, float range, float bluriness, float out[4]);

} // namespace Orvane::Scenegraph
