#pragma once
// The engine node of the "Subdivide" node type: takes one object from its "Object Node"
// input and turns it into a signed distance volume with the mesh distance-volume generator,
// at the resolution its framework node sets, inside the box of a "Bounds Override"
// transform node when one is connected. Its pre-render job (priority 1) runs once per
// frame; the volume is built when the node has none yet, and again every frame while
// "animate" is set.
//
// The node's effect is the "SDF Shader" resource's when set, else the shared
// "SubdivideShader" (made on first use, released with its last user). The effect's GPU
// subdivision passes and the node's own draw are not run: no property of the node switches
// them on. Main thread only.

#include "Core/Math/Matrix.h"
#include "fwd/NodeInput.h"
#include "fwd/ObjectDeformContext.h"
#include "fwd/ObjectNodeInput.h"
#include "fwd/RenderJob.h"
#include "fwd/SDFMeshGenerator.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Node.h"
#include "scenegraph/NodeInput.h"
#include "scenegraph/NodeTypePrimes.h"

#include <cstdint>

namespace Orvane::Fwd {

class BaseGeometry;
class BaseShader;
class RenderContext;
class RenderManager;
class SubdivideNode;

class SubdivideRenderJob : public RenderJob {
public:
    static constexpr int32_t kPriority = 1;

    explicit SubdivideRenderJob(SubdivideNode& node) : m_node(node) {}

    int32_t GetPriority() const override { return kPriority; }
    void Execute(RenderContext& context, RenderManager& renderManager) override;

private:
    SubdivideNode& m_node;
};

class SubdivideNode : public Scenegraph::Node {
public:
    static constexpr uint64_t kPrime = Scenegraph::NodeTypePrime("Fwd::SubdivideNode");
    static constexpr uint64_t kTypeId = Scenegraph::Node::kTypeId * kPrime;

    SubdivideNode();
    // Gives the volumes back and releases the job, the geometry and the shared effect.
    ~SubdivideNode() override;
    SubdivideNode(const SubdivideNode&) = delete;
    SubdivideNode& operator=(const SubdivideNode&) = delete;

    uint64_t GetTypeId() const override;
    // "Object Node", "Bounds Override", then the transform node's inputs.
    uint32_t GetInputs(Scenegraph::InputList& out) override;
    // The transform node's envelopes, then "Distance Offset" and "Shell Thickness".
    uint32_t GetEnvelopes(Scenegraph::EnvelopeList& out) override;
    // When enabled: picks the effect, queues the job once per frame, sets the context's
    // world matrix from the node.
    void Submit(Scenegraph::RenderContext& context, Scenegraph::BaseRenderManager& renderManager) override;
    // Gives the volumes back.
    bool OnInactive() override;

    // Builds the volume when "animate" is set or there is none yet; safe once per frame.
    virtual void UpdateDistanceField(RenderContext& context);
    // Gives the volumes back, then builds them from the first connection that yields
    // object data; without connection or effect the node stays without volume.
    void BuildDistanceField(RenderContext& context);
    // The job's work: the first connection's data is fetched, then the volume updated.
    void RunJob(RenderContext& context);

    const SDFMeshOutput& GetOutput() const { return m_output; }
    const Core::Matrix4& GetVolumeTransform() const { return m_volumeTransform; }
    BaseShader* GetEffect() const { return m_effect; }
    SubdivideRenderJob* GetRenderJob() const { return m_renderJob; }
    ObjectNodeInput& GetObjectInput() { return m_objectInput; }
    Scenegraph::NodeInput& GetBoundsInput() { return m_boundsInput; }
    Scenegraph::NodeInput& GetMaterialInput() { return m_materialInput; }
    // How many volumes were built (successful generator calls).
    uint32_t GetBuildCount() const { return m_buildCount; }

    // --- written by the framework node ------------------------------------------------------
    uint32_t m_width = 64;
    uint32_t m_height = 64;
    uint32_t m_depth = 64;
    int32_t m_fillMode = 0; // 0: signed distances
    int32_t m_animate = 0;
    int32_t m_generateUVs = 0;
    int32_t m_generateColours = 0;
    BaseShader* m_sdfShader = nullptr; // "SDF Shader" resource's effect; not owned

protected:
    SubdivideRenderJob* m_renderJob = nullptr;

private:
    SDFMeshGenerator m_generator;
    BaseGeometry* m_geometry = nullptr;
    ObjectDeformContext m_savedDeformContext;
    BaseShader* m_effect = nullptr;
    BaseShader* m_sharedEffect = nullptr;
    SDFMeshOutput m_output;
    Core::Matrix4 m_volumeTransform;
    uint32_t m_buildCount = 0;

    ObjectNodeInput m_objectInput{"Object Node", 1};
    Scenegraph::NodeInput m_boundsInput{"Bounds Override", 1};
    // Exists for the node's own draw, which nothing runs; not listed by GetInputs.
    Scenegraph::NodeInput m_materialInput{"Material", 1000};
    Scenegraph::Envelope m_distanceOffset{"Distance Offset", 0.0f};
    Scenegraph::Envelope m_shellThickness{"Shell Thickness", 0.05f};
    Scenegraph::Envelope m_unnamed{"", 0.0f};
};

} // namespace Orvane::Fwd
