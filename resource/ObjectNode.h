#pragma once
// The resource-side base of the mesh object node: it holds the object and chooses the layer
// drawn, keeps a material overlay per material of that layer (through which connected
// material nodes, or the overlay's own property group, override the material every
// frame), binds the layer's bone records to the bones of a skeleton, and carries the
// envelopes, switches and line settings that the framework node writes and the renderer's
// object node reads. Its exposed shader ("Shader") replaces the shading of every material
// of the drawn layer. Object nodes are recognised by the object-node prime over the
// transform node's id. Main thread only.

#include "Core/Math/Matrix.h"
#include "Core/System/RefCounter.h"
#include "resource/ExposedObjectDefaultShader.h"
#include "resource/LineRenderSettings.h"
#include "resource/MaterialDescription.h"
#include "resource/ObjectMaterialProperties.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Node.h"
#include "scenegraph/NodeInput.h"
#include "scenegraph/NodeTypePrimes.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Orvane::Scenegraph {
class Bone;
}

namespace Orvane::OrvaneResource {

class Material;
class Object;
class ObjectLayer;
struct BoneRecord;

class ObjectNode : public Scenegraph::Node {
public:
    static constexpr uint64_t kPrime = Scenegraph::NodeTypePrime("OrvaneResource::ObjectNode");
    static constexpr uint64_t kTypeId = Scenegraph::Node::kTypeId * kPrime;
    // The multi-material select node, one of the kinds an overlay's "Material" takes.
    static constexpr uint64_t kMultiMaterialSelectTypeId = 1871;

    // One material of the drawn layer as the node overrides it: the layer's material (not
    // owned), the property group that stands for it (named after it and starting from its
    // loaded settings) and the "Material" input (named after it too) through which
    // material nodes take it over. The settings copy and the override values are what the
    // renderer's object node draws the material with; the override values hold for one use.
    struct MaterialOverlay {
        static constexpr uint32_t kOverrideCount = 4;

        MaterialOverlay() = default;
        MaterialOverlay(const MaterialOverlay&) = delete;
        MaterialOverlay& operator=(const MaterialOverlay&) = delete;

        Material* m_layerMaterial = nullptr;
        ObjectMaterialProperties m_properties;
        Scenegraph::NodeInput m_materialInput{"Material", 1000};

        int32_t m_material = -1; // position in the object's material list; -1 for none
        MaterialSettings m_settings;
        float m_overrideValues[kOverrideCount] = {0.0f, 0.0f, 0.0f, 0.0f};
    };

    // The overlays of a node, shared with its clones by reference count.
    class MaterialOverlayBuffer : public Core::RefCounter {
    public:
        MaterialOverlayBuffer() = default;
        ~MaterialOverlayBuffer() override;
        MaterialOverlayBuffer(const MaterialOverlayBuffer&) = delete;
        MaterialOverlayBuffer& operator=(const MaterialOverlayBuffer&) = delete;

        // Deletes every overlay.
        void Clear() { m_entries.clear(); }
        MaterialOverlay& Add();
        uint32_t GetCount() const { return static_cast<uint32_t>(m_entries.size()); }
        // Null past the count.
        MaterialOverlay* Get(uint32_t index) const { return index < m_entries.size() ? m_entries[index].get() : nullptr; }

    private:
        std::vector<std::unique_ptr<MaterialOverlay>> m_entries;
    };

    // One bone binding: the bind matrix, the layer's bone record it binds (not owned) and
    // the bone bound (null for none).
    struct SkinBinding {
        Core::Matrix4 m_bindMatrix;
        BoneRecord* m_layerBinding = nullptr;
        Scenegraph::Bone* m_bone = nullptr;
    };

    ObjectNode();
    ~ObjectNode() override;
    ObjectNode(const ObjectNode&) = delete;
    ObjectNode& operator=(const ObjectNode&) = delete;

    // --- node interface -------------------------------------------------------------------
    uint64_t GetTypeId() const override;
    // Submission on again, then the base behaviour.
    void ResetInstances() override;
    // The transform node's reset, then the bones are collected again and bound.
    void ResetTransforms(Scenegraph::BaseNode* parent) override;
    // Refreshes the exposed shader and the materials, then hands on to the children.
    void PrepareHierarchy(Scenegraph::RenderContext& context, Scenegraph::BaseNode* parent) override;
    // "Skeleton Root", each overlay's "Material", then the transform node's inputs.
    uint32_t GetInputs(Scenegraph::InputList& out) override;
    // The transform envelopes, the node's own, the line settings', the exposed shader's
    // parameters', then each overlay group's.
    uint32_t GetEnvelopes(Scenegraph::EnvelopeList& out) override;
    // The exposed shader.
    uint32_t GetAnimatedObjects(Scenegraph::AnimatedObjectList& out) override;
    // Gives the drawn layer's materials the node's shader and evaluates each overlay group
    // into its material.
    void ApplyMaterials(Scenegraph::RenderContext& context) override;
    // Each overlay's material back to its loaded settings, then the base behaviour.
    void UpdateAnimatedObjects(Scenegraph::RenderContext& context) override;
    // The box of the layer the stored index names (the animated index and the override are
    // not consulted); a box of 0.001 about the origin without one.
    void GetLocalBounds(Core::BoundingBox& out) override;
    // The transform node's copy; into an object node also the object, layer, shared
    // fertilizer and dissolve keyframes and the overlay groups' values.
    void CopyTo(Scenegraph::BaseNode* destination) override;
    // Takes the current layer's pivot (unless overridden or time-driven), then the pivot
    // matrices.
    void UpdateOffsetMatrix() override;

    // --- added operations -----------------------------------------------------------------
    // Hooks of the renderer's object node; nothing here.
    virtual void PrepareOverlayMaterial(Scenegraph::RenderContext* context, ObjectMaterialProperties* properties);
    // Offers the material to a node connected to an overlay's "Material": an enabled
    // material node (an input selector stands for its choice) active at the context time
    // writes its settings into the material's working settings and answers true.
    virtual bool ApplyMaterialNode(Core::BaseNode* node, Material* material, Scenegraph::RenderContext& context);

    // --- object and layer -----------------------------------------------------------------
    // Keeps a reference to the object (null for none), then binds the bones and rebuilds
    // the overlays.
    void SetObject(Object* object);
    Object* GetObject() const { return m_object; }
    // The layer drawn is the one numbered index - 1; 0 draws none. Binds the bones and
    // rebuilds the overlays.
    void SetLayerIndex(int32_t index);
    int32_t GetLayerIndex() const { return m_layerIndex; }
    void SetCollisionLayerIndex(int32_t index) { m_collisionLayerIndex = index; }
    void SetSubPatchLevel(int32_t level) { m_subPatchLevel = level; }
    int32_t GetSubPatchLevel() const { return m_subPatchLevel; }
    // When set (and an object is), the layer drawn whatever the index.
    void SetLayerOverride(ObjectLayer* layer) { m_layerOverride = layer; }
    ObjectLayer* GetLayerOverride() const { return m_layerOverride; }
    // The layer drawn: null without an object; the override when set; else the first
    // layer of the object numbered index - 1, where the index is the stored one unless
    // "Layer Index" is animated (more than one key, or driven), when its value is taken
    // (0 below 0, rounded up above .95).
    ObjectLayer* GetCurrentLayer() const;

    Scenegraph::Envelope* GetObjectDissolveEnvelope() { return &m_objectDissolve; }
    Scenegraph::Envelope* GetFertilizerTimeEnvelope() { return &m_fertilizerTime; }
    // The node the bone search starts from when nothing is connected to "Skeleton Root"
    // (null: the node itself).
    Scenegraph::BaseNode* GetSkeletonSearchRoot() const { return m_skeletonSearchRoot; }
    void SetSkeletonSearchRoot(Scenegraph::BaseNode* node) { m_skeletonSearchRoot = node; }
    Scenegraph::NodeInput& GetSkeletonRootInput() { return m_skeletonRootInput; }
    ExposedObjectDefaultShader& GetExposedShader() { return m_shader; }

    // --- material overlays ----------------------------------------------------------------
    uint32_t GetMaterialOverlayCount() const { return m_overlayBuffer ? m_overlayBuffer->GetCount() : 0; }
    // Null without overlays or past the count.
    MaterialOverlay* GetMaterialOverlay(uint32_t index) const
    {
        return m_overlayBuffer ? m_overlayBuffer->Get(index) : nullptr;
    }
    // The overlay of the object's material at that position; null for none.
    MaterialOverlay* FindMaterialOverlay(int32_t material) const;
    MaterialOverlayBuffer* GetMaterialOverlayBuffer() const { return m_overlayBuffer; }
    // One overlay per material of the current layer, in the layer's order.
    void RebuildMaterialOverlays();
    // Clears the override values of every overlay; the settings stay.
    void ResetMaterialOverlays();
    // Each overlay's material goes to the first connected node that takes it over, else
    // the overlay's own group is evaluated into it.
    void ResetMaterialOverlays(Scenegraph::RenderContext& context);

    // --- bones ----------------------------------------------------------------------------
    // One binding per bone record of the current layer, to the first collected bone that
    // matches it (by weight map, else by name); identity for none.
    void BindBones();
    // Evaluates the skeleton's transforms (when asked), then writes each binding's bone
    // into its bone record.
    void PrepareChildren(Scenegraph::RenderContext& context, bool evaluate);
    // The clone shares this node's keyframes of fertilizer time and dissolve, its object,
    // layer settings and overlays, and binds its bones.
    void CopyToClone(ObjectNode* target);

    // --- envelopes the framework properties drive -------------------------------------------
    Scenegraph::Envelope m_layerIndexEnvelope{"Layer Index", 0.0f};
    Scenegraph::Envelope m_objectDissolve{"Object Dissolve", 0.0f};
    Scenegraph::Envelope m_fertilizerTime{"Fertilizer Time", 1.0f};
    Scenegraph::Envelope m_fertilizerBackTime{"Fertilizer Back Time", 0.0f};
    Scenegraph::Envelope m_subdivisionNearDistance{"Subdivision Near Distance", 0.0f};
    Scenegraph::Envelope m_subdivisionDistance{"Subdivision Distance", 25.0f};
    Scenegraph::Envelope m_motionBlurVelocityScale{"Motion Blur Velocity Scale", 1.0f};
    Scenegraph::Envelope m_visible{"Visible", 1.0f};
    Scenegraph::Envelope m_seenByRays{"Seen By Rays", 1.0f};
    Scenegraph::Envelope m_perObjectCompositeAlpha{"Per Object Composite Alpha", 1.0f};
    Scenegraph::Envelope m_pointAnimationSpeed{"Point-Level Animation Speed", 1.0f};
    Scenegraph::Envelope m_pointAnimationOffset{"Point-Level Animation Offset", 0.0f};
    Scenegraph::Envelope m_pointAnimationBlendAmount{"Point-Level Animation Blend Amount", 1.0f};

    // --- plain settings -------------------------------------------------------------------
    uint8_t m_usePointLevelAnimation = 1;
    uint8_t m_castsShadows = 1;
    uint8_t m_lit = 1;
    uint8_t m_renderZOnly = 0;
    uint8_t m_cullingEnabled = 1;
    // The drawing switch: nothing is submitted while it is off.
    uint8_t m_submitEnabled = 1;
    uint8_t m_renderToShadowsOnly = 0;
    // Binds with the layer's own bind matrices instead of the bones' rest poses.
    uint8_t m_useLayerBindMatrices = 0;
    uint8_t m_flipPolygons = 0;
    int32_t m_colourTextureUVSet = 0;
    int32_t m_diffuseTextureUVSet = 0;
    // The layer the node collides with (1-based like the layer index; 0 for none).
    int32_t m_collisionLayerIndex = 0;
    // Keeps the pivot set on the node instead of the current layer's.
    bool m_layerPivotOverride = false;

    // Bones found under the skeleton root (depth first), those of them that deform (not
    // weight-map only), and the bindings of the current layer's bone records. Bones are
    // not owned.
    std::vector<Scenegraph::Bone*> m_bones;
    std::vector<Scenegraph::Bone*> m_deformingBones;
    std::vector<SkinBinding> m_skinBindings;

    LineRenderSettings m_lines;

private:
    // Where the bone search starts: the node connected to "Skeleton Root", else the
    // skeleton search root, else the node itself.
    Scenegraph::BaseNode* GetSkeletonStart();
    void CollectBones();
    void CollectBonesUnder(Scenegraph::BaseNode* node);

    int32_t m_layerIndex = 0;
    Object* m_object = nullptr; // a reference held
    ExposedObjectDefaultShader m_shader{"Shader"};
    // Any node may be connected.
    Scenegraph::NodeInput m_skeletonRootInput{"Skeleton Root", 1000};
    ObjectLayer* m_layerOverride = nullptr; // not owned
    MaterialOverlayBuffer* m_overlayBuffer = nullptr; // a reference held; null until built
    int32_t m_subPatchLevel = 0;
    Scenegraph::BaseNode* m_skeletonSearchRoot = nullptr; // not owned
};

} // namespace Orvane::OrvaneResource
