#pragma once
// The fisheye camera as the renderer has it: the six cube faces are drawn side by side into
// the render layer's targets (a grid four faces wide); after the layer's resolve they are
// copied into cube arrays and mapped into one fisheye picture of the output size, which
// replaces the layer's colour (and depth) targets. The motion target stays as rendered.

#include "scenegraph/FishEyeCameraNode.h"

#include <cstdint>

namespace Orvane::Fwd {

class BaseGeometry;
class BaseShader;
class RenderContext;
class RenderLayer;

class FishEyeCameraNode : public Scenegraph::FishEyeCameraNode {
public:
    FishEyeCameraNode();
    ~FishEyeCameraNode() override;

    // The camera gizmo, unless this camera is the one being drawn through.
    void DrawHelpers(Scenegraph::RenderContext& context) override;
    // Copies the six faces into cube arrays and maps them with "CubeToFishEye" into new
    // targets of the output size that become the layer's. Without a layer, a composite
    // target, an output size or the techniques the layer is left as rendered.
    void ComposeViews(Scenegraph::RenderContext& context, Scenegraph::BaseRenderManager* renderManager) override;
    // Six square views, one per cube face, in a grid four faces wide.
    void PrepareViews(Scenegraph::RenderContext& context) override;

    // The effect of a linked "Shader" resource; null takes the built-in one. Not owned.
    void SetCustomEffect(BaseShader* effect) { m_customEffect = effect; }
    BaseShader* GetCustomEffect() const { return m_customEffect; }
    // The effect the resolve uses: the custom one, else the shared "FishEyeCameraShader".
    BaseShader* GetActiveEffect();

private:
    void AcquireSharedObjects();

    BaseGeometry* m_triangle = nullptr;      // shared full-screen triangle
    BaseShader* m_customEffect = nullptr;
    BaseShader* m_builtInEffect = nullptr;   // shared
    bool m_reportedMissingTechnique = false; // the resolve says once that it cannot draw
};

} // namespace Orvane::Fwd
