#pragma once
// The "OSC Output" node type: sends "Value" out of the show as an OSC message to
// "OSC Address" every frame while the node is active and "Send Active" is above 0.5.
// Messages go out through the program's OSC handler; the player starts none.

#include "fwdfx/FwdBaseModifier.h"
#include "scenegraph/OSCOutputNode.h"

#include <string>

namespace Orvane::FwdFX {

class FwdOSCOutputNode : public FwdBaseModifier {
public:
    FwdOSCOutputNode();

    Scenegraph::BaseNode* GetEngineNode() override { return &m_engineNode; }
    // The base sync, then "Value" and "Send Active" bound: into a given OSC-output
    // target, else into the own engine node.
    void SyncEngineNode(Scenegraph::BaseNode* target) override;
    const char* GetTypeName() const override { return "OSC Output"; }
    // "OSC Address" is a free-text address: kind 19 is answered with nothing filled in.
    bool GetPropertyInfo(FXBase::PropertyInfoRequest& request) override;
    // A new "OSC Address" goes to the engine node (which registers it with the OSC
    // handler), then the base's handling.
    void OnPropertyChanged(FXBase::Property* property) override;

protected:
    ~FwdOSCOutputNode() override;

private:
    float m_value = 0.0f;
    float m_sendActive = 1.0f;
    std::string m_address;
    Scenegraph::OSCOutputNode m_engineNode;
};

} // namespace Orvane::FwdFX
