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
