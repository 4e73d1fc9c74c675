// The resource-side mesh object node: which layer it draws, how it binds a layer's bone
// records to a skeleton, how its material overlays take material nodes or their own
// group, what it lists and what a copy carries.

#include "LwoTestSupport.h"

#include "Core/Math/Keyframe.h"
#include "Core/System/BaseUberShader.h"
#include "resource/ExposedObjectDefaultShader.h"
#include "resource/MaterialNode.h"
#include "resource/Object.h"
#include "resource/ObjectNode.h"
#include "scenegraph/Bone.h"
#include "scenegraph/RenderContext.h"
#include "scenegraph/SelectInputNode.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace ObjectNodeTests {

namespace Core = Orvane::Core;
namespace Res = Orvane::OrvaneResource;
namespace Scenegraph = Orvane::Scenegraph;

// An object with layers numbered 0, 1 and 2 (each with a box of its own) and two
// materials; the first layer uses both.
struct ObjectFixture : ::testing::Test {
    void SetUp() override
    {
        Orvane::Test::LwoBuilder builder;
        builder.Tags({"Paint", "Bare"});
        for (uint16_t number = 0; number < 3; ++number) {
            builder.Layer(number).Points({0, 0, 0, 1, 0, 0, 0, 1, 0});
            builder.Faces({{0, 1, 2}});
        }
        for (const char* name : {"Paint", "Bare"})
            builder.Begin("SURF").S0(name).S0("").Sub("COLR").F4s({0.8f, 0.4f, 0.2f}).VX(0).EndSub().End();
        const std::vector<uint8_t> bytes = builder.Bytes();
        m_object = new Res::Object();
        ASSERT_TRUE(m_object->LoadLightWaveFromMemory(bytes.data(), bytes.size(), nullptr));
        ASSERT_EQ(m_object->GetLayers().size(), 3u);
        ASSERT_GE(m_object->GetSurfaces().size(), 2u);
        for (Res::ObjectLayer* layer : m_object->GetLayers()) {
            const float n = static_cast<float>(layer->m_number);
            for (int i = 0; i < 3; ++i) {
                layer->m_boundsMin[i] = -n - 1.0f;
                layer->m_boundsMax[i] = n + 1.0f;
            }
        }
        Layer(0)->m_materials = {&Surface(0), &Surface(1)};
    }
    void TearDown() override
    {
        if (m_object)
            m_object->Release();
    }
    Res::ObjectLayer* Layer(int32_t number) const { return m_object->FindLayer(number); }
    Res::Material& Surface(size_t i) { return m_object->GetSurfaces()[i]; }

    // Gives "Layer Index" a track of `keys` keys and the value it evaluated to.
    static void AnimateLayerIndex(Res::ObjectNode& node, uint32_t keys, float value)
    {
        auto* track = new Core::Keyframe();
        track->Create(1, false);
        for (uint32_t i = 0; i < keys; ++i) {
            Core::KeyframeKey* key = track->NewKey();
            key->SetFrame(static_cast<int32_t>(i) * 100, 100.0);
            key->m_values[0] = value;
            track->AddKey(key, false);
        }
        track->RebuildIndex();
        node.m_layerIndexEnvelope.SetOwnedKeyframe(track, 0);
        track->Release();
        node.m_layerIndexEnvelope.m_value = value;
    }

    Res::Object* m_object = nullptr;
};

// ---------------------------------------------------------------------------------------
// The layer drawn and the bounds
// ---------------------------------------------------------------------------------------

TEST_F(ObjectFixture, StoredIndexNamesTheLayerNumberedOneLess)
{
    Res::ObjectNode node;
    EXPECT_EQ(node.GetLayerIndex(), 0);
    node.SetObject(m_object);
    EXPECT_EQ(node.GetCurrentLayer(), nullptr); // index 0 draws nothing
    const std::pair<int32_t, int32_t> cases[] = {{1, 0}, {2, 1}, {3, 2}, {4, -1}, {-1, -1}, {INT32_MIN, -1}};
    for (const auto& [index, number] : cases) {
        SCOPED_TRACE(index);
        node.SetLayerIndex(index);
        EXPECT_EQ(node.GetCurrentLayer(), number < 0 ? nullptr : Layer(number));
    }
}

TEST_F(ObjectFixture, AnimatedLayerIndexCountsOnlyWithKeysOrADriver)
{
    struct Case {
        uint32_t keys;
        bool driven;
        float value;
        int32_t number; // -1: no layer
    };
    const Case cases[] = {
        {2, false, 2.5f, 1},   // integer part
        {2, false, 2.97f, 2},  // above .95 rounds up
        {2, false, -4.0f, -1}, // below 0 is 0: nothing
        {1, false, 3.0f, 0},   // one key, no driver: the stored index
        {0, true, 3.0f, 2},    // driven without keys
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        Res::ObjectNode node;
        node.SetObject(m_object);
        node.SetLayerIndex(1);
        if (c.keys)
            AnimateLayerIndex(node, c.keys, c.value);
        node.m_layerIndexEnvelope.m_value = c.value;
        Scenegraph::Node driver;
        if (c.driven)
            node.m_layerIndexEnvelope.GetInput().Connect(&driver);
        EXPECT_EQ(node.GetCurrentLayer(), c.number < 0 ? nullptr : Layer(c.number));
    }
}

TEST_F(ObjectFixture, OverrideNeedsAnObjectAndBoundsFollowTheStoredIndex)
{
    Res::ObjectNode node;
    node.SetLayerOverride(Layer(2));
    EXPECT_EQ(node.GetCurrentLayer(), nullptr);
    Core::BoundingBox box;
    node.GetLocalBounds(box);
    EXPECT_EQ(box, Core::BoundingBox(Core::Vector3(-0.001f, -0.001f, -0.001f), Core::Vector3(0.001f, 0.001f, 0.001f)));

    node.SetObject(m_object);
    EXPECT_EQ(node.GetCurrentLayer(), Layer(2));
    node.SetLayerIndex(2);
    AnimateLayerIndex(node, 2, 1.0f);
    node.GetLocalBounds(box);
    EXPECT_EQ(box, Core::BoundingBox(Core::Vector3(-2, -2, -2), Core::Vector3(2, 2, 2))); // layer 1, not 0 or 2
    node.SetLayerIndex(9);
    node.GetLocalBounds(box);
    EXPECT_EQ(box.max, Core::Vector3(0.001f, 0.001f, 0.001f));
}

// ---------------------------------------------------------------------------------------
// Bones
// ---------------------------------------------------------------------------------------

struct BoneFixture : ObjectFixture {
    void SetUp() override
    {
        ObjectFixture::SetUp();
        Res::ObjectLayer* layer = Layer(0);
        layer->m_bones.resize(3);
        layer->m_bones[0].m_weightMapName = "W";
        layer->m_bones[1].m_name = "Arm";
        layer->m_bones[2].m_name = "Missing";
        layer->m_bones[2].m_weightMapName = "W2";
        layer->m_bones[2].m_bindMatrix[12] = 7.0f;
        // root -> leg (weight map W) -> lower arm "Arm"; root -> arm "Arm" (weight map only).
        m_leg.SetName("Leg");
        m_leg.m_weightMapName = "W";
        m_leg.m_restPosition[0] = 1.0f;
        m_leg.m_restPosition[1] = 2.0f;
        m_leg.m_restPosition[2] = 3.0f;
        m_lowerArm.SetName("Arm");
        m_lowerArm.m_restPosition[1] = 1.0f;
        m_arm.SetName("Arm");
        m_arm.m_weightMapOnly = 1;
        m_root.AddChild(&m_leg);
        m_leg.AddChild(&m_lowerArm);
        m_root.AddChild(&m_arm);
    }
    Scenegraph::Node m_root;
    Scenegraph::Bone m_leg, m_lowerArm, m_arm;
};

TEST_F(BoneFixture, RecordsBindToTheFirstMatchingBoneDepthFirst)
{
    Res::ObjectNode node;
    node.GetSkeletonRootInput().Connect(&m_root);
    node.SetObject(m_object);
    node.SetLayerIndex(1);
    node.ResetTransforms(nullptr);

    EXPECT_EQ(node.m_bones, (std::vector<Scenegraph::Bone*>{&m_leg, &m_lowerArm, &m_arm}));
    EXPECT_EQ(node.m_deformingBones, (std::vector<Scenegraph::Bone*>{&m_leg, &m_lowerArm}));
    ASSERT_EQ(node.m_skinBindings.size(), 3u);
    Res::ObjectLayer* layer = Layer(0);
    // (W, "") binds the bone with weight map W whatever its name, with its inverse rest pose.
    EXPECT_EQ(node.m_skinBindings[0].m_bone, &m_leg);
    EXPECT_EQ(node.m_skinBindings[0].m_layerBinding, &layer->m_bones[0]);
    EXPECT_FLOAT_EQ(node.m_skinBindings[0].m_bindMatrix.m[3][0], -1.0f);
    EXPECT_FLOAT_EQ(node.m_skinBindings[0].m_bindMatrix.m[3][2], -3.0f);
    // Of the two bones named "Arm" the one found first binds; its rest pose sits under the leg's.
    EXPECT_EQ(node.m_skinBindings[1].m_bone, &m_lowerArm);
    EXPECT_FLOAT_EQ(node.m_skinBindings[1].m_bindMatrix.m[3][1], -3.0f);
    // No match: nothing bound, identity.
    EXPECT_EQ(node.m_skinBindings[2].m_bone, nullptr);
    EXPECT_EQ(node.m_skinBindings[2].m_bindMatrix.m[3][0], 0.0f);

    // The layer's own matrices when asked; the match stays.
    node.m_useLayerBindMatrices = 1;
    node.BindBones();
    EXPECT_EQ(node.m_skinBindings[2].m_bindMatrix.m[3][0], 7.0f);
    EXPECT_EQ(node.m_skinBindings[0].m_bindMatrix.m[3][0], 0.0f);
    EXPECT_EQ(node.m_skinBindings[0].m_bone, &m_leg);

    Scenegraph::RenderContext context;
    node.PrepareChildren(context, false);
    EXPECT_EQ(layer->m_bones[1].m_boneNode, &m_lowerArm);
    EXPECT_EQ(layer->m_bones[2].m_boneNode, nullptr);

    // Without a layer there is nothing to bind.
    node.SetLayerIndex(0);
    EXPECT_TRUE(node.m_skinBindings.empty());
}

TEST_F(BoneFixture, SearchStartsAtTheSearchRootElseTheNodeItself)
{
    Res::ObjectNode node;
    node.SetObject(m_object);
    node.SetLayerIndex(1);
    node.ResetTransforms(nullptr);
    EXPECT_TRUE(node.m_bones.empty());
    node.SetSkeletonSearchRoot(&m_leg); // a bone as the start is collected too
    node.ResetTransforms(nullptr);
    EXPECT_EQ(node.m_bones, (std::vector<Scenegraph::Bone*>{&m_leg, &m_lowerArm}));
    node.SetSkeletonSearchRoot(nullptr);
    node.AddChild(&m_arm);
    node.ResetTransforms(nullptr);
    EXPECT_EQ(node.m_bones, (std::vector<Scenegraph::Bone*>{&m_arm}));
    node.RemoveChild(&m_arm);
}

TEST_F(ObjectFixture, SkeletonsOfMoreThanAThousandBonesAreCollectedWhole)
{
    constexpr uint32_t kBones = 1100;
    std::vector<std::unique_ptr<Scenegraph::Bone>> bones;
    Scenegraph::Node root;
    for (uint32_t i = 0; i < kBones; ++i) {
        bones.push_back(std::make_unique<Scenegraph::Bone>());
        bones.back()->SetName(("Bone" + std::to_string(i)).c_str());
        root.AddChild(bones.back().get());
    }
    Layer(0)->m_bones.resize(1);
    Layer(0)->m_bones[0].m_name = "Bone" + std::to_string(kBones - 1);
    Res::ObjectNode node;
    node.SetSkeletonSearchRoot(&root);
    node.SetObject(m_object);
    node.SetLayerIndex(1);
    node.ResetTransforms(nullptr);
    EXPECT_EQ(node.m_bones.size(), kBones);
    ASSERT_EQ(node.m_skinBindings.size(), 1u);
    EXPECT_EQ(node.m_skinBindings[0].m_bone, bones.back().get());
}

// ---------------------------------------------------------------------------------------
// Material overlays
// ---------------------------------------------------------------------------------------

struct OverlayFixture : ObjectFixture {
    void SetUp() override
    {
        ObjectFixture::SetUp();
        m_node.SetObject(m_object);
        m_node.SetLayerIndex(1);
        for (Res::MaterialNode* material : {&m_first, &m_second}) {
            material->SetEndTime(100.0);
            material->m_properties.m_scalars[Res::ObjectMaterialProperties::kRoughness].m_value =
                material == &m_first ? 0.3f : 0.7f;
        }
        // The overlay's own group evaluates to a roughness of 0.4.
        Overlay().m_properties.m_scalars[Res::ObjectMaterialProperties::kRoughness].m_value = 0.4f;
        m_context.m_time = 1.0;
    }
    Res::ObjectNode::MaterialOverlay& Overlay() { return *m_node.GetMaterialOverlay(0); }
    float Roughness() { return Surface(0).m_material.m_roughness; }

    Res::ObjectNode m_node;
    Res::MaterialNode m_first, m_second;
    Scenegraph::RenderContext m_context;
};

TEST_F(OverlayFixture, OneOverlayPerLayerMaterialNamedAfterIt)
{
    ASSERT_EQ(m_node.GetMaterialOverlayCount(), 2u);
    EXPECT_EQ(m_node.GetMaterialOverlay(2), nullptr);
    EXPECT_EQ(m_node.GetMaterialOverlay(1000000), nullptr);
    EXPECT_EQ(Overlay().m_layerMaterial, &Surface(0));
    EXPECT_EQ(Overlay().m_material, 0);
    EXPECT_EQ(m_node.GetMaterialOverlay(1)->m_material, 1);
    EXPECT_EQ(m_node.FindMaterialOverlay(1), m_node.GetMaterialOverlay(1));
    EXPECT_EQ(std::string(Overlay().m_materialInput.GetName()), Surface(0).m_name);
    EXPECT_EQ(Overlay().m_properties.m_name, Surface(0).m_name);
    EXPECT_FLOAT_EQ(Overlay().m_properties.m_diffuseColour.m_channels[1].GetDefaultValue(), 0.4f);
    EXPECT_TRUE(Overlay().m_materialInput.AcceptsType(Res::MaterialNode::kTypeId));
    EXPECT_TRUE(Overlay().m_materialInput.AcceptsType(Res::ObjectNode::kMultiMaterialSelectTypeId));
    EXPECT_TRUE(Overlay().m_materialInput.AcceptsType(Scenegraph::SelectInputNode::kTypeId));
    EXPECT_FALSE(Overlay().m_materialInput.AcceptsType(Scenegraph::Node::kTypeId));
    // A layer without materials has none.
    Layer(1)->m_materials.clear();
    m_node.SetLayerIndex(2);
    EXPECT_EQ(m_node.GetMaterialOverlayCount(), 0u);
    EXPECT_EQ(m_node.GetMaterialOverlay(0), nullptr);
}

TEST_F(OverlayFixture, FirstMaterialNodeThatTakesItOverridesElseTheOwnGroup)
{
    Scenegraph::Node plain;
    Scenegraph::SelectInputNode selector;
    selector.GetInputsInput().Connect(&plain);
    selector.GetInputsInput().Connect(&m_second);
    Res::MaterialNode inactive;
    inactive.m_properties.m_scalars[Res::ObjectMaterialProperties::kRoughness].m_value = 0.9f;

    struct Case {
        const char* what;
        std::vector<Core::BaseNode*> connected;
        float selection;
        float roughness;
    };
    m_first.m_enabled = 0;
    const Case cases[] = {
        {"disabled, then enabled", {&m_first, &m_second}, 0.0f, 0.7f},
        {"inactive at the time", {&inactive}, 0.0f, 0.4f},
        {"selector choosing a plain node", {&selector}, 0.0f, 0.4f},
        {"selector choosing a material", {&selector}, 0.999f, 0.7f},
        {"selector choosing past its inputs", {&selector}, 2.0f, 0.4f},
        {"nothing connected", {}, 0.0f, 0.4f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Overlay().m_materialInput.DisconnectAll();
        for (Core::BaseNode* node : c.connected)
            Overlay().m_materialInput.Connect(node);
        selector.GetIndexEnvelope().m_value = c.selection;
        Surface(0).m_material.m_roughness = 0.0f;
        Overlay().m_overrideValues[1] = 5.0f;
        Surface(0).m_overrideColour[3] = 2.0f;
        Surface(0).m_overrideMatrix.m[3][0] = 4.0f;
        Surface(0).m_overrideFactors[0] = 0.0f;
        m_node.ResetMaterialOverlays(m_context);
        EXPECT_FLOAT_EQ(Roughness(), c.roughness);
        EXPECT_EQ(Overlay().m_overrideValues[1], 0.0f);
        // The material's per-draw overrides are back to "none".
        EXPECT_EQ(Surface(0).m_overrideColour[3], 10.0f);
        EXPECT_EQ(Surface(0).m_overrideMatrix.m[3][0], 0.0f);
        EXPECT_EQ(Surface(0).m_overrideFactors[0], 1.0f);
    }
}

TEST_F(OverlayFixture, FrameResetsMaterialsThenAppliesShaderAndGroups)
{
    struct FakeShader : Core::BaseUberShader {
        void Reserved() override {}
        void SaveVariants(Core::Stream*) override {}
    };
    // Released at the end: the shaders count their references.
    std::unique_ptr<FakeShader, void (*)(FakeShader*)> shaders[2] = {
        {new FakeShader(), [](FakeShader* s) { s->Release(); }},
        {new FakeShader(), [](FakeShader* s) { s->Release(); }}};
    FakeShader& source = *shaders[0];
    FakeShader& chosen = *shaders[1];
    Res::ExposedObjectDefaultShader& shader = m_node.GetExposedShader();
    EXPECT_EQ(shader.GetType(), 2);
    EXPECT_EQ(shader.GetName(), "Shader");
    shader.SetSource(&source);

    // A value the overlay group does not evaluate shows the reset to the loaded settings.
    Surface(0).m_loadedMaterial.m_uvCrop[2] = 1.25f;
    Surface(0).m_material.m_uvCrop[2] = 2.0f;
    Surface(0).m_material.m_roughness = 0.0f;
    m_node.PrepareHierarchy(m_context, nullptr);
    // Loaded settings back, then the group evaluated over them, and the source's shader.
    EXPECT_FLOAT_EQ(Surface(0).m_material.m_uvCrop[2], 1.25f);
    EXPECT_FLOAT_EQ(Roughness(), 0.4f);
    EXPECT_EQ(Surface(0).m_effect, &source);
    EXPECT_EQ(Surface(1).m_effect, &source);

    shader.SetValue(&chosen);
    m_node.ApplyMaterials(m_context);
    EXPECT_EQ(Surface(0).m_effect, &chosen);
    shader.SetValue(nullptr); // falls back to the source
    EXPECT_EQ(shader.GetValue(), &source);
    Scenegraph::ExposedShader plain("Plain");
    plain.SetValue(&chosen);
    plain.SetValue(nullptr); // ignored
    EXPECT_EQ(plain.GetValue(), &chosen);
}

// ---------------------------------------------------------------------------------------
// Lists and copies
// ---------------------------------------------------------------------------------------

TEST_F(OverlayFixture, InputsAndEnvelopesInTheirFixedOrder)
{
    Core::NodeInput* inputs[64];
    Scenegraph::InputList inputList(inputs, 64);
    m_node.GetInputs(inputList);
    // Skeleton root, the two overlays' material inputs, each overlay group's ten texture
    // inputs and mapping input, then the transform node's three.
    constexpr uint32_t kGroupInputs = Res::ObjectMaterialProperties::kTextureInputCount + 1;
    ASSERT_GE(inputList.GetStoredCount(), 6u + 2 * kGroupInputs);
    const std::string materialName = Surface(0).m_name;
    const std::string expectedInputs[] = {"Skeleton Root", materialName, Surface(1).m_name};
    for (uint32_t i = 0; i < 3; ++i)
        EXPECT_EQ(std::string(inputs[i]->GetName()), expectedInputs[i]) << i;
    for (uint32_t overlay = 0; overlay < 2; ++overlay) {
        Res::ObjectMaterialProperties& group = m_node.GetMaterialOverlay(overlay)->m_properties;
        const uint32_t first = 3 + overlay * kGroupInputs;
        for (uint32_t t = 0; t < Res::ObjectMaterialProperties::kTextureInputCount; ++t)
            EXPECT_EQ(inputs[first + t],
                      &group.GetTextureInput(static_cast<Res::ObjectMaterialProperties::TextureInput>(t)));
        EXPECT_EQ(inputs[first + kGroupInputs - 1], &group.GetMappingInput());
    }
    const std::string transformInputs[] = {"Transform Modifiers", "Target Node", "Local Transform Override"};
    for (uint32_t i = 0; i < 3; ++i)
        EXPECT_EQ(std::string(inputs[3 + 2 * kGroupInputs + i]->GetName()), transformInputs[i]) << i;
    EXPECT_EQ(inputs[0]->GetFlags(), 0u);

    Scenegraph::ExposedShader::ParameterGroup& group = m_node.GetExposedShader().AddParameterGroup("Extra");
    group.m_parameters.push_back(std::make_unique<Scenegraph::ExposedShader::Parameter>("Gloss", 0.5f));
    std::vector<Scenegraph::Envelope*> buffer(512);
    Scenegraph::EnvelopeList list(buffer.data(), 512);
    const uint32_t count = m_node.GetEnvelopes(list);
    EXPECT_EQ(count, 12u + 13u + 12u + 1u + 2u * Res::ObjectMaterialProperties::kEnvelopeCount);
    const char* const own[] = {
        "Fertilizer Time", "Fertilizer Back Time", "Object Dissolve", "Subdivision Distance",
        "Subdivision Near Distance", "Motion Blur Velocity Scale", "Visible", "Layer Index",
        "Point-Level Animation Speed", "Point-Level Animation Offset", "Point-Level Animation Blend Amount",
        "Seen By Rays", "Per Object Composite Alpha", "Lines Visible", "Lines Alpha", "Lines Colour",
        "Thick Line Width", "Line Normal Difference Angle", "Line Normal Fade Sharpness", "Line Depth Bias",
        "Unshared Lines Weight", "Silhouette Lines Weight", "Normal Difference Lines Weight", "Other Lines Weight",
        "Line Silhouette Fade Sharpness", "Gloss", "Colour R"};
    for (uint32_t i = 0; i < std::size(own); ++i)
        EXPECT_EQ(std::string(buffer[12 + i]->m_name), own[i]) << i;
    EXPECT_EQ(buffer[12 + 5]->GetDefaultValue(), 1.0f);
    EXPECT_EQ(buffer[12 + 3]->GetDefaultValue(), 25.0f);
    EXPECT_EQ(buffer[12 + 7]->GetDefaultValue(), 0.0f);
}

TEST_F(OverlayFixture, CopySharesKeyframesAndCopiesOverlayValues)
{
    AnimateLayerIndex(m_node, 2, 1.0f); // any tracks will do for sharing
    Core::Keyframe* fertilizer = m_node.m_layerIndexEnvelope.GetKeyframe();
    m_node.m_fertilizerTime.SetOwnedKeyframe(fertilizer, 0);
    m_node.m_objectDissolve.SetOwnedKeyframe(fertilizer, 0);
    m_node.m_collisionLayerIndex = 3;
    m_node.SetSubPatchLevel(2);
    m_node.m_useLayerBindMatrices = 1;
    Overlay().m_properties.m_scalars[Res::ObjectMaterialProperties::kRoughness].SetDefaultValue(0.9f);

    Res::ObjectNode target;
    m_node.CopyTo(&target);
    EXPECT_EQ(target.m_fertilizerTime.GetKeyframe(), fertilizer);
    EXPECT_EQ(target.m_objectDissolve.GetKeyframe(), fertilizer);
    EXPECT_EQ(target.GetObject(), m_object);
    EXPECT_EQ(target.GetLayerIndex(), 1);
    EXPECT_EQ(target.m_collisionLayerIndex, 3);
    EXPECT_EQ(target.GetSubPatchLevel(), 2);
    EXPECT_EQ(target.m_useLayerBindMatrices, 1);
    ASSERT_EQ(target.GetMaterialOverlayCount(), 2u);
    EXPECT_NE(target.GetMaterialOverlayBuffer(), m_node.GetMaterialOverlayBuffer());
    EXPECT_EQ(target.GetMaterialOverlay(0)->m_properties.m_scalars[Res::ObjectMaterialProperties::kRoughness]
                  .GetDefaultValue(),
              0.9f);

    // A clone shares the overlays themselves.
    Res::ObjectNode clone;
    m_node.CopyToClone(&clone);
    EXPECT_EQ(clone.GetMaterialOverlayBuffer(), m_node.GetMaterialOverlayBuffer());
    EXPECT_EQ(clone.GetCurrentLayer(), m_node.GetCurrentLayer());
    EXPECT_EQ(clone.m_fertilizerTime.GetKeyframe(), fertilizer);
}

} // namespace ObjectNodeTests
