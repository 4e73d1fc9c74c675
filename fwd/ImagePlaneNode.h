#pragma once
// The backdrop image plane of a renderer scene: a transform node that will draw an image
// behind the scene. The scene makes one and deletes it with itself; it is not part of the
// hierarchy and draws nothing yet.

#include "scenegraph/Node.h"

namespace Orvane::Fwd {

class ImagePlaneNode : public Scenegraph::Node {
public:
    ImagePlaneNode();
    ~ImagePlaneNode() override;
};

} // namespace Orvane::Fwd
