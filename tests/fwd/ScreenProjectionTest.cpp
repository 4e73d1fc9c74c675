// The screen projection node: its output transform, what a submission draws and queues, the
// projected bounds, and the remapping on the GPU.
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/Texture.h"
#include "fwd/BaseShader.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderLayer.h"
#include "fwd/RenderManager.h"
#include "fwd/RenderPass.h"
#include "fwd/ScreenProjectionNode.h"
#include "fwd/ScreenProjectionRenderJob.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Format.h"
#include "platform/gpu/Resource.h"
#include "scenegraph/Envelope.h"
#include "FwdGpuTest.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace ScreenProjectionTests {

using namespace Orvane;

void ExpectMatrixNear(const Core::Matrix4& actual, const Core::Matrix4& expected)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(actual.m[r][c], expected.m[r][c], 1e-6f) << "row " << r << " column " << c;
}

// The envelopes at their default values, as the frame's evaluation leaves them.
void EvaluateEnvelopes(Fwd::ScreenProjectionNode& node)
{
    Scenegraph::Envelope* buffer[32] = {};
    Scenegraph::EnvelopeList list(buffer, 32);
    const uint32_t count = node.GetEnvelopes(list);
    for (uint32_t i = 0; i < count && i < 32; ++i)
        list.At(i)->Evaluate(0.0f);
}

TEST(ScreenProjectionTransformTest, OutputTransformPlacesTheUnitSquare)
{
    Fwd::ScreenProjectionNode node;
    EvaluateEnvelopes(node);
    ExpectMatrixNear(node.GetOutputTransform(), Core::Matrix4());

    // The right half of the output: x -> 0.5 x + 0.5, y unchanged.
    node.m_outputX0.m_value = 0.0f;
    node.m_outputX1.m_value = 1.0f;
    ExpectMatrixNear(node.GetOutputTransform(), Core::Matrix4(0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0.5f, 0, 0, 1));

    // A quarter turn first, then the placement: (1, 0) -> (0, 1) -> (0.5, 1).
    const Core::Matrix4 turned = Fwd::ScreenProjectionNode::ComputeOutputTransform(0.0f, 1.0f, -1.0f, 1.0f, 90.0f);
    const Core::Vector4 p = Core::TransformVector4(Core::Vector4(1, 0, 0, 1), turned);
    EXPECT_NEAR(p.x, 0.5f, 1e-6f);
    EXPECT_NEAR(p.y, 1.0f, 1e-6f);
}

TEST(ScreenProjectionTransformTest, EnvelopesFollowTheTransformOnesInTableOrder)
{
    Fwd::ScreenProjectionNode node;
    Scenegraph::Envelope* buffer[32] = {};
    Scenegraph::EnvelopeList list(buffer, 32);
    const uint32_t count = node.GetEnvelopes(list);
    ASSERT_GE(count, 6u);
    const char* const names[6] = {"Border Size", "Output X0", "Output X1", "Output Y0", "Output Y1", "Output Rotation"};
    for (uint32_t i = 0; i < 6; ++i)
        EXPECT_STREQ(list.At(count - 6 + i)->m_name, names[i]);
}

constexpr int32_t kSize = 32;

class ScreenProjectionGpuTest : public Orvane::Test::FwdGpuTest {
public:
    void SetUp() override
    {
        FwdGpuTest::SetUp();
        m_manager = new Fwd::RenderManager();
        m_context.m_renderManager = m_manager;
        m_context.m_outputRect = m_context.m_viewportRect = Fwd::PixelRect{0, 0, kSize, kSize};
        m_context.UpdateViewProjectionMatrices();
    }
    void TearDown() override
    {
        // The manager's lists let go of the job and drawcalls before the nodes go.
        m_manager->BeginFrame();
        m_device->GetDeviceContext()->ClearState();
        m_nodes.clear();
        m_layer.ReleaseTargets();
        m_manager->Release();
        FwdGpuTest::TearDown();
    }
    Fwd::ScreenProjectionNode& AddNode()
    {
        m_nodes.push_back(std::make_unique<Fwd::ScreenProjectionNode>());
        EvaluateEnvelopes(*m_nodes.back());
        return *m_nodes.back();
    }

    Fwd::RenderManager* m_manager = nullptr;
    Fwd::RenderContext m_context;
    Fwd::RenderLayer m_layer;
    std::vector<std::unique_ptr<Fwd::ScreenProjectionNode>> m_nodes;
};

TEST_F(ScreenProjectionGpuTest, TwoNodesQueueOneJobAfterTheAlphaPass)
{
    Fwd::RenderPass* alpha = m_manager->GetRenderPass(Fwd::RenderPass::kAlpha);
    Fwd::ScreenProjectionNode& a = AddNode();
    Fwd::ScreenProjectionNode& b = AddNode();
    ASSERT_NE(a.GetEffect(), nullptr);
    EXPECT_EQ(a.GetRenderJob(), b.GetRenderJob()) << "one job for all nodes";
    // Identity view and projection: the quads' corners are their screen positions. The
    // context's screen-projection rectangle grows to hold both, and the manager is told.
    a.m_world = Core::Matrix4::Scaling(0.25f, 0.25f, 1.0f);
    a.m_world.SetTranslation(-0.5f, 0.5f, 0.0f);
    b.m_world = Core::Matrix4::Scaling(0.25f, 0.25f, 1.0f);
    b.m_world.SetTranslation(0.25f, -0.25f, 0.0f);
    b.m_rescaleCameraProjection = 0;
    EXPECT_EQ(m_manager->m_screenProjection, 0);
    a.Submit(m_context, *m_manager);
    EXPECT_EQ(m_context.m_screenProjectionRescale[0], 1);
    b.Submit(m_context, *m_manager);
    EXPECT_EQ(m_manager->m_screenProjection, 1);
    EXPECT_EQ(std::vector<float>(m_context.m_screenProjectionRect, m_context.m_screenProjectionRect + 4),
              (std::vector<float>{-0.75f, -0.5f, 0.5f, 0.75f}));
    EXPECT_EQ(m_context.m_screenProjectionRescale[0], 0) << "the last node's switch";
    EXPECT_EQ(m_context.m_screenProjectionRescale[1], 0);

    EXPECT_EQ(m_manager->GetEffectDrawcallCount(), 2u) << "both rectangles drawn";
    ASSERT_EQ(alpha->m_postJobs.GetCount(), 1u);
    Fwd::RenderJob* job = *alpha->m_postJobs.At(0);
    EXPECT_EQ(job, a.GetRenderJob());
    EXPECT_EQ(job->GetPriority(), 100000);
    ASSERT_EQ(a.GetRenderJob()->GetNodeCount(), 2u);
    EXPECT_EQ(a.GetRenderJob()->GetNode(0), &a);
    EXPECT_EQ(a.GetRenderJob()->GetNode(1), &b);

    // The next frame fills the list anew.
    m_manager->BeginFrame();
    EXPECT_EQ(m_manager->m_screenProjection, 0);
    alpha = m_manager->GetRenderPass(Fwd::RenderPass::kAlpha);
    b.Submit(m_context, *m_manager);
    ASSERT_EQ(alpha->m_postJobs.GetCount(), 1u);
    ASSERT_EQ(b.GetRenderJob()->GetNodeCount(), 1u);
    EXPECT_EQ(b.GetRenderJob()->GetNode(0), &b);
}

TEST_F(ScreenProjectionGpuTest, WhatStopsTheRemappingLeavesTheRectangleDrawn)
{
    Scenegraph::Node camera;
    Scenegraph::Node otherCamera;
    struct Case {
        const char* what;
        bool alphaPass;
        int32_t outputEnabled;
        Core::BaseNode* renderingCamera;
        bool connectCamera;
        bool queues;
    };
    const Case cases[] = {
        {"no camera filter", true, 1, &otherCamera, false, true},
        {"the connected camera renders", true, 1, &camera, true, true},
        {"another camera renders", true, 1, &otherCamera, true, false},
        {"output off", true, 0, &camera, false, false},
        {"no alpha pass", false, 1, &camera, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_manager->BeginFrame();
        if (c.alphaPass)
            m_manager->GetRenderPass(Fwd::RenderPass::kAlpha);
        Fwd::ScreenProjectionNode node;
        if (c.connectCamera)
            node.GetCameraNodeInput().Connect(&camera);
        node.m_outputEnabled = c.outputEnabled;
        node.m_screenBounds = {};
        m_context.m_cameraNode = c.renderingCamera;
        node.Submit(m_context, *m_manager);
        EXPECT_EQ(m_manager->GetEffectDrawcallCount(), 1u);
        Fwd::RenderPass* alpha = m_manager->FindRenderPass(Fwd::RenderPass::kAlpha);
        EXPECT_EQ(alpha ? alpha->m_postJobs.GetCount() : 0u, c.queues ? 1u : 0u);
        EXPECT_EQ(node.GetRenderJob()->GetNodeCount(), c.queues ? 1u : 0u);
        m_manager->BeginFrame();
        node.GetRenderJob()->ClearNodes();
        node.GetCameraNodeInput().DisconnectAll();
    }

    // "Show Geometry" off: nothing drawn, the remapping still queued.
    m_manager->BeginFrame();
    Fwd::RenderPass* alpha = m_manager->GetRenderPass(Fwd::RenderPass::kAlpha);
    Fwd::ScreenProjectionNode hidden;
    hidden.m_showGeometry = 0;
    hidden.Submit(m_context, *m_manager);
    EXPECT_EQ(m_manager->GetEffectDrawcallCount(), 0u);
    EXPECT_EQ(alpha->m_postJobs.GetCount(), 1u);
    m_manager->BeginFrame();
}

TEST_F(ScreenProjectionGpuTest, ProjectedBoundsAreClampedToTheScreen)
{
    Fwd::ScreenProjectionNode& node = AddNode();
    // Identity view and projection: the quad's corners are its screen positions.
    node.m_world = Core::Matrix4::Scaling(0.5f, 0.25f, 1.0f);
    node.m_world.SetTranslation(0.75f, 0.0f, 0.0f);
    Fwd::ScreenProjectionNode::ScreenBounds bounds = node.ComputeScreenBounds(m_context);
    EXPECT_FLOAT_EQ(bounds.m_minX, 0.25f);
    EXPECT_FLOAT_EQ(bounds.m_maxX, 1.0f) << "1.25 clamped";
    EXPECT_FLOAT_EQ(bounds.m_minY, -0.25f);
    EXPECT_FLOAT_EQ(bounds.m_maxY, 0.25f);

    // A projection with w = z and the rectangle tilted partly behind the eye: the corner
    // behind flips far outside and is clamped.
    m_context.m_projection = Core::Matrix4(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0);
    node.m_world = Core::Matrix4(1, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0.5f, 1); // local y -> depth
    bounds = node.ComputeScreenBounds(m_context);
    for (float v : {bounds.m_minX, bounds.m_maxX, bounds.m_minY, bounds.m_maxY}) {
        EXPECT_GE(v, -1.0f);
        EXPECT_LE(v, 1.0f);
    }
    EXPECT_FLOAT_EQ(bounds.m_minX, -1.0f);
    EXPECT_FLOAT_EQ(bounds.m_maxX, 1.0f);

    // A submission that remaps records the bounds.
    m_manager->GetRenderPass(Fwd::RenderPass::kAlpha);
    node.Submit(m_context, *m_manager);
    EXPECT_FLOAT_EQ(node.m_screenBounds.m_maxX, 1.0f);
}

// The first layer's picture: red along columns, green along rows.
std::vector<uint8_t> FillLayer(Fwd::RenderLayer& layer, D3D11::RenderTargetCache& cache)
{
    std::vector<uint8_t> pattern(static_cast<size_t>(kSize) * kSize * 4);
    for (int32_t y = 0; y < kSize; ++y)
        for (int32_t x = 0; x < kSize; ++x) {
            uint8_t* p = &pattern[(static_cast<size_t>(y) * kSize + x) * 4];
            p[0] = static_cast<uint8_t>(x * 8);
            p[1] = static_cast<uint8_t>(y * 8);
            p[2] = 200;
            p[3] = 255;
        }
    layer.m_compositionBuffer = cache.LockRenderTarget(kSize, kSize, Gpu::FORMAT_R8G8B8A8_UNORM, 1);
    if (layer.m_compositionBuffer)
        D3D11::RenderDevice::CurrentContext()->UpdateSubresource(
            layer.m_compositionBuffer->GetTexture()->GetTexture2D(), 0, nullptr, pattern.data(), kSize * 4, 0);
    return pattern;
}

TEST_F(ScreenProjectionGpuTest, TheBorderFadesTheEdgeToBlack)
{
    const std::vector<uint8_t> pattern = FillLayer(m_layer, *Cache());
    ASSERT_NE(m_layer.m_compositionBuffer, nullptr);
    m_manager->AddUsedRenderLayer(&m_layer);
    Fwd::RenderPass* alpha = m_manager->GetRenderPass(Fwd::RenderPass::kAlpha);
    Fwd::ScreenProjectionNode& node = AddNode();
    node.m_borderSize.m_value = 0.5f;
    node.Submit(m_context, *m_manager);
    ASSERT_EQ(alpha->m_postJobs.GetCount(), 1u);
    (*alpha->m_postJobs.At(0))->Execute(m_context, *m_manager);
    const std::vector<uint8_t> picture = ReadBack(m_layer.m_compositionBuffer->GetTexture()->GetTexture2D());
    ASSERT_EQ(picture.size(), pattern.size());
    auto blue = [&](int32_t x, int32_t y) { return static_cast<int>(picture[(static_cast<size_t>(y) * kSize + x) * 4 + 2]); };
    // The middle lies farther than 0.5 from every edge: unchanged. Column 0 lies 1/32 from
    // the left edge: 1/16 of the colour. Column 4 lies 9/32 from it: 9/16.
    EXPECT_NEAR(blue(kSize / 2, kSize / 2), 200, 2);
    EXPECT_NEAR(blue(0, kSize / 2), 200 / 16, 2);
    EXPECT_NEAR(blue(4, kSize / 2), 200 * 9 / 16, 2);
}

TEST_F(ScreenProjectionGpuTest, NodesRemapTheSamePictureIntoABlackOutput)
{
    const std::vector<uint8_t> pattern = FillLayer(m_layer, *Cache());
    ASSERT_NE(m_layer.m_compositionBuffer, nullptr);
    m_manager->AddUsedRenderLayer(&m_layer);
    Fwd::RenderPass* alpha = m_manager->GetRenderPass(Fwd::RenderPass::kAlpha);

    // The whole screen is the rectangle (identity world, view and projection); one node
    // squeezes it into the left half, the other into the right half of the top half.
    Fwd::ScreenProjectionNode& left = AddNode();
    left.m_borderSize.m_value = 0.0f;
    left.m_outputX1.m_value = 0.0f;
    Fwd::ScreenProjectionNode& right = AddNode();
    right.m_borderSize.m_value = 0.0f;
    right.m_outputX0.m_value = 0.0f;
    right.m_outputY0.m_value = 0.0f;
    left.Submit(m_context, *m_manager);
    right.Submit(m_context, *m_manager);
    ASSERT_EQ(alpha->m_postJobs.GetCount(), 1u);
    D3D11::RenderTarget* before = m_layer.m_compositionBuffer;
    (*alpha->m_postJobs.At(0))->Execute(m_context, *m_manager);
    ASSERT_NE(m_layer.m_compositionBuffer, before) << "the layer holds the new picture";

    const std::vector<uint8_t> picture = ReadBack(m_layer.m_compositionBuffer->GetTexture()->GetTexture2D());
    ASSERT_EQ(picture.size(), pattern.size());
    auto at = [&](int32_t x, int32_t y) { return &picture[(static_cast<size_t>(y) * kSize + x) * 4]; };
    int worst = 0;
    for (int32_t y = 0; y < kSize; ++y)
        for (int32_t i = 0; i < kSize / 2; ++i) {
            // Output column i (or 16 + i) reads source x = 2 i + 1: halfway between two
            // texels, red 16 i + 4.
            const uint8_t* l = at(i, y);
            worst = std::max(worst, std::abs(l[0] - (16 * i + 4)));
            worst = std::max(worst, std::abs(l[1] - y * 8));
            worst = std::max(worst, std::abs(l[2] - 200));
        }
    EXPECT_LE(worst, 2) << "left half: the whole picture, squeezed";

    // The right node covers the upper half of the right half (y up in normalised space,
    // row 0 at the top); it read the source, not the left node's output.
    const uint8_t* upper = at(kSize / 2 + 4, 4);
    EXPECT_NEAR(upper[0], 16 * 4 + 4, 2);
    EXPECT_NEAR(upper[1], 8 * 8 + 4, 2) << "row 4 reads source y = 2 x 4 + 0.5";
    EXPECT_EQ(upper[3], 255);
    const uint8_t* lower = at(kSize / 2 + 4, kSize - 4);
    EXPECT_EQ(lower[0] | lower[1] | lower[2] | lower[3], 0) << "outside every mapping: black";
}

} // namespace ScreenProjectionTests
