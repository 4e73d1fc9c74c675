// The baked cache importers and resources: particle caches, clone caches and field caches,
// with the streams they own.
#include "Core/System/FileStream.h"
#include "Core/System/ZipUtils.h"
#include "FXBase/Application/Document.h"
#include "FXBase/Application/FactoryManager.h"
#include "FXBase/Effect/Effect.h"
#include "FXBase/Property/Property.h"
#include "FXBase/Resource/Resource.h"
#include "FXBase/Resource/ResourceImporter.h"
#include "LogCapture.h"
#include "d3d11/VideoReaderServices.h"
#include "fwd/BakedCloneStream.h"
#include "fwd/ParticleGPUCacheStream.h"
#include "fwdfx/FwdBakedCloneStreamResource.h"
#include "fwdfx/FwdFactory.h"
#include "fwdfx/FwdFieldCacheResource.h"
#include "fwdfx/FwdParticleCacheResource.h"
#include "fwdfx/LoadFieldCache.h"
#include "fwdfx/LoadFwdBakedCloneStream.h"
#include "fwdfx/LoadParticleCache.h"
#include "fwdfx/LoadFwdSubstanceResource.h"
#include "platform/window/OpenFileDialog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace CacheResourcesTests {

using namespace Orvane;

// Little-endian file bytes.
class Bytes {
public:
    Bytes& U32(uint32_t value) { return Raw(&value, 4); }
    Bytes& F32(float value) { return Raw(&value, 4); }
    Bytes& U64(uint64_t value) { return Raw(&value, 8); }
    Bytes& Fill(size_t count, char byte = '\0')
    {
        m_bytes.append(count, byte);
        return *this;
    }
    Bytes& PadTo(size_t size)
    {
        if (m_bytes.size() < size)
            m_bytes.append(size - m_bytes.size(), '\0');
        return *this;
    }
    size_t Size() const { return m_bytes.size(); }
    const std::string& Get() const { return m_bytes; }

private:
    Bytes& Raw(const void* data, size_t size)
    {
        m_bytes.append(static_cast<const char*>(data), size);
        return *this;
    }
    std::string m_bytes;
};

// A particle cache with `frames` index entries (frame k at offset 1000 + k); from version 3
// on with the rate record.
Bytes ParticleCache(uint32_t version, uint32_t particles, uint32_t frames, uint32_t fps)
{
    Bytes b;
    b.U32(version).U32(particles).U32(frames).U32(0).U64(1680000);
    if (version > 2)
        b.U32(fps).Fill(12);
    for (uint32_t k = 0; k < frames; ++k) {
        b.U64(1000 + k).U32(0x1F).U32(version == 1 ? 0 : 3);
        b.U64(16 * particles).U64(8 * particles);
        if (version != 1)
            b.U64(16 * particles).U64(8 * particles).U64(16 * particles + k);
    }
    return b;
}

// A clone cache: header, then one section per entry of `counts` whose records carry the
// frame number in their first byte.
Bytes CloneCache(uint32_t maxClones, const std::vector<uint32_t>& counts, uint32_t frames)
{
    Bytes b;
    b.U32(1).U32(frames).U32(maxClones).F32(24.0f);
    for (uint32_t i = 0; i < counts.size(); ++i) {
        b.U32(i).U32(counts[i]);
        for (uint32_t r = 0; r < counts[i]; ++r)
            b.Fill(1, static_cast<char>('a' + i)).Fill(Fwd::BakedCloneStream::kRecordSize - 1);
    }
    return b;
}

// A field cache header of 36 bytes and its frame table.
struct FieldHeader {
    uint32_t frames = 2;
    uint32_t tableSize = 2;
    uint32_t largestWords = 4;
    std::vector<uint64_t> offsets = {52, 68};
    size_t padTo = 84;
};

std::string FieldCache(const FieldHeader& h)
{
    Bytes b;
    b.U32(1).U32(32).U32(16).U32(8).U32(h.frames).U32(h.tableSize).U32(h.largestWords).U32(0).F32(25.0f);
    for (uint64_t offset : h.offsets)
        b.U64(offset);
    return b.PadTo(h.padTo).Get();
}

// The field streamer the tests register in place of the video library's: it counts the
// records it started on and, when it goes, reads the file it played from, which must
// still be open then.
class RecordingStreamer : public D3D11::BaseVideoStreamPrefetcher {
public:
    static inline int s_started = 0;
    static inline int s_deleted = 0;
    static inline bool s_fail = false;

    ~RecordingStreamer() override
    {
        if (m_info && m_info->stream)
            m_sizeAtEnd = m_info->stream->GetSize();
        ++s_deleted;
    }
    bool Start(D3D11::FieldCacheStreamInfo* info) override
    {
        if (s_fail)
            return false;
        m_info = info;
        ++s_started;
        return true;
    }

private:
    D3D11::FieldCacheStreamInfo* m_info = nullptr;
    uint64_t m_sizeAtEnd = 0;
};

class CacheResourcesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_folder = std::filesystem::temp_directory_path() / ("orvane_cache_resources_" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_folder);
        auto* factories = new FXBase::FactoryManager();
        auto* factory = new FXBase::Factory();
        ASSERT_TRUE(FwdFX::FillFwdFactory(*factory));
        factories->AddFactory(factory);
        ASSERT_TRUE(m_document.Initialise());
        m_document.SetFactoryManager(factories);
        factories->Release();
        FXBase::Document::SetCurrent(&m_document);
        m_savedMaker = D3D11::GetVideoReaderServices().makeVideoStreamPrefetcher;
        D3D11::GetVideoReaderServices().makeVideoStreamPrefetcher = []() -> D3D11::BaseVideoStreamPrefetcher* {
            return new RecordingStreamer();
        };
        RecordingStreamer::s_started = 0;
        RecordingStreamer::s_deleted = 0;
        RecordingStreamer::s_fail = false;
    }
    void TearDown() override
    {
        D3D11::GetVideoReaderServices().makeVideoStreamPrefetcher = m_savedMaker;
        Core::BaseFileStream::SetMountedArchive(nullptr);
        FXBase::Document::SetCurrent(nullptr);
        m_document.ReleaseContents();
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }

    std::string WriteFile(const std::string& name, const std::string& bytes)
    {
        const std::filesystem::path path = m_folder / name;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }
    std::string PathOf(const std::string& name) const { return (m_folder / name).string(); }

    FXBase::ResourceImporter* MakeImporter(const char* classId, const std::string& path, const char* offline = nullptr)
    {
        FXBase::ResourceImporter* importer = m_document.CreateResourceImporter(classId);
        EXPECT_NE(importer, nullptr) << classId;
        if (!importer)
            return nullptr;
        importer->FindProperty("", "Filename")->SetValueText(path.c_str());
        if (offline)
            importer->FindProperty("", "Resource Offline")->SetValueString(offline);
        return importer;
    }
    void MountArchive(const std::vector<std::pair<std::string, std::string>>& entries)
    {
        const std::string path = (m_folder / "show.zip").string();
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
    std::function<D3D11::BaseVideoStreamPrefetcher*()> m_savedMaker;
};

TEST_F(CacheResourcesTest, TheCatalogueMakesEachCacheImporter)
{
    const struct {
        const char* classId;
        const char* name;
        const char* accepted;
        bool offline;
    } cases[] = {
        {FwdFX::LoadParticleCache::kClassId, "Particle Cache", ".PCACHE", true},
        {FwdFX::LoadFwdBakedCloneStream::kClassId, "Clone Cache", ".ccache", false},
        {FwdFX::LoadFieldCache::kClassId, "Field Cache", ".Field", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FXBase::ResourceImporter* importer = MakeImporter(c.classId, "x");
        ASSERT_NE(importer, nullptr);
        EXPECT_EQ(importer->GetClassInfo().m_name, c.name);
        EXPECT_TRUE(importer->AcceptsExtension(c.accepted));
        EXPECT_FALSE(importer->AcceptsExtension(".cache"));
        const FXBase::Property* offline = importer->FindProperty("", "Resource Offline");
        ASSERT_EQ(offline != nullptr, c.offline);
        std::vector<std::string> files;
        importer->GetFiles(files);
        // Offline caches ("1" by default) stay out of the project's file list.
        EXPECT_EQ(files.empty(), c.offline);
        importer->Release();
    }
}

TEST_F(CacheResourcesTest, FileSizesInTheInformationLine)
{
    const struct {
        uint64_t bytes;
        const char* text;
    } cases[] = {
        {0, "0.0 B"},          {1023, "1023.0 B"},      {1024, "1.0 kB"},
        {1536, "1.5 kB"},      {1048576, "1.0 MB"},     {1048575, "1024.0 kB"},
        {5ull << 40, "5.0 TB"}, {3ull << 50, "3072.0 TB"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FwdFX::FwdParticleCacheResource::FormatFileSize(c.bytes), c.text) << c.bytes;
}

TEST_F(CacheResourcesTest, AParticleCacheDescribesItsStream)
{
    const std::string v3 = WriteFile("bake.pcache", ParticleCache(3, 100, 2, 25).PadTo(1536).Get());
    FXBase::ResourceImporter* importer = MakeImporter(FwdFX::LoadParticleCache::kClassId, v3, "0");
    FXBase::Resource* resource = nullptr;
    ASSERT_TRUE(importer->CreateResource(&resource));
    auto* cache = dynamic_cast<FwdFX::FwdParticleCacheResource*>(resource);
    ASSERT_NE(cache, nullptr);
    EXPECT_EQ(importer->GetLastResource(), cache);
    EXPECT_EQ(cache->GetInfo(), "1.5 kB, 100 particles, 2 frames, 25 fps");
    cache->SetLoadTime(0.25f);
    EXPECT_EQ(cache->GetInfo(), "1.5 kB, 100 particles, 2 frames, 25 fps, loaded in 0.25s");
    EXPECT_EQ(cache->GetName(), v3.substr(1));
    EXPECT_EQ(cache->GetResourceKind(), FXBase::kResourceKindCache);
    const auto& index = cache->GetStream()->GetIndex();
    ASSERT_EQ(index.size(), 2u);
    EXPECT_EQ(index[1].m_offset, 1001u);
    EXPECT_EQ(index[1].m_materialCount, 3u);
    EXPECT_EQ(index[1].m_streamSizes[4], 1601u);
    std::vector<std::string> files;
    importer->GetFiles(files);
    EXPECT_EQ(files, std::vector<std::string>{v3});

    // The emitter closes the stream before it writes the file again.
    cache->CloseStream();
    EXPECT_FALSE(cache->IsLoaded());
    EXPECT_EQ(cache->GetInfo(), "");
    cache->Release();
    importer->Release();

    // Version 1: no rate record (30 fps), 32-byte entries; a frame count beyond the file
    // reads the entries present only.
    Bytes old = ParticleCache(1, 7, 3, 0);
    const std::string v1 = WriteFile("old.pcache", old.Get().substr(0, old.Size() - 10));
    auto* stream = new FwdFX::FwdParticleCacheResource(nullptr);
    ASSERT_TRUE(stream->Load(v1, false));
    EXPECT_EQ(stream->GetInfo(), "110.0 B, 7 particles, 3 frames, 30 fps");
    ASSERT_EQ(stream->GetStream()->GetIndex().size(), 2u);
    EXPECT_EQ(stream->GetStream()->GetIndex()[1].m_streamSizes[1], 56u);
    stream->Release();
}

TEST_F(CacheResourcesTest, ImportsThatHandOutNothing)
{
    const std::string missing = PathOf("gone.pcache");
    const struct {
        const char* classId;
        std::string path;
        bool answer;
        const char* error;
    } cases[] = {
        {FwdFX::LoadParticleCache::kClassId, missing, false, "unable to load particle cache: "},
        {FwdFX::LoadFieldCache::kClassId, PathOf("gone.field"), false, "unable to load Field cache: "},
        {FwdFX::LoadFwdBakedCloneStream::kClassId, PathOf("gone.ccache"), true, "unable to load clone cache: "},
        {FwdFX::LoadFwdBakedCloneStream::kClassId, "", true, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        FXBase::ResourceImporter* importer = MakeImporter(c.classId, c.path);
        Orvane::Test::LogCapture log;
        FXBase::Resource* resource = reinterpret_cast<FXBase::Resource*>(0x10);
        EXPECT_EQ(importer->CreateResource(&resource), c.answer);
        EXPECT_EQ(resource, nullptr);
        EXPECT_EQ(importer->GetLastResource(), nullptr);
        if (c.error) {
            ASSERT_EQ(log.Records().size(), 1u);
            EXPECT_EQ(log.Records()[0].level, 2);
            EXPECT_EQ(log.Records()[0].text, c.error + c.path);
        } else {
            EXPECT_TRUE(log.Records().empty());
        }
        importer->Release();
    }

    // The streamed caches keep an unloaded resource for an empty "Filename".
    for (const char* classId : {FwdFX::LoadParticleCache::kClassId, FwdFX::LoadFieldCache::kClassId}) {
        FXBase::ResourceImporter* importer = MakeImporter(classId, "");
        FXBase::Resource* resource = nullptr;
        EXPECT_TRUE(importer->CreateResource(&resource));
        ASSERT_NE(resource, nullptr);
        EXPECT_FALSE(resource->IsLoaded());
        resource->Release();
        importer->Release();
    }
}

TEST_F(CacheResourcesTest, AnOfflineCacheIsFoundBesideTheProjectFile)
{
    const std::string bytes = ParticleCache(3, 4, 1, 60).Get();
    WriteFile("project/bake.pcache", bytes);
    m_document.SetFileName(PathOf("project/show.orv"));
    const std::string stored = PathOf("elsewhere/bake.pcache");
    MountArchive({{"other.txt", "x"}});
    Core::ZipUtils::ZipFile* mounted = Core::BaseFileStream::GetMountedArchive();

    auto* offline = new FwdFX::FwdParticleCacheResource(nullptr);
    ASSERT_TRUE(offline->Load(stored, true));
    EXPECT_EQ(offline->GetPath(), stored);
    EXPECT_EQ(offline->GetStream()->GetFramesPerSecond(), 60u);
    EXPECT_EQ(Core::BaseFileStream::GetMountedArchive(), mounted);
    offline->Release();

    // In the project: only the archive is searched, and it does not hold the file.
    auto* inProject = new FwdFX::FwdParticleCacheResource(nullptr);
    EXPECT_FALSE(inProject->Load(stored, false));
    EXPECT_EQ(Core::BaseFileStream::GetMountedArchive(), mounted);
    inProject->Release();

    // The field cache takes the same way.
    WriteFile("project/smoke.field", FieldCache({}));
    auto* field = new FwdFX::FwdFieldCacheResource(nullptr);
    EXPECT_TRUE(field->Load(PathOf("elsewhere/smoke.field"), true));
    EXPECT_FALSE(field->Load(PathOf("elsewhere/smoke.field"), false));
    EXPECT_EQ(Core::BaseFileStream::GetMountedArchive(), mounted);
    field->Release();
}

TEST_F(CacheResourcesTest, ACacheInTheArchiveIsReadFromIt)
{
    MountArchive({{"caches\\bake.pcache", ParticleCache(2, 9, 1, 0).Get()},
                  {"caches\\bake.ccache", CloneCache(2, {2}, 1).Get()}});
    auto* particles = new FwdFX::FwdParticleCacheResource(nullptr);
    ASSERT_TRUE(particles->Load("caches\\bake.pcache", false));
    EXPECT_EQ(particles->GetStream()->GetParticleCount(), 9u);
    // Offline, the archive is set aside: the file is not on the disk.
    EXPECT_FALSE(particles->Load("caches\\bake.pcache", true));
    particles->Release();

    auto* clones = new FwdFX::FwdBakedCloneStreamResource(nullptr);
    ASSERT_TRUE(clones->Load("caches\\bake.ccache"));
    EXPECT_EQ(clones->GetClones()->GetFrames().size(), 1u);
    clones->Release();
}

TEST_F(CacheResourcesTest, ACloneCacheIsReadWhole)
{
    const std::string path = WriteFile("bake.ccache", CloneCache(3, {2, 0, 3}, 3).Get());
    FXBase::ResourceImporter* importer = MakeImporter(FwdFX::LoadFwdBakedCloneStream::kClassId, path);
    FXBase::Resource* resource = nullptr;
    ASSERT_TRUE(importer->CreateResource(&resource));
    auto* clones = dynamic_cast<FwdFX::FwdBakedCloneStreamResource*>(resource);
    ASSERT_NE(clones, nullptr);
    EXPECT_EQ(importer->GetLastResource(), clones);
    EXPECT_EQ(clones->GetTypeName(), "Clone Cache");
    EXPECT_EQ(clones->GetResourceKind(), FXBase::kResourceKindOther);
    const Fwd::BakedCloneStream* stream = clones->GetClones();
    EXPECT_EQ(stream->GetMaxClones(), 3u);
    EXPECT_FLOAT_EQ(stream->GetFramesPerSecond(), 24.0f);
    ASSERT_EQ(stream->GetFrames().size(), 3u);
    EXPECT_EQ(stream->GetFrames()[2].m_firstRecord, 2u);
    EXPECT_EQ(stream->GetFrameRecords(1), nullptr);
    ASSERT_NE(stream->GetFrameRecords(2), nullptr);
    EXPECT_EQ(stream->GetFrameRecords(2)[0], 'c');
    EXPECT_EQ(stream->GetFrameRecords(2)[2 * Fwd::BakedCloneStream::kRecordSize], 'c');

    // The baked cloner gets the resource id in its "Clone Cache".
    clones->SetId(6);
    FXBase::Effect* node = m_document.CreateEffect("3EA6A63B-008E-56BF-9E89-DD5BD3E3870B");
    ASSERT_NE(node, nullptr);
    node->AddPropertyResource("Attributes", "Clone Cache", "0", nullptr);
    clones->ApplyToNode(node);
    EXPECT_EQ(node->FindProperty("Attributes", "Clone Cache")->GetValueString(), "6");
    node->Release();
    clones->Release();
    importer->Release();
}

TEST_F(CacheResourcesTest, DamagedCloneCachesStayWithinTheirRecords)
{
    const struct {
        const char* name;
        std::string bytes;
        size_t frames;
    } cases[] = {
        // A section with more clones than the header's largest count.
        {"overrun", CloneCache(1, {1, 4}, 2).Get(), 1},
        // A frame count the file does not hold.
        {"short", CloneCache(2, {2}, 1000000).Get(), 1},
        // A huge largest count over a small file.
        {"huge", CloneCache(0xFFFFFFFFu, {1}, 0xFFFFFFFFu).Get(), 1},
        // Records cut off.
        {"cut", CloneCache(2, {1, 2}, 2).Get().substr(0, 16 + 8 + 196 + 8 + 100), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fwd::BakedCloneStream stream;
        ASSERT_TRUE(stream.Read(WriteFile(std::string(c.name) + ".ccache", c.bytes)));
        EXPECT_EQ(stream.GetFrames().size(), c.frames);
        EXPECT_EQ(stream.GetRecords().size(), stream.GetFrames()[0].m_cloneCount * Fwd::BakedCloneStream::kRecordSize);
    }
}

TEST_F(CacheResourcesTest, AFieldCacheStartsItsStreamer)
{
    const std::string path = WriteFile("smoke.field", FieldCache({}));
    FXBase::ResourceImporter* importer = MakeImporter(FwdFX::LoadFieldCache::kClassId, path, "0");
    FXBase::Resource* resource = nullptr;
    ASSERT_TRUE(importer->CreateResource(&resource));
    auto* field = dynamic_cast<FwdFX::FwdFieldCacheResource*>(resource);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(RecordingStreamer::s_started, 1);
    const D3D11::FieldCacheStreamInfo* info = field->GetStreamInfo();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->headerValues[0], 32u);
    EXPECT_EQ(info->headerValues[2], 8u);
    EXPECT_EQ(info->frameCount, 2u);
    EXPECT_EQ(info->largestFrameWords, 4u);
    EXPECT_FLOAT_EQ(info->framesPerSecond, 25.0f);
    EXPECT_EQ(info->frameTable, (std::vector<uint64_t>{52, 68}));
    ASSERT_NE(info->stream, nullptr);
    EXPECT_EQ(info->stream->GetSize(), 84u);
    EXPECT_EQ(field->GetInfo(), "");
    std::vector<std::string> files;
    importer->GetFiles(files);
    EXPECT_EQ(files, std::vector<std::string>{path});

    // A new load stops the streamer before its file goes (the streamer reads it as it
    // ends), and so does the resource's end.
    ASSERT_TRUE(field->Load(path, false));
    EXPECT_EQ(RecordingStreamer::s_deleted, 1);
    field->Release();
    EXPECT_EQ(RecordingStreamer::s_deleted, 2);
    importer->Release();

    // A streamer that does not start, or none at all, fails the load.
    auto* again = new FwdFX::FwdFieldCacheResource(nullptr);
    RecordingStreamer::s_fail = true;
    EXPECT_FALSE(again->Load(path, false));
    D3D11::GetVideoReaderServices().makeVideoStreamPrefetcher = nullptr;
    EXPECT_FALSE(again->Load(path, false));
    EXPECT_FALSE(again->IsLoaded());
    again->Release();
}

TEST_F(CacheResourcesTest, FieldHeadersTheFileDoesNotHoldFail)
{
    FieldHeader tablePastFile;
    tablePastFile.tableSize = 0x20000000;
    FieldHeader moreFramesThanTable;
    moreFramesThanTable.frames = 3;
    FieldHeader offsetPastFile;
    offsetPastFile.offsets = {52, 85};
    FieldHeader frameTooLarge;
    frameTooLarge.largestWords = 22;
    FieldHeader fits;
    fits.largestWords = 21;
    const struct {
        const char* name;
        std::string bytes;
        bool loads;
    } cases[] = {
        {"table past the file", FieldCache(tablePastFile), false},
        {"more frames than the table", FieldCache(moreFramesThanTable), false},
        {"offset past the file", FieldCache(offsetPastFile), false},
        {"largest frame past the file", FieldCache(frameTooLarge), false},
        {"short header", FieldCache({}).substr(0, 30), false},
        {"largest frame the size of the file", FieldCache(fits), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = WriteFile("f.field", c.bytes);
        FXBase::ResourceImporter* importer = MakeImporter(FwdFX::LoadFieldCache::kClassId, path, "0");
        Orvane::Test::LogCapture log;
        FXBase::Resource* resource = nullptr;
        EXPECT_EQ(importer->CreateResource(&resource), c.loads);
        EXPECT_EQ(resource != nullptr, c.loads);
        EXPECT_EQ(log.Contains("unable to load Field cache: " + path), !c.loads);
        if (resource)
            resource->Release();
        importer->Release();
    }
}

TEST_F(CacheResourcesTest, TheCachesSetUpTheirNodes)
{
    const struct {
        FXBase::Resource* resource;
        const char* property;
        const char* nodeClass;
    } cases[] = {
        {new FwdFX::FwdParticleCacheResource(nullptr), "Particle Cache", "E86E120B-D893-4A98-BA28-F80291035E57"},
        {new FwdFX::FwdFieldCacheResource(nullptr), "Field Cache", "87D35633-73CE-4E7A-A796-5A440C2ECEFA"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.property);
        EXPECT_EQ(c.resource->GetNodeClassId(), c.nodeClass);
        EXPECT_EQ(c.resource->GetTypeName(), c.property);
        c.resource->SetId(9);
        FXBase::Effect* node = m_document.CreateEffect("3EA6A63B-008E-56BF-9E89-DD5BD3E3870B");
        ASSERT_NE(node, nullptr);
        node->AddPropertyResource("Attributes", c.property, "0", nullptr);
        c.resource->ApplyToNode(node);
        EXPECT_EQ(node->FindProperty("Attributes", c.property)->GetValueString(), "9");
        node->Release();
        c.resource->Release();
    }
}


TEST_F(CacheResourcesTest, TheFileDialogsOfferTheirOwnFiles)
{
    const struct {
        const char* classId;
        const char* title;
        const char* filter;
        const char* pattern;
    } cases[] = {
        {FwdFX::LoadParticleCache::kClassId, "Load Particle Cache", "Particle Cache Files (*.pcache)", "*.pcache"},
        {FwdFX::LoadFwdBakedCloneStream::kClassId, "Load Clone Cache", "Clone Caches (*.ccache)", "*.ccache"},
        {FwdFX::LoadFieldCache::kClassId, "Load Field Cache", "Field Cache Files (*.field)", "*.field"},
        {FwdFX::LoadFwdSubstanceResource::kClassId, "Load Substance File", "Substance Files (*.sbsar)", "*.sbsar"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        FXBase::ResourceImporter* importer = MakeImporter(c.classId, "");
        Platform::SetOpenFileDialogAnswer("\\caches\\chosen");
        ASSERT_TRUE(importer->ShowImportDialog(nullptr, nullptr, nullptr));
        const Platform::OpenFileDialogRequest seen = Platform::GetLastOpenFileDialogRequest();
        EXPECT_EQ(seen.m_title, c.title);
        ASSERT_EQ(seen.m_filterCount, 4u);
        EXPECT_EQ(seen.m_filter[0], c.filter);
        EXPECT_EQ(seen.m_filter[1], c.pattern);
        EXPECT_EQ(seen.m_filter[2], "All Files (*.*)");
        EXPECT_EQ(importer->FindProperty("", "Filename")->GetValueString(), "\\caches\\chosen");
        importer->Release();
    }
}

} // namespace CacheResourcesTests
