#pragma once
// The engine node behind "Render To Surfaces". It renders its children from a projector of
// its own into a render layer of its own and projects the result onto the surfaces of the
// frame's first used render layer (the scene's main layer). It works only while the render
// manager renders deferred. With deferred lighting off, the rendered colour is projected onto
// the visible surfaces after the transparency pass (the surfaces job, priority 1001); with it
// on, the node's G-buffers are merged into the main layer's after the G-buffer pass (the
// G-buffer job, priority 5), so that the projected content is lit with the scene.
//
// The projector is a 360-degree camera (six cube faces around the node, laid out 4 across and
// 2 down), the node's child cameras (one view each, up to 12, side by side), or without
// either a 90-degree perspective of aspect 1 along the node's axes. Main thread only.

#include "Core/Math/Matrix.h"
#include "Core/Math/Vector.h"
#include "fwd/MultiViewSet.h"
#include "fwd/RenderJob.h"
#include "fwd/RenderLayer.h"
#include "scenegraph/BaseCameraNode.h"
#include "scenegraph/BaseNode.h"
#include "scenegraph/NodeInput.h"
#include "scenegraph/NodeTypePrimes.h"

#include <cstdint>

namespace Orvane::D3D11 {
class RenderTarget;
}

namespace Orvane::Fwd {

class BaseGeometry;
class BaseShader;
class RenderToSurfacesNode;

// The node's layer: the base passes; it is never composited (alpha 0).
class RenderToSurfacesRenderLayer : public RenderLayer {
public:
    RenderToSurfacesRenderLayer();
    ~RenderToSurfacesRenderLayer() override;

    void EndPass(RenderContext& context, RenderManager& renderManager, int32_t passId) override;
};

// Projects the node layer's colour onto the main layer's surfaces, after pass 1.
class RenderToSurfacesJob : public RenderJob {
public:
    static constexpr int32_t kPriority = 1001;

    explicit RenderToSurfacesJob(RenderToSurfacesNode& node);
    ~RenderToSurfacesJob() override;

    int32_t GetPriority() const override { return kPriority; }
    void Execute(RenderContext& context, RenderManager& renderManager) override;

private:
    RenderToSurfacesNode& m_node;
};

// Merges the node layer's G-buffers into the main layer's, after pass -5.
class RenderToSurfaceGBuffersJob : public RenderJob {
public:
    static constexpr int32_t kPriority = 5;

    explicit RenderToSurfaceGBuffersJob(RenderToSurfacesNode& node);
    ~RenderToSurfaceGBuffersJob() override;

    int32_t GetPriority() const override { return kPriority; }
    void Execute(RenderContext& context, RenderManager& renderManager) override;

private:
    RenderToSurfacesNode& m_node;
};

class RenderToSurfacesNode : public Scenegraph::BaseNode {
public:
    static constexpr uint64_t kPrime = Scenegraph::NodeTypePrime("Fwd::RenderToSurfacesNode");
    static constexpr uint64_t kTypeId = kPrime; // the base node answers 1

    static constexpr uint32_t kMinSize = 4;
    static constexpr uint32_t kMaxSize = 8192;

    RenderToSurfacesNode();
    // Releases both jobs, the shared effect and quad, and gives back the layer's targets.
    ~RenderToSurfacesNode() override;

    uint64_t GetTypeId() const override;
    // The node's whole per-frame work: the projector, its views, the jobs and the children
    // rendered into the node's layer.
    void UpdateChildren(Scenegraph::BaseNode* parent, Scenegraph::RenderContext* context,
                        Scenegraph::BaseRenderManager* renderManager) override;
    // "Target Surfaces", "Rendered Nodes", "Affecting Lights", "Excluded Lights", then the
    // base's.
    uint32_t GetInputs(Scenegraph::InputList& out) override;

    // The view of cube face 0..5 (+x, -x, +y, -y, +z, -z seen from the node).
    static Core::Matrix4 CubeFaceView(uint32_t face);
    static uint32_t ClampSize(uint32_t size);

    // The surfaces job's work: the projection of the rendered colour onto layer L.
    void ProjectOntoSurfaces(RenderContext& context, RenderManager& renderManager);
    // The G-buffer job's work: the node layer's G-buffers merged into the first used layer.
    void MergeGBuffers(RenderContext& context, RenderManager& renderManager);

    RenderToSurfacesRenderLayer& GetRenderLayer() { return m_layer; }
    const MultiViewSet& GetMultiViewSet() const { return m_multiViewSet; }
    const Core::Matrix4& GetView() const { return m_view; }
    const Core::Matrix4& GetProjection() const { return m_projection; }
    const Core::Matrix4& GetViewProjection() const { return m_viewProjection; }
    const Core::Vector3& GetEyePosition() const { return m_eyePosition; }
    Scenegraph::CameraNode& GetCamera() { return m_camera; }
    RenderToSurfacesJob* GetSurfacesJob() const { return m_surfacesJob; }
    RenderToSurfaceGBuffersJob* GetGBuffersJob() const { return m_gBuffersJob; }
    BaseShader* GetDefaultShader() const { return m_defaultShader; }
    Scenegraph::NodeInput& GetAffectingLightsInput() { return m_affectingLightsInput; }
    Scenegraph::NodeInput& GetExcludedLightsInput() { return m_excludedLightsInput; }

    // --- written by the framework node ------------------------------------------------------
    uint32_t m_width = 1024;
    uint32_t m_height = 1024;
    int32_t m_passThrough = 0;
    int32_t m_deferredLighting = 0;
    int32_t m_use360 = 0;
    float m_backgroundColour[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    // The framework node's "Shader"; null: the shared default effect. Not owned.
    BaseShader* m_shader = nullptr;

private:
    // The shared effect and quad, once a render device exists.
    void AcquireSharedObjects();
    BaseShader* CurrentShader();
    void SetUpLayer(const RenderContext& context);
    void QueueJobs(RenderContext& context, RenderManager& manager);
    void BuildViews(RenderContext& context);
    void FillLightLists();
    // Draws the new composition target of L from T.
    void ApplyToSurfaces(RenderContext& context, RenderLayer& layer, D3D11::RenderTarget* colour);
    // Replaces L's composition target by one drawn with the technique over the quad.
    void RedrawComposition(RenderContext& context, RenderLayer& layer, BaseShader& shader, const char* technique);

    Scenegraph::NodeInput m_targetSurfacesInput{"Target Surfaces", 1000};
    Scenegraph::NodeInput m_renderedNodesInput{"Rendered Nodes", 1000};
    Scenegraph::NodeInput m_affectingLightsInput{"Affecting Lights", 1000};
    Scenegraph::NodeInput m_excludedLightsInput{"Excluded Lights", 1000};
    RenderToSurfacesRenderLayer m_layer;
    Core::Vector3 m_eyePosition;
    Core::Matrix4 m_view;
    Core::Matrix4 m_projection;
    Core::Matrix4 m_viewProjection;
    float m_near = 0.1f;
    float m_far = 1000.0f;
    MultiViewSet m_multiViewSet;
    // The layer's camera; it carries the projector's matrices.
    Scenegraph::CameraNode m_camera;
    Core::Matrix4 m_savedViewProjection;
    RenderToSurfacesJob* m_surfacesJob = nullptr;
    RenderToSurfaceGBuffersJob* m_gBuffersJob = nullptr;
    BaseShader* m_defaultShader = nullptr;
    BaseGeometry* m_quad = nullptr;
};

} // namespace Orvane::Fwd
