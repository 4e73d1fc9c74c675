#pragma once
// The immediate-mode 2D/3D drawing interface (rectangles, lines, polygons, text, textured
// regions) that the device layer implements. The base keeps the two transforms every
// drawing call uses; implementations draw with model x pixel-to-clip as the
// world-view-projection matrix (row vectors, translation in the fourth row).

#include "Core/Math/Colour.h"
#include "Core/Math/Matrix.h"
#include "Core/Math/Vector.h"
#include "Core/System/RefCounter.h"

#include <cstdint>

namespace Orvane::Core {

class BaseTexture;

class BaseDrawContext : public RefCounter {
public:
    // Both transforms start as the identity. Callers may set them directly.
    Matrix4 m_modelTransform;
    Matrix4 m_viewportTransform; // pixel to clip space

    BaseDrawContext() = default;
    ~BaseDrawContext() override;

    // Pixel-to-clip transform of a viewport: pixel (px, py) goes to
    // clip x = 2 (px - x) / width - 1, clip y = 1 - 2 (py - y) / height; z and w kept.
    // The model transform is not touched.
    void SetViewportTransform(int32_t x, int32_t y, int32_t width, int32_t height);

    // The base sets no scissor.
    virtual void SetScissorRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
    virtual void RenderRect(const Vector2& min, const Vector2& max, const Colour& colour) = 0;
    virtual void RenderRectAtDepth(const Vector3& min, const Vector2& max, const Colour& colour) = 0;
    // The base draws the rectangle in the top colour.
    virtual void RenderGradientRect(const Vector2& min, const Vector2& max, const Colour& topColour,
                                    const Colour& bottomColour);
    // Two points per segment.
    virtual void RenderLines(const Vector2* points, uint32_t segmentCount, const Colour& colour) = 0;
    virtual void RenderThickPolyline(const Vector2* points, uint32_t pointCount, const Colour& colour,
                                     float halfWidth) = 0;
    virtual void RenderPolygon(const Vector2* points, uint32_t pointCount, const Colour& colour) = 0;
    virtual void RenderText(const char* fontName, float size, const char* text, const Vector2& position,
                            float scale, const Colour& colour, float angleDegrees) = 0;
    virtual int32_t GetTextWidth(const char* fontName, float size, const char* text) = 0;
    virtual void RenderLines3D(const Vector3* points, uint32_t segmentCount, const Colour& colour) = 0;
    virtual BaseTexture* FindTexture(const char* name) = 0;
    virtual BaseTexture* FindTextureById(int32_t id) = 0;
    virtual BaseTexture* CreateTexture(int32_t id, const char* name, const uint8_t* pixels, uint32_t width,
                                       uint32_t height, uint32_t bitsPerPixel) = 0;
    virtual void RenderTextureRegion(BaseTexture* texture, const Vector2& min, const Vector2& max,
                                     const Vector2& texelMin, const Vector2& texelMax, const Colour& colour,
                                     int32_t blendMode) = 0;
    virtual void RenderTextureRegionMasked(BaseTexture* texture, BaseTexture* alphaTexture, const Vector2& min,
                                           const Vector2& max, const Vector2& texelMin, const Vector2& texelMax,
                                           const Colour& colour, int32_t blendMode) = 0;
};

} // namespace Orvane::Core
