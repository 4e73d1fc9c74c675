#include "FXBase/Effect/BaseRootNode.h"

#include "FXBase/Application/Document.h"
#include "FXBase/Application/Layer.h"
#include "FXBase/Application/ProcessContext.h"
#include "FXBase/Application/Settings.h"
#include "FXBase/Property/Property.h"
#include "FXBase/Property/PropertyGroup.h"
#include "FXBase/Property/PropertyInfoRequest.h"
#include "scenegraph/RenderContext.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

namespace Orvane::FXBase {

namespace {

struct ViewSetup {
    const char* m_name;
    bool m_orthographic;
    float m_zoom;
    float m_near;
    float m_far;
    float m_heading;
    float m_pitch;
};

// Perspective, left, front, top and orbit, with their editor view numbers 1 to 5.
constexpr ViewSetup kViews[BaseRootNode::kNumBuiltInViews] = {
    {"Perspective View", false, 2.0f, 0.1f, 10000.0f, 0.0f, 0.0f},
    {"Left View", true, 2.0f, -2000.0f, 2000.0f, -std::numbers::pi_v<float> / 2.0f, 0.0f},
    {"Front View", true, 2.0f, -2000.0f, 2000.0f, 0.0f, 0.0f},
    {"Top View", true, 2.0f, -2000.0f, 2000.0f, 0.0f, std::numbers::pi_v<float> / 2.0f},
    {"Orbit View", false, 3.2f, 0.1f, 10000.0f, 0.0f, 0.0f},
};

constexpr double kViewEndTime = 10000000.0;

// Envelope defaults hold while there are no keys; evaluated so the value is current too.
void SetEnvelope(Core::Envelope& envelope, float value)
{
    envelope.SetDefaultValue(value);
    envelope.Evaluate(0.0f);
}

void SetChannel(Scenegraph::Node& node, uint32_t channel, float value)
{
    if (Core::Envelope* envelope = node.GetTransformEnvelope(channel))
        envelope->SetDefaultValue(value);
}

bool IsOneOf(const std::string& name, std::initializer_list<const char*> names)
{
    for (const char* entry : names) {
        if (name == entry)
            return true;
    }
    return false;
}

void AddOptions(PropertyOptionList& options, std::initializer_list<const char*> labels)
{
    int32_t value = 0;
    for (const char* label : labels)
        options.Add(PropertyOption(value++, label));
}

} // namespace

BaseRootNode::BaseRootNode()
    : BaseRootNode(std::make_unique<Scenegraph::Scene>())
{
}

BaseRootNode::BaseRootNode(std::unique_ptr<Scenegraph::Scene> scene)
    : m_scene(std::move(scene))
{
    AddPropertyFloat("Attributes", "Background Colour", "0,0,0,0", m_background);
    AddPropertyFloat("Attributes", "Backdrop Glow", "0", &m_backdropGlow);
    AddPropertyInt("Attributes", "Clear Screen Enabled", "1", &m_clearScreen);
    AddPropertyInt("Attributes", "Current Camera", "4", &m_currentCamera);
    AddPropertyString("Information", "Creators", "", &m_creators);

    const std::string group = kCameraGroup;
    AddPropertyFloat(group, "Perspective Camera Position X", "0", &m_perspective[0]);
    AddPropertyFloat(group, "Perspective Camera Position Y", "0", &m_perspective[1]);
    AddPropertyFloat(group, "Perspective Camera Position Z", "-10", &m_perspective[2]);
    AddPropertyFloat(group, "Perspective Camera Rotation X", "0", &m_perspective[3]);
    AddPropertyFloat(group, "Perspective Camera Rotation Y", "0", &m_perspective[4]);
    AddPropertyFloat(group, "Perspective Camera Rotation Z", "0", &m_perspective[5]);
    AddPropertyFloat(group, "Perspective Camera Zoom", "3.2", &m_perspective[6]);
    const char* views[3] = {"Left", "Front", "Up"};
    float* members[3] = {m_left, m_front, m_up};
    for (int v = 0; v < 3; ++v) {
        const std::string prefix = std::string(views[v]) + " Camera ";
        AddPropertyFloat(group, prefix + "Position X", "0", &members[v][0]);
        AddPropertyFloat(group, prefix + "Position Y", "0", &members[v][1]);
        AddPropertyFloat(group, prefix + "Position Z", "0", &members[v][2]);
        AddPropertyFloat(group, prefix + "Zoom", "0.2", &members[v][3]);
    }
    AddPropertyFloat(group, "Orbit Camera Position X", "0", &m_orbit[0]);
    AddPropertyFloat(group, "Orbit Camera Position Y", "0", &m_orbit[1]);
    AddPropertyFloat(group, "Orbit Camera Position Z", "0", &m_orbit[2]);
    AddPropertyFloat(group, "Orbit Camera Rotation X", "0.4", &m_orbit[3]);
    AddPropertyFloat(group, "Orbit Camera Rotation Y", "0.785398", &m_orbit[4]);
    AddPropertyFloat(group, "Orbit Camera Distance", "15.0", &m_orbit[5]);
    AddPropertyString(group, "Current Camera Focus Node", "", &m_focusNode);
    SetName("Root Node");

    m_perspectivePivot.SetName("Perspective View Pivot");
    m_orbitPivot.SetName("Orbit Camera Pivot");
    for (int32_t i = 0; i < kNumBuiltInViews; ++i) {
        Scenegraph::CameraNode& view = m_views[i];
        view.SetName(kViews[i].m_name);
        view.m_viewKind = i + 1;
        view.m_orthographic = kViews[i].m_orthographic;
        SetEnvelope(view.m_zoom, kViews[i].m_zoom);
        SetEnvelope(view.m_nearClipEnvelope, kViews[i].m_near);
        SetEnvelope(view.m_farClipEnvelope, kViews[i].m_far);
        SetChannel(view, Scenegraph::Node::kRotationHeading, kViews[i].m_heading);
        SetChannel(view, Scenegraph::Node::kRotationPitch, kViews[i].m_pitch);
        view.SetEndTime(kViewEndTime);
    }
    m_perspectivePivot.SetEndTime(kViewEndTime);
    m_orbitPivot.SetEndTime(kViewEndTime);
    m_perspectivePivot.AddChild(&m_views[0]);
    m_orbitPivot.AddChild(&m_views[4]);
}

BaseRootNode::~BaseRootNode() = default;

bool BaseRootNode::Initialise()
{
    const bool result = Effect::Initialise();
    EvaluateLayerGraph();
    ApplyCurrentCamera();
    // The player shows the project's own cameras, whatever view the project was saved in.
    if (Document::GetCurrent()) {
        SetPropertyText("Attributes", "Current Camera", "-1");
        ApplyCurrentCamera();
        FillCreators();
    }
    return result;
}

void BaseRootNode::Process(ProcessContext& context)
{
    if (m_rebuildRequested || m_framesCompleted < 3) {
        m_rebuildRequested = false;
        EvaluateLayerGraph();
    }
    DriveBuiltInViews();
    Effect::Process(context);
}

void BaseRootNode::AttachBuiltInViews()
{
    Scenegraph::BaseNode* root = m_scene->GetRoot();
    root->AddChild(&m_perspectivePivot);
    root->AddChild(&m_views[1]);
    root->AddChild(&m_views[2]);
    root->AddChild(&m_views[3]);
    root->AddChild(&m_orbitPivot);
}

void BaseRootNode::DriveBuiltInViews()
{
    using Scenegraph::Node;
    Scenegraph::CameraNode& perspective = m_views[0];
    SetChannel(perspective, Node::kPositionX, m_perspective[0]);
    SetChannel(perspective, Node::kPositionY, m_perspective[1]);
    SetChannel(perspective, Node::kPositionZ, m_perspective[2]);
    SetChannel(perspective, Node::kRotationPitch, m_perspective[3]);
    SetChannel(perspective, Node::kRotationHeading, m_perspective[4]);
    SetChannel(perspective, Node::kRotationBank, m_perspective[5]);
    SetEnvelope(perspective.m_zoom, m_perspective[6]);
    float* orthographic[3] = {m_left, m_front, m_up};
    for (int v = 0; v < 3; ++v) {
        Scenegraph::CameraNode& view = m_views[v + 1];
        SetChannel(view, Node::kPositionX, orthographic[v][0]);
        SetChannel(view, Node::kPositionY, orthographic[v][1]);
        SetChannel(view, Node::kPositionZ, orthographic[v][2]);
        SetEnvelope(view.m_zoom, orthographic[v][3]);
    }
    SetChannel(m_orbitPivot, Node::kPositionX, m_orbit[0]);
    SetChannel(m_orbitPivot, Node::kPositionY, m_orbit[1]);
    SetChannel(m_orbitPivot, Node::kPositionZ, m_orbit[2]);
    SetChannel(m_orbitPivot, Node::kRotationPitch, m_orbit[3]);
    SetChannel(m_orbitPivot, Node::kRotationHeading, m_orbit[4]);
    SetChannel(m_views[4], Node::kPositionZ, -m_orbit[5]);
    for (Scenegraph::CameraNode& view : m_views)
        view.m_enabled = 1;
    m_orbitPivot.m_enabled = 1;
}

void BaseRootNode::SetPropertyText(const char* group, const char* name, const std::string& text)
{
    if (Property* property = FindProperty(group, name)) {
        property->SetValueText(text.c_str());
        OnPropertyChanged(property);
    }
}

void BaseRootNode::CollectViewCameras(std::vector<Scenegraph::BaseCameraNode*>& cameras,
                                      std::vector<Node*>& cameraNodes)
{
    cameras.clear();
    cameraNodes.clear();
    for (Scenegraph::CameraNode& view : m_views)
        cameras.push_back(&view);
    Layer* layer = GetLayer();
    if (!layer)
        return;
    // Camera nodes reached from the root through child links, depth first, each once.
    std::vector<Node*> path;
    auto walk = [&](auto&& self, Node* node) -> void {
        if (!node || std::find(path.begin(), path.end(), node) != path.end())
            return;
        if (StopsCameraWalk(node->GetEngineNode()))
            return;
        path.push_back(node);
        for (const ChildLink& link : node->GetChildLinks()) {
            Node* target = layer->FindNodeByGuid(link.m_guid);
            if (!target || !target->IsActive())
                continue;
            auto collect = [&](Node* candidate) {
                Scenegraph::BaseNode* engine = candidate->GetEngineNode();
                if (engine && engine->IsKindOf(Scenegraph::BaseCameraNode::kTypeId) &&
                    std::find(cameraNodes.begin(), cameraNodes.end(), candidate) == cameraNodes.end() &&
                    cameraNodes.size() + kNumBuiltInViews < kMaxViewCameras)
                    cameraNodes.push_back(candidate);
            };
            if (target->GetNumSubNodes() > 0) {
                for (uint32_t i = 0; i < target->GetNumSubNodes(); ++i)
                    collect(target->GetSubNode(i));
            } else {
                collect(target);
            }
            self(self, target);
        }
        path.pop_back();
    };
    walk(walk, this);
    for (size_t i = 0; i < cameraNodes.size(); ++i) {
        for (size_t j = i + 1; j < cameraNodes.size(); ++j) {
            const GraphRect& a = cameraNodes[i]->GetGraphRect();
            const GraphRect& b = cameraNodes[j]->GetGraphRect();
            if (b.m_top < a.m_top || (b.m_top == a.m_top && b.m_left < a.m_left))
                std::swap(cameraNodes[i], cameraNodes[j]);
        }
    }
    for (Node* node : cameraNodes)
        cameras.push_back(static_cast<Scenegraph::BaseCameraNode*>(node->GetEngineNode()));
}

int32_t BaseRootNode::ApplyCurrentCamera()
{
    std::vector<Scenegraph::BaseCameraNode*> cameras;
    std::vector<Node*> cameraNodes;
    CollectViewCameras(cameras, cameraNodes);
    m_scene->m_cameraOverride = nullptr;
    int32_t index = m_currentCamera;
    if (index >= static_cast<int32_t>(cameras.size()))
        index = static_cast<int32_t>(cameras.size()) - 1;
    // Any value below 0 leaves the scene to choose by priority.
    if (index < 0)
        return -1;
    m_scene->m_cameraOverride = cameras[static_cast<size_t>(index)];
    return index;
}

void BaseRootNode::FocusOnNode(const std::string& guid)
{
    Layer* layer = GetLayer();
    Node* target = layer ? layer->FindNodeByGuid(guid) : nullptr;
    if (!target)
        return;
    const Core::Vector3 position = target->GetWorldPosition();
    Scenegraph::BaseCameraNode* camera = GetActiveCamera();
    if (!camera)
        return;
    constexpr float kDistance = 15.0f;
    // The camera's viewing axis: the third row of its local transform.
    const Core::Vector3 axis(camera->m_localMatrix.m[2][0], camera->m_localMatrix.m[2][1],
                             camera->m_localMatrix.m[2][2]);
    const Core::Vector3 back(position.x - kDistance * axis.x, position.y - kDistance * axis.y,
                             position.z - kDistance * axis.z);
    auto setFloat = [](PropertyManager* owner, const char* group, const char* name, float value) {
        Property* property = owner->FindProperty(group, name);
        if (!property)
            return false;
        property->SetValueText(std::to_string(value).c_str());
        return true;
    };
    if (camera == &m_views[4]) {
        setFloat(this, kCameraGroup, "Orbit Camera Position X", position.x);
        setFloat(this, kCameraGroup, "Orbit Camera Position Y", position.y);
        setFloat(this, kCameraGroup, "Orbit Camera Position Z", position.z);
        setFloat(this, kCameraGroup, "Orbit Camera Distance", kDistance);
    } else if (camera == &m_views[0]) {
        setFloat(this, kCameraGroup, "Perspective Camera Position X", back.x);
        setFloat(this, kCameraGroup, "Perspective Camera Position Y", back.y);
        setFloat(this, kCameraGroup, "Perspective Camera Position Z", back.z);
    } else {
        std::vector<Scenegraph::BaseCameraNode*> cameras;
        std::vector<Node*> cameraNodes;
        CollectViewCameras(cameras, cameraNodes);
        for (Node* node : cameraNodes) {
            if (node->GetEngineNode() != camera)
                continue;
            const bool hasDistance = setFloat(node, "Attributes", "Distance", kDistance);
            const Core::Vector3 place = hasDistance ? position : back;
            setFloat(node, "Transform", "Position X", place.x);
            setFloat(node, "Transform", "Position Y", place.y);
            setFloat(node, "Transform", "Position Z", place.z);
            node->EvaluateProperties(0.0f);
            node->SyncEngineNode(nullptr);
            break;
        }
    }
    EvaluateProperties(0.0f);
}

void BaseRootNode::OnPropertyChanged(Property* property)
{
    EvaluateProperties(0.0f);
    const std::string& name = property ? property->GetName() : std::string();
    const PropertyGroup* group = property ? property->GetParentGroup() : nullptr;
    if (name == "Current Camera") {
        ApplyCurrentCamera();
    } else if (name == "Current Camera Focus Node" && !m_focusNode.empty()) {
        FocusOnNode(m_focusNode);
        // A one-shot command: the property is cleared whether or not anything moved.
        if (Property* focus = FindProperty(kCameraGroup, "Current Camera Focus Node")) {
            focus->SetValueText("");
            EvaluateProperties(0.0f);
        }
    } else if (name == "Enabled" && group && group->GetName() == "Raytracing") {
        char text[64] = {};
        property->GetValueText(text, sizeof(text));
        if (std::atof(text) > 0.5)
            SetPropertyText("Attributes", "Deferred Rendering", "1");
    } else if (name == "Deferred Rendering") {
        char text[64] = {};
        property->GetValueText(text, sizeof(text));
        if (!(std::atof(text) > 0.5))
            SetPropertyText("Raytracing", "Enabled", "0");
    } else if (name == "Creators") {
        // Not editable: the value always shows the document's authors.
        FillCreators();
    }
    Effect::OnPropertyChanged(property);
}

void BaseRootNode::FillCreators()
{
    const Document* document = Document::GetCurrent();
    if (!document)
        return;
    std::string creators;
    for (const std::string& author : document->GetSettings().GetAuthors()) {
        if (!creators.empty())
            creators += ", ";
        creators += author;
    }
    if (Property* property = FindProperty("Information", "Creators")) {
        property->SetValueText(creators.c_str());
        EvaluateProperties(0.0f);
    }
}

bool BaseRootNode::StopsCameraWalk(const Scenegraph::BaseNode*) const { return false; }

void BaseRootNode::PostProcess(ProcessContext& context)
{
    Scenegraph::RenderContext* renderContext = GetRenderContext();
    if (renderContext) {
        Scenegraph::BaseCameraNode* camera = m_scene->GetActiveCamera(renderContext->m_time, 0);
        if (camera && camera->IsKindOf(Scenegraph::BaseCameraNode::kTypeId))
            context.m_rootData = camera;
    }
    Effect::PostProcess(context);
    if (Layer* layer = GetLayer(); layer && renderContext) {
        const Document* document = Document::GetCurrent();
        const double timeBase = document ? static_cast<double>(document->GetTimeBase()) : 100.0;
        layer->SetCurrentRenderFrame(renderContext->m_time * timeBase);
    }
    ++m_framesCompleted;
}

void BaseRootNode::AddRootDragObjects(DragObjectManager*, const Core::Matrix4&, const Core::Matrix4&) {}

Scenegraph::BaseCameraNode* BaseRootNode::GetActiveCamera()
{
    // The layer's current time in seconds: the document frame made local to the layer.
    double time = 0.0;
    if (const Document* document = Document::GetCurrent()) {
        int32_t frame = document->GetCurrentFrame();
        if (const Layer* layer = GetLayer())
            frame = layer->GetTime().GlobalToLocalTime(frame);
        time = static_cast<double>(frame) / static_cast<double>(document->GetTimeBase());
    }
    return m_scene->GetActiveCamera(time, 0);
}

} // namespace Orvane::FXBase

namespace Orvane::FXBase {

bool BaseRootNode::GetPropertyInfo(PropertyInfoRequest& request)
{
    Property* property = request.m_property;
    if (!property)
        return Effect::GetPropertyInfo(request);
    const std::string& name = property->GetName();
    const PropertyGroup* group = property->GetParentGroup();
    const std::string groupName = group ? group->GetName() : std::string();

    switch (request.m_infoType) {
    case kInfoOptions:
        if (IsOneOf(name, {"Clear Screen Enabled", "Clear Z Enabled", "Z Pre-Pass Enabled", "Render Half Size Enabled",
                           "Shadows Enabled", "Deferred Rendering", "Antialiasing", "Linear-Space Lighting"})) {
            AddOptions(request.m_options, {"No", "Yes"});
            return true;
        }
        if (name == "Time Edit Mode") {
            AddOptions(request.m_options, {"Playback Speed", "Absolute Time"});
            return true;
        }
        if (name == "Composite Blend Mode") {
            AddOptions(request.m_options,
                       {"Solid", "Blend", "Blend With Alpha Channel", "Blend With Clipped Alpha Channel",
                        "Blend With Luminance As Alpha", "Blend With Clipped Luminance As Alpha", "Additive",
                        "Composition", "Blend - Unmul Alpha", "Do Not Render", "Composition - With Alpha Channel"});
            return true;
        }
        if (name == "Output Render Layers Side By Side") {
            AddOptions(request.m_options, {"No - Output Composite", "Output Side By Side", "Output Left Only",
                                           "Output Right Only"});
            return true;
        }
        if (name == "Current Camera" || name == "Current Playing Camera") {
            std::vector<Scenegraph::BaseCameraNode*> cameras;
            std::vector<Node*> cameraNodes;
            CollectViewCameras(cameras, cameraNodes);
            if (name == "Current Camera") {
                request.m_options.Add(PropertyOption(-1, "Current Playing Camera"));
                for (size_t i = 0; i < cameras.size(); ++i)
                    request.m_options.Add(PropertyOption(static_cast<int32_t>(i), cameras[i]->GetName()));
            } else {
                for (size_t i = 0; i < cameraNodes.size(); ++i)
                    request.m_options.Add(PropertyOption(static_cast<int32_t>(i), cameraNodes[i]->GetName()));
            }
            return true;
        }
        if (name == "Current Playing Light") {
            int32_t value = 0;
            if (const Layer* layer = GetLayer()) {
                for (Node* node : layer->GetNodesWithEngineNode()) {
                    Scenegraph::BaseNode* engine = node->GetEngineNode();
                    if (engine && engine->IsLight()) {
                        const std::string label = engine->IsKindOf(Scenegraph::Node::kTypeId)
                                                      ? static_cast<Scenegraph::Node*>(engine)->GetName()
                                                      : node->GetName();
                        request.m_options.Add(PropertyOption(value++, label));
                    }
                }
            }
            request.m_options.Add(PropertyOption(value, "<none>"));
            return true;
        }
        break;
    case kInfoWidget:
        if (IsOneOf(name, {"Clear Screen Enabled", "Clear Z Enabled", "Shadows Enabled", "Render Half Size Enabled",
                           "Z Pre-Pass Enabled", "Deferred Rendering", "Antialiasing", "Linear-Space Lighting",
                           "Raytrace Shadows", "High Dynamic Range", "Dither High Dynamic Range", "Z Pre-Pass",
                           "Order-Independent Transparency", "Post-Clear Alpha", "View Layer Alpha",
                           "VR Optimisations", "(WIP) Fullscreen Antialiasing", "Denoising Enabled", "Dynamic",
                           "Output Premultiplied Alpha", "Antialiasing - Blend-Aware",
                           "Flip All Polygon Culling"}) ||
            (name == "Enabled" && groupName == "Raytracing")) {
            request.m_widget = kWidgetCheckBox;
            return true;
        }
        if (IsOneOf(name, {"Time Edit Mode", "Current Camera", "Current Playing Camera", "Current Playing Light",
                           "Composite Blend Mode", "Output Render Layers Side By Side"})) {
            request.m_widget = kWidgetDropDown;
            return true;
        }
        if (IsOneOf(name, {"Background Colour", "Shadow Catcher Colour"})) {
            request.m_widget = kWidgetColourPicker;
            return true;
        }
        break;
    case kInfoAnimatable:
        if (groupName == kCameraGroup) {
            request.m_animatable = false;
            return true;
        }
        break;
    case kInfoVisible:
        if (groupName == kCameraGroup) {
            request.m_visible = false;
            return true;
        }
        break;
    case kInfoShowsLiveValue:
        if (name == "Creators") {
            request.m_showsLiveValue = true;
            return true;
        }
        break;
    default:
        break;
    }
    return Effect::GetPropertyInfo(request);
}

} // namespace Orvane::FXBase
