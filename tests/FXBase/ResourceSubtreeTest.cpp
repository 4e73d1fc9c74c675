// The ResourceManager element read through start and end events, as the streaming
// project loader delivers them, from fragments.
#include "ResourceTestUtil.h"
#include "LogCapture.h"

#include "Core/System/FastXml.h"
#include "FXBase/Application/LoadContext.h"
#include "FXBase/Application/ResourceCallback.h"
#include "FXBase/Application/ResourceFolder.h"
#include "FXBase/Application/ResourceSubtreeReader.h"
#include "FXBase/Application/Settings.h"
#include "FXBase/Property/PropertyStreamReader.h"
#include "FXBase/Resource/DummyResource.h"
#include "FXBase/Resource/DummyResourceImporter.h"

#include <gtest/gtest.h>

namespace Orvane::FXBase {
namespace {

using Testing::Ref;
using Testing::ResourceDocument;
using Testing::TestImporter;
using Testing::TestResource;

// Hands every element to the property rules first and the subtree's elements to the
// reader, as the project loader does.
class Driver : public Core::FastXmlInterface {
public:
    explicit Driver(ResourceSubtreeReader& reader) : m_reader(reader) {}

    bool OnElementStart(const char* name, int argc, const char** argv, const char*, int) override
    {
        ResourceImporter* importer = m_reader.GetCurrentImporter();
        m_properties.SetManagerTarget(importer);
        m_properties.SetCreateMissing(importer && importer->KeepsUnknownProperties());
        const auto result = m_properties.ElementStart(name, argc, argv);
        m_stack.push_back(name);
        if (result != PropertyStreamReader::kNotHandled)
            return result != PropertyStreamReader::kAbort;
        return m_reader.ElementStart(name, argc, argv);
    }
    bool OnElementEnd() override
    {
        const std::string name = m_stack.back();
        m_stack.pop_back();
        const auto result = m_properties.ElementEnd();
        if (result != PropertyStreamReader::kNotHandled)
            return result != PropertyStreamReader::kAbort;
        return m_reader.ElementEnd(name.c_str());
    }

private:
    ResourceSubtreeReader& m_reader;
    PropertyStreamReader m_properties;
    std::vector<std::string> m_stack;
};

class Host : public ResourceCallback {
public:
    std::vector<std::pair<Resource*, float>> m_progress;
    Resource* m_screen = nullptr;
    Resource* m_screen2 = nullptr;
    void OnLoadProgress(Resource* resource, float progress) override { m_progress.emplace_back(resource, progress); }
    void SetLoadingScreenResource(Resource* resource) override { m_screen = resource; }
    void SetLoadingScreenResource2(Resource* resource) override { m_screen2 = resource; }
};

// A Resource element of the test importer.
std::string Entry(int id, const std::string& fileName, const std::string& extra = std::string(),
                  const std::string& inside = std::string())
{
    return "<Resource id=\"" + std::to_string(id) + "\" classId=\"" + TestImporter::kClassId + "\"" + extra +
           "><PropertyManager><GRP name=\"\"><PRP name=\"Filename\" propertyType=\"0\" value=\"" + fileName +
           "\"/></GRP><GRP name=\"Options\"><PRP name=\"Scale\" propertyType=\"1\" numChannels=\"1\" "
           "value=\"3\"/></GRP></PropertyManager>" +
           inside +
           "</Resource>";
}

class ResourceSubtree : public ::testing::Test {
protected:
    void SetUp() override { m_document->SetHost(&m_host); }
    void TearDown() override { m_document->SetHost(nullptr); }

    // Reads the fragment into the document's manager; the parse result.
    bool Read(const std::string& text, uint32_t options = 0)
    {
        ResourceSubtreeReader reader(&m_context, m_document.Get(), m_document.Manager(), m_document.Factories(),
                                     options);
        Driver driver(reader);
        Core::FastXml* xml = Core::CreateFastXml();
        std::string buffer = text;
        const bool parsed = xml->Parse(buffer.data(), static_cast<int>(buffer.size()), &driver);
        Core::ReleaseFastXml(xml);
        return parsed;
    }
    Resource* Add(uint32_t id, const std::string& fileName)
    {
        Ref<TestResource> resource(Testing::MakeTestResource(m_document.Factories(), fileName, id));
        m_document.Manager()->AddResource(resource.get());
        return resource.get();
    }

    ResourceDocument m_document;
    LoadContext m_context;
    Host m_host;
};

TEST_F(ResourceSubtree, StoredIdsAreRenumberedAndFolderEntriesFollow)
{
    Orvane::Test::LogCapture cap;
    ASSERT_TRUE(Read("<ResourceManager numResources=\"1\">" +
                     Entry(7, "C:\\media\\a.png", " exdesc=\"Intro\" reflectChanges=\"1\"") +
                     "<Folder name=\"Stills\" expanded=\"0\"><Folder><FolderResource id=\"7\"/></Folder>"
                     "<FolderResource id=\"7\"/></Folder></ResourceManager>"));
    ResourceManager* manager = m_document.Manager();
    ASSERT_EQ(manager->GetNumResources(), 1u);
    Resource* resource = manager->GetResource(0);
    EXPECT_EQ(resource->GetId(), 1u);
    EXPECT_EQ(resource->GetName(), "media\\a.png");
    EXPECT_EQ(resource->GetDescription(), "Intro");
    EXPECT_TRUE(resource->GetReflectChanges());
    EXPECT_GT(resource->GetLoadTime(), -1.0f);
    EXPECT_EQ(resource->GetImporter()->FindProperty("Options", "Scale")->GetValueString(), "3.000000");
    EXPECT_EQ(m_context.MapResourceId(7), 1u);

    // The nested folder files it first; the later entry leaves it there.
    ASSERT_EQ(manager->GetNumFolders(), 1u);
    ResourceFolder* stills = manager->GetFolder(0);
    EXPECT_EQ(stills->GetName(), "Stills");
    EXPECT_FALSE(stills->IsExpanded());
    ASSERT_EQ(stills->GetNumFolders(), 1u);
    EXPECT_EQ(stills->GetFolder(0)->GetName(), "");
    EXPECT_EQ(stills->GetFolder(0)->GetResource(0), resource);
    EXPECT_EQ(stills->GetNumResources(), 0u);

    bool logged = false;
    for (const auto& record : cap.Records()) {
        if (record.level == 0 && record.text.rfind("Resource media\\a.png load took ", 0) == 0 &&
            record.text.size() > 9 && record.text.substr(record.text.size() - 9) == " seconds.")
            logged = true;
    }
    EXPECT_TRUE(logged) << cap.DebugOutput();
}

TEST_F(ResourceSubtree, AnIdInUseTakesTheLowestFreeOne)
{
    Resource* one = Add(1, "one.png");
    Add(3, "three.png");
    ASSERT_TRUE(Read("<ResourceManager numResources=\"1\">" + Entry(1, "b.png") +
                     "<Folder name=\"F\"><FolderResource id=\"1\"/></Folder></ResourceManager>"));
    ASSERT_EQ(m_document.Manager()->GetNumResources(), 3u);
    Resource* loaded = m_document.Manager()->GetResource(2);
    EXPECT_EQ(loaded->GetId(), 2u);
    EXPECT_EQ(m_context.MapResourceId(1), 2u);
    ResourceFolder* folder = m_document.Manager()->GetFolder(0);
    ASSERT_EQ(folder->GetNumResources(), 1u);
    EXPECT_EQ(folder->GetResource(0), loaded);
    EXPECT_NE(folder->GetResource(0), one);
}

TEST_F(ResourceSubtree, MergeFlagReusesAResourceOfTheSameNameAndType)
{
    Resource* existing = Add(4, "C:\\media\\A.png");
    m_context.SetFlags(LoadContext::kFlagMergeResources);
    ASSERT_TRUE(Read("<ResourceManager numResources=\"2\">" + Entry(9, "D:\\MEDIA\\a.PNG") + Entry(10, "x.png") +
                     "</ResourceManager>"));
    ASSERT_EQ(m_document.Manager()->GetNumResources(), 2u);
    EXPECT_EQ(m_context.MapResourceId(9), existing->GetId());
    EXPECT_EQ(m_context.MapResourceId(10), 1u);
}

TEST_F(ResourceSubtree, ProgressAndLoadingScreens)
{
    m_document->GetSettings().SetLoadingScreenResource(7);
    m_document->GetSettings().SetLoadingScreenResource2(8);
    ASSERT_TRUE(Read("<ResourceManager numResources=\"4\">" + Entry(7, "a.png") + Entry(8, "b.png") +
                     "</ResourceManager>"));
    ASSERT_EQ(m_host.m_progress.size(), 2u);
    EXPECT_FLOAT_EQ(m_host.m_progress[0].second, 0.25f);
    EXPECT_FLOAT_EQ(m_host.m_progress[1].second, 0.5f);
    // The hooks match the stored ids, not the new ones.
    EXPECT_EQ(m_host.m_screen, m_document.Manager()->GetResource(0));
    EXPECT_EQ(m_host.m_screen2, m_document.Manager()->GetResource(1));
    EXPECT_EQ(m_document.Manager()->GetResource(0)->GetId(), 1u);

    // None declared: 0.5 each. Suppressed loading screens and a progress scene keep the
    // host out of it.
    m_host = Host();
    ASSERT_TRUE(Read("<ResourceManager numResources=\"0\">" + Entry(7, "c.png") + "</ResourceManager>"));
    ASSERT_EQ(m_host.m_progress.size(), 1u);
    EXPECT_FLOAT_EQ(m_host.m_progress[0].second, 0.5f);
    m_host = Host();
    m_context.SetSuppressLoadingScreens(true);
    m_context.SetProgressScene(m_document->GetScene(0));
    ASSERT_TRUE(Read("<ResourceManager numResources=\"1\">" + Entry(7, "d.png") + "</ResourceManager>"));
    EXPECT_TRUE(m_host.m_progress.empty());
    EXPECT_EQ(m_host.m_screen, nullptr);
}

TEST_F(ResourceSubtree, AFailingImporterLeavesAPlaceholderWithEverything)
{
    Orvane::Test::LogCapture cap;
    ASSERT_TRUE(Read("<ResourceManager numResources=\"1\">" +
                     Entry(5, "C:\\media\\fail.png", " exdesc=\"Broken\"",
                           "<SubResource id=\"2\" filename=\"C:\\media\\tex.png\" />") +
                     "</ResourceManager>"));
    EXPECT_TRUE(cap.Contains("unable to create resource"));
    ASSERT_EQ(m_document.Manager()->GetNumResources(), 1u);
    auto* placeholder = dynamic_cast<DummyResource*>(m_document.Manager()->GetResource(0));
    ASSERT_NE(placeholder, nullptr);
    EXPECT_EQ(placeholder->GetId(), 1u);
    EXPECT_EQ(placeholder->GetDescription(), "Broken");
    EXPECT_EQ(placeholder->GetFileName(), "C:\\media\\fail.png");
    EXPECT_EQ(placeholder->GetName(), "media\\fail.png");
    ResourceImporter* importer = placeholder->GetImporter();
    ASSERT_NE(dynamic_cast<DummyResourceImporter*>(importer), nullptr);
    EXPECT_EQ(importer->GetClassInfo().m_classId, TestImporter::kClassId);
    EXPECT_EQ(importer->GetClassInfo().m_name, "Test File");
    EXPECT_EQ(importer->FindProperty("", "Filename")->GetValueString(), "C:\\media\\fail.png");
    EXPECT_EQ(importer->FindProperty("Options", "Scale")->GetValueString(), "3.000000");

    // The record becomes a placeholder sub-resource, so saving writes it back.
    auto* sub = dynamic_cast<DummyResource*>(m_document.Manager()->FindResource(1 + 2 * 65536));
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->GetImporter(), nullptr);
    EXPECT_EQ(sub->GetParent(), placeholder);
    Core::MemStream stream;
    SaveContext context(&stream);
    ASSERT_TRUE(m_document.Manager()->Save(&context));
    const std::string text = Testing::StreamText(stream);
    EXPECT_NE(text.find(std::string("\t\t<Resource id=\"1\" classId=\"") + TestImporter::kClassId +
                        "\" exdesc=\"Broken\" reflectChanges=\"0\" >\r\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("\t\t<SubResource id=\"2\" filename=\"C:\\media\\tex.png\" />\r\n"), std::string::npos);
    EXPECT_NE(text.find("<GRP name=\"Options\""), std::string::npos);
}

TEST_F(ResourceSubtree, SubResourceRecordsFillOnlyWhatIsMissing)
{
    ASSERT_TRUE(Read("<ResourceManager numResources=\"1\">" +
                     Entry(3, "scene_mesh.obj", "",
                           "<SubResource id=\"2\" filename=\"a.png\"/><SubResource id=\"5\" filename=\"b.png\"/>") +
                     "</ResourceManager>"));
    Resource* mesh = m_document.Manager()->GetResource(0);
    ASSERT_EQ(mesh->GetNumSubResources(), 2u);
    EXPECT_EQ(dynamic_cast<DummyResource*>(mesh->FindSubResource(2)), nullptr); // the mesh's own
    auto* added = dynamic_cast<DummyResource*>(mesh->FindSubResource(5));
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->GetFileName(), "b.png");
}

TEST_F(ResourceSubtree, AnUnknownImporterClassEndsTheLoadAtTheEndTag)
{
    Orvane::Test::LogCapture cap;
    EXPECT_FALSE(Read("<ResourceManager numResources=\"2\"><Resource id=\"1\" classId=\"NO-SUCH-CLASS\">"
                      "<PropertyManager><GRP name=\"\"><PRP name=\"Filename\" value=\"a\"/></GRP></PropertyManager>"
                      "</Resource>" +
                      Entry(2, "b.png") + "</ResourceManager>"));
    EXPECT_EQ(m_document.Manager()->GetNumResources(), 0u);
    const auto records = cap.Records();
    ASSERT_GE(records.size(), 2u);
    EXPECT_EQ(records[0].text, "unable to create resourceImporter: NO-SUCH-CLASS");
    EXPECT_EQ(records[1].expression, "m_resourceImporter && m_resourceId >= 0");

    // A negative id makes no importer either, and also ends the load.
    EXPECT_FALSE(Read(std::string("<ResourceManager><Resource id=\"-1\" classId=\"") + TestImporter::kClassId +
                      "\"/></ResourceManager>"));
}

TEST_F(ResourceSubtree, FolderEntriesThatNameNothing)
{
    Orvane::Test::LogCapture cap;
    ASSERT_TRUE(Read("<ResourceManager numResources=\"0\"><FolderResource id=\"1\"/>"
                     "<Folder name=\"F\"><FolderResource id=\"12\"/><FolderResource id=\"-1\"/></Folder>"
                     "</ResourceManager>"));
    const auto records = cap.Records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].level, 1);
    EXPECT_EQ(records[0].text, "Invalid folder");
    EXPECT_EQ(records[1].text, "Invalid resource for folder");
    EXPECT_EQ(m_document.Manager()->GetFolder(0)->GetNumResources(), 0u);
}

TEST_F(ResourceSubtree, FullLoadSharesOnlyTheSameFileUnderAFreeId)
{
    // Another loaded document holds resource 7 of the same importer class and file, and
    // resource 8 of another file.
    auto other = std::make_unique<Document>();
    Document::SetCurrent(m_document.Get());
    Ref<TestResource> seven(Testing::MakeTestResource(m_document.Factories(), "C:\\media\\a.png", 7));
    Ref<TestResource> eight(Testing::MakeTestResource(m_document.Factories(), "C:\\media\\other.png", 8));
    other->GetResourceManager()->AddResource(seven.get());
    other->GetResourceManager()->AddResource(eight.get());

    ASSERT_TRUE(Read("<ResourceManager numResources=\"2\">" + Entry(7, "C:\\media\\a.png") +
                         Entry(8, "C:\\media\\b.png") + "</ResourceManager>",
                     ResourceSubtreeReader::kShareLoadedResources));
    ResourceManager* manager = m_document.Manager();
    ASSERT_EQ(manager->GetNumResources(), 2u);
    EXPECT_EQ(manager->GetResource(0), seven.get());
    EXPECT_EQ(m_context.MapResourceId(7), 7u);
    EXPECT_NE(manager->GetResource(1), eight.get());
    EXPECT_EQ(manager->GetResource(1)->GetId(), 1u);

    // Id 7 taken here: the same file is loaded anew.
    ASSERT_TRUE(Read("<ResourceManager numResources=\"1\">" + Entry(7, "C:\\media\\a.png") + "</ResourceManager>",
                     ResourceSubtreeReader::kShareLoadedResources));
    ASSERT_EQ(manager->GetNumResources(), 3u);
    EXPECT_NE(manager->GetResource(2), seven.get());
    EXPECT_EQ(manager->GetResource(2)->GetId(), 2u);

    // The same file under a free id, read by another importer class: loaded anew.
    Ref<TestResource> nine(Testing::MakeTestResource(m_document.Factories(), "C:\\media\\c.png", 9));
    nine->GetImporter()->SetClassInfo({"0A1B2C3D-0000-4000-8000-0000000000FF", "Other File", "", ""});
    other->GetResourceManager()->AddResource(nine.get());
    ASSERT_TRUE(Read("<ResourceManager numResources=\"1\">" + Entry(9, "C:\\media\\c.png") + "</ResourceManager>",
                     ResourceSubtreeReader::kShareLoadedResources));
    ASSERT_EQ(manager->GetNumResources(), 4u);
    EXPECT_NE(manager->GetResource(3), nine.get());
    EXPECT_EQ(m_context.MapResourceId(9), 3u);
    other.reset();
    Document::SetCurrent(m_document.Get());
}

TEST_F(ResourceSubtree, NodeBinImportMakesPlaceholdersThatKeepWhatIsStored)
{
    ASSERT_TRUE(Read("<ResourceManager numResources=\"1\">" + Entry(2, "C:\\media\\a.png") + "</ResourceManager>",
                     ResourceSubtreeReader::kPlaceholderImporters));
    ASSERT_EQ(m_document.Manager()->GetNumResources(), 1u);
    auto* placeholder = dynamic_cast<DummyResource*>(m_document.Manager()->GetResource(0));
    ASSERT_NE(placeholder, nullptr);
    EXPECT_EQ(placeholder->GetImporter()->GetClassInfo().m_classId, TestImporter::kClassId);
    EXPECT_EQ(placeholder->GetFileName(), "C:\\media\\a.png");
    EXPECT_NE(placeholder->GetImporter()->FindProperty("Options", "Scale"), nullptr);
}

} // namespace
} // namespace Orvane::FXBase
