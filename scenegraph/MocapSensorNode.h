#pragma once
// A transform node driven by one inertial motion-capture sensor: its orientation comes
// from the sensor with the node's sensor id, combined with the node's own scale and
// position under its parent. The sensor reader is a live-device object that the player
// never starts, so the orientation stays the identity here.

#include "Core/Math/Quaternion.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Node.h"

#include <cstdint>

namespace Orvane::Scenegraph {

class MocapSensorNode : public Node {
public:
    MocapSensorNode();
    ~MocapSensorNode() override;

    // The transform node's envelopes, then "Smoothing", "Predict Amount" and
    // "Max Step Distance".
    uint32_t GetEnvelopes(EnvelopeList& out) override;
    // Scale, the sensor orientation and the position, in this order; the rotation
    // envelopes are not used.
    void ComputeLocalTransform(BaseNode* parent) override;

    // Stores the sensors' current orientations as their initial pose when the sensor
    // reader exists; without one (the player) nothing changes. Answers whether it stored.
    bool SetInitialPose();

    Envelope& GetSmoothingEnvelope() { return m_smoothing; }
    Envelope& GetPredictAmountEnvelope() { return m_predictAmount; }
    Envelope& GetMaxStepDistanceEnvelope() { return m_maxStepDistance; }

    int32_t m_sensorId = 0;
    // The sensor's orientation as last taken from the reader.
    Core::Quaternion m_orientation;

protected:
    Envelope m_smoothing{"Smoothing", 0.0f};
    Envelope m_predictAmount{"Predict Amount", 0.0f};
    Envelope m_maxStepDistance{"Max Step Distance", 1.0f};
};

} // namespace Orvane::Scenegraph
