#include "fwd/ImageFileLoaderNode.h"

#include "Core/Math/Half.h"
#include "Core/System/FileStream.h"
#include "Core/System/ZipUtils.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/Texture.h"
#include "fwd/ColourRampNode.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderManager.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Format.h"
#include "platform/gpu/Resource.h"
#include "scenegraph/RSSFeedNode.h"

#include "FwdGpuTest.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace ImageFileLoaderNodeTests {

namespace Fwd = Orvane::Fwd;
namespace Core = Orvane::Core;
namespace D3D11 = Orvane::D3D11;
namespace Gpu = Orvane::Gpu;
namespace Scenegraph = Orvane::Scenegraph;

namespace {

template <typename T>
void PutLE(std::vector<uint8_t>& out, T value)
{
    uint8_t bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    out.insert(out.end(), bytes, bytes + sizeof(T));
}

void PutAttribute(std::vector<uint8_t>& out, const char* name, const char* type, const std::vector<uint8_t>& value)
{
    out.insert(out.end(), name, name + std::strlen(name) + 1);
    out.insert(out.end(), type, type + std::strlen(type) + 1);
    PutLE<int32_t>(out, static_cast<int32_t>(value.size()));
    out.insert(out.end(), value.begin(), value.end());
}

// An uncompressed scanline OpenEXR file of one RGBA colour, in half (pixel type 1) or
// 32-bit float (2) channels.
std::vector<uint8_t> MakeExr(int32_t width, int32_t height, const float colour[4], int32_t pixelType)
{
    std::vector<uint8_t> exr = {0x76, 0x2F, 0x31, 0x01, 2, 0, 0, 0};
    std::vector<uint8_t> list;
    const char* names[4] = {"A", "B", "G", "R"}; // name order, as the format stores them
    const int channelOf[4] = {3, 2, 1, 0};
    for (const char* name : names) {
        list.push_back(static_cast<uint8_t>(name[0]));
        list.push_back(0);
        PutLE<int32_t>(list, pixelType);
        list.insert(list.end(), {0, 0, 0, 0});
        PutLE<int32_t>(list, 1);
        PutLE<int32_t>(list, 1);
    }
    list.push_back(0);
    PutAttribute(exr, "channels", "chlist", list);
    PutAttribute(exr, "compression", "compression", {0});
    std::vector<uint8_t> box;
    for (int32_t v : {0, 0, width - 1, height - 1})
        PutLE<int32_t>(box, v);
    PutAttribute(exr, "dataWindow", "box2i", box);
    PutAttribute(exr, "displayWindow", "box2i", box);
    PutAttribute(exr, "lineOrder", "lineOrder", {0});
    std::vector<uint8_t> one;
    PutLE<float>(one, 1.0f);
    PutAttribute(exr, "pixelAspectRatio", "float", one);
    std::vector<uint8_t> centre;
    PutLE<float>(centre, 0.0f);
    PutLE<float>(centre, 0.0f);
    PutAttribute(exr, "screenWindowCenter", "v2f", centre);
    PutAttribute(exr, "screenWindowWidth", "float", one);
    exr.push_back(0);

    std::vector<std::vector<uint8_t>> blocks;
    for (int32_t y = 0; y < height; ++y) {
        std::vector<uint8_t> data;
        for (int channel : channelOf)
            for (int32_t x = 0; x < width; ++x) {
                if (pixelType == 1)
                    PutLE<uint16_t>(data, Core::FloatToHalf(colour[channel]));
                else
                    PutLE<float>(data, colour[channel]);
            }
        std::vector<uint8_t> block;
        PutLE<int32_t>(block, y);
        PutLE<int32_t>(block, static_cast<int32_t>(data.size()));
        block.insert(block.end(), data.begin(), data.end());
        blocks.push_back(block);
    }
    uint64_t offset = exr.size() + 8 * static_cast<uint64_t>(height);
    for (const auto& block : blocks) {
        PutLE<uint64_t>(exr, offset);
        offset += block.size();
    }
    for (const auto& block : blocks)
        exr.insert(exr.end(), block.begin(), block.end());
    return exr;
}

uint32_t LockedTargets(const D3D11::RenderTargetCache& cache)
{
    uint32_t count = 0;
    for (const auto* entry : cache.GetEntries(D3D11::RenderTargetCache::kRenderTargets))
        count += entry->IsLocked() ? 1u : 0u;
    return count;
}

class ImageFileLoaderTest : public Orvane::Test::FwdGpuTest {
protected:
    void SetUp() override
    {
        FwdGpuTest::SetUp();
        char folder[] = "/tmp/orvane-loader-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        m_folder = folder;
        const float red[4] = {1.0f, 0.0f, 0.0f, 1.0f};
        const float green[4] = {0.0f, 1.0f, 0.0f, 0.5f};
        const float blue[4] = {0.0f, 0.0f, 1.0f, 1.0f};
        Write("red.exr", MakeExr(4, 4, red, 1));
        Write("green.exr", MakeExr(8, 8, green, 1));
        Write("blue32.exr", MakeExr(4, 4, blue, 2));
        m_manager = new Fwd::RenderManager();
        m_manager->BeginFrame();
        m_context.Reset();
        m_context.m_renderManager = m_manager;
        m_context.m_time = m_context.m_globalTime = 1.0;
        m_targetsBefore = LockedTargets(*Cache());
    }
    void TearDown() override
    {
        m_manager->BeginFrame();
        m_manager->Release();
        m_device->GetDeviceContext()->ClearState();
        for (const char* name : {"red.exr", "green.exr", "blue32.exr"})
            std::remove(Path(name).c_str());
        rmdir(m_folder.c_str());
        FwdGpuTest::TearDown();
    }
    std::string Path(const char* name) const { return m_folder + "/" + name; }
    void Write(const char* name, const std::vector<uint8_t>& bytes)
    {
        std::ofstream file(Path(name), std::ios::binary);
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // One frame's visit: envelopes at the frame time, then Submit, then the queued jobs;
    // the frame's lists are emptied again so that no entry outlives the test's loader.
    void Frame(Fwd::ImageFileLoaderNode& loader)
    {
        m_manager->BeginFrame();
        loader.EvaluateEnvelopes(m_context, m_context.m_time, 0);
        loader.Submit(m_context, *m_manager);
        m_queued = loader.GetJob()->m_usageRefCount;
        m_manager->RunPreRenderJobs(m_context);
        m_manager->BeginFrame();
    }
    void ExpectTally(uint32_t kept) { EXPECT_EQ(LockedTargets(*Cache()), m_targetsBefore + kept); }

    std::string m_folder;
    Fwd::RenderManager* m_manager = nullptr;
    Fwd::RenderContext m_context;
    uint32_t m_targetsBefore = 0;
    uint32_t m_queued = 0; // queue entries of the loader's job in the last frame
};

// A loader that records what its processing delivers to the chain.
class Loader : public Fwd::ImageFileLoaderNode {
public:
    Loader() { SetEndTime(1000.0); }
    void ProcessImage(Fwd::RenderContext& context, D3D11::RenderTarget** colourOut,
                      D3D11::RenderTarget* source) override
    {
        ImageFileLoaderNode::ProcessImage(context, colourOut, source);
        ++m_processed;
        m_lastFormat = *colourOut ? (*colourOut)->GetDesc().Format : 0;
        m_lastWidth = *colourOut ? (*colourOut)->GetWidth() : 0;
        if (*colourOut)
            m_lastBytes = Orvane::Test::FwdGpuTest::ReadBack((*colourOut)->GetTexture()->GetTexture2D());
    }
    int m_processed = 0;
    uint32_t m_lastFormat = 0;
    uint32_t m_lastWidth = 0;
    std::vector<uint8_t> m_lastBytes;
};

} // namespace

TEST_F(ImageFileLoaderTest, ANewFilenameReplacesTheImageInTheSameFrame)
{
    Loader loader;
    loader.m_fileName = Path("red.exr");
    Frame(loader);
    ASSERT_NE(loader.GetTexture(), nullptr);
    EXPECT_EQ(loader.GetTexture()->GetDesc().Width, 4u);
    EXPECT_EQ(m_queued, 1u);
    EXPECT_EQ(loader.m_processed, 1);
    EXPECT_EQ(loader.m_lastWidth, 4u);
    ExpectTally(0); // no consumer: the chain's targets all go back

    loader.m_fileName = Path("green.exr");
    Frame(loader);
    ASSERT_NE(loader.GetTexture(), nullptr);
    EXPECT_EQ(loader.GetTexture()->GetDesc().Width, 8u);
    EXPECT_EQ(loader.m_lastWidth, 8u) << "the new image in the same frame";
    EXPECT_EQ(loader.GetPreviousName(), Path("red.exr"));
    EXPECT_NE(loader.GetPreviousTexture(), nullptr) << "kept until the next load";
    EXPECT_EQ(loader.GetLoadCount(), 2u);

    // The same name again loads nothing; the job still runs every frame.
    Frame(loader);
    EXPECT_EQ(loader.GetLoadCount(), 2u);
    EXPECT_EQ(loader.m_processed, 3);

    // A consumer's request keeps the output copy.
    loader.m_outputRequested = 1;
    Frame(loader);
    ASSERT_NE(loader.m_outputCopy, nullptr);
    ExpectTally(1);
    loader.OnInactive();
    ExpectTally(0);
}

TEST_F(ImageFileLoaderTest, ForceReloadFiresOnARiseThroughOneHalf)
{
    Loader loader;
    loader.m_fileName = Path("red.exr");
    Frame(loader);
    ASSERT_EQ(loader.GetLoadCount(), 1u);
    struct Step {
        float value;
        uint32_t loads;
    };
    // 0 -> 1 reloads once; staying at 1 does not; 0.5 exactly neither arms nor fires.
    for (const Step& s : {Step{1.0f, 2}, Step{1.0f, 2}, Step{0.0f, 2}, Step{0.5f, 2}, Step{1.0f, 2}, Step{0.0f, 2},
                          Step{1.0f, 3}}) {
        loader.GetForceReloadEnvelope().m_defaultValue = s.value;
        Frame(loader);
        EXPECT_EQ(loader.GetLoadCount(), s.loads) << "at " << s.value;
    }
    ExpectTally(0);
}

TEST_F(ImageFileLoaderTest, HalfFloatStaysHalfFloatAndFullFloatArrivesAsRgba8)
{
    Loader loader;
    loader.m_fileName = Path("green.exr");
    Frame(loader);
    EXPECT_EQ(loader.GetTexture()->GetDesc().Format, static_cast<uint32_t>(Gpu::FORMAT_R16G16B16A16_FLOAT));
    EXPECT_EQ(loader.m_lastFormat, static_cast<uint32_t>(Gpu::FORMAT_R16G16B16A16_FLOAT));
    ASSERT_GE(loader.m_lastBytes.size(), 8u);
    uint16_t halves[4];
    std::memcpy(halves, loader.m_lastBytes.data(), 8);
    EXPECT_EQ(Core::HalfToFloat(halves[1]), 1.0f);
    EXPECT_EQ(Core::HalfToFloat(halves[3]), 0.5f);

    loader.m_fileName = Path("blue32.exr");
    Frame(loader);
    EXPECT_EQ(loader.GetTexture()->GetDesc().Format, static_cast<uint32_t>(Gpu::FORMAT_R32G32B32A32_FLOAT));
    EXPECT_EQ(loader.m_lastFormat, static_cast<uint32_t>(Gpu::FORMAT_R8G8B8A8_UNORM));
    ASSERT_GE(loader.m_lastBytes.size(), 4u);
    EXPECT_EQ(loader.m_lastBytes[0], 0);
    EXPECT_EQ(loader.m_lastBytes[2], 255);
    ExpectTally(0);
}

TEST_F(ImageFileLoaderTest, AnRssFeedSuppliesTheNameAndOtherNodesLeaveTheFilename)
{
    Loader loader;
    loader.m_fileName = Path("red.exr");
    Scenegraph::RSSFeedNode feed;
    feed.SetItems({{Path("green.exr"), "a caption"}, {Path("blue32.exr")}});
    loader.GetFilenameSourceInput().Connect(&feed);
    Frame(loader);
    EXPECT_EQ(loader.GetLoadedName(), Path("green.exr"));
    feed.SetCurrentItem(1);
    Frame(loader);
    EXPECT_EQ(loader.GetLoadedName(), Path("blue32.exr"));
    loader.GetFilenameSourceInput().DisconnectAll();

    Fwd::ColourRampNode other;
    loader.GetFilenameSourceInput().Connect(&other);
    Frame(loader);
    EXPECT_EQ(loader.GetLoadedName(), Path("red.exr"));
    loader.GetFilenameSourceInput().DisconnectAll();
    ExpectTally(0);
}

TEST_F(ImageFileLoaderTest, MissingFilesDeliverNothingAreRetriedAndTheArchiveComesBack)
{
    char folder[] = "/tmp/orvane-loader-zip-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string zipPath = std::string(folder) + "/show.zip";
    Core::ZipUtils::ZipFile* archive = nullptr;
    ASSERT_TRUE(Core::ZipUtils::CreateZipFile(zipPath) && Core::ZipUtils::OpenZipFile(zipPath, &archive));
    Core::BaseFileStream::SetMountedArchive(archive);

    Loader loader;
    loader.m_outputRequested = 1;
    for (const std::string& name : {std::string(), Path("missing.exr")}) {
        loader.m_fileName = name;
        const uint32_t loads = loader.GetLoadCount();
        Frame(loader);
        Frame(loader);
        EXPECT_EQ(loader.GetTexture(), nullptr) << name;
        EXPECT_EQ(loader.GetLoadCount(), loads + 2) << "tried again at every update";
        EXPECT_EQ(loader.m_processed, 0);
        EXPECT_EQ(m_queued, 0u) << "no job without an image";
        EXPECT_EQ(loader.m_outputCopy, nullptr);
        EXPECT_EQ(Core::BaseFileStream::GetMountedArchive(), archive) << "after a failed load";
    }
    // A file on disk loads while an archive is mounted, and the archive is back afterwards.
    loader.m_fileName = Path("red.exr");
    Frame(loader);
    EXPECT_NE(loader.GetTexture(), nullptr);
    EXPECT_EQ(Core::BaseFileStream::GetMountedArchive(), archive);
    // The image going away gives back the output copy.
    loader.m_fileName = Path("missing.exr");
    Frame(loader);
    EXPECT_EQ(loader.m_outputCopy, nullptr);
    ExpectTally(0);

    Core::BaseFileStream::SetMountedArchive(nullptr);
    delete archive;
    std::remove(zipPath.c_str());
    rmdir(folder);
}

} // namespace ImageFileLoaderNodeTests
