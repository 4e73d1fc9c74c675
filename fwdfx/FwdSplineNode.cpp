#include "fwdfx/FwdSplineNode.h"

#include "FXBase/Property/Property.h"
#include "FXBase/Property/PropertyInfoRequest.h"

#include <string>

namespace Orvane::FwdFX {

FwdSplineNode::FwdSplineNode()
{
    SetColour(0x7DAA78);
    AddPropertyInt("Attributes", "Spline Time Mode", "0", &m_splineTimeMode);
    AddPropertyInt("Attributes", "Normalise Spline Time", "0", &m_normaliseSplineTime);
    AddPropertyInt("Attributes", "Looping", "0", &m_looping);
    AddPropertyInt("Attributes", "Auto-Generate Tangents", "0", &m_autoGenerateTangents);
    AddPropertyInt("Attributes", "Auto-Generate Tangents - Use Null Scales", "0", &m_useNullScales);
    AddPropertyFloat("Attributes", "Smoothness", "1", &m_smoothness);
    AddPropertyInt("Visualisation", "Show Spline", "1", &m_showSpline);
    SetName("Spline");
}

FwdSplineNode::~FwdSplineNode() = default;

void FwdSplineNode::SyncEngineNode(Scenegraph::BaseNode* target)
{
    FwdBaseNode::SyncEngineNode(target);
    Scenegraph::SplineNode* spline = &m_engineNode;
    if (target && target->IsKindOf(Scenegraph::SplineNode::kTypeId))
        spline = static_cast<Scenegraph::SplineNode*>(target);
    // Only the renderer's spline draws itself.
    if (auto* shown = dynamic_cast<Fwd::SplineNode*>(spline))
        shown->m_showSpline = m_showSpline != 0;
    spline->m_parameterMode = m_splineTimeMode;
    spline->m_looping = m_looping != 0;
    spline->m_normaliseParameter = m_normaliseSplineTime != 0;
    spline->m_automaticTangents = m_autoGenerateTangents;
    spline->m_scaleTangentsBySource = m_useNullScales;
    BindEnvelope("Attributes", "Smoothness", 0, &spline->GetSmoothnessEnvelope());
}

bool FwdSplineNode::GetPropertyInfo(FXBase::PropertyInfoRequest& request)
{
    if (!request.m_property)
        return FwdBaseNode::GetPropertyInfo(request);
    const std::string& name = request.m_property->GetName();
    switch (request.m_infoType) {
    case FXBase::kInfoWidget:
        if (name == "Spline Time Mode") {
            request.m_widget = FXBase::kWidgetDropDown;
            return true;
        }
        if (name == "Show Spline" || name == "Looping" || name == "Normalise Spline Time" ||
            name == "Auto-Generate Tangents" || name == "Auto-Generate Tangents - Use Null Scales") {
            request.m_widget = FXBase::kWidgetCheckBox;
            return true;
        }
        break;
    case FXBase::kInfoOptions:
        if (name == "Spline Time Mode") {
            AddOptions(request.m_options, {{0, "Knots"}, {1, "Length"}});
            return true;
        }
        break;
    case FXBase::kInfoEnabled:
        if (name == "Smoothness" || name == "Auto-Generate Tangents - Use Null Scales") {
            request.m_enabled = m_autoGenerateTangents != 0;
            return true;
        }
        break;
    default:
        break;
    }
    return FwdBaseNode::GetPropertyInfo(request);
}

} // namespace Orvane::FwdFX
