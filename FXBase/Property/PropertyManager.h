#pragma once
// Every document object with user-editable parameters is a property manager: an ordered
// list of named property groups, each holding properties and sub-groups to any depth.
//
// A node declares its properties in its constructor by group name, property name, default
// value text and the member the property is bound to; once per frame it evaluates them
// all, and each property writes its value (keyframed, then modified) into its member.
//
// References: adding a group takes a reference on it (the creator releases its own);
// adding a property adopts the creator's reference. Group and property names compare
// exactly (same bytes, case matters).

#include "FXBase/TreeNode/TreeNode.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Orvane::Core {
class Keyframe;
}

namespace Orvane::FXBase {

class Node;
class Property;
class PropertyGroup;
class LoadContext;
class PropertyInfoRequest;
class PropertyModifier;
class PropertyNumber;
class PropertyString;
class PropertyResource;
class PropertyDivider;
class Resource;
class SaveContext;

class PropertyManager : public TreeNode {
public:
    PropertyManager() = default;
    // Clears the groups (ClearGroups).
    ~PropertyManager() override;

    PropertyManager(const PropertyManager&) = delete;
    PropertyManager& operator=(const PropertyManager&) = delete;

    // --- tree node -----------------------------------------------------------------
    int32_t GetTreeNodeType() const override { return kTreeNodePropertyManager; }
    // Visits the manager, then each top-level group in order.
    void Accept(TreeNodeIterator* iterator) override;

    // --- owner questions and notification ------------------------------------------
    // The base answers kind 4 only (string 5, number 4, resource 3, divider 16); every
    // other kind and a request without a property answer false and change nothing.
    virtual bool GetPropertyInfo(PropertyInfoRequest& request);
    // Told after a property's value was set from outside its own evaluation. Empty here.
    virtual void OnPropertyChanged(Property* property);

    // --- owner -----------------------------------------------------------------------
    void SetOwnerNode(Node* node) { m_ownerNode = node; }
    void SetOwnerModifier(PropertyModifier* modifier) { m_ownerModifier = modifier; }
    Node* GetOwnerNode() const { return m_ownerNode; }
    PropertyModifier* GetOwnerModifier() const { return m_ownerModifier; }
    // The manager that answers questions about and hears changes of this manager's
    // properties: the owner node's, else the owner modifier's own; null with neither.
    PropertyManager* GetOwnerHandler() const;

    // --- declaring properties ----------------------------------------------------------
    // Each creates the property from the default text, binds it to the member and appends
    // it to the named top-level group (created when missing). The forms with a sub-group
    // put it into that sub-group of the group (created when missing). Answers the property.
    PropertyNumber* AddPropertyInt(const std::string& group, const std::string& name, const std::string& defaultValue,
                                   int32_t* member);
    PropertyNumber* AddPropertyInt(const std::string& group, const std::string& subGroup, const std::string& name,
                                   const std::string& defaultValue, int32_t* member);
    PropertyNumber* AddPropertyFloat(const std::string& group, const std::string& name,
                                     const std::string& defaultValue, float* member);
    PropertyNumber* AddPropertyFloat(const std::string& group, const std::string& subGroup, const std::string& name,
                                     const std::string& defaultValue, float* member);
    PropertyString* AddPropertyString(const std::string& group, const std::string& name,
                                      const std::string& defaultValue, std::string* member);
    PropertyString* AddPropertyString(const std::string& group, const std::string& subGroup, const std::string& name,
                                      const std::string& defaultValue, std::string* member);
    PropertyResource* AddPropertyResource(const std::string& group, const std::string& name,
                                          const std::string& defaultValue, Resource** member);
    PropertyResource* AddPropertyResource(const std::string& group, const std::string& subGroup,
                                          const std::string& name, const std::string& defaultValue,
                                          Resource** member);
    PropertyDivider* AddPropertyDivider(const std::string& group, const std::string& label);
    // An unbound integer property with default "0" on whose changes the node acts.
    PropertyNumber* AddPropertyButton(const std::string& group, const std::string& name);

    // --- lists -------------------------------------------------------------------------
    // Appends the property to the top-level group of that exact name, creating and
    // appending an empty group when there is none. The group adopts the reference.
    void AddProperty(const std::string& groupName, Property* property);
    // Appends the group, makes this manager the manager of its whole subtree, clears its
    // parent group and takes a reference. Null is reported and refused.
    bool AddGroup(PropertyGroup* group);
    // Takes the group out of the list (order of the others kept), clearing the manager of
    // its subtree and its parent group; releases nothing. False when it is not listed.
    bool DetachGroup(PropertyGroup* group);
    // DetachGroup, then releases one reference.
    bool RemoveGroup(PropertyGroup* group);
    // Clears the manager in every group's subtree and releases every group.
    void ClearGroups();
    // Sorts the top-level groups by name, case-insensitively; equal names in no set order.
    void SortGroups();

    uint32_t GetNumGroups() const { return static_cast<uint32_t>(m_groups.size()); }
    // Null (and a report) for an index out of range.
    PropertyGroup* GetGroup(uint32_t index) const;

    // --- finding (exact names) -----------------------------------------------------------
    PropertyGroup* FindGroup(std::string_view name) const;
    PropertyGroup* FindGroupByAlias(std::string_view alias) const;
    // The top-level group's property; sub-groups are not searched.
    Property* FindProperty(std::string_view groupName, std::string_view propertyName) const;
    Property* FindPropertyStr(const std::string& groupName, const std::string& propertyName) const
    {
        return FindProperty(groupName, propertyName);
    }

    // --- aliases -------------------------------------------------------------------------
    // Adds the alias to the property of that group when both exist.
    void AddPropertyAlias(std::string_view groupName, std::string_view propertyName, const std::string& alias);
    // The same for a property at hand; null is ignored.
    void AddPropertyAlias(Property* property, const std::string& alias);
    void AddGroupAlias(std::string_view groupName, const std::string& alias);

    // --- evaluating and listing ------------------------------------------------------------
    // Evaluates every property, group by group in list order (a group's own properties
    // before its sub-groups'), at a time in document frames, modifiers applied.
    void EvaluateProperties(float time);
    // Fetches ahead what EvaluateProperties reads, one level at a time: 0 the group list,
    // then the groups' levels (PropertyGroup::PrefetchEvaluation) one behind, so that a
    // sub-group's keys are reached at the last level. A hint: nothing changes.
    static constexpr uint32_t kPrefetchLevels = 8;
    void PrefetchEvaluation(uint32_t level) const;
    // Appends every property in evaluation order.
    void CollectProperties(std::vector<Property*>& list) const;
    // Sets the range of the named number property; anything else is left alone.
    void SetPropertyRange(std::string_view groupName, std::string_view propertyName, float minimum, float maximum);

    // --- project file ----------------------------------------------------------------------
    // Writes the PropertyManager element with every group; false (reported) without a
    // context or stream, or when a group fails. Not virtual: owners that save an element
    // of their own call it for their properties.
    bool Save(SaveContext* context) const;
    // Reads the context's current PropertyManager element into the existing groups.
    bool Load(LoadContext* context);

private:
    // The named top-level group with a reference held for the caller (created and
    // appended when missing); the caller releases it.
    PropertyGroup* AcquireGroup(const std::string& name);
    // The named group (and sub-group when given) with a reference for the caller.
    PropertyGroup* AcquireGroup(const std::string& name, const std::string& subGroup);

    std::vector<PropertyGroup*> m_groups;
    Node* m_ownerNode = nullptr;
    PropertyModifier* m_ownerModifier = nullptr;
};

} // namespace Orvane::FXBase
