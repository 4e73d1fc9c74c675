// The light node types ("Light", "Ambient Light", "Area Light", "Shadow Volume",
// "Directional Light"): their defaults reach the renderer light, their settings are copied
// and bound, old documents load into the current properties, the property questions are
// answered from the family's vocabulary, and the requirement check reads the layer root.
#include "FXBase/Application/Document.h"
#include "FXBase/Property/PropertyNumber.h"
#include "FXBase/Application/UpdateContext.h"
#include "fwd/ApplyBakedLightmapNode.h"
#include "fwd/LightNode.h"
#include "fwd/Scene.h"
#include "fwdfx/FwdAmbientLight.h"
#include "fwdfx/FwdApplyBakedLightmap.h"
#include "fwdfx/FwdAreaLight.h"
#include "fwdfx/FwdDirectionalLight.h"
#include "fwdfx/FwdLight.h"
#include "fwdfx/FwdShadowVolume.h"
#include "tests/fwdfx/FwdNodeTestUtil.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace FwdLightNodesTests {

namespace FX = Orvane::FXBase;
namespace Fwd = Orvane::Fwd;
namespace FwdFX = Orvane::FwdFX;
using namespace Orvane::FwdFX::Testing;

template <typename T>
struct Released {
    T* node = nullptr;
    ~Released()
    {
        if (node)
            node->Release();
    }
    T* operator->() const { return node; }
    T* get() const { return node; }
};

float EnvelopeValue(Fwd::LightNode& light, const char* name)
{
    Orvane::Core::Envelope* envelope = light.FindEnvelope(name);
    EXPECT_NE(envelope, nullptr) << name;
    return envelope ? envelope->Evaluate(0.0f) : -1.0e9f;
}

Fwd::LightNode& LightOf(FX::Node* node)
{
    return *static_cast<Fwd::LightNode*>(node->GetEngineNode());
}

class MessageCapture : public FX::MessageSink {
public:
    void ShowMessage(const std::string& title, const std::string& message) override
    {
        m_messages.emplace_back(title, message);
    }
    std::vector<std::pair<std::string, std::string>> m_messages;
};

TEST(FwdLightNodes, NewNodesGiveTheirLightsTheFrameworkValues)
{
    PlayerDocument document;
    Released<FwdFX::FwdLight> light{document.Create<FwdFX::FwdLight>(FwdFX::FwdLight::kClassId)};
    ASSERT_NE(light.get(), nullptr);
    EXPECT_EQ(light->GetName(), "Light");
    EXPECT_STREQ(light->GetTypeName(), "Light");
    Fwd::LightNode& engine = light->GetLight();
    EXPECT_EQ(engine.GetTypeId(), 87u);
    EXPECT_EQ(engine.m_lightType, 2);
    EXPECT_FALSE(engine.m_castsShadows);
    EXPECT_FALSE(engine.m_orthographicShadow);
    EXPECT_EQ(engine.m_lightingModel, 1);
    EXPECT_EQ(engine.m_shadowMapSize, 2048u);
    EXPECT_TRUE(engine.m_postFilter);
    EXPECT_EQ(engine.m_raytracedShadowSamples, 1);
    EXPECT_TRUE(engine.m_showLightCone);
    EXPECT_EQ(engine.m_iesTexture, nullptr);
    const std::pair<const char*, float> envelopes[] = {
        {"Light Cone Angle", 80.0f},       {"Light Cone Inner Angle", 20.0f},
        {"Inner Attenuation Distance", 2}, {"Attenuation Distance", 30.0f},
        {"Light Z Bias", 0.0f},            {"Brightness", 1.0f},
        {"Colour R", 1.0f},                {"Projection Map Amount", 1.0f},
    };
    for (const auto& [name, value] : envelopes)
        EXPECT_FLOAT_EQ(EnvelopeValue(engine, name), value) << name;

    // The other kinds: engine type, lighting model, shadows, orthographic shadow.
    struct Case {
        FX::Node* node;
        const char* name;
        int32_t type;
        int32_t model;
        bool orthographic;
        float brightness;
    };
    Released<FwdFX::FwdAmbientLight> ambient{document.Create<FwdFX::FwdAmbientLight>(FwdFX::FwdAmbientLight::kClassId)};
    Released<FwdFX::FwdAreaLight> area{document.Create<FwdFX::FwdAreaLight>(FwdFX::FwdAreaLight::kClassId)};
    Released<FwdFX::FwdShadowVolume> volume{document.Create<FwdFX::FwdShadowVolume>(FwdFX::FwdShadowVolume::kClassId)};
    Released<FwdFX::FwdDirectionalLight> directional{
        document.Create<FwdFX::FwdDirectionalLight>(FwdFX::FwdDirectionalLight::kClassId)};
    ASSERT_TRUE(ambient.get() && area.get() && volume.get() && directional.get());
    const Case cases[] = {
        {ambient.get(), "Ambient Light", 4, 0, true, 1.0f},
        {area.get(), "Area Light", 3, 1, false, 1.0f},
        {volume.get(), "Shadow Volume", 10, 0, false, 2.0f},
        {directional.get(), "Directional Light", 0, 1, true, 1.0f},
    };
    for (const Case& c : cases) {
        Fwd::LightNode& l = LightOf(c.node);
        EXPECT_EQ(c.node->GetName(), c.name);
        EXPECT_EQ(l.m_lightType, c.type) << c.name;
        EXPECT_EQ(l.m_lightingModel, c.model) << c.name;
        EXPECT_FALSE(l.m_castsShadows) << c.name;
        EXPECT_EQ(l.m_orthographicShadow, c.orthographic) << c.name;
        EXPECT_FLOAT_EQ(EnvelopeValue(l, "Brightness"), c.brightness) << c.name;
    }
    EXPECT_FLOAT_EQ(EnvelopeValue(LightOf(ambient.get()), "Attenuation Distance"), 100.0f);
    EXPECT_FLOAT_EQ(EnvelopeValue(LightOf(ambient.get()), "Inner Attenuation Distance"), 70.0f);
    Fwd::LightNode& areaLight = LightOf(area.get());
    EXPECT_TRUE(areaLight.m_visibleSurface);
    EXPECT_TRUE(areaLight.m_singleSided);
    EXPECT_EQ(areaLight.m_shadowMapType, 0);
    Fwd::LightNode& volumeLight = LightOf(volume.get());
    for (const char* channel : {"Colour R", "Colour G", "Colour B"})
        EXPECT_FLOAT_EQ(EnvelopeValue(volumeLight, channel), 0.0f) << channel;
    EXPECT_FALSE(volumeLight.m_lightFlag);
    EXPECT_TRUE(volumeLight.m_showLightCone);
    EXPECT_EQ(volumeLight.m_falloffMode, 0);
    EXPECT_EQ(volumeLight.m_penumbraSoftnessMode, 0);
    EXPECT_FALSE(LightOf(directional.get()).m_postFilter);
}

TEST(FwdLightNodes, EditsReachTheLight)
{
    PlayerDocument document;
    Released<FwdFX::FwdLight> light{document.Create<FwdFX::FwdLight>(FwdFX::FwdLight::kClassId)};
    ASSERT_NE(light.get(), nullptr);
    Fwd::LightNode& engine = light->GetLight();
    // Shadow map sizes are held to 128..8192.
    const std::pair<const char*, uint32_t> sizes[] = {{"100000", 8192u}, {"0", 128u}, {"-5", 128u}, {"512", 512u}};
    for (const auto& [text, size] : sizes) {
        Edit(light.get(), "Shadows", "Shadow Map Size", text);
        EXPECT_EQ(engine.m_shadowMapSize, size) << text;
    }
    Edit(light.get(), "Attributes", "Light Type", "1");
    Edit(light.get(), "Shadows", "Casts Shadows", "1");
    Edit(light.get(), "Shadows", "Post Filter", "0");
    Edit(light.get(), "Attributes", "Disable Cone Attenuation", "3");
    Edit(light.get(), "Attributes", "Brightness", "2.5");
    Edit(light.get(), "Attributes", "Colour", "0.25,0.5,0.75,1");
    Edit(light.get(), "Shadows", "Z Bias", "0.125");
    EXPECT_EQ(engine.m_lightType, 1);
    EXPECT_TRUE(engine.m_castsShadows);
    EXPECT_FALSE(engine.m_postFilter);
    EXPECT_TRUE(engine.m_disableConeAttenuation);
    EXPECT_FLOAT_EQ(EnvelopeValue(engine, "Brightness"), 2.5f);
    EXPECT_FLOAT_EQ(EnvelopeValue(engine, "Colour R"), 0.25f);
    EXPECT_FLOAT_EQ(EnvelopeValue(engine, "Colour G"), 0.5f);
    EXPECT_FLOAT_EQ(EnvelopeValue(engine, "Colour B"), 0.75f);
    EXPECT_FLOAT_EQ(EnvelopeValue(engine, "Light Z Bias"), 0.125f);

    // Keyframes of a bound property drive the engine envelope.
    auto* brightness = Number(light.get(), "Attributes", "Brightness");
    ASSERT_NE(brightness, nullptr);
    const float first = 0.0f;
    const float later = 4.0f;
    brightness->SetValuesAtTime(0, &first, true, 3, true);
    brightness->SetValuesAtTime(100, &later, true, 3, true);
    Orvane::Core::Envelope* envelope = engine.FindEnvelope("Brightness");
    ASSERT_NE(envelope, nullptr);
    EXPECT_EQ(envelope->GetKeyframe(), brightness->GetKeyframe());
    EXPECT_FLOAT_EQ(envelope->Evaluate(0.5f), 2.0f);

    // Area: "Raytraced" brings ray-traced shadows, "Double Sided" lights both sides.
    Released<FwdFX::FwdAreaLight> area{document.Create<FwdFX::FwdAreaLight>(FwdFX::FwdAreaLight::kClassId)};
    ASSERT_NE(area.get(), nullptr);
    Edit(area.get(), "Attributes", "Raytraced", "1");
    Edit(area.get(), "Attributes", "Double Sided", "1");
    EXPECT_TRUE(area->GetLight().m_castsShadows);
    EXPECT_EQ(area->GetLight().m_shadowMapType, 6);
    EXPECT_FALSE(area->GetLight().m_singleSided);
    Edit(area.get(), "Attributes", "Raytraced", "0");
    EXPECT_FALSE(area->GetLight().m_castsShadows);
    EXPECT_EQ(area->GetLight().m_shadowMapType, 0);

    Released<FwdFX::FwdDirectionalLight> directional{
        document.Create<FwdFX::FwdDirectionalLight>(FwdFX::FwdDirectionalLight::kClassId)};
    ASSERT_NE(directional.get(), nullptr);
    Edit(directional.get(), "Shadows", "Raytraced", "1");
    EXPECT_TRUE(directional->GetLight().m_castsShadows);
    EXPECT_TRUE(directional->GetLight().m_orthographicShadow);

    // An animated shadow-volume brightness drives the engine envelope; zero subtracts nothing.
    Released<FwdFX::FwdShadowVolume> volume{document.Create<FwdFX::FwdShadowVolume>(FwdFX::FwdShadowVolume::kClassId)};
    ASSERT_NE(volume.get(), nullptr);
    auto* strength = Number(volume.get(), "Attributes", "Brightness");
    ASSERT_NE(strength, nullptr);
    const float none = 0.0f;
    strength->SetValuesAtTime(0, &later, true, 3, true);
    strength->SetValuesAtTime(100, &none, true, 3, true);
    Orvane::Core::Envelope* volumeBrightness = volume->GetLight().FindEnvelope("Brightness");
    ASSERT_NE(volumeBrightness, nullptr);
    EXPECT_FLOAT_EQ(volumeBrightness->Evaluate(0.0f), 4.0f);
    EXPECT_FLOAT_EQ(volumeBrightness->Evaluate(1.0f), 0.0f);

    // Another renderer light given as the target is synchronised instead of the own one.
    Fwd::LightNode other;
    light->SyncEngineNode(&other);
    EXPECT_EQ(other.m_lightType, 1);
    EXPECT_EQ(other.m_shadowMapSize, 512u);
}

// A project of one layer with one node, stored at the given file version.
FX::Node* LoadAtVersion(FX::Document& document, const std::string& classId, const std::string& groups, int version)
{
    const std::string text = "<Orvane version=\"" + std::to_string(version) +
                             "\" timeBase=\"100\">\r\n\t<Scene name=\"S\">\r\n\t\t<Layer name=\"L\" guid=\"layer\">\r\n"
                             "<Effect classId=\"" +
                             classId +
                             "\" name=\"N\" guid=\"node\">\r\n\t<Time>\r\n\t<Segment start=\"0\" end=\"500\" />\r\n"
                             "\t</Time>\r\n\t<PropertyManager>\r\n" +
                             groups + "\t</PropertyManager>\r\n</Effect>\r\n\t\t</Layer>\r\n\t</Scene>\r\n</Orvane>\r\n";
    FX::LoadContext context;
    if (!FX::LoadDocumentXml(&context, &document, text.data(), text.size(), FX::DocXmlInterface::kModeFull))
        return nullptr;
    if (document.GetNumScenes() < 1 || document.GetScene(0)->GetNumLayers() < 1)
        return nullptr;
    FX::Layer* layer = document.GetScene(0)->GetLayer(0);
    return layer->GetNumNodes() == 1 ? layer->GetNode(0) : nullptr;
}

std::string Prp(const char* name, const char* value)
{
    return std::string("<PRP name=\"") + name + "\" value=\"" + value + "\">\r\n</PRP>\r\n";
}

TEST(FwdLightNodes, OldDocumentsLoadIntoTheCurrentProperties)
{
    {
        // Version 0 keeps the legacy lighting model; shadow settings stored under
        // "Attributes" land in "Shadows".
        PlayerDocument document;
        FX::Node* node = LoadAtVersion(document.Get(), FwdFX::FwdLight::kClassId,
                                       "<GRP name=\"Attributes\" expand=\"1\">\r\n" + Prp("Lighting Model", "1") +
                                           Prp("Casts Shadows", "1") + Prp("Shadow Map Size", "1024") + "</GRP>\r\n",
                                       0);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->FindProperty("Attributes", "Lighting Model")->GetValueString(), "0");
        EXPECT_EQ(LightOf(node).m_lightingModel, 0);
        EXPECT_TRUE(LightOf(node).m_castsShadows);
        EXPECT_EQ(node->FindProperty("Shadows", "Casts Shadows")->GetValueString(), "1");
        EXPECT_EQ(node->FindProperty("Shadows", "Shadow Map Size")->GetValueString(), "1024");
    }
    {
        PlayerDocument document;
        FX::Node* node = LoadAtVersion(document.Get(), FwdFX::FwdLight::kClassId,
                                       "<GRP name=\"Attributes\" expand=\"1\">\r\n" + Prp("Lighting Model", "1") +
                                           "</GRP>\r\n",
                                       1);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->FindProperty("Attributes", "Lighting Model")->GetValueString(), "1");
    }
    {
        PlayerDocument document;
        FX::Node* node = LoadAtVersion(document.Get(), FwdFX::FwdShadowVolume::kClassId,
                                       "<GRP name=\"Attributes\" expand=\"1\">\r\n" + Prp("Strength", "5") + "</GRP>\r\n",
                                       1);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->FindProperty("Attributes", "Brightness")->GetValueString(), "5.000000");
    }
    {
        PlayerDocument document;
        FX::Node* node =
            LoadAtVersion(document.Get(), FwdFX::FwdDirectionalLight::kClassId,
                          "<GRP name=\"Shadows\" expand=\"1\">\r\n" + Prp("Casts Shadows", "1") + "</GRP>\r\n", 1);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->FindProperty("Shadows", "Raytraced")->GetValueString(), "1");
    }
}

TEST(FwdLightNodes, RequirementCheckReadsTheLayerRoot)
{
    PlayerDocument document;
    MessageCapture messages;
    document.Get().SetMessageSink(&messages);
    RootLayer layer;
    auto* light = document.Create<FwdFX::FwdLight>(FwdFX::FwdLight::kClassId);
    ASSERT_NE(light, nullptr);
    light->AddRef();
    layer.Add(light);
    Released<FwdFX::FwdLight> held{light};
    Fwd::Scene& scene = layer.Root()->GetFwdScene();

    // Without deferred rendering: the warning, the shadow map type left alone.
    scene.m_deferredRendering = 0;
    scene.m_raytracing = 1;
    light->CheckRequirements();
    ASSERT_EQ(messages.m_messages.size(), 1u);
    EXPECT_EQ(messages.m_messages[0].first, "Light");
    EXPECT_EQ(messages.m_messages[0].second,
              "Deferred Rendering must be turned on in the root node for shadows, IES profiles and projection "
              "images to work.");
    EXPECT_EQ(light->FindProperty("Shadows", "Shadow Map Type")->GetValueString(), "0");

    // Deferred without ray tracing: silent, untouched.
    scene.m_deferredRendering = 1;
    scene.m_raytracing = 0;
    light->CheckRequirements();
    EXPECT_EQ(messages.m_messages.size(), 1u);
    EXPECT_EQ(light->FindProperty("Shadows", "Shadow Map Type")->GetValueString(), "0");

    // Both: ray-traced shadows, also on the engine light.
    scene.m_raytracing = 1;
    light->CheckRequirements();
    EXPECT_EQ(messages.m_messages.size(), 1u);
    EXPECT_EQ(light->FindProperty("Shadows", "Shadow Map Type")->GetValueString(), "6");
    EXPECT_EQ(light->GetLight().m_shadowMapType, 6);

    // A light outside any layer warns as well.
    Released<FwdFX::FwdLight> loose{document.Create<FwdFX::FwdLight>(FwdFX::FwdLight::kClassId)};
    loose->CheckRequirements();
    EXPECT_EQ(messages.m_messages.size(), 2u);
    document.Get().SetMessageSink(nullptr);
}

// One question about one property of one node kind, and the answer expected.
struct InfoCase {
    int kind; // 0 Light, 1 Ambient, 2 Area, 3 Shadow Volume, 4 Directional
    int32_t query;
    const char* group;
    const char* name;
    bool answered;
    std::string expected; // options text, widget or range "min..max", resource id, "1"/"0" enabled
};

std::string AnswerText(const Answer& answer)
{
    if (!answer.answered)
        return "";
    const FX::PropertyInfoRequest& r = answer.request;
    switch (r.m_infoType) {
    case FX::kInfoOptions:
        return OptionsText(r.m_options);
    case FX::kInfoWidget:
        return std::to_string(r.m_widget);
    case FX::kInfoRange: {
        char text[64];
        std::snprintf(text, sizeof text, "%g..%g", r.m_rangeMin, r.m_rangeMax);
        return text;
    }
    case FX::kInfoResourceTypes:
        return r.m_resourceClassIds.GetCount() == 1 ? r.m_resourceClassIds.At(0)[0] : "?";
    case FX::kInfoEnabled:
        return r.m_enabled ? "1" : "0";
    case FX::kInfoAnimatable:
        return r.m_animatable ? "1" : "0";
    default:
        return "?";
    }
}

TEST(FwdLightNodes, PropertyQuestionsAreAnsweredFromTheFamilyVocabulary)
{
    PlayerDocument document;
    RootLayer layer;
    const char* ids[] = {FwdFX::FwdLight::kClassId, FwdFX::FwdAmbientLight::kClassId, FwdFX::FwdAreaLight::kClassId,
                         FwdFX::FwdShadowVolume::kClassId, FwdFX::FwdDirectionalLight::kClassId};
    FX::Node* nodes[5] = {};
    for (int i = 0; i < 5; ++i) {
        nodes[i] = document.Create<FX::Effect>(ids[i]);
        ASSERT_NE(nodes[i], nullptr);
        layer.Add(nodes[i]);
    }
    Fwd::Scene& scene = layer.Root()->GetFwdScene();
    scene.m_deferredRendering = 0;
    scene.m_raytracing = 0;

    const std::string disabledRayTraced =
        "0=PCF (Standard);1=Variance (Soft);3=Sharp Shadow Map;6=Ray Traced (Disabled - turn on Raytracing in Root);";
    const InfoCase cases[] = {
        // Option lists.
        {0, FX::kInfoOptions, "Attributes", "Light Type", true, "2=Spot;1=Omni;"},
        {0, FX::kInfoOptions, "Shadows", "Shadow Map Type", true, disabledRayTraced},
        {0, FX::kInfoOptions, "Shadows", "Casts Shadows", true, "0=No;1=Yes;"},
        {0, FX::kInfoOptions, "Attributes", "Lighting Model", true, "0=Legacy;1=Physically Based;"},
        {0, FX::kInfoOptions, "Shadows", "Penumbra Softness Mode", true, "0=Constant;1=Varying;"},
        {0, FX::kInfoOptions, "Attributes", "Falloff Mode", true,
         "0=Inner / Outer Radius (Legacy);1=Inv-Squared Distance (Physical);"},
        {1, FX::kInfoOptions, "Attributes", "Falloff Mode", true,
         "0=Inner / Outer Radius (Legacy);1=Inv-Squared Distance (Physical);"},
        {3, FX::kInfoOptions, "Attributes", "Falloff Mode", false, ""}, // not declared: no property to ask
        // Widgets.
        {0, FX::kInfoWidget, "Shadows", "Post Filter", true, "7"},
        {0, FX::kInfoWidget, "Attributes", "Colour", true, "1"},
        {0, FX::kInfoWidget, "Attributes", "Light Type", true, "3"},
        {1, FX::kInfoWidget, "Attributes", "Falloff Mode", true, "3"},
        {2, FX::kInfoWidget, "Attributes", "Double Sided", true, "7"},
        {2, FX::kInfoWidget, "Attributes", "Raytraced", true, "7"},
        {4, FX::kInfoWidget, "Shadows", "Raytraced", true, "7"},
        {3, FX::kInfoWidget, "Attributes", "Colour", true, "1"},
        // Ranges.
        {0, FX::kInfoRange, "Attributes", "Light Cone Angle", true, "0..180"},
        {2, FX::kInfoRange, "Shadows", "Raytraced Shadow Samples", true, "1..64"},
        {4, FX::kInfoRange, "Shadows", "Raytraced Shadow Samples", true, "1..64"},
        // Resources.
        {0, FX::kInfoResourceTypes, "Attributes", "Projection Image", true, "D0A4CD06-9DB6-4a28-BF94-810233742698"},
        {0, FX::kInfoResourceTypes, "Attributes", "IES Profile", true, "46090D0A-7CF9-47CE-948C-787EB36A84D4"},
        // Enabled states, spot light without shadows and without deferred rendering.
        {0, FX::kInfoEnabled, "Shadows", "Casts Shadows", true, "0"},
        {0, FX::kInfoEnabled, "Shadows", "Shadow Softness", true, "0"},
        {0, FX::kInfoEnabled, "Attributes", "Light Cone Angle", true, "1"},
        {0, FX::kInfoEnabled, "Attributes", "Attenuation Distance", true, "1"},
        {1, FX::kInfoEnabled, "Attributes", "Falloff Power", true, "1"},
        {2, FX::kInfoEnabled, "Attributes", "Raytraced", true, "0"},
        {2, FX::kInfoEnabled, "Shadows", "Z Bias", true, "0"},
        {4, FX::kInfoEnabled, "Shadows", "Raytraced", true, "0"},
    };
    for (const InfoCase& c : cases) {
        FX::Node* node = nodes[c.kind];
        if (!node->FindProperty(c.group, c.name)) {
            EXPECT_FALSE(c.answered) << c.kind << " " << c.name << " is not declared";
            continue;
        }
        Answer answer;
        Ask(node, c.query, c.group, c.name, answer);
        EXPECT_EQ(answer.answered, c.answered) << c.kind << " " << c.name << " query " << c.query;
        EXPECT_EQ(AnswerText(answer), c.expected) << c.kind << " " << c.name << " query " << c.query;
    }

    // The vocabulary also answers names a kind does not declare: the Light's own
    // properties asked of the other kinds show which option lists each kind offers.
    struct Foreign {
        int kind;
        const char* group;
        const char* name;
        bool offered;
    };
    const Foreign foreign[] = {
        {1, "Attributes", "Light Type", false},     {2, "Attributes", "Light Type", false},
        {1, "Shadows", "Shadow Map Type", false},   {4, "Shadows", "Shadow Map Type", false},
        {1, "Attributes", "Lighting Model", true},  {3, "Attributes", "Lighting Model", false},
        {3, "Attributes", "Falloff Mode", true},    {4, "Shadows", "Penumbra Softness Mode", true},
        {3, "Shadows", "Casts Shadows", false},
    };
    for (const Foreign& f : foreign) {
        FX::PropertyInfoRequest request(FX::kInfoOptions, nodes[0]->FindProperty(f.group, f.name));
        ASSERT_NE(request.m_property, nullptr) << f.name;
        nodes[f.kind]->GetPropertyInfo(request);
        EXPECT_EQ(request.m_options.GetCount() > 0, f.offered) << f.kind << " " << f.name;
    }

    // With deferred rendering and ray tracing on, and shadows cast.
    scene.m_deferredRendering = 1;
    scene.m_raytracing = 1;
    Edit(nodes[0], "Shadows", "Casts Shadows", "1");
    Edit(nodes[2], "Attributes", "Raytraced", "1");
    Edit(nodes[0], "Attributes", "Light Type", "1");
    const InfoCase lit[] = {
        {0, FX::kInfoOptions, "Shadows", "Shadow Map Type", true,
         "0=PCF (Standard);1=Variance (Soft);3=Sharp Shadow Map;6=Ray Traced;"},
        {0, FX::kInfoEnabled, "Shadows", "Casts Shadows", true, "1"},
        {0, FX::kInfoEnabled, "Shadows", "Shadow Map Size", true, "1"},
        {0, FX::kInfoEnabled, "Shadows", "Raytraced Shadow Samples", true, "0"},
        {0, FX::kInfoEnabled, "Shadows", "Shadow Softness", true, "1"},
        // Omni: the cone and projection are disabled, the attenuation stays.
        {0, FX::kInfoEnabled, "Attributes", "Light Cone Angle", true, "0"},
        {0, FX::kInfoEnabled, "Attributes", "Projection Image", true, "0"},
        {0, FX::kInfoEnabled, "Attributes", "Attenuation Distance", true, "1"},
        {2, FX::kInfoEnabled, "Attributes", "Raytraced", true, "1"},
        {2, FX::kInfoEnabled, "Shadows", "Z Bias", true, "1"},
        {4, FX::kInfoEnabled, "Shadows", "Raytraced", true, "1"},
        {4, FX::kInfoEnabled, "Shadows", "Z Bias", true, "0"},
    };
    for (const InfoCase& c : lit) {
        Answer answer;
        Ask(nodes[c.kind], c.query, c.group, c.name, answer);
        EXPECT_EQ(answer.answered, c.answered) << c.kind << " " << c.name << " query " << c.query;
        EXPECT_EQ(AnswerText(answer), c.expected) << c.kind << " " << c.name << " query " << c.query;
    }
    Edit(nodes[0], "Shadows", "Shadow Map Type", "6");
    Answer samples;
    Ask(nodes[0], FX::kInfoEnabled, "Shadows", "Raytraced Shadow Samples", samples);
    EXPECT_TRUE(samples.request.m_enabled);
    // The cone values still reach an omni light.
    Edit(nodes[0], "Attributes", "Light Cone Angle", "45");
    EXPECT_FLOAT_EQ(EnvelopeValue(LightOf(nodes[0]), "Light Cone Angle"), 45.0f);
}

TEST(FwdApplyBakedLightmapNode, DefaultsKeysAndQuestions)
{
    PlayerDocument document;
    Released<FwdFX::FwdApplyBakedLightmap> node{
        document.Create<FwdFX::FwdApplyBakedLightmap>(FwdFX::FwdApplyBakedLightmap::kClassId)};
    ASSERT_NE(node.get(), nullptr);
    EXPECT_STREQ(node->GetTypeName(), "Apply Baked Lightmap");
    EXPECT_EQ(node->GetName(), "Apply Baked Lightmap");
    const std::pair<const char*, const char*> defaults[] = {
        {"Lightmap Animation", "0"}, {"Apply Type", "0"}, {"Brightness", "1.000000"}, {"Contrast", "1.000000"}};
    for (const auto& [name, value] : defaults) {
        FX::Property* property = node->FindProperty("Attributes", name);
        ASSERT_NE(property, nullptr) << name;
        EXPECT_EQ(property->GetValueString(), value) << name;
    }
    auto* engine = static_cast<Fwd::ApplyBakedLightmapNode*>(node->GetEngineNode());
    EXPECT_EQ(engine->m_applyMode, 0);
    EXPECT_EQ(engine->m_animation, nullptr);

    // Keys of "Brightness" and "Contrast" drive the engine envelopes frame by frame.
    auto* brightness = Number(node.get(), "Attributes", "Brightness");
    auto* contrast = Number(node.get(), "Attributes", "Contrast");
    ASSERT_TRUE(brightness && contrast);
    const float zero = 0.0f;
    const float ten = 10.0f;
    brightness->SetValuesAtTime(0, &zero, true, 3, true);
    brightness->SetValuesAtTime(100, &ten, true, 3, true);
    contrast->SetValuesAtTime(0, &ten, true, 3, true);
    FX::UpdateContext frame;
    node->Update(frame);
    Orvane::Core::Envelope* engineBrightness = engine->FindEnvelope("Brightness");
    Orvane::Core::Envelope* engineContrast = engine->FindEnvelope("Contrast");
    ASSERT_TRUE(engineBrightness && engineContrast);
    EXPECT_EQ(engineBrightness->GetKeyframe(), brightness->GetKeyframe());
    EXPECT_EQ(engineContrast->GetKeyframe(), contrast->GetKeyframe());
    EXPECT_FLOAT_EQ(engineBrightness->Evaluate(0.5f), 5.0f);
    // A value typed later (keys removed) reaches the engine on the next frame.
    brightness->SetKeyframeTrack(nullptr);
    brightness->SetValueString("3");
    node->Update(frame);
    EXPECT_FLOAT_EQ(engineBrightness->Evaluate(0.5f), 3.0f);

    Answer animatable;
    Ask(node.get(), FX::kInfoAnimatable, "Attributes", "Apply Type", animatable);
    EXPECT_TRUE(animatable.answered);
    EXPECT_FALSE(animatable.request.m_animatable);
    Answer options;
    Ask(node.get(), FX::kInfoOptions, "Attributes", "Apply Type", options);
    EXPECT_EQ(OptionsText(options.request.m_options), "0=Diffuse Lightmap;1=Diffuse Projected Lightmap;");
    Answer widget;
    Ask(node.get(), FX::kInfoWidget, "Attributes", "Apply Type", widget);
    EXPECT_EQ(widget.request.m_widget, FX::kWidgetDropDown);
    Answer resource;
    Ask(node.get(), FX::kInfoResourceTypes, "Attributes", "Lightmap Animation", resource);
    ASSERT_EQ(resource.request.m_resourceClassIds.GetCount(), 1u);
    EXPECT_STREQ(resource.request.m_resourceClassIds.At(0)[0], "8FDF082E-029A-4EA9-9906-7E04CC03D0B0");
    Answer brightnessAnimatable;
    Ask(node.get(), FX::kInfoAnimatable, "Attributes", "Brightness", brightnessAnimatable);
    EXPECT_TRUE(!brightnessAnimatable.answered || brightnessAnimatable.request.m_animatable);
}

} // namespace FwdLightNodesTests
