#pragma once
// The property group through which a node adjusts one material of its object: named after
// the material, holding the material's values (starting from its current settings), which
// are written into the engine node's overlay of that material, the settings the node draws
// the material with. The material properties grow here; today the colour and alpha.

#include "FXBase/Property/PropertyGroup.h"

#include <string>

namespace Orvane::OrvaneResource {
class MaterialDescription;
}

namespace Orvane::FXBase {

class Effect;
class PropertyInfoRequest;

class MaterialPropertyGroup : public PropertyGroup {
public:
    // The group name of a material: the part of its name after the first '.', else all.
    static std::string NameOf(const std::string& materialName);

    explicit MaterialPropertyGroup(const std::string& name);

    // Declares the properties with the settings' values as defaults.
    void AddProperties(const OrvaneResource::MaterialDescription& settings);
    // Writes the current values into the overlay's settings (colour and alpha); nothing
    // for none.
    void UpdateEnvelopes(OrvaneResource::MaterialDescription* overlay);
    // "Colour" is edited with the colour picker; nothing else is answered.
    bool GetPropertyInfo(PropertyInfoRequest& request);
    // Reflection settings of projects saved before the reflection modes existed; the
    // material properties that need it come with the full material set.
    void UpgradeLegacyReflections(const std::string& build);

protected:
    ~MaterialPropertyGroup() override;

private:
    float m_colour[3] = {1.0f, 1.0f, 1.0f};
    float m_alpha = 1.0f;
};

} // namespace Orvane::FXBase
