#include "scenegraph/Editable2DCurve.h"

#include <cfloat>
#include <cmath>

namespace Orvane::Scenegraph {

namespace {

struct Vec2 {
    float x;
    float y;
};

// The contour between points p and q at s, with their tangents as both ends' tangents.
Vec2 HermitePoint(const Editable2DCurve::Point& p, const Editable2DCurve::Point& q, float s)
{
    const float s2 = s * s;
    const float s3 = s2 * s;
    const float h01 = 3.0f * s2 - 2.0f * s3;
    const float h00 = 1.0f - h01;
    const float h10 = s3 - 2.0f * s2 + s;
    const float h11 = s3 - s2;
    return {h00 * p.GetX() + h01 * q.GetX() + h10 * p.GetTangentX() + h11 * q.GetTangentX(),
            h00 * p.GetY() + h01 * q.GetY() + h10 * p.GetTangentY() + h11 * q.GetTangentY()};
}

} // namespace

Editable2DCurve::Point::Point()
{
    for (Envelope& envelope : m_envelopes)
        envelope.m_name = "";
}

void Editable2DCurve::Point::SetNames(const std::string& x, const std::string& y, const std::string& tangentX,
                                      const std::string& tangentY)
{
    m_names[kX] = x;
    m_names[kY] = y;
    m_names[kTangentX] = tangentX;
    m_names[kTangentY] = tangentY;
    for (uint32_t i = 0; i < kNumChannels; ++i)
        m_envelopes[i].m_name = m_names[i].c_str();
}

Editable2DCurve::Editable2DCurve() = default;

Editable2DCurve::~Editable2DCurve()
{
    for (uint32_t i = 0; i < m_points.GetCount(); ++i)
        delete *m_points.At(i);
    m_points.Free();
}

Editable2DCurve::Point* Editable2DCurve::AddPoint()
{
    auto* point = new Point();
    // The point envelopes are bound to the owner's properties, not offered as inputs.
    for (uint32_t i = 0; i < Point::kNumChannels; ++i)
        point->GetEnvelope(i).m_flags &= ~Core::Envelope::kFlagExposed;
    m_points.PushBack(point);
    m_changed = 1;
    return point;
}

void Editable2DCurve::Clear()
{
    for (uint32_t i = 0; i < m_points.GetCount(); ++i)
        delete *m_points.At(i);
    m_points.Clear();
    m_changed = 1;
}

uint32_t Editable2DCurve::GetEnvelopes(EnvelopeList& out)
{
    for (uint32_t i = 0; i < m_points.GetCount(); ++i) {
        Point* point = *m_points.At(i);
        for (uint32_t channel = 0; channel < Point::kNumChannels; ++channel)
            out.Add(&point->GetEnvelope(channel));
    }
    return m_points.GetCount() * Point::kNumChannels;
}

int32_t Editable2DCurve::FindNearestPoint(float x, float y) const
{
    int32_t best = -1;
    float bestDistance = FLT_MAX;
    for (uint32_t i = 0; i < m_points.GetCount(); ++i) {
        const Point& point = **m_points.At(i);
        const float dx = point.GetX() - x;
        const float dy = point.GetY() - y;
        const float distance = std::sqrt(dx * dx + dy * dy);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = static_cast<int32_t>(i);
        }
    }
    return best >= 0 && bestDistance < kPickDistance ? best : -1;
}

int32_t Editable2DCurve::FindNearestSegment(float x, float y, float& distance) const
{
    distance = FLT_MAX;
    int32_t result = -1;
    const uint32_t count = m_points.GetCount();
    for (uint32_t i = 0; i < count; ++i) {
        const Point& p = **m_points.At(i);
        const Point& q = **m_points.At((i + 1) % count);
        for (uint32_t j = 0; j < kSegmentSamples; ++j) {
            const Vec2 a = HermitePoint(p, q, static_cast<float>(j) / kSegmentSamples);
            const Vec2 b = HermitePoint(p, q, static_cast<float>(j + 1) / kSegmentSamples);
            const float dx = b.x - a.x;
            const float dy = b.y - a.y;
            // A piece of zero length measures to its start point.
            float u = ((x - a.x) * dx + (y - a.y) * dy) / std::fmax(dx * dx + dy * dy, 1e-4f);
            u = std::fmin(std::fmax(u, 0.0f), 1.0f);
            const float ex = a.x + u * dx - x;
            const float ey = a.y + u * dy - y;
            const float d = std::sqrt(ex * ex + ey * ey);
            if (d < distance) {
                distance = d;
                result = static_cast<int32_t>(i);
            }
        }
    }
    return result;
}

} // namespace Orvane::Scenegraph
