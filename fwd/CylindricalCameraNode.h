#pragma once
// The cylindrical camera as the renderer has it: four square views around the camera are
// drawn side by side into the render layer's targets; after the layer's resolve they are
// unrolled into one 360-degree band of the output size, which replaces the layer's colour
// target. Depth and motion stay as rendered.

#include "scenegraph/CylindricalCameraNode.h"

#include <cstdint>

namespace Orvane::Fwd {

class BaseGeometry;
class BaseShader;

class CylindricalCameraNode : public Scenegraph::CylindricalCameraNode {
public:
    CylindricalCameraNode();
    ~CylindricalCameraNode() override;

    // Draws the four views with "ConvertToCylindrical" into a new colour target of the
    // output size that becomes the layer's composite target. Without a layer, a composite
    // target, an output size or the technique the layer is left as rendered.
    void ComposeViews(Scenegraph::RenderContext& context, Scenegraph::BaseRenderManager* renderManager) override;
    // Four views at headings 0, 90, 180 and 270 degrees in one row.
    void PrepareViews(Scenegraph::RenderContext& context) override;

    // The effect of a linked "Shader" resource; null takes the built-in one. Not owned.
    void SetCustomEffect(BaseShader* effect) { m_customEffect = effect; }
    BaseShader* GetCustomEffect() const { return m_customEffect; }
    // The custom effect, else the shared "CylinderCameraShader".
    BaseShader* GetActiveEffect();

    // The rotation of view i (0..3): heading i x 90 degrees, pitch 0.
    static Core::Matrix4 GetViewRotation(int32_t view);

private:
    void AcquireSharedObjects();

    BaseGeometry* m_triangle = nullptr;    // shared full-screen triangle
    BaseShader* m_customEffect = nullptr;
    BaseShader* m_builtInEffect = nullptr; // shared
    bool m_reportedMissingTechnique = false;
};

} // namespace Orvane::Fwd
