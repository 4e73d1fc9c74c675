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

// What a creator passes for one vertex stream: the input-element description, the vertex
// stride in bytes and the byte offset of the first vertex in the buffer. The input slot of
// the description is replaced by the stream's position when it is added.
struct VertexStreamDesc {
    D3D11::VertexElement m_element;
    uint32_t m_stride = 0;
    uint32_t m_offset = 0;
};

// One vertex stream: its buffer (one reference held), the description, stride and offset.
// Several streams may share one buffer.
struct VertexStream {
    D3D11::VertexBuffer* m_buffer = nullptr;
    D3D11::VertexElement m_element;
    uint32_t m_stride = 0;
    uint32_t m_offset = 0;
};

class BaseGeometry : public Core::RefCounter {
public:
    static constexpr uint32_t kTopologyPointList = 1;
    static constexpr uint32_t kTopologyLineList = 2;
    static constexpr uint32_t kTopologyTriangleList = 4;
    static constexpr uint32_t kTopologyPatchList3 = 35; // three control points per patch

    BaseGeometry();
    // Releases the streams' buffers and, when owned, the index buffer.
    ~BaseGeometry() override;
    BaseGeometry(const BaseGeometry&) = delete;
    BaseGeometry& operator=(const BaseGeometry&) = delete;

    // Appends a stream in the next input slot (its position in the list) and adds a
    // reference to the buffer; creators release their own reference afterwards.
    void AddVertexStream(D3D11::VertexBuffer* buffer, const VertexStreamDesc& desc);
    // The same with a zero offset.
    void AddVertexStream(D3D11::VertexBuffer* buffer, const D3D11::VertexElement& element, uint32_t stride);
    // Replaces the index buffer (null: non-indexed drawing). An owned old one is released;
    // with `addRef` a reference is added to the new one and the geometry owns it, without
    // it the geometry never releases the buffer.
    void SetIndexBuffer(D3D11::IndexBuffer* buffer, bool addRef);

    // Indices (or vertices) per primitive of a topology: 1 for point lists; 2 for line lists
    // and strips, with or without adjacency; 3 for triangle lists and strips, with or
    // without adjacency, and three-point patch lists; 0 for every other value.
    static uint32_t IndicesPerPrimitive(uint32_t topology);
    // The same for this geometry's topology.
    uint32_t GetIndicesPerPrimitive() const { return IndicesPerPrimitive(m_topology); }

    // Binds the index buffer when there is one, the topology, then this geometry's streams
    // from slot 0 followed by the instance geometry's streams. False, with a log and
    // nothing bound, when the streams together exceed the device's vertex-buffer slots.
    bool BindBuffers(const BaseGeometry* instanceGeometry);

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
    // False, binding nothing, when the geometry has no primitives (or the effect has no
    // selected technique, or there is no device).
    virtual bool Draw(RenderContext& context, BaseShader& effect);
    // One draw per instance of the instance geometry's streams (stepped per instance):
    // `instanceCount` instances, or with 0 the instance geometry's primitive count. Indexed
    // geometry draws indices per primitive x primitives per instance, other geometry its
    // vertex count from vertex 0. False without primitives or without instances.
    virtual bool DrawInstanced(RenderContext& context, BaseShader& effect, const BaseGeometry* instanceGeometry,
                               uint32_t instanceCount);
    // Draws the arguments of an indexed indirect-argument buffer from byte 0, instanced by
    // the instance geometry (required). A geometry without index buffer warns and draws
    // nothing in each pass. False without primitives on either geometry.
    virtual bool DrawIndexedIndirect(RenderContext& context, BaseShader& effect, const BaseGeometry* instanceGeometry,
                                     D3D11::DrawIndirectArgumentBuffer& arguments);
    // Draws the arguments of the buffer, indexed when the geometry has an index buffer,
    // with the optional instance geometry's streams. False without primitives on this
    // geometry or on a given instance geometry.
    virtual bool DrawIndirect(RenderContext& context, BaseShader& effect, const BaseGeometry* instanceGeometry,
                              D3D11::DrawIndirectArgumentBuffer& arguments);
    // Draws the triangles of the context's deform-context index buffer (the shader reads
    // the indices by vertex id): its element count of vertices, three per triangle of a
    // triangle-count override, or the count the GPU holds in the index-count buffer when
    // the deform context asks for it. Instanced as Draw. A deform context without an index
    // buffer draws as Draw.
    void DrawWithDeformIndices(RenderContext& context, BaseShader& effect);
    // Draws as Draw, with the vertex (or index) count that element 0 of the count buffer
    // holds on the GPU. Instanced as Draw.
    void DrawCounted(RenderContext& context, BaseShader& effect, D3D11::StructuredBuffer* countBuffer);
    // Draws with caller-written indirect arguments (indexed for kind 1, else not), whatever
    // the CPU-side counts hold: effect nodes draw geometry whose counts live on the GPU.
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
    bool DrawStreams(RenderContext& context, BaseShader& effect, bool indexed, uint32_t elementCount,
                     uint32_t firstVertex, D3D11::StructuredBuffer* elementCountBuffer,
                     D3D11::DrawIndirectArgumentBuffer* callerArguments = nullptr);
    // Binds the buffers, applies the context's standard semantics and runs every pass of
    // the selected technique with the input layout of this geometry's streams (followed by
    // the instance geometry's, per instance), issuing `issue(pass)` inside each pass. A pass
    // without input layout is skipped with a warning. False when nothing could be bound.
    template <typename Issue>
    bool RunPasses(RenderContext& context, BaseShader& effect, const BaseGeometry* instanceGeometry, Issue&& issue);

public:
    float m_boundsMin[3];
    float m_boundsMax[3];
    std::vector<VertexStream> m_streams;
    D3D11::IndexBuffer* m_indexBuffer = nullptr;
    bool m_ownsIndexBuffer = true;
    uint32_t m_firstVertex = 0;
    uint32_t m_firstIndex = 0;        // the first index an indexed draw reads
    uint32_t m_vertexCount = 0;
    uint32_t m_primitiveCount = 0;
    uint32_t m_topology = kTopologyTriangleList;
};

} // namespace Orvane::Fwd
