#include "fwd/ObjectLayer.h"

#include "Core/Math/Matrix.h"
#include "d3d11/ConstantBuffer.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/BaseGeometry.h"
#include "fwd/BaseShader.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderManager.h"

#include <algorithm>
#include <cmath>

namespace Orvane::Fwd {

namespace ObjectLayerBuild {

D3D11::StructuredBuffer* MakeBuffer(uint32_t count, uint32_t stride, const void* data)
{
    auto* buffer = new D3D11::StructuredBuffer();
    if (!buffer->Create(count, stride, false, false, data)) {
        buffer->Release();
        return nullptr;
    }
    return buffer;
}

void ReleaseBuffer(D3D11::StructuredBuffer*& buffer)
{
    if (buffer)
        buffer->Release();
    buffer = nullptr;
}

} // namespace ObjectLayerBuild

ObjectLayer::~ObjectLayer() { ReleaseGPUData(); }

void ObjectLayer::ReleaseGPUData()
{
    ObjectLayerBuild::ReleaseBuffer(m_positions);
    ObjectLayerBuild::ReleaseBuffer(m_normals);
    ObjectLayerBuild::ReleaseBuffer(m_uvs);
    ObjectLayerBuild::ReleaseBuffer(m_indices);
    if (m_geometry)
        m_geometry->Release();
    m_geometry = nullptr;
    m_ranges.clear();
    m_triangleCount = 0;
}

bool ObjectLayer::EnsureGPUData()
{
    if (m_geometry)
        return true;
    const uint32_t pointCount = GetPointCount();
    if (pointCount == 0)
        return false;

    // Triangle corners grouped by surface, in surface order; polygons without a surface last.
    int32_t lastSurface = -1;
    for (const OrvaneResource::ObjectPolygon& polygon : m_polygons)
        lastSurface = std::max(lastSurface, polygon.m_surface);
    std::vector<uint32_t> indices;
    std::vector<float> normals;
    std::vector<SurfaceRange> ranges;
    for (int32_t surface = 0; surface <= lastSurface + 1; ++surface) {
        const int32_t wanted = surface <= lastSurface ? surface : -1;
        SurfaceRange range;
        range.m_surface = wanted;
        range.m_firstCorner = static_cast<uint32_t>(indices.size());
        for (const OrvaneResource::ObjectPolygon& polygon : m_polygons) {
            const int32_t own = polygon.m_surface >= 0 ? polygon.m_surface : -1;
            if (own != wanted || polygon.m_cornerCount < 3)
                continue;
            const uint32_t* corners = &m_corners[polygon.m_firstCorner];
            for (uint32_t k = 2; k < polygon.m_cornerCount; ++k) {
                const uint32_t triangle[3] = {corners[0], corners[k - 1], corners[k]};
                const float* a = &m_points[triangle[0] * 3];
                const float* b = &m_points[triangle[1] * 3];
                const float* c = &m_points[triangle[2] * 3];
                const float e1[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
                const float e2[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
                float n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                              e1[0] * e2[1] - e1[1] * e2[0]};
                const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
                for (float& v : n)
                    v = length > 0.0f ? v / length : 0.0f;
                for (const uint32_t point : triangle) {
                    indices.push_back(point);
                    normals.insert(normals.end(), {n[0] * 0.5f + 0.5f, n[1] * 0.5f + 0.5f, n[2] * 0.5f + 0.5f, 1.0f});
                }
            }
        }
        range.m_cornerCount = static_cast<uint32_t>(indices.size()) - range.m_firstCorner;
        if (range.m_cornerCount > 0)
            ranges.push_back(range);
    }
    if (indices.empty())
        return false;

    std::vector<float> positions(static_cast<size_t>(pointCount) * 4, 1.0f);
    for (uint32_t p = 0; p < pointCount; ++p)
        for (int axis = 0; axis < 3; ++axis)
            positions[p * 4 + axis] = m_points[p * 3 + axis];
    const std::vector<float> uvs(static_cast<size_t>(pointCount) * 2, 0.0f);
    const uint32_t corners = static_cast<uint32_t>(indices.size());
    m_positions = ObjectLayerBuild::MakeBuffer(pointCount, 16, positions.data());
    m_normals = ObjectLayerBuild::MakeBuffer(corners, 16, normals.data());
    m_uvs = ObjectLayerBuild::MakeBuffer(pointCount, 8, uvs.data());
    m_indices = ObjectLayerBuild::MakeBuffer(corners, 4, indices.data());
    if (!m_positions || !m_normals || !m_uvs || !m_indices) {
        ReleaseGPUData();
        return false;
    }
    m_geometry = new BaseGeometry();
    for (int axis = 0; axis < 3; ++axis) {
        m_geometry->m_boundsMin[axis] = m_boundsMin[axis];
        m_geometry->m_boundsMax[axis] = m_boundsMax[axis];
    }
    m_ranges = std::move(ranges);
    m_triangleCount = corners / 3;
    return true;
}

void ObjectLayer::RenderWithEffect(RenderContext& context, const Core::Matrix4& world, BaseShader& effect,
                                   OrvaneResource::Object& object)
{
    context.m_world = world;
    context.UpdateWorldMatrices();
    if (!EnsureGPUData())
        return;

    const OrvaneResource::MaterialDescription savedMaterial = context.m_material;
    ObjectDeformContext& deform = context.m_objectDeformContext;
    ObjectDeformContext savedDeform;
    ObjectDeformContext::Assign(savedDeform, deform);
    deform.m_objectPositionBuffer = m_positions;
    deform.m_indexedNormalBuffer = m_normals;
    deform.m_indexedUVBuffers[0] = m_uvs;
    deform.m_indexBuffer = m_indices;
    deform.m_hasVertexNormals = 0;
    deform.m_hasVertexUVs = 1;

    std::vector<OrvaneResource::ObjectSurface>& surfaces = object.GetSurfaces();
    for (const SurfaceRange& range : m_ranges) {
        if (range.m_surface >= 0 && static_cast<size_t>(range.m_surface) < surfaces.size())
            context.m_material = surfaces[range.m_surface].m_material;
        else
            context.m_material = savedMaterial;
        if (context.m_renderManager)
            if (D3D11::ShaderParam* param = effect.GetParameterByName("ForwardRenderLightBuffer"))
                param->SetConstantBuffer(context.m_renderManager->GetForwardLightBuffer());
        effect.SetBySemantic("VERTEXINDEX0", range.m_firstCorner);
        m_geometry->m_vertexCount = range.m_cornerCount;
        m_geometry->m_primitiveCount = range.m_cornerCount / 3;
        m_geometry->Draw(context, effect);
    }

    context.m_material = savedMaterial;
    ObjectDeformContext::Assign(deform, savedDeform);
}

} // namespace Orvane::Fwd
