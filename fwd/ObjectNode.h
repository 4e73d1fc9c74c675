#pragma once
// The engine node of the 3D object node: one layer of a mesh object resource drawn with
// the object uber-shader. Object nodes are recognised by the object-node prime over the
// transform node's id, so that inputs that accept object nodes and the nodes that look for
// them below themselves find it.
//
// The base holds the object, the layer drawn, the material overlays and the shared
// envelopes and switches; this class adds the mapping of the layer's UV sets onto the three
// UV slots, the deform context its deformers fill, the renderer's own envelopes and
// switches, its shaders and its rigid-body settings. Main thread only.

#include "fwd/ObjectDeformContext.h"
#include "fwd/ObjectMeshCompletion.h"
#include "fwd/RigidBodyShape.h"
#include "resource/ObjectNode.h"
#include "resource/RigidBodyProperties.h"
#include "scenegraph/Envelope.h"

#include <cstdint>

namespace Orvane::D3D11 {
class StructuredBuffer;
}

namespace Orvane::Fwd {

class BaseObjectDeformerNode;
class BaseShader;
class ObjectLayer;
class RenderContext;
class RenderManager;
class Shader;

class ObjectNode : public OrvaneResource::ObjectNode {
public:
    static constexpr uint32_t kUVSlotCount = 3;

    // Takes a reference to the shared object uber-shader as its built-in shader.
    ObjectNode();
    ~ObjectNode() override;

    // The base's envelopes, then the renderer's own and the rigid-body properties'.
    uint32_t GetEnvelopes(Scenegraph::EnvelopeList& out) override;

    // The layer drawn when it is a renderer layer; null otherwise (see the base).
    ObjectLayer* GetCurrentLayer() const;

    // --- shaders ------------------------------------------------------------------------
    // Draws with the given shader (not owned: its resource keeps it), or with the built-in
    // uber-shader for null.
    void SetShaderSource(Shader* shader);
    // The shader drawn with: the one set, else the built-in one.
    Shader* GetUberShader() const { return m_customShader ? m_customShader : m_builtInUberShader; }
    Shader* GetBuiltInUberShader() const { return m_builtInUberShader; }
    Shader* GetCustomShader() const { return m_customShader; }

    // --- envelopes the framework properties of the same names drive ---------------------
    Scenegraph::Envelope m_maxTessellationFactor{"Max Tessellation Factor", 1.0f};
    Scenegraph::Envelope m_smoothingIterations{"Smoothing Iterations", 0.0f};
    Scenegraph::Envelope m_deformerTemporalSmoothing{"Deformer Temporal Smoothing", 0.0f};
    Scenegraph::Envelope m_uvScaleX{"UV Scale X", 1.0f};
    Scenegraph::Envelope m_uvScaleY{"UV Scale Y", 1.0f};
    Scenegraph::Envelope m_uvOffsetX{"UV Offset X", 0.0f};
    Scenegraph::Envelope m_uvOffsetY{"UV Offset Y", 0.0f};

    int32_t m_deformerNormalMode = 0;
    int32_t m_subdivisionLevels = 0;
    int32_t m_lightmapWidth = 0;
    int32_t m_lightmapHeight = 0;
    int32_t m_tessellationEnabled = 0;
    int32_t m_showWeightmap = 0;
    uint32_t m_shaderParameterCount = 0;
    // The sub-patch level a scene importer read for the object ("SubPatchLevel"); the
    // imported scene node derives its subdivision defaults from it.
    int32_t m_subPatchLevel = 0;
    // Set from the imported scene node's per-object "Subpatch Distance".
    float m_subpatchDistance = 15.0f;

    // The node whose bones deform this object instead of its own ("UseBonesFrom" of the
    // scene file; not owned, null for none).
    Scenegraph::BaseNode* GetBoneSourceNode() const { return m_boneSourceNode; }
    void SetBoneSourceNode(Scenegraph::BaseNode* node) { m_boneSourceNode = node; }
    Scenegraph::BaseNode* m_boneSourceNode = nullptr;

    // The deformer effect in use and the built-in one (neither owned; null for none).
    BaseShader* m_activeDeformerShader = nullptr;
    BaseShader* m_builtInDeformerShader = nullptr;

    OrvaneResource::RigidBodyProperties m_physics;
    RigidBodyShape m_rigidBodyShape;

    // The layer's UV set for UV slots 0 to 2; -1 leaves a slot empty.
    int32_t m_uvSetMapping[kUVSlotCount] = {0, 1, 2};
    // What the node's deformers made of the layer this frame.
    ObjectDeformContext m_deformContext;

    // --- mesh update, second half (ObjectNodeMeshCompletion.cpp) -------------------------
    // What the first half of the update found, for the second.
    struct MeshUpdateFlags {
        bool m_keepPrevious = false;    // the call's keep-previous flag
        bool m_topologyChanged = false; // polygons or corners changed in this update
        bool m_meshChanged = false;     // some pass of this update ran
        bool m_deformed = false;        // the node's deformed flag
    };
    // Temporal blending with the previous draw, topology regeneration, extra mesh parts for
    // materials the deformers added, normals with per-material smoothing angles, GPU bounds,
    // and the hand-over of every borrowed buffer to the node's cleanup job; the context's
    // deform record holds the deformed layer on entry.
    void CompleteMeshUpdate(RenderContext& context, RenderManager& renderManager, const MeshUpdateFlags& flags);
    // Two indices per edge of the deform record's polygons and, in `countBuffer`, the line
    // count; null without positions.
    D3D11::StructuredBuffer* BuildEdgeLines(D3D11::StructuredBuffer*& countBuffer, RenderContext& context);

    // The deformed positions of the last draw (null: none held).
    D3D11::StructuredBuffer* GetPreviousPositions() const { return m_meshCompletion.m_buffers.GetPreviousPositions(); }
    ObjectDeformerCleanupJob* GetCleanupJob() const { return m_meshCompletion.m_buffers.FindJob(); }
    // The extra mesh parts drawn after the layer's.
    ObjectExtraMeshes& GetExtraMeshes() { return m_meshCompletion.m_extraMeshes; }
    ObjectMeshCompletionState m_meshCompletion;

    // ==== mesh update and deformer chain (ObjectNodeUpdateMesh.cpp) ==========================
    // The mesh drawn this time from the current layer: the context's deform record filled
    // from the layer's GPU buffers, then, on buffers borrowed from the render-target cache,
    // point-level animation, point caches, folding, morphs, skinning, the deformer children,
    // the weight-map display, subdivision with the deformers placed between its levels, and
    // smoothing; CompleteMeshUpdate continues from there. The layer's buffers are never
    // written; the record's slots always name the current version of each buffer.
    void UpdateMesh(RenderContext& context, RenderManager& manager, bool applySubdivision, bool keepPrevious);

    // The subdivision levels a layer of that many polygons may have: levels after the first
    // one that starts from 524,288 polygons or more are dropped (200,000 polygons keep 2).
    static int32_t LimitSubdivisionLevels(uint32_t polygonCount, int32_t levels);
    static constexpr uint32_t kSubdivisionPolygonLimit = 0x80000;
    static constexpr float kMaxSmoothingIterations = 16.0f;

    // Set by the mesh update when any deformation source applies to this draw.
    bool IsDeformed() const { return m_deformed; }
    // What the last mesh update did, for the completion: any pass ran, and the polygon
    // topology changed.
    bool MeshChangedInUpdate() const { return m_meshChangedInUpdate; }
    bool TopologyChangedInUpdate() const { return m_topologyChangedInUpdate; }

    // The subdivision effect in use and the shared one (neither owned; null for none).
    BaseShader* m_activeSubdivisionShader = nullptr;
    BaseShader* m_builtInSubdivisionShader = nullptr;
    // The bone buffers of the skin pass (filled by UpdateBoneBuffers; null when absent):
    // 192-byte falloff-bone records, 64-byte skin transforms, 16-byte skin positions.
    D3D11::StructuredBuffer* m_falloffBoneBuffer = nullptr;
    D3D11::StructuredBuffer* m_skinTransformBuffer = nullptr;
    D3D11::StructuredBuffer* m_skinPositionBuffer = nullptr;


private:
    // Mesh update steps (ObjectNodeUpdateMesh.cpp).
    struct MeshChildScan;
    void ScanDeformChildren(RenderContext& context, RenderManager& manager, ObjectLayer& layer, MeshChildScan& scan);
    void FillDeformContextFromLayer(RenderContext& context, ObjectLayer& layer, bool deformed);
    void ApplyVertexAnimation(RenderContext& context, RenderManager& manager, ObjectLayer& layer);
    bool ApplyPointLevelAnimation(RenderContext& context, ObjectLayer& layer, D3D11::StructuredBuffer* target);
    void ApplyMDDChildren(RenderContext& context, RenderManager& manager, ObjectLayer& layer,
                          D3D11::StructuredBuffer* target);
    void ApplySkinning(RenderContext& context, ObjectLayer& layer);
    void RunFirstPassDeformers(RenderContext& context, RenderManager& manager, ObjectLayer& layer, bool applySubdivision);
    void RunObjectDeformer(RenderContext& context, ObjectLayer& layer, BaseObjectDeformerNode& deformer);
    void ShowWeightMap(RenderContext& context, ObjectLayer& layer);
    void SubdivideAndSmooth(RenderContext& context, RenderManager& manager, ObjectLayer& layer, bool applySubdivision,
                            float smoothing);
    void RunAfterSubdivisionDeformers(RenderContext& context, RenderManager& manager, ObjectLayer& layer,
                                      int32_t step, int32_t levels);
    bool IsChildActive(const Scenegraph::BaseNode& child, const RenderContext& context,
                       const RenderManager& manager) const;

    bool m_deformed = false;
    bool m_meshChangedInUpdate = false;
    bool m_topologyChangedInUpdate = false;
    // ==== end of mesh update and deformer chain ============================================

private:
    Shader* m_builtInUberShader = nullptr; // a reference held
    Shader* m_customShader = nullptr;
};

} // namespace Orvane::Fwd
