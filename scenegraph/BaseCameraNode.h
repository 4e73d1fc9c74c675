#pragma once
// Cameras. BaseCameraNode is the transform node that can be chosen as a view's camera:
// it keeps the view and projection matrices that the scene copies into the render
// context (with their copies saved at the start of a frame), the sub-pixel jitters, the
// object filter lists, and the hooks through which multi-view cameras take part in
// rendering. CameraNode is the perspective or orthographic scene camera with its eleven
// animated parameters; CameraFocusNode, as a child of a camera, gives it its focus.

#include "scenegraph/Node.h"
#include "scenegraph/NodeTypePrimes.h"

#include <cstdint>

namespace Orvane::Scenegraph {

class BaseRenderManager;
class EditorObjectRenderer;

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

    // --- overrides of the node base ----------------------------------------------------
    uint64_t GetTypeId() const override;
    // For sub-sample 0 saves the previous frame's view and this frame's projection.
    void BeginFrame(BaseNode* parent, RenderContext* context, BaseRenderManager* renderManager) override;
    // Runs OnInactive when outside the time bars or disabled; then saves like BeginFrame.
    bool IsActive(RenderContext& context, BaseRenderManager& renderManager) override;
    void ConsiderAsActiveCamera(float time, BaseCameraNode*& best, int32_t viewIndex) override;
    // "Included Objects", "Excluded Objects", then the transform node's inputs.
    uint32_t GetInputs(InputList& out) override;

    // Replaces `best` when this camera is active at the time, enabled, of the view index,
    // and either there is no best camera yet or this one's priority is strictly higher.
    void SelectActiveCamera(float time, BaseCameraNode*& best, int32_t viewIndex);

    // Sets the sub-sample jitter (pixels).
    void SetJitter(float x, float y)
    {
        m_sampleJitter[0] = x;
        m_sampleJitter[1] = y;
    }
    // The camera's world position.
    Core::Vector3 GetEyePosition() const;

    // --- camera operations, in their fixed order ---------------------------------------
    // Focal plane distance, focal range, near blur range and bluriness; zero here.
    virtual void GetFocusParameters(float out[4], float time);
    // Builds m_view and m_projection for the view's aspect ratio; nothing here.
    virtual void BuildProjection(float aspectRatio);
    // Passes are drawn once per view; ordinary cameras have one.
    virtual int32_t GetViewCount(RenderContext& context);
    // Whether BuildProjection uses its aspect argument (else 1).
    virtual bool UsesViewportAspect();
    // Hooks around view `viewIndex` of a pass and after its last view; empty here.
    virtual void BeginView(RenderContext& context, uint32_t viewIndex, bool gBufferPass);
    virtual void EndView(RenderContext& context, uint32_t viewIndex, bool gBufferPass);
    virtual void EndViews(RenderContext& context, bool gBufferPass);
    // After the layer's composition target was resolved to one sample (the context's current
    // layer): cameras that reshape the resolved image do it here; empty here.
    virtual void ComposeViews(RenderContext& context, BaseRenderManager* renderManager);
    virtual float GetNearClip() const;
    virtual float GetFarClip() const;
    // Once per rendered sub-sample after the camera is set up; adds no views here.
    virtual void PrepareViews(RenderContext& context);
    // The active-camera priority; 0 here.
    virtual float GetPriority() const;
    virtual bool IsOrthographic() const;
    virtual bool IsHMDCamera() const;
    // Writes the context's projection offset (m_extraCameraMatrix): the identity moved by
    // the chosen jitters over the view size in pixels, so that a jitter of (width, height)
    // shifts the picture by one device unit on each axis.
    virtual void BuildFilmOffsetMatrix(RenderContext& context, uint32_t width, uint32_t height,
                                       bool useSampleJitter, bool useTemporalJitter);
    // Whether the node is drawn through this camera: with included objects connected only
    // those, else everything but the excluded objects.
    virtual bool IsObjectVisible(const BaseNode* node, uint32_t viewIndex);

    // --- data --------------------------------------------------------------------------
    NodeInput m_includedObjects{"Included Objects", 1000};
    NodeInput m_excludedObjects{"Excluded Objects", 1000};
    Core::Matrix4 m_view;
    Core::Matrix4 m_lastView;       // m_view before the latest projection build
    Core::Matrix4 m_savedView;      // m_lastView at the start of the frame
    Core::Matrix4 m_projection;     // film offset included
    Core::Matrix4 m_savedProjection; // m_projection at the start of the frame
    float m_sampleJitter[2] = {0.0f, 0.0f};   // copied from the render context before each build
    float m_temporalJitter[2] = {0.0f, 0.0f}; // set by temporal antialiasing and denoisers
    int32_t m_viewIndex = 0;
    // Made by the renderer cameras' editor drawing on first use; released here.
    EditorObjectRenderer* m_editorRenderer = nullptr;

    // Editor view number (1 to 5 for the built-in views); such cameras are never chosen
    // by priority, only through the scene's camera override.
    int32_t m_viewKind = 0;
    // Clip distances of camera kinds that keep them as plain values.
    float m_nearClip = 0.1f;
    float m_farClip = 1000.0f;
    // Growth of the culling bounds of cameras that need it; none here.
    float m_cullingInflation = 0.0f;
};

class CameraNode : public BaseCameraNode {
public:
    CameraNode();
    ~CameraNode() override;

    // Records the first "Target Node" connection as the look-at target when it is a
    // transform node.
    void ResetInstances() override;
    // The transform envelopes, then the eleven camera envelopes in member order.
    uint32_t GetEnvelopes(EnvelopeList& out) override;
    // The destination's Zoom and Field Of View Y read this camera's tracks; the two field
    // of view switches are copied. The other parameters stay the destination's own.
    void CopyTo(BaseNode* destination) override;
    // Focus from the envelopes, or from the last CameraFocusNode child.
    void GetFocusParameters(float out[4], float time) override;
    void BuildProjection(float aspectRatio) override;
    float GetNearClip() const override;
    float GetFarClip() const override;
    float GetPriority() const override;
    bool IsOrthographic() const override { return m_orthographic; }

    // Vertical field of view in degrees: Field Of View Y when used, else 2 atan(1 / Zoom).
    virtual float GetFieldOfViewY();
    // Applied before the world matrix when the view is built; the identity here.
    virtual void GetViewOffsetTransform(Core::Matrix4& out);

    Envelope* GetNearClipEnvelope() { return &m_nearClipEnvelope; }
    Envelope* GetFarClipEnvelope() { return &m_farClipEnvelope; }

    Envelope m_zoom{"Zoom", 3.0f};
    Envelope m_fieldOfView{"Field Of View Y", 60.0f};
    Envelope m_focalPlaneDistance{"Focal Plane Distance", 10.0f};
    Envelope m_focalRange{"Focal Range", 8.0f};
    Envelope m_focalBluriness{"Focal Bluriness", 1.0f};
    Envelope m_priority{"Priority", 0.0f};
    Envelope m_aspectRatio{"Aspect Ratio", 1.7777778f};
    Envelope m_filmOffsetX{"Film Offset X", 0.0f};
    Envelope m_filmOffsetY{"Film Offset Y", 0.0f};
    Envelope m_nearClipEnvelope{"Near Clip", 0.01f};
    Envelope m_farClipEnvelope{"Far Clip", 200.0f};
    bool m_orthographic = false;
    bool m_lockAspectRatio = false;
    bool m_fovIsHorizontal = false;
    bool m_useFieldOfView = false;
};

// Placed as a child of a camera, gives it its focus distance (the child's distance from
// the camera), focus range and depth-of-field amount.
class CameraFocusNode : public Node {
public:
    static constexpr uint64_t kPrime = NodeTypePrime("Scenegraph::CameraFocusNode");
    static constexpr uint64_t kTypeId = Node::kTypeId * kPrime;

    CameraFocusNode();
    ~CameraFocusNode() override;

    uint64_t GetTypeId() const override;
    // The transform envelopes, then "Focus Range" and "DOF Amount".
    uint32_t GetEnvelopes(EnvelopeList& out) override;

    Envelope m_focusRange{"Focus Range", 8.0f};
    Envelope m_dofAmount{"DOF Amount", 1.0f};
};

// The focus values a camera answers: (distance, range, bluriness) start as the camera's own
// values; each focus node among the camera's children, in child order, replaces them with
// the length of its local translation, its Focus Range and its DOF Amount, so the last one
// wins. Writes (distance, range, 0.4 x range, bluriness).
void ResolveCameraFocus(const BaseNode& camera, float distance, float range, float bluriness, float out[4]);

} // namespace Orvane::Scenegraph
