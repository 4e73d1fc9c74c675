#include "FXBase/Material/MaterialOverlay.h"

#include "Core/System/Log.h"
#include "Core/System/StringUtils.h"
#include "FXBase/Material/MaterialPropertyGroup.h"
#include "resource/Object.h"

namespace Orvane::FXBase {

MaterialOverlay* MaterialOverlay::Create(OrvaneResource::Material* material, Node* owner, PropertyGroup* parent,
                                         const std::vector<MaterialOverlay*>& oldOverlays)
{
    ORV_ASSERT("MaterialOverlay", material != nullptr) << "invalid material";
    if (!material || !parent)
        return nullptr;
    auto* overlay = new MaterialOverlay();
    overlay->m_material = material;
    overlay->m_owner = owner;
    overlay->m_name = MaterialPropertyGroup::NameOf(material->m_name);
    overlay->m_group = new MaterialPropertyGroup(overlay->m_name);
    overlay->m_group->AddProperties(material->m_material);
    for (const MaterialOverlay* old : oldOverlays) {
        if (old && old->m_group && Core::StrICmp(old->m_name, overlay->m_name) == 0) {
            old->m_group->CopyPropertiesTo(overlay->m_group);
            break;
        }
    }
    parent->AddGroup(overlay->m_group);
    return overlay;
}

MaterialOverlay::~MaterialOverlay()
{
    // The parent group keeps its own reference until it goes itself.
    if (m_group)
        m_group->Release();
}

void MaterialOverlay::UpdateEnvelopes(OrvaneResource::MaterialDescription* overlay)
{
    if (m_group)
        m_group->UpdateEnvelopes(overlay);
}

} // namespace Orvane::FXBase
