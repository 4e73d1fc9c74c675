// The importers of fonts, icons, scripts and BVH motion files, and their resources.
#include "Core/Renderer/FontResource.h"
#include "Core/System/BVHAnimation.h"
#include "FXBase/Application/Document.h"
#include "FXBase/Application/FactoryManager.h"
#include "FXBase/Application/Instance.h"
#include "FXBase/Effect/Effect.h"
#include "FXBase/Property/Property.h"
#include "FXBase/Resource/Resource.h"
#include "FXBase/Resource/ResourceImporter.h"
#include "LogCapture.h"
#include "fwd/FontResource.h"
#include "fwdfx/FwdBVHResource.h"
#include "fwdfx/FwdFactory.h"
#include "fwdfx/FwdFontResource.h"
#include "fwdfx/FwdIconResource.h"
#include "fwdfx/FwdJavascriptResource.h"
#include "fwdfx/LoadBVHResource.h"
#include "fwdfx/LoadFont.h"
#include "fwdfx/LoadIcon.h"
#include "fwdfx/LoadJavascript.h"
#include "fwdfx/LoadScreen.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace FileResourceImportersTests {

using namespace Orvane;

// A current document with the renderer's factories, and a fresh folder for files.
class FileResourceImportersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_folder = std::filesystem::temp_directory_path() / ("orvane_file_resources_" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_folder);
        auto* factories = new FXBase::FactoryManager();
        auto* factory = new FXBase::Factory();
        ASSERT_TRUE(FwdFX::FillFwdFactory(*factory));
        factories->AddFactory(factory);
        ASSERT_TRUE(m_document.Initialise());
        m_document.SetFactoryManager(factories);
        factories->Release();
        FXBase::Document::SetCurrent(&m_document);
    }
    void TearDown() override
    {
        FXBase::Document::SetCurrent(nullptr);
        m_document.ReleaseContents();
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }

    std::string WriteFile(const std::string& name, const std::string& bytes)
    {
        const std::string path = (m_folder / name).string();
        FILE* file = std::fopen(path.c_str(), "wb");
        EXPECT_NE(file, nullptr);
        if (file) {
            std::fwrite(bytes.data(), 1, bytes.size(), file);
            std::fclose(file);
        }
        return path;
    }
    std::string Missing(const std::string& name) const { return (m_folder / name).string(); }

    // An importer of the catalogue with its "Filename" set; the caller releases it.
    FXBase::ResourceImporter* MakeImporter(const char* classId, const std::string& path)
    {
        FXBase::ResourceImporter* importer = m_document.CreateResourceImporter(classId);
        EXPECT_NE(importer, nullptr) << classId;
        if (importer)
            importer->FindProperty("", "Filename")->SetValueText(path.c_str());
        return importer;
    }

    // A node of the class with the "Attributes" property the resource sets; the caller
    // releases it.
    FXBase::Effect* MakeNode(const char* classId, const char* property)
    {
        FXBase::Effect* node = m_document.CreateEffect(classId);
        EXPECT_NE(node, nullptr) << classId;
        if (node && !node->FindProperty("Attributes", property))
            node->AddPropertyResource("Attributes", property, "0", nullptr);
        return node;
    }

    FXBase::Document m_document;
    std::filesystem::path m_folder;
};

std::string Value(FXBase::Node* node, const char* property)
{
    return node->FindProperty("Attributes", property)->GetValueString();
}

TEST_F(FileResourceImportersTest, TheCatalogueMakesEachImporterWhichTakesItsExtensions)
{
    struct Case {
        const char* classId;
        const char* name;
        std::vector<std::string> accepted;
        std::vector<std::string> refused;
    };
    const Case cases[] = {
        {FwdFX::LoadFont::kClassId, "TrueType Font", {".ttf", ".otf", ".OTF", ".Ttf"}, {".ttc", "otf", ".otf2", ""}},
        {FwdFX::LoadIconA::kClassId, "Icon", {".ico", ".ICO"}, {".icon", ".png"}},
        {FwdFX::LoadJavascript::kClassId, "Javascript", {".js", ".JS"}, {".json", ".ts"}},
        {FwdFX::LoadBVHResource::kClassId, "BVH Animation", {".bvh", ".BVH"}, {".pnmocap", ".bv"}},
        {FwdFX::LoadScreen::kClassId, "Offscreen Render Target", {}, {".png", ".bvh", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FXBase::ResourceImporter* importer = m_document.CreateResourceImporter(c.classId);
        ASSERT_NE(importer, nullptr);
        EXPECT_EQ(importer->GetClassInfo().m_name, c.name);
        EXPECT_EQ(importer->GetClassId(), c.classId);
        for (const std::string& extension : c.accepted)
            EXPECT_TRUE(importer->AcceptsExtension(extension)) << extension;
        for (const std::string& extension : c.refused)
            EXPECT_FALSE(importer->AcceptsExtension(extension)) << extension;
        importer->Release();
    }
    FXBase::ResourceImporter* importer = m_document.CreateResourceImporter(FwdFX::LoadIconA::kClassId);
    EXPECT_NE(dynamic_cast<FwdFX::LoadIconA*>(importer), nullptr);
    importer->Release();
}

TEST_F(FileResourceImportersTest, AFontKeepsItsBytesAndSetsUpATextNode)
{
    const std::string bytes("\0\1\0\0font tables", 15);
    const std::string path = WriteFile("face.ttf", bytes);
    FXBase::ResourceImporter* importer = MakeImporter(FwdFX::LoadFont::kClassId, path);
    FXBase::Resource* resource = nullptr;
    ASSERT_TRUE(importer->CreateResource(&resource));
    auto* font = dynamic_cast<FwdFX::FwdFontResource*>(resource);
    ASSERT_NE(font, nullptr);
    ASSERT_NE(font->GetFont(), nullptr);
    ASSERT_EQ(font->GetFont()->GetSize(), bytes.size());
    EXPECT_EQ(std::memcmp(font->GetFont()->GetData(), bytes.data(), bytes.size()), 0);
    EXPECT_EQ(std::string(font->GetTypeId()), "36DD23EC-2C91-439A-98F6-D82D56FC43FD");
    EXPECT_EQ(font->GetTypeName(), "TrueType Font");
    EXPECT_EQ(font->GetName(), path.substr(1));
    EXPECT_EQ(font->GetResourceKind(), 5);
    EXPECT_EQ(font->GetNodeClassId(), "945BE7AE-E334-4530-9C91-C0E299DF54DB");

    std::vector<std::string> files;
    importer->GetFiles(files);
    EXPECT_EQ(files, std::vector<std::string>{path});

    font->SetId(4);
    FXBase::Effect* text = MakeNode(FwdFX::FwdFontResource::kTextNodeClassId, "Font");
    font->ApplyToNode(text);
    EXPECT_EQ(Value(text, "Font"), "4");
    text->Release();

    // The importer forgets the resource once it is gone.
    resource->Release();
    files.clear();
    importer->GetFiles(files);
    EXPECT_TRUE(files.empty());
    importer->Release();
}

TEST_F(FileResourceImportersTest, MissingFontsAndScriptsGiveNoResource)
{
    const struct {
        const char* classId;
        const char* message;
    } cases[] = {
        {FwdFX::LoadFont::kClassId, "unable to load font data: "},
        {FwdFX::LoadJavascript::kClassId, "unable to load Javascript data: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        const std::string path = Missing("gone.file");
        FXBase::ResourceImporter* importer = MakeImporter(c.classId, path);
        auto* earlier = new FXBase::Resource();
        FXBase::Resource* resource = earlier;
        {
            Orvane::Test::LogCapture capture;
            EXPECT_FALSE(importer->CreateResource(&resource));
            EXPECT_EQ(resource, nullptr);
            const auto records = capture.Records();
            ASSERT_EQ(records.size(), 1u);
            EXPECT_EQ(records[0].level, 2);
            EXPECT_EQ(records[0].expression, "false");
            EXPECT_EQ(records[0].text, c.message + path);
        }
        earlier->Release();
        std::vector<std::string> files;
        importer->GetFiles(files);
        EXPECT_TRUE(files.empty());

        // Without a file name the resource stays empty, and its empty path is listed.
        importer->FindProperty("", "Filename")->SetValueText("");
        ASSERT_TRUE(importer->CreateResource(&resource));
        ASSERT_NE(resource, nullptr);
        importer->GetFiles(files);
        EXPECT_EQ(files, std::vector<std::string>{""});
        resource->Release();
        importer->Release();
    }
}

TEST_F(FileResourceImportersTest, AScriptKeepsItsTextEndedByAZero)
{
    const std::string path = WriteFile("show.js", "function Update() {}\n");
    FXBase::ResourceImporter* importer = MakeImporter(FwdFX::LoadJavascript::kClassId, path);
    FXBase::Resource* resource = nullptr;
    ASSERT_TRUE(importer->CreateResource(&resource));
    auto* script = dynamic_cast<FwdFX::FwdJavascriptResource*>(resource);
    ASSERT_NE(script, nullptr);
    ASSERT_NE(script->GetSource(), nullptr);
    EXPECT_STREQ(script->GetSource(), "function Update() {}\n");
    EXPECT_EQ(script->GetSourceSize(), 22u);
    EXPECT_EQ(script->GetPath(), path);
    EXPECT_EQ(script->GetTypeName(), "Javascript");
    EXPECT_EQ(script->GetResourceKind(), 8);
    std::vector<std::string> files;
    importer->GetFiles(files);
    EXPECT_EQ(files, std::vector<std::string>{path});
    resource->Release();
    importer->Release();
}

TEST_F(FileResourceImportersTest, AMissingIconStillLoads)
{
    const std::string path = Missing("app.ico");
    FXBase::ResourceImporter* importer = MakeImporter(FwdFX::LoadIconA::kClassId, path);
    FXBase::Resource* resource = nullptr;
    {
        Orvane::Test::LogCapture capture;
        ASSERT_TRUE(importer->CreateResource(&resource));
        EXPECT_TRUE(capture.Records().empty());
    }
    auto* icon = dynamic_cast<FwdFX::FwdIconResource*>(resource);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->GetPath(), path);
    EXPECT_EQ(icon->GetName(), path.substr(1));
    EXPECT_EQ(icon->GetTypeName(), "Icon");
    EXPECT_EQ(icon->GetResourceKind(), 2);
    EXPECT_EQ(icon->GetNodeClassId(), "");
    std::vector<std::string> files;
    importer->GetFiles(files);
    EXPECT_EQ(files, std::vector<std::string>{path});
    resource->Release();
    importer->Release();
}

TEST_F(FileResourceImportersTest, ABVHFileBecomesAMocapStreamResource)
{
    const std::string path = WriteFile("walk.bvh", "HIERARCHY\n"
                                                   "ROOT Hips\n{\n  OFFSET 0 0 0\n  CHANNELS 6 a b c d e f\n"
                                                   "  JOINT Spine\n  {\n    OFFSET 0 5 0\n    CHANNELS 3 a b c\n"
                                                   "    JOINT Head\n    {\n      OFFSET 0 4 0\n      CHANNELS 3 a b c\n"
                                                   "      End Site\n      {\n        OFFSET 0 3 0\n      }\n"
                                                   "    }\n  }\n}\n"
                                                   "MOTION\nFrames: 2\nFrame Time: 0.0333333\n"
                                                   "1 2 3 4 5 6 7 8 9 10 11 12\n"
                                                   "13 14 15 16 17 18 19 20 21 22 23 24\n");
    FXBase::ResourceImporter* importer = MakeImporter(FwdFX::LoadBVHResource::kClassId, path);
    FXBase::Resource* resource = nullptr;
    ASSERT_TRUE(importer->CreateResource(&resource));
    auto* motion = dynamic_cast<FwdFX::FwdBVHResource*>(resource);
    ASSERT_NE(motion, nullptr);
    EXPECT_TRUE(motion->IsLoaded());
    ASSERT_NE(motion->GetAnimation(), nullptr);
    EXPECT_EQ(motion->GetAnimation()->GetJoints().size(), 3u);
    EXPECT_EQ(motion->GetAnimation()->GetFrameStarts(), (std::vector<uint32_t>{0, 12}));
    EXPECT_EQ(motion->GetInfo(), "2 Frames, 0.1 Seconds");
    EXPECT_EQ(std::string(motion->GetTypeId()), "B8F73114-C408-469F-82EB-4A357ECCE8A3");
    EXPECT_EQ(motion->GetTypeName(), "BVH Animation");
    EXPECT_EQ(motion->GetName(), path.substr(1));
    EXPECT_EQ(motion->GetNodeClassId(), "2D940946-51E3-4E8F-83D2-6BEBC756A917");
    EXPECT_EQ(motion->GetResourceKind(), 0);
    std::vector<std::string> files;
    importer->GetFiles(files);
    EXPECT_EQ(files, std::vector<std::string>{path});

    // Any node with "Mocap Stream" takes the plain id; an instance is left alone.
    motion->SetId(6);
    FXBase::Effect* player = MakeNode(FwdFX::FwdBVHResource::kMocapStreamNodeClassId, "Mocap Stream");
    motion->ApplyToNode(player);
    EXPECT_EQ(Value(player, "Mocap Stream"), "6");
    player->Release();
    auto* instance = new FXBase::Instance();
    instance->AddPropertyResource("Attributes", "Mocap Stream", "0", nullptr);
    motion->ApplyToNode(instance);
    EXPECT_EQ(Value(instance, "Mocap Stream"), "0");
    instance->Release();

    resource->Release();
    importer->Release();
}

TEST_F(FileResourceImportersTest, AMissingBVHFileKeepsAnUnloadedResource)
{
    const std::string path = Missing("run.bvh");
    FXBase::ResourceImporter* importer = MakeImporter(FwdFX::LoadBVHResource::kClassId, path);
    FXBase::Resource* resource = nullptr;
    {
        Orvane::Test::LogCapture capture;
        ASSERT_TRUE(importer->CreateResource(&resource));
        const auto records = capture.Records();
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].level, 1);
        EXPECT_EQ(records[0].text, "unable to mocap stream: " + path);
    }
    auto* motion = dynamic_cast<FwdFX::FwdBVHResource*>(resource);
    ASSERT_NE(motion, nullptr);
    EXPECT_FALSE(motion->IsLoaded());
    EXPECT_EQ(motion->GetAnimation(), nullptr);
    EXPECT_EQ(motion->GetInfo(), "");
    std::vector<std::string> files;
    importer->GetFiles(files);
    EXPECT_EQ(files, std::vector<std::string>{path});
    resource->Release();

    // Without a file name: an empty resource, and no file to list.
    importer->FindProperty("", "Filename")->SetValueText("");
    ASSERT_TRUE(importer->CreateResource(&resource));
    EXPECT_FALSE(resource->IsLoaded());
    files.clear();
    importer->GetFiles(files);
    EXPECT_TRUE(files.empty());
    resource->Release();
    importer->Release();
}

} // namespace FileResourceImportersTests
