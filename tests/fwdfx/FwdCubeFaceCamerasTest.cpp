// The framework nodes of the fisheye and cylindrical cameras: their rows, properties in
// order with their defaults, the property answers, and what reaches the engine camera
// (the face size clamped for the fisheye, kept as set for the cylindrical camera).
#include "FXBase/Property/PropertyGroup.h"
#include "FwdNodeTestUtil.h"
#include "fwdfx/FwdCylindricalCamera.h"
#include "fwdfx/FwdFishEyeCamera.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace FwdCubeFaceCamerasTests {

namespace FX = Orvane::FXBase;
namespace FwdFX = Orvane::FwdFX;
using FwdFX::Testing::Answer;
using FwdFX::Testing::Ask;
using FwdFX::Testing::Edit;
using FwdFX::Testing::PlayerDocument;

constexpr const char* kFishEyeId = "55153D13-41EB-452F-8F26-6AC84E308763";
constexpr const char* kCylindricalId = "0D206A91-6F08-462A-A5DD-D4484FD44B1F";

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

// The clip ranges and the shader resource class, answered alike by both node types.
void ExpectCommonAnswers(FX::Node* node)
{
    Answer nearRange;
    Ask(node, FX::kInfoRange, "Attributes", "Near Clip", nearRange);
    EXPECT_TRUE(nearRange.answered);
    EXPECT_FLOAT_EQ(nearRange.request.m_rangeMin, 0.0001f);
    EXPECT_FLOAT_EQ(nearRange.request.m_rangeMax, 10000.0f);
    Answer farRange;
    Ask(node, FX::kInfoRange, "Attributes", "Far Clip", farRange);
    EXPECT_FLOAT_EQ(farRange.request.m_rangeMax, 100000.0f);
    Answer shader;
    Ask(node, FX::kInfoResourceTypes, "Attributes", "Shader", shader);
    ASSERT_TRUE(shader.answered);
    ASSERT_EQ(shader.request.m_resourceClassIds.GetCount(), 1u);
    EXPECT_EQ(std::string(*shader.request.m_resourceClassIds.At(0)), "758CADC4-212C-43dc-BC58-25A46F00C252");
}

TEST(FwdFishEyeCamera, RowPropertiesAnswersAndEngineSettings)
{
    PlayerDocument document;
    auto* node = document.Create<FwdFX::FwdFishEyeCamera>(kFishEyeId);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->GetClassInfo().m_name, "Fisheye Camera");
    EXPECT_EQ(node->GetClassInfo().m_description, "Fisheye Camera Node");
    EXPECT_EQ(node->GetClassInfo().m_category, "Cameras");
    EXPECT_STREQ(node->GetTypeName(), "Fisheye Camera");
    EXPECT_EQ(GroupText(node, "Attributes"),
              (std::vector<std::string>{"Angle=180", "Focal Plane Distance=10", "Focal Range=8", "Focal Bluriness=1",
                                        "Near Clip=0.1", "Far Clip=300", "Priority=0", "Cube Face Resolution=1024",
                                        "Shader=0"}));
    ExpectCommonAnswers(node);

    Orvane::Fwd::FishEyeCameraNode& engine = node->GetFishEyeCamera();
    EXPECT_TRUE(engine.IsKindOf(31485u));
    struct Row {
        const char* text;
        int32_t faceSize;
    };
    for (const Row& row : {Row{"5000", 4096}, Row{"16", 64}, Row{"640", 640}}) {
        Edit(node, "Attributes", "Cube Face Resolution", row.text);
        EXPECT_EQ(engine.m_faceSize, row.faceSize) << row.text;
    }
    Edit(node, "Attributes", "Angle", "360");
    Edit(node, "Attributes", "Far Clip", "500");
    EXPECT_FLOAT_EQ(engine.m_angle.GetDefaultValue(), 360.0f);
    EXPECT_FLOAT_EQ(engine.m_farClipEnvelope.GetDefaultValue(), 500.0f);
    EXPECT_FALSE(engine.IsOrthographic());
    EXPECT_EQ(engine.GetCustomEffect(), nullptr);
    EXPECT_EQ(engine.GetName(), node->GetName());
    node->Release();

    auto* own = new FwdFX::FwdFishEyeCamera();
    EXPECT_EQ(own->GetName(), "Fisheye Camera");
    EXPECT_EQ(own->GetColour(), 0xFFAAAAu);
    own->Release();
}

TEST(FwdCylindricalCamera, RowPropertiesAnswersAndEngineSettings)
{
    PlayerDocument document;
    auto* node = document.Create<FwdFX::FwdCylindricalCamera>(kCylindricalId);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->GetClassInfo().m_name, "Cylindrical Camera");
    EXPECT_EQ(node->GetClassInfo().m_description, "Cylindrical Camera Node");
    EXPECT_STREQ(node->GetTypeName(), "Cylindrical Camera");
    EXPECT_EQ(GroupText(node, "Attributes"),
              (std::vector<std::string>{"Near Clip=0.1", "Far Clip=300", "Priority=0", "Cube Face Resolution=1024",
                                        "Shader=0"}));
    ExpectCommonAnswers(node);

    Orvane::Fwd::CylindricalCameraNode& engine = node->GetCylindricalCamera();
    EXPECT_TRUE(engine.IsKindOf(45165u));
    for (const char* text : {"8192", "16"}) {
        Edit(node, "Attributes", "Cube Face Resolution", text);
        EXPECT_EQ(engine.m_faceSize, std::stoi(text)) << text;
    }
    Edit(node, "Attributes", "Priority", "3");
    EXPECT_FLOAT_EQ(engine.m_priority.GetDefaultValue(), 3.0f);
    EXPECT_EQ(engine.m_invertX, 0);
    EXPECT_EQ(engine.m_invertY, 0);
    node->Release();

    auto* own = new FwdFX::FwdCylindricalCamera();
    EXPECT_EQ(own->GetName(), "Cylindrical Camera");
    EXPECT_EQ(own->GetColour(), 0xFFAAAAu);
    own->Release();
}

} // namespace FwdCubeFaceCamerasTests
