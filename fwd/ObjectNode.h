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

#include "Core/Math/Matrix.h"
#include "Core/System/DynamicArray.h"
#include "fwd/ObjectDeformContext.h"
#include "fwd/ObjectMeshCompletion.h"
#include "fwd/RigidBodyShape.h"
#include "resource/ObjectNode.h"
#include "resource/RigidBodyProperties.h"
#include "scenegraph/Envelope.h"

#include <cstdint>
#include <memory>

namespace Orvane::Core {
class BaseTexture;
struct Ray;
} // namespace Orvane::Core
namespace Orvane::D3D11 {
class StructuredBuffer;
}

namespace Orvane::Fwd {

class BaseObjectDeformerNode;
class BaseShader;
class BoundingBoxDrawer;
class Mesh;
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
    Scenegraph::Envelope m_maxTessellationFactor{"Max Tessellation Factor", 4.0f};
    Scenegraph::Envelope m_smoothingIterations{"Smoothing Iterations", 0.0f};
    Scenegraph::Envelope m_deformerTemporalSmoothing{"Deformer Temporal Smoothing", 0.0f};
    Scenegraph::Envelope m_uvScaleX{"UV Output Scale X", 1.0f};
    Scenegraph::Envelope m_uvScaleY{"UV Output Scale Y", 1.0f};
    Scenegraph::Envelope m_uvOffsetX{"UV Output Offset X", 0.0f};
    Scenegraph::Envelope m_uvOffsetY{"UV Output Offset Y", 0.0f};

    int32_t m_deformerNormalMode = 0;
    int32_t m_subdivisionLevels = 0;
    int32_t m_lightmapWidth = 256;
    int32_t m_lightmapHeight = 256;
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

    // The deformer effect in use (not owned; the framework sets it from "Deformer Shader",
    // and the mesh update falls back to the shared deform effect while it is null) and the
    // shared "ObjectDeformShader" itself (a reference held; null when it could not be made).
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


    // =====================================================================================
    // Per-frame drawing (ObjectNodeDraw.cpp, ObjectNodeBones.cpp)
    // =====================================================================================
    static constexpr float kHiddenDissolve = 0.99f;
    static constexpr float kPickTolerance = 0.03f;

    // GPU records of the skin pass; values are 32-bit, matrices transposed into columns.
    struct FalloffBoneRecord {
        float m_restToWorld[16];   // inverse rest matrix x world matrix
        float m_inverseRest[16];
        float m_restPosition[4];   // rest translation, 1
        float m_restAxis[4];       // third row of the rest matrix, 0
        float m_falloffPower;      // 2^(falloff type - 1), 1 below type 2
        float m_restLength;
        float m_strength;          // times the rest length with "ScaleBoneStrength"
        float m_restLengthAgain;
        // The weight map's index among the layer's weight-map names, -1 for none. Stored
        // as a float: the deform effect reads the record as floats and tests for -1.0.
        float m_weightMapIndex;
        float m_unused[3];
    };
    struct SkinTransformRecord {
        float m_matrix[16]; // value 15 = 0 marks an inactive binding
    };
    struct SkinPositionRecord {
        float m_position[4];
    };
    static_assert(sizeof(FalloffBoneRecord) == 192, "a falloff-bone record is 192 bytes");
    static_assert(sizeof(SkinTransformRecord) == 64, "a skin-transform record is 64 bytes");
    static_assert(sizeof(SkinPositionRecord) == 16, "a skin-position record is 16 bytes");

    // The frame's reset of the saved deform context and the rigid-body reference.
    void BeginFrame(Scenegraph::BaseNode* parent, Scenegraph::RenderContext* context,
                    Scenegraph::BaseRenderManager* renderManager) override;
    // The frame's preparation of the materials, called by the scene's traversal before the
    // node submits: the layer's materials go back to their loaded settings, then take the
    // node's shader and the overlay groups' settings of the frame.
    void UpdateAnimatedObjects(Scenegraph::RenderContext& context) override;
    // Records the current layer (and the extra meshes) with the render manager.
    void Submit(Scenegraph::RenderContext& context, Scenegraph::BaseRenderManager& renderManager) override;
    // Forward draw of a recorded instance in the pass.
    void Draw(Scenegraph::RenderContext& context, int32_t pass) override;
    // Gives the rigid-body buffers back and resets the shape; answers false.
    bool OnInactive() override;
    // The box of the layer (or the stored deformed bounds) as white lines.
    void DrawGizmo(Scenegraph::RenderContext& context) override;
    // A new object node from the heap with this node's base settings.
    Core::BaseNode* CreateClone() override;

    // Tests the world-space pick ray against the layer's box: 1 and the distance on a hit,
    // 0 otherwise or without a current layer.
    int32_t HitTest(RenderContext& context, const Core::Ray& pickRay, float* distance);

    // Shared preparation of Submit and Draw: object parameters, bones, extra meshes and the
    // mesh update.
    void PrepareMesh(RenderContext& context, RenderManager* renderManager, bool applySubdivision);
    // The falloff-bone and skin buffers from the bone and skin-binding lists.
    void UpdateBoneBuffers();
    // Re-places every parent-to-vertex child on the current positions.
    void UpdateVertexAttachedChildren(RenderContext& context);
    // The layer's material records for the path tracer.
    void CollectMaterialParameters(RenderContext& context);
    // The rigid-body solver's step of the node's shape, with the node's properties and
    // world matrices.
    void StepRigidBodyShape(RenderContext& context, RigidBodySolverBuffers* buffers);

    // A material child's effect on one material: a selector leads to its selected node, a
    // material node has its settings copied. Answers whether the child was used.
    virtual bool ApplyMaterialNode(Scenegraph::BaseNode* child, OrvaneResource::MaterialSettings& settings,
                                   RenderContext* context);
    // The texture a node shows (render-to-texture, image plane, 2D image, video
    // processing, colour ramp; select-input nodes lead to their selection); `out` is
    // written only when one is found.
    virtual bool GetNodeTexture(RenderContext* context, Scenegraph::BaseNode* node, Core::BaseTexture*& out);

    // Whether the layer this node draws is deformed this draw, and the box shown for it.
    bool m_deformed = false;
    float m_deformedBounds[6] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    // The context's fifth transform matrix at the last Submit or Draw.
    Core::Matrix4 m_cameraMatrix;
    double m_lastSubmitTime = 0.0;
    int32_t m_drawIndex = 0;
    // Set for this frame by a geometry-combining node that draws this node itself.
    bool m_drawTakenOver = false;
    // The deform context after the last mesh update; reset every frame.
    ObjectDeformContext m_savedDeformContext;

    D3D11::StructuredBuffer* GetFalloffBoneBuffer() const { return m_falloffBoneBuffer; }
    D3D11::StructuredBuffer* GetSkinTransformBuffer() const { return m_skinTransformBuffer; }
    D3D11::StructuredBuffer* GetSkinPositionBuffer() const { return m_skinPositionBuffer; }
    BaseShader* GetSubdivisionShader() const { return m_builtInSubdivisionShader; }
    // Made by the first gizmo drawn (it shares its effect and geometry with every drawer).
    BoundingBoxDrawer* GetBoxDrawer() const { return m_boxDrawer.get(); }

    // The shared deform and subdivision effects (one instance each for every object node
    // and deform pipeline; the last release destroys it). Null when it cannot be made.
    static BaseShader* AcquireDeformShader();
    static void ReleaseDeformShader(BaseShader*& shader);
    static BaseShader* AcquireSubdivisionShader();
    static void ReleaseSubdivisionShader(BaseShader*& shader);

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

    bool m_meshChangedInUpdate = false;
    bool m_topologyChangedInUpdate = false;
    // ==== end of mesh update and deformer chain ============================================

private:
    // Dissolved nodes draw only while the render manager processes inactive nodes.
    bool IsHiddenByDissolve(const RenderManager* renderManager) const;
    void ApplyObjectParameters(RenderContext& context);
    void AcquireSharedEffects();

    Shader* m_builtInUberShader = nullptr; // a reference held
    Shader* m_customShader = nullptr;
    std::unique_ptr<BoundingBoxDrawer> m_boxDrawer;
};

} // namespace Orvane::Fwd
