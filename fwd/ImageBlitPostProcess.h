#pragma once
// The "Composite Image" post effect: draws a source image over the frame, blended by its
// "Blend Amount". The 2D render-layer node embeds one to draw its output texture over the
// frame. Its traversal queues the effect on the render layer current at that moment; the
// render manager replays it with the layer's phase-1 post effects (before the transparency
// pass), where it draws the image over the layer's target with the renderer's shared
// textured-quad drawer. The blend modes are kept for the post-processing engine's real
// blending; here the image is alpha-blended (with "USEALPHA") or, without it and at full
// amount, copied.

#include "fwd/BasePostProcessNode.h"
#include "scenegraph/Envelope.h"

#include <cstdint>

namespace Orvane::D3D11 {
class DrawTexturedQuad;
class Texture;
} // namespace Orvane::D3D11

namespace Orvane::Fwd {

class ImageBlitPostProcess : public BasePostProcessNode {
public:
    ImageBlitPostProcess();
    ~ImageBlitPostProcess() override;

    // Queues the effect (phase 1) on the context's current render layer; the scene-graph
    // traversal's other work does not apply to it.
    void Traverse(Scenegraph::BaseNode* parent, Scenegraph::RenderContext* context,
                  Scenegraph::BaseRenderManager* renderManager) override;
    // Draws the source image over the bound target.
    void Process(RenderContext& context, RenderManager& renderManager) override;
    // "Blend Amount".
    uint32_t GetEnvelopes(Scenegraph::EnvelopeList& out) override;

    Scenegraph::Envelope& GetBlendAmountEnvelope() { return m_blendAmount; }

    D3D11::Texture* m_sourceImage = nullptr; // not owned
    int32_t m_blendModeRGB = 1;
    int32_t m_blendModeAlpha = 1;
    int32_t m_useAlpha = 0; // "USEALPHA"

private:
    Scenegraph::Envelope m_blendAmount{"Blend Amount", 1.0f};
    D3D11::DrawTexturedQuad* m_quad = nullptr;
};

} // namespace Orvane::Fwd
