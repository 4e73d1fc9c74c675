#include "FXBase/Property/PropertyGroup.h"

#include "Core/Math/Keyframe.h"
#include "Core/System/Log.h"
#include "Core/System/Prefetch.h"
#include "FXBase/Application/Node.h"
#include "FXBase/Property/PropertyDivider.h"
#include "FXBase/Property/PropertyNumber.h"
#include "FXBase/Property/PropertyResource.h"
#include "FXBase/Property/PropertyString.h"

#include <algorithm>

namespace Orvane::FXBase {

namespace {
constexpr const char* kModule = "Property\\PropertyGroup";
}

PropertyGroup::~PropertyGroup()
{
    Clear(true);
}

void PropertyGroup::Accept(TreeNodeIterator* iterator)
{
    ORV_ASSERT(kModule, iterator != 0) << "invalid iterator";
    if (!iterator)
        return;
    iterator->Visit(this);
    for (Property* property : m_properties)
        property->Accept(iterator);
    for (PropertyGroup* group : m_groups)
        group->Accept(iterator);
}

void PropertyGroup::SetManager(PropertyManager* manager, bool recursive)
{
    m_manager = manager;
    if (!recursive)
        return;
    for (PropertyGroup* group : m_groups)
        group->SetManager(manager, true);
}

// ---- aliases -------------------------------------------------------------------------------

void PropertyGroup::AddAlias(const std::string& alias)
{
    if (!HasAlias(alias))
        m_aliases.push_back(alias);
}

bool PropertyGroup::HasAlias(std::string_view alias) const
{
    return std::find(m_aliases.begin(), m_aliases.end(), alias) != m_aliases.end();
}

// ---- declaring -------------------------------------------------------------------------------

PropertyNumber* PropertyGroup::AddPropertyInt(const std::string& name, const std::string& defaultValue,
                                              int32_t* member, uint32_t flags)
{
    auto* property = new PropertyNumber();
    property->CreateInt(name, defaultValue, member);
    property->SetFlagWord(flags);
    AddProperty(property);
    return property;
}

PropertyNumber* PropertyGroup::AddPropertyFloat(const std::string& name, const std::string& defaultValue,
                                                float* member, uint32_t flags)
{
    auto* property = new PropertyNumber();
    property->CreateFloat(name, defaultValue, member);
    property->SetFlagWord(flags);
    AddProperty(property);
    return property;
}

PropertyString* PropertyGroup::AddPropertyString(const std::string& name, const std::string& defaultValue,
                                                 std::string* member)
{
    auto* property = new PropertyString();
    property->Create(name, defaultValue, member);
    AddProperty(property);
    return property;
}

PropertyResource* PropertyGroup::AddPropertyResource(const std::string& name, const std::string& defaultValue,
                                                     Resource** member, uint32_t flags)
{
    auto* property = new PropertyResource();
    property->Create(name, defaultValue, member);
    property->SetFlagWord(flags);
    AddProperty(property);
    return property;
}

PropertyDivider* PropertyGroup::AddDivider(const std::string& label)
{
    auto* property = new PropertyDivider();
    property->Create(label);
    AddProperty(property);
    return property;
}

// ---- lists ---------------------------------------------------------------------------------------

bool PropertyGroup::AddGroup(PropertyGroup* group)
{
    ORV_ASSERT(kModule, group != 0) << "invalid group";
    if (!group)
        return false;
    group->SetManager(m_manager, true);
    group->SetParentGroup(this);
    group->AddRef();
    m_groups.push_back(group);
    return true;
}

bool PropertyGroup::DetachGroup(PropertyGroup* group)
{
    auto it = std::find(m_groups.begin(), m_groups.end(), group);
    if (it == m_groups.end())
        return false;
    group->SetManager(nullptr, true);
    group->SetParentGroup(nullptr);
    m_groups.erase(it);
    return true;
}

bool PropertyGroup::RemoveGroup(PropertyGroup* group)
{
    if (!DetachGroup(group))
        return false;
    group->Release();
    return true;
}

bool PropertyGroup::AddProperty(Property* property)
{
    ORV_ASSERT(kModule, property != 0) << "invalid property";
    if (!property)
        return false;
    property->SetParentGroup(this);
    m_properties.push_back(property);
    return true;
}

bool PropertyGroup::DetachProperty(Property* property)
{
    auto it = std::find(m_properties.begin(), m_properties.end(), property);
    if (it == m_properties.end())
        return false;
    if (property->GetParentGroup() == this)
        property->SetParentGroup(nullptr);
    m_properties.erase(it);
    return true;
}

bool PropertyGroup::RemoveProperty(Property* property)
{
    if (!DetachProperty(property))
        return false;
    property->Release();
    return true;
}

void PropertyGroup::Clear(bool unlink)
{
    std::vector<PropertyGroup*> groups;
    std::vector<Property*> properties;
    groups.swap(m_groups);
    properties.swap(m_properties);
    if (unlink) {
        for (PropertyGroup* group : groups) {
            group->SetManager(nullptr, true);
            // A sub-group that outlives this group must not point back at it.
            if (group->GetParentGroup() == this)
                group->SetParentGroup(nullptr);
        }
        for (Property* property : properties) {
            if (property->GetParentGroup() == this)
                property->SetParentGroup(nullptr);
        }
    }
    for (PropertyGroup* group : groups)
        group->Release();
    for (Property* property : properties)
        property->Release();
}

Property* PropertyGroup::GetProperty(uint32_t index) const
{
    ORV_ASSERT(kModule, index < GetNumProperties()) << "index out of bounds";
    if (index >= GetNumProperties())
        return nullptr;
    return m_properties[index];
}

PropertyGroup* PropertyGroup::GetGroup(uint32_t index) const
{
    ORV_ASSERT_AT(kModule, 122, index < GetNumGroups()) << "index out of bounds";
    if (index >= GetNumGroups())
        return nullptr;
    return m_groups[index];
}

// ---- finding ---------------------------------------------------------------------------------------

PropertyGroup* PropertyGroup::FindGroup(std::string_view name) const
{
    for (PropertyGroup* group : m_groups) {
        if (group->GetName() == name)
            return group;
    }
    return nullptr;
}

PropertyGroup* PropertyGroup::FindGroupByAlias(std::string_view alias) const
{
    for (PropertyGroup* group : m_groups) {
        if (group->HasAlias(alias))
            return group;
    }
    return nullptr;
}

Property* PropertyGroup::FindProperty(std::string_view name) const
{
    for (Property* property : m_properties) {
        if (property->GetName() == name)
            return property;
    }
    return nullptr;
}

Property* PropertyGroup::FindPropertyByAlias(std::string_view alias) const
{
    for (Property* property : m_properties) {
        if (property->HasAlias(alias))
            return property;
    }
    return nullptr;
}

// ---- evaluating --------------------------------------------------------------------------------------

void PropertyGroup::EvaluateProperties(float time)
{
    // The group's tracks are fetched from memory together rather than one after another.
    for (const Property* property : m_properties)
        if (const Core::Keyframe* track = property->GetKeyframe())
            track->Prefetch();
    for (Property* property : m_properties)
        property->Evaluate(time, true);
    for (PropertyGroup* group : m_groups)
        group->EvaluateProperties(time);
}

namespace {

template <typename T>
void PrefetchList(const std::vector<T*>& list)
{
    const char* begin = reinterpret_cast<const char*>(list.data());
    const char* end = reinterpret_cast<const char*>(list.data() + list.size());
    for (const char* line = begin; line < end; line += 64)
        Core::PrefetchLine(line);
}

} // namespace

void PropertyGroup::PrefetchEvaluation(uint32_t level) const
{
    if (level >= 2)
        for (const PropertyGroup* group : m_groups)
            group->PrefetchEvaluation(level - 2);
    switch (level) {
    case 0:
        // The two lists, side by side.
        Core::PrefetchLine(&m_groups);
        Core::PrefetchLine(reinterpret_cast<const char*>(&m_properties + 1) - 1);
        break;
    case 1:
        PrefetchList(m_properties);
        PrefetchList(m_groups);
        break;
    case 2:
        // Evaluation reads a property's first 64 bytes (its track and modifiers, on two
        // lines when the allocator placed it late in one) and, for a number, the fields
        // after the common part.
        for (const Property* property : m_properties) {
            const char* fields = reinterpret_cast<const char*>(property);
            Core::PrefetchLine(fields);
            Core::PrefetchLine(fields + 63);
            Core::PrefetchLine(fields + sizeof(Property));
            Core::PrefetchLine(fields + sizeof(PropertyNumber) - 1);
        }
        break;
    case 3:
        for (const Property* property : m_properties) {
            if (const Core::Keyframe* track = property->GetKeyframe())
                track->PrefetchFields();
            if (property->GetPropertyType() == kPropertyNumber) {
                const auto* number = static_cast<const PropertyNumber*>(property);
                Core::PrefetchLine(number->GetValues());
                Core::PrefetchLine(number->PropertyNumber::GetBoundMember());
            }
        }
        break;
    case 4:
        for (const Property* property : m_properties)
            if (const Core::Keyframe* track = property->GetKeyframe())
                track->PrefetchKeys();
        break;
    default:
        break;
    }
}

void PropertyGroup::ClearStaticValues()
{
    for (Property* property : m_properties) {
        if (Core::Keyframe* keyframe = property->GetKeyframe())
            keyframe->SetStatic(false);
    }
    for (PropertyGroup* group : m_groups)
        group->ClearStaticValues();
}

void PropertyGroup::CollectProperties(std::vector<Property*>& list) const
{
    list.insert(list.end(), m_properties.begin(), m_properties.end());
    for (const PropertyGroup* group : m_groups)
        group->CollectProperties(list);
}

// ---- copying -------------------------------------------------------------------------------------------

PropertyGroup* PropertyGroup::Clone() const
{
    auto* group = new PropertyGroup(m_name);
    for (const Property* property : m_properties) {
        if (Property* clone = property->Clone())
            group->AddProperty(clone);
    }
    return group;
}

bool PropertyGroup::CopyPropertiesTo(PropertyGroup* group) const
{
    if (!group) {
        ORV_FAIL(kModule) << "invalid param";
        return false;
    }
    for (const Property* property : m_properties) {
        if (Property* destination = group->FindProperty(property->GetName()))
            property->CopyTo(destination);
    }
    return true;
}

bool PropertyGroup::CopyValuesTo(Node* targetNode, PropertyGroup* targetGroup) const
{
    if (!targetNode || !targetGroup) {
        ORV_FAIL(kModule) << "invalid param";
        return false;
    }
    // A plain value copy as node copies make it: the node is told and defaults go along.
    for (const Property* property : m_properties) {
        if (Property* destination = targetGroup->FindProperty(property->GetName()))
            property->CopyValueTo(targetNode, destination, true, nullptr, true);
    }
    return true;
}

bool PropertyGroup::CopyToNode(Node* sourceNode, Node* targetNode, bool notify, PropertyCopyListener* listener,
                               bool copyDefault) const
{
    if (!sourceNode || !targetNode) {
        ORV_FAIL(kModule) << "invalid param";
        return false;
    }
    PropertyGroup* target = targetNode->FindGroup(m_name);
    if (!target) {
        auto* group = new PropertyGroup(m_name);
        targetNode->AddGroup(group);
        group->Release();
        return true;
    }
    target->SetExpanded(m_expanded);

    const uint32_t numProperties = std::min(GetNumProperties(), target->GetNumProperties());
    for (uint32_t i = 0; i < numProperties; ++i) {
        Property* destination = target->m_properties[i];
        if (const Property* source = FindProperty(destination->GetName()))
            source->CopyValueTo(targetNode, destination, notify, listener, copyDefault);
    }
    const uint32_t numGroups = std::min(GetNumGroups(), target->GetNumGroups());
    for (uint32_t i = 0; i < numGroups; ++i) {
        PropertyGroup* targetSub = target->m_groups[i];
        if (const PropertyGroup* sourceSub = FindGroup(targetSub->GetName()))
            sourceSub->CopyToNodeByIndex(targetSub, sourceNode, targetNode, notify, listener, copyDefault);
    }
    return true;
}

bool PropertyGroup::CopyToNodeByName(PropertyGroup* targetGroup, Node* sourceNode, Node* targetNode, bool notify,
                                     PropertyCopyListener* listener, bool copyDefault) const
{
    if (!sourceNode || !targetNode) {
        ORV_FAIL(kModule) << "invalid param";
        return false;
    }
    PropertyGroup* target = targetGroup ? targetGroup : targetNode->FindGroup(m_name);
    if (!target)
        return true;
    target->SetExpanded(m_expanded);

    for (const Property* source : m_properties) {
        if (Property* destination = target->FindProperty(source->GetName()))
            source->CopyValueTo(targetNode, destination, notify, listener, copyDefault);
    }
    for (const PropertyGroup* sourceSub : m_groups) {
        if (PropertyGroup* targetSub = target->FindGroup(sourceSub->GetName()))
            sourceSub->CopyToNodeByName(targetSub, sourceNode, targetNode, notify, listener, copyDefault);
    }
    return true;
}

bool PropertyGroup::CopyToNodeByIndex(PropertyGroup* targetGroup, Node* sourceNode, Node* targetNode, bool notify,
                                      PropertyCopyListener* listener, bool copyDefault) const
{
    if (!targetGroup || !sourceNode || !targetNode) {
        ORV_FAIL(kModule) << "invalid param";
        return false;
    }
    targetGroup->SetExpanded(m_expanded);

    const uint32_t numProperties = std::min(GetNumProperties(), targetGroup->GetNumProperties());
    for (uint32_t i = 0; i < numProperties; ++i)
        m_properties[i]->CopyValueTo(targetNode, targetGroup->m_properties[i], notify, listener, copyDefault);
    const uint32_t numGroups = std::min(GetNumGroups(), targetGroup->GetNumGroups());
    for (uint32_t i = 0; i < numGroups; ++i)
        m_groups[i]->CopyToNodeByIndex(targetGroup->m_groups[i], sourceNode, targetNode, notify, listener,
                                       copyDefault);
    return true;
}

bool PropertyGroup::CopyToModifier(const PropertyManager* sourceManager, PropertyManager* targetManager) const
{
    if (!sourceManager || !targetManager) {
        ORV_FAIL(kModule) << "invalid param";
        return false;
    }
    PropertyGroup* target = targetManager->FindGroup(m_name);
    if (!target) {
        ORV_FAIL(kModule) << "unable to find propertyGroup: " << m_name;
        return true;
    }
    target->SetExpanded(m_expanded);

    // Modifiers of one class share their layout; pairing stops at the shorter list all the
    // same, so a mismatch cannot reach past the target's properties.
    const uint32_t numProperties = std::min(GetNumProperties(), target->GetNumProperties());
    for (uint32_t i = 0; i < numProperties; ++i)
        m_properties[i]->CopyForModifier(targetManager, target->m_properties[i]);
    const uint32_t numGroups = std::min(GetNumGroups(), target->GetNumGroups());
    for (uint32_t i = 0; i < numGroups; ++i)
        m_groups[i]->CopyToModifierByIndex(target->m_groups[i], sourceManager, targetManager);
    return true;
}

bool PropertyGroup::CopyToModifierByIndex(PropertyGroup* targetGroup, const PropertyManager* sourceManager,
                                          PropertyManager* targetManager) const
{
    if (!targetGroup || !sourceManager || !targetManager) {
        ORV_FAIL(kModule) << "invalid param";
        return false;
    }
    targetGroup->SetExpanded(m_expanded);

    const uint32_t numProperties = std::min(GetNumProperties(), targetGroup->GetNumProperties());
    for (uint32_t i = 0; i < numProperties; ++i)
        m_properties[i]->CopyForModifier(targetManager, targetGroup->m_properties[i]);
    const uint32_t numGroups = std::min(GetNumGroups(), targetGroup->GetNumGroups());
    for (uint32_t i = 0; i < numGroups; ++i)
        m_groups[i]->CopyToModifierByIndex(targetGroup->m_groups[i], sourceManager, targetManager);
    return true;
}

bool PropertyGroup::CopySettingsTo(Node* targetNode, PropertyGroup* targetGroup) const
{
    if (!targetNode || !targetGroup) {
        ORV_FAIL(kModule) << "invalid param";
        return false;
    }
    for (const Property* source : m_properties) {
        if (Property* destination = targetGroup->FindProperty(source->GetName()))
            source->CopyValueAndRangeTo(targetNode, destination, true);
    }
    return true;
}

} // namespace Orvane::FXBase
