#pragma once
// The typed material node types ("Metallic Material", "Diffuse Material", ...): each is a
// material node that shows only the reduced property selection of one material kind. They
// behave like the generic "Material" node (engine material, preview, caching actions) but
// are plain effects, not generic material nodes, and do not upgrade the reflection
// settings of older documents.

#include "FXBase/Effect/Effect.h"
#include "FXBase/Material/MaterialPropertyGroup.h"
#include "fwd/MaterialNode.h"
#include "fwdfx/MaterialPreview.h"

#include <string>
#include <vector>

namespace Orvane::FwdFX {

// The code the seven typed nodes share; each type names its kind and display name.
class FwdTypedMaterialNode : public FXBase::Effect {
public:
    using Declaration = void (FXBase::MaterialPropertyGroup::*)(FXBase::Effect*, const std::string&,
                                                                  FXBase::PropertyGroup*,
                                                                  const OrvaneResource::MaterialDescription*);

    // --- added operations ------------------------------------------------------------
    virtual OrvaneResource::MaterialNode* GetMaterialNode() { return &m_engineNode; }
    virtual const char* GetTypeName() const { return "Material"; }

    Scenegraph::BaseNode* GetEngineNode() override { return &m_engineNode; }
    bool QueryFlagA() override { return false; }
    void GetActions(std::vector<FXBase::NodeAction>& list) override;
    void ExecuteAction(const std::string& name) override;
    // Binds the property set to the engine material, then lets the preview render anew.
    void SyncEngineNode(Scenegraph::BaseNode* target) override;
    bool CanDrawPreview() override { return true; }
    void DrawPreview(const FXBase::GraphRect& rect) override;
    // The property set answers first, then the effect.
    bool GetPropertyInfo(FXBase::PropertyInfoRequest& request) override;
    // Evaluates the changed property, lets the property set react, binds again and
    // finishes with the node's handling; a null property does nothing.
    void OnPropertyChanged(FXBase::Property* property) override;

    Fwd::MaterialNode& GetEngineMaterial() { return m_engineNode; }
    FXBase::MaterialPropertyGroup& GetMaterialProperties() { return m_materialProperties; }
    MaterialPreview& GetPreview() { return m_preview; }

protected:
    FwdTypedMaterialNode(const char* displayName, Declaration declare);
    ~FwdTypedMaterialNode() override;

private:
    Fwd::MaterialNode m_engineNode;
    FXBase::MaterialPropertyGroup m_materialProperties;
    MaterialPreview m_preview{&m_engineNode};
};

class FwdMetallicMaterialNode : public FwdTypedMaterialNode {
public:
    FwdMetallicMaterialNode();
};

class FwdDiffuseMaterialNode : public FwdTypedMaterialNode {
public:
    FwdDiffuseMaterialNode();
};

class FwdEmissiveMaterialNode : public FwdTypedMaterialNode {
public:
    FwdEmissiveMaterialNode();
};

class FwdShadowCatcherMaterialNode : public FwdTypedMaterialNode {
public:
    FwdShadowCatcherMaterialNode();
    const char* GetTypeName() const override { return "Shadow Catcher Material"; }
};

class FwdGlassRTMaterialNode : public FwdTypedMaterialNode {
public:
    FwdGlassRTMaterialNode();
};

class FwdSemiTransRTMaterialNode : public FwdTypedMaterialNode {
public:
    FwdSemiTransRTMaterialNode();
};

class FwdAlphaMaterialNode : public FwdTypedMaterialNode {
public:
    FwdAlphaMaterialNode();
};

} // namespace Orvane::FwdFX
