#include "scenegraph/SplineNode.h"

#include "Core/Math/Matrix.h"
#include "scenegraph/PointArrayNode.h"

#include <algorithm>
#include <cmath>

namespace Orvane::Scenegraph {

namespace {

// The unit vector of v; a vector of length 0 stays as it is.
Core::Vector3 SplineNormalised(const Core::Vector3& v)
{
    const float length = v.Length();
    return length > 0.0f ? v * (1.0f / length) : v;
}

Core::Vector3 SplineRow(const Core::Matrix4& m, int row)
{
    return {m.m[row][0], m.m[row][1], m.m[row][2]};
}

struct HermiteWeights {
    float h00, h01, h10, h11;
    explicit HermiteWeights(float s)
    {
        const float s2 = s * s;
        const float s3 = s2 * s;
        h01 = 3.0f * s2 - 2.0f * s3;
        h00 = 1.0f - h01;
        h10 = s3 - 2.0f * s2 + s;
        h11 = s3 - s2;
    }
    Core::Vector3 Blend(const Core::Vector3& a, const Core::Vector3& b, const Core::Vector3& ta,
                        const Core::Vector3& tb) const
    {
        return a * h00 + b * h01 + ta * h10 + tb * h11;
    }
};

// One spline point from a source's position, rotation (pitch, heading, bank), scale and
// the matrix of the space it lives in.
SplineNode::SplinePoint MakePoint(const Core::Vector3& position, const Core::Vector3& rotation,
                                  const Core::Vector3& scale, const Core::Matrix4& space, uint32_t index)
{
    SplineNode::SplinePoint point;
    const Core::Matrix4 m = Core::Matrix4::RotationHPB(rotation.x, rotation.y, rotation.z) * space;
    point.m_position = Core::TransformPoint(position, space);
    point.m_up = SplineNormalised(SplineRow(m, 1));
    point.m_tangentOut = SplineRow(m, 2) * scale.z;
    point.m_scale = scale;
    point.m_paramStart = static_cast<float>(index);
    point.m_paramEnd = static_cast<float>(index + 1);
    return point;
}

} // namespace

SplineNode::SplineNode()
{
    m_splineNodes.AddAcceptedType(Node::kTypeId);
    m_splineNodes.AddAcceptedType(PointArrayNode::kPrime);
}

SplineNode::~SplineNode() = default;

// ---- overrides ------------------------------------------------------------------------------

void SplineNode::BeginFrame(BaseNode* parent, RenderContext* context, BaseRenderManager* renderManager)
{
    Node::BeginFrame(parent, context, renderManager);
    Rebuild();
}

uint32_t SplineNode::GetInputs(InputList& out)
{
    out.Add(&m_splineNodes);
    return Node::GetInputs(out);
}

uint32_t SplineNode::GetEnvelopes(EnvelopeList& out)
{
    Node::GetEnvelopes(out);
    out.Add(&m_smoothness);
    return out.GetCount();
}

void SplineNode::CopyTo(BaseNode* destination)
{
    Node::CopyTo(destination);
    if (!destination || destination == this || !destination->IsKindOf(kTypeId))
        return;
    auto* spline = static_cast<SplineNode*>(destination);
    spline->m_looping = m_looping;
    spline->m_explicit = m_explicit;
    if (m_explicit) {
        spline->SetPoints(m_points.GetBuffer(), m_points.GetCount());
    } else {
        spline->m_gatherFromInputs = 1;
        spline->m_rebuildRequested = 1;
    }
}

void SplineNode::OnSplineChanged(uint32_t) {}

// ---- rebuilding ---------------------------------------------------------------------------------

uint32_t SplineNode::NextIndex(uint32_t index) const
{
    const uint32_t count = m_points.GetCount();
    if (index + 1 < count)
        return index + 1;
    return m_looping ? 0 : index;
}

void SplineNode::SetPoints(const SplinePoint* points, uint32_t count)
{
    if (points == m_points.GetBuffer())
        return; // already ours
    m_points.Clear();
    for (uint32_t i = 0; points && i < count; ++i)
        m_points.PushBack(points[i]);
    m_gatherFromInputs = 0;
    m_explicit = 1;
    m_rebuildRequested = 1;
}

void SplineNode::GatherPoints()
{
    m_points.Clear();
    const uint32_t connections = m_splineNodes.GetConnectionCount();
    if (connections == 0)
        return;
    m_rebuildRequested = 1;

    // A point array among the active sources takes precedence over everything else.
    for (uint32_t i = 0; i < connections; ++i) {
        Core::BaseNode* node = m_splineNodes.GetNode(i);
        if (!node || !(node->m_flags & Core::BaseNode::kFlagActive) || !node->IsKindOf(PointArrayNode::kPrime))
            continue;
        auto* array = static_cast<PointArrayNode*>(node);
        for (uint32_t p = 0; p < array->GetNumPoints(); ++p) {
            const PointArrayNode::Point& source = array->GetPoint(p);
            m_points.PushBack(MakePoint(source.m_position, source.m_rotation, source.m_scale, array->m_world, p));
        }
        return;
    }

    for (uint32_t i = 0; i < connections; ++i) {
        Core::BaseNode* node = m_splineNodes.GetNode(i);
        if (!node || !(node->m_flags & Core::BaseNode::kFlagActive) || !node->IsKindOf(Node::kTypeId))
            continue;
        auto* source = static_cast<Node*>(node);
        auto value = [source](uint32_t channel) { return source->GetTransformEnvelope(channel)->GetValue(); };
        const Core::Vector3 position(value(kPositionX), value(kPositionY), value(kPositionZ));
        const Core::Vector3 rotation(value(kRotationPitch), value(kRotationHeading), value(kRotationBank));
        const Core::Vector3 scale(value(kScaleX), value(kScaleY), value(kScaleZ));
        // The source's parent frame: its world matrix before its own local transform.
        m_points.PushBack(MakePoint(position, rotation, scale, source->m_parentFrame, m_points.GetCount()));
    }
}

void SplineNode::ComputeAutomaticTangents()
{
    const uint32_t count = m_points.GetCount();
    const float smoothness = m_smoothness.GetValue();
    Core::Vector3 up(0.0f, 1.0f, 0.0f);
    for (uint32_t i = 0; i < count; ++i) {
        SplinePoint& point = *m_points.At(i);
        const uint32_t previous = i > 0 ? i - 1 : (m_looping ? count - 1 : 0);
        const Core::Vector3 d =
            SplineNormalised(m_points.At(NextIndex(i))->m_position - m_points.At(previous)->m_position);
        const float length = m_scaleTangentsBySource ? smoothness * point.m_tangentOut.Length() : smoothness;
        point.m_tangentOut = d * length;
        const Core::Vector3 side = SplineNormalised(Core::Cross(up, d));
        up = SplineNormalised(Core::Cross(d, side));
        point.m_up = up;
    }
}

void SplineNode::ComputeTcbTangents()
{
    const uint32_t count = m_points.GetCount();
    auto t = [this](uint32_t index) { return m_points.At(index)->m_paramStart; };
    for (uint32_t j = 0; j < count; ++j) {
        SplinePoint& point = *m_points.At(j);
        const uint32_t n = NextIndex(j);
        const uint32_t nn = NextIndex(n);
        const float tension = point.m_tension;
        const float continuity = point.m_continuity;
        const float bias = point.m_bias;
        float m = 0.0f;
        float l = 1.0f;
        if (j > 0 && j + 1 < count) {
            m = (1.0f + continuity) * (1.0f - tension) * (1.0f + bias);
            l = (t(j + 1) - t(j)) / (t(j + 1) - t(j - 1));
        }
        const float o = (1.0f - continuity) * (1.0f - tension) * (1.0f - bias);

        // The weights of the incoming tangent, from the following point's settings.
        const SplinePoint& following = *m_points.At(j + 1 < count ? j + 1 : j);
        const float x = (1.0f - following.m_continuity) * (1.0f - following.m_tension) * (1.0f + following.m_bias);
        float y = 0.0f;
        float z = 1.0f;
        if (j + 2 < count) {
            y = (1.0f + following.m_continuity) * (1.0f - following.m_tension) * (1.0f - following.m_bias);
            z = (t(j + 1) - t(j)) / (t(j + 2) - t(j));
        }

        auto tangents = [&](Core::Vector3 SplinePoint::*field, Core::Vector3& out, Core::Vector3& in) {
            const Core::Vector3& v = point.*field;
            const Core::Vector3& vn = m_points.At(n)->*field;
            const Core::Vector3& vnn = m_points.At(nn)->*field;
            const Core::Vector3 before = j > 0 ? (v - m_points.At(j - 1)->*field) * m : Core::Vector3();
            out = (before + (vn - v) * o) * l;
            in = ((vn - v) * x + (vnn - vn) * y) * z;
        };
        tangents(&SplinePoint::m_scale, point.m_scaleTangentOut, point.m_scaleTangentIn);
        tangents(&SplinePoint::m_up, point.m_upTangentOut, point.m_upTangentIn);
    }
}

void SplineNode::MeasureArcLength()
{
    const uint32_t count = m_points.GetCount();
    constexpr uint32_t kSamples = 24;
    float length = 1e-5f;
    Core::Vector3 previous = m_points.At(0)->m_position;
    for (uint32_t j = 0; j < count; ++j) {
        SplinePoint& point = *m_points.At(j);
        point.m_arcStart = length;
        for (uint32_t k = 0; k < kSamples; ++k) {
            const HermiteWeights w(static_cast<float>(k) / kSamples);
            const Core::Vector3 sample =
                w.Blend(point.m_position, point.m_nextPosition, point.m_tangentOut, point.m_tangentIn);
            length += (sample - previous).Length();
            previous = sample;
        }
        point.m_arcEnd = length;
    }

    if (m_parameterMode == 1) {
        for (uint32_t j = 0; j < count; ++j) {
            m_points.At(j)->m_paramStart = m_points.At(j)->m_arcStart;
            m_points.At(j)->m_paramEnd = m_points.At(j)->m_arcEnd;
        }
        m_parameterRange = length;
    } else {
        m_parameterRange = static_cast<float>(count);
    }
    for (uint32_t j = 0; j < count; ++j) {
        m_points.At(j)->m_arcStart /= length;
        m_points.At(j)->m_arcEnd /= length;
    }
}

bool SplineNode::Rebuild()
{
    if (m_gatherFromInputs) {
        GatherPoints();
        if (m_points.GetCount() == 0)
            return false;
        if (m_automaticTangents)
            ComputeAutomaticTangents();
        for (uint32_t i = 0; i < m_points.GetCount(); ++i) {
            SplinePoint& point = *m_points.At(i);
            const SplinePoint& next = *m_points.At(NextIndex(i));
            point.m_nextPosition = next.m_position;
            point.m_tension = 1.0f - 0.33f * point.m_scale.z;
            point.m_continuity = 0.0f;
            point.m_bias = 0.0f;
            point.m_tangentIn = next.m_tangentOut;
        }
    } else if (m_rebuildRequested) {
        for (uint32_t i = 0; i < m_points.GetCount(); ++i) {
            m_points.At(i)->m_paramStart = static_cast<float>(i);
            m_points.At(i)->m_paramEnd = static_cast<float>(i + 1);
        }
    }
    const uint32_t count = m_points.GetCount();
    if (count == 0)
        return false;
    // Explicit points are derived once and then kept until they are set again.
    if (!m_rebuildRequested)
        return true;

    ComputeTcbTangents();
    MeasureArcLength();
    if (m_normaliseParameter && m_parameterRange > 0.0f) {
        for (uint32_t j = 0; j < count; ++j) {
            m_points.At(j)->m_paramStart /= m_parameterRange;
            m_points.At(j)->m_paramEnd /= m_parameterRange;
        }
        m_parameterRange = 1.0f;
    }
    if (!m_looping)
        m_parameterRange = m_points.At(count - 1)->m_paramStart + 1e-4f;

    OnSplineChanged(count);
    m_rebuildRequested = 0;
    return true;
}

// ---- evaluation ----------------------------------------------------------------------------------------

float SplineNode::WrapParameter(float t) const
{
    if (m_looping) {
        if (m_parameterRange <= 0.0f)
            return 0.0f;
        if (t < 0.0f)
            t += 100.0f * m_parameterRange;
        return std::fmod(t, m_parameterRange);
    }
    return std::clamp(t, 0.0f, m_parameterRange);
}

uint32_t SplineNode::FindSegment(float t) const
{
    if (m_looping && m_parameterRange > 0.0f && t >= m_parameterRange)
        t = std::fmod(t, m_parameterRange);
    const uint32_t count = m_points.GetCount();
    if (count <= 1)
        return 0;
    for (uint32_t n = 0; n + 1 < count; ++n) {
        if (t < m_points.At(n + 1)->m_paramStart)
            return n;
    }
    return count - 1;
}

float SplineNode::SegmentPosition(uint32_t i, float t) const
{
    const SplinePoint& point = *m_points.At(i);
    const float span = point.m_paramEnd - point.m_paramStart;
    // Coincident points in arc-length mode give a segment without length.
    return span != 0.0f ? (t - point.m_paramStart) / span : 0.0f;
}

void SplineNode::EvaluateFrame(float t, Core::Vector3& position, Core::Vector3& direction, Core::Vector3& up) const
{
    const uint32_t count = m_points.GetCount();
    if (count == 0) {
        position = Core::Vector3();
        direction = Core::Vector3(0.0f, 0.0f, 1.0f);
        return;
    }
    t = WrapParameter(t);
    const uint32_t i = FindSegment(t);
    const float s = SegmentPosition(i, t);
    const SplinePoint& point = *m_points.At(i);
    const uint32_t nextUp = m_looping ? (i + 1) % count : std::min(i + 1, count - 1);

    const HermiteWeights w(s);
    position = w.Blend(point.m_position, point.m_nextPosition, point.m_tangentOut, point.m_tangentIn);
    const float s2 = s * s;
    direction = SplineNormalised(point.m_position * (6.0f * s2 - 6.0f * s) + point.m_nextPosition * (6.0f * s - 6.0f * s2) +
                           point.m_tangentOut * (3.0f * s2 - 4.0f * s + 1.0f) + point.m_tangentIn * (3.0f * s2 - 2.0f * s));
    up = SplineNormalised(w.Blend(point.m_up, m_points.At(nextUp)->m_up, point.m_upTangentOut, point.m_upTangentIn));

    position = Core::TransformPoint(position, m_world);
    direction = SplineNormalised(Core::TransformNormal(direction, m_world));
    up = SplineNormalised(Core::TransformNormal(up, m_world));
}

Core::Vector3 SplineNode::EvaluateScale(float t) const
{
    const uint32_t count = m_points.GetCount();
    if (count == 0)
        return Core::Vector3(1.0f, 1.0f, 1.0f);
    t = WrapParameter(t);
    const uint32_t i = FindSegment(t);
    const float s = SegmentPosition(i, t);
    const uint32_t a = i > 0 ? i - 1 : 0;
    const uint32_t c = m_looping ? (i + 1) % count : std::min(i + 1, count - 1);
    const uint32_t d = m_looping ? (i + 2) % count : std::min(i + 2, count - 1);
    const float s2 = s * s;
    const float s3 = s2 * s;
    return m_points.At(a)->m_scale * (s2 - 0.5f * s3 - 0.5f * s) +
           m_points.At(i)->m_scale * (1.5f * s3 - 2.5f * s2 + 1.0f) +
           m_points.At(c)->m_scale * (2.0f * s2 - 1.5f * s3 + 0.5f * s) +
           m_points.At(d)->m_scale * (0.5f * s3 - 0.5f * s2);
}

} // namespace Orvane::Scenegraph
