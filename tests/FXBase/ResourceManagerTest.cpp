// The resource manager and its folders: ids, lookups, removal, replacement and the
// ResourceManager element it writes.
#include "ResourceTestUtil.h"
#include "LogCapture.h"

#include "FXBase/Application/ResourceFolder.h"
#include "FXBase/Application/Settings.h"
#include "FXBase/Property/PropertyResource.h"
#include "FXBase/Resource/DummyResource.h"
#include "FXBase/Resource/DummyResourceImporter.h"

#include <gtest/gtest.h>

namespace Orvane::FXBase {
namespace {

using Testing::Ref;
using Testing::ResourceDocument;
using Testing::StreamText;
using Testing::TestResource;

class ResourceManagerTest : public ::testing::Test {
protected:
    // A test resource with the id, added to the manager; the manager holds the only
    // reference.
    Resource* Add(uint32_t id, const std::string& fileName = "C:\\media\\a.png")
    {
        Ref<TestResource> resource(Testing::MakeTestResource(m_document.Factories(), fileName, id));
        m_document.Manager()->AddResource(resource.get());
        return resource.get();
    }
    // A placeholder sub-resource without importer.
    static void AddSub(Resource* parent, uint32_t id, const std::string& fileName = std::string())
    {
        Ref<DummyResource> sub(new DummyResource(id));
        sub->SetFileName(fileName);
        parent->AddSubResource(sub.get());
    }
    std::string Save(const std::vector<Resource*>& resources, bool folders = true)
    {
        Core::MemStream stream;
        SaveContext context(&stream);
        EXPECT_TRUE(m_document.Manager()->SaveResources(&context, resources, folders));
        return StreamText(stream);
    }

    ResourceDocument m_document;
};

TEST_F(ResourceManagerTest, FreeAndLargestIds)
{
    ResourceManager* manager = m_document.Manager();
    EXPECT_EQ(manager->GetFreeResourceId(), 1u);
    EXPECT_EQ(manager->GetMaxResourceId(), 0u);
    Add(1);
    Add(2);
    Add(4);
    EXPECT_EQ(manager->GetFreeResourceId(), 3u);
    EXPECT_EQ(manager->GetMaxResourceId(), 4u);

    Orvane::Test::LogCapture cap;
    EXPECT_FALSE(manager->AddResource(nullptr));
    EXPECT_EQ(manager->GetResource(3), nullptr);
    ASSERT_EQ(cap.Records().size(), 2u);
    EXPECT_EQ(cap.Records()[0].text, "invalid resource");
    EXPECT_EQ(cap.Records()[1].expression, "index < GetNumResources()");
}

TEST_F(ResourceManagerTest, SubResourceReferencesNeverGiveTheParent)
{
    Resource* three = Add(3);
    AddSub(three, 2);
    ResourceManager* manager = m_document.Manager();
    EXPECT_EQ(manager->FindResource(3), three);
    EXPECT_EQ(manager->FindResource(3 + 2 * 65536), three->FindSubResource(2));
    EXPECT_NE(manager->FindResource(3 + 2 * 65536), nullptr);
    EXPECT_EQ(manager->FindResource(3 + 5 * 65536), nullptr);
    EXPECT_EQ(manager->FindResource(0), nullptr);

    // A referenced document answers when this one lacks the id, with the same rule; two
    // documents that refer to each other end the search.
    Document other;
    Document::SetCurrent(m_document.Get());
    Ref<Resource> nine(new Resource(9u));
    AddSub(nine.get(), 2);
    other.GetResourceManager()->AddResource(nine.get());
    m_document->AddReferencedDocument(&other);
    other.AddReferencedDocument(m_document.Get());
    EXPECT_EQ(manager->FindResource(9), nine.get());
    EXPECT_EQ(manager->FindResource(9 + 2 * 65536), nine->FindSubResource(2));
    EXPECT_EQ(manager->FindResource(9 + 3 * 65536), nullptr);
    EXPECT_EQ(manager->FindResource(3 + 2 * 65536), three->FindSubResource(2));
    EXPECT_EQ(manager->FindResource(77), nullptr);
}

TEST_F(ResourceManagerTest, RemovalEmptiesSubFoldersAndHandsOverTheReference)
{
    ResourceManager* manager = m_document.Manager();
    Resource* filed = Add(1);
    Resource* kept = Add(2);
    Ref<ResourceFolder> outer(new ResourceFolder());
    Ref<ResourceFolder> inner(new ResourceFolder());
    outer->AddFolder(inner.get());
    manager->AddFolder(outer.get());
    inner->AddResource(filed);
    outer->AddResource(kept);
    EXPECT_EQ(manager->FindFolderOfResource(filed), inner.get());
    EXPECT_EQ(manager->FindFolderById(inner->GetId()), inner.get());

    EXPECT_TRUE(manager->RemoveResource(filed));
    EXPECT_EQ(inner->GetNumResources(), 0u);
    EXPECT_EQ(outer->GetNumResources(), 1u);
    EXPECT_EQ(manager->GetNumResources(), 1u);
    EXPECT_EQ(filed->GetRefCount(), 1u); // the manager's former reference, now the caller's
    EXPECT_FALSE(manager->RemoveResource(filed));
    filed->Release();
    EXPECT_TRUE(manager->RemoveAndReleaseResource(kept));
    EXPECT_EQ(outer->GetNumResources(), 0u);

    Orvane::Test::LogCapture cap;
    EXPECT_FALSE(manager->AddFolder(nullptr));
    EXPECT_FALSE(outer->AddFolder(nullptr));
    EXPECT_EQ(manager->GetNumFolders(), 1u);
    EXPECT_EQ(outer->GetNumFolders(), 1u);
    EXPECT_EQ(cap.Records().size(), 2u);
}

TEST_F(ResourceManagerTest, ReplacementGoesToTheEndOfTheSameFolder)
{
    ResourceManager* manager = m_document.Manager();
    Resource* first = Add(1);
    Resource* second = Add(2);
    Resource* third = Add(3);
    Ref<ResourceFolder> outer(new ResourceFolder());
    Ref<ResourceFolder> inner(new ResourceFolder());
    outer->AddFolder(inner.get());
    manager->AddFolder(outer.get());
    for (Resource* resource : {first, second, third})
        inner->AddResource(resource);

    Ref<TestResource> replacement(Testing::MakeTestResource(m_document.Factories(), "b.png", 1));
    first->AddRef();
    EXPECT_TRUE(manager->ReplaceResource(first, replacement.get()));
    EXPECT_EQ(first->GetRefCount(), 1u); // manager and folder let go
    first->Release();
    EXPECT_EQ(manager->GetResource(0), replacement.get());
    ASSERT_EQ(inner->GetNumResources(), 3u);
    EXPECT_EQ(inner->GetResource(0), second);
    EXPECT_EQ(inner->GetResource(1), third);
    EXPECT_EQ(inner->GetResource(2), replacement.get());
    EXPECT_EQ(replacement->GetRefCount(), 3u);

    // Not listed: nothing changes.
    Ref<TestResource> stranger(Testing::MakeTestResource(m_document.Factories(), "c.png", 8));
    EXPECT_FALSE(manager->ReplaceResource(stranger.get(), first));
    EXPECT_EQ(manager->GetNumResources(), 3u);
    Orvane::Test::LogCapture cap;
    EXPECT_FALSE(manager->ReplaceResource(nullptr, second));
    EXPECT_TRUE(cap.Contains("invalid param"));
}

TEST_F(ResourceManagerTest, RemoveUnusedKeepsResourcesUsedThroughASubResource)
{
    Add(4);
    Resource* five = Add(5);
    AddSub(five, 2);
    Resource* six = Add(6);
    Resource* bound[2] = {};
    m_document.m_node->AddPropertyResource("G", "Image", std::to_string(5 + 2 * 65536), &bound[0]);
    m_document.m_node->AddPropertyResource("G", "Other", std::to_string(6), &bound[1]);
    EXPECT_TRUE(m_document.Manager()->RemoveUnusedResources());
    ASSERT_EQ(m_document.Manager()->GetNumResources(), 2u);
    EXPECT_EQ(m_document.Manager()->GetResource(0), five);
    EXPECT_EQ(m_document.Manager()->GetResource(1), six);
}

TEST_F(ResourceManagerTest, ListsFilesAndCountsClasses)
{
    Add(1, "C:\\media\\a.png");
    Add(2, "D:\\b.png");
    Ref<Resource> bare(new Resource(3u));
    m_document.Manager()->AddResource(bare.get());
    std::vector<std::string> files;
    Orvane::Test::LogCapture cap;
    m_document.Manager()->CollectFiles(files);
    EXPECT_EQ(files, (std::vector<std::string>{"C:\\media\\a.png", "D:\\b.png"}));
    EXPECT_TRUE(cap.Contains("invalid resourceImporter"));
    std::map<std::string, int32_t> counts;
    EXPECT_TRUE(m_document.Manager()->CountResourcesByClass(counts));
    EXPECT_EQ(counts, (std::map<std::string, int32_t>{{Testing::TestImporter::kClassId, 2}}));

    m_document.Manager()->FinishLoading();
    EXPECT_EQ(static_cast<TestResource*>(m_document.Manager()->GetResource(0))->m_finished, 1);
    EXPECT_EQ(static_cast<TestResource*>(m_document.Manager()->GetResource(1))->m_finished, 1);

    // Clearing restarts the folder ids.
    Ref<ResourceFolder> before(new ResourceFolder());
    m_document.Manager()->Clear();
    EXPECT_EQ(m_document.Manager()->GetNumResources(), 0u);
    Ref<ResourceFolder> after(new ResourceFolder());
    EXPECT_EQ(after->GetId(), 1);
}

// A placeholder resource whose importer carries the class id but no properties, so that
// the element's lines are all the manager's own.
Resource* AddBare(ResourceManager* manager, const char* classId, uint32_t id, const std::string& description = "")
{
    Ref<DummyResourceImporter> importer(new DummyResourceImporter());
    importer->SetClassInfo({classId, "", "", ""});
    Resource* resource = nullptr;
    importer->CreateResource(&resource);
    resource->SetId(id);
    resource->SetDescription(description);
    manager->AddResource(resource);
    resource->Release();
    return resource;
}

TEST_F(ResourceManagerTest, SaveWritesExactLines)
{
    ResourceManager* manager = m_document.Manager();
    Resource* first = AddBare(manager, "CLASS-A", 1);
    AddSub(first, 2, "C:\\media\\mesh_tex.png");
    AddSub(first, 3); // no file name: no line
    Resource* second = AddBare(manager, "CLASS-B", 2, "Intro clip");
    second->SetReflectChanges(true);
    AddBare(manager, "CLASS-C", 7); // last in the list, first in the file
    m_document->GetSettings().SetLoadingScreenResource2(7);

    Ref<ResourceFolder> unnamed(new ResourceFolder());
    Ref<ResourceFolder> named(new ResourceFolder());
    named->SetName("Clips");
    named->SetExpanded(false);
    unnamed->AddFolder(named.get());
    named->AddResource(second);
    unnamed->AddResource(first);
    manager->AddFolder(unnamed.get());

    Core::MemStream stream;
    SaveContext context(&stream);
    ASSERT_TRUE(manager->Save(&context));
    const std::string text = StreamText(stream);
    // What an importer without properties writes for them.
    Core::MemStream propertyStream;
    SaveContext propertyContext(&propertyStream);
    Ref<DummyResourceImporter> bare(new DummyResourceImporter());
    ASSERT_TRUE(bare->PropertyManager::Save(&propertyContext));
    const std::string propertyText = StreamText(propertyStream);
    const std::string expected =
        "\t<ResourceManager numResources=\"3\">\r\n"
        "\t\t<Resource id=\"7\" classId=\"CLASS-C\" reflectChanges=\"0\" >\r\n@"
        "\t\t</Resource>\r\n"
        "\t\t<Resource id=\"1\" classId=\"CLASS-A\" reflectChanges=\"0\" >\r\n@"
        "\t\t<SubResource id=\"2\" filename=\"C:\\media\\mesh_tex.png\" />\r\n"
        "\t\t</Resource>\r\n"
        "\t\t<Resource id=\"2\" classId=\"CLASS-B\" exdesc=\"Intro clip\" reflectChanges=\"1\" >\r\n@"
        "\t\t</Resource>\r\n"
        "\t\t<Folder>\r\n"
        "\t\t<Folder name=\"Clips\" expanded=\"0\">\r\n"
        "\t\t<FolderResource id=\"2\"/>\r\n"
        "\t\t</Folder>\r\n"
        "\t\t<FolderResource id=\"1\"/>\r\n"
        "\t\t</Folder>\r\n"
        "\t</ResourceManager>\r\n";
    // The importers' own property elements stand where the expectation has "@".
    std::string withProperties;
    for (char c : expected) {
        if (c == '@')
            withProperties += propertyText;
        else
            withProperties += c;
    }
    EXPECT_EQ(text, withProperties);
}

TEST_F(ResourceManagerTest, SaveWithoutCurrentDocumentKeepsTheGivenOrder)
{
    ResourceManager* manager = m_document.Manager();
    Resource* first = AddBare(manager, "CLASS-A", 1);
    Resource* second = AddBare(manager, "CLASS-B", 2);
    m_document->GetSettings().SetLoadingScreenResource(2);
    const auto order = [](const std::string& text) {
        std::vector<size_t> ids;
        for (size_t at = text.find("<Resource id=\""); at != std::string::npos; at = text.find("<Resource id=\"", at + 1))
            ids.push_back(std::stoul(text.substr(at + 14)));
        return ids;
    };
    EXPECT_EQ(order(Save({first, second})), (std::vector<size_t>{2, 1}));
    Document::SetCurrent(nullptr);
    const std::string text = Save({first, second}, false);
    Document::SetCurrent(m_document.Get());
    EXPECT_EQ(order(text), (std::vector<size_t>{1, 2}));
    EXPECT_EQ(text.find("<Folder"), std::string::npos);

    Orvane::Test::LogCapture cap;
    EXPECT_FALSE(manager->SaveResources(nullptr, {first}, true));
    SaveContext noStream;
    EXPECT_FALSE(manager->Save(&noStream));
    ASSERT_EQ(cap.Records().size(), 2u);
    EXPECT_EQ(cap.Records()[0].text, "invalid saveContext");
    EXPECT_EQ(cap.Records()[1].text, "invalid scriptStream");
}

} // namespace
} // namespace Orvane::FXBase
