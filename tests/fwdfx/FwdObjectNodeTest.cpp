// The "3D Object" framework node: the object, layer and shader it hands its engine node, the
// material groups of the drawn layer, its option lists and info text, and the compiled
// uber-shader file it writes on request and as a project resource.
#include "FwdNodeTestUtil.h"
#include "resource/LwoTestSupport.h"

#include "Core/System/FileStream.h"
#include "FXBase/Application/ResourceManager.h"
#include "FXBase/Application/UpdateContext.h"
#include "FXBase/Material/MaterialOverlay.h"
#include "FXBase/Material/MaterialPropertyGroup.h"
#include "FXBase/Property/PropertyGroup.h"
#include "fwd/ObjectLayer.h"
#include "fwd/BasePostProcessNode.h"
#include "fwd/ObjectNode.h"
#include "fwd/RigidBodyNode.h"
#include "fwd/VideoProcessingBaseNode.h"
#include "fwd/Shader.h"
#include "fwdfx/FwdCompiledUbershaderResource.h"
#include "fwdfx/FwdObjectNode.h"
#include "fwdfx/FwdObjectResource.h"
#include "fwdfx/ShaderResource.h"
#include "fwdfx/UberShaderResource.h"
#include "fwdfx/LoadCompiledUbershaderResource.h"
#include "platform/window/OpenFileDialog.h"
#include "resource/Object.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace FwdObjectNodeTests {

namespace FX = Orvane::FXBase;
namespace Fwd = Orvane::Fwd;
namespace FwdFX = Orvane::FwdFX;
namespace Res = Orvane::OrvaneResource;
using FwdFX::Testing::Answer;
using FwdFX::Testing::Ask;
using FwdFX::Testing::Edit;
using FwdFX::Testing::OptionsText;
using FwdFX::Testing::PlayerDocument;
using Orvane::Test::LwoBuilder;

constexpr const char* kObjectId = "CEE5226F-0FCB-4DB0-B20F-5C8D4759B7C1";

// Three layers: layer 1 draws "Metal" and "Glass" and has a weight map and a UV set; layer
// 2 draws "METAL" and "Wood" and has two UV sets; layer 3 draws nothing.
std::vector<uint8_t> TeapotBytes(const char* first, const char* second, const char* third)
{
    LwoBuilder b;
    b.Tags({"Metal", "Glass", "METAL", "Wood"});
    b.Layer(0, first).Points({0, 0, 0, 1, 0, 0, 0, 1, 0});
    b.Begin("VMAP").ID("WGHT").U2(1).S0("Spout Weight").VX(0).F4(1.0f).End();
    b.Begin("VMAP").ID("TXUV").U2(2).S0("Body UV").VX(0).F4(0.0f).F4(0.0f).End();
    b.Faces({{0, 1, 2}, {0, 2, 1}});
    b.PolygonTags("SURF", {{0, 0}, {1, 1}});
    b.Layer(1, second).Points({0, 0, 1, 1, 0, 1, 0, 1, 1});
    b.Begin("VMAP").ID("TXUV").U2(2).S0("Lid UV").VX(0).F4(0.0f).F4(0.0f).End();
    b.Begin("VMAP").ID("TXUV").U2(2).S0("Lid Detail").VX(1).F4(1.0f).F4(0.0f).End();
    b.Faces({{0, 1, 2}, {0, 2, 1}});
    b.PolygonTags("SURF", {{0, 2}, {1, 3}});
    b.Begin("LAYR").U2(2).U2(0).F4s({0.5f, 1.5f, -2.0f}).S0(third).End();
    b.Points({0, 0, 2, 1, 0, 2, 0, 1, 2});
    b.Begin("SURF").S0("Metal").S0("");
    b.Sub("COLR").F4s({0.8f, 0.4f, 0.2f}).VX(0).EndSub();
    b.End();
    return b.Bytes();
}

// Objects get the renderer's layers, as through the program's loader.
class RendererLayers : public Res::ObjectLoader {
public:
    Res::ObjectLayer* CreateLayer() override { return new Fwd::ObjectLayer(); }
};

// An object node of the player's factories in a current document, with object resources.
class ObjectNodeFixture : public ::testing::Test {
protected:
    void SetUp() override { Make(true); }
    void TearDown() override
    {
        if (m_node)
            m_node->Release();
        std::error_code ignored;
        if (!m_folder.empty())
            std::filesystem::remove_all(m_folder, ignored);
    }
    void Make(bool initialise)
    {
        if (m_node)
            m_node->Release();
        m_node = m_document.Create<FwdFX::FwdObjectNode>(kObjectId, initialise);
        ASSERT_NE(m_node, nullptr);
    }
    Fwd::ObjectNode& Engine() { return m_node->GetObjectEngineNode(); }
    FX::ResourceManager& Resources() { return *m_document.Get().GetResourceManager(); }

    // An object resource of the document; answers its id.
    uint32_t AddObject(const char* path, const char* first = "Body", const char* second = "Lid",
                       const char* third = "Spout")
    {
        const std::vector<uint8_t> bytes = TeapotBytes(first, second, third);
        auto* object = new Res::Object();
        RendererLayers loader;
        EXPECT_TRUE(object->LoadLightWaveFromMemory(bytes.data(), bytes.size(), &loader));
        object->SetPath(path);
        auto* resource = new FwdFX::FwdObjectResource(nullptr);
        resource->SetObject(object);
        object->Release();
        return Add(resource);
    }
    uint32_t Add(FX::Resource* resource)
    {
        const uint32_t id = Resources().GetFreeResourceId();
        resource->SetId(id);
        Resources().AddResource(resource);
        resource->Release();
        return id;
    }
    std::string Folder()
    {
        if (m_folder.empty()) {
            m_folder = std::filesystem::temp_directory_path() / ("orvane_object_node_" + std::to_string(::getpid()));
            std::filesystem::create_directories(m_folder);
        }
        return m_folder.string();
    }
    std::string MaterialNames()
    {
        std::string names;
        const FX::PropertyGroup* materials = m_node->FindGroup("Materials");
        for (uint32_t i = 0; materials && i < materials->GetNumGroups(); ++i)
            names += materials->GetGroup(i)->GetName() + ";";
        return names;
    }

    PlayerDocument m_document;
    FwdFX::FwdObjectNode* m_node = nullptr;
    std::filesystem::path m_folder;
};

std::vector<uint8_t> ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

uint32_t Word(const std::vector<uint8_t>& bytes, size_t at)
{
    return static_cast<uint32_t>(bytes[at]) | static_cast<uint32_t>(bytes[at + 1]) << 8 |
           static_cast<uint32_t>(bytes[at + 2]) << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}

TEST_F(ObjectNodeFixture, RowPropertiesAndEngineNode)
{
    EXPECT_EQ(m_node->GetName(), "3D Object");
    EXPECT_STREQ(m_node->GetTypeName(), "Object");
    EXPECT_EQ(m_node->GetClassInfo().m_name, "3D Object");
    EXPECT_EQ(m_node->GetClassInfo().m_category, "Geometry");
    EXPECT_TRUE(m_node->IsStarted());
    EXPECT_TRUE(Engine().IsKindOf(Fwd::ObjectNode::kTypeId));
    EXPECT_EQ(Engine().GetTypeId(), 3u * 211u);
    auto* constructed = static_cast<FwdFX::FwdObjectNode*>(FwdFX::FwdNodeCatalogue(5, 2));
    EXPECT_EQ(constructed->GetColour(), 0xAAAAFFu);
    EXPECT_EQ(constructed->GetName(), "");
    EXPECT_FALSE(constructed->IsStarted());
    constructed->Release();

    std::string declared;
    for (const char* groupName : {"Attributes", "UV Sets", "Point-Level Animation", "UV Output", "Physics Attributes"}) {
        const FX::PropertyGroup* group = m_node->FindGroup(groupName);
        ASSERT_NE(group, nullptr) << groupName;
        declared += std::string(groupName) + (group->IsExpanded() ? "+" : "-") + ":";
        for (uint32_t i = 0; i < group->GetNumProperties(); ++i)
            declared += group->GetProperty(i)->GetName() + "=" + group->GetProperty(i)->GetDefaultValueText() + ";";
        declared += "\n";
    }
    EXPECT_EQ(declared,
              "Attributes+:Object=0;Layer Index=1;Collision Layer Index=0;Shader=0;Deformer Shader=0;"
              "Object Dissolve=0;Visible=1;Seen By Rays=1;Per Object Composite Alpha=1;Fertilizer Value=1;"
              "Fertilizer Back Value=0;Motion Blur Velocity Scale=1;Lit=1;Casts Shadows=1;Render Z Only=0;"
              "Culling Enabled=1;Render To Shadows Only=0;Flip Polygons=0;Subdivision Levels=0;"
              "Smoothing Iterations=0;Deformer Temporal Smoothing=0;Deformer Normal Mode=0;"
              "Tessellation Enabled=0;Max Tessellation Factor=1;Subdivision Near Distance=0;"
              "Subdivision Distance=15;Lightmap Width=256;Lightmap Height=256;Reload Materials From LWO=0;"
              "Show Weightmap=0;\n"
              "UV Sets+:Colour Texture UV Set=0;Diffuse Texture UV Set=0;\n"
              "Point-Level Animation+:Use Point-Level Animation=0;Point-Level Animation Blend Amount=1;"
              "Point-Level Animation Speed=1;Point-Level Animation Offset=0;\n"
              "UV Output-:UV Scale X=1;UV Scale Y=1;UV Offset X=0;UV Offset Y=0;\n"
              "Physics Attributes-:Friction=0.05;Bounciness=0.5;Density=1;Spin X=1;Spin Y=1;Spin Z=1;"
              "Dynamics Mode=1;Dynamics Transform For Rendering Only (Faster)=0;Rigid Body Shape=3;"
              "Rigid Body Sphere Radius=1.0;Rigid Body Box Size X=1.0;Rigid Body Box Size Y=1.0;"
              "Rigid Body Box Size Z=1.0;Rigid Body Convex Hull Mode=4;\n");
    EXPECT_EQ(m_node->FindGroup("Materials"), nullptr);
    EXPECT_TRUE(m_node->KeepsUnknownProperties());
}

TEST_F(ObjectNodeFixture, SettingsAndEnvelopesReachTheEngineNode)
{
    Edit(m_node, "Attributes", "Subdivision Levels", "-3");
    Edit(m_node, "Attributes", "Lightmap Width", "-1");
    Edit(m_node, "Attributes", "Lightmap Height", "-256");
    Edit(m_node, "Attributes", "Casts Shadows", "0");
    Edit(m_node, "Attributes", "Flip Polygons", "2");
    Edit(m_node, "Attributes", "Object Dissolve", "0.25");
    Edit(m_node, "UV Output", "UV Scale Y", "3");
    Edit(m_node, "Point-Level Animation", "Point-Level Animation Speed", "2");
    Edit(m_node, "UV Sets", "Diffuse Texture UV Set", "2");
    Edit(m_node, "Physics Attributes", "Friction", "0.75");
    Edit(m_node, "Physics Attributes", "Dynamics Transform For Rendering Only (Faster)", "1");
    Edit(m_node, "Physics Attributes", "Rigid Body Shape", "2");
    EXPECT_EQ(Engine().m_subdivisionLevels, 0);
    EXPECT_EQ(Engine().m_lightmapWidth, 0);
    EXPECT_EQ(Engine().m_lightmapHeight, 0);
    EXPECT_EQ(Engine().m_castsShadows, 0);
    EXPECT_EQ(Engine().m_flipPolygons, 1);
    EXPECT_EQ(Engine().m_diffuseTextureUVSet, 2);
    EXPECT_FLOAT_EQ(Engine().m_objectDissolve.GetDefaultValue(), 0.25f);
    EXPECT_FLOAT_EQ(Engine().m_uvScaleY.GetDefaultValue(), 3.0f);
    EXPECT_FLOAT_EQ(Engine().m_pointAnimationSpeed.GetDefaultValue(), 2.0f);
    EXPECT_FLOAT_EQ(Engine().m_physics.m_friction.GetDefaultValue(), 0.75f);
    EXPECT_EQ(Engine().m_rigidBodyShape.m_applyDynamicsToTransform, 0);
    EXPECT_EQ(Engine().m_rigidBodyShape.m_shape, 2);
    Edit(m_node, "Attributes", "Subdivision Levels", "4");
    EXPECT_EQ(Engine().m_subdivisionLevels, 4);
}

TEST_F(ObjectNodeFixture, LayerOptionsFollowTheObject)
{
    // Without an object: 64 unnamed entries, then none.
    Answer none;
    Ask(m_node, FX::kInfoOptions, "Attributes", "Layer Index", none);
    ASSERT_TRUE(none.answered);
    ASSERT_EQ(none.request.m_options.GetCount(), 65u);
    EXPECT_EQ(none.request.m_options.Get(0).m_label, "1 : <unnamed>");
    EXPECT_EQ(none.request.m_options.Get(63).m_label, "64 : <unnamed>");
    EXPECT_EQ(none.request.m_options.Get(64).m_value, 0);
    EXPECT_EQ(none.request.m_options.Get(64).m_label, "<none>");

    Edit(m_node, "Attributes", "Object", std::to_string(AddObject("C:\\objects\\teapot.lwo")));
    for (const char* name : {"Layer Index", "Collision Layer Index"}) {
        Answer layers;
        Ask(m_node, FX::kInfoOptions, "Attributes", name, layers);
        EXPECT_EQ(OptionsText(layers.request.m_options), "1=1 : Body;2=2 : Lid;3=3 : Spout;0=<none>;") << name;
    }

    // Weight maps and UV sets of the current layer.
    Answer weights;
    Ask(m_node, FX::kInfoOptions, "Attributes", "Show Weightmap", weights);
    EXPECT_EQ(OptionsText(weights.request.m_options), "0=<None>;1=Spout Weight;");
    Answer uvSets;
    Ask(m_node, FX::kInfoOptions, "UV Sets", "Colour Texture UV Set", uvSets);
    EXPECT_EQ(OptionsText(uvSets.request.m_options), "0=Body UV;");
    Edit(m_node, "Attributes", "Layer Index", "2");
    Answer weights2;
    Ask(m_node, FX::kInfoOptions, "Attributes", "Show Weightmap", weights2);
    EXPECT_EQ(OptionsText(weights2.request.m_options), "0=<None>;");
    Answer uvSets2;
    Ask(m_node, FX::kInfoOptions, "UV Sets", "Diffuse Texture UV Set", uvSets2);
    EXPECT_EQ(OptionsText(uvSets2.request.m_options), "0=Lid UV;1=Lid Detail;");
    Edit(m_node, "Attributes", "Layer Index", "0");
    Answer noLayer;
    Ask(m_node, FX::kInfoOptions, "UV Sets", "Diffuse Texture UV Set", noLayer);
    EXPECT_EQ(OptionsText(noLayer.request.m_options), "0=<None>;");
}

TEST_F(ObjectNodeFixture, PropertyAnswers)
{
    const struct {
        int32_t kind;
        const char* group;
        const char* name;
        const char* expected;
    } cases[] = {
        {FX::kInfoOptions, "Attributes", "Casts Shadows", "0=No;1=Yes;"},
        {FX::kInfoOptions, "Attributes", "Reload Materials From LWO", "0=No;1=Yes;"},
        {FX::kInfoOptions, "Attributes", "Deformer Normal Mode", "0=Smooth;1=Flat;"},
        {FX::kInfoOptions, "Physics Attributes", "Rigid Body Shape",
         "0=Sphere;2=Box;1=Plane;3=3D Object (Convex Hull);4=3D Object (Use Original Geometry);"},
    };
    for (const auto& c : cases) {
        Answer answer;
        Ask(m_node, c.kind, c.group, c.name, answer);
        EXPECT_TRUE(answer.answered) << c.name;
        EXPECT_EQ(OptionsText(answer.request.m_options), c.expected) << c.name;
    }
    for (const char* name : {"Lit", "Flip Polygons", "Layer Index", "Show Weightmap", "Deformer Normal Mode"}) {
        Answer widget;
        Ask(m_node, FX::kInfoWidget, "Attributes", name, widget);
        EXPECT_EQ(widget.request.m_widget, FX::kWidgetDropDown) << name;
    }
    Answer range;
    Ask(m_node, FX::kInfoRange, "Attributes", "Subdivision Distance", range);
    EXPECT_EQ(range.request.m_rangeMax, 1000.0f);
    Answer object;
    Ask(m_node, FX::kInfoResourceTypes, "Attributes", "Object", object);
    ASSERT_EQ(object.request.m_resourceClassIds.GetCount(), 1u);
    EXPECT_STREQ(*object.request.m_resourceClassIds.At(0), "54E76DCB-6A9D-4835-B70E-E8C0F8C47DDA");
    Answer deformer;
    Ask(m_node, FX::kInfoResourceTypes, "Attributes", "Deformer Shader", deformer);
    EXPECT_STREQ(*deformer.request.m_resourceClassIds.At(0), "758CADC4-212C-43dc-BC58-25A46F00C252");
    Answer exposable;
    Ask(m_node, FX::kInfoExposable, "Attributes", "Layer Index", exposable);
    EXPECT_TRUE(exposable.answered);
    EXPECT_FALSE(exposable.request.m_exposable);
    // Point-level animation settings are for layers that carry point-level data.
    Answer plain;
    Ask(m_node, FX::kInfoEnabled, "Point-Level Animation", "Point-Level Animation Speed", plain);
    EXPECT_TRUE(plain.answered);
    EXPECT_FALSE(plain.request.m_enabled);
    // Outside a rigid-body simulation, the physics group is not editable; under a root it
    // is, the dimensions by shape.
    for (const char* name : {"Density", "Dynamics Mode", "Rigid Body Convex Hull Mode"}) {
        Answer physics;
        Ask(m_node, FX::kInfoEnabled, "Physics Attributes", name, physics);
        EXPECT_TRUE(physics.answered) << name;
        EXPECT_FALSE(physics.request.m_enabled) << name;
    }
    Fwd::RigidBodyRootNode root;
    Engine().AddParent(&root);
    Answer density;
    Ask(m_node, FX::kInfoEnabled, "Physics Attributes", "Density", density);
    EXPECT_TRUE(density.request.m_enabled);
    Answer hull;
    Ask(m_node, FX::kInfoEnabled, "Physics Attributes", "Rigid Body Convex Hull Mode", hull);
    EXPECT_TRUE(hull.request.m_enabled);
    Answer radius;
    Ask(m_node, FX::kInfoEnabled, "Physics Attributes", "Rigid Body Sphere Radius", radius);
    EXPECT_FALSE(radius.request.m_enabled);
    Engine().RemoveParent(&root);
}

TEST_F(ObjectNodeFixture, InfoText)
{
    m_node->SetName("");
    EXPECT_EQ(m_node->GetInfoText(), "Null Object");
    m_node->SetName("Pot");
    EXPECT_EQ(m_node->GetInfoText(), "");
    Edit(m_node, "Attributes", "Object", std::to_string(AddObject("C:\\objects\\teapot.lwo", "Body", "", "Spout")));
    Edit(m_node, "Attributes", "Layer Index", "2");
    EXPECT_EQ(m_node->GetInfoText(), " : 2, teapot.lwo");
    Edit(m_node, "Attributes", "Layer Index", "3");
    EXPECT_EQ(m_node->GetInfoText(), " : Spout, teapot.lwo");
    m_node->SetName("");
    EXPECT_EQ(m_node->GetInfoText(), "Spout, teapot.lwo");
}

TEST_F(ObjectNodeFixture, LayerSwitchRebuildsMaterialsKeepingValuesByName)
{
    const uint32_t object = AddObject("C:\\objects\\teapot.lwo");
    Edit(m_node, "Attributes", "Object", std::to_string(object));
    EXPECT_EQ(Engine().GetObject()->GetPath(), "C:\\objects\\teapot.lwo");
    EXPECT_EQ(MaterialNames(), "Metal;Glass;");
    const FX::PropertyGroup* materials = m_node->FindGroup("Materials");
    ASSERT_NE(materials, nullptr);
    EXPECT_FALSE(materials->IsExpanded());
    // The group starts from the material's loaded colour.
    FX::PropertyGroup* metal = materials->FindGroup("Metal");
    ASSERT_NE(metal, nullptr);
    EXPECT_EQ(metal->FindProperty("Colour")->GetValueString(), "0.800000,0.400000,0.200000,1.000000");
    metal->FindProperty("Colour")->SetValueString("0.1,0.2,0.3,1");
    m_node->OnPropertyChanged(metal->FindProperty("Colour"));
    // Bound into the engine's overlay of that material.
    ASSERT_EQ(m_node->GetNumMaterialOverlays(), 2u);
    const Fwd::ObjectNode::MaterialOverlay* overlay = Engine().GetMaterialOverlay(0);
    ASSERT_NE(overlay, nullptr);
    EXPECT_FLOAT_EQ(overlay->m_properties.m_diffuseColour.m_channels[1].GetDefaultValue(), 0.2f);

    Edit(m_node, "Attributes", "Layer Index", "2");
    EXPECT_EQ(MaterialNames(), "METAL;Wood;");
    const FX::PropertyGroup* upper = m_node->FindGroup("Materials")->FindGroup("METAL");
    ASSERT_NE(upper, nullptr);
    EXPECT_EQ(upper->FindProperty("Colour")->GetValueString(), "0.100000,0.200000,0.300000,1.000000");
    // Another material starts from its own settings.
    const Res::ObjectSurface* wood = m_node->GetMaterialOverlay(1)->GetMaterial();
    EXPECT_EQ(wood->m_name, "Wood");
    EXPECT_FLOAT_EQ(static_cast<FX::PropertyNumber*>(
                        m_node->FindGroup("Materials")->FindGroup("Wood")->FindProperty("Colour"))
                        ->GetValue(0),
                    wood->m_material.m_colour[0]);

    // A layer without materials has no group; the node turns about the layer's pivot.
    Edit(m_node, "Attributes", "Layer Index", "3");
    EXPECT_EQ(m_node->FindGroup("Materials"), nullptr);
    EXPECT_EQ(m_node->GetNumMaterialOverlays(), 0u);
    EXPECT_EQ(Engine().m_pivotMatrix.m[3][0], 0.5f);
    EXPECT_EQ(Engine().m_pivotMatrix.m[3][1], 1.5f);
    EXPECT_EQ(Engine().m_pivotMatrix.m[3][2], -2.0f);
    // No object, no materials.
    Edit(m_node, "Attributes", "Layer Index", "1");
    Edit(m_node, "Attributes", "Object", "0");
    EXPECT_EQ(Engine().GetObject(), nullptr);
    EXPECT_EQ(m_node->FindGroup("Materials"), nullptr);
}

TEST_F(ObjectNodeFixture, ReloadMaterialsRestoresTheLoadedSettingsAndReadsZero)
{
    Edit(m_node, "Attributes", "Object", std::to_string(AddObject("C:\\objects\\teapot.lwo")));
    Res::ObjectSurface* metal = m_node->GetMaterialOverlay(0)->GetMaterial();
    ASSERT_NE(metal, nullptr);
    metal->m_material.m_colour[0] = 0.0f;
    metal->m_material.m_roughness = 0.9f;
    Edit(m_node, "Attributes", "Reload Materials From LWO", "1");
    EXPECT_FLOAT_EQ(metal->m_material.m_colour[0], 0.8f);
    EXPECT_FLOAT_EQ(metal->m_material.m_roughness, metal->m_loadedMaterial.m_roughness);
    EXPECT_EQ(m_node->FindProperty("Attributes", "Reload Materials From LWO")->GetValueString(), "0");
}

TEST_F(ObjectNodeFixture, ChangesActOnlyOnceStartedExceptTheShader)
{
    Make(false);
    EXPECT_FALSE(m_node->IsStarted());
    const uint32_t object = AddObject("C:\\objects\\teapot.lwo");
    Edit(m_node, "Attributes", "Object", std::to_string(object));
    EXPECT_EQ(Engine().GetObject(), nullptr);
    EXPECT_EQ(m_document.Get().GetNumExposedProperties(), 0u);
    // The shader notification applies object and layer and builds the groups, but leaves
    // the exposed lists alone.
    Edit(m_node, "Attributes", "Shader", "0");
    ASSERT_NE(Engine().GetObject(), nullptr);
    EXPECT_EQ(MaterialNames(), "Metal;Glass;");
    EXPECT_EQ(m_document.Get().GetNumExposedProperties(), 0u);
    // Started (by the first update as by initialisation): every rebuild refreshes them.
    m_node->Update(FX::UpdateContext());
    EXPECT_TRUE(m_node->IsStarted());
    Edit(m_node, "Attributes", "Layer Index", "2");
    EXPECT_GT(m_document.Get().GetNumExposedProperties(), 0u);
    EXPECT_EQ(MaterialNames(), "METAL;Wood;");
}

TEST_F(ObjectNodeFixture, OnlyShaderResourcesReplaceTheBuiltInUberShader)
{
    ASSERT_NE(Engine().GetBuiltInUberShader(), nullptr);
    auto* effect = new FwdFX::ShaderResource(nullptr);
    const uint32_t effectId = Add(effect);
    Edit(m_node, "Attributes", "Shader", std::to_string(effectId));
    EXPECT_EQ(Engine().GetCustomShader(), nullptr);
    EXPECT_EQ(Engine().GetUberShader(), Engine().GetBuiltInUberShader());

    auto* shader = new Fwd::Shader("", 0);
    auto* resource = new FwdFX::UberShaderResource(nullptr);
    resource->SetShader(shader);
    shader->Release();
    Edit(m_node, "Attributes", "Shader", std::to_string(Add(resource)));
    EXPECT_EQ(Engine().GetCustomShader(), shader);
    Edit(m_node, "Attributes", "Shader", "0");
    EXPECT_EQ(Engine().GetUberShader(), Engine().GetBuiltInUberShader());
}

TEST(FwdObjectNodeFile, LoadingAppliesTheObjectAtTheShaderNotification)
{
    PlayerDocument document;
    const std::vector<uint8_t> bytes = TeapotBytes("Body", "Lid", "Spout");
    auto* object = new Res::Object();
    RendererLayers loader;
    ASSERT_TRUE(object->LoadLightWaveFromMemory(bytes.data(), bytes.size(), &loader));
    auto* resource = new FwdFX::FwdObjectResource(nullptr);
    resource->SetObject(object);
    object->Release();
    resource->SetId(1);
    document.Get().GetResourceManager()->AddResource(resource);
    resource->Release();

    FX::Node* loaded = FwdFX::Testing::LoadSingleNode(
        document.Get(), kObjectId,
        "\t\t<GRP name=\"Attributes\">\n"
        "\t\t\t<PRP name=\"Object\" propertyType=\"2\" value=\"1\">\n\t\t\t</PRP>\n"
        "\t\t\t<PRP name=\"Layer Index\" propertyType=\"1\" numChannels=\"1\" value=\"2\">\n\t\t\t</PRP>\n"
        "\t\t\t<PRP name=\"Shader\" propertyType=\"2\" value=\"0\">\n\t\t\t</PRP>\n"
        "\t\t</GRP>\n"
        "\t\t<GRP name=\"Materials\">\n\t\t<GRP name=\"Wood\">\n"
        "\t\t\t<PRP name=\"Alpha\" propertyType=\"1\" numChannels=\"1\" value=\"0.5\">\n\t\t\t</PRP>\n"
        "\t\t</GRP>\n\t\t</GRP>\n");
    auto* node = dynamic_cast<FwdFX::FwdObjectNode*>(loaded);
    ASSERT_NE(node, nullptr);
    Fwd::ObjectNode& engine = node->GetObjectEngineNode();
    EXPECT_EQ(engine.GetObject(), object);
    EXPECT_EQ(engine.GetLayerIndex(), 2);
    ASSERT_NE(engine.GetCurrentLayer(), nullptr);
    EXPECT_EQ(engine.GetCurrentLayer()->m_name, "Lid");
    // The stored material value reached the group built at the notification.
    const FX::PropertyGroup* materials = node->FindGroup("Materials");
    ASSERT_NE(materials, nullptr);
    ASSERT_NE(materials->FindGroup("Wood"), nullptr);
    EXPECT_EQ(materials->FindGroup("Wood")->FindProperty("Alpha")->GetValueString(), "0.500000");
}

TEST_F(ObjectNodeFixture, BuildCompiledShadersRegistersTheWrittenFileOnce)
{
    FX::Resource* other = new FwdFX::ShaderResource(nullptr);
    other->SetId(1);
    Resources().AddResource(other);
    other->Release();
    Orvane::Core::ZipUtils::ZipFile* const mounted = reinterpret_cast<Orvane::Core::ZipUtils::ZipFile*>(0x1000);
    Orvane::Core::BaseFileStream::SetMountedArchive(mounted);
    std::vector<FX::Resource*> list;
    m_node->BuildCompiledShaders(list, Folder());
    EXPECT_EQ(Orvane::Core::BaseFileStream::GetMountedArchive(), mounted);
    Orvane::Core::BaseFileStream::SetMountedArchive(nullptr);

    const std::vector<uint8_t> bytes = ReadFile(Folder() + "/ObjNodeCompiled.ubc");
    ASSERT_GE(bytes.size(), 16u);
    EXPECT_EQ(Word(bytes, 0), 0x13371337u);
    EXPECT_EQ(Word(bytes, 4), 2u);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_STREQ(list[0]->GetTypeId(), "8F53A0B2-B3D6-4CC6-AEF5-3D50A45A08AB");
    EXPECT_EQ(list[0]->GetName(), "ObjNodeCompiled.ubc");
    EXPECT_EQ(list[0]->GetId(), 2u);
    EXPECT_EQ(Resources().FindResource(2), list[0]);
    EXPECT_EQ(list[0]->GetImporter()->FindProperty("", "Filename")->GetValueString(), "ObjNodeCompiled.ubc");
    EXPECT_EQ(list[0]->GetImporter()->GetClassId(), "6FCE1523-8F75-42E8-A22F-4AFE0F030EE0");

    // A second call with the returned list adds nothing.
    m_node->BuildCompiledShaders(list, Folder());
    EXPECT_EQ(list.size(), 1u);
    EXPECT_EQ(Resources().GetNumResources(), 2u);
}

TEST_F(ObjectNodeFixture, BuildCompiledShadersRegistersNothingWhenTheFileCannotBeWritten)
{
    // The file's place is taken by a folder, or the folder does not exist.
    std::filesystem::create_directories(Folder() + "/taken/ObjNodeCompiled.ubc");
    std::vector<FX::Resource*> list;
    m_node->BuildCompiledShaders(list, Folder() + "/taken");
    m_node->BuildCompiledShaders(list, Folder() + "/missing");
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(Resources().GetNumResources(), 0u);
}

TEST_F(ObjectNodeFixture, ExportActionWritesTheVariantsToTheChosenFile)
{
    std::vector<FX::NodeAction> actions;
    m_node->GetActions(actions);
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(actions[0].m_label, "Export Compiled Ubershader");

    Orvane::Platform::ClearSaveFileDialogAnswer();
    m_node->ExecuteAction("Export Compiled Ubershader");
    const Orvane::Platform::OpenFileDialogRequest seen = Orvane::Platform::GetLastSaveFileDialogRequest();
    EXPECT_EQ(seen.m_title, "Export Compiled Ubershader");
    EXPECT_EQ(seen.m_defExt, ".ubc");
    EXPECT_EQ(seen.m_maxFile, 2048u);
    EXPECT_EQ(seen.m_flags, Orvane::Platform::OFN_EXPLORER | Orvane::Platform::OFN_OVERWRITEPROMPT);
    ASSERT_EQ(seen.m_filterCount, 2u);
    EXPECT_EQ(seen.m_filter[0], "Compiled Ubershader Files (*.ubc)");
    EXPECT_TRUE(std::filesystem::is_empty(Folder()));

    // A different name than the action's writes nothing either.
    Orvane::Platform::SetSaveFileDialogAnswer(Folder() + "/ignored");
    m_node->ExecuteAction("export compiled ubershader");
    Orvane::Platform::ClearSaveFileDialogAnswer();
    EXPECT_TRUE(std::filesystem::is_empty(Folder()));

    Orvane::Platform::SetSaveFileDialogAnswer(Folder() + "/variants");
    m_node->ExecuteAction("Export Compiled Ubershader");
    const std::vector<uint8_t> bytes = ReadFile(Folder() + "/variants.ubc");
    ASSERT_GE(bytes.size(), 16u);
    EXPECT_EQ(Word(bytes, 0), 0x13371337u);
    EXPECT_EQ(Word(bytes, 4), 2u);
}

TEST_F(ObjectNodeFixture, CompiledUbershaderImporterReadsVariantFiles)
{
    FX::ResourceImporter* importer =
        m_document.Get().GetFactoryManager()->CreateResourceImporter("6FCE1523-8F75-42E8-A22F-4AFE0F030EE0");
    ASSERT_NE(dynamic_cast<FwdFX::LoadCompiledUbershaderResource*>(importer), nullptr);
    // Chosen through its dialog only: no extension is taken.
    EXPECT_FALSE(importer->AcceptsExtension(".ubc"));
    EXPECT_FALSE(importer->AcceptsExtension(".fx"));
    const std::string good = Folder() + "/good.ubc";
    const std::string bad = Folder() + "/bad.ubc";
    std::ofstream(good, std::ios::binary) << std::string("\x37\x13\x37\x13\x02\0\0\0\0\0\0\0\0\0\0\0", 16);
    std::ofstream(bad, std::ios::binary) << "not compiled variants";
    const struct {
        std::string path;
        bool made;
    } cases[] = {{good, true}, {bad, false}, {Folder() + "/missing.ubc", false}};
    for (const auto& c : cases) {
        importer->FindProperty("", "Filename")->SetValueString(c.path);
        FX::Resource* resource = nullptr;
        EXPECT_EQ(importer->CreateResource(&resource), c.made) << c.path;
        EXPECT_EQ(resource != nullptr, c.made) << c.path;
        if (!resource)
            continue;
        auto* compiled = dynamic_cast<FwdFX::FwdCompiledUbershaderResource*>(resource);
        ASSERT_NE(compiled, nullptr);
        EXPECT_EQ(compiled->GetPath(), c.path);
        EXPECT_NE(compiled->GetSharedShader(), nullptr);
        EXPECT_STREQ(compiled->GetTypeId(), "8F53A0B2-B3D6-4CC6-AEF5-3D50A45A08AB");
        std::vector<std::string> files;
        importer->GetFiles(files);
        EXPECT_EQ(files, std::vector<std::string>{good});
        resource->Release();
    }
    importer->Release();
}

// A source node whose engine node is of the given kind.
template <typename Engine>
class SourceNode : public FX::Effect {
public:
    Orvane::Scenegraph::BaseNode* GetEngineNode() override { return &m_engine; }

private:
    ~SourceNode() override = default;
    Engine m_engine;
};

TEST_F(ObjectNodeFixture, RefusesPostProcessAndVideoProcessingSources)
{
    auto* postProcess = new SourceNode<Fwd::BasePostProcessNode>();
    auto* video = new SourceNode<Fwd::VideoProcessingBaseNode>();
    auto* object = new SourceNode<Fwd::ObjectNode>();
    EXPECT_FALSE(m_node->CanAcceptInput(postProcess));
    EXPECT_FALSE(m_node->CanAcceptInput(video));
    EXPECT_EQ(m_node->CanAcceptInput(object), m_node->FX::Node::CanAcceptInput(object));
    EXPECT_TRUE(m_node->CanAcceptInput(nullptr));
    postProcess->Release();
    video->Release();
    object->Release();
}

} // namespace FwdObjectNodeTests
