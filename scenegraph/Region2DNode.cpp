#include "scenegraph/Region2DNode.h"

#include "Core/Math/BoundingBox.h"
#include "Core/Math/Colour.h"
#include "Core/Renderer/BaseDrawContext.h"
#include "Core/Renderer/BaseRenderDevice.h"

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

void Region2DNode::DrawHelpers(RenderContext&)
{
    Core::BaseRenderDevice* device = Core::BaseRenderDevice::GetInstance();
    Core::BaseDrawContext* draw = device ? device->GetDrawContext() : nullptr;
    if (!draw)
        return;
    int32_t x = 0, y = 0, width = 0, height = 0;
    device->GetViewportRect(x, y, width, height);
    // Handles are square on screen: their height is scaled by the view's aspect.
    const float aspect = static_cast<float>(width) / static_cast<float>(height);
    UpdatePoints();
    device->SetViewportRect(0, 0, static_cast<uint32_t>(width), static_cast<uint32_t>(height));
    draw->m_modelTransform = Core::Matrix4();
    draw->m_viewportTransform = Core::Matrix4();

    if (m_pointCount >= 2) {
        Core::Vector2 segments[2 * kMaxPoints];
        Core::Vector2 polygon[kMaxPoints];
        for (uint32_t i = 0; i < m_pointCount; ++i) {
            const uint32_t next = (i + 1) % m_pointCount;
            segments[2 * i] = Core::Vector2(m_points[i][0], m_points[i][1]);
            segments[2 * i + 1] = Core::Vector2(m_points[next][0], m_points[next][1]);
            polygon[i] = segments[2 * i];
        }
        draw->RenderLines(segments, m_pointCount, Core::Colour(1.0f, 0.8f, 0.3f, 0.8f));
        draw->RenderPolygon(polygon, m_pointCount, Core::Colour(1.0f, 0.8f, 0.3f, 0.4f));
    }
    const auto handle = [&](uint32_t i, float half, const Core::Colour& colour) {
        const float px = m_points[i][0];
        const float py = m_points[i][1];
        draw->RenderRect(Core::Vector2(px - half, py - half * aspect), Core::Vector2(px + half, py + half * aspect),
                         colour);
    };
    for (uint32_t i = 0; i < m_pointCount; ++i)
        handle(i, 0.01f, Core::Colour(1.0f, 0.8f, 0.6f, 0.4f));
    if (m_markedPoint >= 0 && static_cast<uint32_t>(m_markedPoint) < m_pointCount)
        handle(static_cast<uint32_t>(m_markedPoint), 0.02f, Core::Colour(1.0f, 0.8f, 0.6f, 0.6f));
}

Envelope* Region2DNode::GetPointEnvelope(uint32_t point, uint32_t axis)
{
    if (point >= kMaxPoints || axis > 1)
        return nullptr;
    return &m_pointEnvelopes[2 * point + axis];
}

} // namespace Orvane::Scenegraph
