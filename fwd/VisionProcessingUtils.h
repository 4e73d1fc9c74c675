#pragma once
// Helpers of the video-processing nodes and the render layers that copy and draw textures:
// each draws one pass of the shared vision effect ("VisionProcessingShader"; one reference
// taken at the first draw and held until destruction, so that helpers that never draw make
// nothing) over the bound target or a given one, with the
// texture bound as "INPUTTEXTURE". Without a render device, or when the effect cannot be
// made, they do nothing. Render thread only.

namespace Orvane::D3D11 {
class RenderTarget;
class Texture;
} // namespace Orvane::D3D11

namespace Orvane::Fwd {

class BaseShader;
class RenderContext;

class VisionProcessingUtils {
public:
    VisionProcessingUtils();
    ~VisionProcessingUtils();

    VisionProcessingUtils(const VisionProcessingUtils&) = delete;
    VisionProcessingUtils& operator=(const VisionProcessingUtils&) = delete;

    // The texture over the whole viewport, replacing what is there ("CopyToScreen").
    void CopyToScreen(D3D11::Texture* texture, RenderContext& context);
    // The texture alpha-blended over the whole viewport ("CopyToScreenBlend").
    void CopyToScreenBlend(D3D11::Texture* texture, RenderContext& context);
    // The texture's alpha as grey over the whole viewport ("CopyAlphaToScreen").
    void CopyAlphaToScreen(D3D11::Texture* texture, RenderContext& context);
    // The source drawn over the whole target, replacing its content, mirrored in x and/or
    // y as asked ("CopyTarget", "CopyTargetFlipX", "CopyTargetFlipY", "CopyTargetFlipXY").
    // False when nothing could be drawn.
    bool CopyTarget(D3D11::RenderTarget* target, D3D11::Texture* source, RenderContext& context, bool flipX,
                    bool flipY);
    // Pushes the target, turns its alpha a into 1 - a keeping its colour
    // ("InvertAlphaInPlace"), pops. False when nothing could be drawn.
    bool InvertAlphaInPlace(D3D11::RenderTarget* target, RenderContext& context);

    BaseShader* GetEffect() const { return m_effect; }

private:
    // Takes the shared effect on first use; false when it cannot be made.
    bool AcquireEffect();
    // Draws the technique over the bound target with the texture as input.
    bool Draw(const char* technique, D3D11::Texture* texture);

    BaseShader* m_effect = nullptr;
};

} // namespace Orvane::Fwd
