#pragma once
// The "Material" node type: the generic material node with its engine material node, a
// rendered preview of the material and the texture-caching actions.

#include "FXBase/Effect/MaterialNode.h"
#include "fwd/MaterialNode.h"
#include "fwdfx/MaterialPreview.h"

#include <string>
#include <vector>

namespace Orvane::FwdFX {

class FwdMaterialNode : public FXBase::MaterialNode {
public:
    FwdMaterialNode();

    Scenegraph::BaseNode* GetEngineNode() override { return &m_engineNode; }
    OrvaneResource::MaterialNode* GetMaterialNode() override { return &m_engineNode; }
    void GetActions(std::vector<FXBase::NodeAction>& list) override;
    void ExecuteAction(const std::string& name) override;
    // Binds the material, then lets the preview render anew.
    void SyncEngineNode(Scenegraph::BaseNode* target) override;
    bool CanDrawPreview() override { return true; }
    void DrawPreview(const FXBase::GraphRect& rect) override;

    Fwd::MaterialNode& GetEngineMaterial() { return m_engineNode; }
    MaterialPreview& GetPreview() { return m_preview; }

protected:
    ~FwdMaterialNode() override;

private:
    Fwd::MaterialNode m_engineNode;
    MaterialPreview m_preview{&m_engineNode};
};

} // namespace Orvane::FwdFX
