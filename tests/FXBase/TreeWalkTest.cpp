// The tree walk over a document and the resource-change notification.
#include "FXBaseTestUtil.h"
#include "LogCapture.h"

#include "FXBase/Application/Guid.h"
#include "FXBase/Application/Layer.h"
#include "FXBase/Application/Scene.h"
#include "FXBase/Property/PropertyGroup.h"
#include "FXBase/Property/PropertyNumber.h"
#include "FXBase/Property/PropertyResource.h"
#include "FXBase/Property/PropertyString.h"
#include "FXBase/Resource/Resource.h"
#include "FXBase/Application/ResourceManager.h"
#include "FXBase/TreeNode/Iterators/NotifyPropertyChanged.h"

#include <gtest/gtest.h>

#include <set>

namespace Orvane::FXBase {
namespace {

using Testing::AddModifier;
using Testing::CurrentDocument;
using Testing::RecordingNode;
using Testing::Ref;

// Records the type code of every visit.
class TypeRecorder : public TreeNodeIterator {
public:
    std::vector<int32_t> m_types;
    std::vector<TreeNode*> m_nodes;
    void Visit(TreeNode* node) override
    {
        m_types.push_back(node->GetTreeNodeType());
        m_nodes.push_back(node);
    }
};

// A current document with one scene, one layer and one node.
class DocumentFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        Ref<Scene> scene(new Scene());
        auto* layer = new Layer();
        m_document->AddScene(scene.get());
        scene->AddLayer(layer); // takes over the creation reference
        m_scene = scene.get();
        m_layer = layer;
        Ref<RecordingNode> node(new RecordingNode());
        m_layer->AddNode(node.get());
        m_node = node.get();
    }

    CurrentDocument m_document;
    Scene* m_scene = nullptr;
    Layer* m_layer = nullptr;
    RecordingNode* m_node = nullptr;
};

TEST_F(DocumentFixture, WalkOrder)
{
    Ref<Resource> resource(new Resource(1));
    m_document->GetResourceManager()->AddResource(resource.get());
    float v = 0;
    m_node->AddPropertyFloat("G", "P", "0", &v);

    TypeRecorder recorder;
    m_document->Accept(&recorder);
    EXPECT_EQ(recorder.m_types, (std::vector<int32_t>{kTreeNodeDocument, kTreeNodeResource, kTreeNodeScene,
                                                       kTreeNodeLayer, kTreeNodeNode, kTreeNodeNode,
                                                       kTreeNodePropertyManager, kTreeNodeProperty,
                                                       kTreeNodePropertyModifierManager}));
    // The node is handed over twice, both times as itself.
    EXPECT_EQ(recorder.m_nodes[4], recorder.m_nodes[5]);
    EXPECT_EQ(static_cast<Node*>(recorder.m_nodes[4]), m_node);

    Document empty;
    TypeRecorder alone;
    empty.Accept(&alone);
    EXPECT_EQ(alone.m_types, (std::vector<int32_t>{kTreeNodeDocument}));

    Orvane::Test::LogCapture cap;
    m_document->Accept(nullptr);
    m_node->Accept(nullptr);
    auto records = cap.Records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].text, "invalid iterator");
    EXPECT_EQ(records[0].expression, "iterator != 0");
    EXPECT_EQ(records[1].file, "Application\\Node");
    EXPECT_EQ(records[1].line, 1409);
}

TEST_F(DocumentFixture, ModifiersAreWalkedAsManagersAndOnceMore)
{
    float v = 0;
    PropertyNumber* p = m_node->AddPropertyFloat("G", "P", "0", &v);
    auto* modifier = new AddModifier();
    p->GetModifiers().AddModifier(modifier);

    TypeRecorder recorder;
    p->Accept(&recorder);
    EXPECT_EQ(recorder.m_types,
              (std::vector<int32_t>{kTreeNodeProperty, kTreeNodePropertyModifierManager, kTreeNodePropertyModifier,
                                    kTreeNodePropertyManager, kTreeNodeProperty, kTreeNodePropertyModifierManager,
                                    kTreeNodePropertyModifier}));
}

TEST_F(DocumentFixture, NotifyPropertyChangedReachesMatchingResourceProperties)
{
    Resource* bound[4] = {};
    std::string text;
    PropertyResource* three = m_node->AddPropertyResource("G", "A", "3", &bound[0]);
    PropertyResource* sub = m_node->AddPropertyResource("G", "B", "131075", &bound[1]);
    m_node->AddPropertyResource("G", "C", "4", &bound[2]);
    m_node->AddPropertyString("G", "D", "3", &text);

    NotifyPropertyChanged notify(3);
    m_document->Accept(&notify);
    EXPECT_EQ(m_node->m_changed, (std::vector<Property*>{three, sub}));
    ASSERT_EQ(m_node->m_layerChanges.size(), 2u);
    EXPECT_EQ(m_node->m_layerChanges[0].m_layer, m_layer);
    EXPECT_EQ(m_node->m_layerChanges[0].m_node, m_node);
    EXPECT_EQ(m_node->m_layerChanges[0].m_property, three);
    EXPECT_EQ(m_node->m_layerChanges[1].m_property, sub);

    Orvane::Test::LogCapture cap;
    notify.Visit(nullptr);
    auto records = cap.Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].text, "invalid node");
    EXPECT_EQ(records[0].expression, "node != 0");
    EXPECT_EQ(records[0].line, 27);
    EXPECT_EQ(records[0].file, "TreeNode\\Iterators\\NotifyPropertyChanged");
}

TEST_F(DocumentFixture, NotifyPropertyChangedTellsAModifierAndSendsNoEvent)
{
    float v = 0;
    PropertyNumber* p = m_node->AddPropertyFloat("G", "P", "0", &v);
    auto* modifier = new AddModifier();
    Resource* bound = nullptr;
    PropertyResource* image = modifier->AddPropertyResource("Settings", "Image", "3", &bound);
    p->GetModifiers().AddModifier(modifier);

    NotifyPropertyChanged notify(0x20003); // any sub-resource of 3 matches as well
    m_document->Accept(&notify);
    EXPECT_EQ(modifier->m_changed, (std::vector<Property*>{image}));
    EXPECT_TRUE(m_node->m_changed.empty());
    EXPECT_TRUE(m_node->m_eventTypes.empty());
}

TEST(Document, SendEventReachesReferencedDocuments)
{
    Document main;
    Document other;
    Ref<Scene> scene(new Scene());
    Ref<Layer> layer(new Layer());
    Ref<RecordingNode> node(new RecordingNode());
    other.AddScene(scene.get());
    scene->AddLayer(layer.get());
    layer->AddRef(); // the scene took over the creation reference; the Ref keeps its own
    layer->AddNode(node.get());
    main.AddReferencedDocument(&other);
    other.AddReferencedDocument(&main);

    LayerChangeEvent event(layer.get(), nullptr, nullptr);
    main.SendEvent(&event);
    EXPECT_EQ(node->m_eventTypes, (std::vector<int32_t>{kEventLayerChange}));
    EXPECT_TRUE(event.DeliverOutsideTimeRange());
    EXPECT_TRUE(event.DeliverToSubNodes());
    layer->RebuildNodeMaps();
    EXPECT_EQ(layer->FindNodeByGuid(""), node.get());
}

TEST(Document, DefaultsAndTimeBase)
{
    EXPECT_EQ(Document::GetCurrent(), nullptr);
    EXPECT_EQ(Document::GetCurrentTimeBase(), 100);
    Document document;
    document.SetTimeBase(0);
    EXPECT_EQ(document.GetTimeBase(), 100);
    document.SetTimeBase(30);
    Document::SetCurrent(&document);
    EXPECT_EQ(Document::GetCurrentTimeBase(), 30);
    Document::SetCurrent(nullptr);

    Ref<RecordingNode> node(new RecordingNode());
    EXPECT_EQ(node->GetName(), "Unnamed");
    EXPECT_EQ(node->GetGuid(), "");
    EXPECT_EQ(node->GetOwnerNode(), node.get());
    EXPECT_EQ(node->GetTreeNodeType(), kTreeNodeNode);
}

TEST(Guid, NewGuidTextIsLowerCaseAndUnique)
{
    std::set<std::string> seen;
    for (int i = 0; i < 100; ++i) {
        const std::string guid = NewGuidText();
        ASSERT_EQ(guid.size(), 36u);
        for (size_t k = 0; k < guid.size(); ++k) {
            const char c = guid[k];
            if (k == 8 || k == 13 || k == 18 || k == 23)
                EXPECT_EQ(c, '-');
            else
                EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')) << guid;
        }
        // The time-based form: version 1.
        EXPECT_EQ(guid[14], '1');
        seen.insert(guid);
    }
    EXPECT_EQ(seen.size(), 100u);
}

} // namespace
} // namespace Orvane::FXBase
