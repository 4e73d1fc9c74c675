#include "fwd/ImageTileFileLoaderNode.h"

#include "Core/System/FileStream.h"
#include "Core/System/ZipUtils.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/Texture.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderManager.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Format.h"
#include "platform/gpu/Resource.h"
#include "scenegraph/RSSFeedNode.h"

#include "FwdGpuTest.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace ImageTileFileLoaderNodeTests {

namespace Core = Orvane::Core;
namespace D3D11 = Orvane::D3D11;
namespace Fwd = Orvane::Fwd;
namespace Gpu = Orvane::Gpu;
namespace Scenegraph = Orvane::Scenegraph;

using Tiles = Fwd::ImageTileFileLoaderNode;
using Rgba = std::array<uint8_t, 4>;

namespace {

constexpr int32_t kOutput = 16; // the tile image's side in pixels

// Distinct opaque colours for the files of a test.
Rgba ColourOf(int i) { return Rgba{static_cast<uint8_t>(20 * i + 10), static_cast<uint8_t>(200 - 15 * i), 77, 255}; }

class TileLoaderTest : public Orvane::Test::FwdGpuTest {
protected:
    void SetUp() override
    {
        FwdGpuTest::SetUp();
        char folder[] = "/tmp/orvane-tiles-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        m_folder = folder;
        m_manager = new Fwd::RenderManager();
        m_manager->BeginFrame();
        m_context.Reset();
        m_context.m_renderManager = m_manager;
        m_context.m_time = m_context.m_globalTime = 1.0;
        m_context.m_deltaTime = 0.04;
        m_tiles.SetEndTime(1000.0);
        m_tiles.m_directory = m_folder;
        m_tiles.m_filenameFilter = "*.tga";
        m_tiles.m_tileImageWidth = kOutput;
        m_tiles.m_tileImageHeight = kOutput;
        m_tiles.m_tilesX = 2;
        m_tiles.m_tilesY = 2;
        m_tiles.m_refreshRate.m_defaultValue = 1000.0f; // refreshes only when a test asks
    }
    void TearDown() override
    {
        m_manager->BeginFrame();
        m_manager->Release();
        m_tiles.OnInactive();
        EXPECT_EQ(LockedTargets(), 0u) << "a borrowed render target was not given back";
        // Unbound first, its GPU objects go with the device.
        m_device->GetDeviceContext()->ClearState();
        m_tilesOwner.reset();
        std::error_code error;
        std::filesystem::remove_all(m_folder, error);
        FwdGpuTest::TearDown();
    }

    uint32_t LockedTargets() const
    {
        uint32_t count = 0;
        for (const auto* entry : Cache()->GetEntries(D3D11::RenderTargetCache::kRenderTargets))
            count += entry->IsLocked() ? 1u : 0u;
        return count;
    }

    std::string Native(const std::string& name) const { return m_folder + "/" + name; }
    // The path under which the loader lists a file of its folder.
    std::string Listed(const std::string& name) const
    {
        std::string path = m_folder + "\\" + name;
        for (char& c : path)
            if (c == '/')
                c = '\\';
        return path;
    }
    // An uncompressed 32-bit TGA, top row first, filled by `pixel(x, y)`, modified at
    // `time` (seconds).
    template <typename Pixel>
    void WriteImage(const std::string& name, int width, int height, int64_t time, Pixel pixel)
    {
        std::vector<uint8_t> bytes(18, 0);
        bytes[2] = 2; // true colour
        bytes[12] = static_cast<uint8_t>(width);
        bytes[13] = static_cast<uint8_t>(width >> 8);
        bytes[14] = static_cast<uint8_t>(height);
        bytes[15] = static_cast<uint8_t>(height >> 8);
        bytes[16] = 32;
        bytes[17] = 0x28; // top-left origin, 8 alpha bits
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const Rgba c = pixel(x, y);
                bytes.insert(bytes.end(), {c[2], c[1], c[0], c[3]});
            }
        std::ofstream file(Native(name), std::ios::binary);
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        file.close();
        SetTime(name, time);
    }
    void WriteFlat(const std::string& name, int64_t time, Rgba colour, int width = 4, int height = 4)
    {
        WriteImage(name, width, height, time, [&](int, int) { return colour; });
    }
    void SetTime(const std::string& name, int64_t time)
    {
        const timespec times[2] = {{time, 0}, {time, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, Native(name).c_str(), times, 0), 0);
    }
    // One frame's visit: envelopes at the frame time, Submit, then the queued jobs.
    // Answers the queue entries of the loader's job.
    uint32_t Frame()
    {
        m_manager->BeginFrame();
        m_tiles.EvaluateEnvelopes(m_context, m_context.m_time, 0);
        m_tiles.Submit(m_context, *m_manager);
        const uint32_t queued = m_tiles.GetJob()->m_usageRefCount;
        m_manager->RunPreRenderJobs(m_context);
        m_manager->BeginFrame();
        return queued;
    }
    // A pixel of the tile image.
    Rgba Pixel(int x, int y) const
    {
        const std::vector<uint8_t> bytes = ReadBack(m_tiles.GetOutputTarget()->GetTexture()->GetTexture2D());
        const size_t at = (static_cast<size_t>(y) * m_tiles.GetOutputTarget()->GetWidth() + x) * 4;
        return Rgba{bytes[at], bytes[at + 1], bytes[at + 2], bytes[at + 3]};
    }
    // The centre pixel of a cell of the 2 x 2 grid.
    Rgba CellCentre(uint32_t cell) const
    {
        const int half = kOutput / 2;
        return Pixel(static_cast<int>(cell % 2) * half + half / 2, static_cast<int>(cell / 2) * half + half / 2);
    }
    // The image of a listed file, or null.
    const Tiles::TileImage* Find(const std::string& name) const
    {
        for (const Tiles::TileImage& image : m_tiles.GetImages())
            if (image.m_path == Listed(name))
                return &image;
        return nullptr;
    }

    std::string m_folder;
    Fwd::RenderManager* m_manager = nullptr;
    Fwd::RenderContext m_context;
    std::unique_ptr<Tiles> m_tilesOwner = std::make_unique<Tiles>();
    Tiles& m_tiles = *m_tilesOwner;
};

} // namespace

TEST_F(TileLoaderTest, NineFilesInATwoByTwoGridShowTheFourNewestOnly)
{
    for (int i = 0; i < 9; ++i)
        WriteFlat("image" + std::to_string(i) + ".tga", 1000 + i, ColourOf(i));
    // Neither a folder that matches the filter nor a file that does not is a candidate.
    ASSERT_EQ(mkdir(Native("folder.tga").c_str(), 0755), 0);
    WriteFlat("notes.png", 5000, ColourOf(9));

    EXPECT_EQ(Frame(), 1u);
    ASSERT_EQ(m_tiles.GetImages().size(), 4u);
    EXPECT_EQ(m_tiles.GetLoadCount(), 4u) << "the older files are not loaded";
    for (uint32_t cell = 0; cell < 4; ++cell) {
        // Newest first, in the first free cells.
        const std::string name = "image" + std::to_string(8 - cell) + ".tga";
        const Tiles::TileImage& image = m_tiles.GetImages()[cell];
        EXPECT_EQ(image.m_path, Listed(name));
        EXPECT_EQ(image.m_modificationTime, 1008 - static_cast<int64_t>(cell));
        EXPECT_NE(image.m_texture, nullptr);
        EXPECT_EQ(image.m_cell, cell);
        EXPECT_EQ(m_tiles.GetCellMap()[cell], cell);
        EXPECT_EQ(CellCentre(cell), ColourOf(8 - static_cast<int>(cell))) << name;
    }
    EXPECT_EQ(m_tiles.GetTileDrawCount(), 4u);

    // The outputs other nodes can link to.
    EXPECT_EQ(m_tiles.m_currentNumImages.GetDefaultValue(), 4.0f);
    EXPECT_EQ(m_tiles.m_currentNumImages.GetValue(), 4.0f);
    EXPECT_EQ(m_tiles.m_currentNumTilesX.GetDefaultValue(), 2.0f);
    EXPECT_EQ(m_tiles.m_currentNumTilesY.GetDefaultValue(), 2.0f);
    m_tiles.m_tilesX = 3;
    Frame();
    EXPECT_EQ(m_tiles.m_currentNumTilesX.GetDefaultValue(), 3.0f) << "published every frame";

    // Nothing changed: the next frames draw nothing and still deliver the image.
    const uint32_t drawn = m_tiles.GetTileDrawCount();
    m_tiles.m_outputRequested = 1;
    EXPECT_EQ(Frame(), 1u);
    EXPECT_EQ(m_tiles.GetTileDrawCount(), drawn);
    ASSERT_NE(m_tiles.m_outputCopy, nullptr);
    EXPECT_EQ(m_tiles.m_outputCopy->GetWidth(), static_cast<uint32_t>(kOutput));
}

TEST_F(TileLoaderTest, ANewFileTakesTheOldestImagesCellAndOnlyThatCellIsDrawn)
{
    for (int i = 0; i < 4; ++i)
        WriteFlat("image" + std::to_string(i) + ".tga", 1000 + i, ColourOf(i));
    Frame();
    ASSERT_EQ(Find("image0.tga")->m_cell, 3u) << "the oldest";
    const uint32_t drawn = m_tiles.GetTileDrawCount();
    const uint32_t loads = m_tiles.GetLoadCount();

    WriteFlat("newest.tga", 2000, ColourOf(7));
    m_tiles.m_forceRefresh.m_defaultValue = 1.0f;
    Frame();
    EXPECT_EQ(Find("image0.tga"), nullptr) << "the oldest goes";
    ASSERT_NE(Find("newest.tga"), nullptr);
    EXPECT_EQ(Find("newest.tga")->m_cell, 3u);
    EXPECT_EQ(m_tiles.GetImages().front().m_path, Listed("newest.tga"));
    EXPECT_EQ(m_tiles.GetLoadCount(), loads + 1) << "kept images keep their textures";
    EXPECT_EQ(m_tiles.GetTileDrawCount(), drawn + 1) << "the other three cells are not drawn again";
    EXPECT_EQ(CellCentre(3), ColourOf(7));
    for (uint32_t cell = 0; cell < 3; ++cell)
        EXPECT_EQ(CellCentre(cell), ColourOf(3 - static_cast<int>(cell)));

    // A file that vanishes frees its cell; a rewritten file keeps its texture and cell.
    std::remove(Native("image0.tga").c_str());
    std::remove(Native("image2.tga").c_str());
    SetTime("image3.tga", 1500);
    m_tiles.m_forceRefresh.m_defaultValue = 0.0f;
    Frame();
    m_tiles.m_forceRefresh.m_defaultValue = 1.0f;
    Frame();
    EXPECT_EQ(Find("image2.tga"), nullptr);
    EXPECT_EQ(m_tiles.GetCellMap()[1], Tiles::kNoCell);
    ASSERT_NE(Find("image3.tga"), nullptr);
    EXPECT_EQ(Find("image3.tga")->m_modificationTime, 1500);
    EXPECT_EQ(Find("image3.tga")->m_cell, 0u);
    EXPECT_EQ(m_tiles.GetLoadCount(), loads + 1);
    EXPECT_EQ(m_tiles.m_currentNumImages.GetValue(), 3.0f);
}

TEST_F(TileLoaderTest, ForceRefreshFiresOncePerRiseAndTheTimerRefreshesAtItsRate)
{
    WriteFlat("a.tga", 1000, ColourOf(0));
    Frame();
    ASSERT_EQ(m_tiles.GetRefreshCount(), 1u) << "the first update refreshes at once";
    struct Step {
        float value;
        uint32_t refreshes;
    };
    // 0 -> 1 refreshes once; staying at 1 does not; 0.5 exactly neither arms nor fires.
    for (const Step& s : {Step{1.0f, 2}, Step{1.0f, 2}, Step{0.0f, 2}, Step{0.5f, 2}, Step{1.0f, 2}, Step{0.0f, 2},
                          Step{1.0f, 3}}) {
        m_tiles.m_forceRefresh.m_defaultValue = s.value;
        Frame();
        EXPECT_EQ(m_tiles.GetRefreshCount(), s.refreshes) << "at " << s.value;
    }
    EXPECT_EQ(m_tiles.GetLoadCount(), 1u) << "a refresh loads only what is missing";

    // Every 0.1 s at 0.04 s a frame: frames 1, 4 and 7 refresh.
    m_tiles.m_forceRefresh.m_defaultValue = 0.0f;
    m_tiles.m_refreshRate.m_defaultValue = 0.1f;
    m_tiles.OnInactive(); // clears the countdown
    const uint32_t before = m_tiles.GetRefreshCount();
    std::vector<uint32_t> counts;
    for (int frame = 1; frame <= 7; ++frame) {
        Frame();
        counts.push_back(m_tiles.GetRefreshCount() - before);
    }
    EXPECT_EQ(counts, (std::vector<uint32_t>{1, 1, 1, 2, 2, 2, 3}));
}

TEST_F(TileLoaderTest, ANewDirectoryOrFilterOrAFullReloadLoadsEverythingAgain)
{
    for (int i = 0; i < 3; ++i)
        WriteFlat("a" + std::to_string(i) + ".tga", 1000 + i, ColourOf(i));
    ASSERT_EQ(mkdir(Native("other").c_str(), 0755), 0);
    WriteFlat("other/b.tga", 1000, ColourOf(5));
    WriteFlat("other/c.bmp.tga", 1001, ColourOf(6));
    Frame();
    ASSERT_EQ(m_tiles.GetLoadCount(), 3u);

    m_tiles.m_directory = m_folder + "/other";
    Frame();
    ASSERT_EQ(m_tiles.GetImages().size(), 2u);
    EXPECT_EQ(m_tiles.GetLoadCount(), 5u);
    EXPECT_EQ(CellCentre(0), ColourOf(6));
    EXPECT_EQ(CellCentre(1), ColourOf(5));
    EXPECT_EQ(CellCentre(2), (Rgba{0, 0, 0, 0})) << "a new tile image starts cleared";

    m_tiles.m_filenameFilter = "b.*";
    Frame();
    ASSERT_EQ(m_tiles.GetImages().size(), 1u);
    EXPECT_EQ(m_tiles.GetLoadCount(), 6u);

    m_tiles.m_forceFullReload.m_defaultValue = 1.0f;
    Frame();
    EXPECT_EQ(m_tiles.GetLoadCount(), 7u);
    Frame();
    EXPECT_EQ(m_tiles.GetLoadCount(), 7u) << "once per rise";

    // A folder that is not there: no images, no job, the source is unavailable.
    EXPECT_TRUE(m_tiles.IsSourceAvailable());
    m_tiles.m_directory = m_folder + "/missing";
    EXPECT_FALSE(m_tiles.IsSourceAvailable());
    EXPECT_EQ(Frame(), 0u);
    EXPECT_TRUE(m_tiles.GetImages().empty());
    EXPECT_EQ(m_tiles.GetTileImageTexture(), nullptr);
    EXPECT_EQ(m_tiles.m_currentNumImages.GetValue(), 0.0f);
}

TEST_F(TileLoaderTest, ShrinkingTheGridPlacesTheImageOfALostCellAgain)
{
    m_tiles.m_tilesX = 3;
    m_tiles.m_tilesY = 3;
    for (int i = 1; i <= 6; ++i)
        WriteFlat("f" + std::to_string(i) + ".tga", 1000 + i, ColourOf(i));
    Frame();
    // f6 in cell 0 ... f1 in cell 5; freeing cells 3 and 4 leaves f1 in cell 5.
    ASSERT_EQ(Find("f1.tga")->m_cell, 5u);
    std::remove(Native("f3.tga").c_str());
    std::remove(Native("f2.tga").c_str());
    m_tiles.m_forceRefresh.m_defaultValue = 1.0f;
    Frame();
    ASSERT_EQ(m_tiles.GetImages().size(), 4u);
    EXPECT_EQ(Find("f1.tga")->m_cell, 5u);

    m_tiles.m_tilesX = 2;
    m_tiles.m_tilesY = 2;
    const uint32_t drawn = m_tiles.GetTileDrawCount();
    Frame();
    EXPECT_EQ(Find("f6.tga")->m_cell, 0u);
    EXPECT_EQ(Find("f5.tga")->m_cell, 1u);
    EXPECT_EQ(Find("f4.tga")->m_cell, 2u);
    EXPECT_EQ(Find("f1.tga")->m_cell, 3u) << "the first free cell";
    EXPECT_EQ(m_tiles.GetCellMap().size(), 4u);
    EXPECT_EQ(m_tiles.GetTileDrawCount(), drawn + 4) << "a new grid draws every cell";
    EXPECT_EQ(CellCentre(3), ColourOf(1));
}

TEST(TileLoaderFitTest, CropNarrowsTheUVsAndLetterboxTheRectangle)
{
    struct Case {
        int32_t fit;
        float w, h;
        Tiles::TileDraw expected;
    };
    // Cells of 100 x 100 at (200, 100).
    const Case cases[] = {
        {Tiles::kFitCrop, 200, 100, {200, 100, 100, 100, {0.5f, 1.0f}, {0.25f, 0.0f}}},
        {Tiles::kFitCrop, 100, 400, {200, 100, 100, 100, {1.0f, 0.25f}, {0.0f, 0.375f}}},
        {Tiles::kFitLetterbox, 100, 200, {225, 100, 50, 100, {1.0f, 1.0f}, {0.0f, 0.0f}}},
        {Tiles::kFitLetterbox, 400, 100, {200, 137.5f, 100, 25, {1.0f, 1.0f}, {0.0f, 0.0f}}},
        {Tiles::kFitStretch, 100, 200, {200, 100, 100, 100, {1.0f, 1.0f}, {0.0f, 0.0f}}},
        {Tiles::kFitCrop, 64, 64, {200, 100, 100, 100, {1.0f, 1.0f}, {0.0f, 0.0f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "fit " << c.fit << ", " << c.w << " x " << c.h);
        const Tiles::TileDraw d = Tiles::ComputeTileDraw(c.fit, c.w, c.h, 200, 100, 100, 100);
        EXPECT_FLOAT_EQ(d.m_x, c.expected.m_x);
        EXPECT_FLOAT_EQ(d.m_y, c.expected.m_y);
        EXPECT_FLOAT_EQ(d.m_width, c.expected.m_width);
        EXPECT_FLOAT_EQ(d.m_height, c.expected.m_height);
        for (int i = 0; i < 2; ++i) {
            EXPECT_FLOAT_EQ(d.m_uvScale[i], c.expected.m_uvScale[i]);
            EXPECT_FLOAT_EQ(d.m_uvOffset[i], c.expected.m_uvOffset[i]);
        }
    }
}

TEST_F(TileLoaderTest, CropAndLetterboxDrawTheirPixels)
{
    m_tiles.m_tilesX = 1;
    m_tiles.m_tilesY = 1;
    const Rgba red{255, 0, 0, 255};
    const Rgba green{0, 255, 0, 255};
    const Rgba blue{0, 0, 255, 255};
    // 8 x 4: red left half, green right half. Cropped to its middle half, each colour
    // covers half of the square tile.
    WriteImage("wide.tga", 8, 4, 1000, [&](int x, int) { return x < 4 ? red : green; });
    m_tiles.m_fitMode = Tiles::kFitCrop;
    Frame();
    EXPECT_EQ(Pixel(1, 8), red);
    EXPECT_EQ(Pixel(5, 8), red);
    EXPECT_EQ(Pixel(10, 8), green);
    EXPECT_EQ(Pixel(14, 8), green);

    // 4 x 8 red, letterboxed: half the tile's width, centred on the background colour.
    std::remove(Native("wide.tga").c_str());
    WriteImage("tall.tga", 4, 8, 1000, [&](int, int) { return red; });
    m_tiles.m_fitMode = Tiles::kFitLetterbox;
    m_tiles.m_backgroundColour[2] = 1.0f;
    m_tiles.m_backgroundColour[3] = 1.0f;
    m_tiles.m_forceRefresh.m_defaultValue = 1.0f;
    Frame();
    ASSERT_EQ(m_tiles.GetImages().size(), 1u);
    for (int y : {0, 8, 15}) {
        EXPECT_EQ(Pixel(3, y), blue) << y;
        EXPECT_EQ(Pixel(4, y), red) << y;
        EXPECT_EQ(Pixel(11, y), red) << y;
        EXPECT_EQ(Pixel(12, y), blue) << y;
    }

    // A new background colour draws the tile again.
    const uint32_t drawn = m_tiles.GetTileDrawCount();
    m_tiles.m_backgroundColour[1] = 1.0f;
    Frame();
    EXPECT_EQ(m_tiles.GetTileDrawCount(), drawn + 1);
    EXPECT_EQ(Pixel(0, 0), (Rgba{0, 255, 255, 255}));
}

TEST_F(TileLoaderTest, RssFeedItemsNameTheFilesAndTheArchiveComesBackAroundLoads)
{
    WriteFlat("one.tga", 1000, ColourOf(1));
    WriteFlat("two.tga", 1001, ColourOf(2));
    WriteFlat("ignored.tga", 3000, ColourOf(3));
    Scenegraph::RSSFeedNode feed;
    feed.SetItems({{Native("one.tga")}, {""}, {Native("missing.tga")}, {Native("two.tga"), "caption"}});
    m_tiles.GetRSSFeedInput().Connect(&feed);
    m_tiles.m_directory = m_folder + "/missing"; // the feed makes the source available
    EXPECT_TRUE(m_tiles.IsSourceAvailable());

    char folder[] = "/tmp/orvane-tiles-zip-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string zipPath = std::string(folder) + "/show.zip";
    Core::ZipUtils::ZipFile* archive = nullptr;
    ASSERT_TRUE(Core::ZipUtils::CreateZipFile(zipPath) && Core::ZipUtils::OpenZipFile(zipPath, &archive));
    Core::BaseFileStream::SetMountedArchive(archive);

    Frame();
    EXPECT_EQ(Core::BaseFileStream::GetMountedArchive(), archive);
    ASSERT_EQ(m_tiles.GetImages().size(), 2u);
    EXPECT_EQ(m_tiles.GetImages()[0].m_path, Native("two.tga"));
    EXPECT_EQ(m_tiles.GetImages()[1].m_path, Native("one.tga"));
    EXPECT_NE(m_tiles.GetImages()[0].m_texture, nullptr) << "read from disk while an archive is mounted";
    EXPECT_NE(m_tiles.GetImages()[1].m_texture, nullptr);

    // An undecodable file keeps its cell without texture and is tried at every refresh.
    std::ofstream(Native("two.tga"), std::ios::trunc) << "not an image";
    SetTime("two.tga", 1001);
    m_tiles.m_forceFullReload.m_defaultValue = 1.0f;
    Frame();
    EXPECT_EQ(Core::BaseFileStream::GetMountedArchive(), archive);
    ASSERT_EQ(m_tiles.GetImages().size(), 2u);
    EXPECT_EQ(m_tiles.GetImages()[0].m_texture, nullptr);
    EXPECT_EQ(m_tiles.GetImages()[0].m_cell, 0u);
    const uint32_t loads = m_tiles.GetLoadCount();
    m_tiles.m_forceRefresh.m_defaultValue = 1.0f;
    Frame();
    EXPECT_EQ(m_tiles.GetLoadCount(), loads + 1);

    Core::BaseFileStream::SetMountedArchive(nullptr);
    delete archive;
    std::remove(zipPath.c_str());
    rmdir(folder);
    m_tiles.GetRSSFeedInput().DisconnectAll();
}

TEST_F(TileLoaderTest, TheCellMapIsCappedAndAFailedTileImageGivesNoOutputLoggedOnce)
{
    WriteFlat("a.tga", 1000, ColourOf(1));
    m_tiles.m_tilesX = 300;
    m_tiles.m_tilesY = 300;
    {
        Orvane::Test::LogCapture capture;
        Frame();
        Frame();
        uint32_t lines = 0;
        for (const Orvane::Test::LogRecord& record : capture.Records())
            lines += record.text.find("exceed 65536 cells") != std::string::npos ? 1u : 0u;
        EXPECT_EQ(lines, 1u) << "logged when the map is made";
    }
    EXPECT_EQ(m_tiles.GetCellCount(), 65536u);
    EXPECT_EQ(m_tiles.GetCellMap().size(), 65536u);
    EXPECT_EQ(m_tiles.GetImages()[0].m_cell, 0u);

    // A tile image wider than any texture the device makes.
    m_tiles.m_tilesX = 2;
    m_tiles.m_tilesY = 2;
    m_tiles.m_tileImageWidth = 40000;
    m_tiles.m_outputRequested = 1;
    {
        Orvane::Test::LogCapture capture;
        Frame();
        Frame();
        uint32_t lines = 0;
        for (const Orvane::Test::LogRecord& record : capture.Records())
            lines += record.text.find("unable to borrow the tile image") != std::string::npos ? 1u : 0u;
        EXPECT_EQ(lines, 1u);
    }
    EXPECT_EQ(m_tiles.GetOutputTarget(), nullptr);
    EXPECT_EQ(m_tiles.m_outputCopy, nullptr) << "no output this frame";

    m_tiles.m_tileImageWidth = kOutput;
    Frame();
    ASSERT_NE(m_tiles.GetOutputTarget(), nullptr);
    EXPECT_NE(m_tiles.m_outputCopy, nullptr);
    EXPECT_EQ(CellCentre(0), ColourOf(1));
}

TEST_F(TileLoaderTest, OnInactiveForgetsTheImagesAndTheNextUpdateRefreshesAtOnce)
{
    WriteFlat("a.tga", 1000, ColourOf(1));
    Frame();
    ASSERT_NE(m_tiles.GetOutputTarget(), nullptr);
    m_tiles.OnInactive();
    EXPECT_EQ(m_tiles.GetOutputTarget(), nullptr);
    EXPECT_TRUE(m_tiles.GetImages().empty());
    EXPECT_EQ(m_tiles.GetRefreshCountdown(), 0.0);
    EXPECT_EQ(LockedTargets(), 0u);
    Frame();
    EXPECT_EQ(m_tiles.GetRefreshCount(), 2u);
    EXPECT_EQ(m_tiles.GetLoadCount(), 2u);

    // Lists and kind.
    EXPECT_TRUE(m_tiles.IsKindOf(3461));
    EXPECT_TRUE(m_tiles.IsKindOf(Fwd::VideoProcessingBaseNode::kTypeId));
    Scenegraph::Envelope* envelopes[16] = {};
    Scenegraph::EnvelopeList list(envelopes, 16);
    ASSERT_EQ(m_tiles.GetEnvelopes(list), 8u);
    const char* names[8] = {"Image Width",          "Image Height",       "Force Full Reload",
                            "Force Refresh",        "Refresh Rate (Seconds)", "Current Num Images",
                            "Current Num Tiles X", "Current Num Tiles Y"};
    for (int i = 0; i < 8; ++i)
        EXPECT_STREQ(envelopes[i]->m_name, names[i]);
    Core::NodeInput* inputs[16] = {};
    Scenegraph::InputList inputList(inputs, 16);
    ASSERT_GE(m_tiles.GetInputs(inputList), 3u);
    EXPECT_STREQ(inputs[0]->GetName(), "RSS Feed");
    EXPECT_STREQ(inputs[1]->GetName(), "Effect Mask");
    EXPECT_STREQ(inputs[2]->GetName(), "Alpha Image");
}

} // namespace ImageTileFileLoaderNodeTests
