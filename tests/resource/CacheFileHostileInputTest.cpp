// Malformed lookup tables, light profiles, baked nets, particle animations, BIN files and
// RealFlow caches: seeded truncations and byte mutations of valid files must load or fail
// cleanly, without reading outside the data (streams and files are read from exactly
// sized copies, so the sanitizer build catches any stray access) and without unbounded
// allocations.

#include "resource/BakedParticleAnimationData.h"
#include "resource/BakedSurfaceNet.h"
#include "resource/CubeLUTFile.h"
#include "resource/IESLightFile.h"
#include "resource/RealflowBinFrame.h"
#include "resource/RealflowData.h"
#include "resource/SurfaceNetMesher.h"

#include "Core/System/FileStream.h"
#include "Core/System/FileTestSupport.h"
#include "Core/System/MemStream.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace Orvane::OrvaneResource {
namespace {

using Bytes = std::vector<uint8_t>;

// Every truncation of short files (a sample of long ones), then mutated copies.
void Hammer(const Bytes& file, int rounds, const std::function<void(const Bytes&)>& use)
{
    ::Orvane::Test::LogCapture quiet;
    const size_t step = file.size() > 400 ? file.size() / 200 : 1;
    for (size_t length = 0; length <= file.size(); length += step) {
        SCOPED_TRACE(length);
        use(Bytes(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(length)));
    }
    std::mt19937 random(20261217);
    const uint8_t extremes[] = {0x00, 0x01, 0x7F, 0x80, 0xFE, 0xFF, '-', '9', ' ', '\n', ','};
    for (int round = 0; round < rounds; ++round) {
        Bytes copy = file;
        const int changes = 1 + static_cast<int>(random() % 8);
        for (int i = 0; i < changes; ++i) {
            const size_t at = random() % copy.size();
            copy[at] = (random() % 2 == 0) ? static_cast<uint8_t>(random()) : extremes[random() % sizeof(extremes)];
        }
        if (round % 4 == 0)
            copy.resize(random() % copy.size());
        SCOPED_TRACE(round);
        use(copy);
    }
}

Bytes FromText(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

// Files served from memory through the file provider hook, so the named-file readers
// (whole-file reads included) run without touching the disk.
class MemoryFile : public Core::FileProvider {
public:
    static Bytes& Content()
    {
        static Bytes bytes;
        return bytes;
    }
    static Core::FileProvider* Make() { return new MemoryFile; }

    bool Open(const std::string&) override
    {
        m_at = 0;
        return true;
    }
    uint64_t Read(void* buffer, uint64_t count) override
    {
        const Bytes& bytes = Content();
        const uint64_t n = std::min<uint64_t>(count, bytes.size() - m_at);
        if (n != 0)
            std::memcpy(buffer, bytes.data() + m_at, static_cast<size_t>(n));
        m_at += n;
        return n;
    }
    uint32_t GetSize() override { return static_cast<uint32_t>(Content().size()); }
    uint32_t Tell() override { return static_cast<uint32_t>(m_at); }
    void Close() override {}

private:
    uint64_t m_at = 0;
};

template <typename Loader>
void LoadFile(const Bytes& bytes, const char* name, Loader&& load)
{
    MemoryFile::Content() = bytes;
    Core::BaseFileStream::SetFileProviderFactory(&MemoryFile::Make);
    Core::BaseFileStream::SetUseFileProvider(true);
    load(std::string("\\media\\") + name);
    Core::BaseFileStream::SetUseFileProvider(false);
    Core::BaseFileStream::SetFileProviderFactory(nullptr);
}

float Touch(const CubeLUTFile& lut)
{
    float sum = 0.0f;
    // Sampled: the table may be large and mostly untouched.
    const uint32_t stride = lut.GetEntryCount() > 4096 ? lut.GetEntryCount() / 4096 : 1;
    for (uint32_t i = 0; i < lut.GetEntryCount(); i += stride)
        sum += lut.GetEntries()[i].a;
    if (lut.GetEntryCount() != 0)
        sum += lut.GetEntries()[lut.GetEntryCount() - 1].a;
    return sum;
}

TEST(CacheFileHostileInputTest, LookupTables)
{
    std::string cube = "TITLE \"t\"\nDOMAIN_MIN 0 0 0\nLUT_3D_SIZE 3\n";
    for (int i = 0; i < 27; ++i)
        cube += "0.1 0.2 0.3\n";
    LoadFile(FromText(cube), "t.cube", [](const std::string& path) {
        CubeLUTFile lut;
        EXPECT_TRUE(lut.Load(path));
        EXPECT_EQ(lut.GetEntries()[26].a, 1.0f);
    });
    Hammer(FromText(cube), 1500, [](const Bytes& bytes) {
        LoadFile(bytes, "t.cube", [](const std::string& path) {
            CubeLUTFile lut;
            lut.Load(path);
            Touch(lut);
        });
    });
    std::string threeDL = "3DMESH\nMesh 1 12\n0 512 1023\n";
    for (int i = 0; i < 27; ++i)
        threeDL += "100 2000 4095\n";
    LoadFile(FromText(threeDL), "t.3dl", [](const std::string& path) {
        CubeLUTFile lut;
        EXPECT_TRUE(lut.Load(path));
        EXPECT_EQ(lut.GetEntries()[26].r, 100.0f / 4096.0f);
    });
    Hammer(FromText(threeDL), 1500, [](const Bytes& bytes) {
        LoadFile(bytes, "t.3dl", [](const std::string& path) {
            CubeLUTFile lut;
            lut.Load(path);
            Touch(lut);
        });
    });
}

class ProfileReader : public IESLightFile {
public:
    // Walks the lists as a profile builder does.
    bool OnLoaded() override
    {
        for (const std::vector<double>& row : m_candelaValues)
            for (double v : row)
                m_sum += v;
        for (double v : m_verticalAngles)
            m_sum += v;
        return true;
    }
    double m_sum = 0.0;
};

TEST(CacheFileHostileInputTest, LightProfiles)
{
    const std::string ies = "IESNA:LM-63-2002\n[TEST] x\nTILT=NONE\n1 1000 1 3 2 1 2 0.1 0.2 0.3\n1.0 1 60\n"
                            "0 45 90\n0 90\n100 50 0\n80 40 20\n";
    LoadFile(FromText(ies), "t.ies", [](const std::string& path) {
        ProfileReader reader;
        EXPECT_TRUE(reader.Load(path));
        EXPECT_EQ(reader.m_candelaValues.size(), 2u);
    });
    Hammer(FromText(ies), 2000, [](const Bytes& bytes) {
        LoadFile(bytes, "t.ies", [](const std::string& path) {
            ProfileReader reader;
            reader.Load(path);
            EXPECT_LE(reader.m_candelaValues.size(), 64u);
        });
    });
}

Bytes NetFile()
{
    BakedSurfaceNet net;
    net.m_framesPerSecond = 15;
    net.m_gridSizeX = net.m_gridSizeY = net.m_gridSizeZ = 4;
    net.m_frames = {{0, 4}, {4, 2}};
    const uint32_t cells[6] = {BakedSurfaceNet::PackCell(1, 1, 1, 0x02), BakedSurfaceNet::PackCell(1, 0, 1, 0x10),
                               BakedSurfaceNet::PackCell(1, 1, 0, 0x20), BakedSurfaceNet::PackCell(1, 0, 0, 0x40),
                               BakedSurfaceNet::PackCell(2, 2, 2, 0xFD), BakedSurfaceNet::PackCell(3, 3, 3, 0x01)};
    net.m_cells.assign(cells, cells + 6);
    net.m_shades = {1, 2, 3, 4, 5, 6};
    Core::MemStream stream;
    EXPECT_TRUE(net.Write(stream));
    return Bytes(stream.GetData(), stream.GetData() + stream.GetSize());
}

TEST(CacheFileHostileInputTest, BakedNetsAndParticleAnimations)
{
    Hammer(NetFile(), 3000, [](const Bytes& bytes) {
        Bytes copy = bytes;
        Core::MemStream stream;
        stream.Attach(copy.data(), copy.size(), 0);
        BakedSurfaceNet net;
        if (!net.Read(stream))
            return;
        // Mesh every frame, as the playing node does.
        SurfaceNetMesher mesher;
        mesher.Allocate(net);
        for (const BakedSurfaceNet::Frame& frame : net.m_frames) {
            EXPECT_TRUE(mesher.BuildMesh(net.m_cells.data() + frame.m_firstCell, frame.m_cellCount));
            EXPECT_LE(mesher.GetTriangleCount(), frame.m_cellCount * 6);
        }
    });

    Bytes pba(16 + 8 * 2 + 18 * 3);
    const uint32_t header[4] = {2, 2, 3, 7};
    std::memcpy(pba.data(), header, 16);
    Hammer(pba, 1500, [](const Bytes& bytes) {
        Bytes copy = bytes;
        Core::MemStream stream;
        stream.Attach(copy.data(), copy.size(), 0);
        BakedParticleAnimationData data;
        if (data.Read(stream)) {
            EXPECT_EQ(data.m_records.size(), data.m_recordCount);
            EXPECT_EQ(data.m_values.size(), data.m_recordCount);
        }
    });
}

TEST(CacheFileHostileInputTest, RealflowFiles)
{
    // A BIN frame as the export writes it.
    std::vector<float> positions(5 * 4, 1.0f);
    RealflowBinFrame written;
    written.FillFromParticles(positions.data(), positions.data(), 5, 3, 25);
    ::Orvane::Test::TempFolder folder;
    ASSERT_TRUE(written.Write(folder.Path("f.bin")));
    const std::string bin = ::Orvane::Test::ReadBytes(folder.Native("f.bin"));
    LoadFile(Bytes(bin.begin(), bin.end()), "f.bin", [](const std::string& path) {
        RealflowBinFrame frame;
        EXPECT_TRUE(frame.Read(path));
        EXPECT_EQ(frame.m_particles.size(), 5u);
    });
    Hammer(Bytes(bin.begin(), bin.end()), 1500, [](const Bytes& bytes) {
        LoadFile(bytes, "f.bin", [](const std::string& path) {
            RealflowBinFrame frame;
            if (!frame.Read(path))
                return;
            EXPECT_EQ(frame.m_particles.size(), static_cast<size_t>(frame.m_particleCount));
            // Gather it like a one-frame sequence.
            RealflowData data;
            data.InitFromFirstFrame(frame, 1);
            data.CompactKeys();
        });
    });

    // A cache of a few tracks.
    RealflowData data;
    RealflowBinFrame frame;
    frame.m_particles = {{{0, 0, 0}, {0, 0, 0}, 0, 0}, {{1, 1, 1}, {0, 0, 0}, 0, 1}};
    data.InitFromFirstFrame(frame, 3);
    frame.m_particles[0].m_position[0] = 5.0f;
    data.AddFrame(frame, 1);
    data.AddFrame(frame, 2);
    data.CompactKeys();
    ASSERT_TRUE(data.SaveCache(folder.Path("c.rfa")));
    const std::string rfa = ::Orvane::Test::ReadBytes(folder.Native("c.rfa"));
    Hammer(Bytes(rfa.begin(), rfa.end()), 3000, [](const Bytes& bytes) {
        Bytes copy = bytes;
        Core::MemStream stream;
        stream.Attach(copy.data(), copy.size(), 0);
        RealflowData cache;
        if (!cache.LoadCache(stream))
            return;
        for (int32_t t = 0; t < cache.GetTrackCount(); ++t) {
            const RealflowTrack& track = cache.GetTrack(t);
            for (float time : {-1.0f, 0.0f, 0.03f, 0.05f, 0.08f, 1.0f, NAN})
                RealflowData::EvaluatePosition(track.m_compactKeys, track.m_compactKeyCount, time);
        }
        // Rows are not kept by a cache: compaction finds nothing to compact.
        cache.CompactKeys();
    });
}

} // namespace
} // namespace Orvane::OrvaneResource
