// The OSC output node and the time stretch node: their bindings and what their engine
// nodes then do.
#include "FwdNodeTestUtil.h"

#include "Core/System/OscHandler.h"
#include "FXBase/Application/UpdateContext.h"
#include "FXBase/Property/PropertyGroup.h"
#include "fwdfx/FwdOSCOutputNode.h"
#include "fwdfx/FwdTimeStretchNode.h"
#include "scenegraph/OSCOutputNode.h"
#include "scenegraph/RenderContext.h"
#include "scenegraph/TimeStretchNode.h"

#include <gtest/gtest.h>

#include <cstring>

namespace FwdModifierNodesTests {

namespace FX = Orvane::FXBase;
namespace SG = Orvane::Scenegraph;
namespace FwdFX = Orvane::FwdFX;
using FwdFX::Testing::Answer;
using FwdFX::Testing::Ask;
using FwdFX::Testing::Edit;
using FwdFX::Testing::Number;
using FwdFX::Testing::OptionsText;
using FwdFX::Testing::PlayerDocument;

constexpr const char* kOscOutputId = "0CC4263A-2640-4361-A104-F2976900DDCA";
constexpr const char* kTimeStretchId = "D4FB79C2-442F-5143-861D-A08C4E7CC690";

template <typename T>
struct Ref {
    T* p;
    explicit Ref(T* node) : p(node) {}
    ~Ref()
    {
        if (p)
            p->Release();
    }
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    T* operator->() const { return p; }
    T* get() const { return p; }
};

// An OSC output node, updated into its time range; Frame evaluates its engine node at one
// second and runs the frame start that sends.
struct OscOutput : testing::Test {
    OscOutput()
        : node(document.Create<FwdFX::FwdOSCOutputNode>(kOscOutputId))
    {
        node->Update(FX::UpdateContext());
        context.m_globalTime = 1.0;
    }
    SG::OSCOutputNode* Engine() { return static_cast<SG::OSCOutputNode*>(node->GetEngineNode()); }
    void Frame()
    {
        Engine()->EvaluateEnvelopes(context, context.m_globalTime, 0);
        Engine()->BeginFrame(nullptr, &context, nullptr);
    }
    PlayerDocument document;
    Ref<FwdFX::FwdOSCOutputNode> node;
    SG::RenderContext context;
};

TEST_F(OscOutput, DeclaresItsSettingsAndTheOldAddressName)
{
    FX::Property* address = node->FindProperty("Attributes", "OSC Address");
    ASSERT_NE(address, nullptr);
    EXPECT_EQ(node->FindGroup("Attributes")->FindPropertyByAlias("OSC Channel Name"), address);
    EXPECT_EQ(Number(node.get(), "Attributes", "Send Active")->GetDefaultValueText(), "1");
    Answer text;
    Ask(node.get(), FX::kInfoYesNo19, "Attributes", "OSC Address", text);
    EXPECT_TRUE(text.answered);
    Answer step;
    Ask(node.get(), FX::kInfoStep, "Attributes", "Value", step);
    EXPECT_FLOAT_EQ(step.request.m_step, 0.01f);

    Ref<FX::Effect> constructed(static_cast<FX::Effect*>(FwdFX::FwdNodeCatalogue(5, 59)));
    EXPECT_EQ(constructed->GetColour(), 0xFFFFAAu);
    EXPECT_EQ(constructed->GetShape(), 6);
}

TEST_F(OscOutput, SendsTheValueEveryFrameAboveHalfSendActive)
{
    Orvane::Core::OscHandler handler;
    Edit(node.get(), "Attributes", "OSC Address", "/show/fader");
    EXPECT_EQ(Engine()->GetAddress(), "/show/fader");
    EXPECT_TRUE(handler.IsAddressRegistered("/show/fader"));

    Edit(node.get(), "Attributes", "Value", "0.25");
    Edit(node.get(), "Attributes", "Send Active", "0.5");
    Frame();
    EXPECT_EQ(handler.GetNumMessagesBuilt(), 0u);
    Edit(node.get(), "Attributes", "Send Active", "0.51");
    Frame();
    Frame();
    EXPECT_EQ(handler.GetNumMessagesBuilt(), 2u);
    // "/show/fader\0" ",f\0\0" and 0.25f (0x3E800000) big-endian.
    ASSERT_EQ(handler.GetPacket().size(), 20u);
    EXPECT_EQ(std::memcmp(handler.GetPacket().data(), "/show/fader\0,f\0\0\x3E\x80\0\0", 20), 0);
    EXPECT_FLOAT_EQ(Engine()->GetLastValueSent(), 0.25f);

    // A switched-off node sends nothing.
    node->SetActive(false);
    node->Update(FX::UpdateContext());
    Frame();
    EXPECT_EQ(handler.GetNumMessagesBuilt(), 2u);
}

TEST_F(OscOutput, EmptyAddressOrNoHandlerSendsAndRegistersNothing)
{
    {
        Orvane::Core::OscHandler handler;
        Edit(node.get(), "Attributes", "OSC Address", "");
        Frame();
        EXPECT_EQ(handler.GetNumRegisteredAddresses(), 0u);
        EXPECT_EQ(handler.GetNumMessagesBuilt(), 0u);
    }
    Edit(node.get(), "Attributes", "OSC Address", "/later");
    Edit(node.get(), "Attributes", "Value", "3");
    Frame();
    EXPECT_EQ(Engine()->GetAddress(), "/later");
    EXPECT_FLOAT_EQ(Engine()->GetValueEnvelope().GetValue(), 3.0f);
    EXPECT_FLOAT_EQ(Engine()->GetLastValueSent(), 0.0f);
}

TEST(FwdOSCOutputNode, AddressStoredUnderTheOldNameLoadsIntoOSCAddress)
{
    PlayerDocument factories;
    Orvane::Core::OscHandler handler;
    FX::Document document;
    ASSERT_TRUE(document.Initialise());
    auto* node = dynamic_cast<FwdFX::FwdOSCOutputNode*>(FwdFX::Testing::LoadSingleNode(
        document, kOscOutputId,
        "\t\t<GRP name=\"Attributes\">\n"
        "\t\t\t<PRP name=\"OSC Channel Name\" propertyType=\"0\" value=\"/stage/level\">\n"
        "\t\t\t</PRP>\n\t\t</GRP>\n"));
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->FindProperty("Attributes", "OSC Address")->GetValueString(), "/stage/level");
    EXPECT_EQ(static_cast<SG::OSCOutputNode*>(node->GetEngineNode())->GetAddress(), "/stage/level");
    EXPECT_TRUE(handler.IsAddressRegistered("/stage/level"));
}

// A time stretch node driving a "Current Time" envelope of another node.
struct TimeStretch : testing::Test {
    TimeStretch()
        : node(document.Create<FwdFX::FwdTimeStretchNode>(kTimeStretchId))
    {
        node->Update(FX::UpdateContext());
        context.m_globalTime = 1.0;
        currentTime.Connect(Engine());
    }
    SG::TimeStretchNode* Engine() { return static_cast<SG::TimeStretchNode*>(node->GetEngineNode()); }
    float Apply(float incoming)
    {
        Engine()->EvaluateEnvelopes(context, context.m_globalTime, 0);
        currentTime.m_value = incoming;
        currentTime.ApplyInputs(context, &owner, 0.0f, 0.0f, 0);
        return currentTime.GetValue();
    }
    PlayerDocument document;
    Ref<FwdFX::FwdTimeStretchNode> node;
    SG::Node owner;
    SG::Envelope currentTime{"Current Time", 0.0f};
    SG::RenderContext context;
};

TEST_F(TimeStretch, SpeedOrAbsoluteTimePlusOffset)
{
    Edit(node.get(), "Attributes", "Speed", "2");
    Edit(node.get(), "Attributes", "Time Offset", "1");
    EXPECT_FLOAT_EQ(Apply(3.0f), 7.0f);

    Edit(node.get(), "Attributes", "Time Modification Mode", "1");
    Edit(node.get(), "Attributes", "Time", "5");
    Edit(node.get(), "Attributes", "Time Offset", "0.5");
    EXPECT_FLOAT_EQ(Apply(3.0f), 5.5f);
    EXPECT_FLOAT_EQ(Apply(30.0f), 5.5f);

    Edit(node.get(), "Attributes", "Time Stretch Enabled", "0.5");
    EXPECT_FLOAT_EQ(Apply(3.0f), 3.0f);
}

TEST_F(TimeStretch, SyncAndUpdateSetTheEngineSwitches)
{
    Edit(node.get(), "Attributes", "Affects LWS Only", "5");
    EXPECT_EQ(Engine()->m_affectsLWSOnly, 1);
    EXPECT_EQ(Engine()->m_enabled, 1);
    Engine()->m_stretchGate = 0;
    node->Update(FX::UpdateContext());
    EXPECT_EQ(Engine()->m_stretchGate, 1);

    Answer mode;
    Ask(node.get(), FX::kInfoOptions, "Attributes", "Time Modification Mode", mode);
    EXPECT_EQ(OptionsText(mode.request.m_options), "0=Speed;1=Absolute Time;");
    Answer lws;
    Ask(node.get(), FX::kInfoOptions, "Attributes", "Affects LWS Only", lws);
    EXPECT_EQ(OptionsText(lws.request.m_options), "0=No;1=Yes;");
    Answer widget;
    Ask(node.get(), FX::kInfoWidget, "Attributes", "Affects LWS Only", widget);
    EXPECT_EQ(widget.request.m_widget, FX::kWidgetDropDown);
}

TEST(FwdTimeStretchNode, StoredEditorEnableBecomesOneOnInitialise)
{
    PlayerDocument document;
    float editorEnabled = 0.0f;
    Ref<FwdFX::FwdTimeStretchNode> node(document.Create<FwdFX::FwdTimeStretchNode>(kTimeStretchId, false));
    FX::PropertyNumber* stored = node->AddPropertyFloat("Editor Attributes", "Time Stretch Enabled", "0", &editorEnabled);
    ASSERT_TRUE(node->Initialise());
    EXPECT_FLOAT_EQ(stored->GetValue(0), 1.0f);
    EXPECT_FLOAT_EQ(editorEnabled, 1.0f);
    EXPECT_FLOAT_EQ(Number(node.get(), "Attributes", "Time Stretch Enabled")->GetValue(0), 1.0f);
}

} // namespace FwdModifierNodesTests
