#pragma once
// The "Mocap Sensor" node type: a 3D node driven by one inertial motion-capture sensor.
// Its engine node takes the sensor's orientation from the sensor reader each frame and
// combines it with the node's position and scale; the action "Set Initial Pose" stores
// the sensors' current orientations as their reference pose.

#include "fwdfx/FwdBaseNode.h"
#include "scenegraph/MocapSensorNode.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Orvane::FwdFX {

class FwdMocapSensorNode : public FwdBaseNode {
public:
    FwdMocapSensorNode();

    Scenegraph::BaseNode* GetEngineNode() override { return &m_engineNode; }
    // "Set Initial Pose".
    void GetActions(std::vector<FXBase::NodeAction>& list) override;
    // "Set Initial Pose" (exact name) asks the engine node to store the initial pose.
    void ExecuteAction(const std::string& name) override;
    // The base binding, then the sensor id and the three sensor envelopes: into a given
    // mocap-sensor target, else into the own engine node.
    void SyncEngineNode(Scenegraph::BaseNode* target) override;
    const char* GetTypeName() const override { return "Mocap Sensor"; }

protected:
    ~FwdMocapSensorNode() override;

private:
    float m_predictionAmount = 1.0f;
    float m_smoothing = 0.5f;
    float m_maxStepSize = 0.2f;
    int32_t m_sensorId = 0;
    Scenegraph::MocapSensorNode m_engineNode;
};

} // namespace Orvane::FwdFX
