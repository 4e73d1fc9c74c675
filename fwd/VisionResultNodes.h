#pragma once
// Two video-processing nodes whose results image inputs read as motion sources: the optical
// flow node (its flow result) and the refine-mask segmentation node (its result). Their
// processing comes with the video-processing family; here the results start empty.

#include "fwd/VideoProcessingBaseNode.h"

namespace Orvane::Fwd {

class VideoOpticalFlowNode : public VideoProcessingBaseNode {
public:
    static constexpr uint64_t kPrime = Scenegraph::NodeTypePrime("Fwd::VideoOpticalFlowNode");
    static constexpr uint64_t kTypeId = VideoProcessingBaseNode::kTypeId * kPrime;

    VideoOpticalFlowNode();
    ~VideoOpticalFlowNode() override;

    uint64_t GetTypeId() const override;

    D3D11::RenderTarget* m_flowResult = nullptr; // not owned here; null while none
};

class VideoRefineMaskSegmentationNode : public VideoProcessingBaseNode {
public:
    static constexpr uint64_t kPrime = Scenegraph::NodeTypePrime("Fwd::VideoRefineMaskSegmentationNode");
    static constexpr uint64_t kTypeId = VideoProcessingBaseNode::kTypeId * kPrime;

    VideoRefineMaskSegmentationNode();
    ~VideoRefineMaskSegmentationNode() override;

    uint64_t GetTypeId() const override;

    D3D11::RenderTarget* m_result = nullptr; // not owned here; null while none
};

} // namespace Orvane::Fwd
