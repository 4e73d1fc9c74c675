#include "fwdfx/FwdMocapSensorNode.h"

namespace Orvane::FwdFX {

FwdMocapSensorNode::FwdMocapSensorNode()
{
    AddPropertyFloat("Attributes", "Prediction Amount", "1", &m_predictionAmount);
    AddPropertyFloat("Attributes", "Smoothing", "0.5", &m_smoothing);
    AddPropertyFloat("Attributes", "Max Step Size", "0.2", &m_maxStepSize);
    AddPropertyInt("Attributes", "Sensor Id", "0", &m_sensorId);
    SetName("Mocap Sensor");
}

FwdMocapSensorNode::~FwdMocapSensorNode() = default;

void FwdMocapSensorNode::GetActions(std::vector<FXBase::NodeAction>& list)
{
    FXBase::NodeAction action;
    action.m_label = "Set Initial Pose";
    action.m_kind = 0;
    action.m_enabled = true;
    action.m_flagB = false;
    action.m_flagC = false;
    list.push_back(action);
}

void FwdMocapSensorNode::ExecuteAction(const std::string& name)
{
    if (name == "Set Initial Pose")
        m_engineNode.SetInitialPose();
}

void FwdMocapSensorNode::SyncEngineNode(Scenegraph::BaseNode* target)
{
    FwdBaseNode::SyncEngineNode(target);
    Scenegraph::MocapSensorNode* node = &m_engineNode;
    if (auto* sensor = dynamic_cast<Scenegraph::MocapSensorNode*>(target))
        node = sensor;
    node->m_sensorId = m_sensorId;
    BindEnvelope("Attributes", "Prediction Amount", 0, &node->GetPredictAmountEnvelope());
    BindEnvelope("Attributes", "Smoothing", 0, &node->GetSmoothingEnvelope());
    BindEnvelope("Attributes", "Max Step Size", 0, &node->GetMaxStepDistanceEnvelope());
}

} // namespace Orvane::FwdFX
