#include "fwdfx/FwdParentToVertexNode.h"

#include "FXBase/Property/Property.h"
#include "FXBase/Property/PropertyInfoRequest.h"
#include "FXBase/Property/PropertyNumber.h"

#include <string>

namespace Orvane::FwdFX {

namespace {

constexpr const char* kLowLatency = "Low Latency (Slower)";
constexpr const char* kApplyOnGPU = "Apply Transforms On GPU (Low-latency, only suitable for parenting geometry)";

} // namespace

FwdParentToVertexNode::FwdParentToVertexNode()
{
    if (FXBase::PropertyNumber* index = AddPropertyFloat("Attributes", "Vertex Index", "0", &m_vertexIndex)) {
        index->SetDefaultRangeMin(0.0f);
        index->SetDefaultRangeMax(1000.0f);
    }
    AddPropertyInt("Attributes", kLowLatency, "0", &m_lowLatency);
    AddPropertyInt("Attributes", kApplyOnGPU, "0", &m_applyTransformsOnGPU);
    SetName("Parent To Vertex");
}

FwdParentToVertexNode::~FwdParentToVertexNode() = default;

void FwdParentToVertexNode::SyncEngineNode(Scenegraph::BaseNode* target)
{
    FwdBaseNode::SyncEngineNode(target);
    Fwd::ParentToVertexNode* node = &m_engineNode;
    if (target && target->IsKindOf(Fwd::ParentToVertexNode::kTypeId))
        node = static_cast<Fwd::ParentToVertexNode*>(target);
    node->m_lowLatency = m_lowLatency;
    node->m_applyTransformsOnGPU = m_applyTransformsOnGPU;
    BindEnvelope("Attributes", "Vertex Index", 0, &node->GetVertexIndexEnvelope());
}

bool FwdParentToVertexNode::GetPropertyInfo(FXBase::PropertyInfoRequest& request)
{
    if (request.m_property) {
        const std::string& name = request.m_property->GetName();
        if (request.m_infoType == FXBase::kInfoWidget && (name == kLowLatency || name == kApplyOnGPU)) {
            request.m_widget = FXBase::kWidgetCheckBox;
            return true;
        }
        if (request.m_infoType == FXBase::kInfoStep && name == "Vertex Index") {
            request.m_step = 1.0f;
            return true;
        }
    }
    return FwdBaseNode::GetPropertyInfo(request);
}

} // namespace Orvane::FwdFX
