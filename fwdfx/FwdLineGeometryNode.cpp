#include "fwdfx/FwdLineGeometryNode.h"

namespace Orvane::FwdFX {

FwdLineGeometryNode::FwdLineGeometryNode()
{
    AddPropertyInt("Attributes", "Subdivisions", "0", &m_subdivisions);
    AddPropertyFloat("Rendering", "Visible", "1", &m_visible);
    SetName("Lines");
}

FwdLineGeometryNode::~FwdLineGeometryNode() = default;

} // namespace Orvane::FwdFX
