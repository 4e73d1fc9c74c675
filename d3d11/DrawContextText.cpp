// The draw context's text: one distance-field font per name, built at a character height of
// 64 on first use and kept until the draw context goes.
#include "d3d11/DrawContext.h"

#include "Core/Math/Matrix.h"
#include "d3d11/SDFText.h"
#include "d3d11/Shader.h"

#include <cmath>
#include <limits>

namespace Orvane::D3D11 {

namespace {
constexpr int32_t kFontHeight = 64;
constexpr double kDegreesToRadians = 0.017453292519943295;
} // namespace

SDFText* DrawContext::FindFont(const char* fontName)
{
    if (!fontName)
        return nullptr;
    // The last matching entry wins.
    SDFText* found = nullptr;
    for (uint32_t i = 0; i < m_fonts.GetCount(); ++i) {
        SDFText* font = *m_fonts.At(i);
        if (font->GetCharacterHeight() == kFontHeight && font->GetFontName() == fontName)
            found = font;
    }
    if (found)
        return found;
    // A font that cannot be built is not kept, so the next call tries again.
    auto* font = new SDFText();
    if (!font->Create(fontName, kFontHeight)) {
        font->Release();
        return nullptr;
    }
    m_fonts.PushBack(font);
    return font;
}

void DrawContext::ReleaseFont(SDFText* font)
{
    if (font)
        font->Release();
}

void DrawContext::RenderText(const char* fontName, float size, const char* text, const Core::Vector2& position,
                             float scale, const Core::Colour& colour, float angleDegrees)
{
    if (!(size >= 1.0f) || !text || !m_shader || !m_shader->GetEffect())
        return;
    SDFText* font = FindFont(fontName);
    if (!font)
        return;
    // Turned about z by the angle (clockwise on screen for a positive angle), with the
    // text's origin moved to the position, then the context's own transforms.
    const float a = static_cast<float>(-static_cast<double>(angleDegrees) * kDegreesToRadians);
    const float c = std::cos(a);
    const float s = std::sin(a);
    const Core::Matrix4 rotation(c, s, 0.0f, 0.0f, -s, c, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, position.x, position.y,
                                 0.0f, 1.0f);
    const Core::Matrix4 transform = rotation * (m_modelTransform * m_viewportTransform);
    font->RenderTextTransformed(text, Core::Vector2(0.0f, 0.0f), size * scale, colour, transform);
}

int32_t DrawContext::GetTextWidth(const char* fontName, float size, const char* text)
{
    if (!(size >= 1.0f) || !text)
        return 0;
    SDFText* font = FindFont(fontName);
    if (!font)
        return 0;
    const float width = font->MeasureText(text) * size;
    if (!(width < 2147483520.0f)) // the largest float below 2^31
        return width > 0.0f ? std::numeric_limits<int32_t>::max() : 0;
    return static_cast<int32_t>(width);
}

} // namespace Orvane::D3D11
