#pragma once
// One link of a property's modifier chain. A modifier class is created by class id through
// the factory manager; it is a property manager with its own property groups (its
// settings), a mask of the channels it acts on and a ModifyValue that maps an input value
// to an output value. The base returns its input unchanged.
//
// A modifier class derives from this, declares its settings in its constructor, overrides
// ModifyValue and may override Initialise and GetPropertyInfo. It must carry its class
// descriptor (SetClassInfo or its own constructor): Clone creates by it.

#include "FXBase/Property/PropertyManager.h"

#include <cstdint>
#include <string>

namespace Orvane::FXBase {

class LoadContext;
class PropertyModifierManager;
class SaveContext;
struct UpdateContext;

struct PropertyModifierClassInfo {
    std::string m_classId;
    std::string m_name;
    std::string m_category;
    std::string m_description;
};

class PropertyModifier : public PropertyManager {
public:
    // Acts on all 32 channels; the modifier owns its own property manager.
    PropertyModifier();

    // --- tree node -------------------------------------------------------------------------
    int32_t GetTreeNodeType() const override { return kTreeNodePropertyModifier; }
    // The manager's walk (the modifier, then its groups), then the modifier once more.
    void Accept(TreeNodeIterator* iterator) override;

    // --- questions about the modifier's own properties ---------------------------------------
    bool GetPropertyInfo(PropertyInfoRequest& request) override;
    void OnPropertyChanged(Property*) override {}

    // --- modifier interface --------------------------------------------------------------------
    // Evaluates the modifier's own properties at time 0. False makes loading fail.
    virtual bool Initialise();
    // Evaluates the modifier's own properties at the context's time and answers the value.
    virtual float ModifyValue(const UpdateContext& context, float value);

    // --- settings --------------------------------------------------------------------------------
    void SetClassInfo(const PropertyModifierClassInfo& info) { m_classInfo = info; }
    const PropertyModifierClassInfo& GetClassInfo() const { return m_classInfo; }
    const std::string& GetClassId() const { return m_classInfo.m_classId; }
    const std::string& GetName() const { return m_classInfo.m_name; }
    void SetExpanded(bool expanded) { m_expanded = expanded; }
    bool ToggleExpanded() { return m_expanded = !m_expanded; }
    bool IsExpanded() const { return m_expanded; }
    // Flips the channel's bit; channels of 32 and above are ignored.
    void ToggleChannel(uint32_t channel);
    bool ActsOnChannel(uint32_t channel) const { return channel < 32 && (m_channelMask >> channel) & 1u; }
    uint32_t GetChannelMask() const { return m_channelMask; }
    void SetChannelMask(uint32_t mask) { m_channelMask = mask; }
    void SetOwnerManager(PropertyModifierManager* chain) { m_ownerManager = chain; }
    PropertyModifierManager* GetOwnerManager() const { return m_ownerManager; }

    // A new modifier of the same class with the same settings, created through the current
    // document's factory manager; it belongs to no chain. Null (with a report) when the
    // class cannot be created.
    PropertyModifier* Clone() const;

    // Writes the PropertyModifier element with the modifier's own PropertyManager element.
    // Hides the manager's Save, which it calls for the settings.
    bool Save(SaveContext* context) const;
    // Reads the context's current PropertyModifier element: the attributes and the nested
    // property manager.
    bool Load(LoadContext* context);

private:
    PropertyModifierClassInfo m_classInfo;
    bool m_expanded = false;
    PropertyModifierManager* m_ownerManager = nullptr;
    uint32_t m_channelMask = 0xFFFFFFFFu;
};

} // namespace Orvane::FXBase
