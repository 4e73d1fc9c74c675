#pragma once
#include "fwd/ProxyCameraNode.h"
#include "fwdfx/FwdBaseNode.h"

namespace Orvane::FXBase {
struct ProcessContext;
}

namespace Orvane::FwdFX {

// The "Proxy Camera" node type: each frame it hands its engine proxy the camera the most
// recently rendered layer root used.
class FwdProxyCamera : public FwdBaseNode {
public:
    FwdProxyCamera();

    Scenegraph::BaseNode* GetEngineNode() override { return &m_engineNode; }
    // The base processing, then the processing context's camera to the engine proxy.
    void Process(FXBase::ProcessContext& context) override;
    bool GetPropertyInfo(FXBase::PropertyInfoRequest& request) override;
    const char* GetTypeName() const override { return "Proxy Camera"; }

protected:
    ~FwdProxyCamera() override;

private:
    Fwd::ProxyCameraNode m_engineNode;
};

} // namespace Orvane::FwdFX
