#pragma once
// The framework node of the "Bounding Box" node type: it owns a Fwd::BoundingBoxNode, the
// transform node that shows its unit box. The transform properties arrive with the
// framework's transform-node base; until then the node keeps the groups and properties a
// project file names for it, so nothing is lost when the project is saved again.
#include "FXBase/Effect/Effect.h"
#include "fwd/BoundingBoxNode.h"

namespace Orvane::FwdFX {

class FwdBoundingBoxNode : public FXBase::Effect {
public:
    FwdBoundingBoxNode();

    Scenegraph::BaseNode* GetEngineNode() override { return &m_boundingBoxNode; }
    bool KeepsUnknownProperties() const override { return true; }

protected:
    ~FwdBoundingBoxNode() override;

private:
    Fwd::BoundingBoxNode m_boundingBoxNode;
};

} // namespace Orvane::FwdFX
