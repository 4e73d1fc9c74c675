#pragma once
// The material properties of a node that bears a material: a plain member object of its
// owner (a material node, a geometry node that draws its own mesh, or one material overlay
// of a mesh object node) that declares one property group bound to its own members and,
// whenever the owner synchronises its engine node, copies those members and binds those
// properties into the engine material (UpdateEnvelopes).
//
// Nine kinds declare their own selection of properties, in their own order, under section
// titles (divider properties; there are no nested groups). The standard kind declares all
// of them but "Normal Map Enabled". A member whose property a kind does not declare keeps
// its constructor value, so the engine still receives it.

#include <cstdint>
#include <string>

namespace Orvane::OrvaneResource {
class MaterialDescription;
class ObjectMaterialProperties;
} // namespace Orvane::OrvaneResource

namespace Orvane::FXBase {

class Effect;
class Property;
class PropertyGroup;
class PropertyInfoRequest;
class Resource;

class MaterialPropertyGroup {
public:
    enum Kind : int32_t {
        kStandard = 0,
        kMetallic = 1,
        kDiffuse = 2,
        kEmissive = 3,
        kSubstance = 4,
        kShadowCatcher = 5,
        kGlassRT = 6,
        kSemiTransRT = 7,
        kAlpha = 8,
    };

    // The texture resources, in declaration order.
    enum TextureMember : uint32_t {
        kColourTexture,
        kNormalMap,
        kSpecularMap,
        kDiffuseMap,
        kDisplacementMap,
        kRoughnessMap,
        kMetallicnessMap,
        kAlphaMap,
        kEmissivenessMap,
        kAmbientOcclusionMap,
        kTextureMemberCount
    };
    static constexpr const char* kTextureNames[kTextureMemberCount] = {
        "Colour Texture", "Normal Map",     "Specular Map", "Diffuse Map",      "Displacement Map",
        "Roughness Map",  "Metallicness Map", "Alpha Map",  "Emissiveness Map", "Ambient Occlusion Map"};

    // The image resource class and the uber-shader resource class the editor offers.
    static constexpr const char* kImageResourceClass = "D0A4CD06-9DB6-4a28-BF94-810233742698";
    static constexpr const char* kUberShaderResourceClass = "E7D95F1F-F293-4266-B369-EC3C5865317C";

    // The match key of a material name: the text after its first '.', else the whole name.
    static std::string MatchKey(const std::string& materialName);

    MaterialPropertyGroup();
    ~MaterialPropertyGroup();
    MaterialPropertyGroup(const MaterialPropertyGroup&) = delete;
    MaterialPropertyGroup& operator=(const MaterialPropertyGroup&) = delete;

    // The declaring operations: each releases a group made earlier, sets the kind, stores
    // the name, makes a new group of that name, declares the kind's properties in order
    // and appends the group to the parent group, else to the owner's properties. A seed
    // record gives the defaults of the colours, "Metallicness", "Roughness", the UV values,
    // "Use Diffuse Map As Ambient Occlusion" and "Normal Map Mode".
    void AddProperties(Effect* owner, const std::string& name, PropertyGroup* parent = nullptr,
                       const OrvaneResource::MaterialDescription* seed = nullptr);
    void AddMetallicProperties(Effect* owner, const std::string& name, PropertyGroup* parent = nullptr,
                               const OrvaneResource::MaterialDescription* seed = nullptr);
    void AddDiffuseProperties(Effect* owner, const std::string& name, PropertyGroup* parent = nullptr,
                              const OrvaneResource::MaterialDescription* seed = nullptr);
    void AddEmissiveProperties(Effect* owner, const std::string& name, PropertyGroup* parent = nullptr,
                               const OrvaneResource::MaterialDescription* seed = nullptr);
    void AddSubstanceProperties(Effect* owner, const std::string& name, PropertyGroup* parent = nullptr,
                                const OrvaneResource::MaterialDescription* seed = nullptr);
    void AddShadowCatcherProperties(Effect* owner, const std::string& name, PropertyGroup* parent = nullptr,
                                    const OrvaneResource::MaterialDescription* seed = nullptr);
    void AddGlassRTProperties(Effect* owner, const std::string& name, PropertyGroup* parent = nullptr,
                              const OrvaneResource::MaterialDescription* seed = nullptr);
    void AddSemiTransRTProperties(Effect* owner, const std::string& name, PropertyGroup* parent = nullptr,
                                  const OrvaneResource::MaterialDescription* seed = nullptr);
    void AddAlphaProperties(Effect* owner, const std::string& name, PropertyGroup* parent = nullptr,
                            const OrvaneResource::MaterialDescription* seed = nullptr);

    // Copies every property of the other set's group into this group's property of the
    // same name; false unless both have groups and the copy succeeded.
    bool CopyValuesFrom(const MaterialPropertyGroup& other);

    // Evaluates the group at time 0, binds the animatable properties into the engine
    // envelopes of the same names, copies the plain members into the engine's settings
    // words and the textures into its slots (and fallbacks). Warns and does nothing without
    // a group, an owner or an engine material.
    void UpdateEnvelopes(Effect* owner, OrvaneResource::ObjectMaterialProperties* material);
    // Option lists, widgets, slider ranges, accepted resources and the enabled rules; true
    // when answered.
    bool GetPropertyInfo(PropertyInfoRequest& request);
    // Choosing a "Normal Map" while normal mapping is off turns tangent-space mapping on.
    void OnPropertyChanged(Property* property);
    // Documents of builds up to 9.21.96 had reflection methods without the "Reflections"
    // switch: one of them on turns "Reflections" on.
    void UpgradeLegacyReflections(const std::string& build);

    PropertyGroup* GetGroup() const { return m_group; }
    const std::string& GetName() const { return m_name; }
    int32_t GetKind() const { return m_kind; }

    // --- members the properties write ---------------------------------------------------
    std::string m_name;
    int32_t m_kind = kStandard;
    PropertyGroup* m_group = nullptr; // one reference
    Resource* m_shader = nullptr;     // an uber-shader resource; no property writes it
    Resource* m_textures[kTextureMemberCount] = {};

    float m_colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float m_specularColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float m_rimColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float m_absorptionColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float m_shadowCatcherColour[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float m_diffuseCoat[4] = {1.0f, 1.0f, 1.0f, 1.0f};

    float m_brightness = 1.0f;
    float m_specularIntensity = 1.0f;
    float m_alpha = 1.0f;
    float m_metallicness = 0.0f;
    float m_roughness = 0.1f;
    float m_specularAnisotropy = 0.0f;
    float m_specularity = 0.4f;
    float m_emissiveness = 0.0f;
    float m_density = 0.0f;
    float m_glowAmount = 1.0f;
    float m_alphaSortBias = 0.0f;
    float m_normalMapStrength = 1.0f;
    float m_normalSmoothness = 1.0f;
    float m_motionBlurVelocityScale = 1.0f;
    float m_displacement = 0.0f;
    float m_displacementOffset = 0.0f;
    float m_bakedDiffuseIntensity = 1.0f;
    float m_rimIntensity = 0.0f;
    float m_rimFalloff = 5.0f;
    float m_fresnelDiffuseAmount = 1.0f;
    // "UV Scale X/Y", "UV Offset X/Y", then the diffuse four.
    float m_uv[8] = {1.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f};

    int32_t m_textureFilterMode = 2;
    int32_t m_textureWrapModeU = 0;
    int32_t m_textureWrapModeV = 0;
    int32_t m_diffuseTextureFilterMode = 2;
    int32_t m_diffuseTextureWrapModeU = 1;
    int32_t m_diffuseTextureWrapModeV = 1;
    float m_textureMipBias = 0.0f;

    int32_t m_castsShadows = 0;
    int32_t m_lit = 0;
    int32_t m_reserved0 = 0; // no property; reaches the record's first reserved word
    int32_t m_environmentMapping = 0;
    int32_t m_normalMapMode = 0; // also written by "Normal Map Enabled"
    int32_t m_unread = 0;
    float m_parallaxAmount = 0.0f;
    int32_t m_alphaMode = 0;
    int32_t m_blendMode = 0;
    int32_t m_reflections = 0;
    int32_t m_raytraced = 1;
    int32_t m_voxelCone = 1;
    int32_t m_screenSpace = 1;
    int32_t m_probes = 1;
    int32_t m_refractions = 0;
    float m_refractionIor = 1.5f;
    float m_reserved1 = 0.0f; // no property; reaches the record's reserved factor
    float m_absorption = 0.9f;
    int32_t m_invertNormal[3] = {0, 0, 0};
    int32_t m_rimLightingEnabled = 0;
    int32_t m_rimUseMaterialColour = 0;
    int32_t m_backfaceCullMode = 2;
    int32_t m_flipPolygons = 0;
    int32_t m_wireframe = 0;
    int32_t m_uvRemapFiltering = 0;
    int32_t m_displacementUsePolygonUVs = 0;
    int32_t m_displacementFixSeams = 0;
    int32_t m_diffuseMapAsAmbientOcclusion = 0;
    int32_t m_flatShadeColours = 0;
    int32_t m_shadowCatcher = 0;
    int32_t m_unseenByCamera = 0;
    int32_t m_colourMapAsSpecular = 0;
    int32_t m_outputAlphaInGBufferComposite = 0;
    int32_t m_maxDiffuseDepth = 1;
    int32_t m_maxGlossyDepth = 5;
    int32_t m_maxRefractionDepth = 5;
    int32_t m_useGlobalRayDepth = 1;
    float m_smoothingAngle = 45.0f;
    // "Vertex Colours - Apply To" Colour, Alpha, Roughness, Metallicness, Emissiveness.
    int32_t m_vertexColourModes[5] = {0, 0, 0, 0, 0};

private:
    class Declarer;
    friend class Declarer;

    // Drops an earlier group, sets the kind and name and makes the new group.
    Declarer Begin(Kind kind, const std::string& name, const OrvaneResource::MaterialDescription* seed);
    void Finish(Effect* owner, PropertyGroup* parent);
};

} // namespace Orvane::FXBase
