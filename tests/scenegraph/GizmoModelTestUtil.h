#pragma once
// An editor object renderer over a small stand-in gizmo model: its layers hold flat polygons,
// hit tests project them through world x view x projection and answer a point inside one of
// their triangles or within 0.03 of an edge, as the engine's renderer does with its built-in
// model. Every gizmo-model draw and every hit test is recorded in order.
//
// The stand-in handles, in gizmo units: arrows along each axis from 0.1 to 1 (two crossed
// strips 0.1 wide), plane squares from 0.2 to 0.45 on their two axes, the same for the 2D
// move and scale handles in the XY plane.

#include "Core/Math/Colour.h"
#include "Core/Math/Matrix.h"
#include "Core/Math/Vector.h"
#include "scenegraph/EditorObjectRenderer.h"
#include "scenegraph/RenderContext.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace Orvane::Scenegraph::GizmoModelTesting {

struct ModelDraw {
    RenderContext* m_context = nullptr;
    Core::Matrix4 m_world;
    int32_t m_layer = 0;
    bool m_highlight = false;
    bool m_ignoreDepth = false;
};

using Polygon = std::vector<Core::Vector3>;

inline float SegmentDistance(const Core::Vector2& p, const Core::Vector2& a, const Core::Vector2& b)
{
    const Core::Vector2 d = b - a;
    const float lengthSq = d.x * d.x + d.y * d.y;
    float t = 0.0f;
    if (lengthSq > 0.0f)
        t = std::clamp(((p.x - a.x) * d.x + (p.y - a.y) * d.y) / lengthSq, 0.0f, 1.0f);
    return (a + d * t - p).Length();
}

// Inside by the signs of the two edge functions against the doubled area; a degenerate
// triangle has no inside.
inline bool InTriangle(const Core::Vector2& p, const Core::Vector2& a, const Core::Vector2& b, const Core::Vector2& c)
{
    float s = a.y * c.x - a.x * c.y + (c.y - a.y) * p.x + (a.x - c.x) * p.y;
    float t = a.x * b.y - a.y * b.x + (a.y - b.y) * p.x + (b.x - a.x) * p.y;
    const float area = (c.x - b.x) * a.y - b.y * c.x + (b.y - c.y) * a.x + b.x * c.y;
    if ((s < 0.0f) != (t < 0.0f))
        return false;
    if (area < 0.0f) {
        s = -s;
        t = -t;
    }
    return s > 0.0f && t > 0.0f && s + t <= std::fabs(area);
}

class ModelRenderer : public EditorObjectRenderer {
public:
    void DrawCone(RenderContext*, const Core::Matrix4&, const Core::Colour&) override {}
    void DrawBox(RenderContext*, const Core::Matrix4&, const Core::Colour&) override {}
    void DrawLines(RenderContext*, const Core::Matrix4&, const float*, const float*, uint32_t) override {}

    void DrawGizmoModel(RenderContext* context, const Core::Matrix4& world, int32_t layer, bool highlight,
                        bool ignoreDepth) override
    {
        m_draws.push_back(ModelDraw{context, world, layer, highlight, ignoreDepth});
    }

    bool HitTestGizmoModel(RenderContext* context, float x, float y, const Core::Matrix4& world,
                           int32_t layer) override
    {
        m_hitTests.push_back(layer);
        m_hitWorlds.push_back(world);
        auto found = m_layers.find(layer);
        if (!context || found == m_layers.end())
            return false;
        const Core::Matrix4 m = world * context->m_view * context->m_projection;
        const Core::Vector2 point(x, y);
        for (const Polygon& polygon : found->second) {
            std::vector<Core::Vector2> projected;
            for (const Core::Vector3& v : polygon) {
                const Core::Vector4 clip = Core::TransformVector4(Core::Vector4(v, 1.0f), m);
                projected.emplace_back(clip.x / clip.w, clip.y / clip.w);
            }
            for (size_t k = 2; k < projected.size(); ++k) {
                const Core::Vector2& a = projected[0];
                const Core::Vector2& b = projected[k - 1];
                const Core::Vector2& c = projected[k];
                if (InTriangle(point, a, b, c) || SegmentDistance(point, a, b) < 0.03f ||
                    SegmentDistance(point, b, c) < 0.03f || SegmentDistance(point, c, a) < 0.03f)
                    return true;
            }
        }
        return false;
    }

    void AddPolygon(int32_t layer, const Polygon& polygon) { m_layers[layer].push_back(polygon); }

    // An arrow along the axis from 0.1 to 1: two crossed strips 0.1 wide.
    void AddArrow(int32_t layer, int axis)
    {
        for (int across = 0; across < 3; ++across) {
            if (across == axis)
                continue;
            Polygon strip(4, Core::Vector3(0.0f, 0.0f, 0.0f));
            const float along[4] = {0.1f, 1.0f, 1.0f, 0.1f};
            const float side[4] = {-0.05f, -0.05f, 0.05f, 0.05f};
            for (int i = 0; i < 4; ++i) {
                strip[i][axis] = along[i];
                strip[i][across] = side[i];
            }
            AddPolygon(layer, strip);
        }
    }

    // The square 0.2..0.45 on the two axes.
    void AddPlaneSquare(int32_t layer, int first, int second)
    {
        Polygon square(4, Core::Vector3(0.0f, 0.0f, 0.0f));
        const float u[4] = {0.2f, 0.45f, 0.45f, 0.2f};
        const float v[4] = {0.2f, 0.2f, 0.45f, 0.45f};
        for (int i = 0; i < 4; ++i) {
            square[i][first] = u[i];
            square[i][second] = v[i];
        }
        AddPolygon(layer, square);
    }

    // Move handles at layers 3 to 8 and the 2D move handles at 31 to 33.
    void AddMoveHandles()
    {
        for (int axis = 0; axis < 3; ++axis)
            AddArrow(kLayerMove + axis, axis);
        AddPlaneSquare(kLayerMove + 3, 0, 1);
        AddPlaneSquare(kLayerMove + 4, 1, 2);
        AddPlaneSquare(kLayerMove + 5, 2, 0);
        AddArrow(kLayer2DMove, 0);
        AddArrow(kLayer2DMove + 1, 1);
        AddPlaneSquare(kLayer2DMove + 2, 0, 1);
    }

    std::map<int32_t, std::vector<Polygon>> m_layers;
    std::vector<ModelDraw> m_draws;
    std::vector<int32_t> m_hitTests;
    std::vector<Core::Matrix4> m_hitWorlds;
};

} // namespace Orvane::Scenegraph::GizmoModelTesting
