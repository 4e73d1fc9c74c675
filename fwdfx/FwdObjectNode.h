#pragma once
// The "3D Object" node type: places one layer of a mesh object resource in a 3D scene. It
// owns the renderer's object node and hands it the object, the layer to draw, an optional
// custom uber-shader and deformer shader, and binds its render settings; it keeps one
// material property group per material of the drawn layer (in the "Materials" group) so
// each material can be adjusted in the node; it carries the physics and rigid-body
// properties of a body; and it writes the object's compiled uber-shader variants to a file,
// on request or as a project resource.
//
// While a project loads, the node receives its object at the "Shader" notification (the
// loader sets the properties group by group in declaration order, so object and layer are
// already set then); once started (initialised or updated), a change of object, layer or
// shader applies the object and rebuilds the material groups at once.
//
// The "Lines" group and the material properties not declared yet are kept as loaded, so
// they survive a save.

#include "FXBase/Material/PhysicsPropertyGroup.h"
#include "fwd/ObjectNode.h"
#include "fwdfx/FwdBaseNode.h"
#include "fwdfx/RigidBodyPropertyGroup.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Orvane::FXBase {
class MaterialOverlay;
class PropertyGroup;
class Resource;
} // namespace Orvane::FXBase

namespace Orvane::FwdFX {

class FwdObjectNode : public FwdBaseNode {
public:
    static constexpr const char* kObjectResourceClassId = "54E76DCB-6A9D-4835-B70E-E8C0F8C47DDA";
    static constexpr const char* kShaderResourceClassId = "E7D95F1F-F293-4266-B369-EC3C5865317C";
    static constexpr const char* kEffectResourceClassId = "758CADC4-212C-43dc-BC58-25A46F00C252";
    static constexpr const char* kCompiledUbershaderClassId = "8F53A0B2-B3D6-4CC6-AEF5-3D50A45A08AB";
    static constexpr const char* kCompiledUbershaderFile = "ObjNodeCompiled.ubc";
    static constexpr const char* kExportAction = "Export Compiled Ubershader";
    // Layer entries offered when the object's layers are not known.
    static constexpr int32_t kDefaultLayerEntries = 64;

    FwdObjectNode();

    // Set the started flag, then the base.
    bool Initialise() override;
    void Update(const FXBase::UpdateContext& context) override;
    Scenegraph::BaseNode* GetEngineNode() override { return &m_engineNode; }
    void GetActions(std::vector<FXBase::NodeAction>& list) override;
    void ExecuteAction(const std::string& name) override;
    void SyncEngineNode(Scenegraph::BaseNode* target) override;
    std::string GetInfoText() override;
    // Refuses post-process and video-processing sources.
    bool CanAcceptInput(FXBase::Node* candidate) override;
    void ApplyLegacyDefaults(const std::string& build) override;
    // Writes the built-in uber-shader's compiled variants to "ObjNodeCompiled.ubc" in the
    // folder and adds the file to the list and the current document as a compiled
    // uber-shader resource; nothing when the list already holds one. Nothing is registered
    // when the file could not be written.
    void BuildCompiledShaders(std::vector<FXBase::Resource*>& list, const std::string& path) override;
    const char* GetTypeName() const override { return "Object"; }
    bool KeepsUnknownProperties() const override { return true; }

    bool GetPropertyInfo(FXBase::PropertyInfoRequest& request) override;
    void OnPropertyChanged(FXBase::Property* property) override;

    // The object, shader and layer into the transform engine node (the own engine node
    // when there is none).
    void ApplyObject();
    // A new "Materials" group from the engine node's overlays of the drawn layer's
    // materials; values of old groups of the same material name are taken over.
    void RebuildMaterialGroups();
    // Empties the shader-property list; the shader's default variant is made when it has
    // no variant yet.
    void RebuildShaderProperties(FXBase::Resource* shader);
    // The material groups' values into the engine node's overlays (null: the transform
    // engine node).
    void BindMaterials(Scenegraph::BaseNode* target);
    // Every material back to its settings as loaded, then bound again.
    void ReloadMaterials();
    // Asks for a file and writes the shader's compiled variants into it; nothing when
    // cancelled or when the file cannot be made.
    void ExportCompiledUbershader(void* ownerWindow);

    bool IsStarted() const { return m_started; }
    Fwd::ObjectNode& GetObjectEngineNode() { return m_engineNode; }
    uint32_t GetNumMaterialOverlays() const { return static_cast<uint32_t>(m_materialOverlays.size()); }
    FXBase::MaterialOverlay* GetMaterialOverlay(uint32_t index) const
    {
        return index < m_materialOverlays.size() ? m_materialOverlays[index].m_overlay : nullptr;
    }

protected:
    ~FwdObjectNode() override;

private:
    // A material group and the engine overlay it is bound into.
    struct OverlaySlot {
        FXBase::MaterialOverlay* m_overlay = nullptr; // owned
        uint32_t m_engineOverlay = 0;
    };
    // A property of the "Shader Properties" group with its channel count and widget.
    struct ShaderProperty {
        std::string m_name;
        FXBase::Property* m_property = nullptr;
        uint32_t m_channels = 0;
        int32_t m_widget = 0;
    };

    // The engine node the node drives: the transform engine node when it is an object
    // node, else the own one.
    Fwd::ObjectNode& TargetObjectNode();
    // The object of the "Object" resource when it is an object resource with data.
    OrvaneResource::Object* ResourceObject() const;
    void DeleteOverlays(std::vector<OverlaySlot>& overlays);
    bool GetOwnPropertyInfo(FXBase::PropertyInfoRequest& request);

    FXBase::Resource* m_object = nullptr;
    FXBase::Resource* m_shader = nullptr;
    FXBase::Resource* m_deformerShader = nullptr;
    int32_t m_layerIndex = 1;
    int32_t m_collisionLayerIndex = 0;
    float m_objectDissolve = 0.0f;
    float m_visible = 1.0f;
    float m_seenByRays = 1.0f;
    float m_fertilizerValue = 1.0f;
    float m_fertilizerBackValue = 0.0f;
    float m_subdivisionDistance = 15.0f;
    float m_subdivisionNearDistance = 0.0f;
    float m_motionBlurVelocityScale = 1.0f;
    int32_t m_castsShadows = 1;
    int32_t m_lit = 1;
    int32_t m_renderZOnly = 0;
    int32_t m_cullingEnabled = 1;
    int32_t m_renderToShadowsOnly = 0;
    int32_t m_reloadMaterials = 0;
    int32_t m_subdivisionLevels = 0;
    int32_t m_flipPolygons = 0;
    float m_smoothingIterations = 0.0f;
    float m_deformerTemporalSmoothing = 0.0f;
    int32_t m_deformerNormalMode = 0;
    int32_t m_tessellationEnabled = 0;
    float m_maxTessellationFactor = 1.0f;
    int32_t m_showWeightmap = 0;
    float m_perObjectCompositeAlpha = 1.0f;
    int32_t m_colourTextureUVSet = 0;
    int32_t m_diffuseTextureUVSet = 0;
    float m_uvScale[2] = {1.0f, 1.0f};
    float m_uvOffset[2] = {0.0f, 0.0f};
    float m_pointLevelAnimationBlendAmount = 1.0f;
    float m_pointLevelAnimationSpeed = 1.0f;
    float m_pointLevelAnimationOffset = 0.0f;
    int32_t m_usePointLevelAnimation = 0;
    int32_t m_lightmapWidth = 256;
    int32_t m_lightmapHeight = 256;
    Fwd::ObjectNode m_engineNode;
    std::vector<OverlaySlot> m_materialOverlays;
    std::vector<ShaderProperty> m_shaderProperties;
    FXBase::PhysicsPropertyGroup m_physics;
    RigidBodyPropertyGroup m_rigidBody;
    bool m_started = false;
};

} // namespace Orvane::FwdFX
