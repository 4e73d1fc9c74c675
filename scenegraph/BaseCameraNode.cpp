#include "scenegraph/BaseCameraNode.h"

#include "scenegraph/EditorObjectRenderer.h"
#include "scenegraph/RenderContext.h"

#include <cmath>

namespace Orvane::Scenegraph {

namespace {

// The render context's sub-sample index within the frame (its accumulated samples).
uint32_t SubSampleIndex(const RenderContext& context) { return context.m_rendererWords[0]; }

bool IsConnected(const NodeInput& input, const BaseNode* node)
{
    for (uint32_t i = 0; i < input.GetConnectionCount(); ++i)
        if (input.GetNode(i) == node)
            return true;
    return false;
}

float DegreesToRadians(float degrees) { return static_cast<float>(static_cast<double>(degrees) * 0.017453292519943295); }

} // namespace

// ---------------------------------------------------------------------------------------
// BaseCameraNode
// ---------------------------------------------------------------------------------------

BaseCameraNode::BaseCameraNode() = default;

BaseCameraNode::~BaseCameraNode()
{
    if (m_editorRenderer)
        m_editorRenderer->Release();
}

uint64_t BaseCameraNode::GetTypeId() const { return kTypeId; }

void BaseCameraNode::BeginFrame(BaseNode* parent, RenderContext* context, BaseRenderManager* renderManager)
{
    Node::BeginFrame(parent, context, renderManager);
    if (context && SubSampleIndex(*context) == 0) {
        m_savedView = m_lastView;
        m_savedProjection = m_projection;
    }
}

bool BaseCameraNode::IsActive(RenderContext& context, BaseRenderManager&)
{
    const bool active = IsActiveAtTime(context.m_time) && m_enabled;
    if (!active)
        OnInactive();
    if (SubSampleIndex(context) == 0) {
        m_savedView = m_lastView;
        m_savedProjection = m_projection;
    }
    return active;
}

void BaseCameraNode::ConsiderAsActiveCamera(float time, BaseCameraNode*& best, int32_t viewIndex)
{
    SelectActiveCamera(time, best, viewIndex);
}

uint32_t BaseCameraNode::GetInputs(InputList& out)
{
    out.Add(&m_includedObjects);
    out.Add(&m_excludedObjects);
    return Node::GetInputs(out);
}

void BaseCameraNode::SelectActiveCamera(float time, BaseCameraNode*& best, int32_t viewIndex)
{
    if (!IsActiveAtTime(time) || !m_enabled || m_viewIndex != viewIndex || m_viewKind != 0)
        return;
    if (!best || GetPriority() > best->GetPriority())
        best = this;
}

void BaseCameraNode::GetFocusParameters(float out[4], float)
{
    for (int i = 0; i < 4; ++i)
        out[i] = 0.0f;
}

void BaseCameraNode::BuildProjection(float) {}

int32_t BaseCameraNode::GetViewCount(RenderContext&) { return 1; }

bool BaseCameraNode::UsesViewportAspect() { return true; }

void BaseCameraNode::BeginView(RenderContext&, uint32_t, bool) {}

void BaseCameraNode::EndView(RenderContext&, uint32_t, bool) {}

void BaseCameraNode::EndViews(RenderContext&, bool) {}

void BaseCameraNode::ComposeViews(RenderContext&, BaseRenderManager*) {}

float BaseCameraNode::GetNearClip() const { return m_nearClip; }

float BaseCameraNode::GetFarClip() const { return m_farClip; }

void BaseCameraNode::PrepareViews(RenderContext&) {}

float BaseCameraNode::GetPriority() const { return 0.0f; }

bool BaseCameraNode::IsOrthographic() const { return false; }

bool BaseCameraNode::IsHMDCamera() const { return false; }

void BaseCameraNode::BuildFilmOffsetMatrix(RenderContext& context, uint32_t width, uint32_t height,
                                           bool useSampleJitter, bool useTemporalJitter)
{
    float x = 0.0f;
    float y = 0.0f;
    if (useSampleJitter) {
        x += m_sampleJitter[0];
        y += m_sampleJitter[1];
    }
    if (useTemporalJitter) {
        x += m_temporalJitter[0];
        y += m_temporalJitter[1];
    }
    Core::Matrix4 offset;
    offset.m[3][0] = x / static_cast<float>(width);
    offset.m[3][1] = y / static_cast<float>(height);
    context.m_extraCameraMatrix = offset;
}

bool BaseCameraNode::IsObjectVisible(const BaseNode* node, uint32_t)
{
    if (!node)
        return true;
    if (m_includedObjects.GetConnectionCount() > 0)
        return IsConnected(m_includedObjects, node);
    return !IsConnected(m_excludedObjects, node);
}

Core::Vector3 BaseCameraNode::GetEyePosition() const { return Core::Vector3(m_world.m[3][0], m_world.m[3][1], m_world.m[3][2]); }

// ---------------------------------------------------------------------------------------
// CameraNode
// ---------------------------------------------------------------------------------------

CameraNode::CameraNode() = default;

CameraNode::~CameraNode() = default;

void CameraNode::ResetInstances()
{
    m_targetNode = nullptr;
    if (m_targetNodeInput.GetConnectionCount() > 0) {
        Core::BaseNode* first = m_targetNodeInput.GetNode(0);
        if (first && first->IsKindOf(Node::kTypeId))
            m_targetNode = static_cast<BaseNode*>(first);
    }
    BaseNode::ResetInstances();
}

uint32_t CameraNode::GetEnvelopes(EnvelopeList& out)
{
    Node::GetEnvelopes(out);
    for (Envelope* envelope : {&m_zoom, &m_fieldOfView, &m_focalPlaneDistance, &m_focalRange, &m_focalBluriness,
                               &m_priority, &m_aspectRatio, &m_filmOffsetX, &m_filmOffsetY, &m_nearClipEnvelope,
                               &m_farClipEnvelope})
        out.Add(envelope);
    return out.GetCount();
}

void CameraNode::CopyTo(BaseNode* destination)
{
    Node::CopyTo(destination);
    if (!destination || destination == this || !destination->IsKindOf(BaseCameraNode::kTypeId))
        return;
    auto* camera = dynamic_cast<CameraNode*>(destination);
    if (!camera)
        return;
    Core::Envelope::ShareKeyframe(&m_zoom, &camera->m_zoom);
    Core::Envelope::ShareKeyframe(&m_fieldOfView, &camera->m_fieldOfView);
    camera->m_fovIsHorizontal = m_fovIsHorizontal;
    camera->m_useFieldOfView = m_useFieldOfView;
}

void CameraNode::GetFocusParameters(float out[4], float)
{
    ResolveCameraFocus(*this, m_focalPlaneDistance.GetValue(), m_focalRange.GetValue(), m_focalBluriness.GetValue(),
                       out);
}

void ResolveCameraFocus(const BaseNode& camera, float distance, float range, float bluriness, float out[4])
{
    const BaseNode::ChildList& children = camera.GetChildren();
    for (uint32_t i = 0; i < children.GetCount(); ++i) {
        BaseNode* child = children.At(i);
        if (!child || !child->IsKindOf(CameraFocusNode::kTypeId))
            continue;
        auto* focus = static_cast<CameraFocusNode*>(child);
        const float* t = focus->m_localMatrix.m[3];
        distance = std::sqrt(t[0] * t[0] + t[1] * t[1] + t[2] * t[2]);
        range = focus->m_focusRange.GetValue();
        bluriness = focus->m_dofAmount.GetValue();
    }
    out[0] = distance;
    out[1] = range;
    out[2] = 0.4f * range;
    out[3] = bluriness;
}

float CameraNode::GetFieldOfViewY()
{
    if (m_useFieldOfView)
        return m_fieldOfView.GetValue();
    return std::atan2(1.0f, m_zoom.GetValue()) * 360.0f / 3.1415927f;
}

void CameraNode::GetViewOffsetTransform(Core::Matrix4& out) { out = Core::Matrix4(); }

void CameraNode::BuildProjection(float aspectRatio)
{
    m_lastView = m_view;

    float a = 1.0f;
    if (m_lockAspectRatio)
        a = m_aspectRatio.GetValue();
    else if (UsesViewportAspect())
        a = aspectRatio;

    const float f = GetFieldOfViewY();
    const float n = m_nearClipEnvelope.GetValue();
    const float far = m_farClipEnvelope.GetValue();

    // Zero but for the entries set below; near = far, a zero aspect or a 180 degree field
    // give non-finite entries as the formulas do.
    Core::Matrix4 p(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    if (m_orthographic) {
        const float zoom = m_zoom.GetValue();
        const float z = zoom > 0.001f ? zoom : 0.001f;
        p.m[0][0] = z / a;
        p.m[1][1] = z;
        p.m[2][2] = 1.0f / (far - n);
        p.m[3][2] = -n / (far - n);
        p.m[3][3] = 1.0f;
    } else {
        float v = DegreesToRadians(f);
        if (m_fovIsHorizontal && m_useFieldOfView)
            v = 2.0f * std::atan(std::tan(v / 2.0f) / a);
        const float t = std::tan(v / 2.0f);
        p.m[1][1] = 1.0f / t;
        p.m[0][0] = 1.0f / t / a;
        p.m[2][2] = far / (far - n);
        p.m[2][3] = 1.0f;
        p.m[3][2] = -(n * far) / (far - n);
    }

    // The film offset shifts the picture in device units after the divide.
    Core::Matrix4 filmOffset;
    filmOffset.m[3][0] = m_filmOffsetX.GetValue();
    filmOffset.m[3][1] = m_filmOffsetY.GetValue();
    m_projection = p * filmOffset;

    Core::Matrix4 offset;
    GetViewOffsetTransform(offset);
    m_view = Core::Matrix4::Inverse(offset * m_world);
}

float CameraNode::GetNearClip() const { return m_nearClipEnvelope.GetValue(); }

float CameraNode::GetFarClip() const { return m_farClipEnvelope.GetValue(); }

float CameraNode::GetPriority() const { return m_priority.GetValue(); }

// ---------------------------------------------------------------------------------------
// CameraFocusNode
// ---------------------------------------------------------------------------------------

CameraFocusNode::CameraFocusNode() = default;

CameraFocusNode::~CameraFocusNode() = default;

uint64_t CameraFocusNode::GetTypeId() const { return kTypeId; }

uint32_t CameraFocusNode::GetEnvelopes(EnvelopeList& out)
{
    Node::GetEnvelopes(out);
    out.Add(&m_focusRange);
    out.Add(&m_dofAmount);
    return out.GetCount();
}

} // namespace Orvane::Scenegraph
