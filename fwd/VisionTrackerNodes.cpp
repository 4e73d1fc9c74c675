#include "fwd/VisionTrackerNodes.h"

namespace Orvane::Fwd {

VideoTrackFeaturesNode::VideoTrackFeaturesNode() = default;

VideoTrackFeaturesNode::~VideoTrackFeaturesNode() = default;

uint64_t VideoTrackFeaturesNode::GetTypeId() const { return kTypeId; }

BlobTrackerNode::BlobTrackerNode() = default;

BlobTrackerNode::~BlobTrackerNode() = default;

uint64_t BlobTrackerNode::GetTypeId() const { return kTypeId; }

FaceTrackerNode::FaceTrackerNode() = default;

FaceTrackerNode::~FaceTrackerNode() = default;

uint64_t FaceTrackerNode::GetTypeId() const { return kTypeId; }

} // namespace Orvane::Fwd
