#pragma once
// Helpers of the video-processing nodes and the render layers that copy and draw textures:
// each draws one pass of the shared vision effect ("VisionProcessingShader"; one reference
// taken at the first draw and held until destruction, so that helpers that never draw make
// nothing) over the bound target or a given one, with the
// texture bound as "INPUTTEXTURE". Without a render device, or when the effect cannot be
// made, they do nothing. Render thread only.

#include <cstdint>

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

    // Pushes the target and draws the texture over it tinted by `tint` (RGBA) through the
    // render manager's blend state of the blend mode (clamped to 0..11; alpha blending without
    // a render manager), its alpha used when `useAlpha` ("BlendTarget"), pops. False when
    // nothing could be drawn.
    bool BlendTarget(D3D11::RenderTarget* target, D3D11::Texture* texture, RenderContext& context, int32_t blendMode,
                     const float tint[4], bool useAlpha);
    // Pushes the target, writes the alpha texture's weight (luminance x alpha) into its alpha
    // channel keeping its colour ("CopyToAlphaInPlace"), pops.
    bool CopyToAlphaInPlace(D3D11::RenderTarget* target, D3D11::Texture* alpha, RenderContext& context);
    // The target holds the processed image, `input` the unmasked copy: per pixel the mask
    // weight w (luminance x alpha of `mask`) keeps w of the processed image and adds 1 - w of
    // the copy tinted by `tint`, on every channel ("BlendTargetWithMask"). So 1 keeps the
    // processed image and 0 brings the unmasked copy back.
    bool BlendTargetWithMask(D3D11::RenderTarget* target, D3D11::Texture* input, D3D11::Texture* mask,
                             RenderContext& context, const float tint[4]);

    // Grows the covered texels of the texture into the empty ones around them, one texel per
    // pass, min(count, 64) passes of "SpreadGutterPixels" (a negative count is a large
    // unsigned one). Each pass draws into a new target of the texture's size and format
    // borrowed from the render-target cache and gives the previous one back; the last target
    // is returned, borrowed by the caller. Null when the count is 0 or nothing could be drawn.
    D3D11::RenderTarget* SpreadGutterPixels(D3D11::Texture* source, uint32_t count, RenderContext& context);

    // Packs a UV-animation texture into a compact target. No packing effect exists in this
    // build: always null, and nothing is borrowed or drawn.
    D3D11::RenderTarget* CompressUVAnimation(D3D11::Texture* texture, RenderContext& context, int32_t mode,
                                             int32_t first, int32_t second);
    // Draws a YCoCg-coded texture as RGB into the target (the bound one when null). The
    // decoding technique is not part of the vision effect of this build: nothing is drawn
    // and the answer is false.
    bool CopyFromHAPQ(D3D11::RenderTarget* target, D3D11::Texture* texture, RenderContext& context, bool flipX,
                      bool flipY);

    BaseShader* GetEffect() const { return m_effect; }

private:
    // Takes the shared effect on first use; false when it cannot be made.
    bool AcquireEffect();
    // Draws the technique over the bound target with the texture as input (and `edge` as
    // "EDGETEXTURE"); every pass of the technique draws once.
    bool Draw(const char* technique, D3D11::Texture* texture, D3D11::Texture* edge = nullptr);
    // Draw with the target pushed.
    bool DrawOnTarget(D3D11::RenderTarget* target, const char* technique, D3D11::Texture* texture,
                      D3D11::Texture* edge);

    BaseShader* m_effect = nullptr;
};

} // namespace Orvane::Fwd
