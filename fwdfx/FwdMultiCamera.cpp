#include "fwdfx/FwdMultiCamera.h"

namespace Orvane::FwdFX {

FwdMultiCamera::FwdMultiCamera()
{
    AddPropertyInt("Attributes", "Width Resolution", "0", &m_widthResolution);
    AddPropertyInt("Attributes", "Height Resolution", "0", &m_heightResolution);
    SetName("Multi Camera");
    SetColour(0xFFAAAA);
    SetShape(0);
}

FwdMultiCamera::~FwdMultiCamera() = default;

void FwdMultiCamera::SyncEngineNode(Scenegraph::BaseNode* target)
{
    FwdBaseNode::SyncEngineNode(target);
    Scenegraph::MultiCameraNode* camera = &m_engineNode;
    if (target && target->IsKindOf(Scenegraph::MultiCameraNode::kPrime))
        camera = static_cast<Scenegraph::MultiCameraNode*>(target);
    camera->SetName(GetName().c_str());
    // Compared unsigned, so a negative size counts as too large.
    const auto limit = [](int32_t value) {
        return static_cast<uint32_t>(value) > Scenegraph::MultiCameraNode::kMaxViewSize
                   ? static_cast<int32_t>(Scenegraph::MultiCameraNode::kMaxViewSize)
                   : value;
    };
    camera->m_viewWidth = limit(m_widthResolution);
    camera->m_viewHeight = limit(m_heightResolution);
}

} // namespace Orvane::FwdFX
