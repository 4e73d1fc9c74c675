#include "fwdfx/FwdProxyCamera.h"

#include "FXBase/Application/ProcessContext.h"
#include "FXBase/Property/Property.h"
#include "FXBase/Property/PropertyInfoRequest.h"

namespace Orvane::FwdFX {

FwdProxyCamera::FwdProxyCamera()
{
    SetName("Proxy Camera");
    SetColour(0xFFAAAA);
}

FwdProxyCamera::~FwdProxyCamera() = default;

void FwdProxyCamera::Process(FXBase::ProcessContext& context)
{
    FwdBaseNode::Process(context);
    // The layer roots keep the camera they rendered with as an engine node.
    auto* camera = static_cast<Core::BaseNode*>(context.m_rootData);
    m_engineNode.m_proxiedCamera =
        camera && camera->IsKindOf(Scenegraph::BaseCameraNode::kPrime)
            ? static_cast<Scenegraph::BaseCameraNode*>(static_cast<Scenegraph::BaseNode*>(camera))
            : nullptr;
}

bool FwdProxyCamera::GetPropertyInfo(FXBase::PropertyInfoRequest& request)
{
    FXBase::Property* property = request.m_property;
    if (!property)
        return FwdBaseNode::GetPropertyInfo(request);
    const std::string& name = property->GetName();
    if (request.m_infoType == FXBase::kInfoWidget && (name == "Orthographic" || name == "Lock Aspect Ratio")) {
        request.m_widget = FXBase::kWidgetCheckBox;
        return true;
    }
    if (request.m_infoType == FXBase::kInfoRange && (name == "Near Clip" || name == "Far Clip")) {
        request.m_rangeMin = 0.0001f;
        request.m_rangeMax = name == "Near Clip" ? 10000.0f : 100000.0f;
        return true;
    }
    return FwdBaseNode::GetPropertyInfo(request);
}

} // namespace Orvane::FwdFX
