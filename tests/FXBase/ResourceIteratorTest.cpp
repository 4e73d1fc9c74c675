#include "FXBase/Property/PropertyResource.h"
#include "FXBase/Resource/CSVResource.h"
#include "FXBase/Resource/DummyResource.h"
#include "FXBase/Resource/LoadCSV.h"
#include "FXBase/TreeNode/Iterators/CollectResourceIds.h"
#include "FXBase/TreeNode/Iterators/RemapResourceId.h"
#include "FXBase/TreeNode/Iterators/RemapResourceIds.h"
#include "FXBase/TreeNode/Iterators/ResourceRefIterator.h"
#include "FXBaseTestUtil.h"
#include "ImporterTestDocument.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <fstream>

namespace Orvane::FXBase {
namespace {

using Testing::ImporterTestDocument;
using Testing::RecordingNode;

// A node whose "Attributes" group holds one resource property per value, "R0", "R1"...
RecordingNode* MakeNode(const std::vector<uint32_t>& values)
{
    auto* node = new RecordingNode();
    for (size_t i = 0; i < values.size(); ++i)
        node->AddPropertyResource("Attributes", "R" + std::to_string(i), std::to_string(values[i]), nullptr);
    node->AddPropertyInt("Attributes", "Number", "4", nullptr);
    return node;
}

uint32_t ValueOf(RecordingNode* node, size_t index)
{
    return static_cast<PropertyResource*>(node->FindProperty("Attributes", "R" + std::to_string(index)))
        ->GetResourceId();
}

TEST(ResourceIteratorTest, CollectsEachValueOnceInOrder)
{
    RecordingNode* node = MakeNode({5, 3, 5, 0});
    CollectResourceIds collect;
    node->Accept(&collect);
    EXPECT_EQ(collect.m_ids, (std::vector<uint32_t>{5, 3, 0}));
    EXPECT_TRUE(collect.Contains(3));
    EXPECT_FALSE(collect.Contains(4));
    node->Release();

    Orvane::Test::LogCapture capture;
    collect.Visit(nullptr);
    EXPECT_TRUE(capture.Contains("invalid node"));
}

TEST(ResourceIteratorTest, CountsOnlyExactReferences)
{
    RecordingNode* node = MakeNode({4, 4 + 65536, 4, 9});
    ResourceRefIterator count(4);
    node->Accept(&count);
    EXPECT_EQ(count.m_count, 2u);
    ResourceRefIterator countSub(4 + 65536);
    node->Accept(&countSub);
    EXPECT_EQ(countSub.m_count, 1u);
    node->Release();
}

TEST(ResourceIteratorTest, RemapsOneResourceKeepingTheSubResourcePart)
{
    auto* oldResource = new DummyResource(4u);
    auto* newResource = new DummyResource(9u);
    RecordingNode* node = MakeNode({4, 4 + 2 * 65536, 7});

    RemapResourceId remap(oldResource, newResource, true);
    node->Accept(&remap);
    EXPECT_EQ(ValueOf(node, 0), 9u);
    EXPECT_EQ(ValueOf(node, 1), 9u + 2 * 65536);
    EXPECT_EQ(ValueOf(node, 2), 7u);
    EXPECT_EQ(node->m_changed.size(), 2u);

    RemapResourceId clear(newResource, nullptr, false);
    node->Accept(&clear);
    EXPECT_EQ(ValueOf(node, 0), 0u);
    EXPECT_EQ(ValueOf(node, 1), 0u);
    EXPECT_EQ(ValueOf(node, 2), 7u);
    EXPECT_EQ(node->m_changed.size(), 2u);
    node->Release();
    oldResource->Release();
    newResource->Release();
}

// Source and target managers of the carrying-over tests; the source holds table
// resources made by the document's importers.
class RemapResourceIdsTest : public ::testing::Test {
protected:
    CSVResource* AddTable(ResourceManager& manager, const std::string& name, uint32_t id)
    {
        const std::string path = m_document.PathOf(name);
        std::ofstream(path) << "a,b\n";
        ResourceImporter* importer = m_document->CreateResourceImporter(LoadCSV::kClassId);
        importer->FindProperty("", "Filename")->SetValueText(path.c_str());
        Resource* resource = nullptr;
        EXPECT_TRUE(importer->CreateResource(&resource));
        importer->Release();
        resource->SetId(id);
        manager.AddResource(resource);
        resource->Release();
        return static_cast<CSVResource*>(resource);
    }

    ImporterTestDocument m_document;
    ResourceManager m_source{nullptr};
};

TEST_F(RemapResourceIdsTest, ImportsOnceAndFindsTheSecondByName)
{
    AddTable(m_source, "a.csv", 4);
    auto* sub = new DummyResource(2u);
    m_source.FindResource(4)->AddSubResource(sub);
    sub->Release();
    // An id already in use in the target.
    AddTable(*m_document.Resources(), "other.csv", 1);

    RecordingNode* node = MakeNode({0, 4, 4 + 2 * 65536, 12, 4 + 3 * 65536});
    RemapResourceIds remap(&m_source, m_document.Resources(), true, false);
    node->Accept(&remap);

    ASSERT_EQ(m_document.Resources()->GetNumResources(), 2u);
    Resource* imported = m_document.Resources()->GetResource(1);
    EXPECT_EQ(imported->GetId(), 2u);
    EXPECT_EQ(imported->GetName(), m_source.FindResource(4)->GetName());
    EXPECT_EQ(ValueOf(node, 0), 0u);
    EXPECT_EQ(ValueOf(node, 1), 2u);
    EXPECT_EQ(ValueOf(node, 2), 2u + 2 * 65536);
    EXPECT_EQ(ValueOf(node, 3), 0u); // not in the source
    EXPECT_EQ(ValueOf(node, 4), 0u); // no sub-resource 3
    // Every property but the one holding 0 was told.
    ASSERT_EQ(node->m_changed.size(), 4u);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(node->m_changed[i], node->FindProperty("Attributes", "R" + std::to_string(i + 1)));
    node->Release();
}

TEST_F(RemapResourceIdsTest, NamesCompareWithLetterCase)
{
    AddTable(m_source, "Table.csv", 4);
    AddTable(*m_document.Resources(), "table.csv", 1);
    ASSERT_NE(m_source.FindResource(4)->GetName(), m_document.Resources()->GetResource(0)->GetName());
    RecordingNode* node = MakeNode({4});
    RemapResourceIds remap(&m_source, m_document.Resources(), false, false);
    node->Accept(&remap);
    EXPECT_EQ(m_document.Resources()->GetNumResources(), 2u);
    EXPECT_EQ(ValueOf(node, 0), 2u);
    EXPECT_TRUE(node->m_changed.empty());
    node->Release();

    // The same name exactly maps onto the existing resource.
    AddTable(m_source, "table.csv", 5);
    node = MakeNode({5});
    node->Accept(&remap);
    EXPECT_EQ(m_document.Resources()->GetNumResources(), 2u);
    EXPECT_EQ(ValueOf(node, 0), 1u);
    node->Release();
}

TEST_F(RemapResourceIdsTest, PlaceholdersKeepClassAndSettings)
{
    CSVResource* table = AddTable(m_source, "a.csv", 4);
    table->GetImporter()->FindProperty("", "Separator")->SetValueText(";");
    RecordingNode* node = MakeNode({4});
    RemapResourceIds remap(&m_source, m_document.Resources(), false, true);
    node->Accept(&remap);

    ASSERT_EQ(m_document.Resources()->GetNumResources(), 1u);
    Resource* placeholder = m_document.Resources()->GetResource(0);
    EXPECT_EQ(std::string(placeholder->GetTypeId()), DummyResource::kTypeId);
    EXPECT_EQ(ValueOf(node, 0), placeholder->GetId());
    ResourceImporter* importer = placeholder->GetImporter();
    ASSERT_NE(importer, nullptr);
    EXPECT_EQ(importer->GetClassInfo().m_classId, LoadCSV::kClassId);
    EXPECT_EQ(importer->FindProperty("", "Separator")->GetValueString(), ";");
    EXPECT_EQ(importer->FindProperty("", "Filename")->GetValueString(), table->GetFileName());
    node->Release();
}

TEST_F(RemapResourceIdsTest, UnregisteredClassesAndNoDocumentGiveZero)
{
    // A source resource whose importer class no factory makes.
    auto* foreign = new LoadCSV();
    foreign->SetClassInfo({"00000000-0000-0000-0000-00000000F00D", "Foreign", "", ""});
    auto* resource = new CSVResource(foreign);
    foreign->Release();
    resource->SetId(3);
    m_source.AddResource(resource);
    resource->Release();

    RecordingNode* node = MakeNode({3});
    RemapResourceIds remap(&m_source, m_document.Resources(), false, false);
    node->Accept(&remap);
    EXPECT_EQ(ValueOf(node, 0), 0u);
    EXPECT_EQ(m_document.Resources()->GetNumResources(), 0u);
    node->Release();

    Document::SetCurrent(nullptr);
    node = MakeNode({3});
    Orvane::Test::LogCapture capture;
    node->Accept(&remap);
    EXPECT_EQ(ValueOf(node, 0), 0u);
    EXPECT_TRUE(capture.Contains("invalid fxDocument"));
    node->Release();
    Document::SetCurrent(m_document.Get());
}

} // namespace
} // namespace Orvane::FXBase
