// The property elements of the project file: the writers (byte for byte), the streaming
// reader fed through Core::FastXml, and the tree readers.
#include "FXBaseTestUtil.h"
#include "LogCapture.h"
#include "StreamFeeder.h"

#include "Core/Math/Keyframe.h"
#include "Core/System/MemStream.h"
#include "Core/System/XmlDocument.h"
#include "FXBase/Application/AttributeText.h"
#include "FXBase/Application/LoadContext.h"
#include "FXBase/Application/SaveContext.h"
#include "FXBase/Property/PropertyGroup.h"
#include "FXBase/Property/PropertyModifierManager.h"
#include "FXBase/Property/PropertyNumber.h"
#include "FXBase/Property/PropertyResource.h"
#include "FXBase/Property/PropertyString.h"
#include "FXBase/Resource/DummyResourceImporter.h"

#include <gtest/gtest.h>

#include <cstring>

namespace Orvane::FXBase {
namespace {

using Testing::AddModifier;
using Testing::Contents;
using Testing::Crlf;
using Testing::CurrentDocument;
using Testing::RecordingNode;
using Testing::Ref;
using Testing::StreamFeeder;

// ---- a manager declaring every kind of content ------------------------------------------------

struct Members {
    float amount = 0.0f;
    std::string label;
    int32_t count = 0;
    float depth[2] = {};
    int32_t plain = 0;
};

// The same declarations on any manager: "Main" with "Amount", "Label", "Count" and the
// sub-group "Inner" holding "Depth"; "Other" holding "Plain".
void Declare(PropertyManager& manager, Members& m)
{
    manager.AddPropertyFloat("Main", "Amount", "0.5", &m.amount);
    manager.AddPropertyString("Main", "Label", "", &m.label);
    manager.AddPropertyInt("Main", "Count", "0", &m.count);
    manager.AddPropertyFloat("Main", "Inner", "Depth", "1,2", m.depth);
    manager.AddPropertyInt("Other", "Plain", "7", &m.plain);
    manager.FindGroup("Main")->FindGroup("Inner")->SetExpanded(false);
}

Core::KeyframeKey* AddKey(Core::Keyframe& track, int32_t frame, float value, int32_t interp)
{
    Core::KeyframeKey* key = track.NewKey();
    key->SetFrame(frame, 100.0);
    key->m_values[0] = value;
    key->m_interp = interp;
    track.AddKey(key, true);
    return key;
}

// Fills the declared properties with everything the writer writes.
void Fill(PropertyManager& manager)
{
    Property* amount = manager.FindProperty("Main", "Amount");
    amount->SetValueText("0.25"); // the track's value at time 0, which reading evaluates
    auto* track = new Core::Keyframe();
    track->Create(1, false);
    track->SetPreBehaviour(1);
    track->SetPostBehaviour(2);
    Core::KeyframeKey* first = AddKey(*track, 0, 0.25f, 1);
    first->m_inControl[0] = 0.5f;
    first->m_outControl[0] = -0.5f;
    first->m_tension = 0.1f;
    first->m_continuity = 0.2f;
    first->m_bias = 0.3f;
    first->m_inHandleTime = -0.1f;
    first->m_inHandleValue = 0.5f;
    first->m_outHandleTime = 0.2f;
    first->m_outHandleValue = -0.25f;
    AddKey(*track, 50, 1.0f, 3);
    amount->SetKeyframeTrack(track);

    amount->SetExportedName("Amount");
    amount->SetExportedGroupName("Node");
    amount->SetUniqueId("Amount::Main::abc");
    amount->SetExported(true);
    amount->SetArtnetLocation(12);
    amount->SetSortKey(3);
    amount->SetReadable(true);
    amount->SetDmxOffset(4);
    amount->SetDmx16(1);
    amount->SetUserMinMaxEnabled(true);
    amount->SetUserMin(-2.0f);
    amount->SetUserMax(2.0f);
    amount->SetRecordValues(true);

    auto* all = new AddModifier();
    all->SetExpanded(true);
    amount->GetModifiers().AddModifier(all);
    auto* some = new AddModifier();
    some->SetChannelMask(5);
    some->FindProperty("Settings", "Amount")->SetValueText("1.5");
    amount->GetModifiers().AddModifier(some);

    std::string label = "say \"hi\"";
    manager.FindProperty("Main", "Label")->SetValueText(label.c_str());
    Property* count = manager.FindProperty("Main", "Count");
    count->SetValueText("3");
    count->SetLocked(true);
    count->SetGroupVisible(true);
}

const char* const kGolden =
    "\t<PropertyManager>\n"
    "\t\t<GRP name=\"Main\" expand=\"1\">\n"
    "\t\t\t<PRP name=\"Amount\" propertyType=\"1\" numChannels=\"1\" locked=\"0\" groupVisible=\"0\" value=\"0.250000\">\n"
    "\t\t\t\t\t<Keyframe pre=\"1\" post=\"2\">\n"
    "\t\t\t\t\t\t<Key time=\"0\" value=\"0.250000\" interp=\"1\" tangents=\"0.500000,-0.500000\" "
    "tcb=\"0.100000,0.200000,0.300000\" bez2d=\"-10.000000,0.500000,20.000000,-0.250000\"/>\n"
    "\t\t\t\t\t\t<Key time=\"50\" value=\"1.000000\" interp=\"3\" tangents=\"0.000000,0.000000\" "
    "tcb=\"0.000000,0.000000,0.000000\" bez2d=\"-100.000000,0.000000,100.000000,0.000000\"/>\n"
    "\t\t\t\t\t</Keyframe>\n"
    "\t\t\t\t\t<ExposedParameterSettings isExported=\"1\" name=\"Amount\" groupName=\"Node\" "
    "uniqueId=\"Amount::Main::abc\" artnetLocation=\"12\" sortKey=\"3\" isReadable=\"1\" dmxOffset=\"4\" dmx16=\"1\" />\n"
    "\t\t\t\t\t<UserMinMax min=\"-2.000000\" max=\"2.000000\"/>\n"
    "\t\t\t\t\t<RecordPropertyValues> </RecordPropertyValues>\n"
    "\t\t\t\t\t\t<PropertyModifierManager>\n"
    "\t\t\t\t\t\t\t<PropertyModifier classId=\"0A1B2C3D-0000-4000-8000-000000000001\" expanded=\"1\" channels=\"-1\">\n"
    "\t<PropertyManager>\n"
    "\t\t<GRP name=\"Settings\" expand=\"1\">\n"
    "\t\t\t<PRP name=\"Amount\" propertyType=\"1\" numChannels=\"1\" locked=\"0\" groupVisible=\"0\" value=\"0.000000\">\n"
    "\t\t\t</PRP>\n"
    "\t\t</GRP>\n"
    "\t</PropertyManager>\n"
    "\t\t\t\t\t\t\t</PropertyModifier>\n"
    "\t\t\t\t\t\t\t<PropertyModifier classId=\"0A1B2C3D-0000-4000-8000-000000000001\" expanded=\"0\" channels=\"5\">\n"
    "\t<PropertyManager>\n"
    "\t\t<GRP name=\"Settings\" expand=\"1\">\n"
    "\t\t\t<PRP name=\"Amount\" propertyType=\"1\" numChannels=\"1\" locked=\"0\" groupVisible=\"0\" value=\"1.500000\">\n"
    "\t\t\t</PRP>\n"
    "\t\t</GRP>\n"
    "\t</PropertyManager>\n"
    "\t\t\t\t\t\t\t</PropertyModifier>\n"
    "\t\t\t\t\t\t</PropertyModifierManager>\n"
    "\t\t\t</PRP>\n"
    "\t\t\t<PRP name=\"Label\" propertyType=\"0\" numChannels=\"1\" locked=\"0\" groupVisible=\"0\" value=\"say \xA2hi\xA2\">\n"
    "\t\t\t</PRP>\n"
    "\t\t\t<PRP name=\"Count\" propertyType=\"1\" numChannels=\"1\" locked=\"1\" groupVisible=\"1\" value=\"3\">\n"
    "\t\t\t</PRP>\n"
    "\t\t<GRP name=\"Inner\" expand=\"0\">\n"
    "\t\t\t<PRP name=\"Depth\" propertyType=\"1\" numChannels=\"2\" locked=\"0\" groupVisible=\"0\" value=\"1.000000,2.000000\">\n"
    "\t\t\t</PRP>\n"
    "\t\t</GRP>\n"
    "\t\t</GRP>\n"
    "\t\t<GRP name=\"Other\" expand=\"1\">\n"
    "\t\t\t<PRP name=\"Plain\" propertyType=\"1\" numChannels=\"1\" locked=\"0\" groupVisible=\"0\" value=\"7\">\n"
    "\t\t\t</PRP>\n"
    "\t\t</GRP>\n"
    "\t</PropertyManager>\n";

std::string SaveToText(const PropertyManager& manager)
{
    Core::MemStream stream;
    SaveContext context(&stream);
    EXPECT_TRUE(manager.Save(&context));
    return Contents(stream);
}

// A reader set up for a target manager, in a document of the given time base.
struct Reader : StreamFeeder {
    explicit Reader(PropertyManager* target, int32_t fileTimeBase = 100, int32_t documentTimeBase = 100)
    {
        m_properties.SetManagerTarget(target);
        m_properties.SetFileTimeBase(fileTimeBase);
        m_properties.SetDocumentTimeBase(documentTimeBase);
    }
};

struct Tree {
    explicit Tree(const std::string& text)
    {
        document = new Core::XmlDocument();
        EXPECT_TRUE(document->Parse(text.c_str(), 0));
        context.SetXmlTree(document);
        context.SetXmlNode(document->GetRoot());
    }
    Core::XmlDocument* document;
    LoadContext context;
};

TEST(PropertyFile, GoldenManager)
{
    CurrentDocument document;
    Members m;
    PropertyManager manager;
    Declare(manager, m);
    Fill(manager);
    EXPECT_EQ(SaveToText(manager), Crlf(kGolden));
}

TEST(PropertyFile, WriterChecksItsContext)
{
    PropertyManager manager;
    Orvane::Test::LogCapture cap;
    EXPECT_FALSE(manager.Save(nullptr));
    SaveContext noStream;
    EXPECT_FALSE(manager.Save(&noStream));
    PropertyModifierManager chain;
    EXPECT_FALSE(chain.Save(&noStream));
    auto records = cap.Records();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].text, "invalid saveContext");
    EXPECT_EQ(records[1].text, "invalid scriptStream");
    EXPECT_EQ(records[2].text, "invalid scriptStream");
    EXPECT_EQ(records[2].line, 85);
}

TEST(PropertyFile, StreamingReadGivesWhatWasWritten)
{
    CurrentDocument document;
    Members source;
    PropertyManager written;
    Declare(written, source);
    Fill(written);
    const std::string text = SaveToText(written);

    Members m;
    Ref<RecordingNode> node(new RecordingNode());
    Declare(*node.get(), m);
    Reader reader(node.get());
    Orvane::Test::LogCapture cap;
    ASSERT_TRUE(reader.Parse(text));
    EXPECT_TRUE(cap.Records().empty()) << cap.DebugOutput();

    // Writing the read manager gives the same text again (the notifications of the node
    // aside, everything written was read).
    EXPECT_EQ(SaveToText(*node.get()), text);

    auto* amount = static_cast<PropertyNumber*>(node->FindProperty("Main", "Amount"));
    EXPECT_TRUE(amount->IsLoadedFromFile());
    EXPECT_TRUE(amount->IsExported());
    EXPECT_EQ(amount->GetExportedGroupName(), "Node");
    EXPECT_TRUE(amount->GetRecordValues());
    Core::Keyframe* track = amount->GetKeyframe();
    ASSERT_NE(track, nullptr);
    EXPECT_EQ(track->GetPreBehaviour(), 1);
    EXPECT_EQ(track->GetPostBehaviour(), 2);
    ASSERT_EQ(track->GetNumKeys(), 2u);
    const Core::KeyframeKey* first = track->GetKey(0);
    EXPECT_EQ(first->m_inControl[0], 0.5f);
    EXPECT_EQ(first->m_outControl[0], -0.5f);
    EXPECT_FLOAT_EQ(first->m_inHandleTime, -0.1f);
    EXPECT_FLOAT_EQ(first->m_outHandleTime, 0.2f);
    EXPECT_EQ(track->GetKey(1)->GetFrame(), 50);
    EXPECT_FLOAT_EQ(track->GetKey(1)->GetFTime(), 0.5f);
    ASSERT_EQ(amount->GetModifiers().GetNumModifiers(), 2u);
    EXPECT_EQ(amount->GetModifiers().GetModifier(1)->GetChannelMask(), 5u);
    EXPECT_EQ(amount->GetModifiers().GetModifier(0)->GetChannelMask(), 0xFFFFFFFFu);
    // The modifier read its own setting and was initialised (its member holds it).
    EXPECT_EQ(static_cast<AddModifier*>(amount->GetModifiers().GetModifier(1))->m_amount, 1.5f);
    EXPECT_EQ(m.label, "say \"hi\"");
    EXPECT_EQ(m.count, 3);
    // Every bound property read was told to the node once, at its end.
    EXPECT_EQ(node->m_changed.size(), 5u);
}

TEST(PropertyFile, KeyTimesFollowTheTimeBases)
{
    struct Case {
        int32_t fileTimeBase;
        int32_t documentTimeBase;
        const char* stored;
        int32_t frame;
    };
    const Case cases[] = {
        {100, 30, "50", 15},
        {100, 30, "55", 16}, // 16.5 truncated
        {0, 30, "50", 15},   // 0 means 100
        {100, 30, "2000000000", 600000000}, // the product needs 64 bits
        {1, 100, "2000000000", 2147483647}, // saturated
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        PropertyManager manager;
        float value = 0.0f;
        manager.AddPropertyFloat("G", "P", "0", &value);
        Reader reader(&manager, c.fileTimeBase, c.documentTimeBase);
        Orvane::Test::LogCapture cap; // an owner-less track warns
        ASSERT_TRUE(reader.Parse(std::string("<PropertyManager><GRP name=\"G\"><PRP name=\"P\" value=\"0\">"
                                             "<Keyframe pre=\"1\" post=\"1\"><Key time=\"") +
                                 c.stored + "\" value=\"1\" bez2d=\"-50,0,100,0\"/></Keyframe></PRP></GRP></PropertyManager>"));
        const Core::KeyframeKey* key = manager.FindProperty("G", "P")->GetKeyframe()->GetKey(0);
        ASSERT_NE(key, nullptr);
        EXPECT_EQ(key->GetFrame(), c.frame);
        EXPECT_FLOAT_EQ(key->GetFTime(), static_cast<float>(static_cast<double>(c.frame) / c.documentTimeBase));
        // Handle times: frames of the file's time base to seconds.
        const float fileBase = c.fileTimeBase > 0 ? static_cast<float>(c.fileTimeBase) : 100.0f;
        EXPECT_FLOAT_EQ(key->m_inHandleTime, -50.0f / fileBase);
        EXPECT_FLOAT_EQ(key->m_outHandleTime, 100.0f / fileBase);
    }
}

TEST(PropertyFile, ShortListsKeepTheKeyDefaults)
{
    PropertyManager manager;
    float value[3] = {};
    manager.AddPropertyFloat("G", "P", "0,0,0", value);
    Reader reader(&manager);
    Orvane::Test::LogCapture cap;
    ASSERT_TRUE(reader.Parse("<PMAN><PropertyGroup name=\"G\"><Property name=\"P\"><Keyframe pre=\"0\" post=\"0\">"
                             "<Key time=\"10\" value=\"4\" tcb=\"0.5\" tangents=\"3\" bez2d=\"20\"/>"
                             "</Keyframe></Property></PropertyGroup></PMAN>"));
    const Core::KeyframeKey* key = manager.FindProperty("G", "P")->GetKeyframe()->GetKey(0);
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->m_values[0], 4.0f);
    EXPECT_EQ(key->m_values[1], 0.0f);
    EXPECT_EQ(key->m_values[2], 0.0f);
    EXPECT_EQ(key->m_tension, 0.5f);
    EXPECT_EQ(key->m_continuity, 0.0f);
    EXPECT_EQ(key->m_bias, 0.0f);
    EXPECT_EQ(key->m_inControl[0], 0.0f); // one tangent is not enough
    EXPECT_EQ(key->m_inHandleTime, 0.2f);
    EXPECT_EQ(key->m_inHandleValue, 0.0f);
    EXPECT_EQ(key->m_outHandleTime, 1.0f);
}

TEST(PropertyFile, MatchingByAliasAndSkippingTheUnmatched)
{
    PropertyManager manager;
    float renamed = 0.0f;
    float later = 0.0f;
    manager.AddPropertyFloat("Shape", "Radius", "0", &renamed);
    manager.AddPropertyFloat("Shape", "Later", "0", &later);
    manager.AddPropertyAlias("Shape", "Radius", "Size");
    manager.AddGroupAlias("Shape", "Geometry");

    Reader reader(&manager);
    Orvane::Test::LogCapture cap;
    ASSERT_TRUE(reader.Parse("<PropertyManager>"
                             "<GRP name=\"Geometry\" expand=\"1\">"
                             "<PRP name=\"Gone\" value=\"9\"><Keyframe pre=\"1\" post=\"1\"><Key time=\"0\" value=\"9\"/>"
                             "</Keyframe><UserMinMax min=\"0\" max=\"1\"/></PRP>"
                             "<PRP name=\"Size\" value=\"0.25\"></PRP>"
                             "<PRP name=\"Later\" value=\"0.75\"></PRP>"
                             "</GRP></PropertyManager>"));
    EXPECT_TRUE(cap.Records().empty()) << cap.DebugOutput();
    EXPECT_EQ(static_cast<PropertyNumber*>(manager.FindProperty("Shape", "Radius"))->GetValue(0), 0.25f);
    EXPECT_EQ(static_cast<PropertyNumber*>(manager.FindProperty("Shape", "Later"))->GetValue(0), 0.75f);
    EXPECT_EQ(manager.FindProperty("Shape", "Radius")->GetKeyframe(), nullptr);
}

TEST(PropertyFile, ValuesByKind)
{
    Members m;
    PropertyManager manager;
    Declare(manager, m);
    Resource* resourceMember = nullptr;
    manager.AddPropertyResource("Main", "Image", "5", &resourceMember);
    manager.AddPropertyResource("Main", "Mapped", "0", &resourceMember);
    manager.AddPropertyResource("Main", "Sub", "0", &resourceMember);
    manager.AddPropertyResource("Main", "None", "5", &resourceMember);

    LoadContext context;
    context.SetResourceIdOffset(10);
    context.AddResourceIdMapping(14, 2);
    Reader reader(&manager);
    reader.m_properties.SetLoadContext(&context);
    ASSERT_TRUE(reader.Parse("<PropertyManager><GRP name=\"Main\">"
                             "<PRP name=\"Amount\" value=\"2.5\"/>"
                             "<PRP name=\"Count\" value=\"25\"/>"
                             "<PRP name=\"Label\" value=\"a \xA2q\xA2\"/>"
                             "<PRP name=\"Image\" value=\"3\"/>"
                             "<PRP name=\"Mapped\" value=\"4\"/>"
                             "<PRP name=\"Sub\" value=\"131076\"/>" // sub-resource 2 of resource 4
                             "<PRP name=\"None\" value=\"0\"/>"
                             "</GRP></PropertyManager>"));
    auto* amount = static_cast<PropertyNumber*>(manager.FindProperty("Main", "Amount"));
    EXPECT_EQ(amount->GetValue(0), 2.5f);
    EXPECT_EQ(amount->GetRangeMax(), 2.5f); // a single float channel widens its range
    auto* count = static_cast<PropertyNumber*>(manager.FindProperty("Main", "Count"));
    EXPECT_EQ(count->GetValue(0), 25.0f);
    EXPECT_LT(count->GetRangeMax(), 25.0f); // integers keep theirs
    EXPECT_EQ(manager.FindProperty("Main", "Label")->GetValueString(), "a \"q\"");
    auto resource = [&](const char* name) {
        return static_cast<PropertyResource*>(manager.FindProperty("Main", name))->GetResourceId();
    };
    EXPECT_EQ(resource("Image"), 13u);
    EXPECT_EQ(resource("Mapped"), 2u);
    EXPECT_EQ(resource("Sub"), 2u + 65536u * 2u);
    EXPECT_EQ(resource("None"), 5u); // 0 leaves the default
    EXPECT_TRUE(manager.FindProperty("Main", "None")->IsLoadedFromFile());
}

TEST(PropertyFile, QuotesAndLongNamesRoundTrip)
{
    const std::string longName(100000, 'n');
    const std::string quoted = "a \"quoted\" name";
    const std::string value = std::string(50000, 'v') + "\"";
    for (const std::string& name : {quoted, longName}) {
        SCOPED_TRACE(name.size());
        PropertyManager written;
        std::string member;
        PropertyString* property = written.AddPropertyString(name, name, "", &member);
        property->SetValueText(value.c_str());
        property->SetUniqueId(name);
        const std::string text = SaveToText(written);
        EXPECT_EQ(text.find("\"\"\""), std::string::npos);

        PropertyManager read;
        std::string readMember;
        read.AddPropertyString(name, name, "", &readMember);
        Reader reader(&read);
        ASSERT_TRUE(reader.Parse(text));
        Property* loaded = read.FindProperty(name, name);
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->GetValueString(), value);
        EXPECT_EQ(loaded->GetUniqueId(), name);
        EXPECT_TRUE(loaded->IsLoadedFromFile());

        // The tree reader's XML library turns the entity back by itself; it keeps the
        // value's stored form.
        PropertyManager tree;
        std::string treeMember;
        tree.AddPropertyString(name, name, "", &treeMember);
        Tree parsed(text);
        ASSERT_TRUE(tree.Load(&parsed.context));
        std::string stored = value;
        StoreQuotes(stored);
        EXPECT_EQ(tree.FindProperty(name, name)->GetValueString(), stored);
    }
}

TEST(PropertyFile, CreationModeKeepsWhatIsStored)
{
    Ref<DummyResourceImporter> importer(new DummyResourceImporter());
    Reader reader(importer.get());
    reader.m_properties.SetCreateMissing(true);
    ASSERT_TRUE(reader.Parse("<PropertyManager><GRP name=\"Outer\"><GRP name=\"Deep\">"
                             "<PRP name=\"Floats\" value=\"1.5,2.5\"/>"
                             "<PRP name=\"Text\" propertyType=\"0\" value=\"x\xA2y\"/>"
                             "<PRP name=\"Res\" propertyType=\"2\" value=\"3\"/>"
                             "<PRP name=\"Divider\" propertyType=\"3\" value=\"d\"><Keyframe pre=\"1\" post=\"1\"/></PRP>"
                             "</GRP></GRP></PropertyManager>"));
    PropertyGroup* deep = importer->FindGroup("Outer") ? importer->FindGroup("Outer")->FindGroup("Deep") : nullptr;
    ASSERT_NE(deep, nullptr);
    ASSERT_EQ(deep->GetNumProperties(), 3u);
    EXPECT_EQ(deep->FindProperty("Floats")->GetValueString(), "1.500000,2.500000");
    EXPECT_EQ(deep->FindProperty("Text")->GetValueString(), "x\"y");
    EXPECT_EQ(deep->FindProperty("Res")->GetValueString(), "3");
    EXPECT_EQ(deep->FindProperty("Divider"), nullptr);

    // Saving writes the stored groups and properties back.
    const std::string text = SaveToText(*importer.get());
    EXPECT_NE(text.find("<PRP name=\"Floats\" propertyType=\"1\" numChannels=\"2\""), std::string::npos);
}

TEST(PropertyFile, ElementsOutsideAPropertyAbort)
{
    const char* cases[] = {
        "<Keyframe pre=\"1\" post=\"1\"/>",
        "<UserMinMax min=\"0\" max=\"1\"/>",
        "<ExposedParameterSettings name=\"x\"/>",
        "<PropertyManager><GRP name=\"G\"><PRP name=\"P\" value=\"0\"><Key time=\"0\"/></PRP></GRP></PropertyManager>",
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        PropertyManager manager;
        float value = 0.0f;
        manager.AddPropertyFloat("G", "P", "0", &value);
        Reader reader(&manager);
        Orvane::Test::LogCapture cap;
        EXPECT_FALSE(reader.Parse(text));
        auto records = cap.Records();
        ASSERT_FALSE(records.empty());
        EXPECT_EQ(records.back().level, 2);
        EXPECT_EQ(records.back().expression, "0");
    }
}

TEST(PropertyFile, DeepGroupsAreSkippedWithTheirContents)
{
    // Creation makes every group on the path: 32 levels are made, the 33rd is not, and
    // what it holds (a property with a track element) is passed over.
    Ref<DummyResourceImporter> importer(new DummyResourceImporter());
    std::string open;
    std::string close;
    for (int i = 0; i < 32; ++i) {
        open += "<GRP name=\"G" + std::to_string(i) + "\">";
        close += "</GRP>";
    }
    Reader reader(importer.get());
    reader.m_properties.SetCreateMissing(true);
    ASSERT_TRUE(reader.Parse("<PropertyManager>" + open + "<PRP name=\"Inside\" value=\"3\"/>" +
                             "<GRP name=\"G32\"><PRP name=\"P\" value=\"1\"><Keyframe/></PRP></GRP>" + close +
                             "<GRP name=\"After\"><PRP name=\"Q\" value=\"2\"/></GRP></PropertyManager>"));
    EXPECT_EQ(reader.m_properties.GetOpenElementCount(), 0u);
    EXPECT_FALSE(reader.m_properties.IsSkipping());
    uint32_t depth = 0;
    PropertyGroup* deepest = nullptr;
    for (PropertyGroup* group = importer->FindGroup("G0"); group; ++depth) {
        deepest = group;
        group = group->GetNumGroups() ? group->GetGroup(0) : nullptr;
    }
    EXPECT_EQ(depth, 32u);
    ASSERT_NE(deepest, nullptr);
    EXPECT_EQ(deepest->GetNumProperties(), 1u);
    EXPECT_NE(deepest->FindProperty("Inside"), nullptr);
    EXPECT_NE(importer->FindProperty("After", "Q"), nullptr);
}

TEST(PropertyFile, UnknownModifiersAreSkippedWithTheirContents)
{
    CurrentDocument document;
    Members m;
    Ref<RecordingNode> node(new RecordingNode());
    Declare(*node.get(), m);
    Reader reader(node.get());
    Orvane::Test::LogCapture cap;
    ASSERT_TRUE(reader.Parse(
        "<PropertyManager><GRP name=\"Main\">"
        "<PRP name=\"Amount\" value=\"0.25\"><PropertyModifierManager>"
        "<PropertyModifier classId=\"00000000-DEAD-BEEF-0000-000000000000\" expanded=\"0\" channels=\"-1\">"
        "<PropertyManager><GRP name=\"Main\"><PRP name=\"Count\" value=\"99\"/></GRP></PropertyManager>"
        "</PropertyModifier>"
        "<PropertyModifier classId=\"0A1B2C3D-0000-4000-8000-000000000001\" expanded=\"0\" channels=\"1\">"
        "<PropertyManager><GRP name=\"Settings\"><PRP name=\"Amount\" value=\"2\"/></GRP>"
        "<GRP name=\"Main\"><PRP name=\"Count\" value=\"98\"/></GRP></PropertyManager>"
        "</PropertyModifier>"
        "</PropertyModifierManager></PRP>"
        "<PRP name=\"Label\" value=\"later\"/>"
        "</GRP></PropertyManager>"));
    auto records = cap.Records();
    ASSERT_EQ(records.size(), 1u) << cap.DebugOutput();
    EXPECT_EQ(records[0].text, "unable to create propertyModifier");
    // The node's own properties are untouched by the modifiers' settings; later ones load.
    EXPECT_EQ(m.count, 0);
    EXPECT_EQ(m.label, "later");
    EXPECT_EQ(static_cast<PropertyNumber*>(node->FindProperty("Main", "Amount"))->GetValue(0), 0.25f);
    EXPECT_EQ(m.amount, 2.25f); // the loaded modifier acts on the bound member
    const PropertyModifierManager& chain = node->FindProperty("Main", "Amount")->GetModifiers();
    ASSERT_EQ(chain.GetNumModifiers(), 1u);
    EXPECT_EQ(static_cast<AddModifier*>(chain.GetModifier(0))->m_amount, 2.0f);
    EXPECT_EQ(chain.GetModifier(0)->GetChannelMask(), 1u);
}

TEST(PropertyFile, SettingsOnlyPassReadsTheLongNamesAlone)
{
    PropertyManager manager;
    float value = 0.0f;
    float other = 0.0f;
    manager.AddPropertyFloat("G", "P", "0", &value);
    manager.AddPropertyFloat("G", "Q", "0", &other);
    Reader reader(&manager);
    reader.m_properties.SetSettingsOnly(true);
    ASSERT_TRUE(reader.Parse("<PropertyManager><PropertyGroup name=\"G\"><Property name=\"P\" value=\"0.5\">"
                             "<Keyframe pre=\"1\" post=\"1\"><Key time=\"0\" value=\"1\"/></Keyframe></Property>"
                             "<PRP name=\"Q\" value=\"0.5\"/></PropertyGroup></PropertyManager>"));
    EXPECT_EQ(static_cast<PropertyNumber*>(manager.FindProperty("G", "P"))->GetValue(0), 0.5f);
    EXPECT_EQ(manager.FindProperty("G", "P")->GetKeyframe(), nullptr);
    EXPECT_EQ(static_cast<PropertyNumber*>(manager.FindProperty("G", "Q"))->GetValue(0), 0.0f);
}

// ---- the tree readers ------------------------------------------------------------------------------

TEST(PropertyTreeLoad, FollowsItsTable)
{
    CurrentDocument document;
    document->SetTimeBase(30);
    PropertyManager manager;
    float value = 0.0f;
    Resource* resource = nullptr;
    manager.AddPropertyFloat("G", "P", "0", &value);
    manager.AddPropertyResource("G", "R", "0", &resource);
    Tree tree("<PropertyManager><GRP name=\"G\" expand=\"0\">"
              "<PRP name=\"P\" value=\"2.5\" expanded=\"1\" editHeight=\"40\" groupVisible=\"1\">"
              "<Keyframe pre=\"2\" post=\"3\"><Key time=\"50\" value=\"4\" interp=\"1\" tcb=\"0.5,0.25\" "
              "tangents=\"7,8\" bez2d=\"-10,1,10,2\"/></Keyframe>"
              "<UserMinMax min=\"0\" max=\"5\"/></PRP>"
              "<PRP name=\"R\" value=\"3\"/>"
              "</GRP><GRP name=\"Missing\" expand=\"1\"/></PropertyManager>");
    tree.context.SetResourceIdOffset(10);
    Orvane::Test::LogCapture cap;
    EXPECT_TRUE(manager.Load(&tree.context));
    EXPECT_TRUE(cap.Contains("unable to find propertyGroup: Missing"));
    EXPECT_EQ(tree.context.GetXmlNode(), tree.document->GetRoot());

    EXPECT_FALSE(manager.FindGroup("G")->IsExpanded());
    auto* p = static_cast<PropertyNumber*>(manager.FindProperty("G", "P"));
    EXPECT_EQ(p->GetValue(0), 2.5f);
    EXPECT_EQ(p->GetRangeMax(), 1.0f); // no range widening
    EXPECT_FALSE(p->IsLoadedFromFile());
    EXPECT_TRUE(p->IsExpanded());
    EXPECT_EQ(p->GetEditHeight(), 40);
    EXPECT_FALSE(p->IsGroupVisible());
    EXPECT_FALSE(p->IsUserMinMaxEnabled());
    const Core::Keyframe* track = p->GetKeyframe();
    ASSERT_NE(track, nullptr);
    EXPECT_EQ(track->GetPreBehaviour(), 2);
    const Core::KeyframeKey* key = track->GetKey(0);
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->GetFrame(), 50); // unconverted, a frame of the document's time base
    EXPECT_FLOAT_EQ(key->GetFTime(), 50.0f / 30.0f);
    EXPECT_EQ(key->m_tension, 0.5f);
    EXPECT_EQ(key->m_continuity, 0.25f);
    EXPECT_EQ(key->m_inControl[0], 0.0f);    // tangents are not read
    EXPECT_EQ(key->m_inHandleTime, -1.0f);   // nor bez2d
    EXPECT_EQ(static_cast<PropertyResource*>(manager.FindProperty("G", "R"))->GetResourceId(), 13u);
}

TEST(PropertyTreeLoad, ChainStopsAtAnUnknownModifier)
{
    CurrentDocument document;
    PropertyManager manager;
    float value = 0.0f;
    manager.AddPropertyFloat("G", "P", "0", &value);
    Tree tree("<PRP name=\"P\" value=\"1\"><PropertyModifierManager>"
              "<PropertyModifier classId=\"0A1B2C3D-0000-4000-8000-000000000001\" expanded=\"1\" channels=\"-1\">"
              "<PropertyManager><GRP name=\"Settings\" expand=\"1\"><PRP name=\"Amount\" value=\"3\"/></GRP>"
              "</PropertyManager></PropertyModifier>"
              "<PropertyModifier classId=\"unknown\" expanded=\"0\" channels=\"1\"/>"
              "</PropertyModifierManager></PRP>");
    Property* property = manager.FindProperty("G", "P");
    Orvane::Test::LogCapture cap;
    EXPECT_FALSE(property->Load(&tree.context));
    auto records = cap.Records();
    ASSERT_EQ(records.size(), 2u) << cap.DebugOutput();
    EXPECT_EQ(records[0].text, "unable to create propertyModifier");
    EXPECT_EQ(records[0].line, 139);
    EXPECT_EQ(records[1].text, "invalid propertyModifierManager node");
    ASSERT_EQ(property->GetModifiers().GetNumModifiers(), 1u);
    auto* first = static_cast<AddModifier*>(property->GetModifiers().GetModifier(0));
    EXPECT_TRUE(first->IsExpanded());
    EXPECT_EQ(first->m_amount, 3.0f); // initialised after loading
}

TEST(PropertyTreeLoad, ReportsBrokenElements)
{
    struct Case {
        const char* text;
        const char* message;
        int line;
    };
    const Case cases[] = {
        {"<PRP name=\"P\"/>", "invalid property node", 0},
        {"<PRP name=\"P\" value=\"1\"><Keyframe pre=\"1\"/></PRP>", "invalid keyframe node", 0},
        {"<PRP name=\"P\" value=\"1\"><Keyframe pre=\"1\" post=\"1\"><Key time=\"1\" value=\"1\"/></Keyframe></PRP>",
         "invalid key node", 0},
        {"<PRP name=\"P\" value=\"1\"><PropertyModifierManager><PropertyModifier "
         "classId=\"0A1B2C3D-0000-4000-8000-000000000001\" channels=\"1\"/></PropertyModifierManager></PRP>",
         "invalid propertyModifier node", 124},
    };
    CurrentDocument document;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        PropertyManager manager;
        float value = 0.0f;
        manager.AddPropertyFloat("G", "P", "0", &value);
        Tree tree(c.text);
        Orvane::Test::LogCapture cap;
        EXPECT_FALSE(manager.FindProperty("G", "P")->Load(&tree.context));
        std::vector<Orvane::Test::LogRecord> failures;
        for (const auto& record : cap.Records()) {
            if (record.level == 2)
                failures.push_back(record); // an owner-less track also warns
        }
        ASSERT_FALSE(failures.empty());
        EXPECT_EQ(failures[0].text, c.message);
        if (c.line) {
            EXPECT_EQ(failures[0].line, c.line);
        }
    }
}

} // namespace
} // namespace Orvane::FXBase
