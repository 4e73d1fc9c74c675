#include "fwd/PointBasedGINode.h"

#include "Core/Math/Vector.h"
#include "d3d11/DrawIndirectArgumentBuffer.h"
#include "d3d11/GenerateDrawCall.h"
#include "d3d11/GpuTimerProfiler.h"
#include "d3d11/RawBuffer.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/DepthStencil.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "d3d11/VolumeTexture.h"
#include "fwd/BaseGeometry.h"
#include "fwd/BaseShader.h"
#include "fwd/BuiltInEffect.h"
#include "fwd/ComputePass.h"
#include "fwd/EffectRenderElement.h"
#include "fwd/PointCacheNode.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderManager.h"
#include "fwd/RenderPass.h"
#include "fwd/StandardGeometry.h"
#include "platform/gpu/Context.h"

#include <algorithm>
#include <cmath>

namespace Orvane::Fwd {

namespace PointBasedGIShared {

using ComputePass::Cache;
using ComputePass::GiveBack;
using ComputePass::Dispatch;
using ComputePass::DispatchIndirect;
using ComputePass::TimerScope;

SharedBuiltInEffect<BaseShader> g_effect("PointBasedGIShader");
ComputePass::SharedQuad g_quad;

constexpr uint32_t kFormatR32Uint = 42;    // DXGI_FORMAT_R32_UINT
constexpr uint32_t kFormatRGBA16Float = 10; // DXGI_FORMAT_R16G16B16A16_FLOAT
constexpr uint32_t kEmptyRasterTexel = 0xFFFFFF;


void SetTexture(BaseShader& effect, const char* semantic, D3D11::Texture* texture)
{
    if (D3D11::ShaderParam* p = effect.GetParameterBySemantic(semantic))
        p->SetTexture(texture);
}

void SetTextureUAV(BaseShader& effect, const char* semantic, D3D11::Texture* texture)
{
    effect.SetBySemantic(semantic, texture ? texture->GetUAV() : static_cast<Gpu::UnorderedAccessView*>(nullptr));
}

void SetVolume(BaseShader& effect, const char* semantic, D3D11::VolumeTexture* volume)
{
    if (D3D11::ShaderParam* p = effect.GetParameterBySemantic(semantic))
        p->SetVolumeTexture(volume);
}

void SetFloat(BaseShader& effect, const char* semantic, float value)
{
    if (D3D11::ShaderParam* p = effect.GetParameterBySemantic(semantic))
        p->SetFloat(value);
}

void SetFloat2(BaseShader& effect, const char* semantic, float x, float y)
{
    if (D3D11::ShaderParam* p = effect.GetParameterBySemantic(semantic))
        p->SetVector2(Core::Vector2(x, y));
}

void SetFloat3(BaseShader& effect, const char* semantic, const Core::Vector3& v)
{
    if (D3D11::ShaderParam* p = effect.GetParameterBySemantic(semantic))
        p->SetVector3(v);
}

void SetUInt2(BaseShader& effect, const char* semantic, uint32_t x, uint32_t y)
{
    if (D3D11::ShaderParam* p = effect.GetParameterBySemantic(semantic))
        p->SetInt2(static_cast<int32_t>(x), static_cast<int32_t>(y));
}

void SetUInt3(BaseShader& effect, const char* semantic, uint32_t v)
{
    if (D3D11::ShaderParam* p = effect.GetParameterBySemantic(semantic))
        p->SetInt3U(v, v, v);
}

// Clears a float texture's unordered-access view with four values.
void ClearFloat(D3D11::Texture* texture, const float values[4])
{
    if (!texture || !texture->GetUAV())
        return;
    if (Gpu::Context* context = D3D11::RenderDevice::CurrentContext())
        context->ClearUnorderedAccessViewFloat(texture->GetUAV(), values);
}

// Resources borrowed for one evaluation; whatever is still held is given back on leaving.
struct Borrowed {
    D3D11::StructuredBuffer* m_buffers[8] = {};
    D3D11::Texture* m_textures[2] = {};
    D3D11::RawBuffer* m_raw = nullptr;
    ~Borrowed()
    {
        for (auto*& b : m_buffers)
            GiveBack(b);
        for (auto*& t : m_textures)
            GiveBack(t);
        GiveBack(m_raw);
    }
};

} // namespace PointBasedGIShared

namespace PBGI = PointBasedGIShared;

// ---- layer and job ---------------------------------------------------------------------------

PointBasedGIRenderLayer::PointBasedGIRenderLayer() = default;
PointBasedGIRenderLayer::~PointBasedGIRenderLayer() = default;

PointBasedGINodeRenderJob::~PointBasedGINodeRenderJob() = default;
void PointBasedGINodeRenderJob::Execute(RenderContext& context, RenderManager& renderManager)
{
    if (m_node)
        m_node->EvaluateGlobalIllumination(context, renderManager);
}

// ---- settings rules --------------------------------------------------------------------------

uint32_t PointBasedGINode::ClampTileSize(int32_t tileSize)
{
    return static_cast<uint32_t>(std::clamp(tileSize, kMinTileSize, kMaxTileSize));
}

void PointBasedGINode::MultiViewLayout(uint32_t views, uint32_t& x, uint32_t& y, float scale[2])
{
    const uint32_t v = std::max(views, 1u);
    x = std::min(v, 4u);
    y = (v + 3) / 4;
    scale[0] = 1.0f / static_cast<float>(x);
    scale[1] = 1.0f / static_cast<float>(y);
}

Core::Matrix4 PointBasedGINode::RasteriserProjection(float maxSampleDistance)
{
    constexpr float kNear = 0.0001f;
    const float f = 1.1f * maxSampleDistance;
    const float s = 1.0f / std::tan(1.2217305f);
    Core::Matrix4 m;
    m.m[0][0] = s;
    m.m[1][1] = s;
    m.m[2][2] = f / (f - kNear);
    m.m[2][3] = 1.0f;
    m.m[3][2] = -kNear * f / (f - kNear);
    m.m[3][3] = 0.0f;
    return m;
}

void PointBasedGINode::RefineDistances(float maxSampleDistance, float out[kLevelCount])
{
    float d = 0.8f * maxSampleDistance;
    for (uint32_t i = 0; i < kLevelCount; ++i) {
        out[i] = d;
        d *= 0.8f;
    }
}

Core::Vector3 PointBasedGINode::DebugSampleDirection(const Core::Matrix4& world)
{
    Core::Vector3 z(world.m[2][0], world.m[2][1], world.m[2][2]);
    const float length = std::sqrt(z.x * z.x + z.y * z.y + z.z * z.z);
    if (length != 0.0f)
        z = Core::Vector3(z.x / length, z.y / length, z.z / length);
    return z;
}

// ---- node ------------------------------------------------------------------------------------

PointBasedGINode::PointBasedGINode()
{
    m_pointCacheInput.AddAcceptedType(PointCacheNode::kPrime);
    m_renderJob = new PointBasedGINodeRenderJob(this);
    m_layer.m_owner = this;
    m_pointGeometry = new BaseGeometry();
    m_pointGeometry->m_topology = BaseGeometry::kTopologyPointList;
    m_octreeGeometry = new BaseGeometry();
    m_octreeGeometry->m_topology = BaseGeometry::kTopologyTriangleList;
    if (D3D11::RenderDevice::GetD3D11Instance()) {
        m_defaultShader = PBGI::g_effect.Acquire();
        m_quad = PBGI::g_quad.Acquire();
        m_generateDrawCall = new D3D11::GenerateDrawCall();
    }
    m_shader = m_defaultShader;
}

PointBasedGINode::~PointBasedGINode()
{
    OnInactive();
    PBGI::GiveBack(m_debugRasterTexture);
    PBGI::g_effect.Release(m_defaultShader);
    m_shader = nullptr;
    PBGI::g_quad.Release(m_quad);
    if (m_renderJob) {
        m_renderJob->m_node = nullptr;
        m_renderJob->Release();
        m_renderJob = nullptr;
    }
    if (m_pointGeometry)
        m_pointGeometry->Release();
    if (m_octreeGeometry)
        m_octreeGeometry->Release();
    if (m_dispatchArgs)
        m_dispatchArgs->Release();
    if (m_generateDrawCall)
        m_generateDrawCall->Release();
    m_layer.ReleaseTargets();
}

uint32_t PointBasedGINode::GetInputs(Scenegraph::InputList& out)
{
    out.Add(&m_pointCacheInput);
    out.Add(&m_objectsInput);
    out.Add(&m_boundingBoxInput);
    out.Add(&m_debugSampleInput);
    return BaseNode::GetInputs(out);
}

uint32_t PointBasedGINode::GetEnvelopes(Scenegraph::EnvelopeList& out)
{
    BaseNode::GetEnvelopes(out);
    out.Add(&m_maxSampleDistance);
    out.Add(&m_pointDensity);
    out.Add(&m_emissiveSurfaceIntensityScale);
    out.Add(&m_directIlluminationScale);
    out.Add(&m_indirectIlluminationScale);
    return out.GetCount();
}

void PointBasedGINode::ReleaseHistory()
{
    for (HistorySlot& slot : m_sampleHistory) {
        PBGI::GiveBack(slot.m_data);
        PBGI::GiveBack(slot.m_count);
    }
}

bool PointBasedGINode::OnInactive()
{
    PBGI::GiveBack(m_aoResultTexture);
    PBGI::GiveBack(m_prevPositionTexture);
    ReleaseHistory();
    m_frameIndex = 0;
    return BaseNode::OnInactive();
}

void PointBasedGINode::Submit(Scenegraph::RenderContext& sceneContext, Scenegraph::BaseRenderManager& sceneManager)
{
    if (!m_enabled)
        return;
    if (!m_shader)
        m_shader = m_defaultShader;
    m_gridResolution = PointCacheNode::ClampGridResolution(m_gridResolution);
    if (!m_shader || m_objectsInput.GetConnectionCount() == 0)
        return;
    auto& context = static_cast<RenderContext&>(sceneContext);
    auto& manager = static_cast<RenderManager&>(sceneManager);
    manager.m_motionVectors = 1;
    if (RenderPass* pass = manager.FindRenderPass(RenderPass::kDeferredGBuffer))
        pass->AddPostJob(context, m_renderJob);

    const uint32_t cells = PointCacheNode::OctreeCellsPerAxis(m_gridResolution, m_debugRenderLevel);
    m_octreeGeometry->m_vertexCount = cells * cells * cells * 36;
    m_octreeGeometry->m_primitiveCount = cells * cells * cells * 12;

    if (m_showDebug) {
        if (m_debugRenderLevel <= 0) {
            m_pointGeometry->m_vertexCount = kPointViewVertices;
            m_pointGeometry->m_primitiveCount = kPointViewVertices;
            if (EffectDrawcall* draw = manager.AddEffectDrawcall(context, m_pointGeometry, m_shader)) {
                draw->m_techniqueName = "VisualisePoints";
                draw->m_passTechniques[0] = {kDebugPass, m_shader->GetTechniqueByName("VisualisePoints")};
                draw->m_passTechniqueCount = 1;
                draw->m_ownerNode = this;
            }
        } else if (EffectDrawcall* draw = manager.AddEffectDrawcall(context, m_octreeGeometry, m_shader)) {
            draw->m_techniqueName = "VisualiseOctree";
            draw->m_passTechniques[0] = {kDebugPass, m_shader->GetTechniqueByName("VisualiseOctree")};
            draw->m_passTechniqueCount = 1;
            draw->m_ownerNode = this;
            draw->SetInt("DEBUGRENDERLEVEL", m_debugRenderLevel - 1);
        }
    }
    if (m_debugSampleInput.GetConnectionCount() != 0 && m_quad) {
        auto* debugNode = dynamic_cast<Scenegraph::BaseNode*>(m_debugSampleInput.GetNode(0));
        if (debugNode && debugNode->m_enabled)
            if (EffectDrawcall* draw = manager.AddEffectDrawcall(context, m_quad, m_shader)) {
                draw->m_techniqueName = "RenderRasterTexture";
                draw->m_passTechniques[0] = {kDebugPass, m_shader->GetTechniqueByName("RenderRasterTexture")};
                draw->m_passTechniqueCount = 1;
                draw->m_ownerNode = this;
            }
    }
}

// ---- evaluation --------------------------------------------------------------------------------

void PointBasedGINode::EvaluateGlobalIllumination(RenderContext& context, RenderManager& renderManager)
{
    if (!m_shader)
        m_shader = m_defaultShader;
    if (!m_shader || renderManager.m_usedLayers.GetCount() == 0 || m_pointCacheInput.GetConnectionCount() == 0)
        return;
    PointCacheNode* cache = nullptr;
    for (uint32_t i = m_pointCacheInput.GetConnectionCount(); i-- > 0 && !cache;) {
        Core::BaseNode* node = m_pointCacheInput.GetNode(i);
        if (node && node->IsKindOf(PointCacheNode::kPrime))
            cache = static_cast<PointCacheNode*>(node);
    }
    if (!cache)
        return;
    BaseShader& effect = *m_shader;
    const uint32_t mask = PointCacheNode::ComputeObjectMask(m_objectsInput, renderManager);
    effect.SetBySemantic("MATERIALPARAMETERSBUFFER", renderManager.GetMaterialParametersBuffer());
    effect.SetBySemantic("RENDEREDMATERIALPARAMETERSBUFFER", renderManager.GetMaterialParametersBuffer());
    effect.SetBySemantic("AFFECTINGOBJECTMASK", mask);
    PBGI::SetFloat(effect, "DIRECTILLUMINATIONSCALE", m_directIlluminationScale.GetValue());
    PBGI::SetFloat(effect, "INDIRECTILLUMINATIONSCALE", m_indirectIlluminationScale.GetValue());
    PBGI::SetFloat(effect, "MAXDISTANCE", m_maxSampleDistance.GetValue());
    effect.SetBySemantic("POINTBUFFER", cache->m_pointBuffer);
    effect.SetBySemantic("LIGHTRESULTBUFFER", cache->m_lightResultBuffer);
    effect.SetBySemantic("POINTCOUNTBUFFER", cache->m_pointCountCopy);
    PBGI::SetVolume(effect, "HIERARCHYTEXTURE", cache->m_hierarchyTexture);
    PBGI::SetVolume(effect, "CELLOFFSETCOUNTBUFFER", cache->m_cellOffsetCounts);
    effect.SetBySemantic("GRIDTOWORLD", cache->m_gridToWorld);
    effect.SetBySemantic("WORLDTOGRID", cache->m_worldToGrid);
    effect.SetBySemantic("MAXGROUPSPERDIMENSION", D3D11::GenerateDrawCall::GetMaxGroupsPerDimension());

    EvaluateAmbientOcclusion(context, renderManager);
    if (m_debugSampleInput.GetConnectionCount() != 0) {
        auto* debugNode = dynamic_cast<Scenegraph::BaseNode*>(m_debugSampleInput.GetNode(0));
        if (debugNode && debugNode->m_enabled)
            GenerateDebugSamples(context);
    }
}

RenderLayer* PointBasedGINode::EvaluationLayer(RenderContext& context, RenderManager& renderManager) const
{
    if (renderManager.m_usedLayers.GetCount() == 0)
        return nullptr;
    RenderLayer* layer = context.m_currentRenderLayer ? context.m_currentRenderLayer : *renderManager.m_usedLayers.At(0);
    if (!layer || !layer->m_depthStencil || !layer->m_normalBuffer || !layer->m_tileInfoBuffer ||
        !layer->GetTileDispatchArgs())
        return nullptr;
    return layer;
}

void PointBasedGINode::EvaluateAmbientOcclusion(RenderContext& context, RenderManager& renderManager)
{
    PBGI::TimerScope timer("PBGI_EvaluateAmbientOcculusion");
    RenderLayer* layer = EvaluationLayer(context, renderManager);
    D3D11::RenderTargetCache* cache = PBGI::Cache();
    if (!layer || !cache || !m_generateDrawCall || !m_shader)
        return;
    BaseShader& effect = *m_shader;
    layer->BindBuffers(context, effect);

    uint32_t viewsX = 1, viewsY = 1;
    float viewScale[2] = {1.0f, 1.0f};
    MultiViewLayout(context.m_activeMultiViewSet.m_count, viewsX, viewsY, viewScale);
    effect.SetBySemantic("NUMMULTIVIEWSX", viewsX);
    effect.SetBySemantic("NUMMULTIVIEWSY", viewsY);
    PBGI::SetFloat2(effect, "MULTIEWVIEWSCALE", viewScale[0], viewScale[1]);
    effect.SetBySemantic("MATERIALPARAMETERSBUFFER", renderManager.GetMaterialParametersBuffer());

    const uint32_t w = layer->m_depthStencil->GetWidth();
    const uint32_t h = layer->m_depthStencil->GetHeight();
    if (w == 0 || h == 0)
        return;

    // The temporaries of this evaluation; any failed lock ends it with the history untouched.
    PBGI::Borrowed borrowed;
    D3D11::StructuredBuffer*& activeTiles = borrowed.m_buffers[0];
    D3D11::StructuredBuffer*& sampleInfo = borrowed.m_buffers[1];
    D3D11::StructuredBuffer*& sampleTransforms = borrowed.m_buffers[2];
    D3D11::StructuredBuffer*& sampleData = borrowed.m_buffers[3];
    D3D11::StructuredBuffer*& sampleCount = borrowed.m_buffers[4];
    D3D11::Texture*& sampleLocations = borrowed.m_textures[0];
    D3D11::Texture*& raster = borrowed.m_textures[1];
    D3D11::RawBuffer*& raw = borrowed.m_raw;

    // Active tiles.
    const uint32_t tiles = std::max(layer->m_tileInfoBuffer->GetElementCount(), 1u);
    activeTiles = cache->LockStructuredBuffer(tiles, 4, false, true);
    raw = cache->LockRawBuffer(16);
    if (!m_dispatchArgs) {
        m_dispatchArgs = new D3D11::DrawIndirectArgumentBuffer();
        if (!m_dispatchArgs->Create(2, nullptr)) {
            m_dispatchArgs->Release();
            m_dispatchArgs = nullptr;
        }
    }
    if (!activeTiles || !raw || !m_dispatchArgs)
        return;
    activeTiles->ResetCounter();
    effect.SetBySemantic("RWACTIVETILEBUFFER", activeTiles->GetUAV());
    PBGI::DispatchIndirect(effect, context, "AnalyseTiles", layer->GetTileDispatchArgs());
    effect.SetBySemantic("RWACTIVETILEBUFFER", static_cast<Gpu::UnorderedAccessView*>(nullptr));
    activeTiles->CopyCounterToRawBuffer(raw);
    m_generateDrawCall->GenerateDispatchRaw(m_dispatchArgs, raw, 1, kMaxActiveTileGroups);
    effect.SetBySemantic("ACTIVETILEBUFFER", activeTiles);

    // Everything the frame needs, locked before anything persistent changes.
    const uint32_t t = ClampTileSize(m_tileSize);
    const uint32_t pixels = w * h;
    sampleLocations = cache->LockTexture(w, h, PBGI::kFormatR32Uint, PBGI::kFormatR32Uint, 1, true, PBGI::kFormatR32Uint);
    sampleInfo = cache->LockStructuredBuffer(pixels, kSampleInfoStride, false, true);
    sampleTransforms = cache->LockStructuredBuffer(pixels, kSampleTransformStride, false, false);
    sampleData = cache->LockStructuredBuffer(pixels, kSampleDataStride, false, false);
    sampleCount = cache->LockStructuredBuffer(4, 4, false, false);
    raster = cache->LockTexture(t * kRasterSamplesPerAxis, t * kRasterSamplesPerAxis, PBGI::kFormatR32Uint, PBGI::kFormatR32Uint, 1,
                                true, PBGI::kFormatR32Uint);
    if (!sampleLocations || !sampleInfo || !sampleTransforms || !sampleData || !sampleCount || !raster)
        return;
    auto sizeMatches = [&](D3D11::Texture* texture) {
        return texture && texture->GetDesc().Width == w && texture->GetDesc().Height == h;
    };
    D3D11::Texture* prevPosition = sizeMatches(m_prevPositionTexture) ? m_prevPositionTexture : nullptr;
    D3D11::Texture* newPrevPosition =
        prevPosition ? nullptr : cache->LockTexture(w, h, PBGI::kFormatRGBA16Float, PBGI::kFormatRGBA16Float, 1, true, PBGI::kFormatRGBA16Float);
    D3D11::Texture* reprojected = nullptr;
    if (m_aoResultTexture && m_prevPositionTexture)
        reprojected = cache->LockTexture(w, h, PBGI::kFormatRGBA16Float, PBGI::kFormatRGBA16Float, 1, true, PBGI::kFormatRGBA16Float);
    if ((!prevPosition && !newPrevPosition) || (m_aoResultTexture && m_prevPositionTexture && !reprojected)) {
        PBGI::GiveBack(newPrevPosition);
        PBGI::GiveBack(reprojected);
        return;
    }
    const float zero[4] = {0.0f, 0.0f, 0.0f, 0.0f};

    // Reprojection of last frame's result (its previous positions are last frame's).
    if (reprojected) {
        PBGI::SetTexture(effect, "AORESULTTEXTURE", m_aoResultTexture);
        PBGI::SetTexture(effect, "PREVPOSITIONTEXTURE", m_prevPositionTexture);
        PBGI::ClearFloat(reprojected, zero);
        PBGI::SetTextureUAV(effect, "RWAORESULTTEXTURE", reprojected);
        PBGI::DispatchIndirect(effect, context, "ReprojectAmbientOcclusion", m_dispatchArgs);
        PBGI::SetTextureUAV(effect, "RWAORESULTTEXTURE", nullptr);
        PBGI::GiveBack(m_aoResultTexture);
        m_aoResultTexture = reprojected;
    }

    // Positions for the next frame.
    if (!prevPosition) {
        PBGI::GiveBack(m_prevPositionTexture);
        m_prevPositionTexture = newPrevPosition;
    }
    const float farPosition[4] = {0.0f, 0.0f, 1.0f, 100000.0f};
    PBGI::ClearFloat(m_prevPositionTexture, farPosition);

    // This frame's samples.
    sampleLocations->ClearUAV(0xFFFFFFFFu);
    sampleInfo->ClearUAV(0);
    sampleInfo->ResetCounter();
    sampleTransforms->ClearUAV(0);
    effect.SetBySemantic("RWSAMPLEINFOBUFFER", sampleInfo->GetUAV());
    effect.SetBySemantic("RWSAMPLETRANSFORMBUFFER", sampleTransforms->GetUAV());
    PBGI::SetTextureUAV(effect, "RWSAMPLELOCATIONTEXTURE", sampleLocations);
    effect.SetBySemantic("RWSAMPLEDATABUFFER", sampleData->GetUAV());
    effect.SetBySemantic("SAMPLEINDEXOFFSET", m_frameIndex);
    PBGI::SetTexture(effect, "AORESULTTEXTURE", m_aoResultTexture);
    PBGI::SetTextureUAV(effect, "RWPREVPOSITIONTEXTURE", m_prevPositionTexture);
    PBGI::DispatchIndirect(effect, context, "GenerateAmbientOcclusionSamples", m_dispatchArgs);
    effect.SetBySemantic("RWSAMPLEINFOBUFFER", static_cast<Gpu::UnorderedAccessView*>(nullptr));
    effect.SetBySemantic("RWSAMPLETRANSFORMBUFFER", static_cast<Gpu::UnorderedAccessView*>(nullptr));
    PBGI::SetTextureUAV(effect, "RWSAMPLELOCATIONTEXTURE", nullptr);
    PBGI::SetTextureUAV(effect, "RWPREVPOSITIONTEXTURE", nullptr);
    sampleInfo->CopyCounterTo(sampleCount);

    // The result texture of this frame.
    if (m_aoResultTexture && !sizeMatches(m_aoResultTexture))
        PBGI::GiveBack(m_aoResultTexture);
    if (!m_aoResultTexture)
        m_aoResultTexture = cache->LockTexture(w, h, PBGI::kFormatRGBA16Float, PBGI::kFormatRGBA16Float, 1, true, PBGI::kFormatRGBA16Float);
    if (!m_aoResultTexture)
        return;
    PBGI::ClearFloat(m_aoResultTexture, zero);
    PBGI::SetTextureUAV(effect, "RWAORESULTTEXTURE", m_aoResultTexture);

    // Reuse of the earlier frames' samples.
    for (uint32_t slot = 0; slot < kReusedHistorySlots; ++slot) {
        const HistorySlot& history = m_sampleHistory[slot];
        if (!history.m_data || !history.m_count)
            continue;
        effect.SetBySemantic("SAMPLEDATABUFFER", history.m_data);
        effect.SetBySemantic("SAMPLECOUNTBUFFER", history.m_count);
        m_generateDrawCall->GenerateDispatch(m_dispatchArgs, history.m_count, 0, 64, kMaxActiveTileGroups);
        PBGI::DispatchIndirect(effect, context, "ProjectSamples", m_dispatchArgs);
    }
    effect.SetBySemantic("SAMPLEDATABUFFER", static_cast<D3D11::StructuredBuffer*>(nullptr));

    // Rasterise, dilate and reduce this frame's samples, 16,384 a pass.
    effect.SetBySemantic("SAMPLECOUNTBUFFER", sampleCount);
    for (uint32_t pass = 0; pass < kPassCount; ++pass) {
        PBGI::TimerScope passTimer("PBGIPass");
        const uint32_t offset = pass * kSamplesPerPass;
        if (!EvaluateSamples(raster, context, sampleTransforms, sampleCount, t, offset))
            break;
        if (!DilateAoSamples(raster, context, t))
            break;
        ReduceAoSamples(raster, context, t, sampleInfo, m_aoResultTexture, offset);
    }

    // Apply to the layer's lighting.
    PBGI::GiveBack(m_debugRasterTexture);
    PBGI::SetTextureUAV(effect, "RWAORESULTTEXTURE", nullptr);
    effect.SetBySemantic("RWSAMPLEDATABUFFER", static_cast<Gpu::UnorderedAccessView*>(nullptr));
    PBGI::SetTexture(effect, "AORESULTTEXTURE", m_aoResultTexture);
    PBGI::SetTexture(effect, "PREVPOSITIONTEXTURE", m_prevPositionTexture);
    m_debugRasterTexture = raster;
    raster = nullptr;
    PBGI::SetTexture(effect, "RASTERTEXTURE", m_debugRasterTexture);
    effect.SetBySemantic("SAMPLEDATABUFFER", sampleData);
    PBGI::SetTexture(effect, "SAMPLELOCATIONTEXTURE", sampleLocations);
    m_generateDrawCall->GenerateDispatchRaw(m_dispatchArgs, raw, 1, kMaxActiveTileGroups);
    PBGI::DispatchIndirect(effect, context, "EvaluateAmbientOcclusion", m_dispatchArgs);
    PBGI::SetTexture(effect, "SAMPLELOCATIONTEXTURE", nullptr);
    effect.SetBySemantic("SAMPLEDATABUFFER", static_cast<D3D11::StructuredBuffer*>(nullptr));
    effect.SetBySemantic("ACTIVETILEBUFFER", static_cast<D3D11::StructuredBuffer*>(nullptr));

    // History: the oldest slots go, this frame's samples become slot 0.
    for (uint32_t slot = 3; slot < kHistorySlots; ++slot) {
        PBGI::GiveBack(m_sampleHistory[slot].m_data);
        PBGI::GiveBack(m_sampleHistory[slot].m_count);
    }
    for (uint32_t slot = kHistorySlots - 1; slot > 0; --slot)
        m_sampleHistory[slot] = m_sampleHistory[slot - 1];
    m_sampleHistory[0].m_data = sampleData;
    m_sampleHistory[0].m_count = sampleCount;
    sampleData = nullptr;
    sampleCount = nullptr;
    ++m_frameIndex;
}

bool PointBasedGINode::EvaluateSamples(D3D11::Texture* output, RenderContext& context,
                                       D3D11::StructuredBuffer* transforms, D3D11::StructuredBuffer* count,
                                       uint32_t tileSize, uint32_t sampleIndexOffset)
{
    PBGI::TimerScope timer("PBGIEvaluateSamples");
    D3D11::RenderTargetCache* cache = PBGI::Cache();
    if (!m_shader || !output || !cache || !m_generateDrawCall)
        return true;
    BaseShader& effect = *m_shader;
    const float r = m_maxSampleDistance.GetValue();
    effect.SetBySemantic("RASTERISERPROJ", RasteriserProjection(r));
    output->ClearUAV(PBGI::kEmptyRasterTexel);
    const uint32_t x = output->GetDesc().Width / tileSize;
    const uint32_t y = output->GetDesc().Height / tileSize;
    effect.SetBySemantic("MAXSAMPLESPERPASS", x * y);
    effect.SetBySemantic("SAMPLEINDEXOFFSET", sampleIndexOffset);
    PBGI::SetUInt2(effect, "NUMOUTPUTSAMPLES", x, y);
    effect.SetBySemantic("OUTPUTRESOLUTION", tileSize);
    PBGI::SetTextureUAV(effect, "RWRESULTTEXTURE", output);
    PBGI::SetFloat(effect, "MAXDISTANCE", r);
    effect.SetBySemantic("SAMPLETRANSFORMBUFFER", transforms);
    effect.SetBySemantic("SAMPLECOUNTBUFFER", count);
    if (!effect.GetTechniqueByName("RasteriseCells0") || !effect.GetTechniqueByName("RasteriseCells") ||
        !effect.GetTechniqueByName("RasteriseCellPoints"))
        return true;

    float distances[kLevelCount];
    RefineDistances(r, distances);
    D3D11::StructuredBuffer* previous = nullptr;
    D3D11::StructuredBuffer* previousCount = nullptr;
    bool ok = true;
    for (uint32_t i = 0; i < kLevelCount && ok; ++i) {
        PBGI::TimerScope levelTimer("PBGILevel");
        const uint32_t level = kLevelCount - 1 - i;
        PBGI::SetUInt3(effect, "CURRENTLEVELRESOLUTION", m_gridResolution >> level);
        PBGI::SetFloat(effect, "REFINEDISTANCE", distances[i]);
        effect.SetBySemantic("CURRENTHIERARCHYLEVEL", level);
        effect.SetBySemantic("REFINECELLBUFFER", previous);
        effect.SetBySemantic("REFINECELLCOUNTBUFFER", previousCount);
        D3D11::StructuredBuffer* list = cache->LockStructuredBuffer(kMaxRefineCells, kRefineCellStride, false, true);
        D3D11::StructuredBuffer* listCount = cache->LockStructuredBuffer(4, 4, false, false);
        if (!list || !listCount) {
            PBGI::GiveBack(list);
            PBGI::GiveBack(listCount);
            ok = false;
            break;
        }
        list->ResetCounter();
        effect.SetBySemantic("RWREFINECELLBUFFER", list->GetUAV());
        if (!previous) {
            PBGI::Dispatch(effect, context, "RasteriseCells0", x, y, 1);
        } else {
            m_generateDrawCall->GenerateDispatchFromStructuredBuffer(m_dispatchArgs, previous, 256, kMaxRefineCells);
            PBGI::DispatchIndirect(effect, context, "RasteriseCells", m_dispatchArgs);
        }
        effect.SetBySemantic("RWREFINECELLBUFFER", static_cast<Gpu::UnorderedAccessView*>(nullptr));
        list->CopyCounterTo(listCount);
        PBGI::GiveBack(previous);
        PBGI::GiveBack(previousCount);
        previous = list;
        previousCount = listCount;
    }
    if (ok && previous) {
        PBGI::TimerScope pointsTimer("PBGIPoints");
        m_generateDrawCall->GenerateDispatch(m_dispatchArgs, previousCount, 0, 64, kMaxRefineCells);
        effect.SetBySemantic("CURRENTHIERARCHYLEVEL", 0u);
        PBGI::SetUInt3(effect, "CURRENTLEVELRESOLUTION", m_gridResolution);
        effect.SetBySemantic("REFINECELLBUFFER", previous);
        effect.SetBySemantic("REFINECELLCOUNTBUFFER", previousCount);
        PBGI::DispatchIndirect(effect, context, "RasteriseCellPoints", m_dispatchArgs);
    }
    effect.SetBySemantic("REFINECELLBUFFER", static_cast<D3D11::StructuredBuffer*>(nullptr));
    effect.SetBySemantic("REFINECELLCOUNTBUFFER", static_cast<D3D11::StructuredBuffer*>(nullptr));
    PBGI::SetTextureUAV(effect, "RWRESULTTEXTURE", nullptr);
    PBGI::GiveBack(previous);
    PBGI::GiveBack(previousCount);
    return ok;
}

bool PointBasedGINode::DilateAoSamples(D3D11::Texture*& raster, RenderContext& context, uint32_t tileSize)
{
    PBGI::TimerScope timer("DilateAoSamples");
    D3D11::RenderTargetCache* cache = PBGI::Cache();
    if (!raster || !cache || !m_shader)
        return raster != nullptr;
    const Gpu::Texture2DDesc& desc = raster->GetDesc();
    D3D11::Texture* dilated =
        cache->LockTexture(desc.Width, desc.Height, desc.Format, desc.Format, 1, true, raster->GetUAVFormat());
    if (!dilated)
        return false;
    BaseShader& effect = *m_shader;
    PBGI::SetTexture(effect, "RASTERTEXTURE", raster);
    PBGI::SetTextureUAV(effect, "RWRASTERTEXTURE", dilated);
    effect.SetBySemantic("OUTPUTRESOLUTION", tileSize);
    PBGI::Dispatch(effect, context, "DilateAoSamples", desc.Width / 8, desc.Height / 8, 1);
    PBGI::SetTextureUAV(effect, "RWRASTERTEXTURE", nullptr);
    PBGI::SetTexture(effect, "RASTERTEXTURE", nullptr);
    PBGI::GiveBack(raster);
    raster = dilated;
    return true;
}

void PointBasedGINode::ReduceAoSamples(D3D11::Texture* raster, RenderContext& context, uint32_t tileSize,
                                       D3D11::StructuredBuffer* sampleInfo, D3D11::Texture* result,
                                       uint32_t sampleIndexOffset)
{
    PBGI::TimerScope timer("ReduceAoSamples");
    if (!raster || !m_shader)
        return;
    BaseShader& effect = *m_shader;
    const uint32_t x = raster->GetDesc().Width / tileSize;
    const uint32_t y = raster->GetDesc().Height / tileSize;
    PBGI::SetUInt2(effect, "NUMOUTPUTSAMPLES", x, y);
    PBGI::SetTexture(effect, "RASTERTEXTURE", raster);
    effect.SetBySemantic("OUTPUTRESOLUTION", tileSize);
    effect.SetBySemantic("SAMPLEINFOBUFFER", sampleInfo);
    PBGI::SetTextureUAV(effect, "RWAORESULTTEXTURE", result);
    effect.SetBySemantic("SAMPLEINDEXOFFSET", sampleIndexOffset);
    PBGI::Dispatch(effect, context, "ReduceAoSamples", x, y, 1);
    PBGI::SetTexture(effect, "RASTERTEXTURE", nullptr);
}

void PointBasedGINode::GenerateDebugSamples(RenderContext& context)
{
    PBGI::GiveBack(m_debugRasterTexture);
    if (m_debugSampleInput.GetConnectionCount() == 0 || !m_shader)
        return;
    auto* node = dynamic_cast<Scenegraph::BaseNode*>(m_debugSampleInput.GetNode(0));
    D3D11::RenderTargetCache* cache = PBGI::Cache();
    if (!node || !node->m_enabled || !cache || !m_generateDrawCall)
        return;
    BaseShader& effect = *m_shader;
    const Core::Matrix4& world = node->m_world;
    PBGI::SetFloat3(effect, "DEBUGSAMPLEPOS", Core::Vector3(world.m[3][0], world.m[3][1], world.m[3][2]));
    PBGI::SetFloat3(effect, "DEBUGSAMPLEDIR", DebugSampleDirection(world));

    PBGI::Borrowed borrowed;
    D3D11::StructuredBuffer*& transforms = borrowed.m_buffers[0];
    D3D11::StructuredBuffer*& info = borrowed.m_buffers[1];
    D3D11::StructuredBuffer*& count = borrowed.m_buffers[2];
    D3D11::Texture*& raster = borrowed.m_textures[0];
    transforms = cache->LockStructuredBuffer(1, kSampleTransformStride, false, false);
    info = cache->LockStructuredBuffer(1, kSampleInfoStride, false, true);
    count = cache->LockStructuredBuffer(4, 4, false, false);
    const uint32_t t = ClampTileSize(m_tileSize);
    raster = cache->LockTexture(t, t, PBGI::kFormatR32Uint, PBGI::kFormatR32Uint, 1, true, PBGI::kFormatR32Uint);
    if (!transforms || !info || !count || !raster)
        return;
    info->ResetCounter();
    effect.SetBySemantic("RWSAMPLEINFOBUFFER", info->GetUAV());
    effect.SetBySemantic("RWSAMPLETRANSFORMBUFFER", transforms->GetUAV());
    PBGI::Dispatch(effect, context, "GenerateDebugSamples", 1, 1, 1);
    effect.SetBySemantic("RWSAMPLEINFOBUFFER", static_cast<Gpu::UnorderedAccessView*>(nullptr));
    effect.SetBySemantic("RWSAMPLETRANSFORMBUFFER", static_cast<Gpu::UnorderedAccessView*>(nullptr));
    info->CopyCounterTo(count);
    if (!EvaluateSamples(raster, context, transforms, count, t, 0) || !DilateAoSamples(raster, context, t))
        return;
    m_debugRasterTexture = raster;
    raster = nullptr;
    PBGI::SetTexture(effect, "RASTERTEXTURE", m_debugRasterTexture);
}

} // namespace Orvane::Fwd
