#include "scenegraph/Region2DNode.h"

#include "Core/Math/BoundingBox.h"

#include <array>
#include <cfloat>
#include <string>

namespace Orvane::Scenegraph {

namespace {

// The envelopes' names, made once: envelope 2i is "Point <i> X", 2i + 1 "Point <i> Y".
const std::array<std::string, 2 * Region2DNode::kMaxPoints>& PointEnvelopeNames()
{
    static const std::array<std::string, 2 * Region2DNode::kMaxPoints> names = [] {
        std::array<std::string, 2 * Region2DNode::kMaxPoints> made;
        for (uint32_t i = 0; i < Region2DNode::kMaxPoints; ++i) {
            made[2 * i] = "Point " + std::to_string(i) + " X";
            made[2 * i + 1] = "Point " + std::to_string(i) + " Y";
        }
        return made;
    }();
    return names;
}

} // namespace

Region2DNode::Region2DNode()
{
    const auto& names = PointEnvelopeNames();
    for (uint32_t i = 0; i < 2 * kMaxPoints; ++i)
        m_pointEnvelopes[i].m_name = names[i].c_str();
}

Region2DNode::~Region2DNode() = default;

uint64_t Region2DNode::GetTypeId() const { return kTypeId; }

uint32_t Region2DNode::GetEnvelopes(EnvelopeList& out)
{
    for (uint32_t i = 0; i < 2 * m_pointCount; ++i)
        out.Add(&m_pointEnvelopes[i]);
    return out.GetCount();
}

void Region2DNode::GetLocalBounds(Core::BoundingBox& out)
{
    out = Core::BoundingBox(Core::Vector3(FLT_MAX, FLT_MAX, FLT_MAX), Core::Vector3(-FLT_MAX, -FLT_MAX, -FLT_MAX));
}

bool Region2DNode::AddPoint(float x, float y)
{
    if (m_pointCount >= kMaxPoints)
        return false;
    m_points[m_pointCount][0] = x;
    m_points[m_pointCount][1] = y;
    m_pointEnvelopes[2 * m_pointCount].SetDefaultValue(x);
    m_pointEnvelopes[2 * m_pointCount + 1].SetDefaultValue(y);
    ++m_pointCount;
    return true;
}

void Region2DNode::UpdatePoints()
{
    for (uint32_t i = 0; i < m_pointCount; ++i) {
        m_points[i][0] = m_pointEnvelopes[2 * i].GetValue();
        m_points[i][1] = m_pointEnvelopes[2 * i + 1].GetValue();
    }
}

Envelope* Region2DNode::GetPointEnvelope(uint32_t point, uint32_t axis)
{
    if (point >= kMaxPoints || axis > 1)
        return nullptr;
    return &m_pointEnvelopes[2 * point + axis];
}

} // namespace Orvane::Scenegraph
