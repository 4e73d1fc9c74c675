#include "fwd/VisionResultNodes.h"

namespace Orvane::Fwd {

VideoOpticalFlowNode::VideoOpticalFlowNode() = default;

VideoOpticalFlowNode::~VideoOpticalFlowNode() = default;

uint64_t VideoOpticalFlowNode::GetTypeId() const { return kTypeId; }

VideoRefineMaskSegmentationNode::VideoRefineMaskSegmentationNode() = default;

VideoRefineMaskSegmentationNode::~VideoRefineMaskSegmentationNode() = default;

uint64_t VideoRefineMaskSegmentationNode::GetTypeId() const { return kTypeId; }

} // namespace Orvane::Fwd
