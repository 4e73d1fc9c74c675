#include "fwd/LineGeometryNode.h"

#include "Core/Math/Matrix.h"
#include "Core/System/Log.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/BaseGeometry.h"
#include "fwd/BaseObjectDeformerNode.h"
#include "fwd/BaseShader.h"
#include "fwd/BoundingBoxDrawer.h"
#include "fwd/DefaultShaderInstance.h"
#include "fwd/DeformState.h"
#include "fwd/EffectRenderElement.h"
#include "fwd/FoldingNode.h"
#include "fwd/ObjectDeformContext.h"
#include "fwd/ObjectDeformPipeline.h"
#include "fwd/ParticleMeshDeformerNode.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderManager.h"
#include "fwd/Shader.h"
#include "fwd/SplineDeformerNode.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Resource.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Orvane::Fwd {

namespace LineGeometryDetail {

constexpr const char* kModule = "Fwd\\LineGeometryNode";

void ReleaseOwned(D3D11::StructuredBuffer*& buffer)
{
    if (buffer)
        buffer->Release();
    buffer = nullptr;
}

D3D11::StructuredBuffer* NewBuffer(uint32_t count, uint32_t stride, bool dynamic, const void* data)
{
    auto* buffer = new D3D11::StructuredBuffer();
    if (!buffer->Create(count, stride, dynamic, false, data)) {
        buffer->Release();
        return nullptr;
    }
    return buffer;
}

D3D11::StructuredBuffer* Borrow(uint32_t count, uint32_t stride)
{
    D3D11::RenderTargetCache* cache = D3D11::RenderDevice::CurrentRenderTargetCache();
    return cache && count > 0 ? cache->LockStructuredBuffer(count, stride, false, false) : nullptr;
}

void GiveBack(D3D11::StructuredBuffer*& buffer)
{
    if (buffer)
        if (D3D11::RenderTargetCache* cache = D3D11::RenderDevice::CurrentRenderTargetCache())
            cache->UnlockStructuredBuffer(buffer);
    buffer = nullptr;
}

// A borrowed copy of a node buffer, or null.
D3D11::StructuredBuffer* CopyOf(D3D11::StructuredBuffer* source, uint32_t count, uint32_t stride)
{
    if (!source)
        return nullptr;
    D3D11::StructuredBuffer* copy = Borrow(count, stride);
    if (!copy)
        return nullptr;
    Gpu::Context* gpu = D3D11::RenderDevice::CurrentContext();
    if (gpu && copy->GetBuffer() && source->GetBuffer() && copy->GetElementCount() == source->GetElementCount() &&
        copy->GetStride() == source->GetStride())
        gpu->CopyResource(copy->GetBuffer(), source->GetBuffer());
    return copy;
}

Core::Vector3 WorldPosition(const Core::BaseNode* node)
{
    auto* scene = dynamic_cast<const Scenegraph::BaseNode*>(node);
    if (!scene)
        return Core::Vector3(0.0f, 0.0f, 0.0f);
    return Core::Vector3(scene->m_world.m[3][0], scene->m_world.m[3][1], scene->m_world.m[3][2]);
}

} // namespace LineGeometryDetail

// --- the line material ------------------------------------------------------------------------

void SetLineMaterial(RenderContext& context, const OrvaneResource::LineRenderSettings& lines)
{
    const Core::BaseNode* colourNode =
        lines.m_linesColour.GetInput().GetConnectionCount() > 0 ? lines.m_linesColour.GetInput().GetNode(0) : nullptr;
    auto* colourScene = dynamic_cast<const Scenegraph::BaseNode*>(colourNode);
    const Core::Colour colour = colourScene && colourScene->m_enabled
                                    ? lines.m_linesColour.GetColour()
                                    : Core::Colour(lines.m_colour[0], lines.m_colour[1], lines.m_colour[2],
                                                   lines.m_colour[3]);
    OrvaneResource::MaterialDescription& material = context.m_material;
    material.m_colour[0] = colour.r;
    material.m_colour[1] = colour.g;
    material.m_colour[2] = colour.b;
    material.m_colour[3] = colour.a * lines.m_linesAlpha.GetValue();
    material.m_lit = 0;
    material.m_castsShadows = 0;
    material.m_environmentMapping = 0;
    material.m_reflections = 0;
    material.m_refractions = 0;
    material.m_blendMode = lines.m_blendMode;
    context.m_objectDeformContext.SetLineParameters(LineGroupParameters(lines));
}

// --- the child-deformer procedure -------------------------------------------------------------

bool ApplyLineChildDeformers(Scenegraph::Node& node, const LineDeformSource& source, BaseShader*& deformShader,
                             DeformBufferOwner& owner, RenderContext& context, RenderManager& renderManager)
{
    using namespace LineGeometryDetail;
    if (source.m_elementCount == 0 || !source.m_positions || !source.m_normals)
        return false;
    if (!deformShader)
        deformShader = AcquireObjectDeformShader();
    if (!deformShader)
        return false;

    ObjectDeformContext& deform = context.m_objectDeformContext;
    deform.Init();
    context.m_world = node.m_world;

    // Preparation: the deformers' transforms.
    bool present = false;
    for (uint32_t i = 0; i < node.GetNumChildren(); ++i) {
        Scenegraph::BaseNode* child = node.GetChild(i);
        if (!child || !child->m_enabled)
            continue;
        if (dynamic_cast<FoldingNode*>(child) || dynamic_cast<BaseObjectDeformerNode*>(child)) {
            child->EvaluateTransformHierarchy(&node, context);
            present = true;
        } else if (dynamic_cast<SplineDeformerNode*>(child)) {
            const double saved = context.m_time;
            context.m_time += node.GetStartTime();
            child->EvaluateTransformHierarchy(&node, context);
            context.m_time = saved;
            present = true;
        } else if (dynamic_cast<ParticleMeshDeformerNode*>(child)) {
            present = true;
        }
    }
    if (!present)
        return false;

    // The deformers never write the node's own buffers.
    const uint32_t n = source.m_elementCount;
    deform.m_subdivisionLevel = 0;
    deform.m_hasDeformers = 1;
    deform.m_objectPositionBuffer = CopyOf(source.m_positions, n, 16);
    deform.m_indexedNormalBuffer = CopyOf(source.m_normals, n, 16);
    deform.m_indexedUVBuffers[0] = CopyOf(source.m_uvs, n, 8);
    if (source.m_colours)
        deform.m_vertexColourBuffer = CopyOf(source.m_colours, n, 4);

    // Deformation, in child order.
    for (uint32_t i = 0; i < node.GetNumChildren(); ++i) {
        Scenegraph::BaseNode* child = node.GetChild(i);
        if (!child || !child->m_enabled)
            continue;
        if (!child->IsActiveAtTime(context.m_time) && !renderManager.m_renderInactiveNodes)
            continue;
        if (auto* deformer = dynamic_cast<BaseObjectDeformerNode*>(child)) {
            DeformState state = DeformState::FromContext(deform, nullptr);
            state.m_positions = deform.m_objectPositionBuffer;
            state.m_vertexNormals = deform.m_indexedNormalBuffer;
            state.m_vertexUVs = deform.m_indexedUVBuffers[0];
            state.m_vertexColours = deform.m_vertexColourBuffer;
            state.m_materialCount = 0;
            deformer->Deform(context, state, nullptr);
            // A replaced buffer of ours goes back at once.
            auto take = [](D3D11::StructuredBuffer*& slot, D3D11::StructuredBuffer* value) {
                if (slot != value)
                    GiveBack(slot);
                slot = value;
            };
            take(deform.m_objectPositionBuffer, state.m_positions);
            take(deform.m_indexedUVBuffers[0], state.m_vertexUVs);
            take(deform.m_vertexColourBuffer, state.m_vertexColours);
        } else if (auto* spline = dynamic_cast<SplineDeformerNode*>(child)) {
            spline->Deform(context, deform.m_objectPositionBuffer, deform.m_indexedNormalBuffer);
        } else if (auto* cloth = dynamic_cast<ParticleMeshDeformerNode*>(child)) {
            cloth->DeformMesh(context, deform.m_objectPositionBuffer, deform.m_indexedNormalBuffer, nullptr, nullptr,
                              nullptr);
        }
    }

    if (!deform.m_objectPositionBuffer && !deform.m_indexedNormalBuffer && !deform.m_indexedUVBuffers[0] &&
        !deform.m_vertexColourBuffer) {
        deform.m_previousPositionBuffer = owner.GetPreviousPositions();
        return true;
    }

    ObjectDeformerCleanupJob* job = owner.QueueJob(context, renderManager);
    D3D11::StructuredBuffer* positions = deform.m_objectPositionBuffer;
    if (positions && (owner.GetPreviousPositions() || renderManager.m_previousPositionsRequested))
        owner.KeepPositions(positions);
    else if (job)
        job->AddTemporary(positions);
    if (job) {
        if (deform.m_sourcePositionBuffer != positions)
            job->AddTemporary(deform.m_sourcePositionBuffer);
        for (D3D11::StructuredBuffer* uvs : deform.m_indexedUVBuffers)
            if (!job->HasTemporary(uvs))
                job->AddTemporary(uvs);
        job->AddTemporary(deform.m_vertexColourBuffer);
        job->AddTemporary(deform.m_indexedNormalBuffer);
    }
    deform.m_previousPositionBuffer = owner.GetPreviousPositions();
    return true;
}

// --- node -------------------------------------------------------------------------------------

LineGeometryNode::LineGeometryNode()
    : m_boundsDrawer(std::make_unique<BoundingBoxDrawer>())
{
    AcquireObjectUberShader(m_defaultUberShader);
}

LineGeometryNode::~LineGeometryNode()
{
    ReleaseBuffers();
    ReleaseObjectDeformShader(m_deformShader);
    ReleaseObjectUberShader(m_defaultUberShader);
}

void LineGeometryNode::ReleaseBuffers()
{
    if (m_geometry)
        m_geometry->Release();
    m_geometry = nullptr;
    for (D3D11::StructuredBuffer** buffer : {&m_positions, &m_normals, &m_uvs, &m_vertexIds, &m_vertexCountBuffer})
        LineGeometryDetail::ReleaseOwned(*buffer);
}

uint32_t LineGeometryNode::GetInputs(Scenegraph::InputList& out)
{
    out.Add(&m_sourceInput);
    out.Add(&m_destinationInput);
    return Scenegraph::Node::GetInputs(out);
}

uint32_t LineGeometryNode::GetEnvelopes(Scenegraph::EnvelopeList& out)
{
    Scenegraph::Node::GetEnvelopes(out);
    out.Add(&m_visible);
    m_lineSettings.GetEnvelopes(out);
    return out.GetCount();
}

void LineGeometryNode::UpdateLineGeometry()
{
    using namespace LineGeometryDetail;
    const uint64_t sources = m_sourceInput.GetConnectionCount();
    const uint64_t destinations = m_destinationInput.GetConnectionCount();
    const uint64_t pairs = sources * destinations;
    if (pairs != static_cast<uint64_t>(m_builtPairs) || m_segments != m_builtSegments)
        ReleaseBuffers();

    if (!m_geometry && pairs > 0) {
        m_segments = std::max(1, m_segments);
        // Sizes in 64 bits: pairs x segments x 2 vertices of 16 bytes each.
        const uint64_t n = pairs * static_cast<uint64_t>(m_segments) * 2u;
        if (n * 16u > kMaxBufferBytes) {
            ORV_LOG(1, kModule) << "Too many line vertices (" << n << "); the lines are not drawn";
            m_builtPairs = static_cast<int32_t>(std::min<uint64_t>(pairs, INT32_MAX));
            m_builtSegments = m_segments;
            return;
        }
        const auto count = static_cast<uint32_t>(n);
        std::vector<uint32_t> ids(count, 0xFFFFFFFFu);
        const uint32_t countData[4] = {count, 0, 0, 0};
        m_positions = NewBuffer(count, 16, true, nullptr);
        m_normals = NewBuffer(count, 16, true, nullptr);
        m_uvs = NewBuffer(count, 8, true, nullptr);
        m_vertexIds = NewBuffer(count, 4, false, ids.data());
        m_vertexCountBuffer = NewBuffer(1, 16, false, countData);
        m_geometry = new BaseGeometry();
        m_geometry->m_primitiveCount = static_cast<uint32_t>(pairs);
        m_geometry->m_vertexCount = count;
        m_geometry->m_topology = BaseGeometry::kTopologyLineList;
        for (int axis = 0; axis < 3; ++axis) {
            m_geometry->m_boundsMin[axis] = -1.0f;
            m_geometry->m_boundsMax[axis] = 1.0f;
        }
        m_builtPairs = static_cast<int32_t>(pairs);
        m_builtSegments = m_segments;
    }

    if (!m_geometry || pairs == 0 || !m_positions || !m_normals || !m_uvs)
        return;
    auto* positions = static_cast<float*>(m_positions->Lock(true));
    auto* normals = static_cast<float*>(m_normals->Lock(true));
    auto* uvs = static_cast<float*>(m_uvs->Lock(true));
    if (positions && normals && uvs) {
        const uint32_t segments = static_cast<uint32_t>(m_segments);
        const float s = static_cast<float>(segments);
        size_t v = 0;
        for (uint32_t i = 0; i < sources; ++i) {
            const Core::Vector3 a = WorldPosition(m_sourceInput.GetNode(i));
            for (uint32_t j = 0; j < destinations; ++j) {
                const Core::Vector3 b = WorldPosition(m_destinationInput.GetNode(j));
                const float d[3] = {b.x - a.x, b.y - a.y, b.z - a.z};
                const float len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
                float u[3] = {d[0], d[1], d[2]};
                if (len != 0.0f)
                    for (float& c : u)
                        c /= len;
                for (uint32_t k = 0; k < segments; ++k) {
                    const float t0 = static_cast<float>(k) / s;
                    const float t1 = static_cast<float>(k + 1) / s;
                    for (const float t : {t0, t1}) {
                        float* p = positions + v * 4;
                        p[0] = a.x + d[0] * t;
                        p[1] = a.y + d[1] * t;
                        p[2] = a.z + d[2] * t;
                        p[3] = 0.0f;
                        float* nrm = normals + v * 4;
                        nrm[0] = u[2];
                        nrm[1] = u[0];
                        nrm[2] = u[1];
                        nrm[3] = 0.0f;
                        uvs[v * 2] = 0.0f;
                        uvs[v * 2 + 1] = 0.0f;
                        ++v;
                    }
                }
            }
        }
    }
    for (D3D11::StructuredBuffer* buffer : {m_positions, m_normals, m_uvs})
        buffer->Unlock();
}

bool LineGeometryNode::ApplyChildDeformers(RenderContext& context, RenderManager& renderManager)
{
    if (!m_geometry || m_geometry->m_vertexCount == 0)
        return false;
    LineDeformSource source;
    source.m_positions = m_positions;
    source.m_normals = m_normals;
    source.m_uvs = m_uvs;
    source.m_elementCount = m_geometry->m_vertexCount;
    return ApplyLineChildDeformers(*this, source, m_deformShader, m_deformBuffers, context, renderManager);
}

void LineGeometryNode::Submit(Scenegraph::RenderContext& sceneContext, Scenegraph::BaseRenderManager& sceneManager)
{
    auto& context = static_cast<RenderContext&>(sceneContext);
    auto& manager = static_cast<RenderManager&>(sceneManager);
    if (!m_enabled)
        return;
    if (!m_uberShader)
        m_uberShader = m_defaultUberShader;
    if (!m_uberShader)
        return;

    context.m_world = m_world;
    context.UpdateWorldMatrices();
    UpdateLineGeometry();
    if (!m_geometry || !m_uberShader)
        return;

    context.m_drawState.Reset();
    ObjectDeformContext& deform = context.m_objectDeformContext;
    if (!ApplyChildDeformers(context, manager)) {
        deform.Init();
        deform.m_objectPositionBuffer = m_positions;
        deform.m_sourcePositionBuffer = m_positions;
        deform.m_indexedNormalBuffer = m_normals;
        deform.m_indexedUVBuffers[0] = m_uvs;
        deform.m_indexBuffer = nullptr;
    }
    context.m_world = m_world;
    context.UpdateWorldMatrices();

    const int32_t savedVisible = context.m_visibleSwitch;
    context.m_visibleSwitch = 1;
    const OrvaneResource::LineRenderSettings& lines = m_lineSettings;
    SetLineMaterial(context, lines);
    deform.m_tessellation = 0;
    deform.m_wingedEdgeBuffer = nullptr;

    if (!deform.m_objectPositionBuffer)
        deform.m_objectPositionBuffer = m_positions;
    if (deform.m_objectPositionBuffer) {
        if (EffectDrawcall* drawcall = manager.AddUberShaderDrawcall(context, m_geometry, m_uberShader)) {
            drawcall->m_transparent = 1;
            drawcall->m_sortOffset = 0.0f;
            drawcall->m_ownerNode = this;
            drawcall->m_techniqueName = lines.m_thickLines ? "LinesExpandedDefault" : "LinesDefault";
            drawcall->m_grow = deform.m_fertilizerTimes ? 1 : 0;
        }
    }

    deform.Init();
    context.m_drawState.Reset();
    ++context.m_drawCounter;
    context.m_visibleSwitch = savedVisible;
}

void LineGeometryNode::DrawGizmo(Scenegraph::RenderContext& sceneContext)
{
    auto& context = static_cast<RenderContext&>(sceneContext);
    if (!m_geometry || !m_boundsDrawer->m_boxLines)
        return;
    const float* lo = m_geometry->m_boundsMin;
    const float* hi = m_geometry->m_boundsMax;
    Core::Matrix4 local =
        Core::Matrix4::Scaling((hi[0] - lo[0]) * 0.5f, (hi[1] - lo[1]) * 0.5f, (hi[2] - lo[2]) * 0.5f);
    local.SetTranslation((hi[0] + lo[0]) * 0.5f, (hi[1] + lo[1]) * 0.5f, (hi[2] + lo[2]) * 0.5f);
    const float colour[4] = {1.0f, 1.0f, 1.0f, 0.8f};
    m_boundsDrawer->Draw(context, m_boundsDrawer->m_boxLines, local * m_world, colour);
}

} // namespace Orvane::Fwd
