#include "FXBase/Material/MaterialOverlay.h"

#include "Core/System/Log.h"
#include "Core/System/StringUtils.h"
#include "FXBase/Property/Property.h"
#include "FXBase/Property/PropertyGroup.h"
#include "FXBase/Property/PropertyInfoRequest.h"
#include "resource/Material.h"

namespace Orvane::FXBase {

MaterialOverlay* MaterialOverlay::Create(OrvaneResource::Material* material, Effect* owner, PropertyGroup* parent,
                                         const std::vector<MaterialOverlay*>& previous)
{
    ORV_ASSERT("MaterialOverlay", material) << "an overlay needs a material";
    if (!material)
        return nullptr;
    auto* overlay = new MaterialOverlay();
    overlay->m_owner = owner;
    overlay->m_material = material;
    overlay->m_name = material->m_name;
    const std::string key = MaterialPropertyGroup::MatchKey(material->m_name);
    overlay->m_properties.AddProperties(owner, material->m_name, parent, &material->m_material);
    for (MaterialOverlay* old : previous)
        if (old && Core::StrICmp(MaterialPropertyGroup::MatchKey(old->m_name), key) == 0)
            overlay->m_properties.CopyValuesFrom(old->m_properties);
    return overlay;
}

MaterialOverlay::~MaterialOverlay() = default;

bool MaterialOverlay::GetPropertyInfo(PropertyInfoRequest& request)
{
    if (!request.m_property || !GetGroup() || request.m_property->GetParentGroup() != GetGroup())
        return false;
    return m_properties.GetPropertyInfo(request);
}

bool MaterialOverlay::CopyValuesFrom(const MaterialOverlay* other)
{
    if (!other || !other->GetGroup() || !GetGroup())
        return false;
    return other->GetGroup()->CopyPropertiesTo(GetGroup());
}

} // namespace Orvane::FXBase
