#include "fwdfx/FwdLinesFromImageGeometryNode.h"

#include "FXBase/Property/Property.h"
#include "FXBase/Property/PropertyInfoRequest.h"

#include <string>

namespace Orvane::FwdFX {

FwdLinesFromImageGeometryNode::FwdLinesFromImageGeometryNode()
{
    SetColour(0xCCAA99);
    AddPropertyInt("Attributes", "Smooth Iterations", "0", &m_smoothIterations);
    AddPropertyFloat("Rendering", "Visible", "1", &m_visible);
    AddPropertyResource("Rendering", "Generator Shader", "0", &m_generatorShader);
    SetName("Lines From Image");
}

FwdLinesFromImageGeometryNode::~FwdLinesFromImageGeometryNode() = default;

void FwdLinesFromImageGeometryNode::SyncEngineNode(Scenegraph::BaseNode* target)
{
    FwdBaseNode::SyncEngineNode(target);
    Fwd::LinesFromImageGeometryNode* lines = &m_engineNode;
    if (target && target->IsKindOf(Fwd::LinesFromImageGeometryNode::kTypeId))
        lines = static_cast<Fwd::LinesFromImageGeometryNode*>(target);
    lines->m_smoothIterations = m_smoothIterations;
    // The effect resource type comes with its importer; until then no resource resolves to
    // an effect and the node traces with its built-in one.
    lines->m_generatorShader = nullptr;
    BindEnvelope("Rendering", "Visible", 0, &lines->m_visible);
}

bool FwdLinesFromImageGeometryNode::GetPropertyInfo(FXBase::PropertyInfoRequest& request)
{
    if (request.m_property && request.m_infoType == FXBase::kInfoResourceTypes &&
        request.m_property->GetName() == "Generator Shader") {
        request.m_resourceClassIds.PushBack("758CADC4-212C-43dc-BC58-25A46F00C252");
        return true;
    }
    return FwdBaseNode::GetPropertyInfo(request);
}

} // namespace Orvane::FwdFX
