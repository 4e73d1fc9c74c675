#pragma once
// The "Null" node type: a plain 3D null that carries only a transform. It groups and
// animates other 3D nodes and, connected to another node's "Transform Modifiers" input,
// modifies that node's transform by its apply mode: replace it, or multiply in world or
// in local space.

#include "fwdfx/FwdBaseNode.h"
#include "scenegraph/Node.h"

#include <cstdint>

namespace Orvane::FwdFX {

class FwdNode : public FwdBaseNode {
public:
    FwdNode();

    Scenegraph::BaseNode* GetEngineNode() override { return &m_engineNode; }
    // The base binding, then the apply mode: into a given transform-node target, else
    // into the own engine node.
    void SyncEngineNode(Scenegraph::BaseNode* target) override;
    // A drop-down of "Replace", "Add To World" and "Add To Local" for the apply mode.
    bool GetPropertyInfo(FXBase::PropertyInfoRequest& request) override;

protected:
    ~FwdNode() override;

private:
    int32_t m_applyMode = 0;
    Scenegraph::Node m_engineNode;
};

} // namespace Orvane::FwdFX
