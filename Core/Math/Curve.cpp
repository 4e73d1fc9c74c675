#include "Core/Math/Curve.h"

namespace Orvane::Core {

void SimpleCurve::SetConstant(float value)
{
    for (Vector2& p : m_points)
        p = Vector2(1.0f, value);
    m_count = 1;
}

float SimpleCurve::Evaluate(float x) const
{
    const uint32_t count = m_count < kMaxPoints ? m_count : kMaxPoints;
    if (count <= 1 || x <= m_points[0].x)
        return m_points[0].y;
    Vector2 previous = m_points[0];
    for (uint32_t i = 1; i < count; ++i) {
        const Vector2& p = m_points[i];
        if (x < p.x) {
            float t = (x - previous.x) / (p.x - previous.x);
            if (t < 0.0f)
                t = 0.0f;
            if (t > 1.0f)
                t = 1.0f;
            const float s = t * t * t * (t * (6.0f * t - 15.0f) + 10.0f);
            return previous.y + (p.y - previous.y) * s;
        }
        previous = p;
    }
    return m_points[count - 1].y;
}

// (1 - t) a + t b: exact at both ends, so a segment's last sample equals the next
// segment's first control point.
static Vector2 Lerp(const Vector2& a, const Vector2& b, float t) { return a * (1.0f - t) + b * t; }

void GlyphContour::AddPoint(const Vector2& p)
{
    const uint32_t count = m_points.GetCount();
    if (count > 0 && *m_points.At(count - 1) == p)
        return;
    m_points.PushBack(p);
}

void GlyphContour::AddQuadraticSegment()
{
    for (int k = 0; k <= 10; ++k) {
        const float t = static_cast<float>(k) * 0.1f;
        const Vector2 a = Lerp(m_p0, m_p1, t);
        const Vector2 b = Lerp(m_p1, m_p2, t);
        AddPoint(Lerp(a, b, t));
    }
}

void GlyphContour::AddCubicSegment()
{
    for (int k = 0; k <= 10; ++k) {
        const float t = static_cast<float>(k) * 0.1f;
        const Vector2 a = Lerp(m_p0, m_p1, t);
        const Vector2 b = Lerp(m_p1, m_p2, t);
        const Vector2 c = Lerp(m_p2, m_p3, t);
        const Vector2 ab = Lerp(a, b, t);
        const Vector2 bc = Lerp(b, c, t);
        AddPoint(Lerp(ab, bc, t));
    }
}

} // namespace Orvane::Core
