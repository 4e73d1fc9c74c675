#include "FXBase/Property/PropertyManager.h"

#include "Core/System/Log.h"
#include "Core/System/Prefetch.h"
#include "Core/System/StringUtils.h"
#include "FXBase/Application/Node.h"
#include "FXBase/Property/PropertyDivider.h"
#include "FXBase/Property/PropertyGroup.h"
#include "FXBase/Property/PropertyInfoRequest.h"
#include "FXBase/Property/PropertyModifier.h"
#include "FXBase/Property/PropertyNumber.h"
#include "FXBase/Property/PropertyResource.h"
#include "FXBase/Property/PropertyString.h"

#include <algorithm>

namespace Orvane::FXBase {

namespace {

constexpr const char* kModule = "Property\\PropertyManager";

// Holds a group reference for the length of a declaration.
struct GroupHold {
    PropertyGroup* group;
    ~GroupHold()
    {
        if (group)
            group->Release();
    }
};

} // namespace

PropertyManager::~PropertyManager()
{
    ClearGroups();
}

// ---- tree node and owner -------------------------------------------------------------

void PropertyManager::Accept(TreeNodeIterator* iterator)
{
    ORV_ASSERT(kModule, iterator != 0) << "invalid iterator";
    if (!iterator)
        return;
    iterator->Visit(this);
    for (PropertyGroup* group : m_groups)
        group->Accept(iterator);
}

bool PropertyManager::GetPropertyInfo(PropertyInfoRequest& request)
{
    if (!request.m_property || request.m_infoType != kInfoWidget)
        return false;
    switch (request.m_property->GetPropertyType()) {
    case kPropertyString:
        request.m_widget = kWidgetText;
        return true;
    case kPropertyNumber:
        request.m_widget = kWidgetNumber;
        return true;
    case kPropertyResource:
        request.m_widget = kWidgetDropDown;
        return true;
    case kPropertyDivider:
        request.m_widget = kWidgetDivider;
        return true;
    default:
        return false;
    }
}

void PropertyManager::OnPropertyChanged(Property*) {}

PropertyManager* PropertyManager::GetOwnerHandler() const
{
    if (m_ownerNode)
        return m_ownerNode;
    return m_ownerModifier;
}

// ---- declaring -----------------------------------------------------------------------

PropertyGroup* PropertyManager::AcquireGroup(const std::string& name)
{
    PropertyGroup* group = FindGroup(name);
    if (group) {
        group->AddRef();
        return group;
    }
    // The creator's reference is the one held for the caller; the list takes its own.
    group = new PropertyGroup(name);
    AddGroup(group);
    return group;
}

PropertyGroup* PropertyManager::AcquireGroup(const std::string& name, const std::string& subGroup)
{
    GroupHold parent{AcquireGroup(name)};
    PropertyGroup* group = parent.group->FindGroup(subGroup);
    if (group) {
        group->AddRef();
        return group;
    }
    group = new PropertyGroup(subGroup);
    parent.group->AddGroup(group);
    return group;
}

void PropertyManager::AddProperty(const std::string& groupName, Property* property)
{
    GroupHold hold{AcquireGroup(groupName)};
    hold.group->AddProperty(property);
}

PropertyNumber* PropertyManager::AddPropertyInt(const std::string& group, const std::string& name,
                                                const std::string& defaultValue, int32_t* member)
{
    GroupHold hold{AcquireGroup(group)};
    return hold.group->AddPropertyInt(name, defaultValue, member);
}

PropertyNumber* PropertyManager::AddPropertyInt(const std::string& group, const std::string& subGroup,
                                                const std::string& name, const std::string& defaultValue,
                                                int32_t* member)
{
    GroupHold hold{AcquireGroup(group, subGroup)};
    return hold.group->AddPropertyInt(name, defaultValue, member);
}

PropertyNumber* PropertyManager::AddPropertyFloat(const std::string& group, const std::string& name,
                                                  const std::string& defaultValue, float* member)
{
    GroupHold hold{AcquireGroup(group)};
    return hold.group->AddPropertyFloat(name, defaultValue, member);
}

PropertyNumber* PropertyManager::AddPropertyFloat(const std::string& group, const std::string& subGroup,
                                                  const std::string& name, const std::string& defaultValue,
                                                  float* member)
{
    GroupHold hold{AcquireGroup(group, subGroup)};
    return hold.group->AddPropertyFloat(name, defaultValue, member);
}

PropertyString* PropertyManager::AddPropertyString(const std::string& group, const std::string& name,
                                                   const std::string& defaultValue, std::string* member)
{
    GroupHold hold{AcquireGroup(group)};
    return hold.group->AddPropertyString(name, defaultValue, member);
}

PropertyString* PropertyManager::AddPropertyString(const std::string& group, const std::string& subGroup,
                                                   const std::string& name, const std::string& defaultValue,
                                                   std::string* member)
{
    GroupHold hold{AcquireGroup(group, subGroup)};
    return hold.group->AddPropertyString(name, defaultValue, member);
}

PropertyResource* PropertyManager::AddPropertyResource(const std::string& group, const std::string& name,
                                                       const std::string& defaultValue, Resource** member)
{
    GroupHold hold{AcquireGroup(group)};
    return hold.group->AddPropertyResource(name, defaultValue, member);
}

PropertyResource* PropertyManager::AddPropertyResource(const std::string& group, const std::string& subGroup,
                                                       const std::string& name, const std::string& defaultValue,
                                                       Resource** member)
{
    GroupHold hold{AcquireGroup(group, subGroup)};
    return hold.group->AddPropertyResource(name, defaultValue, member);
}

PropertyDivider* PropertyManager::AddPropertyDivider(const std::string& group, const std::string& label)
{
    GroupHold hold{AcquireGroup(group)};
    return hold.group->AddDivider(label);
}

PropertyNumber* PropertyManager::AddPropertyButton(const std::string& group, const std::string& name)
{
    GroupHold hold{AcquireGroup(group)};
    return hold.group->AddPropertyInt(name, "0", nullptr);
}

// ---- lists -----------------------------------------------------------------------------

bool PropertyManager::AddGroup(PropertyGroup* group)
{
    ORV_ASSERT(kModule, group != 0) << "invalid group";
    if (!group)
        return false;
    group->SetManager(this, true);
    group->SetParentGroup(nullptr);
    group->AddRef();
    m_groups.push_back(group);
    return true;
}

bool PropertyManager::DetachGroup(PropertyGroup* group)
{
    auto it = std::find(m_groups.begin(), m_groups.end(), group);
    if (it == m_groups.end())
        return false;
    group->SetManager(nullptr, true);
    group->SetParentGroup(nullptr);
    m_groups.erase(it);
    return true;
}

bool PropertyManager::RemoveGroup(PropertyGroup* group)
{
    if (!DetachGroup(group))
        return false;
    group->Release();
    return true;
}

void PropertyManager::ClearGroups()
{
    // Taken out of the list first, so that nothing released below finds itself listed.
    std::vector<PropertyGroup*> groups;
    groups.swap(m_groups);
    for (PropertyGroup* group : groups) {
        group->SetManager(nullptr, true);
        group->Release();
    }
}

void PropertyManager::SortGroups()
{
    std::sort(m_groups.begin(), m_groups.end(), [](const PropertyGroup* a, const PropertyGroup* b) {
        return Core::StrICmp(a->GetName(), b->GetName()) < 0;
    });
}

PropertyGroup* PropertyManager::GetGroup(uint32_t index) const
{
    ORV_ASSERT(kModule, index < GetNumGroups()) << "index out of bounds";
    if (index >= GetNumGroups())
        return nullptr;
    return m_groups[index];
}

// ---- finding ----------------------------------------------------------------------------

PropertyGroup* PropertyManager::FindGroup(std::string_view name) const
{
    for (PropertyGroup* group : m_groups) {
        if (group->GetName() == name)
            return group;
    }
    return nullptr;
}

PropertyGroup* PropertyManager::FindGroupByAlias(std::string_view alias) const
{
    for (PropertyGroup* group : m_groups) {
        if (group->HasAlias(alias))
            return group;
    }
    return nullptr;
}

Property* PropertyManager::FindProperty(std::string_view groupName, std::string_view propertyName) const
{
    PropertyGroup* group = FindGroup(groupName);
    return group ? group->FindProperty(propertyName) : nullptr;
}

// ---- aliases ----------------------------------------------------------------------------

void PropertyManager::AddPropertyAlias(std::string_view groupName, std::string_view propertyName,
                                       const std::string& alias)
{
    AddPropertyAlias(FindProperty(groupName, propertyName), alias);
}

void PropertyManager::AddPropertyAlias(Property* property, const std::string& alias)
{
    if (property)
        property->AddAlias(alias);
}

void PropertyManager::AddGroupAlias(std::string_view groupName, const std::string& alias)
{
    if (PropertyGroup* group = FindGroup(groupName))
        group->AddAlias(alias);
}

// ---- evaluating and listing ----------------------------------------------------------------

void PropertyManager::EvaluateProperties(float time)
{
    for (PropertyGroup* group : m_groups)
        group->EvaluateProperties(time);
}

static_assert(PropertyManager::kPrefetchLevels == 1 + PropertyGroup::kPrefetchLevels + 2,
              "the group list, the groups' levels and two more for their sub-groups");

void PropertyManager::PrefetchEvaluation(uint32_t level) const
{
    if (level == 0) {
        const char* list = reinterpret_cast<const char*>(m_groups.data());
        const char* end = reinterpret_cast<const char*>(m_groups.data() + m_groups.size());
        for (const char* line = list; line < end; line += 64)
            Core::PrefetchLine(line);
        return;
    }
    for (const PropertyGroup* group : m_groups)
        group->PrefetchEvaluation(level - 1);
}

void PropertyManager::CollectProperties(std::vector<Property*>& list) const
{
    for (const PropertyGroup* group : m_groups)
        group->CollectProperties(list);
}

void PropertyManager::SetPropertyRange(std::string_view groupName, std::string_view propertyName, float minimum,
                                       float maximum)
{
    Property* property = FindProperty(groupName, propertyName);
    if (!property || property->GetPropertyType() != kPropertyNumber)
        return;
    auto* number = static_cast<PropertyNumber*>(property);
    number->SetRangeMin(minimum);
    number->SetRangeMax(maximum);
}

} // namespace Orvane::FXBase
