#include "fwd/ObjectMeshCompletion.h"

#include "d3d11/GenerateDrawCall.h"
#include "fwd/Mesh.h"
#include "fwd/MeshGeometry.h"
#include "fwd/ObjectLayer.h"

#include <vector>

namespace Orvane::Fwd {

ObjectExtraMeshes::~ObjectExtraMeshes()
{
    for (uint32_t i = 0; i < m_inUse.GetCount(); ++i)
        delete *m_inUse.At(i);
    for (uint32_t i = 0; i < m_free.GetCount(); ++i)
        delete *m_free.At(i);
}

void ObjectExtraMeshes::Recycle()
{
    for (uint32_t i = 0; i < m_inUse.GetCount(); ++i)
        m_free.PushBack(*m_inUse.At(i));
    m_inUse.Clear();
}

Mesh* ObjectExtraMeshes::Take(ObjectLayer* layer)
{
    Mesh* mesh = nullptr;
    if (m_free.GetCount() > 0) {
        // The most recently freed first: the same material index finds the same part again.
        mesh = *m_free.At(m_free.GetCount() - 1);
        const std::vector<Mesh*> rest(m_free.GetBuffer(), m_free.GetBuffer() + m_free.GetCount() - 1);
        m_free.Clear();
        for (Mesh* kept : rest)
            m_free.PushBack(kept);
    } else {
        mesh = new Mesh();
        auto* geometry = new MeshGeometry();
        geometry->m_numTriangles = 1;
        geometry->m_numPolygons = 1;
        geometry->m_numVertices = 3;
        geometry->m_numPolygonIndices = 3;
        geometry->m_bufferIndex = mesh->m_partIndex;
        geometry->CreateGPUData();
        mesh->m_meshGeometry = geometry;
    }
    mesh->m_layer = layer;
    m_inUse.PushBack(mesh);
    return mesh;
}

ObjectMeshCompletionState::~ObjectMeshCompletionState()
{
    if (m_drawCallGenerator)
        m_drawCallGenerator->Release();
    m_drawCallGenerator = nullptr;
}

} // namespace Orvane::Fwd
