#include "scenegraph/LightRecord.h"
#include "scenegraph/NodeInput.h"
#include "scenegraph/RenderContext.h"

#include "Core/Renderer/BaseNode.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace Orvane;
using Core::Matrix4;
using Scenegraph::RenderContext;

namespace {

void ExpectContextMatrixNear(const Matrix4& actual, const Matrix4& expected, float tolerance = 1e-5f)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(actual.m[r][c], expected.m[r][c], tolerance) << "[" << r << "][" << c << "]";
}

Matrix4 SomeWorld()
{
    Matrix4 world = Matrix4::RotationHPB(0.3f, -0.7f, 0.2f) * Matrix4::Scaling(2.0f, 1.0f, 0.5f);
    world.SetTranslation(1.0f, -2.0f, 3.0f);
    return world;
}

} // namespace

TEST(RenderContextTest, ConstructionDefaults)
{
    RenderContext context;
    const Matrix4 identity;
    for (const Matrix4* m : {&context.m_world, &context.m_local, &context.m_parentWorld, &context.m_previousWorld,
                             &context.m_extraMatrix, &context.m_view, &context.m_projection, &context.m_previousView,
                             &context.m_previousProjection, &context.m_clipBoxTransform, &context.m_worldView,
                             &context.m_worldViewProjection, &context.m_viewProjection, &context.m_inverseWorld,
                             &context.m_normalMatrix, &context.m_inverseViewProjection,
                             &context.m_inverseWorldViewProjection})
        EXPECT_EQ(*m, identity);
    EXPECT_FLOAT_EQ(context.m_cameraNear, 0.1f);
    EXPECT_FLOAT_EQ(context.m_cameraFar, 1000.0f);
    EXPECT_EQ(context.m_objectIndex, 1);
    EXPECT_EQ(context.m_fogFar, 1000.0f);
    EXPECT_EQ(context.m_time, 0.0);
    EXPECT_EQ(context.m_cameraNode, nullptr);
    EXPECT_EQ(context.m_instances.GetCount(), 0u);

    const Scenegraph::DrawState& draw = context.m_drawState;
    EXPECT_EQ(draw.m_maxSubdivisionDistance, 10.0f);
    EXPECT_EQ(draw.m_secondMaterialIndex, -1);
    EXPECT_EQ(std::vector<uint8_t>(draw.m_switches, draw.m_switches + 8),
              (std::vector<uint8_t>{0, 0, 1, 0, 1, 0, 0, 1}));
    EXPECT_EQ(draw.m_cloneUVStride, 268435456u);
    EXPECT_EQ(draw.m_hardness, 10.0f);
    EXPECT_EQ(draw.m_falloffTransform, identity);
}

TEST(RenderContextTest, ResetRestoresTheViewStateButKeepsStorage)
{
    RenderContext context;
    Core::BaseNode node;
    context.m_view = SomeWorld();
    context.m_objectIndex = 7;
    context.m_cameraFar = 50.0f;
    context.m_globalTime = 3.0;
    context.m_time = 2.0;
    context.m_drawState.m_materialIndex = 4;
    context.m_drawState.m_cloneUVStride = 1;
    RenderContext::AddInstance(context, node);
    const uint32_t capacity = context.m_instances.GetCapacity();

    context.Reset();
    EXPECT_EQ(context.m_view, Matrix4());
    EXPECT_EQ(context.m_objectIndex, 1);
    EXPECT_EQ(context.m_cameraFar, 1000.0f);
    EXPECT_EQ(context.m_globalTime, 0.0);
    EXPECT_EQ(context.m_time, 2.0); // the traversal time is the caller's
    EXPECT_EQ(context.m_drawState.m_materialIndex, 0);
    EXPECT_EQ(context.m_drawState.m_cloneUVStride, 0x10000000u);
    EXPECT_EQ(context.m_instances.GetCount(), 0u);
    EXPECT_EQ(context.m_instances.GetCapacity(), capacity);

    // The draw state's own reset leaves the clone-UV stride alone.
    context.m_drawState.m_cloneUVStride = 5;
    context.m_drawState.Reset();
    EXPECT_EQ(context.m_drawState.m_cloneUVStride, 5u);
}

TEST(RenderContextTest, IdentityCameraGivesWorldForEveryProduct)
{
    RenderContext context;
    context.m_world = SomeWorld();
    context.UpdateViewProjectionMatrices();
    context.UpdateWorldMatrices();
    ExpectContextMatrixNear(context.m_worldView, context.m_world);
    ExpectContextMatrixNear(context.m_worldViewProjection, context.m_world);
    ExpectContextMatrixNear(context.m_normalMatrix, Matrix4::Inverse(context.m_world).Transposed());
    ExpectContextMatrixNear(context.m_inverseWorld * context.m_world, Matrix4());
    ExpectContextMatrixNear(context.m_inverseWorldViewProjection * context.m_world, Matrix4(), 1e-4f);
}

TEST(RenderContextTest, DerivedMatricesFollowTheCamera)
{
    RenderContext context;
    context.m_world = SomeWorld();
    context.m_previousWorld = Matrix4::Scaling(3.0f, 3.0f, 3.0f);
    context.m_view = Matrix4::LookAtView(Core::Vector3(0, 0, 0), Core::Vector3(0, 2, -10), Core::Vector3(0, 1, 0));
    context.m_previousView = Matrix4::RotationY(0.1f);
    context.m_projection = Matrix4::PerspectiveFov(1.0f, 1.5f, 0.1f, 100.0f);
    context.UpdateViewProjectionMatrices();
    context.UpdateWorldMatrices();

    ExpectContextMatrixNear(context.m_viewProjection, context.m_view * context.m_projection);
    ExpectContextMatrixNear(context.m_previousViewProjection, context.m_previousView * context.m_projection);
    ExpectContextMatrixNear(context.m_worldViewProjection, context.m_world * context.m_view * context.m_projection, 1e-4f);
    ExpectContextMatrixNear(context.m_previousWorldView, context.m_previousWorld * context.m_previousView);
    ExpectContextMatrixNear(context.m_previousWorldViewProjection,
                     context.m_previousWorld * context.m_previousView * context.m_projection, 1e-4f);
    ExpectContextMatrixNear(context.m_inverseView * context.m_view, Matrix4(), 1e-5f);
    ExpectContextMatrixNear(context.m_inverseWorldView * context.m_worldView, Matrix4(), 1e-4f);
}

TEST(RenderContextTest, SaveChangeRestoreCamera)
{
    RenderContext context;
    Core::BaseNode camera;
    context.m_world = SomeWorld();
    context.m_view = Matrix4::RotationX(0.4f);
    context.m_projection = Matrix4::PerspectiveFov(0.8f, 1.0f, 0.5f, 20.0f);
    context.m_eyePosition = Core::Vector3(1, 2, 3);
    context.m_cameraNear = 0.5f;
    context.m_cameraFar = 20.0f;
    context.m_cameraNode = &camera;
    context.UpdateViewProjectionMatrices();
    context.UpdateWorldMatrices();
    const Matrix4 viewProjection = context.m_viewProjection;
    const Matrix4 worldViewProjection = context.m_worldViewProjection;

    Scenegraph::CameraState saved;
    context.SaveCamera(saved);
    context.m_view = Matrix4::RotationZ(1.0f);
    context.m_projection = Matrix4::Scaling(2, 2, 2);
    context.m_eyePosition = Core::Vector3();
    context.m_cameraNear = 1.0f;
    context.m_cameraNode = nullptr;
    context.UpdateViewProjectionMatrices();
    context.UpdateWorldMatrices();
    EXPECT_NE(context.m_worldViewProjection, worldViewProjection);

    context.RestoreCamera(saved);
    EXPECT_EQ(context.m_viewProjection, viewProjection);
    EXPECT_EQ(context.m_worldViewProjection, worldViewProjection);
    EXPECT_EQ(context.m_eyePosition, Core::Vector3(1, 2, 3));
    EXPECT_EQ(context.m_cameraNear, 0.5f);
    EXPECT_EQ(context.m_cameraFar, 20.0f);
    EXPECT_EQ(context.m_cameraNode, &camera);
}

TEST(RenderContextTest, AddInstanceRecordsPathsAndGrows)
{
    RenderContext context;
    context.m_time = 1.25;
    context.m_deltaTime = 0.04;
    Core::BaseNode root, parent, leaf;
    leaf.m_world = SomeWorld();

    EXPECT_EQ(RenderContext::AddInstance(context, root), 0u);
    EXPECT_EQ(context.m_instances.GetCapacity(), 16u);
    context.m_parentStack.PushBack(&root);
    context.m_parentStack.PushBack(&parent);
    EXPECT_EQ(RenderContext::AddInstance(context, leaf), 1u);

    const Scenegraph::InstanceEntry& entry = *context.m_instances.At(1);
    EXPECT_EQ(entry.m_pathStart, 1u);
    EXPECT_EQ(entry.m_pathLength, 3u);
    EXPECT_EQ(entry.m_world, leaf.m_world);
    EXPECT_EQ(entry.m_time, 1.25f);
    EXPECT_EQ(entry.m_deltaTime, 0.04f);
    ASSERT_EQ(context.m_nodePaths.GetCount(), 4u);
    EXPECT_EQ(*context.m_nodePaths.At(0), &root);
    EXPECT_EQ(*context.m_nodePaths.At(1), &root);
    EXPECT_EQ(*context.m_nodePaths.At(2), &parent);
    EXPECT_EQ(*context.m_nodePaths.At(3), &leaf);
    EXPECT_EQ(context.m_instances.At(0)->m_pathLength, 1u);

    for (uint32_t i = 2; i < 17; ++i)
        EXPECT_EQ(RenderContext::AddInstance(context, leaf), i);
    EXPECT_EQ(context.m_instances.GetCount(), 17u);
    EXPECT_EQ(context.m_instances.GetCapacity(), 32u);
    EXPECT_EQ(context.m_instances.At(16)->m_pathStart, 1u + 3u * 15u);
}

TEST(RenderContextTest, CopiesCarryTheirOwnLists)
{
    RenderContext context;
    Core::BaseNode node;
    RenderContext::AddInstance(context, node);
    RenderContext copy = context;
    RenderContext::AddInstance(copy, node);
    EXPECT_EQ(context.m_instances.GetCount(), 1u);
    EXPECT_EQ(copy.m_instances.GetCount(), 2u);
}

TEST(LightRecordTest, InitSetsTheDefaultsAndLeavesTheLightsFields)
{
    Scenegraph::LightRecord record;
    record.m_colour[1] = 5.0f;
    record.m_shadowFar = 3.0f;
    record.m_type = 2;
    record.m_castsShadows = 1;
    record.m_slotIndex = 4;
    record.m_innerConeAngle = 0.7f;
    record.m_intensity = 2.0f;
    record.m_numShadowSplits = 3;
    record.m_lightMatrix = SomeWorld();
    record.Init();

    EXPECT_EQ(record.m_colour[1], 0.0f);
    EXPECT_EQ(record.m_falloffPower, 1.0f);
    EXPECT_EQ(record.m_shadowFar, 10.0f);
    EXPECT_EQ(record.m_type, 0);
    EXPECT_EQ(record.m_applySpecular, 1);
    EXPECT_EQ(record.m_applyDiffuse, 1);
    EXPECT_EQ(record.m_castsShadows, 0);
    EXPECT_EQ(record.m_shadowMapSize, 1024u);
    EXPECT_EQ(record.m_shadowGridSize, 32);
    EXPECT_EQ(record.m_raytracedShadowSamples, 2);
    EXPECT_EQ(record.m_samplingGridSize, 2);
    EXPECT_EQ(record.m_projectionMapAmount, 1.0f);
    EXPECT_EQ(record.m_penumbraFalloffPower, 1.0f);
    EXPECT_EQ(record.m_slotIndex, -1);
    EXPECT_EQ(record.m_node, nullptr);
    EXPECT_EQ(record.m_owner, nullptr);
    EXPECT_EQ(record.m_intensity, 1.0f);
    // Left for the light to fill.
    EXPECT_EQ(record.m_innerConeAngle, 0.7f);
    EXPECT_EQ(record.m_numShadowSplits, 3);
    EXPECT_EQ(record.m_lightMatrix, SomeWorld());
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(record.m_auxMatrix.Data()[i], 0.0f);
}

TEST(ScenegraphNodeInputTest, IsACoreInputAndWorksInArrays)
{
    auto inputs = std::make_unique<Scenegraph::NodeInput[]>(3);
    Core::BaseNode node;
    inputs[1].SetName("Affecting Lights");
    inputs[1].Connect(&node);
    Core::NodeInput& base = inputs[1];
    EXPECT_STREQ(base.GetName(), "Affecting Lights");
    EXPECT_EQ(base.GetConnectionCount(), 1u);
}
