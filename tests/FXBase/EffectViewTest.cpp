// The view-manipulation operations of effects: drag handles, camera navigation and
// transform drags, and the coefficient-curve drawing.

#include "FXBase/Application/dragobject/DragObjectManager.h"
#include "FXBase/Application/dragobject/DrawCommandList.h"
#include "FXBase/Application/Layer.h"
#include "FXBase/Application/MouseEvent.h"
#include "FXBase/Effect/BaseRootNode.h"
#include "FXBase/Effect/EffectView.h"
#include "FXBase/Property/PropertyNumber.h"
#include "FXBaseTestUtil.h"
#include "scenegraph/BaseCameraNode.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Orvane::FXBase::Testing {
namespace {

constexpr const char* kNames[9] = {"Position X",     "Position Y",    "Position Z",
                                   "Rotation Heading", "Rotation Pitch", "Rotation Bank",
                                   "Scale X",        "Scale Y",       "Scale Z"};

// A node with the "Transform" group whose engine node is a camera.
class ViewNode : public Effect {
public:
    ViewNode()
    {
        for (int i = 0; i < 9; ++i)
            AddPropertyFloat("Transform", kNames[i], i < 6 ? "0" : "1", &m_values[i]);
        SetName("Handle Node");
    }
    Scenegraph::BaseNode* GetEngineNode() override { return &m_engineNode; }
    Scenegraph::CameraNode m_engineNode;
    float m_values[9] = {};

protected:
    ~ViewNode() override = default;
};

float Value(Node* node, const char* group, const std::string& name)
{
    return static_cast<PropertyNumber*>(node->FindProperty(group, name))->GetValue(0);
}

void Set(Node* node, const char* group, const std::string& name, const char* text)
{
    Property* property = node->FindProperty(group, name);
    property->SetValueText(text);
    property->Evaluate(0.0f, true);
}

class EffectView : public ::testing::Test {
protected:
    EffectView()
    {
        layer->AddNode(root.get());
        layer->AddNode(node.get());
        node->m_engineNode.SetStartTime(0.0);
        node->m_engineNode.SetEndTime(1000.0);
        root->GetScene().GetRoot()->SetStartTime(0.0);
        root->GetScene().GetRoot()->SetEndTime(1000.0);
        root->GetScene().GetRoot()->AddChild(&node->m_engineNode);
        camera.m_view = Core::Matrix4::LookAtView(Core::Vector3(0, 0, 0), Core::Vector3(0, 0, -10),
                                                  Core::Vector3(0, 1, 0));
        camera.m_projection = Core::Matrix4::PerspectiveFov(1.0f, 16.0f / 9.0f, 0.1f, 100.0f);
        root->GetScene().m_cameraOverride = &camera;
    }
    ~EffectView() override { SetManipulatorMode(kManipulatorMove); }

    MouseEvent Event(std::initializer_list<int32_t> keys, int32_t button = -1, int32_t dx = 0, int32_t dy = 0,
                     int32_t wheel = 0)
    {
        MouseEvent event;
        event.m_heldKeys = keys;
        if (button >= 0)
            event.m_buttons[button] = true;
        event.m_dx = dx;
        event.m_dy = dy;
        event.m_wheel = wheel;
        return event;
    }

    CurrentDocument document;
    Ref<Layer> layer{new Layer()};
    Ref<BaseRootNode> root{new BaseRootNode()};
    Ref<ViewNode> node{new ViewNode()};
    Scenegraph::CameraNode camera;
};

TEST_F(EffectView, InactiveNodeGetsNoDragObjects)
{
    node->SetActive(false);
    node->BuildDragObjects();
    EXPECT_TRUE(node->GetDragObjects().GetDragObjects().empty());
}

TEST_F(EffectView, NodeThatIsTheCameraGetsOnlyTheBackground)
{
    root->GetScene().m_cameraOverride = &node->m_engineNode;
    node->BuildDragObjects();
    const auto& objects = node->GetDragObjects().GetDragObjects();
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(objects[0].m_id, 0x7FFFFFFF);
    EXPECT_EQ(objects[0].m_mode, 1);
    EXPECT_TRUE(node->GetDragObjects().GetLines().empty());
}

TEST_F(EffectView, MoveModeHandlesAndTheBackground)
{
    node->BuildDragObjects();
    const auto& objects = node->GetDragObjects().GetDragObjects();
    ASSERT_EQ(objects.size(), 4u);
    const int32_t colours[3] = {0x0000FF, 0x00FF00, 0xFF0000};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(objects[i].m_id, 1 + i);
        EXPECT_EQ(objects[i].m_flags, DragObject::kFlagCircle | DragObject::kFlagHandle);
        EXPECT_EQ(objects[i].m_radius, 5);
        EXPECT_EQ(objects[i].m_mode, 1);
        EXPECT_EQ(objects[i].m_colour, colours[i]);
        EXPECT_EQ(node->GetDragObjects().GetLines()[i].m_colour, colours[i]);
    }
    // The longest axis is 70 pixels long.
    float longest = 0.0f;
    for (const DragLine& line : node->GetDragObjects().GetLines())
        longest = std::max(longest, std::hypot(float(line.m_toX - line.m_fromX), float(line.m_toY - line.m_fromY)));
    EXPECT_NEAR(longest, 70.0f, 1.5f);
    EXPECT_EQ(objects[3].m_id, 0x7FFFFFFF);
    EXPECT_EQ(objects[3].m_mode, 0);
    EXPECT_EQ(objects[3].m_right, 1280);
    EXPECT_EQ(objects[3].m_bottom, 720);
    EXPECT_EQ(node->GetDragObjects().GetCaption(), "node : Handle Node ; camera : ");

    // An origin outside the view: no handles, the background stays.
    Set(node.get(), "Transform", "Position X", "100");
    node->BuildDragObjects();
    ASSERT_EQ(node->GetDragObjects().GetDragObjects().size(), 1u);
    EXPECT_EQ(node->GetDragObjects().GetDragObjects()[0].m_id, 0x7FFFFFFF);
}

TEST_F(EffectView, OrbitDistanceStopsAndLockedPropertiesStay)
{
    Property* out[Effect::kNumCameraProperties];
    camera.m_viewKind = Scenegraph::BaseCameraNode::kViewOrbit;
    root->GetCameraProperties(&camera, out);
    ASSERT_NE(out[9], nullptr);
    EXPECT_EQ(out[9]->GetName(), "Orbit Camera Distance");
    EXPECT_EQ(out[5], nullptr);

    MouseEvent zoom = Event({}, -1, 0, 0, 100000);
    root->NavigateOrbitCamera(&zoom, &camera, nullptr, out[0], out[1], out[2], out[3], out[4], out[9]);
    EXPECT_FLOAT_EQ(Value(root.get(), "Perspective Camera", "Orbit Camera Distance"), 0.05f);

    out[3]->SetLocked(true);
    MouseEvent rotate = Event({MouseEvent::kKeyLeftAlt}, 0, 100, 100);
    root->NavigateOrbitCamera(&rotate, &camera, nullptr, out[0], out[1], out[2], out[3], out[4], out[9]);
    EXPECT_FLOAT_EQ(Value(root.get(), "Perspective Camera", "Orbit Camera Rotation X"), 0.4f);
    EXPECT_FLOAT_EQ(Value(root.get(), "Perspective Camera", "Orbit Camera Rotation Y"), 0.785398f - 0.25f);
}

TEST_F(EffectView, OrthoZoomNeedsAltStopsAtMinimumAndIgnoresLocks)
{
    Property* out[Effect::kNumCameraProperties];
    camera.m_viewKind = Scenegraph::BaseCameraNode::kViewFront;
    root->GetCameraProperties(&camera, out);
    ASSERT_NE(out[9], nullptr);
    out[9]->SetLocked(true);

    MouseEvent noAlt = Event({}, -1, 0, 0, -100000);
    root->NavigateOrthoCamera(&noAlt, &camera, out[0], out[1], out[2], out[9]);
    EXPECT_FLOAT_EQ(Value(root.get(), "Perspective Camera", "Front Camera Zoom"), 0.2f);

    MouseEvent zoom = Event({MouseEvent::kKeyLeftAlt}, -1, 0, 0, -100000);
    root->NavigateOrthoCamera(&zoom, &camera, out[0], out[1], out[2], out[9]);
    EXPECT_FLOAT_EQ(Value(root.get(), "Perspective Camera", "Front Camera Zoom"), 0.001f);
}

TEST_F(EffectView, DragScalesNeverGoNegativeAndSkipLocked)
{
    SetManipulatorMode(kManipulatorScale);
    node->FindProperty("Transform", "Scale Z")->SetLocked(true);
    MouseEvent drag = Event({}, 0, -100000, -100000);
    node->DragTransform(&drag);
    EXPECT_FLOAT_EQ(Value(node.get(), "Transform", "Scale X"), 0.0f);
    EXPECT_FLOAT_EQ(Value(node.get(), "Transform", "Scale Y"), 1.0f);
    EXPECT_FLOAT_EQ(Value(node.get(), "Transform", "Scale Z"), 1.0f);
}

TEST(Document, RecordEffectChangeKeepsOneSameGuidDuplicatePerNode)
{
    CurrentDocument document;
    auto factory = std::make_unique<Factory>();
    factory->AddEffectClass({"7E57C0DE-0000-4000-8000-000000000021", "View", "", "", 0, -1},
                            []() -> Effect* { return new ViewNode(); });
    document->GetFactoryManager()->AddFactory(std::move(factory));
    Ref<Effect> node(document->GetFactoryManager()->CreateEffect("7E57C0DE-0000-4000-8000-000000000021"));
    node->GenerateGuid();
    document->RecordEffectChange(node.get());
    Node* copy = document->GetRecordedEffectChange(node.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, node.get());
    EXPECT_EQ(copy->GetGuid(), node->GetGuid());
    document->RecordEffectChange(node.get());
    EXPECT_EQ(document->GetRecordedEffectChange(node.get()), copy);
}

TEST(EffectRotation, AxisAngleAndQuaternionHelpers)
{
    const Core::Vector3 zero = AxisAngleToEuler(Core::Vector3(0, 0, 0), 0.0f);
    EXPECT_EQ(zero, Core::Vector3(0, 0, 0));
    const Core::Vector3 aboutY = AxisAngleToEuler(Core::Vector3(0, 2, 0), 0.5f);
    EXPECT_NEAR(aboutY.y, 0.5f, 1e-6f);
    EXPECT_NEAR(aboutY.x, 0.0f, 1e-6f);
    const Core::Vector3 pole = AxisAngleToEuler(Core::Vector3(0, 0, 1), 3.14159265f / 2.0f);
    EXPECT_NEAR(pole.z, 3.14159265f / 2.0f, 1e-6f);
    EXPECT_EQ(pole.x, 0.0f);

    const Core::Quaternion q = EulerToQuaternion(0.3f, 0.2f, 0.1f);
    const Core::Vector3 back = QuaternionToEuler(q);
    EXPECT_NEAR(back.x, 0.3f, 1e-5f);
    EXPECT_NEAR(back.y, 0.2f, 1e-5f);
    EXPECT_NEAR(back.z, 0.1f, 1e-5f);

    const Core::Vector3 points[3] = {{10, 0, 0}, {0, 35, 0}, {0, 0, 0}};
    EXPECT_FLOAT_EQ(GetHandleScale(points, Core::Vector3()), 2.0f);
    const Core::Vector3 tiny[3] = {{0.001f, 0, 0}, {0, 0, 0}, {0, 0, 0}};
    EXPECT_FLOAT_EQ(GetHandleScale(tiny, Core::Vector3()), 1.0f);
}

TEST(DrawCommandList, CoefficientCurve)
{
    DrawCommandList commands;
    const float coefficients[4] = {-1.0f, 0.0f, 1.0f, 2.0f};
    DrawCommandList::AddCoeffsCurve(&commands, 0, 0, 100, 50, coefficients, false, false);
    // Zero line, curve, four markers and two guides.
    ASSERT_GE(commands.GetCount(), 3u);
    EXPECT_EQ(commands.GetCommand(0).m_type, DrawCommand::kSetColour);
    EXPECT_EQ(commands.GetCommand(0).m_colour, 0x505050);
    uint32_t rects = 0;
    uint32_t lineTos = 0;
    for (const DrawCommand& command : commands.GetCommands()) {
        rects += command.m_type == DrawCommand::kFillRect;
        lineTos += command.m_type == DrawCommand::kLineTo;
    }
    EXPECT_EQ(rects, 4u);
    EXPECT_EQ(lineTos, 1u + 96u + 2u);

    DrawCommandList clamped;
    DrawCommandList::AddCoeffsCurve(&clamped, 0, 0, 100, 50, coefficients, true, false);
    EXPECT_NE(clamped.GetCommand(0).m_colour, 0x505050);
}

} // namespace
} // namespace Orvane::FXBase::Testing
