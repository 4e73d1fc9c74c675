#pragma once
// The renderer's overlay layer: its children draw into a render layer of the overlay's own
// (with its own depth), in a render pass of their own (ids 16 to 79, taken in update order,
// so overlays draw in that order after the scene), through the last camera among the
// children, else the scene's camera.

#include "fwd/RenderLayer.h"
#include "scenegraph/OverlayLayerNode.h"

#include <cstdint>

namespace Orvane::Fwd {

class OverlayLayerNode : public Scenegraph::OverlayLayerNode {
public:
    static constexpr int32_t kFirstPassId = 16;
    static constexpr int32_t kLastPassId = 79;

    OverlayLayerNode();
    ~OverlayLayerNode() override;

    void UpdateChildren(Scenegraph::BaseNode* parent, Scenegraph::RenderContext* context,
                        Scenegraph::BaseRenderManager* renderManager) override;

    RenderLayer& GetRenderLayer() { return m_layer; }

private:
    RenderLayer m_layer;
};

} // namespace Orvane::Fwd
