#include "fwd/VoxelGlobalIlluminationNode.h"

#include "Core/Math/Vector.h"
#include "d3d11/RenderDevice.h"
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
#include "fwd/PointCacheNode.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderLayer.h"
#include "fwd/RenderManager.h"
#include "fwd/RenderPass.h"
#include "fwd/StandardGeometry.h"
#include "fwd/TriangleOctreeNode.h"

#include <algorithm>

namespace Orvane::Fwd {

namespace VoxelGIShared {

using ComputePass::Cache;
using ComputePass::Dispatch;
using ComputePass::GiveBack;
using ComputePass::TimerScope;

SharedBuiltInEffect<BaseShader> g_effect("VoxelGlobalIlluminationShader");
SharedBuiltInEffect<BaseShader> g_advectX("VoxelIlluminationAdvectXShader");
SharedBuiltInEffect<BaseShader> g_advectY("VoxelIlluminationAdvectYShader");
BaseGeometry* g_quad = nullptr;

constexpr uint32_t kFormatRGBA16Float = 10; // DXGI_FORMAT_R16G16B16A16_FLOAT

BaseGeometry* AcquireQuad()
{
    if (g_quad) {
        g_quad->AddRef();
        return g_quad;
    }
    g_quad = CreateQuadGeometry(false, false, false);
    return g_quad;
}

void ReleaseQuad(BaseGeometry*& quad)
{
    if (!quad)
        return;
    if (quad == g_quad && quad->GetRefCount() == 1)
        g_quad = nullptr;
    quad->Release();
    quad = nullptr;
}

void GiveBackTarget(D3D11::RenderTarget*& target)
{
    if (target)
        if (D3D11::RenderTargetCache* cache = Cache())
            cache->UnlockRenderTarget(target);
    target = nullptr;
}

void SetTarget(BaseShader& effect, const char* semantic, D3D11::RenderTarget* target)
{
    if (D3D11::ShaderParam* p = effect.GetParameterBySemantic(semantic))
        p->SetTexture(target ? target->GetTexture() : nullptr);
}

void SetTexture(BaseShader& effect, const char* semantic, D3D11::Texture* texture)
{
    if (D3D11::ShaderParam* p = effect.GetParameterBySemantic(semantic))
        p->SetTexture(texture);
}

void SetVolume(BaseShader& effect, const char* semantic, D3D11::VolumeTexture* volume)
{
    if (D3D11::ShaderParam* p = effect.GetParameterBySemantic(semantic))
        p->SetVolumeTexture(volume);
}

void SetVolumeUAV(BaseShader& effect, const char* semantic, D3D11::VolumeTexture* volume)
{
    effect.SetBySemantic(semantic, volume ? volume->GetUAV() : static_cast<Gpu::UnorderedAccessView*>(nullptr));
}

void SetTextureUAV(BaseShader& effect, const char* semantic, D3D11::Texture* texture)
{
    effect.SetBySemantic(semantic, texture ? texture->GetUAV() : static_cast<Gpu::UnorderedAccessView*>(nullptr));
}

void SetFloat(BaseShader& effect, const char* semantic, float value)
{
    if (D3D11::ShaderParam* p = effect.GetParameterBySemantic(semantic))
        p->SetFloat(value);
}

void SetInt3(BaseShader& effect, const char* semantic, const int32_t v[3])
{
    if (D3D11::ShaderParam* p = effect.GetParameterBySemantic(semantic))
        p->SetInt3(v[0], v[1], v[2]);
}

// "ADVECTDIRECTION" (floats) and "ADVECTAXISDIRECTION" (integers) of an axis.
void SetDirection(BaseShader& effect, uint32_t axis)
{
    int32_t d[3];
    VoxelGlobalIlluminationNode::AxisDirection(axis, d);
    if (D3D11::ShaderParam* p = effect.GetParameterBySemantic("ADVECTDIRECTION"))
        p->SetVector3(Core::Vector3(float(d[0]), float(d[1]), float(d[2])));
    SetInt3(effect, "ADVECTAXISDIRECTION", d);
}

void SetSliceDirections(BaseShader& effect, uint32_t axis)
{
    int32_t lat[3], up[3];
    VoxelGlobalIlluminationNode::LatDirection(axis, lat);
    VoxelGlobalIlluminationNode::UpDirection(axis, up);
    SetInt3(effect, "LATDIRECTION", lat);
    SetInt3(effect, "UPDIRECTION", up);
}

// An R^3 half-float volume with unordered access, cleared to 0; null when it cannot be had.
D3D11::VolumeTexture* LockVolume(uint32_t r)
{
    D3D11::RenderTargetCache* cache = Cache();
    D3D11::VolumeTexture* volume =
        cache ? cache->LockVolumeTexture(r, r, r, kFormatRGBA16Float, kFormatRGBA16Float, 1, true) : nullptr;
    if (volume)
        volume->ClearUAV(0);
    return volume;
}

D3D11::RenderTarget* LockTarget(uint32_t w, uint32_t h)
{
    D3D11::RenderTargetCache* cache = Cache();
    if (!cache || w == 0 || h == 0)
        return nullptr;
    D3D11::RenderTarget* target = cache->LockRenderTarget(int32_t(w), int32_t(h), kFormatRGBA16Float, 1);
    if (target)
        target->Clear(0);
    return target;
}

// Draws the quad with the technique into `target`; nothing without either.
void DrawInto(RenderContext& context, BaseShader& effect, BaseGeometry* quad, D3D11::ShaderTechnique* technique,
              D3D11::RenderTarget* target)
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetD3D11Instance();
    if (!device || !quad || !technique || !target)
        return;
    D3D11::RenderTarget* targets[1] = {target};
    if (!device->PushRenderTargets(targets, 1, nullptr, false))
        return;
    device->SetViewport(0.0f, float(target->GetWidth()), float(target->GetHeight()));
    if (effect.SelectTechnique(technique))
        quad->Draw(context, effect);
    device->PopRenderTargets();
}

} // namespace VoxelGIShared

namespace VGI = VoxelGIShared;

// ---- job -------------------------------------------------------------------------------------

VoxelGlobalIlluminationRenderJob::~VoxelGlobalIlluminationRenderJob() = default;

void VoxelGlobalIlluminationRenderJob::Execute(RenderContext& context, RenderManager& renderManager)
{
    if (m_node)
        m_node->RenderIllumination(context, renderManager);
}

// ---- rules -----------------------------------------------------------------------------------

int32_t VoxelGlobalIlluminationNode::ClampResolution(int32_t resolution)
{
    return std::clamp(resolution, kMinResolution, kMaxResolution);
}

void VoxelGlobalIlluminationNode::AxisDirection(uint32_t axis, int32_t out[3])
{
    out[0] = out[1] = out[2] = 0;
    out[(axis / 2) % 3] = (axis % 2) ? 1 : -1;
}

void VoxelGlobalIlluminationNode::LatDirection(uint32_t axis, int32_t out[3])
{
    int32_t d[3];
    AxisDirection(axis, d);
    out[0] = d[0] != 0 ? 0 : 1;
    out[1] = d[0] != 0 ? 1 : 0;
    out[2] = 0;
}

void VoxelGlobalIlluminationNode::UpDirection(uint32_t axis, int32_t out[3])
{
    int32_t d[3];
    AxisDirection(axis, d);
    out[0] = 0;
    out[1] = d[2] != 0 ? 1 : 0;
    out[2] = d[2] != 0 ? 0 : 1;
}

void VoxelGlobalIlluminationNode::SweepPosition(uint32_t axis, uint32_t step, uint32_t resolution, int32_t out[3])
{
    int32_t d[3];
    AxisDirection(axis, d);
    out[0] = out[1] = out[2] = 0;
    const uint32_t component = (axis / 2) % 3;
    out[component] = d[component] > 0 ? int32_t(resolution - step) : int32_t(step);
}

const char* VoxelGlobalIlluminationNode::InjectionTechnique(int32_t resolution)
{
    return resolution == kHalfResolution ? "GenerateVoxelIlluminationTextureHalf" : "GenerateVoxelIlluminationTexture";
}

const char* VoxelGlobalIlluminationNode::IterativeYTechnique(int32_t resolution)
{
    return resolution == kHalfResolution ? "VoxelIlluminationAdvectIterativeYHalf" : "VoxelIlluminationAdvectIterativeY";
}

// ---- node ------------------------------------------------------------------------------------

VoxelGlobalIlluminationNode::VoxelGlobalIlluminationNode()
{
    m_triangleOctreeInput.AddAcceptedType(TriangleOctreeNode::kTypeId);
    m_renderJob = new VoxelGlobalIlluminationRenderJob(this);
    if (D3D11::RenderDevice::GetD3D11Instance()) {
        m_defaultShader = VGI::g_effect.Acquire();
        m_advectXShader = VGI::g_advectX.Acquire();
        m_advectYShader = VGI::g_advectY.Acquire();
        m_quadGeometry = VGI::AcquireQuad();
    }
    m_shader = m_defaultShader;
}

VoxelGlobalIlluminationNode::~VoxelGlobalIlluminationNode()
{
    OnInactive();
    VGI::g_effect.Release(m_defaultShader);
    VGI::g_advectX.Release(m_advectXShader);
    VGI::g_advectY.Release(m_advectYShader);
    m_shader = nullptr;
    VGI::ReleaseQuad(m_quadGeometry);
    if (m_renderJob) {
        m_renderJob->m_node = nullptr;
        m_renderJob->Release();
        m_renderJob = nullptr;
    }
}

uint32_t VoxelGlobalIlluminationNode::GetInputs(Scenegraph::InputList& out)
{
    out.Add(&m_objectsInput);
    out.Add(&m_triangleOctreeInput);
    return BaseNode::GetInputs(out);
}

uint32_t VoxelGlobalIlluminationNode::GetEnvelopes(Scenegraph::EnvelopeList& out)
{
    out.Add(&m_previousFrameBlend);
    out.Add(&m_emissiveSurfaceIntensityScale);
    out.Add(&m_directIlluminationScale);
    out.Add(&m_indirectIlluminationScale);
    return BaseNode::GetEnvelopes(out);
}

bool VoxelGlobalIlluminationNode::OnInactive()
{
    for (D3D11::VolumeTexture*& volume : m_illuminationVolumes)
        VGI::GiveBack(volume);
    return BaseNode::OnInactive();
}

void VoxelGlobalIlluminationNode::Submit(Scenegraph::RenderContext& sceneContext,
                                         Scenegraph::BaseRenderManager& sceneManager)
{
    if (!m_enabled)
        return;
    if (!m_shader)
        m_shader = m_defaultShader;
    m_gridResolution = ClampResolution(m_gridResolution);
    if (!m_shader)
        return;
    auto& context = static_cast<RenderContext&>(sceneContext);
    auto& manager = static_cast<RenderManager&>(sceneManager);
    if (RenderPass* pass = manager.FindRenderPass(RenderPass::kDeferredGBuffer))
        pass->AddPostJob(context, m_renderJob);
}

// ---- the job's work ----------------------------------------------------------------------------

void VoxelGlobalIlluminationNode::RenderIllumination(RenderContext& context, RenderManager& renderManager)
{
    if (!m_shader || renderManager.m_usedLayers.GetCount() == 0 || m_triangleOctreeInput.GetConnectionCount() == 0)
        return;
    Core::BaseNode* connected = m_triangleOctreeInput.GetNode(0);
    if (!connected || !connected->IsKindOf(TriangleOctreeNode::kTypeId))
        return;
    auto& octree = static_cast<TriangleOctreeNode&>(*connected);
    BaseShader& effect = *m_shader;
    effect.SetBySemantic("AFFECTINGOBJECTMASK", PointCacheNode::ComputeObjectMask(m_objectsInput, renderManager));
    effect.SetBySemantic("MATERIALPARAMETERSBUFFER", renderManager.GetMaterialParametersBuffer());
    effect.SetBySemantic("RENDEREDMATERIALPARAMETERSBUFFER", renderManager.GetMaterialParametersBuffer());
    effect.SetBySemantic("WORLDTOGRIDTRANSFORM", octree.GetOctree().GetWorldToGridTransform());
    VGI::SetFloat(effect, "DIRECTILLUMINATIONSCALE", m_directIlluminationScale.GetValue());
    VGI::SetFloat(effect, "INDIRECTILLUMINATIONSCALE", m_indirectIlluminationScale.GetValue());
    ComputeIllumination(context, renderManager, octree);
}

void VoxelGlobalIlluminationNode::ComputeIllumination(RenderContext& context, RenderManager& renderManager,
                                                      TriangleOctreeNode& octree)
{
    if (!m_shader || !octree.GetWorldPositionTarget() || renderManager.m_usedLayers.GetCount() == 0)
        return;
    RenderLayer* layer = *renderManager.m_usedLayers.At(0);
    D3D11::RenderTargetCache* cache = VGI::Cache();
    if (!layer || !cache)
        return;
    BaseShader& effect = *m_shader;
    const PixelRect& rect = context.m_viewportRect;
    const uint32_t w = uint32_t(std::max(rect.m_x1 - rect.m_x0, 0));
    const uint32_t h = uint32_t(std::max(rect.m_y1 - rect.m_y0, 0));
    octree.GetOctree().Bind(effect);
    effect.SetBySemantic("AMBIENTOCCLUSIONONLY", m_ambientOcclusionOnly);
    effect.SetBySemantic("LIGHTMAPWIDTH", w);
    effect.SetBySemantic("LIGHTMAPHEIGHT", h);
    VGI::SetTarget(effect, "INDIRECTLIGHTMAP", octree.GetAccumulatedLightTarget());
    VGI::SetTarget(effect, "PHOTONMAP", octree.GetVoxelCompositeTarget());

    D3D11::StructuredBuffer* tiles =
        w && h ? cache->LockStructuredBuffer(w * h, kTileAccumulationStride, false, false) : nullptr;
    if (tiles)
        tiles->ClearUAV(0);
    effect.SetBySemantic("RWTILEACCUMULATIONBUFFER",
                         tiles ? tiles->GetUAV() : static_cast<Gpu::UnorderedAccessView*>(nullptr));

    D3D11::RenderTarget* worldPosition = octree.GetWorldPositionTarget();
    D3D11::RenderTarget* lightmap = VGI::LockTarget(worldPosition->GetWidth(), worldPosition->GetHeight());
    D3D11::RenderTarget* screen =
        layer->m_colourBuffer ? VGI::LockTarget(layer->m_colourBuffer->GetWidth(), layer->m_colourBuffer->GetHeight())
                              : nullptr;

    {
        VGI::TimerScope timer("SampleLightImportanceMap");
        uint32_t updated = 1;
        if (!m_staggerUpdates) {
            updated = kAxisCount;
            m_currentAxis = 0;
        }
        m_currentAxis = ((m_currentAxis % int32_t(kAxisCount)) + int32_t(kAxisCount)) % int32_t(kAxisCount);
        D3D11::ShaderTechnique* sample = effect.GetTechniqueByName("SampleVoxelIlluminationAxisMap");
        for (uint32_t a = 0; a < kAxisCount; ++a) {
            if (!m_staggerUpdates || a == uint32_t(m_currentAxis)) {
                if (m_iterative)
                    AdvectAxisIterative(context, octree, a);
                else
                    AdvectAxis(context, octree, a);
            }
            VGI::SetVolume(effect, "VOXELILLUMINATIONTEXTURE", m_illuminationVolumes[a]);
            VGI::SetDirection(effect, a);
            if (!sample)
                continue;
            VGI::SetTarget(effect, "NORMALBUFFER", layer->m_normalBuffer);
            VGI::SetTexture(effect, "DEPTHBUFFER", RenderLayer::GetDepthTexture(layer, context));
            effect.SetBySemantic("USEWORLDSPACEPOSITIONBUFFER", 0u);
            VGI::DrawInto(context, effect, m_quadGeometry, sample, screen);
            VGI::SetTarget(effect, "NORMALBUFFER", octree.GetNormalTarget());
            VGI::SetTarget(effect, "WORLDSPACEPOSITIONBUFFER", worldPosition);
            effect.SetBySemantic("USEWORLDSPACEPOSITIONBUFFER", 1u);
            VGI::DrawInto(context, effect, m_quadGeometry, sample, lightmap);
        }
        m_currentAxis += int32_t(updated);
    }

    // The lightmap blended with the previous frame's goes to the octree node, with this
    // frame's lightmap as its accumulated light; it gives back the ones it held.
    if (D3D11::ShaderTechnique* blend = effect.GetTechniqueByName("BlendVoxelIllumination"); blend && lightmap) {
        D3D11::RenderTarget* blended = VGI::LockTarget(lightmap->GetWidth(), lightmap->GetHeight());
        if (blended) {
            VGI::SetTarget(effect, "PREVIOUSRESULTLIGHTMAP", octree.GetVoxelCompositeTarget());
            VGI::SetTarget(effect, "CURRENTLIGHTMAP", lightmap);
            VGI::SetFloat(effect, "PREVIOUSFRAMEWEIGHT", m_previousFrameBlend.GetValue());
            VGI::DrawInto(context, effect, m_quadGeometry, blend, blended);
            VGI::SetTarget(effect, "PREVIOUSRESULTLIGHTMAP", nullptr);
            D3D11::RenderTarget* old = octree.GetVoxelCompositeTarget();
            VGI::GiveBackTarget(old);
            octree.SetVoxelCompositeTarget(blended);
            old = octree.GetAccumulatedLightTarget();
            VGI::GiveBackTarget(old);
            octree.SetAccumulatedLightTarget(lightmap);
            lightmap = nullptr;
        }
    }
    VGI::GiveBackTarget(lightmap);

    // Output into the layer's composite target.
    VGI::SetTarget(effect, "NORMALBUFFER", layer->m_normalBuffer);
    VGI::SetTexture(effect, "DEPTHBUFFER", RenderLayer::GetDepthTexture(layer, context));
    effect.SetBySemantic("TILEACCUMULATIONBUFFER", tiles);
    VGI::SetTarget(effect, "SPECULARBUFFER", layer->m_specularBuffer);
    VGI::SetTarget(effect, "COLOURBUFFER", layer->m_colourBuffer);
    effect.SetBySemantic("USEWORLDSPACEPOSITIONBUFFER", 0u);
    if (D3D11::ShaderTechnique* output = effect.GetTechniqueByName("OutputVoxelIllumination")) {
        VGI::SetTarget(effect, "CURRENTLIGHTMAP", screen);
        VGI::DrawInto(context, effect, m_quadGeometry, output, layer->m_compositionBuffer);
    }
    VGI::SetTarget(effect, "CURRENTLIGHTMAP", nullptr);
    effect.SetBySemantic("RWTILEACCUMULATIONBUFFER", static_cast<Gpu::UnorderedAccessView*>(nullptr));
    effect.SetBySemantic("TILEACCUMULATIONBUFFER", static_cast<D3D11::StructuredBuffer*>(nullptr));
    VGI::GiveBackTarget(screen);
    VGI::GiveBack(tiles);
}

// ---- volumes -----------------------------------------------------------------------------------

void VoxelGlobalIlluminationNode::AdvectAxis(RenderContext& context, TriangleOctreeNode& octree, uint32_t axis)
{
    if (!m_shader || axis >= kAxisCount)
        return;
    BaseShader& effect = *m_shader;
    const uint32_t r = uint32_t(std::max(m_gridResolution, 8));
    VGI::GiveBack(m_illuminationVolumes[axis]);
    octree.GetOctree().Bind(effect);
    VGI::SetTarget(effect, "NORMALBUFFER", octree.GetNormalTarget());

    D3D11::VolumeTexture* injected = VGI::LockVolume(r);
    if (!injected)
        return;
    VGI::SetVolumeUAV(effect, "RWVOXELILLUMINATIONTEXTURE", injected);
    VGI::SetDirection(effect, axis);
    VGI::Dispatch(effect, context, InjectionTechnique(m_gridResolution), r / 4, r / 4, r / 4);
    VGI::SetVolumeUAV(effect, "RWVOXELILLUMINATIONTEXTURE", nullptr);

    D3D11::VolumeTexture* result = VGI::LockVolume(r);
    if (!result) {
        VGI::GiveBack(injected);
        return;
    }
    VGI::SetVolumeUAV(effect, "RWVOXELILLUMINATIONTEXTURE", result);
    VGI::SetVolume(effect, "VOXELILLUMINATIONTEXTURE", injected);
    const bool swept = Sweep(context, axis, injected, result);
    VGI::SetVolumeUAV(effect, "RWVOXELILLUMINATIONTEXTURE", nullptr);
    VGI::GiveBack(injected);
    if (!swept) {
        VGI::GiveBack(result);
        VGI::SetVolume(effect, "VOXELILLUMINATIONTEXTURE", nullptr);
        return;
    }
    m_illuminationVolumes[axis] = result;
    VGI::SetVolume(effect, "VOXELILLUMINATIONTEXTURE", result);
}

bool VoxelGlobalIlluminationNode::Sweep(RenderContext& context, uint32_t axis, D3D11::VolumeTexture* injected,
                                        D3D11::VolumeTexture* result)
{
    D3D11::RenderTargetCache* cache = VGI::Cache();
    if (!m_advectXShader || !m_advectYShader || !cache || !injected || !result || axis >= kAxisCount)
        return false;
    BaseShader& x = *m_advectXShader;
    BaseShader& y = *m_advectYShader;
    D3D11::ShaderTechnique* xTechnique = x.GetTechniqueByName("AdvectVoxelIlluminationXCS");
    D3D11::ShaderTechnique* yTechnique = y.GetTechniqueByName("AdvectVoxelIlluminationYCS");
    if (!xTechnique || !yTechnique)
        return false;
    const uint32_t r = injected->GetDesc().Width;
    D3D11::Texture* p = cache->LockTexture(r, r, VGI::kFormatRGBA16Float, VGI::kFormatRGBA16Float, 1, true,
                                           VGI::kFormatRGBA16Float);
    D3D11::Texture* q = cache->LockTexture(r, r, VGI::kFormatRGBA16Float, VGI::kFormatRGBA16Float, 1, true,
                                           VGI::kFormatRGBA16Float);
    if (!p || !q) {
        VGI::GiveBack(p);
        VGI::GiveBack(q);
        return false;
    }
    p->ClearUAV(0);
    q->ClearUAV(0);
    VGI::SetTexture(x, "ILLUMINATIONSLICETEXTURE", p);
    VGI::SetTextureUAV(x, "RWILLUMINATIONSLICETEXTURE", q);
    VGI::SetTexture(y, "ILLUMINATIONSLICETEXTURE", q);
    VGI::SetTextureUAV(y, "RWILLUMINATIONSLICETEXTURE", p);
    VGI::SetVolumeUAV(y, "RWVOXELILLUMINATIONTEXTURE", result);
    VGI::SetVolume(y, "VOXELILLUMINATIONTEXTURE", injected);
    for (BaseShader* shader : {&x, &y}) {
        VGI::SetDirection(*shader, axis);
        VGI::SetSliceDirections(*shader, axis);
    }
    const uint32_t groups = std::max(r / 8, 1u);
    for (uint32_t i = 0; i < r; ++i) {
        int32_t position[3];
        SweepPosition(axis, i, r, position);
        VGI::SetInt3(x, "AXISPOSITION", position);
        VGI::SetInt3(y, "AXISPOSITION", position);
        if (x.SelectTechnique(xTechnique))
            x.DispatchCompute(context, groups, groups, 1);
        if (y.SelectTechnique(yTechnique))
            y.DispatchCompute(context, groups, groups, 1);
    }
    VGI::SetTexture(x, "ILLUMINATIONSLICETEXTURE", nullptr);
    VGI::SetTextureUAV(x, "RWILLUMINATIONSLICETEXTURE", nullptr);
    VGI::SetTexture(y, "ILLUMINATIONSLICETEXTURE", nullptr);
    VGI::SetTextureUAV(y, "RWILLUMINATIONSLICETEXTURE", nullptr);
    VGI::SetVolumeUAV(y, "RWVOXELILLUMINATIONTEXTURE", nullptr);
    VGI::SetVolume(y, "VOXELILLUMINATIONTEXTURE", nullptr);
    VGI::GiveBack(p);
    VGI::GiveBack(q);
    return true;
}

void VoxelGlobalIlluminationNode::AdvectAxisIterative(RenderContext& context, TriangleOctreeNode& octree,
                                                      uint32_t axis)
{
    if (!m_shader || axis >= kAxisCount)
        return;
    BaseShader& effect = *m_shader;
    const uint32_t r = uint32_t(std::max(m_gridResolution, 8));
    octree.GetOctree().Bind(effect);
    VGI::SetTarget(effect, "NORMALBUFFER", octree.GetNormalTarget());
    D3D11::VolumeTexture*& volume = m_illuminationVolumes[axis];
    if (volume && volume->GetDesc().Width != r)
        VGI::GiveBack(volume);
    if (!volume)
        volume = VGI::LockVolume(r);
    if (!volume)
        return;
    VGI::SetDirection(effect, axis);
    VGI::SetSliceDirections(effect, axis);
    D3D11::ShaderTechnique* xTechnique = effect.GetTechniqueByName("VoxelIlluminationAdvectIterativeX");
    D3D11::ShaderTechnique* yTechnique = effect.GetTechniqueByName(IterativeYTechnique(m_gridResolution));
    D3D11::VolumeTexture* temporary = VGI::LockVolume(r);
    if (xTechnique && yTechnique && temporary) {
        const uint32_t groups = std::max(r / 8, 1u);
        VGI::SetVolumeUAV(effect, "RWVOXELILLUMINATIONTEXTURE", temporary);
        VGI::SetVolume(effect, "VOXELILLUMINATIONTEXTURE", volume);
        if (effect.SelectTechnique(xTechnique))
            effect.DispatchCompute(context, groups, groups, r);
        VGI::SetVolumeUAV(effect, "RWVOXELILLUMINATIONTEXTURE", nullptr);
        VGI::SetVolume(effect, "VOXELILLUMINATIONTEXTURE", temporary);
        VGI::SetVolumeUAV(effect, "RWVOXELILLUMINATIONTEXTURE", volume);
        if (effect.SelectTechnique(yTechnique))
            effect.DispatchCompute(context, groups, groups, r);
        VGI::SetVolumeUAV(effect, "RWVOXELILLUMINATIONTEXTURE", nullptr);
    }
    VGI::GiveBack(temporary);
    VGI::SetVolume(effect, "VOXELILLUMINATIONTEXTURE", volume);
}

} // namespace Orvane::Fwd
