// The colour lookup table and light profile importers and their resources.
#include "FXBase/Application/Instance.h"
#include "FXBase/Resource/Resource.h"
#include "FwdImporterTestDocument.h"
#include "LogCapture.h"
#include "fwd/CubeLUTFile.h"
#include "fwd/IESLightFile.h"
#include "fwdfx/FwdCubeLUTResource.h"
#include "fwdfx/FwdFontResource.h"
#include "fwdfx/FwdIESProfileResource.h"
#include "fwdfx/LoadFwdCubeLUT.h"
#include "fwdfx/LoadIESLightProfile.h"
#include "platform/window/OpenFileDialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace LookupResourcesTests {

using namespace Orvane;

class LookupResourcesTest : public Orvane::Test::FwdImporterTest {
protected:
    FXBase::Resource* Import(const char* classId, const std::string& path, bool& answer)
    {
        FXBase::ResourceImporter* importer = MakeImporter(classId, path);
        FXBase::Resource* resource = nullptr;
        answer = importer->CreateResource(&resource);
        importer->Release();
        return resource;
    }
};

TEST_F(LookupResourcesTest, TheImportersTakeTheirExtensions)
{
    struct Case {
        const char* classId;
        const char* name;
        const char* title;
        const char* filter;
        std::vector<std::string> accepted;
        std::vector<std::string> refused;
    };
    const Case cases[] = {
        {FwdFX::LoadFwdCubeLUT::kClassId, ".Cube LUT", "Load .Cube LUT File", ".Cube LUT Files (*.cube)",
         {".cube", ".CUBE"}, {".3dl", ".3DL", ".cub", ""}},
        {FwdFX::LoadIESLightProfile::kClassId, "IES Light Profile", "Load IES Light Profile",
         "IES Light Profiles (*.ies)", {".ies", ".IES"}, {".ldt", ".cube"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FXBase::ResourceImporter* importer = m_document.CreateResourceImporter(c.classId);
        ASSERT_NE(importer, nullptr);
        EXPECT_EQ(importer->GetClassInfo().m_name, c.name);
        for (const std::string& extension : c.accepted)
            EXPECT_TRUE(importer->AcceptsExtension(extension)) << extension;
        for (const std::string& extension : c.refused)
            EXPECT_FALSE(importer->AcceptsExtension(extension)) << extension;
        const std::string path = FilePath("chosen.file");
        Platform::SetOpenFileDialogAnswer(path);
        EXPECT_TRUE(importer->ShowImportDialog(nullptr, nullptr, nullptr));
        const Platform::OpenFileDialogRequest request = Platform::GetLastOpenFileDialogRequest();
        EXPECT_EQ(request.m_title, c.title);
        EXPECT_EQ(request.m_filter[0], c.filter);
        EXPECT_EQ(request.m_filter[2], "All Files (*.*)");
        std::vector<std::string> files;
        importer->GetFiles(files);
        EXPECT_EQ(files, std::vector<std::string>{path});
        importer->Release();
    }
}

TEST_F(LookupResourcesTest, TheTableInfoShowsItsShape)
{
    std::string oneD = "TITLE \"ramp\"\nLUT_1D_SIZE 1024\n";
    for (int i = 0; i < 1024; ++i)
        oneD += "0.5 0.5 0.5\n";
    struct Case {
        const char* name;
        std::string file;
        std::string bytes;
        std::string info;
    };
    const Case cases[] = {
        {"1D cube", "ramp.cube", oneD, "1D, 1024"},
        // The ".3dl" reader is chosen by the extension; the shaper line's two values make a
        // mesh of size 2.
        {"3dl", "grade.3dl", "0 1023\n0 0 0\n4095 0 0\n0 4095 0\n4095 4095 0\n0 0 4095\n4095 0 4095\n0 4095 "
                             "4095\n4095 4095 4095\n",
         "3D, 2 x 2 x 2"},
        // A table without a size line reads as 3D with zeros.
        {"3dl without size", "empty.3dl", "# nothing\n", "3D, 0 x 0 x 0"},
        {"cube without size", "plain.cube", "TITLE \"plain\"\n", "3D, 0 x 0 x 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = WriteFile(c.file, c.bytes);
        bool answer = false;
        FXBase::Resource* resource = Import(FwdFX::LoadFwdCubeLUT::kClassId, path, answer);
        ASSERT_TRUE(answer);
        auto* lut = dynamic_cast<FwdFX::FwdCubeLUTResource*>(resource);
        ASSERT_NE(lut, nullptr);
        ASSERT_NE(FwdFX::GetResourceData(lut), nullptr);
        EXPECT_EQ(lut->GetInfo(), c.info);
        lut->SetLoadTime(0.25f);
        EXPECT_EQ(lut->GetInfo(), c.info + ", loaded in 0.25s");
        EXPECT_EQ(lut->GetName(), path.substr(1));
        resource->Release();
    }
}

TEST_F(LookupResourcesTest, TheResourcesIdentifyThemselves)
{
    bool answer = false;
    FXBase::Resource* lutResource = Import(FwdFX::LoadFwdCubeLUT::kClassId, "", answer);
    EXPECT_TRUE(answer);
    auto* lut = dynamic_cast<FwdFX::FwdCubeLUTResource*>(lutResource);
    ASSERT_NE(lut, nullptr);
    EXPECT_STREQ(lut->GetTypeId(), "14EA451C-E2F3-4D53-A794-8E96C4B54E98");
    EXPECT_EQ(lut->GetTypeName(), "Cube LUT");
    EXPECT_EQ(lut->GetNodeClassId(), "70720BC2-5005-46EF-AA26-140A55961BA3");
    EXPECT_EQ(lut->GetResourceKind(), 4);
    // Without a table: no info, not even the load time.
    lut->SetLoadTime(1.0f);
    EXPECT_EQ(lut->GetInfo(), "");
    EXPECT_EQ(FwdFX::GetResourceData(lut), nullptr);

    FXBase::Resource* iesResource = Import(FwdFX::LoadIESLightProfile::kClassId, "", answer);
    EXPECT_TRUE(answer);
    auto* ies = dynamic_cast<FwdFX::FwdIESProfileResource*>(iesResource);
    ASSERT_NE(ies, nullptr);
    EXPECT_STREQ(ies->GetTypeId(), "46090D0A-7CF9-47CE-948C-787EB36A84D4");
    EXPECT_EQ(ies->GetTypeName(), "IES Light Profile");
    EXPECT_EQ(ies->GetNodeClassId(), "");
    EXPECT_EQ(ies->GetResourceKind(), 6);
    EXPECT_EQ(ies->GetLookupTexture(), nullptr);

    // The table goes into any node's "Cube LUT"; the profile sets nothing up.
    lut->SetId(7);
    ies->SetId(8);
    FXBase::Effect* node = MakeNode(FwdFX::FwdFontResource::kTextNodeClassId, "Cube LUT");
    node->AddPropertyResource("Attributes", "IES Profile", "0", nullptr);
    lut->ApplyToNode(node);
    ies->ApplyToNode(node);
    EXPECT_EQ(Value(node, "Cube LUT"), "7");
    EXPECT_EQ(Value(node, "IES Profile"), "0");
    node->Release();
    auto* instance = new FXBase::Instance();
    instance->AddPropertyResource("Attributes", "Cube LUT", "0", nullptr);
    lut->ApplyToNode(instance);
    EXPECT_EQ(Value(instance, "Cube LUT"), "0");
    instance->Release();
    lutResource->Release();
    iesResource->Release();
}

TEST_F(LookupResourcesTest, AProfileWithoutUsableDataLoadsWithoutTexture)
{
    const std::string path = WriteFile("spot.ies", "IESNA:LM-63-2002\n[TEST] spot\nTILT=INCLUDE\n");
    bool answer = false;
    FXBase::Resource* resource = Import(FwdFX::LoadIESLightProfile::kClassId, path, answer);
    ASSERT_TRUE(answer);
    auto* ies = dynamic_cast<FwdFX::FwdIESProfileResource*>(resource);
    ASSERT_NE(ies, nullptr);
    EXPECT_NE(FwdFX::GetResourceData(ies), nullptr);
    EXPECT_EQ(ies->GetLookupTexture(), nullptr);
    EXPECT_EQ(ies->GetName(), path.substr(1));
    resource->Release();
}

TEST_F(LookupResourcesTest, FilesThatDoNotLoadGiveNoResource)
{
    const struct {
        const char* classId;
        const char* file;
        const char* bytes; // null: no file
        const char* message;
    } cases[] = {
        {FwdFX::LoadFwdCubeLUT::kClassId, "gone.cube", nullptr, "unable to load Cube LUT file: "},
        {FwdFX::LoadFwdCubeLUT::kClassId, "zero.cube", "LUT_3D_SIZE 0\n0 0 0\n", "unable to load Cube LUT file: "},
        {FwdFX::LoadIESLightProfile::kClassId, "gone.ies", nullptr, "unable to load IES Light profile: "},
        {FwdFX::LoadIESLightProfile::kClassId, "blank.ies", "\nTILT=NONE\n", "unable to load IES Light profile: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = c.bytes ? WriteFile(c.file, c.bytes) : FilePath(c.file);
        FXBase::ResourceImporter* importer = MakeImporter(c.classId, path);
        FXBase::Resource* resource = nullptr;
        Orvane::Test::LogCapture capture;
        EXPECT_FALSE(importer->CreateResource(&resource));
        EXPECT_EQ(resource, nullptr);
        EXPECT_EQ(importer->GetLastResource(), nullptr);
        bool found = false;
        for (const auto& record : capture.Records())
            if (record.level == 2 && record.expression == "false" && record.text == c.message + path)
                found = true;
        EXPECT_TRUE(found);
        importer->Release();
    }
}

} // namespace LookupResourcesTests
