#include "resource/ObjectLoadTemporaryBuffers.h"

#include "Core/System/Log.h"

#include <cmath>

namespace Orvane::OrvaneResource {

namespace {

constexpr const char* kModule = "ObjectLoaderAllocator";

} // namespace

ObjectLoadTemporaryBuffers* ObjectLoadTemporaryBuffers::m_instance = nullptr;

ObjectLoadTemporaryBuffers::ObjectLoadTemporaryBuffers()
{
    ORV_ASSERT(kModule, m_instance == 0);
    m_instance = this;
}

ObjectLoadTemporaryBuffers::~ObjectLoadTemporaryBuffers()
{
    ORV_ASSERT(kModule, m_instance == this);
    m_workQueue.Clear();
    m_instance = nullptr;
    m_workQueue.Free();
    m_weightBlockBuffer.Free();
    m_neighbourBuffer.Free();
    m_vertexInstanceBuffer.Free();
    m_cornerBuffer.Free();
    m_mapLinkBuffer.Free();
}

ObjectLoadTemporaryBuffers* ObjectLoadTemporaryBuffers::GetInstance()
{
    if (m_instance) {
        m_instance->AddRef();
        return m_instance;
    }
    return new ObjectLoadTemporaryBuffers();
}

void ObjectLoadTemporaryBuffers::Reset()
{
    m_mapLinkBuffer.Reset();
    m_cornerBuffer.Reset();
    m_vertexInstanceBuffer.Reset();
    m_neighbourBuffer.Reset();
    m_weightBlockBuffer.Reset();
    m_workQueue.Clear();
}

MeshVertex* ObjectLoadTemporaryBuffers::GetVertexInstance(uint32_t idx) const
{
    if (!(idx < m_vertexInstanceBuffer.GetNumItems())) {
        ORV_ASSERT(kModule, idx < m_vertexInstanceBuffer.GetNumItems());
        return nullptr;
    }
    return m_vertexInstanceBuffer.GetItem(idx);
}

void ObjectLoadTemporaryBuffers::BeginBoneNameTable()
{
    m_boneNames.assign(1, std::string());
    m_allowBoneNameAdditions = true;
}

void AllocatePolygonList(ImportPolygonList& list, uint32_t polygonCount, uint32_t cornerCount)
{
    ImportPolygon blank{};
    blank.m_group = -1;
    list.m_polygons.assign(polygonCount, blank);
    if (cornerCount > list.m_cornerAllocated || !list.m_pointIndices) {
        list.m_pointIndices.reset(new uint32_t[cornerCount]);
        list.m_vertexIndices.reset(new uint32_t[cornerCount]);
        list.m_vertexPointers.reset(new MeshVertex*[cornerCount]);
        list.m_extraPointers.reset(new void*[cornerCount]);
        list.m_cornerAllocated = cornerCount;
    }
    list.m_cornerCapacity = cornerCount;
    list.m_numPolygons = polygonCount;
}

void ComputeTriangleTangents(const TangentCorner& a, const TangentCorner& b, const TangentCorner& c)
{
    if (a.m_corner == b.m_corner || a.m_corner == c.m_corner || b.m_corner == c.m_corner)
        return;
    const float du1 = b.m_corner->m_uvs[0][0] - a.m_corner->m_uvs[0][0];
    const float dv1 = b.m_corner->m_uvs[0][1] - a.m_corner->m_uvs[0][1];
    const float du2 = c.m_corner->m_uvs[0][0] - a.m_corner->m_uvs[0][0];
    const float dv2 = c.m_corner->m_uvs[0][1] - a.m_corner->m_uvs[0][1];
    const float d = du1 * dv2 - dv1 * du2;
    const float r = std::fabs(d) > 0.00001f ? 1.0f / d : 1.0f;
    float tangent[3];
    float bitangent[3];
    for (int i = 0; i < 3; ++i) {
        const float e1 = b.m_position[i] - a.m_position[i];
        const float e2 = c.m_position[i] - a.m_position[i];
        tangent[i] = (e1 * dv2 - e2 * dv1) * r;
        bitangent[i] = (e2 * du1 - e1 * du2) * r;
    }
    for (ImportCorner* corner : {a.m_corner, b.m_corner, c.m_corner})
        for (int i = 0; i < 3; ++i) {
            corner->m_tangent[i] = tangent[i];
            corner->m_bitangent[i] = bitangent[i];
        }
}

void OrthogonaliseTangent(float out[4], const float n[3], const float t[3], const float b[3])
{
    const float nt = n[0] * t[0] + n[1] * t[1] + n[2] * t[2];
    float o[3] = {t[0] - n[0] * nt, t[1] - n[1] * nt, t[2] - n[2] * nt};
    const float length = std::sqrt(o[0] * o[0] + o[1] * o[1] + o[2] * o[2]);
    if (length != 0.0f)
        for (float& v : o)
            v /= length;
    const float cross[3] = {n[1] * t[2] - n[2] * t[1], n[2] * t[0] - n[0] * t[2], n[0] * t[1] - n[1] * t[0]};
    const float s = cross[0] * b[0] + cross[1] * b[1] + cross[2] * b[2];
    out[0] = o[0];
    out[1] = o[1];
    out[2] = o[2];
    out[3] = s > 0.0f ? -1.0f : 1.0f;
}

} // namespace Orvane::OrvaneResource
