// Tile lists of the deferred layers: one compute pass per layer classifies its G-buffer into
// 8 x 8-pixel tiles and leaves the tile data in the layer for the lighting passes.
#include "fwd/DeferredRenderer.h"
#include "fwd/DeferredTileLayout.h"

#include "d3d11/GpuTimerProfiler.h"
#include "d3d11/RawBuffer.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "fwd/BaseShader.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderLayer.h"
#include "fwd/RenderManager.h"
#include "fwd/ShaderSharedStructures.h"
#include "platform/gpu/Format.h"

namespace Orvane::Fwd {

namespace DeferredTiles {

D3D11::RenderTargetCache* TileCache()
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetD3D11Instance();
    return device ? device->GetRenderTargetCache() : nullptr;
}

void GiveBack(D3D11::RenderTargetCache* cache, D3D11::StructuredBuffer*& buffer)
{
    if (buffer && cache)
        cache->UnlockStructuredBuffer(buffer);
    buffer = nullptr;
}

void GiveBack(D3D11::RenderTargetCache* cache, D3D11::Texture*& texture)
{
    if (texture && cache)
        cache->UnlockTexture(texture);
    texture = nullptr;
}

void GiveBack(D3D11::RenderTargetCache* cache, D3D11::RawBuffer*& buffer)
{
    if (buffer && cache)
        cache->UnlockRawBuffer(buffer);
    buffer = nullptr;
}

void BindUAV(BaseShader& shader, const char* semantic, Gpu::UnorderedAccessView* view)
{
    if (D3D11::ShaderParam* p = shader.GetParameterBySemantic(semantic))
        p->SetUnorderedAccessView(view);
}

} // namespace DeferredTiles

const char* GetTileListTechniqueName(uint32_t samples, bool worldPositions)
{
    if (worldPositions)
        return "GenerateTileMSAAListWorldPositions1Sample";
    if (samples <= 1)
        return "GenerateTileMSAAList1Sample";
    if (samples <= 4)
        return "GenerateTileMSAAList4Samples";
    if (samples <= 8)
        return "GenerateTileMSAAList8Samples";
    return "GenerateTileMSAAList16Samples";
}

TileListLayout ComputeTileListLayout(uint32_t width, uint32_t height, uint32_t samples, bool worldPositions)
{
    TileListLayout layout;
    layout.m_tilesX = (width + kTileSize - 1) / kTileSize;
    layout.m_tilesY = (height + kTileSize - 1) / kTileSize;
    layout.m_pixelCount = layout.m_tilesX * layout.m_tilesY * kTileSize * kTileSize;
    layout.m_samples = samples ? samples : 1;
    layout.m_tileInfoElements = layout.m_tilesX * layout.m_tilesY;
    layout.m_sampleElements = layout.m_samples * layout.m_pixelCount;
    layout.m_technique = GetTileListTechniqueName(layout.m_samples, worldPositions);
    return layout;
}

void DeferredRenderer::GenerateTileLists(RenderContext& context)
{
    Scenegraph::CameraState camera;
    context.SaveCamera(camera);
    RenderManager* manager = context.m_renderManager;
    if (manager && m_compositingShader.Use()) {
        for (uint32_t i = 0; i < manager->m_usedLayers.GetCount(); ++i) {
            RenderLayer* layer = *manager->m_usedLayers.At(i);
            if (layer && layer->m_useLighting != 0 && layer->m_deferred)
                GenerateTileMSAAList(context, *layer);
        }
    }
    context.RestoreCamera(camera);
}

void DeferredRenderer::GenerateTileMSAAList(RenderContext& context, RenderLayer& layer)
{
    Scenegraph::CameraState camera;
    context.SaveCamera(camera);
    BaseShader* shader = m_compositingShader.Use();
    D3D11::RenderTargetCache* cache = DeferredTiles::TileCache();
    if (!shader || !cache || !layer.m_normalBuffer || !layer.m_colourBuffer || !layer.m_enabled) {
        context.RestoreCamera(camera);
        return;
    }

    // The previous tile data goes back as one group.
    DeferredTiles::GiveBack(cache, layer.m_tileInfoBuffer);
    DeferredTiles::GiveBack(cache, layer.m_tileInfoCountBuffer);
    DeferredTiles::GiveBack(cache, layer.m_tileMSAACountsBuffer);
    DeferredTiles::GiveBack(cache, layer.m_pixelSampleInfoBuffer);
    DeferredTiles::GiveBack(cache, layer.m_tileIndexTexture);
    DeferredTiles::GiveBack(cache, layer.m_tileMinMaxDepthTexture);
    DeferredTiles::GiveBack(cache, layer.m_msaaLightingBuffer);

    layer.BindBuffers(context, *shader);

    const TileListLayout tiles =
        ComputeTileListLayout(layer.m_colourBuffer->GetWidth(), layer.m_colourBuffer->GetHeight(),
                              layer.m_normalBuffer->GetDesc().SampleDesc.Count,
                              layer.m_worldSpacePositionBuffer != nullptr);
    D3D11::ShaderTechnique* technique = shader->GetTechniqueByName(tiles.m_technique);
    if (technique && tiles.m_tileInfoElements) {
        D3D11::GPUTimer* timer = D3D11::GetGPUTimer();
        if (timer)
            timer->Begin("GenerateTileMSAAList", nullptr);
        D3D11::StructuredBuffer* counts = cache->LockStructuredBuffer(tiles.m_sampleElements, 4, false, false);
        D3D11::StructuredBuffer* sampleInfo = cache->LockStructuredBuffer(tiles.m_pixelCount, 8, false, false);
        D3D11::StructuredBuffer* tileInfo =
            cache->LockStructuredBuffer(tiles.m_tileInfoElements, sizeof(DeferredTileInfo), false, true);
        D3D11::StructuredBuffer* lighting = cache->LockStructuredBuffer(tiles.m_sampleElements, 8, false, false);
        D3D11::Texture* minMax = cache->LockTexture(tiles.m_tilesX, tiles.m_tilesY, Gpu::FORMAT_R32G32_FLOAT,
                                                    Gpu::FORMAT_R32G32_FLOAT, 1, true, Gpu::FORMAT_R32G32_FLOAT);
        D3D11::Texture* tileIndex = cache->LockTexture(tiles.m_tilesX, tiles.m_tilesY, Gpu::FORMAT_R32_UINT,
                                                       Gpu::FORMAT_R32_UINT, 1, true, Gpu::FORMAT_R32_UINT);
        D3D11::StructuredBuffer* counter = cache->LockStructuredBuffer(4, 4, false, false);
        D3D11::RawBuffer* tileCount = cache->LockRawBuffer(16);
        if (counts && sampleInfo && tileInfo && lighting && minMax && tileIndex && counter && tileCount) {
            tileInfo->ResetCounter();
            DeferredTiles::BindUAV(*shader, "RWTILEMSAACOUNTSBUFFER", counts->GetUAV());
            DeferredTiles::BindUAV(*shader, "RWDEFERREDTILEINFOBUFFER", tileInfo->GetUAV());
            DeferredTiles::BindUAV(*shader, "RWTILEINDEXTEXTURE", tileIndex->GetUAV());
            DeferredTiles::BindUAV(*shader, "RWPIXELSAMPLEINFOBUFFER", sampleInfo->GetUAV());
            DeferredTiles::BindUAV(*shader, "RWLIGHTINGMSAABUFFER", lighting->GetUAV());
            DeferredTiles::BindUAV(*shader, "RWTILEMINMAXDEPTHBUFFER", minMax->GetUAV());
            counter->ClearUAV(0);
            DeferredTiles::BindUAV(*shader, "RWCOUNTERBUFFER", counter->GetUAV());
            if (shader->SelectTechnique(technique))
                shader->DispatchCompute(context, tiles.m_tilesX, tiles.m_tilesY, 1);
            DeferredTiles::BindUAV(*shader, "RWCOUNTERBUFFER", nullptr);
            tileInfo->CopyCounterToRawBuffer(tileCount);

            layer.m_tileInfoBuffer = tileInfo;
            layer.m_tileMSAACountsBuffer = counts;
            layer.m_tileInfoCountBuffer = tileCount;
            layer.m_pixelSampleInfoBuffer = sampleInfo;
            layer.m_tileIndexTexture = tileIndex;
            layer.m_msaaLightingBuffer = lighting;
            layer.m_tileMinMaxDepthTexture = minMax;
            counts = sampleInfo = tileInfo = lighting = nullptr;
            minMax = tileIndex = nullptr;
            tileCount = nullptr;
            layer.GenerateTileDispatchArgs();
        }
        // Whatever was not stored (a failed lock) goes back with the counter buffer.
        DeferredTiles::GiveBack(cache, counter);
        DeferredTiles::GiveBack(cache, counts);
        DeferredTiles::GiveBack(cache, sampleInfo);
        DeferredTiles::GiveBack(cache, tileInfo);
        DeferredTiles::GiveBack(cache, lighting);
        DeferredTiles::GiveBack(cache, minMax);
        DeferredTiles::GiveBack(cache, tileIndex);
        DeferredTiles::GiveBack(cache, tileCount);
        if (timer)
            timer->End();
    }
    if (layer.m_oitCountBuffer)
        DownsampleOITDepths(context, layer);
    context.RestoreCamera(camera);
}

} // namespace Orvane::Fwd
