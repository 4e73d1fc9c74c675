// The imported scene node's sub-nodes, rebuilt from the linked scene resource: one per
// imported node with an engine copy, colours and captions, the camera and light switches,
// empty nodes left out, instancers for objects sharing a mesh, references moved to the
// copies, what the user gave a sub-node carried over, the wiring of the layer graph, and
// the sub-nodes saved with the project and filled again by the loader.
#include "FwdNodeTestUtil.h"
#include "ImportedSceneBuilder.h"
#include "LogCapture.h"

#include "FXBase/Application/ChildNode.h"
#include "FXBase/Application/UpdateContext.h"
#include "FXBase/Property/PropertyGroup.h"
#include "FXBase/Resource/CSVResource.h"
#include "fwdfx/FwdScene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace FwdSceneRebuildTests {

namespace FX = Orvane::FXBase;
namespace SG = Orvane::Scenegraph;
namespace Core = Orvane::Core;
namespace Fwd = Orvane::Fwd;
namespace Res = Orvane::OrvaneResource;
namespace FwdFX = Orvane::FwdFX;
using FwdFX::Testing::Edit;
using FwdFX::Testing::ImportedSceneBuilder;
using FwdFX::Testing::ImportedSceneResource;
using FwdFX::Testing::PlayerDocument;
using FwdFX::Testing::RootLayer;

constexpr const char* kSceneId = "323A7C44-458B-45A9-B568-61458E37AA3D";

bool IsActive(const SG::BaseNode* node) { return (node->m_flags & Core::BaseNode::kFlagActive) != 0; }

std::string ChildLinkIds(const std::vector<FX::ChildLink>& links)
{
    std::string text;
    for (const FX::ChildLink& link : links)
        text += link.m_subNodeId + ";";
    return text;
}

std::string InputLinkText(const std::vector<FX::InputLink>& links)
{
    std::string text;
    for (const FX::InputLink& link : links)
        text += link.m_childId + ">" + link.m_inputName + ";";
    return text;
}

class SceneRebuildFixture : public ::testing::Test {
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
    }
    void Set(const char* name, const std::string& value) { Edit(m_node, "Attributes", name, value); }

    // Links a scene resource of the class holding the builder's tree.
    uint32_t LinkScene(const char* classId = FX::BaseSceneResource::kTypeId)
    {
        const uint32_t id = FwdFX::Testing::AddResource(
            m_document.Get(), new ImportedSceneResource(classId, m_scene.Root()), "D:\\Shows\\robot.lws");
        Set("3D Scene", std::to_string(id));
        return id;
    }

    // The scene with a camera, a light and two objects, all under the root.
    void BuildStandardScene()
    {
        m_camera = m_scene.Add<SG::CameraNode>("Camera", "1");
        m_light = m_scene.Add<Fwd::LightNode>("Light", "2");
        Res::Object* crate = m_scene.Mesh("D:\\Models\\crate.lwo");
        Res::Object* ball = m_scene.Mesh("D:\\Models\\ball.lwo", {"Sphere"});
        m_box = m_scene.AddObject("Box", "3", crate);
        m_ball = m_scene.AddObject("Ball", "4", ball);
    }

    FX::Node::ChildNode* Sub(const char* uid) { return m_node->FindChildNode(uid); }
    SG::BaseNode* Copy(const char* uid)
    {
        FX::Node::ChildNode* child = Sub(uid);
        return child ? child->GetEngineNode() : nullptr;
    }
    std::string SubNodeUids()
    {
        std::string text;
        for (uint32_t i = 0; i < m_node->GetNumChildNodes(); ++i)
            text += m_node->GetChildNode(i)->m_uid + ";";
        return text;
    }

    // Declared first: the imported tree outlives the document that links it.
    ImportedSceneBuilder m_scene;
    PlayerDocument m_document;
    FwdFX::FwdScene* m_node = nullptr;
    SG::CameraNode* m_camera = nullptr;
    Fwd::LightNode* m_light = nullptr;
    Fwd::ObjectNode* m_box = nullptr;
    Fwd::ObjectNode* m_ball = nullptr;
};

TEST_F(SceneRebuildFixture, OneSubNodePerImportedNodeWithColoursCopiesAndCaptions)
{
    BuildStandardScene();
    LinkScene();

    ASSERT_EQ(m_node->GetNumChildNodes(), 5u);
    EXPECT_EQ(SubNodeUids(), "root;1;2;3;4;");
    const std::vector<std::pair<const char*, uint32_t>> colours = {
        {"root", 0x626262}, {"1", 0xE18C8C}, {"2", 0x8CE18C}, {"3", 0x8C8CE1}, {"4", 0x8C8CE1}};
    for (const auto& [uid, colour] : colours)
        EXPECT_EQ(Sub(uid)->m_colour, colour) << uid;
    EXPECT_EQ(Sub("1")->m_name, "Camera");
    EXPECT_EQ(m_node->GetChildNode(0)->m_name, "Scene");

    // Fresh engine nodes of the imported kinds, without children; camera and light off.
    ASSERT_NE(Copy("1"), nullptr);
    EXPECT_NE(Copy("1"), m_camera);
    EXPECT_TRUE(Copy("1")->IsKindOf(SG::BaseCameraNode::kTypeId));
    EXPECT_TRUE(Copy("2")->IsKindOf(SG::LightNode::kTypeId));
    EXPECT_TRUE(Copy("3")->IsKindOf(Fwd::ObjectNode::kTypeId));
    EXPECT_EQ(Copy("root")->GetNumChildren(), 0u);
    EXPECT_FALSE(IsActive(Copy("1")));
    EXPECT_FALSE(IsActive(Copy("2")));
    EXPECT_TRUE(IsActive(Copy("3")));
    EXPECT_EQ(static_cast<Fwd::ObjectNode*>(Copy("4"))->GetCurrentLayer(), m_ball->GetCurrentLayer());

    // The imported hierarchy as generated links; nothing the user made.
    EXPECT_EQ(ChildLinkIds(Sub("root")->m_impliedChildLinks), "1;2;3;4;");
    EXPECT_EQ(Sub("root")->m_impliedChildLinks[0].m_guid, m_node->GetGuid());
    EXPECT_TRUE(Sub("root")->m_childLinks.empty());

    // Layer index, or the layer's name, and the object's file name.
    EXPECT_EQ(Sub("3")->m_description, " : 1, crate");
    EXPECT_EQ(Sub("4")->m_description, " : Sphere, ball");
    EXPECT_EQ(Sub("1")->m_description, "");

    // Laid out under the root's sub-node.
    EXPECT_EQ(Sub("root")->m_rect, (FX::GraphRect{0, 0, 140, 22}));
    EXPECT_EQ(Sub("1")->m_rect, (FX::GraphRect{180, 60, 320, 82}));
    EXPECT_EQ(Sub("2")->m_rect, (FX::GraphRect{180, 106, 320, 128}));
    EXPECT_EQ(Sub("4")->m_rect, (FX::GraphRect{180, 198, 320, 220}));

    // With cameras used the camera copy is active from the rebuild on.
    Set("Use Cameras", "1");
    EXPECT_TRUE(IsActive(Copy("1")));
    EXPECT_FALSE(IsActive(Copy("2")));
}

TEST_F(SceneRebuildFixture, CameraAndLightCopiesFollowTheSwitchesEveryUpdate)
{
    BuildStandardScene();
    LinkScene();
    m_node->Update(FX::UpdateContext());
    EXPECT_FALSE(IsActive(Copy("1")));
    EXPECT_FALSE(IsActive(Copy("2")));
    EXPECT_TRUE(IsActive(Copy("3")));

    Set("Use Lights", "1");
    m_node->Update(FX::UpdateContext());
    EXPECT_TRUE(IsActive(Copy("2")));

    // An invisible sub-node is off whatever it is.
    Sub("3")->m_visible = false;
    m_node->Update(FX::UpdateContext());
    EXPECT_FALSE(IsActive(Copy("3")));
    EXPECT_TRUE(IsActive(Copy("4")));
}

TEST_F(SceneRebuildFixture, IgnoreEmptyNodesKeepsNullsWithContentBelow)
{
    SG::Node* rig = m_scene.Add<SG::Node>("Rig", "10");
    m_scene.Add<Fwd::Bone>("Hip", "11", rig);
    m_scene.Add<SG::Node>("Empty", "12");
    m_scene.Add<SG::CameraNode>("Camera", "13");
    LinkScene();
    EXPECT_EQ(SubNodeUids(), "root;10;11;12;13;");

    Set("Ignore Empty Nodes", "1");
    EXPECT_EQ(SubNodeUids(), "root;10;11;");
    Set("Use Cameras", "1");
    EXPECT_EQ(SubNodeUids(), "root;10;11;13;");
    EXPECT_TRUE(Copy("11")->IsKindOf(SG::Bone::kTypeId));
}

TEST_F(SceneRebuildFixture, ObjectsSharingAMeshAreDrawnThroughOneInstancer)
{
    Res::Object* cupMesh = m_scene.Mesh("D:\\Models\\cup.lwo");
    m_scene.AddObject("Cup", "20", cupMesh);
    m_scene.AddObject("Mug", "21", cupMesh);
    m_scene.AddObject("Saucer", "22", m_scene.Mesh("D:\\Models\\saucer.lwo"));
    Set("Instance Duplicate Objects", "1");
    LinkScene();
    ASSERT_EQ(SubNodeUids(), "root;20;21;22;20_InstanceArray;");
    FX::Node::ChildNode* instancer = Sub("20_InstanceArray");
    EXPECT_EQ(instancer->m_name, "Cup_InstanceArray");
    EXPECT_EQ(instancer->m_colour, 0x5AA05Au);
    ASSERT_TRUE(instancer->GetEngineNode()->IsKindOf(Fwd::ObjectInstancerNode::kTypeId));
    auto* engineInstancer = static_cast<Fwd::ObjectInstancerNode*>(instancer->GetEngineNode());
    EXPECT_EQ(engineInstancer->GetName(), "Cup_InstanceArray");
    EXPECT_EQ(engineInstancer->GetIdText(), "20_InstanceArray");

    // The instancer hangs under the root instead of the first object, which hangs under
    // the instancer; both objects feed it, the further one first.
    EXPECT_EQ(ChildLinkIds(Sub("root")->m_impliedChildLinks), "21;22;20_InstanceArray;");
    EXPECT_EQ(ChildLinkIds(instancer->m_impliedChildLinks), "20;");
    EXPECT_EQ(InputLinkText(instancer->m_impliedInputLinks), "21>Instance Nodes;20>Instance Nodes;");

    // The further object draws nothing itself; the first and the unshared ones do.
    EXPECT_EQ(static_cast<Fwd::ObjectNode*>(Copy("21"))->GetLayerIndex(), 0);
    EXPECT_EQ(Sub("21")->m_colour, 0x626262u);
    EXPECT_EQ(static_cast<Fwd::ObjectNode*>(Copy("20"))->GetLayerIndex(), 1);
    EXPECT_EQ(Sub("20")->m_colour, 0x8C8CE1u);
    EXPECT_EQ(Sub("22")->m_colour, 0x8C8CE1u);

    // Laid out: the instancer under the root, the first object beside it below.
    EXPECT_EQ(instancer->m_rect, (FX::GraphRect{180, 152, 320, 174}));
    EXPECT_EQ(Sub("20")->m_rect, (FX::GraphRect{320, 194, 460, 216}));

    // Without instancing each object draws itself; the rectangles stay where they were.
    Set("Instance Duplicate Objects", "0");
    EXPECT_EQ(SubNodeUids(), "root;20;21;22;");
    EXPECT_EQ(static_cast<Fwd::ObjectNode*>(Copy("21"))->GetLayerIndex(), 1);
    EXPECT_EQ(Sub("20")->m_colour, 0x8C8CE1u);
    EXPECT_EQ(ChildLinkIds(Sub("root")->m_impliedChildLinks), "20;21;22;");
    EXPECT_EQ(Sub("20")->m_rect, (FX::GraphRect{320, 194, 460, 216}));
}

TEST_F(SceneRebuildFixture, ImportedInputsBecomeGeneratedLinksAndInstancerInputsUserLinks)
{
    Fwd::ObjectNode* rock = m_scene.AddObject("Rock", "40", m_scene.Mesh("D:\\Models\\rock.lwo"));
    SG::Node* aim = m_scene.Add<SG::Node>("Aim", "41");
    auto* crowd = m_scene.Add<Fwd::ObjectInstancerNode>("Crowd", "42");
    crowd->GetInstanceInput().Connect(rock);
    rock->GetTargetNodeInput().Connect(aim);
    m_scene.Add<Res::MDDNode>("Wave", "43", rock)->SetFilePath("D:\\Caches\\wave.mdd");
    LinkScene();

    // A point cache under its object, captioned with its file.
    EXPECT_EQ(ChildLinkIds(Sub("40")->m_impliedChildLinks), "43;");
    EXPECT_EQ(Sub("43")->m_description, "MDD: wave.mdd");
    EXPECT_EQ(Sub("43")->m_colour, 0x626262u);
    EXPECT_TRUE(Copy("43")->IsKindOf(Res::MDDNode::kTypeId));

    EXPECT_EQ(InputLinkText(Sub("40")->m_impliedInputLinks), "41>Target Node;");
    EXPECT_EQ(InputLinkText(Sub("42")->m_inputLinks), "40>Instance Nodes;");
    EXPECT_EQ(InputLinkText(Sub("42")->m_impliedInputLinks), "40>Instance Nodes;");

    // Rebuilt again, the user link of the instancer is not doubled.
    Set("Use Lights", "1");
    EXPECT_EQ(InputLinkText(Sub("42")->m_inputLinks), "40>Instance Nodes;");
}

TEST_F(SceneRebuildFixture, WhatTheUserGaveASubNodeSurvivesARebuild)
{
    BuildStandardScene();
    m_ball->m_extraText = "legacy-4";
    LinkScene();
    FX::Node::ChildNode* box = Sub("3");
    box->m_childLinks.push_back({"other-node", ""});
    box->m_inputLinks.push_back({"other-node", "", "", "Transform Modifiers"});
    box->m_visible = false;
    box->m_rect = {400, 10, 540, 32};
    // A sub-node stored under the other id a scene file gives the ball.
    auto* legacy = new FX::Node::ChildNode(m_node);
    legacy->m_uid = "legacy-4";
    legacy->m_childLinks.push_back({"lamp", ""});
    m_node->AddChildNode(legacy);

    Set("Use Lights", "1");
    ASSERT_EQ(m_node->GetNumChildNodes(), 5u);
    box = Sub("3");
    ASSERT_EQ(box->m_childLinks.size(), 1u);
    EXPECT_EQ(box->m_childLinks[0].m_guid, "other-node");
    EXPECT_EQ(InputLinkText(box->m_inputLinks), ">Transform Modifiers;");
    EXPECT_FALSE(box->m_visible);
    EXPECT_EQ(box->m_rect, (FX::GraphRect{400, 10, 540, 32}));
    EXPECT_EQ(ChildLinkIds(Sub("4")->m_childLinks), ";");
    EXPECT_EQ(Sub("4")->m_childLinks[0].m_guid, "lamp");
    EXPECT_TRUE(IsActive(Copy("2")));

    // Without a scene everything goes.
    Set("3D Scene", "0");
    EXPECT_EQ(m_node->GetNumChildNodes(), 0u);
}

TEST_F(SceneRebuildFixture, ReferencesMoveToTheCopies)
{
    SG::Node* goal = m_scene.Add<SG::Node>("Goal", "50");
    SG::Node* pole = m_scene.Add<SG::Node>("Pole", "51");
    SG::Node* leader = m_scene.Add<SG::Node>("Leader", "52");
    auto* skeleton = m_scene.Add<Fwd::Bone>("Skeleton", "53");
    auto* path = m_scene.Add<Fwd::SplineNode>("Path", "54");
    Fwd::ObjectNode* arm = m_scene.AddObject("Arm", "55", m_scene.Mesh("D:\\Models\\arm.lwo"));
    arm->m_ikGoalNode = goal;
    arm->m_poleNode = pole;
    arm->m_targetNode = goal;
    arm->m_positionNode = leader;
    arm->m_motionSourceNode = leader;
    arm->m_channelMap[2] = 5;
    arm->m_channelTimeOffset = 0.5f;
    arm->m_springSettings[1] = 7;
    arm->m_springSecondNode = leader;
    arm->SetBoneSourceNode(skeleton);
    auto* bend = m_scene.Add<Res::SplineDeformerNode>("Bend", "56");
    bend->AddSplineEntry({path, 0.0f, 1.0f, 2});
    LinkScene();

    auto* copy = static_cast<Fwd::ObjectNode*>(Copy("55"));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->m_ikGoalNode, Copy("50"));
    EXPECT_EQ(copy->m_poleNode, Copy("51"));
    EXPECT_EQ(copy->m_targetNode, Copy("50"));
    EXPECT_EQ(copy->m_positionNode, Copy("52"));
    EXPECT_EQ(copy->m_motionSourceNode, Copy("52"));
    EXPECT_EQ(copy->m_channelMap[2], 5);
    EXPECT_FLOAT_EQ(copy->m_channelTimeOffset, 0.5f);
    EXPECT_EQ(copy->m_springSettings[1], 7);
    EXPECT_EQ(copy->m_springSecondNode, Copy("52"));
    EXPECT_EQ(copy->GetBoneSourceNode(), Copy("53"));
    auto* bendCopy = static_cast<Res::SplineDeformerNode*>(Copy("56"));
    ASSERT_EQ(bendCopy->GetNumSplineEntries(), 1u);
    EXPECT_EQ(bendCopy->GetSplineEntry(0)->m_splineNode, Copy("54"));
    EXPECT_NE(Copy("54"), path);
}

TEST_F(SceneRebuildFixture, UncopyableNodesAndReferencesToFilteredNodesAreReported)
{
    Orvane::Test::LogCapture log;
    m_scene.Adopt(std::make_unique<SG::BaseNode>());
    SG::Node* aim = m_scene.Add<SG::Node>("Aim", "61");
    auto* skeleton = m_scene.Add<Fwd::Bone>("Skeleton", "62");
    Fwd::ObjectNode* arm = m_scene.AddObject("Arm", "60", m_scene.Mesh("D:\\Models\\arm.lwo"));
    arm->m_targetNode = aim;
    arm->m_ikGoalNode = skeleton;
    LinkScene();

    auto countOf = [&log](const char* expression) {
        int count = 0;
        for (const auto& record : log.Records())
            if (record.level == 2 && record.file == "FwdScene" && record.expression == expression)
                ++count;
        return count;
    };
    EXPECT_EQ(countOf("childNode->m_lightwaveNode"), 1);
    EXPECT_EQ(countOf("goalIdx != -1"), 0);
    EXPECT_EQ(SubNodeUids(), "root;61;62;60;");
    EXPECT_EQ(static_cast<SG::Node*>(Copy("60"))->m_targetNode, Copy("61"));

    // The empty null is left out, so the target stays unset; the bone is still there.
    log.Clear();
    Set("Ignore Empty Nodes", "1");
    EXPECT_EQ(SubNodeUids(), "root;62;60;");
    EXPECT_EQ(countOf("goalIdx != -1"), 1);
    EXPECT_EQ(static_cast<SG::Node*>(Copy("60"))->m_targetNode, nullptr);
    EXPECT_EQ(static_cast<SG::Node*>(Copy("60"))->m_ikGoalNode, Copy("62"));
}

TEST_F(SceneRebuildFixture, EveryAcceptedSceneClassGivesItsTreeAndOthersNone)
{
    m_scene.Add<SG::Node>("Null", "70");
    for (const char* classId : FwdFX::FwdScene::kSceneResourceIds) {
        LinkScene(classId);
        EXPECT_EQ(SubNodeUids(), "root;70;") << classId;
    }
    LinkScene("DB5D6B8C-0000-4000-8000-000000000000");
    EXPECT_EQ(m_node->GetNumChildNodes(), 0u);
}

TEST_F(SceneRebuildFixture, AnimationSetOffersTheTakesOfAnFBXScene)
{
    auto options = [this] {
        FwdFX::Testing::Answer answer;
        FwdFX::Testing::Ask(m_node, FX::kInfoOptions, "Attributes", "Animation Set", answer);
        EXPECT_TRUE(answer.answered);
        return FwdFX::Testing::OptionsText(answer.request.m_options);
    };
    EXPECT_EQ(options(), "0=<Default>;");
    auto* fbx = new ImportedSceneResource(FwdFX::FwdScene::kFBXResourceId, m_scene.Root());
    fbx->m_animationStacks = {"Walk", "Run"};
    const uint32_t id = FwdFX::Testing::AddResource(m_document.Get(), fbx, "D:\\robot.fbx");
    Set("3D Scene", std::to_string(id));
    EXPECT_EQ(options(), "0=Walk;1=Run;");

    // Takes of another scene class are not offered.
    auto* c4d = new ImportedSceneResource(FwdFX::FwdScene::kC4DResourceId, m_scene.Root());
    c4d->m_animationStacks = {"Walk"};
    Set("3D Scene", std::to_string(FwdFX::Testing::AddResource(m_document.Get(), c4d, "D:\\robot.c4d")));
    EXPECT_EQ(options(), "0=<Default>;");
}

TEST(SceneRebuildInLayer, TheLayerGraphWiresTheSubNodesAfterTheRebuild)
{
    ImportedSceneBuilder scene;
    PlayerDocument document;
    Res::Object* cupMesh = scene.Mesh("D:\\Models\\cup.lwo");
    scene.AddObject("Cup", "20", cupMesh);
    scene.AddObject("Mug", "21", cupMesh);
    RootLayer layer;
    auto* node = document.Create<FwdFX::FwdScene>(kSceneId);
    ASSERT_NE(node, nullptr);
    layer.Add(node);
    layer.Rebuild();
    Edit(node, "Attributes", "Instance Duplicate Objects", "1");
    const uint32_t id = FwdFX::Testing::AddResource(
        document.Get(), new ImportedSceneResource(FX::BaseSceneResource::kTypeId, scene.Root()), "D:\\cups.lws");
    Edit(node, "Attributes", "3D Scene", std::to_string(id));

    // The root's copy hangs under the node's own engine node, the instancer under it, and
    // the first cup under the instancer, which draws both cups.
    SG::BaseNode* rootCopy = node->FindChildNode("root")->GetEngineNode();
    auto* instancer = static_cast<Fwd::ObjectInstancerNode*>(node->FindChildNode("20_InstanceArray")->GetEngineNode());
    SG::BaseNode* cup = node->FindChildNode("20")->GetEngineNode();
    SG::BaseNode* mug = node->FindChildNode("21")->GetEngineNode();
    EXPECT_TRUE(node->GetSceneRoot().IsChild(rootCopy));
    EXPECT_TRUE(rootCopy->IsChild(instancer));
    EXPECT_TRUE(rootCopy->IsChild(mug));
    EXPECT_TRUE(instancer->IsChild(cup));
    ASSERT_EQ(instancer->GetInstanceInput().GetConnectionCount(), 2u);

    // Rebuilt again, the old copies leave the graph before they are deleted.
    Edit(node, "Attributes", "Use Lights", "1");
    SG::BaseNode* newRoot = node->FindChildNode("root")->GetEngineNode();
    EXPECT_TRUE(node->GetSceneRoot().IsChild(newRoot));
    EXPECT_EQ(node->GetSceneRoot().GetNumChildren(), 1u);
}

// ---------------------------------------------------------------------------------------
// Save and reload
// ---------------------------------------------------------------------------------------

// The Effect element of the node in the saved project text.
std::string EffectElement(const std::string& saved)
{
    const size_t begin = saved.find("<Effect");
    const size_t end = saved.find("</Effect>", begin);
    if (begin == std::string::npos || end == std::string::npos)
        return std::string();
    return saved.substr(begin, end + 9 - begin);
}

std::string ProjectWith(const std::string& effect)
{
    return "<Orvane version=\"1\" timeBase=\"100\">\n\t<Scene name=\"S\">\n\t\t<Layer name=\"L\" guid=\"layer\">\n" +
           effect + "\n\t\t</Layer>\n\t</Scene>\n</Orvane>\n";
}

TEST(SceneRebuildFile, SubNodesAreSavedAndFilledAgainByUidWhenTheProjectLoads)
{
    std::string effect;
    {
        ImportedSceneBuilder scene;
        PlayerDocument document;
        scene.Add<SG::CameraNode>("Camera", "1");
        scene.AddObject("Box", "3", scene.Mesh("D:\\Models\\crate.lwo"));
        auto* node = document.Create<FwdFX::FwdScene>(kSceneId);
        ASSERT_NE(node, nullptr);
        const uint32_t id = FwdFX::Testing::AddResource(
            document.Get(), new ImportedSceneResource(FX::BaseSceneResource::kTypeId, scene.Root()), "D:\\robot.lws");
        ASSERT_EQ(id, 1u);
        Edit(node, "Attributes", "3D Scene", std::to_string(id));
        FX::Node::ChildNode* box = node->FindChildNode("3");
        ASSERT_NE(box, nullptr);
        box->m_childLinks.push_back({"lamp-guid", ""});
        box->m_inputLinks.push_back({"mod-guid", "", "", "Transform Modifiers"});
        box->m_visible = false;
        box->m_rect = {400, 10, 540, 32};
        // The box's property record, changed by the user, is saved with its sub-node.
        ASSERT_EQ(box->GetNumGroups(), 1u);
        FX::Property* castsShadows = box->GetGroup(0)->FindProperty("Casts Shadows");
        ASSERT_NE(castsShadows, nullptr);
        castsShadows->SetValueString("0");
        // A sub-node that the scene no longer has.
        auto* ghost = new FX::Node::ChildNode(node);
        ghost->m_name = "Ghost";
        ghost->m_uid = "ghost";
        ghost->m_rect = {1, 2, 3, 4};
        node->AddChildNode(ghost);

        Core::MemStream stream;
        FX::SaveContext context(&stream);
        ASSERT_TRUE(node->Save(&context));
        effect = std::string(reinterpret_cast<const char*>(stream.GetData()), stream.GetSize());
        node->Release();
    }
    EXPECT_NE(effect.find("<CN name=\"Box\" uid=\"3\" visible=\"0\" rl=\"400\" rt=\"10\" rr=\"540\" rb=\"32\">"),
              std::string::npos)
        << effect;
    EXPECT_NE(effect.find("<CN name=\"Ghost\" uid=\"ghost\""), std::string::npos);
    EXPECT_NE(effect.find("nid=\"\""), std::string::npos);
    EXPECT_NE(effect.find("lamp-guid"), std::string::npos);
    EXPECT_NE(effect.find("mod-guid"), std::string::npos);
    ASSERT_FALSE(EffectElement(effect).empty());

    // Loaded into a document whose resource 1 is the same scene: the rebuild makes the
    // sub-nodes first, the stored ones are filled in by uid.
    ImportedSceneBuilder scene;
    PlayerDocument document;
    scene.Add<SG::CameraNode>("Camera", "1");
    scene.AddObject("Box", "3", scene.Mesh("D:\\Models\\crate.lwo"));
    ASSERT_EQ(FwdFX::Testing::AddResource(
                  document.Get(), new ImportedSceneResource(FX::BaseSceneResource::kTypeId, scene.Root()),
                  "D:\\robot.lws"),
              1u);
    const std::string project = ProjectWith(EffectElement(effect));
    FX::LoadContext context;
    ASSERT_TRUE(FX::LoadDocumentXml(&context, &document.Get(), project.data(), project.size(),
                                    FX::DocXmlInterface::kModeFull));
    ASSERT_GE(document.Get().GetNumScenes(), 1u);
    FX::Layer* layer = document.Get().GetScene(0)->GetLayer(0);
    FwdFX::FwdScene* loaded = nullptr;
    for (uint32_t i = 0; i < layer->GetNumNodes() && !loaded; ++i)
        loaded = dynamic_cast<FwdFX::FwdScene*>(layer->GetNode(i));
    ASSERT_NE(loaded, nullptr);

    std::string uids;
    for (uint32_t i = 0; i < loaded->GetNumChildNodes(); ++i)
        uids += loaded->GetChildNode(i)->m_uid + ";";
    EXPECT_EQ(uids, "root;1;3;ghost;");
    FX::Node::ChildNode* box = loaded->FindChildNode("3");
    ASSERT_NE(box, nullptr);
    ASSERT_NE(box->GetEngineNode(), nullptr);
    EXPECT_TRUE(box->GetEngineNode()->IsKindOf(Fwd::ObjectNode::kTypeId));
    EXPECT_FALSE(box->m_visible);
    EXPECT_EQ(box->m_rect, (FX::GraphRect{400, 10, 540, 32}));
    ASSERT_EQ(box->GetNumGroups(), 1u);
    ASSERT_NE(box->GetGroup(0)->FindProperty("Casts Shadows"), nullptr);
    EXPECT_EQ(box->GetGroup(0)->FindProperty("Casts Shadows")->GetValueString(), "0");
    EXPECT_EQ(static_cast<Fwd::ObjectNode*>(box->GetEngineNode())->m_castsShadows, 0);
    ASSERT_EQ(box->m_childLinks.size(), 1u);
    EXPECT_EQ(box->m_childLinks[0].m_guid, "lamp-guid");
    EXPECT_EQ(InputLinkText(box->m_inputLinks), ">Transform Modifiers;");
    EXPECT_EQ(ChildLinkIds(loaded->FindChildNode("root")->m_impliedChildLinks), "1;3;");
    FX::Node::ChildNode* ghost = loaded->FindChildNode("ghost");
    ASSERT_NE(ghost, nullptr);
    EXPECT_EQ(ghost->GetEngineNode(), nullptr);
    EXPECT_EQ(ghost->m_name, "Ghost");
    EXPECT_EQ(ghost->m_rect, (FX::GraphRect{1, 2, 3, 4}));
}

} // namespace FwdSceneRebuildTests
