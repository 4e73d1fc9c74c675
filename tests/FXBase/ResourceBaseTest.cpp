// The resource and importer bases, and the placeholder pair.
#include "ResourceTestUtil.h"
#include "LogCapture.h"
#include "NodeFileTestUtil.h"

#include "FXBase/Application/Instance.h"
#include "FXBase/Application/LoadContext.h"
#include "FXBase/Resource/DummyResource.h"
#include "FXBase/Resource/DummyResourceImporter.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace Orvane::FXBase {
namespace {

using Testing::RecordingNode;
using Testing::Ref;
using Testing::ResourceDocument;
using Testing::TestImporter;
using Testing::TestResource;

TEST(ResourceBase, InfoShowsTheTimedLoad)
{
    Ref<Resource> resource(new Resource());
    EXPECT_EQ(resource->GetLoadTime(), -1.0f);
    EXPECT_EQ(resource->GetInfo(), "");
    resource->SetLoadTime(0.0f);
    EXPECT_EQ(resource->GetInfo(), "");
    resource->SetLoadTime(1.234f);
    EXPECT_EQ(resource->GetInfo(), "Loaded in 1.23s");
    EXPECT_EQ(resource->GetTreeNodeType(), kTreeNodeResource);
    EXPECT_EQ(resource->GetResourceKind(), 0);
    EXPECT_TRUE(resource->IsLoaded());

    Orvane::Test::LogCapture cap;
    resource->Accept(nullptr);
    ASSERT_EQ(cap.Records().size(), 1u);
    EXPECT_EQ(cap.Records()[0].expression, "iterator != 0");
    EXPECT_EQ(cap.Records()[0].text, "invalid iterator");
}

TEST(ResourceBase, SubResourcesAreHeldAndFoundFirstFirst)
{
    Ref<Resource> parent(new Resource(3u));
    Ref<Resource> a(new Resource(2u));
    Ref<Resource> b(new Resource(2u));
    EXPECT_TRUE(parent->AddSubResource(a.get()));
    EXPECT_TRUE(parent->AddSubResource(b.get()));
    EXPECT_FALSE(parent->AddSubResource(nullptr));
    EXPECT_FALSE(parent->AddSubResource(parent.get()));
    EXPECT_EQ(parent->FindSubResource(2), a.get());
    EXPECT_EQ(parent->FindSubResource(4), nullptr);
    EXPECT_EQ(a->GetParent(), parent.get());
    EXPECT_EQ(a->GetRefCount(), 2u);
}

TEST(ResourceBase, ReferenceNumberAndNodeSetUp)
{
    Ref<Resource> parent(new Resource(3u));
    Ref<Resource> sub(new Resource(2u));
    EXPECT_EQ(parent->GetReferenceNumber(), 3u);
    ASSERT_TRUE(parent->AddSubResource(sub.get()));
    EXPECT_EQ(sub->GetReferenceNumber(), 131075u);

    Ref<RecordingNode> node(new RecordingNode());
    node->AddPropertyResource("Attributes", "Image", "0", nullptr);
    node->AddPropertyInt("Attributes", "Static", "5", nullptr);
    auto value = [](Node* n, const char* name) { return n->FindProperty("Attributes", name)->GetValueString(); };
    EXPECT_TRUE(Resource::SetupNodeProperty(node.get(), "Image", static_cast<int32_t>(sub->GetReferenceNumber())));
    EXPECT_EQ(value(node.get(), "Image"), "131075");
    EXPECT_TRUE(Resource::SetupNodeProperty(node.get(), "Static", std::string("0")));
    EXPECT_EQ(value(node.get(), "Static"), "0");
    ASSERT_EQ(node->m_changed.size(), 2u);
    EXPECT_EQ(node->m_changed[0], node->FindProperty("Attributes", "Image"));
    EXPECT_FALSE(Resource::SetupNodeProperty(node.get(), "Missing", 1));
    EXPECT_FALSE(Resource::SetupNodeProperty(nullptr, "Image", 1));
    EXPECT_EQ(node->m_changed.size(), 2u);

    // An instance refers to another node's data: it is left as it is.
    Ref<Instance> instance(new Instance());
    instance->AddPropertyResource("Attributes", "Image", "0", nullptr);
    EXPECT_FALSE(Resource::SetupNodeProperty(instance.get(), "Image", 9));
    EXPECT_EQ(value(instance.get(), "Image"), "0");
}

TEST(ResourceBase, ResourceAndImporterHoldEachOther)
{
    ResourceDocument document;
    Ref<TestResource> resource(Testing::MakeTestResource(document.Factories(), "C:\\media\\a.png", 1));
    ResourceImporter* importer = resource->GetImporter();
    ASSERT_NE(importer, nullptr);
    EXPECT_EQ(importer->GetRefCount(), 1u); // the creator released its own
    EXPECT_EQ(importer->GetErrorText(), "Unknown error.");
    EXPECT_EQ(importer->GetClassId(), TestImporter::kClassId);
}

TEST(ResourceBase, OfflineSwitchNeedsTheImporterProperty)
{
    ResourceDocument document;
    Ref<TestResource> resource(Testing::MakeTestResource(document.Factories(), "a.wav", 1));
    EXPECT_TRUE(resource->HasOfflineSetting());
    EXPECT_FALSE(resource->IsOffline());
    resource->SetOffline(true);
    EXPECT_TRUE(resource->IsOffline());
    EXPECT_EQ(resource->GetImporter()->FindProperty("", "Resource Offline")->GetValueString(), "1.000000");
    resource->SetOffline(false);
    EXPECT_FALSE(resource->IsOffline());

    Ref<DummyResourceImporter> placeholder(new DummyResourceImporter());
    Resource* made = nullptr;
    ASSERT_TRUE(placeholder->CreateResource(&made));
    Ref<Resource> madeRef(made);
    EXPECT_FALSE(made->HasOfflineSetting());
    made->SetOffline(true);
    EXPECT_FALSE(made->IsOffline());
    Ref<Resource> bare(new Resource());
    EXPECT_FALSE(bare->IsOffline());
}

TEST(ResourceImporterBase, FoldersForTheFileDialog)
{
    ResourceDocument document;
    Ref<TestImporter> importer(new TestImporter());
    EXPECT_EQ(importer->GetFolder(), "");
    EXPECT_EQ(importer->GetBrowseFolder(), "");

    importer->FindProperty("", "Filename")->SetValueString("C:\\no\\such\\folder\\a.png");
    EXPECT_EQ(importer->GetFolder(), "C:\\no\\such\\folder\\");
    EXPECT_EQ(importer->GetBrowseFolder(), "");

    char folder[] = "/tmp/orvane-importer-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    importer->FindProperty("", "Filename")->SetValueString(std::string(folder) + "/a.png");
    EXPECT_EQ(importer->GetBrowseFolder(), std::string(folder) + "/");

    // The dialog opens in the replaced resource's folder, else in the last one used for
    // the class.
    Ref<TestImporter> fresh(new TestImporter());
    fresh->SetClassInfo({TestImporter::kClassId, "", "", ""});
    document->SetLastImportDirectory(TestImporter::kClassId, "C:\\last\\");
    EXPECT_EQ(fresh->GetImportDialogFolder(nullptr), "C:\\last\\");
    Resource* made = nullptr;
    ASSERT_TRUE(importer->CreateResource(&made));
    Ref<Resource> madeRef(made);
    EXPECT_EQ(fresh->GetImportDialogFolder(made), std::string(folder) + "/");
    rmdir(folder);
    EXPECT_EQ(fresh->GetImportDialogFolder(made), "C:\\last\\");
}

TEST(ResourceImporterBase, ForgetsItsLastResourceWhenThatResourceGoes)
{
    Ref<DummyResourceImporter> importer(new DummyResourceImporter());
    EXPECT_EQ(importer->GetLastResource(), nullptr);
    Resource* first = nullptr;
    Resource* second = nullptr;
    ASSERT_TRUE(importer->CreateResource(&first));
    ASSERT_TRUE(importer->CreateResource(&second));
    EXPECT_EQ(importer->GetLastResource(), second);
    // An older resource going leaves the pointer to the newer one.
    first->Release();
    EXPECT_EQ(importer->GetLastResource(), second);
    // The importer lives on (the test holds it) after its last resource went.
    second->Release();
    EXPECT_EQ(importer->GetLastResource(), nullptr);
}

TEST(ResourceImporterBase, SharedFileListForms)
{
    Ref<TestImporter> importer(new TestImporter());
    EXPECT_FALSE(importer->ReportsLoadErrors());
    std::vector<std::string> files;
    importer->ListFileName(files);
    importer->ListFileNameUnlessOffline(files);
    ResourceImporter::ListResourcePath(files, "", false);
    EXPECT_TRUE(files.empty());
    ResourceImporter::ListResourcePath(files, "", true);
    EXPECT_EQ(files, std::vector<std::string>{""});

    files.clear();
    importer->FindProperty("", "Filename")->SetValueString("C:\\media\\a.wav");
    importer->ListFileName(files);
    importer->ListFileNameUnlessOffline(files);
    ResourceImporter::ListResourcePath(files, "C:\\media\\b.wav", false);
    EXPECT_EQ(files, (std::vector<std::string>{"C:\\media\\a.wav", "C:\\media\\a.wav", "C:\\media\\b.wav"}));

    files.clear();
    importer->FindProperty("", "Resource Offline")->SetValueString("1");
    importer->ListFileNameUnlessOffline(files);
    EXPECT_TRUE(files.empty());
    importer->ListFileName(files);
    EXPECT_EQ(files, std::vector<std::string>{"C:\\media\\a.wav"});
}

TEST(ResourceImporterBase, LoadPropertiesReadsEveryPropertyElement)
{
    Ref<TestImporter> importer(new TestImporter());
    auto context = Testing::ParseText("<Resource><PMAN><GRP name=\"\" expand=\"1\"><PRP name=\"Filename\" value=\"a.png\"/></GRP>"
                                      "</PMAN><Other/><PropertyManager><GRP name=\"Options\" expand=\"1\">"
                                      "<PRP name=\"Scale\" value=\"3\"/></GRP></PropertyManager></Resource>");
    EXPECT_TRUE(importer->LoadProperties(context.get()));
    EXPECT_EQ(importer->FindProperty("", "Filename")->GetValueString(), "a.png");
    EXPECT_EQ(importer->FindProperty("Options", "Scale")->GetValueString(), "3.000000");

    Orvane::Test::LogCapture cap;
    EXPECT_FALSE(importer->LoadProperties(nullptr));
    LoadContext empty;
    EXPECT_FALSE(importer->LoadProperties(&empty));
    ASSERT_EQ(cap.Records().size(), 2u);
    EXPECT_EQ(cap.Records()[0].text, "invalid loadContext");
    EXPECT_EQ(cap.Records()[1].text, "invalid xmlNode");
}

TEST(PlaceholderResource, KeepsTheFileNameAndItsOwnClassId)
{
    Ref<DummyResourceImporter> importer(new DummyResourceImporter());
    importer->SetClassInfo({TestImporter::kClassId, "Test File", "", ""});
    EXPECT_EQ(importer->GetClassId(), DummyResourceImporter::kClassId);
    EXPECT_TRUE(importer->ShowImportDialog(nullptr, nullptr, nullptr));

    // Without a "Filename" property: empty names, no files.
    Resource* made = nullptr;
    ASSERT_TRUE(importer->CreateResource(&made));
    Ref<Resource> first(made);
    auto* placeholder = static_cast<DummyResource*>(made);
    EXPECT_EQ(placeholder->GetFileName(), "");
    EXPECT_EQ(placeholder->GetName(), "");
    EXPECT_STREQ(placeholder->GetTypeId(), DummyResource::kTypeId);
    EXPECT_EQ(placeholder->GetTypeName(), "<Failed to Load>");
    std::vector<std::string> files;
    importer->GetFiles(files);
    EXPECT_TRUE(files.empty());

    std::string fileName;
    importer->AddPropertyString("", "Filename", "C:\\media\\clip.mov", &fileName);
    ASSERT_TRUE(importer->CreateResource(&made));
    Ref<Resource> second(made);
    EXPECT_EQ(importer->GetLastResource(), made);
    EXPECT_EQ(static_cast<DummyResource*>(made)->GetFileName(), "C:\\media\\clip.mov");
    EXPECT_EQ(made->GetName(), "media\\clip.mov");
    importer->GetDocumentFileList(files);
    EXPECT_EQ(files, (std::vector<std::string>{"C:\\media\\clip.mov"}));
}

} // namespace
} // namespace Orvane::FXBase
