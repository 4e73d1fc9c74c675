#pragma once
// Engine geometry: vertex streams over shared vertex buffers, an optional index buffer and
// the counts and topology of one draw. The standard mesh factories fill it; Draw binds the
// streams in slot order and draws with the effect's selected technique, once or, when the
// render context carries instance buffers, once per instance.
//
// The stream list, bounds and counts are read and written directly by the code that builds
// a geometry. Render thread only.
#include "Core/System/RefCounter.h"
#include "d3d11/VertexElement.h"

#include <cstdint>
#include <vector>

namespace Orvane::D3D11 {
class DrawIndirectArgumentBuffer;
class IndexBuffer;
class StructuredBuffer;
class VertexBuffer;
} // namespace Orvane::D3D11

namespace Orvane::Fwd {

class BaseShader;
class RenderContext;

// One vertex stream: its buffer (one reference held), the input-element description and the
// vertex stride in bytes.
struct GeometryStream {
    D3D11::VertexBuffer* m_buffer = nullptr;
    D3D11::VertexElement m_element;
    uint32_t m_stride = 0;
};

class BaseGeometry : public Core::RefCounter {
public:
    static constexpr uint32_t kTopologyPointList = 1;
    static constexpr uint32_t kTopologyLineList = 2;
    static constexpr uint32_t kTopologyTriangleList = 4;

    BaseGeometry();
    // Releases the streams' buffers and, when owned, the index buffer.
    ~BaseGeometry() override;
    BaseGeometry(const BaseGeometry&) = delete;
    BaseGeometry& operator=(const BaseGeometry&) = delete;

    // Appends a stream in the next input slot (its position in the list) and adds a
    // reference to the buffer. The slot given in the description is replaced.
    void AddVertexStream(D3D11::VertexBuffer* buffer, const D3D11::VertexElement& element, uint32_t stride);
    // Replaces the index buffer; an owned old one is released. With `owns` the geometry
    // takes over the caller's reference.
    void SetIndexBuffer(D3D11::IndexBuffer* buffer, bool owns);

    // Indices (or vertices) per primitive of the topology: 1, 2 or 3.
    uint32_t GetIndicesPerPrimitive() const;

    // The triangles one draw of a triangle list makes (the primitive count, else a third
    // of the vertex count); 0 for points and lines.
    uint32_t GetTriangleCount() const;

    // Draws with the effect's selected technique: the technique's standard semantics from
    // the context, the streams through the input layout of each pass, then an indexed draw
    // of indices per primitive x primitives, or without an index buffer a draw of the
    // vertex count from the first vertex. Nothing without a selected technique or device.
    // When the context's clone instance data holds instance transforms and a count buffer,
    // the draw is repeated for the instance count that the count buffer holds on the GPU
    // (arguments written by the context's render manager, starting at vertex 0).
    void Draw(RenderContext& context, BaseShader& effect);
    // Draws the triangles of the context's deform-context index buffer (the shader reads
    // the indices by vertex id): its element count of vertices, three per triangle of a
    // triangle-count override, or the count the GPU holds in the index-count buffer when
    // the deform context asks for it. Instanced as Draw. A deform context without an index
    // buffer draws as Draw.
    void DrawWithDeformIndices(RenderContext& context, BaseShader& effect);
    // Draws as Draw, with the vertex (or index) count that element 0 of the count buffer
    // holds on the GPU. Instanced as Draw.
    void DrawCounted(RenderContext& context, BaseShader& effect, D3D11::StructuredBuffer* countBuffer);
    // Draws with caller-written indirect arguments (indexed for kind 1, else not).
    void DrawIndirect(RenderContext& context, BaseShader& effect, D3D11::DrawIndirectArgumentBuffer& arguments);
    // Copies the triangles into the scene's triangle octree: the selected compute technique
    // with "NUMTRIANGLES" set to the triangle count, dispatched in groups of 64 triangles.
    // Answers the triangle count.
    uint32_t CopyToTriangleOctree(RenderContext& context, BaseShader& effect);

private:
    // One draw of the streams: indexed through the index buffer or not, elementCount
    // indices or vertices (or, with a count buffer, as many as its element 0 holds).
    // Caller arguments are drawn as they are; otherwise GPU-held counts are turned into
    // arguments first.
    void DrawStreams(RenderContext& context, BaseShader& effect, bool indexed, uint32_t elementCount,
                     uint32_t firstVertex, D3D11::StructuredBuffer* elementCountBuffer,
                     D3D11::DrawIndirectArgumentBuffer* callerArguments = nullptr);

public:
    float m_boundsMin[3];
    float m_boundsMax[3];
    std::vector<GeometryStream> m_streams;
    D3D11::IndexBuffer* m_indexBuffer = nullptr;
    bool m_ownsIndexBuffer = false;
    uint32_t m_firstVertex = 0;
    uint32_t m_firstIndex = 0;        // the first index an indexed draw reads
    uint32_t m_vertexCount = 0;
    uint32_t m_primitiveCount = 0;
    uint32_t m_topology = kTopologyTriangleList;
};

} // namespace Orvane::Fwd
