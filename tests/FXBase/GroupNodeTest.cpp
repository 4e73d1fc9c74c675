// Group nodes, their connectors and IntPLinks, group node instances and the reading rules
// of their link elements.

#include "Core/System/FastXml.h"
#include "Core/System/MemStream.h"
#include "FXBase/Application/ChildNode.h"
#include "FXBase/Application/Layer.h"
#include "FXBase/Application/SaveContext.h"
#include "FXBase/Effect/GroupNode.h"
#include "FXBase/Effect/GroupNodeInstance.h"
#include "FXBase/Property/PropertyGroup.h"
#include "FXBase/Property/PropertyNumber.h"
#include "FXBaseTestUtil.h"
#include "StreamFeeder.h"
#include "TestEffects.h"
#include "tests/LogCapture.h"

#include <gtest/gtest.h>

namespace Orvane::FXBase::Testing {
namespace {

constexpr const char* kGroupTransformClassId = "7E57C0DE-0000-4000-8000-000000000001";

// A transform effect whose properties can be shown on a group, with a record of the
// changes it hears.
class InnerNode : public TransformEffect {
public:
    std::vector<Property*> m_changed;
    int m_infoRequests = 0;
    bool GetPropertyInfo(PropertyInfoRequest& request) override
    {
        ++m_infoRequests;
        return TransformEffect::GetPropertyInfo(request);
    }
    void OnPropertyChanged(Property* property) override
    {
        m_changed.push_back(property);
        TransformEffect::OnPropertyChanged(property);
    }
    void GetLinkableNames(std::vector<std::string>& list, bool onlyUnconnected) override
    {
        list.push_back(onlyUnconnected ? "Texture" : "Position X");
    }

protected:
    ~InnerNode() override = default;
};

Effect* ConstructInner()
{
    return new InnerNode();
}

// The current document with the group and inner node rows registered.
struct GroupDocument : CurrentDocument {
    GroupDocument()
    {
        auto factory = std::make_unique<Factory>();
        GroupNode::RegisterClass(*factory);
        EffectClassInfo inner;
        inner.m_classId = kGroupTransformClassId;
        inner.m_name = "Inner";
        factory->AddEffectClass(inner, &ConstructInner);
        Get()->GetFactoryManager()->AddFactory(std::move(factory));
    }
};

GroupNode* NewGroup()
{
    Effect* effect = Document::GetCurrent()->GetFactoryManager()->CreateEffect(GroupNode::kClassId);
    return static_cast<GroupNode*>(effect);
}

InnerNode* NewInner(const std::string& name)
{
    auto* node = static_cast<InnerNode*>(
        Document::GetCurrent()->GetFactoryManager()->CreateEffect(kGroupTransformClassId));
    node->SetName(name);
    node->GenerateGuid();
    return node;
}

std::string SaveLinksText(Effect* node)
{
    Core::MemStream stream;
    SaveContext context(&stream);
    EXPECT_TRUE(node->SaveLinks(&context));
    return Contents(stream);
}

// Feeds link elements to the reading rules of one node.
class LinkFeeder : public Core::FastXmlInterface {
public:
    explicit LinkFeeder(Node* node) : m_node(node) {}
    bool OnElementStart(const char* name, int argc, const char** argv, const char*, int) override
    {
        ReadGroupLinkElement(m_node, name, argc, argv);
        return true;
    }
    bool OnElementEnd() override { return true; }
    void Parse(const std::string& text)
    {
        std::string document = "<Orvane>\r\n" + text + "</Orvane>\r\n";
        std::vector<char> buffer(document.begin(), document.end());
        buffer.push_back('\0');
        Core::FastXml* reader = Core::CreateFastXml();
        reader->Parse(buffer.data(), static_cast<int>(document.size()), this);
        Core::ReleaseFastXml(reader);
    }

private:
    Node* m_node;
};

uint32_t MaskAfterSync(GroupNode* group)
{
    group->SyncEngineNode(nullptr);
    return group->GetEngineNode()->m_inheritanceMask;
}

// ---- group node ------------------------------------------------------------------------------------

TEST(GroupNode, NewGroupHasClassRowColourFoldedGroupsAndStepAnswers)
{
    GroupDocument document;
    Ref<GroupNode> group(NewGroup());
    ASSERT_NE(group.get(), nullptr);
    EXPECT_EQ(group->GetClassInfo().m_name, "Group");
    EXPECT_EQ(group->GetClassInfo().m_description, "Group of Nodes");
    EXPECT_EQ(group->GetClassInfo().m_colour, 0xBBBBBBu);
    // The factory gives the row's colour; a group made without it keeps the class colour.
    EXPECT_EQ(group->GetColour(), 0xBBBBBBu);
    EXPECT_EQ(Ref<GroupNode>(new GroupNode())->GetColour(), 0xDCDCDCu);
    ASSERT_EQ(group->GetNumGroups(), 2u);

    Core::MemStream stream;
    SaveContext context(&stream);
    ASSERT_TRUE(group->PropertyManager::Save(&context));
    const std::string text = Contents(stream);
    EXPECT_NE(text.find("<GRP name=\"Transform\" expand=\"0\">"), std::string::npos) << text;
    EXPECT_NE(text.find("<GRP name=\"Inherit Transform Channels\" expand=\"0\">"), std::string::npos);

    std::vector<Property*> properties;
    group->CollectProperties(properties);
    ASSERT_EQ(properties.size(), 20u);
    for (Property* property : properties) {
        PropertyInfoRequest request(kInfoStep, property);
        EXPECT_TRUE(group->GetPropertyInfo(request)) << property->GetName();
        EXPECT_FLOAT_EQ(request.m_step, 0.01f);
    }
}

TEST(GroupNode, ChannelLabelsAnswerByName)
{
    GroupDocument document;
    Ref<GroupNode> group(NewGroup());
    struct Case {
        const char* name;
        bool answered;
        std::vector<std::string> labels;
    } cases[] = {
        {"Scale", true, {"X", "Y", "Z"}},
        {"Position", true, {"X", "Y", "Z"}},
        {"Rotation", true, {"Pitch", "Heading", "Bank"}},
        {"Position X", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ref<PropertyGroup> own(new PropertyGroup("Transform"));
        group->AddGroup(own.get());
        PropertyNumber* property = own->AddPropertyFloat(c.name, "0", nullptr);
        PropertyInfoRequest request(kInfoChannelNames, property);
        EXPECT_EQ(group->GetPropertyInfo(request), c.answered);
        ASSERT_EQ(request.m_channelNames.GetCount(), c.labels.size());
        for (uint32_t i = 0; i < c.labels.size(); ++i)
            EXPECT_EQ(*request.m_channelNames.At(i), c.labels[i]);
        group->RemoveGroup(own.get());
    }
}

TEST(GroupNode, InheritSwitchesGiveTheMask)
{
    GroupDocument document;
    Ref<GroupNode> group(NewGroup());
    EXPECT_EQ(MaskAfterSync(group.get()), 511u);
    group->FindProperty("Inherit Transform Channels", "Rotation Bank")->SetValueText("0");
    EXPECT_EQ(MaskAfterSync(group.get()), 479u);
    group->FindProperty("Inherit Transform Channels", "Rotation Bank")->SetValueText("1");
    group->FindProperty("Inherit Transform Channels", "World Position Only")->SetValueText("1");
    EXPECT_EQ(MaskAfterSync(group.get()), 1023u);
    group->FindProperty("Inherit Transform Channels", "Inherit Time")->SetValueText("0");
    EXPECT_EQ(MaskAfterSync(group.get()), 1023u);
    EXPECT_EQ(group->GetEngineNode()->m_inheritTime, 0u);
}

TEST(GroupNode, ExposureGroupsFollowGroupVisibleProperties)
{
    GroupDocument document;
    Ref<Layer> layer(new Layer());
    layer->GenerateGuid();
    Ref<GroupNode> group(NewGroup());
    Ref<InnerNode> inner(NewInner("Inner One"));
    Property* positionX = inner->FindProperty("Transform", "Position X");
    Property* scaleY = inner->FindProperty("Transform", "Scale Y");
    positionX->SetGroupVisible(true);
    scaleY->SetGroupVisible(true);
    group->AddSubNode(inner.get());
    layer->AddNode(group.get());
    group->Initialise();

    ASSERT_EQ(group->GetNumGroups(), 3u);
    PropertyGroup* exposure = group->GetGroup(2);
    EXPECT_EQ(exposure->GetName(), "Inner One");
    ASSERT_EQ(exposure->GetNumProperties(), 2u);
    EXPECT_EQ(exposure->GetProperty(0), positionX);
    EXPECT_EQ(exposure->GetProperty(1), scaleY);
    EXPECT_EQ(positionX->GetParentGroup(), inner->FindGroup("Transform"));
    EXPECT_EQ(positionX->GetOwnerNode(), inner.get());

    // An edit through the group reaches the inner node and re-syncs the transform node.
    group->SetName("Renamed");
    inner->m_changed.clear();
    group->OnPropertyChanged(positionX);
    ASSERT_EQ(inner->m_changed.size(), 1u);
    EXPECT_EQ(inner->m_changed[0], positionX);
    EXPECT_EQ(static_cast<Scenegraph::Node*>(group->GetEngineNode())->GetName(), "Renamed");

    // Another node's property info is answered by that node.
    PropertyInfoRequest request(kInfoVisible, positionX);
    group->GetPropertyInfo(request);
    EXPECT_EQ(inner->m_infoRequests, 1);
    EXPECT_TRUE(request.m_visible);

    positionX->SetGroupVisible(false);
    scaleY->SetGroupVisible(false);
    LayerChangeEvent withNode(layer.get(), inner.get(), positionX);
    group->OnEvent(&withNode);
    EXPECT_EQ(group->GetNumGroups(), 3u);
    LayerChangeEvent layerOnly(layer.get(), nullptr, nullptr);
    group->OnEvent(&layerOnly);
    EXPECT_EQ(group->GetNumGroups(), 2u);
    // The properties still belong to the inner node.
    EXPECT_EQ(positionX->GetParentGroup(), inner->FindGroup("Transform"));
}

TEST(GroupNode, InnerInputLinksResolveToLayerNodes)
{
    GroupDocument document;
    Ref<Layer> layer(new Layer());
    Ref<GroupNode> group(NewGroup());
    Ref<InnerNode> inner(NewInner("Blur"));
    Ref<InnerNode> outside(NewInner("Source"));
    group->AddSubNode(inner.get());
    layer->AddNode(group.get());
    layer->AddNode(outside.get());
    layer->RebuildNodeMaps();

    group->AddInputLink(outside->GetGuid(), "Blur::Texture");
    group->AddInputLink("no-such-node", "Blur::Texture");
    group->AddInputLink(outside->GetGuid(), "Other::Texture");
    const std::vector<std::string> names = {"Strength", "Texture"};
    const auto pairs = group->ResolveInnerInputLinks(inner.get(), names);
    ASSERT_EQ(pairs.size(), 1u);
    EXPECT_EQ(pairs[0].m_node, outside.get());
    EXPECT_EQ(*pairs[0].m_name, "Texture");

    // The inner names come first, then the group's own (its transform node's).
    std::vector<std::string> linkable;
    group->GetLinkableNames(linkable, true);
    ASSERT_GE(linkable.size(), 2u);
    EXPECT_EQ(linkable[0], "Blur::Texture");
    EXPECT_EQ(linkable[1].find("Blur::"), std::string::npos);
    inner->FindProperty("Transform", "Position X")->SetGroupVisible(true);
    linkable.clear();
    group->GetLinkableNames(linkable, true);
    ASSERT_GE(linkable.size(), 3u);
    EXPECT_EQ(linkable[0], "Blur::Position X");
    EXPECT_EQ(linkable[1], "Blur::Texture");
}

// ---- connectors -------------------------------------------------------------------------------------------

TEST(GroupConnector, NewConnectorAndLinkModes)
{
    GroupDocument document;
    Ref<GroupNode> group(NewGroup());
    Ref<InnerNode> node(NewInner("A"));
    GroupConnector* connector = group->AddConnector();
    EXPECT_EQ(connector->m_id.size(), 36u);
    EXPECT_EQ(connector->m_name, "Connection");
    EXPECT_EQ(connector->m_colour, 0x464646u);
    EXPECT_EQ(connector->m_x, 0);
    EXPECT_EQ(connector->m_y, 0);

    struct Case {
        bool source;
        bool outer;
        int32_t mode;
    } cases[] = {{false, false, 0}, {true, false, 1}, {false, true, 2}, {true, true, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        group->AddConnectorLink(connector->m_id, node.get(), nullptr, "", c.source, c.outer);
        ASSERT_EQ(connector->GetLinks(c.mode)->size(), 1u);
        EXPECT_EQ(connector->GetLinks(c.mode)->back().m_guid, node->GetGuid());
    }
    // Unknown connector or no node: nothing.
    group->AddConnectorLink("unknown", node.get(), nullptr, "", false, false);
    group->AddConnectorLink(connector->m_id, nullptr, nullptr, "", false, false);
    EXPECT_EQ(connector->m_mode0.size(), 1u);

    // A link with a child id is never removed by an empty child id.
    Ref<InnerNode> other(NewInner("B"));
    group->AddConnectorLink(connector->m_id, other.get(), nullptr, "child-7", false, false);
    EXPECT_TRUE(group->IsConnectorLinked(connector->m_id, node.get(), nullptr));
    EXPECT_FALSE(group->IsConnectorLinked(connector->m_id, other.get(), nullptr));
    group->RemoveConnectorLink(connector->m_id, other.get(), "");
    EXPECT_TRUE(connector->HasLinkMode0(other->GetGuid(), "child-7"));
    group->RemoveConnectorLink(connector->m_id, other.get(), "child-7");
    EXPECT_FALSE(connector->HasLinkMode0(other->GetGuid(), "child-7"));
}

TEST(GroupConnector, SaveWritesIntPLinksThenModesInOrderAndReadsBack)
{
    GroupDocument document;
    Ref<GroupNode> group(NewGroup());
    group->AddIntPLink("node-a", "");
    group->AddIntPLink("node-b", "sub\"1");
    group->AddIntPLink("node-a", "");
    GroupConnector* connector = group->AddConnector();
    connector->m_id = "conn-1";
    connector->m_name = "";
    connector->m_colour = 0x123456;
    connector->m_x = 12;
    connector->m_y = -3;
    connector->m_mode5.push_back(InputLink{"g5", "", "", "In 5"});
    connector->m_mode4.push_back(InputLink{"g4", "c4", "", "In 4"});
    connector->m_mode3.push_back(ChildLink{"g3", ""});
    connector->m_mode2.push_back(ChildLink{"g2", "c2"});
    connector->m_mode1.push_back(ChildLink{"g1", ""});
    connector->m_mode0.push_back(ChildLink{"g0", "c0"});

    const std::string text = SaveLinksText(group.get());
    EXPECT_EQ(text, Crlf("\t\t\t<IntPLink nodeId=\"node-a\" subNodeId=\"\"/>\n"
                         "\t\t\t<IntPLink nodeId=\"node-b\" subNodeId=\"sub&quot;1\"/>\n"
                         "\t\t\t<GroupConnector x=\"12\" y=\"-3\" id=\"conn-1\" colour=\"1193046\">\n"
                         "\t\t\t\t<GCLink mode=\"0\" id=\"g0\" childId=\"c0\"/>\n"
                         "\t\t\t\t<GCLink mode=\"1\" id=\"g1\"/>\n"
                         "\t\t\t\t<GCLink mode=\"2\" id=\"g2\" childId=\"c2\"/>\n"
                         "\t\t\t\t<GCLink mode=\"3\" id=\"g3\"/>\n"
                         "\t\t\t\t<GCLink mode=\"4\" id=\"g4\" childId=\"c4\" inputName=\"In 4\"/>\n"
                         "\t\t\t\t<GCLink mode=\"5\" id=\"g5\" inputName=\"In 5\"/>\n"
                         "\t\t\t</GroupConnector>\n"));

    Ref<GroupNode> read(NewGroup());
    read->AddIntPLink("node-a", "");
    LinkFeeder feeder(read.get());
    feeder.Parse(text);
    ASSERT_EQ(read->GetIntPLinks().size(), 2u);
    EXPECT_EQ(read->GetIntPLinks()[1].m_subNodeId, "sub\"1");
    ASSERT_EQ(read->GetNumConnectors(), 1u);
    const GroupConnector* back = read->GetConnector(0);
    EXPECT_EQ(back->m_id, "conn-1");
    EXPECT_EQ(back->m_name, "Connection"); // no name attribute: the default stays
    EXPECT_EQ(back->m_x, 12);
    EXPECT_EQ(back->m_y, -3);
    EXPECT_EQ(back->m_colour, 0x464646u); // the colour is not read back
    EXPECT_EQ(back->m_mode0, connector->m_mode0);
    EXPECT_EQ(back->m_mode1, connector->m_mode1);
    EXPECT_EQ(back->m_mode2, connector->m_mode2);
    EXPECT_EQ(back->m_mode3, connector->m_mode3);
    EXPECT_EQ(back->m_mode4, connector->m_mode4);
    EXPECT_EQ(back->m_mode5, connector->m_mode5);
}

TEST(GroupConnector, ReadingRulesIgnoreWhatDoesNotFit)
{
    GroupDocument document;
    Ref<GroupNode> group(NewGroup());
    {
        Orvane::Test::LogCapture capture;
        LinkFeeder(group.get()).Parse("<GCLink mode=\"0\" id=\"early\"/>\r\n");
        const auto records = capture.Records();
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].level, 2);
        EXPECT_EQ(records[0].expression, "groupNode->GetNumConnectors()");
    }
    LinkFeeder(group.get())
        .Parse("<GroupConnector id=\"c\" name=\"Out &quot;A&quot;\"/>\r\n"
               "<GCLink mode=\"4\" id=\"no-input\"/>\r\n"
               "<GCLink mode=\"7\" id=\"bad-mode\"/>\r\n"
               "<GCLink id=\"no-mode\"/>\r\n"
               "<IntPLink subNodeId=\"x\"/>\r\n");
    ASSERT_EQ(group->GetNumConnectors(), 1u);
    EXPECT_EQ(group->GetConnector(0)->m_name, "Out \"A\"");
    EXPECT_TRUE(group->GetConnector(0)->m_mode4.empty());
    EXPECT_TRUE(group->GetIntPLinks().empty());

    // Other nodes take the elements and ignore them.
    Ref<InnerNode> plain(NewInner("Plain"));
    EXPECT_TRUE(ReadGroupLinkElement(plain.get(), "IntPLink", 0, nullptr));
    EXPECT_FALSE(ReadGroupLinkElement(plain.get(), "PRP", 0, nullptr));
}

TEST(GroupConnector, SaveFailsWithoutContextOrStream)
{
    GroupDocument document;
    Ref<GroupNode> group(NewGroup());
    Orvane::Test::LogCapture capture;
    EXPECT_FALSE(group->SaveLinks(nullptr));
    SaveContext empty;
    EXPECT_FALSE(group->SaveLinks(&empty));
    EXPECT_TRUE(capture.Contains("invalid saveContext"));
    EXPECT_TRUE(capture.Contains("invalid scriptStream"));
}

// ---- group node instances -----------------------------------------------------------------------------------

TEST(GroupNodeInstance, OuterLinksGoToOwnConnectorCreatedOnFirstUse)
{
    GroupDocument document;
    Ref<GroupNode> group(NewGroup());
    group->GenerateGuid();
    GroupConnector* connector = group->AddConnector();
    Ref<Node> created(group->CreateInstance());
    auto* instance = dynamic_cast<GroupNodeInstance*>(created.get());
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->GetSource(), group.get());
    Ref<InnerNode> outside(NewInner("Outside"));

    instance->AddConnectorLink("not-in-group", outside.get(), nullptr, "", false, true);
    EXPECT_EQ(instance->GetNumInstanceConnectors(), 0u);

    instance->AddConnectorLink(connector->m_id, outside.get(), nullptr, "", false, true);
    ASSERT_EQ(instance->GetNumInstanceConnectors(), 1u);
    InstanceConnector* own = instance->GetInstanceConnector(0);
    EXPECT_EQ(own->m_id, connector->m_id);
    EXPECT_EQ(own->m_mode2.size(), 1u);
    instance->AddConnectorLink(connector->m_id, outside.get(), nullptr, "", true, true);
    EXPECT_EQ(instance->GetNumInstanceConnectors(), 1u);
    EXPECT_EQ(own->m_mode3.size(), 1u);
    EXPECT_TRUE(connector->m_mode2.empty());

    // Inner links go to the group.
    instance->AddConnectorLink(connector->m_id, outside.get(), nullptr, "", false, false);
    EXPECT_EQ(connector->m_mode0.size(), 1u);

    // Removal tries the own connector first, then the group.
    connector->m_mode2.push_back(ChildLink{outside->GetGuid(), ""});
    instance->RemoveConnectorLink(connector->m_id, outside.get(), "");
    EXPECT_TRUE(own->m_mode2.empty());
    EXPECT_EQ(connector->m_mode2.size(), 1u);
    instance->RemoveConnectorLink(connector->m_id, outside.get(), ""); // own mode 3
    EXPECT_TRUE(own->m_mode3.empty());
    EXPECT_EQ(connector->m_mode2.size(), 1u);
    instance->RemoveConnectorLink(connector->m_id, outside.get(), ""); // the group's, mode 0 first
    EXPECT_TRUE(connector->m_mode0.empty());
    EXPECT_EQ(connector->m_mode2.size(), 1u);

    // Saving and reading the instance's own links.
    instance->AddConnectorInputLink(connector->m_id, outside.get(), nullptr, "Image", true);
    const std::string text = SaveLinksText(instance);
    EXPECT_EQ(text, Crlf("\t\t\t<GroupConnector id=\"" + connector->m_id +
                         "\">\n"
                         "\t\t\t\t<GCLink mode=\"5\" id=\"" +
                         outside->GetGuid() + "\" inputName=\"Image\"/>\n\t\t\t</GroupConnector>\n"));
    Ref<GroupNodeInstance> read(new GroupNodeInstance());
    LinkFeeder(read.get()).Parse(text + "<GCLink mode=\"0\" id=\"ignored\"/>\r\n");
    ASSERT_EQ(read->GetNumInstanceConnectors(), 1u);
    EXPECT_EQ(read->GetInstanceConnector(0)->m_mode5, own->m_mode5);
    EXPECT_TRUE(read->GetInstanceConnector(0)->m_mode2.empty());
}

TEST(GroupNode, CopyWithNewIdsRetargetsInnerLinksAndDropsOuterLinks)
{
    GroupDocument document;
    Ref<GroupNode> group(NewGroup());
    group->GenerateGuid();
    Ref<InnerNode> a(NewInner("A"));
    Ref<InnerNode> b(NewInner("B"));
    group->AddSubNode(a.get());
    group->AddSubNode(b.get());
    GroupConnector* connector = group->AddConnector();
    connector->m_name = "Port";
    connector->m_x = 40;
    connector->m_y = 50;
    group->AddConnectorLink(connector->m_id, b.get(), nullptr, "", false, false);
    group->AddConnectorLink(connector->m_id, a.get(), nullptr, "", true, true);
    group->AddIntPLink(a->GetGuid(), "");

    for (bool copyLinks : {false, true}) {
        SCOPED_TRACE(copyLinks);
        Ref<Node> copied(group->Duplicate(true, copyLinks, nullptr, true));
        auto* copy = dynamic_cast<GroupNode*>(copied.get());
        ASSERT_NE(copy, nullptr);
        ASSERT_EQ(copy->GetNumSubNodes(), 2u);
        ASSERT_EQ(copy->GetNumConnectors(), 1u);
        const GroupConnector* to = copy->GetConnector(0);
        EXPECT_EQ(to->m_name, "Port");
        EXPECT_EQ(to->m_x, 40);
        EXPECT_EQ(to->m_y, 50);
        EXPECT_NE(to->m_id, connector->m_id);
        EXPECT_NE(copy->GetSubNode(1)->GetGuid(), b->GetGuid());
        ASSERT_EQ(to->m_mode0.size(), 1u);
        EXPECT_EQ(to->m_mode0[0].m_guid, copy->GetSubNode(1)->GetGuid());
        EXPECT_EQ(to->m_mode3.size(), copyLinks ? 1u : 0u);
        ASSERT_EQ(copy->GetIntPLinks().size(), 1u);
        EXPECT_EQ(copy->GetIntPLinks()[0].m_guid, copy->GetSubNode(0)->GetGuid());
    }
}

} // namespace
} // namespace Orvane::FXBase::Testing
