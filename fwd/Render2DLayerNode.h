#pragma once
// The engine node behind the "2D Root" node of the graph. Its children are flat content laid
// out in a 2D space of height 2 (y from -1 to 1) and aspect-correct width. Before the main
// passes of the frame the node renders them into a layer of its own through an orthographic
// internal camera, copies the result into an output texture, lets image generators and
// image-processing children work on that texture, and draws it over the frame with an
// embedded "Composite Image" effect. The layer itself is never composited (alpha 0).
//
// Per frame (UpdateChildren): the layer is set up and its targets given back, the children
// record into it through the internal camera, the render job is queued before the main
// passes (priority 2000) and the compositor is traversed. The job (first temporal
// sub-sample only) renders the layer's passes 0 and 1 and copies the colour target into
// the output texture, resolving it when multisampled. While "Show Rendered Texture" or its
// alpha variant is set, a preview job shows the texture letter-boxed in the viewport.

#include "fwd/ImageBlitPostProcess.h"
#include "fwd/OffscreenRenderLayer.h"
#include "fwd/RenderJob.h"
#include "scenegraph/BaseCameraNode.h"
#include "scenegraph/BaseNode.h"
#include "scenegraph/NodeTypePrimes.h"

#include <cstdint>

namespace Orvane::D3D11 {
class RenderTarget;
}

namespace Orvane::Fwd {

class BaseGeometry;
class BaseShader;
class Render2DLayerNode;
class RenderContext;
class RenderManager;

// The layer of the 2D render-layer node.
class Render2DLayerRenderLayer : public OffscreenRenderLayer {
public:
    Render2DLayerRenderLayer();
    ~Render2DLayerRenderLayer() override;
};

// Renders the node's layer and copies it out; its priority is set when it is queued.
class Render2DLayerJob : public RenderJob {
public:
    explicit Render2DLayerJob(Render2DLayerNode& node);
    ~Render2DLayerJob() override;

    int32_t GetPriority() const override { return m_priority; }
    void Execute(RenderContext& context, RenderManager& renderManager) override;

    int32_t m_priority = 2000;

private:
    Render2DLayerNode& m_node;
};

// Shows the node's output texture in the viewport; priority 5000.
class Render2DLayerPreviewJob : public RenderJob {
public:
    static constexpr int32_t kPriority = 5000;

    explicit Render2DLayerPreviewJob(Render2DLayerNode& node);
    ~Render2DLayerPreviewJob() override;

    int32_t GetPriority() const override { return kPriority; }
    void Execute(RenderContext& context, RenderManager& renderManager) override;

private:
    Render2DLayerNode& m_node;
};

class Render2DLayerNode : public Scenegraph::BaseNode {
public:
    static constexpr uint64_t kPrime = Scenegraph::NodeTypePrime("Fwd::Render2DLayerNode");
    static constexpr uint64_t kTypeId = kPrime;

    // The internal camera's defaults.
    static constexpr float kCameraPositionZ = -3.2f;
    static constexpr float kCameraZoom = 1.0f;

    Render2DLayerNode();
    // Releases both jobs, the shared effect and quad and the output target.
    ~Render2DLayerNode() override;

    uint64_t GetTypeId() const override;
    void UpdateChildren(Scenegraph::BaseNode* parent, Scenegraph::RenderContext* context,
                        Scenegraph::BaseRenderManager* renderManager) override;
    // Offers only the node itself: a camera inside a 2D root never becomes the scene's.
    void FindActiveCamera(float time, Scenegraph::BaseCameraNode*& best, int32_t viewIndex) override;
    // Gives back the output target and the layer's targets.
    bool OnInactive() override;
    void ResetAccumulation() override;

    // The render job's work.
    void RunJob(RenderContext& context, RenderManager& renderManager);
    // The preview job's work.
    void RunPreview(RenderContext& context);

    Render2DLayerRenderLayer& GetRenderLayer() { return m_layer; }
    Scenegraph::CameraNode& GetCamera() { return m_camera; }
    ImageBlitPostProcess& GetCompositor() { return m_compositor; }
    Render2DLayerJob* GetJob() const { return m_job; }
    Render2DLayerPreviewJob* GetPreviewJob() const { return m_previewJob; }
    D3D11::RenderTarget* GetOutputTarget() const { return m_outputTarget; }
    BaseShader* GetEffect() const { return m_effect; }

    // --- written by the framework node ------------------------------------------------------
    int32_t m_showTexture = 0;
    int32_t m_showAlpha = 0;
    float m_backgroundColour[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    // Always set: the job renders the layer itself before the main passes.
    int32_t m_earlyEvaluation = 1;

private:
    // The shared effect and quad, once a render device exists.
    void AcquireSharedObjects();
    void SetUpLayer(const RenderContext& context);
    // The internal camera's view and orthographic projection for the aspect ratio.
    void BuildCameraMatrices(float aspect);

    Render2DLayerRenderLayer m_layer;
    D3D11::RenderTarget* m_outputTarget = nullptr;
    Scenegraph::CameraNode m_camera;
    ImageBlitPostProcess m_compositor;
    Render2DLayerJob* m_job = nullptr;
    Render2DLayerPreviewJob* m_previewJob = nullptr;
    BaseShader* m_effect = nullptr;
    BaseGeometry* m_quad = nullptr;
};

} // namespace Orvane::Fwd
