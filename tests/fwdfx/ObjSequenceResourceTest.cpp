// The OBJ sequence importer and resource: frames read through the loader handler, offline
// loads from the disk beside a mounted project archive, file lists and scene node setup.
#include "Core/System/FileStream.h"
#include "Core/System/ZipUtils.h"
#include "FXBase/Application/Instance.h"
#include "FwdImporterTestDocument.h"
#include "LogCapture.h"
#include "../resource/CpuLoaderHandler.h"
#include "fwdfx/FwdObjSequenceResource.h"
#include "fwdfx/FwdObjectResource.h"
#include "fwdfx/LoadFwdObjSequenceResource.h"
#include "fwdfx/LoadFwdObject.h"
#include "fwdfx/LoadFwdScene.h"
#include "fwdfx/ObjectLoaderHandlerSource.h"
#include "resource/OBJSequenceFile.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace ObjSequenceResourceTests {

using namespace Orvane;
namespace Res = Orvane::OrvaneResource;

Res::BaseObjectLoaderHandler* g_handler = nullptr;

Res::BaseObjectLoaderHandler* CreateTestHandler()
{
    g_handler->AddRef();
    return g_handler;
}

std::string Frame(float x)
{
    const std::string v = std::to_string(x);
    return "v " + v + " 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
}

class ObjSequenceResourceTest : public Orvane::Test::FwdImporterTest {
protected:
    void SetUp() override
    {
        Orvane::Test::FwdImporterTest::SetUp();
        g_handler = new Orvane::Test::CpuLoaderHandler();
        m_previous = FwdFX::SetLoaderHandlerCreator(&CreateTestHandler);
    }
    void TearDown() override
    {
        Core::BaseFileStream::SetMountedArchive(nullptr);
        FwdFX::SetLoaderHandlerCreator(m_previous);
        Orvane::Test::FwdImporterTest::TearDown();
        g_handler->Release();
        g_handler = nullptr;
    }
    void MountArchive()
    {
        const std::string path = FilePath("show.zip");
        ASSERT_TRUE(Core::ZipUtils::CreateZipFile(path));
        Core::ZipUtils::ZipFile* raw = nullptr;
        ASSERT_TRUE(Core::ZipUtils::OpenZipFileForWriting(path, &raw, true));
        const std::string bytes = "unused";
        ASSERT_TRUE(Core::ZipUtils::AddDataToZip(raw, bytes.data(), bytes.size(), "readme.txt"));
        delete raw;
        ASSERT_TRUE(Core::ZipUtils::OpenZipFile(path, &raw));
        m_archive.reset(raw);
        Core::BaseFileStream::SetMountedArchive(raw);
    }

    FwdFX::LoaderHandlerCreator m_previous = nullptr;
    std::unique_ptr<Core::ZipUtils::ZipFile> m_archive;
};

TEST_F(ObjSequenceResourceTest, LoadsTheFramesAndSetsUpSceneNodes)
{
    for (int f = 1; f <= 3; ++f)
        WriteFile("walk_00" + std::to_string(f) + ".obj", Frame(static_cast<float>(f)));
    const std::string first = FilePath("walk_001.obj");
    FXBase::ResourceImporter* importer = MakeImporter(FwdFX::LoadFwdObjSequenceResource::kClassId, first);
    ASSERT_NE(dynamic_cast<FwdFX::LoadFwdObjSequenceResource*>(importer), nullptr);
    EXPECT_TRUE(importer->AcceptsExtension(".OBJ"));
    EXPECT_FALSE(importer->AcceptsExtension(".lwo"));
    FXBase::Resource* resource = nullptr;
    ASSERT_TRUE(importer->CreateResource(&resource));
    auto* sequence = dynamic_cast<FwdFX::FwdObjSequenceResource*>(resource);
    ASSERT_NE(sequence, nullptr);
    ASSERT_NE(sequence->GetSequence(), nullptr);
    EXPECT_EQ(sequence->GetTypeName(), "OBJ Sequence");
    EXPECT_EQ(sequence->GetInfo(), "3 frames");
    EXPECT_EQ(g_handler->m_importSettings, nullptr);

    // "Filename", then every frame (the chosen one twice).
    std::vector<std::string> files;
    importer->GetFiles(files);
    EXPECT_EQ(files, (std::vector<std::string>{first, first, FilePath("walk_002.obj"), FilePath("walk_003.obj")}));

    // The object is one sub-resource sharing the sequence's object.
    ASSERT_EQ(sequence->GetNumSubResources(), 1u);
    auto* object = dynamic_cast<FwdFX::FwdObjectResource*>(sequence->GetSubResource(0));
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->GetId(), 1u);
    EXPECT_EQ(object->GetObject(), sequence->GetSequence()->GetObject());

    // Scene nodes: the id, a loop end of at least 0.1 and the rounded frame rate.
    sequence->SetId(4);
    sequence->GetSequence()->m_endTime = 0.05;
    sequence->GetSequence()->m_frameRate = 29.97;
    FXBase::Effect* node = MakeNode(FwdFX::FwdObjSequenceResource::kSceneNodeClassId, "3D Scene");
    for (const char* name : {"Loop End", "Locked Frame Rate"})
        if (!node->FindProperty("Attributes", name))
            node->AddPropertyString("Attributes", name, "", nullptr);
    sequence->ApplyToNode(node);
    EXPECT_EQ(Value(node, "3D Scene"), "4");
    EXPECT_EQ(Value(node, "Loop End"), "0.100000");
    EXPECT_EQ(Value(node, "Locked Frame Rate"), "30");
    node->Release();

    // Offline, nothing is listed.
    importer->FindProperty("", "Resource Offline")->SetValueString("1");
    files.clear();
    importer->GetFiles(files);
    EXPECT_TRUE(files.empty());
    resource->Release();
    importer->Release();
}

TEST_F(ObjSequenceResourceTest, FailuresAreNamedAndLogged)
{
    Orvane::Test::LogCapture log;
    const std::string path = FilePath("none_001.obj");
    FXBase::ResourceImporter* importer = MakeImporter(FwdFX::LoadFwdObjSequenceResource::kClassId, path);
    FXBase::Resource* resource = nullptr;
    EXPECT_FALSE(importer->CreateResource(&resource));
    EXPECT_EQ(resource, nullptr);
    EXPECT_TRUE(log.Contains("unable to load OBJ sequence: " + path));

    auto* sequence = new FwdFX::FwdObjSequenceResource(importer);
    EXPECT_FALSE(sequence->Load("D:\\anim\\none_001.obj", nullptr, false, true));
    EXPECT_EQ(sequence->GetName(), "anim\\none_001.obj <Failed to load>");
    EXPECT_EQ(sequence->GetInfo(), "");
    sequence->Release();
    importer->Release();
}

// Offline loads read the disk for this thread only; the mounted archive is back after the
// load, whether it succeeded or not.
TEST_F(ObjSequenceResourceTest, OfflineLoadsReadTheDiskAndKeepTheArchive)
{
    WriteFile("run_01.obj", Frame(0.0f));
    WriteFile("run_02.obj", Frame(1.0f));
    MountArchive();
    Core::ZipUtils::ZipFile* mounted = Core::BaseFileStream::GetMountedArchive();
    ASSERT_NE(mounted, nullptr);
    for (const auto& [name, loads] :
         std::vector<std::pair<std::string, bool>>{{"run_01.obj", true}, {"gone_01.obj", false}}) {
        FXBase::ResourceImporter* importer = MakeImporter(FwdFX::LoadFwdObjSequenceResource::kClassId, FilePath(name));
        importer->FindProperty("", "Resource Offline")->SetValueString("1");
        FXBase::Resource* resource = nullptr;
        EXPECT_EQ(importer->CreateResource(&resource), loads) << name;
        EXPECT_EQ(Core::BaseFileStream::GetMountedArchive(), mounted) << name;
        if (resource) {
            auto* sequence = dynamic_cast<FwdFX::FwdObjSequenceResource*>(resource);
            EXPECT_EQ(sequence->GetSequence()->GetFrameCount(), 2u);
            std::vector<std::string> files;
            importer->GetFiles(files);
            EXPECT_TRUE(files.empty());
            resource->Release();
        }
        importer->Release();
    }
}

// Every importer's options: vertex data is retained whatever the property says, and the
// defaults of the property table reach the record.
TEST_F(ObjSequenceResourceTest, ImporterOptionsRetainVertexDataAndTakeTheirDefaults)
{
    struct Row {
        const char* classId;
        int32_t triangulate;
        int32_t flipZ;
    };
    for (const Row& row : {Row{FwdFX::LoadFwdObject::kClassId, 0, 0}, Row{FwdFX::LoadFwdScene::kClassId, 0, 0},
                           Row{FwdFX::LoadFwdObjSequenceResource::kClassId, 1, 1}}) {
        FXBase::ResourceImporter* importer = MakeImporter(row.classId, "");
        importer->FindProperty("", "Retain Vertex Data")->SetValueString("0");
        Res::ObjectLoadOptions options;
        options.m_flipZAxis = 0;
        if (auto* object = dynamic_cast<FwdFX::LoadFwdObject*>(importer)) {
            object->ReadOptions();
            options = object->GetOptions();
        } else if (auto* scene = dynamic_cast<FwdFX::LoadFwdScene*>(importer)) {
            scene->ReadOptions();
            options = scene->GetOptions();
        } else if (auto* sequence = dynamic_cast<FwdFX::LoadFwdObjSequenceResource*>(importer)) {
            sequence->ReadOptions();
            options = sequence->GetOptions();
        } else {
            ADD_FAILURE() << row.classId;
        }
        EXPECT_EQ(options.m_retainVertexData, 1) << row.classId;
        EXPECT_EQ(options.m_triangulate, row.triangulate) << row.classId;
        EXPECT_EQ(options.m_flipZAxis, row.flipZ) << row.classId;
        EXPECT_FLOAT_EQ(options.m_sceneScale, 1.0f) << row.classId;
        importer->Release();
    }
}

} // namespace ObjSequenceResourceTests
