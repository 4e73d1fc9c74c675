// The object node's mesh update, first half: the deform record filled from the current
// layer, then vertex animation (point-level animation, point caches, chunk animations,
// folding, morphs), skinning, the deformer children, the weight-map display, subdivision
// with the deformers placed between its levels, and smoothing. Every pass is a compute
// dispatch of 64 threads a group that reads the current buffer of a record slot and writes
// a buffer borrowed from the render-target cache; counts produced on the GPU stay there.
#include "fwd/ObjectNode.h"

#include "Core/Math/Matrix.h"
#include "Core/System/Log.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/BaseObjectDeformerNode.h"
#include "fwd/BaseShader.h"
#include "fwd/DeformState.h"
#include "fwd/FoldingNode.h"
#include "fwd/MDDChunkAnimation.h"
#include "fwd/MDDFile.h"
#include "fwd/MDDNode.h"
#include "fwd/MorphNode.h"
#include "fwd/ObjectLayer.h"
#include "fwd/ParticleBoneDeformerNode.h"
#include "fwd/ParticleMeshDeformerNode.h"
#include "fwd/PointLevelAnimation.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderManager.h"
#include "fwd/SplineDeformerNode.h"
#include "fwd/SubdivisionParticleDeformerNode.h"
#include "resource/Mesh.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Resource.h"

#include <algorithm>
#include <cmath>

namespace Orvane::Fwd {

namespace {

using MeshBuffer = D3D11::StructuredBuffer;

constexpr const char* kMeshUpdateModule = "ObjectNode";
constexpr uint32_t kMeshUpdateGroupSize = 64;

uint32_t MeshUpdateGroups(uint32_t count) { return (count + kMeshUpdateGroupSize - 1) / kMeshUpdateGroupSize; }

D3D11::RenderTargetCache* MeshUpdateCache()
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetD3D11Instance();
    return device ? device->GetRenderTargetCache() : nullptr;
}

MeshBuffer* MeshUpdateBorrow(uint32_t count, uint32_t stride)
{
    D3D11::RenderTargetCache* cache = MeshUpdateCache();
    return cache && count > 0 && stride > 0 ? cache->LockStructuredBuffer(count, stride, false, false) : nullptr;
}

void MeshUpdateGiveBack(MeshBuffer* buffer)
{
    if (buffer)
        if (D3D11::RenderTargetCache* cache = MeshUpdateCache())
            cache->UnlockStructuredBuffer(buffer);
}

// A borrowed buffer shaped like the source, holding a GPU copy of it.
MeshBuffer* MeshUpdateBorrowCopy(MeshBuffer* source)
{
    if (!source)
        return nullptr;
    MeshBuffer* copy = MeshUpdateBorrow(source->GetElementCount(), source->GetStride());
    Gpu::Context* gpu = D3D11::RenderDevice::CurrentContext();
    if (copy && gpu)
        gpu->CopyResource(copy->GetBuffer(), source->GetBuffer());
    return copy;
}

// A borrowed buffer cleared to zero.
MeshBuffer* MeshUpdateBorrowCleared(uint32_t count, uint32_t stride)
{
    MeshBuffer* buffer = MeshUpdateBorrow(count, stride);
    if (buffer)
        buffer->ClearUAV(0);
    return buffer;
}

bool MeshUpdateSelect(BaseShader* effect, const char* technique)
{
    if (!effect)
        return false;
    D3D11::ShaderTechnique* found = effect->GetTechniqueByName(technique);
    return found && effect->SelectTechnique(found);
}

void MeshUpdateSetFloat(BaseShader& effect, const char* semantic, float value)
{
    if (D3D11::ShaderParam* param = effect.GetParameterBySemantic(semantic))
        param->SetFloat(value);
}

void MeshUpdateSetRW(BaseShader& effect, const char* semantic, MeshBuffer* buffer)
{
    effect.SetBySemantic(semantic, buffer ? buffer->GetUAV() : nullptr);
}

uint32_t MeshUpdateElements(const MeshBuffer* buffer) { return buffer ? buffer->GetElementCount() : 0; }

} // namespace

// What the scan of the children found.
struct ObjectNode::MeshChildScan {
    bool m_deformed = false;
    bool m_otherDeformation = false;
    uint32_t m_mddCount = 0;
    MDDNode* m_lastMDD = nullptr;
};

int32_t ObjectNode::LimitSubdivisionLevels(uint32_t polygonCount, int32_t levels)
{
    // n is the polygon count a level starts from; the first level that starts at or above
    // the limit is the last one kept.
    uint64_t n = polygonCount;
    int32_t i = 0;
    while (i < levels) {
        ++i;
        if (n >= kSubdivisionPolygonLimit)
            break;
        n *= 4;
    }
    return i;
}

bool ObjectNode::IsChildActive(const Scenegraph::BaseNode& child, const RenderContext& context,
                               const RenderManager& manager) const
{
    if (!child.m_enabled)
        return false;
    return manager.m_renderInactiveNodes != 0 || child.IsActiveAtTime(context.m_time);
}

// ---- the update ----------------------------------------------------------------------------

void ObjectNode::UpdateMesh(RenderContext& context, RenderManager& manager, bool applySubdivision, bool keepPrevious)
{
    ObjectLayer* layer = GetCurrentLayer();
    if (!layer || layer->m_numVertices == 0)
        return;
    if (!m_activeDeformerShader)
        m_activeDeformerShader = m_builtInDeformerShader;
    if (!m_activeSubdivisionShader)
        m_activeSubdivisionShader = m_builtInSubdivisionShader;
    if (!m_activeDeformerShader || !m_activeSubdivisionShader)
        return;

    ObjectDeformContext& deform = context.m_objectDeformContext;
    deform.Init();
    m_meshChangedInUpdate = false;
    m_topologyChangedInUpdate = false;

    // Levels only go down: the limit holds for later draws too.
    m_subdivisionLevels = LimitSubdivisionLevels(layer->m_polygons.GetPolygonCount(), m_subdivisionLevels);
    context.m_world = m_world;

    MeshChildScan scan;
    ScanDeformChildren(context, manager, *layer, scan);
    m_deformed = scan.m_deformed;

    const float smoothing = std::clamp(m_smoothingIterations.GetValue(), 0.0f, kMaxSmoothingIterations);
    if (m_subdivisionLevels > 0 || m_deformed || m_showWeightmap != 0 || smoothing > 0.0f) {
        layer->EnsureGPUData();
        deform.m_gpuDataReady = 1;
    }
    FillDeformContextFromLayer(context, *layer, m_deformed);
    if (m_deformed)
        ApplyVertexAnimation(context, manager, *layer);
    if (m_skinBindings.size() > 1 || m_bones.size() > 1)
        ApplySkinning(context, *layer);
    RunFirstPassDeformers(context, manager, *layer, applySubdivision);
    ShowWeightMap(context, *layer);
    SubdivideAndSmooth(context, manager, *layer, applySubdivision, smoothing);

    MeshUpdateFlags flags;
    flags.m_keepPrevious = keepPrevious;
    flags.m_topologyChanged = m_topologyChangedInUpdate;
    flags.m_meshChanged = m_meshChangedInUpdate;
    flags.m_deformed = m_deformed;
    CompleteMeshUpdate(context, manager, flags);
}

// Step 5: which children deform the mesh; a lone point cache may instead animate the
// vertices in the uber-shader.
void ObjectNode::ScanDeformChildren(RenderContext& context, RenderManager& manager, ObjectLayer& layer,
                                    MeshChildScan& scan)
{
    scan.m_deformed = layer.m_pointLevelAnimation != nullptr && m_usePointLevelAnimation != 0;
    for (uint32_t index = 0; index < GetNumChildren(); ++index) {
        Scenegraph::BaseNode* child = GetChild(index);
        if (!child || !IsChildActive(*child, context, manager))
            continue;
        if (auto* morph = dynamic_cast<MorphNode*>(child)) {
            morph->PrepareMorph(*this, context);
            if (morph->HasActiveWeights())
                scan.m_deformed = scan.m_otherDeformation = true;
        } else if (auto* mdd = dynamic_cast<MDDNode*>(child)) {
            mdd->EvaluateTransformHierarchy(this, context);
            if (mdd->GetMDDFile() || mdd->GetChunkAnimation()) {
                scan.m_deformed = true;
                ++scan.m_mddCount;
                scan.m_lastMDD = mdd;
            }
        } else if (dynamic_cast<FoldingNode*>(child) || dynamic_cast<BaseObjectDeformerNode*>(child) ||
                   dynamic_cast<SplineDeformerNode*>(child) || dynamic_cast<ParticleMeshDeformerNode*>(child)) {
            child->EvaluateTransformHierarchy(this, context);
            scan.m_deformed = scan.m_otherDeformation = true;
        } else if (dynamic_cast<SubdivisionParticleDeformerNode*>(child) ||
                   dynamic_cast<ParticleBoneDeformerNode*>(child)) {
            scan.m_deformed = scan.m_otherDeformation = true;
        }
    }
    if (scan.m_mddCount == 1 && !scan.m_otherDeformation && m_subdivisionLevels == 0 && scan.m_lastMDD &&
        scan.m_lastMDD->GetPointBuffer())
        context.m_vertexAnimationSource = scan.m_lastMDD->GetVertexAnimationSource();
}

// Step 8: the record's slots name the layer's own buffers.
void ObjectNode::FillDeformContextFromLayer(RenderContext& context, ObjectLayer& layer, bool deformed)
{
    using L = ObjectLayer;
    ObjectDeformContext& deform = context.m_objectDeformContext;
    deform.m_subdivisionLevel = 0;
    deform.m_sourcePositionBuffer = layer.GetBuffer(L::kPositionBuffer);
    deform.m_weightMapCountOffsetBuffer = layer.GetBuffer(L::kWeightMapListBuffer);
    deform.m_weightMapIndexValueBuffer = layer.GetBuffer(L::kWeightMapEntryBuffer);
    deform.m_vertexUVBuffer = layer.GetBuffer(L::kVertexUVBuffer);
    deform.m_indexedUVBuffers[0] = layer.GetBuffer(L::kCornerUVBuffer0);
    deform.m_indexBuffer = layer.GetBuffer(L::kTriangleIndexBuffer);
    deform.m_vertexCountBuffer = layer.GetBuffer(L::kVertexCountBuffer);
    deform.m_triangleCountBuffer = layer.GetBuffer(L::kTriangleCountBuffer);
    deform.m_edgeCountBuffer = layer.GetBuffer(L::kEdgeCountBuffer);
    deform.m_vertexChunkIndexBuffer = layer.GetBuffer(L::kVertexChunkBuffer);
    deform.m_vertexEdgeOffsetCountBuffer = layer.GetBuffer(L::kVertexEdgeBuffer);
    deform.m_vertexEdgeBuffer = layer.GetBuffer(L::kEdgeNeighbourBuffer);
    deform.m_polygonOffsetCountBuffer = layer.GetBuffer(L::kPolygonBuffer);
    deform.m_polygonIndexBuffer = layer.GetBuffer(L::kPolygonCornerBuffer);
    deform.m_polygonMaterialIndexBuffer = layer.GetBuffer(L::kPolygonMaterialBuffer);
    deform.m_polygonSmoothGroupBuffer = layer.GetBuffer(L::kPolygonSmoothingBuffer);
    deform.m_polygonCountBuffer = layer.GetBuffer(L::kPolygonCountBuffer);
    deform.m_polygonUVBuffers[0] = layer.GetBuffer(L::kPolygonUVBuffer0);
    deform.m_polygonUVBuffers[1] = layer.GetBuffer(L::kPolygonUVBuffer1);
    deform.m_hasDeformers = deformed ? 1 : 0;
    deform.m_numMaterials = layer.GetMaterialGroupCount();
    for (OrvaneResource::Mesh* part : layer.m_meshes)
        deform.AddMaterial(part ? part->m_material : nullptr);
}

// ---- vertex animation ------------------------------------------------------------------------

// Step 9: the animated positions go into one borrowed copy of the layer's positions.
void ObjectNode::ApplyVertexAnimation(RenderContext& context, RenderManager& manager, ObjectLayer& layer)
{
    layer.EnsureGPUData();
    ObjectDeformContext& deform = context.m_objectDeformContext;
    if (MeshBuffer* colours = layer.GetBuffer(ObjectLayer::kVertexColourBuffer)) {
        if (MeshBuffer* copy = MeshUpdateBorrowCopy(colours)) {
            deform.m_vertexColourBuffer = copy;
            m_meshChangedInUpdate = true;
        }
    }
    MeshBuffer* positions = layer.GetBuffer(ObjectLayer::kPositionBuffer);
    if (!positions)
        return;
    MeshBuffer* target = MeshUpdateBorrowCopy(positions);
    if (!target)
        return;
    m_meshChangedInUpdate = true;

    ApplyPointLevelAnimation(context, layer, target);
    ApplyMDDChildren(context, manager, layer, target);

    BaseShader* effect = m_activeDeformerShader;
    const uint32_t count = positions->GetElementCount();
    for (uint32_t index = 0; index < GetNumChildren(); ++index) {
        Scenegraph::BaseNode* child = GetChild(index);
        auto* folding = dynamic_cast<FoldingNode*>(child);
        if (!folding || !folding->m_enabled || !folding->GetFoldPointBuffer())
            continue;
        if (!MeshUpdateSelect(effect, "ApplyFoldDeformer"))
            break;
        effect->SetBySemantic("VERTEXBUFFER", positions);
        effect->SetBySemantic("POINTBUFFER", folding->GetFoldPointBuffer());
        MeshUpdateSetRW(*effect, "RWVERTEXBUFFER", target);
        effect->SetBySemantic("POINTCOUNT", count);
        effect->DispatchCompute(context, MeshUpdateGroups(count), 1, 1);
    }
    for (uint32_t index = 0; index < GetNumChildren(); ++index) {
        Scenegraph::BaseNode* child = GetChild(index);
        auto* morph = dynamic_cast<MorphNode*>(child);
        if (morph && morph->m_enabled && morph->HasActiveWeights())
            morph->ApplyMorph(context, target, effect);
    }
    deform.m_objectPositionBuffer = target;
}

// Step 9c: blends two frames of the layer's point-level animation into the target; an
// animation with a topology of its own also replaces the record's polygon slots.
bool ObjectNode::ApplyPointLevelAnimation(RenderContext& context, ObjectLayer& layer, MeshBuffer* target)
{
    auto* animation = dynamic_cast<PointLevelAnimation*>(layer.m_pointLevelAnimation);
    if (!m_usePointLevelAnimation || !animation || animation->m_frameCount == 0)
        return false;
    const float time = m_pointAnimationSpeed.GetValue() * static_cast<float>(context.m_time) +
                       m_pointAnimationOffset.GetValue();
    float t = 0.0f;
    uint32_t f0 = 0;
    uint32_t f1 = 0;
    const bool found = animation->FindFrames(time, t, f0, f1);
    BaseShader* effect = m_activeDeformerShader;
    if (!found || !animation->GetPointBuffer() || !MeshUpdateSelect(effect, "ApplyPLADeformer"))
        return false;
    const bool ownTopology = animation->HasTopology();
    const uint32_t count = target->GetElementCount();
    effect->SetBySemantic("POINTBUFFER", animation->GetPointBuffer());
    effect->SetBySemantic("VERTEXBUFFER", layer.GetBuffer(ObjectLayer::kPositionBuffer));
    MeshUpdateSetRW(*effect, "RWVERTEXBUFFER", target);
    effect->SetBySemantic("FRAMEINDEX0", f0);
    effect->SetBySemantic("FRAMEINDEX1", ownTopology ? f0 : f1);
    MeshUpdateSetFloat(*effect, "FRAMEINTERPOLATE", ownTopology ? 0.0f : t);
    effect->SetBySemantic("POINTCOUNT", count);
    MeshUpdateSetFloat(*effect, "MDDBLENDDESTCOEFF", m_pointAnimationBlendAmount.GetValue());
    effect->DispatchCompute(context, MeshUpdateGroups(count), 1, 1);
    if (!ownTopology || 3 * static_cast<size_t>(f0) + 2 >= animation->m_frameTopology.size())
        return true;

    // The frame's own polygons replace the layer's.
    ObjectDeformContext& deform = context.m_objectDeformContext;
    MeshBuffer* polygons = MeshUpdateBorrowCleared(animation->m_maxFramePolygons, 8);
    MeshBuffer* corners = MeshUpdateBorrow(animation->m_maxFrameCorners, 4);
    MeshBuffer* cornerUVs = MeshUpdateBorrow(animation->m_maxFrameCorners, 8);
    MeshBuffer* polygonCount = MeshUpdateBorrowCleared(4, 4);
    MeshBuffer* vertexCount = MeshUpdateBorrowCleared(4, 4);
    if (!polygons || !corners || !cornerUVs || !polygonCount || !vertexCount ||
        !MeshUpdateSelect(effect, "ApplyPLAIndexDeformer")) {
        for (MeshBuffer* buffer : {polygons, corners, cornerUVs, polygonCount, vertexCount})
            MeshUpdateGiveBack(buffer);
        return true;
    }
    const uint32_t framePolygons = animation->m_frameTopology[3 * f0];
    effect->SetBySemantic("PLAPOLYGONOFFSETCOUNTBUFFER", animation->GetPolygonBuffer());
    effect->SetBySemantic("PLAPOLYGONINDEXBUFFER", animation->GetCornerIndexBuffer());
    effect->SetBySemantic("PLAPOLYGONUVBUFFER", animation->GetCornerUVBuffer());
    effect->SetBySemantic("PLAPOLYGONCOUNT", framePolygons);
    effect->SetBySemantic("PLAPOLYGONOFFSET", animation->m_frameTopology[3 * f0 + 1]);
    effect->SetBySemantic("PLAPOLYGONINDEXOFFSET", animation->m_frameTopology[3 * f0 + 2]);
    MeshUpdateSetRW(*effect, "RWPOLYGONOFFSETCOUNTBUFFER", polygons);
    MeshUpdateSetRW(*effect, "RWPOLYGONINDEXBUFFER", corners);
    MeshUpdateSetRW(*effect, "RWPOLYGONCOUNTBUFFER", polygonCount);
    MeshUpdateSetRW(*effect, "RWPOLYGONUVBUFFER", cornerUVs);
    MeshUpdateSetRW(*effect, "RWVERTEXCOUNTBUFFER", vertexCount);
    effect->DispatchCompute(context, MeshUpdateGroups(framePolygons), 1, 1);
    deform.m_polygonOffsetCountBuffer = polygons;
    deform.m_polygonIndexBuffer = corners;
    deform.m_polygonUVBuffers[0] = cornerUVs;
    deform.m_polygonCountBuffer = polygonCount;
    deform.m_vertexCountBuffer = vertexCount;
    deform.m_useIndexCountBuffer = 1;
    m_topologyChangedInUpdate = true;
    return true;
}

// Step 9d: the point caches and chunk animations of the MDD children, in child order.
void ObjectNode::ApplyMDDChildren(RenderContext& context, RenderManager& manager, ObjectLayer& layer,
                                  MeshBuffer* target)
{
    BaseShader* effect = m_activeDeformerShader;
    MeshBuffer* positions = layer.GetBuffer(ObjectLayer::kPositionBuffer);
    const uint32_t count = target->GetElementCount();
    const auto matches = [&](int32_t points) {
        if (static_cast<int64_t>(points) == static_cast<int64_t>(layer.m_numVertices))
            return true;
        ORV_WARNING(kMeshUpdateModule) << "Mismatched vertex count between MDD file and object layer (points = "
                                       << points << ", vertices = " << layer.m_numVertices << ").";
        return false;
    };
    for (uint32_t index = 0; index < GetNumChildren(); ++index) {
        Scenegraph::BaseNode* child = GetChild(index);
        auto* mdd = dynamic_cast<MDDNode*>(child);
        if (!mdd || !IsChildActive(*mdd, context, manager))
            continue;
        Core::Matrix4 weight;
        mdd->GetFalloffMatrix(weight);
        const Core::Matrix4 weightTransform = context.m_world * weight;
        const float blendCoefficient = mdd->m_blendMode == OrvaneResource::MDDNode::kBlendIntoDestination ? 1.0f : 0.0f;
        int32_t f0 = 0;
        int32_t f1 = 0;
        float t = 0.0f;
        if (MDDFile* file = mdd->GetGPUMDDFile()) {
            if (!matches(file->m_pointCount))
                continue;
            const float time = (static_cast<float>(GetStartTime()) + static_cast<float>(context.m_time)) -
                               static_cast<float>(mdd->GetStartTime());
            const bool found = mdd->FindFrames(f0, f1, t, time);
            if (!found || !file->GetPointBuffer() || !MeshUpdateSelect(effect, "ApplyMDDDeformer"))
                continue;
            effect->SetBySemantic("POINTBUFFER", file->GetPointBuffer());
            effect->SetBySemantic("FRAMECOUNT", static_cast<uint32_t>(file->m_frameCount));
        } else if (MDDChunkAnimation* chunks = mdd->GetGPUChunkAnimation()) {
            if (!matches(chunks->m_pointCount))
                continue;
            const bool found = mdd->FindFrames(f0, f1, t, static_cast<float>(context.m_time));
            if (!found || !chunks->GetChunkFrameBuffer() || !chunks->GetBindPoseBuffer() ||
                !chunks->GetChunkIndexBuffer() || !MeshUpdateSelect(effect, "ApplyMDDChunkAnimationDeformer"))
                continue;
            chunks->UpdateChunkTransforms(f0, f1, t);
            effect->SetBySemantic("POINTBUFFER", chunks->GetChunkFrameBuffer());
            effect->SetBySemantic("BINDPOSEBUFFER", chunks->GetBindPoseBuffer());
            effect->SetBySemantic("CHUNKINDEXBUFFER", chunks->GetChunkIndexBuffer());
            effect->SetBySemantic("CHUNKTRANSFORMBUFFER", chunks->GetChunkTransformBuffer());
            effect->SetBySemantic("FRAMECOUNT", static_cast<uint32_t>(chunks->m_frameCount));
        } else {
            continue;
        }
        effect->SetBySemantic("MDDWEIGHTTRANSFORM", weightTransform);
        effect->SetBySemantic("VERTEXBUFFER", positions);
        MeshUpdateSetRW(*effect, "RWVERTEXBUFFER", target);
        effect->SetBySemantic("FRAMEINDEX0", static_cast<uint32_t>(f0));
        effect->SetBySemantic("FRAMEINDEX1", static_cast<uint32_t>(f1));
        MeshUpdateSetFloat(*effect, "FRAMEINTERPOLATE", t);
        effect->SetBySemantic("POINTCOUNT", count);
        MeshUpdateSetFloat(*effect, "MDDBLENDDESTCOEFF", blendCoefficient);
        effect->SetBySemantic("MDDSPACETRANSFORM", Core::Matrix4::Identity());
        effect->DispatchCompute(context, MeshUpdateGroups(count), 1, 1);
    }
}

// ---- skinning ------------------------------------------------------------------------------

// Step 10: the skinned positions into a new borrowed buffer.
void ObjectNode::ApplySkinning(RenderContext& context, ObjectLayer& layer)
{
    layer.EnsureGPUData();
    ObjectDeformContext& deform = context.m_objectDeformContext;
    MeshBuffer* source = deform.m_objectPositionBuffer ? deform.m_objectPositionBuffer
                                                       : layer.GetBuffer(ObjectLayer::kPositionBuffer);
    BaseShader* effect = m_activeDeformerShader;
    if (!source || !MeshUpdateSelect(effect, "ApplySkinDeformer"))
        return;
    const uint32_t count = layer.m_numVertices;
    MeshBuffer* skinned = MeshUpdateBorrow(count, sizeof(ObjectLayer::Float4));
    if (!skinned)
        return;
    effect->SetBySemantic("VERTEXBUFFER", source);
    effect->SetBySemantic("BONEINDEXBUFFER", layer.GetBuffer(ObjectLayer::kBoneIndexBuffer));
    effect->SetBySemantic("BONEWEIGHTBUFFER", layer.GetBuffer(ObjectLayer::kBoneWeightBuffer));
    MeshUpdateSetRW(*effect, "RWVERTEXBUFFER", skinned);
    effect->SetBySemantic("POINTCOUNT", count);
    effect->SetBySemantic("WEIGHTMAPCOUNTOFFSETBUFFER", layer.GetBuffer(ObjectLayer::kWeightMapListBuffer));
    effect->SetBySemantic("WEIGHTMAPINDEXVALUEBUFFER", layer.GetBuffer(ObjectLayer::kWeightMapEntryBuffer));
    effect->SetBySemantic("SKINBONETRANSFORMS", m_skinTransformBuffer);
    effect->SetBySemantic("FALLOFFBONES", m_falloffBoneBuffer);
    effect->SetBySemantic("FALLOFFBONETRANSFORMCOUNT", MeshUpdateElements(m_falloffBoneBuffer));
    effect->SetBySemantic("SKINBONETRANSFORMCOUNT", MeshUpdateElements(m_skinTransformBuffer));
    effect->DispatchCompute(context, MeshUpdateGroups(count), 1, 1);
    MeshUpdateGiveBack(deform.m_objectPositionBuffer);
    deform.m_objectPositionBuffer = skinned;
    deform.m_hasDeformers = 1;
    m_deformed = true;
    m_meshChangedInUpdate = true;
}

// ---- deformer children -----------------------------------------------------------------------

// Normals when the deformer reads them, then the record handed to it and taken back.
void ObjectNode::RunObjectDeformer(RenderContext& context, ObjectLayer& layer, BaseObjectDeformerNode& deformer)
{
    layer.EnsureGPUData();
    if (deformer.NeedsNormals()) {
        if (m_deformerNormalMode != 0)
            layer.GenerateFlatNormals(context, m_activeDeformerShader);
        else
            layer.GenerateNormals(context, m_activeDeformerShader);
    }
    ObjectDeformContext& deform = context.m_objectDeformContext;
    DeformState state = DeformState::FromContext(deform, &layer);
    deformer.Deform(context, state, nullptr);
    if (TakeBackDeformState(deform, state, &layer).m_topologyChanged)
        m_topologyChangedInUpdate = true;
    m_meshChangedInUpdate = true;
}

// Step 11: the deformers that run before subdivision (all of them when this draw does not
// subdivide).
void ObjectNode::RunFirstPassDeformers(RenderContext& context, RenderManager& manager, ObjectLayer& layer,
                                       bool applySubdivision)
{
    ObjectDeformContext& deform = context.m_objectDeformContext;
    const bool beforeAll = !applySubdivision || m_subdivisionLevels == 0;
    for (uint32_t index = 0; index < GetNumChildren(); ++index) {
        Scenegraph::BaseNode* child = GetChild(index);
        if (!child || !IsChildActive(*child, context, manager))
            continue;
        if (auto* deformer = dynamic_cast<BaseObjectDeformerNode*>(child)) {
            if (deformer->m_subdivisionOrder != 0 && !beforeAll)
                continue;
            RunObjectDeformer(context, layer, *deformer);
            if (m_topologyChangedInUpdate)
                deform.m_sourcePositionBuffer = nullptr;
        } else if (auto* cloth = dynamic_cast<ParticleMeshDeformerNode*>(child)) {
            if (cloth->RunsAfterSubdivision() && !beforeAll && cloth->GetSubdivisionLevel() >= 1)
                continue;
            layer.EnsureGPUData();
            cloth->DeformMesh(context, deform.m_objectPositionBuffer, deform.m_vertexNormalBuffer,
                              layer.GetBuffer(ObjectLayer::kVertexNeighbourBuffer),
                              layer.GetBuffer(ObjectLayer::kNeighbourEntryBuffer),
                              layer.GetBuffer(ObjectLayer::kTriangleIndexBuffer));
            m_meshChangedInUpdate = true;
        } else if (auto* spline = dynamic_cast<SplineDeformerNode*>(child)) {
            if (spline->m_afterSubdivision != 0 && !beforeAll)
                continue;
            layer.EnsureGPUData();
            spline->Deform(context, deform.m_objectPositionBuffer, deform.m_vertexNormalBuffer);
            m_meshChangedInUpdate = true;
        } else if (auto* bones = dynamic_cast<ParticleBoneDeformerNode*>(child)) {
            if (bones->IsChunkMode()) {
                if (layer.GetBuffer(ObjectLayer::kChunkCentreBuffer) && layer.GetChunkCount() >= 1) {
                    bones->DeformMesh(context, layer.GetBuffer(ObjectLayer::kChunkCentreBuffer),
                                      deform.m_objectPositionBuffer, layer.GetBuffer(ObjectLayer::kVertexChunkBuffer),
                                      deform.m_vertexNormalBuffer);
                    m_meshChangedInUpdate = true;
                }
            } else if (MeshUpdateElements(m_skinPositionBuffer) > 1) {
                bones->DeformMesh(context, m_skinPositionBuffer, deform.m_objectPositionBuffer,
                                  layer.GetBuffer(ObjectLayer::kBoneIndexBuffer), deform.m_vertexNormalBuffer);
                m_meshChangedInUpdate = true;
            }
        }
    }
}

// Step 12: the weight map shown as vertex colours.
void ObjectNode::ShowWeightMap(RenderContext& context, ObjectLayer& layer)
{
    MeshBuffer* layerColours = layer.GetBuffer(ObjectLayer::kVertexColourBuffer);
    BaseShader* effect = m_activeDeformerShader;
    if (m_showWeightmap == 0 || !layerColours || !MeshUpdateSelect(effect, "ShowWeightmap"))
        return;
    MeshBuffer* colours = MeshUpdateBorrow(layerColours->GetElementCount(), layerColours->GetStride());
    if (!colours)
        return;
    ObjectDeformContext& deform = context.m_objectDeformContext;
    if (deform.m_vertexColourBuffer != layerColours)
        MeshUpdateGiveBack(deform.m_vertexColourBuffer);
    const uint32_t count = layer.m_numVertices;
    MeshUpdateSetRW(*effect, "RWCOLOURBUFFER", colours);
    effect->SetBySemantic("BONEINDEXBUFFER", layer.GetBuffer(ObjectLayer::kBoneIndexBuffer));
    effect->SetBySemantic("BONEWEIGHTBUFFER", layer.GetBuffer(ObjectLayer::kBoneWeightBuffer));
    effect->SetBySemantic("POINTCOUNT", count);
    effect->SetBySemantic("WEIGHTMAPINDEX", static_cast<uint32_t>(m_showWeightmap));
    effect->SetBySemantic("WEIGHTMAPCOUNTOFFSETBUFFER", layer.GetBuffer(ObjectLayer::kWeightMapListBuffer));
    effect->SetBySemantic("WEIGHTMAPINDEXVALUEBUFFER", layer.GetBuffer(ObjectLayer::kWeightMapEntryBuffer));
    effect->DispatchCompute(context, MeshUpdateGroups(count), 1, 1);
    deform.m_vertexColourBuffer = colours;
    m_meshChangedInUpdate = true;
}

// ---- subdivision and smoothing -------------------------------------------------------------

// Step 13. Smoothing runs above 0.001 iterations.
void ObjectNode::SubdivideAndSmooth(RenderContext& context, RenderManager& manager, ObjectLayer& layer,
                                    bool applySubdivision, float smoothing)
{
    ObjectDeformContext& deform = context.m_objectDeformContext;
    const int32_t levels = m_subdivisionLevels;
    const auto smooth = [&](float iterations) {
        if (iterations <= 0.001f)
            return;
        layer.SmoothVertices(context, m_activeDeformerShader, iterations);
        m_meshChangedInUpdate = true;
    };
    if (applySubdivision && levels > 0 && m_activeSubdivisionShader) {
        m_topologyChangedInUpdate = true;
        m_meshChangedInUpdate = true;
        for (int32_t step = 0; step < levels; ++step) {
            layer.SubdivideStep(context, m_activeSubdivisionShader);
            deform.m_useIndexCountBuffer = 1;
            deform.m_sourcePositionBuffer = nullptr;
            smooth(smoothing);
            // The per-vertex edge lists of the layer again (the subdivided mesh has none of
            // its own).
            deform.m_vertexEdgeOffsetCountBuffer = layer.GetBuffer(ObjectLayer::kVertexEdgeBuffer);
            deform.m_vertexEdgeBuffer = layer.GetBuffer(ObjectLayer::kEdgeNeighbourBuffer);
            RunAfterSubdivisionDeformers(context, manager, layer, step, levels);
        }
        return;
    }
    layer.EnsureGPUData();
    if (applySubdivision) {
        smooth(smoothing);
        return;
    }
    // Without subdivision the smoothing is shared out as the levels would have.
    const float share = smoothing / (std::floor(static_cast<float>(levels) / 2.0f) + 1.0f);
    smooth(std::min(share, kMaxSmoothingIterations));
}

// The children placed after subdivision level step + 1; levels beyond the last applied level
// run after the last one.
void ObjectNode::RunAfterSubdivisionDeformers(RenderContext& context, RenderManager& manager, ObjectLayer& layer,
                                              int32_t step, int32_t levels)
{
    ObjectDeformContext& deform = context.m_objectDeformContext;
    const auto matches = [&](int32_t level) { return level == step + 1 || (level >= levels && step + 1 == levels); };
    for (uint32_t index = 0; index < GetNumChildren(); ++index) {
        Scenegraph::BaseNode* child = GetChild(index);
        if (!child || !IsChildActive(*child, context, manager))
            continue;
        if (auto* deformer = dynamic_cast<BaseObjectDeformerNode*>(child)) {
            if (deformer->m_subdivisionOrder == 0 || !matches(deformer->m_subdivisionLevel))
                continue;
            RunObjectDeformer(context, layer, *deformer);
            deform.m_sourcePositionBuffer = nullptr;
        } else if (auto* cloth = dynamic_cast<ParticleMeshDeformerNode*>(child)) {
            if (!cloth->RunsAfterSubdivision() || cloth->GetSubdivisionLevel() <= 0 ||
                !matches(cloth->GetSubdivisionLevel()))
                continue;
            cloth->DeformMesh(context, deform.m_objectPositionBuffer, deform.m_vertexNormalBuffer,
                              layer.GetBuffer(ObjectLayer::kVertexNeighbourBuffer),
                              layer.GetBuffer(ObjectLayer::kNeighbourEntryBuffer),
                              layer.GetBuffer(ObjectLayer::kTriangleIndexBuffer));
        } else if (auto* particles = dynamic_cast<SubdivisionParticleDeformerNode*>(child)) {
            if (!particles->RunsAfterSubdivision() || !matches(particles->GetSubdivisionLevel()))
                continue;
            particles->Deform(context, deform.m_objectPositionBuffer, deform.m_vertexNormalBuffer, &layer, step);
        } else if (auto* spline = dynamic_cast<SplineDeformerNode*>(child)) {
            if (spline->m_afterSubdivision == 0 || !matches(spline->m_subdivisionLevel))
                continue;
            spline->Deform(context, deform.m_objectPositionBuffer, deform.m_vertexNormalBuffer);
        }
    }
}

} // namespace Orvane::Fwd
