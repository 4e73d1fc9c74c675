// The layer root node's viewport tool pass: hover picks, handle locks, the free-drag axis,
// edits per instance with their undo records and events, camera navigation, spherical
// views, node picking and the cases where the pass does nothing. The gizmo arithmetic has
// tests of its own.

#include "CommsTestUtil.h"
#include "FXBase/Application/CommsManager.h"
#include "FXBase/Application/Layer.h"
#include "FXBase/Application/LayerChangeEvent.h"
#include "FXBase/Application/Scene.h"
#include "FXBase/Application/Time.h"
#include "FXBase/Application/dragobject/EditorSettings.h"
#include "FXBase/Application/dragobject/ViewportInputState.h"
#include "FXBase/Effect/BaseRootNode.h"
#include "FXBase/Property/PropertyNumber.h"
#include "FXBaseTestUtil.h"
#include "StepTestUtil.h"
#include "scenegraph/BaseCameraNode.h"
#include "scenegraph/GizmoModelTestUtil.h"
#include "scenegraph/RenderContext.h"
#include "scenegraph/Scene.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Orvane::FXBase::Testing {
namespace {

constexpr const char* kTransformNames[9] = {"Position X",     "Position Y",       "Position Z",
                                            "Rotation Pitch", "Rotation Heading", "Rotation Bank",
                                            "Scale X",        "Scale Y",          "Scale Z"};

// A node with the "Transform" group and a transform engine node, of a chosen transform
// kind; it keeps the layer-change events it receives.
class MoveNode : public Effect {
public:
    explicit MoveNode(const std::string& name, int32_t transformKind = 1)
        : m_transformKind(transformKind)
    {
        SetName(name);
        GenerateGuid();
        for (int i = 0; i < 9; ++i)
            AddPropertyFloat("Transform", kTransformNames[i], i < 6 ? "0" : "1", &m_values[i]);
        // Shown from frame 0 on; the layer graph hands the range to the engine node.
        GetTime().AddSegment(new TimeSegment(0, 100000));
    }

    Scenegraph::BaseNode* GetEngineNode() override { return &m_engineNode; }
    int32_t GetTransformKind() override { return m_transformKind; }
    void OnEvent(Event* event) override
    {
        if (event->GetType() == kEventLayerChange) {
            auto* change = static_cast<LayerChangeEvent*>(event);
            m_changes.push_back(Change{change->m_node, change->m_property});
        }
        Effect::OnEvent(event);
    }

    struct Change {
        Node* m_node;
        Property* m_property;
    };
    Scenegraph::Node m_engineNode;
    float m_values[9] = {};
    int32_t m_transformKind;
    std::vector<Change> m_changes;

protected:
    ~MoveNode() override = default;
};

// An engine scene whose picking answers a chosen node, with an editor renderer over a
// stand-in gizmo model (none when it is taken away).
class PickScene : public Scenegraph::Scene {
public:
    PickScene() { m_renderer->AddMoveHandles(); }
    ~PickScene() override { m_renderer->Release(); }
    bool PickAtPoint(Scenegraph::BaseNode*& result, const Core::Vector2&, Core::Vector3& hitPosition) override
    {
        result = m_answer;
        if (m_answer)
            hitPosition = m_hitPosition;
        return m_answer != nullptr;
    }
    Scenegraph::EditorObjectRenderer* GetEditorRenderer() override { return m_withRenderer ? m_renderer : nullptr; }
    Scenegraph::BaseNode* m_answer = nullptr;
    Core::Vector3 m_hitPosition{0.0f, 0.0f, 0.0f};
    Scenegraph::GizmoModelTesting::ModelRenderer* m_renderer = new Scenegraph::GizmoModelTesting::ModelRenderer();
    bool m_withRenderer = true;
};

// A root node with an optional render context that records the pick position it is given.
class ToolRoot : public BaseRootNode {
public:
    ToolRoot()
        : BaseRootNode(std::make_unique<PickScene>())
    {
    }
    Scenegraph::RenderContext* GetRenderContext() override { return m_withContext ? &m_context : nullptr; }
    PickScene& GetPickScene() { return static_cast<PickScene&>(GetScene()); }

    Scenegraph::RenderContext m_context;
    bool m_withContext = false;
    float m_pickPosition[2] = {-9.0f, -9.0f};

protected:
    void SetRenderContextPickPosition(float x, float y) override
    {
        m_pickPosition[0] = x;
        m_pickPosition[1] = y;
    }
    ~ToolRoot() override = default;
};

// A root whose engine scene is missing.
class ViewportSceneLessRoot : public ToolRoot {
public:
    Scenegraph::Scene* GetEngineScene() override { return nullptr; }

protected:
    ~ViewportSceneLessRoot() override = default;
};

// A camera of one of the spherical kinds.
class KindCamera : public Scenegraph::CameraNode {
public:
    explicit KindCamera(uint64_t typeId) : m_typeId(typeId) {}
    uint64_t GetTypeId() const override { return m_typeId; }
    uint64_t m_typeId;
};

// The camera at the origin looking along +z with P[0][0] = P[1][1] = 1, so that a point
// (x, y, z) shows at (x / z, y / z).
void SetUpCamera(Scenegraph::BaseCameraNode& camera)
{
    const float n = 0.1f;
    const float f = 100.0f;
    camera.m_view = Core::Matrix4();
    camera.m_projection = Core::Matrix4(1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, f / (f - n), 1.0f,
                                        0.0f, 0.0f, -n * f / (f - n), 0.0f);
}

class ViewportTool : public ::testing::Test {
protected:
    ViewportTool()
    {
        document->AddScene(scene.get());
        layer = AddLayer(scene.get(), "viewport-layer");
        layer->AddNode(root.get());
        layer->AddNode(node.get());
        root->AddChildLink(node.get());
        Rebuild();
        Set(node.get(), "Position Z", 10.0f);
        document->GetSelection().push_back({node.get(), nullptr});
    }
    ~ViewportTool() override
    {
        SetNodePickingEnabled(false);
        SetGizmosVisible(true);
    }

    // Rebuilds the layer's maps and engine graph, then looks through the test camera.
    void Rebuild()
    {
        layer->RebuildNodeMaps();
        SetUpCamera(camera);
        root->GetScene().m_cameraOverride = &camera;
    }

    static PropertyNumber* Number(Node* owner, const char* name)
    {
        return static_cast<PropertyNumber*>(owner->FindNodeProperty("Transform", name));
    }
    static float Value(Node* owner, const char* name) { return Number(owner, name)->GetValue(0); }
    static void Set(Node* owner, const char* name, float value)
    {
        PropertyNumber* property = Number(owner, name);
        property->SetChannelValue(0, value);
    }

    // A press at the pointer position, then a drag from there to (x, y).
    void PressAndDrag(float fromX, float fromY, float toX, float toY, int32_t dx, int32_t dy, int button = 0)
    {
        ViewportInputState press(false, false, 0);
        press.SetPointer(fromX, fromY);
        press.SetPreviousPointer(fromX, fromY);
        press.m_buttons[button] = true;
        root->OnViewportMouse(&press);
        ViewportInputState drag(false, false, 0);
        drag.SetPointer(toX, toY);
        drag.SetPreviousPointer(fromX, fromY);
        drag.SetMovement(dx, dy);
        drag.m_buttons[button] = true;
        root->OnViewportDrag(&drag);
    }

    CurrentDocument document;
    Ref<Scene> scene{new Scene()};
    Layer* layer = nullptr;
    Ref<ToolRoot> root{new ToolRoot()};
    Ref<MoveNode> node{new MoveNode("Mover")};
    Scenegraph::CameraNode camera;
};

TEST_F(ViewportTool, HoverPicksTheHandleUnderThePosition)
{
    EXPECT_EQ(root->PickAt(0.9f, 0.9f), 0xFFFF);
    EXPECT_EQ(root->GetPickedHandle(), -1);
    EXPECT_EQ(root->m_pickPosition[0], 0.9f);

    // The gizmo at depth 10: the X arrow lies along x / z of 0.06 to 0.6.
    EXPECT_EQ(root->PickAt(0.4f, 0.0f), 0);
    EXPECT_EQ(root->GetPickedHandle(), 0);
    EXPECT_EQ(root->PickAt(0.0f, 0.4f), 1);
    EXPECT_EQ(root->PickAt(0.2f, 0.2f), 3);
    EXPECT_EQ(root->m_pickPosition[0], 0.2f);
    EXPECT_EQ(root->m_pickPosition[1], 0.2f);
    // Hover picks change nothing.
    EXPECT_TRUE(node->m_changes.empty());

    SetGizmosVisible(false);
    EXPECT_EQ(root->PickAt(0.4f, 0.0f), 0xFFFF);
    SetGizmosVisible(true);

    // The handles are picked on the scene's editor renderer: the hit tests ran there, and a
    // scene without one shows no handles while the free drag still moves the node.
    EXPECT_FALSE(root->GetPickScene().m_renderer->m_hitTests.empty());
    root->GetPickScene().m_withRenderer = false;
    EXPECT_EQ(root->PickAt(0.4f, 0.0f), 0xFFFF);
    PressAndDrag(0.4f, 0.0f, 0.5f, 0.0f, 3, 0);
    EXPECT_EQ(root->GetPickedHandle(), -1);
    EXPECT_EQ(root->GetDragAxis(), 0);
    EXPECT_NEAR(Value(node.get(), "Position X"), 1.0f, 1e-4f);
}

TEST_F(ViewportTool, LockedAxisExcludesItsArrowAndPlanes)
{
    Number(node.get(), "Position Y")->SetLocked(true);
    EXPECT_EQ(root->PickAt(0.0f, 0.4f), 0xFFFF);
    EXPECT_EQ(root->PickAt(0.2f, 0.2f), 0xFFFF);
    EXPECT_EQ(root->PickAt(0.4f, 0.0f), 0);

    ViewportInputState press(false, false, 0);
    press.SetPointer(0.0f, 0.4f);
    press.m_buttons[0] = true;
    root->OnViewportMouse(&press);
    EXPECT_EQ(root->GetPickedHandle(), -1);
}

TEST_F(ViewportTool, FreeDragAxisFollowsTheFirstMovementUntilThePress)
{
    // Away from the gizmo: no handle, so the first movement chooses the axis.
    PressAndDrag(0.7f, 0.7f, 0.8f, 0.7f, 5, 1);
    EXPECT_EQ(root->GetPickedHandle(), -1);
    EXPECT_EQ(root->GetDragAxis(), 0);
    // Axis 0 moves in X and Z, in the plane through the node facing the camera.
    EXPECT_NEAR(Value(node.get(), "Position X"), 1.0f, 1e-4f);
    EXPECT_FLOAT_EQ(Value(node.get(), "Position Z"), 10.0f);

    ViewportInputState later(false, false, 0);
    later.SetMovement(0, 9);
    later.SetPointer(0.8f, 0.7f);
    later.SetPreviousPointer(0.8f, 0.7f);
    root->OnViewportDrag(&later);
    EXPECT_EQ(root->GetDragAxis(), 0);

    ViewportInputState press(false, false, 0);
    press.SetPointer(0.7f, 0.7f);
    root->OnViewportMouse(&press);
    EXPECT_EQ(root->GetDragAxis(), -1);

    PressAndDrag(0.7f, 0.7f, 0.7f, 0.8f, 1, 0, 1);
    EXPECT_EQ(root->GetDragAxis(), 1);

    PressAndDrag(0.7f, 0.7f, 0.7f, 0.8f, 1, 4);
    EXPECT_EQ(root->GetDragAxis(), 2);
}

TEST_F(ViewportTool, NodeDrawnTwiceIsEditedOncePerInstanceAndRecordedOnce)
{
    // A second parent, ten units further away: the node shows twice.
    Ref<MoveNode> parent{new MoveNode("Parent")};
    // Below the node in the graph: the scene root visits the node's own path first.
    parent->SetGraphRect(GraphRect{0, 100, 130, 122});
    layer->AddNode(parent.get());
    root->AddChildLink(parent.get());
    parent->AddChildLink(node.get());
    Rebuild();
    parent->m_engineNode.m_localMatrix.SetTranslation(0.0f, 0.0f, 10.0f);

    PressAndDrag(0.4f, 0.0f, 0.5f, 0.0f, 3, 0);
    EXPECT_EQ(root->GetPickedHandle(), 0);
    // Under the root the drag moves X by 1; under the parent, at twice the depth, by 2.
    EXPECT_NEAR(Value(node.get(), "Position X"), 2.0f, 1e-4f);
    EXPECT_FLOAT_EQ(Value(node.get(), "Position Y"), 0.0f);

    PropertyNumber* x = Number(node.get(), "Position X");
    auto* recorded = dynamic_cast<PropertyNumber*>(document->GetRecordedPropertyChange(node.get(), x));
    ASSERT_NE(recorded, nullptr);
    EXPECT_FLOAT_EQ(recorded->GetValue(0), 0.0f);
    EXPECT_EQ(document->GetRecordedPropertyChange(node.get(), Number(node.get(), "Position Y")), nullptr);

    int edits = 0;
    for (const MoveNode::Change& change : node->m_changes)
        edits += change.m_node == node.get() && change.m_property == x;
    EXPECT_EQ(edits, 2);
    // The slider range grew to the new value.
    EXPECT_GE(x->GetRangeMax(), 2.0f);
}

TEST_F(ViewportTool, LockedChannelsNeverChange)
{
    Number(node.get(), "Position X")->SetLocked(true);
    PressAndDrag(0.7f, 0.7f, 0.8f, 0.7f, 5, 1);
    EXPECT_EQ(root->GetDragAxis(), 0);
    EXPECT_FLOAT_EQ(Value(node.get(), "Position X"), 0.0f);
    EXPECT_TRUE(node->m_changes.empty());
    EXPECT_EQ(document->GetRecordedPropertyChange(node.get(), Number(node.get(), "Position X")), nullptr);

    // Y stays free: the second button drags along it.
    PressAndDrag(0.7f, 0.7f, 0.7f, 0.8f, 0, 3, 1);
    EXPECT_GT(Value(node.get(), "Position Y"), 0.5f);
    EXPECT_FLOAT_EQ(Value(node.get(), "Position X"), 0.0f);
    ASSERT_FALSE(node->m_changes.empty());
    EXPECT_EQ(node->m_changes.back().m_property, Number(node.get(), "Position Y"));
}

TEST_F(ViewportTool, LeftAltOrbitsTheOrbitViewThroughTheRootProperties)
{
    root->GetScene().m_cameraOverride = root->GetBuiltInView(4);
    ViewportInputState input(false, false, 0);
    input.AddHeldKey(ViewportInputState::kKeyLeftAlt);
    input.m_buttons[0] = true;
    input.SetMovement(100, 100);
    input.SetPointer(0.4f, 0.0f);
    root->OnViewportDrag(&input);

    auto rootValue = [&](const char* name) {
        return static_cast<PropertyNumber*>(root->FindProperty(BaseRootNode::kCameraGroup, name))->GetValue(0);
    };
    EXPECT_FLOAT_EQ(rootValue("Orbit Camera Rotation X"), 0.4f - 0.25f);
    EXPECT_FLOAT_EQ(rootValue("Orbit Camera Rotation Y"), 0.785398f - 0.25f);
    // The selection is left alone; the layer hears of the root's change.
    EXPECT_FLOAT_EQ(Value(node.get(), "Position X"), 0.0f);
    EXPECT_EQ(root->GetDragAxis(), -1);
    ASSERT_EQ(node->m_changes.size(), 1u);
    EXPECT_EQ(node->m_changes[0].m_node, root.get());

    // Alt without the wheel does not navigate; with the wheel it zooms.
    ViewportInputState alt(false, false, 0);
    alt.AddHeldKey(ViewportInputState::kKeyAlt);
    alt.SetPointer(0.7f, 0.7f);
    alt.SetPreviousPointer(0.7f, 0.7f);
    root->OnViewportMouse(&alt);
    EXPECT_FLOAT_EQ(rootValue("Orbit Camera Distance"), 15.0f);
    alt.m_wheel = 120;
    root->OnViewportDrag(&alt);
    EXPECT_LT(rootValue("Orbit Camera Distance"), 15.0f);
}

TEST_F(ViewportTool, SphericalViewsShowNoHandles)
{
    for (uint64_t typeId : {Scenegraph::BaseCameraNode::kPanoramaCameraTypeId,
                            Scenegraph::BaseCameraNode::kFishEyeCameraTypeId,
                            Scenegraph::BaseCameraNode::kUVCameraTypeId}) {
        SCOPED_TRACE(typeId);
        KindCamera spherical(typeId);
        SetUpCamera(spherical);
        root->GetScene().m_cameraOverride = &spherical;
        EXPECT_EQ(root->PickAt(0.4f, 0.0f), 0xFFFF);
        PressAndDrag(0.4f, 0.0f, 0.5f, 0.0f, 3, 0);
        EXPECT_FLOAT_EQ(Value(node.get(), "Position X"), 0.0f);
    }
    root->GetScene().m_cameraOverride = &camera;
    EXPECT_EQ(root->PickAt(0.4f, 0.0f), 0);
}

TEST_F(ViewportTool, TwoDimensionalNodesUseTheFlatViewAndRestoreTheContext)
{
    Ref<MoveNode> flat{new MoveNode("Flat", 2)};
    layer->AddNode(flat.get());
    root->AddChildLink(flat.get());
    Rebuild();
    document->GetSelection().clear();
    document->GetSelection().push_back({flat.get(), nullptr});
    root->m_withContext = true;
    root->m_context.m_view = camera.m_view;
    root->m_context.m_projection = camera.m_projection;
    root->m_context.UpdateViewProjectionMatrices();

    // Handles half a view unit long from the item's position, whatever the camera.
    EXPECT_EQ(root->PickAt(0.2f, 0.0f), 0);
    PressAndDrag(0.2f, 0.0f, 0.3f, 0.0f, 3, 0);
    EXPECT_NEAR(Value(flat.get(), "Position X"), 0.1f, 1e-5f);
    EXPECT_EQ(root->m_context.m_projection, camera.m_projection);
    EXPECT_EQ(root->m_context.m_view, camera.m_view);
}

TEST_F(ViewportTool, NodePickingIsBuiltButOff)
{
    root->GetPickScene().m_answer = &node->m_engineNode;
    document->GetSelection().clear();
    ViewportInputState click(false, false, 0);
    click.m_buttons[0] = true;
    root->OnViewportMouse(&click);
    EXPECT_EQ(click.m_pickedNode, nullptr);

    SetNodePickingEnabled(true);
    root->GetPickScene().m_hitPosition = Core::Vector3(1.0f, 2.0f, 3.0f);
    root->OnViewportMouse(&click);
    EXPECT_EQ(click.m_pickedNode, node.get());
    EXPECT_EQ(click.m_pickedChildNode, nullptr);
    // The hit position becomes the pick point; a miss leaves it.
    EXPECT_FLOAT_EQ(click.m_pickPoint.x, 1.0f);
    EXPECT_FLOAT_EQ(click.m_pickPoint.y, 2.0f);
    EXPECT_FLOAT_EQ(click.m_pickPoint.z, 3.0f);
    root->GetPickScene().m_answer = nullptr;
    root->GetPickScene().m_hitPosition = Core::Vector3(7.0f, 7.0f, 7.0f);
    root->OnViewportMouse(&click);
    EXPECT_FLOAT_EQ(click.m_pickPoint.x, 1.0f);
    EXPECT_FLOAT_EQ(click.m_pickPoint.z, 3.0f);
}

TEST_F(ViewportTool, NothingHappensWithoutDocumentEngineSceneOrLayer)
{
    Document* current = Document::GetCurrent();
    Document::SetCurrent(nullptr);
    PressAndDrag(0.7f, 0.7f, 0.8f, 0.7f, 5, 1);
    Document::SetCurrent(current);
    EXPECT_EQ(root->GetDragAxis(), -1);
    EXPECT_FLOAT_EQ(Value(node.get(), "Position X"), 0.0f);

    Ref<ToolRoot> loose{new ToolRoot()};
    ViewportInputState drag(false, false, 0);
    drag.SetMovement(5, 0);
    loose->OnViewportDrag(&drag);
    EXPECT_EQ(loose->GetDragAxis(), -1);
    EXPECT_EQ(loose->PickAt(0.4f, 0.0f), 0xFFFF);
    EXPECT_TRUE(node->m_changes.empty());

    // A root of the layer without an engine scene.
    Ref<ViewportSceneLessRoot> sceneLess{new ViewportSceneLessRoot()};
    layer->AddNode(sceneLess.get());
    sceneLess->m_context.m_view = camera.m_view;
    sceneLess->m_context.m_projection = camera.m_projection;
    sceneLess->m_context.UpdateViewProjectionMatrices();
    sceneLess->m_withContext = true;
    sceneLess->GetScene().m_cameraOverride = &camera;
    EXPECT_EQ(sceneLess->PickAt(0.4f, 0.0f), 0xFFFF);
    ViewportInputState press(false, false, 0);
    press.SetPointer(0.4f, 0.0f);
    press.SetPreviousPointer(0.4f, 0.0f);
    press.m_buttons[0] = true;
    sceneLess->OnViewportMouse(&press);
    EXPECT_EQ(sceneLess->GetPickedHandle(), -1);
    sceneLess->OnViewportDrag(&drag);
    EXPECT_EQ(sceneLess->GetDragAxis(), -1);
    EXPECT_FLOAT_EQ(Value(node.get(), "Position X"), 0.0f);
    EXPECT_TRUE(node->m_changes.empty());
}

TEST_F(ViewportTool, GizmoEditsReachAConnectedEditor)
{
    CommsManager* comms = CommsManager::GetInstance();
    ASSERT_NE(comms, nullptr);
    RawListener editor;
    ASSERT_TRUE(editor.IsOpen());
    const int32_t id = comms->ConnectTo("127.0.0.1", editor.Port(), 4096);
    ASSERT_GE(id, 0);
    RawPeer peer = editor.Accept();
    ASSERT_TRUE(peer.IsOpen());
    ReceivedPacket packet;
    ASSERT_TRUE(peer.ReadPacket(packet));
    EXPECT_EQ(packet.type, MsgRequestProjectName);

    PressAndDrag(0.7f, 0.7f, 0.8f, 0.7f, 5, 1);
    ASSERT_GT(Value(node.get(), "Position X"), 0.0f);
    ASSERT_TRUE(peer.ReadPacket(packet));
    EXPECT_EQ(packet.type, MsgProperty);
    FieldReader fields{packet.payload};
    EXPECT_EQ(fields.Text(), "viewport-layer");
    EXPECT_EQ(fields.Text(), node->GetGuid());
    EXPECT_EQ(fields.Text(), "Transform");
    EXPECT_EQ(fields.Text(), "Position X");
    comms->RemoveClient(comms->FindClient(id), false);
}

} // namespace
} // namespace Orvane::FXBase::Testing
