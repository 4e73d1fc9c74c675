#include "fwd/Primitive3DNode.h"

#include "d3d11/StructuredBuffer.h"
#include "fwd/BaseGeometry.h"
#include "fwd/DefaultShaderInstance.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderManager.h"
#include "fwd/Shader.h"
#include "resource/MaterialNode.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Orvane::Fwd {

Primitive3DNode::Primitive3DNode() = default;

Primitive3DNode::~Primitive3DNode()
{
    ReleaseGeometry();
    if (m_uberShader)
        ReleaseObjectUberShader(m_uberShader);
}

uint64_t Primitive3DNode::GetTypeId() const { return kTypeId; }

uint32_t Primitive3DNode::GetEnvelopes(Scenegraph::EnvelopeList& out)
{
    Node::GetEnvelopes(out);
    out.Add(&m_subdivisionsX);
    out.Add(&m_subdivisionsY);
    return out.GetCount();
}

uint32_t Primitive3DNode::GetInputs(Scenegraph::InputList& out)
{
    Node::GetInputs(out);
    out.Add(&m_materialInput);
    return out.GetCount();
}

void Primitive3DNode::GetLocalBounds(Core::BoundingBox& out)
{
    if (m_hasBounds)
        out = m_bounds;
    else
        Node::GetLocalBounds(out);
}

namespace {

D3D11::StructuredBuffer* MakeBuffer(uint32_t count, uint32_t stride, const void* data)
{
    auto* buffer = new D3D11::StructuredBuffer();
    if (!buffer->Create(count, stride, false, false, data)) {
        buffer->Release();
        return nullptr;
    }
    return buffer;
}

template <typename T>
void ReleaseOne(T*& object)
{
    if (object)
        object->Release();
    object = nullptr;
}

uint32_t ClampTessellation(float value)
{
    if (!(value >= static_cast<float>(Primitive3DNode::kMinTessellation)))
        return Primitive3DNode::kMinTessellation;
    return static_cast<uint32_t>(std::min(std::trunc(value), static_cast<float>(Primitive3DNode::kMaxTessellation)));
}

} // namespace

uint32_t Primitive3DNode::GetTessellationX() const { return ClampTessellation(m_subdivisionsX.GetValue()); }

uint32_t Primitive3DNode::GetTessellationY() const { return ClampTessellation(m_subdivisionsY.GetValue()); }

void Primitive3DNode::ReleaseGeometry()
{
    ReleaseOne(m_drawGeometry);
    ReleaseOne(m_geometry.m_positionBuffer);
    ReleaseOne(m_geometry.m_normalBuffer);
    ReleaseOne(m_geometry.m_vertexUVBuffer);
    ReleaseOne(m_geometry.m_indexBuffer);
    ReleaseOne(m_cornerUVBuffer);
    m_geometry.m_vertexCount = 0;
    m_geometry.m_primitiveCount = 0;
    m_builtSegments = m_builtRings = 0;
    ClearBounds();
}

bool Primitive3DNode::BuildSphere(uint32_t segments, uint32_t rings)
{
    ReleaseGeometry();
    constexpr float kPi = 3.14159265358979f;
    const uint32_t columns = segments + 1;
    std::vector<float> positions, vertexUVs;
    positions.reserve(static_cast<size_t>(columns) * (rings + 1) * 4);
    for (uint32_t r = 0; r <= rings; ++r) {
        const float v = static_cast<float>(r) / static_cast<float>(rings);
        const float polar = v * kPi;
        for (uint32_t s = 0; s <= segments; ++s) {
            const float u = static_cast<float>(s) / static_cast<float>(segments);
            const float azimuth = u * 2.0f * kPi;
            positions.insert(positions.end(), {std::sin(polar) * std::cos(azimuth), std::cos(polar),
                                               std::sin(polar) * std::sin(azimuth), 1.0f});
            vertexUVs.insert(vertexUVs.end(), {u, v});
        }
    }
    // Two triangles per cell, each turned so that its corners run clockwise seen from
    // outside (the cross product of its edges points away from the centre).
    std::vector<uint32_t> indices;
    const auto at = [&](uint32_t i) { return &positions[static_cast<size_t>(i) * 4]; };
    const auto addTriangle = [&](uint32_t a, uint32_t b, uint32_t c) {
        const float* p0 = at(a);
        const float* p1 = at(b);
        const float* p2 = at(c);
        const float e1[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
        const float e2[3] = {p2[0] - p0[0], p2[1] - p0[1], p2[2] - p0[2]};
        const float n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                            e1[0] * e2[1] - e1[1] * e2[0]};
        const float centre[3] = {p0[0] + p1[0] + p2[0], p0[1] + p1[1] + p2[1], p0[2] + p1[2] + p2[2]};
        const float outward = n[0] * centre[0] + n[1] * centre[1] + n[2] * centre[2];
        if (std::fabs(outward) < 1e-12f)
            return; // a degenerate triangle at a pole
        if (outward > 0.0f)
            indices.insert(indices.end(), {a, b, c});
        else
            indices.insert(indices.end(), {a, c, b});
    };
    for (uint32_t r = 0; r < rings; ++r)
        for (uint32_t s = 0; s < segments; ++s) {
            const uint32_t i0 = r * columns + s;
            const uint32_t i1 = i0 + 1;
            const uint32_t i2 = i0 + columns;
            const uint32_t i3 = i2 + 1;
            addTriangle(i0, i2, i1);
            addTriangle(i1, i2, i3);
        }
    std::vector<float> cornerNormals, cornerUVs;
    cornerNormals.reserve(indices.size() * 4);
    cornerUVs.reserve(indices.size() * 2);
    for (uint32_t index : indices) {
        const float* p = at(index);
        cornerNormals.insert(cornerNormals.end(), {p[0], p[1], p[2], 0.0f});
        cornerUVs.insert(cornerUVs.end(), {vertexUVs[index * 2], vertexUVs[index * 2 + 1]});
    }
    const auto vertexCount = static_cast<uint32_t>(positions.size() / 4);
    const auto indexCount = static_cast<uint32_t>(indices.size());
    m_geometry.m_positionBuffer = MakeBuffer(vertexCount, 16, positions.data());
    m_geometry.m_vertexUVBuffer = MakeBuffer(vertexCount, 8, vertexUVs.data());
    m_geometry.m_normalBuffer = MakeBuffer(indexCount, 16, cornerNormals.data());
    m_geometry.m_indexBuffer = MakeBuffer(indexCount, 4, indices.data());
    m_cornerUVBuffer = MakeBuffer(indexCount, 8, cornerUVs.data());
    if (!m_geometry.m_positionBuffer || !m_geometry.m_vertexUVBuffer || !m_geometry.m_normalBuffer ||
        !m_geometry.m_indexBuffer || !m_cornerUVBuffer) {
        ReleaseGeometry();
        return false;
    }
    m_drawGeometry = new BaseGeometry();
    m_drawGeometry->m_vertexCount = indexCount;
    m_drawGeometry->m_primitiveCount = indexCount / 3;
    for (int i = 0; i < 3; ++i) {
        m_drawGeometry->m_boundsMin[i] = m_geometry.m_boundsMin[i] = -1.0f;
        m_drawGeometry->m_boundsMax[i] = m_geometry.m_boundsMax[i] = 1.0f;
    }
    m_geometry.m_hasBounds = 1;
    m_geometry.m_vertexCount = vertexCount;
    m_geometry.m_primitiveCount = indexCount / 3;
    m_builtSegments = segments;
    m_builtRings = rings;
    SetBounds(Core::BoundingBox(Core::Vector3(-1.0f, -1.0f, -1.0f), Core::Vector3(1.0f, 1.0f, 1.0f)));
    return true;
}

void Primitive3DNode::Submit(Scenegraph::RenderContext& sceneContext, Scenegraph::BaseRenderManager& sceneManager)
{
    if (!m_enabled || m_shape != kShapeSphere)
        return;
    auto& context = static_cast<RenderContext&>(sceneContext);
    auto& manager = static_cast<RenderManager&>(sceneManager);
    if (!context.m_visibleSwitch)
        return;
    const uint32_t segments = GetTessellationX();
    const uint32_t rings = GetTessellationY();
    if ((segments != m_builtSegments || rings != m_builtRings || !m_drawGeometry) && !BuildSphere(segments, rings))
        return;
    if (!m_uberShader)
        AcquireObjectUberShader(m_uberShader);
    if (!m_uberShader)
        return;

    OrvaneResource::MaterialDescription& material = context.m_material;
    if (OrvaneResource::MaterialNode* connected = m_materialInput.ResolveMaterial(context))
        connected->m_properties.ToMaterialSettings(material, &context, true);
    else
        material = m_defaultMaterial;

    context.m_world = m_world;
    context.UpdateWorldMatrices();
    context.m_drawState.Reset();
    ObjectDeformContext& deform = context.m_objectDeformContext;
    deform.Init();
    deform.m_objectPositionBuffer = m_geometry.m_positionBuffer;
    deform.m_indexedNormalBuffer = m_geometry.m_normalBuffer;
    deform.m_indexedUVBuffers[0] = m_cornerUVBuffer;
    deform.m_vertexUVBuffer = m_geometry.m_vertexUVBuffer;
    deform.m_indexBuffer = m_geometry.m_indexBuffer;
    if (EffectDrawcall* drawcall = manager.AddUberShaderDrawcall(context, m_drawGeometry, m_uberShader)) {
        drawcall->m_ownerNode = this;
        drawcall->SetLocalBounds(m_drawGeometry->m_boundsMin, m_drawGeometry->m_boundsMax, context.m_world);
    }
    deform.Init();
    ++context.m_drawCounter;
}

void Primitive3DNode::SetBounds(const Core::BoundingBox& bounds)
{
    m_bounds = bounds;
    m_hasBounds = true;
}

} // namespace Orvane::Fwd
