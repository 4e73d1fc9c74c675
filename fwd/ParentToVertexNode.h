#pragma once
// A transform node that pins the nodes under it to one moving point of another node: a
// vertex of a (possibly GPU-deformed) mesh, one particle of a GPU particle system, one blob
// of a blob tracker or one landmark of a face tracker, chosen by "Vertex Index". The point
// is copied out on the GPU every frame. In CPU mode it is read back through a ring of four
// staging buffers (the value of three frames earlier, or of this frame with low latency)
// and becomes a translation of the node; in GPU mode a compute pass makes a transform
// matrix that the children are drawn instanced by.

#include "Core/Math/Matrix.h"
#include "fwd/ObjectNodeInput.h"
#include "fwd/RenderJob.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Node.h"
#include "scenegraph/NodeTypePrimes.h"

#include <cstdint>

namespace Orvane::D3D11 {
class StructuredBuffer;
}

namespace Orvane::Fwd {

class BaseShader;
class FaceTrackerNode;
class ParentToVertexNode;
class ParticleGPUBufferSet;

class ParentToVertexRenderJob : public RenderJob {
public:
    static constexpr int32_t kPriority = 1;

    explicit ParentToVertexRenderJob(ParentToVertexNode& owner) : m_owner(owner) {}
    int32_t GetPriority() const override { return kPriority; }
    void Execute(RenderContext& context, RenderManager& renderManager) override;

private:
    ParentToVertexNode& m_owner;
};

class ParentToVertexNode : public Scenegraph::Node {
public:
    static constexpr uint64_t kPrime = Scenegraph::NodeTypePrime("Fwd::ParentToVertexNode");
    static constexpr uint64_t kTypeId = Scenegraph::Node::kTypeId * kPrime;
    static constexpr uint32_t kRingSize = 4;
    static constexpr uint32_t kLastFaceLandmark = 67;

    // What a read takes as found.
    enum class SourceKind { kMesh, kParticle, kBlob };

    ParentToVertexNode();
    ~ParentToVertexNode() override;

    uint64_t GetTypeId() const override { return kTypeId; }
    // "Source", then the transform node's inputs.
    uint32_t GetInputs(Scenegraph::InputList& out) override;
    // The transform node's envelopes, then "Vertex Index" and "Vertex Active".
    uint32_t GetEnvelopes(Scenegraph::EnvelopeList& out) override;
    // Reads the point (and in GPU mode applies its transform and queues the job), then
    // updates the children; the context's clone-instance data is put back afterwards.
    void UpdateChildren(Scenegraph::BaseNode* parent, Scenegraph::RenderContext* context,
                        Scenegraph::BaseRenderManager* renderManager) override;
    bool IsActive(Scenegraph::RenderContext& context, Scenegraph::BaseRenderManager& renderManager) override;
    bool OnInactive() override;
    // CPU mode: the local matrix followed by the translation to the current point; GPU
    // mode: the world matrix is the identity (the children's instancing places them).
    void ComputeTransform(Scenegraph::RenderContext& context, Scenegraph::BaseNode* parent) override;

    // The source dispatch, then UpdateTransformBuffers.
    void UpdateFromSource(RenderContext& context);
    void ReadMeshVertex(RenderContext& context, D3D11::StructuredBuffer* positions, const Core::Matrix4& world);
    void ReadParticle(RenderContext& context, ParticleGPUBufferSet* buffers);
    void ReadBlob(RenderContext& context, D3D11::StructuredBuffer* blobs);
    void ReadFaceLandmark(const FaceTrackerNode& tracker);
    void UpdateTransformBuffers(RenderContext& context);
    void ApplyGPUTransformToContext(RenderContext& context);

    // The element "Vertex Index" picks of `count`: floor, plus 0.5, truncated, held inside
    // 0 .. count - 1.
    static uint32_t ComputeIndex(float vertexIndex, uint32_t count);

    Scenegraph::Envelope& GetVertexIndexEnvelope() { return m_vertexIndex; }
    Scenegraph::Envelope& GetVertexActiveEnvelope() { return m_vertexActive; }
    ObjectNodeInput& GetSourceInput() { return m_sourceInput; }
    const float* GetPosition() const { return m_position[0]; }
    const float* GetPreviousPosition() const { return m_position[1]; }
    uint32_t GetUpdateCounter() const { return m_updateCounter; }
    RenderJob* GetJob() const { return m_job; }
    D3D11::StructuredBuffer* GetTransformBuffer() const { return m_transformBuffer; }
    D3D11::StructuredBuffer* GetInverseTransposeBuffer() const { return m_inverseTransposeBuffer; }

    int32_t m_lowLatency = 0;
    int32_t m_applyTransformsOnGPU = 0;
    BaseShader* m_effectOverride = nullptr; // not owned

protected:
    // Copies the source element into the ring and reads a slot back; found by the kind.
    void ReadFromBuffer(RenderContext& context, D3D11::StructuredBuffer* source, const Core::Matrix4& world,
                        SourceKind kind);
    // Shifts the history and sets the flag.
    void Record(bool found, const float position[3]);
    // Flag 0, history 0, last life the largest float.
    void Clear();

    Scenegraph::Envelope m_vertexIndex{"Vertex Index", 0.0f};
    Scenegraph::Envelope m_vertexActive{"Vertex Active", 0.0f};
    ObjectNodeInput m_sourceInput{"Source", 1};

private:
    BaseShader* Effect() const;

    float m_position[3][3] = {};
    float m_lastLife;
    BaseShader* m_effect = nullptr;
    D3D11::StructuredBuffer* m_staging[kRingSize] = {};
    D3D11::StructuredBuffer* m_results[kRingSize] = {};
    // Whether the slot's staging buffer holds a copied value.
    bool m_slotFilled[kRingSize] = {};
    uint32_t m_ringIndex = 0;
    D3D11::StructuredBuffer* m_transformBuffer = nullptr;
    D3D11::StructuredBuffer* m_inverseTransposeBuffer = nullptr;
    D3D11::StructuredBuffer* m_previousTransformBuffer = nullptr;
    D3D11::StructuredBuffer* m_previousInverseTransposeBuffer = nullptr;
    D3D11::StructuredBuffer* m_countBuffer = nullptr;
    uint32_t m_updateCounter = 0;
    ParentToVertexRenderJob* m_job = nullptr;
};

} // namespace Orvane::Fwd
