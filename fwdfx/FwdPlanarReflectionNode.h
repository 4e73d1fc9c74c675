#pragma once
// The "Planar Reflection" node type: a 3D node whose engine node renders the nodes
// connected to it mirrored in its plane and blends the reflection into the scene. The
// target size, colour and custom effect are copied when the node is synced (so keys on the
// colour do not animate the reflection); the blend amount is bound as an envelope.

#include "fwd/PlanarReflectionNode.h"
#include "fwdfx/FwdBaseNode.h"

#include <cstdint>

namespace Orvane::FXBase {
class Resource;
}

namespace Orvane::FwdFX {

class FwdPlanarReflectionNode : public FwdBaseNode {
public:
    static constexpr const char* kClassId = "6901BD6E-D3CB-4265-91D7-798912F04107";

    FwdPlanarReflectionNode();

    Scenegraph::BaseNode* GetEngineNode() override { return &m_engineNode; }
    // The base binding; then, into a given planar-reflection target or else the own engine
    // node, the size (below 2 as 1), the custom effect, the colour and the blend envelope.
    void SyncEngineNode(Scenegraph::BaseNode* target) override;
    const char* GetTypeName() const override { return "Planar Reflection"; }
    bool GetPropertyInfo(FXBase::PropertyInfoRequest& request) override;

    Fwd::PlanarReflectionNode& GetPlanarReflection() { return m_engineNode; }

protected:
    ~FwdPlanarReflectionNode() override;

private:
    Fwd::PlanarReflectionNode m_engineNode;
    FXBase::Resource* m_shader = nullptr;
    int32_t m_width = 1024;
    int32_t m_height = 1024;
    float m_blendAmount = 0.9f;
    float m_colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
};

} // namespace Orvane::FwdFX
