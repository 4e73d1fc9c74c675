#include "fwd/SplineNode.h"

#include "Core/Math/BoundingBox.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Shader.h"
#include "fwd/BaseGeometry.h"
#include "fwd/BaseShader.h"
#include "fwd/BuiltInEffect.h"
#include "fwd/EffectRenderElement.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderElement.h"
#include "fwd/RenderManager.h"

#include <algorithm>
#include <cfloat>

namespace Orvane::Fwd {

namespace SplineNodeShared {

SharedBuiltInEffect<BaseShader> g_effect("SplineShader");

constexpr uint32_t kLineStrip = 3;
constexpr uint32_t kStreamlessLineVertices = 8192;
constexpr uint32_t kStreamlessUpVertices = 1024;

// Drawcalls of the spline are blended.
constexpr int32_t kAlphaBlended = 2;

BaseGeometry* MakeStreamlessGeometry(uint32_t topology, uint32_t vertices, uint32_t primitives)
{
    auto* geometry = new BaseGeometry();
    geometry->m_topology = topology;
    geometry->m_vertexCount = vertices;
    geometry->m_primitiveCount = primitives;
    for (int axis = 0; axis < 3; ++axis) {
        geometry->m_boundsMin[axis] = -FLT_MAX;
        geometry->m_boundsMax[axis] = FLT_MAX;
    }
    return geometry;
}

void Copy3(float out[3], const Core::Vector3& v)
{
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}

uint32_t PowerOfTwoAtLeast(uint32_t count)
{
    uint32_t size = 1;
    while (size < count)
        size <<= 1;
    return size;
}

void SetGeometryBounds(BaseGeometry& geometry, const Core::BoundingBox& bounds)
{
    geometry.m_boundsMin[0] = bounds.min.x;
    geometry.m_boundsMin[1] = bounds.min.y;
    geometry.m_boundsMin[2] = bounds.min.z;
    geometry.m_boundsMax[0] = bounds.max.x;
    geometry.m_boundsMax[1] = bounds.max.y;
    geometry.m_boundsMax[2] = bounds.max.z;
}

} // namespace SplineNodeShared

SplineNode::SplineNode()
{
    m_splineShader = SplineNodeShared::g_effect.Acquire();
}

SplineNode::~SplineNode()
{
    SplineNodeShared::g_effect.Release(m_splineShader);
    if (m_pointBuffer) {
        m_pointBuffer->Release();
        m_pointBuffer = nullptr;
    }
    if (m_lineGeometry) {
        m_lineGeometry->Release();
        m_lineGeometry = nullptr;
    }
    if (m_upVectorGeometry) {
        m_upVectorGeometry->Release();
        m_upVectorGeometry = nullptr;
    }
}

uint32_t SplineNode::GetInputs(Scenegraph::InputList& out)
{
    const uint32_t count = Scenegraph::SplineNode::GetInputs(out);
    out.Add(&m_colourSource);
    return count + 1;
}

void SplineNode::OnSplineChanged(uint32_t) { UploadKeys(); }

SplinePointRecord SplineNode::MakePointRecord(uint32_t index) const
{
    const SplinePoint& point = GetPoint(index);
    SplinePointRecord record{};
    SplineNodeShared::Copy3(record.m_position, point.m_position);
    SplineNodeShared::Copy3(record.m_nextPosition, point.m_nextPosition);
    SplineNodeShared::Copy3(record.m_incomingTangent, point.m_tangentIn);
    SplineNodeShared::Copy3(record.m_outgoingTangent, point.m_tangentOut);
    SplineNodeShared::Copy3(record.m_up, point.m_up);
    SplineNodeShared::Copy3(record.m_scale, point.m_scale);
    record.m_time = point.m_paramStart;
    record.m_nextTime = point.m_paramEnd;
    record.m_lengthTime = point.m_arcStart;
    record.m_nextLengthTime = point.m_arcEnd;
    return record;
}

bool SplineNode::UploadKeys()
{
    const uint32_t count = GetNumPoints();
    if (m_pointBuffer && m_pointBuffer->GetElementCount() < count) {
        m_pointBuffer->Release();
        m_pointBuffer = nullptr;
    }
    if (count <= 1)
        return true;

    if (!m_pointBuffer) {
        m_pointBuffer = new D3D11::StructuredBuffer();
        if (!m_pointBuffer->Create(SplineNodeShared::PowerOfTwoAtLeast(count), sizeof(SplinePointRecord), true,
                                   false, nullptr)) {
            m_pointBuffer->Release();
            m_pointBuffer = nullptr;
        }
    }
    if (m_pointBuffer) {
        if (auto* records = static_cast<SplinePointRecord*>(m_pointBuffer->Lock(true))) {
            for (uint32_t i = 0; i < count; ++i)
                records[i] = MakePointRecord(i);
            m_pointBuffer->Unlock();
        }
    }

    Core::BoundingBox bounds;
    for (uint32_t i = 0; i < count; ++i) {
        const Core::Vector3& p = GetPoint(i).m_position;
        bounds.min = Core::Vector3(std::min(bounds.min.x, p.x), std::min(bounds.min.y, p.y), std::min(bounds.min.z, p.z));
        bounds.max = Core::Vector3(std::max(bounds.max.x, p.x), std::max(bounds.max.y, p.y), std::max(bounds.max.z, p.z));
    }
    const Core::Vector3 one(1.0f, 1.0f, 1.0f);
    m_cachedBounds = Core::BoundingBox(bounds.min - one, bounds.max + one);
    return true;
}

void SplineNode::CreateDrawGeometries()
{
    if (m_lineGeometry)
        return;
    m_lineGeometry = SplineNodeShared::MakeStreamlessGeometry(SplineNodeShared::kLineStrip,
                                                              SplineNodeShared::kStreamlessLineVertices,
                                                              SplineNodeShared::kStreamlessLineVertices - 1);
    if (!m_upVectorGeometry)
        m_upVectorGeometry = SplineNodeShared::MakeStreamlessGeometry(BaseGeometry::kTopologyLineList,
                                                                      SplineNodeShared::kStreamlessUpVertices,
                                                                      SplineNodeShared::kStreamlessUpVertices / 2);
}

void SplineNode::Submit(Scenegraph::RenderContext& sceneContext, Scenegraph::BaseRenderManager& sceneManager)
{
    // Renderer nodes are submitted only by the renderer's scenes, with its own context and
    // manager.
    auto& context = static_cast<RenderContext&>(sceneContext);
    auto& manager = static_cast<RenderManager&>(sceneManager);
    const uint32_t points = GetNumPoints();
    if (!m_enabled || !m_splineShader || !m_showSpline || points <= 1 || context.m_suppressGizmo != 0)
        return;

    context.m_drawState.Reset();
    CreateDrawGeometries();
    BaseShader& effect = *m_splineShader;
    const uint32_t n = points * kVerticesPerPoint;
    const int32_t looping = m_looping ? 1 : 0;

    // Both drawcalls draw without frustum culling: the effect places the vertices.
    auto record = [&](BaseGeometry& geometry) -> EffectDrawcall* {
        SplineNodeShared::SetGeometryBounds(geometry, m_cachedBounds);
        context.m_world = m_world;
        context.UpdateWorldMatrices();
        EffectDrawcall* drawcall = manager.AddEffectDrawcall(context, &geometry, &effect);
        if (!drawcall)
            return nullptr;
        drawcall->m_ownerNode = this;
        drawcall->m_alphaMode = SplineNodeShared::kAlphaBlended;
        drawcall->m_drawState.m_switches[DrawStateSwitch::kFrustumCull] = 0;
        drawcall->m_boundsTest = 0;
        drawcall->SetStructuredBuffer("SPLINEPOINTBUFFER", m_pointBuffer);
        drawcall->SetInt("NUMSPLINEPOINTS", static_cast<int32_t>(points));
        drawcall->SetInt("SPLINELOOPING", looping);
        return drawcall;
    };

    if (m_lineGeometry) {
        m_lineGeometry->m_vertexCount = n;
        m_lineGeometry->m_primitiveCount = n - 1;
        if (EffectDrawcall* drawcall = record(*m_lineGeometry)) {
            drawcall->SetInt("NUMSPLINESEGMENTS", static_cast<int32_t>(n - 1));
            const char* technique = "RenderSolid";
            if (m_colourSource.GetConnectionCount() > 0) {
                drawcall->SetFloat4("CONSTANTCOLOUR", 1.0f, 1.0f, 1.0f, 1.0f);
                drawcall->SetTexture("COLOURRAMP", NodeInput::GetFirstTexture(m_colourSource));
                technique = "RenderSolidRamp";
            } else {
                drawcall->SetFloat4("CONSTANTCOLOUR", 1.0f, 0.7f, 1.0f, 1.0f);
            }
            drawcall->m_techniqueName = technique;
            drawcall->m_technique = effect.GetTechniqueByName(technique);
        }
    }

    if (m_upVectorGeometry) {
        m_upVectorGeometry->m_vertexCount = n / 32;
        m_upVectorGeometry->m_primitiveCount = n / 64;
        if (EffectDrawcall* drawcall = record(*m_upVectorGeometry)) {
            drawcall->SetInt("NUMSPLINESEGMENTS", static_cast<int32_t>(n / 64));
            drawcall->SetFloat4("CONSTANTCOLOUR", 1.0f, 0.7f, 1.0f, 0.4f);
            drawcall->m_techniqueName = "RenderUpVectors";
            drawcall->m_technique = effect.GetTechniqueByName("RenderUpVectors");
        }
    }

    context.m_objectDeformContext.Init();
    context.m_drawState.Reset();
    ++context.m_drawCounter;
}

} // namespace Orvane::Fwd
