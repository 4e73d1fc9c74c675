// Material property sets: what each kind declares and in which order, binding into the
// engine material, the editor answers, upgrading reflection settings of old documents, the
// line and physics groups, and material overlays matched by name.
#include "FXBaseTestUtil.h"
#include "tests/LogCapture.h"

#include "Core/Renderer/BaseTexture.h"
#include "FXBase/Material/LinePropertyGroup.h"
#include "FXBase/Material/MaterialOverlay.h"
#include "FXBase/Material/MaterialPropertyGroup.h"
#include "FXBase/Material/PhysicsPropertyGroup.h"
#include "FXBase/Property/Property.h"
#include "FXBase/Property/PropertyGroup.h"
#include "FXBase/Property/PropertyInfoRequest.h"
#include "FXBase/Property/PropertyNumber.h"
#include "FXBase/Resource/Image.h"
#include "resource/LineRenderSettings.h"
#include "resource/Material.h"
#include "resource/MaterialDescription.h"
#include "resource/ObjectMaterialProperties.h"
#include "resource/ObjectNode.h"
#include "resource/RigidBodyProperties.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace Orvane::FXBase {
namespace {

using Testing::CurrentDocument;
using Testing::RecordingNode;
using Testing::Ref;
using Engine = OrvaneResource::ObjectMaterialProperties;
using Set = MaterialPropertyGroup;

// The names in the group in order; dividers in brackets, F-flagged properties with '*'.
std::string Listing(const PropertyGroup& group)
{
    std::string out;
    for (uint32_t i = 0; i < group.GetNumProperties(); ++i) {
        const Property* p = group.GetProperty(i);
        if (p->GetPropertyType() == kPropertyDivider)
            out += "[" + p->GetName() + "]";
        else
            out += p->GetName() + (p->GetFlagWord() == 1 ? "*" : "");
        out += ";";
    }
    return out;
}

bool Has(const Set& set, const char* name) { return set.GetGroup()->FindProperty(name) != nullptr; }

class MaterialSetTest : public ::testing::Test {
protected:
    void Build(Set& set, Set::Kind kind, const OrvaneResource::MaterialDescription* seed = nullptr)
    {
        Effect* owner = m_node.get();
        switch (kind) {
        case Set::kStandard: set.AddProperties(owner, "Material", nullptr, seed); break;
        case Set::kMetallic: set.AddMetallicProperties(owner, "Material", nullptr, seed); break;
        case Set::kDiffuse: set.AddDiffuseProperties(owner, "Material", nullptr, seed); break;
        case Set::kEmissive: set.AddEmissiveProperties(owner, "Material", nullptr, seed); break;
        case Set::kSubstance: set.AddSubstanceProperties(owner, "Material", nullptr, seed); break;
        case Set::kShadowCatcher: set.AddShadowCatcherProperties(owner, "Material", nullptr, seed); break;
        case Set::kGlassRT: set.AddGlassRTProperties(owner, "Material", nullptr, seed); break;
        case Set::kSemiTransRT: set.AddSemiTransRTProperties(owner, "Material", nullptr, seed); break;
        case Set::kAlpha: set.AddAlphaProperties(owner, "Material", nullptr, seed); break;
        }
    }
    void Bind(Set& set) { set.UpdateEnvelopes(m_node.get(), &m_engine); }
    OrvaneResource::MaterialDescription Evaluate()
    {
        // Without keys each envelope evaluates to its default, the value it was bound with.
        Scenegraph::Envelope* table[Engine::kEnvelopeCount];
        const uint32_t count = m_engine.GetEnvelopes(table, Engine::kEnvelopeCount);
        for (uint32_t i = 0; i < count; ++i)
            table[i]->m_value = table[i]->GetDefaultValue();
        OrvaneResource::MaterialDescription record;
        m_engine.ToMaterialSettings(record, nullptr, false);
        return record;
    }
    void SetValue(Set& set, const char* name, const char* text)
    {
        Property* property = set.GetGroup()->FindProperty(name);
        ASSERT_NE(property, nullptr) << name;
        property->SetValueText(text);
        property->Evaluate(0.0f, true);
    }

    CurrentDocument m_document;
    Ref<RecordingNode> m_node{new RecordingNode()};
    Engine m_engine;
};

TEST_F(MaterialSetTest, EachKindDeclaresItsSectionsInOrder)
{
    Set standard;
    Build(standard, Set::kStandard);
    EXPECT_EQ(standard.GetKind(), Set::kStandard);
    EXPECT_EQ(standard.GetGroup()->GetName(), "Material");
    // Appended to the owner's properties.
    EXPECT_EQ(m_node->FindGroup("Material"), standard.GetGroup());
    const std::string listing = Listing(*standard.GetGroup());
    EXPECT_EQ(listing.substr(0, listing.find("[Rim Lighting]")),
              "[BRDF];Colour;Brightness;Specular Colour;Specular Intensity;Specularity;Specular Anisotropy;"
              "Emissiveness;Metallicness;Roughness;Baked Diffuse Intensity;Use Diffuse Map As Ambient Occlusion*;"
              "Fresnel Diffuse Amount;Use Colour Map As Specular Colour;Shadow Catcher Colour;"
              "[Alpha / Transparency];Alpha;Alpha Mode;Blend Mode;Alpha Sort Bias;Refraction IOR;Absorption;"
              "Output Alpha In GBuffer Composite;Absorption Colour;Diffuse Coat;");
    EXPECT_NE(listing.find("[Settings];Lit;Casts Shadows;Reflections;Raytraced*;Voxel Cone*;Screen Space*;Probes*;"
                           "Environment Mapping*;Refractions;"),
              std::string::npos);
    EXPECT_NE(listing.find("[Vertex Colours];Vertex Colours - Apply To Colour;Vertex Colours - Apply To Alpha;"
                           "Vertex Colours - Apply To Roughness;Vertex Colours - Apply To Metallicness;"
                           "Vertex Colours - Apply To Emissiveness;"),
              std::string::npos);
    EXPECT_EQ(static_cast<PropertyNumber*>(standard.GetGroup()->FindProperty("Colour"))->GetNumChannels(), 4u);

    // What each kind lacks or has, as a table.
    const struct {
        Set::Kind kind;
        std::vector<const char*> has;
        std::vector<const char*> lacks;
    } kinds[] = {
        {Set::kStandard, {"Raytraced", "Lit", "Reflections", "Diffuse Coat", "Ambient Occlusion Map"},
         {"Normal Map Enabled"}},
        {Set::kMetallic, {"Specular Colour", "Raytraced", "Roughness Map"}, {"Lit", "Colour", "Diffuse Map"}},
        {Set::kDiffuse, {"Voxel Cone", "Probes", "Diffuse Map"}, {"Raytraced", "Screen Space", "Lit"}},
        {Set::kEmissive, {"Lit", "Emissiveness Map"}, {"Reflections", "Rim Lighting Enabled"}},
        {Set::kSubstance, {"Normal Map Enabled", "Alpha Mode"}, {"Normal Map Mode", "Colour Texture"}},
        {Set::kShadowCatcher, {"Unseen By Camera", "Alpha Map"}, {"Reflections", "Colour", "Shadow Catcher"}},
        {Set::kGlassRT, {"Diffuse Coat", "Refraction IOR"}, {"Alpha Mode", "Blend Mode", "Alpha"}},
        {Set::kSemiTransRT, {"Diffuse Coat", "Alpha"}, {"Alpha Mode", "Colour"}},
        {Set::kAlpha, {"Alpha Mode", "Ambient Occlusion Map"}, {"Reflections", "Glow Amount", "Use Global Settings"}},
    };
    for (const auto& k : kinds) {
        Set set;
        Build(set, k.kind);
        EXPECT_EQ(set.GetKind(), k.kind);
        for (const char* name : k.has)
            EXPECT_TRUE(Has(set, name)) << k.kind << " " << name;
        for (const char* name : k.lacks)
            EXPECT_FALSE(Has(set, name)) << k.kind << " " << name;
    }
}

TEST_F(MaterialSetTest, KindsSetWhatTheyDoNotDeclare)
{
    const struct {
        Set::Kind kind;
        int32_t lit, reflections, raytraced, alphaMode, blendMode, normalMapMode;
    } cases[] = {
        // Diffuse declares no "Raytraced": its member stays 1 and reaches the engine.
        {Set::kDiffuse, 1, 1, 1, 0, 0, 0},
        {Set::kMetallic, 1, 1, 1, 0, 0, 0},
        // Without "Reflections" the methods reach the engine off.
        {Set::kEmissive, 1, 0, 0, 0, 0, 0},
        {Set::kShadowCatcher, 1, 0, 0, 0, 0, 0},
        {Set::kAlpha, 1, 0, 0, 2, 1, 0},
        {Set::kGlassRT, 1, 1, 1, 3, 1, 0},
        {Set::kSemiTransRT, 1, 1, 1, 3, 1, 0},
        {Set::kSubstance, 1, 1, 1, 0, 1, 1},
    };
    for (const auto& c : cases) {
        Set set;
        Build(set, c.kind);
        Bind(set);
        const OrvaneResource::MaterialDescription record = Evaluate();
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(record.m_lit, c.lit);
        EXPECT_EQ(record.m_reflections, c.reflections);
        EXPECT_EQ(record.m_reflectRaytraced, c.raytraced);
        EXPECT_EQ(record.m_alphaMode, c.alphaMode);
        EXPECT_EQ(record.m_blendMode, c.blendMode);
        EXPECT_EQ(record.m_normalMapMode, c.normalMapMode);
    }

    // Metallic and Diffuse change the defaults of envelopes they never bind.
    Set metallic;
    Build(metallic, Set::kMetallic);
    Bind(metallic);
    EXPECT_EQ(m_engine.m_scalars[Engine::kMetallicness].GetDefaultValue(), 1.0f);
    Set diffuse;
    Build(diffuse, Set::kDiffuse);
    Bind(diffuse);
    EXPECT_EQ(m_engine.m_scalars[Engine::kSpecularIntensity].GetDefaultValue(), 0.0f);
}

TEST_F(MaterialSetTest, SeedGivesTheDefaultsAndRebuildingReplacesTheGroup)
{
    OrvaneResource::MaterialDescription seed;
    seed.m_roughness = 0.25f;
    seed.m_colour[0] = 0.5f;
    seed.m_normalMapMode = 2;
    Set set;
    Build(set, Set::kStandard, &seed);
    EXPECT_EQ(set.GetGroup()->FindProperty("Roughness")->GetDefaultValueText(), "0.250000");
    EXPECT_EQ(set.GetGroup()->FindProperty("Colour")->GetDefaultValueText(), "0.500000, 1.000000, 1.000000, 1.000000");
    EXPECT_EQ(set.GetGroup()->FindProperty("Diffuse Coat")->GetDefaultValueText(),
              "0.500000, 1.000000, 1.000000, 1.000000");
    EXPECT_EQ(set.GetGroup()->FindProperty("Normal Map Mode")->GetDefaultValueText(), "2");

    // A second declaration drops the first group; the owner keeps its own reference to it.
    PropertyGroup* first = set.GetGroup();
    Build(set, Set::kEmissive);
    EXPECT_NE(set.GetGroup(), first);
    EXPECT_EQ(first->GetRefCount(), 1u);
}

TEST_F(MaterialSetTest, BindingCopiesMembersAndTextures)
{
    Set set;
    Build(set, Set::kStandard);

    // Each missing piece is reported and nothing is bound.
    {
        Orvane::Test::LogCapture log;
        Set empty;
        empty.UpdateEnvelopes(m_node.get(), &m_engine);
        set.UpdateEnvelopes(nullptr, &m_engine);
        set.UpdateEnvelopes(m_node.get(), nullptr);
        const auto records = log.Records();
        ASSERT_EQ(records.size(), 3u);
        EXPECT_EQ(records[0].text, "NULL property group in MaterialPropertyGroup::UpdateEnvelopes");
        EXPECT_EQ(records[1].text, "NULL parent node in MaterialPropertyGroup::UpdateEnvelopes");
        EXPECT_EQ(records[2].text, "NULL material in MaterialPropertyGroup::UpdateEnvelopes");
        EXPECT_EQ(records[0].level, 1);
    }

    SetValue(set, "Reflections", "0");
    SetValue(set, "Environment Mapping", "1");
    SetValue(set, "Normal Map - Invert Normal X", "1");
    SetValue(set, "Normal Map - Invert Normal Z", "1");
    SetValue(set, "Roughness", "0.3");
    SetValue(set, "Refraction IOR", "1.33");
    SetValue(set, "Vertex Colours - Apply To Alpha", "7");

    // A texture fills both the slot and its fallback.
    struct Texture : Core::BaseTexture {
        int32_t GetTextureType() const override { return kTexture2D; }
        bool OnLostDevice() override { return true; }
        bool OnResetDevice() override { return true; }
    };
    struct TestImage : Image {
        void MakeThumbnail() override {}
    };
    auto* texture = new Texture();
    Ref<TestImage> image(new TestImage());
    image->SetId(7);
    image->SetTexture(texture);
    texture->Release();
    m_document->GetResourceManager()->AddResource(image.get());
    SetValue(set, "Normal Map", "7");

    Bind(set);
    const OrvaneResource::MaterialDescription record = Evaluate();
    EXPECT_EQ(record.m_reflections, 0);
    EXPECT_EQ(record.m_environmentMapping, 0);
    EXPECT_EQ(record.m_reflectRaytraced + record.m_reflectVoxelCone + record.m_reflectScreenSpace +
                  record.m_reflectProbes,
              0);
    EXPECT_EQ(record.m_invertNormalMask, 5);
    EXPECT_FLOAT_EQ(record.m_roughness, 0.3f);
    EXPECT_FLOAT_EQ(record.m_refractionIor, 1.33f);
    EXPECT_EQ(record.m_vertexColourToAlpha, 7);
    EXPECT_EQ(m_engine.m_textures[Engine::kNormalMap], texture);
    EXPECT_EQ(m_engine.m_defaultTextures[Engine::kNormalMap], texture);
    EXPECT_EQ(m_engine.m_textures[Engine::kColourTexture], nullptr);
}

// ---------------------------------------------------------------------------------------
// Editor answers
// ---------------------------------------------------------------------------------------

std::vector<int32_t> OptionValues(Set& set, const char* name)
{
    PropertyInfoRequest request(kInfoOptions, set.GetGroup()->FindProperty(name));
    EXPECT_TRUE(set.GetPropertyInfo(request)) << name;
    std::vector<int32_t> values;
    for (uint32_t i = 0; i < request.m_options.GetCount(); ++i)
        values.push_back(request.m_options.Get(i).m_value);
    return values;
}

TEST_F(MaterialSetTest, EditorOptionsWidgetsRangesAndResources)
{
    Set set;
    Build(set, Set::kStandard);
    EXPECT_EQ(OptionValues(set, "Alpha Mode"), (std::vector<int32_t>{0, 3, 1, 2}));
    EXPECT_EQ(OptionValues(set, "Backface Cull Mode"), (std::vector<int32_t>{0, 2, 1}));
    EXPECT_EQ(OptionValues(set, "Vertex Colours - Apply To Colour").size(), 10u);
    EXPECT_EQ(OptionValues(set, "Vertex Colours - Apply To Alpha").front(), 0);
    EXPECT_EQ(OptionValues(set, "Vertex Colours - Apply To Alpha")[1], 2);

    const struct {
        int32_t kind;
        const char* name;
        bool answered;
    } cases[] = {
        {kInfoWidget, "Colour", true},        {kInfoWidget, "Lit", true},      {kInfoWidget, "Roughness", false},
        {kInfoRange, "Max. Glossy Depth", true}, {kInfoRange, "Roughness", false},
        {kInfoResourceTypes, "Normal Map", true}, {kInfoStep, "Roughness", false},
        {kInfoChannelNames, "Colour", false},
    };
    for (const auto& c : cases) {
        PropertyInfoRequest request(c.kind, set.GetGroup()->FindProperty(c.name));
        EXPECT_EQ(set.GetPropertyInfo(request), c.answered) << c.kind << " " << c.name;
    }
    PropertyInfoRequest range(kInfoRange, set.GetGroup()->FindProperty("Max. Diffuse Depth"));
    ASSERT_TRUE(set.GetPropertyInfo(range));
    EXPECT_EQ(range.m_rangeMin, 0.0f);
    EXPECT_EQ(range.m_rangeMax, 16.0f);
    PropertyInfoRequest glossy(kInfoRange, set.GetGroup()->FindProperty("Max. Refraction Depth"));
    ASSERT_TRUE(set.GetPropertyInfo(glossy));
    EXPECT_EQ(glossy.m_rangeMax, 32.0f);
    PropertyInfoRequest widget(kInfoWidget, set.GetGroup()->FindProperty("Alpha Mode"));
    ASSERT_TRUE(set.GetPropertyInfo(widget));
    EXPECT_EQ(widget.m_widget, kWidgetDropDown);
    PropertyInfoRequest resource(kInfoResourceTypes, set.GetGroup()->FindProperty("Colour Texture"));
    ASSERT_TRUE(set.GetPropertyInfo(resource));
    ASSERT_EQ(resource.m_resourceClassIds.GetCount(), 1u);
    EXPECT_STREQ(*resource.m_resourceClassIds.At(0), "D0A4CD06-9DB6-4a28-BF94-810233742698");
}

TEST_F(MaterialSetTest, EnabledRulesFollowTheCurrentValues)
{
    Set set;
    Build(set, Set::kStandard);
    // -1: not answered; 0 disabled; 1 enabled.
    const struct {
        const char* rule;
        std::vector<std::pair<const char*, const char*>> values;
        const char* property;
        int answer;
    } cases[] = {
        {"1 metal and lit", {{"Metallicness", "0.9999"}, {"Lit", "1"}}, "Colour", 0},
        {"1 not quite metal", {{"Metallicness", "0.99"}, {"Lit", "1"}, {"Alpha Mode", "0"}}, "Colour", -1},
        {"2 no normal map", {{"Normal Map Mode", "0"}}, "Normal Map - Invert Normal Y", 0},
        {"3 unlit", {{"Lit", "0"}}, "Specular Anisotropy", 0},
        {"4 rim off", {{"Rim Lighting Enabled", "0"}}, "Rim Lighting Falloff", 0},
        {"5 rim material colour", {{"Rim Lighting Enabled", "1"}, {"Rim Lighting Use Material Colour", "1"}},
         "Rim Lighting Colour", 0},
        {"6 not blended", {{"Alpha Mode", "1"}}, "Blend Mode", 0},
        {"7 opaque", {{"Alpha Mode", "0"}}, "Alpha Sort Bias", 0},
        {"8 blended", {{"Alpha Mode", "2"}}, "Voxel Cone", 0},
        {"9 transparent with refractions", {{"Alpha Mode", "3"}, {"Refractions", "1"}}, "Refraction IOR", 1},
        {"9 transparent without", {{"Alpha Mode", "3"}, {"Refractions", "0"}}, "Refraction IOR", 0},
        {"9 not transparent", {{"Alpha Mode", "1"}}, "Diffuse Coat", 0},
        {"10 global ray depth", {{"Alpha Mode", "0"}, {"Use Global Settings", "1"}}, "Max. Glossy Depth", 0},
        {"11 no reflections", {{"Reflections", "0"}}, "Probes", 0},
        {"12 no shadow catcher", {{"Shadow Catcher", "0"}}, "Shadow Catcher Colour", 0},
        {"13 output alpha on, opaque", {{"Output Alpha In GBuffer Composite", "1"}}, "Output Alpha In GBuffer Composite",
         1},
        {"13 output alpha on, blended",
         {{"Output Alpha In GBuffer Composite", "1"}, {"Alpha Mode", "2"}},
         "Output Alpha In GBuffer Composite",
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rule);
        for (const auto& [name, value] : c.values)
            SetValue(set, name, value);
        PropertyInfoRequest request(kInfoEnabled, set.GetGroup()->FindProperty(c.property));
        const bool answered = set.GetPropertyInfo(request);
        EXPECT_EQ(answered ? (request.m_enabled ? 1 : 0) : -1, c.answer);
        // Back to the values the other rules expect.
        SetValue(set, "Alpha Mode", "0");
        SetValue(set, "Lit", "1");
        SetValue(set, "Metallicness", "0");
    }

    // Rule 6 skips properties of a "Lines" group.
    Ref<PropertyGroup> lines(new PropertyGroup("Lines"));
    int32_t blend = 0;
    lines->AddPropertyInt("Blend Mode", "1", &blend);
    SetValue(set, "Alpha Mode", "1");
    PropertyInfoRequest request(kInfoEnabled, lines->FindProperty("Blend Mode"));
    EXPECT_FALSE(set.GetPropertyInfo(request));
}

TEST_F(MaterialSetTest, ChoosingANormalMapTurnsTangentMappingOn)
{
    struct TestImage : Image {
        void MakeThumbnail() override {}
    };
    Ref<TestImage> image(new TestImage());
    Set set;
    Build(set, Set::kStandard);
    Property* normalMap = set.GetGroup()->FindProperty("Normal Map");
    const struct {
        int32_t mode;
        bool chosen;
        int32_t after;
    } cases[] = {{0, true, 1}, {2, true, 2}, {1, true, 1}, {0, false, 0}};
    for (const auto& c : cases) {
        SetValue(set, "Normal Map Mode", std::to_string(c.mode).c_str());
        set.m_textures[Set::kNormalMap] = c.chosen ? image.get() : nullptr;
        set.OnPropertyChanged(normalMap);
        EXPECT_EQ(set.m_normalMapMode, c.after);
        set.GetGroup()->EvaluateProperties(0.0f);
        EXPECT_EQ(set.m_normalMapMode, c.after) << "the property holds it too";
    }
    set.m_textures[Set::kNormalMap] = nullptr;
}

TEST_F(MaterialSetTest, LegacyReflectionsUpgradeByBuild)
{
    const struct {
        const char* build;
        const char* probes;
        const char* raytraced;
        int32_t reflections;
    } cases[] = {
        {"9.21.96", "1", "0", 1}, {"9.21.97", "1", "0", 0}, {"9.0.5", "1", "0", 1},   {"", "1", "0", 1},
        {"10", "1", "0", 1},      {"9.21.96", "0", "1", 0}, {"99999999999.1", "1", "0", 0},
        {"abc", "1", "0", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.build);
        Set set;
        Build(set, Set::kStandard);
        SetValue(set, "Reflections", "0");
        SetValue(set, "Probes", c.probes);
        SetValue(set, "Voxel Cone", "0");
        SetValue(set, "Screen Space", "0");
        SetValue(set, "Raytraced", c.raytraced);
        set.UpgradeLegacyReflections(c.build);
        EXPECT_EQ(set.m_reflections, c.reflections);
        EXPECT_EQ(set.GetGroup()->FindProperty("Reflections")->GetValueString(), std::to_string(c.reflections));
    }
    // A kind without "Reflections" keeps its member.
    Set emissive;
    Build(emissive, Set::kEmissive);
    emissive.UpgradeLegacyReflections("");
    EXPECT_EQ(emissive.m_reflections, 0);
}

// ---------------------------------------------------------------------------------------
// Lines and physics
// ---------------------------------------------------------------------------------------

TEST_F(MaterialSetTest, LinesBindTheirFlagsAndAnswerTheEditor)
{
    LinePropertyGroup lines;
    lines.AddProperties(m_node.get());
    ASSERT_NE(lines.GetGroup(), nullptr);
    EXPECT_EQ(lines.GetGroup()->GetName(), "Lines");
    EXPECT_FALSE(lines.GetGroup()->IsExpanded());
    // Stored under the older names, they load into the line properties.
    EXPECT_EQ(lines.GetGroup()->FindPropertyByAlias("Visible"), lines.GetGroup()->FindProperty("Lines Visible"));
    EXPECT_EQ(lines.GetGroup()->FindPropertyByAlias("Alpha"), lines.GetGroup()->FindProperty("Lines Alpha"));

    OrvaneResource::LineRenderSettings settings;
    lines.GetGroup()->FindProperty("Show Unshared Lines")->SetValueText("0");
    lines.GetGroup()->FindProperty("Colour")->SetValueText("0.5,0.25,1,1");
    lines.UpdateEnvelopes(m_node.get(), &settings);
    EXPECT_EQ(settings.m_flags, 9); // silhouette and other lines
    EXPECT_EQ(settings.m_colour[1], 0.25f);
    EXPECT_EQ(settings.m_linesVisible.GetDefaultValue(), 0.0f);
    EXPECT_FLOAT_EQ(settings.m_depthBias.GetDefaultValue(), 0.01f);

    PropertyInfoRequest width(kInfoEnabled, lines.GetGroup()->FindProperty("Thick Line Width"));
    ASSERT_TRUE(lines.GetPropertyInfo(width));
    EXPECT_FALSE(width.m_enabled);
    PropertyInfoRequest other(kInfoEnabled, lines.GetGroup()->FindProperty("Lines Alpha"));
    EXPECT_FALSE(lines.GetPropertyInfo(other));
}

TEST_F(MaterialSetTest, PhysicsBindsItsOwnDefaults)
{
    PhysicsPropertyGroup physics;
    physics.AddProperties(m_node.get());
    OrvaneResource::RigidBodyProperties body;
    physics.UpdateEnvelopes(m_node.get(), &body);
    EXPECT_FLOAT_EQ(body.m_friction.GetDefaultValue(), 0.05f);
    EXPECT_FLOAT_EQ(body.m_bounciness.GetDefaultValue(), 0.5f);
    EXPECT_FLOAT_EQ(body.m_spinZ.GetDefaultValue(), 1.0f);
    PropertyInfoRequest request(kInfoWidget, physics.GetGroup()->FindProperty("Friction"));
    EXPECT_FALSE(physics.GetPropertyInfo(request));
}

// ---------------------------------------------------------------------------------------
// Overlays
// ---------------------------------------------------------------------------------------

TEST_F(MaterialSetTest, OverlaysTakeValuesOfTheLastMatchingName)
{
    Ref<PropertyGroup> parent(new PropertyGroup("Materials"));
    OrvaneResource::Material steel, oldSteel, sceneSteel, other;
    steel.m_name = "Steel";
    oldSteel.m_name = "Old.Steel";
    sceneSteel.m_name = "Scene.Steel";
    other.m_name = "Brass";
    steel.m_material.m_colour[0] = 0.25f;

    MaterialOverlay* a = MaterialOverlay::Create(&steel, m_node.get(), parent.get(), {});
    MaterialOverlay* b = MaterialOverlay::Create(&other, m_node.get(), parent.get(), {});
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->GetGroup()->GetName(), "Steel");
    EXPECT_EQ(a->GetGroup()->FindProperty("Colour")->GetDefaultValueText(), "0.250000, 1.000000, 1.000000, 1.000000");
    a->GetGroup()->FindProperty("Roughness")->SetValueText("0.7");
    MaterialOverlay* c = MaterialOverlay::Create(&oldSteel, m_node.get(), parent.get(), {});
    c->GetGroup()->FindProperty("Roughness")->SetValueText("0.9");

    // "scene.steel" and both earlier steels share the key "steel"; the later match wins.
    OrvaneResource::Material lower;
    lower.m_name = "scene.steel";
    MaterialOverlay* d = MaterialOverlay::Create(&lower, m_node.get(), parent.get(), {a, b, c});
    EXPECT_EQ(d->GetGroup()->GetName(), "scene.steel");
    EXPECT_EQ(d->GetGroup()->FindProperty("Roughness")->GetValueString(), "0.900000");
    MaterialOverlay* e = MaterialOverlay::Create(&sceneSteel, m_node.get(), parent.get(), {c, a});
    EXPECT_EQ(e->GetGroup()->FindProperty("Roughness")->GetValueString(), "0.700000");

    // Binding goes into the engine entry's properties and is counted; null does nothing.
    OrvaneResource::ObjectNode::MaterialOverlay entry;
    d->UpdateEnvelopes(&entry);
    d->UpdateEnvelopes(static_cast<OrvaneResource::ObjectNode::MaterialOverlay*>(nullptr));
    EXPECT_EQ(d->GetUpdateCount(), 1u);
    EXPECT_FLOAT_EQ(entry.m_properties.m_scalars[Engine::kRoughness].GetDefaultValue(), 0.9f);
    EXPECT_TRUE(d->CopyValuesFrom(a));
    EXPECT_EQ(d->GetGroup()->FindProperty("Roughness")->GetValueString(), "0.700000");
    EXPECT_FALSE(d->CopyValuesFrom(nullptr));

    // The editor answers only for the overlay's own properties.
    PropertyInfoRequest own(kInfoWidget, d->GetGroup()->FindProperty("Colour"));
    EXPECT_TRUE(d->GetPropertyInfo(own));
    PropertyInfoRequest foreign(kInfoWidget, a->GetGroup()->FindProperty("Colour"));
    EXPECT_FALSE(d->GetPropertyInfo(foreign));

    {
        Orvane::Test::LogCapture log;
        EXPECT_EQ(MaterialOverlay::Create(nullptr, m_node.get(), parent.get(), {}), nullptr);
        const auto records = log.Records();
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].expression, "material");
        EXPECT_EQ(records[0].file, "MaterialOverlay");
        EXPECT_EQ(records[0].level, 2);
    }
    for (MaterialOverlay* overlay : {a, b, c, d, e})
        delete overlay;
}

// Binding cost against the group's plain evaluation; run by hand.
TEST_F(MaterialSetTest, DISABLED_UpdateEnvelopesBenchmark)
{
    Set set;
    Build(set, Set::kStandard);
    constexpr int kRounds = 2000;
    const auto time = [&](auto&& work) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kRounds; ++i)
            work();
        return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() / kRounds;
    };
    const double evaluate = time([&] { set.GetGroup()->EvaluateProperties(0.0f); });
    const double bind = time([&] { Bind(set); });
    std::printf("EvaluateProperties %.2f us, UpdateEnvelopes %.2f us (%.2fx; goal at most 3x)\n", evaluate, bind,
                bind / evaluate);
}

} // namespace
} // namespace Orvane::FXBase
