#include "fwd/CameraMatchMoveNode.h"

#include "Core/Math/LinearAlgebra.h"
#include "fwd/VisionTrackerNodes.h"
#include "scenegraph/Region2DNode.h"
#include "scenegraph/RenderContext.h"

#include <cfloat>
#include <cmath>
#include <exception>

namespace Orvane::Fwd {

namespace MatchMoveLA = Core::LinearAlgebra;

// ---------------------------------------------------------------------------------------
// Homography
// ---------------------------------------------------------------------------------------

Homography Homography::operator*(const Homography& rhs) const
{
    Homography out;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            out.m[r][c] = m[r][0] * rhs.m[0][c] + m[r][1] * rhs.m[1][c] + m[r][2] * rhs.m[2][c];
    return out;
}

bool Homography::IsFinite() const
{
    for (const auto& row : m)
        for (float v : row)
            if (!std::isfinite(v))
                return false;
    return true;
}

bool Homography::NormaliseScale()
{
    const float s = m[2][2];
    if (s == 0.0f)
        return false;
    Homography scaled = *this;
    for (auto& row : scaled.m)
        for (float& v : row)
            v /= s;
    if (!scaled.IsFinite())
        return false;
    *this = scaled;
    return true;
}

void Homography::Apply(float x, float y, float& outX, float& outY) const
{
    const float w = m[2][0] * x + m[2][1] * y + m[2][2];
    outX = (m[0][0] * x + m[0][1] * y + m[0][2]) / w;
    outY = (m[1][0] * x + m[1][1] * y + m[1][2]) / w;
}

namespace {

// The inverse of a normalisation [f, 0, -f cx; 0, f, -f cy; 0, 0, 1].
Homography InverseNormalisation(const Homography& t)
{
    Homography inverse;
    const float f = t.m[0][0];
    inverse.m[0][0] = 1.0f / f;
    inverse.m[1][1] = 1.0f / f;
    inverse.m[0][2] = -t.m[0][2] / f;
    inverse.m[1][2] = -t.m[1][2] / f;
    return inverse;
}

float FeatureDistance(const TrackedFeaturePoint& a, const TrackedFeaturePoint& b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return std::sqrt(dx * dx + dy * dy);
}

// Frees the decomposition's matrices on every path out.
struct MatchMoveSvdScope {
    MatchMoveLA::DenseMatrix* a = nullptr;
    MatchMoveLA::DenseMatrix* u = nullptr;
    MatchMoveLA::DenseMatrix* v = nullptr;
    MatchMoveLA::DiagonalMatrix* d = nullptr;
    ~MatchMoveSvdScope()
    {
        MatchMoveLA::DeleteMatrix(a);
        MatchMoveLA::DeleteMatrix(u);
        MatchMoveLA::DeleteMatrix(v);
        MatchMoveLA::DeleteDiagonalMatrix(d);
    }
};

} // namespace

// ---------------------------------------------------------------------------------------
// Estimation helpers
// ---------------------------------------------------------------------------------------

bool PickSeparatedPoints(const TrackedFeaturePoint* points, uint32_t count, uint32_t start, uint32_t out[4])
{
    if (count == 0)
        return false;
    uint32_t picked = 0;
    out[picked++] = start % count;
    float threshold = 0.4f;
    while (threshold > 0.05f && picked < 4) {
        bool found = false;
        for (uint32_t j = 1; j < count && !found; ++j) {
            const uint32_t candidate = (out[0] + j) % count;
            bool separated = true;
            for (uint32_t p = 0; p < picked && separated; ++p)
                separated = FeatureDistance(points[candidate], points[out[p]]) > threshold;
            if (separated) {
                out[picked++] = candidate;
                found = true;
            }
        }
        if (!found)
            threshold *= 0.7f;
    }
    return picked == 4;
}

Homography NormalisationMatrix(const float points[4][2])
{
    float cx = 0.0f;
    float cy = 0.0f;
    for (int i = 0; i < 4; ++i) {
        cx += points[i][0];
        cy += points[i][1];
    }
    cx /= 4.0f;
    cy /= 4.0f;
    float r = 0.0f;
    for (int i = 0; i < 4; ++i) {
        const float dx = points[i][0] - cx;
        const float dy = points[i][1] - cy;
        r += std::sqrt(dx * dx + dy * dy);
    }
    r /= 4.0f;
    // Four equal points give an infinite scale; the trial using them is then dropped as
    // not finite.
    const float f = std::sqrt(2.0f) / r;
    Homography t;
    t.m[0][0] = f;
    t.m[1][1] = f;
    t.m[0][2] = -f * cx;
    t.m[1][2] = -f * cy;
    return t;
}

bool ComputeHomographyDLT(const float (*from)[2], const float (*to)[2], uint32_t n, Homography& out)
{
    if (n == 0)
        return false;
    const int rows = static_cast<int>(2 * n > 9 ? 2 * n : 9);
    MatchMoveSvdScope scope;
    try {
        MatchMoveLA::NewMatrixSized(scope.a, rows, 9);
        for (uint32_t i = 0; i < n; ++i) {
            const float x = from[i][0];
            const float y = from[i][1];
            const float u = to[i][0];
            const float v = to[i][1];
            const float rowA[9] = {x, y, 1.0f, 0.0f, 0.0f, 0.0f, -u * x, -u * y, -u};
            const float rowB[9] = {0.0f, 0.0f, 0.0f, x, y, 1.0f, -v * x, -v * y, -v};
            for (int c = 0; c < 9; ++c) {
                MatchMoveLA::SetElement(scope.a, static_cast<int>(2 * i), c, rowA[c]);
                MatchMoveLA::SetElement(scope.a, static_cast<int>(2 * i + 1), c, rowB[c]);
            }
        }
        MatchMoveLA::NewMatrix(scope.u);
        MatchMoveLA::NewMatrix(scope.v);
        MatchMoveLA::NewDiagonalMatrix(scope.d);
        MatchMoveLA::SVD(scope.a, scope.d, scope.u, scope.v);
        float h[9];
        double length = 0.0;
        for (int k = 0; k < 9; ++k) {
            h[k] = MatchMoveLA::GetElement(scope.v, k, 8);
            length += static_cast<double>(h[k]) * h[k];
        }
        const float norm = static_cast<float>(std::sqrt(length));
        if (!(norm > 0.0f))
            return false;
        for (int k = 0; k < 9; ++k)
            out.m[k / 3][k % 3] = h[k] / norm;
    } catch (const std::exception&) {
        // Non-finite input makes the decomposition fail; the caller treats it as no answer.
        return false;
    }
    return true;
}

Core::Matrix4 PoseFromHomography(const Homography& g, float fx, float fy)
{
    const float s = g.m[2][2] < 0.0f ? -1.0f : 1.0f;
    Core::Vector3 a(g.m[0][0] / fx * s, g.m[1][0] / fy * s, g.m[2][0] * s);
    Core::Vector3 b(g.m[0][1] / fx * s, g.m[1][1] / fy * s, g.m[2][1] * s);
    const float la = a.Length();
    const float lb = b.Length();
    auto normalise = [](Core::Vector3 v) {
        const float l = v.Length();
        return l != 0.0f ? Core::Vector3(v.x / l, v.y / l, v.z / l) : v;
    };
    a = normalise(a);
    b = normalise(b);
    const Core::Vector3 c = normalise(Core::Cross(a, b));
    const Core::Vector3 b2 = normalise(Core::Cross(c, a));
    const Core::Vector3 c2 = normalise(Core::Cross(a, b2));
    const float scale = std::fabs((la + lb) / 2.0f);
    const Core::Vector3 t(g.m[0][2] / fx * s / scale, g.m[1][2] / fy * s / scale, g.m[2][2] * s / scale);
    return Core::Matrix4(a.x, a.y, a.z, 0.0f, b2.x, b2.y, b2.z, 0.0f, c2.x, c2.y, c2.z, 0.0f, t.x, t.y, t.z, 1.0f);
}

Core::Matrix4 MatchMoveGroundRotation()
{
    const float angle = 1.5707964f;
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    return Core::Matrix4(1.0f, 0.0f, 0.0f, 0.0f, 0.0f, c, s, 0.0f, 0.0f, -s, c, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f);
}

// ---------------------------------------------------------------------------------------
// CameraMatchMoveNode
// ---------------------------------------------------------------------------------------

CameraMatchMoveNode::CameraMatchMoveNode()
{
    m_trackedFeatureSource.AddAcceptedType(VideoTrackFeaturesNode::kPrime);
    m_planarRegion.AddAcceptedType(Scenegraph::Region2DNode::kTypeId);
}

CameraMatchMoveNode::~CameraMatchMoveNode() = default;

void CameraMatchMoveNode::Submit(Scenegraph::RenderContext& context, Scenegraph::BaseRenderManager& renderManager)
{
    CameraNode::Submit(context, renderManager);
    Solve(context.m_time);
}

uint32_t CameraMatchMoveNode::GetInputs(Scenegraph::InputList& out)
{
    out.Add(&m_trackedFeatureSource);
    out.Add(&m_planarRegion);
    return CameraNode::GetInputs(out);
}

void CameraMatchMoveNode::ApplyPose()
{
    m_world = Core::Matrix4::Inverse(m_pose);
    m_view = m_pose;
}

void CameraMatchMoveNode::ComputeTransform(Scenegraph::RenderContext& context, Scenegraph::BaseNode* parent)
{
    CameraNode::ComputeTransform(context, parent);
    ApplyPose();
}

void CameraMatchMoveNode::BuildProjection(float aspectRatio)
{
    CameraNode::BuildProjection(aspectRatio);
    ApplyPose();
}

void CameraMatchMoveNode::UpdateRegionHomography(const float (*regionPoints)[2], uint32_t count)
{
    // The square's corners and centre on the ground plane, turned by Rx into the picture
    // plane.
    static constexpr float kReference[5][2] = {{-1.0f, 1.0f}, {-1.0f, -1.0f}, {1.0f, -1.0f}, {1.0f, 1.0f}, {0.0f, 0.0f}};
    const uint32_t m = count < 5 ? count : 5;
    ComputeHomographyDLT(kReference, regionPoints, m, m_regionHomography);
}

bool CameraMatchMoveNode::EstimateHomography(const TrackedFeaturePoint* a, const TrackedFeaturePoint* b, uint32_t c,
                                             Homography& best)
{
    float bestOutliers = FLT_MAX;
    bool found = false;
    for (uint32_t trial = 0; trial < kTrialCount; ++trial) {
        const uint32_t start = (trial * kTrialStep) % kTrialCount;
        uint32_t picks[4];
        if (!PickSeparatedPoints(b, c, start, picks))
            continue;
        float pa[4][2];
        float pb[4][2];
        for (int i = 0; i < 4; ++i) {
            pa[i][0] = a[picks[i]].x;
            pa[i][1] = a[picks[i]].y;
            pb[i][0] = b[picks[i]].x;
            pb[i][1] = b[picks[i]].y;
        }
        const Homography ta = NormalisationMatrix(pa);
        const Homography tb = NormalisationMatrix(pb);
        for (int i = 0; i < 4; ++i) {
            ta.Apply(pa[i][0], pa[i][1], pa[i][0], pa[i][1]);
            tb.Apply(pb[i][0], pb[i][1], pb[i][0], pb[i][1]);
        }
        Homography hn;
        if (!ComputeHomographyDLT(pa, pb, 4, hn))
            continue;
        Homography h = InverseNormalisation(tb) * hn * ta;
        if (!h.NormaliseScale())
            continue;
        uint32_t outliers = 0;
        for (uint32_t i = 0; i < c; ++i) {
            float x;
            float y;
            h.Apply(a[i].x, a[i].y, x, y);
            const float dx = x - b[i].x;
            const float dy = y - b[i].y;
            // A point mapped to infinity is as far off as any.
            if (!(std::sqrt(dx * dx + dy * dy) <= kOutlierDistance))
                ++outliers;
        }
        if (static_cast<float>(outliers) < bestOutliers) {
            bestOutliers = static_cast<float>(outliers);
            best = h;
            found = true;
        }
    }
    return found;
}

void CameraMatchMoveNode::Solve(double time)
{
    if (time < kResetTime) {
        m_accumulatedHomography = Homography();
        m_lastProcessedSet = -1;
    }

    if (m_planarRegion.GetConnectionCount() > 0) {
        Core::BaseNode* node = m_planarRegion.GetNode(0);
        if (node && node->IsKindOf(Scenegraph::Region2DNode::kTypeId)) {
            auto* region = static_cast<Scenegraph::Region2DNode*>(node);
            region->UpdatePoints();
            const uint32_t count = region->GetPointCount();
            if (count >= 4) {
                float points[5][2];
                for (uint32_t i = 0; i < 5 && i < count; ++i) {
                    points[i][0] = region->GetPoint(i)[0];
                    points[i][1] = region->GetPoint(i)[1];
                }
                UpdateRegionHomography(points, count);
            }
        }
    }

    VideoTrackFeaturesNode* tracker = nullptr;
    if (m_trackedFeatureSource.GetConnectionCount() > 0) {
        Core::BaseNode* node = m_trackedFeatureSource.GetNode(0);
        if (node && node->IsKindOf(VideoTrackFeaturesNode::kTypeId))
            tracker = static_cast<VideoTrackFeaturesNode*>(node);
    }
    if (tracker) {
        tracker->m_recording = 1;
        const uint32_t setCount = tracker->GetFeatureSetCount();
        const int32_t newest = static_cast<int32_t>(setCount) - 1;
        if (setCount >= 2 && tracker->GetFeatureSet(0).GetCount() >= 4 && m_lastProcessedSet < newest) {
            if (m_lastProcessedSet < 0)
                m_lastProcessedSet = 0;
            const TrackedFeatureSet& a = tracker->GetFeatureSet(static_cast<uint32_t>(m_lastProcessedSet));
            const TrackedFeatureSet& b = tracker->GetFeatureSet(static_cast<uint32_t>(newest));
            // Later sets may hold fewer points than the first: read only what all three have.
            uint32_t c = tracker->GetFeatureSet(0).GetCount();
            if (a.GetCount() < c)
                c = a.GetCount();
            if (b.GetCount() < c)
                c = b.GetCount();
            Homography best;
            // Without four separated points (or with too few points) no homography is known
            // for this step: the accumulation stays as it is.
            if (c >= 4 && EstimateHomography(a.m_points.data(), b.m_points.data(), c, best)) {
                Homography accumulated = best * m_accumulatedHomography;
                if (accumulated.NormaliseScale())
                    m_accumulatedHomography = accumulated;
            }
            m_lastProcessedSet = newest;
        }
    }

    UpdatePose();
}

void CameraMatchMoveNode::UpdatePose()
{
    const Homography g = m_accumulatedHomography * m_regionHomography;
    const Core::Matrix4 pose = PoseFromHomography(g, m_projection.m[0][0], m_projection.m[1][1]);
    m_pose = MatchMoveGroundRotation() * pose;
}

} // namespace Orvane::Fwd
