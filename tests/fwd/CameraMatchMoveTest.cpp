// The camera match move: the direct linear transform, the choice of separated points, the
// accumulation of frame-to-frame homographies from a feature tracker, the region homography
// and the pose that projects the ground square onto the region.
#include "fwd/CameraMatchMoveNode.h"
#include "fwd/VisionTrackerNodes.h"
#include "scenegraph/Region2DNode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace CameraMatchMoveTests {

using namespace Orvane;
using Fwd::Homography;
using Fwd::TrackedFeaturePoint;
using Fwd::TrackedFeatureSet;

Homography MakeHomography(std::initializer_list<float> values)
{
    Homography h;
    int k = 0;
    for (float v : values) {
        h.m[k / 3][k % 3] = v;
        ++k;
    }
    return h;
}

void ExpectHomographyNear(const Homography& actual, const Homography& expected, float tolerance)
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(actual.m[r][c], expected.m[r][c], tolerance) << "element " << r << "," << c;
}

// A spread of points in -0.9..0.9 on a slightly irregular grid.
std::vector<TrackedFeaturePoint> GridPoints(uint32_t columns, uint32_t rows)
{
    std::vector<TrackedFeaturePoint> points;
    for (uint32_t j = 0; j < rows; ++j)
        for (uint32_t i = 0; i < columns; ++i) {
            const float jitter = 0.013f * static_cast<float>((i * 7 + j * 3) % 5);
            points.push_back({-0.9f + 1.8f * static_cast<float>(i) / static_cast<float>(columns - 1) + jitter,
                              -0.9f + 1.8f * static_cast<float>(j) / static_cast<float>(rows - 1) - jitter});
        }
    return points;
}

TrackedFeatureSet Mapped(const std::vector<TrackedFeaturePoint>& points, const Homography& h)
{
    TrackedFeatureSet set;
    for (const TrackedFeaturePoint& p : points) {
        TrackedFeaturePoint q;
        h.Apply(p.x, p.y, q.x, q.y);
        set.m_points.push_back(q);
    }
    return set;
}

// Envelopes hold their defaults once evaluated, as a frame does.
void EvaluateEnvelopes(Scenegraph::BaseNode& node)
{
    Scenegraph::Envelope* buffer[64] = {};
    Scenegraph::EnvelopeList list(buffer, 64);
    node.GetEnvelopes(list);
    for (uint32_t i = 0; i < list.GetStoredCount(); ++i)
        list.At(i)->Evaluate(0.0f);
}

Homography Translation(float x, float y) { return MakeHomography({1, 0, x, 0, 1, y, 0, 0, 1}); }

// ---------------------------------------------------------------------------------------

TEST(HomographyDLTTest, RecoversAKnownHomographyFromFourAndFiveExactPairs)
{
    const Homography known = MakeHomography({1.1f, 0.2f, 0.1f, -0.15f, 0.9f, -0.05f, 0.05f, -0.08f, 1.0f});
    const float from[5][2] = {{-1.0f, 1.0f}, {-1.0f, -1.0f}, {1.0f, -1.0f}, {1.0f, 1.0f}, {0.2f, 0.3f}};
    float to[5][2];
    for (int i = 0; i < 5; ++i)
        known.Apply(from[i][0], from[i][1], to[i][0], to[i][1]);
    for (uint32_t n : {4u, 5u}) {
        SCOPED_TRACE(n);
        Homography solved;
        ASSERT_TRUE(Fwd::ComputeHomographyDLT(from, to, n, solved));
        float length = 0.0f;
        for (const auto& row : solved.m)
            for (float v : row)
                length += v * v;
        EXPECT_NEAR(length, 1.0f, 1e-5f) << "the solution has unit length";
        ASSERT_TRUE(solved.NormaliseScale());
        ExpectHomographyNear(solved, known, 1e-4f);
    }
    Homography untouched = Translation(3.0f, 4.0f);
    EXPECT_FALSE(Fwd::ComputeHomographyDLT(from, to, 0, untouched));
    ExpectHomographyNear(untouched, Translation(3.0f, 4.0f), 0.0f);
}

TEST(HomographyDLTTest, NormalisationCentresAndScalesToRootTwo)
{
    const float points[4][2] = {{1.0f, 1.0f}, {3.0f, 1.0f}, {3.0f, 3.0f}, {1.0f, 3.0f}};
    const Homography t = Fwd::NormalisationMatrix(points);
    // Centroid (2, 2), mean distance sqrt(2): the scale is 1.
    ExpectHomographyNear(t, MakeHomography({1, 0, -2, 0, 1, -2, 0, 0, 1}), 1e-6f);
}

struct PickCase {
    const char* name;
    std::vector<TrackedFeaturePoint> points;
    uint32_t start;
    bool found;
    uint32_t expected[4];
};

TEST(PickSeparatedPointsTest, PicksInScanOrderAndShrinksTheThreshold)
{
    const std::vector<TrackedFeaturePoint> square = {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {0.5f, 0.5f}};
    std::vector<TrackedFeaturePoint> tight;
    for (int i = 0; i < 6; ++i)
        tight.push_back({0.01f * static_cast<float>(i), 0.0f});
    const PickCase cases[] = {
        {"spread from 0", square, 0, true, {0, 1, 2, 3}},
        {"start wraps: 7 mod 5 = 2", square, 7, true, {2, 3, 4, 0}},
        // 0.4, 0.28 and 0.196 separate nothing; 0.137 takes the diagonal (0.141), 0.096 the
        // two neighbours at 0.1.
        {"small square after shrinking", {{0, 0}, {0.1f, 0}, {0, 0.1f}, {0.1f, 0.1f}}, 0, true, {0, 3, 1, 2}},
        {"too close below 0.05", tight, 0, false, {}},
        {"three points", {{0, 0}, {1, 0}, {0, 1}}, 0, false, {}},
        {"one point", {{0, 0}}, 3, false, {}},
        {"all equal", {{0.3f, 0.3f}, {0.3f, 0.3f}, {0.3f, 0.3f}, {0.3f, 0.3f}, {0.3f, 0.3f}}, 0, false, {}},
    };
    for (const PickCase& pick : cases) {
        SCOPED_TRACE(pick.name);
        uint32_t out[4] = {99, 99, 99, 99};
        ASSERT_EQ(Fwd::PickSeparatedPoints(pick.points.data(), static_cast<uint32_t>(pick.points.size()), pick.start,
                                           out),
                  pick.found);
        if (pick.found) {
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ(out[i], pick.expected[i]) << i;
        }
    }
    uint32_t out[4];
    EXPECT_FALSE(Fwd::PickSeparatedPoints(nullptr, 0, 0, out));
}

// ---------------------------------------------------------------------------------------

class MatchMoveSolveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_camera.m_trackedFeatureSource.Connect(&m_tracker);
        m_points = GridPoints(6, 5);
    }

    void AddSet(const Homography& h) { m_tracker.AddFeatureSet(Mapped(m_points, h)); }

    Fwd::VideoTrackFeaturesNode m_tracker;
    Fwd::CameraMatchMoveNode m_camera;
    std::vector<TrackedFeaturePoint> m_points;
};

TEST_F(MatchMoveSolveTest, StillFeaturesKeepTheIdentityAndSwitchRecordingOn)
{
    AddSet(Homography());
    m_camera.Solve(1.0);
    EXPECT_EQ(m_tracker.m_recording, 1);
    EXPECT_EQ(m_camera.m_lastProcessedSet, -1) << "one set is not enough";
    AddSet(Homography());
    m_camera.Solve(1.0);
    EXPECT_EQ(m_camera.m_lastProcessedSet, 1);
    ExpectHomographyNear(m_camera.m_accumulatedHomography, Homography(), 1e-5f);
}

TEST_F(MatchMoveSolveTest, TranslatedSetsAccumulateFromTheLastProcessedSet)
{
    AddSet(Homography());
    AddSet(Translation(0.1f, 0.0f));
    m_camera.Solve(1.0);
    ExpectHomographyNear(m_camera.m_accumulatedHomography, Translation(0.1f, 0.0f), 1e-4f);
    // No new set: nothing is folded in twice.
    m_camera.Solve(1.04);
    ExpectHomographyNear(m_camera.m_accumulatedHomography, Translation(0.1f, 0.0f), 1e-4f);
    // Two new sets at once are folded in as one step from set 1 to set 3.
    AddSet(Translation(0.3f, 0.1f));
    AddSet(Translation(0.25f, -0.05f));
    m_camera.Solve(1.08);
    EXPECT_EQ(m_camera.m_lastProcessedSet, 3);
    ExpectHomographyNear(m_camera.m_accumulatedHomography, Translation(0.25f, -0.05f), 1e-4f);
    EXPECT_EQ(m_camera.m_accumulatedHomography.m[2][2], 1.0f);
}

TEST_F(MatchMoveSolveTest, TimesBelowOneHundredthRestartFromSetZero)
{
    AddSet(Homography());
    AddSet(Translation(0.1f, 0.0f));
    m_camera.Solve(1.0);
    AddSet(Translation(0.2f, 0.0f));
    m_camera.Solve(1.04);
    ExpectHomographyNear(m_camera.m_accumulatedHomography, Translation(0.2f, 0.0f), 1e-4f);

    // Without a source the reset alone shows: identity and no processed set.
    Fwd::CameraMatchMoveNode unconnected;
    unconnected.m_accumulatedHomography = Translation(0.5f, 0.5f);
    unconnected.m_lastProcessedSet = 4;
    unconnected.Solve(0.0099);
    ExpectHomographyNear(unconnected.m_accumulatedHomography, Homography(), 0.0f);
    EXPECT_EQ(unconnected.m_lastProcessedSet, -1);

    // With the source, the solve after the reset folds set 0 to the newest in one step.
    m_camera.m_accumulatedHomography = Translation(5.0f, 5.0f);
    m_camera.m_lastProcessedSet = 2;
    m_camera.Solve(0.0);
    EXPECT_EQ(m_camera.m_lastProcessedSet, 2);
    ExpectHomographyNear(m_camera.m_accumulatedHomography, Translation(0.2f, 0.0f), 1e-4f);
}

TEST_F(MatchMoveSolveTest, UnusableSetsKeepTheAccumulationAndStillAdvance)
{
    AddSet(Homography());
    AddSet(Translation(0.1f, 0.0f));
    m_camera.Solve(1.0);
    const Homography before = m_camera.m_accumulatedHomography;

    struct Case {
        const char* name;
        TrackedFeatureSet set;
    };
    TrackedFeatureSet clustered;
    clustered.m_points.assign(m_points.size(), TrackedFeaturePoint{0.2f, 0.2f});
    TrackedFeatureSet three;
    three.m_points.assign(m_points.begin(), m_points.begin() + 3);
    TrackedFeatureSet notFinite = Mapped(m_points, Translation(0.1f, 0.0f));
    for (TrackedFeaturePoint& p : notFinite.m_points)
        p.x = std::numeric_limits<float>::infinity();
    Case cases[] = {{"no four separated points", clustered}, {"three points", three}, {"infinite points", notFinite}};
    int32_t expectedIndex = 1;
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_tracker.AddFeatureSet(c.set);
        ++expectedIndex;
        m_camera.Solve(1.1);
        EXPECT_EQ(m_camera.m_lastProcessedSet, expectedIndex);
        ExpectHomographyNear(m_camera.m_accumulatedHomography, before, 0.0f);
        EXPECT_TRUE(m_camera.m_accumulatedHomography.IsFinite());
    }
}

TEST_F(MatchMoveSolveTest, ShorterSetsAreReadOnlyAsFarAsTheyGo)
{
    AddSet(Homography());
    TrackedFeatureSet shorter = Mapped(m_points, Translation(-0.1f, 0.05f));
    shorter.m_points.resize(8);
    m_tracker.AddFeatureSet(shorter);
    m_camera.Solve(1.0);
    EXPECT_EQ(m_camera.m_lastProcessedSet, 1);
    ExpectHomographyNear(m_camera.m_accumulatedHomography, Translation(-0.1f, 0.05f), 1e-4f);
}

TEST(MatchMoveRegionTest, TheReferenceSquareGivesTheIdentityUpToScale)
{
    Fwd::CameraMatchMoveNode camera;
    Scenegraph::Region2DNode region;
    const float square[4][2] = {{-1, 1}, {-1, -1}, {1, -1}, {1, 1}};
    for (const auto& p : square)
        region.AddPoint(p[0], p[1]);
    for (uint32_t i = 0; i < 4; ++i)
        for (uint32_t axis = 0; axis < 2; ++axis)
            region.GetPointEnvelope(i, axis)->Evaluate(0.0f);
    camera.m_planarRegion.Connect(&region);
    EvaluateEnvelopes(camera);
    camera.BuildProjection(1.5f);
    camera.Solve(1.0);
    Homography h = camera.m_regionHomography;
    float length = 0.0f;
    for (const auto& row : h.m)
        for (float v : row)
            length += v * v;
    EXPECT_NEAR(length, 1.0f, 1e-5f);
    const Core::Matrix4 scaledPose = camera.m_pose;
    ASSERT_TRUE(h.NormaliseScale());
    ExpectHomographyNear(h, Homography(), 1e-5f);

    // The pose does not depend on the factor or its sign.
    camera.m_regionHomography = Homography();
    camera.UpdatePose();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(camera.m_pose.m[r][c], scaledPose.m[r][c], 1e-5f);
}

TEST(MatchMoveRegionTest, ThePoseProjectsTheGroundSquareOntoTheRegion)
{
    Fwd::CameraMatchMoveNode camera;
    EvaluateEnvelopes(camera);
    camera.BuildProjection(1.5f);
    const Core::Matrix4 projection = camera.m_projection;
    // A camera 5 units back, turned down a little and moved aside.
    Core::Matrix4 view = Core::Matrix4::RotationX(0.3f);
    view.m[3][0] = 0.2f;
    view.m[3][1] = -0.5f;
    view.m[3][2] = 5.0f;
    const float corners[5][3] = {{-1, 0, -1}, {-1, 0, 1}, {1, 0, 1}, {1, 0, -1}, {0, 0, 0}};
    auto project = [&](const Core::Matrix4& m, const float* p, float out[2]) {
        const Core::Matrix4 mp = m * projection;
        const float x = p[0] * mp.m[0][0] + p[1] * mp.m[1][0] + p[2] * mp.m[2][0] + mp.m[3][0];
        const float y = p[0] * mp.m[0][1] + p[1] * mp.m[1][1] + p[2] * mp.m[2][1] + mp.m[3][1];
        const float w = p[0] * mp.m[0][3] + p[1] * mp.m[1][3] + p[2] * mp.m[2][3] + mp.m[3][3];
        out[0] = x / w;
        out[1] = y / w;
    };
    Scenegraph::Region2DNode region;
    for (const auto& corner : corners) {
        float p[2];
        project(view, corner, p);
        region.AddPoint(p[0], p[1]);
    }
    for (uint32_t i = 0; i < 5; ++i)
        for (uint32_t axis = 0; axis < 2; ++axis)
            region.GetPointEnvelope(i, axis)->Evaluate(0.0f);
    camera.m_planarRegion.Connect(&region);
    camera.Solve(1.0);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(camera.m_pose.m[r][c], view.m[r][c], 1e-4f) << r << "," << c;
    camera.BuildProjection(1.5f);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(camera.m_view.m[r][c], camera.m_pose.m[r][c]);
    for (const auto& corner : corners) {
        float expected[2];
        float actual[2];
        project(view, corner, expected);
        project(camera.m_view, corner, actual);
        EXPECT_NEAR(actual[0], expected[0], 1e-4f);
        EXPECT_NEAR(actual[1], expected[1], 1e-4f);
    }
}

TEST(MatchMoveInputsTest, FeatureSourceAndRegionComeFirst)
{
    Fwd::CameraMatchMoveNode camera;
    Core::NodeInput* buffer[32] = {};
    Scenegraph::InputList inputs(buffer, 32);
    camera.GetInputs(inputs);
    ASSERT_GE(inputs.GetCount(), 4u);
    EXPECT_STREQ(inputs.At(0)->GetName(), "Tracked Feature Source");
    EXPECT_STREQ(inputs.At(1)->GetName(), "Planar Region");
    EXPECT_TRUE(inputs.At(0)->AcceptsType(Fwd::VideoTrackFeaturesNode::kTypeId));
    EXPECT_FALSE(inputs.At(0)->AcceptsType(Scenegraph::Region2DNode::kTypeId));
    EXPECT_TRUE(inputs.At(1)->AcceptsType(Scenegraph::Region2DNode::kTypeId));
    EXPECT_EQ(camera.GetTypeId(), Scenegraph::BaseCameraNode::kTypeId);
}

} // namespace CameraMatchMoveTests
