#include "fwd/SkyLightNode.h"

#include "Core/System/Log.h"
#include "d3d11/DepthStencil.h"
#include "d3d11/GpuTimerProfiler.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/TextureArray.h"
#include "fwd/BaseGeometry.h"
#include "fwd/BaseShader.h"
#include "fwd/BuiltInEffect.h"
#include "fwd/ComputePass.h"
#include "fwd/DeferredRenderer.h"
#include "fwd/EditorObjectRenderer.h"
#include "fwd/EffectRenderElement.h"
#include "fwd/EnvironmentMapNode.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderElement.h"
#include "fwd/RenderManager.h"
#include "fwd/RenderPass.h"
#include "fwd/SkyboxNode.h"
#include "fwd/StandardGeometry.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Format.h"
#include "platform/gpu/Resource.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

namespace Orvane::Fwd {

namespace SkyLightShared {

SharedBuiltInEffect<BaseShader> g_effect("SkyLightShader");
BaseGeometry* g_box = nullptr;
uint32_t g_boxUsers = 0;
BaseGeometry* g_triangle = nullptr;
uint32_t g_triangleUsers = 0;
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

constexpr const char* kModule = "SkyLightNode";

D3D11::ShaderParam* Param(BaseShader& shader, const char* semantic) { return shader.GetParameterBySemantic(semantic); }

void SetUInt(BaseShader& shader, const char* semantic, uint32_t value)
{
    if (D3D11::ShaderParam* p = Param(shader, semantic))
        p->SetInt(static_cast<int32_t>(value));
}

void SetView(BaseShader& shader, const char* semantic, Gpu::ShaderResourceView* view)
{
    if (D3D11::ShaderParam* p = Param(shader, semantic))
        p->SetShaderResourceView(view);
}

void SetBuffer(BaseShader& shader, const char* semantic, D3D11::StructuredBuffer* buffer)
{
    if (D3D11::ShaderParam* p = Param(shader, semantic))
        p->SetStructuredBuffer(buffer);
}

void SetRWBuffer(BaseShader& shader, const char* semantic, D3D11::StructuredBuffer* buffer)
{
    if (D3D11::ShaderParam* p = Param(shader, semantic))
        p->SetUnorderedAccessView(buffer ? buffer->GetUAV() : nullptr);
}

class TimedSection {
public:
    TimedSection(const char* label, void* user)
    {
        if (D3D11::GPUTimer* timer = D3D11::GetGPUTimer()) {
            timer->Begin(label, user);
            m_open = true;
        }
    }
    ~TimedSection()
    {
        if (D3D11::GPUTimer* timer = D3D11::GetGPUTimer(); timer && m_open)
            timer->End();
    }
    TimedSection(const TimedSection&) = delete;
    TimedSection& operator=(const TimedSection&) = delete;

private:
    bool m_open = false;
};

// The render target of all six slices of one mip.
D3D11::RenderTarget* LevelTarget(D3D11::TextureArray& array, uint32_t mip)
{
    const auto& targets = array.GetLevelRenderTargets();
    if (mip < targets.GetCount())
        return *targets.At(mip);
    return mip == 0 ? array.GetRenderTarget() : nullptr;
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
        if (!SkyLightShared::g_triangle)
            SkyLightShared::g_triangle = CreateFullScreenTriangle();
        if (SkyLightShared::g_triangle) {
            ++SkyLightShared::g_triangleUsers;
            m_triangle = SkyLightShared::g_triangle;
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
    ReleaseImperfectResources();
    m_job->m_node = nullptr;
    m_job->Release();
    if (m_editorRenderer)
        m_editorRenderer->Release();
    if (m_box && --SkyLightShared::g_boxUsers == 0) {
        SkyLightShared::g_box->Release();
        SkyLightShared::g_box = nullptr;
    }
    m_box = nullptr;
    if (m_triangle && --SkyLightShared::g_triangleUsers == 0) {
        SkyLightShared::g_triangle->Release();
        SkyLightShared::g_triangle = nullptr;
    }
    m_triangle = nullptr;
    ReleaseSampling();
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
            cache->UnlockDepthStencil(m_depthAtlas);
    // The renderer stops reading the maps with the atlas.
    if (m_depthAtlas && m_shadowMapAtlas == m_depthAtlas) {
        m_shadowMapAtlas = nullptr;
        m_numSkyShadowMaps = 0;
    }
    m_depthAtlas = nullptr;
}

void SkyLightNode::ReleaseSampling()
{
    D3D11::RenderTargetCache* cache = SkyLightShared::Cache();
    if (m_cdfCube && cache)
        cache->UnlockTextureArray(m_cdfCube);
    if (m_cubeMapCDF == m_cdfCube)
        m_cubeMapCDF = nullptr;
    m_cdfCube = nullptr;
    if (m_cdfTotal && cache)
        cache->UnlockStructuredBuffer(m_cdfTotal);
    if (m_cdfTotalBuffer == m_cdfTotal)
        m_cdfTotalBuffer = nullptr;
    m_cdfTotal = nullptr;
    for (D3D11::StructuredBuffer** owned : {&m_positionBuffer, &m_colourBuffer, &m_transformBuffer, &m_stagingBuffer}) {
        for (D3D11::StructuredBuffer** published :
             {&m_samplePositionBuffer, &m_sampleColourBuffer, &m_sampleTransformBuffer})
            if (*published == *owned)
                *published = nullptr;
        if (*owned)
            (*owned)->Release();
        *owned = nullptr;
    }
}

bool SkyLightNode::OnInactive()
{
    ReleaseShadowAtlas();
    ReleaseImperfectAtlas();
    D3D11::RenderTargetCache* cache = SkyLightShared::Cache();
    if (m_cdfCube && cache)
        cache->UnlockTextureArray(m_cdfCube);
    if (m_cubeMapCDF == m_cdfCube)
        m_cubeMapCDF = nullptr;
    m_cdfCube = nullptr;
    if (m_cdfTotal && cache)
        cache->UnlockStructuredBuffer(m_cdfTotal);
    if (m_cdfTotalBuffer == m_cdfTotal)
        m_cdfTotalBuffer = nullptr;
    m_cdfTotal = nullptr;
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

// ---- sampling ---------------------------------------------------------------------------------

void SkyLightNode::GenerateCDF(RenderContext& context)
{
    using namespace SkyLightShared;
    BaseShader* effect = GetActiveShader();
    D3D11::RenderTargetCache* cache = Cache();
    D3D11::TextureArray* environment = GetEnvironmentCubeMapOrDefault(context);
    if (!effect || !cache || !environment)
        return;
    TimedSection section("SkyLightGenerateCDFMips", this);
    const uint32_t w = environment->GetDesc().Width;
    const uint32_t h = environment->GetDesc().Height;
    if (w != 0) {
        uint32_t levels = 1;
        for (uint32_t a = w, b = h; a >= 2 || b >= 2; a >>= 1, b >>= 1)
            ++levels;
        if (w != h)
            ORV_LOG_AT(2, kModule, __LINE__, "w == h");
        D3D11::TextureArray* cdf =
            cache->LockTextureArray(static_cast<int32_t>(w), static_cast<int32_t>(w), 6, Gpu::FORMAT_R32G32_FLOAT,
                                    Gpu::FORMAT_R32G32_FLOAT, false, levels, false, 0, 0);
        if (cdf) {
            if (D3D11::ShaderTechnique* level0 = effect->GetTechniqueByName("CalculateCDFLevel0")) {
                TimedSection fill("FillBaseMipmapCubemap", this);
                effect->SelectTechnique(level0);
                SetUInt(*effect, "CUBEMAPSIZE", w);
                SetUInt(*effect, "OMNIDIRECTIONAL", m_omnidirectional != 0 ? 1u : 0u);
                SetView(*effect, "ENVMAPCUBEMAP", environment->GetShaderView());
                if (m_triangle && ComputePass::PushTarget(LevelTarget(*cdf, 0))) {
                    m_triangle->Draw(context, *effect);
                    ComputePass::PopTarget();
                }
                SetView(*effect, "ENVMAPCUBEMAP", nullptr);
            }
            MipmapCubemap(context, cdf);
            if (m_cdfCube)
                cache->UnlockTextureArray(m_cdfCube);
            m_cdfCube = cdf;
            m_cubeMapCDF = cdf;
            SetView(*effect, "CUBEENVMAPCDF", cdf->GetShaderView());
            SetUInt(*effect, "NUMCUBEENVMAPCDFLEVELS", cdf->GetMipLevels());
            m_cubeMapCDFLevels = cdf->GetMipLevels();
        }
        if (D3D11::ShaderTechnique* total = effect->GetTechniqueByName("EvaluateCDFTotal")) {
            D3D11::StructuredBuffer* buffer = cache->LockStructuredBuffer(1, 4, false, false);
            if (buffer) {
                effect->SelectTechnique(total);
                SetRWBuffer(*effect, "RWCDFTOTALBUFFER", buffer);
                effect->DispatchCompute(context, 1, 1, 1);
                SetRWBuffer(*effect, "RWCDFTOTALBUFFER", nullptr);
                if (m_cdfTotal)
                    cache->UnlockStructuredBuffer(m_cdfTotal);
                m_cdfTotal = buffer;
            }
        }
    } else {
        // An environment without size: a total of 1.
        D3D11::StructuredBuffer* buffer = cache->LockStructuredBuffer(1, 4, false, false);
        if (buffer) {
            buffer->ClearUAV(0x3F800000u);
            if (m_cdfTotal)
                cache->UnlockStructuredBuffer(m_cdfTotal);
            m_cdfTotal = buffer;
        }
    }
    m_cdfTotalBuffer = m_cdfTotal;
}

void SkyLightNode::MipmapCubemap(RenderContext& context, D3D11::TextureArray* cdf)
{
    using namespace SkyLightShared;
    BaseShader* effect = GetActiveShader();
    D3D11::ShaderTechnique* technique = effect ? effect->GetTechniqueByName("MipmapCubemap") : nullptr;
    if (!technique || !cdf || !m_triangle)
        return;
    TimedSection section("GenerateMips", this);
    const auto& views = cdf->GetLevelShaderViews();
    effect->SelectTechnique(technique);
    for (uint32_t i = 1; i < cdf->GetMipLevels() && i - 1 < views.GetCount(); ++i) {
        SetView(*effect, "CDFSOURCEMIP", *views.At(i - 1));
        if (ComputePass::PushTarget(LevelTarget(*cdf, i))) {
            m_triangle->Draw(context, *effect);
            ComputePass::PopTarget();
        }
    }
    SetView(*effect, "CDFSOURCEMIP", nullptr);
}

void SkyLightNode::GenerateSamplePoints(RenderContext& context)
{
    using namespace SkyLightShared;
    BaseShader* effect = GetActiveShader();
    D3D11::ShaderTechnique* technique = effect ? effect->GetTechniqueByName("GenerateSamplePoints") : nullptr;
    D3D11::TextureArray* environment = GetEnvironmentCubeMapOrDefault(context);
    if (!technique || !m_cdfCube || !environment || !m_colourBuffer || !m_positionBuffer)
        return;
    effect->SelectTechnique(technique);
    SetUInt(*effect, "NUMSHADOWMAPS", m_sampleCount);
    SetUInt(*effect, "CUBEMAPSIZE", m_cdfCube->GetWidth());
    SetUInt(*effect, "NUMCUBEENVMAPCDFLEVELS", m_cdfCube->GetMipLevels());
    SetView(*effect, "CUBEENVMAPCDF", m_cdfCube->GetShaderView());
    SetView(*effect, "CUBEENVMAP", environment->GetShaderView());
    SetBuffer(*effect, "CDFTOTALBUFFER", m_cdfTotal);
    SetRWBuffer(*effect, "RWSAMPLECOLOURBUFFER", m_colourBuffer);
    SetRWBuffer(*effect, "RWSAMPLEPOSITIONBUFFER", m_positionBuffer);
    effect->DispatchCompute(context, (m_sampleCount + 63) / 64, 1, 1);
    SetRWBuffer(*effect, "RWSAMPLECOLOURBUFFER", nullptr);
    SetRWBuffer(*effect, "RWSAMPLEPOSITIONBUFFER", nullptr);
    SetBuffer(*effect, "CDFTOTALBUFFER", nullptr);
}

bool SkyLightNode::EnsureSampleBuffers(bool pointCache)
{
    auto remake = [this](D3D11::StructuredBuffer*& buffer, uint32_t stride, bool dynamic, bool uav) {
        if (buffer && buffer->GetElementCount() == m_sampleCount && (buffer->GetUAV() != nullptr) == uav)
            return true;
        if (buffer)
            buffer->Release();
        buffer = new D3D11::StructuredBuffer();
        if (buffer->Create(m_sampleCount, stride, dynamic, uav, nullptr))
            return true;
        buffer->Release();
        buffer = nullptr;
        return false;
    };
    const bool made = remake(m_transformBuffer, 64, !pointCache, pointCache) &&
                      remake(m_positionBuffer, 16, false, true) && remake(m_colourBuffer, 16, false, true);
    m_samplePositionBuffer = m_positionBuffer;
    m_sampleColourBuffer = m_colourBuffer;
    m_sampleTransformBuffer = m_transformBuffer;
    return made;
}

void SkyLightNode::ReadBackSampleDirections()
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetD3D11Instance();
    if (!device || !m_positionBuffer)
        return;
    m_sampleDirections.assign(static_cast<size_t>(m_sampleCount) * 3, 0.0f);
    m_sampleMatrices.assign(m_sampleCount, Core::Matrix4());
    if (m_stagingBuffer && m_stagingBuffer->GetElementCount() != m_sampleCount) {
        m_stagingBuffer->Release();
        m_stagingBuffer = nullptr;
    }
    if (!m_stagingBuffer) {
        m_stagingBuffer = new D3D11::StructuredBuffer();
        if (!m_stagingBuffer->CreateStaging(m_sampleCount, 16)) {
            m_stagingBuffer->Release();
            m_stagingBuffer = nullptr;
            return;
        }
    }
    device->GetDeviceContext()->CopyResource(m_stagingBuffer->GetBuffer(), m_positionBuffer->GetBuffer());
    if (const auto* data = static_cast<const float*>(m_stagingBuffer->LockRead(true))) {
        for (uint32_t i = 0; i < m_sampleCount; ++i)
            for (uint32_t c = 0; c < 3; ++c)
                m_sampleDirections[static_cast<size_t>(i) * 3 + c] = data[static_cast<size_t>(i) * 4 + c];
        m_stagingBuffer->Unlock();
    }
    m_samplesDirty = false;
}

void SkyLightNode::AtlasGrid(uint32_t samples, uint32_t& columns, uint32_t& rows)
{
    columns = 1;
    rows = 1;
    while (columns * rows < samples) {
        if (columns == rows)
            ++columns;
        else
            ++rows;
    }
}

Core::Matrix4 SkyLightNode::ShadowProjection(float domeRadius)
{
    const float farDepth = 2.0f * domeRadius;
    const float nearDepth = 0.1f;
    Core::Matrix4 p = Core::Matrix4::Scaling(4.0f / domeRadius, 4.0f / domeRadius, 1.0f / (farDepth - nearDepth));
    p.m[3][2] = -nearDepth / (farDepth - nearDepth);
    p.m[3][3] = 1.0f;
    return p;
}

Core::Matrix4 SkyLightNode::ShadowTextureTransform(uint32_t size)
{
    const float half = size ? 0.5f / static_cast<float>(size) : 0.0f;
    Core::Matrix4 t = Core::Matrix4::Scaling(0.5f, -0.5f, 1.0f);
    t.SetTranslation(0.5f + half, 0.5f - half, 0.0f);
    return t;
}

Core::Matrix4 SkyLightNode::GetSampleView(uint32_t index) const
{
    Core::Vector3 direction(0.0f, 1.0f, 0.0f);
    if (static_cast<size_t>(index) * 3 + 2 < m_sampleDirections.size())
        direction = Core::Vector3(m_sampleDirections[index * 3], m_sampleDirections[index * 3 + 1],
                                  m_sampleDirections[index * 3 + 2]);
    return SampleView(direction, m_skyDomeRadius.GetValue(), m_world);
}

Core::Matrix4 SkyLightNode::SampleView(const Core::Vector3& direction, float radius, const Core::Matrix4& world)
{
    const Core::Vector3 eye(direction.x * radius, direction.y * radius, direction.z * radius);
    // Looking along the up axis has no sideways axis: +Z stands in for up there.
    const float length = std::sqrt(direction.x * direction.x + direction.y * direction.y + direction.z * direction.z);
    const bool alongUp = std::sqrt(direction.x * direction.x + direction.z * direction.z) <= 1e-6f * length;
    const Core::Vector3 up = alongUp ? Core::Vector3(0.0f, 0.0f, 1.0f) : Core::Vector3(0.0f, 1.0f, 0.0f);
    Core::Matrix4 camera = Core::Matrix4::LookAtView(Core::Vector3(0.0f, 0.0f, 0.0f), eye, up);
    camera.InvertAffine();
    Core::Matrix4 view = camera * world;
    view.InvertAffine();
    return view;
}

void SkyLightNode::UpdateShadowMaps(RenderContext& context, RenderManager& renderManager)
{
    using namespace SkyLightShared;
    if (!GetActiveShader())
        return;
    TimedSection section("UpdateShadowMaps", this);
    const bool objectTestPassed = ObjectTestPasses(renderManager);
    UpdateDomeDrawcalls(context, renderManager);
    PointCacheNode* pointCacheNode = FindPointCache(context);
    const bool pointCache = pointCacheNode != nullptr;
    if (IsShadowMapRunComplete(pointCache, objectTestPassed))
        return;
    D3D11::TextureArray* environment = GetEnvironmentCubeMapOrDefault(context);
    const DeferredRenderer* deferred = renderManager.GetDeferredRenderer();
    const bool rayTracingScene = deferred && deferred->m_rayTracer;
    // The position buffer always has unordered access, so it is reusable only while a point
    // cache is found.
    const bool buffersReusable = m_transformBuffer && m_positionBuffer &&
                                 m_transformBuffer->GetElementCount() == m_sampleCount &&
                                 m_positionBuffer->GetElementCount() == m_sampleCount &&
                                 (m_transformBuffer->GetUAV() != nullptr) == pointCache && pointCache;
    if (!m_dynamic && buffersReusable && environment == m_lastEnvironment && !m_samplesDirty)
        return;
    if (!EnsureSampleBuffers(pointCache))
        return;
    if (rayTracingScene && m_rayTraced) {
        GenerateCDF(context);
        TimedSection cube("GetCubeEnvMap", this);
        m_lastEnvironment = environment;
        return;
    }
    if (pointCache && m_applyDiffuse) {
        if (m_ambientOcclusion)
            return;
        UpdateImperfectShadowMaps(context, renderManager, *pointCacheNode);
    } else {
        if (m_ambientOcclusion)
            return;
        UpdateRasterisedShadowMaps(context, renderManager);
    }
    m_lastEnvironment = environment;
}

// ---- object test, dome and run completion ------------------------------------------------

bool SkyLightNode::ObjectTestPasses(const RenderManager& renderManager) const
{
    const bool anyChanged =
        (m_changedObjectMask[0] | m_changedObjectMask[1] | m_changedObjectMask[2] | m_changedObjectMask[3]) != 0;
    if (!anyChanged)
        return false;
    uint32_t mask[4];
    GetAffectingObjectMask(&renderManager, mask);
    if ((mask[0] & mask[1] & mask[2] & mask[3]) == ~0u)
        for (int w = 0; w < 4; ++w)
            mask[w] = static_cast<uint32_t>(renderManager.m_objectIdMask[w / 2] >> (32 * (w % 2)));
    for (int w = 0; w < 4; ++w)
        if ((m_changedObjectMask[w] & ~mask[w]) != 0)
            return false;
    return true;
}

void SkyLightNode::UpdateDomeDrawcalls(RenderContext& context, RenderManager& renderManager)
{
    if (!m_visibleSkyDome)
        return;
    D3D11::TextureArray* cube = GetEnvironmentCubeMapOrDefault(context);
    for (uint32_t i = 0; i < renderManager.GetEffectDrawcallCount(); ++i) {
        EffectDrawcall* drawcall = renderManager.GetEffectDrawcallAt(i);
        if (!drawcall || drawcall->m_ownerNode != this)
            continue;
        // Replace the recorded cube in place: the drawcall applies its parameters in order,
        // so a second record would also do, but would grow every frame.
        bool replaced = false;
        for (uint32_t p = 0; p < drawcall->m_parameters.GetCount(); ++p) {
            EffectDrawcallParameter& parameter = *drawcall->m_parameters.At(p);
            if (parameter.m_kind == EffectDrawcallParameter::kTextureObject && parameter.m_name == "CUBEENVMAP") {
                parameter.m_object = cube;
                replaced = true;
            }
        }
        if (!replaced)
            drawcall->SetTextureObject("CUBEENVMAP", cube);
    }
}

bool SkyLightNode::IsShadowMapRunComplete(bool pointCache, bool objectTestPassed) const
{
    const bool atlas = pointCache ? m_imperfectShadowMapAtlas != nullptr : m_depthAtlas != nullptr;
    return m_renderedShadowMaps >= m_sampleCount && objectTestPassed && atlas;
}

// ---- rasterised mode -----------------------------------------------------------------------

void SkyLightNode::UpdateRasterisedShadowMaps(RenderContext& context, RenderManager& renderManager)
{
    ReleaseImperfectAtlas();
    GenerateCDF(context);
    GenerateSamplePoints(context);
    if (m_samplesDirty)
        ReadBackSampleDirections();
    if (!m_applyDiffuse)
        return;

    Scenegraph::CameraState camera;
    context.SaveCamera(camera);
    const int32_t multiViewCount = context.m_activeMultiViewSet.m_count;
    context.m_activeMultiViewSet.m_count = 0;

    uint32_t columns = 0;
    uint32_t rows = 0;
    AtlasGrid(m_sampleCount, columns, rows);
    const bool fits = m_depthAtlas && m_depthAtlas->GetWidth() == columns * m_shadowMapSize &&
                      m_depthAtlas->GetHeight() == rows * m_shadowMapSize;
    uint32_t count = std::min(m_sampleCount, m_rendersPerFrame);
    if (!fits) {
        count = std::min(m_sampleCount, kFirstRunShadowMaps);
        if (!EnsureShadowAtlas(columns, rows))
            count = 0;
    }
    if (m_depthAtlas && count > 0)
        RenderShadowMaps(context, renderManager, count, columns);

    context.m_activeMultiViewSet.m_count = multiViewCount;
    context.RestoreCamera(camera);
    context.UpdateViewProjectionMatrices();
}

bool SkyLightNode::EnsureShadowAtlas(uint32_t columns, uint32_t rows)
{
    ReleaseShadowAtlas();
    D3D11::RenderTargetCache* cache = SkyLightShared::Cache();
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetD3D11Instance();
    const uint64_t width = static_cast<uint64_t>(columns) * m_shadowMapSize;
    const uint64_t height = static_cast<uint64_t>(rows) * m_shadowMapSize;
    if (!cache || !device || width == 0 || height == 0 || width > INT32_MAX || height > INT32_MAX)
        return false;
    m_depthAtlas = cache->LockDepthStencil(static_cast<int32_t>(width), static_cast<int32_t>(height),
                                           Gpu::FORMAT_D24_UNORM_S8_UINT, 1);
    if (!m_depthAtlas || !m_depthAtlas->GetView()) {
        // A failed borrow ends the run; whatever came back goes straight back.
        ReleaseShadowAtlas();
        return false;
    }
    device->GetDeviceContext()->ClearDepthStencilView(m_depthAtlas->GetView(), Gpu::CLEAR_DEPTH | Gpu::CLEAR_STENCIL,
                                                      1.0f, 0);
    m_renderedShadowMaps = 0;
    return true;
}

void SkyLightNode::RenderShadowMaps(RenderContext& context, RenderManager& renderManager, uint32_t count,
                                    uint32_t columns)
{
    using namespace SkyLightShared;
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetD3D11Instance();
    BaseShader* effect = GetActiveShader();
    if (!device || !effect)
        return;
    TimedSection section("RenderSkyLightShadowMaps", this);
    D3D11::RenderTarget* noColour[1] = {nullptr};
    if (!device->PushRenderTargets(noColour, 0, m_depthAtlas, false))
        return;
    if (m_sampleMatrices.size() != m_sampleCount)
        m_sampleMatrices.assign(m_sampleCount, Core::Matrix4());
    D3D11::ShaderTechnique* clear = effect->GetTechniqueByName("ClearShadowDepth");
    const Core::Matrix4 projection = ShadowProjection(m_skyDomeRadius.GetValue());
    const Core::Matrix4 texture = ShadowTextureTransform(m_shadowMapSize);
    const float size = static_cast<float>(m_shadowMapSize);
    for (uint32_t n = 0; n < count; ++n) {
        const uint32_t index = m_renderedShadowMaps % m_sampleCount;
        Gpu::Viewport viewport;
        viewport.TopLeftX = static_cast<float>(index % columns) * size;
        viewport.TopLeftY = static_cast<float>(index / columns) * size;
        viewport.Width = size;
        viewport.Height = size;
        viewport.MinDepth = 0.0f;
        viewport.MaxDepth = 1.0f;
        device->GetRenderTargetStack().SetViewport(viewport);
        const Core::Matrix4 view = GetSampleView(index);
        if (clear && m_triangle && effect->SelectTechnique(clear))
            m_triangle->Draw(context, *effect);
        context.m_view = view;
        context.m_projection = projection;
        context.UpdateViewProjectionMatrices();
        context.UpdateWorldMatrices();
        context.m_shadowLightNode = AsRecordNode();
        if (renderManager.BuildBufferedDrawcallList(context, kShadowCasterPass) > 0)
            renderManager.RenderBufferedDrawcalls(context, kShadowCasterPass);
        // The matrix is kept whether or not anything was drawn: the tile was cleared, so a
        // lookup through it finds the sky open rather than reading a neighbouring tile.
        m_sampleMatrices[index] = view * projection * texture;
        ++m_renderedShadowMaps;
    }
    context.m_shadowLightNode = nullptr;
    device->PopRenderTargets();
    WriteSampleMatrices();
    m_shadowMapAtlas = m_depthAtlas;
    m_numSkyShadowMaps = std::min(m_renderedShadowMaps, m_sampleCount);
    m_skyShadowMapSize = m_shadowMapSize;
}

void SkyLightNode::WriteSampleMatrices()
{
    if (!m_transformBuffer || m_transformBuffer->GetElementCount() != m_sampleCount ||
        m_sampleMatrices.size() != m_sampleCount)
        return;
    std::vector<Core::Matrix4> transposed(m_sampleCount);
    for (uint32_t i = 0; i < m_sampleCount; ++i)
        transposed[i] = m_sampleMatrices[i].Transposed();
    if (void* data = m_transformBuffer->Lock(true)) {
        std::memcpy(data, transposed.data(), transposed.size() * sizeof(Core::Matrix4));
        m_transformBuffer->Unlock();
    }
}

// ---- editor helpers --------------------------------------------------------------------------

void SkyLightNode::DrawHelpers(Scenegraph::RenderContext& context)
{
    if (!m_editorRenderer)
        m_editorRenderer = new EditorObjectRenderer();
    if (m_rayTraced)
        return;
    const float radius = m_skyDomeRadius.GetValue();
    m_editorRenderer->DrawSphereLines(&context, Core::Matrix4::Scaling(radius, radius, radius) * m_world,
                                      Core::Colour(0.8f, 0.8f, 1.0f, 0.7f));
}

} // namespace Orvane::Fwd
