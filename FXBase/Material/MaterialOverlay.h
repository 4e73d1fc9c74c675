#pragma once
// One editable material of a mesh object node: the object's material paired with a
// standard material property set whose defaults come from the material's settings, bound
// into the engine node's overlay entry of that material. When the node rebuilds its
// overlays, a new overlay takes the values of an old one whose material name has the same
// match key (the text after the first '.', compared without regard to case), so values the
// user edited survive the rebuild.

#include "FXBase/Material/MaterialPropertyGroup.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Orvane::OrvaneResource {
class Material;
}

namespace Orvane::FXBase {

class Effect;
class PropertyGroup;
class PropertyInfoRequest;

class MaterialOverlay {
public:
    // What the owning node keeps per property for its editor answers; it fills and reads
    // the list, the overlay only owns it.
    struct EditorRecord {
        std::string m_name;
        int32_t m_widget = 0;
    };

    // A new overlay whose standard set, named after the material and seeded from its first
    // settings record, is added under the parent group (else to the owner's properties);
    // each earlier overlay with the same match key hands its values over, a later one
    // overwriting an earlier. Null, with an assertion, for a null material.
    static MaterialOverlay* Create(OrvaneResource::Material* material, Effect* owner, PropertyGroup* parent,
                                   const std::vector<MaterialOverlay*>& previous);

    ~MaterialOverlay();
    MaterialOverlay(const MaterialOverlay&) = delete;
    MaterialOverlay& operator=(const MaterialOverlay&) = delete;

    // Binds the set into the engine overlay entry's material properties and counts the
    // update; nothing for a null entry. The entry is an OrvaneResource::ObjectNode overlay.
    template <typename Entry>
    void UpdateEnvelopes(Entry* entry)
    {
        if (!entry)
            return;
        m_properties.UpdateEnvelopes(m_owner, &entry->m_properties);
        ++m_updateCount;
    }
    // The set's editor answers for the properties of this overlay's own group only.
    bool GetPropertyInfo(PropertyInfoRequest& request);
    // Copies the other overlay's property values into this one's; false for null.
    bool CopyValuesFrom(const MaterialOverlay* other);

    OrvaneResource::Material* GetMaterial() const { return m_material; }
    MaterialPropertyGroup& GetProperties() { return m_properties; }
    PropertyGroup* GetGroup() const { return m_properties.GetGroup(); }
    const std::string& GetName() const { return m_name; }
    uint32_t GetUpdateCount() const { return m_updateCount; }
    std::vector<std::unique_ptr<EditorRecord>>& GetEditorRecords() { return m_editorRecords; }

private:
    MaterialOverlay() = default;

    std::string m_name;
    Effect* m_owner = nullptr;                      // not owned
    OrvaneResource::Material* m_material = nullptr; // of the node's object; not owned
    MaterialPropertyGroup m_properties;
    std::vector<std::unique_ptr<EditorRecord>> m_editorRecords;
    uint32_t m_updateCount = 0;
};

} // namespace Orvane::FXBase
