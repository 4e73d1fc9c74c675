// The imported scene node's actions: the action list and exact-name execution, nodes made
// for the actions, a null or a mesh emitter appended to every imported object (start at
// the object's first key after 0, placement and links), and the matrix and quaternion
// helpers of the node conversion.

#include "FwdNodeTestUtil.h"
#include "ImportedSceneBuilder.h"
#include "LogCapture.h"

#include "Core/Math/Keyframe.h"
#include "FXBase/Application/ChildNode.h"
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

} // namespace FwdSceneActionsTests
