// Order-independent transparency of the deferred layers: offsets of the transparent samples
// after the pixel-count pass, their per-pixel sort and per-tile depth bounds for the tile
// pass, their composition over the lit layer, and the resolve of the AlphaOIT pass's
// per-pixel fragment slots before the Alpha pass.
#include "fwd/DeferredRenderer.h"

#include "Core/System/Log.h"
#include "d3d11/DepthStencil.h"
#include "d3d11/GpuTimerProfiler.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "fwd/BaseGeometry.h"
#include "fwd/BaseShader.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderLayer.h"
#include "fwd/RenderManager.h"
#include "platform/gpu/Format.h"

namespace Orvane::Fwd {

namespace DeferredTransparency {

constexpr const char* kModule = "DeferredRenderer";

// Opens a GPU timer section for the scope (nothing while profiling is off).
class Timer {
public:
    explicit Timer(const char* name) : m_timer(D3D11::GetGPUTimer())
    {
        if (m_timer)
            m_timer->Begin(name, nullptr);
    }
    ~Timer()
    {
        if (m_timer)
            m_timer->End();
    }
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

private:
    D3D11::GPUTimer* m_timer;
};

void SetView(BaseShader& shader, const char* semantic, Gpu::ShaderResourceView* view)
{
    if (D3D11::ShaderParam* p = shader.GetParameterBySemantic(semantic))
        p->SetShaderResourceView(view);
}

void SetUAV(BaseShader& shader, const char* semantic, Gpu::UnorderedAccessView* view)
{
    if (D3D11::ShaderParam* p = shader.GetParameterBySemantic(semantic))
        p->SetUnorderedAccessView(view);
}

Gpu::ShaderResourceView* ViewOf(const D3D11::RenderTarget* target)
{
    return target && target->GetTexture() ? target->GetTexture()->GetShaderView() : nullptr;
}

bool Select(BaseShader& shader, const char* name)
{
    D3D11::ShaderTechnique* technique = shader.GetTechniqueByName(name);
    return technique && shader.SelectTechnique(technique);
}

void GiveBack(D3D11::RenderTargetCache& cache, D3D11::Texture*& texture)
{
    if (texture)
        cache.UnlockTexture(texture);
    texture = nullptr;
}

void GiveBack(D3D11::RenderTargetCache& cache, D3D11::RenderTarget*& target)
{
    if (target)
        cache.UnlockRenderTarget(target);
    target = nullptr;
}

} // namespace DeferredTransparency

void DeferredRenderer::GetOITGroups(uint32_t width, uint32_t height, uint32_t& groupsX, uint32_t& groupsY)
{
    groupsX = (width + 7) / 8;
    groupsY = (height + 7) / 8;
}

void DeferredRenderer::GetOITDepthBoundSizes(uint32_t width, uint32_t height, uint32_t sizes[3][2])
{
    for (uint32_t level = 1; level <= 3; ++level) {
        sizes[level - 1][0] = width >> level;
        sizes[level - 1][1] = height >> level;
    }
}

void DeferredRenderer::GenerateOITOffsetCounts(RenderContext& context, RenderManager& renderManager)
{
    using namespace DeferredTransparency;
    BaseShader* shader = m_deferredLightingShader.Use();
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetD3D11Instance();
    D3D11::RenderTargetCache* cache = device ? device->GetRenderTargetCache() : nullptr;
    if (!shader || !cache)
        return;
    for (uint32_t i = 0; i < renderManager.m_usedLayers.GetCount(); ++i) {
        RenderLayer* layer = *renderManager.m_usedLayers.At(i);
        if (!layer || !layer->m_colourBuffer || !layer->m_oitCountBuffer)
            continue;
        const uint32_t w = layer->m_colourBuffer->GetWidth();
        const uint32_t h = layer->m_colourBuffer->GetHeight();
        uint32_t tilesX = 0;
        uint32_t tilesY = 0;
        GetOITGroups(w, h, tilesX, tilesY);

        D3D11::Texture* pixels =
            cache->LockTexture(w, h, Gpu::FORMAT_R32G32_UINT, Gpu::FORMAT_R32G32_UINT, 1, true, Gpu::FORMAT_R32G32_UINT);
        D3D11::StructuredBuffer* counter = cache->LockStructuredBuffer(4, 4, false, false);
        D3D11::Texture* tiles = cache->LockTexture(tilesX, tilesY, Gpu::FORMAT_R32G32_UINT, Gpu::FORMAT_R32G32_UINT, 1,
                                                   true, Gpu::FORMAT_R32G32_UINT);
        if (counter)
            counter->ClearUAV(0);
        SetUAV(*shader, "RWTILEOITOFFSETCOUNTTEXTURE", pixels ? pixels->GetUAV() : nullptr);
        SetUAV(*shader, "RWCOUNTERBUFFER", counter ? counter->GetUAV() : nullptr);
        SetUAV(*shader, "RWTILEMSAAOFFSETCOUNTTEXTURE", tiles ? tiles->GetUAV() : nullptr);
        SetView(*shader, "MSAACOUNTSTEXTURE", ViewOf(layer->m_oitCountBuffer));
        if (pixels && counter && tiles && Select(*shader, "GenerateOITOffsetCountTexture"))
            shader->DispatchCompute(context, tilesX, tilesY, 1);
        SetUAV(*shader, "RWTILEOITOFFSETCOUNTTEXTURE", nullptr);
        SetUAV(*shader, "RWCOUNTERBUFFER", nullptr);
        SetUAV(*shader, "RWTILEMSAAOFFSETCOUNTTEXTURE", nullptr);
        SetView(*shader, "MSAACOUNTSTEXTURE", nullptr);
        if (counter)
            cache->UnlockStructuredBuffer(counter);

        // The offsets belong to one frame: the layer gives them back with its targets, so
        // finding them here means they were not.
        if (layer->m_oitOffsetCountTexture) {
            ORV_LOG_AT(2, kModule, __LINE__, "0");
            GiveBack(*cache, layer->m_oitOffsetCountTexture);
        }
        if (layer->m_oitTileOffsetCountTexture) {
            ORV_LOG_AT(2, kModule, __LINE__, "0");
            GiveBack(*cache, layer->m_oitTileOffsetCountTexture);
        }
        layer->m_oitOffsetCountTexture = pixels;
        layer->m_oitTileOffsetCountTexture = tiles;

        if (!layer->m_oitListHeadTexture) {
            layer->m_oitListHeadTexture =
                cache->LockTexture(w, h, Gpu::FORMAT_R32_UINT, Gpu::FORMAT_R32_UINT, 1, true, Gpu::FORMAT_R32_UINT);
            if (layer->m_oitListHeadTexture)
                layer->m_oitListHeadTexture->ClearUAV(0);
        }
        if (!layer->m_oitSampleBuffer)
            layer->m_oitSampleBuffer = cache->LockStructuredBuffer(w * h * kOITSamplesPerPixel, kOITSampleStride,
                                                                   false, false);
    }
}

void DeferredRenderer::DownsampleOITDepths(RenderContext& context, RenderLayer& layer)
{
    using namespace DeferredTransparency;
    BaseShader* shader = m_deferredLightingShader.Use();
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetD3D11Instance();
    D3D11::RenderTargetCache* cache = device ? device->GetRenderTargetCache() : nullptr;
    if (!shader || !cache || !shader->GetTechniqueByName("SortOITSamples") || !layer.m_oitSampleBuffer ||
        !layer.m_oitCountBuffer || !layer.m_oitOffsetCountTexture)
        return;
    const uint32_t w = layer.m_oitOffsetCountTexture->GetDesc().Width;
    const uint32_t h = layer.m_oitOffsetCountTexture->GetDesc().Height;
    if (!layer.m_oitSampleLocationBuffer)
        layer.m_oitSampleLocationBuffer =
            cache->LockStructuredBuffer(layer.m_oitSampleBuffer->GetElementCount(), 4, false, false);
    D3D11::Texture* minMax =
        cache->LockTexture(w, h, Gpu::FORMAT_R16G16_FLOAT, Gpu::FORMAT_R16G16_FLOAT, 1, true, Gpu::FORMAT_R16G16_FLOAT);
    if (!minMax || !layer.m_oitSampleLocationBuffer) {
        GiveBack(*cache, minMax);
        return;
    }

    uint32_t tilesX = 0;
    uint32_t tilesY = 0;
    GetOITGroups(w, h, tilesX, tilesY);
    SetView(*shader, "TILEMSAAOFFSETCOUNTTEXTURE", layer.m_oitOffsetCountTexture->GetShaderView());
    SetUAV(*shader, "RWOITSAMPLEBUFFER", layer.m_oitSampleBuffer->GetUAV());
    SetUAV(*shader, "RWOITMINMAXDEPTHTEXTURE", minMax->GetUAV());
    SetUAV(*shader, "RWOITSAMPLELOCATIONBUFFER", layer.m_oitSampleLocationBuffer->GetUAV());
    shader->SetBySemantic("NUMTILESX", tilesX);
    shader->SetBySemantic("NUMTILESY", tilesY);
    if (Select(*shader, "SortOITSamples"))
        shader->DispatchCompute(context, tilesX, tilesY, 1);
    SetUAV(*shader, "RWOITSAMPLEBUFFER", nullptr);
    SetUAV(*shader, "RWOITMINMAXDEPTHTEXTURE", nullptr);
    SetUAV(*shader, "RWOITSAMPLELOCATIONBUFFER", nullptr);
    SetView(*shader, "OITMINMAXDEPTHTEXTURE", minMax->GetShaderView());

    static const uint32_t kFormats[3] = {Gpu::FORMAT_R32G32B32A32_FLOAT, Gpu::FORMAT_R32G32_FLOAT,
                                         Gpu::FORMAT_R16G16_FLOAT};
    static const char* const kBoundSemantics[3] = {"MINXYZMAXXBUFFER", "MAXYZBUFFER", "MINMAXDEPTHBUFFER"};
    uint32_t sizes[3][2];
    GetOITDepthBoundSizes(w, h, sizes);
    D3D11::RenderTarget* current[3] = {};
    {
        const Timer timer("DownsampleOITDepths");
        for (uint32_t level = 0; level < 3; ++level) {
            D3D11::RenderTarget* next[3] = {};
            bool locked = true;
            for (uint32_t k = 0; k < 3; ++k) {
                next[k] = cache->LockRenderTarget(static_cast<int32_t>(sizes[level][0]),
                                                  static_cast<int32_t>(sizes[level][1]), kFormats[k], 1);
                locked = locked && next[k];
            }
            if (level > 0)
                for (uint32_t k = 0; k < 3; ++k)
                    SetView(*shader, kBoundSemantics[k], ViewOf(current[k]));
            if (locked) {
                device->PushRenderTargets(next, 3, nullptr, false);
                if (Select(*shader, level == 0 ? "DownsampleOITTileDepthsPass0" : "DownsampleTileDepths") &&
                    m_quadGeometry)
                    m_quadGeometry->Draw(context, *shader);
                device->PopRenderTargets();
            }
            for (uint32_t k = 0; k < 3; ++k) {
                SetView(*shader, kBoundSemantics[k], nullptr);
                GiveBack(*cache, current[k]);
                current[k] = next[k];
            }
        }
    }
    // The previous bounds were borrowed from the cache like these: they go back to it (the
    // tile pass may run more than once in a frame).
    for (uint32_t k = 0; k < 3; ++k) {
        GiveBack(*cache, layer.m_oitTileDepthBounds[k]);
        layer.m_oitTileDepthBounds[k] = current[k];
    }
    SetView(*shader, "OITMINMAXDEPTHTEXTURE", nullptr);
    GiveBack(*cache, minMax);
}

void DeferredRenderer::CompositeOIT(RenderContext& context, RenderLayer& layer)
{
    using namespace DeferredTransparency;
    BaseShader* shader = m_deferredLightingShader.Use();
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetD3D11Instance();
    if (!shader || !device || !shader->GetTechniqueByName("CompositeOIT") || !layer.m_compositionBuffer ||
        !layer.m_oitCountBuffer)
        return;
    const Timer timer("CompositeOIT");
    layer.BindBuffers(context, *shader);
    SetView(*shader, "TILEMSAAOFFSETCOUNTTEXTURE",
            layer.m_oitOffsetCountTexture ? layer.m_oitOffsetCountTexture->GetShaderView() : nullptr);
    SetView(*shader, "OITSAMPLEBUFFER", layer.m_oitSampleBuffer ? layer.m_oitSampleBuffer->GetShaderView() : nullptr);
    SetView(*shader, "LIGHTINGMSAABUFFER",
            layer.m_oitSampleLightingBuffer ? layer.m_oitSampleLightingBuffer->GetShaderView() : nullptr);
    device->PushRenderTargets(&layer.m_compositionBuffer, 1, nullptr, false);
    if (Select(*shader, "CompositeOIT") && m_quadGeometry)
        m_quadGeometry->Draw(context, *shader);
    device->PopRenderTargets();
    SetView(*shader, "LIGHTINGMSAABUFFER", nullptr);
}

void DeferredRenderer::ResolveAlphaOIT(RenderContext& context, RenderManager& renderManager)
{
    using namespace DeferredTransparency;
    BaseShader* shader = m_compositingShader.Use();
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetD3D11Instance();
    D3D11::RenderTargetCache* cache = device ? device->GetRenderTargetCache() : nullptr;
    if (!shader || !cache || !shader->GetTechniqueByName("SortAlphaOIT") ||
        !shader->GetTechniqueByName("ResolveAlphaOIT") || renderManager.m_usedLayers.GetCount() == 0)
        return;
    const RenderLayer* first = *renderManager.m_usedLayers.At(0);
    for (uint32_t i = 0; i < renderManager.m_usedLayers.GetCount(); ++i) {
        RenderLayer* layer = *renderManager.m_usedLayers.At(i);
        if (!layer || !layer->m_oitListNodeBuffer || !layer->m_compositionBuffer)
            continue;
        const uint32_t w = layer->m_compositionBuffer->GetWidth();
        const uint32_t h = layer->m_compositionBuffer->GetHeight();
        const Timer timer("ResolveAlphaOIT");
        D3D11::Texture* colour = cache->LockTexture(w, h, Gpu::FORMAT_R8G8B8A8_UNORM, Gpu::FORMAT_R8G8B8A8_UNORM, 1,
                                                    true, Gpu::FORMAT_R8G8B8A8_UNORM);
        D3D11::Texture* depth =
            cache->LockTexture(w, h, Gpu::FORMAT_R32_FLOAT, Gpu::FORMAT_R32_FLOAT, 1, true, Gpu::FORMAT_R32_FLOAT);
        if (colour && depth) {
            uint32_t groupsX = 0;
            uint32_t groupsY = 0;
            GetOITGroups(w, h, groupsX, groupsY);
            SetView(*shader, "OITSAMPLEBUFFER", layer->m_oitListNodeBuffer->GetShaderView());
            SetView(*shader, "OITCOUNTBUFFER",
                    layer->m_oitListHeadTexture ? layer->m_oitListHeadTexture->GetShaderView() : nullptr);
            SetUAV(*shader, "RWOITRESULTTEXTURE", colour->GetUAV());
            SetUAV(*shader, "RWOITRESULTDEPTHTEXTURE", depth->GetUAV());
            if (Select(*shader, "SortAlphaOIT"))
                shader->DispatchCompute(context, groupsX, groupsY, 1);
            SetUAV(*shader, "RWOITRESULTTEXTURE", nullptr);
            SetUAV(*shader, "RWOITRESULTDEPTHTEXTURE", nullptr);

            SetView(*shader, "OITRESULTTEXTURE", colour->GetShaderView());
            SetView(*shader, "OITRESULTDEPTHTEXTURE", depth->GetShaderView());
            // The layer's own depth, else the first used layer's; a one-sample depth has no
            // multisample view and is read through the one-sample slot.
            const D3D11::DepthStencil* stencil = layer->m_depthStencil ? layer->m_depthStencil
                                                                       : (first ? first->m_depthStencil : nullptr);
            const D3D11::Texture* opaque = stencil ? stencil->GetTexture() : nullptr;
            SetView(*shader, "DEPTHBUFFERMS", opaque ? opaque->GetShaderViewMS() : nullptr);
            SetView(*shader, "DEPTHBUFFER", opaque ? opaque->GetShaderView() : nullptr);
            if (D3D11::ShaderParam* p = shader->GetParameterBySemantic("RENDERLAYERNUMMULTISAMPLES"))
                p->SetUInt(opaque && opaque->GetDesc().SampleDesc.Count > 1 ? opaque->GetDesc().SampleDesc.Count
                                                                            : 1u);
            device->PushRenderTargets(&layer->m_compositionBuffer, 1, nullptr, false);
            if (Select(*shader, "ResolveAlphaOIT") && m_quadGeometry)
                m_quadGeometry->Draw(context, *shader);
            device->PopRenderTargets();
            SetView(*shader, "OITRESULTTEXTURE", nullptr);
            SetView(*shader, "OITRESULTDEPTHTEXTURE", nullptr);
            SetView(*shader, "DEPTHBUFFERMS", nullptr);
            SetView(*shader, "DEPTHBUFFER", nullptr);
        }
        GiveBack(*cache, colour);
        GiveBack(*cache, depth);
    }
}

} // namespace Orvane::Fwd
