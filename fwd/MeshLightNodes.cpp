#include "fwd/MeshLightNodes.h"

#include "Core/Renderer/BaseTexture.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "fwd/BaseShader.h"
#include "fwd/BuiltInEffect.h"
#include "fwd/DeferredLightEntry.h"
#include "fwd/DeferredRenderer.h"
#include "fwd/LightList.h"
#include "fwd/ObjectRenderData.h"
#include "fwd/ParticleGPUNode.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderManager.h"
#include "fwd/ShaderSharedStructures.h"
#include "platform/gpu/Context.h"

#include <algorithm>
#include <cmath>

namespace Orvane::Fwd {

namespace MeshLightNodesDetail {

// One instance of the generator effect per class.
SharedBuiltInEffect<BaseShader> g_areaLightGenerator("LightGeneratorShader");
SharedBuiltInEffect<BaseShader> g_pointLightGenerator("LightGeneratorShader");

SharedBuiltInEffect<BaseShader>& GeneratorFor(int32_t type)
{
    return type == MeshAreaLightNode::kMeshPointLightType ? g_pointLightGenerator : g_areaLightGenerator;
}

uint32_t Groups(uint32_t count) { return (count + MeshAreaLightNode::kGroupSize - 1) / MeshAreaLightNode::kGroupSize; }

void SetBuffer(BaseShader& effect, const char* semantic, D3D11::StructuredBuffer* buffer)
{
    if (D3D11::ShaderParam* p = effect.GetParameterBySemantic(semantic))
        p->SetStructuredBuffer(buffer);
}

void SetFloat4(BaseShader& effect, const char* semantic, const float* v)
{
    if (D3D11::ShaderParam* p = effect.GetParameterBySemantic(semantic))
        p->SetFloat4(v[0], v[1], v[2], v[3]);
}

// What gathering render data changes in the context, put back afterwards.
struct SavedObjectState {
    explicit SavedObjectState(RenderContext& context)
        : m_context(context), m_world(context.m_world), m_deform(context.m_objectDeformContext),
          m_material(context.m_material)
    {
    }
    ~SavedObjectState()
    {
        m_context.m_world = m_world;
        m_context.m_objectDeformContext = m_deform;
        m_context.m_material = m_material;
        m_context.UpdateWorldMatrices();
    }
    RenderContext& m_context;
    Core::Matrix4 m_world;
    ObjectDeformContext m_deform;
    OrvaneResource::MaterialDescription m_material;
};

} // namespace MeshLightNodesDetail


MeshAreaLightNode::MeshAreaLightNode() : MeshAreaLightNode("Object Node", 1000, kMeshAreaLightType) {}

MeshAreaLightNode::MeshAreaLightNode(const char* inputName, int32_t connectionLimit, int32_t lightType)
    : m_sourceInput(inputName, connectionLimit), m_meshLightType(lightType)
{
    if (lightType == kMeshPointLightType)
        m_sourceInput.AddAcceptedType(ParticleGPUNode::kPrime);
    if (D3D11::RenderDevice::GetD3D11Instance())
        m_defaultShader = MeshLightNodesDetail::GeneratorFor(lightType).Acquire();
}

MeshAreaLightNode::~MeshAreaLightNode() { MeshLightNodesDetail::GeneratorFor(m_meshLightType).Release(m_defaultShader); }

uint32_t MeshAreaLightNode::GetInputs(Scenegraph::InputList& out)
{
    out.Add(&m_sourceInput);
    return LightNode::GetInputs(out);
}

uint32_t MeshAreaLightNode::GetEnvelopes(Scenegraph::EnvelopeList& out) { return LightNode::GetEnvelopes(out); }

void MeshAreaLightNode::Submit(Scenegraph::RenderContext& sceneContext, Scenegraph::BaseRenderManager&)
{
    if (!m_enabled)
        return;
    const float b = std::fabs(m_brightness.GetValue());
    const float sum = m_colourR.GetValue() * b + m_colourG.GetValue() * b + m_colourB.GetValue() * b;
    if (!(std::fabs(sum) > 0.001f) || m_sourceInput.GetConnectionCount() == 0)
        return;
    auto& context = static_cast<RenderContext&>(sceneContext);
    LightListEntry entry;
    entry.m_record.Init();
    GetLightData(context, entry.m_record);
    entry.m_lightLayer = context.m_lightLayer;
    context.m_lights.PushBack(entry);
}

void MeshAreaLightNode::GetLightData(Scenegraph::RenderContext& context, Scenegraph::LightRecord& record)
{
    LightNode::GetLightData(context, record);
    record.m_type = m_meshLightType;
    if (m_sourceInput.GetConnectionCount() > 0) {
        if (auto* source = dynamic_cast<Scenegraph::BaseNode*>(m_sourceInput.GetNode(0))) {
            record.m_lightMatrix = source->m_world;
            record.UpdateDerived();
        }
    }
}

D3D11::StructuredBuffer* MeshAreaLightNode::BeginGeneration(RenderContext& context, DeferredLightEntry& entry,
                                                            BaseShader& effect)
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetD3D11Instance();
    D3D11::RenderTargetCache* cache = device ? device->GetRenderTargetCache() : nullptr;
    if (!cache)
        return nullptr;
    DeferredLight record{};
    if (context.m_renderManager && context.m_renderManager->GetDeferredRenderer())
        context.m_renderManager->GetDeferredRenderer()->PackLight(record, entry, context);
    if (D3D11::ShaderParam* p = effect.GetParameterBySemantic("CURRENTDEFERREDLIGHT"))
        p->SetRawValue(&record, sizeof(record));

    D3D11::StructuredBuffer* buffer =
        cache->LockStructuredBuffer(kMaxGeneratedLights, sizeof(DeferredLight), false, true);
    if (!buffer)
        return nullptr;
    if (buffer->GetUAV()) {
        const uint32_t zeros[4] = {0, 0, 0, 0};
        device->GetDeviceContext()->ClearUnorderedAccessViewUint(buffer->GetUAV(), zeros);
    }
    buffer->ResetCounter();
    effect.SetBySemantic("RWLIGHTBUFFER", buffer->GetUAV());
    return buffer;
}

uint32_t MeshAreaLightNode::BindMesh(BaseShader& effect, const ObjectRenderData& data)
{
    MeshLightNodesDetail::SetBuffer(effect, "VERTEXCOUNTBUFFER", data.m_vertexCountBuffer);
    effect.SetBySemantic("MESHWORLD", data.m_transform);
    effect.SetBySemantic("NUMMESHVERTICES", data.m_vertexCount);
    MeshLightNodesDetail::SetBuffer(effect, "OBJVERTEXBUFFER", data.m_positionBuffer);
    MeshLightNodesDetail::SetBuffer(effect, "OBJNORMALBUFFER", data.m_vertexNormalBuffer);
    MeshLightNodesDetail::SetBuffer(effect, "OBJUVBUFFER", data.m_vertexUVBuffer);
    MeshLightNodesDetail::SetBuffer(effect, "OBJCOLOURBUFFER", data.m_vertexColourBuffer);
    effect.SetBySemantic("MESHUSEVERTEXCOLOURS", data.m_vertexColourBuffer ? 1u : 0u);
    MeshLightNodesDetail::SetBuffer(effect, "POLYGONCOUNTBUFFER", data.m_polygonCountBuffer);
    // The object layer's polygon list is (first corner, corner count) per polygon plus a
    // vertex per corner; a mesh without one is read as triangles from its index buffer.
    const bool polygonList = data.m_polygonIndexBuffer && data.m_polygonOffsetCountBuffer;
    effect.SetBySemantic("USEPOLYGONLIST", polygonList ? 1u : 0u);
    MeshLightNodesDetail::SetBuffer(effect, "POLYGONOFFSETCOUNTBUFFER", data.m_polygonOffsetCountBuffer);
    MeshLightNodesDetail::SetBuffer(effect, "POLYGONINDEXBUFFER", data.m_polygonIndexBuffer);
    MeshLightNodesDetail::SetBuffer(effect, "TRIANGLEINDEXBUFFER", data.m_indexBuffer);
    MeshLightNodesDetail::SetBuffer(effect, "POLYGONMATERIALINDEXBUFFER", data.m_polygonMaterialIndexBuffer);
    const uint32_t polygons = polygonList ? data.m_polygonCount : data.m_triangleCount;
    effect.SetBySemantic("NUMPOLYGONS", polygons);
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    MeshLightNodesDetail::SetFloat4(effect, "MESHMATERIALCOLOUR", data.m_materialCount > 0 ? data.m_materials[0].m_colour : white);
    Core::BaseTexture* texture = data.m_materialCount > 0 ? data.m_firstTexture : nullptr;
    if (D3D11::ShaderParam* p = effect.GetParameterBySemantic("MESHCOLOURTEXTURE"))
        p->SetTexture(dynamic_cast<D3D11::Texture*>(texture));
    BaseShader::SetFloatIfPresent(&effect, "MESHCOLOURTEXTUREWEIGHT", texture ? 1.0f : 0.0f);
    return polygons;
}

bool MeshAreaLightNode::DispatchMesh(RenderContext& context, BaseShader& effect, D3D11::ShaderTechnique* technique,
                                     bool perVertex)
{
    ObjectRenderData data;
    for (uint32_t i = 0; i < m_sourceInput.GetConnectionCount(); ++i) {
        if (!m_sourceInput.GetObjectRenderData(data, context, true, i))
            continue;
        const uint32_t polygons = BindMesh(effect, data);
        // Point lights cover every vertex, which can outnumber the polygons.
        const uint32_t elements = perVertex ? std::max(polygons, data.m_vertexCount) : polygons;
        effect.SelectTechnique(technique);
        effect.DispatchCompute(context, MeshLightNodesDetail::Groups(elements), 1, 1);
        return true;
    }
    return false;
}

D3D11::StructuredBuffer* MeshAreaLightNode::EndGeneration(D3D11::StructuredBuffer* buffer, bool dispatched)
{
    if (!buffer)
        return nullptr;
    if (BaseShader* effect = GetEffect())
        effect->SetBySemantic("RWLIGHTBUFFER", static_cast<Gpu::UnorderedAccessView*>(nullptr));
    if (dispatched)
        return buffer;
    if (D3D11::RenderDevice* device = D3D11::RenderDevice::GetD3D11Instance())
        device->GetRenderTargetCache()->UnlockStructuredBuffer(buffer);
    return nullptr;
}

D3D11::StructuredBuffer* MeshAreaLightNode::GenerateMeshLights(RenderContext& context, DeferredLightEntry& entry)
{
    BaseShader* effect = GetEffect();
    D3D11::ShaderTechnique* generate = effect ? effect->GetTechniqueByName("GenerateLights") : nullptr;
    if (!generate)
        return nullptr;
    D3D11::StructuredBuffer* buffer = BeginGeneration(context, entry, *effect);
    if (!buffer)
        return nullptr;
    bool dispatched = false;
    {
        MeshLightNodesDetail::SavedObjectState saved(context);
        context.m_objectDeformContext.Init();
        dispatched = DispatchMesh(context, *effect, generate, false);
    }
    return EndGeneration(buffer, dispatched);
}

MeshPointLightNode::MeshPointLightNode() : MeshAreaLightNode("Source Node", 1, kMeshPointLightType) {}

MeshPointLightNode::~MeshPointLightNode() = default;

D3D11::StructuredBuffer* MeshPointLightNode::GenerateMeshLights(RenderContext& context, DeferredLightEntry& entry)
{
    BaseShader* effect = GetEffect();
    D3D11::ShaderTechnique* points = effect ? effect->GetTechniqueByName("GeneratePointLights") : nullptr;
    D3D11::ShaderTechnique* particles = effect ? effect->GetTechniqueByName("GenerateParticlePointLights") : nullptr;
    if (!points || !particles)
        return nullptr;
    D3D11::StructuredBuffer* buffer = BeginGeneration(context, entry, *effect);
    if (!buffer)
        return nullptr;
    bool dispatched = false;
    {
        MeshLightNodesDetail::SavedObjectState saved(context);
        context.m_objectDeformContext.Init();
        dispatched = DispatchMesh(context, *effect, points, true);
        for (uint32_t i = 0; !dispatched && i < m_sourceInput.GetConnectionCount(); ++i) {
            auto* system = dynamic_cast<ParticleGPUNode*>(m_sourceInput.GetNode(i));
            if (!system || !system->IsActiveAtTime(context.m_time))
                continue;
            ParticleGPUPreRender* preRender = system->GetPreRender();
            ParticleGPUBufferSet* set = preRender ? preRender->GetBufferSet() : nullptr;
            if (!set || !set->GetPositionBuffer())
                continue;
            MeshLightNodesDetail::SetBuffer(*effect, "PARTICLEPOSITIONBUFFER", set->GetPositionBuffer());
            MeshLightNodesDetail::SetBuffer(*effect, "PARTICLECOLOURBUFFER", set->GetColourBuffer());
            effect->SetBySemantic("MESHWORLD", system->m_world);
            effect->SetBySemantic("NUMPARTICLES", set->GetCapacity());
            effect->SelectTechnique(particles);
            effect->DispatchCompute(context, MeshLightNodesDetail::Groups(set->GetCapacity()), 1, 1);
            dispatched = true;
        }
    }
    return EndGeneration(buffer, dispatched);
}

} // namespace Orvane::Fwd
