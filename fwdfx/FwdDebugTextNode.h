#pragma once
// The "Debug Log" node type: draws the log history, the per-frame messages or the sound
// devices in use over the output ("Log Mode" 0, 1 or 2).

#include "fwd/DebugTextNode.h"
#include "fwdfx/FwdBaseNode.h"

#include <cstdint>

namespace Orvane::FwdFX {

class FwdDebugTextNode : public FwdBaseNode {
public:
    FwdDebugTextNode();

    Scenegraph::BaseNode* GetEngineNode() override { return &m_engineNode; }
    // The base sync, then "Log Mode" into the node's own engine node.
    void SyncEngineNode(Scenegraph::BaseNode* target) override;
    const char* GetTypeName() const override { return "Debug Text"; }
    bool GetPropertyInfo(FXBase::PropertyInfoRequest& request) override;

protected:
    ~FwdDebugTextNode() override;

private:
    int32_t m_logMode = 0;
    Fwd::DebugTextNode m_engineNode;
};

} // namespace Orvane::FwdFX
