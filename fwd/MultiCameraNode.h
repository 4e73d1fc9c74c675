#pragma once
// The multi camera as the renderer has it: it fills the render context's multi-view set
// with one view per connected camera, laid out in a grid of four columns.

#include "scenegraph/MultiCameraNode.h"

namespace Orvane::Fwd {

class MultiCameraNode : public Scenegraph::MultiCameraNode {
public:
    static constexpr uint32_t kColumns = 4;

    MultiCameraNode();
    ~MultiCameraNode() override;

    // One view per collected camera: each camera builds its projection at the view's
    // aspect and hands its matrices, clip distances and eye position to the view; view j
    // sits at column j mod 4, row j div 4. The view size is the set one, else the viewport
    // shared out between the cameras (width) and the viewport height, else the output's.
    void PrepareViews(Scenegraph::RenderContext& context) override;
};

} // namespace Orvane::Fwd
