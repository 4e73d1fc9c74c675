// The imported scene node's actions: the action list and exact-name execution, nodes made
// for the actions, a null or a mesh emitter appended to every imported object (start at
// the object's first key after 0, placement and links), and the matrix and quaternion
// helpers of the node conversion.

#include "FwdNodeTestUtil.h"
#include "ImportedSceneBuilder.h"
#include "LogCapture.h"

#include "Core/Math/Keyframe.h"
#include "FXBase/Application/ChildNode.h"
#include "FXBase/Application/Layer.h"
#include "FXBase/Property/PropertyNumber.h"
#include "fwdfx/FwdObjectResource.h"
#include "fwdfx/FwdScene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace FwdSceneActionsTests {

namespace FX = Orvane::FXBase;
namespace SG = Orvane::Scenegraph;
namespace Core = Orvane::Core;
namespace Fwd = Orvane::Fwd;
namespace FwdFX = Orvane::FwdFX;
using FwdFX::Testing::Edit;
using FwdFX::Testing::ImportedSceneBuilder;
using FwdFX::Testing::ImportedSceneResource;
using FwdFX::Testing::PlayerDocument;
using FwdFX::Testing::RootLayer;

constexpr const char* kSceneId = "323A7C44-458B-45A9-B568-61458E37AA3D";

TEST(SceneActions, FourRecordsWithTheirFlags)
{
    PlayerDocument document;
    auto* node = document.Create<FwdFX::FwdScene>(kSceneId);
    ASSERT_NE(node, nullptr);
    std::vector<FX::NodeAction> actions;
    node->GetActions(actions);
    const struct {
        const char* label;
        bool third;
    } expected[] = {{"Create Nodes from Scene", true},
                    {"Append dummy node to all objects", true},
                    {"Append mesh emitter node to all objects", true},
                    {"Bake Scene to OBJ and MDD", false}};
    ASSERT_EQ(actions.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(actions[i].m_label, expected[i].label);
        EXPECT_EQ(actions[i].m_fileType, "");
        EXPECT_EQ(actions[i].m_kind, 0);
        EXPECT_TRUE(actions[i].m_enabled);
        EXPECT_FALSE(actions[i].m_flagB);
        EXPECT_EQ(actions[i].m_flagC, expected[i].third) << i;
    }
    node->Release();
}

TEST(SceneActions, CreateEffectReportsAClassThatCannotBeMade)
{
    PlayerDocument document;
    Orvane::Test::LogCapture log;
    EXPECT_EQ(FwdFX::FwdScene::CreateEffect("00000000-0000-0000-0000-000000000000"), nullptr);
    const auto records = log.Records();
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records[0].level, 2);
    EXPECT_EQ(records[0].file, "FwdScene");
    EXPECT_EQ(records[0].expression, "effect != 0");
    EXPECT_EQ(records[0].text, "unable to create effect: 00000000-0000-0000-0000-000000000000");

    // A class that can be made comes initialised with one segment 0..500 and a GUID.
    FX::Effect* made = FwdFX::FwdScene::CreateEffect(FwdFX::FwdScene::kNullClassId);
    ASSERT_NE(made, nullptr);
    EXPECT_FALSE(made->GetGuid().empty());
    ASSERT_EQ(made->GetTime().GetNumSegments(), 1u);
    EXPECT_EQ(made->GetTime().GetSegment(0)->GetStart(), 0);
    EXPECT_EQ(made->GetTime().GetSegment(0)->GetEnd(), 500);
    made->Release();
}

// A layer with its root node and a scene node of two objects ("Box" keyed, "Ball" not)
// and a camera, at the given time base.
class AppendFixture : public ::testing::Test {
protected:
    void Build(int32_t timeBase)
    {
        m_document = std::make_unique<PlayerDocument>(timeBase);
        m_layer = std::make_unique<RootLayer>();
        m_scene.Add<SG::CameraNode>("Camera", "1");
        Orvane::OrvaneResource::Object* crate = m_scene.Mesh("D:\\Models\\crate.lwo");
        m_scene.AddObject("Box", "3", crate);
        m_scene.AddObject("Ball", "4", crate);
        m_node = m_document->Create<FwdFX::FwdScene>(kSceneId);
        ASSERT_NE(m_node, nullptr);
        m_node->SetGraphRect({1000, 2000, 1100, 2040});
        m_layer->Add(m_node);
        m_layer->Rebuild();
        const uint32_t id = FwdFX::Testing::AddResource(
            m_document->Get(), new ImportedSceneResource(FX::BaseSceneResource::kTypeId, m_scene.Root()),
            "D:\\Shows\\robot.lws");
        Edit(m_node, "Attributes", "3D Scene", std::to_string(id));
        ASSERT_NE(m_node->FindChildNode("3"), nullptr);
    }
    void TearDown() override
    {
        m_layer.reset();
        m_document.reset();
    }
    // Keys (in seconds) on the box copy's "Position X".
    void KeyBox(std::initializer_list<float> seconds)
    {
        auto* box = static_cast<SG::Node*>(m_node->FindChildNode("3")->GetEngineNode());
        SG::Envelope* envelope = box->GetTransformEnvelope(SG::Node::kPositionX);
        envelope->CreateKeyframe();
        Core::Keyframe* keyframe = envelope->GetKeyframe();
        for (float t : seconds) {
            Core::KeyframeKey* key = keyframe->NewKey();
            key->SetTime(t);
            keyframe->AddKey(key, true);
        }
    }
    // The nodes the root node holds, in order.
    std::vector<FX::Node*> Appended() const
    {
        std::vector<FX::Node*> nodes;
        FX::Node* root = m_layer->Root();
        for (uint32_t i = 0; i < root->GetNumSubNodes(); ++i)
            nodes.push_back(root->GetSubNode(i));
        return nodes;
    }
    std::pair<int32_t, int32_t> Segment(FX::Node* node) const
    {
        const FX::TimeSegment* segment = node->GetTime().GetSegment(0);
        return {segment->GetStart(), segment->GetEnd()};
    }

    ImportedSceneBuilder m_scene;
    std::unique_ptr<PlayerDocument> m_document;
    std::unique_ptr<RootLayer> m_layer;
    FwdFX::FwdScene* m_node = nullptr;
};

TEST_F(AppendFixture, DummyStartsAtTheFirstKeyAfterZeroInDocumentFrames)
{
    Build(6000);
    KeyBox({0.0f, 2.0f, 3.0f});
    // Only exact names run.
    m_node->ExecuteAction("append dummy node to all objects");
    EXPECT_TRUE(Appended().empty());
    m_node->ExecuteAction("Append dummy node to all objects");
    const std::vector<FX::Node*> nodes = Appended();
    ASSERT_EQ(nodes.size(), 2u);
    // The box's key at 0 is ignored; its key at 2 s is frame 12,000. The ball has none.
    EXPECT_EQ(Segment(nodes[0]), std::make_pair(12000, 12500));
    EXPECT_EQ(Segment(nodes[1]), std::make_pair(0, 500));
    EXPECT_EQ(static_cast<FX::Effect*>(nodes[0])->GetClassId(), FwdFX::FwdScene::kNullClassId);

    // Beside the object's sub-node: left and right + scene left + 100, top and bottom +
    // scene top - 20.
    const FX::GraphRect& sub = m_node->FindChildNode("3")->m_rect;
    const FX::GraphRect& rect = nodes[0]->GetGraphRect();
    EXPECT_EQ(rect.m_left, 1000 + sub.m_left + 100);
    EXPECT_EQ(rect.m_right, 1000 + sub.m_right + 100);
    EXPECT_EQ(rect.m_top, sub.m_top + 2000 - 20);
    EXPECT_EQ(rect.m_bottom, sub.m_bottom + 2000 - 20);

    // The null hangs under the object by a child link of the object's sub-node.
    const std::vector<FX::ChildLink>& links = m_node->FindChildNode("3")->m_childLinks;
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0].m_guid, nodes[0]->GetGuid());
    EXPECT_EQ(links[0].m_subNodeId, "");
}

TEST_F(AppendFixture, LoopStartMovesTheStartEarlierAtBase100)
{
    Build(100);
    KeyBox({2.0f});
    Edit(m_node, "Attributes", "Loop Start", "1.5");
    m_node->ExecuteAction(FwdFX::FwdScene::kActionAppendDummy);
    const std::vector<FX::Node*> nodes = Appended();
    ASSERT_EQ(nodes.size(), 2u);
    EXPECT_EQ(Segment(nodes[0]), std::make_pair(200 - 150, 700 - 150));
    EXPECT_EQ(Segment(nodes[1]), std::make_pair(-150, 350));
}

TEST_F(AppendFixture, LoopStartAtBase6000AndTheSceneStartAddUp)
{
    Build(6000);
    KeyBox({2.0f});
    Edit(m_node, "Attributes", "Loop Start", "1.5");
    m_node->ExecuteAction(FwdFX::FwdScene::kActionAppendDummy);
    const std::vector<FX::Node*> nodes = Appended();
    ASSERT_EQ(nodes.size(), 2u);
    EXPECT_EQ(Segment(nodes[0]), std::make_pair(12000 - 9000, 12500 - 9000));
}

TEST_F(AppendFixture, EmitterTakesTheObjectThroughItsObjectNodesInput)
{
    Build(100);
    m_node->ExecuteAction(FwdFX::FwdScene::kActionAppendEmitter);
    const std::vector<FX::Node*> nodes = Appended();
    ASSERT_EQ(nodes.size(), 2u);
    EXPECT_EQ(static_cast<FX::Effect*>(nodes[1])->GetClassId(), FwdFX::FwdScene::kMeshEmitterClassId);
    const std::vector<FX::InputLink>& links = nodes[1]->GetInputLinks();
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0].m_guid, m_node->GetGuid());
    EXPECT_EQ(links[0].m_childId, "4");
    EXPECT_EQ(links[0].m_nodeInputName, "");
    EXPECT_EQ(links[0].m_inputName, "Object Nodes");
    EXPECT_TRUE(m_node->FindChildNode("4")->m_childLinks.empty());
}

TEST(SceneActions, QuaternionAnglesAndScaleSplit)
{
    const float pi = std::numbers::pi_v<float>;
    const struct {
        Core::Quaternion q;
        Core::Vector3 angles;
    } cases[] = {
        {{0.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f}},
        // t = 0.5: the pole; pitch pi/2, heading 2 atan2(x, w), bank 0.
        {{0.7071f, 0.7071f, 0.0f, 0.0f}, {pi / 2.0f, 2.0f * std::atan2(0.7071f, 0.0f), 0.0f}},
        {{-0.7071f, 0.7071f, 0.0f, 0.0f}, {-pi / 2.0f, -2.0f * std::atan2(-0.7071f, 0.0f), 0.0f}},
        // Away from the poles (t = 0): the general branch, here all in the third angle.
        {{0.0f, 0.7071068f, 0.0f, 0.7071068f}, {0.0f, 0.0f, pi / 2.0f}},
    };
    for (const auto& c : cases) {
        const Core::Vector3 angles = FwdFX::FwdScene::QuaternionToHeadingPitchBank(c.q);
        EXPECT_NEAR(angles.x, c.angles.x, 1e-4f);
        EXPECT_NEAR(angles.y, c.angles.y, 1e-4f);
        EXPECT_NEAR(angles.z, c.angles.z, 1e-4f);
    }

    Core::Matrix4 m;
    m.m[0][0] = 2.0f;
    m.m[1][1] = 0.0f;
    m.m[1][2] = 3.0f;
    m.m[2][2] = 0.5f;
    m.m[3][0] = 7.0f;
    m.m[3][1] = 8.0f;
    Core::Vector3 scale;
    const Core::Matrix4 unit = FwdFX::FwdScene::SplitScale(m, scale);
    EXPECT_FLOAT_EQ(scale.x, 2.0f);
    EXPECT_FLOAT_EQ(scale.y, 3.0f);
    EXPECT_FLOAT_EQ(scale.z, 0.5f);
    EXPECT_FLOAT_EQ(unit.m[0][0], 1.0f);
    EXPECT_FLOAT_EQ(unit.m[1][2], 1.0f);
    EXPECT_FLOAT_EQ(unit.m[2][2], 1.0f);
    EXPECT_FLOAT_EQ(unit.m[3][0], 7.0f);
    EXPECT_FLOAT_EQ(unit.m[3][1], 8.0f);
    // A zero row stays zero (divided by 1e-6).
    Core::Matrix4 flat;
    flat.m[2][2] = 0.0f;
    const Core::Matrix4 kept = FwdFX::FwdScene::SplitScale(flat, scale);
    EXPECT_FLOAT_EQ(scale.z, 0.0f);
    EXPECT_FLOAT_EQ(kept.m[2][2], 0.0f);
}

// A scene of every node kind, as a scene resource of id 7 holding the box's mesh as object
// sub-resource 3, at document base 6000:
//   root (null) - Camera, Lamp, Box (3D object) - Arm (bone), Empty (null, baked track),
//   Hollow (object without a layer), Cache (point cache).
class CreateNodesFixture : public ::testing::Test {
protected:
    void Build(const char* sceneClassId)
    {
        m_document = std::make_unique<PlayerDocument>(6000);
        m_layer = std::make_unique<RootLayer>();
        m_scene.Add<SG::CameraNode>("Camera", "1");
        auto* lamp = m_scene.Add<Fwd::LightNode>("Lamp", "2");
        lamp->m_colourR.SetDefaultValue(0.25f);
        lamp->m_colourG.SetDefaultValue(0.5f);
        lamp->m_colourB.SetDefaultValue(0.75f);
        Orvane::OrvaneResource::Object* crate = m_scene.Mesh("D:\\Models\\crate.lwo");
        Orvane::OrvaneResource::Object* other = m_scene.Mesh("D:\\Models\\other.lwo");
        m_box = m_scene.AddObject("Box", "3", crate);
        m_box->GetCurrentLayer()->m_number = 4;
        m_box->SetLayerIndex(5); // the layer drawn is the one numbered one below the index
        Key(*m_box->GetTransformEnvelope(SG::Node::kPositionX), {{1.0f, 5.0f}, {2.0f, 7.0f}});
        Key(*m_box->GetTransformEnvelope(SG::Node::kPositionY), {{1.0f, 3.0f}});
        m_box->GetTransformEnvelope(SG::Node::kPositionZ)->SetDefaultValue(-4.0f);
        auto* arm = m_scene.Add<Fwd::Bone>("Arm", "5", m_box);
        arm->m_restRotation[0] = 0.5f;
        arm->m_restLength = 2.5f;
        arm->m_weightMapName = "ArmWeights";
        m_empty = m_scene.Add<SG::Node>("Empty", "6");
        // The baked track wins over the keys.
        Key(*m_empty->GetTransformEnvelope(SG::Node::kPositionX), {{1.0f, 50.0f}, {2.0f, 70.0f}});
        // Scale 2 and the half turn of the quaternion (0.7071, 0.7071, 0, 0).
        auto* frames = new Core::Matrix4[1];
        frames[0].m[0][0] = 0.0f;
        frames[0].m[0][1] = 2.0f;
        frames[0].m[1][0] = 2.0f;
        frames[0].m[1][1] = 0.0f;
        frames[0].m[2][2] = -2.0f;
        frames[0].m[3][0] = 1.0f;
        frames[0].m[3][1] = 2.0f;
        frames[0].m[3][2] = 3.0f;
        m_empty->GetOrAddBakedTrack(0)->SetFrames(frames, 1, 25.0f, 0);
        m_scene.AddObject("Hollow", "7", crate, 0);
        m_scene.Add<Orvane::OrvaneResource::MDDNode>("Cache", "8");

        m_node = m_document->Create<FwdFX::FwdScene>(kSceneId);
        ASSERT_NE(m_node, nullptr);
        m_node->SetGraphRect({1000, 2000, 1100, 2040});
        m_node->GetTime().GetSegment(0)->SetEnd(31000);
        m_node->GetTime().GetSegment(0)->SetStart(1000);
        m_layer->Add(m_node);
        m_layer->Rebuild();

        auto* resource = new ImportedSceneResource(sceneClassId, m_scene.Root());
        resource->SetId(7);
        for (auto [id, object] : {std::pair{2u, other}, std::pair{3u, crate}}) {
            auto* objectResource = new FwdFX::FwdObjectResource(nullptr);
            objectResource->SetObject(object);
            objectResource->SetId(id);
            resource->AddSubResource(objectResource);
            objectResource->Release();
        }
        m_document->Get().GetResourceManager()->AddResource(resource);
        resource->Release();
        Edit(m_node, "Attributes", "3D Scene", "7");
        ASSERT_EQ(m_node->GetNumChildNodes(), 8u);
    }
    void TearDown() override
    {
        m_layer.reset();
        m_document.reset();
    }
    static void Key(SG::Envelope& envelope, std::initializer_list<std::pair<float, float>> keys)
    {
        envelope.CreateKeyframe();
        Core::Keyframe* keyframe = envelope.GetKeyframe();
        for (auto [t, value] : keys) {
            Core::KeyframeKey* key = keyframe->NewKey();
            key->SetTime(t);
            key->m_values[0] = value;
            key->m_tension = 0.5f;
            keyframe->AddKey(key, true);
        }
    }
    // The nodes the action added to the layer, in order.
    std::vector<FX::Effect*> Created() const
    {
        std::vector<FX::Effect*> nodes;
        FX::Layer* layer = m_layer->Get();
        for (uint32_t i = 2; i < layer->GetNumNodes(); ++i)
            nodes.push_back(static_cast<FX::Effect*>(layer->GetNode(i)));
        return nodes;
    }
    static float Value(FX::Node* node, const char* group, const char* name, uint32_t channel = 0)
    {
        FX::PropertyNumber* number = FwdFX::Testing::Number(node, group, name);
        return number ? number->GetValue(channel) : -1000.0f;
    }

    ImportedSceneBuilder m_scene;
    std::unique_ptr<PlayerDocument> m_document;
    std::unique_ptr<RootLayer> m_layer;
    FwdFX::FwdScene* m_node = nullptr;
    Fwd::ObjectNode* m_box = nullptr;
    SG::Node* m_empty = nullptr;
};

TEST_F(CreateNodesFixture, EveryImportedNodeBecomesADocumentNodeOfItsKind)
{
    Build(FwdFX::FwdScene::kLWSSceneResourceId);
    m_node->ExecuteAction("create nodes from scene");
    EXPECT_TRUE(Created().empty());
    m_node->ExecuteAction("Create Nodes from Scene");
    const std::vector<FX::Effect*> nodes = Created();
    ASSERT_EQ(nodes.size(), 8u);
    const char* classes[] = {FwdFX::FwdScene::kNullClassId,         "A1F00298-AE71-43C2-B044-72FFE4D19DB0",
                             "D2719472-1EDD-40E0-A0EE-4AA2B46DD8F6", "CEE5226F-0FCB-4DB0-B20F-5C8D4759B7C1",
                             "4AA32E3F-8379-4DD2-BF36-18861BD96A5B", FwdFX::FwdScene::kNullClassId,
                             FwdFX::FwdScene::kNullClassId,         "CBC8A39B-EE2D-4a60-91E9-F2B28A751DD9"};
    const char* names[] = {"Scene", "Camera", "Lamp", "Box", "Arm", "Empty", "Hollow", "Cache"};
    for (size_t i = 0; i < nodes.size(); ++i) {
        EXPECT_EQ(nodes[i]->GetClassId(), classes[i]) << i;
        EXPECT_EQ(nodes[i]->GetName(), names[i]) << i;
        EXPECT_FALSE(nodes[i]->GetGuid().empty());
        // The scene node's time range, after the segment the document's creation gives.
        ASSERT_EQ(nodes[i]->GetTime().GetNumSegments(), 2u);
        EXPECT_EQ(nodes[i]->GetTime().GetSegment(1)->GetStart(), 1000);
        EXPECT_EQ(nodes[i]->GetTime().GetSegment(1)->GetEnd(), 31000);
        // The sub-node's rectangle moved by the scene's left + 300 and top.
        const FX::GraphRect& sub = m_node->GetChildNode(static_cast<uint32_t>(i))->m_rect;
        const FX::GraphRect& rect = nodes[i]->GetGraphRect();
        EXPECT_EQ(rect.m_left, sub.m_left + 1300) << i;
        EXPECT_EQ(rect.m_right, sub.m_right + 1300) << i;
        EXPECT_EQ(rect.m_top, sub.m_top + 2000) << i;
        EXPECT_EQ(rect.m_bottom, sub.m_bottom + 2000) << i;
    }

    // The object: sub-resource 3 of scene resource 7, the layer number + 1.
    FX::Effect* box = nodes[3];
    EXPECT_EQ(box->FindProperty("Attributes", "Object")->GetValueString(), "196615");
    EXPECT_EQ(box->FindProperty("Attributes", "Layer Index")->GetValueString(), "5");
    // Two keys become a track at times x base; one key gives its value; none the default.
    FX::PropertyNumber* positionX = FwdFX::Testing::Number(box, "Transform", "Position X");
    ASSERT_NE(positionX, nullptr);
    Core::Keyframe* track = positionX->GetKeyframe();
    ASSERT_NE(track, nullptr);
    ASSERT_EQ(track->GetNumKeys(), 2u);
    EXPECT_EQ(track->GetKey(0)->GetFrame(), 6000);
    EXPECT_EQ(track->GetKey(1)->GetFrame(), 12000);
    EXPECT_FLOAT_EQ(track->GetKey(0)->m_values[0], 5.0f);
    EXPECT_FLOAT_EQ(track->GetKey(1)->m_values[0], 7.0f);
    EXPECT_FLOAT_EQ(track->GetKey(1)->m_tension, 0.5f);
    EXPECT_FLOAT_EQ(Value(box, "Transform", "Position Y"), 3.0f);
    EXPECT_EQ(FwdFX::Testing::Number(box, "Transform", "Position Y")->GetKeyframe(), nullptr);
    EXPECT_FLOAT_EQ(Value(box, "Transform", "Position Z"), -4.0f);

    // The bone keeps its rest values; the light takes its colour from the envelope defaults.
    EXPECT_FLOAT_EQ(Value(nodes[4], "Attributes", "Rest Heading"), 0.5f);
    EXPECT_FLOAT_EQ(Value(nodes[4], "Attributes", "Rest Length"), 2.5f);
    EXPECT_EQ(nodes[4]->FindProperty("Attributes", "Weightmap Name")->GetValueString(), "ArmWeights");
    EXPECT_FLOAT_EQ(Value(nodes[2], "Attributes", "Colour", 0), 0.25f);
    EXPECT_FLOAT_EQ(Value(nodes[2], "Attributes", "Colour", 1), 0.5f);
    EXPECT_FLOAT_EQ(Value(nodes[2], "Attributes", "Colour", 2), 0.75f);

    // The baked track wins: translation; at the pole heading 2 atan2(x, w) = pi, pitch pi/2,
    // bank 0; the row lengths as the scale.
    FX::Effect* empty = nodes[5];
    EXPECT_EQ(FwdFX::Testing::Number(empty, "Transform", "Position X")->GetKeyframe(), nullptr);
    const float pi = std::numbers::pi_v<float>;
    const float baked[] = {1, 2, 3, pi, pi / 2.0f, 0, 2, 2, 2};
    const char* transform[] = {"Position X",    "Position Y", "Position Z", "Rotation Heading", "Rotation Pitch",
                               "Rotation Bank", "Scale X",    "Scale Y",    "Scale Z"};
    for (size_t i = 0; i < 9; ++i)
        EXPECT_NEAR(Value(empty, "Transform", transform[i]), baked[i], 1e-5f) << transform[i];

    // The imported hierarchy as child links: the root over its children, the box over the arm.
    auto linked = [&](FX::Node* parent) {
        std::vector<std::string> guids;
        for (const FX::ChildLink& link : parent->GetChildLinks())
            guids.push_back(link.m_guid);
        return guids;
    };
    EXPECT_EQ(linked(nodes[3]), std::vector<std::string>{nodes[4]->GetGuid()});
    EXPECT_EQ(linked(nodes[0]), (std::vector<std::string>{nodes[1]->GetGuid(), nodes[2]->GetGuid(),
                                                          nodes[3]->GetGuid(), nodes[5]->GetGuid(),
                                                          nodes[6]->GetGuid(), nodes[7]->GetGuid()}));
    EXPECT_TRUE(linked(nodes[4]).empty());
}

TEST_F(CreateNodesFixture, AResourceOfAnotherClassCreatesNothing)
{
    Build(FwdFX::FwdScene::kABCResourceId);
    m_node->ExecuteAction(FwdFX::FwdScene::kActionCreateNodes);
    EXPECT_TRUE(Created().empty());
}

TEST_F(CreateNodesFixture, FbxScenesCreateNodesToo)
{
    Build(FwdFX::FwdScene::kFBXResourceId);
    m_node->ExecuteAction(FwdFX::FwdScene::kActionCreateNodes);
    EXPECT_EQ(Created().size(), 8u);
}

} // namespace FwdSceneActionsTests
