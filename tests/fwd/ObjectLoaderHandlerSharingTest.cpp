// The loader handler's shared objects and point caches: who gets which entry, when a file is
// read again, the reader of each extension, and the numbered object caches.
#include "fwd/ObjectLoaderHandler.h"

#include "../Core/System/FileTestSupport.h"
#include "../resource/LwoTestSupport.h"
#include "Core/Renderer/BaseRenderDevice.h"
#include "Core/System/FileStream.h"
#include "Core/System/FileUtils.h"
#include "Core/System/NativePath.h"
#include "Core/System/StringUtils.h"
#include "Core/System/ZipUtils.h"
#include "LogCapture.h"
#include "fwd/CameraNode.h"
#include "fwd/ClonerNode.h"
#include "fwd/LightNode.h"
#include "fwd/MDDChunkAnimation.h"
#include "fwd/MDDFile.h"
#include "fwd/MDDNode.h"
#include "fwd/Mesh.h"
#include "fwd/MoEffectorNodes.h"
#include "fwd/ObjectLayer.h"
#include "fwd/ObjectNode.h"
#include "fwd/SplineNode.h"
#include "resource/ABCFile.h"
#include "resource/C4DFile.h"
#include "resource/FBXFile.h"
#include "resource/FileSignature.h"
#include "resource/MDDFile.h"
#include "resource/Object.h"
#include "resource/ObjectLoadOptions.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <typeinfo>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace ObjectLoaderHandlerSharingTests {

namespace Fwd = Orvane::Fwd;
namespace Core = Orvane::Core;
namespace Res = Orvane::OrvaneResource;
using Orvane::Test::LogCapture;
using Orvane::Test::TempFolder;
using Reader = Fwd::ObjectLoaderHandler::Reader;

std::string ReadAll(const std::string& path)
{
    std::ifstream in(Core::ToNativePath(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteAll(const std::string& path, const std::string& bytes)
{
    std::ofstream(Core::ToNativePath(path), std::ios::binary) << bytes;
}

std::string SignatureBytes(const Res::FileSignatureRecord& signature)
{
    return std::string(reinterpret_cast<const char*>(&signature), sizeof signature);
}

// A handler whose reader takes the file's text as the object's path ("bad" fails the read)
// and whose cache reader accepts a cache file holding exactly the signature's 12 bytes.
class Handler : public Fwd::ObjectLoaderHandler {
public:
    bool ReadObjectFile(Reader reader, const std::string& path, Res::Object* object, void*) override
    {
        m_reads.push_back({reader, path});
        const std::string text = ReadAll(path);
        if (text == "bad")
            return false;
        object->SetPath(text);
        return true;
    }
    bool ReadObjectCache(const std::string& cachePath, const std::string&, Res::Object* object,
                         const Res::FileSignatureRecord& signature) override
    {
        m_cacheTries.push_back(Core::GetFileName(cachePath));
        if (ReadAll(cachePath) != SignatureBytes(signature))
            return false;
        object->SetPath("cache " + Core::GetFileName(cachePath));
        return true;
    }
    std::vector<std::pair<Reader, std::string>> m_reads;
    std::vector<std::string> m_cacheTries;
};

// Makes the test's loads run in the player's situation while it lives.
class MountedArchive {
public:
    explicit MountedArchive(const TempFolder& folder)
    {
        m_path = folder.Native("show.zip");
        EXPECT_TRUE(Core::ZipUtils::CreateZipFile(m_path) && Core::ZipUtils::OpenZipFile(m_path, &m_archive));
        Core::BaseFileStream::SetMountedArchive(m_archive);
    }
    ~MountedArchive()
    {
        Core::BaseFileStream::SetMountedArchive(nullptr);
        delete m_archive;
    }
    MountedArchive(const MountedArchive&) = delete;
    MountedArchive& operator=(const MountedArchive&) = delete;

private:
    std::string m_path;
    Core::ZipUtils::ZipFile* m_archive = nullptr;
};

// A render device that only carries the cache folder.
class CacheDevice : public Core::BaseRenderDevice {
public:
    void ClearRenderTargetCache() override {}
    void DrawStatistics(const char* const*, int32_t) override {}
    void UpdateFrameTiming() override {}
    void EnableReadback(uint32_t, uint32_t) override {}
    void DisableReadback() override {}
    void SetViewportRect(uint32_t, uint32_t, uint32_t, uint32_t) override {}
};

class ObjectLoaderHandlerSharing : public ::testing::Test {
protected:
    void SetUp() override
    {
        mkdir(m_folder.Native("a").c_str(), 0755);
        mkdir(m_folder.Native("b").c_str(), 0755);
        m_handler = new Handler();
    }
    void TearDown() override
    {
        m_handler->Release();
        EXPECT_EQ(Fwd::ObjectLoaderHandler::GetCurrent(), nullptr);
    }
    std::string File(const std::string& relative, const std::string& text)
    {
        const std::string path = m_folder.Path(relative);
        WriteAll(path, text);
        return path;
    }

    TempFolder m_folder;
    Handler* m_handler = nullptr;
};

TEST_F(ObjectLoaderHandlerSharing, PlayerSituationHandsTheEntryOutByFileName)
{
    const std::string first = File("a/ship.obj", "ship");
    const std::string second = m_folder.Path("b/ship.obj"); // never opened
    Res::Object** slot = m_handler->LoadObject(first, nullptr, true);
    ASSERT_NE(slot, nullptr);

    MountedArchive archive(m_folder);
    EXPECT_EQ(m_handler->LoadObject(second, nullptr, true), slot);
    EXPECT_EQ(m_handler->LoadObject(first, nullptr, true), slot);
    ASSERT_EQ(m_handler->GetObjectEntries().size(), 1u);
    const auto* entry = m_handler->GetObjectEntries()[0];
    EXPECT_EQ(entry->m_key, "ship.obj");
    EXPECT_EQ(entry->m_names, (std::vector<std::string>{first, second}));
    EXPECT_EQ(entry->GetRefCount(), 3u);
    EXPECT_EQ(m_handler->m_reads.size(), 1u);
    EXPECT_EQ((*slot)->GetPath(), "ship");
    // Find takes the same entry by either name and adds no user.
    EXPECT_EQ(m_handler->FindObject("Z:\\elsewhere\\SHIP.OBJ"), slot);
    EXPECT_EQ(entry->GetRefCount(), 3u);
    for (int i = 0; i < 3; ++i)
        m_handler->ReleaseObject(slot);
    EXPECT_TRUE(m_handler->GetObjectEntries().empty());
}

TEST_F(ObjectLoaderHandlerSharing, LastReleaseRemovesTheEntryAndTheNextLoadReadsAgain)
{
    const std::string path = File("a/ship.lwo", "ship");
    Res::Object** slot = m_handler->LoadObject(path, nullptr, true);
    ASSERT_NE(slot, nullptr);
    ASSERT_EQ(m_handler->LoadObject(path, nullptr, true), slot);
    EXPECT_EQ(m_handler->m_reads.size(), 2u) << "outside the player each load reads the file";
    Res::Object* object = *slot;
    object->AddRef();

    m_handler->ReleaseObject(slot);
    EXPECT_EQ(m_handler->GetObjectEntries().size(), 1u) << "one user left";
    EXPECT_EQ(m_handler->FindObject(path), slot);
    m_handler->ReleaseObject(slot);
    EXPECT_TRUE(m_handler->GetObjectEntries().empty());
    EXPECT_EQ(object->GetRefCount(), 1u) << "the entry let its object go";

    slot = m_handler->LoadObject(path, nullptr, true);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(m_handler->m_reads.size(), 3u);
    EXPECT_NE(*slot, object);
    object->Release();
    m_handler->ReleaseObject(slot);
}

TEST_F(ObjectLoaderHandlerSharing, OutsideThePlayerAChangedFileReloadsIntoTheHeldSlot)
{
    const std::string path = File("a/ship.lwo", "first");
    Res::Object** held = m_handler->LoadObject(path, nullptr, true);
    ASSERT_NE(held, nullptr);
    WriteAll(path, "second");
    EXPECT_EQ(m_handler->LoadObject(path, nullptr, true), held);
    EXPECT_EQ((*held)->GetPath(), "second");
    EXPECT_EQ(m_handler->GetObjectEntries()[0]->GetRefCount(), 2u);
    EXPECT_EQ(m_handler->GetObjectEntries()[0]->m_names.size(), 1u);

    // A search path is the player's situation too: the file is not read again.
    {
        Core::BaseFileStream::ScopedSearchPath search(m_folder.Path("b"));
        WriteAll(path, "third");
        EXPECT_EQ(m_handler->LoadObject(path, nullptr, true), held);
        EXPECT_EQ((*held)->GetPath(), "second");
    }
    EXPECT_EQ(m_handler->m_reads.size(), 2u);
    for (int i = 0; i < 3; ++i)
        m_handler->ReleaseObject(held);
}

TEST_F(ObjectLoaderHandlerSharing, AFailedReadKeepsTheObjectAndTheNewName)
{
    const std::string first = File("a/ship.lwo", "good");
    const std::string second = File("b/ship.lwo", "bad");
    Res::Object** slot = m_handler->LoadObject(first, nullptr, true);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(m_handler->LoadObject(second, nullptr, true), nullptr);
    EXPECT_EQ((*slot)->GetPath(), "good");
    const auto* entry = m_handler->GetObjectEntries()[0];
    EXPECT_EQ(entry->m_names, (std::vector<std::string>{first, second}));
    EXPECT_EQ(entry->GetRefCount(), 1u);

    // A missing file gives nothing and makes no entry.
    EXPECT_EQ(m_handler->LoadObject(m_folder.Path("a/none.lwo"), nullptr, true), nullptr);
    EXPECT_EQ(m_handler->GetObjectEntries().size(), 1u);
    m_handler->ReleaseObject(slot);
}

TEST_F(ObjectLoaderHandlerSharing, UnknownSlotsAreIgnoredOnRelease)
{
    const std::string path = File("a/ship.lwo", "ship");
    Res::Object** slot = m_handler->LoadObject(path, nullptr, true);
    Res::Object* stranger = nullptr;
    m_handler->ReleaseObject(nullptr);
    m_handler->ReleaseObject(&stranger);
    m_handler->ReleaseMDDFile(nullptr);
    m_handler->ReleaseMDDChunkAnimation(nullptr);
    ASSERT_EQ(m_handler->GetObjectEntries().size(), 1u);
    EXPECT_EQ(m_handler->GetObjectEntries()[0]->GetRefCount(), 1u);
    m_handler->ReleaseObject(slot);
}

TEST_F(ObjectLoaderHandlerSharing, AnEntryNamingTheExactPathWinsOverAFileNameMatch)
{
    // The scene importer registered b\ship.obj under its full path; a\ship.obj was loaded
    // later. Asking for b\ship.obj must not hand out a\ship.obj.
    auto* registered = new Res::Object();
    const std::string exact = m_folder.Path("b/ship.obj");
    Res::Object** registeredSlot = m_handler->AddLoadedObject(registered, exact);
    EXPECT_EQ(registered->GetRefCount(), 2u) << "the entry takes its own reference";
    registered->Release();
    Res::Object** loaded = m_handler->LoadObject(File("a/ship.obj", "a"), nullptr, true);
    ASSERT_NE(loaded, nullptr);
    ASSERT_NE(loaded, registeredSlot);
    MountedArchive archive(m_folder);

    EXPECT_EQ(m_handler->LoadObject(exact, nullptr, true), registeredSlot);
    EXPECT_EQ(m_handler->FindObject(exact), registeredSlot);
    // A third folder still finds a ship.obj by its name.
    EXPECT_EQ(m_handler->FindObject("C:\\other\\ship.obj"), loaded);
    m_handler->ReleaseObject(registeredSlot);
    m_handler->ReleaseObject(registeredSlot);
    m_handler->ReleaseObject(loaded);
}

TEST(ObjectLoaderHandlerReaders, TheExtensionChoosesTheReader)
{
    const std::pair<const char*, Reader> cases[] = {
        {"D:\\m\\ship.obj", Reader::OBJ},       {"D:\\m\\ship.OBJ", Reader::OBJ},
        {"D:\\m\\ship.c4d", Reader::C4D},       {"D:\\m\\ship.Fbx", Reader::FBX},
        {"D:\\m\\ship.svg", Reader::SVG},       {"D:\\m\\ship.lwo", Reader::LightWave},
        {"D:\\m\\ship", Reader::LightWave},     {"D:\\m.obj\\ship", Reader::LightWave},
        {"D:\\m\\ship.objx", Reader::LightWave},
    };
    for (const auto& [path, reader] : cases)
        EXPECT_EQ(Fwd::ObjectLoaderHandler::ChooseReader(path), reader) << path;
}

TEST_F(ObjectLoaderHandlerSharing, LoadsGoToTheChosenReader)
{
    m_handler->LoadObject(File("a/ship.OBJ", "x"), nullptr, true);
    m_handler->LoadObject(File("a/plane", "x"), nullptr, true);
    ASSERT_EQ(m_handler->m_reads.size(), 2u);
    EXPECT_EQ(m_handler->m_reads[0].first, Reader::OBJ);
    EXPECT_EQ(m_handler->m_reads[1].first, Reader::LightWave);
}

TEST(ObjectLoaderHandlerReaders, TheRealReadersNeedImportSettings)
{
    TempFolder folder;
    Orvane::Test::LwoBuilder b;
    b.Tags({"Chrome"});
    b.Layer(0, "Hull").Points({0, 0, 0, 1, 0, 0, 0, 1, 0});
    b.Faces({{0, 1, 2}});
    b.PolygonTags("SURF", {{0, 0}});
    const std::vector<uint8_t> bytes = b.Bytes();
    WriteAll(folder.Path("hull"), std::string(bytes.begin(), bytes.end()));
    WriteAll(folder.Path("hull.obj"), "v 0 0 0\n");

    auto* handler = Fwd::ObjectLoaderHandler::Acquire();
    EXPECT_EQ(Fwd::ObjectLoaderHandler::GetCurrent(), handler);
    EXPECT_EQ(Fwd::ObjectLoaderHandler::Acquire(), handler);
    EXPECT_EQ(handler->GetRefCount(), 2u);
    handler->Release();

    {
        // LightWave objects are read, then refused without import settings.
        LogCapture log;
        EXPECT_EQ(handler->LoadObject(folder.Path("hull"), nullptr, false), nullptr);
        EXPECT_TRUE(log.Contains("Error: import properties must be supplied."));
    }
    const Res::ObjectLoadOptions options;
    handler->m_importSettings = &options;
    Res::Object** slot = handler->LoadObject(folder.Path("hull"), nullptr, false);
    handler->m_importSettings = nullptr;
    ASSERT_NE(slot, nullptr);
    ASSERT_EQ((*slot)->GetLayers().size(), 1u);
    EXPECT_EQ((*slot)->GetLayers()[0]->m_name, "Hull");
    {
        LogCapture log;
        EXPECT_EQ(handler->LoadObject(folder.Path("hull.obj"), nullptr, false), nullptr);
        EXPECT_TRUE(log.Contains("Error: import properties must be supplied."));
    }
    // The handler goes with its last user; an entry still held lives on until released.
    Res::Object* object = *slot;
    object->AddRef();
    handler->Release();
    EXPECT_EQ(Fwd::ObjectLoaderHandler::GetCurrent(), nullptr);
    EXPECT_EQ(object->GetRefCount(), 1u);
    object->Release();
}

TEST_F(ObjectLoaderHandlerSharing, NoTexturesWithoutARenderDevice)
{
    EXPECT_EQ(m_handler->LoadTexture("textures/wood.png", 0, "D:\\m\\ship.lwo"), nullptr);
    EXPECT_EQ(m_handler->GetDefaultTexture(), nullptr);
    EXPECT_TRUE(m_handler->m_missingFiles.empty());
    EXPECT_TRUE(m_handler->GetTextureEntries().empty());
}

TEST_F(ObjectLoaderHandlerSharing, TheFactoryMakesTheRenderersKinds)
{
    const std::pair<std::function<Orvane::Scenegraph::BaseNode*()>, const std::type_info&> nodes[] = {
        {[this] { return m_handler->CreateObjectNode(); }, typeid(Fwd::ObjectNode)},
        {[this] { return m_handler->CreateMDDNode(); }, typeid(Fwd::MDDNode)},
        {[this] { return m_handler->CreateClonerNode(); }, typeid(Fwd::ClonerNode)},
        {[this] { return m_handler->CreatePlainEffector(); }, typeid(Fwd::PlainMoEffectorNode)},
        {[this] { return m_handler->CreateTargetEffector(); }, typeid(Fwd::TargetMoEffectorNode)},
        {[this] { return m_handler->CreateRandomiseEffector(); }, typeid(Fwd::RandomiseMoEffectorNode)},
        {[this] { return m_handler->CreateSineEffector(); }, typeid(Fwd::SineMoEffectorNode)},
        {[this] { return m_handler->CreateSplineNode(); }, typeid(Fwd::SplineNode)},
        {[this] { return m_handler->CreateLightNode(); }, typeid(Fwd::LightNode)},
        {[this] { return m_handler->CreateCameraNode(); }, typeid(Fwd::CameraNode)},
    };
    for (const auto& [make, kind] : nodes) {
        std::unique_ptr<Orvane::Scenegraph::BaseNode> node(make());
        ASSERT_NE(node, nullptr) << kind.name();
        EXPECT_EQ(typeid(*node), kind);
    }
    EXPECT_EQ(m_handler->CreateMorphNode(), nullptr) << "no renderer morph controller yet";

    Res::MDDFile* file = m_handler->CreateMDDFile();
    EXPECT_EQ(typeid(*file), typeid(Fwd::MDDFile));
    file->Release();
    Res::MDDChunkAnimation* animation = m_handler->CreateMDDChunkAnimation();
    EXPECT_EQ(typeid(*animation), typeid(Fwd::MDDChunkAnimation));
    animation->Release();
    std::unique_ptr<Res::ObjectLayer> layer(m_handler->CreateObjectLayer(nullptr));
    EXPECT_EQ(typeid(*layer), typeid(Fwd::ObjectLayer));
    std::unique_ptr<Res::Mesh> mesh(m_handler->CreateMesh(layer.get()));
    EXPECT_EQ(typeid(*mesh), typeid(Fwd::Mesh));
    EXPECT_EQ(mesh->m_layer, layer.get());
}

// ---- point caches ---------------------------------------------------------------------------

std::string OneFrameMDD(float x)
{
    std::string bytes;
    uint32_t bits = 0;
    std::memcpy(&bits, &x, 4);
    for (const uint32_t word : {1u, 1u, 0u, bits, 0u, 0u})
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes += static_cast<char>((word >> shift) & 0xFF);
    return bytes;
}

TEST_F(ObjectLoaderHandlerSharing, PointCachesAreSharedAndReleasedLikeObjects)
{
    const std::string path = File("a/wave.mdd", OneFrameMDD(1.0f));
    Res::MDDFileEntry* entry = m_handler->LoadMDDFile(path);
    ASSERT_NE(entry, nullptr);
    ASSERT_NE(entry->m_object, nullptr);
    EXPECT_EQ(entry->m_object->m_positions[0], 1.0f);
    // Outside the player the file is read again into the same entry.
    WriteAll(path, OneFrameMDD(2.0f));
    EXPECT_EQ(m_handler->LoadMDDFile(path), entry);
    EXPECT_EQ(entry->m_object->m_positions[0], 2.0f);
    EXPECT_EQ(m_handler->FindMDDFile("Q:\\x\\WAVE.mdd"), entry);
    // A failed read keeps what the entry held.
    WriteAll(m_folder.Path("b/wave.mdd"), "xx");
    EXPECT_EQ(m_handler->LoadMDDFile(m_folder.Path("b/wave.mdd")), nullptr);
    EXPECT_EQ(entry->m_object->m_positions[0], 2.0f);
    m_handler->ReleaseMDDFile(entry);
    EXPECT_EQ(m_handler->GetMDDEntries().size(), 1u);
    m_handler->ReleaseMDDFile(entry);
    EXPECT_TRUE(m_handler->GetMDDEntries().empty());

    EXPECT_EQ(m_handler->LoadMDDChunkAnimation(m_folder.Path("a/none.mddchk")), nullptr);
    EXPECT_TRUE(m_handler->GetChunkAnimationEntries().empty());
}

// ---- object caches --------------------------------------------------------------------------

TEST(ObjectLoaderHandlerCaches, NumberedNames)
{
    const std::pair<uint32_t, const char*> cases[] = {
        {1, "F:\\c\\ship.obj.cache.001"}, {2, "F:\\c\\ship.obj.cache.002"},
        {9, "F:\\c\\ship.obj.cache.009"}, {10, "F:\\c\\ship.obj.cache.0010"},
    };
    for (const auto& [n, name] : cases)
        EXPECT_EQ(Fwd::ObjectLoaderHandler::ObjectCacheName("F:\\c", "D:\\models\\ship.obj", n), name);
}

class ObjectLoaderHandlerCache : public ObjectLoaderHandlerSharing {
protected:
    void SetUp() override
    {
        ObjectLoaderHandlerSharing::SetUp();
        mkdir(m_folder.Native("cache").c_str(), 0755);
        m_device.SetCacheFolder(m_folder.Path("cache"));
    }
    CacheDevice m_device;
};

TEST_F(ObjectLoaderHandlerCache, SavesTakeTheNextFreeNumber)
{
    File("cache/ship.obj.cache.001", "old");
    File("cache/ship.obj.cache.002", "old");
    Res::Object object;
    EXPECT_TRUE(m_handler->SaveObjectCache("D:\\models\\ship.obj", &object, {}));
    EXPECT_TRUE(Core::FileExists(m_folder.Path("cache/ship.obj.cache.003")));
    EXPECT_EQ(ReadAll(m_folder.Path("cache/ship.obj.cache.001")), "old") << "never replaced";

    // A cache that cannot be created is reported, not taken for a success.
    m_device.SetCacheFolder(m_folder.Path("missing"));
    LogCapture log;
    EXPECT_FALSE(m_handler->SaveObjectCache("D:\\models\\ship.obj", &object, {}));
    EXPECT_TRUE(log.Contains("SaveObjectCache: unable to create cache file"));
    // Without a cache folder caches are off.
    m_device.SetCacheFolder("");
    EXPECT_FALSE(m_handler->SaveObjectCache("D:\\models\\ship.obj", &object, {}));
    EXPECT_FALSE(m_handler->LoadObjectCache("D:\\models\\ship.obj", &object, {}));
}

TEST_F(ObjectLoaderHandlerCache, LoadsTakeTheFirstMatchingCacheInListingOrder)
{
    Res::FileSignatureRecord signature{1, 2, 3};
    File("cache/ship.obj.cache.001", "wrong signature");
    File("cache/ship.obj.cache.002", SignatureBytes(signature));
    File("cache/ship.obj.cache.003", SignatureBytes(signature));
    File("cache/other.obj.cache.001", SignatureBytes(signature));
    Res::Object object;
    EXPECT_TRUE(m_handler->LoadObjectCache("D:\\models\\ship.obj", &object, signature));
    EXPECT_EQ(m_handler->m_cacheTries, (std::vector<std::string>{"ship.obj.cache.001", "ship.obj.cache.002"}));
    EXPECT_EQ(object.GetPath(), "cache ship.obj.cache.002");
}

TEST_F(ObjectLoaderHandlerCache, TheSignatureCoversTheHeadTheSizeAndTheImportOptions)
{
    std::string bytes(20000, 'a');
    const std::string source = File("a/ship.lwo", bytes);
    Res::ObjectLoadOptions options;
    m_handler->m_importSettings = &options;
    Res::FileSignatureRecord signature;
    ASSERT_TRUE(Res::ComputeFileSignature(m_handler, source, signature));
    File("cache/ship.lwo.cache.001", SignatureBytes(signature));

    // Bytes after the first 16 KiB are not looked at.
    bytes[17000] = 'b';
    WriteAll(source, bytes);
    Res::Object** slot = m_handler->LoadObject(source, nullptr, false);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ((*slot)->GetPath(), "cache ship.lwo.cache.001");
    EXPECT_TRUE(m_handler->m_reads.empty());

    // The skip flag reads the source.
    m_handler->LoadObject(source, nullptr, true);
    EXPECT_EQ(m_handler->m_reads.size(), 1u);

    // Another import option rejects the cache.
    options.m_flipUVs = 1;
    m_handler->LoadObject(source, nullptr, false);
    EXPECT_EQ(m_handler->m_reads.size(), 2u);
    EXPECT_EQ((*slot)->GetPath(), bytes);
    m_handler->m_importSettings = nullptr;
    for (int i = 0; i < 3; ++i)
        m_handler->ReleaseObject(slot);
}

// A scene file type's cache reader sees each ".scenecache" file of the source in order.
struct SceneFile {
    bool LoadFromCache(const std::string& cachePath, const std::string&, Res::BaseObjectLoaderHandler*,
                       const Res::FileSignatureRecord&)
    {
        m_tried.push_back(Core::GetFileName(cachePath));
        return ReadAll(cachePath) == "ok";
    }
    std::vector<std::string> m_tried;
};

TEST_F(ObjectLoaderHandlerCache, SceneCachesAreTriedInListingOrder)
{
    File("cache/city.fbx.scenecache.a", "no");
    File("cache/city.fbx.scenecache.b", "ok");
    File("cache/city.fbx.scenecache.c", "ok");
    SceneFile scene;
    EXPECT_TRUE(Fwd::ObjectLoaderHandler::LoadSceneCache(m_handler, "D:\\s\\city.fbx", scene, {}));
    EXPECT_EQ(scene.m_tried, (std::vector<std::string>{"city.fbx.scenecache.a", "city.fbx.scenecache.b"}));
    m_device.SetCacheFolder("");
    EXPECT_FALSE(Fwd::ObjectLoaderHandler::LoadSceneCache(m_handler, "D:\\s\\city.fbx", scene, {}));
}

TEST_F(ObjectLoaderHandlerCache, TheSceneFileTypesTakeNoCacheYet)
{
    for (const char* name : {"city.fbx", "city.abc", "city.c4d"})
        File(std::string("cache/") + name + ".scenecache.1", "ok");
    Res::FBXFile fbx;
    Res::ABCFile abc;
    Res::C4DFile c4d;
    EXPECT_FALSE(Fwd::ObjectLoaderHandler::LoadSceneCache(m_handler, "D:\\s\\city.fbx", fbx, {}));
    EXPECT_FALSE(Fwd::ObjectLoaderHandler::LoadSceneCache(m_handler, "D:\\s\\city.abc", abc, {}));
    EXPECT_FALSE(Fwd::ObjectLoaderHandler::LoadSceneCache(m_handler, "D:\\s\\city.c4d", c4d, {}));
}

} // namespace ObjectLoaderHandlerSharingTests
