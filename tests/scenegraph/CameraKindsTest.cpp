#include "scenegraph/PanoramaCameraNode.h"
#include "scenegraph/UVCameraNode.h"

#include <gtest/gtest.h>

using namespace Orvane::Scenegraph;

TEST(CameraKindsTest, UVCameraRendersItsConnectedObjectsOnly)
{
    UVCameraNode camera;
    Node first;
    Node second;
    EXPECT_TRUE(camera.IsKindOf(BaseCameraNode::kTypeId));
    EXPECT_TRUE(camera.IsKindOf(BaseCameraNode::kUVCameraTypeId));
    EXPECT_TRUE(camera.IsObjectIncluded(&first));
    camera.m_objectNodes.Connect(&second);
    EXPECT_FALSE(camera.IsObjectIncluded(&first));
    EXPECT_TRUE(camera.IsObjectIncluded(&second));
    EXPECT_EQ(camera.FindInput("Object Nodes"), &camera.m_objectNodes);
    EXPECT_TRUE(camera.m_objectNodes.AcceptsType(211 * 3));
    EXPECT_FALSE(camera.m_objectNodes.AcceptsType(3));
    camera.m_objectNodes.DisconnectAll();
}

TEST(CameraKindsTest, PanoramaCameraListsItsEyeSettings)
{
    PanoramaCameraNode camera;
    EXPECT_TRUE(camera.IsKindOf(BaseCameraNode::kPanoramaCameraTypeId));
    EXPECT_FALSE(camera.IsKindOf(BaseCameraNode::kUVCameraTypeId));
    EXPECT_EQ(camera.FindEnvelope("Interoccular Distance"), &camera.m_interoccularDistance);
    EXPECT_EQ(camera.FindEnvelope("Max Near Separation"), &camera.m_maxNearSeparation);
    EXPECT_FLOAT_EQ(camera.m_convergenceDistance.GetDefaultValue(), 5.0f);
}

TEST(CameraKindsTest, UVCameraHasNoLensAndAnswersItsPriority)
{
    UVCameraNode camera;
    EXPECT_EQ(camera.GetTypeId(), 23145u);
    Envelope* envelopeBuffer[64];
    EnvelopeList envelopes(envelopeBuffer, 64);
    const uint32_t count = camera.GetEnvelopes(envelopes);
    ASSERT_GT(count, 0u);
    EXPECT_EQ(envelopes.At(count - 1), &camera.m_priority);
    EXPECT_EQ(camera.FindEnvelope("Priority"), &camera.m_priority);
    Orvane::Core::NodeInput* inputBuffer[64];
    InputList inputs(inputBuffer, 64);
    camera.GetInputs(inputs);
    EXPECT_EQ(inputs.At(0), &camera.m_objectNodes);

    // The projection build keeps both matrices at identity whatever the aspect ratio.
    camera.m_view.m[3][0] = 5.0f;
    camera.m_projection.m[0][0] = 3.0f;
    camera.BuildProjection(2.5f);
    EXPECT_EQ(camera.m_view, Orvane::Core::Matrix4());
    EXPECT_EQ(camera.m_projection, Orvane::Core::Matrix4());
    EXPECT_TRUE(camera.IsOrthographic());
    EXPECT_FLOAT_EQ(camera.GetNearClip(), 0.0f);
    EXPECT_FLOAT_EQ(camera.GetFarClip(), 100.0f);
    EXPECT_FLOAT_EQ(camera.GetFieldOfView(), 1.0f);

    // The higher priority wins the camera choice against a perspective camera.
    CameraNode perspective;
    perspective.AddTimeBar(0.0, 10.0);
    camera.AddTimeBar(0.0, 10.0);
    perspective.m_priority.m_value = 1.0f;
    camera.m_priority.m_value = 2.0f;
    BaseCameraNode* best = nullptr;
    perspective.SelectActiveCamera(1.0f, best, 0);
    camera.SelectActiveCamera(1.0f, best, 0);
    EXPECT_EQ(best, &camera);
    camera.m_priority.m_value = 0.5f;
    best = nullptr;
    perspective.SelectActiveCamera(1.0f, best, 0);
    camera.SelectActiveCamera(1.0f, best, 0);
    EXPECT_EQ(best, &perspective);
}
