#pragma once
// What a node keeps for one material of the object layer it draws: the material, and the
// property group (named after the material) through which the material is adjusted. When
// the drawn layer changes, new overlays are made and take over the values of an old
// overlay of the same material name (compared without regard to case), so adjustments
// survive a switch between layers that share materials.

#include <string>
#include <vector>

namespace Orvane::OrvaneResource {
class MaterialDescription;
class Material;
} // namespace Orvane::OrvaneResource

namespace Orvane::FXBase {

class MaterialPropertyGroup;
class Node;
class PropertyGroup;

class MaterialOverlay {
public:
    // A new overlay whose group, named after the material and holding its current
    // settings, is added under the parent group; an old overlay of the same name hands its
    // values over. Null, with an assertion, for a null material; null without a parent.
    static MaterialOverlay* Create(OrvaneResource::Material* material, Node* owner, PropertyGroup* parent,
                                   const std::vector<MaterialOverlay*>& oldOverlays);

    ~MaterialOverlay();
    MaterialOverlay(const MaterialOverlay&) = delete;
    MaterialOverlay& operator=(const MaterialOverlay&) = delete;

    // Writes the group's values into the engine's overlay settings; nothing for none.
    void UpdateEnvelopes(OrvaneResource::MaterialDescription* overlay);

    OrvaneResource::Material* GetMaterial() const { return m_material; }
    MaterialPropertyGroup* GetGroup() const { return m_group; }
    const std::string& GetName() const { return m_name; }

private:
    MaterialOverlay() = default;

    OrvaneResource::Material* m_material = nullptr; // of the node's object; not owned
    MaterialPropertyGroup* m_group = nullptr;            // one reference
    Node* m_owner = nullptr;
    std::string m_name;
};

} // namespace Orvane::FXBase
