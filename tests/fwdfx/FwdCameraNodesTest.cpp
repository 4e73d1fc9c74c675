// The framework camera nodes: "Camera", "Orbit Camera", "Camera Focus Target", "Region
// Camera", "Multi Camera" and "Proxy Camera": their rows, properties in order with their
// defaults and groups, the property answers, what reaches the engine camera, and "Set To
// Current View".
#include "FXBase/Application/ProcessContext.h"
#include "FXBase/Property/PropertyGroup.h"
#include "FwdNodeTestUtil.h"
#include "fwdfx/FwdCamera.h"
#include "fwdfx/FwdMultiCamera.h"
#include "fwdfx/FwdProxyCamera.h"
#include "fwdfx/FwdRegionCamera.h"
#include "scenegraph/Scene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace FwdCameraNodesTests {

namespace FX = Orvane::FXBase;
namespace SG = Orvane::Scenegraph;
namespace FwdFX = Orvane::FwdFX;
using FwdFX::Testing::Answer;
using FwdFX::Testing::Ask;
using FwdFX::Testing::Edit;
using FwdFX::Testing::Number;
using FwdFX::Testing::OptionsText;
using FwdFX::Testing::PlayerDocument;
using FwdFX::Testing::RootLayer;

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

constexpr const char* kCameraId = "A1F00298-AE71-43C2-B044-72FFE4D19DB0";
constexpr const char* kOrbitId = "8D002970-D63D-4E31-8025-EB23CC810907";
constexpr const char* kFocusId = "9862A93D-0576-4F99-91A2-7211AE9466FD";
constexpr const char* kRegionId = "8F0E020A-9D6A-46E7-8923-85C38220B015";
constexpr const char* kMultiId = "FAB5930A-CAB4-434C-B924-EA358832463A";
constexpr const char* kProxyId = "2EC023AB-B872-4ACE-A6FC-C06910DDF55E";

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

const std::vector<std::string> kCameraProperties = {
    "Zoom=3.2",          "Field Of View Y=35", "Use Field Of View Y=0", "Use Field Of View Y As X=0",
    "Focal Plane Distance=10", "Focal Range=8", "Focal Bluriness=1",   "Near Clip=0.1",
    "Far Clip=300",      "Priority=0",         "Orthographic=0",        "Lock Aspect Ratio=0",
    "Aspect Ratio=1.777", "Film Offset X=0",   "Film Offset Y=0"};

TEST(FwdCameraNodes, RowsCreateTheirClassesAndTheNodesNameThemselves)
{
    PlayerDocument document;
    struct Row {
        const char* id;
        const char* rowName;
        const char* typeName;
    };
    const Row rows[] = {{kCameraId, "Camera", "Camera"},
                        {kOrbitId, "Orbit Camera", "Camera"},
                        {kFocusId, "Camera Focus Target", "Camera Focus Target"},
                        {kMultiId, "Multi Camera", "Multi Camera"},
                        {kProxyId, "Proxy Camera", "Proxy Camera"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        Ref node(document.Create<FwdFX::FwdBaseNode>(row.id));
        ASSERT_NE(node.get(), nullptr);
        EXPECT_EQ(node->GetClassInfo().m_name, row.rowName);
        EXPECT_STREQ(node->GetTypeName(), row.typeName);
        EXPECT_EQ(node->GetClassInfo().m_category, "Cameras");
        EXPECT_EQ(node->GetColour(), 0xFF9966u) << "the registry colour";
    }
    Ref region(document.Create<FwdFX::FwdRegionCamera>(kRegionId));
    ASSERT_NE(region.get(), nullptr);
    EXPECT_STREQ(region->GetTypeName(), "Region Camera");
    EXPECT_EQ(region->GetClassInfo().m_description, "Region Camera Node");

    // Before the factory gives them the row's name and colour, the nodes carry their own.
    const struct {
        FX::Node* node;
        const char* name;
        uint32_t colour;
    } own[] = {{new FwdFX::FwdCamera(), "Camera", 0xFFAAAA},
               {new FwdFX::FwdOrbitCamera(), "Camera", 0xFFAAAA},
               {new FwdFX::FwdRegionCamera(), "Camera", 0xFFAAAA},
               {new FwdFX::FwdMultiCamera(), "Multi Camera", 0xFFAAAA},
               {new FwdFX::FwdProxyCamera(), "Proxy Camera", 0xFFAAAA},
               {new FwdFX::FwdCameraFocusNode(), "Camera Focus Target", 0}};
    for (const auto& o : own) {
        EXPECT_EQ(o.node->GetName(), o.name);
        if (o.colour != 0) {
            EXPECT_EQ(o.node->GetColour(), o.colour) << o.name;
        }
        o.node->Release();
    }
}

TEST(FwdCameraNodes, CameraAndOrbitCameraDeclareTheCameraPropertiesInOrder)
{
    PlayerDocument document;
    Ref camera(document.Create<FwdFX::FwdCamera>(kCameraId));
    Ref orbit(document.Create<FwdFX::FwdOrbitCamera>(kOrbitId));
    EXPECT_EQ(GroupText(camera.get(), "Attributes"), kCameraProperties);
    std::vector<std::string> orbitProperties = {"Distance=10"};
    orbitProperties.insert(orbitProperties.end(), kCameraProperties.begin(), kCameraProperties.end());
    EXPECT_EQ(GroupText(orbit.get(), "Attributes"), orbitProperties);
    EXPECT_NE(camera->FindProperty("Transform", "Position X"), nullptr);

    Ref focus(document.Create<FwdFX::FwdCameraFocusNode>(kFocusId));
    EXPECT_EQ(GroupText(focus.get(), "Attributes"), (std::vector<std::string>{"Focus Range=8", "DOF Amount=1"}));
}

TEST(FwdCameraNodes, TheFrameworkValuesReachTheEngineCamera)
{
    PlayerDocument document;
    Ref camera(document.Create<FwdFX::FwdCamera>(kCameraId));
    auto& engine = *static_cast<SG::CameraNode*>(camera->GetEngineNode());
    EXPECT_EQ(engine.GetName(), "Camera");
    const struct {
        const char* name;
        float value;
    } bound[] = {{"Zoom", 3.2f}, {"Near Clip", 0.1f}, {"Far Clip", 300.0f}};
    for (const auto& b : bound) {
        auto* envelope = engine.FindEnvelope(b.name);
        ASSERT_NE(envelope, nullptr) << b.name;
        EXPECT_FLOAT_EQ(envelope->GetDefaultValue(), b.value) << b.name;
    }
    EXPECT_FALSE(engine.m_orthographic);
    const struct {
        const char* property;
        const bool SG::CameraNode::*flag;
    } switches[] = {{"Orthographic", &SG::CameraNode::m_orthographic},
                    {"Lock Aspect Ratio", &SG::CameraNode::m_lockAspectRatio},
                    {"Use Field Of View Y", &SG::CameraNode::m_useFieldOfView},
                    {"Use Field Of View Y As X", &SG::CameraNode::m_fovIsHorizontal}};
    for (const auto& s : switches) {
        Edit(camera.get(), "Attributes", s.property, "1");
        EXPECT_TRUE(engine.*s.flag) << s.property;
        Edit(camera.get(), "Attributes", s.property, "0");
        EXPECT_FALSE(engine.*s.flag) << s.property;
    }
    Edit(camera.get(), "Attributes", "Far Clip", "450");
    EXPECT_FLOAT_EQ(engine.FindEnvelope("Far Clip")->GetDefaultValue(), 450.0f);

    // Into a target camera of another node; a target that is no camera leaves the own one.
    SG::CameraNode target;
    camera->SyncEngineNode(&target);
    EXPECT_FLOAT_EQ(target.FindEnvelope("Zoom")->GetDefaultValue(), 3.2f);
    EXPECT_EQ(target.GetName(), "Camera");

    Ref focus(document.Create<FwdFX::FwdCameraFocusNode>(kFocusId));
    auto& focusEngine = *static_cast<SG::CameraFocusNode*>(focus->GetEngineNode());
    Edit(focus.get(), "Attributes", "Focus Range", "3");
    EXPECT_FLOAT_EQ(focusEngine.m_focusRange.GetDefaultValue(), 3.0f);
    EXPECT_FLOAT_EQ(focusEngine.m_dofAmount.GetDefaultValue(), 1.0f);
}

TEST(FwdCameraNodes, PropertyAnswersFollowTheSwitches)
{
    PlayerDocument document;
    Ref camera(document.Create<FwdFX::FwdCamera>(kCameraId));
    for (const char* name : {"Orthographic", "Lock Aspect Ratio", "Use Field Of View Y", "Use Field Of View Y As X"}) {
        Answer answer;
        Ask(camera.get(), FX::kInfoWidget, "Attributes", name, answer);
        EXPECT_TRUE(answer.answered) << name;
        EXPECT_EQ(answer.request.m_widget, FX::kWidgetCheckBox) << name;
    }
    const struct {
        const char* name;
        float min;
        float max;
    } ranges[] = {{"Near Clip", 0.0001f, 10000.0f}, {"Far Clip", 0.0001f, 100000.0f}};
    for (const auto& r : ranges) {
        Answer answer;
        Ask(camera.get(), FX::kInfoRange, "Attributes", r.name, answer);
        EXPECT_TRUE(answer.answered);
        EXPECT_FLOAT_EQ(answer.request.m_rangeMin, r.min);
        EXPECT_FLOAT_EQ(answer.request.m_rangeMax, r.max);
    }
    // (lock, use field of view) -> enabled states of Aspect Ratio, Field Of View Y, As X, Zoom.
    const struct {
        const char* lock;
        const char* useFov;
        bool aspect;
        bool fov;
        bool zoom;
    } states[] = {{"0", "0", false, false, true}, {"1", "0", true, false, true}, {"0", "1", false, true, false}};
    for (const auto& s : states) {
        SCOPED_TRACE(std::string(s.lock) + s.useFov);
        Edit(camera.get(), "Attributes", "Lock Aspect Ratio", s.lock);
        Edit(camera.get(), "Attributes", "Use Field Of View Y", s.useFov);
        const struct {
            const char* name;
            bool enabled;
        } expected[] = {{"Aspect Ratio", s.aspect},
                        {"Field Of View Y", s.fov},
                        {"Use Field Of View Y As X", s.fov},
                        {"Zoom", s.zoom}};
        for (const auto& e : expected) {
            Answer answer;
            Ask(camera.get(), FX::kInfoEnabled, "Attributes", e.name, answer);
            EXPECT_TRUE(answer.answered) << e.name;
            EXPECT_EQ(answer.request.m_enabled, e.enabled) << e.name;
        }
    }
    std::vector<FX::NodeAction> actions;
    camera->GetActions(actions);
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(actions[0].m_label, "Set To Current View");
}

TEST(FwdCameraNodes, SetToCurrentViewCopiesTheAssignedCameraButNotItself)
{
    PlayerDocument document;
    RootLayer layer;
    auto* camera = document.Create<FwdFX::FwdCamera>(kCameraId);
    layer.Add(camera);
    SG::Scene* scene = layer.Root()->GetEngineScene();
    ASSERT_NE(scene, nullptr);

    // Without an assigned camera, and with the own camera assigned: nothing changes.
    camera->ExecuteAction("Set To Current View");
    auto* own = static_cast<SG::BaseCameraNode*>(camera->GetEngineNode());
    own->m_world.SetTranslation(9.0f, 9.0f, 9.0f);
    scene->m_cameraOverride = own;
    camera->ExecuteAction("Set To Current View");
    EXPECT_EQ(Number(camera, "Transform", "Position X")->GetValue(0), 0.0f);

    SG::CameraNode viewer;
    viewer.m_world.SetTranslation(1.0f, 2.0f, 3.0f);
    viewer.m_worldRotation = Orvane::Core::Vector3(20.0f, 10.0f, 30.0f); // pitch, heading, bank
    scene->m_cameraOverride = &viewer;
    camera->ExecuteAction("Another Action");
    EXPECT_EQ(Number(camera, "Transform", "Position X")->GetValue(0), 0.0f);
    camera->ExecuteAction("Set To Current View");
    const struct {
        const char* name;
        float value;
    } expected[] = {{"Position X", 1.0f},        {"Position Y", 2.0f},      {"Position Z", 3.0f},
                    {"Rotation Heading", 10.0f}, {"Rotation Pitch", 20.0f}, {"Rotation Bank", 30.0f}};
    for (const auto& e : expected)
        EXPECT_FLOAT_EQ(Number(camera, "Transform", e.name)->GetValue(0), e.value) << e.name;
    EXPECT_FLOAT_EQ(own->GetTransformEnvelope(SG::Node::kPositionY)->GetDefaultValue(), 2.0f)
        << "the change re-syncs the engine camera";
    scene->m_cameraOverride = nullptr;
}

TEST(FwdCameraNodes, RegionCameraPropertiesReachTheRegionCamera)
{
    PlayerDocument document;
    Ref region(document.Create<FwdFX::FwdRegionCamera>(kRegionId));
    EXPECT_EQ(GroupText(region.get(), "Attributes"),
              (std::vector<std::string>{"Top Left X=-10", "Top Left Y=-10", "Bottom Right X=10", "Bottom Right Y=10",
                                        "Distance=10", "Axis=2", "Near Clip=0.1", "Far Clip=300", "Priority=0",
                                        "Orthographic=0"}));
    EXPECT_EQ(GroupText(region.get(), "Depth Of Field"),
              (std::vector<std::string>{"Focal Plane Distance=10", "Focal Range=5", "Focal Bluriness=1"}));
    EXPECT_EQ(region->FindProperty("Transform", "Position X"), nullptr);

    auto& engine = *static_cast<SG::RegionCameraNode*>(region->GetEngineNode());
    EXPECT_FLOAT_EQ(engine.m_nearClipEnvelope.GetDefaultValue(), 0.1f);
    EXPECT_FLOAT_EQ(engine.m_focalRange.GetDefaultValue(), 5.0f);
    Edit(region.get(), "Attributes", "Axis", "1");
    Edit(region.get(), "Attributes", "Orthographic", "1");
    Edit(region.get(), "Attributes", "Bottom Right X", "4");
    EXPECT_EQ(engine.m_axis, 1);
    EXPECT_TRUE(engine.m_orthographic);
    EXPECT_FLOAT_EQ(engine.m_bottomRightX.GetDefaultValue(), 4.0f);

    Answer options;
    Ask(region.get(), FX::kInfoOptions, "Attributes", "Axis", options);
    EXPECT_EQ(OptionsText(options.request.m_options), "0=X;1=Y;2=Z;");
    Answer widget;
    Ask(region.get(), FX::kInfoWidget, "Attributes", "Axis", widget);
    EXPECT_EQ(widget.request.m_widget, FX::kWidgetDropDown);
    Answer range;
    Ask(region.get(), FX::kInfoRange, "Attributes", "Far Clip", range);
    EXPECT_FLOAT_EQ(range.request.m_rangeMax, 100000.0f);
}

TEST(FwdCameraNodes, MultiCameraViewSizesAreHeldTo8192)
{
    PlayerDocument document;
    Ref multi(document.Create<FwdFX::FwdMultiCamera>(kMultiId));
    EXPECT_EQ(GroupText(multi.get(), "Attributes"),
              (std::vector<std::string>{"Width Resolution=0", "Height Resolution=0"}));
    auto& engine = *static_cast<SG::MultiCameraNode*>(multi->GetEngineNode());
    const struct {
        const char* text;
        int32_t used;
    } cases[] = {{"640", 640}, {"8192", 8192}, {"10000", 8192}, {"-1", 8192}, {"0", 0}};
    for (const auto& c : cases) {
        Edit(multi.get(), "Attributes", "Width Resolution", c.text);
        Edit(multi.get(), "Attributes", "Height Resolution", c.text);
        EXPECT_EQ(engine.m_viewWidth, c.used) << c.text;
        EXPECT_EQ(engine.m_viewHeight, c.used) << c.text;
    }
}

TEST(FwdCameraNodes, ProxyCameraTakesTheCameraOfTheProcessingContext)
{
    PlayerDocument document;
    Ref proxy(document.Create<FwdFX::FwdProxyCamera>(kProxyId));
    auto& engine = *static_cast<SG::ProxyCameraNode*>(proxy->GetEngineNode());
    EXPECT_EQ(proxy->FindGroup("Attributes"), nullptr);
    SG::CameraNode camera;
    SG::Node notACamera;
    FX::ProcessContext context;
    context.m_rootData = static_cast<Orvane::Core::BaseNode*>(&camera);
    proxy->Process(context);
    EXPECT_EQ(engine.m_proxiedCamera, &camera);
    context.m_rootData = static_cast<Orvane::Core::BaseNode*>(&notACamera);
    proxy->Process(context);
    EXPECT_EQ(engine.m_proxiedCamera, nullptr);
    context.m_rootData = static_cast<Orvane::Core::BaseNode*>(&engine);
    proxy->Process(context);
    EXPECT_FLOAT_EQ(engine.GetFarClip(), 1000.0f) << "standing in for itself counts as no camera";
    context.m_rootData = nullptr;
    proxy->Process(context);
    EXPECT_EQ(engine.m_proxiedCamera, nullptr);
}

} // namespace FwdCameraNodesTests
