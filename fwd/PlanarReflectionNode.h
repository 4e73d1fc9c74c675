#pragma once
// The engine node behind the "Planar Reflection" node: a flat reflector in the node's x-z
// plane (its y axis is the plane's normal, its position a point of the plane). Each frame it
// borrows a reflection target, queues a pre-render job that renders the scene again with the
// camera mirrored in the plane into that target (only the nodes connected to "Reflected
// Nodes" when there are any), lets its image-processing and post-process children work on
// the result, and records a transparent drawcall of its plane that samples the reflection
// through the mirrored view-projection with "PlanarReflectionShader".
//
// The reflection target is borrowed in Submit, filled by the job before the passes, read by
// the plane's draw in pass 1 and given back at the next Submit. The shared effect and the
// shared quad serve every planar-reflection node: the first node makes them, the last
// release clears them. A missing effect, target or technique silently skips the step.
// Main thread only.

#include "Core/Math/Matrix.h"
#include "fwd/BoundingBoxDrawer.h"
#include "fwd/RenderJob.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Node.h"
#include "scenegraph/NodeInput.h"
#include "scenegraph/NodeTypePrimes.h"

#include <cstdint>

namespace Orvane::D3D11 {
class RenderTarget;
}

namespace Orvane::Fwd {

class BaseGeometry;
class BaseShader;
class PlanarReflectionNode;
class RenderContext;
class RenderLayer;
class RenderManager;

// Renders the node's reflection with the layer that was current when the node was submitted.
class PlanarReflectionRenderJob : public RenderJob {
public:
    static constexpr int32_t kPriority = 5000;

    explicit PlanarReflectionRenderJob(PlanarReflectionNode& node);
    ~PlanarReflectionRenderJob() override;

    int32_t GetPriority() const override { return kPriority; }
    void Execute(RenderContext& context, RenderManager& renderManager) override;

    RenderLayer* m_layer = nullptr;

private:
    PlanarReflectionNode& m_node;
};

class PlanarReflectionNode : public Scenegraph::Node {
public:
    static constexpr uint64_t kPrime = Scenegraph::NodeTypePrime("Fwd::PlanarReflectionNode");
    static constexpr uint64_t kTypeId = Scenegraph::Node::kTypeId * kPrime;
    static constexpr uint32_t kMinSize = 1;
    static constexpr uint32_t kMaxSize = 8192;

    PlanarReflectionNode();
    // Gives the reflection target back and releases the job, the geometries and the shared
    // effect and quad (clearing each when last).
    ~PlanarReflectionNode() override;

    uint64_t GetTypeId() const override;
    // Gives back last frame's target; when enabled borrows this frame's, queues the job and
    // records the plane's drawcall.
    void Submit(Scenegraph::RenderContext& context, Scenegraph::BaseRenderManager& renderManager) override;
    // The plane's grid outline in (0.6, 0.6, 0.9, 0.4).
    void DrawGizmo(Scenegraph::RenderContext& context) override;
    // The transform envelopes, then "Reflection Blend Amount".
    uint32_t GetEnvelopes(Scenegraph::EnvelopeList& out) override;
    // "Reflected Nodes", then the transform node's inputs.
    uint32_t GetInputs(Scenegraph::InputList& out) override;

    // The job's work: the mirrored render into the reflection target.
    void RenderReflection(RenderContext& context, RenderManager& renderManager);
    // The plane's draw: nothing while the node's own reflection renders.
    static void DrawPlaneCallback(RenderContext& context, void* node);

    // The reflection in the plane a x + b y + c z + d = 0 (row-vector form); the plane is
    // normalised first when its normal is longer than 1e-8.
    static Core::Matrix4 PlaneReflection(float a, float b, float c, float d);
    // The gizmo's turn of 90 degrees about x, applied before the world matrix.
    static Core::Matrix4 GizmoRotation();
    // Clamps a requested size to 1 .. 8192.
    static uint32_t ClampSize(uint32_t size);

    D3D11::RenderTarget* GetReflectionTarget() const { return m_reflectionTarget; }
    const Core::Matrix4& GetMirroredViewProjection() const { return m_mirroredViewProjection; }
    const Core::Matrix4& GetCameraViewProjection() const { return m_cameraViewProjection; }
    Scenegraph::NodeInput& GetReflectedNodesInput() { return m_reflectedNodesInput; }
    Scenegraph::Envelope& GetBlendAmountEnvelope() { return m_blendAmount; }
    PlanarReflectionRenderJob* GetJob() const { return m_job; }
    BaseShader* GetCurrentShader() const { return m_shader; }
    BaseGeometry* GetPlaneGeometry() const { return m_gridPlane; }
    bool IsReflecting() const { return m_reflecting != 0; }

    // --- written by the framework node ------------------------------------------------------
    BaseShader* m_customShader = nullptr; // "Shader"; not owned; null: the shared effect
    uint32_t m_width = 1024;
    uint32_t m_height = 1024;
    float m_reflectColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};

private:
    void AcquireSharedObjects();
    void DrawPlane(RenderContext& context);
    // The reflected nodes' elements, or every element, for passes 0 and 1.
    void DrawReflectedElements(RenderContext& context, RenderManager& manager);
    // The image-processing and post-process children work on the reflection target.
    void ApplyChildEffects(RenderContext& context);

    BaseShader* m_shader = nullptr;
    Core::Matrix4 m_mirroredViewProjection;
    Scenegraph::NodeInput m_reflectedNodesInput{"Reflected Nodes", 1000};
    Scenegraph::Envelope m_blendAmount{"Reflection Blend Amount", 1.0f};
    int32_t m_reflecting = 0;
    BoundingBoxDrawer m_boxDrawer;
    BaseGeometry* m_gridPlane = nullptr;
    BaseGeometry* m_gridLines = nullptr;
    D3D11::RenderTarget* m_reflectionTarget = nullptr;
    Core::Matrix4 m_cameraViewProjection;
    PlanarReflectionRenderJob* m_job = nullptr;
    BaseShader* m_defaultShader = nullptr;
    BaseGeometry* m_quad = nullptr;
};

} // namespace Orvane::Fwd
