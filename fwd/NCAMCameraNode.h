#pragma once
// The renderer's hardware tracking camera: on top of the tracked pose and field of view it
// renders an enlarged (overscanned) view while the lens pass is on, composites the tracked
// camera's live colour image (optionally depth-tested) after the G-buffer or colour pass,
// and in the view composition bends the rendered picture to the real lens (an NCAM
// distortion map, or the Stype barrel model over an optional background picture). The
// effect "NCAMShader" and the full-screen triangle are shared by all tracking cameras.

#include "fwd/NodeInput.h"
#include "fwd/RenderJob.h"
#include "scenegraph/NCAMCameraNode.h"

#include <cstdint>

namespace Orvane::D3D11 {
class NCAMHandler;
}

namespace Orvane::Fwd {

class BaseGeometry;
class BaseShader;
class NCAMCameraNode;
class RenderLayer;
class RenderManager;

// Composites the camera image of its camera after the pass it is queued on.
class NCAMPreRenderJob : public RenderJob {
public:
    static constexpr int32_t kPriority = 50000;

    explicit NCAMPreRenderJob(NCAMCameraNode* camera) : m_camera(camera) {}

    int32_t GetPriority() const override { return kPriority; }
    void Execute(RenderContext& context, RenderManager& renderManager) override;

    NCAMCameraNode* m_camera; // not owned; cleared when the camera goes
};

class NCAMCameraNode : public Scenegraph::NCAMCameraNode {
public:
    NCAMCameraNode();
    ~NCAMCameraNode() override;

    // Editor gizmo and frustum (nothing for the camera that is rendering).
    void DrawHelpers(Scenegraph::RenderContext& context) override;
    // Queues the camera-image composite after the G-buffer pass (else the colour pass)
    // while enabled and the context's camera.
    void Submit(Scenegraph::RenderContext& context, Scenegraph::BaseRenderManager& renderManager) override;
    // "Camera Image", then the camera's inputs.
    uint32_t GetInputs(Scenegraph::InputList& out) override;
    // The lens pass over the resolved layer picture.
    void ComposeViews(Scenegraph::RenderContext& context, Scenegraph::BaseRenderManager* renderManager) override;
    // While the lens pass is on: one view of the overscanned size.
    void PrepareViews(Scenegraph::RenderContext& context) override;

    // Draws the tracked camera's colour image (and depth) into the layer.
    void CompositeCameraImage(RenderContext& context, RenderManager& renderManager);

    // The "Shader" resource's effect when set, else the shared built-in one (null when it
    // could not be made).
    BaseShader* GetEffect();
    // The render size of the overscanned view for an output of w x h pixels.
    void GetOverscannedSize(int32_t& w, int32_t& h) const;

    ImageNodeInput m_cameraImage{"Camera Image", 1};
    NCAMPreRenderJob* m_preRenderJob = nullptr;
    int32_t m_useDepthData = 1;
    int32_t m_useDistortData = 1;
    int32_t m_useColourData = 1;
    BaseGeometry* m_triangle = nullptr;     // shared
    BaseShader* m_effectInUse = nullptr;    // the "Shader" resource's effect; not owned
    BaseShader* m_builtInEffect = nullptr;  // shared "NCAMShader"

    // The render device's NCAM handler; null without one.
    static D3D11::NCAMHandler* GetNCAMHandler();

private:
    // Swaps the layer's colour target for a new one drawn with the technique; the layer is
    // left as it is when nothing could be borrowed. Answers whether it was swapped.
    bool DrawIntoNewColourTarget(RenderContext& context, RenderLayer& layer, BaseShader& effect,
                                 const char* technique, int32_t width, int32_t height);
    uint8_t m_missingTechniqueLogged = 0;
};

} // namespace Orvane::Fwd
