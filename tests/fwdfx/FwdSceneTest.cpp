// The "Imported 3D Scene" framework node: its catalogue row and properties, the scene
// time line it keeps on its scene root (keys, behaviours, quantiser, time range), the
// activity of its sub-nodes' engine nodes, its initialisation, info text and answers.
#include "FwdNodeTestUtil.h"

#include "Core/Math/Keyframe.h"
#include "FXBase/Application/ChildNode.h"
#include "FXBase/Application/ResourceManager.h"
#include "FXBase/Application/UpdateContext.h"
#include "FXBase/Property/PropertyGroup.h"
#include "FXBase/Resource/BaseSceneResource.h"
#include "FXBase/Resource/CSVResource.h"
#include "fwd/ObjectNode.h"
#include "fwd/BaseShader.h"
#include "fwdfx/FwdScene.h"
#include "fwdfx/ShaderResource.h"
#include "fwdfx/UberShaderResource.h"
#include "scenegraph/BaseCameraNode.h"
#include "scenegraph/Bone.h"
#include "scenegraph/LWSSceneRootNode.h"
#include "scenegraph/LightNode.h"
#include "scenegraph/Node.h"
#include "scenegraph/RenderContext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace FwdSceneTests {

namespace FX = Orvane::FXBase;
namespace SG = Orvane::Scenegraph;
namespace Core = Orvane::Core;
namespace FwdFX = Orvane::FwdFX;
using FwdFX::Testing::Answer;
using FwdFX::Testing::Ask;
using FwdFX::Testing::Edit;
using FwdFX::Testing::Number;
using FwdFX::Testing::OptionsText;
using FwdFX::Testing::PlayerDocument;

constexpr const char* kSceneId = "323A7C44-458B-45A9-B568-61458E37AA3D";

class SceneNodeFixture : public ::testing::Test {
protected:
    explicit SceneNodeFixture(int32_t timeBase = FX::Document::kDefaultTimeBase)
        : m_document(timeBase)
    {
    }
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
    Core::Keyframe* TimeLine() { return m_node->GetSceneRoot().GetTimeControllerEnvelope().GetKeyframe(); }
    void Set(const char* name, const std::string& value) { Edit(m_node, "Attributes", name, value); }

    // A sub-node owning the engine node, visible unless asked otherwise.
    FX::Node::ChildNode* AddSubNode(SG::BaseNode* engineNode, bool visible = true)
    {
        auto* child = new FX::Node::ChildNode(m_node);
        child->SetEngineNode(engineNode);
        child->m_visible = visible;
        m_node->AddChildNode(child);
        return child;
    }

    // A scene resource of the document with the file path; answers its id.
    uint32_t AddSceneResource(const std::string& path, bool withRoot = true)
    {
        FX::ResourceManager* manager = m_document.Get().GetResourceManager();
        const uint32_t id = manager->GetFreeResourceId();
        auto* scene = new FX::BaseSceneResource();
        scene->SetPath(path);
        if (withRoot)
            scene->SetSceneRoot(new SG::LWSSceneRootNode());
        scene->SetId(id);
        manager->AddResource(scene);
        scene->Release();
        return id;
    }

    PlayerDocument m_document;
    FwdFX::FwdScene* m_node = nullptr;
};

TEST_F(SceneNodeFixture, RowNameColourAndPropertiesInTheirOrder)
{
    EXPECT_EQ(m_node->GetName(), "Imported 3D Scene");
    EXPECT_EQ(m_node->GetClassInfo().m_category, "Geometry");
    auto* constructed = static_cast<FwdFX::FwdScene*>(FwdFX::FwdNodeCatalogue(5, 3));
    ASSERT_NE(constructed, nullptr);
    EXPECT_EQ(constructed->GetColour(), 0xAAFFAAu);
    EXPECT_EQ(constructed->GetName(), "Scene");
    constructed->Release();
    EXPECT_STREQ(m_node->GetTypeName(), "LWS Scene");
    EXPECT_EQ(m_node->GetEngineNode(), &m_node->GetSceneRoot());
    EXPECT_TRUE(m_node->GetSceneRoot().IsKindOf(SG::LWSSceneRootNode::kTypeId));
    EXPECT_TRUE(m_node->GetSceneRoot().IsKindOf(SG::Node::kTypeId));
    EXPECT_TRUE(m_node->IsSceneInitialised());

    const FX::PropertyGroup* attributes = m_node->FindGroup("Attributes");
    ASSERT_NE(attributes, nullptr);
    const std::vector<std::string> expected = {
        "Store Node Properties On Root", "3D Scene", "Shader", "Loop Start", "Loop End", "Playback Speed", "Visible",
        "Loop Mode", "Reload Materials From File", "Lock to Frame Rate", "Locked Frame Rate", "Use Cameras",
        "Use Lights", "Ignore Empty Nodes", "Instance Duplicate Objects", "Animation Set", "Deformer Shader"};
    ASSERT_EQ(attributes->GetNumProperties(), expected.size());
    for (uint32_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(attributes->GetProperty(i)->GetName(), expected[i]) << i;
    EXPECT_TRUE(m_node->FindProperty("Attributes", "3D Scene")->HasAlias("Lightwave Scene"));
    EXPECT_TRUE(m_node->FindProperty("Attributes", "Reload Materials From File")->HasAlias("Reload Materials From LWS"));
}

TEST_F(SceneNodeFixture, RootStartsWithTwoLinearKeysAndVisibleEnvelope)
{
    SG::LWSSceneRootNode root;
    EXPECT_TRUE(root.IsTimeProvider());
    Core::Keyframe* keys = root.GetTimeControllerEnvelope().GetKeyframe();
    ASSERT_NE(keys, nullptr);
    ASSERT_EQ(keys->GetNumKeys(), 2u);
    EXPECT_EQ(keys->GetKey(0)->m_interp, Core::kInterpLinear);
    EXPECT_FLOAT_EQ(keys->GetKey(1)->GetFTime(), 100.0f);
    EXPECT_FLOAT_EQ(keys->GetKey(1)->m_values[0], 100.0f);
    EXPECT_EQ(root.FindEnvelope("Visible"), &root.GetVisibleEnvelope());
    EXPECT_FLOAT_EQ(root.GetVisibleEnvelope().GetDefaultValue(), 1.0f);
    EXPECT_EQ(root.FindEnvelope("LWS Time Controlller"), &root.GetTimeControllerEnvelope());
}

struct TimeLineCase {
    const char* loopStart;
    const char* loopEnd;
    const char* speed;
    const char* loopMode;
    float time0, value0, time1, value1; // keys in time order
    int32_t behaviour;
};

TEST_F(SceneNodeFixture, TimeLineKeysFollowLoopSpeedAndMode)
{
    const TimeLineCase cases[] = {
        {"0", "100", "1", "0", 0.0f, 0.0f, 100.0f, 100.0f, Core::kBehaviourRepeat},
        {"0", "100", "1", "1", 0.0f, 0.0f, 100.0f, 100.0f, Core::kBehaviourConstant},
        {"100", "0", "1", "0", 0.0f, 100.0f, 100.0f, 0.0f, Core::kBehaviourRepeat},
        {"10", "30", "2", "0", 0.0f, 10.0f, 40.0f, 30.0f, Core::kBehaviourRepeat},
        // A negative speed sorts the end key first: the loop plays backwards.
        {"0", "100", "-1", "0", -100.0f, 100.0f, 0.0f, 0.0f, Core::kBehaviourRepeat},
        {"0", "1", "-0.5", "0", -0.5f, 1.0f, 0.0f, 0.0f, Core::kBehaviourRepeat},
    };
    for (const TimeLineCase& c : cases) {
        SCOPED_TRACE(std::string(c.loopStart) + ".." + c.loopEnd + " x" + c.speed + " mode " + c.loopMode);
        Set("Loop Start", c.loopStart);
        Set("Loop End", c.loopEnd);
        Set("Playback Speed", c.speed);
        Set("Loop Mode", c.loopMode);
        m_node->Update(FX::UpdateContext());
        Core::Keyframe* keys = TimeLine();
        ASSERT_EQ(keys->GetNumKeys(), 2u);
        EXPECT_FLOAT_EQ(keys->GetKey(0)->GetFTime(), c.time0);
        EXPECT_FLOAT_EQ(keys->GetKey(0)->m_values[0], c.value0);
        EXPECT_FLOAT_EQ(keys->GetKey(1)->GetFTime(), c.time1);
        EXPECT_FLOAT_EQ(keys->GetKey(1)->m_values[0], c.value1);
        EXPECT_LE(keys->GetKey(0)->GetFrame(), keys->GetKey(1)->GetFrame());
        EXPECT_EQ(keys->GetPreBehaviour(), c.behaviour);
        EXPECT_EQ(keys->GetPostBehaviour(), c.behaviour);
    }
}

TEST_F(SceneNodeFixture, NegativeSpeedPlaysBackwardsAndZeroSpeedHoldsTheStart)
{
    SG::Envelope& timeLine = m_node->GetSceneRoot().GetTimeControllerEnvelope();
    Set("Playback Speed", "-1");
    EXPECT_NEAR(timeLine.Evaluate(25.0f), 75.0f, 1e-3f);
    EXPECT_NEAR(timeLine.Evaluate(50.0f), 50.0f, 1e-3f);

    Set("Loop Start", "20");
    Set("Playback Speed", "0");
    for (float t : {0.0f, 10.0f, 250.0f}) {
        const float value = timeLine.Evaluate(t);
        EXPECT_TRUE(std::isfinite(value)) << t;
        EXPECT_FLOAT_EQ(value, 20.0f) << t;
    }
}

TEST_F(SceneNodeFixture, LockToFrameRateSetsTheQuantiserStep)
{
    SG::QuantiseTimeModifierNode& quantiser = m_node->GetTimeQuantiser();
    const Core::NodeInput& input = m_node->GetSceneRoot().GetTimeControllerEnvelope().GetInput();
    ASSERT_EQ(input.GetConnectionCount(), 1u);
    EXPECT_EQ(input.GetNode(0), &quantiser);
    EXPECT_FLOAT_EQ(quantiser.GetStep(), 0.0f);
    Set("Lock to Frame Rate", "1");
    const std::pair<const char*, float> rates[] = {{"0", 1.0f}, {"1", 1.0f}, {"2", 0.5f}, {"25", 0.04f}, {"-3", 1.0f}};
    for (const auto& [rate, step] : rates) {
        Set("Locked Frame Rate", rate);
        m_node->Update(FX::UpdateContext());
        EXPECT_FLOAT_EQ(quantiser.GetStep(), step) << rate;
    }
    Set("Lock to Frame Rate", "0");
    m_node->Update(FX::UpdateContext());
    EXPECT_FLOAT_EQ(quantiser.GetStep(), 0.0f);
    // Connected once, however often the time line is refreshed.
    EXPECT_EQ(m_node->GetSceneRoot().GetTimeControllerEnvelope().GetInput().GetConnectionCount(), 1u);
}

TEST_F(SceneNodeFixture, RootPublishesTheQuantisedSceneTimeToItsTimeSourceNodes)
{
    Set("Loop Start", "10");
    Set("Loop End", "20");
    Set("Lock to Frame Rate", "1");
    Set("Locked Frame Rate", "2");
    m_node->Update(FX::UpdateContext());
    SG::RenderContext context;
    SG::LWSSceneRootNode& root = m_node->GetSceneRoot();
    // Local time 3.3 of a 10-second loop from scene time 10: 13.3, in half seconds 13.
    root.EvaluateEnvelopes(context, 3.3, 0);
    root.PassTimeToChildren(context, 0.0, 0.0);
    EXPECT_NEAR(context.m_timeSourceTime, 13.0, 1e-5);
    Set("Lock to Frame Rate", "0");
    m_node->Update(FX::UpdateContext());
    root.EvaluateEnvelopes(context, 3.3, 0);
    root.PassTimeToChildren(context, 0.0, 0.0);
    EXPECT_NEAR(context.m_timeSourceTime, 13.3, 1e-5);
}

TEST(QuantiseTimeModifierNode, RoundsDownToWholeStepsAndZeroStepPassesThrough)
{
    SG::QuantiseTimeModifierNode quantiser;
    EXPECT_FLOAT_EQ(quantiser.GetStep(), 1.0f);
    EXPECT_DOUBLE_EQ(quantiser.GetStartTime(), 0.0);
    EXPECT_DOUBLE_EQ(quantiser.GetEndTime(), 1e12);
    SG::RenderContext context;
    SG::Envelope envelope("T", 0.0f);
    const std::tuple<float, float, float> cases[] = {
        {1.0f, 2.7f, 2.0f}, {0.5f, 2.7f, 2.5f}, {0.04f, 0.1f, 0.08f}, {0.0f, 2.7f, 2.7f}, {1.0f, -0.5f, -1.0f}};
    for (const auto& [step, in, out] : cases) {
        quantiser.SetStep(step);
        envelope.m_value = in;
        quantiser.ApplyModifier(context, nullptr, &envelope, 0.0f, 0);
        EXPECT_NEAR(envelope.m_value, out, 1e-5f) << step << " " << in;
    }
}

class SceneNodeAt6000 : public SceneNodeFixture {
protected:
    SceneNodeAt6000()
        : SceneNodeFixture(6000)
    {
    }
};

TEST_F(SceneNodeAt6000, RootAndSubNodeTimesAreSegmentsOverTheTimeBase)
{
    auto* camera = new SG::BaseCameraNode();
    AddSubNode(camera);
    m_node->SyncEngineNode(nullptr);
    m_node->Update(FX::UpdateContext());
    EXPECT_DOUBLE_EQ(m_node->GetSceneRoot().GetStartTime(), 0.0);
    EXPECT_DOUBLE_EQ(m_node->GetSceneRoot().GetEndTime(), 500.0 / 6000.0);
    EXPECT_DOUBLE_EQ(camera->GetStartTime(), 0.0);
    EXPECT_DOUBLE_EQ(camera->GetEndTime(), 500.0 / 6000.0);
    // The sub-node takes its time from the node's scene root, not from itself.
    EXPECT_EQ(camera->m_timeSourceNode, &m_node->GetSceneRoot());
    EXPECT_EQ(camera->m_passTimeToChildren, 0u);
}

struct ActivityCase {
    int kind; // 0 plain node, 1 camera, 2 light
    const char* useCameras;
    const char* useLights;
    bool visible;
    bool nodeActive;
    bool expected;
};

TEST_F(SceneNodeFixture, SubNodeActivityFollowsCamerasLightsVisibilityAndNode)
{
    const ActivityCase cases[] = {
        {0, "0", "0", true, true, true},   {1, "0", "0", true, true, false}, {1, "1", "0", true, true, true},
        {2, "0", "0", true, true, false},  {2, "0", "1", true, true, true},  {2, "1", "0", true, true, false},
        {0, "1", "1", false, true, false}, {1, "1", "1", true, false, false}, {0, "0", "0", true, false, false},
    };
    for (const ActivityCase& c : cases) {
        SCOPED_TRACE(std::to_string(&c - cases));
        // The switches rebuild the sub-nodes, so the hand-made one comes after them.
        Set("Use Cameras", c.useCameras);
        Set("Use Lights", c.useLights);
        m_node->DeleteChildNodes();
        SG::BaseNode* engine = c.kind == 1   ? static_cast<SG::BaseNode*>(new SG::BaseCameraNode())
                               : c.kind == 2 ? static_cast<SG::BaseNode*>(new SG::LightNode())
                                             : static_cast<SG::BaseNode*>(new SG::Node());
        engine->m_flags &= ~Core::BaseNode::kFlagActive;
        if (!c.expected)
            engine->m_flags |= Core::BaseNode::kFlagActive;
        AddSubNode(engine, c.visible);
        m_node->SetActive(c.nodeActive);
        m_node->Update(FX::UpdateContext());
        EXPECT_EQ((engine->m_flags & Core::BaseNode::kFlagActive) != 0, c.expected);
    }
    m_node->SetActive(true);
}

TEST_F(SceneNodeFixture, InitialiseForcesStoreNodePropertiesOnRootToZero)
{
    Set("Store Node Properties On Root", "1");
    EXPECT_EQ(Number(m_node, "Attributes", "Store Node Properties On Root")->GetValueString(), "1");
    EXPECT_TRUE(m_node->Initialise());
    EXPECT_EQ(Number(m_node, "Attributes", "Store Node Properties On Root")->GetValueString(), "0");
}

TEST(SceneNodeLoad, StoredStoreOnRootReadsZeroAfterInitialise)
{
    PlayerDocument document;
    FX::Node* loaded = FwdFX::Testing::LoadSingleNode(
        document.Get(), kSceneId,
        "\t\t<GRP name=\"Attributes\">\n"
        "\t\t\t<PRP name=\"Store Node Properties On Root\" propertyType=\"1\" numChannels=\"1\" value=\"1\">\n"
        "\t\t\t</PRP>\n"
        "\t\t\t<PRP name=\"Reload Materials From LWS\" propertyType=\"1\" numChannels=\"1\" value=\"0\">\n"
        "\t\t\t</PRP>\n"
        "\t\t\t<PRP name=\"Loop End\" propertyType=\"1\" numChannels=\"1\" value=\"40\">\n\t\t\t</PRP>\n"
        "\t\t</GRP>\n");
    auto* node = dynamic_cast<FwdFX::FwdScene*>(loaded);
    ASSERT_NE(node, nullptr);
    EXPECT_TRUE(node->Initialise());
    EXPECT_EQ(Number(node, "Attributes", "Store Node Properties On Root")->GetValueString(), "0");
    EXPECT_EQ(Number(node, "Attributes", "Loop End")->GetValueString(), "40.000000");
    EXPECT_FLOAT_EQ(node->GetSceneRoot().GetTimeControllerEnvelope().GetKeyframe()->GetKey(1)->GetFTime(), 40.0f);
}

TEST_F(SceneNodeFixture, InfoTextNamesTheSceneFile)
{
    EXPECT_EQ(m_node->GetInfoText(), "");
    Set("3D Scene", std::to_string(AddSceneResource("D:\\Shows\\Robots\\robot.lws")));
    EXPECT_EQ(m_node->GetInfoText(), " : robot.lws");

    // A resource of another class gives no text and no imported tree.
    FX::ResourceManager* manager = m_document.Get().GetResourceManager();
    const uint32_t id = manager->GetFreeResourceId();
    auto* table = new FX::CSVResource(nullptr);
    table->SetId(id);
    manager->AddResource(table);
    table->Release();
    Set("3D Scene", std::to_string(id));
    EXPECT_EQ(m_node->GetInfoText(), "");
    EXPECT_EQ(FwdFX::FwdScene::ImportedRootOf(table), nullptr);

    Set("3D Scene", "0");
    EXPECT_EQ(m_node->GetInfoText(), "");
}

TEST(SceneResource, ImportedRootIsTheSceneRootWhenLoaded)
{
    auto* scene = new FX::BaseSceneResource();
    EXPECT_STREQ(scene->GetTypeId(), "AFAE406C-8FBD-4407-AFF9-3EE57EEBD242");
    EXPECT_FALSE(scene->IsLoaded());
    EXPECT_EQ(FwdFX::FwdScene::ImportedRootOf(scene), nullptr);
    auto* root = new SG::LWSSceneRootNode();
    scene->SetSceneRoot(root);
    EXPECT_TRUE(scene->IsLoaded());
    EXPECT_EQ(FwdFX::FwdScene::ImportedRootOf(scene), root);
    scene->Release();
}

TEST_F(SceneNodeFixture, ReloadMaterialsIsAOneShotSwitch)
{
    Set("Reload Materials From File", "1");
    EXPECT_EQ(Number(m_node, "Attributes", "Reload Materials From File")->GetValueString(), "0");
}

TEST_F(SceneNodeFixture, DeformerShaderReachesTheObjectCopiesOnlyWhenSet)
{
    auto* shader = new Orvane::Fwd::BaseShader();
    auto* effect = new FwdFX::ShaderResource(nullptr);
    effect->SetShader(shader);
    shader->Release();
    FX::ResourceManager* manager = m_document.Get().GetResourceManager();
    const uint32_t id = manager->GetFreeResourceId();
    effect->SetId(id);
    manager->AddResource(effect);
    effect->Release();

    auto* first = new Orvane::Fwd::ObjectNode();
    auto* camera = new SG::BaseCameraNode();
    AddSubNode(first);
    AddSubNode(camera);
    Set("Deformer Shader", std::to_string(id));
    EXPECT_EQ(first->m_activeDeformerShader, shader);

    // A copy made later (as by a rebuild) gets none from syncs and updates.
    auto* later = new Orvane::Fwd::ObjectNode();
    Orvane::Fwd::BaseShader* before = later->m_activeDeformerShader;
    AddSubNode(later);
    m_node->SyncEngineNode(nullptr);
    m_node->Update(FX::UpdateContext());
    EXPECT_EQ(later->m_activeDeformerShader, before);
    EXPECT_NE(later->m_activeDeformerShader, shader);
    Set("Deformer Shader", std::to_string(id));
    EXPECT_EQ(later->m_activeDeformerShader, shader);

    Set("Deformer Shader", "0");
    EXPECT_EQ(first->m_activeDeformerShader, nullptr);
    EXPECT_EQ(later->m_activeDeformerShader, nullptr);
}

TEST_F(SceneNodeFixture, PerNodeSettingsMarkTheNodePropertiesDirtyUntilTheNextUpdate)
{
    EXPECT_FALSE(m_node->AreNodePropertiesDirty());
    Set("Loop End", "50");
    EXPECT_FALSE(m_node->AreNodePropertiesDirty());
    Set("Shader", "0");
    EXPECT_TRUE(m_node->AreNodePropertiesDirty());
    m_node->Update(FX::UpdateContext());
    EXPECT_FALSE(m_node->AreNodePropertiesDirty());
}

// Sub-nodes with uids, linked parent to child as the rebuild links them.
class SceneLayoutFixture : public SceneNodeFixture {
protected:
    FX::Node::ChildNode* Add(const std::string& uid, FX::Node::ChildNode* parent)
    {
        auto* child = new FX::Node::ChildNode(m_node);
        child->m_uid = uid;
        m_node->AddChildNode(child);
        if (parent)
            parent->m_impliedChildLinks.push_back({m_node->GetGuid(), uid});
        return child;
    }
    static std::string Rect(const FX::Node::ChildNode* child)
    {
        const FX::GraphRect& r = child->m_rect;
        return std::to_string(r.m_left) + "," + std::to_string(r.m_top) + "," + std::to_string(r.m_right) + "," +
               std::to_string(r.m_bottom);
    }
};

TEST_F(SceneLayoutFixture, RootChildrenStackDownAndGrandchildrenGoRight)
{
    FX::Node::ChildNode* root = Add("root", nullptr);
    FX::Node::ChildNode* a = Add("a", root);
    FX::Node::ChildNode* b = Add("b", root);
    FX::Node::ChildNode* c = Add("c", root);
    root->m_impliedChildLinks.push_back({m_node->GetGuid(), "missing"});
    m_node->RebuildChildNodeIndex();
    int32_t y = 60;
    m_node->LayoutChildNodes(root, 180, y);
    EXPECT_EQ(Rect(a), "180,60,320,82");
    EXPECT_EQ(Rect(b), "180,106,320,128");
    EXPECT_EQ(Rect(c), "180,152,320,174");
    EXPECT_EQ(m_node->MeasureSubtreeWidth(root), 3 * 150 + 10);

    FX::Node::ChildNode* grandchild = Add("g", a);
    m_node->RebuildChildNodeIndex();
    y = 60;
    m_node->LayoutChildNodes(root, 180, y);
    EXPECT_EQ(Rect(grandchild), "320,102,460,124");
    EXPECT_EQ(Rect(b), "180,148,320,170");
    EXPECT_EQ(Rect(c), "180,194,320,216");

    // Below the root's children, siblings sit side by side.
    FX::Node::ChildNode* second = Add("g2", a);
    m_node->RebuildChildNodeIndex();
    y = 60;
    m_node->LayoutChildNodes(root, 180, y);
    EXPECT_EQ(Rect(grandchild), "320,102,460,124");
    EXPECT_EQ(Rect(second), "460,102,600,124");
    EXPECT_EQ(m_node->MeasureSubtreeWidth(a), 300);
}

TEST(SceneCollectors, AllNodesPreOrderAndOnlyThoseWithContent)
{
    SG::Node root;
    SG::Node emptyNull;
    SG::Node nullWithBone;
    SG::Bone bone;
    SG::BaseCameraNode camera;
    SG::LightNode light;
    root.AddChild(&emptyNull);
    root.AddChild(&nullWithBone);
    nullWithBone.AddChild(&bone);
    root.AddChild(&camera);
    root.AddChild(&light);

    std::vector<SG::BaseNode*> all;
    FwdFX::FwdScene::CollectNodes(all, &root);
    const std::vector<SG::BaseNode*> expected = {&root, &emptyNull, &nullWithBone, &bone, &camera, &light};
    EXPECT_EQ(all, expected);

    EXPECT_TRUE(FwdFX::FwdScene::HasContent(&nullWithBone, false, false));
    EXPECT_FALSE(FwdFX::FwdScene::HasContent(&emptyNull, true, true));
    EXPECT_FALSE(FwdFX::FwdScene::HasContent(&camera, false, true));
    EXPECT_TRUE(FwdFX::FwdScene::HasContent(&camera, true, false));
    EXPECT_FALSE(FwdFX::FwdScene::HasContent(&light, true, false));
    EXPECT_TRUE(FwdFX::FwdScene::HasContent(&light, false, true));

    PlayerDocument document;
    auto* node = document.Create<FwdFX::FwdScene>(kSceneId);
    ASSERT_NE(node, nullptr);
    std::vector<SG::BaseNode*> nonEmpty;
    node->CollectNonEmptyNodes(nonEmpty, &root);
    EXPECT_EQ(nonEmpty, (std::vector<SG::BaseNode*>{&root, &nullWithBone, &bone}));
    Edit(node, "Attributes", "Use Lights", "1");
    nonEmpty.clear();
    node->CollectNonEmptyNodes(nonEmpty, &root);
    EXPECT_EQ(nonEmpty, (std::vector<SG::BaseNode*>{&root, &nullWithBone, &bone, &light}));
    node->Release();
}

TEST_F(SceneNodeFixture, PropertyAnswers)
{
    Answer options;
    Ask(m_node, FX::kInfoOptions, "Attributes", "Loop Mode", options);
    EXPECT_TRUE(options.answered);
    EXPECT_EQ(OptionsText(options.request.m_options), "0=Repeat;1=One Shot;");
    Answer animationSet;
    Ask(m_node, FX::kInfoOptions, "Attributes", "Animation Set", animationSet);
    EXPECT_EQ(OptionsText(animationSet.request.m_options), "0=<Default>;");
    Answer reload;
    Ask(m_node, FX::kInfoOptions, "Attributes", "Reload Materials From File", reload);
    EXPECT_EQ(OptionsText(reload.request.m_options), "0=No;1=Yes;");

    for (const char* toggle : {"Lock to Frame Rate", "Use Cameras", "Store Node Properties On Root"}) {
        Answer widget;
        Ask(m_node, FX::kInfoWidget, "Attributes", toggle, widget);
        EXPECT_TRUE(widget.answered) << toggle;
        EXPECT_EQ(widget.request.m_widget, FX::kWidgetCheckBox) << toggle;
    }
    Answer dropDown;
    Ask(m_node, FX::kInfoWidget, "Attributes", "Loop Mode", dropDown);
    EXPECT_EQ(dropDown.request.m_widget, FX::kWidgetDropDown);

    Answer scenes;
    scenes.request.m_resourceClassIds.PushBack("stale");
    Ask(m_node, FX::kInfoResourceTypes, "Attributes", "3D Scene", scenes);
    ASSERT_EQ(scenes.request.m_resourceClassIds.GetCount(), 5u);
    for (uint32_t i = 0; i < 5; ++i)
        EXPECT_STREQ(scenes.request.m_resourceClassIds.At(i)[0], FwdFX::FwdScene::kSceneResourceIds[i]);
    Answer deformer;
    Ask(m_node, FX::kInfoResourceTypes, "Attributes", "Deformer Shader", deformer);
    ASSERT_EQ(deformer.request.m_resourceClassIds.GetCount(), 1u);
    EXPECT_STREQ(deformer.request.m_resourceClassIds.At(0)[0], "758CADC4-212C-43dc-BC58-25A46F00C252");

    Answer editable;
    Ask(m_node, FX::kInfoEnabled, "Attributes", "Locked Frame Rate", editable);
    EXPECT_TRUE(editable.answered);
    EXPECT_FALSE(editable.request.m_enabled);
    Set("Lock to Frame Rate", "1");
    Answer editableOn;
    Ask(m_node, FX::kInfoEnabled, "Attributes", "Locked Frame Rate", editableOn);
    EXPECT_TRUE(editableOn.request.m_enabled);

    Answer exposable;
    Ask(m_node, FX::kInfoExposable, "Attributes", "3D Scene", exposable);
    EXPECT_TRUE(exposable.answered);
    EXPECT_FALSE(exposable.request.m_exposable);
}

} // namespace FwdSceneTests
