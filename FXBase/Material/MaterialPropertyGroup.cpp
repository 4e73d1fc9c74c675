#include "FXBase/Material/MaterialPropertyGroup.h"

#include "Core/System/StringUtils.h"
#include "FXBase/Property/Property.h"
#include "FXBase/Property/PropertyInfoRequest.h"
#include "resource/MaterialDescription.h"

namespace Orvane::FXBase {

std::string MaterialPropertyGroup::NameOf(const std::string& materialName)
{
    const size_t dot = materialName.find('.');
    return dot == std::string::npos ? materialName : materialName.substr(dot + 1);
}

MaterialPropertyGroup::MaterialPropertyGroup(const std::string& name)
    : PropertyGroup(name)
{
}

MaterialPropertyGroup::~MaterialPropertyGroup() = default;

void MaterialPropertyGroup::AddProperties(const OrvaneResource::MaterialDescription& settings)
{
    AddPropertyFloat("Colour",
                     Core::FormatString("%g,%g,%g", settings.m_colour[0], settings.m_colour[1], settings.m_colour[2]),
                     m_colour);
    AddPropertyFloat("Alpha", Core::FormatString("%g", settings.m_colour[3]), &m_alpha);
}

void MaterialPropertyGroup::UpdateEnvelopes(OrvaneResource::MaterialDescription* overlay)
{
    if (!overlay)
        return;
    // The members hold the values of the properties' last evaluation.
    for (uint32_t channel = 0; channel < 3; ++channel)
        overlay->m_colour[channel] = m_colour[channel];
    overlay->m_colour[3] = m_alpha;
}

bool MaterialPropertyGroup::GetPropertyInfo(PropertyInfoRequest& request)
{
    if (!request.m_property || request.m_property->GetParentGroup() != this)
        return false;
    if (request.m_infoType == kInfoWidget && request.m_property->GetName() == "Colour") {
        request.m_widget = kWidgetColourPicker;
        return true;
    }
    return false;
}

void MaterialPropertyGroup::UpgradeLegacyReflections(const std::string& /*build*/) {}

} // namespace Orvane::FXBase
