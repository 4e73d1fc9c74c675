// The framework nodes of the special cameras: "UV Camera" and "VR Headset Camera": their
// rows, properties in order with their defaults, the property answers, and what reaches
// the engine camera.
#include "FXBase/Property/PropertyGroup.h"
#include "FwdNodeTestUtil.h"
#include "fwdfx/FwdHMDCamera.h"
#include "fwdfx/FwdUVCamera.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace FwdSpecialCamerasTests {

namespace FX = Orvane::FXBase;
namespace SG = Orvane::Scenegraph;
namespace FwdFX = Orvane::FwdFX;
using FwdFX::Testing::Answer;
using FwdFX::Testing::Ask;
using FwdFX::Testing::Edit;
using FwdFX::Testing::OptionsText;
using FwdFX::Testing::PlayerDocument;

constexpr const char* kUVCameraId = "64FE2F45-2BFE-4A28-B7D6-7FBA86742317";
constexpr const char* kHMDCameraId = "D69B4725-37C7-473B-8424-7FEFC57AB0B1";

// "name=default" of every property of the group, in declaration order.
std::vector<std::string> GroupText(FX::Node* node, const char* group)
{
    std::vector<std::string> out;
    FX::PropertyGroup* found = node->FindGroup(group);
    EXPECT_NE(found, nullptr) << group;
    if (!found)
        return out;
    for (uint32_t i = 0; i < found->GetNumProperties(); ++i)
        out.push_back(found->GetProperty(i)->GetName() + "=" + found->GetProperty(i)->GetDefaultValueText());
    return out;
}

TEST(FwdUVCamera, RowPropertiesAndAnswers)
{
    PlayerDocument document;
    auto* node = document.Create<FwdFX::FwdUVCamera>(kUVCameraId);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->GetClassInfo().m_name, "UV Camera");
    EXPECT_EQ(node->GetClassInfo().m_description, "UV Camera Node");
    EXPECT_EQ(node->GetClassInfo().m_category, "Cameras");
    EXPECT_STREQ(node->GetTypeName(), "UV Camera");
    EXPECT_EQ(GroupText(node, "Attributes"),
              (std::vector<std::string>{"UV Channel=0", "Flip X=0", "Flip Y=0", "Invert Normals=0",
                                        "UV Border (Pixels)=0", "Priority=0"}));
    Answer options;
    Ask(node, FX::kInfoOptions, "Attributes", "UV Channel", options);
    EXPECT_EQ(OptionsText(options.request.m_options), "0=Colour;1=Diffuse (Lightmap);2=Colour - Original UVs;");
    for (const char* name : {"Flip X", "Flip Y", "Invert Normals"}) {
        Answer widget;
        Ask(node, FX::kInfoWidget, "Attributes", name, widget);
        EXPECT_TRUE(widget.answered) << name;
        EXPECT_EQ(widget.request.m_widget, FX::kWidgetCheckBox) << name;
    }
    Answer dropDown;
    Ask(node, FX::kInfoWidget, "Attributes", "UV Channel", dropDown);
    EXPECT_EQ(dropDown.request.m_widget, FX::kWidgetDropDown);
    node->Release();

    auto* own = new FwdFX::FwdUVCamera();
    EXPECT_EQ(own->GetName(), "UV Camera");
    EXPECT_EQ(own->GetColour(), 0xFFAAAAu);
    own->Release();
}

TEST(FwdUVCamera, SettingsReachTheEngineCameraAndPriorityIsBound)
{
    PlayerDocument document;
    auto* node = document.Create<FwdFX::FwdUVCamera>(kUVCameraId);
    ASSERT_NE(node, nullptr);
    Edit(node, "Attributes", "UV Channel", "2");
    Edit(node, "Attributes", "Flip X", "1");
    Edit(node, "Attributes", "Flip Y", "1");
    Edit(node, "Attributes", "Invert Normals", "1");
    Edit(node, "Attributes", "UV Border (Pixels)", "7");
    Edit(node, "Attributes", "Priority", "4");
    SG::UVCameraNode& engine = node->GetUVCamera();
    EXPECT_EQ(engine.m_uvChannel, 2);
    EXPECT_EQ(engine.m_flipX, 1);
    EXPECT_EQ(engine.m_flipY, 1);
    EXPECT_EQ(engine.m_invertNormals, 1);
    EXPECT_EQ(engine.m_uvBorder, 7);
    EXPECT_FLOAT_EQ(engine.m_priority.GetDefaultValue(), 4.0f);
    EXPECT_EQ(engine.GetName(), node->GetName());
    node->Release();
}

TEST(FwdUVCamera, BorderStoredUnderTheOldNameLoads)
{
    PlayerDocument factories;
    FX::Document document;
    ASSERT_TRUE(document.Initialise());
    auto* node = dynamic_cast<FwdFX::FwdUVCamera*>(FwdFX::Testing::LoadSingleNode(
        document, kUVCameraId,
        "\t\t<GRP name=\"Attributes\">\n"
        "\t\t\t<PRP name=\"Gutter Fill Amount (Pixels)\" propertyType=\"0\" value=\"5\">\n"
        "\t\t\t</PRP>\n\t\t</GRP>\n"));
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->FindProperty("Attributes", "UV Border (Pixels)")->GetValueString(), "5");
    EXPECT_EQ(node->GetUVCamera().m_uvBorder, 5);
}

TEST(FwdHMDCamera, RowPropertiesAnswersAndEngineSettings)
{
    PlayerDocument document;
    auto* node = document.Create<FwdFX::FwdHMDCamera>(kHMDCameraId);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->GetClassInfo().m_name, "VR Headset Camera");
    EXPECT_EQ(node->GetClassInfo().m_description, "VR Headset Camera Node");
    EXPECT_STREQ(node->GetTypeName(), "Camera");
    EXPECT_EQ(GroupText(node, "Attributes"),
              (std::vector<std::string>{"Focal Plane Distance=10", "Focal Range=8", "Focal Bluriness=1",
                                        "Near Clip=0.1", "Far Clip=300", "Priority=0", "Recentre Headset X To 0=0",
                                        "Recentre Headset Y To 0=0", "Recentre Headset Z To 0=0", "Shader=0"}));
    EXPECT_EQ(GroupText(node, "Dynamic Resolution"),
              (std::vector<std::string>{"Use Dynamic Resolution Scaling=0", "Dynamic Min Scale=0.5",
                                        "Dynamic Max Scale=1.0"}));
    for (const char* name : {"Recentre Headset X To 0", "Recentre Headset Z To 0"}) {
        Answer widget;
        Ask(node, FX::kInfoWidget, "Attributes", name, widget);
        EXPECT_EQ(widget.request.m_widget, FX::kWidgetCheckBox) << name;
    }
    Answer range;
    Ask(node, FX::kInfoRange, "Attributes", "Near Clip", range);
    EXPECT_FLOAT_EQ(range.request.m_rangeMax, 10000.0f);
    Answer shader;
    Ask(node, FX::kInfoResourceTypes, "Attributes", "Shader", shader);
    EXPECT_TRUE(shader.answered);

    Edit(node, "Attributes", "Recentre Headset Y To 0", "1");
    Edit(node, "Dynamic Resolution", "Use Dynamic Resolution Scaling", "1");
    Edit(node, "Dynamic Resolution", "Dynamic Min Scale", "0.25");
    Edit(node, "Attributes", "Far Clip", "500");
    Orvane::Fwd::HMDCameraNode& engine = node->GetHMDCamera();
    EXPECT_EQ(engine.m_recentre[0], 0);
    EXPECT_EQ(engine.m_recentre[1], 1);
    EXPECT_EQ(engine.m_dynamicScaling, 1);
    EXPECT_FLOAT_EQ(engine.m_dynamicMinScale.GetDefaultValue(), 0.25f);
    EXPECT_FLOAT_EQ(engine.m_farClipEnvelope.GetDefaultValue(), 500.0f);
    EXPECT_EQ(engine.GetName(), node->GetName());
    node->Release();

    auto* own = new FwdFX::FwdHMDCamera();
    EXPECT_EQ(own->GetName(), "VR Headset Camera");
    EXPECT_EQ(own->GetColour(), 0xFFAAAAu);
    own->Release();
}

} // namespace FwdSpecialCamerasTests
