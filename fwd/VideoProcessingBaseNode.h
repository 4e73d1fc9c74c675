#pragma once
// The engine base of the video-processing nodes: nodes that take images from other nodes
// (their sources) and process them frame by frame. The renderer's scene orders the
// top-level ones after their sources when it prepares its nodes.

#include "scenegraph/BaseNode.h"
#include "scenegraph/NodeTypePrimes.h"

#include <cstdint>

namespace Orvane::D3D11 {
class RenderTarget;
class Texture;
} // namespace Orvane::D3D11

namespace Orvane::Fwd {

class RenderContext;

class VideoProcessingBaseNode : public Scenegraph::BaseNode {
public:
    static constexpr uint64_t kPrime = Scenegraph::NodeTypePrime("Fwd::VideoProcessingBaseNode");
    static constexpr uint64_t kTypeId = kPrime; // the base node answers 1

    VideoProcessingBaseNode();
    ~VideoProcessingBaseNode() override;

    uint64_t GetTypeId() const override;
    // The nodes connected as image sources, in connection order; the list stores what
    // fits its capacity and counts the rest.
    uint32_t GetSourceNodes(Scenegraph::NodeList& out) override;

    // Processes one frame of `input`: the result goes to `*result` and a second image to
    // `*auxiliary` (either may stay null); the caller gives back to the render-target cache a
    // result other than its input, and the auxiliary target. `flags` is 0 for now. The base
    // produces nothing.
    virtual void ProcessFrame(RenderContext& context, D3D11::RenderTarget** result,
                              D3D11::RenderTarget** auxiliary, D3D11::RenderTarget* input, int32_t flags);

    // The texture consumers read: the processed output; null while there is none.
    virtual D3D11::Texture* GetOutputTexture() const { return m_outputTexture; }
    // Makes the mip-mapped copy of the output that consumers sample; nothing here.
    virtual void CreateMipMappedOutput();

    // The processed output and the copy of the depth that came with it (for inputs that
    // read depth with its placement); not owned here.
    D3D11::Texture* m_outputTexture = nullptr;
    D3D11::RenderTarget* m_depthCopy = nullptr;
    // Set by consumers (image inputs, previews, materials) and never cleared: from then on
    // the node keeps its output each frame.
    uint8_t m_outputRequested = 0;

    // The image sources; the families that take images fill it from their inputs.
    Core::DynamicArray<Scenegraph::BaseNode*> m_sourceNodes;

    // Set to 1 by the framework node when the node's time range or active state changed;
    // the node clears it once it has taken the change into account.
    uint8_t m_settingsChanged = 0;
};

} // namespace Orvane::Fwd
