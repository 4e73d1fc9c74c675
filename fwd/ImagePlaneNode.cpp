#include "fwd/ImagePlaneNode.h"

namespace Orvane::Fwd {

ImagePlaneNode::ImagePlaneNode() = default;

ImagePlaneNode::~ImagePlaneNode() = default;

uint64_t ImagePlaneNode::GetTypeId() const { return kTypeId; }

} // namespace Orvane::Fwd
