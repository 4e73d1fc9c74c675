// The fracture node's piece pass: collecting object nodes below it, running the
// effectors over the entries, and updating the pieces with their entries' transforms.
#include "fwd/FractureMoNode.h"

#include "Core/Math/BoundingBox.h"
#include "scenegraph/BaseRenderManager.h"
#include "scenegraph/RenderContext.h"

#include <gtest/gtest.h>

#include <vector>

namespace Orvane::Scenegraph {
namespace {

using Core::Vector3;

// An object node of the tests: kind 633 with a box of its own.
class TestObjectNode : public Node {
public:
    uint64_t GetTypeId() const override { return 633; }
    void GetLocalBounds(Core::BoundingBox& out) override { out = m_bounds; }
    Core::BoundingBox m_bounds{Vector3(-1.0f, 0.0f, -1.0f), Vector3(1.0f, 2.0f, 1.0f)};
};

// Adds an offset to every entry's position and records what it saw.
class OffsetEffector : public BaseMoEffectorNode {
public:
    explicit OffsetEffector(Vector3 offset) : m_offset(offset) {}
    void Apply(FracturePiece* records, uint32_t count, const Core::Matrix4& clonerWorld) override
    {
        m_counts.push_back(count);
        m_clonerX = clonerWorld.m[3][0];
        for (uint32_t i = 0; i < count; ++i) {
            m_seen.push_back(records[i].m_position);
            records[i].m_position = records[i].m_position + m_offset;
        }
    }
    Vector3 m_offset;
    std::vector<uint32_t> m_counts;
    std::vector<Vector3> m_seen;
    float m_clonerX = 0.0f;
};

// The transform envelopes hold their last evaluated values: the defaults, with the given
// position.
void SetPosition(Node& node, float x, float y, float z)
{
    const float values[3] = {x, y, z};
    for (uint32_t i = 0; i < Node::kNumTransformChannels; ++i) {
        Envelope* envelope = node.GetTransformEnvelope(i);
        if (i < 3)
            envelope->SetDefaultValue(values[i]);
        envelope->m_value = envelope->GetDefaultValue();
    }
}

void ExpectNear(const Vector3& actual, const Vector3& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
    EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

TEST(FractureMoNode, TypesAndInputs)
{
    FractureMoNode fracture;
    EXPECT_EQ(fracture.GetTypeId(), 5349u);
    EXPECT_EQ(OffsetEffector(Vector3()).GetTypeId(), 5259u);
    EXPECT_TRUE(fracture.GetEffectorsInput().AcceptsType(BaseMoEffectorNode::kTypeId));
    EXPECT_FALSE(fracture.GetEffectorsInput().AcceptsType(Node::kTypeId));
    EXPECT_NE(fracture.FindInput("Effectors"), nullptr);
}

TEST(FractureMoNode, CollectsOneEntryPerObjectAndPath)
{
    FractureMoNode fracture;
    TestObjectNode moved;       // box centre (0, 1, 0), translated by (5, 0, 0)
    TestObjectNode child;       // below `moved`
    Node left;
    Node right;
    TestObjectNode shared;      // reached through `left` and through `right`
    Node plain;                 // no entry of its own
    SetPosition(shared, 0.0f, 0.0f, 0.0f);
    SetPosition(moved, 5.0f, 0.0f, 0.0f);
    SetPosition(child, 0.0f, 10.0f, 0.0f);
    SetPosition(left, -100.0f, 0.0f, 0.0f);
    SetPosition(right, 100.0f, 0.0f, 0.0f);
    fracture.AddChild(&moved);
    moved.AddChild(&child);
    fracture.AddChild(&left);
    fracture.AddChild(&right);
    left.AddChild(&shared);
    right.AddChild(&shared);
    fracture.AddChild(&plain);

    RenderContext context;
    fracture.CollectPieces(&fracture, context);
    const auto& pieces = fracture.GetPieces();
    ASSERT_EQ(pieces.GetCount(), 4u);
    // The parent's entry comes before its child's, each from freshly computed matrices.
    ExpectNear(pieces.At(0)->m_position, Vector3(5.0f, 1.0f, 0.0f));
    ExpectNear(pieces.At(0)->m_rotation, Vector3());
    ExpectNear(pieces.At(0)->m_scale, Vector3(1.0f, 1.0f, 1.0f));
    EXPECT_EQ(pieces.At(0)->m_node, &moved);
    ExpectNear(pieces.At(1)->m_position, Vector3(5.0f, 11.0f, 0.0f));
    EXPECT_EQ(pieces.At(1)->m_node, &child);
    // One entry per path, in child order.
    ExpectNear(pieces.At(2)->m_position, Vector3(-100.0f, 1.0f, 0.0f));
    ExpectNear(pieces.At(3)->m_position, Vector3(100.0f, 1.0f, 0.0f));
    EXPECT_EQ(pieces.At(3)->m_node, &shared);
}

TEST(FractureMoNode, EffectorsChainAndRunWithoutPieces)
{
    FractureMoNode fracture;
    fracture.m_world.SetTranslation(7.0f, 0.0f, 0.0f);
    OffsetEffector first(Vector3(1.0f, 0.0f, 0.0f));
    OffsetEffector second(Vector3(0.0f, 2.0f, 0.0f));
    Node notAnEffector;
    fracture.GetEffectorsInput().Connect(&first);
    fracture.GetEffectorsInput().Connect(&notAnEffector);
    fracture.GetEffectorsInput().Connect(&second);

    fracture.ApplyEffectors();
    EXPECT_EQ(first.m_counts, std::vector<uint32_t>{0u});
    EXPECT_EQ(second.m_counts, std::vector<uint32_t>{0u});

    TestObjectNode object;
    SetPosition(object, 0.0f, 0.0f, 0.0f);
    fracture.AddChild(&object);
    RenderContext context;
    fracture.CollectPieces(&fracture, context);
    fracture.ApplyEffectors();
    ASSERT_EQ(second.m_seen.size(), 1u);
    ExpectNear(first.m_seen.back(), Vector3(7.0f, 1.0f, 0.0f));
    ExpectNear(second.m_seen.back(), Vector3(8.0f, 1.0f, 0.0f)); // as the first left it
    ExpectNear(fracture.GetPieces().At(0)->m_position, Vector3(8.0f, 3.0f, 0.0f));
    EXPECT_EQ(second.m_clonerX, 7.0f);
}

TEST(FractureMoNode, UpdatesPiecesWithTheirEntries)
{
    FractureMoNode fracture;
    fracture.SetEndTime(10.0);
    TestObjectNode piece;
    piece.SetEndTime(10.0);
    SetPosition(piece, 5.0f, 0.0f, 0.0f);
    Node plain;
    plain.SetEndTime(10.0);
    fracture.AddChild(&piece);
    fracture.AddChild(&plain);
    OffsetEffector lift(Vector3(0.0f, 3.0f, 0.0f));
    fracture.GetEffectorsInput().Connect(&lift);

    RenderContext context;
    context.m_globalTime = 1.0;
    BaseRenderManager& manager = *new BaseRenderManager();
    const Core::Matrix4 world = fracture.m_world;
    fracture.UpdateChildren(nullptr, &context, &manager);
    EXPECT_EQ(piece.m_updated, 1u);
    EXPECT_EQ(plain.m_updated, 0u); // not a piece: not updated here
    ExpectNear(Vector3(piece.m_world.m[3][0], piece.m_world.m[3][1], piece.m_world.m[3][2]), Vector3(5.0f, 3.0f, 0.0f));
    EXPECT_EQ(fracture.m_world, world);
    EXPECT_EQ(context.m_parentStack.GetCount(), 0u);

    // Inactive: nothing is collected or updated.
    piece.m_updated = 0;
    fracture.m_flags &= ~Core::BaseNode::kFlagActive;
    fracture.UpdateChildren(nullptr, &context, &manager);
    EXPECT_EQ(piece.m_updated, 0u);
    EXPECT_EQ(lift.m_counts.size(), 1u);
    manager.Release();
}

} // namespace
} // namespace Orvane::Scenegraph
