#pragma once
// The engine node of the 3D object node: one layer of a mesh object resource drawn with
// the object uber-shader. Object nodes are recognised by the object-node prime over the
// transform node's id, so that inputs that accept object nodes and the nodes that look for
// them below themselves find it.
//
// It holds the object and the layer it draws, a material overlay for every material of the
// object (the values drawing uses, reset from the object's materials), the mapping of the
// layer's UV sets onto the three UV slots, the deform context its deformers fill, the
// envelopes and switches the framework node writes, its shaders and its rigid-body
// settings. Main thread only.

#include "fwd/ObjectDeformContext.h"
#include "fwd/RigidBodyShape.h"
#include "resource/MaterialDescription.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Node.h"
#include "scenegraph/NodeTypePrimes.h"

#include <cstdint>
#include <vector>

namespace Orvane::OrvaneResource {
class Object;
}

namespace Orvane::Fwd {

class BaseShader;
class ObjectLayer;
class Shader;

class ObjectNode : public Scenegraph::Node {
public:
    static constexpr uint64_t kPrime = Scenegraph::NodeTypePrime("OrvaneResource::ObjectNode");
    static constexpr uint64_t kTypeId = Scenegraph::Node::kTypeId * kPrime;
    static constexpr uint32_t kUVSlotCount = 3;

    // The values one material of the object is drawn with: its settings (taken from the
    // object's material, then written by the node's material properties) and the values
    // of its four envelopes' overrides, which hold for one use only.
    struct MaterialOverlay {
        static constexpr uint32_t kOverrideCount = 4;
        int32_t m_material = -1; // position in the object's material list
        OrvaneResource::MaterialSettings m_settings;
        float m_overrideValues[kOverrideCount] = {0.0f, 0.0f, 0.0f, 0.0f};
    };

    // Takes a reference to the shared object uber-shader as its built-in shader.
    ObjectNode();
    ~ObjectNode() override;

    uint64_t GetTypeId() const override;
    // The transform envelopes, then the object's own in the order of their declaration.
    uint32_t GetEnvelopes(Scenegraph::EnvelopeList& out) override;

    // --- object and layer ---------------------------------------------------------------
    // Keeps a reference to the object (null for none) and rebuilds the material overlays.
    void SetObject(OrvaneResource::Object* object);
    OrvaneResource::Object* GetObject() const { return m_object; }
    // 1-based position in the object's layer list; 0 for no layer. Rebuilds the overlays.
    void SetLayerIndex(int32_t index);
    int32_t GetLayerIndex() const { return m_layerIndex; }
    // The layer drawn: the object's layer at the layer index when it is a renderer layer;
    // null without object, with index 0 or out of range.
    ObjectLayer* GetCurrentLayer() const;

    // --- material overlays --------------------------------------------------------------
    uint32_t GetMaterialOverlayCount() const { return static_cast<uint32_t>(m_overlays.size()); }
    // Null when the index is out of range.
    MaterialOverlay* GetMaterialOverlay(uint32_t index);
    // Clears the override values of every overlay; the settings stay.
    void ResetMaterialOverlays();

    // --- shaders ------------------------------------------------------------------------
    // Draws with the given shader (not owned: its resource keeps it), or with the built-in
    // uber-shader for null.
    void SetShaderSource(Shader* shader);
    // The shader drawn with: the one set, else the built-in one.
    Shader* GetUberShader() const { return m_customShader ? m_customShader : m_builtInUberShader; }
    Shader* GetBuiltInUberShader() const { return m_builtInUberShader; }
    Shader* GetCustomShader() const { return m_customShader; }

    // --- envelopes the framework properties of the same names drive ---------------------
    Scenegraph::Envelope m_objectDissolve{"Object Dissolve", 0.0f};
    Scenegraph::Envelope m_visible{"Visible", 1.0f};
    Scenegraph::Envelope m_seenByRays{"Seen By Rays", 1.0f};
    Scenegraph::Envelope m_fertilizerValue{"Fertilizer Value", 1.0f};
    Scenegraph::Envelope m_fertilizerBackValue{"Fertilizer Back Value", 0.0f};
    Scenegraph::Envelope m_subdivisionDistance{"Subdivision Distance", 15.0f};
    Scenegraph::Envelope m_subdivisionNearDistance{"Subdivision Near Distance", 0.0f};
    Scenegraph::Envelope m_layerIndexEnvelope{"Layer Index", 1.0f};
    Scenegraph::Envelope m_maxTessellationFactor{"Max Tessellation Factor", 1.0f};
    Scenegraph::Envelope m_smoothingIterations{"Smoothing Iterations", 0.0f};
    Scenegraph::Envelope m_deformerTemporalSmoothing{"Deformer Temporal Smoothing", 0.0f};
    Scenegraph::Envelope m_perObjectCompositeAlpha{"Per Object Composite Alpha", 1.0f};
    Scenegraph::Envelope m_uvScaleX{"UV Scale X", 1.0f};
    Scenegraph::Envelope m_uvScaleY{"UV Scale Y", 1.0f};
    Scenegraph::Envelope m_uvOffsetX{"UV Offset X", 0.0f};
    Scenegraph::Envelope m_uvOffsetY{"UV Offset Y", 0.0f};
    Scenegraph::Envelope m_pointAnimationBlendAmount{"Point-Level Animation Blend Amount", 1.0f};
    Scenegraph::Envelope m_pointAnimationSpeed{"Point-Level Animation Speed", 1.0f};
    Scenegraph::Envelope m_pointAnimationOffset{"Point-Level Animation Offset", 0.0f};

    // --- switches -----------------------------------------------------------------------
    uint8_t m_usePointLevelAnimation = 0;
    uint8_t m_castsShadows = 1;
    uint8_t m_cullingEnabled = 1;
    uint8_t m_lit = 1;
    uint8_t m_renderZOnly = 0;
    uint8_t m_renderToShadowsOnly = 0;
    uint8_t m_flipPolygons = 0;

    int32_t m_deformerNormalMode = 0;
    int32_t m_subdivisionLevels = 0;
    int32_t m_lightmapWidth = 0;
    int32_t m_lightmapHeight = 0;
    int32_t m_tessellationEnabled = 0;
    int32_t m_showWeightmap = 0;
    int32_t m_colourTextureUVSet = 0;
    int32_t m_diffuseTextureUVSet = 0;
    uint32_t m_shaderParameterCount = 0;
    // The layer the node collides with (1-based like the layer index; 0 for none).
    int32_t m_collisionLayerIndex = 0;
    // The sub-patch level a scene importer read for the object ("SubPatchLevel"); the
    // imported scene node derives its subdivision defaults from it.
    int32_t m_subPatchLevel = 0;
    // Set from the imported scene node's per-object "Subpatch Distance".
    float m_subpatchDistance = 15.0f;
    // Keeps the pivot set on the node instead of the current layer's.
    bool m_layerPivotOverride = false;

    // Takes the current layer's pivot (unless overridden), then the pivot matrices.
    void UpdateOffsetMatrix() override;

    // The node whose bones deform this object instead of its own ("UseBonesFrom" of the
    // scene file; not owned, null for none).
    Scenegraph::BaseNode* GetBoneSourceNode() const { return m_boneSourceNode; }
    void SetBoneSourceNode(Scenegraph::BaseNode* node) { m_boneSourceNode = node; }
    Scenegraph::BaseNode* m_boneSourceNode = nullptr;

    // The deformer effect in use and the built-in one (neither owned; null for none).
    BaseShader* m_activeDeformerShader = nullptr;
    BaseShader* m_builtInDeformerShader = nullptr;

    PhysicsSettings m_physics;
    RigidBodyShape m_rigidBodyShape;

    // The layer's UV set for UV slots 0 to 2; -1 leaves a slot empty.
    int32_t m_uvSetMapping[kUVSlotCount] = {0, 1, 2};
    // What the node's deformers made of the layer this frame.
    ObjectDeformContext m_deformContext;

private:
    void RebuildMaterialOverlays();

    OrvaneResource::Object* m_object = nullptr;
    int32_t m_layerIndex = 1;
    std::vector<MaterialOverlay> m_overlays;
    Shader* m_builtInUberShader = nullptr; // a reference held
    Shader* m_customShader = nullptr;
};

} // namespace Orvane::Fwd
