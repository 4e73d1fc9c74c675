// The engine fisheye and cylindrical cameras: kinds, envelopes, their square 90-degree
// lens, and the cylindrical camera's lack of depth of field.
#include "scenegraph/CylindricalCameraNode.h"
#include "scenegraph/FishEyeCameraNode.h"

#include <gtest/gtest.h>

#include <cmath>

namespace CubeFaceCameraKindsTests {

using namespace Orvane::Scenegraph;

TEST(CubeFaceCameraKinds, TypeIdsEnvelopesAndSquareNinetyDegreeLens)
{
    FishEyeCameraNode fishEye;
    CylindricalCameraNode cylinder;
    EXPECT_EQ(fishEye.GetTypeId(), 31485u);
    EXPECT_EQ(cylinder.GetTypeId(), 45165u);
    EXPECT_TRUE(cylinder.IsKindOf(BaseCameraNode::kTypeId));
    EXPECT_FALSE(cylinder.IsKindOf(BaseCameraNode::kFishEyeCameraTypeId));
    EXPECT_FALSE(fishEye.IsKindOf(cylinder.GetTypeId()));

    Envelope* buffer[64];
    EnvelopeList fishEyeEnvelopes(buffer, 64);
    const uint32_t fishEyeCount = fishEye.GetEnvelopes(fishEyeEnvelopes);
    EXPECT_EQ(fishEyeEnvelopes.At(fishEyeCount - 1), &fishEye.m_angle);
    EXPECT_FLOAT_EQ(fishEye.m_angle.GetDefaultValue(), 180.0f);
    Envelope* cylinderBuffer[64];
    EnvelopeList cylinderEnvelopes(cylinderBuffer, 64);
    EXPECT_EQ(cylinder.GetEnvelopes(cylinderEnvelopes), fishEyeCount - 1);

    // Whatever the viewport's aspect, each face is square with a 90-degree field.
    for (CameraNode* camera : {static_cast<CameraNode*>(&fishEye), static_cast<CameraNode*>(&cylinder)}) {
        camera->m_nearClipEnvelope.m_value = 0.1f;
        camera->m_farClipEnvelope.m_value = 100.0f;
        camera->BuildProjection(2.0f);
        EXPECT_NEAR(camera->m_projection.m[0][0], 1.0f, 1e-6f);
        EXPECT_NEAR(camera->m_projection.m[1][1], 1.0f, 1e-6f);
    }
}

TEST(CubeFaceCameraKinds, CylindricalCameraHasNoDepthOfField)
{
    CylindricalCameraNode cylinder;
    cylinder.m_focalPlaneDistance.m_value = 7.0f;
    cylinder.m_focalRange.m_value = 3.0f;
    float focus[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    cylinder.GetFocusParameters(focus, 0.0f);
    for (float value : focus)
        EXPECT_EQ(value, 0.0f);
    FishEyeCameraNode fishEye;
    fishEye.m_focalPlaneDistance.m_value = 7.0f;
    fishEye.GetFocusParameters(focus, 0.0f);
    EXPECT_NE(focus[0], 0.0f);
}

} // namespace CubeFaceCameraKindsTests
