// The "Rigid Body" framework node and the rigid-body property set: its catalogue row, old
// property names, editable dimensions by shape, the simulation-root rule, what reaches the
// engine node and when the node is ready.
#include "FwdNodeTestUtil.h"

#include "FXBase/Property/PropertyGroup.h"
#include "fwd/RigidBodyNode.h"
#include "fwdfx/FwdRigidBodyNode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace FwdRigidBodyNodeTests {

namespace FX = Orvane::FXBase;
namespace Fwd = Orvane::Fwd;
namespace FwdFX = Orvane::FwdFX;
using FwdFX::Testing::Answer;
using FwdFX::Testing::Ask;
using FwdFX::Testing::Edit;
using FwdFX::Testing::OptionsText;
using FwdFX::Testing::PlayerDocument;

constexpr const char* kRigidBodyId = "6B0E0D4A-4B75-4094-9576-4B2F89606B95";

class RigidBodyFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_node = m_document.Create<FwdFX::FwdRigidBodyNode>(kRigidBodyId);
        ASSERT_NE(m_node, nullptr);
    }
    void TearDown() override
    {
        if (m_node) {
            m_node->GetRigidBodyEngineNode().RemoveParent(&m_root);
            m_node->Release();
        }
    }
    // Puts the engine node under a rigid-body root.
    void UnderRoot() { m_node->GetRigidBodyEngineNode().AddParent(&m_root); }
    bool Enabled(const char* group, const char* name)
    {
        Answer answer;
        Ask(m_node, FX::kInfoEnabled, group, name, answer);
        return answer.request.m_enabled;
    }

    PlayerDocument m_document;
    Fwd::RigidBodyRootNode m_root;
    FwdFX::FwdRigidBodyNode* m_node = nullptr;
};

TEST_F(RigidBodyFixture, RowPropertiesAndCompatibleRoot)
{
    EXPECT_EQ(m_node->GetClassInfo().m_name, "Rigid Body");
    EXPECT_EQ(m_node->GetClassInfo().m_category, "Physics");
    EXPECT_EQ(m_node->GetName(), "Rigid Body");
    EXPECT_STREQ(m_node->GetTypeName(), "Rigid Body");
    EXPECT_EQ(m_node->GetRigidBodyEngineNode().GetTypeId(), 3u * 2309u);
    auto* constructed = static_cast<FwdFX::FwdRigidBodyNode*>(FwdFX::FwdNodeCatalogue(5, 611));
    EXPECT_EQ(constructed->GetColour(), 0x508AFFu);
    constructed->Release();

    std::string declared;
    for (const char* groupName : {"Attributes", "Physics Attributes"}) {
        const FX::PropertyGroup* group = m_node->FindGroup(groupName);
        ASSERT_NE(group, nullptr);
        for (uint32_t i = 0; i < group->GetNumProperties(); ++i)
            declared += group->GetProperty(i)->GetName() + "=" + group->GetProperty(i)->GetDefaultValueText() + ";";
        declared += "|";
    }
    EXPECT_EQ(declared, "Dynamics Mode=1;Dynamics Transform For Rendering Only (Faster)=0;Rigid Body Shape=3;"
                        "Rigid Body Sphere Radius=1.0;Rigid Body Box Size X=1.0;Rigid Body Box Size Y=1.0;"
                        "Rigid Body Box Size Z=1.0;Rigid Body Convex Hull Mode=4;Show Rigid Body=0;|"
                        "Friction=0.05;Bounciness=0.5;Density=1;Spin X=1;Spin Y=1;Spin Z=1;|");

    std::vector<std::string> compatible;
    m_node->GetCompatibleClassIds(compatible);
    EXPECT_EQ(compatible, std::vector<std::string>{"BB4DED8F-7B60-4589-9907-F1E9B39BBA9B"});
}

TEST_F(RigidBodyFixture, EditableDimensionsFollowTheShapeUnderARoot)
{
    UnderRoot();
    const struct {
        const char* shape;
        bool radius;
        bool box;
        bool hull;
    } cases[] = {
        {"0", true, false, false}, {"1", false, false, false}, {"2", false, true, false},
        {"3", false, false, true}, {"4", false, false, false},
    };
    for (const auto& c : cases) {
        Edit(m_node, "Attributes", "Rigid Body Shape", c.shape);
        EXPECT_EQ(Enabled("Attributes", "Rigid Body Sphere Radius"), c.radius) << c.shape;
        for (const char* size : {"Rigid Body Box Size X", "Rigid Body Box Size Y", "Rigid Body Box Size Z"})
            EXPECT_EQ(Enabled("Attributes", size), c.box) << c.shape << " " << size;
        EXPECT_EQ(Enabled("Attributes", "Rigid Body Convex Hull Mode"), c.hull) << c.shape;
        EXPECT_TRUE(Enabled("Attributes", "Dynamics Mode"));
    }
}

TEST_F(RigidBodyFixture, WithoutARootTheGroupIsNotEditable)
{
    Edit(m_node, "Attributes", "Rigid Body Shape", "0");
    for (const char* name : {"Dynamics Mode", "Rigid Body Shape", "Rigid Body Sphere Radius", "Show Rigid Body"})
        EXPECT_FALSE(Enabled("Attributes", name)) << name;
    // The physics group is not the set's group.
    EXPECT_TRUE(Enabled("Physics Attributes", "Density"));
}

TEST_F(RigidBodyFixture, PropertyAnswers)
{
    Answer modes;
    Ask(m_node, FX::kInfoOptions, "Attributes", "Dynamics Mode", modes);
    EXPECT_EQ(OptionsText(modes.request.m_options), "0=Static;1=Kinematic;2=Dynamic;3=Disabled;");
    Answer hulls;
    Ask(m_node, FX::kInfoOptions, "Attributes", "Rigid Body Convex Hull Mode", hulls);
    ASSERT_EQ(hulls.request.m_options.GetCount(), 7u);
    EXPECT_EQ(hulls.request.m_options.Get(3).m_label, "14 Faces (Capsule) - X-Axis");
    EXPECT_EQ(hulls.request.m_options.Get(6).m_label, "18 Faces (Rounded Box)");
    const struct {
        const char* name;
        int32_t widget;
    } widgets[] = {{"Dynamics Mode", FX::kWidgetDropDown},
                   {"Rigid Body Shape", FX::kWidgetDropDown},
                   {"Rigid Body Convex Hull Mode", FX::kWidgetDropDown},
                   {"Show Rigid Body", FX::kWidgetCheckBox},
                   {"Dynamics Transform For Rendering Only (Faster)", FX::kWidgetCheckBox}};
    for (const auto& w : widgets) {
        Answer answer;
        Ask(m_node, FX::kInfoWidget, "Attributes", w.name, answer);
        EXPECT_TRUE(answer.answered) << w.name;
        EXPECT_EQ(answer.request.m_widget, w.widget) << w.name;
    }
}

TEST_F(RigidBodyFixture, SettingsReachTheEngineNode)
{
    Edit(m_node, "Attributes", "Dynamics Mode", "2");
    Edit(m_node, "Attributes", "Rigid Body Box Size Y", "2.5");
    Edit(m_node, "Attributes", "Show Rigid Body", "1");
    Edit(m_node, "Physics Attributes", "Spin Z", "4");
    Fwd::RigidBodyNode& engine = m_node->GetRigidBodyEngineNode();
    EXPECT_EQ(engine.m_shape.m_dynamicsMode, 2);
    EXPECT_EQ(engine.m_shape.m_applyDynamicsToTransform, 1);
    EXPECT_FLOAT_EQ(engine.m_shape.m_boxSizeY.GetDefaultValue(), 2.5f);
    EXPECT_EQ(engine.m_showRigidBody, 1);
    EXPECT_FLOAT_EQ(engine.m_physics.m_spinZ.GetDefaultValue(), 4.0f);
    Edit(m_node, "Attributes", "Dynamics Transform For Rendering Only (Faster)", "1");
    EXPECT_EQ(engine.m_shape.m_applyDynamicsToTransform, 0);
    Edit(m_node, "Attributes", "Rigid Body Convex Hull Mode", "6");
    EXPECT_EQ(engine.m_shape.m_convexHullMode, 6);
}

TEST_F(RigidBodyFixture, ReadyWhenTheShapeNeedsNoObjectOrHasOne)
{
    for (const char* shape : {"0", "1", "2"}) {
        Edit(m_node, "Attributes", "Rigid Body Shape", shape);
        EXPECT_TRUE(m_node->IsReady()) << shape;
    }
    for (const char* shape : {"3", "4"}) {
        Edit(m_node, "Attributes", "Rigid Body Shape", shape);
        EXPECT_FALSE(m_node->IsReady()) << shape;
    }
    m_node->GetRigidBodyEngineNode().m_shape.m_objectCount = 1;
    EXPECT_TRUE(m_node->IsReady());
}

TEST(FwdRigidBodyNodeFile, OldPropertyNamesLoad)
{
    PlayerDocument document;
    FX::Node* loaded = FwdFX::Testing::LoadSingleNode(
        document.Get(), kRigidBodyId,
        "\t\t<GRP name=\"Attributes\">\n"
        "\t\t\t<PRP name=\"Mode\" propertyType=\"1\" numChannels=\"1\" value=\"2\">\n\t\t\t</PRP>\n"
        "\t\t\t<PRP name=\"Transform For Rendering Only (Faster)\" propertyType=\"1\" numChannels=\"1\" "
        "value=\"1\">\n\t\t\t</PRP>\n"
        "\t\t\t<PRP name=\"Shape\" propertyType=\"1\" numChannels=\"1\" value=\"2\">\n\t\t\t</PRP>\n"
        "\t\t\t<PRP name=\"Radius\" propertyType=\"1\" numChannels=\"1\" value=\"3\">\n\t\t\t</PRP>\n"
        "\t\t\t<PRP name=\"Size X\" propertyType=\"1\" numChannels=\"1\" value=\"4\">\n\t\t\t</PRP>\n"
        "\t\t\t<PRP name=\"Size Y\" propertyType=\"1\" numChannels=\"1\" value=\"5\">\n\t\t\t</PRP>\n"
        "\t\t\t<PRP name=\"Size Z\" propertyType=\"1\" numChannels=\"1\" value=\"6\">\n\t\t\t</PRP>\n"
        "\t\t\t<PRP name=\"Convex Hull Mode\" propertyType=\"1\" numChannels=\"1\" value=\"0\">\n\t\t\t</PRP>\n"
        "\t\t</GRP>\n");
    auto* node = dynamic_cast<FwdFX::FwdRigidBodyNode*>(loaded);
    ASSERT_NE(node, nullptr);
    const struct {
        const char* name;
        const char* value;
    } expected[] = {{"Dynamics Mode", "2"},
                    {"Dynamics Transform For Rendering Only (Faster)", "1"},
                    {"Rigid Body Shape", "2"},
                    {"Rigid Body Sphere Radius", "3.000000"},
                    {"Rigid Body Box Size X", "4.000000"},
                    {"Rigid Body Box Size Y", "5.000000"},
                    {"Rigid Body Box Size Z", "6.000000"},
                    {"Rigid Body Convex Hull Mode", "0"}};
    for (const auto& e : expected)
        EXPECT_EQ(node->FindProperty("Attributes", e.name)->GetValueString(), e.value) << e.name;
}

} // namespace FwdRigidBodyNodeTests
