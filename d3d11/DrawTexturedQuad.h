#pragma once
// Draws a texture, or a flat colour, over a rectangle of the bound render target with one
// draw of six vertices that the vertex shader makes from the vertex index (no vertex or
// index buffer). The render device copies finished frames and feed regions with it; the
// scene forces the alpha of a view to 1 with it.
#include "Core/Renderer/RenderDeviceListener.h"
#include "Core/System/RefCounter.h"

#include <cstdint>

namespace Orvane::Core {
class Matrix4;
struct Colour;
struct Vector2;
struct Vector4;
} // namespace Orvane::Core

namespace Orvane::D3D11 {

class Shader;
class Texture;

class DrawTexturedQuad : public Core::RenderDeviceListener, public Core::RefCounter {
public:
    // No effect yet; registered with the render device.
    DrawTexturedQuad();
    ~DrawTexturedQuad() override;

    bool OnLostDevice() override { return true; }
    bool OnResetDevice() override { return true; }

    // Builds the effect from the embedded source; a second call is refused with a warning.
    // True even when the source fails to compile (every draw then does nothing).
    bool Create();

    // The texture over the quad scaled by scale after moving it by -offset in clip space;
    // scale (1, 1) and offset (0, 0) fill the target. linear picks the linear sampler,
    // outputAlphaAsRGB shows the alpha as grey with alpha 1, the flips mirror the
    // texture coordinates. borderColour is handed to the effect but not read here.
    void RenderQuad(Texture* texture, const Core::Vector2& scale, const Core::Vector2& offset, bool linear,
                    const Core::Colour& borderColour, bool outputAlphaAsRGB, bool flipX, bool flipY);
    // The unit quad (-1..1) transformed by the matrix, point-sampled, times quadColour,
    // alpha-blended.
    void RenderQuadTransformed(Texture* texture, const Core::Matrix4& transform, const Core::Colour& quadColour,
                               const Core::Colour& borderColour);
    // Copies sourceRect of the texture into destRect of the target, point-sampled; both
    // rectangles are (x0, y0, x1, y1) in 0..1 with y measured upwards from the bottom.
    void RenderRect(Texture* texture, const Core::Vector4& sourceRect, const Core::Vector4& destRect);
    // Sets the alpha of the covered pixels to 1 and keeps their colour.
    void RenderClearAlphaQuad(const Core::Vector2& scale, const Core::Vector2& offset, const Core::Colour& colour);
    // A flat colour alpha-blended over the quad.
    void RenderUntexturedQuadBlend(const Core::Vector2& scale, const Core::Vector2& offset,
                                   const Core::Colour& colour);
    // A flat colour alpha-blended over destRect.
    void RenderRectUntextured(const Core::Vector4& destRect, const Core::Colour& colour);

    Shader* GetShader() const { return m_shader; }

private:
    // Selects the technique and draws six vertices once per pass.
    void Draw(const char* techniqueName);
    void SetTexture(Texture* texture);
    void SetVector2(const char* semantic, const Core::Vector2& value);
    void SetVector4(const char* semantic, float x, float y, float z, float w);
    void SetInt(const char* semantic, int32_t value);

    Shader* m_shader = nullptr;
};

} // namespace Orvane::D3D11
