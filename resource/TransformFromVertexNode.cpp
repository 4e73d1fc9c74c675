#include "resource/TransformFromVertexNode.h"

#include "resource/Object.h"
#include "resource/ObjectLayer.h"

#include <cmath>

namespace Orvane::OrvaneResource {

namespace VertexFrame {

Core::Vector3 Position(const ObjectVertex& vertex)
{
    return Core::Vector3(vertex.m_position[0], vertex.m_position[1], vertex.m_position[2]);
}

// Normalised when the length is not 0; a zero vector stays as it is.
Core::Vector3 Normalised(Core::Vector3 v)
{
    if (v.Length() != 0.0f)
        v.Normalise();
    return v;
}

Core::Matrix4 Translation(const Core::Vector3& t)
{
    Core::Matrix4 m;
    m.SetTranslation(t.x, t.y, t.z);
    return m;
}

} // namespace VertexFrame


TransformFromVertexNode::TransformFromVertexNode()
{
    // The node's own rotation and scale take no part in its matrix; children inherit the
    // parent's accumulated values unchanged.
    m_evaluatedScale = Core::Vector3(1.0f, 1.0f, 1.0f);
}

TransformFromVertexNode::~TransformFromVertexNode() = default;

Core::BaseNode* TransformFromVertexNode::CreateClone()
{
    // Nodes are deleted with delete, so the clone comes from the heap.
    auto* clone = new TransformFromVertexNode();
    clone->m_object = m_object;
    clone->m_layerIndex = m_layerIndex;
    clone->m_vertex = m_vertex;
    clone->m_targetVertex = m_targetVertex;
    clone->m_mode = m_mode;
    clone->m_flipDirection = m_flipDirection;
    return clone;
}

ObjectLayer* TransformFromVertexNode::GetLayer() const
{
    return m_object ? m_object->FindLayer(m_layerIndex - 1) : nullptr;
}

Core::Vector3 TransformFromVertexNode::UpVectorFor(const Core::Vector3& direction)
{
    return std::fabs(direction.y) > kSteepDirection ? Core::Vector3(0.0f, 0.0f, -1.0f) : Core::Vector3(0.0f, 1.0f, 0.0f);
}

Core::Matrix4 TransformFromVertexNode::FrameFromDirection(const Core::Vector3& direction,
                                                          const Core::Vector3& translation)
{
    if (direction.Length() == 0.0f)
        return VertexFrame::Translation(translation);
    const Core::Vector3& f = direction;
    const Core::Vector3 x = VertexFrame::Normalised(Core::Cross(UpVectorFor(f), f));
    const Core::Vector3 y = Core::Cross(f, x);
    return Core::Matrix4(x.x, x.y, x.z, 0.0f, y.x, y.y, y.z, 0.0f, f.x, f.y, f.z, 0.0f, translation.x, translation.y,
                         translation.z, 1.0f);
}

Core::Matrix4 TransformFromVertexNode::GetVertexMatrix(int32_t index) const
{
    const ObjectLayer* layer = GetLayer();
    if (!layer || index < 0)
        return Core::Matrix4();
    const std::vector<ObjectVertex>& points = layer->m_vertices;
    const size_t pointCount = points.size();

    if (m_mode == kModeVertex) {
        if (static_cast<size_t>(index) >= pointCount)
            return Core::Matrix4();
        const Core::Vector3 p = VertexFrame::Position(points[static_cast<size_t>(index)]);
        if (m_targetVertex < 0 || static_cast<size_t>(m_targetVertex) >= pointCount)
            return VertexFrame::Translation(p);
        Core::Vector3 d = VertexFrame::Position(points[static_cast<size_t>(m_targetVertex)]) - p;
        if (m_flipDirection != 0)
            d = d * -1.0f;
        return FrameFromDirection(VertexFrame::Normalised(d), p);
    }

    if (m_mode == kModePolygon) {
        const PolygonContainer& polygons = layer->m_polygons;
        if (static_cast<uint32_t>(index) >= polygons.GetPolygonCount())
            return Core::Matrix4();
        const uint32_t cornerCount = polygons.GetPolygon(static_cast<uint32_t>(index)).m_numVertices;
        const uint32_t* corners = polygons.GetIndices(static_cast<uint32_t>(index));
        if (cornerCount == 0)
            return Core::Matrix4();
        // A polygon naming a point the layer lacks has no place.
        Core::Vector3 centre;
        for (uint32_t c = 0; c < cornerCount; ++c) {
            if (corners[c] >= pointCount)
                return Core::Matrix4();
            centre = centre + VertexFrame::Position(points[corners[c]]);
        }
        centre = centre * (1.0f / static_cast<float>(cornerCount));
        const Core::Vector3 p0 = VertexFrame::Position(points[corners[0]]);
        const Core::Vector3 p1 = VertexFrame::Position(points[corners[cornerCount > 1 ? 1 : 0]]);
        const Core::Vector3 last = VertexFrame::Position(points[corners[cornerCount - 1]]);
        Core::Vector3 n = VertexFrame::Normalised(Core::Cross(p1 - p0, last - p0));
        if (m_flipDirection != 0)
            n = VertexFrame::Normalised(n * -1.0f);
        return FrameFromDirection(n, centre);
    }
    return Core::Matrix4();
}

void TransformFromVertexNode::ComputeTransform(Scenegraph::RenderContext&, Scenegraph::BaseNode* parent)
{
    m_localMatrix = GetVertexMatrix(m_vertex);
    if (parent) {
        m_world = m_localMatrix * parent->m_world;
        m_parentFrame = parent->m_world;
        m_worldRotation = m_evaluatedRotation + parent->m_worldRotation;
        m_worldScale = Core::Vector3(m_evaluatedScale.x * parent->m_worldScale.x,
                                     m_evaluatedScale.y * parent->m_worldScale.y,
                                     m_evaluatedScale.z * parent->m_worldScale.z);
    } else {
        m_world = m_localMatrix;
        m_parentFrame = Core::Matrix4();
        m_worldRotation = m_evaluatedRotation;
        m_worldScale = m_evaluatedScale;
    }
}

} // namespace Orvane::OrvaneResource
