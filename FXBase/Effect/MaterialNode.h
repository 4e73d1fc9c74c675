#pragma once
// The generic material node of a document: one material property set with every material
// property, bound on each sync to the engine material's values. The renderer's material
// node derives from it and supplies the engine material node.
//
// Material nodes use node-graph shape 13 and answer QueryFlagA false.

#include "FXBase/Effect/Effect.h"
#include "FXBase/Material/MaterialPropertyGroup.h"

#include <string>

namespace Orvane::OrvaneResource {
class MaterialNode;
}

namespace Orvane::FXBase {

class MaterialNode : public Effect {
public:
    // The node-graph shape of every material node.
    static constexpr int32_t kMaterialShape = 13;

    MaterialNode();

    bool QueryFlagA() override { return false; }
    // Binds the property set to the engine material's values, when there is an engine
    // material; the target is ignored and the node's base binding is not run.
    void SyncEngineNode(Scenegraph::BaseNode* target) override;
    // Older documents get the "Reflections" switch the reflection methods imply.
    void ApplyLegacyDefaults(const std::string& build) override;
    // The property set answers first, then the effect.
    bool GetPropertyInfo(PropertyInfoRequest& request) override;
    // Evaluates the node's properties, then the changed one, lets the property set react,
    // binds again and finishes with the node's handling.
    void OnPropertyChanged(Property* property) override;

    // --- added operations ------------------------------------------------------------
    virtual const char* GetTypeName() const { return "Material"; }
    virtual OrvaneResource::MaterialNode* GetMaterialNode() = 0;

    MaterialPropertyGroup& GetMaterialProperties() { return m_materialProperties; }

protected:
    ~MaterialNode() override;

    MaterialPropertyGroup m_materialProperties;
};

} // namespace Orvane::FXBase
