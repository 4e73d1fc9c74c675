#pragma once
// The work the 2D render-layer node and the render-to-texture node share: rendering an
// offscreen layer's passes 0 and 1 through the layer's camera, copying the layer's colour
// target into an output texture, letting image generators and image-processing nodes below
// the node work on that texture, and showing the texture letter-boxed in the viewport.
// Main thread only.


#include <cstdint>

namespace Orvane::Core {
class BaseNode;
}
namespace Orvane::D3D11 {
class RenderTarget;
class Texture;
} // namespace Orvane::D3D11
namespace Orvane::Scenegraph {
class BaseCameraNode;
class BaseNode;
} // namespace Orvane::Scenegraph

namespace Orvane::Fwd {

class BaseGeometry;
class BaseShader;
class RenderContext;
class RenderLayer;
class RenderManager;

namespace OffscreenLayers {

// Makes the camera the context's: its view and projection matrices, focus parameters at the
// context time (into the depth-of-field parameters), near and far clip distances, and the
// view-projection matrices recomputed.
void UseCamera(Scenegraph::BaseCameraNode& camera, RenderContext& context);

// Renders passes 0 and 1 of the layer into its targets through its camera (the context's
// when it has none): per view of the camera the layer's elements of the pass are drawn with
// the projection moved by the camera's film offset (the sample jitter only when
// `filmOffset`). Phase-1 post effects of the layer run before pass 1, its multisampled
// targets are resolved and its phase-0 post effects run after it. The context's camera,
// matrices, time, eye position and multi-view sets come back afterwards, and no layer is
// current.
void RenderLayerPasses(RenderLayer& layer, RenderContext& context, RenderManager& renderManager, bool filmOffset);

// Copies the layer's composition colour target into `output` (borrowed with the colour
// target's size and format, single-sampled, when missing or when it no longer matches; the
// old one is given back). Multisampled targets are resolved. With the manager's linear-space
// lighting and an effect, the colour goes through the effect's "CopyResolveLinearToGamma".
// False, and nothing done, when the layer has no colour target or no output can be borrowed.
bool CopyLayerToOutput(RenderLayer& layer, D3D11::RenderTarget*& output, RenderContext& context,
                       RenderManager& renderManager, BaseShader* effect, BaseGeometry* quad);

// Applies the child-image rule to the children of `node`: disabled nodes and post-process
// nodes are skipped with their subtrees; an active generator draws over `output`; an active
// image-processing node processes `output` (its results other than `output` go back to the
// cache); neither has its subtree visited; cameras other than `layerCamera` and field nodes
// are skipped with their subtrees; the rule descends into any other node.
void ApplyChildImages(Scenegraph::BaseNode& node, RenderContext& context, D3D11::RenderTarget*& output,
                      const Core::BaseNode* layerCamera);

// Draws the texture letter-boxed into the context's viewport with technique "ColorNormal"
// ("ColorNormalAlpha" with `showAlpha`): a = viewport aspect / texture aspect, b = 1 / max(a,
// 1), "RTTTEXTURESCALE" = (b, a b). Nothing without effect, quad or texture.
void DrawPreview(BaseShader* effect, BaseGeometry* quad, D3D11::Texture* texture, bool showAlpha,
                 RenderContext& context);

// The scale "RTTTEXTURESCALE" of the preview for a viewport and a texture size.
void PreviewScale(float viewportWidth, float viewportHeight, float textureWidth, float textureHeight,
                  float& scaleX, float& scaleY);

// Gives a borrowed render target back to the render-target cache and nulls the pointer.
void GiveBack(D3D11::RenderTarget*& target);

// One shared quad geometry (Fwd::CreateQuadGeometry) per holder: the first user makes it,
// later users add a reference, the last release clears it.
class SharedQuad {
public:
    constexpr SharedQuad() = default;
    // Null when it cannot be made (the next call tries again).
    BaseGeometry* Acquire();
    void Release(BaseGeometry*& quad);
    BaseGeometry* Get() const { return m_instance; }

private:
    BaseGeometry* m_instance = nullptr;
};

} // namespace OffscreenLayers

} // namespace Orvane::Fwd
