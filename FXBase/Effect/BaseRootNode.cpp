#include "FXBase/Effect/BaseRootNode.h"

#include "FXBase/Application/Document.h"
#include "FXBase/Application/Layer.h"

namespace Orvane::FXBase {

BaseRootNode::BaseRootNode()
{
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
}

BaseRootNode::~BaseRootNode() = default;

bool BaseRootNode::Initialise()
{
    const bool result = Effect::Initialise();
    EvaluateLayerGraph();
    return result;
}

void BaseRootNode::Process(ProcessContext& context)
{
    Effect::Process(context);
    if (m_rebuildRequested || m_framesCompleted < 3) {
        m_rebuildRequested = false;
        EvaluateLayerGraph();
    }
}

void BaseRootNode::PostProcess(ProcessContext& context)
{
    Effect::PostProcess(context);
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
    return m_scene.GetActiveCamera(time, 0);
}

} // namespace Orvane::FXBase
