// The framework nodes "Camera Match Move" and "Hardware Tracking Camera": their rows, their
// properties in order with defaults, what reaches the engine cameras, and the tracked
// values read back into properties.
#include "FXBase/Property/Property.h"
#include "FXBase/Property/PropertyGroup.h"
#include "FwdNodeTestUtil.h"
#include "fwdfx/FwdCameraMatchMove.h"
#include "fwdfx/FwdNCAMCamera.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace FwdTrackingCamerasTests {

namespace FX = Orvane::FXBase;
namespace SG = Orvane::Scenegraph;
namespace FwdFX = Orvane::FwdFX;
using FwdFX::Testing::Answer;
using FwdFX::Testing::Ask;
using FwdFX::Testing::Edit;
using FwdFX::Testing::PlayerDocument;

constexpr const char* kMatchMoveId = "9E18528B-770E-4267-B3D8-C8FDC6F253F7";
constexpr const char* kTrackingId = "02974F4E-7E2D-4B17-8729-0A0C76D66B94";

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

std::string ValueText(FX::Node* node, const char* name)
{
    char buffer[64] = {};
    node->FindProperty("Tracked Properties", name)->GetValueText(buffer, sizeof(buffer));
    return buffer;
}

TEST(FwdTrackingCameras, MatchMoveRowPropertiesAndEngineValues)
{
    PlayerDocument document;
    Ref node(document.Create<FwdFX::FwdCameraMatchMove>(kMatchMoveId));
    ASSERT_NE(node.get(), nullptr);
    EXPECT_STREQ(node->GetTypeName(), "Camera Match Move");
    EXPECT_EQ(node->GetClassInfo().m_category, "Test");
    EXPECT_EQ(node->GetClassInfo().m_description, "Match Move Camera Node");
    EXPECT_EQ(GroupText(node.get(), "Attributes"),
              (std::vector<std::string>{"Zoom=3.2", "Focal Plane Distance=10", "Focal Range=8", "Focal Bluriness=1",
                                        "Near Clip=0.1", "Far Clip=300", "Priority=0", "Display Head Index=0",
                                        "Orthographic=0"}));
    auto& engine = *static_cast<Orvane::Fwd::CameraMatchMoveNode*>(node->GetEngineNode());
    EXPECT_FLOAT_EQ(engine.FindEnvelope("Zoom")->GetDefaultValue(), 3.2f);
    Edit(node.get(), "Attributes", "Display Head Index", "2");
    EXPECT_EQ(engine.m_viewIndex, 2);
    Edit(node.get(), "Attributes", "Orthographic", "1");
    EXPECT_TRUE(engine.m_orthographic);
    Answer answer;
    Ask(node.get(), FX::kInfoWidget, "Attributes", "Orthographic", answer);
    EXPECT_EQ(answer.request.m_widget, FX::kWidgetCheckBox);
}

TEST(FwdTrackingCameras, TrackingCameraPropertiesSwitchesAndReadBack)
{
    PlayerDocument document;
    Ref node(document.Create<FwdFX::FwdNCAMCamera>(kTrackingId));
    ASSERT_NE(node.get(), nullptr);
    EXPECT_STREQ(node->GetTypeName(), "Hardware Tracking Camera");
    EXPECT_EQ(node->GetClassInfo().m_category, "Cameras");
    EXPECT_EQ(GroupText(node.get(), "Tracked Properties"),
              (std::vector<std::string>{"Tracked Position X=0", "Tracked Position Y=0", "Tracked Position Z=0",
                                        "Tracked Rotation X=0", "Tracked Rotation Y=0", "Tracked Rotation Z=0",
                                        "Tracked Timecode=0"}));
    EXPECT_EQ(GroupText(node.get(), "Attributes"),
              (std::vector<std::string>{"Focal Plane Distance=10", "Focal Range=8", "Focal Bluriness=1",
                                        "Near Clip=0.1", "Far Clip=10000", "Priority=0", "Field Of View=60",
                                        "FOV Offset=0", "Use Colour Data=0", "Use Depth Data=0",
                                        "Use Distort Data=1", "Override FOV=0", "Rotation Order=2",
                                        "Lock Aspect Ratio=1", "Aspect Ratio=1.777", "Overscan Amount=0",
                                        "Shader=0"}));

    auto& engine = static_cast<FwdFX::FwdNCAMCamera*>(node.get())->GetOwnCamera();
    // The framework defaults: composite off, lens pass on.
    EXPECT_EQ(engine.m_useColourData, 0);
    EXPECT_EQ(engine.m_useDepthData, 0);
    EXPECT_EQ(engine.m_useDistortData, 1);
    EXPECT_EQ(engine.m_lockAspectRatio, 1);
    EXPECT_FLOAT_EQ(engine.FindEnvelope("Far Clip")->GetDefaultValue(), 10000.0f);
    Edit(node.get(), "Attributes", "Rotation Order", "4");
    EXPECT_EQ(engine.m_rotationOrder, 4);
    Edit(node.get(), "Attributes", "Override FOV", "1");
    EXPECT_EQ(engine.m_overrideFov, 1);

    Answer options;
    Ask(node.get(), FX::kInfoOptions, "Attributes", "Rotation Order", options);
    EXPECT_EQ(FwdFX::Testing::OptionsText(options.request.m_options), "0=XYZ;1=XZY;2=YXZ;3=YZX;4=ZXY;5=ZYX;");

    engine.m_trackedPosition[1] = 2.5f;
    engine.m_trackedRotation[2] = -45.0f;
    engine.m_trackedTimecode = 12.5;
    static_cast<FwdFX::FwdNCAMCamera*>(node.get())->ReadBackTrackedValues(engine);
    EXPECT_EQ(ValueText(node.get(), "Tracked Position Y"), "2.500000");
    EXPECT_EQ(ValueText(node.get(), "Tracked Rotation Z"), "-45.000000");
    const int32_t frames = static_cast<int32_t>(12.5 * FX::Document::GetCurrentTimeBase());
    EXPECT_EQ(ValueText(node.get(), "Tracked Timecode"), std::to_string(frames));
}

} // namespace FwdTrackingCamerasTests
