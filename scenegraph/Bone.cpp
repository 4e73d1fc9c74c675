#include "scenegraph/Bone.h"

namespace Orvane::Scenegraph {

Bone::Bone() = default;

Bone::~Bone() = default;

void Bone::ComputeRestPose(BaseNode* parent)
{
    // Rest rotation is kept as heading, pitch, bank; the rotation helper takes pitch first.
    Core::Matrix4 rest = Core::Matrix4::RotationHPB(m_restRotation[1], m_restRotation[0], m_restRotation[2]);
    rest.SetTranslation(m_restPosition[0], m_restPosition[1], m_restPosition[2]);
    if (parent && parent->IsKindOf(kTypeId))
        rest = rest * static_cast<const Bone*>(parent)->m_restMatrix;
    m_restMatrix = rest;
    m_inverseRestMatrix = Core::Matrix4::Inverse(rest);
}

} // namespace Orvane::Scenegraph
