// The view-manipulation operations of Effect: drag handles of a node's transform, the
// built-in and scene camera navigations, and the helpers they share.

#include "FXBase/Effect/EffectView.h"

#include "Core/Renderer/BaseRenderDevice.h"
#include "FXBase/Application/CommsManager.h"
#include "FXBase/Application/Document.h"
#include "FXBase/Application/Layer.h"
#include "FXBase/Application/MouseEvent.h"
#include "FXBase/Effect/Effect.h"
#include "FXBase/Property/Property.h"
#include "FXBase/Property/PropertyNumber.h"
#include "scenegraph/BaseCameraNode.h"
#include "scenegraph/Scene.h"
#include "scenegraph/SceneTraversal.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace Orvane::FXBase {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kViewRadiansToDegrees = 180.0f / kPi;
constexpr const char* kCameraGroup = "Perspective Camera";
constexpr const char* kTransformNames[9] = {"Position X",     "Position Y",       "Position Z",
                                            "Rotation Pitch", "Rotation Heading", "Rotation Bank",
                                            "Scale X",        "Scale Y",          "Scale Z"};

// The larger in magnitude of two amounts; b on a tie.
float Larger(float a, float b)
{
    return std::fabs(a) > std::fabs(b) ? a : b;
}

Core::Vector3 Normalised(Core::Vector3 v)
{
    const float length = v.Length();
    return length > 0.0f ? v * (1.0f / length) : v;
}


struct ViewAxes {
    Core::Vector3 right{1.0f, 0.0f, 0.0f};
    Core::Vector3 up{0.0f, 1.0f, 0.0f};
    Core::Vector3 forward{0.0f, 0.0f, 1.0f};
};

// The camera's axes in world space: the columns of its view matrix's rotation.
ViewAxes CameraAxes(const Scenegraph::BaseCameraNode* camera)
{
    ViewAxes axes;
    if (!camera)
        return axes;
    const Core::Matrix4& v = camera->m_view;
    axes.right = Core::Vector3(v.m[0][0], v.m[1][0], v.m[2][0]);
    axes.up = Core::Vector3(v.m[0][1], v.m[1][1], v.m[2][1]);
    axes.forward = Core::Vector3(v.m[0][2], v.m[1][2], v.m[2][2]);
    return axes;
}

// Whether the node is in a layer whose root node has an engine node.
bool HasRootEngineNode(const Node* node)
{
    const Layer* layer = node->GetLayer();
    Node* root = layer ? layer->GetRootNode() : nullptr;
    return root && root->GetEngineNode();
}

int32_t EventFrame(const Node* node, const MouseEvent* event)
{
    return node->GlobalToLocalTime(static_cast<int32_t>(event->GetTime()));
}

float ReadValue(Property* property, float time, bool evaluate)
{
    auto* number = dynamic_cast<PropertyNumber*>(property);
    if (!number)
        return 0.0f;
    if (evaluate)
        number->Evaluate(time, true);
    return number->GetValue(0);
}

// Writes channel 0 the way a user edit is written and announces it.
void WriteValue(Property* property, float value, int32_t frame, const MouseEvent* event)
{
    auto* number = dynamic_cast<PropertyNumber*>(property);
    if (!number)
        return;
    std::vector<float> values(std::max<uint32_t>(1, number->GetNumChannels()));
    for (uint32_t i = 0; i < values.size(); ++i)
        values[i] = number->GetValue(i);
    values[0] = value;
    number->SetValuesAtTime(frame, values.data(), event->m_createTrack, event->m_interp, event->m_createKey);
    if (CommsManager* comms = CommsManager::GetInstance())
        comms->SendPropertyChanged(property);
}

// A user edit of the navigations and drags: locked properties and zero changes are skipped.
bool WriteChecked(Property* property, float oldValue, float newValue, int32_t frame, const MouseEvent* event)
{
    if (!property || property->IsLocked() || newValue == oldValue)
        return false;
    WriteValue(property, newValue, frame, event);
    return true;
}

bool Held(const MouseEvent* event, int32_t key) { return event->IsKeyHeld(key); }

struct ScreenPoint {
    Core::Vector3 p;
    bool visible = false;
};

ScreenPoint Project(const Core::Vector3& world, const Core::Matrix4& viewProjection, int32_t x, int32_t y,
                    int32_t width, int32_t height)
{
    const Core::Vector4 clip = Core::TransformVector4(Core::Vector4(world, 1.0f), viewProjection);
    ScreenPoint out;
    out.visible = clip.w > 0.001f;
    if (!out.visible)
        return out;
    const float nx = clip.x / clip.w;
    const float ny = clip.y / clip.w;
    out.p = Core::Vector3(static_cast<float>(x) + (nx * 0.5f + 0.5f) * static_cast<float>(width),
                          static_cast<float>(y) + (0.5f - ny * 0.5f) * static_cast<float>(height), 0.0f);
    return out;
}

int32_t Px(float v) { return static_cast<int32_t>(std::lround(v)); }

DragObject PointHandle(int32_t id, const Core::Vector3& at, int32_t radius, int32_t manipulation, uint32_t colour)
{
    return DragObject::Circle(id, true, manipulation, Px(at.x), Px(at.y), radius, static_cast<int32_t>(colour));
}

} // namespace

// ---- rotation helpers ------------------------------------------------------------------------------------

Core::Vector3 AxisAngleToEuler(const Core::Vector3& axisIn, float angle)
{
    if (axisIn.LengthSquared() == 0.0f)
        return Core::Vector3();
    const Core::Vector3 axis = Normalised(axisIn);
    const float s = std::sin(angle);
    const float c = std::cos(angle);
    const float t = 1.0f - c;
    const float test = axis.x * axis.y * t + axis.z * s;
    if (test > 0.9998f) {
        const float heading = 2.0f * std::atan2(axis.x * std::sin(angle / 2.0f), std::cos(angle / 2.0f));
        return Core::Vector3(0.0f, heading, kPi / 2.0f);
    }
    if (test < -0.9998f) {
        const float heading = -2.0f * std::atan2(axis.x * std::sin(angle / 2.0f), std::cos(angle / 2.0f));
        return Core::Vector3(0.0f, heading, -kPi / 2.0f);
    }
    const float heading =
        std::atan2(axis.y * s - axis.x * axis.z * t, 1.0f - (axis.y * axis.y + axis.z * axis.z) * t);
    const float attitude = std::asin(test);
    const float bank = std::atan2(axis.x * s - axis.y * axis.z * t, 1.0f - (axis.x * axis.x + axis.z * axis.z) * t);
    return Core::Vector3(bank, heading, attitude);
}

Core::Quaternion EulerToQuaternion(float heading, float attitude, float bank)
{
    const float c1 = std::cos(heading);
    const float s1 = std::sin(heading);
    const float c2 = std::cos(attitude);
    const float s2 = std::sin(attitude);
    const float c3 = std::cos(bank);
    const float s3 = std::sin(bank);
    const float w = std::sqrt(std::max(0.0f, 1.0f + c1 * c2 + c1 * c3 - s1 * s2 * s3 + c2 * c3)) / 2.0f;
    if (w <= 1e-6f)
        return Core::Quaternion(1.0f, 0.0f, 0.0f, 0.0f);
    const float w4 = 4.0f * w;
    return Core::Quaternion((c2 * s3 + c1 * s3 + s1 * s2 * c3) / w4, (s1 * c2 + s1 * c3 + c1 * s2 * s3) / w4,
                            (-s1 * s3 + c1 * s2 * c3 + s2) / w4, w);
}

Core::Vector3 QuaternionToEuler(const Core::Quaternion& q)
{
    const float test = q.x * q.y + q.z * q.w;
    if (test > 0.499f)
        return Core::Vector3(2.0f * std::atan2(q.x, q.w), kPi / 2.0f, 0.0f);
    if (test < -0.499f)
        return Core::Vector3(-2.0f * std::atan2(q.x, q.w), -kPi / 2.0f, 0.0f);
    const float heading = std::atan2(2.0f * q.y * q.w - 2.0f * q.x * q.z, 1.0f - 2.0f * q.y * q.y - 2.0f * q.z * q.z);
    const float attitude = std::asin(std::clamp(2.0f * test, -1.0f, 1.0f));
    const float bank = std::atan2(2.0f * q.x * q.w - 2.0f * q.y * q.z, 1.0f - 2.0f * q.x * q.x - 2.0f * q.z * q.z);
    return Core::Vector3(heading, attitude, bank);
}

float GetHandleScale(const Core::Vector3 points[3], const Core::Vector3& centre)
{
    float largest = 0.0f;
    for (int i = 0; i < 3; ++i) {
        const float dx = points[i].x - centre.x;
        const float dy = points[i].y - centre.y;
        largest = std::max(largest, std::sqrt(dx * dx + dy * dy));
    }
    return largest <= 0.007f ? 1.0f : 70.0f / largest;
}

Core::Vector3 PushPointToDistance(const Core::Vector3& point, const Core::Vector3& centre)
{
    const Core::Vector3 direction = point - centre;
    const float length = direction.Length();
    if (length <= 0.0f)
        return point;
    return centre + direction * (70.0f / length);
}

Core::Vector3 ScalePointAbout(const Core::Vector3& point, const Core::Vector3& centre, float factor)
{
    return centre + (point - centre) * factor;
}

Core::Matrix4 MatrixFromAxes(const Core::Vector3& x, const Core::Vector3& y, const Core::Vector3& z)
{
    Core::Matrix4 m;
    const Core::Vector3* rows[3] = {&x, &y, &z};
    for (int r = 0; r < 3; ++r) {
        m.m[r][0] = rows[r]->x;
        m.m[r][1] = rows[r]->y;
        m.m[r][2] = rows[r]->z;
    }
    return m;
}

Core::Matrix4 GetInstanceMatrix(const Scenegraph::NodeInstance& instance)
{
    return instance.m_inherited;
}

// ---- cameras -------------------------------------------------------------------------------------------------

Scenegraph::BaseCameraNode* Effect::GetActiveCamera()
{
    const Layer* layer = GetLayer();
    Node* root = layer ? layer->GetRootNode() : nullptr;
    Scenegraph::Scene* scene = root ? root->GetEngineScene() : nullptr;
    return scene ? scene->m_cameraOverride : nullptr;
}

void Effect::AddRootDragObjects(DragObjectManager* objects, const Core::Matrix4& view, const Core::Matrix4& projection)
{
    const Layer* layer = GetLayer();
    Node* root = layer ? layer->GetRootNode() : nullptr;
    auto* rootEffect = dynamic_cast<Effect*>(root);
    if (rootEffect && rootEffect != this)
        rootEffect->AddRootDragObjects(objects, view, projection);
}

float Effect::GetManipulatorScale() { return 2.0f; }

void Effect::GetCameraProperties(Scenegraph::BaseNode* camera, Property* (&out)[kNumCameraProperties])
{
    for (Property*& property : out)
        property = nullptr;
    const Layer* layer = GetLayer();
    Node* root = layer ? layer->GetRootNode() : nullptr;
    if (!root || !root->GetEngineScene() || !camera || !camera->IsKindOf(Scenegraph::BaseCameraNode::kTypeId))
        return;
    auto* cameraNode = dynamic_cast<Scenegraph::BaseCameraNode*>(camera);
    const int32_t kind = cameraNode ? cameraNode->m_viewKind : 0;
    const auto rootProperty = [&](const std::string& name) { return root->FindNodeProperty(kCameraGroup, name); };
    if (kind >= Scenegraph::BaseCameraNode::kViewPerspective && kind <= Scenegraph::BaseCameraNode::kViewOrbit) {
        static const char* kPrefixes[6] = {"", "Perspective", "Left", "Front", "Up", "Orbit"};
        const std::string prefix = std::string(kPrefixes[kind]) + " Camera ";
        out[0] = rootProperty(prefix + "Position X");
        out[1] = rootProperty(prefix + "Position Y");
        out[2] = rootProperty(prefix + "Position Z");
        if (kind == Scenegraph::BaseCameraNode::kViewPerspective) {
            out[3] = rootProperty(prefix + "Rotation X");
            out[4] = rootProperty(prefix + "Rotation Y");
            out[5] = rootProperty(prefix + "Rotation Z");
        } else if (kind == Scenegraph::BaseCameraNode::kViewOrbit) {
            out[3] = rootProperty(prefix + "Rotation X");
            out[4] = rootProperty(prefix + "Rotation Y");
            out[9] = rootProperty(prefix + "Distance");
        } else {
            out[9] = rootProperty(prefix + "Zoom");
        }
        return;
    }
    std::vector<Node*> nodes;
    layer->CollectAllNodes(nodes);
    auto it = std::find_if(nodes.begin(), nodes.end(), [&](Node* node) { return node->GetEngineNode() == camera; });
    if (it == nodes.end())
        return;
    Node* owner = *it;
    out[0] = owner->FindNodeProperty("Transform", "Position X");
    out[1] = owner->FindNodeProperty("Transform", "Position Y");
    out[2] = owner->FindNodeProperty("Transform", "Position Z");
    out[3] = owner->FindNodeProperty("Transform", "Rotation Pitch");
    out[4] = owner->FindNodeProperty("Transform", "Rotation Heading");
    out[5] = owner->FindNodeProperty("Transform", "Rotation Bank");
    out[9] = owner->FindNodeProperty("Attributes", "Distance");
    if (out[9])
        out[5] = nullptr;
}

void Effect::NavigateFreeCamera(MouseEvent* event, Scenegraph::BaseCameraNode* camera, const Core::Vector3&,
                                Property* positionX, Property* positionY, Property* positionZ, Property* rotationX,
                                Property* rotationY, Property* rotationZ)
{
    Property* properties[6] = {positionX, positionY, positionZ, rotationX, rotationY, rotationZ};
    if (!event || std::find(properties, properties + 6, nullptr) != properties + 6 || !HasRootEngineNode(this))
        return;
    const int32_t frame = EventFrame(this, event);
    float old[6];
    for (int i = 0; i < 6; ++i)
        old[i] = ReadValue(properties[i], static_cast<float>(frame), true);
    float now[6];
    std::copy(old, old + 6, now);

    const float s = GetManipulatorScale();
    const float dx = static_cast<float>(event->m_dx) * 0.01f;
    const float dy = static_cast<float>(event->m_dy) * 0.01f;
    const bool alt = Held(event, MouseEvent::kKeyLeftAlt);
    const bool shift = Held(event, MouseEvent::kKeyLeftShift);
    const bool control = Held(event, MouseEvent::kKeyLeftControl);
    const bool b1 = event->m_buttons[0];
    const bool b2 = event->m_buttons[1];
    const bool b3 = event->m_buttons[2];
    const bool roll = alt && control && b2;
    const bool zoom = event->m_wheel != 0 || (alt && control && b1) || (alt && b2 && !roll);
    const ViewAxes axes = CameraAxes(camera);

    const auto addRotation = [&](float sign) {
        const float z = old[5];
        const Core::Vector3 first = AxisAngleToEuler(Core::Vector3(std::cos(z), std::sin(z), 0.0f), sign * 0.25f * dy);
        const Core::Vector3 second = AxisAngleToEuler(Core::Vector3(-std::sin(z), std::cos(z), 0.0f), sign * 0.25f * dx);
        for (int i = 0; i < 3; ++i)
            now[3 + i] = old[3 + i] + first[i] + second[i];
    };

    if (alt && b3) {
        const Core::Vector3 move = (axes.right * dx - axes.up * dy) * s;
        for (int i = 0; i < 3; ++i)
            now[i] = old[i] + move[i];
    } else if (alt && shift && b1 && !zoom) {
        addRotation(-1.0f);
        // Keep the point under the pointer where it is relative to the camera.
        const Core::Matrix4 before = Core::Matrix4::RotationHPB(old[3], old[4], old[5]);
        const Core::Matrix4 after = Core::Matrix4::RotationHPB(now[3], now[4], now[5]);
        const Core::Vector3 pivot = event->m_point;
        const Core::Vector3 offset(old[0] - pivot.x, old[1] - pivot.y, old[2] - pivot.z);
        const Core::Vector3 local = Core::TransformNormal(offset, before.Transposed());
        const Core::Vector3 moved = pivot + Core::TransformNormal(local, after);
        for (int i = 0; i < 3; ++i)
            now[i] = moved[i];
    } else if (alt && b1 && !zoom) {
        addRotation(1.0f);
    } else if (zoom) {
        const float z = Larger(Larger(dx, dy), static_cast<float>(event->m_wheel) * -0.01f);
        const Core::Vector3 move = axes.forward * (z * s * 2.0f);
        for (int i = 0; i < 3; ++i)
            now[i] = old[i] - move[i];
    } else if (roll) {
        now[5] = old[5] + 0.25f * Larger(dx, dy);
    }
    for (int i = 0; i < 6; ++i)
        WriteChecked(properties[i], old[i], now[i], frame, event);
}

void Effect::NavigateOrbitCamera(MouseEvent* event, Scenegraph::BaseCameraNode* camera, void*, Property* pivotX,
                                 Property* pivotY, Property* pivotZ, Property* rotationX, Property* rotationY,
                                 Property* distance)
{
    Property* properties[6] = {pivotX, pivotY, pivotZ, rotationX, rotationY, distance};
    if (!event || std::find(properties, properties + 6, nullptr) != properties + 6 || !HasRootEngineNode(this))
        return;
    const int32_t frame = EventFrame(this, event);
    float old[6];
    for (int i = 0; i < 6; ++i)
        old[i] = ReadValue(properties[i], static_cast<float>(frame), true);
    float now[6];
    std::copy(old, old + 6, now);

    const float d = old[5];
    const float dx = static_cast<float>(event->m_dx) * 0.01f;
    const float dy = static_cast<float>(event->m_dy) * 0.01f;
    const bool alt = Held(event, MouseEvent::kKeyLeftAlt);
    const bool shift = Held(event, MouseEvent::kKeyLeftShift);
    const bool control = Held(event, MouseEvent::kKeyLeftControl);
    const bool b1 = event->m_buttons[0];
    const bool b2 = event->m_buttons[1];
    const bool b3 = event->m_buttons[2];
    const ViewAxes axes = CameraAxes(camera);

    if (alt && b3) {
        const Core::Vector3 move = (axes.right * dx - axes.up * dy) * (d * 0.2f);
        for (int i = 0; i < 3; ++i)
            now[i] = old[i] + move[i];
    } else if (shift && alt && b1) {
        const Core::Vector3 forward = Normalised(Core::Vector3(axes.forward.x, 0.0f, axes.forward.z));
        const Core::Vector3 right = Normalised(Core::Vector3(axes.right.x, 0.0f, axes.right.z));
        const Core::Vector3 move = (forward * -dy + right * dx) * (d * 0.2f);
        for (int i = 0; i < 3; ++i)
            now[i] = old[i] + move[i];
    } else if (shift && alt && b2) {
        now[1] = old[1] - dy * d * 0.2f;
    } else if (event->m_wheel != 0 || (control && b1) || (alt && b2)) {
        const float wheel = static_cast<float>(event->m_wheel) * -0.003f;
        const float drag = Larger(dx, dy);
        const float z = std::fabs(wheel) > std::fabs(drag) ? wheel : drag;
        now[5] = std::max(0.05f, d + (d * 0.5f + 1.0f) * z * 0.25f);
    } else if (alt && b1) {
        now[3] = old[3] - 0.25f * dy;
        now[4] = old[4] - 0.25f * dx;
    } else {
        return;
    }
    for (int i = 0; i < 6; ++i)
        WriteChecked(properties[i], old[i], now[i], frame, event);
    SyncEngineNode(GetEngineNode());
}

void Effect::NavigateOrthoCamera(MouseEvent* event, Scenegraph::BaseCameraNode* camera, Property* positionX,
                                 Property* positionY, Property* positionZ, Property* zoom)
{
    if (!event || !positionX || !positionY || !positionZ || !zoom || !HasRootEngineNode(this))
        return;
    if (!Held(event, MouseEvent::kKeyLeftAlt))
        return;
    const int32_t frame = EventFrame(this, event);
    Property* positions[3] = {positionX, positionY, positionZ};
    float old[3];
    for (int i = 0; i < 3; ++i)
        old[i] = ReadValue(positions[i], static_cast<float>(frame), true);
    const float dx = static_cast<float>(event->m_dx) * 0.01f;
    const float dy = static_cast<float>(event->m_dy) * 0.01f;
    // This navigation writes without the lock and no-change tests.
    if (event->m_wheel != 0) {
        float z = Larger(dx, dy);
        const float wheel = static_cast<float>(event->m_wheel) * 0.001f;
        if (std::fabs(wheel) > std::fabs(z))
            z = wheel;
        if (z == 0.0f)
            return;
        const float value = std::max(0.001f, ReadValue(zoom, 0.0f, false) + z * 0.1f);
        WriteValue(zoom, value, frame, event);
        return;
    }
    const ViewAxes axes = CameraAxes(camera);
    const Core::Vector3 move = (axes.right * dx - axes.up * dy) * GetManipulatorScale();
    for (int i = 0; i < 3; ++i)
        WriteValue(positions[i], old[i] + move[i], frame, event);
}

// ---- node handles ----------------------------------------------------------------------------------------------

namespace {

// The node's instances in the root engine node's hierarchy at the time in seconds.
std::vector<Scenegraph::NodeInstance> CollectInstances(Node* node, double seconds)
{
    const Layer* layer = node->GetLayer();
    Node* root = layer ? layer->GetRootNode() : nullptr;
    Scenegraph::BaseNode* rootEngine = root ? root->GetEngineNode() : nullptr;
    Scenegraph::BaseNode* target = node->GetEngineNode();
    if (!rootEngine || !target)
        return {};
    Scenegraph::SceneGetNodeInstancesTraversal traversal(target);
    rootEngine->VisitActive(nullptr, &traversal, nullptr, seconds);
    return traversal.m_instances;
}

double LayerSeconds(const Node* node, double frame)
{
    const Layer* layer = node->GetLayer();
    const double start = layer && layer->GetTime().GetNumSegments() ? layer->GetTime().GetStartTime() : 0.0;
    return (frame - start) / static_cast<double>(Document::GetCurrentTimeBase());
}

// Instance times are seconds; properties evaluate at whole frames.
int32_t InstanceFrame(const Scenegraph::NodeInstance& instance)
{
    return static_cast<int32_t>(instance.m_time * static_cast<double>(Document::GetCurrentTimeBase()));
}

} // namespace

void Effect::BuildDragObjects()
{
    m_dragObjects.Clear();
    if (!IsActive())
        return;
    Property* transform[9];
    for (int i = 0; i < 9; ++i)
        transform[i] = FindNodeProperty("Transform", kTransformNames[i]);
    Scenegraph::BaseCameraNode* camera = GetActiveCamera();
    if (!HasRootEngineNode(this))
        return;

    const Document* document = Document::GetCurrent();
    const double frame = document ? document->GetCurrentFrame() : 0.0;
    const std::vector<Scenegraph::NodeInstance> instances = CollectInstances(this, LayerSeconds(this, frame));

    const Core::Matrix4 view = camera ? camera->m_view : Core::Matrix4();
    const Core::Matrix4 projection = camera ? camera->m_projection : Core::Matrix4();
    const std::string cameraName = camera ? camera->GetName() : std::string();
    m_dragObjects.SetCaption("node : " + GetName() + " ; camera : " + cameraName);
    m_dragObjects.SetCaptionColour(0xFFFFFF);
    int32_t vx = 0;
    int32_t vy = 0;
    int32_t width = 1280;
    int32_t height = 720;
    if (Core::BaseRenderDevice* device = Core::BaseRenderDevice::GetInstance())
        device->GetViewportRect(vx, vy, width, height);

    const bool cameraIsNode = camera && static_cast<Scenegraph::BaseNode*>(camera) == GetEngineNode();
    if (cameraIsNode) {
        AddRootDragObjects(&m_dragObjects, view, projection);
    } else {
        const bool complete = std::find(transform, transform + 9, nullptr) == transform + 9;
        const Core::Matrix4 viewProjection = view * projection;
        const int32_t mode = GetManipulatorMode();
        const bool local = GetTransformSpace() == kTransformSpaceLocal;
        static const uint32_t kAxisColours[3] = {0x0000FF, 0x00FF00, 0xFF0000};
        int32_t b = 5;
        for (size_t k = 0; complete && k < instances.size(); ++k, b += 16) {
            const Scenegraph::NodeInstance& instance = instances[k];
            EvaluateProperties(static_cast<float>(InstanceFrame(instance)));
            float values[9];
            for (int i = 0; i < 9; ++i)
                values[i] = ReadValue(transform[i], 0.0f, false);
            const Core::Matrix4 inherited = GetInstanceMatrix(instance);
            const Core::Vector3 origin = Core::TransformPoint(Core::Vector3(values[0], values[1], values[2]), inherited);
            Core::Vector3 units[3] = {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, -1.0f}};
            if (mode == kManipulatorMove && local) {
                for (Core::Vector3& unit : units)
                    unit = Normalised(Core::TransformNormal(unit, inherited));
            }
            const Core::Matrix4 rotation = Core::Matrix4::RotationHPB(values[3] / kViewRadiansToDegrees,
                                                                      values[4] / kViewRadiansToDegrees,
                                                                      values[5] / kViewRadiansToDegrees);
            const ScreenPoint o = Project(origin, viewProjection, vx, vy, width, height);
            if (!o.visible)
                continue;
            Core::Vector3 ends[3];
            Core::Vector3 turned[3];
            bool visible = true;
            for (int i = 0; i < 3; ++i) {
                const ScreenPoint e = Project(origin + units[i], viewProjection, vx, vy, width, height);
                const ScreenPoint r = Project(origin + Core::TransformNormal(units[i], rotation), viewProjection, vx,
                                              vy, width, height);
                visible = visible && e.visible && r.visible;
                ends[i] = e.p;
                turned[i] = r.p;
            }
            if (!visible)
                continue;
            const float scale = GetHandleScale(ends, o.p);
            for (int i = 0; i < 3; ++i) {
                ends[i] = ScalePointAbout(ends[i], o.p, scale);
                turned[i] = ScalePointAbout(turned[i], o.p, scale);
            }
            if (o.p.x < static_cast<float>(0) || o.p.x > static_cast<float>(width) || o.p.y < 0.0f ||
                o.p.y > static_cast<float>(height))
                continue;
            const uint32_t lineColour = mode == kManipulatorUniformScale ? 0xFFFFFF : 0;
            for (int i = 0; i < 3; ++i)
                m_dragObjects.AddLine(Px(o.p.x), Px(o.p.y), Px(ends[i].x), Px(ends[i].y),
                                      lineColour ? lineColour : kAxisColours[i]);
            switch (mode) {
            case kManipulatorMove:
                for (int i = 0; i < 3; ++i)
                    m_dragObjects.AddDragObject(PointHandle(b - 4 + i, ends[i], 5, 1, kAxisColours[i]));
                break;
            case kManipulatorRotate: {
                for (int i = 0; i < 3; ++i)
                    m_dragObjects.AddLine(Px(o.p.x), Px(o.p.y), Px(turned[i].x), Px(turned[i].y), kAxisColours[i]);
                // Circles around Y, X and Z in the world planes through the origin.
                static const uint32_t kCircleColours[3] = {0x0000FF, 0xFF0000, 0x00FF00};
                for (int c = 0; c < 3; ++c) {
                    Core::Vector3 previous;
                    for (int step = 0; step <= 40; ++step) {
                        const float angle = static_cast<float>(step) * 2.0f * kPi / 40.0f;
                        const float ca = std::cos(angle);
                        const float sa = std::sin(angle);
                        const Core::Vector3 offset = c == 0 ? Core::Vector3(ca, 0.0f, sa)
                                                     : c == 1 ? Core::Vector3(0.0f, ca, sa)
                                                              : Core::Vector3(ca, sa, 0.0f);
                        const ScreenPoint p = Project(origin + offset, viewProjection, vx, vy, width, height);
                        const Core::Vector3 at = ScalePointAbout(p.p, o.p, scale);
                        if (step > 0 && p.visible)
                            m_dragObjects.AddLine(Px(previous.x), Px(previous.y), Px(at.x), Px(at.y), kCircleColours[c]);
                        previous = at;
                    }
                }
                for (int i = 0; i < 3; ++i)
                    m_dragObjects.AddDragObject(PointHandle(b - 1 + i, turned[i], 4, 2, kAxisColours[i]));
                break;
            }
            case kManipulatorScale:
                for (int i = 0; i < 3; ++i) {
                    m_dragObjects.AddDragObject(DragObject::Rectangle(
                        b + 2 + i, true, 3, Px(ends[i].x) - 3, Px(ends[i].y) - 3, Px(ends[i].x) + 3,
                        Px(ends[i].y) + 3, static_cast<int32_t>(kAxisColours[i]), 1));
                }
                break;
            case kManipulatorUniformScale:
                m_dragObjects.AddDragObject(PointHandle(b + 5, o.p, 5, 3, 0xFFFFFF));
                break;
            default:
                break;
            }
        }
        AddRootDragObjects(&m_dragObjects, view, projection);
    }

    m_dragObjects.AddDragObject(DragObject::Rectangle(0x7FFFFFFF, false, cameraIsNode ? 1 : 0, 0, 0, width, height));
}

void Effect::DragTransform(MouseEvent* event)
{
    if (!event)
        return;
    Property* transform[9];
    for (int i = 0; i < 9; ++i)
        transform[i] = FindNodeProperty("Transform", kTransformNames[i]);
    if (std::find(transform, transform + 9, nullptr) != transform + 9 || !HasRootEngineNode(this))
        return;
    const std::vector<Scenegraph::NodeInstance> instances = CollectInstances(this, LayerSeconds(this, event->GetTime()));
    if (instances.empty())
        return;
    const Scenegraph::NodeInstance& instance = instances.front();
    const int32_t frame = InstanceFrame(instance);
    EvaluateProperties(static_cast<float>(frame));
    float old[9];
    for (int i = 0; i < 9; ++i)
        old[i] = ReadValue(transform[i], 0.0f, false);
    float now[9];
    std::copy(old, old + 9, now);

    Core::Vector3 axes[3] = {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
    const bool local = GetTransformSpace() == kTransformSpaceLocal;
    if (local) {
        const Core::Matrix4 inverse = Core::Matrix4::Inverse(GetInstanceMatrix(instance));
        for (int r = 0; r < 3; ++r)
            axes[r] = Core::Vector3(inverse.m[r][0], inverse.m[r][1], inverse.m[r][2]);
    }
    const float s = GetManipulatorScale();
    const float a = static_cast<float>(event->m_dx) * 0.01f * s;
    const float b = static_cast<float>(event->m_dy) * 0.01f * s;
    const bool b1 = event->m_buttons[0];
    const bool b2 = event->m_buttons[1];
    bool uniform = false;

    switch (GetManipulatorMode()) {
    case kManipulatorMove:
        if (b1) {
            const Core::Vector3 move = axes[2] * b - axes[0] * a;
            for (int i = 0; i < 3; ++i)
                now[i] = old[i] + move[i];
        } else if (b2) {
            const Core::Vector3 move = axes[1] * b;
            for (int i = 0; i < 3; ++i)
                now[i] = old[i] + move[i];
        }
        break;
    case kManipulatorRotate: {
        if (!b1 && !b2)
            break;
        // The drag as a rotation (heading a, attitude b; or bank b), about the chosen axes.
        Core::Quaternion q = b1 ? EulerToQuaternion(a, b, 0.0f) : EulerToQuaternion(0.0f, 0.0f, b);
        q.Normalise();
        const float angle = 2.0f * std::acos(std::clamp(q.w, -1.0f, 1.0f));
        const float sinHalf = std::sqrt(std::max(0.0f, 1.0f - q.w * q.w));
        if (sinHalf <= 1e-6f)
            break;
        Core::Vector3 axis(q.x / sinHalf, q.y / sinHalf, q.z / sinHalf);
        if (local)
            axis = axes[0] * axis.x + axes[1] * axis.y + axes[2] * axis.z;
        const Core::Vector3 delta = AxisAngleToEuler(axis, angle);
        now[3] = old[3] + delta.x * kViewRadiansToDegrees;
        now[4] = old[4] + delta.y * kViewRadiansToDegrees;
        now[5] = old[5] + delta.z * kViewRadiansToDegrees;
        break;
    }
    case kManipulatorScale:
        if (b1) {
            now[6] = std::max(0.0f, old[6] + a);
            now[8] = std::max(0.0f, old[8] + b);
        } else if (b2) {
            now[7] = std::max(0.0f, old[7] + b);
        }
        break;
    case kManipulatorUniformScale: {
        if ((!b1 && !b2) || a == 0.0f)
            break;
        uniform = true;
        int largest = 6;
        for (int i = 7; i < 9; ++i) {
            if (std::fabs(old[i]) > std::fabs(old[largest]))
                largest = i;
        }
        const float newLargest = std::max(0.0f, old[largest] + a);
        for (int i = 6; i < 9; ++i)
            now[i] = std::max(0.0f, old[i] + a);
        if (std::fabs(old[largest]) > 1e-7f) {
            for (int i = 6; i < 9; ++i) {
                if (i != largest)
                    now[i] = std::max(0.0f, old[i] * newLargest / old[largest]);
            }
        }
        now[largest] = newLargest;
        break;
    }
    default:
        break;
    }

    Document* document = Document::GetCurrent();
    for (int i = 0; i < 9; ++i) {
        Property* property = transform[i];
        if (property->IsLocked())
            continue;
        if (now[i] == old[i] && !(uniform && i >= 6))
            continue;
        if (document)
            document->RecordEffectChange(this);
        WriteValue(property, now[i], frame, event);
        OnPropertyChanged(property);
    }
}

} // namespace Orvane::FXBase
