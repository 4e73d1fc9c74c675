#include "scenegraph/BaseCameraNode.h"

#include "scenegraph/RenderContext.h"

namespace Orvane::Scenegraph {

// ---------------------------------------------------------------------------------------
// BaseCameraNode
// ---------------------------------------------------------------------------------------

BaseCameraNode::BaseCameraNode() = default;

BaseCameraNode::~BaseCameraNode() = default;

uint64_t BaseCameraNode::GetTypeId() const { return kTypeId; }

void BaseCameraNode::ConsiderAsActiveCamera(float time, BaseCameraNode*& best, int32_t viewIndex)
{
    SelectActiveCamera(time, best, viewIndex);
}

void BaseCameraNode::SelectActiveCamera(float time, BaseCameraNode*& best, int32_t viewIndex)
{
    if (!IsActiveAtTime(time) || !m_cameraEnabled || m_viewIndex != viewIndex || m_viewKind != 0)
        return;
    if (!best || m_priority > best->m_priority)
        best = this;
}

void BaseCameraNode::BuildProjection(double) {}

void BaseCameraNode::GetFocusParameters(double, float out[4])
{
    for (int i = 0; i < 4; ++i)
        out[i] = 0.0f;
}

float BaseCameraNode::GetNearClip() const { return m_nearClip; }

float BaseCameraNode::GetFarClip() const { return m_farClip; }

bool BaseCameraNode::IsOrthographic() const { return false; }

int32_t BaseCameraNode::GetViewCount(RenderContext&) { return 1; }

void BaseCameraNode::BeginView(RenderContext&, uint32_t, bool) {}

void BaseCameraNode::EndView(RenderContext&, uint32_t, bool) {}

void BaseCameraNode::EndViews(RenderContext&, bool) {}

void BaseCameraNode::ComposeViews(RenderContext&, BaseRenderManager*) {}

void BaseCameraNode::PrepareViews(RenderContext&) {}

void BaseCameraNode::BuildFilmOffsetMatrix(RenderContext& context, uint32_t width, uint32_t height,
                                           bool useSampleJitter, bool useTemporalJitter)
{
    float x = 0.0f;
    float y = 0.0f;
    if (useSampleJitter) {
        x += m_jitter[0];
        y += m_jitter[1];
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

bool BaseCameraNode::IsObjectVisible(const BaseNode*, uint32_t) { return true; }

Core::Vector3 BaseCameraNode::GetEyePosition() const { return Core::Vector3(m_world.m[3][0], m_world.m[3][1], m_world.m[3][2]); }

// ---------------------------------------------------------------------------------------
// CameraNode
// ---------------------------------------------------------------------------------------

CameraNode::CameraNode() = default;

CameraNode::~CameraNode() = default;

uint32_t CameraNode::GetEnvelopes(EnvelopeList& out)
{
    Node::GetEnvelopes(out);
    out.Add(&m_zoom);
    out.Add(&m_nearClipEnvelope);
    out.Add(&m_farClipEnvelope);
    return out.GetCount();
}

float CameraNode::GetNearClip() const { return m_nearClipEnvelope.GetValue(); }

float CameraNode::GetFarClip() const { return m_farClipEnvelope.GetValue(); }

void CameraNode::BuildProjection(double) {}

void CameraNode::GetFocusParameters(double, float out[4])
{
    for (int i = 0; i < 4; ++i)
        out[i] = 0.0f;
}

} // namespace Orvane::Scenegraph
