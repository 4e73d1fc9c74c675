// The loader-handler base: file signatures, the texture search around a model file, the
// name lists, and the object readers' demand for import settings.

#include "LwoTestSupport.h"

#include "Core/System/FileTestSupport.h"
#include "LogCapture.h"
#include "resource/BaseObjectLoaderHandler.h"
#include "resource/FileSignature.h"
#include "resource/Object.h"
#include "resource/ObjectLoadOptions.h"
#include "resource/ResolveTexturePath.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

namespace LoaderHandlerBaseTests {

namespace Res = Orvane::OrvaneResource;
using Orvane::Test::LogCapture;
using Orvane::Test::TempFolder;

class CountingHandler : public Res::BaseObjectLoaderHandler {
public:
    Res::ObjectLayer* CreateLayer() override
    {
        ++m_layers;
        return new Res::ObjectLayer();
    }
    int m_layers = 0;
};

uint32_t ZlibCrc(const void* data, size_t size)
{
    return static_cast<uint32_t>(crc32(crc32(0L, Z_NULL, 0), static_cast<const Bytef*>(data), static_cast<uInt>(size)));
}

TEST(FileSignatureTest, HeadCrcSizeAndSettings)
{
    TempFolder folder;
    Orvane::Test::WriteBytes(folder.Native("check.bin"), "123456789");
    Res::FileSignatureRecord signature;
    ASSERT_TRUE(Res::FileSignature(nullptr, folder.Path("check.bin"), signature));
    EXPECT_EQ(signature.m_headCrc, 0xCBF43926u); // the CRC-32 check value
    EXPECT_EQ(signature.m_size, 9u);
    EXPECT_EQ(signature.m_settingsCrc, 0u);

    // The settings are the ten option fields, 4 bytes each in order.
    CountingHandler* handler = new CountingHandler();
    Res::ObjectLoadOptions options;
    handler->m_importSettings = &options;
    const int32_t ints[] = {1, 0, 0, 0, 0, 0, 0, 1};
    uint8_t settings[40];
    std::memcpy(settings, ints, 32);
    const float scale = 1.0f;
    std::memcpy(settings + 32, &scale, 4);
    std::memset(settings + 36, 0, 4);
    ASSERT_TRUE(Res::FileSignature(handler, folder.Path("check.bin"), signature));
    EXPECT_EQ(signature.m_settingsCrc, ZlibCrc(settings, sizeof(settings)));
    const uint32_t defaults = signature.m_settingsCrc;
    options.m_flattenScene = 1;
    options.m_formatName = "OBJ"; // not a loader setting
    ASSERT_TRUE(Res::FileSignature(handler, folder.Path("check.bin"), signature));
    EXPECT_NE(signature.m_settingsCrc, defaults);
    handler->Release();
}

TEST(FileSignatureTest, OnlyTheFirst16KiBAreHashedAndAMissingFileLeavesTheSignature)
{
    std::string bytes(20000, 'a');
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 7);
    TempFolder folder;
    Orvane::Test::WriteBytes(folder.Native("big.bin"), bytes);
    Res::FileSignatureRecord signature;
    ASSERT_TRUE(Res::FileSignature(nullptr, folder.Path("big.bin"), signature));
    EXPECT_EQ(signature.m_headCrc, ZlibCrc(bytes.data(), 16384));
    EXPECT_EQ(signature.m_size, 20000u);

    const Res::FileSignatureRecord before = signature;
    EXPECT_FALSE(Res::FileSignature(nullptr, folder.Path("gone.bin"), signature));
    EXPECT_EQ(signature, before);
}

TEST(BaseObjectLoaderHandlerTest, ClearEmptiesBothNameListsAndEntriesKeepUserNames)
{
    CountingHandler* handler = new CountingHandler();
    handler->m_missingFileNames = {"a.lwo"};
    handler->m_missingTextureNames = {"b.png", "c.png"};
    handler->Clear();
    EXPECT_TRUE(handler->m_missingFileNames.empty());
    EXPECT_TRUE(handler->m_missingTextureNames.empty());
    handler->Release();

    Res::SharedEntry* entry = new Res::SharedEntry();
    entry->AddUserName("D:\\a\\ship.lwo");
    entry->AddUserName("E:\\b\\ship.lwo");
    EXPECT_EQ(entry->m_names, (std::vector<std::string>{"D:\\a\\ship.lwo", "E:\\b\\ship.lwo"}));
    entry->Release();
}

// Model at <folder>\models\ship.fbx; each case makes its files and asks for a texture path.
TEST(ResolveTexturePathTest, SearchOrder)
{
    struct Case {
        const char* name;
        std::vector<std::string> files; // below the folder
        std::string texture;
        std::string expected; // below the folder; empty for none
    };
    const Case cases[] = {
        {"the texture's own folder name beside the model", {"models/maps/wood.png"}, "C:\\old\\maps\\wood.png",
         "models\\maps\\wood.png"},
        {"a textures folder", {"models/textures/wood.png"}, "C:\\old\\wood.png", "models\\textures\\wood.png"},
        {"the alternative extension wins", {"models/wood.png", "models/tex/wood.dds"}, "wood.png",
         "models\\tex\\wood.dds"},
        {"plain name beside the model", {"models/wood.png"}, "C:\\far\\away\\wood.png", "models\\wood.png"},
        {"the model's own media folder", {"models/ship.fbm/skin.png"}, "C:\\x\\other.fbm\\skin.png",
         "models\\ship.fbm\\skin.png"},
        {"nothing", {"models/other.png"}, "C:\\old\\wood.png", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        Orvane::Test::WriteBytes(folder.Native("models/ship.fbx"), "model");
        for (const std::string& file : c.files) {
            Orvane::Test::MakeFolders(folder.Native(file.substr(0, file.rfind('/'))));
            Orvane::Test::WriteBytes(folder.Native(file), "texture");
        }
        const std::string found = Res::ResolveTexturePath(c.texture, folder.Path("models\\ship.fbx"), ".dds");
        EXPECT_EQ(found, c.expected.empty() ? std::string() : folder.Path(c.expected));
    }
}

TEST(ObjectReadersTest, AllButLightWaveNeedImportSettings)
{
    using Reader = bool (*)(Res::Object&, Res::BaseObjectLoaderHandler*);
    const std::pair<const char*, Reader> readers[] = {
        {"OBJ", [](Res::Object& o, Res::BaseObjectLoaderHandler* h) { return o.LoadOBJ("a.obj", h, nullptr, -1); }},
        {"C4D", [](Res::Object& o, Res::BaseObjectLoaderHandler* h) { return o.LoadC4D("a.c4d", h, nullptr); }},
        {"FBX", [](Res::Object& o, Res::BaseObjectLoaderHandler* h) { return o.LoadFBX("a.fbx", h, nullptr); }},
        {"SVG", [](Res::Object& o, Res::BaseObjectLoaderHandler* h) { return o.LoadSVG("a.svg", h, nullptr); }},
    };
    CountingHandler* handler = new CountingHandler();
    for (const auto& [name, read] : readers) {
        SCOPED_TRACE(name);
        Res::Object* object = new Res::Object();
        LogCapture log;
        EXPECT_FALSE(read(*object, handler));
        const auto records = log.Records();
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].level, 2);
        EXPECT_EQ(records[0].file, "Object");
        EXPECT_EQ(records[0].expression, "importProperties");
        EXPECT_EQ(records[0].text, "Error: import properties must be supplied.");
        object->Release();
    }
    handler->Release();
}

TEST(ObjectReadersTest, LightWaveReadsTheFileWithoutImportSettings)
{
    Orvane::Test::LwoBuilder builder;
    builder.Layer(1, "only").Points({0, 0, 0, 1, 0, 0, 0, 1, 0});
    builder.Faces({{0, 1, 2}});
    const std::vector<uint8_t> bytes = builder.Bytes();
    TempFolder folder;
    Orvane::Test::WriteBytes(folder.Native("tri.lwo"), std::string(bytes.begin(), bytes.end()));

    CountingHandler* handler = new CountingHandler();
    Res::Object* object = new Res::Object();
    LogCapture log;
    ASSERT_TRUE(object->LoadLightWaveObject(folder.Path("tri.lwo"), handler, nullptr));
    EXPECT_TRUE(log.Records().empty());
    EXPECT_EQ(handler->m_layers, 1);
    ASSERT_EQ(object->GetLayers().size(), 1u);
    EXPECT_EQ(object->GetLayers()[0]->GetPointCount(), 3u);
    EXPECT_EQ(object->GetPath(), folder.Path("tri.lwo"));
    EXPECT_FALSE(object->LoadLightWaveObject(folder.Path("none.lwo"), handler, nullptr));

    Res::FileSignatureRecord signature;
    EXPECT_FALSE(object->LoadFromCache(folder.Path("tri.lwo.cache.000"), folder.Path("tri.lwo"), handler, signature));
    object->Release();
    handler->Release();
}

} // namespace LoaderHandlerBaseTests
