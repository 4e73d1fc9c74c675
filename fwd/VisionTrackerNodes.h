#pragma once
// The video-processing nodes whose tracked results other nodes read: the feature tracker
// (feature points followed from frame to frame, recorded as one set per processed frame
// while recording is on), the blob tracker (a GPU buffer of blobs) and the face tracker (68
// landmarks on the CPU). Their processing comes with the video-processing family; here they
// keep the results their readers take, which tests fill directly.

#include "fwd/VideoProcessingBaseNode.h"

#include <cstdint>
#include <vector>

namespace Orvane::D3D11 {
class StructuredBuffer;
}

namespace Orvane::Fwd {

// A tracked point in normalised picture coordinates: x = 2 px / width - 1,
// y = 2 (1 - py / height) - 1 (y upward).
struct TrackedFeaturePoint {
    float x = 0.0f;
    float y = 0.0f;
};

// The points of one processed frame; point i is the same feature in every set.
struct TrackedFeatureSet {
    std::vector<TrackedFeaturePoint> m_points;
    uint32_t GetCount() const { return static_cast<uint32_t>(m_points.size()); }
};

class VideoTrackFeaturesNode : public VideoProcessingBaseNode {
public:
    static constexpr uint64_t kPrime = Scenegraph::NodeTypePrime("Fwd::VideoTrackFeaturesNode");
    static constexpr uint64_t kTypeId = VideoProcessingBaseNode::kTypeId * kPrime;

    VideoTrackFeaturesNode();
    ~VideoTrackFeaturesNode() override;

    uint64_t GetTypeId() const override;

    // Appends a set after the newest one.
    void AddFeatureSet(TrackedFeatureSet set) { m_featureSets.push_back(std::move(set)); }
    uint32_t GetFeatureSetCount() const { return static_cast<uint32_t>(m_featureSets.size()); }
    // The caller keeps the index below the set count.
    const TrackedFeatureSet& GetFeatureSet(uint32_t index) const { return m_featureSets[index]; }

    // While set, each processed frame appends one feature set.
    uint8_t m_recording = 0;
    std::vector<TrackedFeatureSet> m_featureSets;
};

class BlobTrackerNode : public VideoProcessingBaseNode {
public:
    static constexpr uint64_t kPrime = Scenegraph::NodeTypePrime("Fwd::BlobTrackerNode");
    static constexpr uint64_t kTypeId = VideoProcessingBaseNode::kTypeId * kPrime;

    BlobTrackerNode();
    ~BlobTrackerNode() override;

    uint64_t GetTypeId() const override;

    // 16 bytes per blob (x, y, z, w; w negative marks an empty slot); not owned here.
    D3D11::StructuredBuffer* m_blobBuffer = nullptr;
    uint32_t m_blobCount = 0;
};

class FaceTrackerNode : public VideoProcessingBaseNode {
public:
    static constexpr uint64_t kPrime = Scenegraph::NodeTypePrime("Fwd::FaceTrackerNode");
    static constexpr uint64_t kTypeId = VideoProcessingBaseNode::kTypeId * kPrime;
    static constexpr uint32_t kLandmarkCount = 68;

    FaceTrackerNode();
    ~FaceTrackerNode() override;

    uint64_t GetTypeId() const override;

    float m_landmarks[kLandmarkCount][2] = {};
    uint8_t m_facePresent = 0;
};

} // namespace Orvane::Fwd
