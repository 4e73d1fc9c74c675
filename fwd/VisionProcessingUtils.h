#pragma once
// Helpers of the video-processing nodes that draw textures to the current viewport. The
// copies draw through the shared textured-quad drawer of the renderer scenes (one
// reference held from construction to destruction); without a render device they do
// nothing.

namespace Orvane::D3D11 {
class DrawTexturedQuad;
class Texture;
} // namespace Orvane::D3D11

namespace Orvane::Fwd {

class RenderContext;

class VisionProcessingUtils {
public:
    VisionProcessingUtils();
    ~VisionProcessingUtils();

    VisionProcessingUtils(const VisionProcessingUtils&) = delete;
    VisionProcessingUtils& operator=(const VisionProcessingUtils&) = delete;

    // The texture over the whole viewport, replacing what is there.
    void CopyToScreen(D3D11::Texture* texture, RenderContext& context);
    // The texture alpha-blended over the whole viewport.
    void CopyToScreenBlend(D3D11::Texture* texture, RenderContext& context);
    // The texture's alpha as grey over the whole viewport.
    void CopyAlphaToScreen(D3D11::Texture* texture, RenderContext& context);

private:
    D3D11::DrawTexturedQuad* m_quad = nullptr;
};

} // namespace Orvane::Fwd
