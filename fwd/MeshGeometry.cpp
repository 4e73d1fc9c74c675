#include "fwd/MeshGeometry.h"

#include "d3d11/DrawIndirectArgumentBuffer.h"
#include "d3d11/GenerateDrawCall.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/ShaderParam.h"
#include "fwd/BaseGeometry.h"
#include "fwd/BaseShader.h"
#include "fwd/RenderContext.h"

namespace Orvane::Fwd {

namespace MeshGeometryDraw {

// The deform context's triangle-count override and tessellation put on a geometry for one
// draw and taken off again by the destructor.
class DrawOverrides {
public:
    DrawOverrides(BaseGeometry& geometry, const ObjectDeformContext& deform, bool countOverride)
        : m_geometry(geometry), m_topology(geometry.m_topology), m_vertices(geometry.m_vertexCount),
          m_primitives(geometry.m_primitiveCount)
    {
        if (countOverride && deform.m_triangleCountOverride >= 0) {
            const uint32_t triangles = static_cast<uint32_t>(deform.m_triangleCountOverride);
            geometry.m_primitiveCount = triangles;
            geometry.m_vertexCount = triangles * 3;
        }
        if (deform.m_tessellation != 0)
            geometry.m_topology = BaseGeometry::kTopologyPatchList3;
    }
    ~DrawOverrides()
    {
        m_geometry.m_topology = m_topology;
        m_geometry.m_vertexCount = m_vertices;
        m_geometry.m_primitiveCount = m_primitives;
    }
    DrawOverrides(const DrawOverrides&) = delete;
    DrawOverrides& operator=(const DrawOverrides&) = delete;

    // A zero override: nothing to draw.
    bool Empty() const { return m_geometry.m_primitiveCount == 0; }

private:
    BaseGeometry& m_geometry;
    uint32_t m_topology;
    uint32_t m_vertices;
    uint32_t m_primitives;
};

BaseGeometry* NewPartGeometry(uint32_t triangles)
{
    auto* geometry = new BaseGeometry();
    geometry->m_vertexCount = triangles * 3;
    geometry->m_primitiveCount = triangles;
    return geometry;
}

template <typename T>
void ReleaseNull(T*& object)
{
    if (object)
        object->Release();
    object = nullptr;
}

} // namespace MeshGeometryDraw

MeshGeometry::~MeshGeometry()
{
    MeshGeometryDraw::ReleaseNull(m_drawGeometry);
    MeshGeometryDraw::ReleaseNull(m_forwardGeometry);
    MeshGeometryDraw::ReleaseNull(m_arguments);
    MeshGeometryDraw::ReleaseNull(m_generator);
}

void MeshGeometry::CreateGPUData()
{
    if (!D3D11::RenderDevice::GetD3D11Instance())
        return;
    MeshGeometryDraw::ReleaseNull(m_drawGeometry);
    MeshGeometryDraw::ReleaseNull(m_forwardGeometry);
    m_drawGeometry = MeshGeometryDraw::NewPartGeometry(m_numTriangles);
    m_forwardGeometry = MeshGeometryDraw::NewPartGeometry(m_numTriangles);
}

void MeshGeometry::SetPartParameters(RenderContext& context, BaseShader& effect, bool indirect,
                                     D3D11::StructuredBuffer* indexOffsetBuffer) const
{
    const ObjectDeformContext& deform = context.m_objectDeformContext;
    effect.SetBySemantic("MESHGEOMETRYUNIQUEID", m_uniqueId);
    effect.SetBySemantic("VERTEXBASEINDEX", deform.m_subdivisionLevel != 0 ? 0u : m_vertexBaseIndex);
    effect.SetBySemantic("VERTEXINDEX0", indexOffsetBuffer ? kIndexFromOffsetBuffer : m_firstTriangle * 3);
    effect.SetBySemantic("VERTEXINDEX0BUFFERINDEX", m_bufferIndex);
    if (indirect)
        effect.SetBySemantic("VERTEXINDEX0BUFFER", indexOffsetBuffer);
}

void MeshGeometry::ResetPartParameters(BaseShader& effect)
{
    for (const char* semantic : {"VERTEXINDEX0", "VERTEXBASEINDEX"})
        if (D3D11::ShaderParam* param = effect.GetParameterBySemantic(semantic))
            param->SetUInt(0);
}

void MeshGeometry::BindDrawParameters(RenderContext& context, BaseShader& effect)
{
    if (!m_drawGeometry)
        return;
    SetPartParameters(context, effect, false, nullptr);
    MeshGeometryDraw::DrawOverrides overrides(*m_drawGeometry, context.m_objectDeformContext, true);
    if (!overrides.Empty())
        m_drawGeometry->Draw(context, effect);
}

void MeshGeometry::DrawForward(RenderContext& context, BaseShader& effect)
{
    if (!m_forwardGeometry)
        return;
    SetPartParameters(context, effect, false, nullptr);
    MeshGeometryDraw::DrawOverrides overrides(*m_forwardGeometry, context.m_objectDeformContext, false);
    m_forwardGeometry->Draw(context, effect);
}

bool MeshGeometry::EnsureIndirect()
{
    if (!m_arguments) {
        auto* arguments = new D3D11::DrawIndirectArgumentBuffer();
        if (!arguments->Create(D3D11::DrawIndirectArgumentBuffer::kDrawInstanced, nullptr)) {
            arguments->Release();
            return false;
        }
        m_arguments = arguments;
    }
    if (!m_generator)
        m_generator = new D3D11::GenerateDrawCall();
    return true;
}

template <typename Generate>
void MeshGeometry::DrawGenerated(RenderContext& context, BaseShader& effect,
                                 D3D11::StructuredBuffer* indexOffsetBuffer, Generate&& generate)
{
    if (!m_drawGeometry || !EnsureIndirect())
        return;
    SetPartParameters(context, effect, true, indexOffsetBuffer);
    MeshGeometryDraw::DrawOverrides overrides(*m_drawGeometry, context.m_objectDeformContext, true);
    if (overrides.Empty())
        return;
    // The generator runs before the tessellation topology matters: it only reads counts.
    generate();
    m_drawGeometry->DrawIndirect(context, effect, nullptr, *m_arguments);
}

void MeshGeometry::DrawIndirectFromCounts(RenderContext& context, BaseShader& effect,
                                          D3D11::StructuredBuffer* countBuffer,
                                          D3D11::StructuredBuffer* indexOffsetBuffer)
{
    DrawGenerated(context, effect, indexOffsetBuffer, [&] {
        m_generator->GenerateDraw(m_arguments, countBuffer, m_bufferIndex, 1, kMaxIndirectElements);
    });
}

void MeshGeometry::DrawInstancedIndirect(RenderContext& context, BaseShader& effect,
                                         D3D11::StructuredBuffer* instanceCounts,
                                         D3D11::StructuredBuffer* indexCountBuffer,
                                         D3D11::StructuredBuffer* indexOffsetBuffer)
{
    DrawGenerated(context, effect, indexOffsetBuffer, [&] {
        if (indexCountBuffer)
            m_generator->GenerateDrawInstancedIndexCountBuffer(m_arguments, instanceCounts, indexCountBuffer,
                                                               kMaxIndirectElements, m_bufferIndex);
        else
            m_generator->GenerateDrawInstanced(m_arguments, instanceCounts,
                                               BaseGeometry::IndicesPerPrimitive(m_drawGeometry->m_topology) *
                                                   m_drawGeometry->m_primitiveCount);
    });
}

void MeshGeometry::DispatchPerTriangle(BaseShader& effect, RenderContext& context)
{
    SetPartParameters(context, effect, false, nullptr);
    effect.SetBySemantic("NUMTRIANGLESPERINSTANCE", m_numTriangles);
    effect.SetBySemantic("INSTANCECOUNT", 1u);
    effect.SetBySemantic("NUMTRIANGLES", m_numTriangles);
    effect.DispatchCompute(context, (m_numTriangles + 63) / 64, 1, 1);
}

} // namespace Orvane::Fwd
