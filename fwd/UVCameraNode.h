#pragma once
// The UV camera as the renderer has it: after each render layer's resolve it widens the
// rendered islands of the UV layout into the empty gutter around them, so that texture
// filtering near island edges does not pull in the background.

#include "scenegraph/UVCameraNode.h"

namespace Orvane::Fwd {

class VisionProcessingUtils;

class UVCameraNode : public Scenegraph::UVCameraNode {
public:
    UVCameraNode();
    ~UVCameraNode() override;

    // With a non-zero UV border: runs that many gutter passes (at most 64) over the layer's
    // composite target (the context's current layer, else the manager's first) and makes
    // the result the layer's composite target, giving the old one back. Nothing changes
    // without a layer, a composite target or the gutter technique.
    void ComposeViews(Scenegraph::RenderContext& context, Scenegraph::BaseRenderManager* renderManager) override;

    VisionProcessingUtils* GetVisionUtils() const { return m_visionUtils; }

private:
    VisionProcessingUtils* m_visionUtils;
};

} // namespace Orvane::Fwd
