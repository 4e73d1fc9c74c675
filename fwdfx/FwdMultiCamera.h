#pragma once
#include "fwd/MultiCameraNode.h"
#include "fwdfx/FwdBaseNode.h"

#include <cstdint>

namespace Orvane::FwdFX {

// The "Multi Camera" node type: the size of each view of its engine multi camera.
class FwdMultiCamera : public FwdBaseNode {
public:
    FwdMultiCamera();

    Scenegraph::BaseNode* GetEngineNode() override { return &m_engineNode; }
    // The base sync; then, into the target when it is a multi camera, else the own one: the
    // name and the view size, each held to at most 8192 (a negative value counts as large).
    void SyncEngineNode(Scenegraph::BaseNode* target) override;
    const char* GetTypeName() const override { return "Multi Camera"; }

protected:
    ~FwdMultiCamera() override;

private:
    Fwd::MultiCameraNode m_engineNode;
    int32_t m_widthResolution = 0;
    int32_t m_heightResolution = 0;
};

} // namespace Orvane::FwdFX
