#include "fwd/ObjectNode.h"

#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/BaseShader.h"
#include "fwd/BoundingBoxDrawer.h"
#include "fwd/BuiltInEffect.h"
#include "fwd/DefaultShaderInstance.h"
#include "fwd/Mesh.h"
#include "fwd/ObjectLayer.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderManager.h"

namespace Orvane::Fwd {

namespace {

// One instance of each for every object node and deform pipeline of the process.
SharedBuiltInEffect<BaseShader> g_objectDeformShader("ObjectDeformShader");
SharedBuiltInEffect<BaseShader> g_objectSubdivisionShader("ObjectSubdivisionShader");

void ReleaseObjectNodeBuffer(D3D11::StructuredBuffer*& buffer)
{
    if (buffer)
        buffer->Release();
    buffer = nullptr;
}

void DeleteObjectNodeMeshes(Core::DynamicArray<Mesh*>& meshes)
{
    for (uint32_t i = 0; i < meshes.GetCount(); ++i)
        delete *meshes.At(i);
    meshes.Free();
}

} // namespace

BaseShader* ObjectNode::AcquireDeformShader() { return g_objectDeformShader.Acquire(); }

void ObjectNode::ReleaseDeformShader(BaseShader*& shader) { g_objectDeformShader.Release(shader); }

BaseShader* ObjectNode::AcquireSubdivisionShader() { return g_objectSubdivisionShader.Acquire(); }

void ObjectNode::ReleaseSubdivisionShader(BaseShader*& shader) { g_objectSubdivisionShader.Release(shader); }

ObjectNode::ObjectNode()
{
    AcquireObjectUberShader(m_builtInUberShader);
    AcquireSharedEffects();
}

// Without a render device nothing can be made yet: the mesh update tries again.
void ObjectNode::AcquireSharedEffects()
{
    if (!D3D11::RenderDevice::CurrentDevice())
        return;
    if (!m_builtInDeformerShader)
        m_builtInDeformerShader = AcquireDeformShader();
    if (!m_subdivisionShader)
        m_subdivisionShader = AcquireSubdivisionShader();
}

ObjectNode::~ObjectNode()
{
    GiveBackUndeformedPathBuffers();
    ReleaseObjectNodeBuffer(m_falloffBoneBuffer);
    ReleaseObjectNodeBuffer(m_skinTransformBuffer);
    ReleaseObjectNodeBuffer(m_skinPositionBuffer);
    DeleteObjectNodeMeshes(m_extraMeshes);
    DeleteObjectNodeMeshes(m_freeExtraMeshes);
    if (m_activeDeformerShader == m_builtInDeformerShader)
        m_activeDeformerShader = nullptr;
    ReleaseDeformShader(m_builtInDeformerShader);
    ReleaseSubdivisionShader(m_subdivisionShader);
    ReleaseObjectUberShader(m_builtInUberShader);
}

uint32_t ObjectNode::GetEnvelopes(Scenegraph::EnvelopeList& out)
{
    OrvaneResource::ObjectNode::GetEnvelopes(out);
    Scenegraph::Envelope* const own[] = {
        &m_maxTessellationFactor, &m_smoothingIterations, &m_deformerTemporalSmoothing,
        &m_uvScaleX,              &m_uvScaleY,            &m_uvOffsetX,
        &m_uvOffsetY,
    };
    for (Scenegraph::Envelope* envelope : own)
        out.Add(envelope);
    m_physics.GetEnvelopes(out);
    for (Scenegraph::Envelope* envelope : {&m_rigidBodyShape.m_sphereRadius, &m_rigidBodyShape.m_boxSizeX,
                                           &m_rigidBodyShape.m_boxSizeY, &m_rigidBodyShape.m_boxSizeZ})
        out.Add(envelope);
    return out.GetCount();
}

ObjectLayer* ObjectNode::GetCurrentLayer() const
{
    return dynamic_cast<ObjectLayer*>(OrvaneResource::ObjectNode::GetCurrentLayer());
}

void ObjectNode::SetShaderSource(Shader* shader) { m_customShader = shader; }

// --- frame hooks ----------------------------------------------------------------------------

void ObjectNode::BeginFrame(Scenegraph::BaseNode* parent, Scenegraph::RenderContext* context,
                            Scenegraph::BaseRenderManager* renderManager)
{
    Scenegraph::BaseNode::BeginFrame(parent, context, renderManager);
    m_drawTakenOver = false;
    m_savedDeformContext.Init();
    m_rigidBodyShape.StoreReferenceTransform();
}

bool ObjectNode::OnInactive()
{
    m_rigidBodyShape.ReleaseBuffers();
    m_rigidBodyShape.ResetShape(m_world);
    return false;
}

// The object-node pool is not provided: clones always come from the heap.
Core::BaseNode* ObjectNode::CreateClone()
{
    auto* clone = new ObjectNode();
    CopyTo(clone);
    clone->SetObject(GetObject());
    clone->SetLayerIndex(GetLayerIndex());
    clone->m_usePointLevelAnimation = m_usePointLevelAnimation;
    clone->m_castsShadows = m_castsShadows;
    clone->m_lit = m_lit;
    clone->m_renderZOnly = m_renderZOnly;
    clone->m_cullingEnabled = m_cullingEnabled;
    clone->m_renderToShadowsOnly = m_renderToShadowsOnly;
    clone->m_flipPolygons = m_flipPolygons;
    clone->m_colourTextureUVSet = m_colourTextureUVSet;
    clone->m_diffuseTextureUVSet = m_diffuseTextureUVSet;
    clone->m_collisionLayerIndex = m_collisionLayerIndex;
    clone->m_layerPivotOverride = m_layerPivotOverride;
    clone->m_bones = m_bones;
    clone->m_skinBindings = m_skinBindings;
    clone->m_subdivisionLevels = m_subdivisionLevels;
    clone->m_subPatchLevel = m_subPatchLevel;
    clone->m_subpatchDistance = m_subpatchDistance;
    clone->UpdateOffsetMatrix();
    return clone;
}

// =============================================================================================
// Undeformed mesh update: the deform context is filled from the layer's own buffers and only
// the skin pass runs. The full update (point caches, morphs, deformer chain, subdivision,
// smoothing, temporal blending and the cleanup job) takes this function's place.
// =============================================================================================

void ObjectNode::UpdateMesh(RenderContext& context, RenderManager* /*renderManager*/, bool /*applySubdivision*/,
                            bool /*keepPrevious*/)
{
    ObjectLayer* layer = GetCurrentLayer();
    if (!layer || layer->m_numVertices == 0)
        return;
    AcquireSharedEffects();
    if (!m_activeDeformerShader)
        m_activeDeformerShader = m_builtInDeformerShader;
    if (!m_activeDeformerShader || !m_subdivisionShader)
        return;
    GiveBackUndeformedPathBuffers();
    ObjectDeformContext& deform = context.m_objectDeformContext;
    deform.Init();
    context.m_world = m_world;
    m_deformed = false;

    using L = ObjectLayer;
    deform.m_subdivisionLevel = 0;
    deform.m_sourcePositionBuffer = layer->GetBuffer(L::kPositionBuffer);
    deform.m_weightMapCountOffsetBuffer = layer->GetBuffer(L::kWeightMapListBuffer);
    deform.m_weightMapIndexValueBuffer = layer->GetBuffer(L::kWeightMapEntryBuffer);
    deform.m_vertexUVBuffer = layer->GetBuffer(L::kVertexUVBuffer);
    deform.m_indexedUVBuffers[0] = layer->GetBuffer(L::kCornerUVBuffer0);
    deform.m_indexBuffer = layer->GetBuffer(L::kTriangleIndexBuffer);
    deform.m_vertexCountBuffer = layer->GetBuffer(L::kVertexCountBuffer);
    deform.m_triangleCountBuffer = layer->GetBuffer(L::kTriangleCountBuffer);
    deform.m_edgeCountBuffer = layer->GetBuffer(L::kEdgeCountBuffer);
    deform.m_vertexChunkIndexBuffer = layer->GetBuffer(L::kVertexChunkBuffer);
    deform.m_vertexEdgeOffsetCountBuffer = layer->GetBuffer(L::kVertexEdgeBuffer);
    deform.m_vertexEdgeBuffer = layer->GetBuffer(L::kEdgeNeighbourBuffer);
    deform.m_polygonOffsetCountBuffer = layer->GetBuffer(L::kPolygonBuffer);
    deform.m_polygonIndexBuffer = layer->GetBuffer(L::kPolygonCornerBuffer);
    deform.m_polygonMaterialIndexBuffer = layer->GetBuffer(L::kPolygonMaterialBuffer);
    deform.m_polygonSmoothGroupBuffer = layer->GetBuffer(L::kPolygonSmoothingBuffer);
    deform.m_polygonCountBuffer = layer->GetBuffer(L::kPolygonCountBuffer);
    deform.m_polygonUVBuffers[0] = layer->GetBuffer(L::kPolygonUVBuffer0);
    deform.m_polygonUVBuffers[1] = layer->GetBuffer(L::kPolygonUVBuffer1);
    deform.m_numMaterials = 0;
    deform.m_materials.Clear();
    for (OrvaneResource::Mesh* part : layer->m_meshes) {
        deform.AddMaterial(part ? part->m_material : nullptr);
        ++deform.m_numMaterials;
    }

    // Skinning needs two bindings or two bones.
    if (m_skinBindings.size() < 2 && m_bones.size() < 2)
        return;
    layer->EnsureGPUData();
    deform.m_gpuDataReady = 1;
    BaseShader* effect = m_activeDeformerShader;
    D3D11::ShaderTechnique* technique = effect->GetTechniqueByName("ApplySkinDeformer");
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetD3D11Instance();
    D3D11::RenderTargetCache* cache = device ? device->GetRenderTargetCache() : nullptr;
    D3D11::StructuredBuffer* source =
        deform.m_objectPositionBuffer ? deform.m_objectPositionBuffer : layer->GetBuffer(L::kPositionBuffer);
    if (!technique || !cache || !source)
        return;
    const uint32_t count = layer->m_numVertices;
    D3D11::StructuredBuffer* skinned = cache->LockStructuredBuffer(count, 16, false, true);
    if (!skinned)
        return;
    effect->SelectTechnique(technique);
    effect->SetBySemantic("VERTEXBUFFER", source);
    effect->SetBySemantic("BONEINDEXBUFFER", layer->GetBuffer(L::kBoneIndexBuffer));
    effect->SetBySemantic("BONEWEIGHTBUFFER", layer->GetBuffer(L::kBoneWeightBuffer));
    effect->SetBySemantic("RWVERTEXBUFFER", skinned->GetUAV());
    effect->SetBySemantic("POINTCOUNT", count);
    effect->SetBySemantic("WEIGHTMAPCOUNTOFFSETBUFFER", layer->GetBuffer(L::kWeightMapListBuffer));
    effect->SetBySemantic("WEIGHTMAPINDEXVALUEBUFFER", layer->GetBuffer(L::kWeightMapEntryBuffer));
    effect->SetBySemantic("SKINBONETRANSFORMS", m_skinTransformBuffer);
    effect->SetBySemantic("FALLOFFBONES", m_falloffBoneBuffer);
    effect->SetBySemantic("FALLOFFBONETRANSFORMCOUNT",
                          m_falloffBoneBuffer ? m_falloffBoneBuffer->GetElementCount() : 0u);
    effect->SetBySemantic("SKINBONETRANSFORMCOUNT",
                          m_skinTransformBuffer ? m_skinTransformBuffer->GetElementCount() : 0u);
    effect->DispatchCompute(context, (count + 63) / 64, 1, 1);
    effect->SetBySemantic("RWVERTEXBUFFER", static_cast<Gpu::UnorderedAccessView*>(nullptr));
    deform.m_objectPositionBuffer = skinned;
    deform.m_hasDeformers = 1;
    m_deformed = true;
    // Kept until the next update (or the node's end), so that the drawcalls recorded with
    // it this frame still read it when the passes draw.
    m_undeformedPathBuffers.PushBack(skinned);
}

void ObjectNode::GiveBackUndeformedPathBuffers()
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetD3D11Instance();
    D3D11::RenderTargetCache* cache = device ? device->GetRenderTargetCache() : nullptr;
    for (uint32_t i = 0; i < m_undeformedPathBuffers.GetCount(); ++i)
        if (cache)
            cache->UnlockStructuredBuffer(*m_undeformedPathBuffers.At(i));
    m_undeformedPathBuffers.Clear();
}

} // namespace Orvane::Fwd
