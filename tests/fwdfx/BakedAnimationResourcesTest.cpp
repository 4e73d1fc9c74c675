// The baked particle, meshing and lightmap animation importers and their resources.
#include "FXBase/Resource/BakedLightmapAnimation.h"
#include "FXBase/Resource/BakedMeshingAnimation.h"
#include "FXBase/Resource/BakedParticleAnimation.h"
#include "FXBase/Resource/Resource.h"
#include "FwdImporterTestDocument.h"
#include "LogCapture.h"
#include "fwdfx/LoadBakedAnimation.h"
#include "platform/window/OpenFileDialog.h"
#include "resource/BakedLightmapAnimationData.h"
#include "resource/BakedParticleAnimationData.h"
#include "resource/BakedSurfaceNet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace BakedAnimationResourcesTests {

using namespace Orvane;

std::string Words(std::initializer_list<uint32_t> values)
{
    std::string bytes;
    for (uint32_t value : values)
        bytes.append(reinterpret_cast<const char*>(&value), 4);
    return bytes;
}

// One frame, one record.
std::string ParticleFile()
{
    return Words({2, 1, 1, 9}) + Words({0, 1}) + Words({1, 2, 3, 4}) + std::string("\x05\0", 2);
}

// One frame of one cell in a 4 x 4 x 4 grid.
std::string MeshingFile(uint32_t version = 2)
{
    return Words({version, 1, 30, 4, 4, 4, 1, 1, 0}) + Words({0, 1}) + Words({0xFF000102});
}

// 16 x 16, one frame, one patch of texels 128.
std::string LightmapFile(uint32_t version = 1)
{
    std::string bytes = Words({version, 16, 16, 30, 1, 1});
    bytes += std::string(68, '\0') + Words({0, 1}) + Words({0}) + std::string(256, char(128));
    return bytes;
}

class BakedAnimationResourcesTest : public Orvane::Test::FwdImporterTest {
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

TEST_F(BakedAnimationResourcesTest, TheCatalogueMakesTheImportersWhichTakeTheirExtensions)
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
        {FwdFX::LoadBakedParticleAnimation::kClassId, "Baked Particle Animation", "Load Baked Particle Animation",
         "Baked Particle Animation Files (*.pba)", {".pba", ".PBA"}, {".mba", ".bla", ".pcache"}},
        {FwdFX::LoadBakedMeshingAnimation::kClassId, "Baked Meshing Animation", "Load Baked Meshing Animation",
         "Baked Meshing Animation Files (*.mba)", {".mba", ".MBA"}, {".pba", ".bla"}},
        {FwdFX::LoadBakedLightmapAnimation::kClassId, "Baked Lightmap Animation", "Load Baked Lightmap Animation",
         "Baked Lightmap Animation Files (*.bla)", {".bla", ".Bla"}, {".mba", ".blah"}},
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

        // The dialog opens in the document's last folder for the class, whatever resource
        // is replaced.
        m_document.SetLastImportDirectory(c.classId, m_folder.string() + "/");
        auto* replaced = new FXBase::Resource();
        const std::string path = FilePath("chosen.file");
        Platform::SetOpenFileDialogAnswer(path);
        EXPECT_TRUE(importer->ShowImportDialog(nullptr, replaced, nullptr));
        replaced->Release();
        const Platform::OpenFileDialogRequest request = Platform::GetLastOpenFileDialogRequest();
        EXPECT_EQ(request.m_title, c.title);
        EXPECT_EQ(request.m_filter[0], c.filter);
        EXPECT_EQ(request.m_initialDir, m_folder.string() + "/");
        std::vector<std::string> files;
        importer->GetFiles(files);
        EXPECT_EQ(files, std::vector<std::string>{path});
        importer->Release();
    }
}

TEST_F(BakedAnimationResourcesTest, FilesLoadIntoTheirResources)
{
    bool answer = false;
    const std::string particlePath = WriteFile("spray.pba", ParticleFile());
    FXBase::Resource* particles = Import(FwdFX::LoadBakedParticleAnimation::kClassId, particlePath, answer);
    ASSERT_TRUE(answer);
    auto* particleAnimation = dynamic_cast<FwdFX::BakedParticleAnimation*>(particles);
    ASSERT_NE(particleAnimation, nullptr);
    ASSERT_NE(FXBase::GetResourceData(particleAnimation), nullptr);
    EXPECT_EQ(FXBase::GetResourceData(particleAnimation)->m_recordCount, 1u);
    EXPECT_STREQ(particles->GetTypeId(), "A01BF4A7-0A35-4F2B-8484-B6D412A381CC");
    EXPECT_EQ(particles->GetTypeName(), "Baked Particle Animation");
    EXPECT_EQ(particles->GetResourceKind(), 7);
    EXPECT_EQ(particles->GetNodeClassId(), "");
    // The importer keeps no pointer to what it made.
    EXPECT_EQ(particles->GetImporter()->GetLastResource(), nullptr);
    particles->Release();

    const std::string meshingPath = WriteFile("blob.mba", MeshingFile());
    FXBase::Resource* meshing = Import(FwdFX::LoadBakedMeshingAnimation::kClassId, meshingPath, answer);
    ASSERT_TRUE(answer);
    auto* meshingAnimation = dynamic_cast<FXBase::BakedMeshingAnimation*>(meshing);
    ASSERT_NE(meshingAnimation, nullptr);
    EXPECT_NE(FXBase::GetResourceData(meshingAnimation), nullptr);
    EXPECT_STREQ(meshing->GetTypeId(), "C7F48E4B-72A0-4EB3-B073-0DB1AF6E28AD");
    EXPECT_EQ(meshing->GetTypeName(), "Baked Meshing Animation");
    EXPECT_EQ(meshing->GetResourceKind(), 0);
    EXPECT_EQ(meshing->GetName(), meshingPath.substr(1));
    meshing->Release();

    // The lightmap node reads its picture through the resource.
    const std::string lightmapPath = WriteFile("room.bla", LightmapFile());
    FXBase::Resource* lightmap = Import(FwdFX::LoadBakedLightmapAnimation::kClassId, lightmapPath, answer);
    ASSERT_TRUE(answer);
    auto* lightmapAnimation = dynamic_cast<FXBase::BakedLightmapAnimation*>(lightmap);
    ASSERT_NE(lightmapAnimation, nullptr);
    ASSERT_NE(FXBase::GetResourceData(lightmapAnimation), nullptr);
    EXPECT_STREQ(lightmap->GetTypeId(), "8FDF082E-029A-4EA9-9906-7E04CC03D0B0");
    EXPECT_EQ(lightmap->GetTypeName(), "Baked Lightmap Animation");
    EXPECT_EQ(lightmapAnimation->GetWidth(), 16u);
    EXPECT_EQ(lightmapAnimation->GetHeight(), 16u);
    std::vector<uint8_t> pixels(16 * 16, 0);
    Core::Matrix4 projection;
    lightmapAnimation->WriteFrame(pixels.data(), 16, 0.0, projection);
    for (uint8_t texel : pixels) {
        ASSERT_GE(texel, (128 * 191) >> 8);
        ASSERT_LE(texel, (128 * 254) >> 8);
    }
    EXPECT_EQ(projection.m[0][0], 0.0f);
    lightmap->Release();
}

TEST_F(BakedAnimationResourcesTest, AFailedLoadHandsOutNoResource)
{
    struct Case {
        const char* name;
        const char* classId;
        std::string file;
        std::string bytes; // empty: no file written
        std::vector<std::string> messages;
    };
    const Case cases[] = {
        {"empty file name", FwdFX::LoadBakedMeshingAnimation::kClassId, "", "", {}},
        {"missing file", FwdFX::LoadBakedParticleAnimation::kClassId, "gone.pba", "", {}},
        {"meshing version 3", FwdFX::LoadBakedMeshingAnimation::kClassId, "old.mba", MeshingFile(3),
         {"Bad baked surface net version 3"}},
        {"lightmap version 2", FwdFX::LoadBakedLightmapAnimation::kClassId, "old.bla", LightmapFile(2),
         {"Bad baked lightmap animation version"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path;
        if (!c.file.empty())
            path = c.bytes.empty() ? FilePath(c.file) : WriteFile(c.file, c.bytes);
        FXBase::ResourceImporter* importer = MakeImporter(c.classId, path);
        auto* earlier = new FXBase::Resource();
        FXBase::Resource* resource = earlier;
        Orvane::Test::LogCapture capture;
        EXPECT_FALSE(importer->CreateResource(&resource));
        EXPECT_EQ(resource, nullptr);
        std::vector<std::string> texts;
        for (const auto& record : capture.Records())
            texts.push_back(record.text);
        EXPECT_EQ(texts, c.messages);
        earlier->Release();
        importer->Release();
    }
}

TEST_F(BakedAnimationResourcesTest, NamesDropTheDriveAndAMissingDocumentIsReported)
{
    auto* meshing = new FXBase::BakedMeshingAnimation();
    EXPECT_FALSE(meshing->Load("C:\\shots\\take.mba"));
    EXPECT_EQ(meshing->GetName(), "shots\\take.mba");
    EXPECT_EQ(FXBase::GetResourceData(meshing), nullptr);
    meshing->Release();

    const std::string path = WriteFile("spray.pba", ParticleFile());
    FXBase::ResourceImporter* importer = MakeImporter(FwdFX::LoadBakedParticleAnimation::kClassId, path);
    FXBase::Document::SetCurrent(nullptr);
    FXBase::Resource* resource = nullptr;
    {
        Orvane::Test::LogCapture capture;
        // Creation goes on without a document.
        EXPECT_TRUE(importer->CreateResource(&resource));
        const auto records = capture.Records();
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].file, "Resource\\LoadBakedParticleAnimation");
        EXPECT_EQ(records[0].line, 84);
        EXPECT_EQ(records[0].expression, "doc != 0");
        EXPECT_EQ(records[0].text, "invalid doc");
    }
    FXBase::Document::SetCurrent(&m_document);
    ASSERT_NE(resource, nullptr);
    resource->Release();
    importer->Release();
}

} // namespace BakedAnimationResourcesTests
