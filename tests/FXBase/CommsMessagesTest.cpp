// Network-edit messages between the manager under test and a raw loopback peer that
// builds and parses packets itself, over documents loaded from small test projects:
// property records, nodes and layers, requests and their replies, exposed parameters and
// the play state, profiler captures, and hostile payloads.

#include "CommsTestUtil.h"
#include "FXBaseTestUtil.h"
#include "LogCapture.h"
#include "ProjectTestUtil.h"

#include "Core/Math/Keyframe.h"
#include "Core/Renderer/ProfilerCapture.h"
#include "Core/System/OutputFeedManager.h"
#include "FXBase/Application/Catalogue.h"
#include "FXBase/Application/ChildNode.h"
#include "FXBase/Application/CommsFields.h"
#include "FXBase/Application/CommsMessages.h"
#include "FXBase/Application/DocXmlInterface.h"
#include "FXBase/Application/Document.h"
#include "FXBase/Application/FactoryManager.h"
#include "FXBase/Application/Layer.h"
#include "FXBase/Application/LayerChangeEvent.h"
#include "FXBase/Application/LoadContext.h"
#include "FXBase/Application/OutputFeedManager.h"
#include "FXBase/Application/Scene.h"
#include "FXBase/Application/Time.h"
#include "FXBase/Effect/Effect.h"
#include "FXBase/Property/PropertyGroup.h"
#include "FXBase/Property/PropertyInfoRequest.h"
#include "FXBase/Property/PropertyNumber.h"
#include "FXBase/Property/PropertyResource.h"
#include "scenegraph/Node.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Orvane;
using namespace Orvane::FXBase;
using namespace Orvane::FXBase::Testing;

namespace {

constexpr const char* kNodeClass = "5C0A1E00-0000-4000-8000-000000000001";
constexpr const char* kRampClass = "5C0A1E00-0000-4000-8000-000000000002";
constexpr const char* kLayer = "layer-a";

// A node with one property of every kind; the ramp node shows "Ramp" with the gradient
// widget. It records property changes and layer-change notices.
class CommsNode : public Effect {
public:
    explicit CommsNode(bool ramp) : m_ramp(ramp)
    {
        AddPropertyFloat("Attributes", "Value", "1", &m_value);
        AddPropertyFloat("Attributes", "Position", "1,2,3", m_position);
        AddPropertyString("Attributes", "Text", "hello", &m_text);
        AddPropertyResource("Attributes", "Image", "0", &m_image);
        AddPropertyDivider("Attributes", "Line");
        if (ramp)
            AddPropertyFloat("Attributes", "Ramp", "0,0,1,1", m_rampValues);
    }
    Scenegraph::BaseNode* GetEngineNode() override { return &m_engine; }
    bool GetPropertyInfo(PropertyInfoRequest& request) override
    {
        if (m_ramp && request.m_infoType == kInfoWidget && request.m_property &&
            request.m_property->GetName() == "Ramp") {
            request.m_widget = kWidgetGradient;
            return true;
        }
        return Effect::GetPropertyInfo(request);
    }
    void OnPropertyChanged(Property* property) override
    {
        m_changed.push_back(property);
        Effect::OnPropertyChanged(property);
    }
    void OnEvent(Event* event) override
    {
        if (event->GetType() == kEventLayerChange)
            m_layerChanges.push_back(*static_cast<LayerChangeEvent*>(event));
        Effect::OnEvent(event);
    }

    bool m_ramp;
    float m_value = 0.0f;
    float m_position[3] = {};
    std::string m_text;
    Resource* m_image = nullptr;
    float m_rampValues[4] = {};
    Scenegraph::Node m_engine;
    std::vector<Property*> m_changed;
    std::vector<LayerChangeEvent> m_layerChanges;

protected:
    ~CommsNode() override = default;
};

const CatalogueRow kRows[] = {
    {kNodeClass, "Comms Node", "", "Test", 0x102030},
    {kRampClass, "Ramp Node", "", "Test", 0x102030},
};

Effect* ConstructRow(int32_t index)
{
    return new CommsNode(index == 1);
}

void* CommsCatalogue(int32_t query, int32_t index)
{
    return AnswerNodeCatalogue(kRows, 2, &ConstructRow, query, index);
}

std::string Project()
{
    return CrLf(std::string("<Orvane version=\"1\" timeBase=\"100\">\n\t<Scene name=\"S\" id=\"1\">\n") +
                "\t\t<Layer name=\"L\" guid=\"layer-a\">\n" + "<Effect classId=\"" + kNodeClass +
                "\" name=\"First\" guid=\"node-1\" rect=\"10 20 30 40\">\n</Effect>\n" + "<Effect classId=\"" +
                kRampClass + "\" name=\"Ramp\" guid=\"node-2\">\n</Effect>\n" +
                "\t\t</Layer>\n\t</Scene>\n</Orvane>\n");
}

// The fixed fields of a property record.
Fields RecordHead(const std::string& node, const std::string& group, const std::string& name,
                  const std::string& defaultText, bool exported, int32_t artnet = -1)
{
    Fields fields;
    fields.Text(node == kCommsOutputFeedAddress ? node : kLayer).Text(node).Text(group).Text(name).Text(defaultText);
    fields.Int(exported ? 1 : 0).Int(artnet).Int(0).Float(-1000.0f).Float(-1000.0f);
    return fields;
}

// One key of a record of `channels` channels.
void Key(Fields& fields, float seconds, int32_t frame, float value, uint32_t channels = 1)
{
    fields.Float(seconds).Int(frame).Int(3).Float(0.1f).Float(0.2f).Float(0.3f).Float(0.5f).Float(0.6f);
    for (uint32_t c = 0; c < channels; ++c)
        fields.Float(value + static_cast<float>(c));
}

class CommsMessagesTest : public CommsConnectionTestBase {
protected:
    void SetUp() override
    {
        m_factories = new FactoryManager();
        m_factories->Initialise();
        auto* factory = new Factory();
        factory->SetEffectCatalogue(&CommsCatalogue);
        m_factories->AddFactory(factory);
        m_document = Load();
        m_second = Load();
        // Keys are placed by frames of this time base (projects count in ticks otherwise).
        m_document->SetTimeBase(100);
        m_second->SetTimeBase(100);
        Document::SetCurrent(m_document.get());
        Connect();
    }
    void TearDown() override
    {
        m_second.reset();
        m_document.reset();
        m_factories->Release();
    }

    std::unique_ptr<Document> Load()
    {
        auto document = std::make_unique<Document>();
        EXPECT_TRUE(document->Initialise());
        const std::string text = Project();
        LoadContext context;
        EXPECT_TRUE(LoadDocumentXml(&context, document.get(), text.data(), text.size(), DocXmlInterface::kModeFull));
        return document;
    }

    static Layer* LayerOf(Document* document) { return document->GetScene(0)->GetLayer(0); }
    static CommsNode* NodeOf(Document* document, const char* guid = "node-1")
    {
        return dynamic_cast<CommsNode*>(LayerOf(document)->FindNodeByGuid(guid));
    }
    CommsNode* First() { return NodeOf(m_document.get()); }
    PropertyNumber* Number(const char* name, Document* document = nullptr, const char* guid = "node-1")
    {
        return dynamic_cast<PropertyNumber*>(NodeOf(document ? document : m_document.get(), guid)
                                                 ->FindProperty("Attributes", name));
    }

    // The peer sends the packets; polls until the client dispatched them all. The change bits.
    int32_t Send(const std::vector<std::pair<int32_t, std::vector<uint8_t>>>& packets)
    {
        std::vector<uint8_t> bytes;
        for (const auto& [type, payload] : packets) {
            const std::vector<uint8_t> framed = MakePacket(type, payload);
            bytes.insert(bytes.end(), framed.begin(), framed.end());
        }
        const size_t before = m_client->m_dispatched.size();
        EXPECT_TRUE(m_peer.Send(bytes));
        int32_t all = 0;
        for (int i = 0; i < 200 && m_client->m_dispatched.size() < before + packets.size(); ++i) {
            WaitForBytes(m_client, 1, 20);
            int32_t bits = 0;
            m_manager.PollWithoutThread(bits);
            all |= bits;
        }
        EXPECT_EQ(m_client->m_dispatched.size(), before + packets.size());
        return all;
    }
    int32_t Send(int32_t type, const std::vector<uint8_t>& payload = {}) { return Send({{type, payload}}); }

    ReceivedPacket Read()
    {
        ReceivedPacket packet;
        EXPECT_TRUE(m_peer.ReadPacket(packet));
        return packet;
    }
    // Every packet up to the keep-alive marker the client sends now.
    std::vector<ReceivedPacket> ReadUntilMarker()
    {
        m_client->SendKeepAlive();
        std::vector<ReceivedPacket> packets;
        for (;;) {
            ReceivedPacket packet;
            if (!m_peer.ReadPacket(packet)) {
                ADD_FAILURE() << "no marker";
                return packets;
            }
            if (packet.type == MsgKeepAlive)
                return packets;
            packets.push_back(std::move(packet));
        }
    }

    FactoryManager* m_factories = nullptr;
    std::unique_ptr<Document> m_document;
    std::unique_ptr<Document> m_second;
};

} // namespace

// --- property records ------------------------------------------------------------------------------------

TEST_F(CommsMessagesTest, PropertyRecordsCarryExposureOnlyWhenExported)
{
    CommsNode* node = First();
    Property* value = node->FindProperty("Attributes", "Value");
    Property* text = node->FindProperty("Attributes", "Text");
    auto* image = dynamic_cast<PropertyResource*>(node->FindProperty("Attributes", "Image"));
    image->SetResourceId(7);
    text->SetExported(true);
    text->SetExportedName("Caption");
    text->SetUniqueId("caption-id");
    text->SetSortKey(4);
    text->SetDmxOffset(9);

    struct Case {
        const char* name;
        size_t valueBytes; // what follows the fixed fields
    };
    const Case cases[] = {
        {"Value", 4 + 4},     // one float, key count 0
        {"Position", 12 + 4}, // three floats, key count 0
        {"Text", 6 + 8 + 6 + 11 + 16}, // "hello", then the exposure fields ("First" is the group)
        {"Image", 4},
        {"Line", 0},
    };
    for (const Case& c : cases) {
        Property* property = node->FindProperty("Attributes", c.name);
        ASSERT_TRUE(m_client->SendProperty("node-1", kLayer, property)) << c.name;
        const ReceivedPacket packet = Read();
        EXPECT_EQ(packet.type, MsgProperty);
        FieldReader fields{packet.payload};
        EXPECT_EQ(fields.Text(), kLayer);
        EXPECT_EQ(fields.Text(), "node-1");
        EXPECT_EQ(fields.Text(), "Attributes");
        EXPECT_EQ(fields.Text(), c.name);
        EXPECT_EQ(fields.Text(), property->GetDefaultValueText());
        EXPECT_EQ(fields.Int(), property->IsExported() ? 1 : 0);
        EXPECT_EQ(fields.Int(), -1);
        fields.Int();
        fields.Float();
        fields.Float();
        // The next message starts right after the value (and the exposure fields).
        EXPECT_EQ(packet.payload.size() - fields.at, c.valueBytes) << c.name;
    }
    (void)value;

    // Received: exposure read only when exported, and a changed unique id or exposure sets 0x10.
    Fields unchanged = RecordHead("node-1", "Attributes", "Value", "1", false);
    unchanged.Float(5.0f).Int(0);
    Fields exposed = RecordHead("node-1", "Attributes", "Value", "1", true);
    exposed.Float(6.0f).Int(0).Text("Level").Text("Group").Text("level-id").Int(3).Int(12).Int(1).Int(1);
    Fields sameAgain = exposed;
    Fields textSame = RecordHead("node-1", "Attributes", "Text", "hello", true);
    textSame.Text("bye").Text("Caption").Text("").Text("caption-id").Int(4).Int(9).Int(0).Int(0);

    EXPECT_EQ(Send(MsgProperty, unchanged.bytes) & kCommsExposureChanged, 0);
    EXPECT_FLOAT_EQ(Number("Value")->GetValue(0), 5.0f);
    EXPECT_EQ(Send(MsgProperty, exposed.bytes) & kCommsExposureChanged, kCommsExposureChanged);
    Property* level = Number("Value");
    EXPECT_TRUE(level->IsExported());
    EXPECT_EQ(level->GetExportedName(), "Level");
    EXPECT_EQ(level->GetExportedGroupName(), "Group");
    EXPECT_EQ(level->GetUniqueId(), "level-id");
    EXPECT_EQ(level->GetSortKey(), 3);
    EXPECT_EQ(level->GetDmxOffset(), 12);
    EXPECT_EQ(level->GetDmx16(), 1);
    EXPECT_EQ(level->GetReadable(), 1);
    EXPECT_EQ(Send(MsgProperty, sameAgain.bytes) & kCommsExposureChanged, 0);
    // Two records in one delivery: the second starts where the first ended.
    const int32_t bits = Send({{MsgProperty, textSame.bytes}, {MsgProperty, unchanged.bytes}});
    EXPECT_EQ(bits & kCommsExposureChanged, kCommsExposureChanged); // "Value" is no longer exported
    EXPECT_EQ(text->GetValueString(), "bye");
    EXPECT_FALSE(level->IsExported());
}

TEST_F(CommsMessagesTest, GradientNumbersSendTheirChannelCount)
{
    PropertyNumber* ramp = Number("Ramp", nullptr, "node-2");
    ASSERT_TRUE(m_client->SendProperty("node-2", kLayer, ramp));
    ReceivedPacket packet = Read();
    FieldReader fields{packet.payload};
    for (int i = 0; i < 5; ++i)
        fields.Text();
    for (int i = 0; i < 5; ++i)
        fields.Int();
    EXPECT_EQ(fields.Int(), 4);
    EXPECT_EQ(fields.Float(), 0.0f);
    fields.Float();
    EXPECT_EQ(fields.Float(), 1.0f);
    fields.Float();
    EXPECT_EQ(fields.Int(), 0);
    EXPECT_EQ(fields.at, packet.payload.size());

    // Received for the gradient: the count is the sender's.
    Fields record = RecordHead("node-2", "Attributes", "Ramp", "0,0,1,1", false);
    record.Int(6).Float(0).Float(0.5f).Float(0.25f).Float(0.75f).Float(1).Float(1).Int(0);
    Send(MsgProperty, record.bytes);
    ASSERT_EQ(ramp->GetNumChannels(), 6u);
    EXPECT_FLOAT_EQ(ramp->GetValue(2), 0.25f);
    EXPECT_FLOAT_EQ(ramp->GetValue(5), 1.0f);

    // Any other number: no count, the receiver's own count of three.
    Fields position = RecordHead("node-1", "Attributes", "Position", "1,2,3", false);
    position.Float(7).Float(8).Float(9).Int(0);
    Send(MsgProperty, position.bytes);
    PropertyNumber* three = Number("Position");
    ASSERT_EQ(three->GetNumChannels(), 3u);
    EXPECT_FLOAT_EQ(three->GetValue(2), 9.0f);
}

TEST_F(CommsMessagesTest, KeyframeTracksAreRebuiltUpdatedOrRemoved)
{
    PropertyNumber* value = Number("Value");
    ASSERT_TRUE(value->CreateKeyframeTrack());
    Core::Keyframe* track = value->GetKeyframe();
    for (int32_t frame : {0, 100, 200}) {
        Core::KeyframeKey* key = track->NewKey();
        key->SetFrame(frame, 100.0);
        key->m_values[0] = static_cast<float>(frame);
        track->AddKey(key, true);
    }

    // Sent: pre, post, then per key time, frame, interpolation, tcb, tangents, values.
    ASSERT_TRUE(m_client->SendProperty("node-1", kLayer, value));
    ReceivedPacket packet = Read();
    EXPECT_EQ(packet.payload.size(), 34u + 20 + 4 + 4 + 8 + 3 * 36);

    struct Case {
        const char* what;
        std::vector<int32_t> frames;
        size_t keysAfter;
        std::vector<int32_t> framesAfter;
    };
    const Case cases[] = {
        {"five keys replace three", {10, 20, 30, 40, 250}, 5, {10, 20, 30, 40, 250}},
        {"two keys update the first two", {15, 250}, 5, {15, 250, 30, 40, 250}},
    };
    for (const Case& c : cases) {
        Fields record = RecordHead("node-1", "Attributes", "Value", "1", false);
        record.Float(2.0f).Int(static_cast<int32_t>(c.frames.size())).Int(1).Int(2);
        for (int32_t frame : c.frames)
            Key(record, 99.0f, frame, static_cast<float>(frame) + 0.5f);
        Send(MsgProperty, record.bytes);
        Core::Keyframe* now = value->GetKeyframe();
        ASSERT_NE(now, nullptr) << c.what;
        ASSERT_EQ(now->GetNumKeys(), c.keysAfter) << c.what;
        EXPECT_EQ(now->GetPreBehaviour(), 1);
        EXPECT_EQ(now->GetPostBehaviour(), 2);
        std::vector<int32_t> frames;
        for (const Core::KeyframeKey* key = now->GetFirstKey(); key; key = key->GetNext())
            frames.push_back(key->GetFrame());
        EXPECT_EQ(frames, c.framesAfter) << c.what;
        if (c.frames.size() == c.keysAfter) {
            // The track's search sees the received times (0.25 s lies in the 20..30 segment).
            const Core::KeyframeKey* found = now->FindKey(0.25f);
            ASSERT_NE(found, nullptr) << c.what;
            EXPECT_EQ(found->GetFrame(), 20) << c.what;
        }
    }
    // The time in seconds is not taken: frame 250 at time base 100 is 2.5 s.
    const Core::KeyframeKey* second = value->GetKeyframe()->GetFirstKey()->GetNext();
    EXPECT_FLOAT_EQ(second->GetFTime(), 2.5f);
    EXPECT_FLOAT_EQ(second->m_values[0], 250.5f);
    EXPECT_EQ(second->m_interp, 3);
    EXPECT_FLOAT_EQ(second->m_bias, 0.3f);
    EXPECT_FLOAT_EQ(second->m_inControl[0], 0.5f);
    EXPECT_FLOAT_EQ(second->m_outControl[0], 0.6f);

    // At time base 50 the same frame is 5 s.
    m_document->SetTimeBase(50);
    Fields record = RecordHead("node-1", "Attributes", "Value", "1", false);
    record.Float(2.0f).Int(1).Int(0).Int(0);
    Key(record, 0.0f, 250, 1.0f);
    Send(MsgProperty, record.bytes);
    EXPECT_FLOAT_EQ(value->GetKeyframe()->GetFirstKey()->GetFTime(), 5.0f);

    // A key count of 0 removes the track.
    Fields none = RecordHead("node-1", "Attributes", "Value", "1", false);
    none.Float(3.0f).Int(0);
    Send(MsgProperty, none.bytes);
    EXPECT_EQ(value->GetKeyframe(), nullptr);
    EXPECT_FLOAT_EQ(value->GetValue(0), 3.0f);
}

TEST_F(CommsMessagesTest, ChangesReachEveryDocumentAndAreAnnounced)
{
    Fields record = RecordHead("node-1", "Attributes", "Value", "1", false);
    record.Float(4.0f).Int(0);
    Send(MsgProperty, record.bytes);
    for (Document* document : {m_document.get(), m_second.get()}) {
        CommsNode* node = NodeOf(document);
        Property* value = node->FindProperty("Attributes", "Value");
        EXPECT_FLOAT_EQ(node->m_value, 4.0f); // evaluated into the bound member
        ASSERT_EQ(node->m_changed.size(), 1u);
        EXPECT_EQ(node->m_changed[0], value);
        ASSERT_EQ(node->m_layerChanges.size(), 1u);
        EXPECT_EQ(node->m_layerChanges[0].m_layer, LayerOf(document));
        EXPECT_EQ(node->m_layerChanges[0].m_node, node);
        EXPECT_EQ(node->m_layerChanges[0].m_property, value);
    }
    // Unknown nodes, layers and properties are passed over.
    Fields unknown = RecordHead("node-9", "Attributes", "Value", "1", false);
    unknown.Float(8.0f).Int(0);
    Fields otherName = RecordHead("node-1", "Attributes", "Missing", "1", false);
    otherName.Float(8.0f).Int(0);
    Send({{MsgProperty, unknown.bytes}, {MsgProperty, otherName.bytes}});
    EXPECT_FLOAT_EQ(First()->m_value, 4.0f);
}

TEST_F(CommsMessagesTest, OutputFeedPropertiesAreAddressedByName)
{
    auto* display = new Core::OutputDisplay();
    display->m_name = "Left";
    m_document->GetOutputFeedManager()->AddDisplay(display);
    Property* name = m_document->GetOutputFeedManager()->FindGroup("Displays")->FindGroup("Display 0")->FindProperty(
        "Display Name");
    ASSERT_NE(name, nullptr);

    m_manager.SendPropertyChanged(name);
    ReceivedPacket packet = Read();
    FieldReader fields{packet.payload};
    EXPECT_EQ(fields.Text(), "OUTPUTFEEDMAN");
    EXPECT_EQ(fields.Text(), "OUTPUTFEEDMAN");
    EXPECT_EQ(fields.Text(), "Display 0");
    EXPECT_EQ(fields.Text(), "Display Name");

    Fields record = RecordHead(kCommsOutputFeedAddress, "Display 0", "Display Name", "Left", false);
    record.Text("Projector");
    Send(MsgProperty, record.bytes);
    EXPECT_EQ(display->m_name, "Projector");

    // A node's property goes out addressed to its node and layer; a loose one not at all.
    m_manager.SendPropertyChanged(First()->FindProperty("Attributes", "Value"));
    ReceivedPacket nodeRecord = Read();
    FieldReader nodeFields{nodeRecord.payload};
    EXPECT_EQ(nodeFields.Text(), kLayer);
    EXPECT_EQ(nodeFields.Text(), "node-1");
    PropertyNumber loose;
    m_manager.SendPropertyChanged(&loose);
    EXPECT_TRUE(ReadUntilMarker().empty());
}

// --- nodes and layers -------------------------------------------------------------------------------------------

TEST_F(CommsMessagesTest, NodesAreCreatedChangedAndDeleted)
{
    Layer* layer = LayerOf(m_document.get());
    const int32_t created = Send(MsgNodeCreated, Fields().Text(kLayer).Text(kNodeClass).Text("node-3").Int(10).Int(30).Int(20).Int(40).bytes);
    EXPECT_EQ(created, kCommsNodeCreated);
    Node* node = layer->FindNodeByGuid("node-3");
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(layer->GetNumNodes(), 3u);
    EXPECT_EQ(node->GetGraphRect(), (GraphRect{10, 20, 30, 40}));
    ASSERT_NE(LayerOf(m_second.get())->FindNodeByGuid("node-3"), nullptr);

    // State: active flag and engine-node bit 0, first segment, rectangle.
    Send(MsgNodeState, Fields().Text(kLayer).Text("node-3").Int(0).Int(25).Int(75).Int(1).Int(3).Int(2).Int(4).bytes);
    auto* comms = dynamic_cast<CommsNode*>(node);
    EXPECT_FALSE(node->IsActive());
    EXPECT_EQ(comms->m_engine.m_flags & Core::BaseNode::kFlagActive, 0u);
    EXPECT_EQ(node->GetTime().GetSegment(0)->GetStart(), 25);
    EXPECT_EQ(node->GetTime().GetSegment(0)->GetEnd(), 75);
    EXPECT_EQ(node->GetGraphRect(), (GraphRect{1, 2, 3, 4}));
    ASSERT_FALSE(comms->m_layerChanges.empty());
    EXPECT_EQ(comms->m_layerChanges.back().m_node, node);

    // Enabled: only the active flag.
    Send(MsgNodeEnabled, Fields().Text(kLayer).Text("node-3").Int(1).bytes);
    EXPECT_TRUE(node->IsActive());
    EXPECT_NE(comms->m_engine.m_flags & Core::BaseNode::kFlagActive, 0u);
    EXPECT_EQ(node->GetGraphRect(), (GraphRect{1, 2, 3, 4}));
    EXPECT_EQ(node->GetTime().GetSegment(0)->GetEnd(), 75);

    // Sent the same way: rectangle as r0, r2, r1, r3; an instance is not announced.
    ASSERT_TRUE(m_client->SendNodeCreated(layer, node));
    ReceivedPacket packet = Read();
    FieldReader fields{packet.payload};
    EXPECT_EQ(fields.Text(), kLayer);
    EXPECT_EQ(fields.Text(), kNodeClass);
    EXPECT_EQ(fields.Text(), "node-3");
    EXPECT_EQ((std::vector<int32_t>{fields.Int(), fields.Int(), fields.Int(), fields.Int()}),
              (std::vector<int32_t>{1, 3, 2, 4}));

    EXPECT_EQ(Send(MsgNodeDeleted, Fields().Text(kLayer).Text("node-3").bytes), kCommsNodeDeleted);
    EXPECT_EQ(layer->FindNodeByGuid("node-3"), nullptr);
    EXPECT_EQ(layer->GetNumNodes(), 2u);
    // Unknown class or node: nothing, no bit.
    Orvane::Test::LogCapture log;
    EXPECT_EQ(Send(MsgNodeCreated, Fields().Text(kLayer).Text("no-such-class").Text("x").Int(0).Int(0).Int(0).Int(0).bytes), 0);
    EXPECT_EQ(Send(MsgNodeDeleted, Fields().Text(kLayer).Text("node-9").bytes), 0);
}

TEST_F(CommsMessagesTest, NodeLinksAreReplaced)
{
    CommsNode* node = First();
    node->AddChildLink(std::string("old-child"));
    auto* part = new Node::ChildNode(node);
    part->m_childLinks.push_back(ChildLink{"old-part", "x"});
    node->AddChildNode(part);
    node->AddChildNode(new Node::ChildNode(node));

    Fields links;
    links.Text(kLayer).Text("node-1").Int(2).Text("node-2").Text("node-x");
    links.Int(1).Text("Input").Text("node-2").Text("uid-1");
    Send(MsgNodeLinks, links.bytes);
    EXPECT_EQ(node->GetChildLinks(), (std::vector<ChildLink>{{"node-2", ""}, {"node-x", ""}}));
    EXPECT_EQ(node->GetInputLinks(), (std::vector<InputLink>{{"node-2", "uid-1", "", "Input"}}));
    // Without the child-node part the child nodes keep their links.
    EXPECT_EQ(part->m_childLinks.size(), 1u);
    EXPECT_EQ(node->m_layerChanges.back().m_node, node);

    // With it: the child nodes listed are replaced, the others kept.
    links.Int(1).Int(1).Int(1).Text("node-2").Text("In").Text("node-2").Text("");
    Send(MsgNodeLinks, links.bytes);
    EXPECT_EQ(part->m_childLinks, (std::vector<ChildLink>{{"node-2", ""}}));
    EXPECT_EQ(part->m_inputLinks, (std::vector<InputLink>{{"node-2", "", "", "In"}}));

    // Sent: own links, then the child nodes' counts and texts.
    ASSERT_TRUE(m_client->SendNodeLinks(node));
    ReceivedPacket packet = Read();
    EXPECT_EQ(packet.type, MsgNodeLinks);
    Fields expected;
    expected.Text(kLayer).Text("node-1").Int(2).Text("node-2").Text("node-x");
    expected.Int(1).Text("Input").Text("node-2").Text("uid-1");
    // Two child nodes, the second without links.
    expected.Int(2).Int(1).Int(1).Text("node-2").Text("In").Text("node-2").Text("").Int(0).Int(0);
    EXPECT_EQ(packet.payload, expected.bytes);
}

TEST_F(CommsMessagesTest, LayersAreCreatedDescribedAndCleared)
{
    EXPECT_EQ(Send(MsgLayerCreated, Fields().Text("layer-b").bytes), kCommsLayerChanged);
    for (Document* document : {m_document.get(), m_second.get()}) {
        Scene* scene = document->GetScene(0);
        ASSERT_EQ(scene->GetNumLayers(), 2u);
        Layer* layer = scene->GetLayer(1);
        EXPECT_EQ(layer->GetGuid(), "layer-b");
        ASSERT_EQ(layer->GetTime().GetNumSegments(), 1u);
        EXPECT_EQ(layer->GetTime().GetSegment(0)->GetStart(), 0);
        EXPECT_EQ(layer->GetTime().GetSegment(0)->GetEnd(), 500);
    }
    Send(MsgLayerRecord, Fields().Text("layer-b").Text("Second").Int(10).Int(90).Int(0).Int(0x112233).bytes);
    Layer* layer = m_document->GetScene(0)->GetLayer(1);
    EXPECT_EQ(layer->GetName(), "Second");
    EXPECT_EQ(layer->GetTime().GetSegment(0)->GetStart(), 10);
    EXPECT_EQ(layer->GetTime().GetSegment(0)->GetEnd(), 90);
    EXPECT_FALSE(layer->IsVisible());
    EXPECT_EQ(layer->GetColour(), 0x112233);

    ASSERT_TRUE(m_client->SendLayerRecord(layer));
    EXPECT_EQ(Read().payload, Fields().Text("layer-b").Text("Second").Int(10).Int(90).Int(0).Int(0x112233).bytes);

    EXPECT_EQ(Send(MsgLayerReset, Fields().Text(kLayer).bytes), kCommsLayerChanged);
    EXPECT_EQ(LayerOf(m_document.get())->GetNumNodes(), 0u);
    EXPECT_EQ(LayerOf(m_second.get())->GetNumNodes(), 0u);
}

// --- requests ----------------------------------------------------------------------------------------------------

TEST_F(CommsMessagesTest, RequestsAreAnswered)
{
    // 2: every property of every node.
    std::vector<Property*> firstProperties, rampProperties;
    First()->CollectProperties(firstProperties);
    NodeOf(m_document.get(), "node-2")->CollectProperties(rampProperties);
    ASSERT_EQ(rampProperties.size(), firstProperties.size() + 1);
    Send(MsgRequestAllProperties);
    std::vector<ReceivedPacket> properties = ReadUntilMarker();
    EXPECT_EQ(properties.size(), firstProperties.size() + rampProperties.size());
    for (const ReceivedPacket& packet : properties)
        EXPECT_EQ(packet.type, MsgProperty);

    // 9: layers and nodes before any link.
    Send(MsgRequestDocument);
    std::vector<int32_t> types;
    for (const ReceivedPacket& packet : ReadUntilMarker())
        types.push_back(packet.type);
    std::vector<int32_t> expected = {MsgLayerCreated, MsgLayerRecord, MsgNodeCreated, MsgNodeState};
    expected.insert(expected.end(), firstProperties.size(), MsgProperty);
    expected.insert(expected.end(), {MsgNodeCreated, MsgNodeState});
    expected.insert(expected.end(), rampProperties.size(), MsgProperty);
    expected.insert(expected.end(), {MsgNodeLinks, MsgNodeLinks});
    EXPECT_EQ(types, expected);

    // 7: one 12-byte record per document.
    m_document->m_playbackTime = 1.5f;
    m_document->m_frameTime = 0.02f;
    Send(MsgRequestDocumentStatus);
    ReceivedPacket status = Read();
    EXPECT_EQ(status.type, MsgDocumentStatus);
    EXPECT_EQ(status.payload, Fields().Int(2).Float(1.5f).Float(0.02f).Float(0).Float(0).Float(0).Float(0).bytes);
    // Echoed back, it is stored.
    Send(MsgDocumentStatus, status.payload);
    EXPECT_TRUE(m_client->IsDocumentStatusReceived());
    ASSERT_EQ(m_client->GetDocumentStatusCount(), 2);
    EXPECT_FLOAT_EQ(m_client->GetDocumentStatus().At(0)->values[0], 1.5f);

    // 14: the name the client started with, "Unnamed Project" for none; then the peer's.
    Send(MsgRequestProjectName);
    EXPECT_EQ(Read().payload, Fields().Text("Unnamed Project").bytes);
    Send({{MsgProjectName, Fields().Text("Peer Show").bytes}, {MsgRequestProjectName, {}}});
    EXPECT_EQ(Read().payload, Fields().Text("Peer Show").bytes);

    // A document without scenes answers nothing.
    std::unique_ptr<Document> empty = std::make_unique<Document>();
    Document::SetCurrent(empty.get());
    EXPECT_FALSE(m_client->SendDocument());
    Send(MsgRequestDocument);
    EXPECT_TRUE(ReadUntilMarker().empty());
    Document::SetCurrent(m_document.get());
}

TEST(CommsServerMessagesTest, TheServerAnswersWithTheNameGivenToStart)
{
    uint16_t base = 0;
    {
        RawListener probe;
        base = probe.Port();
    }
    RecordingManager manager;
    ASSERT_TRUE(manager.Start(nullptr, base, "Show"));
    for (int i = 0; i < 500 && !manager.IsListening(); ++i)
        ::poll(nullptr, 0, 5);
    ASSERT_TRUE(manager.IsListening());
    RawPeer peer = RawPeer::Connect(static_cast<uint16_t>(manager.GetPort()));
    ASSERT_TRUE(peer.IsOpen());
    ReceivedPacket hello;
    ASSERT_TRUE(peer.ReadPacket(hello));
    EXPECT_EQ(hello.payload, Fields().Text("Show").bytes);

    // Polls until the accepted client dispatched `count` more packets, then reads the reply.
    size_t dispatched = 0;
    auto ask = [&](const std::vector<uint8_t>& bytes, size_t count) {
        EXPECT_TRUE(peer.Send(bytes));
        dispatched += count;
        for (int i = 0; i < 1000; ++i) {
            int32_t bits = 0;
            manager.Poll(bits);
            manager.LockClients();
            auto* client = static_cast<RecordingClient*>(manager.GetClient(0));
            const bool done = client && client->m_dispatched.size() >= dispatched;
            manager.UnlockClients();
            if (done)
                break;
            ::poll(nullptr, 0, 5);
        }
        ReceivedPacket reply;
        EXPECT_TRUE(peer.ReadPacket(reply));
        return reply;
    };
    EXPECT_EQ(ask(MakePacket(MsgRequestProjectName), 1).payload, Fields().Text("Show").bytes);
    std::vector<uint8_t> rename = MakePacket(MsgProjectName, Fields().Text("Peer").bytes);
    const std::vector<uint8_t> request = MakePacket(MsgRequestProjectName);
    rename.insert(rename.end(), request.begin(), request.end());
    EXPECT_EQ(ask(rename, 2).payload, Fields().Text("Peer").bytes);

    // Profiling: none asked without clients, then the peer's request counts.
    RecordingManager idle;
    EXPECT_FALSE(idle.IsProfilingRequested());
    EXPECT_FALSE(manager.IsProfilingRequested());
    EXPECT_TRUE(peer.Send(MakePacket(MsgProfilingEnabled, Fields().Int(1).bytes)));
    for (int i = 0; i < 400 && !manager.IsProfilingRequested(); ++i) {
        int32_t bits = 0;
        manager.Poll(bits);
        ::poll(nullptr, 0, 5);
    }
    EXPECT_TRUE(manager.IsProfilingRequested());
    manager.Stop();
}

// --- exposed parameters, play state, reported values ------------------------------------------------------------

TEST_F(CommsMessagesTest, RunnerMessagesApplyOnlyForTheTarget)
{
    PropertyNumber* value = Number("Value");
    value->SetExported(true);
    value->SetUniqueId("level-id");
    Property* text = First()->FindProperty("Attributes", "Text");
    text->SetExported(true);
    text->SetUniqueId("caption-id");
    m_document->UpdateExposedProperties();

    const std::vector<uint8_t> exposedText = Fields().Int(2).Text("caption-id").Text("changed").bytes;
    const std::vector<uint8_t> exposedValue = Fields().Int(2).Text("level-id").Float(0.25f).bytes;
    Fields playState;
    playState.Int(2).Int(5).Raw("\x9a\x99\x99\x99\x99\x99\xf1\x3f", 8).Raw("\x00\x00\x00\x00\x00\x00\x04\x40", 8);

    // Runner 2 is not the target runner (1): only noted.
    m_manager.SetTarget(0, 1);
    EXPECT_EQ(Send({{MsgExposedText, exposedText}, {MsgExposedValue, exposedValue}, {MsgPlayState, playState.bytes}}), 0);
    EXPECT_EQ(text->GetValueString(), "hello");
    ASSERT_EQ(m_client->GetSeenRunnerIds().GetCount(), 1u);
    EXPECT_EQ(m_client->GetSeenRunnerIds().At(0)->runnerId, 2u);
    // Runner 2 from another client than the target: only noted.
    m_manager.SetTarget(5, 2);
    EXPECT_EQ(Send(MsgExposedText, exposedText), 0);
    EXPECT_EQ(text->GetValueString(), "hello");

    // Target runner -1: applied.
    m_manager.SetTarget(5, -1);
    EXPECT_EQ(Send(MsgExposedText, exposedText), kCommsExposedValueSet);
    EXPECT_EQ(text->GetValueString(), "changed");
    EXPECT_EQ(Send(MsgExposedValue, exposedValue), kCommsExposedValueSet);
    EXPECT_FLOAT_EQ(value->GetValue(0), 0.25f);
    EXPECT_EQ(Send(MsgPlayState, playState.bytes), kCommsPlayState);
    EXPECT_EQ(m_client->GetRemoteStateBits(), 5);
    EXPECT_EQ(m_client->GetRemoteTime(), static_cast<double>(static_cast<float>(1.1)));
    EXPECT_EQ(m_client->GetRemoteSecondValue(), 2.5);
    // The manager copies an accepted play state.
    EXPECT_EQ(m_manager.GetRemoteTime(), static_cast<double>(static_cast<float>(1.1)));
    // Unknown ids: no bit.
    EXPECT_EQ(Send(MsgExposedValue, Fields().Int(2).Text("nobody").Float(1).bytes), 0);

    // Sent: play-state bits from the flags.
    ASSERT_TRUE(m_client->SendPlayState(3, true, 1.0, 2.0, false, true));
    EXPECT_EQ(Read().payload, Fields().Int(3).Int(5).Raw("\x00\x00\x00\x00\x00\x00\xf0\x3f", 8).Raw("\x00\x00\x00\x00\x00\x00\x00\x40", 8).bytes);
    // Broadcast only to clients that stream the play state, unless to all.
    m_manager.BroadcastPlayState(3, true, 1.0, 2.0, false, true, false);
    m_manager.BroadcastExposedText(3, "id", "t", false);
    EXPECT_TRUE(ReadUntilMarker().empty());
    m_manager.BroadcastExposedValue(3, "id", 1.0f, true);
    EXPECT_EQ(Read().type, MsgExposedValue);
    Send(MsgPlayStateStreaming, Fields().Int(1).bytes);
    EXPECT_TRUE(m_manager.IsPlayStateStreaming());
    m_manager.BroadcastExposedText(3, "id", "t", false);
    EXPECT_EQ(Read().payload, Fields().Int(3).Text("id").Text("t").bytes);
}

TEST_F(CommsMessagesTest, ReportedValuesAreStored)
{
    Send(MsgReportedId, Fields().Text("desk-1").bytes);
    EXPECT_EQ(m_client->GetReportedId(), "desk-1");
    EXPECT_EQ(m_manager.GetReportedId(), "desk-1");
    Send(MsgReportedId, Fields().Text("none").bytes);
    EXPECT_EQ(m_client->GetReportedId(), "");
    Send(MsgTimeCommand, Fields().Int(1234).Int(1).Int(0).bytes);
    EXPECT_TRUE(m_manager.IsTimeCommandPending());
    EXPECT_EQ(m_manager.GetTimeCommandTime(), 1234);
    EXPECT_TRUE(m_manager.GetTimeCommandFlagA());
    EXPECT_FALSE(m_manager.GetTimeCommandFlagB());

    ASSERT_TRUE(m_client->SendReportedId(""));
    EXPECT_EQ(Read().payload, Fields().Text("none").bytes);
    ASSERT_TRUE(m_client->SendTimeCommand(-7.9, true, true));
    EXPECT_EQ(Read().payload, Fields().Int(-7).Int(1).Int(1).bytes);
    Send(MsgDisconnect);
    EXPECT_TRUE(m_client->IsDisconnectRequested());
}

TEST_F(CommsMessagesTest, ProfilerCapturesStopAtTheLimitOnBothSides)
{
    auto Name = [](uint32_t i) { return "GPU section " + std::string(40, '.') + std::to_string(i); };
    Core::ProfilerCapture capture;
    capture.m_frameNumber = 42;
    for (int i = 0; i < 2000; ++i)
        capture.AddRecord(Name(i).c_str(), i * 0.5, i * 0.25, nullptr);
    // Set for the runner, sent at the next ProcessReceived.
    m_manager.SetProfilerCapture(capture);
    EXPECT_EQ(Process(), 0);
    ReceivedPacket packet = Read();
    ASSERT_EQ(packet.type, MsgProfilerCapture);
    FieldReader fields{packet.payload};
    EXPECT_EQ(fields.Int(), 42);
    EXPECT_EQ(fields.Int(), 2000);
    uint32_t records = 0;
    while (fields.at < kCommsProfilerRecordLimit && fields.at < packet.payload.size()) {
        EXPECT_EQ(fields.Text(), Name(records));
        EXPECT_EQ(fields.Int(), -1);
        EXPECT_EQ(fields.Float(), static_cast<float>(records * 0.5));
        fields.Float();
        ++records;
    }
    EXPECT_EQ(fields.at, packet.payload.size());
    EXPECT_LT(records, 2000u);
    EXPECT_GT(records, 900u);

    // Received: the same records, the frame value and the client's port; the next
    // ProcessReceived makes it the latest capture.
    m_client->Dispatch(MsgProfilerCapture, packet.payload.data(), static_cast<uint32_t>(packet.payload.size()));
    Process();
    const Core::ProfilerCapture& latest = m_client->GetLatestCapture();
    ASSERT_EQ(latest.GetRecordCount(), records);
    EXPECT_EQ(latest.m_frameNumber, 42u);
    EXPECT_EQ(latest.m_frameValue, static_cast<uint32_t>(m_client->GetPort()));
    EXPECT_EQ(latest.GetRecord(records - 1).name, Name(records - 1));
    EXPECT_DOUBLE_EQ(latest.GetRecord(3).cpuMs, 0.75);
}

// --- hostile payloads -----------------------------------------------------------------------------------------------

TEST_F(CommsMessagesTest, CutAndOversizedPayloadsChangeNothingAndKeepTheConnection)
{
    CommsNode* node = First();
    auto* part = new Node::ChildNode(node);
    part->m_childLinks.push_back(ChildLink{"kept", ""});
    node->AddChildNode(part);
    node->AddChildLink(std::string("node-2"));
    Property* value = node->FindProperty("Attributes", "Value");
    value->SetExported(true);
    const std::string before = SaveText(*m_document);

    // Whole messages that would change the document; every cut of them must not. (The
    // fixed fields of the property records hold what the properties hold already.)
    Fields property = RecordHead("node-1", "Attributes", "Value", "1", true);
    property.Float(1.0f).Int(0).Text("n").Text("g").Text("u").Int(1).Int(2).Int(3).Int(1);
    Fields keyed = RecordHead("node-1", "Attributes", "Position", "1,2,3", false);
    keyed.Float(7).Float(8).Float(9).Int(1).Int(0).Int(0);
    Key(keyed, 0.0f, 10, 9.0f, 3);
    Fields ramp = RecordHead("node-2", "Attributes", "Ramp", "0,0,1,1", false);
    ramp.Int(2).Float(5).Float(5).Int(0);
    Fields links;
    links.Text(kLayer).Text("node-1").Int(1).Text("node-2").Int(0).Int(1).Int(1).Int(0).Text("zzz");
    const std::vector<std::pair<int32_t, std::vector<uint8_t>>> messages = {
        {MsgProperty, property.bytes},
        {MsgProperty, keyed.bytes},
        {MsgProperty, ramp.bytes},
        {MsgNodeLinks, links.bytes},
        {MsgNodeCreated, Fields().Text(kLayer).Text(kNodeClass).Text("n").Int(1).Int(2).Int(3).Int(4).bytes},
        {MsgNodeDeleted, Fields().Text(kLayer).Text("node-2").bytes},
        {MsgNodeState, Fields().Text(kLayer).Text("node-1").Int(0).Int(3).Int(4).Int(1).Int(2).Int(3).Int(4).bytes},
        {MsgNodeEnabled, Fields().Text(kLayer).Text("node-1").Int(0).bytes},
        {MsgDocumentStatus, Fields().Int(1).Float(1).Float(2).Float(3).bytes},
        {MsgLayerCreated, Fields().Text("layer-z").bytes},
        {MsgLayerRecord, Fields().Text(kLayer).Text("N").Int(1).Int(9).Int(0).Int(1).bytes},
        {MsgProjectName, Fields().Text("P").bytes},
        {MsgReportedId, Fields().Text("R").bytes},
        {MsgTimeCommand, Fields().Int(1).Int(1).Int(1).bytes},
        {MsgProfilerCapture, Fields().Int(1).Int(1).Text("a").Int(-1).Float(1).Float(1).bytes},
        {MsgProfilingEnabled, Fields().Int(1).bytes},
        {MsgLayerReset, Fields().Text(kLayer).bytes},
        {MsgExposedText, Fields().Int(1).Text("x").Text("y").bytes},
        {MsgExposedValue, Fields().Int(1).Text("x").Float(1).bytes},
        {MsgPlayStateStreaming, Fields().Int(1).bytes},
        {MsgPlayState, Fields().Int(1).Int(1).Raw("\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 16).bytes},
        {MsgResource, Fields().Text("class").UInt(1).Int(0).bytes},
        {MsgResourceDeleted, Fields().UInt(1).bytes},
        {99, Fields().Int(1).bytes},
    };
    Orvane::Test::LogCapture log;
    for (const auto& [type, payload] : messages) {
        for (size_t cut = 0; cut < payload.size(); ++cut) {
            std::vector<uint8_t> bytes(payload.begin(), payload.begin() + static_cast<long>(cut));
            // Held in a buffer of exactly the cut length, so the sanitizer sees any overread.
            std::unique_ptr<uint8_t[]> exact(new uint8_t[cut ? cut : 1]);
            std::copy(bytes.begin(), bytes.end(), exact.get());
            m_client->Dispatch(type, exact.get(), static_cast<uint32_t>(cut));
        }
    }
    EXPECT_EQ(SaveText(*m_document), before);
    EXPECT_FALSE(m_client->IsDocumentStatusReceived());
    EXPECT_FALSE(m_client->IsTimeCommandPending());
    EXPECT_FALSE(m_client->IsProfilingRequested());
    EXPECT_FALSE(m_client->IsPlayStateStreaming());
    EXPECT_EQ(m_client->GetProjectName(), "");

    // Counts of 2^31 - 1 are refused before anything is allocated or read.
    const int32_t huge = 2147483647;
    Fields hugeChannels = RecordHead("node-2", "Attributes", "Ramp", "0,0,1,1", false);
    hugeChannels.Int(huge).Float(1);
    Fields hugeKeys = RecordHead("node-1", "Attributes", "Value", "1", true);
    hugeKeys.Float(1.0f).Int(huge).Int(0).Int(0);
    Key(hugeKeys, 0, 0, 0);
    Fields hugeLinks;
    hugeLinks.Text(kLayer).Text("node-1").Int(huge).Text("a");
    Fields hugeInputs;
    hugeInputs.Text(kLayer).Text("node-1").Int(0).Int(huge).Text("a").Text("b").Text("c");
    Fields hugeChildNodes;
    hugeChildNodes.Text(kLayer).Text("node-1").Int(1).Text("node-2").Int(0).Int(huge).Int(huge).Int(huge);
    Send({{MsgProperty, hugeChannels.bytes},
          {MsgProperty, hugeKeys.bytes},
          {MsgNodeLinks, hugeLinks.bytes},
          {MsgNodeLinks, hugeInputs.bytes},
          {MsgDocumentStatus, Fields().Int(huge).Float(1).Float(2).Float(3).bytes}});
    EXPECT_EQ(Number("Ramp", nullptr, "node-2")->GetNumChannels(), 4u);
    EXPECT_EQ(Number("Value")->GetKeyframe(), nullptr);
    EXPECT_FALSE(m_client->IsDocumentStatusReceived());
    EXPECT_EQ(SaveText(*m_document), before);
    const std::vector<uint8_t> capture = Fields().Int(7).Int(huge).Text("only").Int(-1).Float(1).Float(2).bytes;
    m_client->Dispatch(MsgProfilerCapture, capture.data(), static_cast<uint32_t>(capture.size()));
    EXPECT_EQ(m_client->GetReceivedCapture().GetRecordCount(), 1u);
    Send(MsgNodeLinks, hugeChildNodes.bytes);
    EXPECT_EQ(part->m_childLinks, (std::vector<ChildLink>{{"kept", ""}}));

    // The connection stays and keeps working.
    EXPECT_FALSE(m_client->IsDisconnectRequested());
    ASSERT_NE(m_client->GetSocket(), nullptr);
    Send(MsgRequestProjectName);
    EXPECT_EQ(Read().type, MsgProjectName);
}

// --- broadcasts ---------------------------------------------------------------------------------------------------

TEST_F(CommsMessagesTest, BroadcastsWalkNodesAndLayersInOrder)
{
    CommsNode* node = First();
    std::vector<Property*> properties;
    node->CollectProperties(properties);
    auto typesOf = [](const std::vector<ReceivedPacket>& packets) {
        std::vector<int32_t> types;
        for (const ReceivedPacket& packet : packets)
            types.push_back(packet.type);
        return types;
    };

    // A created node: created, state, properties, links.
    m_manager.BroadcastNodeCreated(node);
    std::vector<int32_t> expected = {MsgNodeCreated, MsgNodeState};
    expected.insert(expected.end(), properties.size(), MsgProperty);
    expected.push_back(MsgNodeLinks);
    EXPECT_EQ(typesOf(ReadUntilMarker()), expected);

    // A changed node: properties, state, then each child node's properties for the node.
    auto* part = new Node::ChildNode(node);
    part->AddPropertyFloat("Part", "Weight", "0.5", nullptr);
    node->AddChildNode(part);
    m_manager.BroadcastNode(node);
    std::vector<ReceivedPacket> packets = ReadUntilMarker();
    expected.assign(properties.size(), MsgProperty);
    expected.insert(expected.end(), {MsgNodeState, MsgProperty});
    EXPECT_EQ(typesOf(packets), expected);
    FieldReader fields{packets.back().payload};
    EXPECT_EQ(fields.Text(), kLayer);
    EXPECT_EQ(fields.Text(), "node-1");
    EXPECT_EQ(fields.Text(), "Part");

    // A layer: reset, record, then per top-level node created, state, links, properties.
    m_manager.BroadcastLayer(LayerOf(m_document.get()));
    std::vector<int32_t> layerTypes = typesOf(ReadUntilMarker());
    ASSERT_GE(layerTypes.size(), 2u);
    EXPECT_EQ(layerTypes[0], MsgLayerReset);
    EXPECT_EQ(layerTypes[1], MsgLayerRecord);
    EXPECT_EQ(layerTypes.size(), 2 + 2 * 3 + properties.size() + properties.size() + 1);

    // A node without layer is not announced; a fresh manager sends nothing at all.
    Ref<CommsNode> loose(new CommsNode(false));
    m_manager.BroadcastNodeCreated(loose.get());
    m_manager.BroadcastNodeState(loose.get());
    m_manager.BroadcastNodeDeleted(loose.get());
    m_manager.KeepAlive(); // within the first second: nothing
    EXPECT_TRUE(ReadUntilMarker().empty());
    EXPECT_FALSE(m_client->SendNodeProperties(loose.get()));

    // Requests and switches go to every client.
    m_manager.BroadcastRequestDocumentStatus();
    m_manager.BroadcastReportedId("desk");
    m_manager.BroadcastTimeCommand(12.7, true);
    m_manager.BroadcastProfilingEnabled(true);
    m_manager.SetPlayStateStreaming(true);
    packets = ReadUntilMarker();
    EXPECT_EQ(typesOf(packets), (std::vector<int32_t>{MsgRequestDocumentStatus, MsgReportedId, MsgTimeCommand,
                                                      MsgProfilingEnabled, MsgPlayStateStreaming}));
    EXPECT_EQ(packets[2].payload, Fields().Int(12).Int(1).Int(0).bytes);
    EXPECT_TRUE(m_manager.IsProfilingRequested());
    EXPECT_TRUE(m_manager.IsPlayStateStreaming());
}

TEST_F(CommsMessagesTest, FieldsTooLargeForTheRecordAreLeftOut)
{
    Property* text = First()->FindProperty("Attributes", "Text");
    text->SetValueString(std::string(5000, 'x'));
    Orvane::Test::LogCapture log;
    ASSERT_TRUE(m_client->SendProperty("node-1", kLayer, text));
    EXPECT_TRUE(log.Contains("Bounds check failed."));
    // The record still goes out, without the value.
    const ReceivedPacket packet = Read();
    EXPECT_EQ(packet.type, MsgProperty);
    EXPECT_EQ(packet.payload, RecordHead("node-1", "Attributes", "Text", "hello", false).bytes);
}
