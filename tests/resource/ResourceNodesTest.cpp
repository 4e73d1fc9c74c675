// The resource-layer morph, transform-from-vertex, spline deformer, material and RealFlow
// particle nodes: how morph targets follow the drawn layer, the frames taken from points
// and polygons, and what copies carry.
#include "CpuLoaderHandler.h"

#include "Core/Math/Keyframe.h"
#include "resource/MaterialNode.h"
#include "resource/MorphNode.h"
#include "resource/Object.h"
#include "resource/ObjectLayer.h"
#include "resource/ObjectNode.h"
#include "resource/RealflowParticleNode.h"
#include "resource/SplineDeformerNode.h"
#include "resource/TransformFromVertexNode.h"
#include "scenegraph/BaseRenderManager.h"
#include "scenegraph/RenderContext.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ResourceNodesTests {

namespace Core = Orvane::Core;
namespace SG = Orvane::Scenegraph;
namespace Res = Orvane::OrvaneResource;
using Orvane::Test::CpuMorph;

// A keyframe of one key holding the value, owned by the envelope.
void SetConstantKey(Core::Envelope& envelope, float value)
{
    auto* keyframe = new Core::Keyframe();
    keyframe->Create(1, false);
    Core::KeyframeKey* key = keyframe->NewKey();
    key->SetFrameAndTime(0, 0.0);
    key->m_values[0] = value;
    keyframe->AddKey(key, false);
    keyframe->RebuildIndex();
    envelope.SetOwnedKeyframe(keyframe, 0);
    keyframe->Release();
}

std::vector<std::string> EnvelopeNames(SG::BaseNode& node, uint32_t skip)
{
    SG::Envelope* buffer[128];
    SG::EnvelopeList list(buffer, 128);
    node.GetEnvelopes(list);
    std::vector<std::string> names;
    for (uint32_t i = skip; i < list.GetStoredCount(); ++i)
        names.push_back(list.At(i)->m_name);
    return names;
}

// The envelopes of a plain transform node, which every node here lists first.
uint32_t TransformEnvelopeCount()
{
    SG::Node node;
    SG::Envelope* buffer[64];
    SG::EnvelopeList list(buffer, 64);
    return node.GetEnvelopes(list);
}

// ---------------------------------------------------------------------------------------
// Morph node
// ---------------------------------------------------------------------------------------

class TestMorphNode : public Res::MorphNode {
public:
    void PrepareForObject(Res::ObjectNode* objectNode) override { SyncTargets(objectNode); }
};

// An object whose layers (numbered from 0) carry the given morph names.
Res::Object* MorphObject(const std::vector<std::vector<std::string>>& layers)
{
    auto* object = new Res::Object();
    for (size_t i = 0; i < layers.size(); ++i) {
        auto* layer = new Res::ObjectLayer(object);
        layer->m_number = static_cast<int32_t>(i);
        for (const std::string& name : layers[i]) {
            auto* morph = new CpuMorph();
            morph->m_name = name;
            layer->m_morphs.push_back(morph);
        }
        object->AddLayer(layer);
    }
    return object;
}

TEST(MorphNodeTest, TargetsFollowTheDrawnLayerAndKeepTheirKeys)
{
    Res::Object* object = MorphObject({{"B"}, {"A", "B"}, {}});
    Res::ObjectNode objectNode;
    objectNode.SetObject(object);
    object->Release();
    objectNode.SetLayerIndex(1);

    TestMorphNode morph;
    EXPECT_TRUE(morph.IsKindOf(Res::MorphNode::kTypeId));
    EXPECT_EQ(Res::MorphNode::kTypeId, SG::Node::kTypeId * 223u);
    morph.ResetTransforms(&objectNode);
    ASSERT_EQ(morph.GetTargetCount(), 1u);
    Res::MorphNode::MorphTarget* b = morph.GetTarget(0);
    EXPECT_EQ(b->m_name, "B");
    SetConstantKey(b->m_weight, 0.75f);
    Core::Keyframe* bKeys = b->m_weight.GetKeyframe();

    // {B} to {A, B}: B is the same record with its keys; A is new at 0.
    objectNode.SetLayerIndex(2);
    morph.ResetTransforms(&objectNode);
    ASSERT_EQ(morph.GetTargetCount(), 2u);
    EXPECT_EQ(morph.GetTarget(0)->m_name, "A");
    EXPECT_EQ(morph.GetTarget(0)->m_weight.GetKeyframe(), nullptr);
    EXPECT_EQ(morph.GetTarget(0)->m_weight.Evaluate(0.0f), 0.0f);
    EXPECT_EQ(morph.GetTarget(1), b);
    EXPECT_EQ(b->m_weight.GetKeyframe(), bKeys);
    EXPECT_EQ(b->m_weight.Evaluate(0.0f), 0.75f);
    EXPECT_EQ(morph.FindWeightEnvelope("B"), &b->m_weight);
    EXPECT_EQ(morph.FindWeightEnvelope("b"), nullptr);
    EXPECT_EQ(EnvelopeNames(morph, TransformEnvelopeCount()),
              (std::vector<std::string>{"A Weight", "B Weight"}));

    // The same layer again changes nothing.
    Res::MorphNode::MorphTarget* a = morph.GetTarget(0);
    morph.PrepareForObject(&objectNode);
    ASSERT_EQ(morph.GetTargetCount(), 2u);
    EXPECT_EQ(morph.GetTarget(0), a);
    EXPECT_EQ(morph.GetTarget(1), b);

    // Another layer without morphs empties the list, and so does a parent that is no
    // object node.
    objectNode.SetLayerIndex(3);
    morph.ResetTransforms(&objectNode);
    EXPECT_EQ(morph.GetTargetCount(), 0u);
    morph.AddTarget("C");
    morph.AddTarget("C");
    EXPECT_EQ(morph.GetTargetCount(), 1u);
    SG::Node plain;
    morph.SyncTargets(&plain);
    EXPECT_EQ(morph.GetTargetCount(), 0u);
    EXPECT_EQ(morph.GetSourceLayer(), nullptr);
}

TEST(MorphNodeTest, CopyAddsMissingTargetsThatShareKeys)
{
    TestMorphNode source;
    source.AddTarget("A");
    source.AddTarget("B");
    SetConstantKey(source.GetTarget(1)->m_weight, 0.5f);
    TestMorphNode destination;
    destination.AddTarget("B");
    source.CopyTo(&destination);
    ASSERT_EQ(destination.GetTargetCount(), 2u);
    EXPECT_EQ(destination.GetTarget(0)->m_name, "B");
    EXPECT_EQ(destination.GetTarget(1)->m_name, "A");
    EXPECT_EQ(destination.FindWeightEnvelope("B")->GetKeyframe(), source.GetTarget(1)->m_weight.GetKeyframe());
}

// ---------------------------------------------------------------------------------------
// Transform from vertex
// ---------------------------------------------------------------------------------------

void ExpectRow(const Core::Matrix4& m, int row, const Core::Vector3& v, const char* what)
{
    SCOPED_TRACE(what);
    EXPECT_NEAR(m.m[row][0], v.x, 1e-5f);
    EXPECT_NEAR(m.m[row][1], v.y, 1e-5f);
    EXPECT_NEAR(m.m[row][2], v.z, 1e-5f);
}

bool IsIdentity(const Core::Matrix4& m) { return m == Core::Matrix4(); }

TEST(TransformFromVertexNodeTest, UpVectorFollowsTheSteepnessOfTheDirection)
{
    struct Case {
        Core::Vector3 direction;
        Core::Vector3 up;
    } cases[] = {
        {{0.0f, 0.96f, 0.28f}, {0.0f, 0.0f, -1.0f}},
        {{0.0f, -0.96f, 0.28f}, {0.0f, 0.0f, -1.0f}},
        {{0.0f, 0.6f, 0.8f}, {0.0f, 1.0f, 0.0f}},
        {{0.0f, 0.95f, 0.3122499f}, {0.0f, 1.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        const Core::Vector3 up = Res::TransformFromVertexNode::UpVectorFor(c.direction);
        EXPECT_EQ(up.y, c.up.y) << c.direction.y;
        EXPECT_EQ(up.z, c.up.z) << c.direction.y;
    }
    // A steep direction with an x component shows the up vector in its X row:
    // (0, 0, -1) x (a, b, 0) = (b, -a, 0), where (0, 1, 0) would give (0, 0, -1).
    const Core::Vector3 steep(0.28f, 0.96f, 0.0f);
    const Core::Matrix4 m = Res::TransformFromVertexNode::FrameFromDirection(steep, Core::Vector3(1, 2, 3));
    ExpectRow(m, 0, {0.96f, -0.28f, 0.0f}, "X");
    ExpectRow(m, 2, steep, "Z");
    ExpectRow(m, 3, {1.0f, 2.0f, 3.0f}, "translation");
}

class TransformFromVertexFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_object = new Res::Object();
        auto* layer = new Res::ObjectLayer(m_object);
        layer->m_number = 0;
        // Points 0 and 1 are 5 apart along (0, 0.6, 0.8); 2 and 3 with 0 make a triangle.
        const float points[][3] = {{1, 2, 3}, {1, 5, 7}, {2, 2, 3}, {1, 3, 3}};
        for (const auto& p : points) {
            Res::ObjectVertex vertex;
            std::copy(p, p + 3, vertex.m_position);
            layer->m_vertices.push_back(vertex);
        }
        const uint32_t polygon = layer->m_polygons.AddPolygon(3, 0);
        uint32_t* corners = layer->m_polygons.GetIndices(polygon);
        corners[0] = 0;
        corners[1] = 2;
        corners[2] = 3;
        m_object->AddLayer(layer);
        m_node.SetObject(m_object);
        m_node.SetLayerIndex(1);
    }
    void TearDown() override { m_object->Release(); }

    Res::Object* m_object = nullptr;
    Res::TransformFromVertexNode m_node;
};

TEST_F(TransformFromVertexFixture, PointAimsAtTheTargetAndFlipReverses)
{
    m_node.m_targetVertex = 1;
    Core::Matrix4 m = m_node.GetVertexMatrix(0);
    ExpectRow(m, 0, {1.0f, 0.0f, 0.0f}, "X");
    ExpectRow(m, 1, {0.0f, 0.8f, -0.6f}, "Y");
    ExpectRow(m, 2, {0.0f, 0.6f, 0.8f}, "Z");
    ExpectRow(m, 3, {1.0f, 2.0f, 3.0f}, "translation");

    m_node.m_flipDirection = 1;
    m = m_node.GetVertexMatrix(0);
    ExpectRow(m, 2, {0.0f, -0.6f, -0.8f}, "flipped Z");
    ExpectRow(m, 3, {1.0f, 2.0f, 3.0f}, "translation");
}

TEST_F(TransformFromVertexFixture, PolygonFacesAlongItsNormalFromItsCentre)
{
    m_node.m_mode = Res::TransformFromVertexNode::kModePolygon;
    Core::Matrix4 m = m_node.GetVertexMatrix(0);
    ExpectRow(m, 2, {0.0f, 0.0f, 1.0f}, "normal");
    ExpectRow(m, 3, {4.0f / 3.0f, 7.0f / 3.0f, 3.0f}, "centre");
    m_node.m_flipDirection = 1;
    m = m_node.GetVertexMatrix(0);
    ExpectRow(m, 2, {0.0f, 0.0f, -1.0f}, "flipped normal");
}

TEST_F(TransformFromVertexFixture, OutOfRangeGivesIdentityOrTranslation)
{
    m_node.m_targetVertex = 99;
    Core::Matrix4 m = m_node.GetVertexMatrix(2);
    Core::Matrix4 translation;
    translation.SetTranslation(2, 2, 3);
    EXPECT_EQ(m, translation);
    m_node.m_targetVertex = 2; // the point itself: no direction, the translation alone
    EXPECT_EQ(m_node.GetVertexMatrix(2), translation);

    EXPECT_TRUE(IsIdentity(m_node.GetVertexMatrix(4)));
    EXPECT_TRUE(IsIdentity(m_node.GetVertexMatrix(-1)));
    m_node.m_mode = Res::TransformFromVertexNode::kModePolygon;
    EXPECT_TRUE(IsIdentity(m_node.GetVertexMatrix(1)));
    m_node.m_mode = 2;
    EXPECT_TRUE(IsIdentity(m_node.GetVertexMatrix(0)));
    m_node.m_mode = 0;
    m_node.SetLayerIndex(2);
    EXPECT_TRUE(IsIdentity(m_node.GetVertexMatrix(0)));
    m_node.SetLayerIndex(1);
    m_node.SetObject(nullptr);
    EXPECT_TRUE(IsIdentity(m_node.GetVertexMatrix(0)));
}

TEST_F(TransformFromVertexFixture, WorldIsLocalTimesParentAndCloneCopiesTheFields)
{
    m_node.m_vertex = 2;
    m_node.m_targetVertex = 99;
    SG::Node parent;
    parent.m_world.SetTranslation(10, 0, 0);
    parent.m_worldScale = Core::Vector3(2, 2, 2);
    SG::RenderContext context;
    m_node.ComputeTransform(context, &parent);
    ExpectRow(m_node.m_world, 3, {12.0f, 2.0f, 3.0f}, "world");
    EXPECT_EQ(m_node.m_parentFrame, parent.m_world);
    EXPECT_EQ(m_node.m_worldScale.x, 2.0f);
    m_node.ComputeTransform(context, nullptr);
    ExpectRow(m_node.m_world, 3, {2.0f, 2.0f, 3.0f}, "without parent");
    EXPECT_TRUE(IsIdentity(m_node.m_parentFrame));

    m_node.m_mode = 1;
    m_node.m_flipDirection = 1;
    Core::BaseNode* clone = m_node.CreateClone();
    ASSERT_TRUE(clone->IsKindOf(Res::TransformFromVertexNode::kTypeId));
    auto* copy = static_cast<Res::TransformFromVertexNode*>(clone);
    EXPECT_EQ(copy->GetObject(), m_object);
    EXPECT_EQ(copy->GetLayerIndex(), 1);
    EXPECT_EQ(copy->m_vertex, 2);
    EXPECT_EQ(copy->m_targetVertex, 99);
    EXPECT_EQ(copy->m_mode, 1);
    EXPECT_EQ(copy->m_flipDirection, 1);
    delete clone;
}

// ---------------------------------------------------------------------------------------
// Spline deformer, material and RealFlow particle nodes
// ---------------------------------------------------------------------------------------

TEST(SplineDeformerNodeTest, ListsAndCopiesItsRecordsAndEnvelopes)
{
    Res::SplineDeformerNode node;
    EXPECT_EQ(Res::SplineDeformerNode::kTypeId, SG::Node::kTypeId * 1429u);
    Core::NodeInput* inputs[16];
    SG::InputList inputList(inputs, 16);
    node.GetInputs(inputList);
    EXPECT_STREQ(inputList.At(0)->GetName(), "Spline");
    EXPECT_STREQ(inputList.At(1)->GetName(), "Transform Modifiers");
    EXPECT_EQ(EnvelopeNames(node, TransformEnvelopeCount()),
              (std::vector<std::string>{"Shift Offset", "Shift Scale", "Delta X", "Delta Y", "Delta Z"}));
    EXPECT_EQ(node.m_shiftScale.GetDefaultValue(), 1.0f);

    Res::SplineDeformerNode::SplineControlRecord record;
    EXPECT_EQ(record.m_orientation[4], 1.0f);
    record.m_key = 7;
    record.m_position[1] = 2.0f;
    node.AddSplinePoint(record);
    record.m_key = 8;
    node.AddSplinePoint(record);
    node.SetLengthMode(2);
    SetConstantKey(node.m_deltaY, 3.0f);

    Res::SplineDeformerNode copy;
    copy.AddSplinePoint(Res::SplineDeformerNode::SplineControlRecord());
    node.CopyTo(&copy);
    ASSERT_EQ(copy.GetNumSplinePoints(), 2u);
    EXPECT_EQ(copy.GetSplinePoints()[0].m_key, 7);
    EXPECT_EQ(copy.GetSplinePoints()[1].m_key, 8);
    EXPECT_EQ(copy.GetSplinePoints()[1].m_position[1], 2.0f);
    EXPECT_EQ(copy.GetLengthMode(), 2);
    EXPECT_EQ(copy.m_deltaY.GetKeyframe(), node.m_deltaY.GetKeyframe());
}

TEST(MaterialNodeTest, IsActiveAnswersItsTimeBarsAfterEvaluating)
{
    struct Counting : Res::MaterialNode {
        void UpdateShadingNodes() override { ++m_updates; }
        int m_updates = 0;
    } node;
    EXPECT_EQ(Res::MaterialNode::kTypeId, 1667u);
    EXPECT_EQ(EnvelopeNames(node, 0).size(), Res::ObjectMaterialProperties::kEnvelopeCount);

    SetConstantKey(node.m_properties.m_scalars[Res::ObjectMaterialProperties::kRoughness], 0.25f);
    node.ClearTimeBars();
    node.AddTimeBar(0.0, 1.0);
    SG::RenderContext context;
    auto* manager = new SG::BaseRenderManager();
    context.m_time = context.m_globalTime = 0.5;
    EXPECT_TRUE(node.IsActive(context, *manager));
    EXPECT_EQ(node.m_properties.Value(Res::ObjectMaterialProperties::kRoughness), 0.25f);
    context.m_time = context.m_globalTime = 2.0;
    EXPECT_FALSE(node.IsActive(context, *manager));
    EXPECT_EQ(node.m_updates, 2);
    manager->Release();
}

TEST(RealflowParticleNodeTest, CopyKeepsTheTargetsEnvelopesAndColours)
{
    Res::RealflowParticleNode source;
    EXPECT_EQ(Res::RealflowParticleNode::kTypeId, SG::Node::kTypeId * 3511u);
    EXPECT_EQ(EnvelopeNames(source, TransformEnvelopeCount()),
              (std::vector<std::string>{"Speed", "Particle Size", "Particle Alpha", "Scale Factor", "Anim Start Time",
                                        "Anim End Time"}));
    EXPECT_EQ(source.m_animEndTime.GetDefaultValue(), 10.0f);
    EXPECT_EQ(source.m_particleUseFraction, 10);
    auto* data = reinterpret_cast<Res::RealflowData*>(&source); // any address will do
    source.m_particleData = data;
    SetConstantKey(source.m_speed, 4.0f);
    SetConstantKey(*source.GetTransformEnvelope(SG::Node::kPositionX), 9.0f);
    source.m_colourMid = Core::Colour(0.1f, 0.2f, 0.3f, 0.4f);

    Res::RealflowParticleNode target;
    SetConstantKey(target.m_particleSize, 2.0f);
    Core::Keyframe* targetSize = target.m_particleSize.GetKeyframe();
    target.m_scaleFactor.SetDefaultValue(7.0f);
    target.m_colourEnd = Core::Colour(0.5f, 0.5f, 0.5f, 0.5f);
    source.CopyTo(&target);

    EXPECT_EQ(target.m_particleData, data);
    EXPECT_EQ(target.GetTransformEnvelope(SG::Node::kPositionX)->GetKeyframe(),
              source.GetTransformEnvelope(SG::Node::kPositionX)->GetKeyframe());
    EXPECT_EQ(target.m_speed.GetKeyframe(), nullptr);
    EXPECT_EQ(target.m_particleSize.GetKeyframe(), targetSize);
    EXPECT_EQ(target.m_particleSize.Evaluate(0.0f), 2.0f);
    EXPECT_EQ(target.m_scaleFactor.GetDefaultValue(), 7.0f);
    EXPECT_EQ(target.m_colourMid.r, 1.0f);
    EXPECT_EQ(target.m_colourEnd.r, 0.5f);
}

} // namespace ResourceNodesTests
