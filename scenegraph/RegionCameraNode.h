#pragma once
// The region camera frames an axis-aligned rectangle of one of the three world planes: it
// sits `Distance` in front of the rectangle's centre, looks at it, and chooses its field of
// view (or orthographic scale) so that the rectangle fills the view. Its own position,
// rotation and scale play no part; its parents move only its editor gizmo, never the view.

#include "scenegraph/BaseCameraNode.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/NodeTypePrimes.h"

#include <cstdint>

namespace Orvane::Scenegraph {

class RegionCameraNode : public BaseCameraNode {
public:
    static constexpr uint64_t kPrime = NodeTypePrime("Scenegraph::RegionCameraNode");
    static constexpr uint64_t kTypeId = BaseCameraNode::kTypeId * kPrime;

    // The placement of the rectangle's camera: the rectangle's centre, the eye and the up
    // direction, for an axis (0 X, 1 Y, anything else Z).
    struct Placement {
        Core::Vector3 m_centre;
        Core::Vector3 m_eye;
        Core::Vector3 m_up;
    };
    static Placement ComputePlacement(int32_t axis, float x1, float y1, float x2, float y2, float distance);

    RegionCameraNode();
    ~RegionCameraNode() override;

    uint64_t GetTypeId() const override;
    // The transform envelopes, then the eleven region envelopes in member order.
    uint32_t GetEnvelopes(EnvelopeList& out) override;
    // The view from the rectangle (kept in m_view); the local matrix is its inverse, placed
    // under the parent as any transform node.
    void ComputeTransform(RenderContext& context, BaseNode* parent) override;
    // The own focus values, replaced by focus targets among the children.
    void GetFocusParameters(float out[4], float time) override;
    // The argument is not used: the rectangle's own aspect fills the view (stretched when
    // the viewport's differs).
    void BuildProjection(float aspect) override;
    float GetNearClip() const override { return m_nearClipEnvelope.GetValue(); }
    float GetFarClip() const override { return m_farClipEnvelope.GetValue(); }
    float GetPriority() const { return m_priorityEnvelope.GetValue(); }
    bool IsOrthographic() const override { return m_orthographic; }

    // The current placement from the envelopes.
    Placement GetPlacement() const;

    Envelope m_topLeftX{"Top Left X", -10.0f};
    Envelope m_topLeftY{"Top Left Y", -10.0f};
    Envelope m_bottomRightX{"Bottom Right X", 10.0f};
    Envelope m_bottomRightY{"Bottom Right Y", 10.0f};
    Envelope m_distance{"Distance", 10.0f};
    Envelope m_focalPlaneDistance{"Focal Plane Distance", 10.0f};
    Envelope m_focalRange{"Focal Range", 8.0f};
    Envelope m_focalBluriness{"Focal Bluriness", 1.0f};
    Envelope m_priorityEnvelope{"Priority", 0.0f};
    Envelope m_nearClipEnvelope{"Near Clip", 0.01f};
    Envelope m_farClipEnvelope{"Far Clip", 200.0f};

    int32_t m_axis = 2;
    bool m_orthographic = false;
    // The view before the latest projection build.
    Core::Matrix4 m_lastView;

private:
    Core::Matrix4 ComputeView() const;
};

} // namespace Orvane::Scenegraph
