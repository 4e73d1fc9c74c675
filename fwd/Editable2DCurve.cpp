#include "fwd/Editable2DCurve.h"

#include "Core/Math/Matrix.h"
#include "scenegraph/EditorObjectRenderer.h"

namespace Orvane::Fwd {

void Editable2DCurve::BuildGizmoLines(uint32_t width, uint32_t height, std::vector<float>& positions,
                                      std::vector<float>& colours) const
{
    positions.clear();
    colours.clear();
    const float aspect = height > 0 && width > 0 ? static_cast<float>(height) / static_cast<float>(width) : 1.0f;
    const float size = 0.02f;
    auto line = [&](float x0, float y0, float x1, float y1, const float colour[4]) {
        for (float v : {x0, y0, 0.0f, x1, y1, 0.0f})
            positions.push_back(v);
        for (int end = 0; end < 2; ++end)
            colours.insert(colours.end(), colour, colour + 4);
    };
    const float pointColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    const float selectedColour[4] = {1.0f, 0.8f, 0.2f, 1.0f};
    const float tangentColour[4] = {0.3f, 0.7f, 1.0f, 1.0f};
    for (uint32_t i = 0; i < GetNumPoints(); ++i) {
        const Point* point = GetPoint(i);
        const float x = point->GetX();
        const float y = point->GetY();
        const float* colour = static_cast<int32_t>(i) == m_selectedPoint ? selectedColour : pointColour;
        line(x - size * aspect, y - size, x + size * aspect, y + size, colour);
        line(x - size * aspect, y + size, x + size * aspect, y - size, colour);
        line(x, y, x + point->GetTangentX(), y + point->GetTangentY(), tangentColour);
    }
}

void Editable2DCurve::DrawGizmo(Scenegraph::RenderContext& context, uint32_t width, uint32_t height)
{
    if (!m_drawContext || GetNumPoints() == 0)
        return;
    std::vector<float> positions;
    std::vector<float> colours;
    BuildGizmoLines(width, height, positions, colours);
    m_drawContext->DrawLines(&context, Core::Matrix4::Identity(), positions.data(), colours.data(),
                             static_cast<uint32_t>(positions.size() / 6));
}

} // namespace Orvane::Fwd
