#pragma once
// Helpers of the video-processing nodes that draw textures to the current viewport. The
// copies draw through the shared textured-quad drawer of the renderer scenes (one
// reference held from construction to destruction); without a render device they do
// nothing.

namespace Orvane::D3D11 {
class DrawTexturedQuad;
class RenderTarget;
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
    // The source drawn over the whole target, replacing its content, mirrored in x and/or
    // y as asked. False when nothing could be drawn.
    bool CopyTarget(D3D11::RenderTarget* target, D3D11::Texture* source, RenderContext& context, bool flipX,
                    bool flipY);

private:
    D3D11::DrawTexturedQuad* m_quad = nullptr;
};

} // namespace Orvane::Fwd
