// Voxel cone tracing: the settings rules (sample directions against an independent Sobol
// formula, the cone table, the clamps, tree mips), the grid box (joined bounds widened,
// "Bounding Box" override, the point cache's grid winning, the cube -1..1 when nothing
// gives bounds), the node's inputs, envelopes and what Submit queues, and the tree lifetime
// with "Dynamic" on and off.
#include "FwdGpuTest.h"

#include "Core/Math/BoundingBox.h"
#include "Core/Math/Matrix.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "d3d11/VolumeTexture.h"
#include "fwd/BaseGeometry.h"
#include "fwd/BaseShader.h"
#include "fwd/BuiltInEffect.h"
#include "fwd/EffectRenderElement.h"
#include "fwd/EnvironmentMapNode.h"
#include "fwd/PointCacheNode.h"
#include "fwd/Primitive3DNode.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderLayer.h"
#include "fwd/RenderManager.h"
#include "fwd/RenderPass.h"
#include "fwd/VoxelConeRaytraceNode.h"
#include "platform/fx/Effect.h"
#include "scenegraph/Node.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace VoxelConeRaytraceNodeTests {

using namespace Orvane;
using Fwd::VoxelConeRaytraceNode;

// The first two Sobol dimensions written out: dimension 0 reverses the index bits, dimension
// 1 has the direction numbers v1 = 2^31, v(k) = v(k-1) ^ (v(k-1) >> 1).
float SobolDimension(uint32_t index, uint32_t dimension)
{
    uint32_t v = 0;
    uint32_t direction = 1u << 31;
    for (uint32_t bit = 0; bit < 32; ++bit) {
        if (index & (1u << bit))
            v ^= dimension == 0 ? (1u << (31 - bit)) : direction;
        direction ^= direction >> 1;
    }
    return static_cast<float>(v) * 0x1p-32f;
}

void ExpectMatrixNear(const Core::Matrix4& a, const Core::Matrix4& b, float tolerance, const char* what)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(a.m[r][c], b.m[r][c], tolerance) << what << " [" << r << "][" << c << "]";
}

TEST(VoxelConeRaytraceSettingsTest, SampleDirectionsConesClampsAndMips)
{
    // Sample texels from the CPU formula: angle 6.21 u, radius sqrt(v), z sqrt(1 - v) + 0.05.
    float texels[VoxelConeRaytraceNode::kSampleDirectionCount * 4];
    VoxelConeRaytraceNode::FillSampleDirections(texels);
    for (uint32_t i : {0u, 1u, 2u, 3u, 7u, 8u, 77u, 128u, 200u, 255u}) {
        const float u = SobolDimension(i, 0);
        const float v = SobolDimension(i, 1);
        const float angle = 6.21f * u;
        float d[3] = {std::cos(angle) * std::sqrt(v), std::sin(angle) * std::sqrt(v), std::sqrt(1.0f - v) + 0.05f};
        const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        const float* texel = texels + ((i / 8) * 8 + i % 8) * 4;
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(texel[k], d[k] / length, 1e-5f) << "direction " << i << " component " << k;
        EXPECT_EQ(texel[3], 1.0f);
    }
    // Index 0 is (0, 0) in both dimensions: straight up the z axis.
    EXPECT_NEAR(texels[2], 1.0f, 1e-6f);

    // The cone table: the normal cone, then nine cones 30 degrees above the tangent plane.
    float cones[VoxelConeRaytraceNode::kConeCount][4];
    VoxelConeRaytraceNode::ConeTable(cones);
    EXPECT_EQ(cones[0][0], 0.0f);
    EXPECT_EQ(cones[0][1], 1.0f);
    EXPECT_EQ(cones[0][2], 0.0f);
    EXPECT_EQ(cones[0][3], 1.0f);
    const float l1 = std::sqrt(1.3337373f);
    EXPECT_NEAR(cones[1][0], 0.0f, 1e-7f);
    EXPECT_NEAR(cones[1][1], 0.5777f / l1, 1e-6f);
    EXPECT_NEAR(cones[1][2], 1.0f / l1, 1e-6f);
    EXPECT_EQ(cones[1][3], 0.7f);
    for (uint32_t k = 1; k < VoxelConeRaytraceNode::kConeCount; ++k) {
        const float len = std::sqrt(cones[k][0] * cones[k][0] + cones[k][1] * cones[k][1] + cones[k][2] * cones[k][2]);
        EXPECT_NEAR(len, 1.0f, 1e-5f) << k;
        EXPECT_NEAR(std::atan2(cones[k][1], std::sqrt(cones[k][0] * cones[k][0] + cones[k][2] * cones[k][2])),
                    std::atan(0.5777f), 1e-5f)
            << k;
    }
    EXPECT_NEAR(cones[4][0], std::sin(3.0f / 9.0f * 6.2831855f) / l1, 1e-6f);

    struct Clamp {
        float (*rule)(float);
        float in;
        float out;
    };
    const Clamp clamps[] = {
        {VoxelConeRaytraceNode::ClampConeRadius, 2.0f, 1.0f},      {VoxelConeRaytraceNode::ClampConeRadius, 0.0f, 0.05f},
        {VoxelConeRaytraceNode::ClampConeRadius, 0.5f, 0.5f},      {VoxelConeRaytraceNode::ClampMaxRayDistance, 0.0f, 0.01f},
        {VoxelConeRaytraceNode::ClampMaxRayDistance, 20.0f, 10.0f}, {VoxelConeRaytraceNode::ClampRayStartOffset, 0.0f, 0.01f},
        {VoxelConeRaytraceNode::ClampRayStartOffset, 500.0f, 100.0f}, {VoxelConeRaytraceNode::ClampRayStartOffset, 2.0f, 2.0f},
    };
    for (const Clamp& c : clamps)
        EXPECT_EQ(c.rule(c.in), c.out) << c.in;

    // "Reflection Max Steps" is clamped to 10..256 and kept.
    VoxelConeRaytraceNode node;
    EXPECT_EQ(node.m_reflectionMaxSteps, 90u);
    for (auto [in, out] : {std::pair{5u, 10u}, {1000u, 256u}, {0u, 10u}, {90u, 90u}, {256u, 256u}}) {
        node.m_reflectionMaxSteps = in;
        EXPECT_EQ(node.UpdateReflectionMaxSteps(), out) << in;
        EXPECT_EQ(node.m_reflectionMaxSteps, out) << "stored back";
    }

    // Six mips: edges N down to N / 32.
    for (uint32_t n : {64u, 128u, 256u})
        for (uint32_t k = 0; k < VoxelConeRaytraceNode::kTreeMips; ++k)
            EXPECT_EQ(VoxelConeRaytraceNode::TreeMipEdge(n, k), n / (1u << k)) << n << " mip " << k;
    EXPECT_EQ(VoxelConeRaytraceNode::TreeMipEdge(64, 5), 2u);
    for (auto [edge, mips] : {std::pair{256u, 6u}, {64u, 6u}, {32u, 6u}, {16u, 5u}, {8u, 4u}, {1u, 1u}})
        EXPECT_EQ(VoxelConeRaytraceNode::TreeMipCount(edge), mips) << edge;
}

TEST(VoxelConeRaytraceSettingsTest, ObjectMaskBitsAndLayerCameraPosition)
{
    uint32_t mask[4] = {0xFFFFFFFFu, 0x0000FFFFu, 0x12345678u, 0u};
    const uint32_t other[4] = {0x0000000Fu, 0xFFFF0000u, 0x12340000u, 0xFFFFFFFFu};
    Fwd::ClearObjectMaskBits(mask, other);
    EXPECT_EQ(mask[0], 0xFFFFFFF0u);
    EXPECT_EQ(mask[1], 0x0000FFFFu);
    EXPECT_EQ(mask[2], 0x00005678u);
    EXPECT_EQ(mask[3], 0u);

    Fwd::RenderLayer layer;
    layer.m_cameraPosition[0] = 1.5f;
    layer.m_cameraPosition[1] = -2.0f;
    layer.m_cameraPosition[2] = 7.0f;
    const Core::Vector3 p = layer.GetCameraPosition();
    EXPECT_EQ(p.x, 1.5f);
    EXPECT_EQ(p.y, -2.0f);
    EXPECT_EQ(p.z, 7.0f);
}

TEST(VoxelConeRaytraceSettingsTest, GridBoxFromBoundsOverridesAndTheEmptyCase)
{
    // Joined bounds widened by 5 % plus 0.1 per half extent, centred.
    const Core::BoundingBox bounds(Core::Vector3(-1.0f, 0.0f, 2.0f), Core::Vector3(3.0f, 1.0f, 2.0f));
    const Core::Matrix4 box = VoxelConeRaytraceNode::BoxMatrixFromBounds(bounds);
    EXPECT_NEAR(box.m[0][0], 2.0f * 1.05f + 0.1f, 1e-6f);
    EXPECT_NEAR(box.m[1][1], 0.5f * 1.05f + 0.1f, 1e-6f);
    EXPECT_NEAR(box.m[2][2], 0.1f, 1e-6f) << "a flat box still has depth";
    EXPECT_EQ(box.m[3][0], 1.0f);
    EXPECT_EQ(box.m[3][1], 0.5f);
    EXPECT_EQ(box.m[3][2], 2.0f);
    EXPECT_EQ(box.m[3][3], 1.0f);
    // The empty box (nothing contributed) gives the cube -1..1, not an inverted box.
    ExpectMatrixNear(VoxelConeRaytraceNode::BoxMatrixFromBounds(Core::BoundingBox()), Core::Matrix4(), 0.0f, "empty");

    // The box cube maps onto the grid cube [0,1]^3.
    const Core::Matrix4 t = VoxelConeRaytraceNode::BoxToGridTransform();
    const Core::Vector3 lo = Core::TransformPoint(Core::Vector3(-1.0f, -1.0f, -1.0f), t);
    const Core::Vector3 hi = Core::TransformPoint(Core::Vector3(1.0f, 1.0f, 1.0f), t);
    EXPECT_EQ(lo.x, 0.0f);
    EXPECT_EQ(lo.z, 0.0f);
    EXPECT_EQ(hi.y, 1.0f);
}

// ---- GPU-backed node tests ---------------------------------------------------------------------

constexpr const char* kStandInEffect = R"(
float4 VS(float3 p : POSITION) : SV_Position { return float4(p, 1); }
float4 PS() : SV_Target { return float4(1, 1, 1, 1); }
technique11 VisualiseOctree { pass P0 { SetVertexShader(CompileShader(vs_5_0, VS())); SetGeometryShader(NULL);
    SetPixelShader(CompileShader(ps_5_0, PS())); } }
)";

class VoxelConeRaytraceGpuTest : public Test::FwdGpuTest {
protected:
    void SetUp() override
    {
        FwdGpuTest::SetUp();
        m_manager = new Fwd::RenderManager();
        m_context.m_renderManager = m_manager;
        m_context.m_time = m_context.m_globalTime = 1.0;
        m_layer = new Fwd::RenderLayer();
        m_effect = new Fwd::BaseShader();
        ASSERT_TRUE(Fwd::CreateEffectFromSource("standin.fx", kStandInEffect, std::strlen(kStandInEffect), *m_effect));
    }

    void TearDown() override
    {
        m_effect->Release();
        m_manager->m_usedLayers.Clear();
        delete m_layer;
        m_manager->Release();
        FwdGpuTest::TearDown();
    }

    // A frame with one used layer, as the generator job sees it.
    void BeginFrame()
    {
        m_manager->m_usedLayers.Clear();
        m_manager->BeginFrame();
        m_manager->m_usedLayers.PushBack(m_layer);
        m_context.m_currentRenderLayer = m_layer;
    }

    Fwd::RenderManager* m_manager = nullptr;
    Fwd::RenderContext m_context;
    Fwd::RenderLayer* m_layer = nullptr;
    Fwd::BaseShader* m_effect = nullptr;
};

TEST_F(VoxelConeRaytraceGpuTest, InputsEnvelopesSampleTextureAndWhatSubmitQueues)
{
    VoxelConeRaytraceNode node;
    EXPECT_EQ(node.GetTypeId(), 3331u);
    EXPECT_TRUE(node.GetPointCacheInput().AcceptsType(Fwd::PointCacheNode::kPrime));
    EXPECT_TRUE(node.GetEnvironmentMapInput().AcceptsType(Fwd::EnvironmentMapNode::kTypeId));
    EXPECT_EQ(node.GetEnvironmentCube(), nullptr);
    EXPECT_EQ(node.m_gridResolution, 256u);
    EXPECT_EQ(node.m_dynamic, 1);
    EXPECT_EQ(node.m_mode, 0);

    Core::NodeInput* inputBuffer[32] = {};
    Scenegraph::InputList inputs(inputBuffer, 32);
    node.GetInputs(inputs);
    const char* inputNames[] = {"Objects", "Bounding Box", "Environment Map", "Point Cache", "Affected Objects"};
    ASSERT_GE(inputs.GetCount(), 5u);
    for (uint32_t i = 0; i < 5; ++i)
        EXPECT_STREQ(inputs.At(i)->GetName(), inputNames[i]);
    Scenegraph::Envelope* envelopeBuffer[64] = {};
    Scenegraph::EnvelopeList envelopes(envelopeBuffer, 64);
    node.GetEnvelopes(envelopes);
    struct E {
        const char* name;
        float value;
    };
    const E expected[] = {{"Brightness", 1.0f},        {"Point Brightness", 1.0f},    {"Envmap Brightness", 1.0f},
                          {"Reflection Brightness", 1.0f}, {"Diffuse Brightness", 1.0f}, {"Cone Radius", 0.5f},
                          {"Max Ray Distance", 1.0f},  {"Ray Start Offset", 2.0f},    {"Distance Intensity Boost", 0.0f},
                          {"Min Roughness", 0.0f},     {"Max Roughness", 1.0f}};
    ASSERT_GE(envelopes.GetCount(), 11u);
    const uint32_t first = envelopes.GetCount() - 11;
    for (uint32_t i = 0; i < 11; ++i) {
        EXPECT_STREQ(envelopes.At(first + i)->m_name, expected[i].name);
        EXPECT_EQ(envelopes.At(first + i)->GetDefaultValue(), expected[i].value) << expected[i].name;
    }

    // The sample texture holds the CPU directions.
    ASSERT_NE(node.GetSampleDirectionTexture(), nullptr);
    ASSERT_NE(node.GetWhiteCube(), nullptr);
    const std::vector<uint8_t> bytes = ReadBack(node.GetSampleDirectionTexture()->GetTexture2D());
    ASSERT_EQ(bytes.size(), 8u * 32 * 16);
    float texels[VoxelConeRaytraceNode::kSampleDirectionCount * 4];
    VoxelConeRaytraceNode::FillSampleDirections(texels);
    EXPECT_EQ(std::memcmp(bytes.data(), texels, bytes.size()), 0);

    // Without the built-in tracing effect nothing is queued, but the excluded mask is cleared.
    node.SetShader(nullptr);
    m_manager->BeginFrame();
    m_manager->GetRenderPass(Fwd::RenderPass::kDeferredGBuffer);
    node.GetExcludedObjectMask()[2] = 5;
    if (!node.GetDefaultShader()) {
        node.Submit(m_context, *m_manager);
        EXPECT_EQ(m_manager->FindRenderPass(Fwd::RenderPass::kDeferredGBuffer)->m_postJobs.GetCount(), 0u);
        EXPECT_EQ(m_manager->m_lightingJobs.GetCount(), 0u);
        EXPECT_EQ(node.GetExcludedObjectMask()[2], 0u);
    }

    // With an effect: the generator job after pass -5, the lighting job for the layer and
    // the debug view of mip 1.
    node.SetShader(m_effect);
    node.m_viewVoxels = 1;
    node.m_gridResolution = 64;
    node.m_showMipLevel = 1;
    node.m_showAxis = 3;
    m_context.m_currentRenderLayer = m_layer;
    node.GetExcludedObjectMask()[1] = 9;
    node.Submit(m_context, *m_manager);
    EXPECT_EQ(node.GetExcludedObjectMask()[1], 0u);
    Fwd::RenderPass* pass = m_manager->FindRenderPass(Fwd::RenderPass::kDeferredGBuffer);
    ASSERT_EQ(pass->m_postJobs.GetCount(), 1u);
    EXPECT_EQ((*pass->m_postJobs.At(0))->GetPriority(), 500);
    ASSERT_EQ(m_manager->m_lightingJobs.GetCount(), 1u);
    EXPECT_EQ(*m_manager->m_lightingJobs.At(0), node.GetLightingJob());
    EXPECT_EQ(node.GetLightingJob()->GetPriority(), 25000);
    EXPECT_TRUE(node.GetLightingJob()->LightsLayer(m_layer));
    EXPECT_EQ(node.GetVoxelViewGeometry()->m_vertexCount, 36u * 32 * 32 * 32);
    EXPECT_EQ(node.GetVoxelViewGeometry()->m_primitiveCount, 12u * 32 * 32 * 32);
    ASSERT_EQ(m_manager->GetEffectDrawcallCount(), 1u);
    const Fwd::EffectDrawcall* draw = m_manager->GetEffectDrawcallAt(0);
    EXPECT_STREQ(draw->m_techniqueName, "VisualiseOctree");
    EXPECT_EQ(draw->m_passTechniques[0].m_passId, 2);
    ASSERT_EQ(draw->m_parameters.GetCount(), 2u);
    EXPECT_EQ(draw->m_parameters.At(0)->m_int, 1);
    EXPECT_EQ(draw->m_parameters.At(1)->m_int, 3);

    // A disabled node queues nothing.
    m_manager->BeginFrame();
    m_manager->GetRenderPass(Fwd::RenderPass::kDeferredGBuffer);
    node.m_enabled = 0;
    node.Submit(m_context, *m_manager);
    EXPECT_EQ(m_manager->FindRenderPass(Fwd::RenderPass::kDeferredGBuffer)->m_postJobs.GetCount(), 0u);
    EXPECT_EQ(m_manager->m_lightingJobs.GetCount(), 0u);

    // Jobs without a node do nothing.
    auto* orphan = new Fwd::VoxelConeGeneratorRenderJob(nullptr);
    orphan->Execute(m_context, *m_manager);
    orphan->Release();
}

TEST_F(VoxelConeRaytraceGpuTest, GridBoxFollowsObjectsBoundingBoxAndPointCache)
{
    VoxelConeRaytraceNode node;
    node.SetShader(m_effect);
    node.m_gridResolution = 32;
    node.m_dynamic = 1;

    // Nothing connected: the cube -1..1, a finite grid.
    BeginFrame();
    node.GenerateVoxelTrees(m_context, *m_manager);
    ExpectMatrixNear(node.GetWorldToGrid(), VoxelConeRaytraceNode::BoxToGridTransform(), 1e-6f, "no objects");

    // Two primitives (one without bounds counts as -1..1) and a plain node that gives none.
    Fwd::Primitive3DNode a;
    Fwd::Primitive3DNode b;
    Scenegraph::Node plain;
    a.SetBounds(Core::BoundingBox(Core::Vector3(0.0f, 0.0f, 0.0f), Core::Vector3(2.0f, 1.0f, 1.0f)));
    a.m_world.SetTranslation(3.0f, 0.0f, 0.0f); // world 3..5, 0..1, 0..1
    b.ClearBounds();                            // world -1..1
    plain.m_world.SetTranslation(100.0f, 100.0f, 100.0f);
    node.GetObjectsInput().Connect(&a);
    node.GetObjectsInput().Connect(&b);
    node.GetObjectsInput().Connect(&plain);
    const Core::BoundingBox joined = node.ComputeObjectBounds();
    EXPECT_EQ(joined.min.x, -1.0f);
    EXPECT_EQ(joined.max.x, 5.0f);
    EXPECT_EQ(joined.max.y, 1.0f);
    EXPECT_EQ(joined.min.z, -1.0f);
    node.GenerateVoxelTrees(m_context, *m_manager);
    // x: -1..5, half 3 x 1.05 + 0.1, centre 2; the grid maps the box corner to 0 and 1.
    const float hx = 3.0f * 1.05f + 0.1f;
    const Core::Vector3 corner0 = Core::TransformPoint(Core::Vector3(2.0f - hx, 0.0f, 0.0f), node.GetWorldToGrid());
    const Core::Vector3 corner1 = Core::TransformPoint(Core::Vector3(2.0f + hx, 0.0f, 0.0f), node.GetWorldToGrid());
    EXPECT_NEAR(corner0.x, 0.0f, 1e-5f);
    EXPECT_NEAR(corner1.x, 1.0f, 1e-5f);
    EXPECT_NEAR(corner0.y, 0.5f, 1e-5f) << "y centre 0";

    // "Bounding Box" overrides the objects' bounds.
    Scenegraph::Node boxNode;
    boxNode.m_world = Core::Matrix4::Scaling(4.0f, 4.0f, 4.0f);
    boxNode.m_world.SetTranslation(0.0f, 8.0f, 0.0f);
    node.GetBoundingBoxInput().Connect(&boxNode);
    node.GenerateVoxelTrees(m_context, *m_manager);
    const Core::Vector3 top = Core::TransformPoint(Core::Vector3(4.0f, 12.0f, -4.0f), node.GetWorldToGrid());
    EXPECT_NEAR(top.x, 1.0f, 1e-5f);
    EXPECT_NEAR(top.y, 1.0f, 1e-5f);
    EXPECT_NEAR(top.z, 0.0f, 1e-5f);

    // A point cache's grid wins over both.
    Fwd::PointCacheNode cache;
    cache.m_gridToWorld = Core::Matrix4::Scaling(10.0f, 10.0f, 10.0f);
    Core::MatrixInverse(cache.m_worldToGrid, cache.m_gridToWorld, false, nullptr);
    cache.m_pointBuffer = Cache()->LockStructuredBuffer(16, 16, false, false);
    cache.m_hierarchyTexture = Cache()->LockVolumeTexture(16, 16, 16, 2, 2, 1, false);
    ASSERT_NE(cache.m_pointBuffer, nullptr);
    ASSERT_NE(cache.m_hierarchyTexture, nullptr);
    cache.SetEndTime(100.0);
    node.GetPointCacheInput().Connect(&cache);
    EXPECT_EQ(node.FindPointCache(m_context), &cache);
    node.GenerateVoxelTrees(m_context, *m_manager);
    ExpectMatrixNear(node.GetWorldToGrid(), cache.m_worldToGrid * VoxelConeRaytraceNode::BoxToGridTransform(), 1e-6f,
                     "point cache grid");
    ASSERT_NE(node.GetOcclusionTree(), nullptr);
    EXPECT_EQ(node.GetOcclusionTree()->GetDesc().Width, 16u) << "the hierarchy texture's size";
    EXPECT_EQ(node.GetOcclusionTree()->GetDesc().MipLevels, 5u) << "a 16^3 tree halves down to 1";
    // A disabled cache is passed over.
    cache.m_enabled = 0;
    EXPECT_EQ(node.FindPointCache(m_context), nullptr);
    node.GetPointCacheInput().Disconnect(&cache);
}

TEST_F(VoxelConeRaytraceGpuTest, TreesPersistWithoutDynamicUntilInactive)
{
    VoxelConeRaytraceNode node;
    node.SetShader(m_effect);
    node.m_gridResolution = 32;
    node.m_dynamic = 0;

    // No render layer in the frame: no trees.
    m_manager->BeginFrame();
    node.GenerateVoxelTrees(m_context, *m_manager);
    EXPECT_EQ(node.GetOcclusionTree(), nullptr);

    BeginFrame();
    node.GenerateVoxelTrees(m_context, *m_manager);
    D3D11::VolumeTexture* tree = node.GetOcclusionTree();
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->GetDesc().Width, 32u);
    EXPECT_EQ(tree->GetDesc().MipLevels, VoxelConeRaytraceNode::kTreeMips);
    EXPECT_EQ(tree->GetDesc().Format, VoxelConeRaytraceNode::kFormatR11G11B10Float);
    EXPECT_EQ(tree->GetLevelRenderTargets().GetCount(), VoxelConeRaytraceNode::kTreeMips);
    EXPECT_EQ(node.GetTreeBuildCount(), 1u);

    // Moving an object changes nothing while "Dynamic" is off.
    Fwd::Primitive3DNode object;
    node.GetObjectsInput().Connect(&object);
    const Core::Matrix4 before = node.GetWorldToGrid();
    object.m_world.SetTranslation(5.0f, 0.0f, 0.0f);
    for (int frame = 0; frame < 3; ++frame) {
        BeginFrame();
        node.GenerateVoxelTrees(m_context, *m_manager);
    }
    EXPECT_EQ(node.GetOcclusionTree(), tree);
    EXPECT_EQ(node.GetTreeBuildCount(), 1u);
    ExpectMatrixNear(node.GetWorldToGrid(), before, 0.0f, "unchanged grid");

    // A switch to a colour mode builds the six axis trees; the occlusion tree stays.
    node.m_mode = VoxelConeRaytraceNode::kModeDiffuseBounce;
    node.GenerateVoxelTrees(m_context, *m_manager);
    EXPECT_EQ(node.GetOcclusionTree(), tree);
    for (uint32_t t = 0; t < VoxelConeRaytraceNode::kAxisTreeCount; ++t) {
        ASSERT_NE(node.GetAxisTree(t), nullptr) << t;
        EXPECT_EQ(node.GetAxisTree(t)->GetDesc().Format, VoxelConeRaytraceNode::kFormatRGBA16Float);
    }
    EXPECT_EQ(node.GetTreeBuildCount(), 2u);

    // Going inactive gives everything back; the next generation builds at the moved box.
    node.OnInactive();
    EXPECT_EQ(node.GetOcclusionTree(), nullptr);
    EXPECT_EQ(node.GetAxisTree(0), nullptr);
    node.m_mode = VoxelConeRaytraceNode::kModeAmbientOcclusion;
    node.GenerateVoxelTrees(m_context, *m_manager);
    EXPECT_NE(node.GetOcclusionTree(), nullptr);
    EXPECT_EQ(node.GetTreeBuildCount(), 3u);
    EXPECT_NE(node.GetWorldToGrid().m[3][0], before.m[3][0]) << "the grid follows the moved object";

    // With "Dynamic" on every frame rebuilds.
    node.m_dynamic = 1;
    for (int frame = 0; frame < 2; ++frame) {
        BeginFrame();
        node.GenerateVoxelTrees(m_context, *m_manager);
    }
    EXPECT_EQ(node.GetTreeBuildCount(), 5u);

    // Voxelising leaves the context's camera, matrices, layer and views as they were.
    Core::Matrix4 view = Core::Matrix4::Scaling(2.0f, 3.0f, 4.0f);
    view.SetTranslation(1.0f, 2.0f, 3.0f);
    m_context.m_view = view;
    m_context.m_projection = Core::Matrix4::Scaling(0.5f, 0.25f, 1.0f);
    m_context.m_eyePosition = Core::Vector3(7.0f, 8.0f, 9.0f);
    m_context.m_activeMultiViewSet.m_count = 2;
    Scenegraph::Node camera;
    m_context.m_cameraNode = &camera;
    BeginFrame();
    node.GenerateVoxelTrees(m_context, *m_manager);
    ExpectMatrixNear(m_context.m_view, view, 0.0f, "view");
    EXPECT_EQ(m_context.m_projection.m[1][1], 0.25f);
    EXPECT_EQ(m_context.m_eyePosition.y, 8.0f);
    EXPECT_EQ(m_context.m_activeMultiViewSet.m_count, 2);
    EXPECT_EQ(m_context.m_cameraNode, &camera);
    EXPECT_EQ(m_context.m_currentRenderLayer, m_layer);
    m_context.m_cameraNode = nullptr;
}

// Reads what the node bound: the tracing parameters are declared and used, so they survive
// compilation.
constexpr const char* kParameterEffect = R"(
float ConeRadius : CONERADIUS;
float MaxRayDistance : MAXRAYDISTANCE;
float InvMaxRayDistance : INVMAXRAYDISTANCE;
float RayStartOffset : RAYSTARTOFFSET;
float DistanceBoost : DISTANCEBOOST;
float BlendAmount : MATERIALCOLOURBLENDAMOUNT;
int GlossySteps : GLOSSYCONEMAXSTEPS;
float4 ConeVectors[10] : CONEVECTORS;
float4 GridCamera : GRIDSPACECAMERAPOSITION;
float4 VS(float3 p : POSITION) : SV_Position { return float4(p, 1); }
float4 PS() : SV_Target
{
    float s = ConeRadius + MaxRayDistance + InvMaxRayDistance + RayStartOffset + DistanceBoost + BlendAmount;
    s += float(GlossySteps) + GridCamera.x;
    for (int i = 0; i < 10; ++i)
        s += dot(ConeVectors[i], float4(1, 1, 1, 1));
    return float4(s, 0, 0, 1);
}
technique11 Draw { pass P0 { SetVertexShader(CompileShader(vs_5_0, VS())); SetGeometryShader(NULL);
    SetPixelShader(CompileShader(ps_5_0, PS())); } }
)";

float BoundFloat(Fwd::BaseShader& effect, const char* semantic)
{
    float value = -1.0f;
    D3D11::ShaderParam* p = effect.GetParameterBySemantic(semantic);
    if (p && p->GetVariable())
        p->GetVariable()->AsScalar()->GetFloat(&value);
    return value;
}

TEST_F(VoxelConeRaytraceGpuTest, SharedParametersClampAndStoreBack)
{
    auto* effect = new Fwd::BaseShader();
    ASSERT_TRUE(Fwd::CreateEffectFromSource("params.fx", kParameterEffect, std::strlen(kParameterEffect), *effect))
        << effect->GetErrorText();
    VoxelConeRaytraceNode node;
    node.SetShader(effect);
    node.m_distanceIntensityBoost.m_value = 0.5f;
    node.m_maxRayDistance.m_value = 0.001f;
    node.m_rayStartOffset.m_value = 500.0f;
    m_context.m_eyePosition = Core::Vector3(1.0f, 0.0f, 0.0f);

    struct Case {
        int32_t mode;
        float coneRadius;
        uint32_t steps;
        float boundRadius;
        uint32_t boundSteps;
        float blend;
    };
    const Case cases[] = {{0, 2.0f, 5, 1.0f, 10, 0.0f},
                          {1, 0.0f, 1000, 0.05f, 256, 1.0f},
                          {3, 0.3f, 90, 0.3f, 90, 1.0f}};
    for (const Case& c : cases) {
        node.m_mode = c.mode;
        node.m_coneRadius.m_value = c.coneRadius;
        node.m_reflectionMaxSteps = c.steps;
        node.SetShaderParameters(m_context, *m_manager);
        EXPECT_FLOAT_EQ(BoundFloat(*effect, "CONERADIUS"), c.boundRadius) << c.coneRadius;
        EXPECT_FLOAT_EQ(BoundFloat(*effect, "MATERIALCOLOURBLENDAMOUNT"), c.blend) << "mode " << c.mode;
        int32_t steps = -1;
        effect->GetParameterBySemantic("GLOSSYCONEMAXSTEPS")->GetVariable()->AsScalar()->GetInt(&steps);
        EXPECT_EQ(steps, static_cast<int32_t>(c.boundSteps));
        EXPECT_EQ(node.m_reflectionMaxSteps, c.boundSteps) << "stored back";
    }
    EXPECT_FLOAT_EQ(BoundFloat(*effect, "DISTANCEBOOST"), 1.5f);
    EXPECT_FLOAT_EQ(BoundFloat(*effect, "MAXRAYDISTANCE"), 0.01f);
    EXPECT_FLOAT_EQ(BoundFloat(*effect, "INVMAXRAYDISTANCE"), 100.0f);
    EXPECT_FLOAT_EQ(BoundFloat(*effect, "RAYSTARTOFFSET"), 100.0f);
    float cones[VoxelConeRaytraceNode::kConeCount * 4] = {};
    effect->GetParameterBySemantic("CONEVECTORS")->GetVariable()->GetRawValue(cones, 0, sizeof(cones));
    EXPECT_EQ(cones[3], 1.0f);
    EXPECT_NEAR(cones[6], 1.0f / std::sqrt(1.3337373f), 1e-6f);
    EXPECT_EQ(cones[7], 0.7f);
    // The camera in grid space: identity grid until a tree is built.
    float camera[4] = {};
    effect->GetParameterBySemantic("GRIDSPACECAMERAPOSITION")->GetVariable()->GetRawValue(camera, 0, sizeof(camera));
    EXPECT_EQ(camera[0], 1.0f);
    node.SetShader(nullptr);
    effect->Release();
}

} // namespace VoxelConeRaytraceNodeTests
