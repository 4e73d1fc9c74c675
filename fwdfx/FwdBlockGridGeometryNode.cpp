#include "fwdfx/FwdBlockGridGeometryNode.h"

#include "FXBase/Property/Property.h"
#include "FXBase/Property/PropertyInfoRequest.h"

#include <algorithm>
#include <string>

namespace Orvane::FwdFX {

FwdBlockGridGeometryNode::FwdBlockGridGeometryNode()
{
    SetColour(0xCCAA99);
    AddPropertyInt("Rendering", "Show Lines", "1", &m_showLines);
    AddPropertyInt("Rendering", "Show Polygons", "1", &m_showPolygons);
    AddPropertyFloat("Rendering", "Line Colour", "1,1,1,1", m_lineColour);
    AddPropertyFloat("Rendering", "Visible", "1", &m_visible);
    AddPropertyResource("Rendering", "Generator Shader", "0", &m_generatorShader);
    SetName("Block Grid Geometry");
}

FwdBlockGridGeometryNode::~FwdBlockGridGeometryNode() = default;

void FwdBlockGridGeometryNode::SyncEngineNode(Scenegraph::BaseNode* target)
{
    FwdBaseNode::SyncEngineNode(target);
    Fwd::BlockGridGeometryNode* grid = &m_engineNode;
    if (target && target->IsKindOf(Fwd::BlockGridGeometryNode::kTypeId))
        grid = static_cast<Fwd::BlockGridGeometryNode*>(target);
    grid->m_showLines = m_showLines;
    grid->m_showPolygons = m_showPolygons;
    std::copy(m_lineColour, m_lineColour + 4, grid->m_lineColour);
    // The effect resource type comes with its importer; until then no resource resolves to
    // an effect and the job uses the built-in one.
    grid->m_generatorShader = nullptr;
    BindEnvelope("Rendering", "Visible", 0, &grid->m_visible);
}

bool FwdBlockGridGeometryNode::GetPropertyInfo(FXBase::PropertyInfoRequest& request)
{
    if (!request.m_property)
        return FwdBaseNode::GetPropertyInfo(request);
    const std::string& name = request.m_property->GetName();
    if (request.m_infoType == FXBase::kInfoResourceTypes && name == "Generator Shader") {
        request.m_resourceClassIds.PushBack("758CADC4-212C-43dc-BC58-25A46F00C252");
        return true;
    }
    if (request.m_infoType == FXBase::kInfoWidget && (name == "Show Lines" || name == "Show Polygons")) {
        request.m_widget = FXBase::kWidgetCheckBox;
        return true;
    }
    return FwdBaseNode::GetPropertyInfo(request);
}

} // namespace Orvane::FwdFX
