#pragma once
// The "Screen Projection" node type: its engine node maps the image of a connected camera
// into a region of the output given by two corners and a rotation, with a border. The
// switches and the custom effect are copied when the node is synced; the region, border
// and rotation are bound as envelopes and animate in the engine.

#include "fwd/ScreenProjectionNode.h"
#include "fwdfx/FwdBaseNode.h"

#include <cstdint>

namespace Orvane::FXBase {
class Resource;
}

namespace Orvane::FwdFX {

class FwdScreenProjectionNode : public FwdBaseNode {
public:
    static constexpr const char* kClassId = "773CCC50-659C-4C71-A29A-34B8BA5D43FA";

    FwdScreenProjectionNode();

    Scenegraph::BaseNode* GetEngineNode() override { return &m_engineNode; }
    // The base binding; then, into a given screen-projection target or else the own
    // engine node, the custom effect, the three switches and the six envelopes.
    void SyncEngineNode(Scenegraph::BaseNode* target) override;
    const char* GetTypeName() const override { return "Screen Projection"; }
    bool GetPropertyInfo(FXBase::PropertyInfoRequest& request) override;

    Fwd::ScreenProjectionNode& GetScreenProjection() { return m_engineNode; }

protected:
    ~FwdScreenProjectionNode() override;

private:
    FXBase::Resource* m_shader = nullptr;
    Fwd::ScreenProjectionNode m_engineNode;
    int32_t m_outputEnabled = 1;
    int32_t m_showGeometry = 1;
    int32_t m_rescaleCameraProjection = 1;
    float m_borderSize = 0.05f;
    float m_outputX0 = -1.0f;
    float m_outputX1 = 1.0f;
    float m_outputY0 = -1.0f;
    float m_outputY1 = 1.0f;
    float m_outputRotation = 0.0f;
};

} // namespace Orvane::FwdFX
