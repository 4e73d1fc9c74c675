#include "fwd/ImageTileFileLoaderNode.h"

#include "Core/System/FileStream.h"
#include "Core/System/FileUtils.h"
#include "Core/System/Log.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/Shader.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/Texture.h"
#include "fwd/BaseGeometry.h"
#include "fwd/BaseShader.h"
#include "fwd/BuiltInEffect.h"
#include "fwd/OffscreenLayerRendering.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderManager.h"
#include "fwd/VisionProcessingUtils.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Format.h"
#include "platform/gpu/PipelineTypes.h"
#include "scenegraph/RSSFeedNode.h"
#include "scenegraph/RSSTextSelectorNode.h"

#include <algorithm>
#include <cstring>

namespace Orvane::Fwd {

namespace ImageTileShared {

const char* const kModule = "ImageTileFileLoaderNode";

SharedBuiltInEffect<BaseShader> g_effect("ImageFileTilesShader");
OffscreenLayers::SharedQuad g_quad;

D3D11::RenderTargetCache* TargetCache()
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetD3D11Instance();
    return device ? device->GetRenderTargetCache() : nullptr;
}

void SetViewport(Gpu::Context& gpu, float x, float y, float width, float height)
{
    Gpu::Viewport viewport;
    viewport.TopLeftX = x;
    viewport.TopLeftY = y;
    viewport.Width = width;
    viewport.Height = height;
    viewport.MinDepth = 0.0f;
    viewport.MaxDepth = 1.0f;
    gpu.RSSetViewports(1, &viewport);
}

void DrawQuad(BaseShader& effect, D3D11::ShaderTechnique* technique, BaseGeometry& quad, RenderContext& context)
{
    if (effect.SelectTechnique(technique))
        quad.Draw(context, effect);
}

} // namespace ImageTileShared

// ---- Job, construction, lists ---------------------------------------------------------------

void ImageTileFileProcessingJob::Execute(RenderContext& context, RenderManager&)
{
    if (m_node)
        m_node->ProcessChain(context);
}

ImageTileFileLoaderNode::ImageTileFileLoaderNode()
{
    m_rssFeed.AddAcceptedType(Scenegraph::RSSFeedNode::kTypeId);
    m_rssFeed.AddAcceptedType(Scenegraph::RSSTextSelectorNode::kTypeId);
    m_job = new ImageTileFileProcessingJob(this);
}

ImageTileFileLoaderNode::~ImageTileFileLoaderNode()
{
    m_job->m_node = nullptr;
    m_job->Release();
    ClearImages();
    OffscreenLayers::GiveBack(m_outputTarget);
    ImageTileShared::g_quad.Release(m_quad);
    ImageTileShared::g_effect.Release(m_effect);
}

uint64_t ImageTileFileLoaderNode::GetTypeId() const { return kTypeId; }

uint32_t ImageTileFileLoaderNode::GetInputs(Scenegraph::InputList& out)
{
    out.Add(&m_rssFeed);
    return VideoProcessingBaseNode::GetInputs(out);
}

uint32_t ImageTileFileLoaderNode::GetEnvelopes(Scenegraph::EnvelopeList& out)
{
    VideoProcessingBaseNode::GetEnvelopes(out);
    for (Scenegraph::Envelope* envelope : {&m_forceFullReload, &m_forceRefresh, &m_refreshRate, &m_currentNumImages,
                                           &m_currentNumTilesX, &m_currentNumTilesY})
        out.Add(envelope);
    return out.GetCount();
}

uint32_t ImageTileFileLoaderNode::GetTilesX() const { return static_cast<uint32_t>(std::max(m_tilesX, 1)); }

uint32_t ImageTileFileLoaderNode::GetTilesY() const { return static_cast<uint32_t>(std::max(m_tilesY, 1)); }

uint32_t ImageTileFileLoaderNode::GetCellCount() const
{
    const uint64_t cells = static_cast<uint64_t>(GetTilesX()) * GetTilesY();
    return static_cast<uint32_t>(std::min(cells, kMaxCells));
}

bool ImageTileFileLoaderNode::IsSourceAvailable() const
{
    if (m_rssFeed.GetConnectionCount() > 0)
        return true;
    return Core::FileExists(m_directory);
}

D3D11::Texture* ImageTileFileLoaderNode::GetTileImageTexture() const
{
    return m_outputTarget ? m_outputTarget->GetTexture() : nullptr;
}

// ---- Frame bookkeeping ------------------------------------------------------------------------

void ImageTileFileLoaderNode::Submit(Scenegraph::RenderContext& context, Scenegraph::BaseRenderManager& renderManager)
{
    // Tile loaders are traversed only by the renderer's scenes, with its context and manager.
    if (m_enabled)
        QueueProcessing(static_cast<RenderContext&>(context), static_cast<RenderManager&>(renderManager));
}

bool ImageTileFileLoaderNode::IsActive(Scenegraph::RenderContext& context,
                                       Scenegraph::BaseRenderManager& renderManager)
{
    const bool active = VideoProcessingBaseNode::IsActive(context, renderManager);
    if (m_enabled)
        QueueProcessing(static_cast<RenderContext&>(context), static_cast<RenderManager&>(renderManager));
    return active;
}

bool ImageTileFileLoaderNode::OnInactive()
{
    const bool answer = VideoProcessingBaseNode::OnInactive();
    OffscreenLayers::GiveBack(m_outputTarget);
    m_settingsChanged = 1;
    ClearImages();
    m_refreshCountdown = 0.0;
    return answer;
}

void ImageTileFileLoaderNode::PublishImageCount()
{
    const float count = static_cast<float>(m_images.size());
    m_currentNumImages.SetDefaultValue(count);
    m_currentNumImages.m_value = count;
}

void ImageTileFileLoaderNode::ClearImages()
{
    for (TileImage& image : m_images)
        if (image.m_texture)
            image.m_texture->Release();
    m_images.clear();
    PublishImageCount();
}

void ImageTileFileLoaderNode::QueueProcessing(RenderContext& context, RenderManager& renderManager)
{
    m_currentNumTilesX.SetDefaultValue(static_cast<float>(m_tilesX));
    m_currentNumTilesY.SetDefaultValue(static_cast<float>(m_tilesY));

    const float fullReloadValue = m_forceFullReload.GetValue();
    const float refreshValue = m_forceRefresh.GetValue();
    bool fullReload = m_lastForceFullReload < 0.5f && fullReloadValue > 0.5f;
    bool refresh = m_lastForceRefresh < 0.5f && refreshValue > 0.5f;
    if (m_directory != m_lastDirectory || m_filenameFilter != m_lastFilter)
        fullReload = true;

    m_refreshCountdown -= context.m_deltaTime;
    if (m_refreshCountdown <= 0.0 && !fullReload)
        refresh = true;
    if (fullReload) {
        ClearImages();
        OffscreenLayers::GiveBack(m_outputTarget);
        refresh = true;
    }
    if (refresh) {
        Refresh();
        m_refreshCountdown = m_refreshRate.GetValue();
        m_lastDirectory = m_directory;
        m_lastFilter = m_filenameFilter;
    }
    m_lastForceFullReload = fullReloadValue;
    m_lastForceRefresh = refreshValue;

    SetChainSource(this);
    ClearVisitFlags();
    HasChanged(); // sets this node's visit guard

    PublishImageCount();
    if (!m_images.empty()) {
        renderManager.AddPreRenderJob(context, m_job);
        ClearChangeFlags();
    } else {
        OffscreenLayers::GiveBack(m_outputCopy);
    }
}

// ---- Refresh --------------------------------------------------------------------------------

std::vector<std::string> ImageTileFileLoaderNode::GatherCandidates() const
{
    std::vector<std::string> candidates;
    if (m_rssFeed.GetConnectionCount() > 0) {
        Core::BaseNode* node = m_rssFeed.GetNode(0);
        if (node && node->IsKindOf(Scenegraph::RSSFeedNode::kTypeId)) {
            const auto* feed = static_cast<const Scenegraph::RSSFeedNode*>(node);
            for (uint32_t i = 0; i < feed->GetItemCount(); ++i) {
                const std::string& text = feed->GetItemText(i, 0);
                if (!text.empty() && Core::FileExists(text))
                    candidates.push_back(text);
            }
            return candidates;
        }
    }
    if (m_directory.empty() || !Core::FileExists(m_directory))
        return candidates;
    std::vector<Core::FileEntry> entries;
    Core::FindFiles(Core::NormalizePath(m_directory), m_filenameFilter, entries, false);
    for (const Core::FileEntry& entry : entries)
        if (!entry.isFolder)
            candidates.push_back(entry.path);
    return candidates;
}

void ImageTileFileLoaderNode::Refresh()
{
    ++m_refreshCount;
    const std::vector<std::string> candidates = GatherCandidates();
    for (TileImage& image : m_images)
        image.m_seen = 0;
    for (const std::string& path : candidates) {
        int64_t time = 0;
        if (!Core::GetFileModificationTime(path, time))
            continue;
        auto known = std::find_if(m_images.begin(), m_images.end(),
                                  [&](const TileImage& image) { return image.m_path == path; });
        if (known != m_images.end()) {
            // A rewritten file keeps its texture.
            known->m_seen = 1;
            known->m_modificationTime = time;
            continue;
        }
        TileImage image;
        image.m_path = path;
        image.m_modificationTime = time;
        image.m_seen = 1;
        m_images.push_back(std::move(image));
    }

    auto release = [](TileImage& image) {
        if (image.m_texture)
            image.m_texture->Release();
        image.m_texture = nullptr;
    };
    auto gone = std::stable_partition(m_images.begin(), m_images.end(),
                                      [](const TileImage& image) { return image.m_seen != 0; });
    std::for_each(gone, m_images.end(), release);
    m_images.erase(gone, m_images.end());

    // Newest first. Equal times have no defined order; a stable sort keeps the current one.
    std::stable_sort(m_images.begin(), m_images.end(), [](const TileImage& a, const TileImage& b) {
        return a.m_modificationTime > b.m_modificationTime;
    });
    const size_t cells = GetCellCount();
    if (m_images.size() > cells) {
        std::for_each(m_images.begin() + static_cast<std::ptrdiff_t>(cells), m_images.end(), release);
        m_images.resize(cells);
    }
    PublishImageCount();
    LoadMissingTextures();
}

void ImageTileFileLoaderNode::LoadMissingTextures()
{
    // Paths name files on disk: the mounted project archive is set aside for the loads and
    // comes back however they end.
    Core::BaseFileStream::ScopedArchiveOverride diskOnly(nullptr);
    for (TileImage& image : m_images) {
        if (image.m_texture)
            continue;
        ++m_loadCount;
        auto* texture = new D3D11::Texture();
        if (!texture->CreateFromFile(image.m_path)) {
            // Retried at the next refresh; the image keeps its cell meanwhile.
            texture->Release();
            continue;
        }
        image.m_texture = texture;
        image.m_changed = 1;
    }
}

// ---- Cells and drawing ------------------------------------------------------------------------

void ImageTileFileLoaderNode::AssignCells()
{
    const uint32_t tilesX = GetTilesX();
    const uint32_t tilesY = GetTilesY();
    if (tilesX != m_lastTilesX || tilesY != m_lastTilesY)
        m_cellMap.clear();
    const uint32_t cells = GetCellCount();
    if (m_cellMap.empty()) {
        if (static_cast<uint64_t>(tilesX) * tilesY > kMaxCells)
            ORV_WARNING(ImageTileShared::kModule) << tilesX << " x " << tilesY << " tiles exceed " << kMaxCells
                                                  << " cells: only the first " << kMaxCells << " are used";
        m_cellMap.assign(cells, kNoCell);
    } else {
        std::fill(m_cellMap.begin(), m_cellMap.end(), kNoCell);
    }

    for (uint32_t i = 0; i < m_images.size(); ++i) {
        TileImage& image = m_images[i];
        if (image.m_cell < cells && m_cellMap[image.m_cell] == kNoCell)
            m_cellMap[image.m_cell] = i;
        else
            image.m_cell = kNoCell;
    }
    // The scan for free cells never moves backward within one run.
    uint32_t next = 0;
    for (uint32_t i = 0; i < m_images.size(); ++i) {
        TileImage& image = m_images[i];
        if (image.m_cell != kNoCell)
            continue;
        while (next < cells && m_cellMap[next] != kNoCell)
            ++next;
        if (next >= cells)
            break;
        m_cellMap[next] = i;
        image.m_cell = next;
        image.m_changed = 1;
    }
}

ImageTileFileLoaderNode::TileDraw ImageTileFileLoaderNode::ComputeTileDraw(int32_t fitMode, float texW, float texH,
                                                                           float cellX, float cellY, float cellW,
                                                                           float cellH)
{
    TileDraw draw;
    draw.m_x = cellX;
    draw.m_y = cellY;
    draw.m_width = cellW;
    draw.m_height = cellH;
    if (fitMode == kFitCrop) {
        if (texH < texW) {
            draw.m_uvScale[0] = texH / texW;
            draw.m_uvOffset[0] = (1.0f - texH / texW) * 0.5f;
        } else if (texH > texW) {
            draw.m_uvScale[1] = texW / texH;
            draw.m_uvOffset[1] = (1.0f - texW / texH) * 0.5f;
        }
    } else if (fitMode == kFitLetterbox) {
        if (texH < texW) {
            draw.m_height = cellH * texH / texW;
            draw.m_y += (1.0f - texH / texW) * 0.5f * cellH;
        } else if (texH > texW) {
            draw.m_width = cellW * texW / texH;
            draw.m_x += (1.0f - texW / texH) * 0.5f * cellW;
        }
    }
    return draw;
}

bool ImageTileFileLoaderNode::AcquireSharedObjects()
{
    if (!D3D11::RenderDevice::GetD3D11Instance())
        return false;
    if (!m_effect)
        m_effect = ImageTileShared::g_effect.Acquire();
    if (!m_quad)
        m_quad = ImageTileShared::g_quad.Acquire();
    return m_effect && m_quad;
}

void ImageTileFileLoaderNode::ProcessImage(RenderContext& context, D3D11::RenderTarget** colourOut,
                                           D3D11::RenderTarget*)
{
    D3D11::RenderTargetCache* cache = ImageTileShared::TargetCache();
    if (!colourOut || !cache || !AcquireSharedObjects())
        return;
    AssignCells();

    const uint32_t tilesX = GetTilesX();
    const uint32_t tilesY = GetTilesY();
    if (m_outputTarget &&
        (m_outputTarget->GetWidth() != static_cast<uint32_t>(m_tileImageWidth) ||
         m_outputTarget->GetHeight() != static_cast<uint32_t>(m_tileImageHeight) || tilesX != m_lastTilesX ||
         tilesY != m_lastTilesY || m_fitMode != m_lastFitMode))
        OffscreenLayers::GiveBack(m_outputTarget);

    bool fullRedraw = false;
    if (!m_outputTarget) {
        m_outputTarget = cache->LockRenderTarget(m_tileImageWidth, m_tileImageHeight, Gpu::FORMAT_R8G8B8A8_UNORM, 1);
        if (!m_outputTarget) {
            // No tile image, so no output this frame; tried again next frame.
            if (!m_lockFailureLogged)
                ORV_WARNING(ImageTileShared::kModule) << "unable to borrow the tile image of " << m_tileImageWidth
                                                      << " x " << m_tileImageHeight << "; no output";
            m_lockFailureLogged = 1;
            return;
        }
        m_lockFailureLogged = 0;
        m_outputTarget->Clear(0);
        fullRedraw = true;
    }
    // A new background colour shows in every cell.
    if (std::memcmp(m_backgroundColour, m_lastBackgroundColour, sizeof(m_backgroundColour)) != 0)
        fullRedraw = true;
    const bool anyChanged =
        std::any_of(m_images.begin(), m_images.end(), [](const TileImage& image) { return image.m_changed != 0; });
    if (fullRedraw || anyChanged)
        DrawTiles(context, fullRedraw);

    if (D3D11::RenderTarget* copy = cache->LockRenderTarget(static_cast<int32_t>(m_outputTarget->GetWidth()),
                                                            static_cast<int32_t>(m_outputTarget->GetHeight()),
                                                            m_outputTarget->GetDesc().Format, 1)) {
        GetVisionUtils().CopyTarget(copy, m_outputTarget->GetTexture(), context, false, false);
        *colourOut = copy;
    }

    m_lastTilesX = tilesX;
    m_lastTilesY = tilesY;
    std::copy(m_backgroundColour, m_backgroundColour + 4, m_lastBackgroundColour);
    m_lastFitMode = m_fitMode;
}

void ImageTileFileLoaderNode::DrawTiles(RenderContext& context, bool fullRedraw)
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetD3D11Instance();
    Gpu::Context* gpu = device ? device->GetDeviceContext() : nullptr;
    if (!gpu)
        return;
    D3D11::RenderTarget* targets[1] = {m_outputTarget};
    if (!device->PushRenderTargets(targets, 1, nullptr, false))
        return;

    const uint32_t tilesX = GetTilesX();
    const uint32_t tilesY = GetTilesY();
    const float cellW = static_cast<float>(m_outputTarget->GetWidth()) / static_cast<float>(tilesX);
    const float cellH = static_cast<float>(m_outputTarget->GetHeight()) / static_cast<float>(tilesY);
    D3D11::ShaderTechnique* tiles = m_effect->GetTechniqueByName("RenderTiles");
    D3D11::ShaderTechnique* clear = m_effect->GetTechniqueByName("RenderClear");
    D3D11::ShaderParam* tileImage = m_effect->GetParameterBySemantic("TILEIMAGE");
    D3D11::ShaderParam* uvScaleOffset = m_effect->GetParameterBySemantic("UVSCALEOFF");
    if (D3D11::ShaderParam* clearColour = m_effect->GetParameterBySemantic("CLEARCOLOUR"))
        clearColour->SetFloat4(m_backgroundColour[0], m_backgroundColour[1], m_backgroundColour[2],
                               m_backgroundColour[3]);

    if (tiles && clear) {
        // Row by row, column by column: the cell map is row-major.
        for (uint32_t cell = 0; cell < m_cellMap.size(); ++cell) {
            const uint32_t index = m_cellMap[cell];
            if (index == kNoCell || index >= m_images.size())
                continue;
            TileImage& image = m_images[index];
            if (!image.m_texture || (!fullRedraw && !image.m_changed))
                continue;
            const float cellX = static_cast<float>(cell % tilesX) * cellW;
            const float cellY = static_cast<float>(cell / tilesX) * cellH;
            if (m_fitMode != kFitStretch) {
                ImageTileShared::SetViewport(*gpu, cellX, cellY, cellW, cellH);
                ImageTileShared::DrawQuad(*m_effect, clear, *m_quad, context);
            }
            const Gpu::Texture2DDesc& desc = image.m_texture->GetDesc();
            const TileDraw draw = ComputeTileDraw(m_fitMode, static_cast<float>(desc.Width),
                                                  static_cast<float>(desc.Height), cellX, cellY, cellW, cellH);
            ImageTileShared::SetViewport(*gpu, draw.m_x, draw.m_y, draw.m_width, draw.m_height);
            if (tileImage)
                tileImage->SetTexture(image.m_texture);
            if (uvScaleOffset)
                uvScaleOffset->SetFloat4(draw.m_uvScale[0], draw.m_uvScale[1], draw.m_uvOffset[0],
                                         draw.m_uvOffset[1]);
            ImageTileShared::DrawQuad(*m_effect, tiles, *m_quad, context);
            image.m_changed = 0;
            ++m_tileDrawCount;
        }
        // The effect keeps no image that a later refresh may release.
        if (tileImage)
            tileImage->SetTexture(nullptr);
    }
    device->PopRenderTargets();
}

void ImageTileFileLoaderNode::ProcessChain(RenderContext& context)
{
    D3D11::RenderTarget* result = nullptr;
    D3D11::RenderTarget* depthResult = nullptr;
    ProcessFrame(context, &result, &depthResult, nullptr, nullptr);
    OffscreenLayers::GiveBack(result);
    OffscreenLayers::GiveBack(depthResult);
}

} // namespace Orvane::Fwd
