#pragma once
// Cameras. BaseCameraNode is the transform node that can be chosen as a view's camera:
// it keeps the view and projection matrices that the scene copies into the render
// context, its clip distances, and what decides the choice (enabled flag, priority and
// view index). CameraNode is the scene camera; the projection-building camera kinds grow
// from it.

#include "scenegraph/Node.h"
#include "scenegraph/NodeTypePrimes.h"

#include <cstdint>

namespace Orvane::Scenegraph {

class BaseRenderManager;

class BaseCameraNode : public Node {
public:
    static constexpr uint64_t kPrime = NodeTypePrime("Scenegraph::BaseCameraNode");
    static constexpr uint64_t kTypeId = Node::kTypeId * kPrime;

    // Built-in view kinds of the editor; other values for scene cameras.
    static constexpr int32_t kViewPerspective = 1;
    static constexpr int32_t kViewLeft = 2;
    static constexpr int32_t kViewFront = 3;
    static constexpr int32_t kViewUp = 4;
    static constexpr int32_t kViewOrbit = 5;

    // Camera kinds that the viewport tool tells apart by kind-of tests (camera id times
    // the kind's prime).
    static constexpr uint64_t kUVCameraTypeId = kTypeId * NodeTypePrime("Scenegraph::UVCameraNode");
    static constexpr uint64_t kPanoramaCameraTypeId = kTypeId * NodeTypePrime("Scenegraph::PanoramaCameraNode");
    static constexpr uint64_t kFishEyeCameraTypeId = kTypeId * NodeTypePrime("Scenegraph::FishEyeCameraNode");

    BaseCameraNode();
    ~BaseCameraNode() override;

    uint64_t GetTypeId() const override;
    void ConsiderAsActiveCamera(float time, BaseCameraNode*& best, int32_t viewIndex) override;

    // Replaces `best` when this camera is active at the time, enabled, of the view index,
    // and either there is no best camera yet or this one's priority is higher.
    void SelectActiveCamera(float time, BaseCameraNode*& best, int32_t viewIndex);

    // The sub-pixel offsets of the current temporal sub-sample.
    void SetJitter(float x, float y)
    {
        m_jitter[0] = x;
        m_jitter[1] = y;
    }
    // Builds the projection (and view) for the time; the base keeps the matrices it has.
    virtual void BuildProjection(double time);
    // Focus distance, spread and two further depth-of-field values; zero here.
    virtual void GetFocusParameters(double time, float out[4]);
    virtual float GetNearClip() const;
    virtual float GetFarClip() const;
    // False here; the scene camera answers its orthographic flag.
    virtual bool IsOrthographic() const;
    // The camera's world position.
    Core::Vector3 GetEyePosition() const;

    // --- the views of a pass -------------------------------------------------------------
    // Passes are drawn once per view; ordinary cameras have one.
    virtual int32_t GetViewCount(RenderContext& context);
    // Hooks around view `viewIndex` of a pass and after its last view; empty here.
    virtual void BeginView(RenderContext& context, uint32_t viewIndex, bool gBufferPass);
    virtual void EndView(RenderContext& context, uint32_t viewIndex, bool gBufferPass);
    virtual void EndViews(RenderContext& context, bool gBufferPass);
    // After the layer's composition target was resolved to one sample (the context's current
    // layer): cameras that reshape the resolved image do it here; empty here.
    virtual void ComposeViews(RenderContext& context, BaseRenderManager* renderManager);
    // Once per rendered sub-sample after the camera is set up; adds no views here.
    virtual void PrepareViews(RenderContext& context);
    // Writes the context's projection offset (m_extraCameraMatrix): the identity moved by
    // the chosen jitters over the view size in pixels, so that a jitter of (width, height)
    // shifts the picture by one device unit on each axis.
    virtual void BuildFilmOffsetMatrix(RenderContext& context, uint32_t width, uint32_t height,
                                       bool useSampleJitter, bool useTemporalJitter);
    // Whether the node is drawn through this camera in the view; every node here.
    virtual bool IsObjectVisible(const BaseNode* node, uint32_t viewIndex);

    uint8_t m_cameraEnabled = 1;
    int32_t m_priority = 0;
    int32_t m_viewIndex = 0;
    // Editor view number (1 to 5 for the built-in views); such cameras are never chosen
    // by priority, only through the scene's camera override.
    int32_t m_viewKind = 0;
    Core::Matrix4 m_view;
    Core::Matrix4 m_projection;
    float m_nearClip = 0.1f;
    float m_farClip = 1000.0f;
    float m_jitter[2] = {0.0f, 0.0f};         // sub-sample jitter
    float m_temporalJitter[2] = {0.0f, 0.0f}; // set by temporal antialiasing and denoisers
    // Growth of the culling bounds of cameras that need it; none here.
    float m_cullingInflation = 0.0f;
};

class CameraNode : public BaseCameraNode {
public:
    CameraNode();
    ~CameraNode() override;

    // The transform envelopes, then "Zoom", "Near Clip" and "Far Clip".
    uint32_t GetEnvelopes(EnvelopeList& out) override;
    // The clip envelopes' current values.
    float GetNearClip() const override;
    float GetFarClip() const override;
    bool IsOrthographic() const override { return m_orthographic; }

    // Focal factor (orthographic: the scale), and the clip distances.
    Envelope m_zoom{"Zoom", 3.0f};
    Envelope m_nearClipEnvelope{"Near Clip", 0.01f};
    Envelope m_farClipEnvelope{"Far Clip", 200.0f};
    bool m_orthographic = false;
    // Take the aspect ratio from the camera instead of the viewport; read the field of view
    // from an angle instead of the zoom, that angle being horizontal.
    bool m_lockAspectRatio = false;
    bool m_fovIsHorizontal = false;
    bool m_useFieldOfView = false;

    // Keeps the view and projection matrices it was given.
    void BuildProjection(double time) override;
    // No depth of field: all zero.
    void GetFocusParameters(double time, float out[4]) override;
};

} // namespace Orvane::Scenegraph
