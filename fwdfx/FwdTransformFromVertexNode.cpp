#include "fwdfx/FwdTransformFromVertexNode.h"

#include "Core/System/StringUtils.h"
#include "FXBase/Property/Property.h"
#include "FXBase/Property/PropertyInfoRequest.h"
#include "FXBase/Property/PropertyNumber.h"
#include "fwdfx/FwdBaseNode.h"

#include <string>

namespace Orvane::FwdFX {

FwdTransformFromVertexNode::FwdTransformFromVertexNode()
{
    SetColour(0x7DAA78);
    AddPropertyResource("Attributes", "Object", "0", &m_object);
    if (FXBase::PropertyNumber* layer = AddPropertyInt("Attributes", "Layer Index", "1", &m_layerIndex)) {
        layer->SetDefaultRangeMin(0.0f);
        layer->SetDefaultRangeMax(static_cast<float>(kDefaultLayerEntries));
    }
    AddPropertyInt("Attributes", "Vertex", "0", &m_vertex);
    AddPropertyInt("Attributes", "Target Vertex", "1", &m_targetVertex);
    AddPropertyInt("Attributes", "Mode", "0", &m_mode);
    AddPropertyInt("Attributes", "Flip Direction", "0", &m_flipDirection);
    SetName("Transform From Vertex");
}

FwdTransformFromVertexNode::~FwdTransformFromVertexNode() = default;

void FwdTransformFromVertexNode::SyncEngineNode(Scenegraph::BaseNode* target)
{
    FwdBaseModifier::SyncEngineNode(target);
    OrvaneResource::TransformFromVertexNode* node = &m_engineNode;
    if (target && target->IsKindOf(OrvaneResource::TransformFromVertexNode::kTypeId))
        node = static_cast<OrvaneResource::TransformFromVertexNode*>(target);
    node->m_vertex = m_vertex;
    node->m_targetVertex = m_targetVertex;
    node->m_mode = m_mode;
    node->m_flipDirection = m_flipDirection;
    // No resource type of the player carries loaded object data yet: the engine node
    // keeps no object until object resources exist.
    node->SetObject(nullptr);
    node->m_layerIndex = m_layerIndex;
}

bool FwdTransformFromVertexNode::GetPropertyInfo(FXBase::PropertyInfoRequest& request)
{
    if (!request.m_property)
        return FwdBaseModifier::GetPropertyInfo(request);
    const std::string& name = request.m_property->GetName();
    switch (request.m_infoType) {
    case FXBase::kInfoOptions:
        if (name == "Mode") {
            AddOptions(request.m_options, {{0, "Vertex"}, {1, "Polygon"}});
            return true;
        }
        if (name == "Layer Index") {
            // The object's layers are not known: numbered entries, then no layer.
            for (int32_t i = 1; i <= kDefaultLayerEntries; ++i)
                request.m_options.Add(FXBase::PropertyOption(i, Core::FormatString("%d : <unnamed>", i)));
            request.m_options.Add(FXBase::PropertyOption(0, "<none>"));
            return true;
        }
        break;
    case FXBase::kInfoWidget:
        if (name == "Flip Direction") {
            request.m_widget = FXBase::kWidgetCheckBox;
            return true;
        }
        if (name == "Mode" || name == "Layer Index") {
            request.m_widget = FXBase::kWidgetDropDown;
            return true;
        }
        break;
    case FXBase::kInfoRange:
        if (name == "Layer Index") {
            request.m_rangeMin = 0.0f;
            request.m_rangeMax = static_cast<float>(kDefaultLayerEntries);
            return true;
        }
        break;
    case FXBase::kInfoResourceTypes:
        if (name == "Object") {
            request.m_resourceClassIds.Clear();
            request.m_resourceClassIds.PushBack(kObjectResourceClassId);
            return true;
        }
        break;
    default:
        break;
    }
    return FwdBaseModifier::GetPropertyInfo(request);
}

} // namespace Orvane::FwdFX
