// The loader-handler base: its operations and their base answers, file signatures, the
// texture search around a model file, the name lists, half floats, and the object
// readers' demand for import settings.

#include "CpuLoaderHandler.h"
#include "LwoTestSupport.h"

#include "Core/Math/Half.h"
#include "Core/System/FileTestSupport.h"
#include "LogCapture.h"
#include "resource/BaseObjectLoaderHandler.h"
#include "resource/FileSignature.h"
#include "resource/Object.h"
#include "resource/ObjectLoadOptions.h"
#include "resource/ResolveTexturePath.h"
#include "scenegraph/BaseCameraNode.h"
#include "scenegraph/LightNode.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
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
    ASSERT_TRUE(Res::ComputeFileSignature(nullptr, folder.Path("check.bin"), signature));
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
    ASSERT_TRUE(Res::ComputeFileSignature(handler, folder.Path("check.bin"), signature));
    EXPECT_EQ(signature.m_settingsCrc, ZlibCrc(settings, sizeof(settings)));
    const uint32_t defaults = signature.m_settingsCrc;
    options.m_flattenScene = 1;
    options.m_formatName = "OBJ"; // not a loader setting
    ASSERT_TRUE(Res::ComputeFileSignature(handler, folder.Path("check.bin"), signature));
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
    ASSERT_TRUE(Res::ComputeFileSignature(nullptr, folder.Path("big.bin"), signature));
    EXPECT_EQ(signature.m_headCrc, ZlibCrc(bytes.data(), 16384));
    EXPECT_EQ(signature.m_size, 20000u);

    const Res::FileSignatureRecord before = signature;
    EXPECT_FALSE(Res::ComputeFileSignature(nullptr, folder.Path("gone.bin"), signature));
    EXPECT_EQ(signature, before);
}

TEST(FileSignatureTest, HundredBytesAndEachLoaderSettingChangesTheThirdWord)
{
    std::string bytes(100, '\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 13 + 1);
    TempFolder folder;
    Orvane::Test::WriteBytes(folder.Native("small.bin"), bytes);
    Res::FileSignatureRecord signature;
    ASSERT_TRUE(Res::ComputeFileSignature(nullptr, folder.Path("small.bin"), signature));
    EXPECT_EQ(signature.m_size, 100u);
    EXPECT_EQ(signature.m_headCrc, ZlibCrc(bytes.data(), bytes.size()));
    EXPECT_EQ(signature.m_settingsCrc, 0u);

    // A handler without settings counts as none too.
    auto* handler = new Orvane::Test::CpuLoaderHandler();
    ASSERT_TRUE(Res::ComputeFileSignature(handler, folder.Path("small.bin"), signature));
    EXPECT_EQ(signature.m_settingsCrc, 0u);

    Res::ObjectLoadOptions options;
    handler->m_importSettings = &options;
    ASSERT_TRUE(Res::ComputeFileSignature(handler, folder.Path("small.bin"), signature));
    const uint32_t defaults = signature.m_settingsCrc;
    using Change = void (*)(Res::ObjectLoadOptions&);
    const std::pair<const char*, Change> changes[] = {
        {"retain vertex data", [](Res::ObjectLoadOptions& o) { o.m_retainVertexData = 0; }},
        {"compress textures", [](Res::ObjectLoadOptions& o) { o.m_compressTextures = 1; }},
        {"fix up rotation keys", [](Res::ObjectLoadOptions& o) { o.m_fixUpRotationKeys = 1; }},
        {"flip UVs", [](Res::ObjectLoadOptions& o) { o.m_flipUVs = 1; }},
        {"flip X axis", [](Res::ObjectLoadOptions& o) { o.m_flipXAxis = 1; }},
        {"flip Z axis", [](Res::ObjectLoadOptions& o) { o.m_flipZAxis = 1; }},
        {"axis convert", [](Res::ObjectLoadOptions& o) { o.m_axisConvert = 1; }},
        {"triangulate", [](Res::ObjectLoadOptions& o) { o.m_triangulate = 0; }},
        {"scene scale", [](Res::ObjectLoadOptions& o) { o.m_sceneScale = 2.0f; }},
        {"flatten scene", [](Res::ObjectLoadOptions& o) { o.m_flattenScene = 1; }},
    };
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        options = Res::ObjectLoadOptions();
        change(options);
        ASSERT_TRUE(Res::ComputeFileSignature(handler, folder.Path("small.bin"), signature));
        EXPECT_NE(signature.m_settingsCrc, defaults);
        EXPECT_EQ(signature.m_headCrc, ZlibCrc(bytes.data(), bytes.size()));
    }
    // The fields after the ten are no loader settings.
    options = Res::ObjectLoadOptions();
    options.m_replacementFiles = {"\\a\\b.png"};
    ASSERT_TRUE(Res::ComputeFileSignature(handler, folder.Path("small.bin"), signature));
    EXPECT_EQ(signature.m_settingsCrc, defaults);
    handler->Release();
}

TEST(ObjectLoadOptionsTest, DefaultsAndTheFortySettingBytes)
{
    const Res::ObjectLoadOptions options;
    EXPECT_EQ(options.m_retainVertexData, 1);
    EXPECT_EQ(options.m_compressTextures, 0);
    EXPECT_EQ(options.m_fixUpRotationKeys, 0);
    EXPECT_EQ(options.m_flipUVs, 0);
    EXPECT_EQ(options.m_flipXAxis, 0);
    EXPECT_EQ(options.m_flipZAxis, 0);
    EXPECT_EQ(options.m_axisConvert, 0);
    EXPECT_EQ(options.m_triangulate, 1);
    EXPECT_EQ(options.m_sceneScale, 1.0f);
    EXPECT_EQ(options.m_flattenScene, 0);
    EXPECT_TRUE(options.m_formatName.empty());
    EXPECT_TRUE(options.m_replacementFiles.empty());
    uint8_t settings[Res::ObjectLoadOptions::kLoaderSettingsBytes];
    options.GetLoaderSettings(settings);
    int32_t words[10];
    std::memcpy(words, settings, 40);
    EXPECT_EQ(words[0], 1);
    EXPECT_EQ(words[7], 1);
    float scale;
    std::memcpy(&scale, &words[8], 4);
    EXPECT_EQ(scale, 1.0f);
}

TEST(BaseObjectLoaderHandlerTest, BaseAnswers)
{
    // Only what the base itself answers: the renderer's handler overrides the rest.
    Res::BaseObjectLoaderHandler* handler = new Res::BaseObjectLoaderHandler();
    std::unique_ptr<Orvane::Scenegraph::LightNode> light(handler->CreateLightNode());
    ASSERT_NE(light, nullptr);
    EXPECT_TRUE(light->IsKindOf(Orvane::Scenegraph::LightNode::kTypeId));
    std::unique_ptr<Orvane::Scenegraph::CameraNode> camera(handler->CreateCameraNode());
    ASSERT_NE(camera, nullptr);
    EXPECT_TRUE(camera->IsKindOf(Orvane::Scenegraph::CameraNode::kTypeId));
    EXPECT_EQ(handler->CreatePlainEffector(), nullptr);
    EXPECT_EQ(handler->CreateTargetEffector(), nullptr);
    EXPECT_EQ(handler->CreateRandomiseEffector(), nullptr);
    EXPECT_EQ(handler->CreateSineEffector(), nullptr);
    Res::FileSignatureRecord signature;
    EXPECT_FALSE(handler->SaveObjectCache("\\m\\car.lwo", nullptr, signature));
    EXPECT_FALSE(handler->LoadObjectCache("\\m\\car.lwo", nullptr, signature));
    handler->GenerateMipMaps();
    // Layers, meshes and geometries default to the plain ones.
    std::unique_ptr<Res::ObjectLayer> layer(handler->CreateObjectLayer(nullptr));
    EXPECT_NE(layer, nullptr);
    handler->Release();
}

TEST(BaseObjectLoaderHandlerTest, ClearNameListsKeepsStorageAndEntriesKeepUserNames)
{
    auto* handler = new Orvane::Test::CpuLoaderHandler();
    handler->m_loadMessages = {"Unable to find object: a.lwo"};
    handler->m_missingFiles = {"a.lwo", "b.png", "c.png"};
    const size_t capacity = handler->m_missingFiles.capacity();
    handler->ClearNameLists();
    EXPECT_TRUE(handler->m_loadMessages.empty());
    EXPECT_TRUE(handler->m_missingFiles.empty());
    EXPECT_EQ(handler->m_missingFiles.capacity(), capacity);
    handler->Release();

    Res::SharedEntry* entry = new Res::SharedEntry();
    std::string name = "D:\\a\\ship.lwo";
    entry->AddUserName(name);
    name = "changed";
    entry->AddUserName("E:\\b\\ship.lwo");
    EXPECT_EQ(entry->m_names, (std::vector<std::string>{"D:\\a\\ship.lwo", "E:\\b\\ship.lwo"}));
    entry->Release();
}

TEST(BaseObjectLoaderHandlerTest, CpuHandlerSharesPointCachesByPath)
{
    TempFolder folder;
    std::string bytes;
    for (const uint32_t word : {1u, 1u, 0u, 0x3F800000u, 0u, 0u})
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes += static_cast<char>((word >> shift) & 0xFF);
    Orvane::Test::WriteBytes(folder.Native("wave.mdd"), bytes);
    auto* handler = new Orvane::Test::CpuLoaderHandler();
    Res::MDDFileEntry* first = handler->LoadMDDFile(folder.Path("wave.mdd"));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(handler->LoadMDDFile(folder.Path("wave.mdd")), first);
    EXPECT_EQ(handler->Calls("CreateMDDFile"), 1);
    ASSERT_NE(first->m_object, nullptr);
    EXPECT_EQ(first->m_object->m_positions[0], 1.0f);
    handler->ReleaseMDDFile(first);
    handler->ReleaseMDDFile(first);

    EXPECT_EQ(handler->LoadMDDFile(folder.Path("none.mdd")), nullptr);
    EXPECT_EQ(handler->m_missingFiles, (std::vector<std::string>{folder.Path("none.mdd")}));
    handler->Release();
}

TEST(HalfFloatTest, Conversions)
{
    EXPECT_EQ(Orvane::Core::HalfToFloat(0x3C00), 1.0f);
    EXPECT_EQ(Orvane::Core::HalfToFloat(0xC000), -2.0f);
    EXPECT_EQ(Orvane::Core::HalfToFloat(0x0001), std::ldexp(1.0f, -24));
    EXPECT_EQ(Orvane::Core::HalfToFloat(0x7C00), std::numeric_limits<float>::infinity());
    EXPECT_EQ(Orvane::Core::HalfToFloat(0xFC00), -std::numeric_limits<float>::infinity());
    EXPECT_TRUE(std::isnan(Orvane::Core::HalfToFloat(0x7E01)));
    EXPECT_TRUE(std::signbit(Orvane::Core::HalfToFloat(0x8000)));
}

// Driveless model paths below the test folder: \m\car.lwo and \proj\m\car.fbx.
TEST(ResolveTexturePathTest, AroundTheModel)
{
    struct Case {
        const char* name;
        std::vector<std::string> files; // below the folder
        std::string model;              // below the folder
        std::string texture;
        std::string expected; // below the folder; empty for none
    };
    const Case cases[] = {
        {"the alternative extension first", {"m/maps/a.dds", "m/maps/a.png", "m/textures/a.png"}, "m\\car.lwo",
         "maps\\a.png", "m\\maps\\a.dds"},
        {"then the named file", {"m/maps/a.png", "m/textures/a.png"}, "m\\car.lwo", "maps\\a.png", "m\\maps\\a.png"},
        {"then a textures folder", {"m/textures/a.png"}, "m\\car.lwo", "maps\\a.png", "m\\textures\\a.png"},
        {"the model's own media folder", {"proj/m/car.fbm/t.png"}, "proj\\m\\car.fbx",
         "\\Users\\x\\old.fbm\\t.png", "proj\\m\\car.fbm\\t.png"},
        {"a media folder texture found nowhere", {}, "proj\\m\\car.fbx", "\\Users\\x\\old.fbm\\t.png", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        for (const std::string& file : c.files)
            Orvane::Test::WriteBytes(folder.Native(file), "texture");
        const std::string found = Res::ResolveTexturePath(c.texture, folder.Path(c.model), ".dds");
        EXPECT_EQ(found, c.expected.empty() ? std::string() : folder.Path(c.expected));
    }
}

TEST(ResolveTexturePathTest, UpTheModelsFolders)
{
    // The texture path below a folder above the model's.
    TempFolder folder;
    Orvane::Test::WriteBytes(folder.Native("a/images/wood.png"), "texture");
    EXPECT_EQ(Res::SearchTextureFolders("images\\wood.png", folder.Path("a\\b\\c\\d\\ship.lwo")),
              folder.Path("a\\images\\wood.png"));
    // A bare name that exists nowhere around the model.
    EXPECT_EQ(Res::SearchTextureFolders("wood.png", folder.Path("a\\b\\ship.lwo")), std::string());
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

TEST(ObjectReadersTest, LightWaveReadsTheFileWithImportSettings)
{
    Orvane::Test::LwoBuilder builder;
    builder.Tags({"Skin"});
    builder.Layer(1, "only").Points({0, 0, 0, 1, 0, 0, 0, 1, 0});
    builder.Faces({{0, 1, 2}});
    builder.PolygonTags("SURF", {{0, 0}});
    const std::vector<uint8_t> bytes = builder.Bytes();
    TempFolder folder;
    Orvane::Test::WriteBytes(folder.Native("tri.lwo"), std::string(bytes.begin(), bytes.end()));

    CountingHandler* handler = new CountingHandler();
    Res::ObjectLoadOptions options;
    handler->m_importSettings = &options;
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
