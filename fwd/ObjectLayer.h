#pragma once
// The renderer's object layer: a layer of a mesh object with the GPU buffers the object
// uber-shader reads by vertex id (positions and texture coordinates per point, normals and
// point indices per triangle corner), made once from the layer's polygons, and the draw of
// the layer surface by surface with a given effect. Render thread only.

#include "resource/Object.h"

#include <cstdint>
#include <vector>

namespace Orvane::Core {
class Matrix4;
}
namespace Orvane::D3D11 {
class StructuredBuffer;
}

namespace Orvane::Fwd {

class BaseGeometry;
class BaseShader;
class RenderContext;

class ObjectLayer : public OrvaneResource::ObjectLayer {
public:
    // The triangle corners of one surface: a run of the index buffer.
    struct SurfaceRange {
        int32_t m_surface = -1;
        uint32_t m_firstCorner = 0;
        uint32_t m_cornerCount = 0;
    };

    ObjectLayer() = default;
    ~ObjectLayer() override;

    // Makes the GPU buffers once: polygons of three or more points are fanned from their
    // first point (vertices - 2 triangles each), grouped by surface. False when the layer
    // has no triangles or a buffer cannot be made (tried again next call).
    bool EnsureGPUData();

    // Draws the layer with the effect's selected technique: the world matrix into the
    // context, then for every surface with triangles its working material record as the
    // context's material, the layer's buffers in the context's deform record, the forward
    // light buffer and "VERTEXINDEX0" at the surface's first corner. The context's material
    // and deform record are restored afterwards.
    void RenderWithEffect(RenderContext& context, const Core::Matrix4& world, BaseShader& effect,
                          OrvaneResource::Object& object);

    uint32_t GetTriangleCount() const { return m_triangleCount; }
    const std::vector<SurfaceRange>& GetSurfaceRanges() const { return m_ranges; }

private:
    void ReleaseGPUData();

    uint32_t m_triangleCount = 0;
    std::vector<SurfaceRange> m_ranges;
    D3D11::StructuredBuffer* m_positions = nullptr; // float4 per point
    D3D11::StructuredBuffer* m_normals = nullptr;   // float4 per corner, stored as n x 0.5 + 0.5
    D3D11::StructuredBuffer* m_uvs = nullptr;       // float2 per point
    D3D11::StructuredBuffer* m_indices = nullptr;   // uint per corner
    BaseGeometry* m_geometry = nullptr;             // no streams: the shader reads the buffers
};

} // namespace Orvane::Fwd
