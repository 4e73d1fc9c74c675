#include "fwdfx/FwdMappingNode.h"

#include "FXBase/Property/Property.h"
#include "FXBase/Property/PropertyInfoRequest.h"

#include <string>

namespace Orvane::FwdFX {

FwdMappingNode::FwdMappingNode()
{
    AddPropertyFloat("Attributes", "Active", "1", &m_active);
    AddPropertyInt("Attributes", "Mapping Type", "1", &m_mappingType);
    AddPropertyInt("Attributes", "Source Channel", "1", &m_sourceChannel);
    AddPropertyInt("Attributes", "Dimension", "3", &m_dimension);
    AddPropertyInt("Attributes", "Generate Per Pixel", "0", &m_generatePerPixel);
    AddPropertyInt("Attributes", "Show Guides", "1", &m_showGuides);
    AddPropertyFloat("UV Transform", "UV Scale X", "1", &m_uvScale[0]);
    AddPropertyFloat("UV Transform", "UV Scale Y", "1", &m_uvScale[1]);
    AddPropertyFloat("UV Transform", "UV Offset X", "0", &m_uvOffset[0]);
    AddPropertyFloat("UV Transform", "UV Offset Y", "0", &m_uvOffset[1]);
    SetName("Mapping");
}

FwdMappingNode::~FwdMappingNode() = default;

void FwdMappingNode::SyncEngineNode(Scenegraph::BaseNode* target)
{
    FwdBaseNode::SyncEngineNode(target);
    Scenegraph::MappingNode* node = &m_engineNode;
    if (target && target->IsKindOf(Scenegraph::MappingNode::kTypeId))
        node = static_cast<Scenegraph::MappingNode*>(target);
    BindEnvelope("Attributes", "Active", 0, &node->GetActiveEnvelope());
    BindEnvelope("UV Transform", "UV Scale X", 0, &node->GetUVScaleXEnvelope());
    BindEnvelope("UV Transform", "UV Scale Y", 0, &node->GetUVScaleYEnvelope());
    BindEnvelope("UV Transform", "UV Offset X", 0, &node->GetUVOffsetXEnvelope());
    BindEnvelope("UV Transform", "UV Offset Y", 0, &node->GetUVOffsetYEnvelope());
    node->m_mappingType = m_mappingType;
    node->m_sourceChannel = m_sourceChannel;
    node->m_dimension = m_dimension;
    node->m_generatePerPixel = m_generatePerPixel;
    node->m_showGuides = m_showGuides;
}

bool FwdMappingNode::GetPropertyInfo(FXBase::PropertyInfoRequest& request)
{
    if (!request.m_property)
        return FwdBaseNode::GetPropertyInfo(request);
    const std::string& name = request.m_property->GetName();
    if (request.m_infoType == FXBase::kInfoWidget) {
        if (name == "Mapping Type" || name == "Source Channel" || name == "Dimension") {
            request.m_widget = FXBase::kWidgetDropDown;
            return true;
        }
        if (name == "Generate Per Pixel" || name == "Show Guides") {
            request.m_widget = FXBase::kWidgetCheckBox;
            return true;
        }
    } else if (request.m_infoType == FXBase::kInfoOptions) {
        if (name == "Mapping Type") {
            AddOptions(request.m_options, {{0, "Original UVs"},
                                           {1, "Planar"},
                                           {2, "Cubic"},
                                           {3, "Spherical"},
                                           {4, "Normal Face-Map"},
                                           {5, "Perspective"},
                                           {6, "Equirectangular"}});
            return true;
        }
        if (name == "Source Channel") {
            AddOptions(request.m_options, {{0, "Local Coordinates"},
                                           {1, "World Coordinates"},
                                           {2, "UV"},
                                           {4, "Local Normal"},
                                           {5, "World Normal"},
                                           {6, "Index"}});
            return true;
        }
        if (name == "Dimension") {
            AddOptions(request.m_options, {{1, "1D"}, {2, "2D"}, {3, "3D"}});
            return true;
        }
    }
    return FwdBaseNode::GetPropertyInfo(request);
}

} // namespace Orvane::FwdFX
