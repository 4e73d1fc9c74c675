#include "fwd/RenderToSurfacesNode.h"

#include "d3d11/DepthStencil.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/Texture.h"
#include "fwd/BasePostProcessNode.h"
#include "fwd/BaseShader.h"
#include "fwd/BuiltInEffect.h"
#include "fwd/ObjectNode.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderLayer.h"
#include "fwd/RenderManager.h"
#include "fwd/RenderPass.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Format.h"
#include "platform/gpu/Resource.h"
#include "scenegraph/BaseCameraNode.h"
#include "scenegraph/LightNode.h"
#include "scenegraph/Node.h"

#include "FwdGpuTest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace RenderToSurfacesNodeTests {

namespace Fwd = Orvane::Fwd;
namespace Core = Orvane::Core;
namespace D3D11 = Orvane::D3D11;
namespace Gpu = Orvane::Gpu;
namespace Scenegraph = Orvane::Scenegraph;

namespace {

constexpr int32_t kSize = 64;
constexpr double kTime = 1.0;
constexpr float kQuarterTurn = 1.5707963f;

// Counts its submissions.
class CountingNode : public Scenegraph::Node {
public:
    CountingNode() { SetEndTime(1000.0); }
    void Submit(Scenegraph::RenderContext&, Scenegraph::BaseRenderManager&) override { ++m_submits; }
    int m_submits = 0;
};

// A post effect that swaps the image it is given for a green one of its own.
class GreenPostProcess : public Fwd::BasePostProcessNode {
public:
    GreenPostProcess() { SetEndTime(1000.0); }
    void Apply(D3D11::RenderTarget*& target, Fwd::RenderContext&) override
    {
        ++m_applied;
        D3D11::RenderTargetCache* cache = D3D11::RenderDevice::GetD3D11Instance()->GetRenderTargetCache();
        D3D11::RenderTarget* own = cache->LockRenderTarget(static_cast<int32_t>(target->GetWidth()),
                                                           static_cast<int32_t>(target->GetHeight()),
                                                           target->GetDesc().Format, 1);
        own->Clear(0xFF00FF00u);
        cache->UnlockRenderTarget(target);
        target = own;
    }
    int m_applied = 0;
};

bool Near(const Core::Matrix4& a, const Core::Matrix4& b)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (std::fabs(a.m[r][c] - b.m[r][c]) > 1e-5f)
                return false;
    return true;
}

class RenderToSurfacesTest : public Orvane::Test::FwdGpuTest {
public:
    void SetUp() override
    {
        FwdGpuTest::SetUp();
        m_manager = new Fwd::RenderManager();
    }
    void TearDown() override
    {
        m_device->GetDeviceContext()->ClearState();
        m_manager->BeginFrame();
        m_manager->Release();
        FwdGpuTest::TearDown();
    }

    // One traversal of the node in a frame with the passes asked for.
    void Visit(Fwd::RenderToSurfacesNode& node, bool deferred, std::initializer_list<int32_t> passes,
               uint32_t visits = 1)
    {
        m_manager->BeginFrame();
        m_manager->m_deferredShading = deferred ? 1 : 0;
        m_context.Reset();
        m_context.m_renderManager = m_manager;
        m_context.m_outputRect = m_context.m_viewportRect = Fwd::PixelRect{0, 0, kSize, kSize};
        m_context.m_time = m_context.m_globalTime = kTime;
        for (int32_t id : passes)
            m_manager->GetRenderPass(id);
        for (uint32_t i = 0; i < visits; ++i)
            node.Update(nullptr, &m_context, m_manager);
    }

    D3D11::RenderTarget* Target(uint32_t format, const float colour[4])
    {
        D3D11::RenderTarget* target = Cache()->LockRenderTarget(kSize, kSize, format, 1);
        m_device->GetDeviceContext()->ClearRenderTargetView(target->GetView(), colour);
        return target;
    }
    D3D11::DepthStencil* Depth(float depth)
    {
        D3D11::DepthStencil* target = Cache()->LockDepthStencil(kSize, kSize, Gpu::FORMAT_D24_UNORM_S8_UINT, 1);
        m_device->GetDeviceContext()->ClearDepthStencilView(target->GetView(), Gpu::CLEAR_DEPTH, depth, 0);
        return target;
    }
    static std::vector<float> Texel(const D3D11::RenderTarget* target, int x, int y)
    {
        const std::vector<uint8_t> bytes = ReadBack(target->GetTexture()->GetTexture2D());
        std::vector<float> texel(4);
        const uint32_t format = target->GetDesc().Format;
        for (int i = 0; i < 4; ++i) {
            if (format == Gpu::FORMAT_R8G8B8A8_UNORM)
                texel[i] = bytes[(static_cast<size_t>(y) * kSize + x) * 4 + i] / 255.0f;
            else if (format == Gpu::FORMAT_R32G32B32A32_FLOAT)
                texel[i] = reinterpret_cast<const float*>(bytes.data())[(static_cast<size_t>(y) * kSize + x) * 4 + i];
        }
        return texel;
    }
    void GiveBack(D3D11::RenderTarget*& target)
    {
        if (target)
            Cache()->UnlockRenderTarget(target);
        target = nullptr;
    }

    Fwd::RenderManager* m_manager = nullptr;
    Fwd::RenderContext m_context;
};

} // namespace

TEST_F(RenderToSurfacesTest, EffectDeclaresItsTechniquesAndParameters)
{
    Fwd::RenderToSurfacesNode node;
    Fwd::BaseShader* effect = node.GetDefaultShader();
    ASSERT_NE(effect, nullptr);
    for (const char* technique : {"CopyToCubeMap", "ApplyCubeToSurfaces", "ApplyToSurfaces", "ApplyToGBuffers"})
        EXPECT_NE(effect->GetTechniqueByName(technique), nullptr) << technique;
    for (const char* semantic :
         {"RTTTEYEPOSITION", "RTTCOLOURBUFFERMS", "FACEOFFSETX", "FACEOFFSETY", "RTTCUBETEXTURE", "RTTTEXTURE",
          "RTTNUMMULTIVIEWS", "RTTVIEWPROJECTIONS", "RTTDEPTHBUFFERMS", "RTTNORMALBUFFERMS", "RTTSPECULARBUFFERMS",
          "RTTVIEW", "RTTPROJECTION", "RTTTEXTURESIZE", "RTTEYEPOSITIONS", "RTTFACENORMALBUFFERMS", "RTTVIEWINVERSE",
          "RTTTRANSFORM", "RTTINVPROJSCALE", "RTTCAMERABACKPROJECT"})
        EXPECT_NE(effect->GetParameterBySemantic(semantic), nullptr) << semantic;
    // One effect for every node.
    Fwd::RenderToSurfacesNode other;
    EXPECT_EQ(other.GetDefaultShader(), effect);
    EXPECT_EQ(node.GetTypeId(), 2957u);
    EXPECT_EQ(node.GetSurfacesJob()->GetPriority(), 1001);
    EXPECT_EQ(node.GetGBuffersJob()->GetPriority(), 5);
    EXPECT_EQ(node.GetRenderLayer().m_alpha, 0.0f);
}

TEST_F(RenderToSurfacesTest, SizeIsClampedEveryFrame)
{
    Fwd::RenderToSurfacesNode node;
    node.SetEndTime(1000.0);
    node.m_width = 2;
    node.m_height = 20000;
    Visit(node, true, {});
    EXPECT_EQ(node.m_width, 4u);
    EXPECT_EQ(node.m_height, 8192u);
    EXPECT_EQ(node.GetRenderLayer().m_sizeOverride[0], 4u);
    EXPECT_EQ(node.GetRenderLayer().m_sizeOverride[1], 8192u);
    EXPECT_EQ(node.GetRenderLayer().m_compositeOrder, -100.0f);
    m_manager->BeginFrame();
}

TEST_F(RenderToSurfacesTest, ForwardFramesDoNothingUnlessPassThrough)
{
    Fwd::RenderToSurfacesNode node;
    node.SetEndTime(1000.0);
    CountingNode child;
    node.AddChild(&child);
    Visit(node, false, {1, -5});
    EXPECT_EQ(child.m_submits, 0);
    EXPECT_EQ(m_manager->m_usedLayers.GetCount(), 0u);
    EXPECT_EQ(node.GetSurfacesJob()->m_usageRefCount + node.GetGBuffersJob()->m_usageRefCount, 0u);

    node.m_passThrough = 1;
    Visit(node, false, {1});
    EXPECT_EQ(child.m_submits, 1);
    EXPECT_EQ(m_manager->m_usedLayers.GetCount(), 0u);

    // Deferred: the children render into the node's layer.
    node.m_passThrough = 0;
    Visit(node, true, {1});
    EXPECT_EQ(child.m_submits, 2);
    ASSERT_EQ(m_manager->m_usedLayers.GetCount(), 1u);
    EXPECT_EQ(*m_manager->m_usedLayers.At(0), &node.GetRenderLayer());
    m_manager->BeginFrame();
    node.RemoveAllChildren();
}

TEST_F(RenderToSurfacesTest, JobsAreQueuedOncePerFrameOnTheirPass)
{
    struct Case {
        int32_t deferredLighting;
        std::initializer_list<int32_t> passes;
        int32_t pass;       // the pass the job lands on; 0: none
        bool gBufferJob;
    };
    const Case cases[] = {
        {1, {1, -5}, -5, true},
        {0, {1, -5}, 1, false},
        {1, {1}, 1, false}, // without pass -5 the colour is projected
        {0, {-5}, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.deferredLighting * 10 + c.pass);
        Fwd::RenderToSurfacesNode node;
        node.SetEndTime(1000.0);
        node.m_deferredLighting = c.deferredLighting;
        Visit(node, true, c.passes, 2);
        EXPECT_EQ(node.GetRenderLayer().m_usageRefCount, 1);
        EXPECT_EQ(node.GetRenderLayer().m_deferred, c.deferredLighting);
        Fwd::RenderJob* job = c.gBufferJob ? static_cast<Fwd::RenderJob*>(node.GetGBuffersJob())
                                           : static_cast<Fwd::RenderJob*>(node.GetSurfacesJob());
        if (c.pass == 0) {
            EXPECT_EQ(node.GetSurfacesJob()->m_usageRefCount + node.GetGBuffersJob()->m_usageRefCount, 0u);
        } else {
            Fwd::RenderPass* pass = m_manager->FindRenderPass(c.pass);
            ASSERT_EQ(pass->m_postJobs.GetCount(), 1u);
            EXPECT_EQ(*pass->m_postJobs.At(0), job);
            EXPECT_EQ(job->m_usageRefCount, 1u);
        }
        m_manager->BeginFrame();
    }
}

TEST_F(RenderToSurfacesTest, ProjectorViewsFollowTheCameraChildren)
{
    Fwd::RenderToSurfacesNode node;
    node.SetEndTime(1000.0);
    node.m_width = 32;
    node.m_height = 16;
    // No cameras: a 90-degree projector of aspect 1 along the node.
    Visit(node, true, {1});
    EXPECT_EQ(node.GetMultiViewSet().m_count, 0);
    EXPECT_TRUE(Near(node.GetView(), Core::Matrix4()));
    EXPECT_TRUE(Near(node.GetProjection(), Core::Matrix4::PerspectiveFov(kQuarterTurn, 1.0f, 0.1f, 1000.0f)));
    EXPECT_EQ(node.GetRenderLayer().m_cameraOverride, &node.GetCamera());

    // One camera: a single view with its matrices.
    Scenegraph::CameraNode first;
    first.SetEndTime(1000.0);
    first.m_view = Core::Matrix4::RotationY(0.5f);
    first.m_projection = Core::Matrix4::PerspectiveFov(0.8f, 2.0f, 0.5f, 50.0f);
    node.AddChild(&first);
    Visit(node, true, {1});
    EXPECT_EQ(node.GetMultiViewSet().m_count, 0);
    EXPECT_TRUE(Near(node.GetView(), first.m_view));
    EXPECT_TRUE(Near(node.GetProjection(), first.m_projection));
    EXPECT_TRUE(Near(node.GetCamera().m_projection, first.m_projection));

    // Two cameras: two views side by side.
    Scenegraph::CameraNode second;
    second.SetEndTime(1000.0);
    second.m_view = Core::Matrix4::RotationY(-0.5f);
    node.AddChild(&second);
    Visit(node, true, {1});
    const Fwd::MultiViewSet& set = node.GetMultiViewSet();
    ASSERT_EQ(set.m_count, 2);
    EXPECT_EQ(set.m_cube, 0);
    EXPECT_TRUE(Near(set.m_viewTransforms[1], second.m_view));
    EXPECT_TRUE(Near(set.m_viewProjections[0], first.m_view * first.m_projection));
    EXPECT_EQ(set.m_viewports[0].m_x, 0.0f);
    EXPECT_EQ(set.m_viewports[1].m_x, 32.0f);
    EXPECT_EQ(set.m_viewports[1].m_y, 0.0f);
    EXPECT_EQ(set.m_viewports[1].m_width, 32.0f);
    EXPECT_EQ(set.m_viewports[1].m_height, 16.0f);
    EXPECT_EQ(node.GetRenderLayer().m_multiViewSet.m_count, 2);

    // A disabled camera does not count.
    second.m_enabled = 0;
    Visit(node, true, {1});
    EXPECT_EQ(node.GetMultiViewSet().m_count, 0);
    m_manager->BeginFrame();
    node.RemoveAllChildren();
}

TEST_F(RenderToSurfacesTest, CubeFacesLieFourAcrossAndTwoDown)
{
    Fwd::RenderToSurfacesNode node;
    node.SetEndTime(1000.0);
    node.m_use360 = 1;
    node.m_height = 16;
    Visit(node, true, {1});
    const Fwd::MultiViewSet& set = node.GetMultiViewSet();
    ASSERT_EQ(set.m_count, 6);
    EXPECT_EQ(set.m_cube, 1);
    EXPECT_EQ(set.m_viewWidth, 16);
    for (int32_t i = 0; i < 6; ++i) {
        EXPECT_EQ(set.m_viewports[i].m_x, static_cast<float>((i % 4) * 16)) << i;
        EXPECT_EQ(set.m_viewports[i].m_y, static_cast<float>((i / 4) * 16)) << i;
        EXPECT_EQ(set.m_viewports[i].m_width, 16.0f);
    }
    // Each face looks along its axis: the direction lands on the face's view axis (+z).
    const Core::Vector3 directions[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (uint32_t i = 0; i < 6; ++i) {
        const Core::Matrix4& view = set.m_viewTransforms[i];
        const Core::Vector3& d = directions[i];
        const float z = d.x * view.m[0][2] + d.y * view.m[1][2] + d.z * view.m[2][2];
        EXPECT_NEAR(z, 1.0f, 1e-5f) << i;
        EXPECT_TRUE(Near(view, Fwd::RenderToSurfacesNode::CubeFaceView(i)));
    }
    m_manager->BeginFrame();
}

TEST_F(RenderToSurfacesTest, TargetSurfacesAcceptObjectNodes)
{
    Fwd::RenderToSurfacesNode node;
    Core::NodeInput* buffer[8];
    Scenegraph::InputList inputs(buffer, 8);
    node.GetInputs(inputs);
    ASSERT_GT(inputs.GetStoredCount(), 0u);
    const Core::NodeInput* surfaces = inputs.At(0);
    EXPECT_STREQ(surfaces->GetName(), "Target Surfaces");
    EXPECT_TRUE(surfaces->AcceptsType(Fwd::ObjectNode::kTypeId));
    EXPECT_FALSE(surfaces->AcceptsType(Scenegraph::LightNode::kTypeId));
}

TEST_F(RenderToSurfacesTest, PostProcessChildrenWorkOnTheProjectedCopy)
{
    Fwd::RenderToSurfacesNode node;
    node.SetEndTime(1000.0);
    node.m_width = node.m_height = kSize;
    GreenPostProcess post;
    GreenPostProcess disabled;
    disabled.m_enabled = 0;
    node.AddChild(&post);
    node.AddChild(&disabled);
    const float blue[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    const float red[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    Fwd::RenderLayer main;
    main.m_compositionBuffer = Target(Gpu::FORMAT_R8G8B8A8_UNORM, blue);
    main.m_depthStencil = Depth(0.5f);
    main.m_usageRefCount = 1;
    m_manager->BeginFrame();
    m_manager->m_deferredShading = 1;
    m_context.Reset();
    m_context.m_renderManager = m_manager;
    m_context.m_time = m_context.m_globalTime = kTime;
    m_manager->GetRenderPass(1);
    m_manager->AddUsedRenderLayer(&main);
    node.Update(nullptr, &m_context, m_manager);
    node.GetRenderLayer().m_compositionBuffer = Target(Gpu::FORMAT_R8G8B8A8_UNORM, red);
    Fwd::RunRenderJobs(m_manager->FindRenderPass(1)->m_postJobs, m_context, *m_manager);
    EXPECT_EQ(post.m_applied, 1);
    EXPECT_EQ(disabled.m_applied, 0);
    // The post effect's image is projected, and its target went back with the copy: only the
    // main layer's new composition target stays borrowed besides the depth.
    EXPECT_EQ(Texel(main.m_compositionBuffer, 32, 32), (std::vector<float>{0.0f, 1.0f, 0.0f, 1.0f}));
    EXPECT_EQ(Texel(main.m_compositionBuffer, 4, 4), (std::vector<float>{0.0f, 0.0f, 1.0f, 1.0f}));
    EXPECT_EQ(Cache()->GetLockedMemorySizeKB(), 32u);
    m_manager->BeginFrame();
    m_device->GetDeviceContext()->ClearState();
    main.m_usageRefCount = 0;
    GiveBack(main.m_compositionBuffer);
    Cache()->UnlockDepthStencil(main.m_depthStencil);
    main.m_depthStencil = nullptr;
    node.RemoveAllChildren();
}

TEST_F(RenderToSurfacesTest, TheColourLandsOnTheSurfacesTheProjectorSeesOnTheFirstSampleOnly)
{
    Fwd::RenderToSurfacesNode node;
    node.SetEndTime(1000.0);
    node.m_width = node.m_height = kSize;
    const float blue[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    const float red[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    // The main layer, given by hand: surfaces at depth 0.5 everywhere, seen through an
    // identity camera, so a pixel's surface lies at (x, y, 0.5) in clip units.
    Fwd::RenderLayer main;
    main.m_compositionBuffer = Target(Gpu::FORMAT_R8G8B8A8_UNORM, blue);
    main.m_depthStencil = Depth(0.5f);
    main.m_usageRefCount = 1; // the test's own usage keeps the targets over the frames
    for (uint32_t sample : {1u, 0u}) {
        SCOPED_TRACE(sample);
        m_manager->BeginFrame();
        m_manager->m_deferredShading = 1;
        m_context.Reset();
        m_context.m_renderManager = m_manager;
        m_context.m_time = m_context.m_globalTime = kTime;
        m_manager->GetRenderPass(1);
        m_manager->AddUsedRenderLayer(&main);
        node.Update(nullptr, &m_context, m_manager);
        // The node's layer as its passes would leave it: red everywhere.
        node.GetRenderLayer().m_compositionBuffer = Target(Gpu::FORMAT_R8G8B8A8_UNORM, red);
        m_context.AccumulatedSamples() = sample;
        D3D11::RenderTarget* before = main.m_compositionBuffer;
        Fwd::RunRenderJobs(m_manager->FindRenderPass(1)->m_postJobs, m_context, *m_manager);
        if (sample != 0) {
            EXPECT_EQ(main.m_compositionBuffer, before);
            GiveBack(node.GetRenderLayer().m_compositionBuffer);
            continue;
        }
        EXPECT_NE(main.m_compositionBuffer, before);
        EXPECT_EQ(node.GetRenderLayer().m_compositionBuffer, nullptr);
    }
    // The 90-degree projector from the origin sees x and y within +-0.5 at depth 0.5: the
    // middle half of the view.
    const std::vector<float> centre = Texel(main.m_compositionBuffer, 32, 32);
    const std::vector<float> inside = Texel(main.m_compositionBuffer, 20, 44);
    const std::vector<float> corner = Texel(main.m_compositionBuffer, 4, 4);
    EXPECT_EQ(centre, (std::vector<float>{1.0f, 0.0f, 0.0f, 1.0f}));
    EXPECT_EQ(inside, (std::vector<float>{1.0f, 0.0f, 0.0f, 1.0f}));
    EXPECT_EQ(corner, (std::vector<float>{0.0f, 0.0f, 1.0f, 1.0f}));
    m_manager->BeginFrame();
    m_device->GetDeviceContext()->ClearState();
    main.m_usageRefCount = 0;
    GiveBack(main.m_compositionBuffer);
    Cache()->UnlockDepthStencil(main.m_depthStencil);
    main.m_depthStencil = nullptr;
}

TEST_F(RenderToSurfacesTest, TheGBufferMergeReplacesTheLayersTargets)
{
    Fwd::RenderToSurfacesNode node;
    node.SetEndTime(1000.0);
    node.m_width = node.m_height = kSize;
    node.m_deferredLighting = 1;
    const float grey[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    const float up[4] = {0.0f, 1.0f, 0.0f, 1.0f};      // material 0
    const float lit[4] = {0.2f, 0.2f, 0.2f, 1.0f};
    const float green[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    const float content[4] = {0.0f, 0.0f, 1.0f, 4.0f}; // material 3
    const float shiny[4] = {1.0f, 1.0f, 1.0f, 1.0f};

    const uint64_t lockedAtStart = Cache()->GetLockedMemorySizeKB();
    Fwd::RenderLayer main;
    main.m_colourBuffer = Target(Gpu::FORMAT_R8G8B8A8_UNORM, grey);
    main.m_normalBuffer = Target(Gpu::FORMAT_R16G16B16A16_FLOAT, up);
    main.m_specularBuffer = Target(Gpu::FORMAT_R8G8B8A8_UNORM, lit);
    main.m_faceNormalBuffer = Target(Gpu::FORMAT_R8G8B8A8_UNORM, grey);
    main.m_depthStencil = Depth(0.5f);

    m_manager->BeginFrame();
    m_manager->m_deferredShading = 1;
    m_context.Reset();
    m_context.m_renderManager = m_manager;
    m_context.m_time = m_context.m_globalTime = kTime;
    m_manager->GetRenderPass(1);
    m_manager->GetRenderPass(-5);
    m_manager->AddUsedRenderLayer(&main);
    node.Update(nullptr, &m_context, m_manager);
    Fwd::RenderPass* gBufferPass = m_manager->FindRenderPass(-5);
    ASSERT_EQ(gBufferPass->m_postJobs.GetCount(), 1u);

    // Without the node layer's G-buffer nothing happens.
    D3D11::RenderTarget* colour = main.m_colourBuffer;
    Fwd::RunRenderJobs(gBufferPass->m_postJobs, m_context, *m_manager);
    EXPECT_EQ(main.m_colourBuffer, colour);

    // The node layer's G-buffer, given by hand: content everywhere at depth 0.25.
    Fwd::RenderToSurfacesRenderLayer& own = node.GetRenderLayer();
    own.m_colourBuffer = Target(Gpu::FORMAT_R8G8B8A8_UNORM, green);
    own.m_normalBuffer = Target(Gpu::FORMAT_R16G16B16A16_FLOAT, content);
    own.m_specularBuffer = Target(Gpu::FORMAT_R8G8B8A8_UNORM, shiny);
    own.m_faceNormalBuffer = Target(Gpu::FORMAT_R8G8B8A8_UNORM, grey);
    own.m_depthStencil = Depth(0.25f);
    const uint64_t lockedWithNode = Cache()->GetLockedMemorySizeKB();
    D3D11::RenderTarget* old[4] = {main.m_colourBuffer, main.m_normalBuffer, main.m_specularBuffer,
                                   main.m_faceNormalBuffer};
    Fwd::RunRenderJobs(gBufferPass->m_postJobs, m_context, *m_manager);
    for (D3D11::RenderTarget* target : {main.m_colourBuffer, main.m_normalBuffer, main.m_specularBuffer,
                                        main.m_faceNormalBuffer})
        for (D3D11::RenderTarget* previous : old)
            EXPECT_NE(target, previous);
    // Four targets replaced, a world-position target (64 x 64 x 16 bytes) added: the layer
    // has depth.
    ASSERT_NE(main.m_worldSpacePositionBuffer, nullptr);
    EXPECT_EQ(Cache()->GetLockedMemorySizeKB(), lockedWithNode + 64);

    // Inside the projector the content's albedo and material, outside the surface's own.
    EXPECT_EQ(Texel(main.m_colourBuffer, 32, 32), (std::vector<float>{0.0f, 1.0f, 0.0f, 1.0f}));
    EXPECT_EQ(Texel(main.m_specularBuffer, 32, 32), (std::vector<float>{1.0f, 1.0f, 1.0f, 1.0f}));
    const std::vector<float> outside = Texel(main.m_colourBuffer, 3, 3);
    EXPECT_NEAR(outside[0], 0.5f, 0.01f);
    EXPECT_NEAR(outside[1], 0.5f, 0.01f);
    const std::vector<float> position = Texel(main.m_worldSpacePositionBuffer, 32, 32);
    EXPECT_NEAR(position[2], 0.5f, 1e-3f);
    EXPECT_EQ(position[3], 1.0f);

    m_manager->BeginFrame();
    m_device->GetDeviceContext()->ClearState();
    for (D3D11::RenderTarget** slot : {&main.m_colourBuffer, &main.m_normalBuffer, &main.m_specularBuffer,
                                       &main.m_faceNormalBuffer, &main.m_worldSpacePositionBuffer, &own.m_colourBuffer,
                                       &own.m_normalBuffer, &own.m_specularBuffer, &own.m_faceNormalBuffer})
        GiveBack(*slot);
    Cache()->UnlockDepthStencil(own.m_depthStencil);
    own.m_depthStencil = nullptr;
    Cache()->UnlockDepthStencil(main.m_depthStencil);
    main.m_depthStencil = nullptr;
    EXPECT_EQ(Cache()->GetLockedMemorySizeKB(), lockedAtStart);
}

TEST_F(RenderToSurfacesTest, The360FacesLandOnTheSurfacesAroundTheNode)
{
    Fwd::RenderToSurfacesNode node;
    node.SetEndTime(1000.0);
    node.m_use360 = 1;
    node.m_height = 16;
    node.m_width = 64;
    const float blue[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    Fwd::RenderLayer main;
    main.m_compositionBuffer = Target(Gpu::FORMAT_R8G8B8A8_UNORM, blue);
    main.m_depthStencil = Depth(0.5f);
    main.m_usageRefCount = 1; // the test's own usage keeps the targets over the frames
    m_manager->BeginFrame();
    m_manager->m_deferredShading = 1;
    m_context.Reset();
    m_context.m_renderManager = m_manager;
    m_context.m_time = m_context.m_globalTime = kTime;
    m_manager->GetRenderPass(1);
    m_manager->AddUsedRenderLayer(&main);
    node.Update(nullptr, &m_context, m_manager);

    // The rendered atlas: faces of 16 x 16, 4 across and 2 down, face i in grey 32 i.
    D3D11::RenderTarget* atlas = Cache()->LockRenderTarget(64, 32, Gpu::FORMAT_R8G8B8A8_UNORM, 1);
    std::vector<uint8_t> pixels(64 * 32 * 4, 0);
    for (uint32_t y = 0; y < 32; ++y)
        for (uint32_t x = 0; x < 64; ++x) {
            const uint32_t face = (y / 16) * 4 + x / 16;
            uint8_t* p = &pixels[(y * 64 + x) * 4];
            p[0] = p[1] = p[2] = static_cast<uint8_t>(face < 6 ? face * 32 : 255);
            p[3] = 255;
        }
    m_device->GetDeviceContext()->UpdateSubresource(atlas->GetTexture()->GetTexture2D(), 0, nullptr, pixels.data(),
                                                    64 * 4, 0);
    node.GetRenderLayer().m_compositionBuffer = atlas;
    Fwd::RunRenderJobs(m_manager->FindRenderPass(1)->m_postJobs, m_context, *m_manager);

    // Surfaces at (x, y, 0.5): the middle faces +z (face 4), the left and right edges -x and
    // +x (faces 1 and 0), the top and bottom edges +y and -y (faces 2 and 3).
    struct Probe {
        int x, y;
        uint32_t face;
    };
    for (const Probe& probe : {Probe{32, 32, 4}, Probe{1, 32, 1}, Probe{62, 32, 0}, Probe{32, 1, 2}, Probe{32, 62, 3}}) {
        const std::vector<float> texel = Texel(main.m_compositionBuffer, probe.x, probe.y);
        EXPECT_NEAR(texel[0], probe.face * 32 / 255.0f, 0.01f) << probe.x << "," << probe.y;
        EXPECT_EQ(texel[2], texel[0]);
    }
    m_manager->BeginFrame();
    m_device->GetDeviceContext()->ClearState();
    main.m_usageRefCount = 0;
    GiveBack(main.m_compositionBuffer);
    Cache()->UnlockDepthStencil(main.m_depthStencil);
    main.m_depthStencil = nullptr;
}

} // namespace RenderToSurfacesNodeTests
