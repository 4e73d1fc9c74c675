#pragma once
// The engine node of a video source: the root of a video-processing chain that delivers
// frames from outside (a capture device, a player, a network stream). What consumers read
// of it is a flag telling whether the current frame is new since the last one and the
// frame's texture. Until a processing step below it has made an output copy, the frame
// texture is the node's output. The source that fills the frame owns the texture.
//
// Main thread only.

#include "fwd/VideoProcessingBaseNode.h"
#include "scenegraph/NodeTypePrimes.h"

#include <cstdint>

namespace Orvane::D3D11 {
class Texture;
}

namespace Orvane::Fwd {

class VideoSourceNode : public VideoProcessingBaseNode {
public:
    static constexpr uint64_t kPrime = Scenegraph::NodeTypePrime("Fwd::VideoSourceNode");
    static constexpr uint64_t kTypeId = VideoProcessingBaseNode::kTypeId * kPrime;

    VideoSourceNode();
    ~VideoSourceNode() override;

    uint64_t GetTypeId() const override;
    // The processing output when one exists, else the current frame.
    D3D11::Texture* GetOutputTexture() const override;

    // Stores the current frame (not owned) and whether it is new since the last delivery.
    void SetFrame(D3D11::Texture* frame, bool isNew);
    bool HasNewFrame() const { return m_newFrame != 0; }
    D3D11::Texture* GetFrameTexture() const { return m_frameTexture; }

    uint8_t m_newFrame = 0;
    D3D11::Texture* m_frameTexture = nullptr; // not owned
};

} // namespace Orvane::Fwd
