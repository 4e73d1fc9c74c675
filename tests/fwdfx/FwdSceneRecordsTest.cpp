// The imported scene node's per-node property records: one group per object or spline
// sub-node, values kept across rebuilds by uid, the "Nodes" group, what reaches the
// engine copies, the scene root's named material inputs and the material reload.
//
// The sub-nodes are made here directly, as the sub-node rebuild makes them (a fresh set of
// sub-nodes with engine copies, then the record rebuild).
#include "FwdNodeTestUtil.h"
#include "resource/LwoTestSupport.h"

#include "Core/Math/Keyframe.h"
#include "FXBase/Application/ChildNode.h"
#include "FXBase/Application/ResourceManager.h"
#include "FXBase/Application/UpdateContext.h"
#include "FXBase/Material/MaterialOverlay.h"
#include "FXBase/Material/MaterialPropertyGroup.h"
#include "FXBase/Property/PropertyGroup.h"
#include "fwd/BaseShader.h"
#include "fwd/ObjectLayer.h"
#include "fwd/ObjectNode.h"
#include "fwd/Shader.h"
#include "fwd/SplineNode.h"
#include "fwdfx/FwdScene.h"
#include "fwdfx/FwdSceneRecords.h"
#include "fwdfx/ShaderResource.h"
#include "fwdfx/UberShaderResource.h"
#include "resource/MaterialNode.h"
#include "resource/Object.h"
#include "scenegraph/BaseCameraNode.h"
#include "scenegraph/LWSSceneRootNode.h"
#include "scenegraph/Node.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace FwdSceneRecordsTests {

namespace FX = Orvane::FXBase;
namespace SG = Orvane::Scenegraph;
namespace Core = Orvane::Core;
namespace Fwd = Orvane::Fwd;
namespace FwdFX = Orvane::FwdFX;
namespace Res = Orvane::OrvaneResource;
using FwdFX::Testing::Number;
using FwdFX::Testing::PlayerDocument;

constexpr const char* kSceneId = "323A7C44-458B-45A9-B568-61458E37AA3D";

// An object resource with one surface per name (material colour red = its position).
// One layer (numbered 0) that uses every material.
Res::Object* MakeObject(const std::vector<std::string>& materials)
{
    Orvane::Test::LwoBuilder builder;
    builder.Layer(0).Points({0, 0, 0, 1, 0, 0, 0, 1, 0});
    builder.Faces({{0, 1, 2}});
    const std::vector<uint8_t> bytes = builder.Bytes();
    auto* object = new Res::Object();
    EXPECT_TRUE(object->LoadLightWaveFromMemory(bytes.data(), bytes.size(), nullptr));
    object->GetSurfaces().clear();
    for (size_t i = 0; i < materials.size(); ++i) {
        Res::Material material;
        material.m_name = materials[i];
        object->GetSurfaces().push_back(material);
    }
    Res::ObjectLayer* layer = object->GetLayers().at(0);
    layer->m_materials.clear();
    for (Res::Material& material : object->GetSurfaces())
        layer->m_materials.push_back(&material);
    return object;
}

class SceneRecordsFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_node = m_document.Create<FwdFX::FwdScene>(kSceneId);
        ASSERT_NE(m_node, nullptr);
    }
    void TearDown() override
    {
        if (m_node)
            m_node->Release();
        for (Res::Object* object : m_objects)
            object->Release();
    }

    FX::Node::ChildNode* AddSubNode(const std::string& uid, SG::BaseNode* engineNode)
    {
        auto* child = new FX::Node::ChildNode(m_node);
        child->m_uid = uid;
        child->m_name = uid;
        child->SetEngineNode(engineNode);
        m_node->AddChildNode(child);
        return child;
    }
    // An object copy named after the uid, drawing an object with the given materials.
    Fwd::ObjectNode* AddObject(const std::string& uid, const std::vector<std::string>& materials = {},
                               int32_t subPatchLevel = 0)
    {
        auto* engine = new Fwd::ObjectNode();
        engine->SetName(uid.c_str());
        engine->m_subPatchLevel = subPatchLevel;
        m_objects.push_back(MakeObject(materials));
        engine->SetObject(m_objects.back());
        engine->SetLayerIndex(1);
        AddSubNode(uid, engine);
        return engine;
    }
    Fwd::SplineNode* AddSpline(const std::string& uid)
    {
        auto* spline = new Fwd::SplineNode();
        spline->SetName(uid.c_str());
        AddSubNode(uid, spline);
        return spline;
    }
    // What a sub-node rebuild leaves: the sub-node index, then the records.
    void RebuildRecords()
    {
        m_node->RebuildChildNodeIndex();
        m_node->RebuildNodeProperties();
    }
    FX::Node::ChildNode* Sub(const std::string& uid) { return m_node->FindChildNode(uid); }
    // Edits a record property of a sub-node, as the editor does.
    void EditRecord(const std::string& uid, const std::string& group, const char* name, const std::string& value)
    {
        FX::Node::ChildNode* child = Sub(uid);
        ASSERT_NE(child, nullptr) << uid;
        FX::Property* property = child->FindProperty(group, name);
        ASSERT_NE(property, nullptr) << group << " / " << name;
        property->SetValueString(value);
        m_node->OnPropertyChanged(property);
    }
    std::string RecordValue(const std::string& uid, const std::string& group, const char* name)
    {
        FX::Node::ChildNode* child = Sub(uid);
        FX::Property* property = child ? child->FindProperty(group, name) : nullptr;
        return property ? property->GetValueString() : "<none>";
    }
    void Set(const char* name, const std::string& value) { FwdFX::Testing::Edit(m_node, "Attributes", name, value); }

    PlayerDocument m_document;
    FwdFX::FwdScene* m_node = nullptr;
    std::vector<Res::Object*> m_objects;
};

TEST_F(SceneRecordsFixture, ObjectsAndSplinesGetGroupsNamedByPositionAmongEngineSubNodes)
{
    AddSubNode("root", new SG::Node());
    AddSubNode("stored-only", nullptr);
    AddObject("Box", {"Paint"});
    AddSubNode("cam", new SG::BaseCameraNode());
    AddSpline("Path");
    AddSubNode("no-object", new Fwd::ObjectNode());
    RebuildRecords();

    ASSERT_EQ(m_node->GetNumNodeProperties(), 2u);
    const FwdFX::FwdScene::NodeProperty* box = m_node->GetNodeProperty(0);
    const FwdFX::FwdScene::NodeProperty* path = m_node->GetNodeProperty(1);
    EXPECT_EQ(box->GetUid(), "Box");
    EXPECT_EQ(box->GetGroup()->GetName(), "1: Box");
    EXPECT_EQ(box->GetNodeType(), Fwd::ObjectNode::kTypeId);
    EXPECT_EQ(path->GetGroup()->GetName(), "3: Path");
    EXPECT_EQ(path->GetNodeType(), SG::SplineNode::kTypeId);
    EXPECT_EQ(Sub("Box")->FindGroup("1: Box"), box->GetGroup());
    EXPECT_EQ(Sub("Path")->FindGroup("3: Path"), path->GetGroup());
    EXPECT_EQ(Sub("root")->GetNumGroups(), 0u);
    EXPECT_EQ(Sub("no-object")->GetNumGroups(), 0u);

    const std::vector<std::string> objectProperties = {
        "Shader", "Subpatch Distance", "Casts Shadows", "Render Z Only", "Render To Shadows Only", "Flip Polygons",
        "Lit", "Normal Map Mode", "Visible", "Subdivision Levels", "Smoothing Iterations", "Tessellation Enabled",
        "Max Tessellation Factor", "Subdivision Distance", "Seen By Rays", "Per Object Composite Alpha",
        "Colour Texture UV Set", "Diffuse Texture UV Set", "Lightmap Width", "Lightmap Height", "Fertilizer Value",
        "Fertilizer Back Value", "Normal Smoothing"};
    ASSERT_EQ(box->GetGroup()->GetNumProperties(), objectProperties.size());
    for (uint32_t i = 0; i < objectProperties.size(); ++i)
        EXPECT_EQ(box->GetGroup()->GetProperty(i)->GetName(), objectProperties[i]) << i;
    const FX::PropertyGroup* materials = box->GetGroup()->FindGroup("Materials");
    ASSERT_NE(materials, nullptr);
    EXPECT_FALSE(materials->IsExpanded());
    ASSERT_EQ(materials->GetNumGroups(), 1u);
    EXPECT_EQ(materials->GetGroup(0)->GetName(), "Paint");
    EXPECT_FALSE(materials->GetGroup(0)->IsExpanded());

    ASSERT_EQ(path->GetGroup()->GetNumProperties(), 3u);
    EXPECT_EQ(path->GetGroup()->GetProperty(0)->GetName(), "Show Spline");
    EXPECT_EQ(path->GetGroup()->GetProperty(1)->GetName(), "Spline Time Mode");
    EXPECT_EQ(path->GetGroup()->GetProperty(2)->GetName(), "Normalise Spline Time");
}

TEST_F(SceneRecordsFixture, SubPatchLevelGivesTheSubdivisionDefaults)
{
    const std::pair<int32_t, const char*> cases[] = {{5, "2"}, {2, "0"}, {3, "0"}, {4, "1"}};
    for (const auto& [level, expected] : cases) {
        SCOPED_TRACE(level);
        // A uid of its own each time: a record of the same uid would hand its values on.
        const std::string uid = "Box" + std::to_string(level);
        m_node->DeleteChildNodes();
        AddObject(uid, {}, level);
        RebuildRecords();
        EXPECT_EQ(RecordValue(uid, "0: " + uid, "Subdivision Levels"), expected);
        auto* smoothing = static_cast<FX::PropertyNumber*>(Sub(uid)->FindProperty("0: " + uid, "Smoothing Iterations"));
        ASSERT_NE(smoothing, nullptr);
        EXPECT_FLOAT_EQ(smoothing->GetValue(0), static_cast<float>(std::stoi(expected)));
    }
}

TEST_F(SceneRecordsFixture, AnimatedFertilizerKeepsItsKeysAndGetsNoFertilizerValues)
{
    Fwd::ObjectNode* animated = AddObject("Grow");
    animated->m_fertilizerTime.CreateKeyframe();
    Core::Keyframe* keys = animated->m_fertilizerTime.GetKeyframe();
    Core::KeyframeKey* key = keys->NewKey();
    key->m_values[0] = 0.25f;
    keys->AddKey(key, true);
    // An envelope with a keyframe object but no keys is not animated.
    Fwd::ObjectNode* empty = AddObject("Still");
    empty->m_fertilizerTime.CreateKeyframe();
    AddObject("Plain");
    RebuildRecords();

    EXPECT_EQ(RecordValue("Grow", "0: Grow", "Fertilizer Value"), "<none>");
    EXPECT_EQ(RecordValue("Grow", "0: Grow", "Fertilizer Back Value"), "<none>");
    EXPECT_NE(RecordValue("Still", "1: Still", "Fertilizer Value"), "<none>");
    EXPECT_NE(RecordValue("Plain", "2: Plain", "Fertilizer Back Value"), "<none>");
    EXPECT_EQ(RecordValue("Grow", "0: Grow", "Normal Smoothing"), "1.000000");
    // Applying leaves the imported animation in place.
    m_node->ApplyNodeProperties(nullptr);
    EXPECT_EQ(animated->m_fertilizerTime.GetKeyframe(), keys);
}

TEST_F(SceneRecordsFixture, ChangedValuesSurviveARebuildOfTheSameUid)
{
    AddObject("Box", {"Paint"});
    AddObject("Ball");
    AddSpline("Path");
    RebuildRecords();
    EditRecord("Box", "0: Box", "Casts Shadows", "0");
    EditRecord("Box", "0: Box", "Lightmap Width", "512");
    EditRecord("Box", "0: Box", "Subdivision Distance", "40");
    EditRecord("Box", "0: Box", "Normal Map Mode", "3");
    EditRecord("Box", "0: Box", "Normal Smoothing", "0.5");
    EditRecord("Ball", "1: Ball", "Casts Shadows", "0");
    EditRecord("Path", "2: Path", "Spline Time Mode", "1");
    FX::Property* paint = Sub("Box")->FindGroup("0: Box")->FindGroup("Materials")->GetGroup(0)->GetProperty(0);
    ASSERT_NE(paint, nullptr);
    const std::string paintName = paint->GetName();
    paint->SetValueString("0.25,0.5,0.75");
    const std::string paintValue = paint->GetValueString();

    // As a rebuild does it: new sub-nodes and copies, "Ball" now under another uid.
    m_node->DeleteChildNodes();
    AddSpline("Path");
    AddObject("Box", {"Paint"});
    AddObject("Ball2");
    RebuildRecords();

    EXPECT_EQ(RecordValue("Box", "1: Box", "Casts Shadows"), "0");
    EXPECT_EQ(RecordValue("Box", "1: Box", "Lightmap Width"), "512");
    EXPECT_EQ(RecordValue("Box", "1: Box", "Subdivision Distance"), "40.000000");
    EXPECT_EQ(RecordValue("Box", "1: Box", "Normal Map Mode"), "3");
    EXPECT_EQ(RecordValue("Box", "1: Box", "Normal Smoothing"), "0.500000");
    EXPECT_EQ(RecordValue("Ball2", "2: Ball2", "Casts Shadows"), "1");
    EXPECT_EQ(RecordValue("Path", "0: Path", "Spline Time Mode"), "1");
    const FX::PropertyGroup* material = Sub("Box")->FindGroup("1: Box")->FindGroup("Materials")->GetGroup(0);
    ASSERT_NE(material->FindProperty(paintName), nullptr);
    EXPECT_EQ(material->FindProperty(paintName)->GetValueString(), paintValue);

    // A record rebuild over the same sub-nodes leaves one group per sub-node.
    RebuildRecords();
    EXPECT_EQ(Sub("Box")->GetNumGroups(), 1u);
    EXPECT_EQ(RecordValue("Box", "1: Box", "Casts Shadows"), "0");
    auto* copy = static_cast<Fwd::ObjectNode*>(Sub("Box")->GetEngineNode());
    EXPECT_EQ(copy->m_castsShadows, 0);
    EXPECT_EQ(copy->m_lightmapWidth, 512);
}

TEST_F(SceneRecordsFixture, StoreOnRootGivesANodesGroupWithOneSubGroupPerRecord)
{
    AddSubNode("root", new SG::Node());
    AddObject("Box");
    AddSpline("Path");
    RebuildRecords();
    EXPECT_EQ(m_node->FindGroup("Nodes"), nullptr);

    Set("Store Node Properties On Root", "1");
    RebuildRecords();
    const FX::PropertyGroup* nodes = m_node->FindGroup("Nodes");
    ASSERT_NE(nodes, nullptr);
    ASSERT_EQ(nodes->GetNumGroups(), 2u);
    EXPECT_EQ(nodes->GetGroup(0)->GetName(), "1: Box");
    EXPECT_EQ(nodes->GetGroup(1)->GetName(), "2: Path");
    // The same groups as the sub-nodes hold, so an edit through either is one value.
    EXPECT_EQ(nodes->GetGroup(0), Sub("Box")->FindGroup("1: Box"));

    // A second rebuild replaces the group rather than adding one.
    RebuildRecords();
    uint32_t count = 0;
    for (uint32_t i = 0; i < m_node->GetNumGroups(); ++i)
        count += m_node->GetGroup(i)->GetName() == "Nodes" ? 1 : 0;
    EXPECT_EQ(count, 1u);

    Set("Store Node Properties On Root", "0");
    RebuildRecords();
    EXPECT_EQ(m_node->FindGroup("Nodes"), nullptr);
}

TEST_F(SceneRecordsFixture, RecordValuesReachTheEngineCopiesButNormalSettingsDoNot)
{
    Fwd::ObjectNode* box = AddObject("Box");
    Fwd::SplineNode* path = AddSpline("Path");
    RebuildRecords();
    const std::pair<const char*, const char*> edits[] = {
        {"Casts Shadows", "0"}, {"Lit", "0"}, {"Render Z Only", "1"}, {"Render To Shadows Only", "1"},
        {"Flip Polygons", "1"}, {"Subdivision Levels", "3"}, {"Lightmap Width", "64"}, {"Lightmap Height", "32"},
        {"Tessellation Enabled", "1"}, {"Colour Texture UV Set", "2"}, {"Diffuse Texture UV Set", "1"},
        {"Subpatch Distance", "7"}, {"Visible", "0.5"}, {"Seen By Rays", "0.25"},
        {"Per Object Composite Alpha", "0.75"}, {"Fertilizer Value", "0.4"}, {"Fertilizer Back Value", "0.2"},
        {"Smoothing Iterations", "2"}, {"Max Tessellation Factor", "8"}, {"Subdivision Distance", "30"},
        {"Normal Map Mode", "3"}, {"Normal Smoothing", "0.125"}};
    for (const auto& [name, value] : edits)
        EditRecord("Box", "0: Box", name, value);
    EditRecord("Path", "1: Path", "Show Spline", "1");
    EditRecord("Path", "1: Path", "Spline Time Mode", "1");
    EditRecord("Path", "1: Path", "Normalise Spline Time", "1");
    m_node->Update(FX::UpdateContext());

    EXPECT_EQ(box->m_castsShadows, 0);
    EXPECT_EQ(box->m_lit, 0);
    EXPECT_EQ(box->m_renderZOnly, 1);
    EXPECT_EQ(box->m_renderToShadowsOnly, 1);
    EXPECT_EQ(box->m_flipPolygons, 1);
    EXPECT_EQ(box->m_subdivisionLevels, 3);
    EXPECT_EQ(box->m_lightmapWidth, 64);
    EXPECT_EQ(box->m_lightmapHeight, 32);
    EXPECT_EQ(box->m_tessellationEnabled, 1);
    EXPECT_EQ(box->m_colourTextureUVSet, 2);
    EXPECT_EQ(box->m_diffuseTextureUVSet, 1);
    EXPECT_FLOAT_EQ(box->m_subpatchDistance, 7.0f);
    const std::pair<SG::Envelope*, float> bound[] = {
        {&box->m_visible, 0.5f}, {&box->m_seenByRays, 0.25f}, {&box->m_perObjectCompositeAlpha, 0.75f},
        {&box->m_fertilizerTime, 0.4f}, {&box->m_fertilizerBackTime, 0.2f}, {&box->m_smoothingIterations, 2.0f},
        {&box->m_maxTessellationFactor, 8.0f}, {&box->m_subdivisionDistance, 30.0f}};
    for (const auto& [envelope, value] : bound)
        EXPECT_FLOAT_EQ(envelope->GetDefaultValue(), value) << envelope->m_name;
    // Neither normal setting has an engine field: no envelope took 0.125 and the
    // deformer normal mode stays as constructed.
    SG::Envelope* storage[256];
    SG::EnvelopeList envelopes(storage, 256);
    box->GetEnvelopes(envelopes);
    for (uint32_t i = 0; i < envelopes.GetCount(); ++i)
        EXPECT_NE(envelopes.At(i)->GetDefaultValue(), 0.125f) << envelopes.At(i)->m_name;
    EXPECT_EQ(box->m_deformerNormalMode, 0);

    EXPECT_EQ(path->m_showSpline, 1);
    EXPECT_EQ(path->m_parameterMode, 1);
    EXPECT_EQ(path->m_normaliseParameter, 1);
}

TEST_F(SceneRecordsFixture, SceneShaderAndRecordShaderReachTheObjects)
{
    FX::ResourceManager* manager = m_document.Get().GetResourceManager();
    const auto addShader = [&](Fwd::Shader*& out) {
        auto* resource = new FwdFX::UberShaderResource(nullptr);
        out = new Fwd::Shader("", 0);
        resource->SetShader(out);
        out->Release();
        const uint32_t id = manager->GetFreeResourceId();
        resource->SetId(id);
        manager->AddResource(resource);
        resource->Release();
        return id;
    };
    Fwd::Shader* sceneShader = nullptr;
    Fwd::Shader* boxShader = nullptr;
    const uint32_t sceneId = addShader(sceneShader);
    const uint32_t boxId = addShader(boxShader);
    Fwd::ObjectNode* box = AddObject("Box");
    Fwd::ObjectNode* ball = AddObject("Ball");
    RebuildRecords();

    Set("Shader", std::to_string(sceneId));
    EditRecord("Box", "0: Box", "Shader", std::to_string(boxId));
    m_node->Update(FX::UpdateContext());
    EXPECT_EQ(box->GetCustomShader(), boxShader);
    EXPECT_EQ(ball->GetCustomShader(), sceneShader);

    // The record's shader is carried over by resource id.
    m_node->DeleteChildNodes();
    box = AddObject("Box");
    RebuildRecords();
    EXPECT_EQ(RecordValue("Box", "0: Box", "Shader"), std::to_string(boxId));
    EXPECT_EQ(box->GetCustomShader(), boxShader);

    Set("Shader", "0");
    EditRecord("Box", "0: Box", "Shader", "0");
    m_node->Update(FX::UpdateContext());
    EXPECT_EQ(box->GetCustomShader(), nullptr);
}

TEST_F(SceneRecordsFixture, MaterialsOfOneNameShareOneInputSortedWithoutCase)
{
    Fwd::ObjectNode* first = AddObject("Robot", {"Chrome", "paint"});
    Fwd::ObjectNode* second = AddObject("Car", {"Body.Chrome", "Amber"});
    AddObject("Plain");
    RebuildRecords();

    SG::LWSSceneRootNode& root = m_node->GetSceneRoot();
    ASSERT_EQ(root.GetNumMaterialInputs(), 3u);
    EXPECT_EQ(root.GetMaterialInput(0)->m_name, "Amber");
    EXPECT_EQ(root.GetMaterialInput(1)->m_name, "Chrome");
    EXPECT_EQ(root.GetMaterialInput(2)->m_name, "paint");
    SG::LWSSceneRootNode::MaterialInput* chrome = root.FindMaterialInput("Chrome");
    ASSERT_NE(chrome, nullptr);
    EXPECT_STREQ(chrome->m_input.GetName(), "Chrome");
    const std::vector<Res::Material*> both = {&first->GetObject()->GetSurfaces()[0],
                                              &second->GetObject()->GetSurfaces()[0]};
    EXPECT_EQ(chrome->m_materials, both);

    // The root lists the material inputs before its own, and the scene node offers them.
    Core::NodeInput* storage[256];
    SG::InputList inputs(storage, 256);
    root.GetInputs(inputs);
    ASSERT_GT(inputs.GetCount(), 3u);
    EXPECT_STREQ(inputs.At(0)->GetName(), "Amber");
    EXPECT_STREQ(inputs.At(1)->GetName(), "Chrome");
    bool offered = false;
    const FX::NodeInputRecords& records = m_node->GetInputRecords();
    for (uint32_t i = 0; i < records.size(); ++i)
        offered = offered || records[i].m_name == "Chrome";
    EXPECT_TRUE(offered);

    // A material node connected to the input drives every material of the name.
    Res::MaterialNode material;
    EXPECT_TRUE(chrome->m_input.AcceptsType(material.GetTypeId()));
    root.ConnectInputByName(&material, "Chrome");
    EXPECT_EQ(root.GetMaterialSource(both[0]), &material);
    EXPECT_EQ(root.GetMaterialSource(both[1]), &material);
    EXPECT_EQ(root.GetMaterialSource(&first->GetObject()->GetSurfaces()[1]), nullptr);

    // Rebuilt with the records; cleared when no object remains.
    m_node->DeleteChildNodes();
    RebuildRecords();
    EXPECT_EQ(root.GetNumMaterialInputs(), 0u);
}

TEST_F(SceneRecordsFixture, ReloadMaterialsRestoresTheLoadedSettingsOnceAndReadsZero)
{
    Fwd::ObjectNode* box = AddObject("Box", {"Paint"});
    RebuildRecords();
    Res::Material& paint = box->GetObject()->GetSurfaces()[0];
    paint.m_loadedMaterial.m_colour[0] = 0.9f;
    paint.m_material.m_colour[0] = 0.1f;

    Set("Reload Materials From File", "1");
    EXPECT_EQ(Number(m_node, "Attributes", "Reload Materials From File")->GetValueString(), "0");
    EXPECT_FLOAT_EQ(paint.m_material.m_colour[0], 0.9f);

    // Setting it to 0 does nothing.
    paint.m_material.m_colour[0] = 0.1f;
    Set("Reload Materials From File", "0");
    EXPECT_FLOAT_EQ(paint.m_material.m_colour[0], 0.1f);
}

TEST_F(SceneRecordsFixture, CopiesOfALaterRebuildGetNoDeformerShaderUntilItIsSetAgain)
{
    auto* shader = new Fwd::BaseShader();
    auto* effect = new FwdFX::ShaderResource(nullptr);
    effect->SetShader(shader);
    shader->Release();
    FX::ResourceManager* manager = m_document.Get().GetResourceManager();
    const uint32_t id = manager->GetFreeResourceId();
    effect->SetId(id);
    manager->AddResource(effect);
    effect->Release();

    Fwd::ObjectNode* box = AddObject("Box");
    RebuildRecords();
    Set("Deformer Shader", std::to_string(id));
    EXPECT_EQ(box->m_activeDeformerShader, shader);

    // The record rebuild after a sub-node rebuild syncs the new copies without it.
    m_node->DeleteChildNodes();
    box = AddObject("Box");
    RebuildRecords();
    m_node->Update(FX::UpdateContext());
    EXPECT_NE(box->m_activeDeformerShader, shader);
    Set("Deformer Shader", std::to_string(id));
    EXPECT_EQ(box->m_activeDeformerShader, shader);
}

// Objects get the renderer's layers, as through the program's loader.
class RendererLayers : public Res::ObjectLoader {
public:
    Res::ObjectLayer* CreateLayer() override { return new Fwd::ObjectLayer(); }
};

TEST_F(SceneRecordsFixture, UVSetOptionsListTheNamesOfTheRecordsObjectLayer)
{
    Orvane::Test::LwoBuilder b;
    b.Tags({"Metal"});
    b.Layer(0, "Body").Points({0, 0, 0, 1, 0, 0, 0, 1, 0});
    b.Begin("VMAP").ID("TXUV").U2(2).S0("Lid UV").VX(0).F4(0.0f).F4(0.0f).End();
    b.Begin("VMAP").ID("TXUV").U2(2).S0("Lid Detail").VX(1).F4(1.0f).F4(0.0f).End();
    b.Faces({{0, 1, 2}});
    b.PolygonTags("SURF", {{0, 0}});
    const std::vector<uint8_t> bytes = b.Bytes();
    auto* object = new Res::Object();
    RendererLayers loader;
    ASSERT_TRUE(object->LoadLightWaveFromMemory(bytes.data(), bytes.size(), &loader));
    m_objects.push_back(object);
    auto* pot = new Fwd::ObjectNode();
    pot->SetName("Pot");
    pot->SetObject(object);
    pot->SetLayerIndex(1);
    ASSERT_NE(pot->GetCurrentLayer(), nullptr);
    AddSubNode("Pot", pot);
    AddObject("Bare");
    RebuildRecords();

    const auto options = [&](const std::string& uid, const std::string& group, const char* name) {
        FX::PropertyInfoRequest request;
        request.m_infoType = FX::kInfoOptions;
        request.m_property = Sub(uid)->FindProperty(group, name);
        EXPECT_NE(request.m_property, nullptr);
        EXPECT_TRUE(m_node->GetPropertyInfo(request));
        return FwdFX::Testing::OptionsText(request.m_options);
    };
    EXPECT_EQ(options("Pot", "0: Pot", "Colour Texture UV Set"), "0=Lid UV;1=Lid Detail;");
    EXPECT_EQ(options("Pot", "0: Pot", "Diffuse Texture UV Set"), "0=Lid UV;1=Lid Detail;");
    // An object without a drawn layer offers nothing; the question still counts as answered.
    EXPECT_EQ(options("Bare", "1: Bare", "Colour Texture UV Set"), "");
}

TEST_F(SceneRecordsFixture, RecordsGoWithTheNodeAndLegacyUpgradeVisitsEveryMaterialGroup)
{
    AddObject("Box", {"Paint", "Chrome"});
    AddSpline("Path");
    RebuildRecords();
    m_node->ApplyLegacyDefaults("1.0.0");
    EXPECT_EQ(m_node->GetNumNodeProperties(), 2u);
    // Released with the node (the sanitizer reports anything left behind).
    m_node->Release();
    m_node = nullptr;
}

} // namespace FwdSceneRecordsTests
