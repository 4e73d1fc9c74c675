#pragma once
// A named group of properties and sub-groups inside a property manager. The order of the
// properties is their evaluation, saving and display order.
//
// References: adding a sub-group takes a reference on it; adding a property adopts the
// caller's reference; removing releases one, detaching none. Every group of a subtree
// knows the manager the subtree belongs to.

#include "Core/System/RefCounter.h"
#include "FXBase/TreeNode/TreeNode.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Orvane::FXBase {

class LoadContext;
class Node;
class Property;
class PropertyCopyListener;
class PropertyDivider;
class PropertyManager;
class PropertyNumber;
class PropertyResource;
class PropertyString;
class Resource;
class SaveContext;

class PropertyGroup : public TreeNode, public Core::RefCounter {
public:
    PropertyGroup() = default;
    explicit PropertyGroup(const std::string& name) : m_name(name) {}

    // --- tree node ---------------------------------------------------------------------
    int32_t GetTreeNodeType() const override { return kTreeNodePropertyManager; }
    // Visits the group, then each property in order, then each sub-group in order.
    void Accept(TreeNodeIterator* iterator) override;

    // --- identity and flags --------------------------------------------------------------
    void SetName(const std::string& name) { m_name = name; }
    const std::string& GetName() const { return m_name; }
    void SetExpanded(bool expanded) { m_expanded = expanded; }
    bool ToggleExpanded() { return m_expanded = !m_expanded; }
    bool IsExpanded() const { return m_expanded; }
    // Sets the manager, and with `recursive` that of every sub-group below.
    void SetManager(PropertyManager* manager, bool recursive);
    PropertyManager* GetManager() const { return m_manager; }
    void SetParentGroup(PropertyGroup* group) { m_parentGroup = group; }
    PropertyGroup* GetParentGroup() const { return m_parentGroup; }

    // --- aliases -------------------------------------------------------------------------
    void AddAlias(const std::string& alias);
    bool HasAlias(std::string_view alias) const;
    const std::vector<std::string>& GetAliases() const { return m_aliases; }

    // --- declaring properties --------------------------------------------------------------
    // The optional flag word is stored on the property (Property::GetFlagWord).
    PropertyNumber* AddPropertyInt(const std::string& name, const std::string& defaultValue, int32_t* member,
                                   uint32_t flags = 0);
    PropertyNumber* AddPropertyFloat(const std::string& name, const std::string& defaultValue, float* member,
                                     uint32_t flags = 0);
    PropertyString* AddPropertyString(const std::string& name, const std::string& defaultValue, std::string* member);
    PropertyResource* AddPropertyResource(const std::string& name, const std::string& defaultValue,
                                          Resource** member, uint32_t flags = 0);
    PropertyDivider* AddDivider(const std::string& label);

    // --- lists -------------------------------------------------------------------------------
    // Appends a sub-group: makes this group's manager the manager of its subtree, sets its
    // parent to this group and takes a reference. Null is reported and refused.
    bool AddGroup(PropertyGroup* group);
    // Takes the sub-group out (order kept), clearing its subtree's manager and its parent;
    // releases nothing. False when it is not listed.
    bool DetachGroup(PropertyGroup* group);
    bool RemoveGroup(PropertyGroup* group);
    // Appends the property, adopting the caller's reference, and makes this its group.
    // Null is reported and refused.
    bool AddProperty(Property* property);
    // Takes the property out (order kept) and clears its group when that is this one;
    // releases nothing. False when it is not listed.
    bool DetachProperty(Property* property);
    bool RemoveProperty(Property* property);
    // Releases every sub-group and property and empties both lists. With `unlink`, the
    // sub-groups' subtrees first lose their manager and parent, and the properties whose
    // group is this one lose their group. Aliases stay.
    void Clear(bool unlink);

    uint32_t GetNumProperties() const { return static_cast<uint32_t>(m_properties.size()); }
    Property* GetProperty(uint32_t index) const;
    uint32_t GetNumGroups() const { return static_cast<uint32_t>(m_groups.size()); }
    PropertyGroup* GetGroup(uint32_t index) const;

    // --- finding (exact names) ---------------------------------------------------------------
    PropertyGroup* FindGroup(std::string_view name) const;
    PropertyGroup* FindGroupByAlias(std::string_view alias) const;
    Property* FindProperty(std::string_view name) const;
    Property* FindPropertyByAlias(std::string_view alias) const;

    // --- evaluating ----------------------------------------------------------------------------
    // Each property in order at the time (document frames) with modifiers, then each
    // sub-group, recursively.
    void EvaluateProperties(float time);
    // A walk evaluating many groups in a row waits on memory more than it computes, so it
    // can fetch the groups ahead of it one level at a time, each level reading only what
    // the level before fetched: 0 the group, 1 its property and sub-group lists, 2 the
    // properties, 3 their tracks, value arrays and bound members, 4 the tracks' keys.
    // Sub-groups follow two levels behind. A hint: nothing changes.
    static constexpr uint32_t kPrefetchLevels = 5;
    void PrefetchEvaluation(uint32_t level) const;
    // Lets every keyframe track of the subtree be sampled from its keys again.
    void ClearStaticValues();
    void CollectProperties(std::vector<Property*>& list) const;

    // --- copying -------------------------------------------------------------------------------
    // A new group of the same name holding a clone of each property; no sub-groups,
    // aliases or flags. The caller holds its first reference.
    PropertyGroup* Clone() const;
    // CopyTo into the other group's property of the same name, for each property.
    bool CopyPropertiesTo(PropertyGroup* group) const;

    // The node-copy family: this group is the source; the target group is found or given
    // as each operation says, and the per-property copies are those of Property.
    bool CopyValuesTo(Node* targetNode, PropertyGroup* targetGroup) const;
    bool CopyToNode(Node* sourceNode, Node* targetNode, bool notify, PropertyCopyListener* listener,
                    bool copyDefault) const;
    bool CopyToNodeByName(PropertyGroup* targetGroup, Node* sourceNode, Node* targetNode, bool notify,
                          PropertyCopyListener* listener, bool copyDefault) const;
    bool CopyToNodeByIndex(PropertyGroup* targetGroup, Node* sourceNode, Node* targetNode, bool notify,
                           PropertyCopyListener* listener, bool copyDefault) const;
    bool CopyToModifier(const PropertyManager* sourceManager, PropertyManager* targetManager) const;
    bool CopyToModifierByIndex(PropertyGroup* targetGroup, const PropertyManager* sourceManager,
                               PropertyManager* targetManager) const;
    bool CopySettingsTo(Node* targetNode, PropertyGroup* targetGroup) const;

    // --- project file ----------------------------------------------------------------------
    // Writes the GRP element: the properties, then the sub-groups.
    bool Save(SaveContext* context) const;
    // Reads the context's current GRP element into this group.
    bool Load(LoadContext* context);

protected:
    // Clear(true); the last Release deletes the group.
    ~PropertyGroup() override;

private:
    std::string m_name;
    std::vector<std::string> m_aliases;
    std::vector<PropertyGroup*> m_groups;
    std::vector<Property*> m_properties;
    bool m_expanded = true;
    PropertyManager* m_manager = nullptr;
    PropertyGroup* m_parentGroup = nullptr;
};

} // namespace Orvane::FXBase
