#pragma once
// The deformer chain of mesh-producing nodes other than the object node (text, extruded
// splines, combined geometry, depth meshes, ...). Such a node embeds one pipeline and, each
// time it draws:
//   1. PrepareDeformers (which also resets the context's deform record): whether any of
//      its children deforms;
//   2. when it does: puts its own GPU buffers into the deform record's slots, calls Deform,
//      then records its draw with the deform record.
// Deform never writes the node's buffers: the first change of positions, normals or
// colours works on a borrowed copy; each deformer child runs in child order with smooth
// normals recomputed after it; index lists are regenerated when the topology changed;
// smoothed normals and tangents and GPU bounds follow. Every borrowed buffer goes to the
// node's cleanup job, which gives it back after the frame's passes and keeps this frame's
// deformed positions for the next frame. Counts made on the GPU stay there and drive
// indirect dispatches. Main thread only.

#include "fwd/DeformerTopologyGenerator.h"
#include "fwd/ObjectDeformerCleanupJob.h"

#include <cstdint>

namespace Orvane::D3D11 {
class DrawIndirectArgumentBuffer;
class GenerateDrawCall;
class StructuredBuffer;
} // namespace Orvane::D3D11
namespace Orvane::Scenegraph {
class BaseNode;
class Node;
} // namespace Orvane::Scenegraph

namespace Orvane::Fwd {

class BaseObjectDeformerNode;
class BaseShader;
class ParticleMeshDeformerNode;
class RenderContext;
class RenderManager;
struct ObjectDeformContext;

// The process-wide "ObjectDeformShader" of object nodes and deform pipelines: made on first
// use, one reference per holder, cleared by the last release. Null when it cannot be made.
BaseShader* AcquireObjectDeformShader();
void ReleaseObjectDeformShader(BaseShader*& effect);

class ObjectDeformPipeline {
public:
    static constexpr uint32_t kGroupSize = 64;
    // The effect's smoothing-angle table.
    static constexpr uint32_t kSmoothingTableSize = 32;

    explicit ObjectDeformPipeline(Scenegraph::Node* owningNode);
    ~ObjectDeformPipeline();
    ObjectDeformPipeline(const ObjectDeformPipeline&) = delete;
    ObjectDeformPipeline& operator=(const ObjectDeformPipeline&) = delete;

    // Whether any enabled child deforms; resets the context's deform record and evaluates
    // the deformers' transforms.
    bool PrepareDeformers(RenderContext& context);
    // Runs the enabled deformer children on the deform record; false only without an
    // effect. Callers pass 45 as the angle unless they have their own setting, and set the
    // line flag only for outline drawing.
    bool Deform(RenderContext& context, RenderManager& renderManager, float smoothingAngle, bool lineTopology);
    // Two indices per edge of the deform record's polygons, the line count (edges x 2) in
    // element 0 of `countBuffer`; null without polygons or positions. Winged edges and the
    // edge counter always, the lines and their count with `keepLines`, go to the cleanup job.
    D3D11::StructuredBuffer* GenerateEdgeLines(D3D11::StructuredBuffer*& countBuffer, RenderContext& context,
                                               bool keepLines);

    // --- steps of Deform, on the context's deform record ---------------------------------
    // Smooth per-vertex normals of the polygons: a new borrowed buffer, or null when the
    // polygon data, positions or effect are missing.
    D3D11::StructuredBuffer* GenerateNormals(RenderContext& context);
    // Smoothed per-corner normals and tangents into m_indexedNormalBuffer and
    // m_indexedTangentBuffer, every entry of the effect's smoothing table set to
    // SmoothingThreshold(angle).
    void ComputeSmoothNormals(RenderContext& context, float smoothingAngle, uint32_t indexCount);
    // Two float4 (minimum, maximum) of the positions in a borrowed buffer; null without
    // positions or effect.
    D3D11::StructuredBuffer* GenerateBounds(RenderContext& context);

    // min(cos(angle in degrees), 0.999).
    static float SmoothingThreshold(float angleDegrees);

    // --- state ------------------------------------------------------------------------
    Scenegraph::Node* GetOwningNode() const { return m_owningNode; }
    ObjectDeformerCleanupJob* GetCleanupJob() const { return m_buffers.FindJob(); }
    D3D11::StructuredBuffer* GetPreviousPositions() const { return m_buffers.GetPreviousPositions(); }
    BaseShader* GetEffect() const { return m_effect; }
    // An effect of the caller's in place of the shared one (not owned; null: the shared).
    void SetEffect(BaseShader* effect) { m_effect = effect; }

private:
    // Null without a shared effect.
    BaseShader* EnsureEffect();
    // Copies a slot's buffer into a borrowed one of the same shape when it still names the
    // caller's buffer.
    void CopyOnFirstWrite(D3D11::StructuredBuffer*& slot, D3D11::StructuredBuffer* incoming, uint32_t stride);
    // Replaces a slot's buffer by a new one, giving the old back unless it is the caller's.
    static void Replace(D3D11::StructuredBuffer*& slot, D3D11::StructuredBuffer* incoming,
                        D3D11::StructuredBuffer* buffer);
    // Runs an active child by its kind; false for kinds that do not deform.
    bool RunChild(RenderContext& context, Scenegraph::BaseNode& child, const ObjectDeformContext& incoming,
                  bool& topologyChanged);
    // A deform record of the context's slots, the deformer's Deform, and the record taken
    // back: replaced buffers go back unless they are the caller's.
    void RunObjectDeformer(RenderContext& context, BaseObjectDeformerNode& deformer,
                           const ObjectDeformContext& incoming, bool& topologyChanged);
    // Springs along the edges and across the polygons, then the deformer's DeformMesh.
    void RunParticleMeshDeformer(RenderContext& context, ParticleMeshDeformerNode& deformer);
    void RegenerateTopology(RenderContext& context, const ObjectDeformContext& incoming, bool lineTopology);
    void HandOverTemporaries(RenderContext& context, RenderManager& renderManager,
                             const ObjectDeformContext& incoming);
    D3D11::DrawIndirectArgumentBuffer* DispatchArguments();

    Scenegraph::Node* m_owningNode;
    DeformBufferOwner m_buffers; // the cleanup job and the previous-positions slot
    BaseShader* m_effect = nullptr;       // in use; not owned unless it is the shared one
    BaseShader* m_sharedEffect = nullptr; // a reference held
    DeformerTopologyGenerator m_topologyGenerator;
    D3D11::GenerateDrawCall* m_drawCallGenerator = nullptr;
    D3D11::DrawIndirectArgumentBuffer* m_dispatchArguments = nullptr;
};

} // namespace Orvane::Fwd
