#pragma once
// The camera match move: a perspective camera posed so that the square x, z in -1..1 of the
// ground plane lines up with a planar region of a filmed video. Each frame that brings a new
// feature set, the homography carrying the last processed set's points to the newest set's is
// estimated (100 trials of four well-separated points, the one with the fewest outliers
// kept) and folded into the homography accumulated since playback started; composed with
// the homography of the marked region, it gives the camera's view matrix.
//
// Homographies are 3 x 3, row-major, acting on column vectors (x, y, 1); A x B applies B
// first. Points are in normalised picture coordinates (-1..1, y upward).

#include "fwd/CameraNode.h"
#include "scenegraph/NodeInput.h"

#include <cstdint>

namespace Orvane::Fwd {

struct TrackedFeaturePoint;

struct Homography {
    float m[3][3] = {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};

    // this x rhs (rhs applies first).
    Homography operator*(const Homography& rhs) const;
    // Divides all nine elements by m[2][2]; false (nothing changes) when it is 0 or the
    // result is not finite.
    bool NormaliseScale();
    bool IsFinite() const;
    // Maps (x, y); non-finite when the point maps to infinity.
    void Apply(float x, float y, float& outX, float& outY) const;
};

// Chooses four points of `points[0..count)` starting at `start` (the first pick is start
// mod count) that lie further apart than a threshold starting at 0.4 and shrinking by 0.7
// while nothing more can be picked, down to 0.05. True with the four indices in `out`.
bool PickSeparatedPoints(const TrackedFeaturePoint* points, uint32_t count, uint32_t start, uint32_t out[4]);

// The similarity moving the centroid of the four points to the origin and their mean
// distance from it to sqrt(2).
Homography NormalisationMatrix(const float points[4][2]);

// The homography from points (x, y) to points (u, v), n pairs, by the direct linear
// transform: the right singular vector of the smallest singular value of the max(2n, 9)
// x 9 system, of unit length. False (out unchanged) when n is 0 or the decomposition fails.
bool ComputeHomographyDLT(const float (*from)[2], const float (*to)[2], uint32_t n, Homography& out);

// The camera's view matrix for a homography G from the ground square to the picture, with
// the projection's focal factors fx ([0][0]) and fy ([1][1]).
Core::Matrix4 PoseFromHomography(const Homography& g, float fx, float fy);

class CameraMatchMoveNode : public CameraNode {
public:
    // Trials of the estimate per new feature set, and the outlier distance.
    static constexpr uint32_t kTrialCount = 100;
    static constexpr uint32_t kTrialStep = 9;
    static constexpr float kOutlierDistance = 0.0025f;
    // Playback below this time restarts the accumulation.
    static constexpr double kResetTime = 0.01;

    CameraMatchMoveNode();
    ~CameraMatchMoveNode() override;

    // Runs the solve once per traversal.
    void Submit(Scenegraph::RenderContext& context, Scenegraph::BaseRenderManager& renderManager) override;
    // "Tracked Feature Source", "Planar Region", then the camera's inputs.
    uint32_t GetInputs(Scenegraph::InputList& out) override;
    // As a transform node, then the world matrix and the view from the solved pose.
    void ComputeTransform(Scenegraph::RenderContext& context, Scenegraph::BaseNode* parent) override;
    // The perspective camera's projection, then the world matrix and view from the pose.
    void BuildProjection(float aspectRatio) override;

    // Folds in the newest feature set and rebuilds the pose, at playback time `time`.
    void Solve(double time);
    // pose = Rx(90 degrees) x the pose from accumulated x region homography.
    void UpdatePose();
    // The homography from the reference square (corners and centre) to the region's first
    // min(count, 5) points.
    void UpdateRegionHomography(const float (*regionPoints)[2], uint32_t count);

    Scenegraph::NodeInput m_trackedFeatureSource{"Tracked Feature Source", 1000};
    Scenegraph::NodeInput m_planarRegion{"Planar Region", 1000};
    Core::Matrix4 m_pose;
    Homography m_accumulatedHomography;
    Homography m_regionHomography;
    int32_t m_lastProcessedSet = -1;

private:
    // The best homography from the set e's points to the set n's over c points; false when
    // no trial gave one.
    static bool EstimateHomography(const TrackedFeaturePoint* a, const TrackedFeaturePoint* b, uint32_t c,
                                   Homography& best);
    void ApplyPose();
};

// Rx: the rotation by 90 degrees about X mapping the ground plane y = 0 onto the plane in
// which the homographies work.
Core::Matrix4 MatchMoveGroundRotation();

} // namespace Orvane::Fwd
