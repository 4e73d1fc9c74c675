#include "fwd/Curve2DPathNode.h"

#include "Core/Math/Matrix.h"
#include "Core/System/Log.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderTechnique.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/BaseGeometry.h"
#include "fwd/BaseShader.h"
#include "fwd/BuiltInEffect.h"
#include "fwd/DefaultShaderInstance.h"
#include "fwd/EffectRenderElement.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderManager.h"
#include "fwd/Shader.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Orvane::Fwd {

namespace Curve2DDetail {

constexpr const char* kModule = "Curve2DPathNode";

SharedBuiltInEffect<BaseShader> g_curveShader("Curve2DGeometryShader");

void GiveBack(D3D11::StructuredBuffer*& buffer)
{
    if (!buffer)
        return;
    if (D3D11::RenderTargetCache* cache = D3D11::RenderDevice::CurrentRenderTargetCache())
        cache->UnlockStructuredBuffer(buffer);
    buffer = nullptr;
}

void ReleaseOwned(D3D11::StructuredBuffer*& buffer)
{
    if (buffer)
        buffer->Release();
    buffer = nullptr;
}

// A 4 x 4 CPU-writable count buffer, made once.
void MakeCountBuffer(D3D11::StructuredBuffer*& buffer)
{
    if (buffer)
        return;
    const uint32_t zero[4] = {0, 0, 0, 0};
    buffer = new D3D11::StructuredBuffer();
    if (!buffer->Create(4, 4, true, false, zero))
        ReleaseOwned(buffer);
}

void WriteCount(D3D11::StructuredBuffer* buffer, uint32_t value)
{
    if (!buffer)
        return;
    if (void* mapped = buffer->Lock(true)) {
        const uint32_t values[4] = {value, 0, 0, 0};
        std::memcpy(mapped, values, sizeof(values));
        buffer->Unlock();
    }
}

} // namespace Curve2DDetail

Curve2DPathNode::Curve2DPathNode()
{
    m_curve = &m_curveObject;
    m_geometry = new BaseGeometry();
    for (int axis = 0; axis < 3; ++axis) {
        m_geometry->m_boundsMin[axis] = -1.0f;
        m_geometry->m_boundsMax[axis] = 1.0f;
    }
    AcquireObjectUberShader(m_defaultUberShader);
    if (D3D11::RenderDevice::CurrentDevice())
        m_curveShader = Curve2DDetail::g_curveShader.Acquire();
    m_savedDeformContext.Init();
}

Curve2DPathNode::~Curve2DPathNode()
{
    ReleaseGeneratedBuffers();
    for (D3D11::StructuredBuffer** buffer :
         {&m_splinePoints, &m_vertexCountBuffer, &m_indexCountBuffer, &m_polygonCountBuffer, &m_spareCountBuffer})
        Curve2DDetail::ReleaseOwned(*buffer);
    if (m_geometry)
        m_geometry->Release();
    m_geometry = nullptr;
    Curve2DDetail::g_curveShader.Release(m_curveShader);
    ReleaseObjectUberShader(m_defaultUberShader);
    m_curve = nullptr;
}

void Curve2DPathNode::BeginFrame(Scenegraph::BaseNode* parent, Scenegraph::RenderContext* context,
                                 Scenegraph::BaseRenderManager* renderManager)
{
    Scenegraph::Curve2DPathNode::BeginFrame(parent, context, renderManager);
    m_savedDeformContext.Init();
}

void Curve2DPathNode::DrawGizmo(Scenegraph::RenderContext& context)
{
    int32_t x = 0, y = 0, width = 0, height = 0;
    if (D3D11::RenderDevice* device = D3D11::RenderDevice::GetD3D11Instance())
        device->GetViewportRect(x, y, width, height);
    m_curveObject.DrawGizmo(context, static_cast<uint32_t>(std::max(width, 0)), static_cast<uint32_t>(std::max(height, 0)));
}

uint32_t Curve2DPathNode::GetEnvelopes(Scenegraph::EnvelopeList& out)
{
    Scenegraph::Curve2DPathNode::GetEnvelopes(out);
    for (Scenegraph::Envelope* envelope :
         {&m_visible, &m_thickness, &m_colourR, &m_colourG, &m_colourB, &m_colourA, &m_colour})
        out.Add(envelope);
    return out.GetCount();
}

void Curve2DPathNode::ReleaseGeneratedBuffers()
{
    for (D3D11::StructuredBuffer** buffer : {&m_positions, &m_colours, &m_normals, &m_uvs, &m_triangleIndices,
                                             &m_polygonOffsetCounts, &m_polygonIndices})
        Curve2DDetail::GiveBack(*buffer);
}

std::vector<Curve2DPathNode::SplinePointRecord>
Curve2DPathNode::BuildSplineRecords(const Scenegraph::Editable2DCurve& curve, float kx, float ky)
{
    const uint32_t n = curve.GetNumPoints();
    std::vector<SplinePointRecord> records(n);
    for (uint32_t i = 0; i < n; ++i) {
        const auto* a = curve.GetPoint(i);
        const auto* c = curve.GetPoint((i + 1) % n);
        SplinePointRecord& r = records[i];
        r = {};
        r.m_position[0] = a->GetX() * kx;
        r.m_position[1] = a->GetY() * ky;
        r.m_nextPosition[0] = c->GetX() * kx;
        r.m_nextPosition[1] = c->GetY() * ky;
        r.m_tangent[0] = a->GetTangentX() * kx;
        r.m_tangent[1] = a->GetTangentY() * ky;
        r.m_nextTangent[0] = c->GetTangentX() * kx;
        r.m_nextTangent[1] = c->GetTangentY() * ky;
        float dx = r.m_nextPosition[0] - r.m_position[0];
        float dy = r.m_nextPosition[1] - r.m_position[1];
        const float length = std::sqrt(dx * dx + dy * dy);
        if (length != 0.0f) {
            dx /= length;
            dy /= length;
        }
        float nx = dy;
        float ny = -dx;
        if (i > 0 && nx * records[i - 1].m_normal[0] + ny * records[i - 1].m_normal[1] < 0.0f) {
            nx = -nx;
            ny = -ny;
        }
        r.m_normal[0] = nx;
        r.m_normal[1] = ny;
        if (i > 0) {
            records[i - 1].m_nextNormal[0] = nx;
            records[i - 1].m_nextNormal[1] = ny;
        }
    }
    return records;
}

Curve2DPathNode::Counts Curve2DPathNode::ComputeCounts(uint32_t points, int32_t subdivisions)
{
    Counts counts;
    counts.m_subdivisions = static_cast<uint32_t>(std::max(1, subdivisions));
    if (points < 2)
        return counts;
    counts.m_segments = points - 1;
    const uint64_t s = counts.m_segments;
    const uint64_t b = counts.m_subdivisions;
    counts.m_vertices = s * (b + 1) * 2;
    counts.m_polygons = b * s;
    counts.m_triangleIndices = 6 * counts.m_polygons;
    counts.m_largestBuffer = std::max(counts.m_vertices * 16, counts.m_triangleIndices * 4);
    return counts;
}

void Curve2DPathNode::GenerateCurveGeometry(RenderContext& context)
{
    using namespace Curve2DDetail;
    ReleaseGeneratedBuffers();
    BaseShader* effect = m_generatorShader ? m_generatorShader : m_curveShader;
    if (!m_curve || !effect || m_curveObject.GetNumPoints() < 2)
        return;
    D3D11::RenderTargetCache* cache = D3D11::RenderDevice::CurrentRenderTargetCache();
    if (!cache)
        return;

    m_subdivisions = std::max(1, m_subdivisions);
    const uint32_t n = m_curveObject.GetNumPoints();
    const Counts counts = ComputeCounts(n, m_subdivisions);
    if (counts.m_largestBuffer > kMaxBufferBytes) {
        ORV_LOG(1, kModule) << "Error: the curve's " << counts.m_segments << " segments of " << counts.m_subdivisions
                            << " subdivisions need " << counts.m_largestBuffer << " bytes; nothing is drawn.";
        return;
    }

    if (!m_splinePoints || m_splinePoints->GetElementCount() < n) {
        ReleaseOwned(m_splinePoints);
        m_splinePoints = new D3D11::StructuredBuffer();
        if (!m_splinePoints->Create(n, sizeof(SplinePointRecord), true, false, nullptr)) {
            ReleaseOwned(m_splinePoints);
            return;
        }
    }
    const Core::Matrix4& projection = context.m_projection;
    const float kx = projection.m[0][0] != 0.0f ? 1.0f / projection.m[0][0] : 1.0f;
    const float ky = projection.m[1][1] != 0.0f ? 1.0f / projection.m[1][1] : 1.0f;
    m_lastRecords = BuildSplineRecords(m_curveObject, kx, ky);
    if (void* mapped = m_splinePoints->Lock(true)) {
        std::memcpy(mapped, m_lastRecords.data(), m_lastRecords.size() * sizeof(SplinePointRecord));
        m_splinePoints->Unlock();
    }

    const uint32_t g = static_cast<uint32_t>(counts.m_vertices);
    const uint32_t q = static_cast<uint32_t>(counts.m_polygons);
    m_positions = cache->LockStructuredBuffer(g, 16, false, false);
    m_colours = cache->LockStructuredBuffer(g, 4, false, false);
    m_uvs = cache->LockStructuredBuffer(g, 8, false, false);
    m_normals = cache->LockStructuredBuffer(g, 16, false, false);
    m_polygonIndices = cache->LockStructuredBuffer(4 * q, 4, false, false);
    m_polygonOffsetCounts = cache->LockStructuredBuffer(q, 8, false, false);
    m_triangleIndices = cache->LockStructuredBuffer(6 * q, 4, false, false);
    if (!m_positions || !m_colours || !m_uvs || !m_normals || !m_polygonIndices || !m_polygonOffsetCounts ||
        !m_triangleIndices) {
        ReleaseGeneratedBuffers();
        return;
    }

    effect->SetBySemantic("RWPOSITIONBUFFER", m_positions->GetUAV());
    effect->SetBySemantic("RWVERTEXNORMALBUFFER", m_normals->GetUAV());
    effect->SetBySemantic("RWCOLOURBUFFER", m_colours->GetUAV());
    effect->SetBySemantic("RWVERTEXUVBUFFER", m_uvs->GetUAV());
    effect->SetBySemantic("RWPOLYGONOFFSETCOUNTBUFFER", m_polygonOffsetCounts->GetUAV());
    effect->SetBySemantic("RWPOLYGONINDEXBUFFER", m_polygonIndices->GetUAV());
    effect->SetBySemantic("RWTRIANGLEINDEXBUFFER", m_triangleIndices->GetUAV());
    effect->SetBySemantic("SPLINEPOINTBUFFER", m_splinePoints);
    effect->SetBySemantic("NUMSPLINEPOINTS", counts.m_segments);
    effect->SetBySemantic("NUMSUBDIVISIONS", counts.m_subdivisions);
    BaseShader::SetFloatIfPresent(effect, "THICKNESS", ThicknessParameter(m_thickness.GetValue()));
    for (const char* name : {"GenerateVertices", "GenerateIndices"})
        if (D3D11::ShaderTechnique* technique = effect->GetTechniqueByName(name)) {
            effect->SelectTechnique(technique);
            effect->DispatchCompute(context, counts.m_segments, 1, 1);
        }
    for (const char* name : {"RWPOSITIONBUFFER", "RWVERTEXNORMALBUFFER", "RWCOLOURBUFFER", "RWVERTEXUVBUFFER",
                             "RWPOLYGONOFFSETCOUNTBUFFER", "RWPOLYGONINDEXBUFFER", "RWTRIANGLEINDEXBUFFER"})
        effect->SetBySemantic(name, static_cast<Gpu::UnorderedAccessView*>(nullptr));

    MakeCountBuffer(m_vertexCountBuffer);
    MakeCountBuffer(m_indexCountBuffer);
    MakeCountBuffer(m_polygonCountBuffer);
    MakeCountBuffer(m_spareCountBuffer);
    WriteCount(m_vertexCountBuffer, g);
    WriteCount(m_indexCountBuffer, 6 * q);
    WriteCount(m_polygonCountBuffer, q);

    m_polygonCount = q;
    m_triangleCount = 2 * q;
    m_vertexCount = g;
    m_geometry->m_primitiveCount = 2 * q;
    m_geometry->m_vertexCount = g;
}

void Curve2DPathNode::Submit(Scenegraph::RenderContext& sceneContext, Scenegraph::BaseRenderManager& sceneManager)
{
    auto& context = static_cast<RenderContext&>(sceneContext);
    auto& manager = static_cast<RenderManager&>(sceneManager);
    if (!m_enabled)
        return;
    GenerateCurveGeometry(context);

    context.m_world = m_world;
    context.UpdateWorldMatrices();
    if (!m_triangleIndices || !m_positions)
        return;

    context.m_drawState.Reset();
    ObjectDeformContext& deform = context.m_objectDeformContext;
    deform.Init();
    deform.m_objectPositionBuffer = m_positions;
    deform.m_indexedNormalBuffer = m_normals;
    deform.m_hasVertexNormals = 1;
    deform.m_indexedUVBuffers[0] = m_uvs;
    deform.m_hasVertexUVs = 1;
    deform.m_vertexColourBuffer = m_colours;
    deform.m_vertexUVBuffer = m_uvs;
    deform.m_vertexNormalBuffer = m_normals;
    deform.m_indexBuffer = m_triangleIndices;
    deform.m_indexCountBuffer = m_indexCountBuffer;
    deform.m_gpuDataReady = 1;
    deform.m_useIndexCountBuffer = 1;

    OrvaneResource::MaterialDescription& material = context.m_material;
    material.ApplyDefaultSettings();
    material.m_lit = 0;
    material.m_colour[0] = m_colourR.GetValue();
    material.m_colour[1] = m_colourG.GetValue();
    material.m_colour[2] = m_colourB.GetValue();
    material.m_colour[3] = m_colourA.GetValue();

    const int32_t savedVisible = context.m_visibleSwitch;
    if (m_visible.GetValue() < 0.0001f)
        context.m_visibleSwitch = 0;
    if (material.m_colour[3] > 0.0f && m_defaultUberShader)
        if (EffectDrawcall* drawcall = manager.AddUberShaderDrawcall(context, m_geometry, m_defaultUberShader)) {
            drawcall->m_ownerNode = this;
            drawcall->m_transparent = 1;
            drawcall->m_boundsTest = 0;
            drawcall->m_seenByRays = 0;
            drawcall->m_elementCountBuffer = deform.m_indexCountBuffer;
        }

    ObjectDeformContext::Assign(m_savedDeformContext, deform);
    deform.Init();
    context.m_drawState.Reset();
    ++context.m_drawCounter;
    context.m_visibleSwitch = savedVisible;
}

} // namespace Orvane::Fwd
