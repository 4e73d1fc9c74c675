#pragma once
// The engine node behind the "Render To Texture" node. It renders its subtree, seen through
// a camera found inside it (else the main camera), into an output texture of a fixed size
// that other nodes read as an image, together with the view-projection matrix it was seen
// through. It shares the offscreen layer rendering, copy-out, child-image rule and preview
// of the 2D render-layer node, and adds light inputs, an optional deferred-lighting path
// through the frame's main passes, pass-through and pause modes and mirroring.
//
// The job renders the layer itself before the main passes (priority 2000) with early
// evaluation on and deferred lighting off; otherwise the frame's main passes render the
// layer and the job (priority 6001, after the transparency pass) only copies it out, so
// that nodes reading the texture earlier in the frame see the previous frame's.

#include "fwd/OffscreenRenderLayer.h"
#include "fwd/RenderJob.h"
#include "fwd/VisionProcessingUtils.h"
#include "scenegraph/BaseNode.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/NodeInput.h"
#include "scenegraph/NodeTypePrimes.h"

#include <cstdint>

namespace Orvane::D3D11 {
class RenderTarget;
class Texture;
} // namespace Orvane::D3D11

namespace Orvane::Fwd {

class BaseGeometry;
class BaseShader;
class RenderContext;
class RenderManager;
class RenderToTextureNode;

// The layer of the render-to-texture node.
class RenderToTextureRenderLayer : public OffscreenRenderLayer {
public:
    RenderToTextureRenderLayer();
    ~RenderToTextureRenderLayer() override;
};

// Renders (or only copies out) the node's layer; its priority is set when it is queued.
class RenderToTextureJob : public RenderJob {
public:
    explicit RenderToTextureJob(RenderToTextureNode& node);
    ~RenderToTextureJob() override;

    int32_t GetPriority() const override { return m_priority; }
    void Execute(RenderContext& context, RenderManager& renderManager) override;

    int32_t m_priority = 2000;

private:
    RenderToTextureNode& m_node;
};

// Shows the node's output texture in the viewport; priority 5000.
class RenderToTexturePreviewJob : public RenderJob {
public:
    static constexpr int32_t kPriority = 5000;

    explicit RenderToTexturePreviewJob(RenderToTextureNode& node);
    ~RenderToTexturePreviewJob() override;

    int32_t GetPriority() const override { return kPriority; }
    void Execute(RenderContext& context, RenderManager& renderManager) override;

private:
    RenderToTextureNode& m_node;
};

class RenderToTextureNode : public Scenegraph::BaseNode {
public:
    static constexpr uint64_t kPrime = Scenegraph::NodeTypePrime("Fwd::RenderToTextureNode");
    static constexpr uint64_t kTypeId = kPrime;

    static constexpr uint32_t kMinSize = 4;
    static constexpr uint32_t kMaxSize = 16384;
    static constexpr int32_t kEarlyPriority = 2000;
    static constexpr int32_t kLatePriority = 6001;

    RenderToTextureNode();
    // Releases both jobs, the shared effect and quad and the output target.
    ~RenderToTextureNode() override;

    uint64_t GetTypeId() const override;
    void UpdateChildren(Scenegraph::BaseNode* parent, Scenegraph::RenderContext* context,
                        Scenegraph::BaseRenderManager* renderManager) override;
    // Offers the node itself, and its children only in pass-through mode.
    void FindActiveCamera(float time, Scenegraph::BaseCameraNode*& best, int32_t viewIndex) override;
    // Gives back the output target and the layer's targets.
    bool OnInactive() override;
    void ResetAccumulation() override;
    // "Affecting Lights", "Excluded Lights", then the base's.
    uint32_t GetInputs(Scenegraph::InputList& out) override;
    // "Rendering Enabled".
    uint32_t GetEnvelopes(Scenegraph::EnvelopeList& out) override;

    // The render job's work.
    void RunJob(RenderContext& context, RenderManager& renderManager);
    // The preview job's work.
    void RunPreview(RenderContext& context);

    // The texture other nodes read: the output target's, or null before the first render.
    D3D11::Texture* GetOutputTexture() const;
    D3D11::RenderTarget* GetOutputTarget() const { return m_outputTarget; }
    // View x projection of the last render, and its value one job earlier.
    const Core::Matrix4& GetViewProjection() const { return m_viewProjection; }
    const Core::Matrix4& GetPreviousViewProjection() const { return m_previousViewProjection; }

    RenderToTextureRenderLayer& GetRenderLayer() { return m_layer; }
    Scenegraph::NodeInput& GetAffectingLightsInput() { return m_affectingLightsInput; }
    Scenegraph::NodeInput& GetExcludedLightsInput() { return m_excludedLightsInput; }
    Scenegraph::Envelope& GetRenderingEnabledEnvelope() { return m_renderingEnabled; }
    RenderToTextureJob* GetJob() const { return m_job; }
    RenderToTexturePreviewJob* GetPreviewJob() const { return m_previewJob; }
    BaseShader* GetEffect() const { return m_effect; }

    // Clamps a requested size to 4 .. 16384.
    static uint32_t ClampSize(uint32_t size);

    // --- written by the framework node ------------------------------------------------------
    uint32_t m_width = 1024;
    uint32_t m_height = 1024;
    int32_t m_passThrough = 0;
    int32_t m_showTexture = 0;
    int32_t m_showAlpha = 0;
    int32_t m_mainAspect = 0;
    int32_t m_deferredLighting = 0;
    int32_t m_mainEye = 0;
    int32_t m_earlyEvaluation = 1;
    float m_backgroundColour[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    int32_t m_flipX = 0;
    int32_t m_flipY = 0;

private:
    // The shared effect and quad, once a render device exists.
    void AcquireSharedObjects();
    void SetUpLayer(const RenderContext& context);
    void QueueJob(RenderContext& context, RenderManager& manager);
    void RebuildLightLists(const RenderContext& context);
    // Replaces the output by a mirrored copy.
    void Mirror(RenderContext& context);

    Scenegraph::NodeInput m_affectingLightsInput{"Affecting Lights", 1000};
    Scenegraph::NodeInput m_excludedLightsInput{"Excluded Lights", 1000};
    RenderToTextureRenderLayer m_layer;
    D3D11::RenderTarget* m_outputTarget = nullptr;
    Scenegraph::Envelope m_renderingEnabled{"Rendering Enabled", 1.0f};
    Core::Matrix4 m_viewProjection;
    Core::Matrix4 m_previousViewProjection;
    RenderToTextureJob* m_job = nullptr;
    RenderToTexturePreviewJob* m_previewJob = nullptr;
    BaseShader* m_effect = nullptr;
    BaseGeometry* m_quad = nullptr;
    VisionProcessingUtils m_utils;
};

} // namespace Orvane::Fwd
