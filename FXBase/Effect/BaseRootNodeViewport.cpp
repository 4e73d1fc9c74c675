// The viewport tool pass of the layer root node: hover picking of a move handle, and
// pressing and dragging in the viewport to move the selected nodes or to navigate the
// current view camera. Every edit goes through the node's properties, is recorded for
// undo and is announced with a layer-change event.

#include "FXBase/Effect/BaseRootNode.h"

#include "FXBase/Application/ChildNode.h"
#include "FXBase/Application/CommsManager.h"
#include "FXBase/Application/Document.h"
#include "FXBase/Application/Layer.h"
#include "FXBase/Application/LayerChangeEvent.h"
#include "FXBase/Application/MouseEvent.h"
#include "FXBase/Application/dragobject/EditorSettings.h"
#include "FXBase/Application/dragobject/ViewportInputState.h"
#include "FXBase/Property/PropertyNumber.h"
#include "scenegraph/BaseCameraNode.h"
#include "scenegraph/EditorObjectRenderer.h"
#include "scenegraph/RenderContext.h"
#include "scenegraph/Scene.h"
#include "scenegraph/SceneTraversal.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace Orvane::FXBase {

namespace {

// The player never draws the view grid; an editing host that shows one turns this on.
constexpr bool kViewGizmoDrawing = false;

// Keyframe-recording arguments and pointer state as the camera navigations read them.
MouseEvent ToMouseEvent(const ViewportInputState& input)
{
    MouseEvent event;
    event.SetTime(static_cast<double>(input.m_time));
    event.m_x = event.m_x2 = input.m_pointer[0];
    event.m_y = event.m_y2 = input.m_pointer[1];
    event.m_pixelX = event.m_pixelX2 = input.m_position[0];
    event.m_pixelY = event.m_pixelY2 = input.m_position[1];
    event.m_dx = input.m_movement[0];
    event.m_dy = input.m_movement[1];
    event.m_wheel = input.m_wheel;
    std::copy(input.m_buttons, input.m_buttons + 3, event.m_buttons);
    event.m_heldKeys = input.m_heldKeys;
    event.m_point = input.m_pickPoint;
    event.m_createTrack = input.m_createTrack;
    event.m_interp = input.m_interpolation;
    event.m_createKey = input.m_createKey;
    return event;
}

bool IsSphericalCamera(const Scenegraph::BaseCameraNode* camera)
{
    return camera && (camera->IsKindOf(Scenegraph::BaseCameraNode::kPanoramaCameraTypeId) ||
                      camera->IsKindOf(Scenegraph::BaseCameraNode::kFishEyeCameraTypeId) ||
                      camera->IsKindOf(Scenegraph::BaseCameraNode::kUVCameraTypeId));
}

// The matrix with each of its first three rows divided by its length (at least 1e-6).
Core::Matrix4 WithoutScale(const Core::Matrix4& matrix)
{
    const Core::Vector3 inverse = Scenegraph::EditorObjectRenderer::InverseAxisScales(matrix);
    Core::Matrix4 out = matrix;
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column)
            out.m[row][column] *= inverse[row];
    }
    return out;
}

// The "Transform" properties the move tool reads and writes.
struct TransformChannels {
    PropertyNumber* m_position[3] = {nullptr, nullptr, nullptr};
    PropertyNumber* m_rotation = nullptr;
    PropertyNumber* m_scale[2] = {nullptr, nullptr};
    uint32_t m_numPositions = 0;
};

PropertyNumber* FindNumber(Node* node, const char* name)
{
    return dynamic_cast<PropertyNumber*>(node->FindNodeProperty("Transform", name));
}

// False when the node lacks a property its transform kind needs: 3D nodes need the three
// positions, 2D nodes the X and Y positions, a rotation and the X and Y scales.
bool FindTransformChannels(Node* node, bool twoD, TransformChannels& out)
{
    static const char* kPositions[3] = {"Position X", "Position Y", "Position Z"};
    out.m_numPositions = twoD ? 2 : 3;
    for (uint32_t i = 0; i < out.m_numPositions; ++i) {
        out.m_position[i] = FindNumber(node, kPositions[i]);
        if (!out.m_position[i])
            return false;
    }
    if (!twoD)
        return true;
    out.m_rotation = FindNumber(node, "Rotation");
    if (!out.m_rotation)
        out.m_rotation = FindNumber(node, "Rotation Bank");
    out.m_scale[0] = FindNumber(node, "Scale X");
    out.m_scale[1] = FindNumber(node, "Scale Y");
    return out.m_rotation && out.m_scale[0] && out.m_scale[1];
}

// Sets channel 0 of the number property at the frame with the input's recording
// arguments, keeping the other channels.
void SetChannelZero(PropertyNumber* property, float value, int32_t frame, const ViewportInputState* input)
{
    std::vector<float> values(std::max<uint32_t>(1, property->GetNumChannels()));
    for (uint32_t i = 0; i < values.size(); ++i)
        values[i] = property->GetValue(i);
    values[0] = value;
    const bool createTrack = input ? input->m_createTrack : false;
    const bool createKey = input ? input->m_createKey : false;
    const int32_t interpolation = input ? input->m_interpolation : 0;
    property->SetValuesAtTime(frame, values.data(), createTrack, interpolation, createKey);
}

// Document ticks into seconds of the layer's local time.
double LayerLocalSeconds(const Layer& layer, int32_t frame, int32_t timeBase)
{
    return static_cast<double>(layer.GetTime().GlobalToLocalTime(frame)) / static_cast<double>(timeBase);
}

} // namespace

// ---- entry points -------------------------------------------------------------------------------------

int32_t BaseRootNode::PickAt(float x, float y)
{
    m_viewportPosition[0] = x;
    m_viewportPosition[1] = y;
    RunViewportTool(true, nullptr, false);
    return m_pickedHandle < 0 ? kNoHandle : m_pickedHandle;
}

void BaseRootNode::OnViewportMouse(ViewportInputState* input) { RunViewportTool(true, input, true); }

void BaseRootNode::OnViewportDrag(ViewportInputState* input) { RunViewportTool(true, input, false); }

void BaseRootNode::SetRenderContextPickPosition(float, float) {}

void BaseRootNode::DrawViewGrid(Scenegraph::RenderContext&, int32_t, int32_t, int32_t, int32_t) {}

void BaseRootNode::DrawViewGizmo()
{
    if (!kViewGizmoDrawing || !GetEngineScene())
        return;
    Scenegraph::RenderContext* context = GetRenderContext();
    Scenegraph::BaseCameraNode* camera = GetActiveCamera();
    if (!context)
        return;
    int32_t axis = 1;
    if (camera && camera->GetName() == "Left View")
        axis = 0;
    else if (camera && camera->GetName() == "Front View")
        axis = 2;
    DrawViewGrid(*context, axis, 20, 4, 1);
}

// ---- the pass -----------------------------------------------------------------------------------------

void BaseRootNode::RunViewportTool(bool pick, ViewportInputState* input, bool press)
{
    if (pick && (!input || press)) {
        m_pickedHandle = -1;
        m_dragAxis = -1;
    }
    Document* document = Document::GetCurrent();
    Scenegraph::Scene* scene = GetEngineScene();
    Layer* layer = GetLayer();
    Scenegraph::RenderContext* renderContext = GetRenderContext();
    SetRenderContextPickPosition(m_viewportPosition[0], m_viewportPosition[1]);
    if (!document || !scene || !layer)
        return;

    Scenegraph::BaseCameraNode* camera = GetActiveCamera();
    const int32_t timeBase = document->GetTimeBase();

    if (input) {
        const bool navigate = input->IsKeyHeld(ViewportInputState::kKeyLeftAlt) ||
                              (input->IsKeyHeld(ViewportInputState::kKeyAlt) && input->m_wheel != 0);
        if (navigate) {
            NavigateViewCamera(*document, *layer, camera, *input);
            return;
        }
        const int32_t dx = input->m_movement[0];
        const int32_t dy = input->m_movement[1];
        if (m_dragAxis == -1 && (dx != 0 || dy != 0))
            m_dragAxis = input->m_buttons[1] ? 1 : (std::abs(dx) > std::abs(dy) ? 0 : 2);
    }

    // The gizmo is placed with the renderer's context when there is one, else with the
    // current camera's matrices.
    Scenegraph::RenderContext cameraContext;
    Scenegraph::RenderContext* context = renderContext;
    if (!context && camera) {
        cameraContext.m_view = camera->m_view;
        cameraContext.m_projection = camera->m_projection;
        cameraContext.m_cameraNode = camera;
        cameraContext.UpdateViewProjectionMatrices();
        context = &cameraContext;
    }

    const bool hoverPick = pick && !input;
    int32_t lastHandle = -1;
    if (context && !IsSphericalCamera(camera)) {
        // A copy: the edits below may send events that change the selection.
        const std::vector<std::pair<Node*, void*>> selection = document->GetSelection();
        for (const auto& entry : selection) {
            Node* node = entry.first;
            if (!node || node->GetLayer() != layer || node->GetNodeKind() != kNodeKindEffect)
                continue;
            const int32_t handle = MoveSelectedNode(*document, *layer, *scene, *context, camera, *node, input, press,
                                                    hoverPick, timeBase);
            if (handle >= 0)
                lastHandle = handle;
        }
    }
    if (hoverPick)
        m_pickedHandle = lastHandle;

    if (m_pickedHandle < 0 && input && input->m_buttons[0] && IsNodePickingEnabled())
        PickNode(*document, *layer, *scene, *input);
}

// Camera navigation: the current view camera follows the pointer through the properties
// that drive it.
void BaseRootNode::NavigateViewCamera(Document& document, Layer& layer, Scenegraph::BaseCameraNode* camera,
                                      ViewportInputState& input)
{
    const int32_t timeBase = document.GetTimeBase();
    const float frame = static_cast<float>(layer.GetTime().GlobalToLocalTime(input.m_time));
    EvaluateProperties(frame);
    Node* owner = nullptr;
    for (Node* node : layer.GetNodesWithEngineNode()) {
        if (!camera || node->GetEngineNode() != camera)
            continue;
        document.RecordEffectChange(node);
        node->EvaluateProperties(frame);
        if (!owner && node->GetNodeKind() == kNodeKindEffect)
            owner = node;
    }
    if (!camera)
        return;
    Property* properties[kNumCameraProperties];
    GetCameraProperties(camera, properties);
    MouseEvent event = ToMouseEvent(input);
    auto* navigated = owner ? dynamic_cast<Effect*>(owner) : nullptr;
    if (!navigated)
        navigated = this;
    if (camera->IsOrthographic() && !owner) {
        NavigateOrthoCamera(&event, camera, properties[0], properties[1], properties[2], properties[9]);
    } else if (properties[9] && !properties[5]) {
        navigated->NavigateOrbitCamera(&event, camera, nullptr, properties[0], properties[1], properties[2],
                                       properties[3], properties[4], properties[9]);
    } else {
        navigated->NavigateFreeCamera(&event, camera, input.m_pickPoint, properties[0], properties[1],
                                      properties[2], properties[3], properties[4], properties[5]);
    }
    navigated->SyncEngineNode(nullptr);
    LayerChangeEvent change(&layer, navigated);
    change.SetTime(static_cast<double>(input.m_time) / static_cast<double>(timeBase));
    document.SendEvent(&change);
}

// The move tool on one selected node, once per instance of its engine node. Answers the
// handle the node leaves picked (its last instance's), or -1.
int32_t BaseRootNode::MoveSelectedNode(Document& document, Layer& layer, Scenegraph::Scene& scene,
                                       Scenegraph::RenderContext& context, Scenegraph::BaseCameraNode* camera,
                                       Node& node, ViewportInputState* input, bool press, bool hoverPick,
                                       int32_t timeBase)
{
    Scenegraph::BaseNode* engine = node.GetEngineNode();
    auto* effect = dynamic_cast<Effect*>(&node);
    if (!engine || !effect || engine == camera)
        return -1;
    const int32_t kind = node.GetTransformKind();
    if (kind != 1 && kind != 2)
        return -1;
    const bool twoD = kind == 2;
    TransformChannels channels;
    if (!FindTransformChannels(&node, twoD, channels))
        return -1;

    const int32_t globalFrame = input ? input->m_time : document.GetCurrentFrame();
    const double seconds = LayerLocalSeconds(layer, globalFrame, timeBase);
    if (!engine->IsActiveAtTime(seconds))
        return -1;

    Scenegraph::SceneGetNodeInstancesTraversal traversal(engine);
    scene.VisitActiveNodes(nullptr, &traversal, seconds);
    if (traversal.m_instances.empty())
        engine->VisitActive(nullptr, &traversal, nullptr, seconds);

    Core::Vector3& anchor = effect->GetDragAnchor();
    const Core::Vector2 viewport(m_viewportPosition[0], m_viewportPosition[1]);
    const Core::Vector2 pointer = input ? Core::Vector2(input->m_pointer[0], input->m_pointer[1]) : viewport;
    const Core::Vector2 previous =
        input ? Core::Vector2(input->m_previousPointer[0], input->m_previousPointer[1]) : viewport;
    const bool gizmos = AreGizmosVisible();
    int32_t nodeHandle = -1;
    using Gizmo = Scenegraph::EditorObjectRenderer;

    for (const Scenegraph::NodeInstance& instance : traversal.m_instances) {
        const int32_t ticks = static_cast<int32_t>(static_cast<double>(timeBase) * instance.m_time + 0.5);
        node.EvaluateProperties(static_cast<float>(ticks));
        // Positions are given in the parent's frame on this path (the parent's local
        // matrix in its own parent frame), taken here without its scale.
        const Core::Matrix4 frame = WithoutScale(instance.m_parentLocal * instance.m_parentFrame);
        Core::Vector3 current(0.0f, 0.0f, 0.0f);
        uint32_t mask = 0;
        for (uint32_t i = 0; i < channels.m_numPositions; ++i) {
            current[static_cast<int>(i)] = channels.m_position[i]->GetValue(0);
            if (channels.m_position[i]->IsLocked())
                mask |= 1u << i;
        }

        Scenegraph::CameraState saved;
        if (twoD) {
            context.SaveCamera(saved);
            context.m_view = Core::Matrix4();
            context.m_projection = Core::Matrix4(1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.00025f,
                                                 0.0f, 0.0f, 0.0f, 0.5f, 1.0f);
            context.UpdateViewProjectionMatrices();
        }
        // The handles are picked on the scene's editor renderer's gizmo model, made on first
        // use; a scene without one shows no handles.
        auto hitTest = [&](const Core::Vector2& at) {
            Gizmo* renderer = scene.GetEditorRenderer();
            if (!renderer)
                return -1;
            if (twoD)
                return renderer->HitTest2DMoveHandles(&context, frame, Core::Vector2(current.x, current.y), at, mask);
            return renderer->HitTestMoveHandles(&context, frame, current, Core::Matrix4(), at, mask);
        };

        if (press)
            anchor = current;
        Core::Vector3 moved = current;
        bool solved = false;
        if (hoverPick) {
            if (gizmos)
                nodeHandle = hitTest(viewport);
        } else if (input) {
            if (m_pickedHandle == -1 || (m_pickedHandle > 5 && gizmos))
                m_pickedHandle = hitTest(pointer);
            if (m_pickedHandle >= 0 && m_pickedHandle <= 5 && gizmos) {
                if (twoD) {
                    Core::Vector2 result;
                    solved = Gizmo::Drag2DMove(context, Core::Vector2(anchor.x, anchor.y), previous, pointer,
                                               m_pickedHandle, result);
                    moved = Core::Vector3(result.x, result.y, current.z);
                } else {
                    solved = Gizmo::DragMove(context, frame, anchor, Core::Matrix4(), previous, pointer,
                                             m_pickedHandle, moved);
                }
            } else if (m_dragAxis != -1 && !twoD) {
                solved = Gizmo::DragFreeMove(context, frame, anchor, previous, pointer, m_dragAxis, moved);
            }
            nodeHandle = m_pickedHandle;
        }
        if (twoD) {
            context.RestoreCamera(saved);
        }

        if (!solved)
            continue;
        for (uint32_t i = 0; i < channels.m_numPositions; ++i) {
            PropertyNumber* property = channels.m_position[i];
            const float value = moved[static_cast<int>(i)];
            if (value == current[static_cast<int>(i)] || property->IsLocked())
                continue;
            document.RecordPropertyChange(&node, property);
            SetChannelZero(property, value, ticks, input);
            property->ExpandRangeToValues();
            if (CommsManager* comms = CommsManager::GetInstance())
                comms->SendPropertyChanged(property);
            OnPropertyChanged(property);
            LayerChangeEvent change(&layer, &node, property);
            change.SetTime(instance.m_time);
            document.SendEvent(&change);
        }
    }
    return nodeHandle;
}

// Node picking: the layer node (or child node of one) that owns the engine node under
// the viewport position becomes the picked node, and the world position hit there the
// pick point.
void BaseRootNode::PickNode(Document&, Layer& layer, Scenegraph::Scene& scene, ViewportInputState& input)
{
    Scenegraph::BaseNode* hit = nullptr;
    Core::Vector3 point = input.m_pickPoint;
    if (!scene.PickAtPoint(hit, Core::Vector2(m_viewportPosition[0], m_viewportPosition[1]), point) || !hit)
        return;
    input.m_pickPoint = point;
    input.m_pickedNode = nullptr;
    input.m_pickedChildNode = nullptr;
    for (Node* node : layer.GetNodesWithEngineNode()) {
        if (node->GetEngineNode() == hit) {
            input.m_pickedNode = node;
            return;
        }
        for (uint32_t i = 0; i < node->GetNumChildNodes(); ++i) {
            Node::ChildNode* child = node->GetChildNode(i);
            if (child && child->GetEngineNode() == hit) {
                input.m_pickedNode = node;
                input.m_pickedChildNode = child;
                return;
            }
        }
    }
}

} // namespace Orvane::FXBase
