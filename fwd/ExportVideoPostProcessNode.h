#pragma once
// The video-export post effect as the frame read-back sees it: a node of its own kind that
// holds an output target once it has rendered the frame into it at the export's size and
// format (null until then). The read-back takes that target as the frame to capture. Below a
// video-processing node its traversal requests the node's output, which it exports.
#include "fwd/BasePostProcessNode.h"
#include "scenegraph/NodeTypePrimes.h"

#include <cstdint>

namespace Orvane::D3D11 {
class RenderTarget;
}

namespace Orvane::Fwd {

class ExportVideoPostProcessNode : public BasePostProcessNode {
public:
    static constexpr uint64_t kTypeId =
        BasePostProcessNode::kTypeId * Scenegraph::NodeTypePrime("Fwd::ExportVideoPostProcessNode");

    ExportVideoPostProcessNode();
    ~ExportVideoPostProcessNode() override;

    uint64_t GetTypeId() const override { return kTypeId; }
    // Sets the output-requested flag of a video-processing parent.
    void Submit(Scenegraph::RenderContext& context, Scenegraph::BaseRenderManager& renderManager) override;

    D3D11::RenderTarget* GetOutputTarget() const { return m_outputTarget; }

    // While on, the effect captures the frames it is given; a video-processing chain above
    // it reports an active export.
    bool m_capture = false;

protected:
    // Not owned here: the effect lends it from the render-target cache while it exports.
    D3D11::RenderTarget* m_outputTarget = nullptr;
};

} // namespace Orvane::Fwd
