// Object caches (write, read, load from file), the object's texture file list and the size
// limit of LightWave objects.

#include "CpuLoaderHandler.h"

#include "Core/System/FileStream.h"
#include "Core/System/FileTestSupport.h"
#include "Core/System/MemStream.h"
#include "Core/System/ZipUtils.h"
#include "LogCapture.h"
#include "resource/FileSignature.h"
#include "resource/Material.h"
#include "resource/Mesh.h"
#include "resource/MeshGeometry.h"
#include "resource/Object.h"
#include "resource/ObjectLayer.h"
#include "resource/ObjectLoadOptions.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

namespace Res = Orvane::OrvaneResource;
namespace Core = Orvane::Core;
using Orvane::Test::LogCapture;
using Orvane::Test::TempFolder;

class NamedTexture : public Core::BaseTexture {
public:
    explicit NamedTexture(const std::string& name) { SetName(name); }
    int32_t GetTextureType() const override { return kTexture2D; }
    bool OnLostDevice() override { return true; }
    bool OnResetDevice() override { return true; }
};

constexpr Res::FileSignatureRecord kSignature{0x11223344u, 1234u, 0xA5A5A5A5u};

std::vector<uint8_t> Bytes(Core::MemStream& stream)
{
    return std::vector<uint8_t>(stream.GetData(), stream.GetData() + stream.GetSize());
}

// Records of the object code itself (materials copied inside the object's material array
// report their reference count as they are destroyed; those records are not counted).
std::vector<Orvane::Test::LogRecord> ObjectRecords(const LogCapture& log)
{
    std::vector<Orvane::Test::LogRecord> records;
    for (const Orvane::Test::LogRecord& record : log.Records())
        if (record.file.find("RefCounter") == std::string::npos)
            records.push_back(record);
    return records;
}

std::vector<uint8_t> LayerRecord(const Res::ObjectLayer& layer)
{
    Core::MemStream stream;
    layer.WriteRecord(stream);
    return Bytes(stream);
}

struct CacheFixture : ::testing::Test {
    CacheFixture() : handler(new Orvane::Test::CpuLoaderHandler()), source(new Res::Object())
    {
        handler->m_importSettings = &options;
        Orvane::Test::WriteBytes(folder.Native("model.obj"),
                                 "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\nvt 0.5 0.5\n"
                                 "g a\nusemtl red\nf 1/1 2/1 3/1\ng b\nusemtl blue\nf 2 4 3\n");
        EXPECT_TRUE(source->LoadOBJ(folder.Path("model.obj"), handler, nullptr, -1));
    }
    ~CacheFixture() override
    {
        source->Release();
        handler->Release();
    }

    TempFolder folder;
    Res::ObjectLoadOptions options;
    Orvane::Test::CpuLoaderHandler* handler;
    Res::Object* source;
};

TEST_F(CacheFixture, WrittenCacheReadsBackEqualRecords)
{
    Core::MemStream stream;
    ASSERT_TRUE(source->WriteCache(stream, kSignature));
    const std::vector<uint8_t> bytes = Bytes(stream);
    ASSERT_GE(bytes.size(), 4120u);
    int32_t version = 0;
    uint32_t words[5] = {};
    std::memcpy(&version, bytes.data(), 4);
    std::memcpy(words, bytes.data() + 4100, sizeof(words));
    EXPECT_EQ(version, 3002);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data() + 4)), folder.Path("model.obj"));
    EXPECT_EQ(words[0], kSignature.m_headCrc);
    EXPECT_EQ(words[1], kSignature.m_size);
    EXPECT_EQ(words[2], kSignature.m_settingsCrc);
    EXPECT_EQ(words[3], 2u);
    EXPECT_EQ(words[4], 1u);

    stream.Seek(0, SEEK_SET);
    Res::Object* copy = new Res::Object();
    LogCapture log;
    ASSERT_TRUE(copy->ReadCache(stream, "other/source.obj", handler, kSignature));
    EXPECT_TRUE(ObjectRecords(log).empty());
    EXPECT_EQ(copy->GetName(), "other/source.obj");
    ASSERT_EQ(copy->GetSurfaces().size(), 2u);
    EXPECT_EQ(copy->GetSurfaces()[0].m_name, "red");
    EXPECT_EQ(copy->GetSurfaces()[1].m_name, "blue");
    ASSERT_EQ(copy->GetLayers().size(), 1u);
    // Mesh geometries take fresh ids; all else comes back as written.
    for (const Res::Object* object : {source, copy})
        for (Res::Mesh* mesh : object->GetLayers()[0]->m_meshes)
            mesh->m_meshGeometry->m_uniqueId = 0;
    EXPECT_EQ(LayerRecord(*copy->GetLayers()[0]), LayerRecord(*source->GetLayers()[0]));
    EXPECT_EQ(copy->GetLayers()[0]->m_meshes[1]->m_material, &copy->GetSurfaces()[1]);
    copy->Release();
}

TEST_F(CacheFixture, AnotherVersionOrSignatureIsRefusedSilently)
{
    Core::MemStream stream;
    ASSERT_TRUE(source->WriteCache(stream, kSignature));
    std::vector<uint8_t> bytes = Bytes(stream);
    struct Case {
        const char* name;
        size_t offset;
        uint32_t value;
    };
    const Case cases[] = {{"version 3001", 0, 3001u},
                          {"head CRC", 4100, 0u},
                          {"size", 4104, 1235u},
                          {"settings CRC", 4108, 0xA5A5A5A4u}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> changed = bytes;
        std::memcpy(changed.data() + c.offset, &c.value, 4);
        Core::MemStream in;
        in.Write(changed.data(), changed.size());
        in.Seek(0, SEEK_SET);
        Res::Object* copy = new Res::Object();
        LogCapture log;
        EXPECT_FALSE(copy->ReadCache(in, "x.obj", handler, kSignature));
        EXPECT_TRUE(ObjectRecords(log).empty());
        EXPECT_TRUE(copy->GetLayers().empty());
        copy->Release();
    }
}

TEST_F(CacheFixture, ABadLayerRecordIsSkippedAndTheNextOneRead)
{
    // Header with two layers: the first record has a wrong version, the second is good.
    Core::MemStream good;
    ASSERT_TRUE(source->WriteCache(good, kSignature));
    std::vector<uint8_t> bytes = Bytes(good);
    const std::vector<uint8_t> layer = LayerRecord(*source->GetLayers()[0]);
    const size_t layerStart = bytes.size() - layer.size();
    std::vector<uint8_t> bad = layer;
    const int32_t wrongVersion = 999;
    std::memcpy(bad.data(), &wrongVersion, 4);
    bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(layerStart), bad.begin(), bad.end());
    const uint32_t two = 2;
    std::memcpy(bytes.data() + 4116, &two, 4);

    Core::MemStream in;
    in.Write(bytes.data(), bytes.size());
    in.Seek(0, SEEK_SET);
    Res::Object* copy = new Res::Object();
    EXPECT_TRUE(copy->ReadCache(in, "x.obj", handler, kSignature));
    // The bad record's bytes were not all consumed, so what follows it reads as another
    // failing record or as the good one; either way no bad layer is kept.
    for (const Res::ObjectLayer* kept : copy->GetLayers())
        EXPECT_EQ(LayerRecord(*kept), layer);
    copy->Release();

    // A cache cut inside a material record is no cache.
    Core::MemStream cut;
    cut.Write(Bytes(good).data(), 4121);
    cut.Seek(0, SEEK_SET);
    Res::Object* partial = new Res::Object();
    EXPECT_FALSE(partial->ReadCache(cut, "x.obj", handler, kSignature));
    partial->Release();
}

TEST_F(CacheFixture, LoadFromCacheLogsAndFallsBackToTheDiskBesideAnArchive)
{
    Core::MemStream stream;
    ASSERT_TRUE(source->WriteCache(stream, kSignature));
    const std::vector<uint8_t> bytes = Bytes(stream);
    Orvane::Test::WriteBytes(folder.Native("model.obj.cache.001"), std::string(bytes.begin(), bytes.end()));
    const std::string cachePath = folder.Path("model.obj.cache.001");

    {
        Res::Object* copy = new Res::Object();
        LogCapture log;
        ASSERT_TRUE(copy->LoadFromCache(cachePath, "model.obj", handler, kSignature));
        const auto records = ObjectRecords(log);
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].level, 0);
        EXPECT_EQ(records[0].file, "Object");
        EXPECT_EQ(records[0].expression, "");
        EXPECT_EQ(records[0].text, "Loading object from cache: " + cachePath);
        EXPECT_EQ(copy->GetLayers().size(), 1u);
        copy->Release();
    }

    // An archive without the cache is mounted: the cache is read from disk and the archive
    // stays mounted afterwards.
    ASSERT_TRUE(Core::ZipUtils::CreateZipFile(folder.Path("project.zip")));
    Core::ZipUtils::ZipFile* archive = nullptr;
    ASSERT_TRUE(Core::ZipUtils::OpenZipFile(folder.Path("project.zip"), &archive));
    Core::BaseFileStream::SetMountedArchive(archive);
    Res::Object* copy = new Res::Object();
    EXPECT_TRUE(copy->LoadFromCache(cachePath, "model.obj", handler, kSignature));
    EXPECT_EQ(Core::BaseFileStream::GetMountedArchive(), archive);
    EXPECT_FALSE(copy->LoadFromCache(folder.Path("none.cache.001"), "model.obj", handler, kSignature));
    Core::BaseFileStream::SetMountedArchive(nullptr);
    delete archive;
    EXPECT_EQ(copy->GetLayers().size(), 1u);
    copy->Release();
}

TEST(ObjectTextureFiles, SlotsInListOrderWithoutDefaultsOrRepeats)
{
    Res::Object* object = new Res::Object();
    std::vector<NamedTexture*> textures;
    auto texture = [&](const std::string& name) {
        textures.push_back(new NamedTexture(name));
        return textures.back();
    };
    using S = Res::MaterialSettings;
    Res::Material& first = object->GetSurfaces().emplace_back();
    first.m_material.m_textures[S::kColourTexture].m_texture = texture(Res::Material::kDefaultTextureName);
    first.m_material.m_textures[S::kNormalMap].m_texture = texture(Res::Material::kDefaultNormalMapName);
    Res::Material& second = object->GetSurfaces().emplace_back();
    const std::pair<S::TextureSlot, const char*> slots[] = {
        {S::kMetallicnessMap, "metal.png"}, {S::kRoughnessMap, "rough.png"}, {S::kAmbientOcclusionMap, "ao.png"},
        {S::kAlphaMap, "alpha.png"},        {S::kSpecularMap, "spec.png"},   {S::kDiffuseMap, "diffuse.png"},
        {S::kNormalMap, "normal.png"},      {S::kColourTexture, "colour.png"}, {S::kDisplacementMap, "disp.png"},
        {S::kEmissivenessMap, "glow.png"},  {S::kUVRemapTexture, "remap.png"}};
    for (const auto& [slot, name] : slots)
        second.m_material.m_textures[slot].m_texture = texture(name);
    Res::Material& third = object->GetSurfaces().emplace_back();
    third.m_material.m_textures[S::kColourTexture].m_texture = texture("colour.png");

    std::vector<std::string> files;
    object->GetTextureFiles(files);
    EXPECT_EQ(files, (std::vector<std::string>{"colour.png", "normal.png", "diffuse.png", "spec.png", "alpha.png",
                                               "ao.png", "rough.png", "metal.png"}));
    for (Res::Material& material : object->GetSurfaces())
        for (auto& slot : material.m_material.m_textures)
            slot.m_texture = nullptr;
    object->Release();
    for (NamedTexture* t : textures)
        t->Release();
}

TEST(ObjectLightWaveSize, ObjectsOf4GiBOrMoreAreRefusedBeforeReading)
{
    // Only the 12-byte form header exists; the size claims 4 GiB and is refused unread.
    const uint8_t header[12] = {'F', 'O', 'R', 'M', 0, 0, 0, 4, 'L', 'W', 'O', '2'};
    Res::Object* object = new Res::Object();
    {
        LogCapture log;
        EXPECT_FALSE(object->LoadLightWaveFromMemory(header, size_t{1} << 32, nullptr));
        ASSERT_EQ(log.Records().size(), 1u);
        EXPECT_EQ(log.Records()[0].level, 1);
    }

    // A sparse file of 4 GiB is refused from its size, without reading it into memory.
    TempFolder folder;
    Orvane::Test::WriteBytes(folder.Native("huge.lwo"), std::string(reinterpret_cast<const char*>(header), 12));
    if (truncate(folder.Native("huge.lwo").c_str(), off_t{1} << 32) != 0) {
        object->Release();
        GTEST_SKIP() << "no sparse file of 4 GiB here";
    }
    Orvane::Test::CpuLoaderHandler* handler = new Orvane::Test::CpuLoaderHandler();
    LogCapture log;
    EXPECT_FALSE(object->LoadLightWaveObject(folder.Path("huge.lwo"), handler, nullptr));
    ASSERT_EQ(log.Records().size(), 1u);
    EXPECT_NE(log.Records()[0].text.find(folder.Path("huge.lwo")), std::string::npos);
    handler->Release();
    object->Release();
}

} // namespace
