#include "fwd/ObjectRenderData.h"

namespace Orvane::Fwd {

void ObjectRenderData::Init()
{
    m_transform = Core::Matrix4();
    m_previousTransform = Core::Matrix4();
    for (float& value : m_rotation)
        value = 0.0f;
    m_vertexCount = 0;
    m_polygonCount = 0;
    m_triangleCount = 0;
    m_edgeCount = 0;
    m_materialCount = 0;

    m_positionBuffer = nullptr;
    m_ownPositionBuffer = nullptr;
    m_vertexNormalBuffer = nullptr;
    m_vertexUVBuffer = nullptr;
    m_vertexColourBuffer = nullptr;
    m_polygonOffsetCountBuffer = nullptr;
    m_polygonIndexBuffer = nullptr;
    m_polygonMaterialIndexBuffer = nullptr;
    m_polygonSmoothGroupBuffer = nullptr;
    m_wingedEdgeBuffer = nullptr;
    m_vertexCountBuffer = nullptr;
    m_polygonCountBuffer = nullptr;
    m_triangleCountBuffer = nullptr;
    m_edgeCountBuffer = nullptr;
    m_indexBuffer = nullptr;
    m_normalBuffer = nullptr;
    m_tangentBuffer = nullptr;
    m_chunkIndexBuffer = nullptr;
    m_chunkPositionBuffer = nullptr;
    m_vertexNeighbourOffsetCountBuffer = nullptr;
    m_vertexNeighbourIndexBuffer = nullptr;
    m_boundsBuffer = nullptr;
    for (uint32_t i = 0; i < kUVSetCount; ++i) {
        m_polygonUVBuffers[i] = nullptr;
        m_uvBuffers[i] = nullptr;
    }

    for (float& value : m_bounds)
        value = 0.0f;
    for (float& value : m_colour)
        value = 1.0f;
    m_firstTexture = nullptr;
    for (OrvaneResource::MaterialSettings& material : m_materials)
        material.Reset();
}

} // namespace Orvane::Fwd
