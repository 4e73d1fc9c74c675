#include "FXBase/Material/MaterialPropertyGroup.h"

#include "Core/System/Log.h"
#include "FXBase/Material/PropertySetSupport.h"
#include "Core/System/StringUtils.h"
#include "FXBase/Application/Node.h"
#include "FXBase/Effect/Effect.h"
#include "FXBase/Property/Property.h"
#include "FXBase/Property/PropertyGroup.h"
#include "FXBase/Property/PropertyInfoRequest.h"
#include "FXBase/Property/PropertyNumber.h"
#include "FXBase/Resource/Image.h"
#include "FXBase/Resource/UberShaderResource.h"
#include "resource/MaterialDescription.h"
#include "resource/ObjectMaterialProperties.h"

#include <bit>
#include <climits>
#include <cstring>
#include <string_view>

namespace Orvane::FXBase {

namespace {

// Properties marked with this flag word are the advanced ones of a section.
constexpr uint32_t kF = 1;

using SeedRecord = OrvaneResource::MaterialDescription;
using Engine = OrvaneResource::ObjectMaterialProperties;

constexpr const char* kUVNames[8] = {"UV Scale X",         "UV Scale Y",         "UV Offset X",
                                     "UV Offset Y",        "Diffuse UV Scale X", "Diffuse UV Scale Y",
                                     "Diffuse UV Offset X", "Diffuse UV Offset Y"};

std::string ColourText(const float* c)
{
    return Core::FormatString("%f, %f, %f, %f", c[0], c[1], c[2], c[3]);
}

// The engine group's envelopes, listed once per binding and found by name.
class EngineEnvelopes {
public:
    explicit EngineEnvelopes(Engine& material)
        : m_count(std::min(material.GetEnvelopes(m_table, Engine::kEnvelopeCount), Engine::kEnvelopeCount))
    {
    }
    // The envelope of that name, or null.
    Core::Envelope* Find(std::string_view name) const
    {
        for (uint32_t i = 0; i < m_count; ++i)
            if (m_table[i] && m_table[i]->m_name && name == m_table[i]->m_name)
                return m_table[i];
        return nullptr;
    }

private:
    Scenegraph::Envelope* m_table[Engine::kEnvelopeCount];
    uint32_t m_count;
};

PropertyNumber* FindNumber(PropertyGroup& group, std::string_view name)
{
    return dynamic_cast<PropertyNumber*>(group.FindProperty(name));
}

// Locale-free decimal reading of one piece of a build string: leading blanks and a sign,
// then digits, saturating at the 32-bit limits; anything else reads as 0.
int64_t ReadBuildPiece(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r' ||
                               text[i] == '\v' || text[i] == '\f'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    int64_t value = 0;
    const int64_t limit = negative ? -static_cast<int64_t>(INT_MIN) : INT_MAX;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value >= limit) {
            value = limit;
            // The rest of the digits cannot bring it back below the limit.
            break;
        }
    }
    return negative ? -value : value;
}

} // namespace

// ---------------------------------------------------------------------------------------
// Declaring
// ---------------------------------------------------------------------------------------

class MaterialPropertyGroup::Declarer {
public:
    Declarer(MaterialPropertyGroup& set, const SeedRecord* seed)
        : m(set)
        , m_seed(seed)
    {
    }

    void Divider(const char* label) { m.m_group->AddDivider(label); }
    void Float(const char* name, const char* text, float* member, uint32_t flags = 0)
    {
        m.m_group->AddPropertyFloat(name, SeededFloat(name, text), member, flags);
    }
    void Colour(const char* name, const char* text, float* member, uint32_t flags = 0)
    {
        m.m_group->AddPropertyFloat(name, SeededColour(name, text), member, flags);
    }
    void Int(const char* name, const char* text, int32_t* member, uint32_t flags = 0)
    {
        m.m_group->AddPropertyInt(name, SeededInt(name, text), member, flags);
    }
    void Texture(TextureMember t) { m.m_group->AddPropertyResource(kTextureNames[t], "0", &m.m_textures[t]); }

    // --- shared sections ---------------------------------------------------------------
    void BRDF()
    {
        Divider("BRDF");
        Colour("Colour", "1, 1, 1, 1", m.m_colour);
        Float("Brightness", "1", &m.m_brightness);
        Colour("Specular Colour", "1, 1, 1, 1", m.m_specularColour);
        Float("Specular Intensity", "1", &m.m_specularIntensity);
        Float("Specularity", "0.4", &m.m_specularity);
        Float("Specular Anisotropy", "0", &m.m_specularAnisotropy);
        Float("Emissiveness", "0", &m.m_emissiveness);
        Float("Metallicness", "0", &m.m_metallicness);
        Float("Roughness", "0.1", &m.m_roughness);
        Float("Baked Diffuse Intensity", "1", &m.m_bakedDiffuseIntensity);
        Int("Use Diffuse Map As Ambient Occlusion", "0", &m.m_diffuseMapAsAmbientOcclusion, kF);
        Float("Fresnel Diffuse Amount", "1", &m.m_fresnelDiffuseAmount);
        Int("Use Colour Map As Specular Colour", "0", &m.m_colourMapAsSpecular);
        Colour("Shadow Catcher Colour", "0, 0, 0, 1", m.m_shadowCatcherColour);
    }
    void AlphaTransparency()
    {
        Divider("Alpha / Transparency");
        Float("Alpha", "1", &m.m_alpha);
        Int("Alpha Mode", "0", &m.m_alphaMode);
        Int("Blend Mode", "1", &m.m_blendMode);
        Float("Alpha Sort Bias", "0.0", &m.m_alphaSortBias);
        Float("Refraction IOR", "1.5", &m.m_refractionIor);
        Float("Absorption", "0.9", &m.m_absorption);
        Int("Output Alpha In GBuffer Composite", "0", &m.m_outputAlphaInGBufferComposite);
        Colour("Absorption Colour", "1, 1, 1, 1", m.m_absorptionColour);
    }
    void RimLighting()
    {
        Divider("Rim Lighting");
        Int("Rim Lighting Enabled", "0", &m.m_rimLightingEnabled);
        Int("Rim Lighting Use Material Colour", "1", &m.m_rimUseMaterialColour, kF);
        Colour("Rim Lighting Colour", "1, 1, 1, 1", m.m_rimColour, kF);
        Float("Rim Lighting Intensity", "0", &m.m_rimIntensity, kF);
        Float("Rim Lighting Falloff", "5", &m.m_rimFalloff, kF);
    }
    void Settings_()
    {
        Divider("Settings");
        Int("Lit", "1", &m.m_lit);
        Int("Casts Shadows", "1", &m.m_castsShadows);
        Int("Reflections", "1", &m.m_reflections);
        ReflectionMethods(true);
        Int("Environment Mapping", "0", &m.m_environmentMapping, kF);
        Int("Refractions", "0", &m.m_refractions);
        Int("Shadow Catcher", "0", &m.m_shadowCatcher);
        Int("Unseen By Camera", "0", &m.m_unseenByCamera);
        Int("Backface Cull Mode", "2", &m.m_backfaceCullMode);
        PolygonSwitches(true);
    }
    void ReflectionMethods(bool all)
    {
        if (all)
            Int("Raytraced", "1", &m.m_raytraced, kF);
        Int("Voxel Cone", "1", &m.m_voxelCone, kF);
        if (all)
            Int("Screen Space", "1", &m.m_screenSpace, kF);
        Int("Probes", "1", &m.m_probes, kF);
    }
    void PolygonSwitches(bool flatShade)
    {
        Int("Flip Polygons", "0", &m.m_flipPolygons);
        Int("Wireframe", "0", &m.m_wireframe);
        if (flatShade)
            Int("Flat Shade Colours", "0", &m.m_flatShadeColours);
    }
    void DisplacementNormals(bool substance)
    {
        Divider("Displacement / Normals");
        Float("Normal Smoothness", "1", &m.m_normalSmoothness);
        Float("Smoothing Angle", "45", &m.m_smoothingAngle);
        if (substance)
            Int("Normal Map Enabled", "1", &m.m_normalMapMode);
        else
            Int("Normal Map Mode", "0", &m.m_normalMapMode);
        Float("Normal Map Strength", "1", &m.m_normalMapStrength, kF);
        Int("Normal Map - Invert Normal X", "0", &m.m_invertNormal[0], kF);
        Int("Normal Map - Invert Normal Y", substance ? "1" : "0", &m.m_invertNormal[1], kF);
        Int("Normal Map - Invert Normal Z", "0", &m.m_invertNormal[2], kF);
        Float("Displacement", "0.0", &m.m_displacement);
        Float("Displacement Offset", "0.0", &m.m_displacementOffset, kF);
        Float("Parallax Amount", "0", &m.m_parallaxAmount, kF);
        Int("Displacement - Use Polygon UVs", "0", &m.m_displacementUsePolygonUVs, kF);
        Int("Displacement - Fix Tessellation Seams", "0", &m.m_displacementFixSeams, kF);
    }
    void Textures(std::initializer_list<TextureMember> members)
    {
        Divider("Texture");
        for (TextureMember t : members)
            Texture(t);
    }
    void AllTextures()
    {
        Textures({kColourTexture, kNormalMap, kSpecularMap, kDiffuseMap, kDisplacementMap, kRoughnessMap,
                  kMetallicnessMap, kAlphaMap, kEmissivenessMap, kAmbientOcclusionMap});
    }
    void UVs()
    {
        Divider("UVs");
        const char* const defaults[8] = {"1", "1", "0", "0", "1", "1", "0", "0"};
        for (int i = 0; i < 8; ++i)
            Float(kUVNames[i], defaults[i], &m.m_uv[i]);
        Int("Texture Filter Mode", "2", &m.m_textureFilterMode);
        Int("Texture Wrap Mode U", "0", &m.m_textureWrapModeU);
        Int("Texture Wrap Mode V", "0", &m.m_textureWrapModeV);
        Int("Diffuse Texture Filter Mode", "2", &m.m_diffuseTextureFilterMode);
        Int("Diffuse Texture Wrap Mode U", "1", &m.m_diffuseTextureWrapModeU);
        Int("Diffuse Texture Wrap Mode V", "1", &m.m_diffuseTextureWrapModeV);
        Int("UV Remap Filtering", "0", &m.m_uvRemapFiltering);
        Float("Texture Mip Bias", "0", &m.m_textureMipBias);
    }
    void Misc()
    {
        Divider("Misc.");
        Float("Motion Blur Velocity Scale", "1", &m.m_motionBlurVelocityScale);
        Float("Glow Amount", "1", &m.m_glowAmount);
        Float("Density", "0", &m.m_density);
    }
    void RayDepth()
    {
        Divider("Ray Depth");
        Int("Use Global Settings", "1", &m.m_useGlobalRayDepth);
        Int("Max. Diffuse Depth", "1", &m.m_maxDiffuseDepth);
        Int("Max. Glossy Depth", "5", &m.m_maxGlossyDepth);
        Int("Max. Refraction Depth", "5", &m.m_maxRefractionDepth);
    }
    void VertexColours(bool alpha, bool metallicness, bool roughness, bool emissiveness)
    {
        Divider("Vertex Colours");
        Int("Vertex Colours - Apply To Colour", "1", &m.m_vertexColourModes[0]);
        if (alpha)
            Int("Vertex Colours - Apply To Alpha", "5", &m.m_vertexColourModes[1]);
        if (roughness)
            Int("Vertex Colours - Apply To Roughness", "0", &m.m_vertexColourModes[2]);
        if (metallicness)
            Int("Vertex Colours - Apply To Metallicness", "0", &m.m_vertexColourModes[3]);
        if (emissiveness)
            Int("Vertex Colours - Apply To Emissiveness", "0", &m.m_vertexColourModes[4]);
    }
    // The ray-traced kinds' sections from "Rim Lighting" on.
    void RayTracedTail()
    {
        RimLighting();
        Divider("Settings");
        Int("Casts Shadows", "1", &m.m_castsShadows);
        Int("Reflections", "1", &m.m_reflections);
        Int("Raytraced", "1", &m.m_raytraced);
        Int("Voxel Cone", "1", &m.m_voxelCone);
        Int("Screen Space", "1", &m.m_screenSpace);
        Int("Probes", "1", &m.m_probes, kF);
        Int("Environment Mapping", "0", &m.m_environmentMapping, kF);
        Int("Backface Cull Mode", "0", &m.m_backfaceCullMode);
        PolygonSwitches(true);
        DisplacementNormals(false);
        Textures({kColourTexture, kNormalMap, kSpecularMap, kDisplacementMap, kRoughnessMap});
        UVs();
        Misc();
        RayDepth();
        VertexColours(true, false, true, false);
    }

private:
    std::string SeededColour(std::string_view name, const char* text) const
    {
        if (!m_seed)
            return text;
        if (name == "Colour" || name == "Diffuse Coat")
            return ColourText(m_seed->m_colour);
        if (name == "Specular Colour")
            return ColourText(m_seed->m_specularColour);
        if (name == "Absorption Colour")
            return ColourText(m_seed->m_absorptionColour);
        if (name == "Rim Lighting Colour")
            return ColourText(m_seed->m_rimColour);
        if (name == "Shadow Catcher Colour")
            return ColourText(m_seed->m_shadowCatcherColour);
        return text;
    }
    std::string SeededFloat(std::string_view name, const char* text) const
    {
        if (!m_seed)
            return text;
        if (name == "Metallicness")
            return Core::FormatString("%f", m_seed->m_metallicness);
        if (name == "Roughness")
            return Core::FormatString("%f", m_seed->m_roughness);
        const float uv[8] = {m_seed->m_uvScale[0],        m_seed->m_uvScale[1],        m_seed->m_uvOffset[0],
                             m_seed->m_uvOffset[1],       m_seed->m_diffuseUvScale[0], m_seed->m_diffuseUvScale[1],
                             m_seed->m_diffuseUvOffset[0], m_seed->m_diffuseUvOffset[1]};
        for (int i = 0; i < 8; ++i)
            if (name == kUVNames[i])
                return Core::FormatString("%f", uv[i]);
        return text;
    }
    std::string SeededInt(std::string_view name, const char* text) const
    {
        if (!m_seed)
            return text;
        if (name == "Use Diffuse Map As Ambient Occlusion")
            return Core::FormatString("%d", m_seed->m_diffuseMapAsAmbientOcclusion);
        if (name == "Normal Map Mode")
            return Core::FormatString("%d", m_seed->m_normalMapMode);
        return text;
    }

    MaterialPropertyGroup& m;
    const SeedRecord* m_seed;
};

std::string MaterialPropertyGroup::MatchKey(const std::string& materialName)
{
    const size_t dot = materialName.find('.');
    return dot == std::string::npos ? materialName : materialName.substr(dot + 1);
}

MaterialPropertyGroup::MaterialPropertyGroup() = default;

MaterialPropertyGroup::~MaterialPropertyGroup()
{
    if (m_group)
        m_group->Release();
}

MaterialPropertyGroup::Declarer MaterialPropertyGroup::Begin(Kind kind, const std::string& name,
                                                             const SeedRecord* seed)
{
    if (m_group)
        m_group->Release();
    m_kind = kind;
    m_name = name;
    m_group = new PropertyGroup(name);
    return Declarer(*this, seed);
}

void MaterialPropertyGroup::Finish(Effect* owner, PropertyGroup* parent)
{
    AttachPropertySet(m_group, owner, parent);
}

void MaterialPropertyGroup::AddProperties(Effect* owner, const std::string& name, PropertyGroup* parent,
                                          const SeedRecord* seed)
{
    Declarer d = Begin(kStandard, name, seed);
    d.BRDF();
    d.AlphaTransparency();
    d.Colour("Diffuse Coat", "1, 1, 1, 1", m_diffuseCoat);
    d.RimLighting();
    d.Settings_();
    d.DisplacementNormals(false);
    d.AllTextures();
    d.UVs();
    d.Misc();
    d.RayDepth();
    d.VertexColours(true, true, true, true);
    Finish(owner, parent);
}

void MaterialPropertyGroup::AddMetallicProperties(Effect* owner, const std::string& name, PropertyGroup* parent,
                                                  const SeedRecord* seed)
{
    Declarer d = Begin(kMetallic, name, seed);
    d.Divider("BRDF");
    d.Colour("Specular Colour", "1, 1, 1, 1", m_specularColour);
    d.Float("Specular Intensity", "1", &m_specularIntensity);
    d.Float("Specular Anisotropy", "0", &m_specularAnisotropy);
    d.Float("Roughness", "0.1", &m_roughness);
    d.Int("Use Colour Map As Specular Colour", "0", &m_colourMapAsSpecular);
    d.RimLighting();
    d.Divider("Settings");
    d.Int("Casts Shadows", "1", &m_castsShadows);
    d.Int("Reflections", "1", &m_reflections);
    d.ReflectionMethods(true);
    d.Int("Environment Mapping", "0", &m_environmentMapping, kF);
    d.Int("Backface Cull Mode", "2", &m_backfaceCullMode);
    d.PolygonSwitches(true);
    d.DisplacementNormals(false);
    d.Textures({kColourTexture, kNormalMap, kSpecularMap, kDisplacementMap, kRoughnessMap});
    d.UVs();
    d.Misc();
    d.RayDepth();
    d.VertexColours(false, false, true, false);
    m_lit = 1;
    m_reflections = 1;
    Finish(owner, parent);
}

void MaterialPropertyGroup::AddDiffuseProperties(Effect* owner, const std::string& name, PropertyGroup* parent,
                                                 const SeedRecord* seed)
{
    Declarer d = Begin(kDiffuse, name, seed);
    d.Divider("BRDF");
    d.Colour("Colour", "1, 1, 1, 1", m_colour);
    d.Float("Brightness", "1", &m_brightness);
    d.Float("Baked Diffuse Intensity", "1", &m_bakedDiffuseIntensity);
    d.Float("Fresnel Diffuse Amount", "0", &m_fresnelDiffuseAmount);
    d.Int("Use Diffuse Map As Ambient Occlusion", "0", &m_diffuseMapAsAmbientOcclusion, kF);
    d.RimLighting();
    d.Divider("Settings");
    d.Int("Casts Shadows", "1", &m_castsShadows);
    d.Int("Reflections", "1", &m_reflections);
    d.ReflectionMethods(false);
    d.Int("Environment Mapping", "0", &m_environmentMapping, kF);
    d.Int("Backface Cull Mode", "2", &m_backfaceCullMode);
    d.PolygonSwitches(true);
    d.DisplacementNormals(false);
    d.Textures({kColourTexture, kNormalMap, kDiffuseMap, kDisplacementMap, kRoughnessMap});
    d.UVs();
    d.Misc();
    d.RayDepth();
    d.VertexColours(false, false, true, false);
    m_lit = 1;
    Finish(owner, parent);
}

void MaterialPropertyGroup::AddEmissiveProperties(Effect* owner, const std::string& name, PropertyGroup* parent,
                                                  const SeedRecord* seed)
{
    Declarer d = Begin(kEmissive, name, seed);
    d.Divider("BRDF");
    d.Colour("Colour", "1, 1, 1, 1", m_colour);
    d.Float("Brightness", "1", &m_brightness);
    d.Float("Emissiveness", "1", &m_emissiveness);
    d.Float("Baked Diffuse Intensity", "1", &m_bakedDiffuseIntensity);
    d.Int("Use Diffuse Map As Ambient Occlusion", "0", &m_diffuseMapAsAmbientOcclusion, kF);
    d.Divider("Settings");
    d.Int("Lit", "1", &m_lit);
    d.Int("Casts Shadows", "1", &m_castsShadows);
    d.Int("Backface Cull Mode", "2", &m_backfaceCullMode);
    d.PolygonSwitches(true);
    d.DisplacementNormals(false);
    d.Textures({kColourTexture, kDiffuseMap, kDisplacementMap, kEmissivenessMap});
    d.UVs();
    d.Misc();
    d.RayDepth();
    d.VertexColours(false, false, false, true);
    m_lit = 1;
    Finish(owner, parent);
}

void MaterialPropertyGroup::AddSubstanceProperties(Effect* owner, const std::string& name, PropertyGroup* parent,
                                                   const SeedRecord* seed)
{
    Declarer d = Begin(kSubstance, name, seed);
    d.Divider("BRDF");
    d.Colour("Colour", "1, 1, 1, 1", m_colour);
    d.Float("Brightness", "1", &m_brightness);
    d.Colour("Specular Colour", "1, 1, 1, 1", m_specularColour);
    d.Float("Specular Intensity", "1", &m_specularIntensity);
    d.Float("Specularity", "0.4", &m_specularity);
    d.Float("Specular Anisotropy", "0", &m_specularAnisotropy);
    d.Float("Emissiveness", "0", &m_emissiveness);
    d.Float("Baked Diffuse Intensity", "1", &m_bakedDiffuseIntensity);
    d.Float("Fresnel Diffuse Amount", "1", &m_fresnelDiffuseAmount);
    d.AlphaTransparency();
    d.RimLighting();
    d.Settings_();
    d.DisplacementNormals(true);
    d.UVs();
    d.Misc();
    d.RayDepth();
    d.VertexColours(true, true, true, true);
    Finish(owner, parent);
}

void MaterialPropertyGroup::AddShadowCatcherProperties(Effect* owner, const std::string& name,
                                                       PropertyGroup* parent, const SeedRecord* seed)
{
    Declarer d = Begin(kShadowCatcher, name, seed);
    d.Divider("BRDF");
    d.Colour("Shadow Catcher Colour", "0, 0, 0, 1", m_shadowCatcherColour);
    d.Float("Baked Diffuse Intensity", "1", &m_bakedDiffuseIntensity);
    d.Int("Use Diffuse Map As Ambient Occlusion", "0", &m_diffuseMapAsAmbientOcclusion, kF);
    d.Divider("Settings");
    d.Int("Lit", "1", &m_lit);
    d.Int("Casts Shadows", "1", &m_castsShadows);
    d.Int("Unseen By Camera", "0", &m_unseenByCamera);
    d.Int("Backface Cull Mode", "2", &m_backfaceCullMode);
    d.PolygonSwitches(false);
    d.DisplacementNormals(false);
    d.Textures({kDiffuseMap, kDisplacementMap, kAlphaMap});
    d.UVs();
    d.Misc();
    d.RayDepth();
    d.VertexColours(false, false, false, false);
    m_shadowCatcher = 1;
    m_lit = 1;
    Finish(owner, parent);
}

namespace {
// What the ray-traced glass kinds set after declaring.
void SetRayTracedValues(MaterialPropertyGroup& m)
{
    m.m_lit = 1;
    m.m_reflections = 1;
    m.m_refractions = 1;
    m.m_reserved1 = 0.0f;
    m.m_blendMode = 1;
    m.m_alphaMode = 3;
}
} // namespace

void MaterialPropertyGroup::AddGlassRTProperties(Effect* owner, const std::string& name, PropertyGroup* parent,
                                                 const SeedRecord* seed)
{
    Declarer d = Begin(kGlassRT, name, seed);
    d.Divider("BRDF");
    d.Colour("Specular Colour", "1, 1, 1, 1", m_specularColour);
    d.Float("Specular Intensity", "1", &m_specularIntensity);
    d.Float("Specularity", "1", &m_specularity);
    d.Float("Roughness", "0", &m_roughness);
    d.Int("Use Colour Map As Specular Colour", "0", &m_colourMapAsSpecular);
    d.Divider("Alpha / Transparency");
    d.Float("Refraction IOR", "1.5", &m_refractionIor);
    d.Float("Absorption", "0", &m_absorption);
    d.Colour("Absorption Colour", "1, 1, 1, 1", m_absorptionColour);
    d.Colour("Diffuse Coat", "1, 1, 1, 1", m_diffuseCoat);
    d.RayTracedTail();
    SetRayTracedValues(*this);
    Finish(owner, parent);
}

void MaterialPropertyGroup::AddSemiTransRTProperties(Effect* owner, const std::string& name,
                                                     PropertyGroup* parent, const SeedRecord* seed)
{
    Declarer d = Begin(kSemiTransRT, name, seed);
    d.Divider("BRDF");
    // The coat is this kind's base colour.
    d.Colour("Diffuse Coat", "1, 1, 1, 1", m_colour);
    d.Colour("Specular Colour", "1, 1, 1, 1", m_specularColour);
    d.Float("Specular Intensity", "1", &m_specularIntensity);
    d.Float("Roughness", "0", &m_roughness);
    d.Int("Use Colour Map As Specular Colour", "0", &m_colourMapAsSpecular);
    d.Divider("Alpha / Transparency");
    d.Float("Alpha", "1", &m_alpha);
    d.Float("Refraction IOR", "1.5", &m_refractionIor);
    d.Float("Absorption", "1", &m_absorption);
    d.Colour("Absorption Colour", "1, 1, 1, 1", m_absorptionColour);
    d.RayTracedTail();
    SetRayTracedValues(*this);
    Finish(owner, parent);
}

void MaterialPropertyGroup::AddAlphaProperties(Effect* owner, const std::string& name, PropertyGroup* parent,
                                               const SeedRecord* seed)
{
    Declarer d = Begin(kAlpha, name, seed);
    d.Divider("BRDF");
    d.Colour("Colour", "1, 1, 1, 1", m_colour);
    d.Float("Brightness", "1", &m_brightness);
    d.Colour("Specular Colour", "1, 1, 1, 1", m_specularColour);
    d.Float("Specular Intensity", "1", &m_specularIntensity);
    d.Float("Specularity", "0.4", &m_specularity);
    d.Float("Specular Anisotropy", "0", &m_specularAnisotropy);
    d.Float("Emissiveness", "0", &m_emissiveness);
    d.Float("Metallicness", "0", &m_metallicness);
    d.Float("Roughness", "0.1", &m_roughness);
    d.Float("Baked Diffuse Intensity", "1", &m_bakedDiffuseIntensity);
    d.Int("Use Diffuse Map As Ambient Occlusion", "0", &m_diffuseMapAsAmbientOcclusion, kF);
    d.Float("Fresnel Diffuse Amount", "1", &m_fresnelDiffuseAmount);
    d.Int("Use Colour Map As Specular Colour", "0", &m_colourMapAsSpecular);
    d.Divider("Alpha / Transparency");
    d.Float("Alpha", "1", &m_alpha);
    d.Int("Alpha Mode", "2", &m_alphaMode);
    d.Int("Blend Mode", "1", &m_blendMode);
    d.Float("Alpha Sort Bias", "0.0", &m_alphaSortBias);
    d.RimLighting();
    d.Divider("Settings");
    d.Int("Lit", "1", &m_lit);
    d.Int("Casts Shadows", "1", &m_castsShadows);
    d.Int("Environment Mapping", "0", &m_environmentMapping);
    d.Int("Backface Cull Mode", "2", &m_backfaceCullMode);
    d.PolygonSwitches(true);
    d.DisplacementNormals(false);
    d.AllTextures();
    d.UVs();
    d.VertexColours(true, true, true, true);
    m_alphaMode = 2;
    Finish(owner, parent);
}

bool MaterialPropertyGroup::CopyValuesFrom(const MaterialPropertyGroup& other)
{
    if (!m_group || !other.m_group)
        return false;
    return other.m_group->CopyPropertiesTo(m_group);
}

// ---------------------------------------------------------------------------------------
// Binding
// ---------------------------------------------------------------------------------------

void MaterialPropertyGroup::UpdateEnvelopes(Effect* owner, Engine* material)
{
    if (!CanBindPropertySet(m_group, owner, material))
        return;
    m_group->EvaluateProperties(0.0f);

    // Animatable properties follow their envelopes of the same name.
    static constexpr const char* kScalars[] = {
        "Brightness",          "Specular Intensity",  "Alpha",
        "Metallicness",        "Roughness",           "Specularity",
        "Specular Anisotropy", "Emissiveness",        "Baked Diffuse Intensity",
        "Density",             "Glow Amount",         "UV Scale X",
        "UV Scale Y",          "UV Offset X",         "UV Offset Y",
        "Diffuse UV Scale X",  "Diffuse UV Scale Y",  "Diffuse UV Offset X",
        "Diffuse UV Offset Y", "Texture Mip Bias",    "Motion Blur Velocity Scale",
        "Alpha Sort Bias",     "Displacement",        "Displacement Offset",
        "Normal Map Strength", "Normal Smoothness",   "Smoothing Angle",
        "Rim Lighting Intensity", "Rim Lighting Falloff", "Parallax Amount",
        "Fresnel Diffuse Amount"};
    const EngineEnvelopes envelopes(*material);
    for (const char* name : kScalars)
        if (PropertyNumber* property = FindNumber(*m_group, name))
            BindPropertyEnvelope(property, 0, envelopes.Find(name));
    static constexpr const char* kColours[] = {"Colour",          "Specular Colour",       "Rim Lighting Colour",
                                               "Absorption Colour", "Shadow Catcher Colour", "Diffuse Coat"};
    static constexpr const char* kChannelSuffixes[4] = {" R", " G", " B", " A"};
    for (const char* name : kColours) {
        PropertyNumber* property = FindNumber(*m_group, name);
        if (!property)
            continue;
        for (uint32_t c = 0; c < 4; ++c)
            BindPropertyEnvelope(property, c, envelopes.Find(std::string(name) + kChannelSuffixes[c]));
    }

    // Plain members into the engine's settings words (numbered as the engine numbers them).
    const auto on = [](int32_t v) { return v != 0 ? 1 : 0; };
    const int32_t reflections = m_reflections;
    const auto reflected = [&](int32_t v) { return v != 0 && reflections != 0 ? 1 : 0; };
    const int32_t words[Engine::kOptionWordCount] = {
        on(m_castsShadows),
        m_lit,
        m_reserved0,
        reflected(m_environmentMapping),
        m_normalMapMode,
        m_parallaxAmount > 0.0f ? 1 : 0,
        m_alphaMode,
        m_blendMode,
        m_reflections,
        reflected(m_raytraced),
        reflected(m_voxelCone),
        reflected(m_screenSpace),
        reflected(m_probes),
        m_refractions,
        std::bit_cast<int32_t>(m_refractionIor),
        std::bit_cast<int32_t>(m_reserved1),
        std::bit_cast<int32_t>(m_absorption),
        (m_invertNormal[0] != 0 ? 1 : 0) | (m_invertNormal[1] != 0 ? 2 : 0) | (m_invertNormal[2] != 0 ? 4 : 0),
        m_rimLightingEnabled,
        m_rimUseMaterialColour,
        m_textureFilterMode,
        m_textureWrapModeU,
        m_textureWrapModeV,
        m_diffuseTextureFilterMode,
        m_diffuseTextureWrapModeU,
        m_diffuseTextureWrapModeV,
        m_backfaceCullMode,
        m_flipPolygons,
        m_wireframe,
        m_uvRemapFiltering,
        m_displacementUsePolygonUVs,
        m_displacementFixSeams,
        m_diffuseMapAsAmbientOcclusion,
        m_flatShadeColours,
        m_shadowCatcher,
        m_colourMapAsSpecular,
        m_maxDiffuseDepth,
        m_maxGlossyDepth,
        m_maxRefractionDepth,
        m_useGlobalRayDepth,
        material->Option(41), // carried along: nothing here writes it
        m_unseenByCamera,
        material->Option(43),
        m_outputAlphaInGBufferComposite,
    };
    for (uint32_t word = 1; word <= Engine::kOptionWordCount; ++word)
        material->Option(word) = words[word - 1];
    for (uint32_t i = 0; i < Engine::kFurtherOptionCount; ++i)
        material->m_furtherOptions[i] = m_vertexColourModes[i];

    // Textures into their slots and fallbacks.
    static constexpr Engine::TextureSlot kSlots[kTextureMemberCount] = {
        Engine::kColourTexture,  Engine::kNormalMap,       Engine::kSpecularMap,    Engine::kDiffuseTexture,
        Engine::kDisplacementMap, Engine::kRoughnessMap,   Engine::kMetallicnessMap, Engine::kAlphaMap,
        Engine::kEmissivenessMap, Engine::kAmbientOcclusionMap};
    for (uint32_t t = 0; t < kTextureMemberCount; ++t) {
        Core::BaseTexture* texture = GetResourceData(dynamic_cast<const Image*>(m_textures[t]));
        material->m_textures[kSlots[t]] = texture;
        material->m_defaultTextures[kSlots[t]] = texture;
    }
    const auto* shader = dynamic_cast<const UberShaderResource*>(m_shader);
    material->m_exposedShader = shader ? shader->GetBaseShader() : nullptr;

    // Kinds without the property get the envelope default that suits them.
    if (m_kind == kMetallic)
        material->m_scalars[Engine::kMetallicness].SetDefaultValue(1.0f);
    else if (m_kind == kDiffuse)
        material->m_scalars[Engine::kSpecularIntensity].SetDefaultValue(0.0f);
}

// ---------------------------------------------------------------------------------------
// Editor answers
// ---------------------------------------------------------------------------------------

namespace {

bool OneOf(std::string_view name, std::initializer_list<std::string_view> names)
{
    for (std::string_view n : names)
        if (n == name)
            return true;
    return false;
}

void AddOptions(PropertyInfoRequest& request, std::initializer_list<std::pair<int32_t, const char*>> options)
{
    for (const auto& [value, label] : options)
        request.m_options.Add(PropertyOption(value, label));
}

constexpr std::pair<int32_t, const char*> kBlendModes[] = {{0, "Solid"},       {1, "Linear"}, {2, "Additive"},
                                                           {3, "Subtractive"}, {4, "Multiply"}, {5, "Max"},
                                                           {6, "Min"},         {7, "Screen"}};
constexpr std::pair<int32_t, const char*> kChannelModes[] = {
    {2, "Multiply by Red"},     {3, "Multiply by Green"},     {4, "Multiply by Blue"},
    {5, "Multiply by Alpha"},   {6, "Multiply by Inv Red"},   {7, "Multiply by Inv Green"},
    {8, "Multiply by Inv Blue"}, {9, "Multiply by Inv Alpha"}};

bool InLinesGroup(const Property* property)
{
    const PropertyGroup* group = property->GetParentGroup();
    return group && group->GetName() == "Lines";
}

} // namespace

bool MaterialPropertyGroup::GetPropertyInfo(PropertyInfoRequest& request)
{
    if (!request.m_property)
        return false;
    const std::string& name = request.m_property->GetName();
    switch (request.m_infoType) {
    case kInfoOptions:
        if (name == "Blend Mode") {
            for (const auto& option : kBlendModes)
                request.m_options.Add(PropertyOption(option.first, option.second));
        } else if (name == "Normal Map Mode") {
            AddOptions(request, {{0, "Disabled"},
                                 {1, "Normal Mapping - Tangent Space"},
                                 {2, "Normal Mapping - Object Space"}});
        } else if (name == "Alpha Mode") {
            AddOptions(request, {{0, "Opaque"}, {3, "Transparent"}, {1, "Alpha To Coverage"}, {2, "Alpha Blended"}});
        } else if (name == "Backface Cull Mode") {
            AddOptions(request, {{0, "Double Sided"}, {2, "Show Front Faces"}, {1, "Show Back Faces"}});
        } else if (name == "Texture Filter Mode" || name == "Diffuse Texture Filter Mode") {
            AddOptions(request, {{0, "Point"}, {1, "Bilinear"}, {2, "Anisotropic"}});
        } else if (OneOf(name, {"Texture Wrap Mode U", "Texture Wrap Mode V", "Diffuse Texture Wrap Mode U",
                                "Diffuse Texture Wrap Mode V"})) {
            AddOptions(request, {{0, "Repeat"}, {1, "Clamp"}, {2, "Border With Black"}, {3, "Mirror"}});
        } else if (name == "Vertex Colours - Apply To Colour") {
            AddOptions(request, {{0, "No"}, {1, "Multiply by RGB"}});
            for (const auto& option : kChannelModes)
                request.m_options.Add(PropertyOption(option.first, option.second));
        } else if (OneOf(name, {"Vertex Colours - Apply To Alpha", "Vertex Colours - Apply To Roughness",
                                "Vertex Colours - Apply To Metallicness",
                                "Vertex Colours - Apply To Emissiveness"})) {
            AddOptions(request, {{0, "No"}});
            for (const auto& option : kChannelModes)
                request.m_options.Add(PropertyOption(option.first, option.second));
        } else {
            return false;
        }
        return true;

    case kInfoWidget:
        if (OneOf(name, {"Colour", "Specular Colour", "Diffuse Coat", "Rim Lighting Colour", "Absorption Colour",
                         "Shadow Catcher Colour"})) {
            request.m_widget = kWidgetColourPicker;
            return true;
        }
        if (OneOf(name, {"Blend Mode", "Normal Map Mode", "Alpha Mode", "Texture Filter Mode", "Texture Wrap Mode U",
                         "Texture Wrap Mode V", "Diffuse Texture Filter Mode", "Diffuse Texture Wrap Mode U",
                         "Diffuse Texture Wrap Mode V", "Backface Cull Mode", "Vertex Colours - Apply To Colour",
                         "Vertex Colours - Apply To Alpha", "Vertex Colours - Apply To Roughness",
                         "Vertex Colours - Apply To Metallicness", "Vertex Colours - Apply To Emissiveness"})) {
            request.m_widget = kWidgetDropDown;
            return true;
        }
        if (OneOf(name, {"Lit",
                         "Casts Shadows",
                         "Subsurface Scattering",
                         "Environment Mapping",
                         "Reflections",
                         "Raytraced",
                         "Voxel Cone",
                         "Screen Space",
                         "Probes",
                         "Refractions",
                         "Normal Map - Invert Normal X",
                         "Normal Map - Invert Normal Y",
                         "Normal Map - Invert Normal Z",
                         "Rim Lighting Enabled",
                         "Rim Lighting Use Material Colour",
                         "Flip Polygons",
                         "Wireframe",
                         "UV Remap Filtering",
                         "Parallax Mapping",
                         "Displacement - Use Polygon UVs",
                         "Displacement - Fix Tessellation Seams",
                         "Use Diffuse Map As Ambient Occlusion",
                         "Flat Shade Colours",
                         "Shadow Catcher",
                         "Unseen By Camera",
                         "Use Global Settings",
                         "Use Colour Map As Specular Colour",
                         "Output Alpha In GBuffer Composite"})) {
            request.m_widget = kWidgetCheckBox;
            return true;
        }
        return false;

    case kInfoRange:
        if (name == "Max. Glossy Depth" || name == "Max. Refraction Depth") {
            request.m_rangeMin = 0.0f;
            request.m_rangeMax = 32.0f;
            return true;
        }
        if (name == "Max. Diffuse Depth") {
            request.m_rangeMin = 0.0f;
            request.m_rangeMax = 16.0f;
            return true;
        }
        return false;

    case kInfoResourceTypes:
        if (name == "Colour Image") {
            request.m_resourceClassIds.PushBack(kImageResourceClass);
            return true;
        }
        for (const char* texture : kTextureNames)
            if (name == texture) {
                request.m_resourceClassIds.PushBack(kImageResourceClass);
                return true;
            }
        if (name == "Shader") {
            request.m_resourceClassIds.PushBack(kUberShaderResourceClass);
            return true;
        }
        return false;

    case kInfoEnabled: {
        // The first rule that holds and names the property answers.
        const auto answer = [&](bool enabled) {
            request.m_enabled = enabled;
            return true;
        };
        const bool lines = InLinesGroup(request.m_property);
        if (m_metallicness >= 0.9999f && m_lit != 0 && OneOf(name, {"Colour", "Specularity"}))
            return answer(false);
        if (m_normalMapMode == 0 && OneOf(name, {"Normal Map Strength", "Normal Map - Invert Normal X",
                                                 "Normal Map - Invert Normal Y", "Normal Map - Invert Normal Z"}))
            return answer(false);
        if (m_lit == 0 &&
            OneOf(name, {"Specular Colour", "Metallicness", "Roughness", "Specularity", "Specular Anisotropy"}))
            return answer(false);
        if (m_rimLightingEnabled == 0 && OneOf(name, {"Rim Lighting Intensity", "Rim Lighting Falloff",
                                                      "Rim Lighting Colour", "Rim Lighting Use Material Colour"}))
            return answer(false);
        if (m_rimUseMaterialColour == 1 && name == "Rim Lighting Colour")
            return answer(false);
        if (m_alphaMode != 2 && !lines && name == "Blend Mode")
            return answer(false);
        if (m_alphaMode == 0 && !lines &&
            OneOf(name, {"Alpha Sort Bias", "Alpha", "Absorption", "Absorption Colour", "Refraction IOR",
                         "Transparent Diffuse"}))
            return answer(false);
        if (m_alphaMode == 2 && OneOf(name, {"Use Global Settings", "Raytraced", "Voxel Cone", "Screen Space",
                                             "Max. Diffuse Depth", "Max. Glossy Depth", "Max. Refraction Depth"}))
            return answer(false);
        if (m_alphaMode == 3) {
            if (OneOf(name, {"Alpha Sort Bias", "Alpha", "Colour", "Alpha Map"}))
                return answer(false);
            if (name == "Refraction IOR")
                return answer(m_refractions != 0);
        } else if (OneOf(name, {"Refractions", "Refraction IOR", "Absorption", "Absorption Colour",
                                "Transparent Diffuse", "Diffuse Coat"})) {
            return answer(false);
        }
        if (m_useGlobalRayDepth != 0 &&
            OneOf(name, {"Max. Diffuse Depth", "Max. Glossy Depth", "Max. Refraction Depth"}))
            return answer(false);
        if (m_reflections == 0 &&
            OneOf(name, {"Raytraced", "Voxel Cone", "Screen Space", "Environment Mapping", "Probes"}))
            return answer(false);
        if (m_shadowCatcher == 0 && name == "Shadow Catcher Colour")
            return answer(false);
        if (name == "Output Alpha In GBuffer Composite")
            return answer((m_alphaMode == 0 || m_alphaMode == 3) && m_outputAlphaInGBufferComposite != 0);
        return false;
    }

    default:
        return false;
    }
}

void MaterialPropertyGroup::OnPropertyChanged(Property* property)
{
    if (!property || property->GetName() != "Normal Map" || !m_textures[kNormalMap] || m_normalMapMode != 0 || !m_group)
        return;
    Property* mode = m_group->FindProperty("Normal Map Mode");
    if (!mode)
        return;
    mode->SetValueText("1");
    m_normalMapMode = 1;
}

void MaterialPropertyGroup::UpgradeLegacyReflections(const std::string& build)
{
    // The build's numbers, each non-zero one packed into the next 8 bits.
    uint32_t packed = 0;
    bool read = false;
    size_t start = 0;
    while (start <= build.size() && !build.empty()) {
        const size_t dot = std::min(build.find('.', start), build.size());
        const int64_t piece = ReadBuildPiece(std::string_view(build).substr(start, dot - start));
        read = true;
        if (piece != 0)
            packed = (packed << 8) | static_cast<uint32_t>(static_cast<int32_t>(piece));
        start = dot + 1;
    }
    constexpr uint32_t kLastLegacyBuild = (9u << 16) | (21u << 8) | 96u; // 9.21.96
    if (read && packed > kLastLegacyBuild)
        return;
    if (!(m_environmentMapping || m_voxelCone || m_screenSpace || m_probes) || !m_group)
        return;
    Property* reflections = m_group->FindProperty("Reflections");
    if (!reflections)
        return;
    reflections->SetValueText("1");
    m_reflections = 1;
}

} // namespace Orvane::FXBase
