#pragma once
// The "Clip Box" node type: a transform-only node whose engine node defines a clipping
// box in the scene. It declares nothing beyond the transform-node base.

#include "fwd/ClipBoxNode.h"
#include "fwdfx/FwdBaseNode.h"

namespace Orvane::FwdFX {

class FwdClipBoxNode : public FwdBaseNode {
public:
    FwdClipBoxNode();

    Scenegraph::BaseNode* GetEngineNode() override { return &m_engineNode; }
    const char* GetTypeName() const override { return "Clip Box"; }

protected:
    ~FwdClipBoxNode() override;

private:
    Fwd::ClipBoxNode m_engineNode;
};

} // namespace Orvane::FwdFX
