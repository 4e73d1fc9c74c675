#pragma once
// The "Overlay Layer" node type: its child nodes draw into a render layer and pass of their
// own, over the scene, through a camera among them if there is one. "Clear Depth Buffer"
// is stored on the engine node for the render flow.

#include "fwd/OverlayLayerNode.h"
#include "fwdfx/FwdBaseModifier.h"

#include <cstdint>

namespace Orvane::FwdFX {

class FwdOverlayLayerNode : public FwdBaseModifier {
public:
    FwdOverlayLayerNode();

    Scenegraph::BaseNode* GetEngineNode() override { return &m_engineNode; }
    // The base sync, then "Clear Depth Buffer" into the target when it is an overlay node,
    // else into the node's own.
    void SyncEngineNode(Scenegraph::BaseNode* target) override;
    const char* GetTypeName() const override { return "Overlay Layer"; }
    bool GetPropertyInfo(FXBase::PropertyInfoRequest& request) override;

protected:
    ~FwdOverlayLayerNode() override;

private:
    int32_t m_clearDepthBuffer = 1;
    Fwd::OverlayLayerNode m_engineNode;
};

} // namespace Orvane::FwdFX
