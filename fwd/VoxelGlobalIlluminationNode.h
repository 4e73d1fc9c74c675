#pragma once
// Bounce light for a scene that a triangle-octree node represents. For each of the six
// signed axis directions the node keeps an illumination volume of R x R x R voxels
// (R = the resolution, 64..256): the light arriving from that direction. A volume is made
// either in full (light is injected into a fresh volume, then carried slice by slice
// against the axis direction in sweeps of two compute passes, each spreading it sideways
// along one of the slice's axes) or iteratively (one propagation step per update on a
// volume that persists between frames). With staggering only one axis is refreshed per
// frame. The six volumes are sampled into a screen target over the frame's first render
// layer and into a lightmap over the octree node's cell G-buffer; the lightmap is blended
// with the previous frame's and handed to the octree node, and the screen result is drawn
// into the layer's composite target.
//
// The job is a post job of the deferred G-buffer pass (priority 7,000,000). Every
// temporary comes from the render-target cache and goes back in the same call, except the
// persistent volumes and the two lightmaps handed to the octree node; a failed lock skips
// the step that needs it.
//
// Main thread only.

#include "fwd/ObjectNodeInput.h"
#include "fwd/RenderJob.h"
#include "scenegraph/BaseNode.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/NodeInput.h"

#include <cstdint>

namespace Orvane::D3D11 {
class VolumeTexture;
}

namespace Orvane::Fwd {

class BaseGeometry;
class BaseShader;
class RenderContext;
class RenderManager;
class TriangleOctreeNode;
class VoxelGlobalIlluminationNode;

// Runs the node's RenderIllumination; does nothing without a node.
class VoxelGlobalIlluminationRenderJob : public RenderJob {
public:
    static constexpr int32_t kPriority = 7000000;
    explicit VoxelGlobalIlluminationRenderJob(VoxelGlobalIlluminationNode* node) : m_node(node) {}
    ~VoxelGlobalIlluminationRenderJob() override;
    int32_t GetPriority() const override { return kPriority; }
    void Execute(RenderContext& context, RenderManager& renderManager) override;
    VoxelGlobalIlluminationNode* m_node; // not owned
};

class VoxelGlobalIlluminationNode : public Scenegraph::BaseNode {
public:
    static constexpr int32_t kDefaultResolution = 128;
    static constexpr int32_t kMinResolution = 64;
    static constexpr int32_t kMaxResolution = 256;
    // The resolution whose injection and iterative-Y passes have dedicated techniques.
    static constexpr int32_t kHalfResolution = 128;
    static constexpr uint32_t kAxisCount = 6;
    static constexpr uint32_t kTileAccumulationStride = 16;

    VoxelGlobalIlluminationNode();
    ~VoxelGlobalIlluminationNode() override;

    VoxelGlobalIlluminationNode(const VoxelGlobalIlluminationNode&) = delete;
    VoxelGlobalIlluminationNode& operator=(const VoxelGlobalIlluminationNode&) = delete;

    // Clamps the resolution and queues the job after the G-buffer pass.
    void Submit(Scenegraph::RenderContext& context, Scenegraph::BaseRenderManager& renderManager) override;
    // Gives back the six illumination volumes.
    bool OnInactive() override;
    // "Objects", "Triangle Octree", then the base node's.
    uint32_t GetInputs(Scenegraph::InputList& out) override;
    // "Previous Frame Blend", "Emissive Surface Intensity Scale", "Direct Illumination
    // Scale", "Indirect Illumination Scale".
    uint32_t GetEnvelopes(Scenegraph::EnvelopeList& out) override;

    // The job's work: the object mask and shared parameters, then ComputeIllumination.
    virtual void RenderIllumination(RenderContext& context, RenderManager& renderManager);
    void ComputeIllumination(RenderContext& context, RenderManager& renderManager, TriangleOctreeNode& octree);
    // Makes volume `axis` afresh: injection, then the sweep.
    void AdvectAxis(RenderContext& context, TriangleOctreeNode& octree, uint32_t axis);
    // One propagation step on the persistent volume `axis`.
    void AdvectAxisIterative(RenderContext& context, TriangleOctreeNode& octree, uint32_t axis);
    // Carries the injected light of `injected` through R slices into `result` along the
    // axis, with the two advect effects (the sweep of AdvectAxis). False when a slice
    // texture could not be borrowed or an advect technique is missing.
    bool Sweep(RenderContext& context, uint32_t axis, D3D11::VolumeTexture* injected, D3D11::VolumeTexture* result);

    // --- rules -----------------------------------------------------------------------
    static int32_t ClampResolution(int32_t resolution);
    // Direction of an axis (index 0..5: -x, +x, -y, +y, -z, +z) as integers.
    static void AxisDirection(uint32_t axis, int32_t out[3]);
    // The slice's sideways axes: "LATDIRECTION" is y for an x axis, else x; "UPDIRECTION" is
    // y for a z axis, else z.
    static void LatDirection(uint32_t axis, int32_t out[3]);
    static void UpDirection(uint32_t axis, int32_t out[3]);
    // "AXISPOSITION" of sweep step i: the axis component is R - i for a positive direction
    // (R, R - 1, ..., 1) and i for a negative one (0, 1, ..., R - 1); the others are 0.
    static void SweepPosition(uint32_t axis, uint32_t step, uint32_t resolution, int32_t out[3]);
    static const char* InjectionTechnique(int32_t resolution);
    static const char* IterativeYTechnique(int32_t resolution);

    BaseShader* GetShader() const { return m_shader; }
    BaseShader* GetDefaultShader() const { return m_defaultShader; }
    BaseShader* GetAdvectXShader() const { return m_advectXShader; }
    BaseShader* GetAdvectYShader() const { return m_advectYShader; }
    void SetShader(BaseShader* shader) { m_shader = shader; }
    VoxelGlobalIlluminationRenderJob* GetRenderJob() const { return m_renderJob; }
    ObjectNodeInput& GetObjectsInput() { return m_objectsInput; }
    Scenegraph::NodeInput& GetTriangleOctreeInput() { return m_triangleOctreeInput; }
    Scenegraph::Envelope& GetPreviousFrameBlend() { return m_previousFrameBlend; }
    Scenegraph::Envelope& GetDirectIlluminationScale() { return m_directIlluminationScale; }
    Scenegraph::Envelope& GetIndirectIlluminationScale() { return m_indirectIlluminationScale; }
    D3D11::VolumeTexture* GetIlluminationVolume(uint32_t axis) const
    {
        return axis < kAxisCount ? m_illuminationVolumes[axis] : nullptr;
    }

    // --- written by the framework node every frame -------------------------------------
    int32_t m_gridResolution = kDefaultResolution;
    int32_t m_iterative = 0;
    int32_t m_staggerUpdates = 0;
    int32_t m_currentAxis = 0;
    int32_t m_ambientOcclusionOnly = 0;

private:
    ObjectNodeInput m_objectsInput{"Objects", 1000};
    Scenegraph::NodeInput m_triangleOctreeInput{"Triangle Octree", 1};
    Scenegraph::Envelope m_previousFrameBlend{"Previous Frame Blend", 0.0f};
    Scenegraph::Envelope m_emissiveSurfaceIntensityScale{"Emissive Surface Intensity Scale", 1.0f};
    Scenegraph::Envelope m_directIlluminationScale{"Direct Illumination Scale", 1.0f};
    Scenegraph::Envelope m_indirectIlluminationScale{"Indirect Illumination Scale", 1.0f};
    BaseShader* m_shader = nullptr;
    BaseShader* m_defaultShader = nullptr;
    BaseShader* m_advectXShader = nullptr;
    BaseShader* m_advectYShader = nullptr;
    D3D11::VolumeTexture* m_illuminationVolumes[kAxisCount] = {};
    VoxelGlobalIlluminationRenderJob* m_renderJob = nullptr;
    BaseGeometry* m_quadGeometry = nullptr;
};

} // namespace Orvane::Fwd
