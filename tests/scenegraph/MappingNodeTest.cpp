// The engine mapping node's matrix: inverted world for the projections, and through camera
// children for the perspective mapping; its envelope order.
#include "scenegraph/BaseCameraNode.h"
#include "scenegraph/MappingNode.h"
#include "scenegraph/RenderContext.h"

#include <gtest/gtest.h>

namespace MappingNodeTests {

namespace SG = Orvane::Scenegraph;
using Orvane::Core::Matrix4;

void ExpectNear(const Matrix4& a, const Matrix4& b)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(a.m[r][c], b.m[r][c], 1e-5f) << r << "," << c;
}

// Envelope values as their defaults, as a frame's evaluation would leave them.
void ResetEnvelopes(SG::BaseNode& node)
{
    SG::Envelope* buffer[64];
    SG::EnvelopeList envelopes(buffer, 64);
    node.GetEnvelopes(envelopes);
    for (uint32_t i = 0; i < envelopes.GetStoredCount(); ++i)
        envelopes.At(i)->m_value = envelopes.At(i)->GetDefaultValue();
}

Matrix4 Placed(float x, float y, float z, float scale)
{
    Matrix4 m = Matrix4::Scaling(scale, scale, scale);
    m.SetTranslation(x, y, z);
    return m;
}

TEST(MappingNode, ProjectionsInvertTheWorldPerspectiveKeepsItWithoutCameras)
{
    SG::MappingNode node;
    node.m_world = Placed(1.0f, 2.0f, 3.0f, 2.0f);
    SG::RenderContext context;
    for (int32_t type : {0, 1, 2, 3, 4, 6}) {
        SCOPED_TRACE(type);
        node.m_mappingType = type;
        ExpectNear(node.GetMappingMatrix(&context), Matrix4::Inverse(node.m_world));
    }
    node.m_mappingType = SG::MappingNode::kPerspective;
    ExpectNear(node.GetMappingMatrix(&context), node.m_world);
    ExpectNear(node.GetMappingMatrix(nullptr), node.m_world);
}

TEST(MappingNode, PerspectiveTakesTheLastCameraChildAtTheDeviceAspect)
{
    SG::MappingNode node;
    node.m_mappingType = SG::MappingNode::kPerspective;
    node.m_world = Placed(5.0f, 0.0f, 0.0f, 1.0f);
    SG::CameraNode first;
    SG::CameraNode second;
    SG::Node plain;
    ResetEnvelopes(first);
    ResetEnvelopes(second);
    first.m_zoom.m_value = 1.0f;
    second.m_zoom.m_value = 4.0f;
    node.AddChild(&first);
    node.AddChild(&second);
    node.AddChild(&plain);
    SG::RenderContext context;

    const Matrix4 result = node.GetMappingMatrix(&context);
    ExpectNear(result, second.m_view * second.m_projection);
    first.BuildProjection(1.0f);
    EXPECT_NE(first.m_projection.m[1][1], second.m_projection.m[1][1]);
    // No render device here: the wide default aspect.
    EXPECT_EQ(SG::MappingNode::GetPerspectiveAspect(), 1.7777778f);
    EXPECT_NEAR(second.m_projection.m[1][1] / second.m_projection.m[0][0], 1.7777778f, 1e-4f);

    // The context's own camera keeps the projection it has.
    second.m_projection = Placed(0.0f, 0.0f, 0.0f, 3.0f);
    context.m_cameraNode = &second;
    ExpectNear(node.GetMappingMatrix(&context), second.m_view * Placed(0.0f, 0.0f, 0.0f, 3.0f));
    node.RemoveAllChildren();
}

TEST(MappingNode, InsideATraversalTheCameraIsEvaluatedFromTheRoot)
{
    SG::Node root;
    SG::MappingNode node;
    node.m_mappingType = SG::MappingNode::kPerspective;
    SG::CameraNode camera;
    ResetEnvelopes(camera);
    camera.m_zoom.m_value = 1.0f;
    // Moved since its last evaluation: its world matrix is stale.
    camera.GetTransformEnvelope(SG::Node::kPositionX)->SetDefaultValue(3.0f);
    root.AddChild(&node);
    node.AddChild(&camera);

    // Outside a traversal the camera is taken as it stands.
    SG::RenderContext outside;
    node.GetMappingMatrix(&outside);
    EXPECT_EQ(camera.m_world.m[3][0], 0.0f);

    SG::RenderContext context;
    context.m_parentStack.PushBack(&root);
    context.m_world = Placed(7.0f, 0.0f, 0.0f, 1.0f);
    context.m_time = 0.5;
    const Matrix4 result = node.GetMappingMatrix(&context);
    EXPECT_FLOAT_EQ(camera.m_world.m[3][0], 3.0f);
    ExpectNear(result, camera.m_view * camera.m_projection);
    EXPECT_NEAR(camera.m_view.m[3][0], -3.0f, 1e-5f);
    // The context's own transform and time are as before.
    EXPECT_EQ(context.m_world, Placed(7.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(context.m_time, 0.5);
    node.RemoveAllChildren();
    root.RemoveAllChildren();
}

TEST(MappingNode, EnvelopesFollowTheTransformWithActiveFirst)
{
    SG::MappingNode node;
    SG::Node plain;
    SG::Envelope* baseBuffer[64];
    SG::EnvelopeList base(baseBuffer, 64);
    const uint32_t baseCount = plain.GetEnvelopes(base);
    SG::Envelope* buffer[64];
    SG::EnvelopeList list(buffer, 64);
    ASSERT_EQ(node.GetEnvelopes(list), baseCount + 5);
    const char* names[] = {"Active", "UV Scale X", "UV Scale Y", "UV Offset X", "UV Offset Y"};
    for (uint32_t i = 0; i < 5; ++i)
        EXPECT_STREQ(list.At(baseCount + i)->m_name, names[i]);
}

} // namespace MappingNodeTests
