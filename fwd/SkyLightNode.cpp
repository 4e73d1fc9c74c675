#include "fwd/SkyLightNode.h"

#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/TextureArray.h"
#include "fwd/BaseGeometry.h"
#include "fwd/BaseShader.h"
#include "fwd/BuiltInEffect.h"
#include "fwd/DeferredRenderer.h"
#include "fwd/EffectRenderElement.h"
#include "fwd/EnvironmentMapNode.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderElement.h"
#include "fwd/RenderManager.h"
#include "fwd/RenderPass.h"
#include "fwd/SkyboxNode.h"
#include "fwd/StandardGeometry.h"
#include "platform/gpu/Format.h"

#include <algorithm>
#include <vector>

namespace Orvane::Fwd {

namespace SkyLightShared {

SharedBuiltInEffect<BaseShader> g_effect("SkyLightShader");
BaseGeometry* g_box = nullptr;
uint32_t g_boxUsers = 0;
D3D11::TextureArray* g_defaultEnvironment = nullptr;
uint32_t g_defaultEnvironmentUsers = 0;

D3D11::RenderTargetCache* Cache()
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetD3D11Instance();
    return device ? device->GetRenderTargetCache() : nullptr;
}

D3D11::TextureArray* MakeDefaultEnvironment()
{
    constexpr uint32_t edge = SkyLightNode::kDefaultEnvironmentEdge;
    const std::vector<float> face(static_cast<size_t>(edge) * edge * 4, SkyLightNode::kDefaultEnvironmentValue);
    auto* cube = new D3D11::TextureArray();
    if (!cube->CreateCubeMap(edge, edge, Gpu::FORMAT_R32G32B32A32_FLOAT, face.data(),
                             Gpu::FORMAT_R32G32B32A32_FLOAT)) {
        cube->Release();
        return nullptr;
    }
    return cube;
}

bool IsConnectionActive(const Core::BaseNode* node, double time)
{
    const auto* base = dynamic_cast<const Scenegraph::BaseNode*>(node);
    return base && base->m_enabled && base->IsActiveAt(time - base->GetStartTime());
}

} // namespace SkyLightShared

// ---- job -------------------------------------------------------------------------------------

void SkyLightShadowMapRenderJob::Execute(RenderContext& context, RenderManager& renderManager)
{
    if (m_node)
        m_node->UpdateShadowMaps(context, renderManager);
}

// ---- node ------------------------------------------------------------------------------------

SkyLightNode::SkyLightNode()
{
    m_objectsInput.AddAcceptedType(Scenegraph::Node::kTypeId);
    m_environmentMapInput.AddAcceptedType(EnvironmentMapNode::kTypeId);
    m_environmentMapInput.AddAcceptedType(SkyboxNode::kTypeId);
    m_pointCacheInput.AddAcceptedType(Scenegraph::NodeTypePrime("Fwd::PointCacheNode") * Scenegraph::Node::kTypeId);
    m_job = new SkyLightShadowMapRenderJob(this);
    if (D3D11::RenderDevice::GetD3D11Instance()) {
        m_defaultShader = SkyLightShared::g_effect.Acquire();
        if (!SkyLightShared::g_box)
            SkyLightShared::g_box = CreateBoxGeometry(false, false, false, 1.0f, 1.0f, 1.0f);
        if (SkyLightShared::g_box) {
            ++SkyLightShared::g_boxUsers;
            m_box = SkyLightShared::g_box;
        }
        if (!SkyLightShared::g_defaultEnvironment)
            SkyLightShared::g_defaultEnvironment = SkyLightShared::MakeDefaultEnvironment();
        if (SkyLightShared::g_defaultEnvironment) {
            ++SkyLightShared::g_defaultEnvironmentUsers;
            m_defaultEnvironment = SkyLightShared::g_defaultEnvironment;
        }
    }
}

SkyLightNode::~SkyLightNode()
{
    OnInactive();
    m_job->m_node = nullptr;
    m_job->Release();
    if (m_box && --SkyLightShared::g_boxUsers == 0) {
        SkyLightShared::g_box->Release();
        SkyLightShared::g_box = nullptr;
    }
    m_box = nullptr;
    if (m_defaultEnvironment && --SkyLightShared::g_defaultEnvironmentUsers == 0) {
        SkyLightShared::g_defaultEnvironment->Release();
        SkyLightShared::g_defaultEnvironment = nullptr;
    }
    m_defaultEnvironment = nullptr;
    SkyLightShared::g_effect.Release(m_defaultShader);
}

uint64_t SkyLightNode::GetTypeId() const { return kTypeId; }

uint32_t SkyLightNode::GetEnvelopes(Scenegraph::EnvelopeList& out)
{
    Node::GetEnvelopes(out);
    out.Add(&m_brightness);
    if (m_ambientOcclusion) {
        out.Add(&m_blendAmount);
        out.Add(&m_radius);
    } else {
        out.Add(&m_skyDomeRadius);
        out.Add(&m_domeVerticalWeight);
    }
    return out.GetCount();
}

uint32_t SkyLightNode::GetInputs(Scenegraph::InputList& out)
{
    out.Add(&m_objectsInput);
    if (!m_ambientOcclusion) {
        out.Add(&m_environmentMapInput);
        out.Add(&m_pointCacheInput);
    }
    return Node::GetInputs(out);
}

void SkyLightNode::SetSampleCount(uint32_t count)
{
    if (count == m_sampleCount)
        return;
    m_samplesDirty = true;
    m_sampleCount = std::max(count, kMinSampleCount);
    ReleaseShadowAtlas();
}

void SkyLightNode::SetOmnidirectional(int32_t omnidirectional)
{
    if (omnidirectional == m_omnidirectional)
        return;
    m_omnidirectional = omnidirectional;
    m_samplesDirty = true;
    ReleaseShadowAtlas();
}

void SkyLightNode::ReleaseShadowAtlas()
{
    if (m_depthAtlas)
        if (D3D11::RenderTargetCache* cache = SkyLightShared::Cache())
            cache->UnlockRenderTarget(m_depthAtlas);
    m_depthAtlas = nullptr;
}

void SkyLightNode::ReleaseImperfectAtlas() {}

bool SkyLightNode::OnInactive()
{
    ReleaseShadowAtlas();
    ReleaseImperfectAtlas();
    m_renderedShadowMaps = 0;
    m_imperfectStarted = false;
    return true;
}

D3D11::TextureArray* SkyLightNode::GetDefaultEnvironment() { return SkyLightShared::g_defaultEnvironment; }

D3D11::TextureArray* SkyLightNode::GetEnvironmentCubeMap(Scenegraph::RenderContext& sceneContext) const
{
    auto& context = static_cast<RenderContext&>(sceneContext);
    D3D11::TextureArray* cube = nullptr;
    for (uint32_t i = 0; i < m_environmentMapInput.GetConnectionCount(); ++i) {
        Core::BaseNode* node = m_environmentMapInput.GetNode(i);
        if (!SkyLightShared::IsConnectionActive(node, context.m_time))
            continue;
        if (node->IsKindOf(EnvironmentMapNode::kTypeId))
            cube = static_cast<EnvironmentMapNode*>(node)->GetCube();
        else if (node->IsKindOf(SkyboxNode::kTypeId))
            cube = static_cast<SkyboxNode*>(node)->GetCubeMap();
    }
    return cube ? cube : m_connectedEnvironmentMap;
}

D3D11::TextureArray* SkyLightNode::GetEnvironmentCubeMapOrDefault(Scenegraph::RenderContext& context) const
{
    D3D11::TextureArray* cube = GetEnvironmentCubeMap(context);
    return cube ? cube : m_defaultEnvironment;
}

uint32_t SkyLightNode::GetShadowAtlasColumns() const
{
    return m_depthAtlas && m_shadowMapSize ? m_depthAtlas->GetWidth() / m_shadowMapSize : 0;
}

uint32_t SkyLightNode::GetShadowAtlasRows() const
{
    return m_depthAtlas && m_shadowMapSize ? m_depthAtlas->GetHeight() / m_shadowMapSize : 0;
}

void SkyLightNode::GetAffectingObjectMask(const RenderManager* renderManager, uint32_t mask[4]) const
{
    const uint32_t fill = !renderManager ? 0u : m_objectsInput.GetConnectionCount() == 0 ? ~0u : 0u;
    for (int i = 0; i < 4; ++i)
        mask[i] = fill;
    if (!renderManager || m_objectsInput.GetConnectionCount() == 0)
        return;
    for (uint32_t i = 0; i < renderManager->m_allElements.GetCount(); ++i) {
        const RenderElement* element = *renderManager->m_allElements.At(i);
        const int32_t index = element ? element->GetObjectIndex() : -1;
        if (index < 0 || index >= 128)
            continue;
        for (uint32_t c = 0; c < m_objectsInput.GetConnectionCount(); ++c) {
            if (element->IsRecordedBy(m_objectsInput.GetNode(c))) {
                mask[index >> 5] |= 1u << (static_cast<uint32_t>(index) & 31u);
                break;
            }
        }
    }
}

void SkyLightNode::GetAffectedObjectMask(const RenderManager& renderManager, uint32_t mask[4]) const
{
    GetAffectingObjectMask(&renderManager, mask);
    for (int i = 0; i < 4; ++i)
        mask[i] &= m_affectedObjectMask[i];
}

void SkyLightNode::Submit(Scenegraph::RenderContext& sceneContext, Scenegraph::BaseRenderManager& sceneManager)
{
    auto& context = static_cast<RenderContext&>(sceneContext);
    auto& manager = static_cast<RenderManager&>(sceneManager);
    for (int i = 0; i < 4; ++i) {
        m_bakedObjectMask[i] = 0;
        m_changedObjectMask[i] = 0;
    }
    m_currentRenderLayer = context.m_currentRenderLayer;
    if (!m_enabled)
        return;
    m_worldMatrix = m_world;

    // The ambient-occlusion tracer lights only through the renderer's ray tracing.
    const DeferredRenderer* deferred = manager.GetDeferredRenderer();
    const bool rayTracingScene = deferred && deferred->m_rayTracer;
    const bool registers = !(m_ambientOcclusion && !rayTracingScene);
    if (registers) {
        LightListEntry entry;
        entry.m_record.Init();
        entry.m_record.m_type = kLightType;
        entry.m_record.m_node = AsRecordNode();
        entry.m_record.m_owner = AsRecordNode();
        entry.m_record.m_applyDiffuse = m_applyDiffuse;
        entry.m_record.m_applySpecular = m_applySpecular;
        entry.m_lightLayer = context.m_lightLayer;
        context.m_lights.PushBack(entry);
    }

    BaseShader* effect = GetActiveShader();
    if (!effect)
        return;
    if (registers)
        if (RenderPass* pass = manager.FindRenderPass(kGBufferPass))
            pass->AddPreJob(context, m_job);
    if (m_visibleSkyDome)
        AddDome(context, manager, *effect);
}

void SkyLightNode::AddDome(RenderContext& context, RenderManager& manager, BaseShader& effect)
{
    context.m_material.Reset();
    context.m_material.m_lit = 0;
    context.m_material.m_castsShadows = 0;
    context.m_material.m_alphaMode = 0;
    context.m_material.m_blendMode = 0;
    context.m_material.m_backfaceCullMode = 1;

    Core::Matrix4 world = m_world;
    if (m_lockSkyDomeToCamera && context.m_cameraNode) {
        const Core::Matrix4 cameraWorld = Core::Matrix4::Inverse(context.m_view);
        world.m[3][0] = cameraWorld.m[3][0];
        world.m[3][1] = cameraWorld.m[3][1];
        world.m[3][2] = cameraWorld.m[3][2];
    }
    context.m_world = world;
    context.UpdateWorldMatrices();

    Core::BaseNode* const previousNode = context.m_currentNode;
    context.m_currentNode = this;
    EffectDrawcall* drawcall = m_box ? manager.AddEffectDrawcall(context, m_box, &effect) : nullptr;
    context.m_currentNode = previousNode;
    if (drawcall) {
        drawcall->m_ownerNode = this;
        drawcall->m_tag = kTagVisibleSky;
        drawcall->m_transparent = 0;
        drawcall->m_castsShadows = 0;
        drawcall->m_lit = 0;
        // The dome is always around the camera: no bounds test, as for the skybox's sky.
        drawcall->m_boundsTest = 0;
        drawcall->m_sortOffset = kDomeSortOffset;
        drawcall->m_objectState.m_transform.m_world = world;
        drawcall->SetTextureObject("CUBEENVMAP", GetEnvironmentCubeMapOrDefault(context));
        drawcall->SetFloat("SKYBOXBRIGHTNESS", m_brightness.GetValue());
        drawcall->SetFloat("SKYBOXSIZE", kDomeSize);
        drawcall->m_passTechniques[0].m_passId = 0;
        drawcall->m_passTechniques[0].m_technique = effect.GetTechniqueByName("RenderSkybox");
        drawcall->m_passTechniques[1].m_passId = kGBufferPass;
        drawcall->m_passTechniques[1].m_technique = effect.GetTechniqueByName("RenderSkyboxGBuffer");
        drawcall->m_passTechniqueCount = 2;
    }
    context.m_world = m_world;
    context.UpdateWorldMatrices();
}

void SkyLightNode::UpdateShadowMaps(RenderContext&, RenderManager&)
{
    if (!GetActiveShader())
        return;
}

} // namespace Orvane::Fwd
