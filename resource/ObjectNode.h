#pragma once
// The resource-side base of the mesh object node: it holds the object and chooses the layer
// drawn, keeps a material overlay per material of the object, and carries the envelopes,
// switches, bone and skin-binding lists and line settings that the framework node writes
// and the renderer's object node reads. Object nodes are recognised by the object-node
// prime over the transform node's id. Main thread only.

#include "Core/Math/Matrix.h"
#include "resource/LineRenderSettings.h"
#include "resource/MaterialDescription.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Node.h"
#include "scenegraph/NodeTypePrimes.h"

#include <cstdint>
#include <vector>

namespace Orvane::Scenegraph {
class Bone;
}

namespace Orvane::OrvaneResource {

class Object;
class ObjectLayer;

class ObjectNode : public Scenegraph::Node {
public:
    static constexpr uint64_t kPrime = Scenegraph::NodeTypePrime("OrvaneResource::ObjectNode");
    static constexpr uint64_t kTypeId = Scenegraph::Node::kTypeId * kPrime;

    // The values one material of the object is drawn with: its settings (taken from the
    // object's material, then written by the node's material properties) and the values
    // of its four envelopes' overrides, which hold for one use only.
    struct MaterialOverlay {
        static constexpr uint32_t kOverrideCount = 4;
        int32_t m_material = -1; // position in the object's material list
        MaterialSettings m_settings;
        float m_overrideValues[kOverrideCount] = {0.0f, 0.0f, 0.0f, 0.0f};
    };

    // One skin binding: the bind matrix, the layer's binding record it binds (not owned;
    // null for none) and the bone bound (null for none).
    struct SkinBinding {
        Core::Matrix4 m_bindMatrix;
        const void* m_layerBinding = nullptr;
        Scenegraph::Bone* m_bone = nullptr;
    };

    ObjectNode() = default;
    ~ObjectNode() override;
    ObjectNode(const ObjectNode&) = delete;
    ObjectNode& operator=(const ObjectNode&) = delete;

    uint64_t GetTypeId() const override;
    // The transform envelopes, the object node's own, then the line settings'.
    uint32_t GetEnvelopes(Scenegraph::EnvelopeList& out) override;

    // --- object and layer ---------------------------------------------------------------
    // Keeps a reference to the object (null for none) and rebuilds the material overlays.
    void SetObject(Object* object);
    Object* GetObject() const { return m_object; }
    // 1-based position in the object's layer list; 0 for no layer. Rebuilds the overlays.
    void SetLayerIndex(int32_t index);
    int32_t GetLayerIndex() const { return m_layerIndex; }
    // The layer drawn: the object's layer at the layer index; null without object, with
    // index 0 or out of range.
    ObjectLayer* GetCurrentLayer() const;

    // --- material overlays --------------------------------------------------------------
    uint32_t GetMaterialOverlayCount() const { return static_cast<uint32_t>(m_overlays.size()); }
    // Null when the index is out of range.
    MaterialOverlay* GetMaterialOverlay(uint32_t index);
    // Clears the override values of every overlay; the settings stay.
    void ResetMaterialOverlays();

    // Takes the current layer's pivot (unless overridden), then the pivot matrices.
    void UpdateOffsetMatrix() override;

    // --- envelopes the framework properties drive ----------------------------------------
    Scenegraph::Envelope m_layerIndexEnvelope{"Layer Index", 1.0f};
    Scenegraph::Envelope m_objectDissolve{"Object Dissolve", 0.0f};
    Scenegraph::Envelope m_fertilizerTime{"Fertilizer Time", 1.0f};
    Scenegraph::Envelope m_fertilizerBackTime{"Fertilizer Back Time", 0.0f};
    Scenegraph::Envelope m_subdivisionNearDistance{"Subdivision Near Distance", 0.0f};
    Scenegraph::Envelope m_subdivisionDistance{"Subdivision Distance", 15.0f};
    Scenegraph::Envelope m_motionBlurVelocityScale{"Motion Blur Velocity Scale", 1.0f};
    Scenegraph::Envelope m_visible{"Visible", 1.0f};
    Scenegraph::Envelope m_seenByRays{"Seen By Rays", 1.0f};
    Scenegraph::Envelope m_perObjectCompositeAlpha{"Per Object Composite Alpha", 1.0f};
    Scenegraph::Envelope m_pointAnimationSpeed{"Point-Level Animation Speed", 1.0f};
    Scenegraph::Envelope m_pointAnimationOffset{"Point-Level Animation Offset", 0.0f};
    Scenegraph::Envelope m_pointAnimationBlendAmount{"Point-Level Animation Blend Amount", 1.0f};

    // --- plain settings -----------------------------------------------------------------
    uint8_t m_usePointLevelAnimation = 0;
    uint8_t m_castsShadows = 1;
    uint8_t m_lit = 1;
    uint8_t m_renderZOnly = 0;
    uint8_t m_cullingEnabled = 1;
    // The drawing switch: nothing is submitted while it is off.
    uint8_t m_submitEnabled = 1;
    uint8_t m_renderToShadowsOnly = 0;
    uint8_t m_flipPolygons = 0;
    int32_t m_colourTextureUVSet = 0;
    int32_t m_diffuseTextureUVSet = 0;
    // The layer the node collides with (1-based like the layer index; 0 for none).
    int32_t m_collisionLayerIndex = 0;
    // Keeps the pivot set on the node instead of the current layer's.
    bool m_layerPivotOverride = false;

    // Bones found under the skeleton root and the skin bindings (bones not owned).
    std::vector<Scenegraph::Bone*> m_bones;
    std::vector<SkinBinding> m_skinBindings;

    LineRenderSettings m_lines;

protected:
    void RebuildMaterialOverlays();

private:
    Object* m_object = nullptr; // a reference held
    int32_t m_layerIndex = 1;
    std::vector<MaterialOverlay> m_overlays;
};

} // namespace Orvane::OrvaneResource
