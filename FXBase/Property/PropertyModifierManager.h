#pragma once
// The modifier chain of a property: modifiers that transform the property's value channel
// by channel after its keyframe track was sampled and before the value reaches the owner's
// member. The chain owns its modifiers and deletes them with itself.

#include "FXBase/TreeNode/TreeNode.h"

#include <cstdint>
#include <vector>

namespace Orvane::FXBase {

class LoadContext;
class Property;
class PropertyModifier;
class SaveContext;
struct UpdateContext;

class PropertyModifierManager : public TreeNode {
public:
    PropertyModifierManager() = default;
    // Deletes every modifier of the chain.
    ~PropertyModifierManager() override;

    PropertyModifierManager(const PropertyModifierManager&) = delete;
    PropertyModifierManager& operator=(const PropertyModifierManager&) = delete;

    int32_t GetTreeNodeType() const override { return kTreeNodePropertyModifierManager; }
    // Visits the chain, then each modifier's Accept in order.
    void Accept(TreeNodeIterator* iterator) override;

    uint32_t GetNumModifiers() const { return static_cast<uint32_t>(m_chain.size()); }
    // Null (with a report) at or beyond the count.
    PropertyModifier* GetModifier(uint32_t index) const;
    // Appends the modifier (the chain takes ownership) and makes this its chain. False for null.
    bool AddModifier(PropertyModifier* modifier);
    // Takes the modifier out (order kept) and hands ownership back to the caller. False
    // when it is not in the chain.
    bool DetachModifier(PropertyModifier* modifier);
    // DetachModifier, then deletes the modifier when it was in the chain.
    bool RemoveModifier(PropertyModifier* modifier);
    // Puts the modifier directly before (`before`) or after the anchor. False, with the
    // chain unchanged, when either is missing, the anchor is not in the chain or is the
    // modifier itself.
    bool MoveModifier(PropertyModifier* modifier, PropertyModifier* anchor, bool before);
    // The value through every modifier in order, channel masks ignored.
    float ApplyModifiers(const UpdateContext& context, float value) const;

    void SetOwnerProperty(Property* property) { m_ownerProperty = property; }
    Property* GetOwnerProperty() const { return m_ownerProperty; }

    // Writes the PropertyModifierManager element (nothing is written for an empty chain by
    // the property's writer, which does not call it then).
    bool Save(SaveContext* context) const;
    // Reads the PropertyModifier children of the context's current element into the chain;
    // a modifier that cannot be created or loaded stops the reading with false, keeping the
    // modifiers read before it.
    bool Load(LoadContext* context);

private:
    std::vector<PropertyModifier*> m_chain;
    Property* m_ownerProperty = nullptr;
};

} // namespace Orvane::FXBase
