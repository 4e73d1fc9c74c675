#include "fwd/StandardGeometry.h"

#include "Core/Math/Vector.h"
#include "Core/System/Log.h"
#include "d3d11/IndexBuffer.h"
#include "d3d11/VertexBuffer.h"
#include "fwd/BaseGeometry.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>
#include <cstring>
#include <vector>

namespace Orvane::Fwd {

namespace StandardMeshes {

constexpr const char* kModule = "StandardGeometry";

// 2 pi as the double converted to float, and pi as a float.
constexpr float kTwoPi = static_cast<float>(6.283185307179586);
constexpr float kPi = 3.1415927f;

constexpr uint32_t kFormatFloat4 = 2;
constexpr uint32_t kFormatFloat3 = 6;
constexpr uint32_t kFormatFloat2 = 16;
constexpr uint32_t kFormatRGBA8 = 28;
constexpr uint32_t kFormatFloat1 = 41;

// The corner table of the box meshes.
const Core::Vector3 kBoxCorners[8] = {{-1, -1, 1}, {-1, -1, -1}, {1, -1, 1}, {1, -1, -1},
                                      {-1, 1, 1},  {-1, 1, -1},  {1, 1, 1},  {1, 1, -1}};

// A static vertex buffer of the bytes, keeping the CPU copy (the geometry's streams then
// hold the only reference once the builder drops its own).
D3D11::VertexBuffer* MakeVertexBuffer(const void* data, size_t bytes)
{
    auto* copy = new uint8_t[bytes];
    std::memcpy(copy, data, bytes);
    auto* buffer = new D3D11::VertexBuffer();
    buffer->Create(static_cast<uint32_t>(bytes), false, copy);
    buffer->SetData(copy, true);
    return buffer;
}

// Builds one geometry stream by stream.
class MeshBuilder {
public:
    MeshBuilder(uint32_t vertexCount, uint32_t primitiveCount, uint32_t topology) : m_geometry(new BaseGeometry())
    {
        m_geometry->m_vertexCount = vertexCount;
        m_geometry->m_primitiveCount = primitiveCount;
        m_geometry->m_topology = topology;
        SetBounds({-1, -1, -1}, {1, 1, 1});
    }

    // Appends the buffer under each semantic index given, then drops the builder's reference.
    void AddStream(D3D11::VertexBuffer* buffer, const char* semantic, std::initializer_list<uint32_t> indices,
                   uint32_t format, uint32_t stride)
    {
        for (uint32_t index : indices) {
            D3D11::VertexElement element;
            element.SemanticName = semantic;
            element.SemanticIndex = index;
            element.Format = format;
            m_geometry->AddVertexStream(buffer, element, stride);
        }
        buffer->Release();
    }
    void AddFloats(const std::vector<float>& values, const char* semantic, std::initializer_list<uint32_t> indices,
                   uint32_t format, uint32_t components)
    {
        AddStream(MakeVertexBuffer(values.data(), values.size() * sizeof(float)), semantic, indices, format,
                  components * 4);
    }
    void AddVectors(const std::vector<Core::Vector3>& values, const char* semantic)
    {
        std::vector<float> floats;
        floats.reserve(values.size() * 3);
        for (const Core::Vector3& v : values) {
            floats.push_back(v.x);
            floats.push_back(v.y);
            floats.push_back(v.z);
        }
        AddFloats(floats, semantic, {0}, kFormatFloat3, 3);
    }
    // Every vertex opaque white.
    void AddWhite()
    {
        const std::vector<uint8_t> bytes(static_cast<size_t>(m_geometry->m_vertexCount) * 4, 255);
        AddStream(MakeVertexBuffer(bytes.data(), bytes.size()), "COLOR", {0}, kFormatRGBA8, 4);
    }
    void SetIndices(const std::vector<uint32_t>& indices)
    {
        const size_t bytes = indices.size() * sizeof(uint32_t);
        auto* copy = new uint8_t[bytes];
        std::memcpy(copy, indices.data(), bytes);
        auto* buffer = new D3D11::IndexBuffer();
        buffer->Create(static_cast<uint32_t>(bytes), false, copy, false);
        buffer->SetData(copy);
        m_geometry->SetIndexBuffer(buffer, true);
        buffer->Release();
    }
    void SetBounds(const Core::Vector3& minimum, const Core::Vector3& maximum)
    {
        for (int i = 0; i < 3; ++i) {
            m_geometry->m_boundsMin[i] = minimum[i];
            m_geometry->m_boundsMax[i] = maximum[i];
        }
    }
    void SetBoundsOf(const Core::Vector3* points, size_t count)
    {
        Core::Vector3 minimum = points[0], maximum = points[0];
        for (size_t p = 1; p < count; ++p)
            for (int i = 0; i < 3; ++i) {
                minimum[i] = std::min(minimum[i], points[p][i]);
                maximum[i] = std::max(maximum[i], points[p][i]);
            }
        SetBounds(minimum, maximum);
    }
    BaseGeometry* Get() const { return m_geometry; }

private:
    BaseGeometry* m_geometry;
};

// Counts of 0 would divide by zero: such a call gets an empty geometry and a warning.
BaseGeometry* EmptyGeometry(const char* factory)
{
    ORV_WARNING(kModule) << factory << ": a count of 0 gives an empty geometry";
    auto* geometry = new BaseGeometry();
    geometry->m_primitiveCount = 0;
    geometry->m_vertexCount = 0;
    return geometry;
}

// Normalised, or left as is when its length is 0.
Core::Vector3 SafeNormalise(Core::Vector3 v)
{
    if (v.Length() != 0.0f)
        v.Normalise();
    return v;
}

Core::Vector3 Encode(const Core::Vector3& n) { return {n.x * 0.5f + 0.5f, n.y * 0.5f + 0.5f, n.z * 0.5f + 0.5f}; }

// Texture coordinates (u, v) per vertex as two floats each.
void PushUV(std::vector<float>& uvs, float u, float v)
{
    uvs.push_back(u);
    uvs.push_back(v);
}

} // namespace StandardMeshes


void ComputeVertexNormals(const Core::Vector3* positions, Core::Vector3* normals, const uint32_t* triangles,
                          uint32_t vertexCount, uint32_t triangleCount)
{
    for (uint32_t i = 0; i < vertexCount; ++i)
        normals[i] = Core::Vector3(0, 0, 0);
    for (uint32_t t = 0; t < triangleCount; ++t) {
        const uint32_t* tri = triangles + 3 * t;
        const Core::Vector3 n = StandardMeshes::SafeNormalise(
            Core::Cross(positions[tri[1]] - positions[tri[0]], positions[tri[2]] - positions[tri[0]]));
        for (int k = 0; k < 3; ++k)
            normals[tri[k]] = normals[tri[k]] + n;
    }
    for (uint32_t i = 0; i < vertexCount; ++i)
        normals[i] = StandardMeshes::SafeNormalise(normals[i]);
}

void ComputeBoxProjectedUVs(Core::Vector2* uvs, const Core::Vector3* p)
{
    const Core::Vector3 n = StandardMeshes::SafeNormalise(Core::Cross(p[1] - p[0], p[2] - p[0]));
    const float ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
    for (int k = 0; k < 3; ++k) {
        Core::Vector2 uv;
        if (ax > ay && ax > az)
            uv = Core::Vector2(p[k].z, p[k].y);
        else if (ay > ax && ay > az)
            uv = Core::Vector2(p[k].z, -p[k].x);
        else
            uv = Core::Vector2(p[k].x, p[k].y);
        uvs[k] = Core::Vector2(uv.x * 0.5f + 0.5f, uv.y * 0.5f + 0.5f);
    }
}

BaseGeometry* CreateQuadGeometry(bool normals, bool tangents, bool colours)
{
    StandardMeshes::MeshBuilder mesh(4, 2, BaseGeometry::kTopologyTriangleList);
    mesh.AddVectors({{-1, 1, 0}, {-1, -1, 0}, {1, 1, 0}, {1, -1, 0}}, "POSITION");
    mesh.AddFloats({0, 0, 0, 1, 1, 0, 1, 1}, "TEXCOORD", {0, 4}, StandardMeshes::kFormatFloat2, 2);
    if (normals) {
        mesh.AddVectors({{0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, -1}}, "NORMAL");
        if (tangents) {
            std::vector<float> t;
            for (int i = 0; i < 4; ++i)
                t.insert(t.end(), {1.0f, 0.5f, 0.5f, 1.0f});
            mesh.AddFloats(t, "TANGENT", {0}, StandardMeshes::kFormatFloat4, 4);
        }
    }
    if (colours)
        mesh.AddWhite();
    mesh.SetIndices({2, 1, 0, 3, 1, 2});
    return mesh.Get();
}

BaseGeometry* CreateFullScreenTriangle()
{
    StandardMeshes::MeshBuilder mesh(3, 1, BaseGeometry::kTopologyTriangleList);
    mesh.AddVectors({{-3, 3, 0}, {-3, -9, 0}, {9, 3, 0}}, "POSITION");
    mesh.AddFloats({-1, -1, -1, 3, 3, -1}, "TEXCOORD", {0}, StandardMeshes::kFormatFloat2, 2);
    return mesh.Get();
}

BaseGeometry* CreateSinglePointGeometry()
{
    StandardMeshes::MeshBuilder mesh(1, 1, BaseGeometry::kTopologyPointList);
    mesh.AddFloats({0.0f}, "TEXCOORD", {0}, StandardMeshes::kFormatFloat1, 1);
    return mesh.Get();
}

BaseGeometry* CreateQuadBatchGeometry(uint32_t count)
{
    if (count == 0)
        return StandardMeshes::EmptyGeometry("CreateQuadBatchGeometry");
    StandardMeshes::MeshBuilder mesh(4 * count, 2 * count, BaseGeometry::kTopologyTriangleList);
    std::vector<Core::Vector3> positions;
    std::vector<float> uvw;
    std::vector<uint32_t> indices;
    for (uint32_t i = 0; i < count; ++i) {
        const float c = static_cast<float>(i) / static_cast<float>(count);
        const float d = 2.0f * c - 1.0f;
        positions.insert(positions.end(), {{-1, 1, d}, {-1, -1, d}, {1, 1, d}, {1, -1, d}});
        uvw.insert(uvw.end(), {0, 0, c, 0, 1, c, 1, 0, c, 1, 1, c});
        const uint32_t b = 4 * i;
        indices.insert(indices.end(), {b, b + 1, b + 2, b + 2, b + 1, b + 3});
    }
    mesh.AddVectors(positions, "POSITION");
    mesh.AddFloats(uvw, "TEXCOORD", {0}, StandardMeshes::kFormatFloat3, 3);
    mesh.SetIndices(indices);
    return mesh.Get();
}

BaseGeometry* CreateBoxGeometry(bool faceted, bool normals, bool tangents, float sizeX, float sizeY, float sizeZ)
{
    static const uint32_t kSmoothIndices[36] = {0, 1, 2, 2, 1, 3, 6, 5, 4, 7, 5, 6, 4, 1, 0, 5, 1, 4,
                                                2, 3, 6, 6, 3, 7, 0, 2, 4, 4, 2, 6, 5, 3, 1, 7, 3, 5};
    static const uint32_t kFaceCorners[6][4] = {{0, 1, 2, 3}, {4, 5, 6, 7}, {0, 1, 4, 5},
                                                {2, 3, 6, 7}, {0, 2, 4, 6}, {1, 3, 5, 7}};
    static const uint32_t kFaceFlags[6] = {0, 1, 1, 0, 0, 1};

    std::vector<Core::Vector3> positions;
    std::vector<uint32_t> indices;
    if (faceted) {
        for (uint32_t f = 0; f < 6; ++f) {
            for (uint32_t c = 0; c < 4; ++c) {
                const Core::Vector3& k = StandardMeshes::kBoxCorners[kFaceCorners[f][c]];
                positions.emplace_back(k.x * sizeX, k.y * sizeY, k.z * sizeZ);
            }
            const uint32_t b = 4 * f;
            if (kFaceFlags[f] == 0)
                indices.insert(indices.end(), {b, b + 1, b + 2, b + 2, b + 1, b + 3});
            else
                indices.insert(indices.end(), {b + 2, b + 1, b, b + 3, b + 1, b + 2});
        }
    } else {
        positions.assign(StandardMeshes::kBoxCorners, StandardMeshes::kBoxCorners + 8);
        indices.assign(kSmoothIndices, kSmoothIndices + 36);
    }
    const uint32_t vertexCount = static_cast<uint32_t>(positions.size());
    StandardMeshes::MeshBuilder mesh(vertexCount, 12, BaseGeometry::kTopologyTriangleList);
    mesh.AddVectors(positions, "POSITION");

    std::vector<Core::Vector3> encoded;
    if (normals) {
        std::vector<Core::Vector3> unit(vertexCount);
        ComputeVertexNormals(positions.data(), unit.data(), indices.data(), vertexCount, 12);
        for (const Core::Vector3& n : unit)
            encoded.push_back(StandardMeshes::Encode(n));
        mesh.AddVectors(encoded, "NORMAL");
    }
    if (faceted && normals && tangents) {
        std::vector<Core::Vector2> uvs(vertexCount);
        std::vector<float> tangentData(static_cast<size_t>(vertexCount) * 4, 0.0f);
        for (uint32_t t = 0; t < 12; ++t) {
            const uint32_t* tri = &indices[3 * t];
            const Core::Vector3 p[3] = {positions[tri[0]], positions[tri[1]], positions[tri[2]]};
            Core::Vector2 uv[3];
            ComputeBoxProjectedUVs(uv, p);
            for (int k = 0; k < 3; ++k)
                uvs[tri[k]] = uv[k];
            const Core::Vector3 e1 = p[1] - p[0], e2 = p[2] - p[0];
            const float du1 = uv[1].x - uv[0].x, dv1 = uv[1].y - uv[0].y;
            const float du2 = uv[2].x - uv[0].x, dv2 = uv[2].y - uv[0].y;
            const float det = du1 * dv2 - dv1 * du2;
            const float r = std::fabs(det) > 1e-5f ? 1.0f / det : 1.0f;
            const Core::Vector3 T = (e1 * dv2 - e2 * dv1) * r;
            const Core::Vector3 B = (e2 * du1 - e1 * du2) * r;
            const Core::Vector3& s = encoded[tri[0]];
            const Core::Vector3 N(s.x * 2.0f - 1.0f, s.y * 2.0f - 1.0f, s.z * 2.0f - 1.0f);
            const Core::Vector3 tangent = StandardMeshes::SafeNormalise(T - N * Core::Dot(N, T));
            const float w = Core::Dot(Core::Cross(T, N), B) < 0.0f ? -1.0f : 1.0f;
            for (int k = 0; k < 3; ++k) {
                float* out = &tangentData[static_cast<size_t>(tri[k]) * 4];
                out[0] = tangent.z * 0.5f + 0.5f;
                out[1] = tangent.y * 0.5f + 0.5f;
                out[2] = tangent.x * 0.5f + 0.5f;
                out[3] = w;
            }
        }
        std::vector<float> uvData;
        for (const Core::Vector2& uv : uvs)
            StandardMeshes::PushUV(uvData, uv.x, uv.y);
        mesh.AddFloats(uvData, "TEXCOORD", {0, 4}, StandardMeshes::kFormatFloat2, 2);
        mesh.AddFloats(tangentData, "TANGENT", {0}, StandardMeshes::kFormatFloat4, 4);
    }
    mesh.AddWhite();
    mesh.SetIndices(indices);
    mesh.SetBounds({-sizeX, -sizeY, -sizeZ}, {sizeX, sizeY, sizeZ});
    return mesh.Get();
}

BaseGeometry* CreateSphereGeometry(uint32_t segments, uint32_t rings, bool normalsAndTangents, float radius)
{
    if (segments == 0 || rings == 0)
        return StandardMeshes::EmptyGeometry("CreateSphereGeometry");
    const uint32_t vertexCount = (segments + 1) * (rings + 1);
    StandardMeshes::MeshBuilder mesh(vertexCount, 2 * segments * rings, BaseGeometry::kTopologyTriangleList);
    const float dTheta = StandardMeshes::kTwoPi / static_cast<float>(segments);
    const float dPhi = StandardMeshes::kPi / static_cast<float>(rings);
    std::vector<Core::Vector3> positions, normals;
    std::vector<float> uvs, tangents;
    float theta = 0.0f;
    for (uint32_t i = 0; i <= segments; ++i) {
        float phi = 0.0f;
        for (uint32_t k = 0; k <= rings; ++k) {
            const Core::Vector3 u(std::cos(theta) * std::sin(phi), std::cos(phi), std::sin(theta) * std::sin(phi));
            StandardMeshes::PushUV(uvs, theta / StandardMeshes::kTwoPi, phi / StandardMeshes::kPi);
            if (normalsAndTangents) {
                const float phi2 = phi + 0.1f * dPhi;
                const Core::Vector3 next(std::sin(phi2) * std::cos(theta), std::cos(phi2),
                                         std::sin(phi2) * std::sin(theta));
                const Core::Vector3 t = StandardMeshes::Encode(StandardMeshes::SafeNormalise(next - u));
                tangents.insert(tangents.end(), {t.x, t.y, t.z, 1.0f});
                normals.push_back(StandardMeshes::Encode(u));
            }
            positions.push_back(u * radius);
            phi += dPhi;
        }
        theta += dTheta;
    }
    std::vector<uint32_t> indices;
    for (uint32_t i = 0; i < segments; ++i)
        for (uint32_t k = 0; k < rings; ++k) {
            const uint32_t m = i * (rings + 1) + k, o = (i + 1) * (rings + 1) + k;
            indices.insert(indices.end(), {m, o, m + 1, m + 1, o, o + 1});
        }
    mesh.AddVectors(positions, "POSITION");
    if (normalsAndTangents)
        mesh.AddVectors(normals, "NORMAL");
    mesh.AddFloats(uvs, "TEXCOORD", {0, 4}, StandardMeshes::kFormatFloat2, 2);
    if (normalsAndTangents)
        mesh.AddFloats(tangents, "TANGENT", {0}, StandardMeshes::kFormatFloat4, 4);
    mesh.AddWhite();
    mesh.SetIndices(indices);
    mesh.SetBoundsOf(positions.data(), positions.size());
    return mesh.Get();
}

BaseGeometry* CreateCylinderGeometry(uint32_t segments, bool caps, bool normals, float bottomRadius,
                                     float topRadius, int32_t axis, float halfHeight)
{
    if (segments == 0)
        return StandardMeshes::EmptyGeometry("CreateCylinderGeometry");
    const uint32_t n2 = 2 * segments;
    const uint32_t vertexCount = n2 + (caps ? 2 : 0);
    StandardMeshes::MeshBuilder mesh(vertexCount, caps ? 2 * n2 : n2, BaseGeometry::kTopologyTriangleList);
    const float dTheta = StandardMeshes::kTwoPi / static_cast<float>(segments);
    std::vector<Core::Vector3> positions;
    std::vector<float> uvs;
    float theta = 0.0f;
    for (uint32_t i = 0; i < segments; ++i) {
        positions.emplace_back(std::cos(theta) * bottomRadius, -halfHeight, std::sin(theta) * bottomRadius);
        StandardMeshes::PushUV(uvs, theta / StandardMeshes::kTwoPi, 1.0f);
        positions.emplace_back(std::cos(theta) * topRadius, halfHeight, std::sin(theta) * topRadius);
        StandardMeshes::PushUV(uvs, theta / StandardMeshes::kTwoPi, 0.0f);
        theta += dTheta;
    }
    std::vector<uint32_t> indices;
    for (uint32_t i = 0; i < segments; ++i) {
        const uint32_t n = 2 * ((i + 1) % segments);
        indices.insert(indices.end(), {2 * i, 2 * i + 1, n, n, 2 * i + 1, n + 1});
    }
    if (caps) {
        positions.emplace_back(0.0f, -halfHeight, 0.0f);
        StandardMeshes::PushUV(uvs, 0.0f, 1.0f);
        positions.emplace_back(0.0f, halfHeight, 0.0f);
        StandardMeshes::PushUV(uvs, 0.0f, 0.0f);
        for (uint32_t i = 0; i < segments; ++i) {
            const uint32_t n = 2 * ((i + 1) % segments);
            indices.insert(indices.end(), {n2, 2 * i, n, n + 1, 2 * i + 1, n2 + 1});
        }
    }
    if (axis == 2)
        for (Core::Vector3& p : positions)
            std::swap(p.y, p.z);
    mesh.AddVectors(positions, "POSITION");
    if (normals) {
        std::vector<Core::Vector3> encoded;
        for (const Core::Vector3& p : positions)
            encoded.push_back(StandardMeshes::Encode(StandardMeshes::SafeNormalise(p)));
        mesh.AddVectors(encoded, "NORMAL");
    }
    mesh.AddFloats(uvs, "TEXCOORD", {0, 4}, StandardMeshes::kFormatFloat2, 2);
    mesh.AddWhite();
    mesh.SetIndices(indices);
    mesh.SetBoundsOf(positions.data(), n2);
    return mesh.Get();
}

BaseGeometry* CreateDiscGeometry(uint32_t segments, float radius)
{
    if (segments == 0)
        return StandardMeshes::EmptyGeometry("CreateDiscGeometry");
    StandardMeshes::MeshBuilder mesh(segments + 1, segments, BaseGeometry::kTopologyTriangleList);
    std::vector<Core::Vector3> positions{{0, 0, 0}};
    std::vector<float> uvs{0.5f, 0.5f};
    for (uint32_t j = 0; j < segments; ++j) {
        const float a = static_cast<float>(j) / static_cast<float>(segments) * StandardMeshes::kTwoPi;
        positions.emplace_back(std::sin(a) * radius, std::cos(a) * radius, 0.0f);
        StandardMeshes::PushUV(uvs, std::sin(a) * 0.5f + 0.5f, std::cos(a) * 0.5f + 0.5f);
    }
    std::vector<uint32_t> indices;
    for (uint32_t i = 1; i <= segments; ++i)
        indices.insert(indices.end(), {0u, i, (i % segments) + 1});
    mesh.AddVectors(positions, "POSITION");
    mesh.AddVectors(std::vector<Core::Vector3>(segments + 1, Core::Vector3(0, 0, 1)), "NORMAL");
    mesh.AddFloats(uvs, "TEXCOORD", {0, 4}, StandardMeshes::kFormatFloat2, 2);
    mesh.AddWhite();
    mesh.SetIndices(indices);
    mesh.SetBounds({-radius, -radius, -0.001f}, {radius, radius, 0.001f});
    return mesh.Get();
}

namespace StandardMeshes {

// The grid vertices of the plane meshes, row i outer, column j inner.
std::vector<Core::Vector3> GridPositions(uint32_t columns, uint32_t rows, bool xy, float halfWidth, float halfDepth,
                                         std::vector<float>* uvs)
{
    std::vector<Core::Vector3> positions;
    for (uint32_t i = 0; i <= rows; ++i)
        for (uint32_t j = 0; j <= columns; ++j) {
            const float x = (2.0f * static_cast<float>(j) / static_cast<float>(columns) - 1.0f) * halfWidth;
            const float s = (2.0f * static_cast<float>(i) / static_cast<float>(rows) - 1.0f) * halfDepth;
            positions.push_back(xy ? Core::Vector3(x, s, 0.0f) : Core::Vector3(x, 0.0f, s));
            if (uvs)
                PushUV(*uvs, static_cast<float>(j) / static_cast<float>(columns),
                       static_cast<float>(i) / static_cast<float>(rows));
        }
    return positions;
}

} // namespace StandardMeshes

BaseGeometry* CreateGridPlaneGeometry(uint32_t columns, uint32_t rows, int32_t plane, float halfWidth,
                                      float halfDepth)
{
    if (columns == 0 || rows == 0)
        return StandardMeshes::EmptyGeometry("CreateGridPlaneGeometry");
    const bool xy = plane == 2;
    const uint32_t vertexCount = (columns + 1) * (rows + 1);
    StandardMeshes::MeshBuilder mesh(vertexCount, 2 * columns * rows, BaseGeometry::kTopologyTriangleList);
    std::vector<float> uvs;
    const std::vector<Core::Vector3> positions = StandardMeshes::GridPositions(columns, rows, xy, halfWidth, halfDepth, &uvs);
    std::vector<uint32_t> indices;
    const auto v = [columns](uint32_t i, uint32_t j) { return i * (columns + 1) + j; };
    for (uint32_t i = 0; i < rows; ++i)
        for (uint32_t j = 0; j < columns; ++j)
            indices.insert(indices.end(),
                           {v(i + 1, j + 1), v(i, j), v(i + 1, j), v(i, j + 1), v(i, j), v(i + 1, j + 1)});
    mesh.AddVectors(positions, "POSITION");
    mesh.AddVectors(std::vector<Core::Vector3>(vertexCount, xy ? Core::Vector3(0.5f, 0.5f, 1.0f)
                                                                : Core::Vector3(0.5f, 1.0f, 0.5f)),
                    "NORMAL");
    mesh.AddFloats(uvs, "TEXCOORD", {0, 4}, StandardMeshes::kFormatFloat2, 2);
    std::vector<float> tangents;
    for (uint32_t i = 0; i < vertexCount; ++i)
        tangents.insert(tangents.end(), {0.5f, xy ? 1.0f : 0.5f, xy ? 0.5f : 1.0f, 1.0f});
    mesh.AddFloats(tangents, "TANGENT", {0}, StandardMeshes::kFormatFloat4, 4);
    mesh.AddWhite();
    mesh.SetIndices(indices);
    if (xy)
        mesh.SetBounds({-halfWidth, -halfDepth, -0.001f}, {halfWidth, halfDepth, 0.001f});
    else
        mesh.SetBounds({-halfWidth, -0.001f, -halfDepth}, {halfWidth, 0.001f, halfDepth});
    return mesh.Get();
}

namespace StandardMeshes {

// The 18 vertices shared by the cone and the cone lines: apex, base centre, base ring.
std::vector<Core::Vector3> ConePositions()
{
    std::vector<Core::Vector3> positions{{0, 0, 0}, {0, 0, 1}};
    const float step = kTwoPi * 0.0625f;
    float a = 0.0f;
    for (int k = 0; k < 16; ++k) {
        positions.emplace_back(std::cos(a), std::sin(a), 1.0f);
        a += step;
    }
    return positions;
}

// A line list of positions only.
BaseGeometry* MakeLines(const std::vector<Core::Vector3>& positions, const std::vector<uint32_t>& indices)
{
    MeshBuilder mesh(static_cast<uint32_t>(positions.size()), static_cast<uint32_t>(indices.size() / 2),
                     BaseGeometry::kTopologyLineList);
    mesh.AddVectors(positions, "POSITION");
    mesh.SetIndices(indices);
    return mesh.Get();
}

} // namespace StandardMeshes

BaseGeometry* CreateConeGeometry()
{
    const std::vector<Core::Vector3> positions = StandardMeshes::ConePositions();
    std::vector<uint32_t> indices;
    for (uint32_t k = 0; k < 16; ++k) {
        const uint32_t m = ((k + 1) % 16) + 2;
        indices.insert(indices.end(), {m, k + 2, 0u, 1u, k + 2, m});
    }
    StandardMeshes::MeshBuilder mesh(18, 32, BaseGeometry::kTopologyTriangleList);
    mesh.AddVectors(positions, "POSITION");
    mesh.SetIndices(indices);
    mesh.SetBoundsOf(positions.data(), positions.size());
    return mesh.Get();
}

BaseGeometry* CreateConeLinesGeometry()
{
    const std::vector<Core::Vector3> positions = StandardMeshes::ConePositions();
    std::vector<uint32_t> indices;
    for (uint32_t k = 0; k < 16; ++k) {
        const uint32_t m = ((k + 1) % 16) + 2;
        indices.insert(indices.end(), {k + 2, 0u, k + 2, m});
    }
    BaseGeometry* geometry = StandardMeshes::MakeLines(positions, indices);
    Core::Vector3 minimum = positions[0], maximum = positions[0];
    for (const Core::Vector3& p : positions)
        for (int i = 0; i < 3; ++i) {
            minimum[i] = std::min(minimum[i], p[i]);
            maximum[i] = std::max(maximum[i], p[i]);
        }
    for (int i = 0; i < 3; ++i) {
        geometry->m_boundsMin[i] = minimum[i];
        geometry->m_boundsMax[i] = maximum[i];
    }
    return geometry;
}

BaseGeometry* CreateBoxLinesGeometry()
{
    return StandardMeshes::MakeLines(std::vector<Core::Vector3>(StandardMeshes::kBoxCorners, StandardMeshes::kBoxCorners + 8),
                     {0, 1, 1, 3, 3, 2, 2, 0, 4, 5, 5, 7, 7, 6, 6, 4, 0, 4, 1, 5, 2, 6, 3, 7});
}

BaseGeometry* CreateArrowLinesGeometry()
{
    return StandardMeshes::MakeLines({{0, 0, 1},
                      {-0.4f, 0.4f, 0.25f},
                      {-0.4f, -0.4f, 0.25f},
                      {0.4f, -0.4f, 0.25f},
                      {0.4f, 0.4f, 0.25f},
                      {-0.1f, 0.1f, -1},
                      {-0.1f, -0.1f, -1},
                      {0.1f, -0.1f, -1},
                      {0.1f, 0.1f, -1}},
                     {0, 1, 0, 2, 0, 3, 0, 4, 1, 2, 2, 3, 3, 4, 4, 1, 0, 5, 0, 6, 0, 7, 0, 8, 5, 6, 6, 7, 7, 8, 8, 5});
}

BaseGeometry* CreateCircleLinesGeometry(uint32_t points)
{
    if (points == 0)
        return StandardMeshes::EmptyGeometry("CreateCircleLinesGeometry");
    std::vector<Core::Vector3> positions;
    std::vector<uint32_t> indices;
    for (uint32_t i = 0; i < points; ++i) {
        const float a = static_cast<float>(i) / static_cast<float>(points) * StandardMeshes::kTwoPi;
        positions.emplace_back(std::sin(a), std::cos(a), 0.0f);
        indices.insert(indices.end(), {i, (i + 1) % points});
    }
    return StandardMeshes::MakeLines(positions, indices);
}

BaseGeometry* CreateCylinderLinesGeometry(uint32_t points)
{
    if (points == 0)
        return StandardMeshes::EmptyGeometry("CreateCylinderLinesGeometry");
    const uint32_t n = points;
    std::vector<Core::Vector3> positions(2 * n);
    std::vector<uint32_t> indices;
    for (uint32_t i = 0; i < n; ++i) {
        const float a = static_cast<float>(i) / static_cast<float>(n) * StandardMeshes::kTwoPi;
        positions[i] = Core::Vector3(std::sin(a), -1.0f, std::cos(a));
        positions[n + i] = Core::Vector3(std::sin(a), 1.0f, std::cos(a));
    }
    for (uint32_t i = 0; i < n; ++i)
        indices.insert(indices.end(), {i, (i + 1) % n});
    for (uint32_t i = 0; i < n; ++i)
        indices.insert(indices.end(), {n + i, n + (i + 1) % n});
    for (uint32_t q = 0; q < 4; ++q)
        indices.insert(indices.end(), {q * n / 4, n + q * n / 4});
    return StandardMeshes::MakeLines(positions, indices);
}

BaseGeometry* CreateSphereLinesGeometry(uint32_t segments, uint32_t circles)
{
    if (segments == 0 || circles == 0)
        return StandardMeshes::EmptyGeometry("CreateSphereLinesGeometry");
    std::vector<Core::Vector3> positions;
    std::vector<uint32_t> indices;
    for (uint32_t i = 0; i < circles; ++i) {
        const float alpha = static_cast<float>(i) / static_cast<float>(circles) * StandardMeshes::kPi;
        for (uint32_t j = 0; j < segments; ++j) {
            const float beta = static_cast<float>(j) / static_cast<float>(segments) * StandardMeshes::kTwoPi;
            positions.emplace_back(std::cos(beta) * std::cos(alpha), std::sin(beta),
                                   -std::cos(beta) * std::sin(alpha));
            indices.insert(indices.end(), {i * segments + j, i * segments + (j + 1) % segments});
        }
    }
    return StandardMeshes::MakeLines(positions, indices);
}

BaseGeometry* CreateGridLinesGeometry(uint32_t columns, uint32_t rows, int32_t plane)
{
    if (columns == 0 || rows == 0)
        return StandardMeshes::EmptyGeometry("CreateGridLinesGeometry");
    const std::vector<Core::Vector3> positions = StandardMeshes::GridPositions(columns, rows, plane == 2, 1.0f, 1.0f, nullptr);
    std::vector<uint32_t> indices;
    for (uint32_t i = 0; i <= rows; ++i)
        for (uint32_t k = 0; k <= columns; ++k) {
            const uint32_t f = i * (columns + 1) + k;
            if (i < rows)
                indices.insert(indices.end(), {f, f + columns + 1});
            if (k < columns)
                indices.insert(indices.end(), {f, f + 1});
        }
    return StandardMeshes::MakeLines(positions, indices);
}

BaseGeometry* CreatePyramidLinesGeometry()
{
    return StandardMeshes::MakeLines({{0, 0, 0}, {-1, 1, 1}, {1, 1, 1}, {1, -1, 1}, {-1, -1, 1}},
                     {0, 1, 0, 2, 0, 3, 0, 4, 1, 2, 2, 3, 3, 4, 4, 1});
}

} // namespace Orvane::Fwd
