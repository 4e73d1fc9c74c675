#include "fwd/PlanarEnvmapNode.h"

#include "Core/Math/Matrix.h"
#include "d3d11/DrawIndirectArgumentBuffer.h"
#include "d3d11/GenerateDrawCall.h"
#include "d3d11/GpuTimerProfiler.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "fwd/BaseGeometry.h"
#include "fwd/BaseShader.h"
#include "fwd/BuiltInEffect.h"
#include "fwd/EnvmapTileApply.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderLayer.h"
#include "fwd/RenderManager.h"
#include "fwd/RenderPass.h"
#include "fwd/RenderToTextureNode.h"
#include "fwd/StandardGeometry.h"
#include "fwd/VideoProcessingBaseNode.h"
#include "platform/gpu/Context.h"

#include <algorithm>

namespace Orvane::Fwd {

namespace PlanarEnvmapShared {

SharedBuiltInEffect<BaseShader> g_effect("PlanarEnvmapShader");
BaseGeometry* g_quad = nullptr;
uint32_t g_quadUsers = 0;

constexpr int32_t kGBufferPass = -5;

D3D11::ShaderParam* PlanarParam(BaseShader& shader, const char* semantic) { return shader.GetParameterBySemantic(semantic); }

void PlanarSetTexture(BaseShader& shader, const char* semantic, D3D11::Texture* texture)
{
    if (D3D11::ShaderParam* p = PlanarParam(shader, semantic))
        p->SetTexture(texture);
}

void PlanarSetView(BaseShader& shader, const char* semantic, Gpu::ShaderResourceView* view)
{
    if (D3D11::ShaderParam* p = PlanarParam(shader, semantic))
        p->SetShaderResourceView(view);
}

bool PlanarConnectionActive(const Core::BaseNode* node, double time)
{
    const auto* base = dynamic_cast<const Scenegraph::BaseNode*>(node);
    return base && base->m_enabled && base->IsActiveAt(time - base->GetStartTime());
}

} // namespace PlanarEnvmapShared

void PlanarEnvmapRenderJob::Execute(RenderContext& context, RenderManager& renderManager)
{
    if (m_node)
        m_node->Apply(context, renderManager);
}

PlanarEnvmapNode::PlanarEnvmapNode()
{
    DeclareImageInputTypes(m_imageInput);
    m_imageInput.AddAcceptedType(VideoProcessingBaseNode::kTypeId);
    m_imageInput.AddAcceptedType(RenderToTextureNode::kTypeId);
    m_controllerInput.AddAcceptedType(Scenegraph::Node::kTypeId);
    m_job = new PlanarEnvmapRenderJob(this);
    if (D3D11::RenderDevice::GetD3D11Instance()) {
        m_defaultShader = PlanarEnvmapShared::g_effect.Acquire();
        if (!PlanarEnvmapShared::g_quad)
            PlanarEnvmapShared::g_quad = CreateQuadGeometry(false, false, false);
        if (PlanarEnvmapShared::g_quad) {
            ++PlanarEnvmapShared::g_quadUsers;
            m_quad = PlanarEnvmapShared::g_quad;
        }
    }
}

PlanarEnvmapNode::~PlanarEnvmapNode()
{
    m_job->m_node = nullptr;
    m_job->Release();
    if (m_quad && --PlanarEnvmapShared::g_quadUsers == 0) {
        PlanarEnvmapShared::g_quad->Release();
        PlanarEnvmapShared::g_quad = nullptr;
    }
    m_quad = nullptr;
    if (m_argumentGenerator)
        m_argumentGenerator->Release();
    if (m_dispatchArgs)
        m_dispatchArgs->Release();
    PlanarEnvmapShared::g_effect.Release(m_defaultShader);
}

uint32_t PlanarEnvmapNode::GetEnvelopes(Scenegraph::EnvelopeList& out)
{
    Node::GetEnvelopes(out);
    out.Add(&m_brightness);
    return out.GetCount();
}

uint32_t PlanarEnvmapNode::GetInputs(Scenegraph::InputList& out)
{
    out.Add(&m_imageInput);
    out.Add(&m_objectsInput);
    out.Add(&m_controllerInput);
    return Node::GetInputs(out);
}

uint32_t PlanarEnvmapNode::MipLevelsFor(uint32_t width, uint32_t height)
{
    return width >= kMipMinimumSize && height >= kMipMinimumSize ? kMipLevels : 1u;
}

uint32_t PlanarEnvmapNode::SamplerEntry(int32_t wrapU, int32_t wrapV)
{
    return RenderManager::SamplerIndex(static_cast<uint32_t>(wrapV) & 3u, static_cast<uint32_t>(wrapU) & 3u, 0);
}

void PlanarEnvmapNode::Submit(Scenegraph::RenderContext& sceneContext, Scenegraph::BaseRenderManager& sceneManager)
{
    if (!m_enabled || !GetActiveShader())
        return;
    auto& context = static_cast<RenderContext&>(sceneContext);
    auto& manager = static_cast<RenderManager&>(sceneManager);
    for (uint32_t i = 0; i < m_imageInput.GetConnectionCount(); ++i) {
        Core::BaseNode* node = m_imageInput.GetNode(i);
        if (node && node->IsKindOf(VideoProcessingBaseNode::kTypeId))
            static_cast<VideoProcessingBaseNode*>(node)->m_outputRequested = 1;
    }
    if (RenderPass* pass = manager.FindRenderPass(PlanarEnvmapShared::kGBufferPass))
        pass->AddPostJob(context, m_job);
}

void PlanarEnvmapNode::Apply(RenderContext& context, RenderManager& renderManager)
{
    using namespace PlanarEnvmapShared;
    BaseShader* shader = GetActiveShader();
    if (!shader)
        return;
    D3D11::Texture* source = static_cast<D3D11::Texture*>(NodeInput::GetFirstTexture(m_imageInput));
    if (!source)
        source = m_image;
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetD3D11Instance();
    D3D11::RenderTargetCache* cache = device ? device->GetRenderTargetCache() : nullptr;
    if (!source || renderManager.m_usedLayers.GetCount() == 0 || !cache)
        return;
    if (!m_argumentGenerator)
        m_argumentGenerator = new D3D11::GenerateDrawCall();

    if (D3D11::ShaderParam* p = PlanarParam(*shader, "BRIGHTNESS"))
        p->SetFloat(m_brightness.GetValue());
    PlanarSetTexture(*shader, "DEFERREDENVMAPTEXTURE", source);

    // The mip chain, each level drawn from the one above.
    const Gpu::Texture2DDesc& desc = source->GetDesc();
    const uint32_t levels = MipLevelsFor(desc.Width, desc.Height);
    D3D11::Texture* chain = cache->LockTexture(desc.Width, desc.Height, desc.Format, desc.Format, levels, false, 0);
    D3D11::ShaderTechnique* downsample = shader->GetTechniqueByName("DownsampleEnvmap");
    if (chain && downsample && m_quad) {
        const auto& targets = chain->GetLevelRenderTargets();
        const auto& views = chain->GetLevelShaderViews();
        for (uint32_t i = 0; i < levels && i < targets.GetCount(); ++i) {
            if (i == 0)
                PlanarSetTexture(*shader, "DEFERREDENVMAPTEXTURE", source);
            else
                PlanarSetView(*shader, "DEFERREDENVMAPTEXTURE", i - 1 < views.GetCount() ? *views.At(i - 1) : nullptr);
            D3D11::RenderTarget* target = *targets.At(i);
            D3D11::RenderTarget* pushed[1] = {target};
            if (!device->PushRenderTargets(pushed, 1, nullptr, false))
                continue;
            Gpu::Viewport viewport{};
            viewport.Width = static_cast<float>(target->GetWidth());
            viewport.Height = static_cast<float>(target->GetHeight());
            viewport.MaxDepth = 1.0f;
            device->GetRenderTargetStack().SetViewport(viewport);
            shader->SelectTechnique(downsample);
            m_quad->Draw(context, *shader);
            device->PopRenderTargets();
        }
        PlanarSetTexture(*shader, "DEFERREDENVMAPTEXTURE", chain);
    } else {
        // Without the downsampling the borrowed chain holds whatever its last user left:
        // the source itself is applied.
        PlanarSetTexture(*shader, "DEFERREDENVMAPTEXTURE", source);
    }

    if (D3D11::ShaderParam* p = PlanarParam(*shader, "AFFECTINGOBJECTMASK"))
        p->SetUInt(EnvmapTiles::ComputeObjectMask(m_objectsInput, renderManager));
    Core::Matrix4 transform = m_world;
    for (uint32_t i = 0; i < m_controllerInput.GetConnectionCount(); ++i) {
        Core::BaseNode* controller = m_controllerInput.GetNode(i);
        if (PlanarConnectionActive(controller, context.m_time)) {
            transform = controller->m_world;
            break;
        }
    }
    // The planar effect receives the inverse: world positions into the plane's space.
    Core::Matrix4 inverse;
    Core::MatrixInverse(inverse, transform, false);
    if (D3D11::ShaderParam* p = PlanarParam(*shader, "ENVMAPTRANSFORM"))
        p->SetMatrix(inverse);
    D3D11::StructuredBuffer* materialObjects = EnvmapTiles::BindMaterialObjects(*shader, renderManager);
    D3D11::ShaderTechnique* apply = shader->GetTechniqueByName("ApplyEnvmap");

    for (uint32_t l = 0; l < renderManager.m_usedLayers.GetCount(); ++l) {
        RenderLayer* layer = *renderManager.m_usedLayers.At(l);
        if (!layer || !layer->m_colourBuffer || !layer->m_normalBuffer)
            continue;
        layer->BindBuffers(context, *shader);
        if (D3D11::GPUTimer* timer = D3D11::GetGPUTimer())
            timer->Begin("EnvironmentMap", this);
        if (D3D11::ShaderParam* p = shader->GetParameterByName("EnvmapTextureSampler"))
            p->SetSampler(renderManager.GetSamplerState(SamplerEntry(m_wrapU, m_wrapV)));
        EnvmapTiles::DispatchOverActiveTiles(context, *shader, *layer, m_argumentGenerator, m_dispatchArgs, apply);
        if (D3D11::GPUTimer* timer = D3D11::GetGPUTimer())
            timer->End();
    }
    EnvmapTiles::ReleaseMaterialObjects(*shader, materialObjects);
    PlanarSetTexture(*shader, "DEFERREDENVMAPTEXTURE", nullptr);
    if (chain)
        cache->UnlockTexture(chain);
}

} // namespace Orvane::Fwd
