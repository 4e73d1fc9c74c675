// The RealFlow, Substance and Alembic particle cache importers and resources.
#include "Core/System/FileStream.h"
#include "Core/System/ZipUtils.h"
#include "FXBase/Application/Document.h"
#include "FXBase/Application/FactoryManager.h"
#include "FXBase/Effect/Effect.h"
#include "FXBase/Property/Property.h"
#include "FXBase/Resource/Resource.h"
#include "FXBase/Resource/ResourceImporter.h"
#include "LogCapture.h"
#include "fwdfx/FwdABCParticleCacheResource.h"
#include "fwdfx/FwdFactory.h"
#include "fwdfx/FwdRealflowResource.h"
#include "fwdfx/FwdSubstanceResource.h"
#include "fwdfx/LoadABCParticleCache.h"
#include "fwdfx/LoadFwdSubstanceResource.h"
#include "fwdfx/LoadRealflowData.h"
#include "platform/window/OpenFileDialog.h"
#include "resource/RealflowBinFrame.h"
#include "resource/RealflowData.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace ParticleDataResourcesTests {

using namespace Orvane;

class ParticleDataResourcesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_folder =
            std::filesystem::temp_directory_path() / ("orvane_particle_data_resources_" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_folder);
        auto* factories = new FXBase::FactoryManager();
        auto* factory = new FXBase::Factory();
        ASSERT_TRUE(FwdFX::FillFwdFactory(*factory));
        factories->AddFactory(factory);
        ASSERT_TRUE(m_document.Initialise());
        m_document.SetFactoryManager(factories);
        factories->Release();
        FXBase::Document::SetCurrent(&m_document);
        FwdFX::LoadRealflowData::SetLastChoice(1);
    }
    void TearDown() override
    {
        Core::BaseFileStream::SetMountedArchive(nullptr);
        FXBase::Document::SetCurrent(nullptr);
        m_document.ReleaseContents();
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }

    std::string PathOf(const std::string& name) const { return (m_folder / name).string(); }

    // A BIN frame of `count` particles (ids 0 ...) moving along x by one unit a frame; the
    // ids listed in `absent` are left out.
    std::string WriteFrame(const std::string& name, int32_t frame, int32_t count, std::vector<int32_t> absent = {})
    {
        std::vector<float> positions, velocities;
        for (int32_t i = 0; i < count; ++i) {
            positions.insert(positions.end(), {static_cast<float>(frame), static_cast<float>(i), 0.0f, 1.0f});
            velocities.insert(velocities.end(), {1.0f, 0.0f, 0.0f, 0.0f});
        }
        OrvaneResource::RealflowBinFrame bin;
        bin.FillFromParticles(positions.data(), velocities.data(), count, frame, 25);
        for (int32_t id : absent)
            std::erase_if(bin.m_particles, [id](const auto& p) { return p.m_id == id; });
        bin.m_particleCount = static_cast<int32_t>(bin.m_particles.size());
        const std::string path = PathOf(name);
        EXPECT_TRUE(bin.Write(path));
        return path;
    }
    static std::string ReadBytes(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // A cache whose tracks come from `tracks` particles over two frames.
    std::string WriteCache(const std::string& name, int32_t tracks)
    {
        OrvaneResource::RealflowBinFrame frame;
        std::vector<float> positions(4 * static_cast<size_t>(tracks), 0.0f), velocities(positions.size(), 0.0f);
        frame.FillFromParticles(positions.data(), velocities.data(), tracks, 0, 25);
        OrvaneResource::RealflowData data;
        data.InitFromFirstFrame(frame, 2);
        data.AddFrame(frame, 1);
        data.CompactKeys();
        const std::string path = PathOf(name);
        EXPECT_TRUE(data.SaveCache(path));
        return path;
    }
    FXBase::ResourceImporter* MakeImporter(const char* classId, const std::string& path)
    {
        FXBase::ResourceImporter* importer = m_document.CreateResourceImporter(classId);
        EXPECT_NE(importer, nullptr) << classId;
        if (importer)
            importer->FindProperty("", "Filename")->SetValueText(path.c_str());
        return importer;
    }
    void MountArchive(const std::vector<std::pair<std::string, std::string>>& entries)
    {
        const std::string path = PathOf("show.zip");
        ASSERT_TRUE(Core::ZipUtils::CreateZipFile(path));
        Core::ZipUtils::ZipFile* raw = nullptr;
        ASSERT_TRUE(Core::ZipUtils::OpenZipFileForWriting(path, &raw, true));
        for (const auto& [name, bytes] : entries)
            ASSERT_TRUE(Core::ZipUtils::AddDataToZip(raw, bytes.data(), bytes.size(), name));
        delete raw;
        ASSERT_TRUE(Core::ZipUtils::OpenZipFile(path, &raw));
        m_archive.reset(raw);
        Core::BaseFileStream::SetMountedArchive(raw);
    }

    FXBase::Document m_document;
    std::filesystem::path m_folder;
    std::unique_ptr<Core::ZipUtils::ZipFile> m_archive;
};

TEST_F(ParticleDataResourcesTest, AChosenFrameNamesTheSequenceAndItsCache)
{
    WriteFrame("fluid_00000.bin", 0, 3);
    WriteFrame("fluid_00001.bin", 1, 3, {1});
    WriteFrame("fluid_00002.bin", 2, 3);
    const std::string chosen = PathOf("fluid_00042.bin");
    FXBase::ResourceImporter* importer = MakeImporter(FwdFX::LoadRealflowData::kClassId, chosen);
    importer->FindProperty("", "Spline Optimisation Enabled")->SetValueString("0");
    FXBase::Resource* resource = nullptr;
    ASSERT_TRUE(importer->CreateResource(&resource));
    auto* realflow = dynamic_cast<FwdFX::FwdRealflowResource*>(resource);
    ASSERT_NE(realflow, nullptr);
    EXPECT_EQ(importer->GetLastResource(), realflow);
    EXPECT_EQ(realflow->GetName(), chosen.substr(1));
    EXPECT_EQ(realflow->GetTypeName(), "Realflow Bin Sequence");
    EXPECT_EQ(realflow->GetNodeClassId(), "");
    EXPECT_EQ(realflow->GetResourceKind(), FXBase::kResourceKindCache);
    EXPECT_EQ(realflow->GetCachePath(), PathOf("fluid_00.rfa"));
    EXPECT_EQ(realflow->GetFrameFiles(),
              (std::vector<std::string>{PathOf("fluid_00000.bin"), PathOf("fluid_00001.bin"), PathOf("fluid_00002.bin")}));

    // "0": every valid key is kept (particle 1 is missing from the middle frame).
    const OrvaneResource::RealflowData* data = FwdFX::GetResourceData(realflow);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->GetFrameCount(), 3);
    EXPECT_EQ(data->GetTrack(data->GetTrackOfId(0)).m_compactKeyCount, 3);
    EXPECT_EQ(data->GetTrack(data->GetTrackOfId(1)).m_compactKeyCount, 2);

    // The cache was written beside the sequence and is what the project lists.
    EXPECT_TRUE(std::filesystem::exists(PathOf("fluid_00.rfa")));
    std::vector<std::string> files;
    importer->GetFiles(files);
    EXPECT_EQ(files, std::vector<std::string>{PathOf("fluid_00.rfa")});
    realflow->Release();
    importer->Release();
}

TEST_F(ParticleDataResourcesTest, SequencesThatAreNotFound)
{
    WriteFrame("spray_00001.bin", 1, 2);
    WriteFrame("spray_00002.bin", 2, 2);
    WriteFrame("abc000.bin", 0, 2);
    std::ofstream(PathOf("notbin_00000.bin")) << "not a particle file";
    const struct {
        const char* chosen;
        const char* why;
    } cases[] = {
        {"spray_00001.bin", "the sequence starts at 001"},
        {"abc000.bin", "a base name of three characters"},
        {"ab.bin", "a name of three characters or fewer"},
        {"notbin_00000.bin", "a first file that is no BIN file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        const std::string path = PathOf(c.chosen);
        FXBase::ResourceImporter* importer = MakeImporter(FwdFX::LoadRealflowData::kClassId, path);
        Orvane::Test::LogCapture log;
        FXBase::Resource* resource = reinterpret_cast<FXBase::Resource*>(0x10);
        EXPECT_FALSE(importer->CreateResource(&resource));
        EXPECT_EQ(resource, nullptr);
        EXPECT_TRUE(log.Contains("unable to load realflow data: " + path));
        importer->Release();
    }
    EXPECT_FALSE(std::filesystem::exists(PathOf("spray_00.rfa")));

    // An empty "Filename" keeps an unloaded resource.
    FXBase::ResourceImporter* empty = MakeImporter(FwdFX::LoadRealflowData::kClassId, "");
    FXBase::Resource* resource = nullptr;
    EXPECT_TRUE(empty->CreateResource(&resource));
    ASSERT_NE(resource, nullptr);
    EXPECT_FALSE(resource->IsLoaded());
    resource->Release();
    empty->Release();
}

TEST_F(ParticleDataResourcesTest, AnOlderOrForeignCacheIsIgnoredAndRewritten)
{
    const std::string bin = WriteFrame("drops_00000.bin", 0, 3);
    WriteFrame("drops_00001.bin", 1, 3);
    const std::string cache = PathOf("drops_00.rfa");
    const auto binTime = std::filesystem::last_write_time(bin);

    // A cache at least as new as the sequence is trusted: it holds 5 tracks, the files 3.
    WriteCache("drops_00.rfa", 5);
    std::filesystem::last_write_time(cache, binTime + std::chrono::seconds(10));
    auto* realflow = new FwdFX::FwdRealflowResource(nullptr);
    ASSERT_TRUE(realflow->Load(bin, true));
    EXPECT_EQ(realflow->GetData()->GetTrackCount(), 5);
    EXPECT_TRUE(realflow->GetFrameFiles().empty());

    // Older than the sequence: read again and rewritten.
    WriteCache("drops_00.rfa", 5);
    std::filesystem::last_write_time(cache, binTime - std::chrono::seconds(10));
    ASSERT_TRUE(realflow->Load(bin, true));
    EXPECT_EQ(realflow->GetData()->GetTrackCount(), 3);
    EXPECT_EQ(realflow->GetFrameFiles().size(), 2u);
    EXPECT_GE(std::filesystem::last_write_time(cache), binTime);
    Core::FileStream rewritten;
    ASSERT_TRUE(rewritten.Open(cache));
    OrvaneResource::RealflowData reread;
    ASSERT_TRUE(reread.LoadCache(rewritten));
    EXPECT_EQ(reread.GetTrackCount(), 3);
    rewritten.Close();

    // New but of another kind: ignored and rewritten too.
    std::ofstream(cache, std::ios::binary | std::ios::trunc) << "not a track cache";
    std::filesystem::last_write_time(cache, binTime + std::chrono::seconds(20));
    ASSERT_TRUE(realflow->Load(bin, true));
    EXPECT_EQ(realflow->GetData()->GetTrackCount(), 3);
    EXPECT_NE(ReadBytes(cache), "not a track cache");
    realflow->Release();
}

TEST_F(ParticleDataResourcesTest, InAProjectArchiveTheCacheIsTakenAsItIsAndNeverWritten)
{
    const std::string frame0 = ReadBytes(WriteFrame("wave_00000.bin", 0, 2));
    const std::string frame1 = ReadBytes(WriteFrame("wave_00001.bin", 1, 2));
    const std::string cache = ReadBytes(WriteCache("wave_00.rfa", 7));
    MountArchive({{"rf\\wave_00000.bin", frame0}, {"rf\\wave_00001.bin", frame1}, {"cached\\wave_00.rfa", cache},
                  {"cached\\wave_00000.bin", frame0}});

    // The cache is used without looking at times (archive entries have none).
    auto* cached = new FwdFX::FwdRealflowResource(nullptr);
    ASSERT_TRUE(cached->Load("cached\\wave_00042.bin", true));
    EXPECT_EQ(cached->GetData()->GetTrackCount(), 7);
    cached->Release();

    // Without a cache the sequence is read from the archive and no cache is written.
    auto* sequence = new FwdFX::FwdRealflowResource(nullptr);
    ASSERT_TRUE(sequence->Load("rf\\wave_00000.bin", true));
    EXPECT_EQ(sequence->GetData()->GetTrackCount(), 2);
    EXPECT_EQ(sequence->GetFrameFiles().size(), 2u);
    EXPECT_FALSE(std::filesystem::exists("rf/wave_00.rfa"));
    sequence->Release();
}

TEST_F(ParticleDataResourcesTest, TheOptionFollowsTheLastChoice)
{
    WriteFrame("line_00000.bin", 0, 1);
    for (int32_t f = 1; f < 12; ++f)
        WriteFrame("line_000" + std::string(f < 10 ? "0" : "") + std::to_string(f) + ".bin", f, 1);
    const std::string chosen = PathOf("line_00000.bin");

    // No options dialog here: the last choice is written to the property and kept.
    FwdFX::LoadRealflowData::SetLastChoice(0);
    FXBase::ResourceImporter* importer = MakeImporter(FwdFX::LoadRealflowData::kClassId, "");
    Platform::SetOpenFileDialogAnswer(chosen);
    ASSERT_TRUE(importer->ShowImportDialog(nullptr, nullptr, nullptr));
    EXPECT_EQ(Platform::GetLastOpenFileDialogRequest().m_title, "Load Realflow Data");
    EXPECT_EQ(Platform::GetLastOpenFileDialogRequest().m_filter[0], "Realflow Data Files (*.bin)");
    EXPECT_EQ(importer->FindProperty("", "Filename")->GetValueString(), chosen);
    EXPECT_EQ(importer->FindProperty("", "Spline Optimisation Enabled")->GetValueString(), "0");
    EXPECT_EQ(FwdFX::LoadRealflowData::GetLastChoice(), 0);
    EXPECT_FALSE(importer->AcceptsExtension(".bin"));

    // A straight track: every key with the option off, fewer with it on.
    FXBase::Resource* kept = nullptr;
    ASSERT_TRUE(importer->CreateResource(&kept));
    const OrvaneResource::RealflowData* all = FwdFX::GetResourceData(dynamic_cast<FwdFX::FwdRealflowResource*>(kept));
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(all->GetTrack(0).m_compactKeyCount, 12);
    kept->Release();
    std::filesystem::remove(PathOf("line_00.rfa"));
    importer->FindProperty("", "Spline Optimisation Enabled")->SetValueString("1");
    FXBase::Resource* optimised = nullptr;
    ASSERT_TRUE(importer->CreateResource(&optimised));
    EXPECT_LT(FwdFX::GetResourceData(dynamic_cast<FwdFX::FwdRealflowResource*>(optimised))->GetTrack(0).m_compactKeyCount,
              12);
    optimised->Release();
    importer->Release();
}

TEST_F(ParticleDataResourcesTest, SubstancePackagesNeverLoad)
{
    const std::string path = PathOf("wood.sbsar");
    std::ofstream(path) << "package";
    FXBase::ResourceImporter* importer = MakeImporter(FwdFX::LoadFwdSubstanceResource::kClassId, path);
    EXPECT_TRUE(importer->AcceptsExtension(".SBSAR"));
    std::vector<std::string> files;
    importer->GetFiles(files);
    EXPECT_EQ(files, std::vector<std::string>{path});
    Orvane::Test::LogCapture log;
    FXBase::Resource* resource = reinterpret_cast<FXBase::Resource*>(0x10);
    EXPECT_FALSE(importer->CreateResource(&resource));
    EXPECT_EQ(resource, nullptr);
    ASSERT_EQ(log.Records().size(), 1u);
    EXPECT_EQ(log.Records()[0].level, 2);
    EXPECT_EQ(log.Records()[0].text, "unable to load Substance file: " + path);
    importer->Release();

    FXBase::ResourceImporter* empty = MakeImporter(FwdFX::LoadFwdSubstanceResource::kClassId, "");
    ASSERT_TRUE(empty->CreateResource(&resource));
    auto* substance = dynamic_cast<FwdFX::FwdSubstanceResource*>(resource);
    ASSERT_NE(substance, nullptr);
    EXPECT_FALSE(substance->IsLoaded());
    EXPECT_EQ(substance->GetTypeName(), "Substance Material");
    EXPECT_EQ(substance->GetResourceKind(), FXBase::kResourceKindLookup);
    EXPECT_EQ(substance->GetInfo(), "");
    substance->SetLoadTime(1.5f);
    EXPECT_EQ(substance->GetInfo(), "Loaded in 1.50s");
    substance->RenderTextures(nullptr);

    // The material node takes it in its "Substance" group.
    substance->SetId(3);
    FXBase::Effect* node = m_document.CreateEffect("3EA6A63B-008E-56BF-9E89-DD5BD3E3870B");
    ASSERT_NE(node, nullptr);
    node->AddPropertyResource("Substance", "Substance SBS", "0", nullptr);
    substance->ApplyToNode(node);
    EXPECT_EQ(node->FindProperty("Substance", "Substance SBS")->GetValueString(), "3");
    node->Release();
    substance->Release();
    empty->Release();
}

TEST_F(ParticleDataResourcesTest, AlembicParticleCachesAreMadeByTheirScene)
{
    FXBase::ResourceImporter* importer = MakeImporter(FwdFX::LoadABCParticleCache::kClassId, "\\scenes\\rain.abc");
    EXPECT_TRUE(importer->ShowImportDialog(nullptr, nullptr, nullptr));
    FXBase::Resource* resource = reinterpret_cast<FXBase::Resource*>(0x10);
    EXPECT_TRUE(importer->CreateResource(&resource));
    EXPECT_EQ(resource, reinterpret_cast<FXBase::Resource*>(0x10));
    std::vector<std::string> files;
    importer->GetFiles(files);
    EXPECT_TRUE(files.empty());

    // What the scene resource does for its system 0.
    auto* cache = new FwdFX::FwdABCParticleCacheResource(importer);
    auto* system = reinterpret_cast<OrvaneResource::ABCParticleSystem*>(0x20);
    EXPECT_TRUE(cache->SetParticleSystem("\\scenes\\rain.abc 0: drops", system));
    EXPECT_EQ(cache->GetName(), "\\scenes\\rain.abc 0: drops");
    EXPECT_EQ(cache->GetTypeName(), "Alembic Particle Cache");
    EXPECT_EQ(FwdFX::GetResourceData(cache), system);
    cache->Release();
    importer->Release();
}

} // namespace ParticleDataResourcesTests
