#pragma once
// The common base of every node parameter: the number, string, resource and divider
// kinds derive from it and supply the value itself. The base carries the name and the
// earlier names a stored document may still use, the link to the owning group, the
// keyframe track that animates the value, the chain of modifiers applied after the track,
// the default value text, the editor flags, the settings under which the property is
// exposed to external control, and an optional user range.
//
// A property is reference counted; the group that adds it adopts the creator's reference.
// It owns its track (holding one reference) and its modifier chain; copies always
// duplicate the track and clone the modifiers.

#include "Core/System/RefCounter.h"
#include "FXBase/Property/PropertyModifierManager.h"
#include "FXBase/TreeNode/TreeNode.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Orvane::Core {
class Keyframe;
}

namespace Orvane::FXBase {

class LoadContext;
class Node;
class PropertyGroup;
class PropertyManager;
class PropertyNumber;
class SaveContext;

// Property kind codes (GetPropertyType).
enum PropertyType : int32_t {
    kPropertyString = 0,
    kPropertyNumber = 1,
    kPropertyResource = 2,
    kPropertyDivider = 3,
};

// Handed every destination property of a node copy after it received its value.
class PropertyCopyListener {
public:
    virtual ~PropertyCopyListener() = default;
    virtual void OnPropertyCopied(Property* destination) = 0;
};

class Property : public TreeNode, public Core::RefCounter {
public:
    // Curve colours handed out, in this order, to properties as they receive tracks.
    static constexpr uint32_t kNumCurveColours = 36;
    static const uint32_t kCurveColours[kNumCurveColours];

    Property();

    Property(const Property&) = delete;
    Property& operator=(const Property&) = delete;

    // --- tree node -----------------------------------------------------------------------
    int32_t GetTreeNodeType() const override { return kTreeNodeProperty; }
    // Visits the property, then its modifier chain.
    void Accept(TreeNodeIterator* iterator) override;

    // --- the kind's value --------------------------------------------------------------------
    virtual int32_t GetPropertyType() const = 0;
    virtual uint32_t GetNumChannels() const = 0;
    // Samples the value at a time in document frames and, with `applyModifiers`, writes it
    // into the bound member.
    virtual void Evaluate(float time, bool applyModifiers) = 0;
    // Writes GetValueString into the buffer; a text that does not fit leaves it empty.
    virtual void GetValueText(char* buffer, size_t size) const;
    virtual std::string GetValueString() const = 0;
    // Passes the text on to SetValueString (null counts as empty).
    virtual void SetValueText(const char* text);
    virtual void SetValueString(const std::string& text) = 0;
    // The bound member's address, null when there is none.
    virtual void* GetBoundMember() const = 0;

    // --- identity and flags ----------------------------------------------------------------
    void SetName(const std::string& name) { m_name = name; }
    const std::string& GetName() const { return m_name; }
    // Appends the alias unless it is already there.
    void AddAlias(const std::string& alias);
    bool HasAlias(std::string_view alias) const;
    const std::vector<std::string>& GetAliases() const { return m_aliases; }
    void SetParentGroup(PropertyGroup* group) { m_parentGroup = group; }
    PropertyGroup* GetParentGroup() const { return m_parentGroup; }
    void SetDefaultValueText(const std::string& text) { m_defaultValue = text; }
    const std::string& GetDefaultValueText() const { return m_defaultValue; }
    void SetExpanded(bool expanded) { m_expanded = expanded; }
    bool ToggleExpanded() { return m_expanded = !m_expanded; }
    bool IsExpanded() const { return m_expanded; }
    void SetEditHeight(int32_t height) { m_editHeight = height; }
    int32_t GetEditHeight() const { return m_editHeight; }
    void SetLocked(bool locked) { m_locked = locked; }
    bool IsLocked() const { return m_locked; }
    void SetGroupVisible(bool visible) { m_groupVisible = visible; }
    bool IsGroupVisible() const { return m_groupVisible; }
    void SetLoadedFromFile(bool loaded) { m_loadedFromFile = loaded; }
    bool IsLoadedFromFile() const { return m_loadedFromFile; }
    void SetRecordValues(bool record) { m_recordValues = record; }
    bool GetRecordValues() const { return m_recordValues; }
    void SetOutput(bool output) { m_isOutput = output; }
    bool IsOutput() const { return m_isOutput; }
    uint32_t GetCurveColour() const { return m_curveColour; }
    // A word the declaring owner may store on the property (the material sets mark some of
    // their properties with 1); the property itself gives it no meaning.
    void SetFlagWord(uint32_t flags) { m_flagWord = flags; }
    uint32_t GetFlagWord() const { return m_flagWord; }

    // User range (reported by nodes as the display range).
    void SetUserMinMaxEnabled(bool enabled) { m_userMinMaxEnabled = enabled; }
    bool IsUserMinMaxEnabled() const { return m_userMinMaxEnabled; }
    void SetUserMin(float value) { m_userMin = value; }
    void SetUserMax(float value) { m_userMax = value; }
    float GetUserMin() const { return m_userMin; }
    float GetUserMax() const { return m_userMax; }

    // --- owner ---------------------------------------------------------------------------------
    // The manager of the property's group, null without a group.
    PropertyManager* GetManager() const;
    // That manager's owner node, or null.
    Node* GetOwnerNode() const;
    // The manager that answers questions about the property and hears its changes: the
    // owner node's, else the owner modifier's; null with neither.
    PropertyManager* GetOwnerHandler() const;

    // --- exposure for external control ------------------------------------------------------
    // Turning exposure on fills the exposure strings that are still empty (name from the
    // property; group name and unique id when the group's manager has an owner node);
    // turning it off keeps them.
    void SetExported(bool exported);
    bool IsExported() const { return m_isExported; }
    void SetExportedName(const std::string& name) { m_exposedName = name; }
    void SetExportedGroupName(const std::string& name) { m_exposedGroupName = name; }
    void SetUniqueId(const std::string& id) { m_uniqueId = id; }
    const std::string& GetExportedName() const { return m_exposedName; }
    const std::string& GetExportedGroupName() const { return m_exposedGroupName; }
    const std::string& GetUniqueId() const { return m_uniqueId; }
    void SetArtnetLocation(int32_t location) { m_artnetLocation = location; }
    int32_t GetArtnetLocation() const { return m_artnetLocation; }
    void SetDmxOffset(int32_t offset) { m_dmxOffset = offset; }
    int32_t GetDmxOffset() const { return m_dmxOffset; }
    void SetDmx16(int32_t dmx16) { m_dmx16 = dmx16; }
    int32_t GetDmx16() const { return m_dmx16; }
    void SetSortKey(int32_t key) { m_sortKey = key; }
    int32_t GetSortKey() const { return m_sortKey; }
    void SetReadable(bool readable) { m_isReadable = readable ? 1 : 0; }
    int32_t GetReadable() const { return m_isReadable; }
    // The unique id becomes name::group::<new GUID>; needs a group (nothing happens without).
    void RegenerateUniqueId();

    // --- keyframe track ----------------------------------------------------------------------
    Core::Keyframe* GetKeyframe() const { return m_keyframe; }
    // Releases the current track and adopts the caller's reference on the given one (null
    // leaves the property without a track); a new track gets the next palette colour.
    void SetKeyframeTrack(Core::Keyframe* keyframe);
    // A fresh empty track of the property's width (at most 64 channels), rotation off.
    // False for a property without channels, which keeps its track.
    bool CreateKeyframeTrack();
    // Marks the track static; a number also copies its current values into the track's
    // static values, so the track returns them until the mark is cleared.
    virtual void SetStaticValuesFromCurrent();

    // --- modifier chain ----------------------------------------------------------------------------
    PropertyModifierManager& GetModifiers() { return m_modifiers; }
    const PropertyModifierManager& GetModifiers() const { return m_modifiers; }

    // --- copying -------------------------------------------------------------------------------------
    // Copies everything but the group, aliases, bound member and the destination's own
    // modifiers into a property of the same kind (false for a null or different kind).
    bool CopyTo(Property* destination) const;
    // A new unbound property of the same kind holding a copy; the caller holds its first
    // reference. Null for an unknown kind.
    Property* Clone() const;
    // The value copy of node copies: false when the kinds differ. The destination is then
    // evaluated at time 0 and, with `notify`, the target node is told.
    bool CopyValueTo(Node* targetNode, Property* destination, bool notify, PropertyCopyListener* listener,
                     bool copyDefault) const;
    // Between property modifiers of the same class; the target manager is told.
    bool CopyForModifier(PropertyManager* targetManager, Property* destination) const;
    // Values and range; with `notify` the node is told unless it shows the property as a
    // push button.
    bool CopyValueAndRangeTo(Node* targetNode, Property* destination, bool notify) const;

    // --- project file ----------------------------------------------------------------------------
    // Writes the PRP element with its track, exposure settings, user range, record flag and
    // modifier chain.
    bool Save(SaveContext* context) const;
    // Reads the context's current PRP element into this property.
    bool Load(LoadContext* context);

protected:
    // Releases the track; the chain deletes its modifiers.
    ~Property() override;

    // The track and the modifier chain, which every frame's evaluation reads, come first.
    Core::Keyframe* m_keyframe = nullptr;
    PropertyModifierManager m_modifiers;
    std::string m_name;
    std::vector<std::string> m_aliases;
    bool m_expanded = false;
    PropertyGroup* m_parentGroup = nullptr;
    std::string m_defaultValue;
    int32_t m_editHeight = 100;
    uint32_t m_curveColour = 0xAAAAAAAAu;
    uint32_t m_flagWord = 0;
    int32_t m_artnetLocation = -1; // first DMX channel in bits 0..30, bit 31 for 16-bit values
    bool m_locked = false;
    bool m_groupVisible = false;
    std::string m_exposedName;
    std::string m_exposedGroupName;
    std::string m_uniqueId;
    int32_t m_sortKey = 0;
    int32_t m_dmxOffset = -1;
    int32_t m_dmx16 = 0;
    int32_t m_isReadable = 0;
    bool m_isExported = false;
    bool m_recordValues = false;
    bool m_userMinMaxEnabled = false;
    float m_userMin = -1000.0f;
    float m_userMax = -1000.0f;
    bool m_isOutput = false;
    bool m_loadedFromFile = false;

private:
    // Steps shared by the copies: exposure, Art-Net location, user range, output,
    // expanded and curve colour.
    void CopyExposureAndFlagsTo(Property* destination) const;
    // Clones each modifier of the chain onto the destination's chain.
    void CloneModifiersTo(Property* destination) const;
    // Number data shared by the copies: channel count, values and a copy of the track.
    static void CopyNumberValues(const PropertyNumber* source, PropertyNumber* destination);
};

} // namespace Orvane::FXBase
