#include "Core/Renderer/BaseDrawContext.h"

namespace Orvane::Core {

BaseDrawContext::~BaseDrawContext() = default;

void BaseDrawContext::SetViewportTransform(int32_t x, int32_t y, int32_t width, int32_t height)
{
    // Clip space to the unit square (y down), then the unit square to pixels; the
    // pixel-to-clip transform is the inverse of the product.
    const Matrix4 clipToUnit(0.5f, 0.0f, 0.0f, 0.0f,
                             0.0f, -0.5f, 0.0f, 0.0f,
                             0.0f, 0.0f, 1.0f, 0.0f,
                             0.5f, 0.5f, 0.0f, 1.0f);
    const Matrix4 unitToPixels(static_cast<float>(width), 0.0f, 0.0f, 0.0f,
                               0.0f, static_cast<float>(height), 0.0f, 0.0f,
                               0.0f, 0.0f, 1.0f, 0.0f,
                               static_cast<float>(x), static_cast<float>(y), 0.0f, 1.0f);
    m_viewportTransform = Matrix4::Inverse(clipToUnit * unitToPixels);
}

void BaseDrawContext::SetScissorRect(int32_t, int32_t, int32_t, int32_t) {}

void BaseDrawContext::RenderGradientRect(const Vector2& min, const Vector2& max, const Colour& topColour,
                                         const Colour&)
{
    RenderRect(min, max, topColour);
}

} // namespace Orvane::Core
