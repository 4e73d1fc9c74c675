#pragma once
// The "Render To Surfaces" node type (shown as "Render To Texture" in the graph): its
// engine node renders the nodes connected to it into a target of the chosen size and
// projects the result onto the surfaces of the connected objects. Everything is copied
// when the node is synced, with the values at time 0; the engine's render layer is never
// rendered through the G-buffer (the deferred switch stays 0).

#include "fwd/RenderToSurfacesNode.h"
#include "fwdfx/FwdBaseModifier.h"

#include <cstdint>

namespace Orvane::FXBase {
class Resource;
}

namespace Orvane::FwdFX {

class FwdRenderToSurfacesNode : public FwdBaseModifier {
public:
    static constexpr const char* kClassId = "844EB78D-BD0E-4F76-B5C9-15A1F6770D89";

    FwdRenderToSurfacesNode();

    Scenegraph::BaseNode* GetEngineNode() override { return &m_engineNode; }
    // The base's evaluation; then, into a given render-to-surfaces target or else the own
    // engine node, the size (below 2 as 1), the switches, the background and the effect.
    void SyncEngineNode(Scenegraph::BaseNode* target) override;
    const char* GetTypeName() const override { return "Render To Surfaces"; }
    bool GetPropertyInfo(FXBase::PropertyInfoRequest& request) override;

    Fwd::RenderToSurfacesNode& GetRenderToSurfaces() { return m_engineNode; }

protected:
    ~FwdRenderToSurfacesNode() override;

private:
    Fwd::RenderToSurfacesNode m_engineNode;
    int32_t m_width = 1024;
    int32_t m_height = 1024;
    int32_t m_passThrough = 0;
    // Bound to no property.
    int32_t m_deferred = 0;
    int32_t m_use360 = 0;
    float m_backgroundColour[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    FXBase::Resource* m_shader = nullptr;
};

} // namespace Orvane::FwdFX
