// The mesh object importer and resource: options, loads through the loader handler, file
// lists, node setup, the header export and the sub-resources published after a load.
#include "FXBase/Application/Instance.h"
#include "FXBase/Property/PropertyManager.h"
#include "FXBase/Resource/DummyResource.h"
#include "FXBase/Resource/ImportDialogService.h"
#include "FXBase/Resource/ObjectImportOptions.h"
#include "FwdImporterTestDocument.h"
#include "LogCapture.h"
#include "../resource/CpuLoaderHandler.h"
#include "Core/System/Stream.h"
#include "d3d11/Texture.h"
#include "fwdfx/FwdObjectResource.h"
#include "fwdfx/FwdSceneResource.h"
#include "fwdfx/LoadFwdObject.h"
#include "fwdfx/LoadFwdScene.h"
#include "resource/LwsParser.h"
#include "fwdfx/ObjectLoaderHandlerSource.h"
#include "fwdfx/SubResourceRebuild.h"
#include "platform/window/OpenFileDialog.h"
#include "resource/Object.h"
#include "resource/ObjectLayer.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <tuple>
#include <string>
#include <vector>

namespace ObjectImportersTests {

using namespace Orvane;
namespace Res = Orvane::OrvaneResource;

// The CPU handler with objects made ready by path, textures by name, and the options each
// load saw.
class TestHandler : public Orvane::Test::CpuLoaderHandler {
public:
    Res::Object** LoadObject(const std::string& path, Res::Object*, bool) override
    {
        m_seenOptions.push_back(m_importSettings ? *m_importSettings : Res::ObjectLoadOptions());
        m_sawOptions.push_back(m_importSettings != nullptr);
        if (Res::Object** found = FindObject(path))
            return found;
        const auto ready = m_ready.find(path);
        if (ready == m_ready.end()) {
            m_loadMessages.push_back("Unable to load object: " + path);
            m_missingFiles.push_back(path);
            return nullptr;
        }
        Res::Object* object = ready->second;
        m_ready.erase(ready);
        return AddLoadedObject(object, path);
    }
    D3D11::Texture* GetTexture(const std::string& name) override
    {
        return m_textures.count(name) ? new D3D11::Texture() : nullptr;
    }

    std::map<std::string, Res::Object*> m_ready; // one reference each, handed to the entry
    std::set<std::string> m_textures;
    std::vector<Res::ObjectLoadOptions> m_seenOptions;
    std::vector<bool> m_sawOptions;
};

TestHandler* g_handler = nullptr;

Res::BaseObjectLoaderHandler* CreateTestHandler()
{
    g_handler->AddRef();
    return g_handler;
}

// One layer: three vertices and one triangle.
Res::Object* MakeTriangle(const std::string& path)
{
    auto* object = new Res::Object();
    object->SetPath(path);
    auto* layer = new Res::ObjectLayer(object);
    const float positions[3][3] = {{0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {0.5f, 2.0f, 3.0f}};
    for (const auto& position : positions) {
        Res::ObjectVertex vertex;
        for (int c = 0; c < 3; ++c)
            vertex.m_position[c] = position[c];
        layer->m_vertices.push_back(vertex);
    }
    layer->m_numVertices = 3;
    const uint32_t polygon = layer->m_polygons.AddPolygon(3, -1);
    uint32_t* corners = layer->m_polygons.GetIndices(polygon);
    corners[0] = 0;
    corners[1] = 1;
    corners[2] = 2;
    object->AddLayer(layer);
    return object;
}

class ObjectImportersTest : public Orvane::Test::FwdImporterTest {
protected:
    void SetUp() override
    {
        Orvane::Test::FwdImporterTest::SetUp();
        m_handler = new TestHandler();
        g_handler = m_handler;
        m_previous = FwdFX::SetLoaderHandlerCreator(&CreateTestHandler);
    }
    void TearDown() override
    {
        Platform::ClearSaveFileDialogAnswer();
        FwdFX::SetLoaderHandlerCreator(m_previous);
        Orvane::Test::FwdImporterTest::TearDown();
        g_handler = nullptr;
        m_handler->Release();
    }

    // Imports through a catalogue importer; null when the import failed.
    FXBase::Resource* Import(const char* classId, const std::string& path, bool& answer)
    {
        FXBase::ResourceImporter* importer = MakeImporter(classId, path);
        FXBase::Resource* resource = nullptr;
        answer = importer->CreateResource(&resource);
        importer->Release();
        return resource;
    }

    TestHandler* m_handler = nullptr;
    FwdFX::LoaderHandlerCreator m_previous = nullptr;
};

// Options travel between a property set and the record: atoi/atof, missing properties 0
// (1.0 for the scale), retain vertex data always 1, "%d" and "%f" back.
TEST(ObjectImportOptionsTest, ReadAndWrite)
{
    using F = FXBase::ObjectOptionField;
    const F fields[] = {F::CompressTextures, F::RetainVertexData, F::Triangulate, F::SceneScale, F::FlipZAxis};
    FXBase::PropertyManager properties;
    properties.AddPropertyInt("", "Compress Textures", "1", nullptr);
    properties.AddPropertyInt("", "Retain Vertex Data", "0", nullptr);
    properties.AddPropertyInt("", "Flip Z Axis", "1", nullptr);
    // No "Triangulate", no "Scene Scale".
    Res::ObjectLoadOptions options;
    options.m_triangulate = 1;
    options.m_sceneScale = 0.01f;
    FXBase::ReadObjectOptions(properties, options, fields, std::size(fields));
    EXPECT_EQ(options.m_compressTextures, 1);
    EXPECT_EQ(options.m_retainVertexData, 1);
    EXPECT_EQ(options.m_triangulate, 0);
    EXPECT_FLOAT_EQ(options.m_sceneScale, 1.0f);
    EXPECT_EQ(options.m_flipZAxis, 1);

    properties.AddPropertyFloat("", "Scene Scale", "1", nullptr);
    options.m_sceneScale = 2.5f;
    options.m_flipZAxis = 0;
    FXBase::WriteObjectOptions(properties, options, fields, std::size(fields));
    EXPECT_EQ(properties.FindProperty("", "Scene Scale")->GetValueString(), "2.500000");
    EXPECT_EQ(properties.FindProperty("", "Flip Z Axis")->GetValueString(), "0");
    EXPECT_EQ(properties.FindProperty("", "Retain Vertex Data")->GetValueString(), "1");
    EXPECT_EQ(properties.FindProperty("", "Triangulate"), nullptr);
}

TEST_F(ObjectImportersTest, ObjectImporterOptionsAndExtensions)
{
    FXBase::ResourceImporter* importer = MakeImporter(FwdFX::LoadFwdObject::kClassId, "");
    auto* loader = dynamic_cast<FwdFX::LoadFwdObject*>(importer);
    ASSERT_NE(loader, nullptr);
    for (const auto& [extension, accepted] : std::vector<std::pair<std::string, bool>>{
             {".LWO", true}, {".obj", true}, {".Svg", true}, {".c4d", false}, {".fbx", false}, {".lws", false}})
        EXPECT_EQ(loader->AcceptsExtension(extension), accepted) << extension;

    // Without a service: not confirmed, and the properties show the record (vertex data
    // retained, the scale as "%f").
    loader->FindProperty("", "Retain Vertex Data")->SetValueString("0");
    loader->FindProperty("", "Scene Scale")->SetValueString("2");
    loader->FindProperty("", "Filename")->SetValueString("D:\\models\\cup.SVG");
    EXPECT_FALSE(loader->ShowOptionsDialog(nullptr));
    EXPECT_EQ(loader->FindProperty("", "Retain Vertex Data")->GetValueString(), "1");
    EXPECT_EQ(loader->FindProperty("", "Scene Scale")->GetValueString(), "2.000000");
    EXPECT_EQ(loader->GetOptions().m_formatName, "SVG");

    // A service edits the record and confirms; the format is named by the extension.
    struct Service : FXBase::ImportDialogService {
        int32_t ShowImportOptions(FXBase::ResourceImporter*, void* options, int32_t kind) override
        {
            auto* record = static_cast<Res::ObjectLoadOptions*>(options);
            m_format = record->m_formatName;
            m_kind = kind;
            record->m_flipUVs = 1;
            return 1;
        }
        std::string m_format;
        int32_t m_kind = -1;
    } service;
    for (const auto& [file, format] : std::vector<std::pair<std::string, std::string>>{
             {"a.c4d", "Cinema 4D"}, {"a.OBJ", "OBJ"}, {"a.fbx", "FBX"}, {"a.lwo", "Lightwave"}}) {
        loader->FindProperty("", "Filename")->SetValueString(file);
        EXPECT_TRUE(loader->ShowOptionsDialog(&service));
        EXPECT_EQ(service.m_format, format);
        EXPECT_EQ(service.m_kind, 0);
    }
    EXPECT_EQ(loader->FindProperty("", "Flip UVs")->GetValueString(), "1");
    importer->Release();
}

TEST_F(ObjectImportersTest, LoadsThroughTheHandlerAndSetsUpNodes)
{
    const std::string path = "D:\\models\\tri.lwo";
    m_handler->m_ready[path] = MakeTriangle(path);
    FXBase::ResourceImporter* importer = MakeImporter(FwdFX::LoadFwdObject::kClassId, path);
    importer->FindProperty("", "Retain Vertex Data")->SetValueString("0");
    importer->FindProperty("", "Scene Scale")->SetValueString("3");
    FXBase::Resource* resource = nullptr;
    ASSERT_TRUE(importer->CreateResource(&resource));
    auto* object = dynamic_cast<FwdFX::FwdObjectResource*>(resource);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(importer->GetLastResource(), resource);
    ASSERT_NE(object->GetObject(), nullptr);
    // The handler saw a copy of the options (vertex data retained), cleared after the load.
    ASSERT_EQ(m_handler->m_seenOptions.size(), 1u);
    EXPECT_TRUE(m_handler->m_sawOptions[0]);
    EXPECT_EQ(m_handler->m_seenOptions[0].m_retainVertexData, 1);
    EXPECT_FLOAT_EQ(m_handler->m_seenOptions[0].m_sceneScale, 3.0f);
    EXPECT_EQ(m_handler->m_importSettings, nullptr);

    EXPECT_EQ(object->GetName(), "models\\tri.lwo");
    EXPECT_EQ(object->GetTypeName(), "Fwd Object");
    EXPECT_EQ(object->GetInfo(), "1 Layer, 0 Material");
    object->SetLoadTime(1.5f);
    EXPECT_EQ(object->GetInfo(), "1 Layer, 0 Material, loaded in 1.50s");
    std::vector<std::string> files;
    importer->GetFiles(files);
    EXPECT_EQ(files, std::vector<std::string>{path});

    // As a sub-resource (parent 5, own id 2) the node gets the parent in the low 16 bits.
    FXBase::Resource* parent = new FXBase::DummyResource(5u);
    object->SetId(2);
    parent->AddSubResource(object);
    FXBase::Effect* node = MakeNode(FXBase::BaseObjectResource::kObjectNodeClassId, "Object");
    node->FindProperty("Attributes", "Layer Index")->SetValueString("0");
    object->ApplyToNode(node);
    EXPECT_EQ(Value(node, "Object"), "131077");
    EXPECT_EQ(Value(node, "Layer Index"), "1");
    node->Release();
    auto* instance = new FXBase::Instance();
    instance->AddPropertyResource("Attributes", "Object", "0", nullptr);
    object->ApplyToNode(instance);
    EXPECT_EQ(Value(instance, "Object"), "0");
    instance->Release();
    parent->Release();

    // The last user gone, the entry is given back.
    resource->Release();
    importer->Release();
    EXPECT_EQ(m_handler->FindObject(path), nullptr);
}

TEST_F(ObjectImportersTest, FailedLoadIsLoggedAndKeepsTheHandlerMessages)
{
    Orvane::Test::LogCapture log;
    const std::string path = "D:\\models\\missing.obj";
    bool answer = true;
    FXBase::ResourceImporter* importer = MakeImporter(FwdFX::LoadFwdObject::kClassId, path);
    FXBase::Resource* resource = reinterpret_cast<FXBase::Resource*>(&answer);
    answer = importer->CreateResource(&resource);
    EXPECT_FALSE(answer);
    EXPECT_EQ(resource, nullptr);
    EXPECT_TRUE(log.Contains("unable to load Lightwave LWO object: " + path));
    std::vector<std::string> errors;
    std::vector<std::string> missing;
    importer->GetLoadErrors(errors);
    importer->GetLoadMessages(missing);
    EXPECT_EQ(errors, std::vector<std::string>{"Unable to load object: " + path});
    EXPECT_EQ(missing, std::vector<std::string>{path});
    // The lists are there for a host that asks; the importer keeps the base answer.
    EXPECT_FALSE(importer->ReportsLoadErrors());

    // An empty name gives the unloaded resource.
    importer->FindProperty("", "Filename")->SetValueString("");
    EXPECT_TRUE(importer->CreateResource(&resource));
    ASSERT_NE(resource, nullptr);
    EXPECT_FALSE(resource->IsLoaded());
    EXPECT_EQ(resource->GetInfo(), "");
    resource->Release();
    importer->Release();
}

TEST_F(ObjectImportersTest, ExportHeader)
{
    const std::string path = "D:\\models\\tri.lwo";
    m_handler->m_ready[path] = MakeTriangle(path);
    bool answer = false;
    FXBase::Resource* resource = Import(FwdFX::LoadFwdObject::kClassId, path, answer);
    ASSERT_TRUE(answer);
    std::vector<FXBase::ResourceAction> actions;
    resource->GetActions(actions);
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(actions[0].m_name, "Export Header");
    EXPECT_EQ(actions[0].m_flags[0], 1);

    // Cancelled: nothing written.
    const std::string header = FilePath("tri.h");
    resource->ExecuteAction("Export Header", nullptr);
    EXPECT_FALSE(std::filesystem::exists(header));

    Platform::SetSaveFileDialogAnswer(header);
    resource->ExecuteAction("Export Header", nullptr);
    EXPECT_EQ(ReadFile(header), "static const uint32 NumVertices = 3;\r\n"
                                "static const float vertices[6] = {\r\n"
                                "0.000000, 0.000000,\r\n"
                                "1.000000, 0.000000,\r\n"
                                "0.500000, 2.000000\r\n"
                                "};\r\n"
                                "static const uint32 NumIndices = 3;\r\n"
                                "static const uint32 Indices[3] = {\r\n"
                                "0, 1, 2\r\n"
                                "};\r\n");
    const Platform::OpenFileDialogRequest request = Platform::GetLastSaveFileDialogRequest();
    EXPECT_EQ(request.m_title, "Export Header");
    EXPECT_EQ(request.m_filter[0], "Header Files (*.h)");
    EXPECT_EQ(request.m_defExt, "h");

    // A file that takes no bytes: the failure is logged with the file's name.
    struct FullStream : Core::Stream {
        uint64_t Read(void*, uint64_t) override { return 0; }
        uint64_t Write(const void*, uint64_t) override { return 0; }
        uint64_t GetSize() override { return 0; }
        uint64_t Tell() override { return 0; }
        uint64_t Seek(int64_t, int32_t) override { return 0; }
    } full;
    Orvane::Test::LogCapture log;
    auto* object = dynamic_cast<FwdFX::FwdObjectResource*>(resource);
    EXPECT_FALSE(object->ExportHeader(full, "D:\\out\\tri.h"));
    EXPECT_TRUE(log.Contains("unable to write header file: D:\\out\\tri.h"));
    resource->Release();
}

// Ids of rebuilt sub-resources: from a placeholder of the same file name (the last one
// wins), else counting on from the largest id.
TEST_F(ObjectImportersTest, RebuiltSubResourcesTakePlaceholderIds)
{
    m_handler->m_textures = {"D:\\tex\\wood.png", "D:\\tex\\stone.png"};
    FXBase::Resource* parent = new FXBase::DummyResource(4u);
    for (const auto& [id, name] : std::vector<std::pair<uint32_t, std::string>>{
             {7, "D:\\tex\\other.png"}, {9, "D:\\tex\\stone.png"}}) {
        auto* placeholder = new FXBase::DummyResource(id);
        placeholder->SetFileName(name);
        parent->AddSubResource(placeholder);
        placeholder->Release();
    }
    std::vector<FwdFX::NewSubResource> fresh;
    FwdFX::AppendImageSubResources(fresh, {"D:\\tex\\wood.png", "D:\\tex\\none.png", "D:\\tex\\stone.png"},
                                   m_handler);
    ASSERT_EQ(fresh.size(), 2u);
    FwdFX::ReplaceSubResources(*parent, fresh);
    ASSERT_EQ(parent->GetNumSubResources(), 2u);
    EXPECT_EQ(parent->GetSubResource(0)->GetId(), 10u);
    EXPECT_EQ(parent->GetSubResource(1)->GetId(), 9u);
    EXPECT_EQ(parent->GetSubResource(1)->GetParent(), parent);
    EXPECT_EQ(parent->GetSubResource(1)->GetResourceKind(), FXBase::kResourceKindImage);

    // Without sub-resources, ids start at 1.
    FXBase::Resource* empty = new FXBase::DummyResource(6u);
    FwdFX::AppendImageSubResources(fresh, {"D:\\tex\\wood.png", "D:\\tex\\stone.png"}, m_handler);
    FwdFX::ReplaceSubResources(*empty, fresh);
    ASSERT_EQ(empty->GetNumSubResources(), 2u);
    EXPECT_EQ(empty->GetSubResource(0)->GetId(), 1u);
    EXPECT_EQ(empty->GetSubResource(1)->GetId(), 2u);
    empty->Release();
    parent->Release();
}

// A scene parser that "reads" a scene of the objects it is given, or fails; the compiled
// scene's path is noted.
class TestParser : public Res::LwsParser {
public:
    TestParser(std::vector<std::string> objects, bool succeed, std::vector<std::string>* saved)
        : m_objects(std::move(objects)), m_succeed(succeed), m_saved(saved)
    {
    }
    bool Load(const std::string& path, Res::BaseObjectLoaderHandler* handler) override
    {
        m_fileName = path;
        for (const std::string& object : m_objects)
            AddSceneObject(object, handler);
        return m_succeed;
    }
    bool SaveCompiled(const std::string& path) override
    {
        m_saved->push_back(path);
        return true;
    }

private:
    std::vector<std::string> m_objects;
    bool m_succeed;
    std::vector<std::string>* m_saved;
};

struct SceneScript {
    std::vector<std::string> objects;
    bool succeed = true;
    std::vector<std::string> saved;
    int loaded = 0;
};

class TestSceneResource : public FwdFX::FwdSceneResource {
public:
    TestSceneResource(FXBase::ResourceImporter* importer, SceneScript* script)
        : FwdFX::FwdSceneResource(importer), m_script(script)
    {
    }
    void OnLoaded() override
    {
        ++m_script->loaded;
        FwdFX::FwdSceneResource::OnLoaded();
    }

protected:
    Res::LwsParser* CreateSceneParser() override
    {
        return new TestParser(m_script->objects, m_script->succeed, &m_script->saved);
    }

private:
    SceneScript* m_script;
};

class TestLoadScene : public FwdFX::LoadFwdScene {
public:
    explicit TestLoadScene(SceneScript* script) : m_script(script) {}
    FXBase::BaseSceneResource* CreateResourceObject() override { return new TestSceneResource(this, m_script); }

private:
    SceneScript* m_script;
};

TEST_F(ObjectImportersTest, SceneImporterLoadsObjectsAsSubResources)
{
    SceneScript script;
    script.objects = {"D:\\scenes\\objects\\cup.lwo", "D:\\scenes\\objects\\lost.lwo"};
    m_handler->m_ready["D:\\scenes\\objects\\cup.lwo"] = MakeTriangle("D:\\scenes\\objects\\cup.lwo");
    auto* importer = new TestLoadScene(&script);
    std::vector<std::string> files;
    importer->FindProperty("", "Filename")->SetValueString("D:\\scenes\\cups.lws");
    importer->GetFiles(files);
    EXPECT_TRUE(files.empty());

    for (const auto& [extension, accepted] :
         std::vector<std::pair<std::string, bool>>{{".LWS", true}, {".lwo", false}})
        EXPECT_EQ(importer->AcceptsExtension(extension), accepted) << extension;

    Orvane::Test::LogCapture log;
    FXBase::Resource* resource = nullptr;
    ASSERT_TRUE(importer->CreateResource(&resource));
    EXPECT_TRUE(log.Contains("Loading LWS: D:\\scenes\\cups.lws"));
    auto* scene = dynamic_cast<FwdFX::FwdSceneResource*>(resource);
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(script.loaded, 1);
    EXPECT_EQ(scene->GetTypeName(), "3D Scene");
    EXPECT_EQ(scene->GetName(), "scenes\\cups.lws");
    // The object the handler had is a sub-resource sharing its entry; the lost one is
    // reported through the importer.
    ASSERT_EQ(scene->GetNumSubResources(), 1u);
    auto* object = dynamic_cast<FwdFX::FwdObjectResource*>(scene->GetSubResource(0));
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->GetId(), 1u);
    EXPECT_EQ(object->GetFileName(), "D:\\scenes\\objects\\cup.lwo");
    EXPECT_NE(object->GetObject(), nullptr);
    std::vector<std::string> missing;
    importer->GetLoadMessages(missing);
    ASSERT_FALSE(missing.empty());
    for (const std::string& file : missing)
        EXPECT_EQ(file, "D:\\scenes\\objects\\lost.lwo");
    EXPECT_EQ(m_handler->m_importSettings, nullptr);

    files.clear();
    importer->GetFiles(files);
    EXPECT_EQ(files, (std::vector<std::string>{"D:\\scenes\\cups.lws", "D:\\scenes\\objects\\cup.lwo"}));

    // A scene that fails still runs OnLoaded and keeps the sub-resources it had.
    script.succeed = false;
    log.Clear();
    EXPECT_FALSE(scene->Load("D:\\scenes\\cups.lws", importer->GetOptions()));
    EXPECT_TRUE(log.Contains("Failed to load LWS"));
    EXPECT_EQ(script.loaded, 2);
    EXPECT_EQ(scene->GetNumSubResources(), 1u);
    EXPECT_EQ(scene->GetScene(), nullptr);

    // Through the importer, the failure is logged and hands out nothing.
    FXBase::Resource* failed = nullptr;
    EXPECT_FALSE(importer->CreateResource(&failed));
    EXPECT_EQ(failed, nullptr);
    EXPECT_TRUE(log.Contains("unable to load lightwave scene: D:\\scenes\\cups.lws"));
    resource->Release();
    importer->Release();
}

// The project's file list: the compiled scene below the project folder, then the scene's
// files that are not objects; a scene folder leading out of the project is refused.
TEST_F(ObjectImportersTest, SceneProjectFilesWriteTheCompiledScene)
{
    m_document.SetProjectFolder("P:\\project");
    for (const auto& [sceneFile, written, listed] : std::vector<std::tuple<std::string, std::string, std::string>>{
             {"D:\\scenes\\cups.lws", "P:\\project\\\\scenes\\cups.lwc", "D:\\scenes\\cups.lwc"},
             {"D:\\..\\..\\etc\\cups.lws", "", ""}}) {
        SceneScript script;
        script.objects = {"D:\\scenes\\cup.lwo"};
        m_handler->m_ready["D:\\scenes\\cup.lwo"] = MakeTriangle("D:\\scenes\\cup.lwo");
        auto* importer = new TestLoadScene(&script);
        importer->FindProperty("", "Filename")->SetValueString(sceneFile);
        FXBase::Resource* resource = nullptr;
        ASSERT_TRUE(importer->CreateResource(&resource));
        Orvane::Test::LogCapture log;
        std::vector<std::string> files;
        importer->GetDocumentFileList(files);
        if (written.empty()) {
            EXPECT_TRUE(script.saved.empty());
            EXPECT_TRUE(files.empty());
            EXPECT_TRUE(log.Contains(sceneFile));
        } else {
            EXPECT_EQ(script.saved, std::vector<std::string>{written});
            EXPECT_EQ(files, std::vector<std::string>{listed});
        }
        resource->Release();
        importer->Release();
    }
}

} // namespace ObjectImportersTests
