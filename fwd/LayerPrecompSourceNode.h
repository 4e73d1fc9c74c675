#pragma once
// The engine node behind the framework "Layer Precomp" node: the rendered image of another
// layer as the source of a video-processing chain. Each frame in which the framework node
// renders the referenced layer it hands over the target it rendered into (SetSourceTarget)
// and the camera it rendered with (SetCamera); this node copies the image into the chain in
// a pre-render job, lets its processing children work on the copy, and keeps the camera so
// that a proxy camera can reproduce the view.
//
// Without a source target the chain has nothing to render: it is marked inactive for the
// frame and no job is queued. Main thread only.

#include "Core/Math/Matrix.h"
#include "fwd/RenderJob.h"
#include "fwd/VideoProcessingBaseNode.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/NodeTypePrimes.h"

#include <cstdint>

namespace Orvane::D3D11 {
class RenderTarget;
}

namespace Orvane::Fwd {

class LayerPrecompSourceNode;
class RenderContext;
class RenderManager;

// Runs the precomp source's chain before the frame's passes (priority 1).
class LayerPrecompProcessingJob : public RenderJob {
public:
    static constexpr int32_t kPriority = 1;

    explicit LayerPrecompProcessingJob(LayerPrecompSourceNode* node) : m_node(node) {}

    int32_t GetPriority() const override { return kPriority; }
    void Execute(RenderContext& context, RenderManager& renderManager) override;

    LayerPrecompSourceNode* m_node; // not owned
};

class LayerPrecompSourceNode : public VideoProcessingBaseNode {
public:
    static constexpr uint64_t kPrime = Scenegraph::NodeTypePrime("Fwd::LayerPrecompSourceNode");
    static constexpr uint64_t kTypeId = VideoProcessingBaseNode::kTypeId * kPrime;

    // What SetCamera keeps without a camera.
    static constexpr float kDefaultNearClip = 0.01f;
    static constexpr float kDefaultFarClip = 500.0f;

    LayerPrecompSourceNode();
    // Gives back the source target and the processed output.
    ~LayerPrecompSourceNode() override;

    LayerPrecompSourceNode(const LayerPrecompSourceNode&) = delete;
    LayerPrecompSourceNode& operator=(const LayerPrecompSourceNode&) = delete;

    uint64_t GetTypeId() const override;
    // When enabled: queues the chain's processing, then the base's Submit.
    void Submit(Scenegraph::RenderContext& context, Scenegraph::BaseRenderManager& renderManager) override;
    // The base's IsActive; then, when enabled and evaluated as in use by the layer graph,
    // queues the chain's processing.
    bool IsActive(Scenegraph::RenderContext& context, Scenegraph::BaseRenderManager& renderManager) override;
    // The base's behaviour, then gives back the processed output and the source target.
    bool OnInactive() override;
    // "Image Width", "Image Height", then "Update Active", "Time Offset", "Playback Speed".
    uint32_t GetEnvelopes(Scenegraph::EnvelopeList& out) override;
    // A copy of the source target in an RGBA8 target borrowed from the cache; nothing
    // without a source target.
    void ProcessImage(RenderContext& context, D3D11::RenderTarget** colourOut, D3D11::RenderTarget* source) override;

    // Takes over the lock on a freshly rendered target (null: none) and gives the previous
    // one back to the render-target cache.
    void SetSourceTarget(D3D11::RenderTarget* target);
    // Keeps the matrices, clip distances and focus parameters (at time 0) of a camera node;
    // anything else, or null, restores identity matrices, zero focus, 0.01 and 500.
    void SetCamera(Scenegraph::BaseNode* camera);

    // Records this node as its chain's source; queues the processing job when a source
    // target exists, else marks the chain as having nothing to render this frame.
    void QueueProcessing(RenderContext& context, RenderManager& renderManager);
    // The job's work: the chain from this node; its colour result is kept as the processed
    // output (the previous one goes back) and its depth result goes back.
    void ProcessChain(RenderContext& context);

    D3D11::RenderTarget* GetSourceTarget() const { return m_sourceTarget; }
    D3D11::RenderTarget* GetProcessedOutput() const { return m_processedOutput; }
    LayerPrecompProcessingJob* GetJob() const { return m_job; }
    const Core::Matrix4& GetCameraWorld() const { return m_cameraWorld; }
    const Core::Matrix4& GetCameraView() const { return m_cameraView; }
    const Core::Matrix4& GetCameraProjection() const { return m_cameraProjection; }
    const float* GetFocusParameters() const { return m_focusParameters; }
    float GetNearClip() const { return m_nearClip; }
    float GetFarClip() const { return m_farClip; }

    // Read by the framework node: added to the precomp layer's time, multiplying its time
    // and frame step, and whether the layer is rendered (above 0.5).
    Scenegraph::Envelope m_timeOffset{"Time Offset", 0.0f};
    Scenegraph::Envelope m_playbackSpeed{"Playback Speed", 1.0f};
    Scenegraph::Envelope m_updateActive{"Update Active", 1.0f};

private:
    LayerPrecompProcessingJob* m_job = nullptr;
    D3D11::RenderTarget* m_sourceTarget = nullptr;    // locked; the lock is this node's
    D3D11::RenderTarget* m_processedOutput = nullptr; // borrowed from the cache
    Core::Matrix4 m_cameraWorld;
    Core::Matrix4 m_cameraView;
    Core::Matrix4 m_cameraProjection;
    float m_focusParameters[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float m_nearClip = kDefaultNearClip;
    float m_farClip = kDefaultFarClip;
};

} // namespace Orvane::Fwd
