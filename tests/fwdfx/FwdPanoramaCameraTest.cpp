// The "VR 360 Camera" framework node: its row, properties in order with their defaults, the
// property answers, and what reaches the engine panorama camera.
#include "FXBase/Property/PropertyGroup.h"
#include "FwdNodeTestUtil.h"
#include "fwdfx/FwdPanoramaCamera.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace FwdPanoramaCameraTests {

namespace FX = Orvane::FXBase;
namespace FwdFX = Orvane::FwdFX;
using FwdFX::Testing::Answer;
using FwdFX::Testing::Ask;
using FwdFX::Testing::Edit;
using FwdFX::Testing::OptionsText;
using FwdFX::Testing::PlayerDocument;

constexpr const char* kPanoramaCameraId = "C95D588B-946C-4C8B-B5BB-923889630EDB";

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

TEST(FwdPanoramaCamera, RowPropertiesAndAnswers)
{
    PlayerDocument document;
    auto* node = document.Create<FwdFX::FwdPanoramaCamera>(kPanoramaCameraId);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->GetClassInfo().m_name, "VR 360 Camera");
    EXPECT_EQ(node->GetClassInfo().m_description, "VR 360 Camera Node");
    EXPECT_EQ(node->GetClassInfo().m_category, "Cameras");
    EXPECT_STREQ(node->GetTypeName(), "VR 360 Camera");
    EXPECT_EQ(GroupText(node, "Attributes"),
              (std::vector<std::string>{
                  "Focal Plane Distance=10", "Focal Range=8", "Focal Bluriness=1", "Near Clip=0.1", "Far Clip=300",
                  "Priority=0", "Interoccular Distance=0.05", "Convergence Distance=10", "Max Near Separation=1",
                  "VR180 Mask Angle=100", "VR180 Warp Amount=1", "VR180 Zoom=0", "Mesh U Scale=1", "Mesh V Scale=1",
                  "Projection Mode=0", "Stereoscopic=0", "Stereo Layout=0", "Cube Face Resolution=1024",
                  "Invert X=1", "Invert Y=0", "Shader=0"}));
    Answer modes;
    Ask(node, FX::kInfoOptions, "Attributes", "Projection Mode", modes);
    EXPECT_EQ(OptionsText(modes.request.m_options),
              "0=360 (Equirectangular);1=180 (Fisheye);2=Cube, 6x1;3=Cube, 3x2;4=Cube, 2x3;5=180 (Warped);"
              "6=Camera Object (Positions);7=Camera Object (Uvs);");
    Answer layouts;
    Ask(node, FX::kInfoOptions, "Attributes", "Stereo Layout", layouts);
    EXPECT_EQ(OptionsText(layouts.request.m_options), "0=Top / Bottom;1=Side by Side;");
    for (const char* name : {"Stereoscopic", "Invert X", "Invert Y"}) {
        Answer widget;
        Ask(node, FX::kInfoWidget, "Attributes", name, widget);
        EXPECT_EQ(widget.request.m_widget, FX::kWidgetCheckBox) << name;
    }
    Answer dropDown;
    Ask(node, FX::kInfoWidget, "Attributes", "Projection Mode", dropDown);
    EXPECT_EQ(dropDown.request.m_widget, FX::kWidgetDropDown);
    Answer range;
    Ask(node, FX::kInfoRange, "Attributes", "Far Clip", range);
    EXPECT_FLOAT_EQ(range.request.m_rangeMax, 100000.0f);
    Answer shader;
    Ask(node, FX::kInfoResourceTypes, "Attributes", "Shader", shader);
    EXPECT_TRUE(shader.answered);

    // In-use rules.
    struct Rule {
        const char* property;
        const char* switchName;
        const char* on;
    };
    const Rule rules[] = {{"Convergence Distance", "Stereoscopic", "1"},
                          {"VR180 Zoom", "Projection Mode", "5"},
                          {"Mesh V Scale", "Projection Mode", "7"}};
    for (const Rule& rule : rules) {
        SCOPED_TRACE(rule.property);
        Edit(node, "Attributes", rule.switchName, "0");
        Answer off;
        Ask(node, FX::kInfoEnabled, "Attributes", rule.property, off);
        EXPECT_FALSE(off.request.m_enabled);
        Edit(node, "Attributes", rule.switchName, rule.on);
        Answer in;
        Ask(node, FX::kInfoEnabled, "Attributes", rule.property, in);
        EXPECT_TRUE(in.request.m_enabled);
    }
    node->Release();

    auto* own = new FwdFX::FwdPanoramaCamera();
    EXPECT_EQ(own->GetName(), "VR 360 Camera");
    EXPECT_EQ(own->GetColour(), 0xFFAAAAu);
    own->Release();
}

TEST(FwdPanoramaCamera, SettingsReachTheEngineCameraAndTheFaceSizeIsClamped)
{
    PlayerDocument document;
    auto* node = document.Create<FwdFX::FwdPanoramaCamera>(kPanoramaCameraId);
    ASSERT_NE(node, nullptr);
    Orvane::Fwd::PanoramaCameraNode& engine = node->GetPanoramaCamera();
    struct Case {
        const char* value;
        int32_t faceSize;
    };
    for (const Case& c : {Case{"10000", 4096}, Case{"16", 64}, Case{"512", 512}}) {
        Edit(node, "Attributes", "Cube Face Resolution", c.value);
        EXPECT_EQ(engine.m_faceSize, c.faceSize) << c.value;
    }
    Edit(node, "Attributes", "Projection Mode", "3");
    Edit(node, "Attributes", "Stereoscopic", "1");
    Edit(node, "Attributes", "Stereo Layout", "1");
    Edit(node, "Attributes", "Invert Y", "1");
    Edit(node, "Attributes", "VR180 Mask Angle", "120");
    EXPECT_EQ(engine.m_projectionMode, 3);
    EXPECT_EQ(engine.m_stereoscopic, 1);
    EXPECT_EQ(engine.m_stereoLayout, 1);
    // The framework default mirrors the 360 image.
    EXPECT_EQ(engine.m_invertX, 1);
    EXPECT_EQ(engine.m_invertY, 1);
    EXPECT_FALSE(engine.IsOrthographic());
    EXPECT_FLOAT_EQ(engine.m_vr180MaskAngle.GetDefaultValue(), 120.0f);
    EXPECT_FLOAT_EQ(engine.m_convergenceDistance.GetDefaultValue(), 10.0f);
    EXPECT_EQ(engine.GetName(), node->GetName());
    node->Release();
}

} // namespace FwdPanoramaCameraTests
