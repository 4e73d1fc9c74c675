// The object layer's per-frame operations: recording and drawing its parts, its edge lines,
// its materials' GPU records, and the GPU passes the object node runs on a deformed copy of
// the mesh (one subdivision level, smoothing, normals, bounds). Every pass reads the current
// buffer of a deform-record slot (the layer's own buffer when the slot is empty), writes a
// buffer borrowed from the render-target cache and puts it in the slot; nothing is read
// back.
#include "fwd/ObjectLayer.h"

#include "Core/Math/Matrix.h"
#include "Core/System/Log.h"
#include "d3d11/DrawIndirectArgumentBuffer.h"
#include "d3d11/GenerateDrawCall.h"
#include "d3d11/GpuTimerProfiler.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/BaseGeometry.h"
#include "fwd/BaseShader.h"
#include "fwd/CloneInstanceData.h"
#include "fwd/EffectRenderElement.h"
#include "fwd/LayerTopologyGenerator.h"
#include "fwd/MaterialParameters.h"
#include "fwd/Mesh.h"
#include "fwd/MeshGeometry.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderManager.h"
#include "fwd/Shader.h"
#include "resource/Object.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace Orvane::Fwd {

namespace {

using LayerGpuBuffer = D3D11::StructuredBuffer;

constexpr uint32_t kLayerPassGroupSize = 64;
constexpr uint32_t kLayerPointCountFromBuffer = 0x80000000u;
constexpr uint32_t kLayerSmoothingTableSize = 32;
constexpr uint32_t kLayerMaxDispatchElements = 268435456u;

uint32_t LayerPassGroups(uint32_t count) { return (count + kLayerPassGroupSize - 1) / kLayerPassGroupSize; }

D3D11::RenderTargetCache* LayerPassCache()
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetD3D11Instance();
    return device ? device->GetRenderTargetCache() : nullptr;
}

LayerGpuBuffer* BorrowLayerBuffer(uint32_t count, uint32_t stride)
{
    D3D11::RenderTargetCache* cache = LayerPassCache();
    return cache && count > 0 ? cache->LockStructuredBuffer(count, stride, false, false) : nullptr;
}

void GiveBackLayerBuffer(LayerGpuBuffer*& buffer)
{
    if (buffer)
        if (D3D11::RenderTargetCache* cache = LayerPassCache())
            cache->UnlockStructuredBuffer(buffer);
    buffer = nullptr;
}

void FillEmptySlot(LayerGpuBuffer*& slot, LayerGpuBuffer* buffer)
{
    if (!slot)
        slot = buffer;
}

void SetLayerPassUInt(BaseShader& effect, const char* semantic, uint32_t value) { effect.SetBySemantic(semantic, value); }

void SetLayerPassFloat(BaseShader& effect, const char* semantic, float value)
{
    if (D3D11::ShaderParam* param = effect.GetParameterBySemantic(semantic))
        param->SetFloat(value);
}

void SetLayerPassRW(BaseShader& effect, const char* semantic, LayerGpuBuffer* buffer)
{
    effect.SetBySemantic(semantic, buffer ? buffer->GetUAV() : nullptr);
}

// Selects the named technique; false when the effect or the technique is missing.
bool SelectLayerPass(BaseShader* effect, const char* technique)
{
    if (!effect)
        return false;
    D3D11::ShaderTechnique* found = effect->GetTechniqueByName(technique);
    return found && effect->SelectTechnique(found);
}

// A GPU-timer section for the length of a pass.
class LayerPassTimer {
public:
    explicit LayerPassTimer(const char* name) : m_timer(D3D11::GetGPUTimer())
    {
        if (m_timer)
            m_timer->Begin(name, nullptr);
    }
    ~LayerPassTimer()
    {
        if (m_timer)
            m_timer->End();
    }
    LayerPassTimer(const LayerPassTimer&) = delete;
    LayerPassTimer& operator=(const LayerPassTimer&) = delete;

private:
    D3D11::GPUTimer* m_timer;
};

void SetLayerForwardLights(RenderContext& context, BaseShader& effect)
{
    if (context.m_renderManager)
        if (D3D11::ShaderParam* param = effect.GetParameterByName("ForwardRenderLightBuffer"))
            param->SetConstantBuffer(context.m_renderManager->GetForwardLightBuffer());
}

const OrvaneResource::Material* LayerPartMaterial(const OrvaneResource::Mesh* mesh)
{
    if (!mesh)
        return nullptr;
    return mesh->m_overrideMaterial ? mesh->m_overrideMaterial : mesh->m_material;
}

} // namespace

bool ObjectLayer::IsOwnBuffer(const D3D11::StructuredBuffer* buffer) const
{
    return buffer && std::find(std::begin(m_buffers), std::end(m_buffers), buffer) != std::end(m_buffers);
}

ObjectLayer::TopologyGenerator::Polygons ObjectLayer::PolygonSlots(const ObjectDeformContext& deform) const
{
    TopologyGenerator::Polygons polygons;
    polygons.m_polygonList = deform.m_polygonOffsetCountBuffer ? deform.m_polygonOffsetCountBuffer : m_buffers[kPolygonBuffer];
    polygons.m_polygonIndices = deform.m_polygonIndexBuffer ? deform.m_polygonIndexBuffer : m_buffers[kPolygonCornerBuffer];
    polygons.m_polygonCount = deform.m_polygonCountBuffer ? deform.m_polygonCountBuffer : m_buffers[kPolygonCountBuffer];
    polygons.m_polygonUVs = deform.m_polygonUVBuffers[0] ? deform.m_polygonUVBuffers[0] : m_buffers[kPolygonUVBuffer0];
    polygons.m_vertexCount = deform.m_vertexCountBuffer ? deform.m_vertexCountBuffer : m_buffers[kVertexCountBuffer];
    polygons.m_numPolygons = polygons.m_polygonList ? polygons.m_polygonList->GetElementCount() : 0;
    return polygons;
}

ObjectLayer::TopologyGenerator* ObjectLayer::GetTopologyGenerator()
{
    if (m_topologyGenerator)
        return m_topologyGenerator;
    // Made on first need rather than with the layer: layers can be built before there is a
    // render device, and the generator takes the shared GPU effect when it is made.
    if (!m_ownTopologyGenerator)
        m_ownTopologyGenerator = std::make_unique<LayerTopologyGenerator>();
    return m_ownTopologyGenerator.get();
}

void ObjectLayer::ClearOutputSlot(D3D11::StructuredBuffer*& slot) const
{
    // A slot filled from the layer for drawing holds one of its own buffers: that one is
    // not the cache's to take back.
    if (!IsOwnBuffer(slot))
        GiveBackLayerBuffer(slot);
    slot = nullptr;
}

// --- filters ------------------------------------------------------------------------------

bool ObjectLayer::DrawsInPass(int32_t blendMode, int32_t passId)
{
    if (blendMode == 0)
        return passId != 1;
    return passId != 0 && passId != Mesh::kTriangleCapturePass;
}

bool ObjectLayer::IsFertilizing(float time, float backTime, const float range[2])
{
    return time > range[0] - 0.001f && (time < range[1] - 0.001f || (backTime > range[0] && backTime > 0.0f));
}

// --- drawing ------------------------------------------------------------------------------

void ObjectLayer::Submit(RenderContext& context, const Core::Matrix4& world, RenderManager& manager)
{
    context.m_world = world;
    context.UpdateWorldMatrices();
    EnsureGPUData();
    ObjectDeformContext& deform = context.m_objectDeformContext;
    FillEmptySlot(deform.m_objectPositionBuffer, m_buffers[kPositionBuffer]);
    if (deform.m_objectPositionBuffer) {
        for (uint32_t set = 0; set < kUVSets; ++set)
            FillEmptySlot(deform.m_indexedUVBuffers[set], m_buffers[kCornerUVBuffer0 + set]);
        FillEmptySlot(deform.m_vertexColourBuffer, m_buffers[kVertexColourBuffer]);
        FillEmptySlot(deform.m_indexedNormalBuffer, m_buffers[kCornerNormalBuffer]);
        FillEmptySlot(deform.m_vertexNormalBuffer, m_buffers[kNormalBuffer]);
    }
    FillEmptySlot(deform.m_indexedTangentBuffer, m_buffers[kCornerTangentBuffer]);
    FillEmptySlot(deform.m_indexBuffer, m_buffers[kTriangleIndexBuffer]);
    // Each part takes the context's override material, copies its description and records
    // its drawcall (with the index-count buffer of a GPU-made index list).
    for (OrvaneResource::Mesh* mesh : m_meshes)
        if (auto* part = dynamic_cast<Mesh*>(mesh))
            part->Submit(manager, context);
}

void ObjectLayer::RenderForward(RenderContext& context, const Core::Matrix4& world, int32_t passId)
{
    context.m_world = world;
    context.UpdateWorldMatrices();
    EnsureGPUData();
    const OrvaneResource::MaterialDescription saved = context.m_material;
    ObjectDeformContext& deform = context.m_objectDeformContext;
    deform.m_objectPositionBuffer = m_buffers[kPositionBuffer];
    deform.m_sourcePositionBuffer = m_buffers[kPositionBuffer];
    deform.m_indexedNormalBuffer = m_buffers[kCornerNormalBuffer];
    deform.m_indexedUVBuffers[0] = m_buffers[kVertexUVBuffer];
    deform.m_vertexColourBuffer = m_buffers[kVertexColourBuffer];
    deform.m_indexBuffer = m_buffers[kTriangleIndexBuffer];
    deform.m_tessellation = 0;

    RenderManager* manager = context.m_renderManager;
    for (OrvaneResource::Mesh* mesh : m_meshes) {
        auto* part = dynamic_cast<Mesh*>(mesh);
        const OrvaneResource::Material* material = LayerPartMaterial(mesh);
        if (!part || !material)
            continue;
        context.m_material = material->m_material;
        if ((passId == -5 || passId == Mesh::kTriangleCapturePass) && manager) {
            MaterialParameters parameters;
            parameters.Init();
            parameters.SetFromMaterial(context.m_material);
            context.m_drawState.m_materialIndex = static_cast<int32_t>(manager->AddMaterialParameters(parameters));
        }
        if (!DrawsInPass(context.m_material.m_blendMode, passId))
            continue;
        auto* uberShader = dynamic_cast<Shader*>(material->m_effect);
        MeshGeometry* geometry = part->GetMeshGeometry();
        if (!uberShader || !geometry)
            continue;
        const bool fertilizer = IsFertilizing(context.m_drawState.m_growTime, context.m_drawState.m_growBackTime,
                                              part->m_fertilizerRange);
        const int32_t instancing = context.m_cloneInstanceData.GetBuffer(CloneInstanceData::kTransforms) ? 1 : 0;
        using Description = OrvaneResource::MaterialDescription;
        const auto hasTexture = [&](Description::TextureSlot slot) {
            return context.m_material.m_textures[slot].m_texture != nullptr;
        };
        ShaderVariant* variant = uberShader->SelectVariant(
            context, manager, nullptr, fertilizer, context.m_material.m_lit != 0, context.m_material.m_normalMapMode,
            context.m_material.m_alphaMode, instancing, 0, deform.m_tessellation != 0,
            hasTexture(Description::kSpecularMap), hasTexture(Description::kDiffuseMap),
            hasTexture(Description::kDisplacementMap), hasTexture(Description::kRoughnessMap), false);
        D3D11::ShaderTechnique* technique = ShaderVariant::GetTechniqueForPass(variant, passId);
        if (!variant || !variant->m_effect || !technique)
            continue;
        BaseShader& effect = *variant->m_effect;
        effect.SelectTechnique(technique);
        SetLayerForwardLights(context, effect);
        if (passId == Mesh::kTriangleCapturePass)
            part->DispatchTriangles(effect, context);
        else
            geometry->DrawForward(context, effect);
    }
    context.m_material = saved;
}

void ObjectLayer::RenderWithEffect(RenderContext& context, const Core::Matrix4& world, BaseShader& effect)
{
    context.m_world = world;
    context.UpdateWorldMatrices();
    EnsureGPUData();
    const OrvaneResource::MaterialDescription saved = context.m_material;
    ObjectDeformContext& deform = context.m_objectDeformContext;
    deform.m_objectPositionBuffer = m_buffers[kPositionBuffer];
    deform.m_sourcePositionBuffer = m_buffers[kPositionBuffer];
    deform.m_indexedNormalBuffer = m_buffers[kCornerNormalBuffer];
    deform.m_indexedUVBuffers[0] = m_buffers[kVertexUVBuffer];
    deform.m_vertexColourBuffer = m_buffers[kVertexColourBuffer];
    deform.m_indexBuffer = m_buffers[kTriangleIndexBuffer];
    for (OrvaneResource::Mesh* mesh : m_meshes) {
        auto* geometry = dynamic_cast<MeshGeometry*>(mesh ? mesh->m_meshGeometry : nullptr);
        const OrvaneResource::Material* material = LayerPartMaterial(mesh);
        if (!geometry || !material)
            continue;
        context.m_material = material->m_material;
        SetLayerForwardLights(context, effect);
        geometry->DrawForward(context, effect);
    }
    context.m_material = saved;
}

void ObjectLayer::RenderWithEffect(RenderContext& context, const Core::Matrix4& world, BaseShader& effect,
                                   OrvaneResource::Object& /*object*/)
{
    ObjectDeformContext saved;
    ObjectDeformContext::Assign(saved, context.m_objectDeformContext);
    RenderWithEffect(context, world, effect);
    ObjectDeformContext::Assign(context.m_objectDeformContext, saved);
}

void ObjectLayer::CollectMaterialParameters(RenderContext& context)
{
    RenderManager* manager = context.m_renderManager;
    if (!manager)
        return;
    // AddMaterialParameters answers an equal record's index instead of adding a copy.
    for (OrvaneResource::Mesh* mesh : m_meshes)
        if (const OrvaneResource::Material* material = LayerPartMaterial(mesh)) {
            MaterialParameters parameters;
            parameters.Init();
            parameters.SetFromMaterial(material->m_material);
            manager->AddMaterialParameters(parameters);
        }
}

void ObjectLayer::RenderEdgeLines(RenderContext& context, const Core::Matrix4& world, Shader* lineShader,
                                  bool expanded)
{
    context.m_world = world;
    context.UpdateWorldMatrices();
    EnsureGPUData();
    ObjectDeformContext& deform = context.m_objectDeformContext;
    BaseGeometry* geometry = m_edgeLineGeometry;
    if (LayerGpuBuffer* lines = deform.m_lineIndexBuffer) {
        if (!m_deformLineGeometry) {
            m_deformLineGeometry = new BaseGeometry();
            m_deformLineGeometry->m_topology = BaseGeometry::kTopologyLineList;
            std::copy_n(m_boundsMin, 3, m_deformLineGeometry->m_boundsMin);
            std::copy_n(m_boundsMax, 3, m_deformLineGeometry->m_boundsMax);
        }
        m_deformLineGeometry->m_vertexCount = lines->GetElementCount();
        m_deformLineGeometry->m_primitiveCount = lines->GetElementCount();
        geometry = m_deformLineGeometry;
    }
    if (!geometry)
        return;
    LayerGpuBuffer* const savedPositions = deform.m_objectPositionBuffer;
    FillEmptySlot(deform.m_objectPositionBuffer, m_buffers[kPositionBuffer]);
    FillEmptySlot(deform.m_indexedNormalBuffer, m_buffers[kNormalBuffer]);
    FillEmptySlot(deform.m_indexedUVBuffers[0], m_buffers[kVertexUVBuffer]);
    FillEmptySlot(deform.m_vertexUVBuffer, m_buffers[kVertexUVBuffer]);
    FillEmptySlot(deform.m_vertexColourBuffer, m_buffers[kVertexColourBuffer]);
    FillEmptySlot(deform.m_wingedEdgeBuffer, m_buffers[kWingedEdgeBuffer]);
    deform.m_linesHaveIndexBuffer = 1;
    if (deform.m_lineIndexBuffer)
        deform.m_indexBuffer = deform.m_lineIndexBuffer;
    if (deform.m_objectPositionBuffer && context.m_renderManager) {
        if (EffectDrawcall* drawcall = context.m_renderManager->AddUberShaderDrawcall(context, geometry, lineShader)) {
            drawcall->m_techniqueName = expanded ? "LinesExpandedDefault" : "LinesDefault";
            if (deform.m_lineCountBuffer)
                drawcall->m_elementCountBuffer = deform.m_lineCountBuffer;
        }
    }
    deform.m_objectPositionBuffer = savedPositions;
}

// --- mesh passes --------------------------------------------------------------------------

void ObjectLayer::SubdivideStep(RenderContext& context, BaseShader* subdivisionEffect)
{
    ObjectDeformContext& deform = context.m_objectDeformContext;
    const int32_t level = deform.m_subdivisionLevel + 1;
    if (level > kMaxSubdivisionLevel || !subdivisionEffect)
        return;
    EnsureGPUData();
    TopologyGenerator::SubdivisionMesh input;
    input.m_positions = deform.m_objectPositionBuffer ? deform.m_objectPositionBuffer : m_buffers[kPositionBuffer];
    input.m_colours = deform.m_vertexColourBuffer ? deform.m_vertexColourBuffer : m_buffers[kVertexColourBuffer];
    input.m_vertexUVs = deform.m_vertexUVBuffer ? deform.m_vertexUVBuffer : m_buffers[kVertexUVBuffer];
    input.m_polygonIndices = deform.m_polygonIndexBuffer;
    input.m_polygonCount = deform.m_polygonCountBuffer;
    input.m_vertexCount = deform.m_vertexCountBuffer;
    input.m_polygonUVs = deform.m_polygonUVBuffers[0];
    input.m_polygonList = deform.m_polygonOffsetCountBuffer;
    if (!input.m_polygonList || !input.m_positions)
        return;
    TopologyGenerator::SubdivisionMesh output;
    if (!GetTopologyGenerator()->Subdivide(context, input, input.m_polygonList->GetElementCount(),
                                        input.m_positions->GetElementCount(), output))
        return;
    // The replaced buffers go back unless they are the layer's own (or the source positions).
    const auto replace = [&](LayerGpuBuffer*& slot, LayerGpuBuffer* made) {
        if (slot && !IsOwnBuffer(slot) && slot != deform.m_sourcePositionBuffer)
            GiveBackLayerBuffer(slot);
        slot = made;
    };
    replace(deform.m_vertexColourBuffer, output.m_colours);
    replace(deform.m_vertexUVBuffer, output.m_vertexUVs);
    replace(deform.m_objectPositionBuffer, output.m_positions);
    replace(deform.m_polygonCountBuffer, output.m_polygonCount);
    replace(deform.m_polygonOffsetCountBuffer, output.m_polygonList);
    replace(deform.m_polygonIndexBuffer, output.m_polygonIndices);
    replace(deform.m_vertexCountBuffer, output.m_vertexCount);
    replace(deform.m_polygonUVBuffers[0], output.m_polygonUVs);
    deform.m_subdivisionLevel = level;
}

void ObjectLayer::SmoothVertices(RenderContext& context, BaseShader* deformEffect, float iterations)
{
    if (!SelectLayerPass(deformEffect, "SmoothVertices"))
        return;
    EnsureGPUData();
    ObjectDeformContext& deform = context.m_objectDeformContext;
    LayerGpuBuffer* source = deform.m_objectPositionBuffer ? deform.m_objectPositionBuffer : m_buffers[kPositionBuffer];
    if (!source)
        return;
    const uint32_t n = source->GetElementCount();
    const uint32_t passes = iterations > 0.0f ? static_cast<uint32_t>(std::ceil(iterations)) : 0u;

    TopologyGenerator::VertexLists lists;
    if (passes > 0) {
        TopologyGenerator::Polygons polygons = PolygonSlots(deform);
        GetTopologyGenerator()->GenerateSmoothingConnections(context, polygons, n, lists);
    }
    if (passes > 0 && lists.m_lists && lists.m_entries) {
        BaseShader& effect = *deformEffect;
        effect.SetBySemantic("SMOOTHINGLISTBUFFER", lists.m_lists);
        effect.SetBySemantic("SMOOTHINGINDEXBUFFER", lists.m_entries);
        effect.SetBySemantic("SUBPATCHWEIGHTBUFFER", m_buffers[kSubpatchWeightBuffer]);
        SetLayerPassUInt(effect, "POINTCOUNT", n);
        for (uint32_t i = 0; i < passes; ++i) {
            LayerGpuBuffer* made = BorrowLayerBuffer(n, sizeof(Float4));
            if (!made)
                break;
            SetLayerPassFloat(effect, "SMOOTHINTERPOLATION", std::min(iterations - static_cast<float>(i), 1.0f));
            effect.SetBySemantic("VERTEXBUFFER", source);
            SetLayerPassRW(effect, "RWVERTEXBUFFER", made);
            effect.DispatchCompute(context, LayerPassGroups(n), 1, 1);
            if (!IsOwnBuffer(source) && source != deform.m_sourcePositionBuffer)
                GiveBackLayerBuffer(source);
            source = made;
        }
    }
    deform.m_objectPositionBuffer = source;
    GiveBackLayerBuffer(lists.m_lists);
    GiveBackLayerBuffer(lists.m_entries);
}

void ObjectLayer::GenerateIndexedNormals(RenderContext& context, BaseShader* deformEffect, uint32_t materialCount,
                                         const float* thresholds)
{
    ObjectDeformContext& deform = context.m_objectDeformContext;
    if (!deform.m_indexBuffer)
        return;
    EnsureGPUData();
    const uint32_t a = deform.m_indexBuffer->GetElementCount();
    ClearOutputSlot(deform.m_indexedNormalBuffer);
    if (!SelectLayerPass(deformEffect, "GenerateIndexedNormals"))
        return;
    LayerGpuBuffer* positions = deform.m_objectPositionBuffer ? deform.m_objectPositionBuffer : m_buffers[kPositionBuffer];
    if (!positions)
        return;
    const TopologyGenerator::Polygons polygons = PolygonSlots(deform);
    TopologyGenerator* topology = GetTopologyGenerator();
    TopologyGenerator::VertexLists lists;
    topology->GenerateVertexPolygons(context, polygons, positions, positions->GetElementCount(),
                                                deform.m_vertexCountBuffer, lists);
    LayerGpuBuffer* polygonNormals = topology->GeneratePolygonNormals(context, polygons, positions);
    LayerGpuBuffer* tangents = topology->GeneratePolygonTangentsBinormals(context, polygons, positions);
    LayerGpuBuffer* normals = lists.m_lists && lists.m_entries && polygonNormals && tangents ? BorrowLayerBuffer(a, sizeof(Float4)) : nullptr;
    LayerGpuBuffer* cornerTangents = normals ? BorrowLayerBuffer(a, sizeof(Float4)) : nullptr;
    if (normals && cornerTangents) {
        BaseShader& effect = *deformEffect;
        effect.SetBySemantic("VERTEXBUFFER", positions);
        effect.SetBySemantic("NORMALBUFFER", polygonNormals);
        effect.SetBySemantic("TANGENTBINORMALBUFFER", tangents);
        effect.SetBySemantic("VERTEXPOLYGONLISTBUFFER", lists.m_lists);
        effect.SetBySemantic("VERTEXPOLYGONINDEXBUFFER", lists.m_entries);
        effect.SetBySemantic("POLYGONSMOOTHGROUPBUFFER",
                             deform.m_polygonSmoothGroupBuffer ? deform.m_polygonSmoothGroupBuffer
                                                               : m_buffers[kPolygonSmoothingBuffer]);
        effect.SetBySemantic("POLYGONMATERIALINDEXBUFFER",
                             deform.m_polygonMaterialIndexBuffer ? deform.m_polygonMaterialIndexBuffer
                                                                 : m_buffers[kPolygonMaterialBuffer]);
        SetLayerPassRW(effect, "RWVERTEXBUFFER", normals);
        SetLayerPassRW(effect, "RWTANGENTBUFFER", cornerTangents);
        SetLayerPassUInt(effect, "POINTCOUNT", a);
        SetLayerPassUInt(effect, "USEREMAPPEDVERTICES", 0);
        effect.SetBySemantic("REMAPINDEXBUFFER", deform.m_indexBuffer);
        effect.SetBySemantic("INDEXCOUNTBUFFER", deform.m_indexCountBuffer);
        SetLayerPassUInt(effect, "USEINDEXCOUNTBUFFER", deform.m_indexCountBuffer ? 1u : 0u);
        effect.SetBySemantic("INDEXOFFSETBUFFER", deform.m_indexOffsetBuffer);
        // The effect's table holds 32 entries: a longer list is cut there.
        float table[kLayerSmoothingTableSize] = {};
        const uint32_t tableCount = thresholds ? std::min(materialCount, kLayerSmoothingTableSize) : 0u;
        std::copy_n(thresholds ? thresholds : table, tableCount, table);
        if (D3D11::ShaderParam* param = effect.GetParameterBySemantic("SMOOTHINGANGLETABLE"))
            if (tableCount > 0)
                param->SetFloatArray(table, tableCount);
        if (deform.m_indexCountBuffer) {
            if (!m_dispatchGenerator)
                m_dispatchGenerator = new D3D11::GenerateDrawCall();
            if (!m_dispatchArguments) {
                m_dispatchArguments = new D3D11::DrawIndirectArgumentBuffer();
                if (!m_dispatchArguments->Create(D3D11::DrawIndirectArgumentBuffer::kDispatch, nullptr)) {
                    m_dispatchArguments->Release();
                    m_dispatchArguments = nullptr;
                }
            }
            for (uint32_t i = 0; i < materialCount && m_dispatchArguments; ++i) {
                SetLayerPassUInt(effect, "INDEXCOUNTINDEX", i);
                SetLayerPassFloat(effect, "SMOOTHINGTHRESHOLD", thresholds ? thresholds[i] : 0.0f);
                m_dispatchGenerator->GenerateDispatch(m_dispatchArguments, deform.m_indexCountBuffer, i, kLayerPassGroupSize,
                                                      kLayerMaxDispatchElements);
                effect.DispatchComputeIndirect(context, *m_dispatchArguments);
            }
        } else {
            SetLayerPassUInt(effect, "INDEXCOUNTINDEX", 0);
            effect.DispatchCompute(context, LayerPassGroups(a), 1, 1);
        }
        deform.m_indexedNormalBuffer = normals;
        deform.m_indexedTangentBuffer = cornerTangents;
    } else {
        GiveBackLayerBuffer(normals);
        GiveBackLayerBuffer(cornerTangents);
    }
    GiveBackLayerBuffer(lists.m_lists);
    GiveBackLayerBuffer(lists.m_entries);
    GiveBackLayerBuffer(polygonNormals);
    GiveBackLayerBuffer(tangents);
}

void ObjectLayer::GenerateNormals(RenderContext& context, BaseShader* deformEffect)
{
    ObjectDeformContext& deform = context.m_objectDeformContext;
    if (!deform.m_polygonCountBuffer)
        return;
    EnsureGPUData();
    ClearOutputSlot(deform.m_vertexNormalBuffer);
    if (!SelectLayerPass(deformEffect, "GenerateNormals"))
        return;
    LayerPassTimer timer("GenerateNormals");
    LayerGpuBuffer* positions = deform.m_objectPositionBuffer ? deform.m_objectPositionBuffer : m_buffers[kPositionBuffer];
    if (!positions)
        return;
    const uint32_t a = positions->GetElementCount();
    const TopologyGenerator::Polygons polygons = PolygonSlots(deform);
    TopologyGenerator* topology = GetTopologyGenerator();
    TopologyGenerator::VertexLists lists;
    topology->GenerateVertexPolygons(context, polygons, positions, a, deform.m_vertexCountBuffer, lists);
    LayerGpuBuffer* polygonNormals = topology->GeneratePolygonNormals(context, polygons, positions);
    LayerGpuBuffer* normals = lists.m_lists && lists.m_entries && polygonNormals ? BorrowLayerBuffer(a, sizeof(Float4)) : nullptr;
    if (normals) {
        BaseShader& effect = *deformEffect;
        effect.SetBySemantic("VERTEXBUFFER", positions);
        effect.SetBySemantic("NORMALBUFFER", polygonNormals);
        effect.SetBySemantic("VERTEXPOLYGONLISTBUFFER", lists.m_lists);
        effect.SetBySemantic("VERTEXPOLYGONINDEXBUFFER", lists.m_entries);
        SetLayerPassRW(effect, "RWVERTEXBUFFER", normals);
        effect.SetBySemantic("VERTEXCOUNTBUFFER", deform.m_vertexCountBuffer);
        SetLayerPassUInt(effect, "POINTCOUNT", deform.m_vertexCountBuffer ? a | kLayerPointCountFromBuffer : a);
        SetLayerPassUInt(effect, "USEREMAPPEDVERTICES", 0);
        effect.DispatchCompute(context, LayerPassGroups(a), 1, 1);
        deform.m_vertexNormalBuffer = normals;
    }
    GiveBackLayerBuffer(lists.m_lists);
    GiveBackLayerBuffer(lists.m_entries);
    GiveBackLayerBuffer(polygonNormals);
}

void ObjectLayer::GenerateFlatNormals(RenderContext& context, BaseShader* deformEffect)
{
    ObjectDeformContext& deform = context.m_objectDeformContext;
    ClearOutputSlot(deform.m_vertexNormalBuffer);
    if (!SelectLayerPass(deformEffect, "GenerateFlatNormals") || deform.m_subdivisionLevel != 0)
        return;
    EnsureGPUData();
    LayerGpuBuffer* polygonList = m_buffers[kPolygonBuffer];
    LayerGpuBuffer* positions = deform.m_objectPositionBuffer ? deform.m_objectPositionBuffer : m_buffers[kPositionBuffer];
    if (!polygonList || !positions)
        return;
    const uint32_t a = positions->GetElementCount();
    LayerGpuBuffer* normals = BorrowLayerBuffer(a, sizeof(Float4));
    if (!normals)
        return;
    BaseShader& effect = *deformEffect;
    effect.SetBySemantic("VERTEXBUFFER", positions);
    effect.SetBySemantic("POLYGONLISTBUFFER", polygonList);
    effect.SetBySemantic("POLYGONINDEXBUFFER", m_buffers[kPolygonCornerBuffer]);
    effect.SetBySemantic("DESTPOLYGONINDEXBUFFER", m_buffers[kPolygonCornerBuffer]);
    SetLayerPassRW(effect, "RWVERTEXBUFFER", normals);
    effect.SetBySemantic("VERTEXCOUNTBUFFER", deform.m_vertexCountBuffer);
    SetLayerPassUInt(effect, "POINTCOUNT", deform.m_vertexCountBuffer ? a | kLayerPointCountFromBuffer : a);
    SetLayerPassUInt(effect, "USEREMAPPEDVERTICES", 0);
    effect.DispatchCompute(context, LayerPassGroups(polygonList->GetElementCount()), 1, 1);
    deform.m_vertexNormalBuffer = normals;
}

void ObjectLayer::GenerateBounds(RenderContext& context, BaseShader* deformEffect)
{
    ObjectDeformContext& deform = context.m_objectDeformContext;
    ClearOutputSlot(deform.m_boundsBuffer);
    EnsureGPUData();
    LayerGpuBuffer* positions = deform.m_objectPositionBuffer ? deform.m_objectPositionBuffer : m_buffers[kPositionBuffer];
    if (!positions || !deformEffect || !deformEffect->GetTechniqueByName("GetBoundsGather"))
        return;
    LayerPassTimer timer("GenerateBounds");
    const uint32_t e = positions->GetElementCount();
    const uint32_t pairs = LayerPassGroups(e);
    LayerGpuBuffer* pairBuffers[2] = {BorrowLayerBuffer(2 * pairs, 12), BorrowLayerBuffer(2 * pairs, 12)};
    LayerGpuBuffer* box = pairBuffers[0] && pairBuffers[1] ? BorrowLayerBuffer(2, sizeof(Float4)) : nullptr;
    BaseShader& effect = *deformEffect;
    if (box && SelectLayerPass(deformEffect, "GetBoundsGather")) {
        pairBuffers[0]->ClearUAV(0);
        pairBuffers[1]->ClearUAV(0);
        SetLayerPassUInt(effect, "POINTCOUNT", e);
        effect.SetBySemantic("VERTEXBUFFER", positions);
        SetLayerPassRW(effect, "RWMINMAXBUFFER", pairBuffers[0]);
        effect.SetBySemantic("POINTCOUNTBUFFER", deform.m_vertexCountBuffer);
        SetLayerPassUInt(effect, "USEPOINTCOUNTBUFFER", deform.m_vertexCountBuffer ? 1u : 0u);
        effect.DispatchCompute(context, LayerPassGroups(pairs), 1, 1);

        // Each reduce pass folds 64 pairs into one until a pass has read 64 or fewer.
        uint32_t current = 0;
        if (pairs >= 2 && SelectLayerPass(deformEffect, "GetBoundsReduceLevel")) {
            const uint32_t maxPasses =
                static_cast<uint32_t>(std::ceil(std::log(static_cast<double>(pairs)) / std::log(64.0)));
            uint32_t x = pairs;
            for (uint32_t pass = 0; pass < std::max(maxPasses, 1u); ++pass) {
                effect.SetBySemantic("MINMAXBUFFER", pairBuffers[current]);
                SetLayerPassRW(effect, "RWMINMAXBUFFER", pairBuffers[1 - current]);
                SetLayerPassUInt(effect, "MAXNUMBOUNDS", x);
                effect.DispatchCompute(context, LayerPassGroups(LayerPassGroups(x)), 1, 1);
                const uint32_t read = x;
                x = LayerPassGroups(x);
                current = 1 - current;
                if (read <= kLayerPassGroupSize)
                    break;
            }
        }
        if (SelectLayerPass(deformEffect, "CopyBounds")) {
            effect.SetBySemantic("MINMAXBUFFER", pairBuffers[current]);
            SetLayerPassRW(effect, "RWBOUNDSBUFFER", box);
            effect.DispatchCompute(context, 1, 1, 1);
            deform.m_boundsBuffer = box;
            box = nullptr;
        }
    }
    GiveBackLayerBuffer(box);
    GiveBackLayerBuffer(pairBuffers[0]);
    GiveBackLayerBuffer(pairBuffers[1]);
}

} // namespace Orvane::Fwd
