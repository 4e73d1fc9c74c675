#include "scenegraph/CubeFaceTransform.h"
#include "scenegraph/PanoramaCameraNode.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Orvane;
using Core::Vector3;

namespace {

void ExpectNear(const Vector3& a, const Vector3& b)
{
    EXPECT_NEAR(a.x, b.x, 1e-6f);
    EXPECT_NEAR(a.y, b.y, 1e-6f);
    EXPECT_NEAR(a.z, b.z, 1e-6f);
}

Vector3 Row(const Core::Matrix4& m, int r) { return Vector3(m.m[r][0], m.m[r][1], m.m[r][2]); }

} // namespace

// The Direct3D cube-map order and orientation: each face's forward, right and up axes in
// camera space, and the face transform taking them to the face view's +Z, +X and +Y.
TEST(CubeFaceTransformTest, FacesFollowTheCubeMapOrderAndOrientation)
{
    struct Face {
        Vector3 look, right, up;
    };
    const Face faces[6] = {
        {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}},  {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},   {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
    };
    for (int32_t k = 0; k < 6; ++k) {
        SCOPED_TRACE(k);
        const Core::Matrix4 r = Scenegraph::GetCubeFaceRotation(k);
        const Core::Matrix4 t = Scenegraph::PanoramaCameraNode::GetCubeFaceTransform(k);
        ExpectNear(Row(r, 0), faces[k].right);
        ExpectNear(Row(r, 1), faces[k].up);
        ExpectNear(Row(r, 2), faces[k].look);
        ExpectNear(Core::TransformNormal(faces[k].look, t), Vector3(0, 0, 1));
        ExpectNear(Core::TransformNormal(faces[k].right, t), Vector3(1, 0, 0));
        ExpectNear(Core::TransformNormal(faces[k].up, t), Vector3(0, 1, 0));
        // T is the exact inverse of R.
        const Core::Matrix4 id = r * t;
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                EXPECT_NEAR(id.m[i][j], i == j ? 1.0f : 0.0f, 1e-6f);
    }
    for (int32_t k : {-1, 6, 100})
        EXPECT_EQ(Scenegraph::GetCubeFaceTransform(k), Core::Matrix4());
}

TEST(CubeFaceTransformTest, PanoramaCameraHasASquareNinetyDegreeLens)
{
    Scenegraph::PanoramaCameraNode camera;
    camera.m_nearClipEnvelope.SetDefaultValue(0.5f);
    camera.m_farClipEnvelope.SetDefaultValue(50.0f);
    camera.m_nearClipEnvelope.Evaluate(0.0f);
    camera.m_farClipEnvelope.Evaluate(0.0f);
    camera.BuildProjection(2.0f);
    const Core::Matrix4 expected = Core::Matrix4::PerspectiveFov(1.5707964f, 1.0f, 0.5f, 50.0f);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_NEAR(camera.m_projection.m[i][j], expected.m[i][j], 1e-5f);
    EXPECT_NEAR(camera.m_projection.m[0][0], 1.0f, 1e-6f);

    // The camera's envelopes end with the eight panorama envelopes.
    Scenegraph::Envelope* buffer[64];
    Scenegraph::EnvelopeList list(buffer, 64);
    const uint32_t count = camera.GetEnvelopes(list);
    ASSERT_GE(count, 8u);
    EXPECT_EQ(list.At(count - 8), &camera.m_interoccularDistance);
    EXPECT_EQ(list.At(count - 1), &camera.m_meshVScale);
    EXPECT_FLOAT_EQ(camera.m_vr180MaskAngle.GetDefaultValue(), 90.0f);
}
