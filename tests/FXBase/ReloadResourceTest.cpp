// Re-importing resources: Resource::Reload and the document's ReloadResource.
#include "ResourceTestUtil.h"
#include "LogCapture.h"

#include "Core/System/ZipUtils.h"
#include "FXBase/Application/ResourceFolder.h"
#include "FXBase/Property/PropertyGroup.h"
#include "FXBase/Property/PropertyResource.h"
#include "FXBase/Resource/DummyResourceImporter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

namespace Orvane::FXBase {
namespace {

using Testing::Ref;
using Testing::ResourceDocument;
using Testing::TestImporter;
using Testing::TestResource;

// An empty project archive in a fresh temporary folder, mounted for the test's length.
class MountedArchive {
public:
    MountedArchive()
    {
        char folder[] = "/tmp/orvane-reload-XXXXXX";
        if (mkdtemp(folder))
            m_folder = folder;
        const std::string path = m_folder + "/show.zip";
        if (Core::ZipUtils::CreateZipFile(path) && Core::ZipUtils::OpenZipFile(path, &m_archive))
            Core::BaseFileStream::SetMountedArchive(m_archive);
    }
    ~MountedArchive()
    {
        Core::BaseFileStream::SetMountedArchive(nullptr);
        delete m_archive;
        std::remove((m_folder + "/show.zip").c_str());
        rmdir(m_folder.c_str());
    }
    Core::ZipUtils::ZipFile* Get() const { return m_archive; }

private:
    std::string m_folder;
    Core::ZipUtils::ZipFile* m_archive = nullptr;
};

class ReloadTest : public ::testing::Test {
protected:
    TestResource* Add(uint32_t id, const std::string& fileName)
    {
        Ref<TestResource> resource(Testing::MakeTestResource(m_document.Factories(), fileName, id));
        m_document.Manager()->AddResource(resource.get());
        return resource.get();
    }

    ResourceDocument m_document;
};

TEST_F(ReloadTest, KeepsIdDescriptionFlagAndSettings)
{
    Ref<TestResource> old(Testing::MakeTestResource(m_document.Factories(), "C:\\media\\a.png", 12));
    old->SetDescription("Backdrop");
    old->SetReflectChanges(true);
    ResourceImporter* importer = old->GetImporter();
    importer->FindProperty("Options", "Scale")->SetValueString("2.5");
    importer->GetGroup(1)->SetExpanded(false);
    importer->FindProperty("", "Filename")->SetValueString("C:\\media\\renamed.png");

    Orvane::Test::LogCapture cap;
    Resource* made = nullptr;
    ASSERT_TRUE(old->Reload(&made));
    Ref<Resource> fresh(made);
    EXPECT_NE(made, old.get());
    EXPECT_EQ(made->GetId(), 12u);
    EXPECT_EQ(made->GetDescription(), "Backdrop");
    EXPECT_TRUE(made->GetReflectChanges());
    EXPECT_EQ(made->GetName(), "media\\renamed.png");
    EXPECT_GE(made->GetLoadTime(), 0.0f);
    ResourceImporter* copy = made->GetImporter();
    ASSERT_NE(copy, importer);
    EXPECT_EQ(copy->FindProperty("Options", "Scale")->GetValueString(), "2.500000");
    EXPECT_FALSE(copy->GetGroup(1)->IsExpanded());
    EXPECT_TRUE(cap.Contains("Resource media\\renamed.png load took "));
    // The old resource is left as it was.
    EXPECT_EQ(old->GetName(), "media\\a.png");
}

TEST_F(ReloadTest, FailuresLeaveTheOutPointerAlone)
{
    // A placeholder standing for a class nobody registers.
    Ref<DummyResourceImporter> placeholder(new DummyResourceImporter());
    placeholder->SetClassInfo({"UNREGISTERED-CLASS", "", "", ""});
    Resource* stranded = nullptr;
    placeholder->CreateResource(&stranded);
    Ref<Resource> strandedRef(stranded);
    Ref<TestResource> failing(Testing::MakeTestResource(m_document.Factories(), "a.png", 3));
    failing->GetImporter()->FindProperty("", "Filename")->SetValueString("fail.png");
    Ref<Resource> bare(new Resource(4u));

    const struct {
        Resource* resource;
        const char* message;
    } cases[] = {
        {stranded, "unable to create resourceImporter"},
        {failing.get(), "unable to create resource"},
        {bare.get(), "invalid resourceImporter"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        Orvane::Test::LogCapture cap;
        Resource* out = reinterpret_cast<Resource*>(0x1);
        EXPECT_FALSE(c.resource->Reload(&out));
        EXPECT_EQ(out, reinterpret_cast<Resource*>(0x1));
        ASSERT_EQ(cap.Records().size(), 1u);
        EXPECT_EQ(cap.Records()[0].text, c.message);
        EXPECT_EQ(cap.Records()[0].level, 2);
    }

    Orvane::Test::LogCapture cap;
    EXPECT_FALSE(failing->Reload(nullptr));
    EXPECT_TRUE(cap.Contains("invalid resource ptr"));
    Document::SetCurrent(nullptr);
    Resource* out = nullptr;
    EXPECT_FALSE(failing->Reload(&out));
    Document::SetCurrent(m_document.Get());
    EXPECT_EQ(out, nullptr);
    EXPECT_TRUE(cap.Contains("invalid fxDocument"));
}

TEST_F(ReloadTest, DocumentReloadSwapsEverywhereAndNotifies)
{
    MountedArchive archive;
    ASSERT_NE(archive.Get(), nullptr);
    Add(1, "other.png");
    TestResource* old = Add(5, "C:\\media\\a.png");
    old->SetDescription("Backdrop");
    Ref<ResourceFolder> folder(new ResourceFolder());
    m_document.Manager()->AddFolder(folder.get());
    folder->AddResource(old);
    folder->AddResource(m_document.Manager()->GetResource(0));
    Resource* bound = nullptr;
    PropertyResource* property = m_document.m_node->AddPropertyResource("G", "Image", "5", &bound);
    m_document.m_node->AddPropertyResource("G", "Unrelated", "1", &bound);
    m_document->GetScene(0)->GetSoundSources().emplace_back(nullptr, m_document.m_node);
    const int importsBefore = TestImporter::s_imports;

    old->AddRef();
    ASSERT_TRUE(m_document->ReloadResource(old));
    EXPECT_EQ(TestImporter::s_imports, importsBefore + 1);
    EXPECT_EQ(TestImporter::s_archiveSeen, nullptr); // read from disk
    EXPECT_EQ(Core::BaseFileStream::GetMountedArchive(), archive.Get());
    EXPECT_EQ(old->GetRefCount(), 1u); // manager and folder let go
    old->Release();

    Resource* fresh = m_document.Manager()->GetResource(1);
    EXPECT_EQ(fresh->GetId(), 5u);
    EXPECT_EQ(fresh->GetDescription(), "Backdrop");
    EXPECT_EQ(m_document.Manager()->FindResource(5), fresh);
    ASSERT_EQ(folder->GetNumResources(), 2u);
    EXPECT_EQ(folder->GetResource(1), fresh);
    ASSERT_EQ(m_document.m_node->m_changed.size(), 1u);
    EXPECT_EQ(m_document.m_node->m_changed[0], property);
    EXPECT_TRUE(m_document->GetScene(0)->GetSoundSources().empty());

    // A failing reload keeps the old resource, and the archive comes back as well.
    fresh->GetImporter()->FindProperty("", "Filename")->SetValueString("fail.png");
    Orvane::Test::LogCapture cap;
    EXPECT_FALSE(m_document->ReloadResource(fresh));
    EXPECT_EQ(TestImporter::s_archiveSeen, nullptr);
    EXPECT_EQ(Core::BaseFileStream::GetMountedArchive(), archive.Get());
    EXPECT_EQ(m_document.Manager()->GetResource(1), fresh);
    EXPECT_EQ(folder->GetResource(1), fresh);
    EXPECT_FALSE(m_document->ReloadResource(nullptr));
    EXPECT_EQ(Core::BaseFileStream::GetMountedArchive(), archive.Get());
}

} // namespace
} // namespace Orvane::FXBase
