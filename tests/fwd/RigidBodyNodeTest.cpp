// The rigid-body node's settings and its search for a rigid-body root above it; the object
// node's shaders, envelopes, layer and material overlays.
#include "fwd/ObjectLayer.h"
#include "fwd/ObjectNode.h"
#include "fwd/RigidBodyNode.h"
#include "fwd/Shader.h"
#include "resource/Object.h"
#include "scenegraph/BaseNode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace RigidBodyNodeTests {

namespace Fwd = Orvane::Fwd;
namespace Scenegraph = Orvane::Scenegraph;

TEST(RigidBodyNode, IsOfItsKindWithTheShapeDefaults)
{
    Fwd::RigidBodyNode body;
    EXPECT_TRUE(body.IsKindOf(2309));
    EXPECT_TRUE(body.IsKindOf(Scenegraph::Node::kTypeId));
    EXPECT_EQ(body.m_shape.m_shape, Fwd::RigidBodyShape::kConvexHull);
    EXPECT_EQ(body.m_shape.m_dynamicsMode, Fwd::RigidBodyShape::kKinematic);
    EXPECT_EQ(body.m_shape.m_applyDynamicsToTransform, 1);
    EXPECT_EQ(body.m_shape.m_convexHullMode, 4);
    EXPECT_EQ(body.m_shape.GetObjectCount(), 0u);
    EXPECT_EQ(body.FindEnvelope("Rigid Body Sphere Radius"), &body.m_shape.m_sphereRadius);
    EXPECT_EQ(body.FindEnvelope("Spin Z"), &body.m_physics.m_spinZ);
}

TEST(RigidBodyNode, FindsTheNearestRigidBodyRootAbove)
{
    Fwd::RigidBodyRootNode root;
    Fwd::RigidBodyRootNode otherRoot;
    Scenegraph::Node group;
    Scenegraph::Node loose;
    Fwd::RigidBodyNode body;
    Fwd::RigidBodyNode orphan;

    root.AddChild(&group);
    group.AddChild(&body);
    loose.AddChild(&orphan);
    EXPECT_EQ(Fwd::FindParentRigidBodyRoot(&body), &root);
    EXPECT_EQ(Fwd::FindParentRigidBodyRoot(&group), &root);
    EXPECT_EQ(Fwd::FindParentRigidBodyRoot(&orphan), nullptr);
    EXPECT_EQ(Fwd::FindParentRigidBodyRoot(&root), nullptr);
    EXPECT_EQ(Fwd::FindParentRigidBodyRoot(nullptr), nullptr);

    // With several parents the first path that reaches a root decides.
    loose.AddChild(&body);
    otherRoot.AddChild(&loose);
    EXPECT_EQ(Fwd::FindParentRigidBodyRoot(&body), &root);
    EXPECT_EQ(Fwd::FindParentRigidBodyRoot(&orphan), &otherRoot);
}

TEST(ObjectNode, DrawsWithTheSetShaderOrItsBuiltInOne)
{
    Fwd::ObjectNode node;
    Fwd::ObjectNode other;
    Fwd::Shader* builtIn = node.GetBuiltInUberShader();
    ASSERT_NE(builtIn, nullptr);
    EXPECT_EQ(other.GetBuiltInUberShader(), builtIn); // one shared uber-shader
    EXPECT_EQ(node.GetUberShader(), builtIn);
    auto* custom = new Fwd::Shader(nullptr, 0);
    node.SetShaderSource(custom);
    EXPECT_EQ(node.GetUberShader(), custom);
    EXPECT_EQ(node.GetCustomShader(), custom);
    node.SetShaderSource(nullptr);
    EXPECT_EQ(node.GetUberShader(), builtIn);
    custom->Release();
}

TEST(ObjectNode, ListsItsEnvelopesAfterTheTransform)
{
    Fwd::ObjectNode node;
    Scenegraph::Node plain;
    Scenegraph::Envelope* buffer[128];
    Scenegraph::EnvelopeList list(buffer, 128);
    const uint32_t count = node.GetEnvelopes(list);
    Scenegraph::Envelope* plainBuffer[64];
    Scenegraph::EnvelopeList plainList(plainBuffer, 64);
    const uint32_t base = plain.GetEnvelopes(plainList);
    const std::vector<std::string> names = {"Fertilizer Time", "Fertilizer Back Time", "Object Dissolve",
        "Subdivision Distance", "Subdivision Near Distance", "Motion Blur Velocity Scale", "Visible", "Layer Index",
        "Point-Level Animation Speed", "Point-Level Animation Offset", "Point-Level Animation Blend Amount",
        "Seen By Rays", "Per Object Composite Alpha", "Lines Visible", "Lines Alpha", "Lines Colour",
        "Thick Line Width", "Line Normal Difference Angle", "Line Normal Fade Sharpness", "Line Depth Bias",
        "Unshared Lines Weight", "Silhouette Lines Weight", "Normal Difference Lines Weight", "Other Lines Weight",
        "Line Silhouette Fade Sharpness", "Max Tessellation Factor", "Smoothing Iterations",
        "Deformer Temporal Smoothing", "UV Output Scale X", "UV Output Scale Y", "UV Output Offset X",
        "UV Output Offset Y", "Friction",
        "Bounciness", "Density", "Spin X", "Spin Y", "Spin Z", "Rigid Body Sphere Radius", "Rigid Body Box Size X",
        "Rigid Body Box Size Y", "Rigid Body Box Size Z"};
    ASSERT_EQ(count, base + names.size());
    for (uint32_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(std::string(buffer[base + i]->m_name), names[i]) << i;
}

TEST(ObjectNode, ItsCurrentLayerFollowsObjectAndLayerIndex)
{
    Fwd::ObjectNode node;
    EXPECT_EQ(node.GetCurrentLayer(), nullptr);
    EXPECT_EQ(node.GetMaterialOverlayCount(), 0u);
    auto* object = new Orvane::OrvaneResource::Object();
    node.SetObject(object);
    EXPECT_EQ(node.GetCurrentLayer(), nullptr); // no layers
    node.SetLayerIndex(0);
    EXPECT_EQ(node.GetCurrentLayer(), nullptr);
    node.SetObject(nullptr);
    object->Release();
}

} // namespace RigidBodyNodeTests
