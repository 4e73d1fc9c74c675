#pragma once
// The renderer's half of a mesh part's geometry. A part holds no vertex data: every part of
// a layer shares the layer's structured buffers, and a part draws 3 x triangles vertex
// invocations of a stream-less geometry, telling the effect where its triangles start
// through part parameters:
//   "MESHGEOMETRYUNIQUEID"     the part's unique id;
//   "VERTEXBASEINDEX"          added to the vertex numbers read from the index list (0 when
//                              the object is subdivided: the subdivided list is global);
//   "VERTEXINDEX0"             the part's first corner, or with bit 31 set "read it from
//                              VERTEXINDEX0BUFFER at element VERTEXINDEX0BUFFERINDEX";
//   "VERTEXINDEX0BUFFERINDEX"  the part index;
//   "VERTEXINDEX0BUFFER"       the index-offset buffer (indirect draws only).
// Each is set only when the effect has it. The deform context's triangle-count override
// (0: draw nothing) and tessellation (three-point patches) apply for one draw and are
// undone after it. Render thread only.
#include "resource/MeshGeometry.h"

#include <cstdint>

namespace Orvane::D3D11 {
class DrawIndirectArgumentBuffer;
class GenerateDrawCall;
class StructuredBuffer;
} // namespace Orvane::D3D11

namespace Orvane::Fwd {

class BaseGeometry;
class BaseShader;
class RenderContext;

class MeshGeometry : public OrvaneResource::MeshGeometry {
public:
    // Bit 31 of "VERTEXINDEX0": the first corner comes from the index-offset buffer.
    static constexpr uint32_t kIndexFromOffsetBuffer = 0x80000000u;
    // The most elements or instances a generated indirect draw asks for.
    static constexpr uint32_t kMaxIndirectElements = 0x1000000u;

    MeshGeometry() = default;
    // Releases both geometries, the argument buffer and the draw-call generator.
    ~MeshGeometry() override;
    MeshGeometry(const MeshGeometry&) = delete;
    MeshGeometry& operator=(const MeshGeometry&) = delete;

    // Makes the draw and forward geometries anew: no streams, 3 x triangles vertices,
    // triangles primitives. Nothing without a render device.
    virtual void CreateGPUData();

    // The deferred and indirect paths' draw: part parameters, the count override, the
    // tessellation topology, then the draw geometry's Draw.
    void BindDrawParameters(RenderContext& context, BaseShader& effect);
    // The forward path's draw: as BindDrawParameters on the forward geometry, without the
    // count override.
    void DrawForward(RenderContext& context, BaseShader& effect);
    // Draws the vertex count that element m_bufferIndex of the count buffer holds on the GPU.
    void DrawIndirectFromCounts(RenderContext& context, BaseShader& effect, D3D11::StructuredBuffer* countBuffer,
                                D3D11::StructuredBuffer* indexOffsetBuffer);
    // Draws instances, their count from element 0 of the instance-count buffer, each of the
    // vertex count of element m_bufferIndex of the index-count buffer when given, else of
    // the part's (overridden) corner count.
    void DrawInstancedIndirect(RenderContext& context, BaseShader& effect, D3D11::StructuredBuffer* instanceCounts,
                               D3D11::StructuredBuffer* indexCountBuffer, D3D11::StructuredBuffer* indexOffsetBuffer);
    // Runs the effect's selected compute technique over the part's triangles, 64 a group,
    // with "NUMTRIANGLESPERINSTANCE" and "NUMTRIANGLES" the triangle count and
    // "INSTANCECOUNT" 1.
    void DispatchPerTriangle(BaseShader& effect, RenderContext& context);

    // The part parameters back to a whole object's: first corner 0, base 0. Drawcalls that
    // share an effect with mesh parts call it before their own parameters, so that nothing
    // of a part's range stays behind.
    static void ResetPartParameters(BaseShader& effect);

    BaseGeometry* GetDrawGeometry() const { return m_drawGeometry; }
    BaseGeometry* GetForwardGeometry() const { return m_forwardGeometry; }

private:
    void SetPartParameters(RenderContext& context, BaseShader& effect, bool indirect,
                           D3D11::StructuredBuffer* indexOffsetBuffer) const;
    bool EnsureIndirect();
    // Generates the arguments, then draws them with the override and tessellation applied.
    template <typename Generate>
    void DrawGenerated(RenderContext& context, BaseShader& effect, D3D11::StructuredBuffer* indexOffsetBuffer,
                       Generate&& generate);

    D3D11::DrawIndirectArgumentBuffer* m_arguments = nullptr;
    D3D11::GenerateDrawCall* m_generator = nullptr;
    BaseGeometry* m_drawGeometry = nullptr;
    BaseGeometry* m_forwardGeometry = nullptr;
};

} // namespace Orvane::Fwd
