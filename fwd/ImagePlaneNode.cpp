#include "fwd/ImagePlaneNode.h"

namespace Orvane::Fwd {

ImagePlaneNode::ImagePlaneNode() = default;

ImagePlaneNode::~ImagePlaneNode() = default;

} // namespace Orvane::Fwd
