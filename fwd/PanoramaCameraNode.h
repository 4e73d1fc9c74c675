#pragma once
// The renderer's 360-degree camera. PrepareViews fills the render context's multi-view set
// with the six cube-face views (twelve in stereo) laid out four faces wide in the layer's
// targets; ComposeViews copies the faces into cube texture arrays after the layer's
// multisample resolve and maps them into new layer targets of the chosen layout;
// RenderGBufferChannel does the same for one G-buffer channel, for the nodes that output
// channels of a panorama layer.

#include "fwd/ObjectNodeInput.h"
#include "scenegraph/PanoramaCameraNode.h"

#include <cstdint>

namespace Orvane::D3D11 {
class RenderTarget;
}

namespace Orvane::Fwd {

class BaseGeometry;
class BaseShader;
class RenderContext;
class RenderLayer;
class RenderManager;

class PanoramaCameraNode : public Scenegraph::PanoramaCameraNode {
public:
    // G-buffer channels of RenderGBufferChannel (the callers' "Channel" option values).
    enum Channel : int32_t {
        kChannelCompositeColour = 0,
        kChannelAlpha = 1,
        kChannelNormalWorld = 2,
        kChannelNormalCamera = 3,
        kChannelColour = 4,
        kChannelSpecularColour = 5,
        kChannelDepth = 6,
        kChannelWorldPosition = 7,
        kChannelObjectMask = 8,
        kChannelObjectID = 9,
        kChannelMaterialID = 10,
        kChannelObjectIDFalseColours = 11,
        kChannelMaterialIDFalseColours = 12,
        kChannelDepthNormalised = 13,
        kChannelRoughness = 14,
        kChannelMetallicness = 15,
        kChannelMotionVectors = 16,
        kChannelCount = 17,
    };

    PanoramaCameraNode();
    ~PanoramaCameraNode() override;

    // The editor gizmo (model 47) at the camera, unless this is the context's camera.
    void DrawHelpers(Scenegraph::RenderContext& context) override;
    // "Camera Object", then the camera's inputs.
    uint32_t GetInputs(Scenegraph::InputList& out) override;
    void ComposeViews(Scenegraph::RenderContext& context, Scenegraph::BaseRenderManager* renderManager) override;
    void PrepareViews(Scenegraph::RenderContext& context) override;

    // The chosen G-buffer channel of the current layer mapped into the camera's layout, in a
    // target borrowed from the render-target cache that the caller gives back; null when
    // there is nothing to resolve (no layer, no composite target, no effect, channel 17 or
    // above).
    D3D11::RenderTarget* RenderGBufferChannel(int32_t channel, RenderContext& context, RenderManager* renderManager);

    // The effect of a "Shader" resource replacing the built-in one; null for the built-in.
    // Not owned.
    void SetEffect(BaseShader* effect) { m_effect = effect; }
    // The effect the resolves use (made on first use for the built-in one).
    BaseShader* GetActiveEffect();

    // Output size of the resolves: the layer's fixed size, else the context's viewport
    // (halved for half-resolution layers), else the project size of the render device.
    static void GetOutputSize(const RenderLayer& layer, const RenderContext& context, int32_t& width, int32_t& height);

    ObjectNodeInput m_cameraObject{"Camera Object", 1};

private:
    void AcquireSharedObjects();
    // Binds the first "Camera Object" connection that yields render data; its triangle count,
    // or 0 without one.
    uint32_t BindCameraObject(BaseShader& effect, RenderContext& context);
    void UpdateVRUserInterface() const;
    void ResolveLayer(RenderContext& context, RenderManager& manager);

    BaseGeometry* m_meshGeometry = nullptr; // stream-less triangles of the camera object
    BaseGeometry* m_triangle = nullptr;     // shared full-screen triangle
    BaseShader* m_effect = nullptr;         // the "Shader" resource's; not owned
    BaseShader* m_builtInEffect = nullptr;  // shared "EquirectangularShader"
    bool m_loggedMissingTechnique = false;
};

} // namespace Orvane::Fwd
