#pragma once
// The engine node behind the framework "Image Tile File Loader" node. It keeps a set of still
// images, either the files of a folder that match a filename filter or the files named by
// the items of a connected RSS feed node, refreshes the set on a timer, and lays the newest
// images out as a grid of tiles in one RGBA8 image, the source of its video-processing chain.
//
// Images keep their texture and their cell while their file stays in the set; new images
// take the first free cells; when there are more files than cells only the newest remain.
// Only cells whose image changed are drawn again; the whole tile image is drawn again when
// its target is new (size, grid or fit mode changed) or the background colour changed.
//
// Files are loaded on the main thread at a refresh, from the file system even while a
// project archive is mounted. Main thread only.

#include "fwd/RenderJob.h"
#include "fwd/VideoProcessingBaseNode.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/NodeInput.h"
#include "scenegraph/NodeTypePrimes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Orvane::D3D11 {
class RenderTarget;
class Texture;
} // namespace Orvane::D3D11

namespace Orvane::Fwd {

class BaseGeometry;
class BaseShader;
class ImageTileFileLoaderNode;
class RenderContext;
class RenderManager;

// Runs the tile loader's chain before the frame's passes (priority 1).
class ImageTileFileProcessingJob : public RenderJob {
public:
    static constexpr int32_t kPriority = 1;

    explicit ImageTileFileProcessingJob(ImageTileFileLoaderNode* node) : m_node(node) {}

    int32_t GetPriority() const override { return kPriority; }
    void Execute(RenderContext& context, RenderManager& renderManager) override;

    ImageTileFileLoaderNode* m_node; // not owned
};

class ImageTileFileLoaderNode : public VideoProcessingBaseNode {
public:
    static constexpr uint64_t kPrime = Scenegraph::NodeTypePrime("Fwd::ImageTileFileLoaderNode");
    static constexpr uint64_t kTypeId = VideoProcessingBaseNode::kTypeId * kPrime;

    // "Use Image Aspect Ratios In Tiles".
    enum FitMode : int32_t { kFitStretch = 0, kFitLetterbox = 1, kFitCrop = 2 };

    // A cell without image, and an image without cell.
    static constexpr uint32_t kNoCell = 0xFFFFFFFFu;
    // The cell map never holds more cells than this; cells past it stay empty.
    static constexpr uint64_t kMaxCells = 65536;

    // One image of the set.
    struct TileImage {
        std::string m_path;
        D3D11::Texture* m_texture = nullptr; // owned; null until loaded
        int64_t m_modificationTime = 0;      // seconds
        uint8_t m_seen = 0;                  // during a refresh
        uint32_t m_cell = kNoCell;
        uint32_t m_changed = 1; // 1 while the image must be drawn into its cell
    };

    // Where and how one image is drawn into its cell.
    struct TileDraw {
        float m_x = 0.0f;
        float m_y = 0.0f;
        float m_width = 0.0f;
        float m_height = 0.0f;
        float m_uvScale[2] = {1.0f, 1.0f};
        float m_uvOffset[2] = {0.0f, 0.0f};
    };

    ImageTileFileLoaderNode();
    // Releases the images and gives back the tile image.
    ~ImageTileFileLoaderNode() override;

    ImageTileFileLoaderNode(const ImageTileFileLoaderNode&) = delete;
    ImageTileFileLoaderNode& operator=(const ImageTileFileLoaderNode&) = delete;

    uint64_t GetTypeId() const override;
    // QueueProcessing when enabled; nothing else.
    void Submit(Scenegraph::RenderContext& context, Scenegraph::BaseRenderManager& renderManager) override;
    // The base's IsActive, then QueueProcessing when enabled.
    bool IsActive(Scenegraph::RenderContext& context, Scenegraph::BaseRenderManager& renderManager) override;
    // The base's behaviour, then gives back the tile image, marks the settings changed,
    // forgets the images and clears the countdown, so the next update refreshes at once.
    bool OnInactive() override;
    // "RSS Feed", then the base's ("Effect Mask", "Alpha Image", ...).
    uint32_t GetInputs(Scenegraph::InputList& out) override;
    // "Image Width", "Image Height", "Force Full Reload", "Force Refresh", "Refresh Rate
    // (Seconds)", "Current Num Images", "Current Num Tiles X", "Current Num Tiles Y".
    uint32_t GetEnvelopes(Scenegraph::EnvelopeList& out) override;
    // Draws the changed cells into the tile image and delivers a copy of it.
    void ProcessImage(RenderContext& context, D3D11::RenderTarget** colourOut, D3D11::RenderTarget* source) override;

    // The frame's bookkeeping: published grid size, reloads and refreshes by the force
    // envelopes, the folder or filter and the countdown, and the processing job queued
    // while there is an image.
    void QueueProcessing(RenderContext& context, RenderManager& renderManager);
    // Gathers the files, keeps the newest that fit the grid and loads missing textures.
    void Refresh();
    // Puts every image with a cell inside the grid into the cell map and gives images
    // without one the first free cells.
    void AssignCells();
    // Releases every image's texture and empties the set.
    void ClearImages();
    // The job's work: the chain from this node, its results given back.
    void ProcessChain(RenderContext& context);

    // True when the RSS feed input has a connection, else when the folder exists.
    bool IsSourceAvailable() const;
    // The tile image's texture, or null (the framework node then reports that no images
    // were loaded).
    D3D11::Texture* GetTileImageTexture() const;

    // The rectangle and UV transform of an image of texW x texH in the cell at (cellX, cellY)
    // of cellW x cellH: "Crop" narrows the UVs to the middle of the longer side, "Letterbox"
    // narrows the rectangle, centred; "Stretch to fit" fills the cell.
    static TileDraw ComputeTileDraw(int32_t fitMode, float texW, float texH, float cellX, float cellY, float cellW,
                                    float cellH);

    // The grid as used: each side at least 1.
    uint32_t GetTilesX() const;
    uint32_t GetTilesY() const;
    // Cells of the grid, the 64-bit product capped at kMaxCells.
    uint32_t GetCellCount() const;

    const std::vector<TileImage>& GetImages() const { return m_images; }
    const std::vector<uint32_t>& GetCellMap() const { return m_cellMap; }
    D3D11::RenderTarget* GetOutputTarget() const { return m_outputTarget; }
    Scenegraph::NodeInput& GetRSSFeedInput() { return m_rssFeed; }
    ImageTileFileProcessingJob* GetJob() const { return m_job; }
    double GetRefreshCountdown() const { return m_refreshCountdown; }
    // Refreshes, texture loads (a failed one counts) and tiles drawn so far.
    uint32_t GetRefreshCount() const { return m_refreshCount; }
    uint32_t GetLoadCount() const { return m_loadCount; }
    uint32_t GetTileDrawCount() const { return m_tileDrawCount; }

    // --- written by the framework node --------------------------------------------------------
    std::string m_filenameFilter;
    std::string m_directory;
    int32_t m_tilesX = 8;
    int32_t m_tilesY = 8;
    int32_t m_tileImageWidth = 8192;
    int32_t m_tileImageHeight = 8192;
    int32_t m_fitMode = kFitStretch;
    float m_backgroundColour[4] = {0.0f, 0.0f, 0.0f, 0.0f};

    Scenegraph::Envelope m_refreshRate{"Refresh Rate (Seconds)", 1.0f};
    Scenegraph::Envelope m_forceFullReload{"Force Full Reload", 0.0f};
    Scenegraph::Envelope m_forceRefresh{"Force Refresh", 0.0f};
    // Published for other nodes to link to.
    Scenegraph::Envelope m_currentNumImages{"Current Num Images", 0.0f};
    Scenegraph::Envelope m_currentNumTilesX{"Current Num Tiles X", 0.0f};
    Scenegraph::Envelope m_currentNumTilesY{"Current Num Tiles Y", 0.0f};

private:
    // The candidate files of a refresh: the RSS feed's items naming existing files, else
    // the folder's files matching the filter.
    std::vector<std::string> GatherCandidates() const;
    // Loads every image without texture, from the file system.
    void LoadMissingTextures();
    // Takes the shared effect and quad on first use; false while either is missing.
    bool AcquireSharedObjects();
    // Draws the cells of changed images (every image on a full redraw) into the tile image.
    void DrawTiles(RenderContext& context, bool fullRedraw);
    void PublishImageCount();

    Scenegraph::NodeInput m_rssFeed{"RSS Feed", 1};
    float m_lastForceFullReload = 0.0f;
    float m_lastForceRefresh = 0.0f;
    int32_t m_lastFitMode = 0;
    std::string m_lastDirectory;
    std::string m_lastFilter;
    uint32_t m_lastTilesX = 0;
    uint32_t m_lastTilesY = 0;
    float m_lastBackgroundColour[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    ImageTileFileProcessingJob* m_job = nullptr;
    D3D11::RenderTarget* m_outputTarget = nullptr; // borrowed
    std::vector<TileImage> m_images;
    std::vector<uint32_t> m_cellMap; // image index per cell, kNoCell when empty
    double m_refreshCountdown = 0.0;
    BaseGeometry* m_quad = nullptr;   // shared by all tile loaders
    BaseShader* m_effect = nullptr;   // shared by all tile loaders
    uint8_t m_lockFailureLogged = 0;
    uint32_t m_refreshCount = 0;
    uint32_t m_loadCount = 0;
    uint32_t m_tileDrawCount = 0;
};

} // namespace Orvane::Fwd
