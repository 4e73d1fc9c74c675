#include "scenegraph/Node.h"

#include "Core/Math/Keyframe.h"
#include "scenegraph/BaseModifierNode.h"
#include "scenegraph/BaseRenderManager.h"
#include "scenegraph/RenderContext.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <iterator>
#include <memory>
#include <random>
#include <vector>

using namespace Orvane;
using Core::Matrix4;
using Core::Vector3;
using Scenegraph::Node;
using Scenegraph::RenderContext;

namespace {

constexpr float kHalfPi = 1.5707964f;

void ExpectMatrixNear(const Matrix4& actual, const Matrix4& expected, float tolerance = 1e-5f)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(actual.m[r][c], expected.m[r][c], tolerance) << "[" << r << "][" << c << "]";
}

void ExpectVectorNear(const Vector3& actual, const Vector3& expected, float tolerance = 1e-5f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

Matrix4 Translation(float x, float y, float z)
{
    Matrix4 m;
    m.SetTranslation(x, y, z);
    return m;
}

Vector3 Position(const Matrix4& m) { return Vector3(m.m[3][0], m.m[3][1], m.m[3][2]); }

// Sets the nine transform defaults: position, heading/pitch/bank (radians), scale.
void SetTransform(Node& node, Vector3 position, Vector3 hpb = Vector3(), Vector3 scale = Vector3(1.0f, 1.0f, 1.0f))
{
    const float values[9] = {position.x, position.y, position.z, hpb.x, hpb.y, hpb.z, scale.x, scale.y, scale.z};
    for (uint32_t i = 0; i < 9; ++i)
        node.GetTransformEnvelope(i)->SetDefaultValue(values[i]);
}

// Evaluates a chain of nodes from the top down, each under the one before.
void Evaluate(std::initializer_list<Node*> chain, RenderContext& context)
{
    Scenegraph::BaseNode* parent = nullptr;
    for (Node* node : chain) {
        context.m_time = 0.0;
        node->EvaluateTransform(parent, context);
        parent = node;
    }
}

// A parent at the scene root with local transform R1 (heading, pitch) followed by a
// translation (1, 2, 3), scaled by 2 in x.
struct ParentFixture {
    ParentFixture()
    {
        SetTransform(parent, Vector3(1.0f, 2.0f, 3.0f), Vector3(0.5f, 0.3f, 0.0f), Vector3(2.0f, 1.0f, 1.0f));
        SetTransform(child, Vector3(3.0f, 0.0f, 1.0f), Vector3(0.4f, 0.0f, 0.2f), Vector3(1.5f, 1.5f, 1.5f));
    }
    void Run() { Evaluate({&root, &parent, &child}, context); }
    // The child's own scale and rotation.
    Matrix4 ChildSR() const
    {
        return Matrix4::Scaling(1.5f, 1.5f, 1.5f) * Matrix4::RotationHPB(0.0f, 0.4f, 0.2f);
    }

    Node root, parent, child;
    RenderContext context;
};

} // namespace

TEST(ScenegraphNodeTest, FullInheritanceMultipliesLocalByParentWorld)
{
    ParentFixture f;
    f.Run();
    const Matrix4 parentLocal = Matrix4::Scaling(2.0f, 1.0f, 1.0f) * Matrix4::RotationHPB(0.3f, 0.5f, 0.0f) *
                                Translation(1.0f, 2.0f, 3.0f);
    ExpectMatrixNear(f.parent.m_world, parentLocal);
    ExpectMatrixNear(f.child.m_world, f.child.m_localMatrix * f.parent.m_world);
    ExpectMatrixNear(f.child.m_localMatrix, f.ChildSR() * Translation(3.0f, 0.0f, 1.0f));
    ExpectMatrixNear(f.child.m_parentFrame, f.parent.m_world);
    ExpectVectorNear(f.child.m_worldRotation, Vector3(0.3f, 0.9f, 0.2f));
    ExpectVectorNear(f.child.m_worldScale, Vector3(3.0f, 1.5f, 1.5f));
    // The world-position envelopes' defaults follow the world position.
    EXPECT_FLOAT_EQ(f.child.GetWorldPositionEnvelope(0)->GetDefaultValue(), f.child.m_world.m[3][0]);
}

TEST(ScenegraphNodeTest, MaskZeroKeepsOnlyTheParentsFrameForTheTranslation)
{
    ParentFixture f;
    SetTransform(f.parent, Vector3(1.0f, 2.0f, 3.0f), Vector3(0.5f, 0.3f, 0.0f));
    f.child.m_inheritanceMask = 0;
    f.Run();
    // Own scale and rotation, then the own position turned by the parent's rotation R1.
    const Matrix4 r1 = Matrix4::RotationHPB(0.3f, 0.5f, 0.0f);
    const Vector3 moved = Core::TransformNormal(Vector3(3.0f, 0.0f, 1.0f), r1);
    ExpectMatrixNear(f.child.m_world, f.ChildSR() * Translation(moved.x, moved.y, moved.z));
}

TEST(ScenegraphNodeTest, WorldPositionOnlyFollowsTheParentsPosition)
{
    ParentFixture f;
    f.child.m_inheritanceMask = Node::kWorldPositionOnly;
    f.Run();
    ExpectMatrixNear(f.child.m_world, f.child.m_localMatrix * f.parent.m_parentFrame * f.parent.m_world, 1e-4f);
    ExpectMatrixNear(f.child.m_world, f.ChildSR() * Translation(3.0f, 0.0f, 1.0f) * Translation(1.0f, 2.0f, 3.0f), 1e-4f);
}

TEST(ScenegraphNodeTest, ParentScaleZeroDropsTheOwnTranslation)
{
    ParentFixture f;
    SetTransform(f.parent, Vector3(1.0f, 2.0f, 3.0f), Vector3(), Vector3(0.0f, 1.0f, 1.0f));
    f.child.m_inheritanceMask = Node::kInheritPositionX | Node::kInheritHeading;
    f.Run();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_TRUE(std::isfinite(f.child.m_world.m[r][c]));
    // Only the inherited parent position x moves it.
    ExpectVectorNear(Position(f.child.m_world), Vector3(1.0f, 0.0f, 0.0f));
}

TEST(ScenegraphNodeTest, PivotTurnsAboutThePivot)
{
    struct Case {
        Vector3 pivot;
        Vector3 hpb;
        Vector3 point;
        Vector3 expected;
    };
    const Case cases[] = {
        {Vector3(0.0f, 1.0f, 0.0f), Vector3(kHalfPi, 0.0f, 0.0f), Vector3(1.0f, 1.0f, 0.0f), Vector3(0.0f, 1.0f, -1.0f)},
        {Vector3(0.0f, 1.0f, 0.0f), Vector3(0.0f, kHalfPi, 0.0f), Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 1.0f, -1.0f)},
        {Vector3(1.0f, 0.0f, 0.0f), Vector3(kHalfPi, 0.0f, 0.0f), Vector3(0.0f, 0.0f, 0.0f), Vector3(1.0f, 0.0f, 1.0f)},
    };
    for (const Case& c : cases) {
        Node node;
        SetTransform(node, Vector3(), c.hpb);
        node.SetPivotPosition(c.pivot.x, c.pivot.y, c.pivot.z);
        node.UpdateOffsetMatrix();
        RenderContext context;
        Evaluate({&node}, context);
        ExpectVectorNear(Core::TransformPoint(c.point, node.m_world), c.expected);
        // The pivot itself stays where it is.
        ExpectVectorNear(Core::TransformPoint(c.pivot, node.m_world), c.pivot);
    }
}

TEST(ScenegraphNodeTest, LaterActiveTargetWins)
{
    Node node, ahead, right;
    ahead.SetEndTime(10.0);
    right.SetEndTime(10.0);
    ahead.m_world = Translation(0.0f, 0.0f, 5.0f);
    right.m_world = Translation(5.0f, 5.0f, 0.0f);
    node.GetTargetNodeInput().Connect(&ahead);
    node.GetTargetNodeInput().Connect(&right);

    RenderContext context;
    context.m_globalTime = 1.0;
    Evaluate({&node}, context);
    EXPECT_FLOAT_EQ(node.GetTransformEnvelope(Node::kRotationHeading)->GetValue(), kHalfPi);
    EXPECT_NEAR(node.GetTransformEnvelope(Node::kRotationPitch)->GetValue(), -0.7853982f, 1e-6f);

    // An inactive target is skipped.
    right.SetStartTime(2.0);
    Evaluate({&node}, context);
    EXPECT_FLOAT_EQ(node.GetTransformEnvelope(Node::kRotationHeading)->GetValue(), 0.0f);
    EXPECT_FLOAT_EQ(node.GetTransformEnvelope(Node::kRotationPitch)->GetValue(), 0.0f);
}

TEST(ScenegraphNodeTest, TransformModifiersComposeInConnectionOrder)
{
    Node node, after, before;
    Scenegraph::BaseModifierNode valueModifier;
    SetTransform(node, Vector3(1.0f, 0.0f, 0.0f));
    after.m_world = Matrix4::Scaling(2.0f, 2.0f, 2.0f);
    after.m_transformModifierApplyMode = Node::kApplyMultiplyAfter;
    before.m_world = Translation(0.0f, 3.0f, 0.0f);
    before.m_transformModifierApplyMode = Node::kApplyMultiplyBefore;
    node.GetTransformModifiersInput().Connect(&after);
    node.GetTransformModifiersInput().Connect(&valueModifier); // not a transform node: ignored
    node.GetTransformModifiersInput().Connect(&before);

    RenderContext context;
    Evaluate({&node}, context);
    const Matrix4 expected = before.m_world * (Translation(1.0f, 0.0f, 0.0f) * after.m_world);
    ExpectMatrixNear(node.m_world, expected);
    ExpectMatrixNear(node.m_localMatrix, expected);

    // Any other mode replaces the world matrix.
    before.m_transformModifierApplyMode = 0;
    Evaluate({&node}, context);
    ExpectMatrixNear(node.m_world, before.m_world);
}

TEST(ScenegraphNodeTest, LocalTransformOverrideTakesTheFirstConnection)
{
    Node node, source;
    SetTransform(node, Vector3(1.0f, 0.0f, 0.0f));
    source.m_localMatrix = Translation(0.0f, 0.0f, 9.0f);
    node.GetLocalTransformOverrideInput().Connect(&source);
    RenderContext context;
    context.m_time = 0.0;
    node.ComputeTransform(context, nullptr);
    ExpectMatrixNear(node.m_world, source.m_localMatrix);
    EXPECT_TRUE(node.GetLocalTransformOverrideInput().AcceptsType(3));
    EXPECT_FALSE(node.GetLocalTransformOverrideInput().AcceptsType(13));
}

TEST(ScenegraphNodeTest, BakedTrackLoopsOverItsFrames)
{
    Node node;
    Matrix4* frames = new Matrix4[3];
    frames[0] = Translation(0.0f, 0.0f, 0.0f);
    frames[1] = Translation(10.0f, 0.0f, 0.0f);
    frames[2] = Translation(20.0f, 0.0f, 0.0f);
    Scenegraph::BakedTransformTrack* track = node.GetOrAddBakedTrack(7);
    track->SetFrames(frames, 3, 25.0f, 7);
    EXPECT_EQ(track->m_rest, frames[0]);
    node.GetOrAddBakedTrack(9);
    node.m_useBakedTrack = 1;

    // An unknown id selects track 0.
    node.SelectBakedTrack(42);
    EXPECT_EQ(node.m_selectedBakedTrack, 0u);
    node.SelectBakedTrack(9);
    EXPECT_EQ(node.m_selectedBakedTrack, 1u);
    node.SelectBakedTrack(7);

    // 0.1 s at 25 frames per second is frame 2.5: halfway from frame 2 back to frame 0.
    RenderContext context;
    context.m_time = 0.1;
    node.EvaluateTransform(nullptr, context);
    ExpectVectorNear(Position(node.m_world), Vector3(10.0f, 0.0f, 0.0f), 1e-4f);

    // Negative and huge times stay inside the frames.
    struct Case {
        double time;
        float x;
    };
    for (const Case& c : {Case{-0.1, 5.0f}, Case{-0.02, 10.0f}, Case{0.06, 15.0f}, Case{1.0e12, 10.0f}}) {
        SCOPED_TRACE(c.time);
        track->Evaluate(c.time);
        EXPECT_NEAR(track->m_current.m[3][0], c.x, 1e-3f);
    }
    // A track with a single frame gives its rest matrix.
    Scenegraph::BakedTransformTrack* single = node.GetOrAddBakedTrack(3);
    single->SetFrames(new Matrix4[1]{Translation(4.0f, 0.0f, 0.0f)}, 1, 25.0f, 3);
    single->Evaluate(5.0);
    EXPECT_EQ(single->m_current.m[3][0], 4.0f);
}

TEST(ScenegraphNodeTest, BakedTracksListNoTransformEnvelopes)
{
    Node node;
    Scenegraph::Envelope* buffer[16];
    Scenegraph::EnvelopeList list(buffer, 16);
    node.GetEnvelopes(list);
    EXPECT_EQ(list.GetCount(), 12u);
    node.m_useBakedTrack = 1;
    Scenegraph::EnvelopeList baked(buffer, 16);
    node.GetEnvelopes(baked);
    EXPECT_EQ(baked.GetCount(), 3u);
    EXPECT_STREQ(baked.At(0)->m_name, "Get World Position X");
}

TEST(ScenegraphNodeTest, DerivedClassWithoutCloneIsReported)
{
    struct Derived : Node {
        uint64_t GetTypeId() const override { return 3 * 7; }
    };
    Orvane::Test::LogCapture capture;
    Node plain;
    std::unique_ptr<Core::BaseNode> plainClone(plain.CreateClone());
    EXPECT_TRUE(capture.Records().empty());
    ASSERT_TRUE(plainClone);
    EXPECT_EQ(plainClone->GetTypeId(), 3u);

    Derived derived;
    std::unique_ptr<Core::BaseNode> clone(derived.CreateClone());
    ASSERT_TRUE(clone);
    EXPECT_EQ(clone->GetTypeId(), 3u);
    const auto records = capture.Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].level, 1);
    EXPECT_EQ(records[0].text, "Missing clone implementation - falling through to Node::CreateClone()");
}

TEST(ScenegraphNodeTest, CopyToSharesAnimationAndSettings)
{
    Node source, destination;
    source.SetName("Mover");
    source.SetIdText(12);
    source.m_inheritanceMask = 7;
    source.SetPivotPosition(1.0f, 2.0f, 3.0f);
    Scenegraph::Envelope* x = source.GetTransformEnvelope(Node::kPositionX);
    x->CreateKeyframe();
    x->SetDefaultValue(6.0f);
    source.GetOrAddBakedTrack(5)->SetFrames(new Matrix4[2], 2, 30.0f, 5);

    source.CopyTo(&destination);
    EXPECT_EQ(destination.GetName(), "Mover");
    EXPECT_EQ(destination.GetIdText(), "12");
    EXPECT_EQ(destination.m_inheritanceMask, 7u);
    EXPECT_EQ(destination.m_pivotPosition, Vector3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(destination.GetTransformEnvelope(Node::kPositionX)->GetKeyframe(), x->GetKeyframe());
    EXPECT_EQ(destination.GetTransformEnvelope(Node::kPositionX)->GetDefaultValue(), 6.0f);
    ASSERT_EQ(destination.GetNumBakedTracks(), 1u);
    EXPECT_EQ(destination.GetBakedTrack(0)->m_id, 5);
    EXPECT_EQ(destination.GetBakedTrack(0)->m_frameCount, 2u);
    EXPECT_NE(destination.GetBakedTrack(0)->m_frames, source.GetBakedTrack(0)->m_frames);
}

TEST(ScenegraphNodeTest, InheritedTransformInvertsTheNonInheritedPart)
{
    Node parent, child;
    SetTransform(parent, Vector3(1.0f, 2.0f, 3.0f), Vector3(0.5f, 0.0f, 0.0f), Vector3(2.0f, 1.0f, 1.0f));
    RenderContext context;
    Evaluate({&parent}, context);
    EXPECT_EQ(child.GetInheritedTransform(&parent), Matrix4());
    child.m_inheritanceMask = Node::kInheritAll & ~(Node::kInheritHeading | Node::kInheritPositionY);
    Matrix4 expected = Matrix4::RotationHPB(0.0f, 0.5f, 0.0f);
    expected.m[3][1] = 2.0f;
    ExpectMatrixNear(child.GetInheritedTransform(&parent), Matrix4::Inverse(expected));
}

TEST(ScenegraphNodeTest, MotionSourceDrivesMappedChannels)
{
    Node source, node;
    SetTransform(source, Vector3(4.0f, 0.0f, 0.0f));
    node.m_motionSourceNode = &source;
    node.m_channelMap[Node::kPositionY] = Node::kPositionX;
    node.m_channelScale[Node::kPositionY] = 2.0f;
    node.m_channelOffset[Node::kPositionY] = 1.0f;
    node.m_channelMap[Node::kRotationBank] = Node::kRotationHeading;
    node.m_channelOffset[Node::kRotationBank] = 90.0f;
    node.m_channelMap[Node::kScaleX] = 12; // outside the channels: ignored
    RenderContext context;
    Evaluate({&node}, context);
    EXPECT_FLOAT_EQ(node.GetTransformEnvelope(Node::kPositionY)->GetValue(), 9.0f);
    EXPECT_FLOAT_EQ(node.GetTransformEnvelope(Node::kRotationBank)->GetValue(), kHalfPi);
    EXPECT_FLOAT_EQ(node.GetTransformEnvelope(Node::kScaleX)->GetValue(), 1.0f);
}

TEST(ScenegraphNodeTest, HeadingSourceBuildsTheAlignmentTrackOnce)
{
    Node root, mover, follower;
    root.SetEndTime(100.0);
    mover.SetEndTime(100.0);
    follower.SetEndTime(100.0);
    root.AddChild(&mover);
    mover.AddChild(&follower);
    // The mover travels 10 units along x in 1 second.
    Scenegraph::Envelope* x = mover.GetTransformEnvelope(Node::kPositionX);
    Core::Keyframe* track = new Core::Keyframe();
    track->Create(1, false);
    for (int i = 0; i < 2; ++i) {
        Core::KeyframeKey* key = track->NewKey();
        key->SetFrame(i * 100, 100.0);
        key->m_values[0] = i * 10.0f;
        key->m_interp = Core::kInterpLinear;
        track->AddKey(key, false);
    }
    track->RebuildIndex();
    x->SetOwnedKeyframe(track, 0);
    track->Release();
    follower.m_headingSourceNode = &mover;
    // The follower's own travel is its parent's; give its own position a keyframe too so
    // that the track spans the same second.
    follower.GetTransformEnvelope(Node::kPositionZ)->SetKeyframe(x->GetKeyframe(), 0.0f, 0);

    follower.ResetTransforms(&mover);
    Core::Keyframe* alignment = follower.GetAlignmentEnvelope().GetKeyframe();
    ASSERT_NE(alignment, nullptr);
    EXPECT_EQ(alignment->GetNumKeys(), 5u); // 0, 0.2, 0.4, 0.6, 0.8
    EXPECT_GT(follower.GetAlignmentEnvelope().Evaluate(0.8f), 0.0f);

    follower.ResetTransforms(&mover);
    EXPECT_EQ(follower.GetAlignmentEnvelope().GetKeyframe(), alignment);
    EXPECT_EQ(follower.GetInstances().GetCount(), 2u);
}

TEST(ScenegraphNodeTest, EnvelopesReadingOneTrackShareItsEvaluationAndSeeEdits)
{
    // Position, rotation and scale as three 3-channel tracks read channel by channel, as
    // a document binds them; the twin node reads a copy of the track per envelope.
    Node shared;
    Node separate;
    for (uint32_t p = 0; p < 3; ++p) {
        Core::Keyframe* track = new Core::Keyframe();
        track->Create(3, false);
        for (int32_t k = 0; k < 4; ++k) {
            Core::KeyframeKey* key = track->NewKey();
            key->SetFrame(k * 50, 100.0);
            key->m_interp = k % 2 ? Core::kInterpBezier2D : Core::kInterpTCB;
            for (uint32_t c = 0; c < 3; ++c)
                key->m_values[c] = static_cast<float>(p * 10 + c) + 0.37f * static_cast<float>(k * k);
            track->AddKey(key, false);
        }
        track->SortKeys();
        for (uint32_t c = 0; c < 3; ++c) {
            shared.GetTransformEnvelope(p * 3 + c)->SetKeyframe(track, 0.0f, static_cast<int32_t>(c));
            Core::Keyframe* copy = track->Clone();
            separate.GetTransformEnvelope(p * 3 + c)->SetKeyframe(copy, 0.0f, static_cast<int32_t>(c));
            copy->Release();
        }
        track->Release();
    }

    RenderContext context;
    auto expectSame = [&](double time) {
        shared.EvaluateEnvelopes(context, time, 0);
        separate.EvaluateEnvelopes(context, time, 0);
        for (uint32_t i = 0; i < Node::kNumTransformChannels; ++i) {
            const float a = shared.GetTransformEnvelope(i)->GetValue();
            const float b = separate.GetTransformEnvelope(i)->GetValue();
            EXPECT_EQ(std::memcmp(&a, &b, sizeof(float)), 0) << "envelope " << i << " at " << time << ": " << a << " " << b;
        }
    };
    for (double time : {0.1, 0.5, 0.5, 1.7, 0.2, -1.0, 0.77})
        expectSame(time);

    // A key edited in place between two evaluations at one time: the new value is read.
    Core::Keyframe* position = shared.GetTransformEnvelope(Node::kPositionX)->GetKeyframe();
    shared.EvaluateEnvelopes(context, 0.6, 0);
    const float before = shared.GetTransformEnvelope(Node::kPositionY)->GetValue();
    position->GetKey(1)->m_values[1] = 77.0f;
    shared.EvaluateEnvelopes(context, 0.6, 0);
    const float after = shared.GetTransformEnvelope(Node::kPositionY)->GetValue();
    EXPECT_NE(after, before);
    EXPECT_EQ(after, position->Evaluate(0.6f)[1]);
    separate.GetTransformEnvelope(Node::kPositionY)->GetKeyframe()->GetKey(1)->m_values[1] = 77.0f;
    expectSame(0.6);
}

// A node's frame skips ApplyInputs for plain envelopes with nothing connected and no unit
// conversion; every envelope must still end with the bits the call gives, whatever the
// value (signed zeros, infinities, quiet and signalling NaNs, denormals), while angle
// envelopes and connected ones keep going through the call.
TEST(ScenegraphNodeTest, UnconnectedEnvelopesEndWithTheBitsApplyInputsGives)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float values[] = {0.0f, -0.0f, 1.5f, -2.25e-3f, inf, -inf, std::numeric_limits<float>::quiet_NaN(),
                            std::numeric_limits<float>::signaling_NaN(), -std::numeric_limits<float>::quiet_NaN(),
                            std::numeric_limits<float>::denorm_min(), -1e-40f, 3.4e38f, 123456.789f};
    class Driver : public Scenegraph::BaseModifierNode {
    public:
        void ApplyModifier(RenderContext&, Scenegraph::BaseNode*, Scenegraph::Envelope* envelope, float, int32_t) override
        {
            envelope->m_value += 1.0f;
        }
    };
    Driver driver;
    driver.SetStartTime(0.0);
    driver.SetEndTime(100.0);
    for (float value : values) {
        for (bool connected : {false, true}) {
            Node node;
            RenderContext context;
            for (uint32_t i = 0; i < Node::kNumTransformChannels; ++i) {
                node.GetTransformEnvelope(i)->SetDefaultValue(value);
                if (connected)
                    node.GetTransformEnvelope(i)->Connect(&driver);
            }
            node.EvaluateEnvelopes(context, 0.5, 0);
            for (uint32_t i = 0; i < Node::kNumTransformChannels; ++i) {
                // The same envelope outside a node, through the call.
                Scenegraph::Envelope expected(value);
                expected.m_flags = node.GetTransformEnvelope(i)->m_flags;
                if (connected)
                    expected.Connect(&driver);
                expected.Evaluate(0.5f);
                expected.ApplyInputs(context, &node, 0.5f, 0.5f, 0);
                const float got = node.GetTransformEnvelope(i)->GetValue();
                const float want = expected.GetValue();
                EXPECT_EQ(std::memcmp(&got, &want, sizeof(float)), 0)
                    << "envelope " << i << " value " << value << (connected ? " connected" : "") << ": " << got << " against " << want;
            }
        }
    }
}

// The frame's walks over a root's children fetch the children ahead of the one they work
// on (their fields, envelopes, tracks and keys) when there are many. With that many, some
// without tracks, some sharing one, a plain base node among them, every child must end
// the frame with the values and world matrix it gets evaluated on its own; the fetching
// itself, at any level, changes nothing.
TEST(ScenegraphNodeTest, RootWalksFetchingAheadLeaveEveryChildAsItsOwnEvaluation)
{
    // Enough for the walks to fetch ahead.
    constexpr uint32_t kChildren = Scenegraph::BaseNode::kPrefetchMinimumChildren + 7;
    auto makeTrack = [](uint32_t seed) {
        Core::Keyframe* track = new Core::Keyframe();
        track->Create(3, false);
        for (int32_t k = 0; k < 4; ++k) {
            Core::KeyframeKey* key = track->NewKey();
            key->SetFrame(k * 50, 100.0);
            for (uint32_t c = 0; c < 3; ++c)
                key->m_values[c] = static_cast<float>((seed * 7 + k * 3 + c) % 11) - 5.0f;
            key->m_interp = (seed + k) % 2 ? Core::kInterpBezier2D : Core::kInterpLinear;
            track->AddKey(key, false);
        }
        track->SortKeys();
        return track;
    };
    auto bind = [](Node& node, Core::Keyframe* track, uint32_t first) {
        for (uint32_t c = 0; c < 3; ++c)
            node.GetTransformEnvelope(first + c)->SetKeyframe(track, 0.0f, static_cast<int32_t>(c));
    };

    Node root;
    root.SetStartTime(0.0);
    root.SetEndTime(100.0);
    Core::Keyframe* shared = makeTrack(99);
    std::vector<std::unique_ptr<Node>> children;
    std::vector<std::unique_ptr<Node>> twins;
    Scenegraph::BaseNode plain;
    plain.SetEndTime(100.0);
    for (uint32_t i = 0; i < kChildren; ++i) {
        children.push_back(std::make_unique<Node>());
        twins.push_back(std::make_unique<Node>());
        for (Node* node : {children.back().get(), twins.back().get()}) {
            node->SetStartTime(0.0);
            node->SetEndTime(100.0);
            if (i % 5 == 4)
                continue; // no tracks
            Core::Keyframe* position = i % 3 == 0 ? shared : makeTrack(i);
            Core::Keyframe* rotation = makeTrack(i + 40);
            bind(*node, position, Node::kPositionX);
            bind(*node, rotation, Node::kRotationHeading);
            if (position != shared)
                position->Release();
            rotation->Release();
        }
        root.AddChild(children.back().get());
        if (i == 10)
            root.AddChild(&plain);
    }
    shared->Release();
    root.ResetInstances();
    root.ResetTransforms(nullptr);

    Scenegraph::BaseRenderManager* manager = new Scenegraph::BaseRenderManager();
    for (double time : {0.0, 0.37, 0.52, 1.2, 0.1, 5.0}) {
        RenderContext context;
        context.m_time = context.m_secondTime = context.m_globalTime = time;
        root.PropagateTime(nullptr, &context, manager);
        root.BeginFrame(nullptr, &context, manager);
        root.Update(nullptr, &context, manager);
        for (uint32_t i = 0; i < kChildren; ++i) {
            Node& child = *children[i];
            Node& twin = *twins[i];
            RenderContext alone;
            twin.EvaluateEnvelopes(alone, time, 0);
            twin.ComputeTransform(alone, &root);
            for (uint32_t level = 0; level <= Scenegraph::BaseNode::kPrefetchLevels + 1; ++level)
                child.PrefetchFrame(level);
            for (uint32_t c = 0; c < Node::kNumTransformChannels; ++c) {
                const float got = child.GetTransformEnvelope(c)->GetValue();
                const float want = twin.GetTransformEnvelope(c)->GetValue();
                EXPECT_EQ(std::memcmp(&got, &want, sizeof(float)), 0) << "child " << i << " channel " << c << " at " << time;
            }
            EXPECT_EQ(std::memcmp(&child.m_world, &twin.m_world, sizeof(Matrix4)), 0) << "child " << i << " at " << time;
        }
        EXPECT_EQ(plain.m_updated, 1u);
    }
    manager->Release();
}

// The local matrix of a node at the scene root equals, to the bit, the general products
// pivot inverse x scale x rotation x pivot x translation of its envelopes' values, for
// random transforms with and
// without a pivot and with the values that products with the identity change: zero and
// negative zero angles and scales, denormals, infinities and NaNs.
TEST(ScenegraphNodeTest, LocalMatrixIsTheProductOfItsPartsToTheBit)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float special[] = {0.0f, -0.0f, 1.0f, -1.0f, 1e-40f, -1e-41f, inf, -inf, std::numeric_limits<float>::quiet_NaN(),
                             1e30f, kHalfPi, 3.14159274f};
    std::mt19937 random(104);
    std::uniform_real_distribution<float> uniform(-4.0f, 4.0f);
    std::uniform_int_distribution<int> pick(0, 3 * static_cast<int>(std::size(special)));
    // Mostly plain numbers, sometimes one of the special values.
    auto value = [&]() {
        const int k = pick(random);
        return k < static_cast<int>(std::size(special)) ? special[k] : uniform(random);
    };
    for (int n = 0; n < 3000; ++n) {
        Node node;
        float v[9];
        for (float& x : v)
            x = value();
        // Rotation-only and scale-only nodes often have exact zeros.
        if (n % 5 == 0)
            v[3] = v[4] = v[5] = 0.0f;
        if (n % 7 == 0)
            v[6] = v[7] = v[8] = 1.0f;
        SetTransform(node, Vector3(v[0], v[1], v[2]), Vector3(v[3], v[4], v[5]), Vector3(v[6], v[7], v[8]));
        if (n % 3 == 0) {
            node.SetPivotPosition(uniform(random), n % 2 ? 0.0f : uniform(random), uniform(random));
            node.SetPivotRotation(n % 2 ? uniform(random) : 0.0f, 0.0f, uniform(random));
        }
        node.UpdateOffsetMatrix();
        RenderContext context;
        Evaluate({&node}, context);
        // The values the envelopes hold (angles have been through degrees and back).
        for (uint32_t i = 0; i < 9; ++i)
            v[i] = node.GetTransformEnvelope(i)->GetValue();

        Matrix4 translation;
        translation.SetTranslation(v[0], v[1], v[2]);
        const Matrix4 expected = node.m_pivotInverse * Matrix4::Scaling(v[6], v[7], v[8]) *
                                 Matrix4::RotationHPB(v[4], v[3], v[5]) * node.m_pivotMatrix * translation;
        ASSERT_EQ(std::memcmp(&node.m_localMatrix, &expected, sizeof(Matrix4)), 0)
            << "case " << n << ": position " << v[0] << " " << v[1] << " " << v[2] << ", heading/pitch/bank " << v[3]
            << " " << v[4] << " " << v[5] << ", scale " << v[6] << " " << v[7] << " " << v[8];
    }
}
