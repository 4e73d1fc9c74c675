// The resource and importer bases, and the placeholder pair.
#include "ResourceTestUtil.h"
#include "LogCapture.h"
#include "NodeFileTestUtil.h"

#include "FXBase/Application/LoadContext.h"
#include "FXBase/Resource/DummyResource.h"
#include "FXBase/Resource/DummyResourceImporter.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace Orvane::FXBase {
namespace {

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
