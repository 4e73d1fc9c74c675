// The Cinema 4D, FBX and Alembic scene importers and resources, through scripted doubles of
// the scene bridges: options, replacement files, loads and their failures, offline Alembic
// loads beside a mounted project archive, file lists, sub-resources and scene node setup.
#include "Core/System/FileStream.h"
#include "Core/System/StringUtils.h"
#include "Core/System/ZipUtils.h"
#include "FXBase/Property/PropertyGroup.h"
#include "FXBase/Resource/ImportDialogService.h"
#include "FXBase/Resource/ObjectImportOptions.h"
#include "FwdImporterTestDocument.h"
#include "LogCapture.h"
#include "../resource/CpuLoaderHandler.h"
#include "d3d11/Texture.h"
#include "fwdfx/FwdABCParticleCacheResource.h"
#include "fwdfx/FwdABCResource.h"
#include "fwdfx/FwdC4DResource.h"
#include "fwdfx/FwdFBXResource.h"
#include "fwdfx/FwdObjectResource.h"
#include "fwdfx/LoadFwdABCResource.h"
#include "fwdfx/LoadFwdC4DResource.h"
#include "fwdfx/LoadFwdFBXResource.h"
#include "fwdfx/LoadFwdObject.h"
#include "fwdfx/LoadFwdScene.h"
#include "fwdfx/ObjectLoaderHandlerSource.h"
#include "fwdfx/SceneFileSource.h"
#include "platform/window/OpenFileDialog.h"
#include "resource/ABCFile.h"
#include "resource/C4DFile.h"
#include "resource/FBXFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace SceneFileResourcesTests {

using namespace Orvane;
namespace Res = Orvane::OrvaneResource;

// The CPU handler, with textures for the names it is given.
class TestHandler : public Orvane::Test::CpuLoaderHandler {
public:
    D3D11::Texture* GetTexture(const std::string& name) override
    {
        return m_textures.count(name) ? new D3D11::Texture() : nullptr;
    }
    std::set<std::string> m_textures;
};

// What the next scene double does, and what it saw.
struct Script {
    bool reads = true;
    bool converts = true;
    double endTime = 2.0;
    double frameRate = 25.0;
    std::vector<std::string> textures;
    std::vector<std::string> particleSystems;
    std::vector<std::string> handlerMessages; // added to the handler's lists by the read

    std::vector<std::string> calls;
    bool triangulate = false;
    bool axisConvert = false;
    const Res::ObjectLoadOptions* optionsAtConvert = nullptr;
    std::vector<std::string> replacementFiles;
    Core::ZipUtils::ZipFile* archiveOfThisThread = nullptr;
    Core::ZipUtils::ZipFile* archiveOfOtherThreads = nullptr;
};
Script g_script;

// The read and the conversion of every double: a one-object scene registered with the
// handler under its path.
template <class Scene>
class SceneDouble : public Scene {
public:
    bool Read(const std::string& path, const char* call)
    {
        g_script.calls.push_back(call);
        g_script.archiveOfThisThread = Core::BaseFileStream::GetMountedArchive();
        std::thread other([] { g_script.archiveOfOtherThreads = Core::BaseFileStream::GetMountedArchive(); });
        other.join();
        this->m_path = path;
        return g_script.reads;
    }
    bool Convert(Res::BaseObjectLoaderHandler* handler, bool rebuild) override
    {
        g_script.calls.push_back(rebuild ? "Convert rebuild" : "Convert");
        g_script.optionsAtConvert = handler->m_importSettings;
        if (handler->m_importSettings)
            g_script.replacementFiles = handler->m_importSettings->m_replacementFiles;
        for (const std::string& message : g_script.handlerMessages) {
            handler->m_loadMessages.push_back(message);
            handler->m_missingFiles.push_back(message + ".png");
        }
        if (!g_script.converts)
            return false;
        Res::Object* object = handler->CreateObject();
        this->m_objectEntry = handler->AddLoadedObject(object, this->GetPath());
        this->SetObject(object);
        this->m_endTime = g_script.endTime;
        this->m_frameRate = g_script.frameRate;
        return true;
    }
    void GetTextureFiles(std::vector<std::string>& list, const std::string&) const override
    {
        list.insert(list.end(), g_script.textures.begin(), g_script.textures.end());
    }
};

class C4DDouble : public SceneDouble<Res::C4DFile> {
public:
    bool Load(const std::string& path, Core::Stream&) override { return Read(path, "Load"); }
};

class FBXDouble : public SceneDouble<Res::FBXFile> {
public:
    bool Load(const std::string& path, Core::Stream&, bool triangulate, bool axisConvert) override
    {
        g_script.triangulate = triangulate;
        g_script.axisConvert = axisConvert;
        return Read(path, "Load");
    }
};

class ABCDouble : public SceneDouble<Res::ABCFile> {
public:
    bool Load(Core::Stream& file, bool triangulate) override
    {
        g_script.triangulate = triangulate;
        return Read(static_cast<Core::BaseFileStream&>(file).GetPath(), "Load") && AddSystems();
    }
    bool LoadFromMemory(Core::Stream&, const std::string& path, bool triangulate) override
    {
        g_script.triangulate = triangulate;
        return Read(path, "LoadFromMemory") && AddSystems();
    }
    bool AddSystems()
    {
        for (const std::string& name : g_script.particleSystems)
            m_particleSystems.push_back({name});
        return true;
    }
};

TestHandler* g_handler = nullptr;

Res::BaseObjectLoaderHandler* CreateTestHandler()
{
    g_handler->AddRef();
    return g_handler;
}

class SceneFileResourcesTest : public Orvane::Test::FwdImporterTest {
protected:
    void SetUp() override
    {
        Orvane::Test::FwdImporterTest::SetUp();
        g_script = Script();
        g_handler = new TestHandler();
        m_previousHandler = FwdFX::SetLoaderHandlerCreator(&CreateTestHandler);
        m_previousScenes = FwdFX::SetSceneFileCreators(
            {[]() -> Res::C4DFile* { return new C4DDouble(); }, []() -> Res::FBXFile* { return new FBXDouble(); },
             []() -> Res::ABCFile* { return new ABCDouble(); }});
    }
    void TearDown() override
    {
        Core::BaseFileStream::SetMountedArchive(nullptr);
        Platform::ClearOpenFileDialogAnswer();
        FwdFX::SetSceneFileCreators(m_previousScenes);
        FwdFX::SetLoaderHandlerCreator(m_previousHandler);
        Orvane::Test::FwdImporterTest::TearDown();
        g_handler->Release();
        g_handler = nullptr;
    }
    void MountArchive(const std::string& entry, const std::string& bytes)
    {
        const std::string path = FilePath("show.zip");
        ASSERT_TRUE(Core::ZipUtils::CreateZipFile(path));
        Core::ZipUtils::ZipFile* raw = nullptr;
        ASSERT_TRUE(Core::ZipUtils::OpenZipFileForWriting(path, &raw, true));
        ASSERT_TRUE(Core::ZipUtils::AddDataToZip(raw, bytes.data(), bytes.size(), entry));
        delete raw;
        ASSERT_TRUE(Core::ZipUtils::OpenZipFile(path, &raw));
        m_archive.reset(raw);
        Core::BaseFileStream::SetMountedArchive(raw);
    }
    // Imports through a catalogue importer, which the caller releases.
    FXBase::Resource* Import(FXBase::ResourceImporter* importer, bool expected = true)
    {
        FXBase::Resource* resource = nullptr;
        EXPECT_EQ(importer->CreateResource(&resource), expected) << importer->GetClassId();
        EXPECT_EQ(resource != nullptr, expected);
        return resource;
    }
    static std::string Property(FXBase::ResourceImporter* importer, const char* name)
    {
        return importer->FindProperty("", name)->GetValueString();
    }

    FwdFX::LoaderHandlerCreator m_previousHandler = nullptr;
    FwdFX::SceneFileCreators m_previousScenes;
    std::unique_ptr<Core::ZipUtils::ZipFile> m_archive;
};

struct ImporterRow {
    const char* classId;
    const char* extension;
    const char* failurePrefix;
    const char* module;
    int missingDocumentLine;
    int failureLine;
};
const ImporterRow kSceneImporters[] = {
    {FwdFX::LoadFwdC4DResource::kClassId, ".c4d", "unable to load c4d file: ", "LoadFwdC4DResource", 207, 254},
    {FwdFX::LoadFwdFBXResource::kClassId, ".fbx", "unable to load FBX file: ", "LoadFwdFBXResource", 235, 281},
    {FwdFX::LoadFwdABCResource::kClassId, ".abc", "unable to load ABC file: ", "LoadFwdABCResource", 211, 248},
};

// The assertion record of a record whose text contains the fragment, or null.
const Orvane::Test::LogRecord* FindRecord(const std::vector<Orvane::Test::LogRecord>& records,
                                          const std::string& fragment)
{
    for (const Orvane::Test::LogRecord& record : records)
        if (record.text.find(fragment) != std::string::npos)
            return &record;
    return nullptr;
}

// The options exchange of the five mesh and scene importers: vertex data is always
// retained, a project without "Scene Scale" reads 1.0 whatever the declared default, a
// missing integer reads 0, and the record goes back as "%d" and "%f".
TEST_F(SceneFileResourcesTest, OptionsOfTheFiveImporters)
{
    struct Row {
        const char* classId;
        std::function<Res::ObjectLoadOptions&(FXBase::ResourceImporter*)> options;
        std::function<void(FXBase::ResourceImporter*)> read;
        std::function<void(FXBase::ResourceImporter*)> write;
        const char* declaredScale;
    };
    const auto object = [](FXBase::ResourceImporter* i) { return dynamic_cast<FwdFX::LoadFwdObject*>(i); };
    const auto scene = [](FXBase::ResourceImporter* i) { return dynamic_cast<FwdFX::LoadFwdScene*>(i); };
    const auto file = [](FXBase::ResourceImporter* i) { return dynamic_cast<FwdFX::SceneFileImporter*>(i); };
    const Row objectRow{FwdFX::LoadFwdObject::kClassId,
                        [=](auto* i) -> Res::ObjectLoadOptions& { return object(i)->GetOptions(); },
                        [=](auto* i) { object(i)->ReadOptions(); }, [=](auto* i) { object(i)->WriteOptions(); },
                        "1.000000"};
    const Row sceneRow{FwdFX::LoadFwdScene::kClassId,
                       [=](auto* i) -> Res::ObjectLoadOptions& { return scene(i)->GetOptions(); },
                       [=](auto* i) { scene(i)->ReadOptions(); }, [=](auto* i) { scene(i)->WriteOptions(); },
                       "1.000000"};
    const auto fileRow = [=](const char* classId, const char* declaredScale) {
        return Row{classId, [=](auto* i) -> Res::ObjectLoadOptions& { return file(i)->GetOptions(); },
                   [=](auto* i) { file(i)->ReadOptions(); }, [=](auto* i) { file(i)->WriteOptions(); },
                   declaredScale};
    };
    for (const Row& row : {objectRow, sceneRow, fileRow(FwdFX::LoadFwdC4DResource::kClassId, "0.010000"),
                           fileRow(FwdFX::LoadFwdFBXResource::kClassId, "1.000000"),
                           fileRow(FwdFX::LoadFwdABCResource::kClassId, "1.000000")}) {
        FXBase::ResourceImporter* importer = MakeImporter(row.classId, "");
        ASSERT_NE(importer, nullptr);
        EXPECT_EQ(importer->FindProperty("", "Scene Scale")->GetValueString(), row.declaredScale) << row.classId;

        // "Retain Vertex Data" 0 still loads with 1.
        importer->FindProperty("", "Retain Vertex Data")->SetValueString("0");
        row.read(importer);
        EXPECT_EQ(row.options(importer).m_retainVertexData, 1) << row.classId;

        // A project holding only "Retain Vertex Data": no scale, no integers.
        importer->ClearGroups();
        importer->AddPropertyInt("", "Retain Vertex Data", "0", nullptr);
        Res::ObjectLoadOptions& options = row.options(importer);
        options.m_sceneScale = 0.01f;
        options.m_compressTextures = 1;
        options.m_triangulate = 1;
        row.read(importer);
        EXPECT_FLOAT_EQ(options.m_sceneScale, 1.0f) << row.classId;
        EXPECT_EQ(options.m_compressTextures, 0) << row.classId;
        EXPECT_EQ(options.m_triangulate, 0) << row.classId;
        importer->Release();

        // Back into the properties: integers "%d", the scale "%f".
        importer = MakeImporter(row.classId, "");
        Res::ObjectLoadOptions& written = row.options(importer);
        written.m_sceneScale = 2.5f;
        written.m_triangulate = 1;
        written.m_compressTextures = 0;
        row.write(importer);
        EXPECT_EQ(Property(importer, "Scene Scale"), "2.500000") << row.classId;
        EXPECT_EQ(Property(importer, "Triangulate"), "1") << row.classId;
        EXPECT_EQ(Property(importer, "Compress Textures"), "0") << row.classId;
        importer->Release();
    }
}

// The properties a project stores, by name and default, in the order declared.
TEST_F(SceneFileResourcesTest, DeclaredProperties)
{
    const std::pair<const char*, const char*> c4d[] = {
        {"Filename", ""}, {"ResolveFilenameList", ""}, {"Compress Textures", "0"}, {"Fix Up Rotation Keys", "0"},
        {"Retain Vertex Data", "0"}, {"Triangulate", "0"}, {"Flip UVs", "0"}, {"Scene Scale", "0.010000"},
        {"Flip Z Axis", "0"}, {"Flatten Scene", "0"}};
    const std::pair<const char*, const char*> fbx[] = {
        {"Filename", ""}, {"ResolveFilenameList", ""}, {"Compress Textures", "0"}, {"Fix Up Rotation Keys", "0"},
        {"Retain Vertex Data", "0"}, {"Flip UVs", "0"}, {"Triangulate", "0"}, {"Scene Scale", "1.000000"},
        {"Axis Convert", "0"}, {"Flip X Axis", "0"}, {"Flip Z Axis", "0"}, {"Flatten Scene", "0"}};
    const std::pair<const char*, const char*> abc[] = {
        {"Filename", ""}, {"Resource Offline", "0"}, {"Compress Textures", "0"}, {"Fix Up Rotation Keys", "0"},
        {"Retain Vertex Data", "0"}, {"Flip UVs", "0"}, {"Triangulate", "0"}, {"Scene Scale", "1.000000"},
        {"Flip X Axis", "0"}, {"Flip Z Axis", "0"}, {"Flatten Scene", "0"}};
    const auto expect = [&](const char* classId, const auto& table) {
        FXBase::ResourceImporter* importer = m_document.CreateResourceImporter(classId);
        ASSERT_NE(importer, nullptr);
        const FXBase::PropertyGroup* group = importer->FindGroup("");
        ASSERT_NE(group, nullptr);
        ASSERT_EQ(group->GetNumProperties(), std::size(table)) << classId;
        for (uint32_t i = 0; i < group->GetNumProperties(); ++i) {
            EXPECT_EQ(group->GetProperty(i)->GetName(), table[i].first) << classId;
            EXPECT_EQ(group->GetProperty(i)->GetValueString(), table[i].second) << classId;
        }
        importer->Release();
    };
    expect(FwdFX::LoadFwdC4DResource::kClassId, c4d);
    expect(FwdFX::LoadFwdFBXResource::kClassId, fbx);
    expect(FwdFX::LoadFwdABCResource::kClassId, abc);
}

TEST_F(SceneFileResourcesTest, ExtensionsAndFormatNames)
{
    const std::pair<const char*, const char*> formats[] = {
        {FwdFX::LoadFwdC4DResource::kClassId, "Cinema 4D"},
        {FwdFX::LoadFwdFBXResource::kClassId, "FBX"},
        {FwdFX::LoadFwdABCResource::kClassId, "Alembic"},
    };
    for (size_t r = 0; r < std::size(kSceneImporters); ++r) {
        const ImporterRow& row = kSceneImporters[r];
        FXBase::ResourceImporter* importer = MakeImporter(row.classId, "");
        for (size_t other = 0; other < std::size(kSceneImporters); ++other)
            EXPECT_EQ(importer->AcceptsExtension(kSceneImporters[other].extension), other == r) << row.classId;
        std::string upper = row.extension;
        for (char& c : upper)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        EXPECT_TRUE(importer->AcceptsExtension(upper)) << row.classId;
        EXPECT_FALSE(importer->AcceptsExtension(".obj")) << row.classId;

        // Without a service the options step is not confirmed, and the record goes back.
        importer->FindProperty("", "Scene Scale")->SetValueString("3");
        EXPECT_FALSE(importer->ShowOptionsDialog(nullptr));
        EXPECT_EQ(Property(importer, "Scene Scale"), "3.000000");
        auto* file = dynamic_cast<FwdFX::SceneFileImporter*>(importer);
        EXPECT_EQ(file->GetOptions().m_formatName, formats[r].second);
        importer->Release();
    }
}

// The FBX importer starts its options window with axis conversion on, and a new import
// (one that replaces no resource) sets "Axis Convert" to "1".
TEST_F(SceneFileResourcesTest, FbxImportsTurnAxisConversionOn)
{
    struct Service : FXBase::ImportDialogService {
        int32_t ShowImportOptions(FXBase::ResourceImporter*, void* options, int32_t kind) override
        {
            seen = static_cast<Res::ObjectLoadOptions*>(options)->m_axisConvert;
            EXPECT_EQ(kind, FXBase::ImportDialogService::kObjectOptions);
            return 1;
        }
        int32_t seen = -1;
    } service;
    FXBase::ResourceImporter* importer = MakeImporter(FwdFX::LoadFwdFBXResource::kClassId, "");
    EXPECT_EQ(Property(importer, "Axis Convert"), "0");
    EXPECT_TRUE(importer->ShowOptionsDialog(&service));
    EXPECT_EQ(service.seen, 1);
    EXPECT_EQ(Property(importer, "Axis Convert"), "1");

    importer->FindProperty("", "Axis Convert")->SetValueString("0");
    const std::string chosen = FilePath("robot.fbx");
    Platform::SetOpenFileDialogAnswer(chosen);
    EXPECT_FALSE(importer->ShowImportDialog(nullptr, nullptr, nullptr));
    EXPECT_EQ(Property(importer, "Filename"), chosen);
    EXPECT_EQ(Property(importer, "Axis Convert"), "1");
    const Platform::OpenFileDialogRequest request = Platform::GetLastOpenFileDialogRequest();
    EXPECT_EQ(request.m_title, "Load FBX File");
    ASSERT_EQ(request.m_filterCount, 4u);
    EXPECT_EQ(request.m_filter[0], ".FBX Files (*.fbx)");
    EXPECT_EQ(request.m_filter[1], "*.fbx");

    importer->Release();
}

// "ResolveFilenameList" becomes the record's replacement files; the handler points at the
// importer's record itself during the conversion and at nothing afterwards.
TEST_F(SceneFileResourcesTest, ReplacementFilesAndTheRecordReachTheConversion)
{
    for (const char* classId : {FwdFX::LoadFwdC4DResource::kClassId, FwdFX::LoadFwdFBXResource::kClassId}) {
        g_script = Script();
        const std::string path = WriteFile("robot.scene", "x");
        FXBase::ResourceImporter* importer = MakeImporter(classId, path);
        importer->FindProperty("", "ResolveFilenameList")->SetValueString("D:\\a.png; D:\\b.png;;");
        importer->FindProperty("", "Triangulate")->SetValueString("1");
        FXBase::Resource* resource = Import(importer);
        EXPECT_EQ(g_script.replacementFiles, (std::vector<std::string>{"D:\\a.png", "D:\\b.png"})) << classId;
        EXPECT_EQ(g_script.optionsAtConvert, &static_cast<FwdFX::SceneFileImporter*>(importer)->GetOptions());
        EXPECT_EQ(g_script.calls, (std::vector<std::string>{"Load", "Convert rebuild"})) << classId;
        EXPECT_EQ(g_handler->m_importSettings, nullptr);
        if (resource)
            resource->Release();
        importer->Release();
    }
    // FBX reads with the record's triangulate and axis convert; without a record,
    // triangulate on and axis convert off.
    g_script = Script();
    auto* importer = MakeImporter(FwdFX::LoadFwdFBXResource::kClassId, "");
    auto* fbx = new FwdFX::FwdFBXResource(importer);
    Res::ObjectLoadOptions options;
    options.m_triangulate = 0;
    options.m_axisConvert = 1;
    const std::string path = WriteFile("robot.fbx", "x");
    EXPECT_TRUE(fbx->Load(path, &options, true));
    EXPECT_FALSE(g_script.triangulate);
    EXPECT_TRUE(g_script.axisConvert);
    EXPECT_TRUE(fbx->Load(path, nullptr, true));
    EXPECT_TRUE(g_script.triangulate);
    EXPECT_FALSE(g_script.axisConvert);
    fbx->Release();
    importer->Release();
}

// A load: the scene's object, then its particle systems (Alembic), then the images of its
// textures become sub-resources; nodes take the time line; the files are listed.
TEST_F(SceneFileResourcesTest, LoadsPublishSubResourcesAndSetUpSceneNodes)
{
    g_handler->m_textures = {"D:\\tex\\wood.png", "D:\\tex\\stone.png"};
    g_script.textures = {"D:\\tex\\wood.png", "D:\\tex\\none.png", "D:\\tex\\stone.png"};
    g_script.particleSystems = {"Sparks", "Smoke"};
    g_script.endTime = 0.0;
    g_script.frameRate = 29.97;
    const std::string path = WriteFile("robot.abc", "x");
    FXBase::ResourceImporter* importer = MakeImporter(FwdFX::LoadFwdABCResource::kClassId, path);
    FXBase::Resource* resource = Import(importer);
    auto* abc = dynamic_cast<FwdFX::FwdABCResource*>(resource);
    ASSERT_NE(abc, nullptr);
    EXPECT_EQ(abc->GetTypeName(), "ABC Scene");
    EXPECT_EQ(abc->GetResourceKind(), FXBase::kResourceKindMesh);
    EXPECT_EQ(abc->GetNodeClassId(), "323A7C44-458B-45A9-B568-61458E37AA3D");
    EXPECT_EQ(abc->GetName(), Core::GetPathWithoutDrive(path));
    EXPECT_EQ(Property(importer, "Resource Offline"), "0");

    ASSERT_EQ(abc->GetNumSubResources(), 5u);
    auto* object = dynamic_cast<FwdFX::FwdObjectResource*>(abc->GetSubResource(0));
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->GetObject(), abc->GetScene()->GetObject());
    EXPECT_EQ(object->GetImporter()->FindProperty("", "Filename")->GetValueString(), path);
    for (uint32_t i = 0; i < 2; ++i) {
        auto* cache = dynamic_cast<FwdFX::FwdABCParticleCacheResource*>(abc->GetSubResource(1 + i));
        ASSERT_NE(cache, nullptr);
        EXPECT_EQ(cache->GetName(), path + " " + std::to_string(i) + ": " + (i == 0 ? "Sparks" : "Smoke"));
        EXPECT_EQ(cache->GetParticleSystem(), &abc->GetScene()->m_particleSystems[i]);
    }
    EXPECT_EQ(abc->GetSubResource(3)->GetResourceKind(), FXBase::kResourceKindImage);
    for (uint32_t i = 0; i < 5; ++i) {
        EXPECT_EQ(abc->GetSubResource(i)->GetId(), i + 1);
        EXPECT_EQ(abc->GetSubResource(i)->GetParent(), abc);
    }

    // "Filename", then the object's textures.
    std::vector<std::string> files;
    importer->GetFiles(files);
    EXPECT_EQ(files, (std::vector<std::string>{path, "D:\\tex\\wood.png", "D:\\tex\\none.png", "D:\\tex\\stone.png"}));

    // An end time of 0 plays to 0.1; 29.97 fps locks to 30.
    abc->SetId(6);
    FXBase::Effect* node = MakeNode(FwdFX::FwdABCResource::kSceneNodeClassId, "3D Scene");
    ASSERT_NE(node, nullptr);
    for (const char* name : {"Loop End", "Locked Frame Rate"})
        if (!node->FindProperty("Attributes", name))
            node->AddPropertyString("Attributes", name, "", nullptr);
    abc->ApplyToNode(node);
    EXPECT_EQ(Value(node, "3D Scene"), "6");
    EXPECT_EQ(Value(node, "Loop End"), "0.100000");
    EXPECT_EQ(Value(node, "Locked Frame Rate"), "30");
    node->Release();

    // Releasing the scene gives the object's entry back through the sub-resource.
    resource->Release();
    EXPECT_EQ(g_handler->FindObject(path), nullptr);
    importer->Release();
}

// Without a reader of the format the bridge says so, and the importer names the file and
// hands out nothing; the handler's messages still reach the importer, load after load.
TEST_F(SceneFileResourcesTest, FailedLoadsAreLoggedAndGiveNoResource)
{
    FwdFX::SetSceneFileCreators({});
    for (const ImporterRow& row : kSceneImporters) {
        const std::string path = WriteFile(std::string("robot") + row.extension, "not a scene");
        FXBase::ResourceImporter* importer = MakeImporter(row.classId, path);
        Orvane::Test::LogCapture log;
        Import(importer, false);
        EXPECT_TRUE(log.Contains("no reader for the format")) << row.classId;
        const std::vector<Orvane::Test::LogRecord> records = log.Records();
        const Orvane::Test::LogRecord* failure = FindRecord(records, row.failurePrefix + path);
        ASSERT_NE(failure, nullptr) << row.classId;
        EXPECT_EQ(failure->level, 2);
        EXPECT_EQ(failure->file, row.module);
        EXPECT_EQ(failure->line, row.failureLine);
        EXPECT_EQ(failure->expression, "false");
        EXPECT_EQ(g_handler->m_importSettings, nullptr);
        importer->Release();
    }
    FwdFX::SetSceneFileCreators({nullptr, nullptr, []() -> Res::ABCFile* { return new ABCDouble(); }});

    // A conversion that fails also gives nothing; the messages accumulate.
    g_script.converts = false;
    g_script.handlerMessages = {"missing mesh"};
    const std::string path = WriteFile("robot.abc", "x");
    FXBase::ResourceImporter* importer = MakeImporter(FwdFX::LoadFwdABCResource::kClassId, path);
    Import(importer, false);
    Import(importer, false);
    std::vector<std::string> errors;
    std::vector<std::string> missing;
    importer->GetLoadErrors(errors);
    importer->GetLoadMessages(missing);
    EXPECT_FALSE(importer->ReportsLoadErrors());
    EXPECT_EQ(errors.size(), 3u); // the shared handler keeps its lists between loads
    EXPECT_EQ(errors.front(), "missing mesh");
    EXPECT_EQ(missing.front(), "missing mesh.png");

    // An Alembic resource without a scene says so in its name; an empty "Filename"
    // answers an unloaded resource.
    auto* abc = new FwdFX::FwdABCResource(importer);
    EXPECT_FALSE(abc->Load("D:\\scenes\\gone.abc", nullptr, false, true));
    EXPECT_EQ(abc->GetName(), "scenes\\gone.abc <Failed to load>");
    EXPECT_FALSE(abc->IsLoaded());
    abc->Release();
    importer->FindProperty("", "Filename")->SetValueString("");
    FXBase::Resource* unloaded = Import(importer);
    ASSERT_NE(unloaded, nullptr);
    EXPECT_FALSE(unloaded->IsLoaded());
    unloaded->Release();
    importer->Release();
}

// Without a current document each importer asserts, and the load still runs.
TEST_F(SceneFileResourcesTest, LoadsWithoutADocumentAreAsserted)
{
    for (const ImporterRow& row : kSceneImporters) {
        const std::string path = WriteFile(std::string("robot") + row.extension, "x");
        FXBase::ResourceImporter* importer = MakeImporter(row.classId, path);
        FXBase::Document::SetCurrent(nullptr);
        Orvane::Test::LogCapture log;
        FXBase::Resource* resource = Import(importer);
        FXBase::Document::SetCurrent(&m_document);
        const std::vector<Orvane::Test::LogRecord> records = log.Records();
        const Orvane::Test::LogRecord* record = FindRecord(records, "invalid doc");
        ASSERT_NE(record, nullptr) << row.classId;
        EXPECT_EQ(record->level, 2);
        EXPECT_EQ(record->file, row.module);
        EXPECT_EQ(record->line, row.missingDocumentLine);
        EXPECT_EQ(record->expression, "doc != 0");
        if (resource)
            resource->Release();
        importer->Release();
    }
}

// Offline Alembic loads read the disk for this thread only: the project archive stays
// mounted for the others and is back afterwards, whatever the result. Online, an archive
// entry is read from its memory copy.
TEST_F(SceneFileResourcesTest, AlembicLoadsBesideAMountedArchive)
{
    const std::string onDisk = WriteFile("disk.abc", "disk");
    MountArchive("packed.abc", "packed");
    Core::ZipUtils::ZipFile* mounted = Core::BaseFileStream::GetMountedArchive();
    ASSERT_NE(mounted, nullptr);
    struct Case {
        std::string path;
        bool offline;
        bool reads;
        bool loads;
        const char* call;
    };
    for (const Case& c : {Case{onDisk, true, true, true, "Load"}, Case{onDisk, true, false, false, "Load"},
                          Case{onDisk, false, true, false, nullptr}, Case{"packed.abc", false, true, true,
                                                                          "LoadFromMemory"}}) {
        g_script = Script();
        g_script.reads = c.reads;
        FXBase::ResourceImporter* importer = MakeImporter(FwdFX::LoadFwdABCResource::kClassId, c.path);
        importer->FindProperty("", "Resource Offline")->SetValueString(c.offline ? "1" : "0");
        FXBase::Resource* resource = Import(importer, c.loads);
        EXPECT_EQ(Core::BaseFileStream::GetMountedArchive(), mounted) << c.path;
        if (c.call) {
            EXPECT_EQ(g_script.calls.front(), c.call) << c.path;
            EXPECT_EQ(g_script.archiveOfThisThread, c.offline ? nullptr : mounted) << c.path;
            EXPECT_EQ(g_script.archiveOfOtherThreads, mounted) << c.path;
        } else {
            EXPECT_TRUE(g_script.calls.empty()) << c.path;
        }
        if (resource) {
            auto* abc = static_cast<FwdFX::FwdABCResource*>(resource);
            EXPECT_EQ(abc->GetScene()->m_fileSize, c.offline ? 4u : 6u);
            std::vector<std::string> files;
            importer->GetFiles(files);
            EXPECT_EQ(files.empty(), c.offline) << c.path;
            resource->Release();
        }
        importer->Release();
    }
}

// An archive above 2 GiB is marked offline after its load and is then not listed.
TEST_F(SceneFileResourcesTest, AlembicArchivesAboveTwoGigabytesGoOffline)
{
    const std::string big = WriteFile("big.abc", "");
    std::filesystem::resize_file(big, 2147483648ull); // sparse: nothing is written
    const std::string small = WriteFile("small.abc", "x");
    for (const auto& [path, offline] : {std::pair{big, "1"}, std::pair{small, "0"}}) {
        FXBase::ResourceImporter* importer = MakeImporter(FwdFX::LoadFwdABCResource::kClassId, path);
        FXBase::Resource* resource = Import(importer);
        EXPECT_EQ(Property(importer, "Resource Offline"), offline) << path;
        std::vector<std::string> files;
        importer->GetFiles(files);
        EXPECT_EQ(files.empty(), std::string(offline) == "1") << path;
        if (resource)
            resource->Release();
        importer->Release();
    }
}

} // namespace SceneFileResourcesTests
