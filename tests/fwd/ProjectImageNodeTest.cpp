#include "fwd/ProjectImageNode.h"

#include "d3d11/DepthStencil.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/Texture.h"
#include "fwd/BaseShader.h"
#include "fwd/ObjectLoaderHandler.h"
#include "fwd/ObjectNode.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderLayer.h"
#include "fwd/RenderManager.h"
#include "fwd/RenderPass.h"
#include "fwd/VideoProcessingBaseNode.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Format.h"
#include "platform/gpu/Resource.h"
#include "scenegraph/Node.h"

#include "FwdGpuTest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The file's helpers and aliases stay in a namespace of their own, apart from the other
// sources compiled with it.
namespace ProjectImageNodeTests {

namespace Fwd = Orvane::Fwd;
namespace Core = Orvane::Core;
namespace D3D11 = Orvane::D3D11;
namespace Gpu = Orvane::Gpu;
namespace Scenegraph = Orvane::Scenegraph;

namespace {

constexpr int32_t kSize = 64;

// x and y pass through, z / 10 becomes the depth: the surface at depth 0.5 lies at z = 5.
Core::Matrix4 FlatProjection()
{
    return Core::Matrix4(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0.1f, 0, 0, 0, 0, 1);
}

// An image node of the test: answers the texture it is given (null: none).
class TestImageNode : public Fwd::VideoProcessingBaseNode {
public:
    TestImageNode() { SetEndTime(1000.0); }
    D3D11::Texture* GetOutputTexture() const override { return m_texture; }
    D3D11::Texture* m_texture = nullptr;
};

// Records the techniques the shaders select.
class TechniqueHook : public Fwd::ShaderTestHook {
public:
    void OnShaderEvent(const Fwd::ShaderEvent& event) override
    {
        if (event.m_kind == Fwd::ShaderEvent::kSelectTechnique)
            m_techniques.emplace_back(event.m_key);
        if (event.m_kind == Fwd::ShaderEvent::kDraw)
            ++m_draws;
    }
    std::vector<std::string> m_techniques;
    int m_draws = 0;
};

// Empties the manager's frame lists before the test's nodes, whose jobs they count, go.
class FrameEnd {
public:
    explicit FrameEnd(Fwd::RenderManager* manager) : m_manager(manager) {}
    ~FrameEnd() { m_manager->BeginFrame(); }

private:
    Fwd::RenderManager* m_manager;
};

class ProjectImageTest : public Orvane::Test::FwdGpuTest {
public:
    void SetUp() override
    {
        FwdGpuTest::SetUp();
        m_manager = new Fwd::RenderManager();
    }
    void TearDown() override
    {
        Fwd::BaseShader::SetTestHook(nullptr);
        m_device->GetDeviceContext()->ClearState();
        m_manager->BeginFrame();
        m_manager->Release();
        FwdGpuTest::TearDown();
    }

    // A frame of a 64 x 64 view, with or without the G-buffer pass.
    void BeginFrame(bool deferred)
    {
        m_manager->BeginFrame();
        m_context.Reset();
        m_context.m_renderManager = m_manager;
        m_context.m_outputRect = m_context.m_viewportRect = Fwd::PixelRect{0, 0, kSize, kSize};
        m_context.m_time = m_context.m_globalTime = 1.0;
        m_context.m_view = Core::Matrix4();
        m_context.m_projection = FlatProjection();
        m_context.UpdateViewProjectionMatrices();
        if (deferred)
            m_manager->GetRenderPass(Fwd::RenderPass::kDeferredGBuffer);
        m_manager->GetRenderPass(Fwd::RenderPass::kForwardColour);
    }

    // The layer's targets, given by hand: composition cleared to dark grey, depth cleared to
    // 0.5 (a surface at z = 5 over the whole view), world positions cleared to `position`
    // when asked for.
    void GiveTargets(Fwd::RenderLayer& layer, bool worldPositions, const float position[4])
    {
        D3D11::RenderTargetCache* cache = Cache();
        layer.m_compositionBuffer = cache->LockRenderTarget(kSize, kSize, Gpu::FORMAT_R8G8B8A8_UNORM, 1);
        layer.m_compositionBuffer->Clear(0xFF404040u);
        layer.m_depthStencil = cache->LockDepthStencil(kSize, kSize, Gpu::FORMAT_D24_UNORM_S8_UINT, 1);
        m_device->GetDeviceContext()->ClearDepthStencilView(layer.m_depthStencil->GetView(),
                                                            Gpu::CLEAR_DEPTH | Gpu::CLEAR_STENCIL, 0.5f, 0);
        if (worldPositions) {
            layer.m_worldSpacePositionBuffer =
                cache->LockRenderTarget(kSize, kSize, Gpu::FORMAT_R32G32B32A32_FLOAT, 1);
            m_device->GetDeviceContext()->ClearRenderTargetView(layer.m_worldSpacePositionBuffer->GetView(), position);
        }
    }
    // Ends the frame (the manager lets go of the layer) and gives the targets back.
    void TakeTargets(Fwd::RenderLayer& layer)
    {
        m_manager->BeginFrame();
        if (layer.m_depthStencil)
            Cache()->UnlockDepthStencil(layer.m_depthStencil);
        if (layer.m_worldSpacePositionBuffer)
            Cache()->UnlockRenderTarget(layer.m_worldSpacePositionBuffer);
        layer.m_depthStencil = nullptr;
        layer.m_worldSpacePositionBuffer = nullptr;
        layer.ReleaseTargets();
    }

    // Submits the node and runs the G-buffer pass's post jobs.
    void Project(Fwd::ProjectImageNode& node)
    {
        node.EvaluateEnvelopes(m_context, 1.0, 0);
        node.Submit(m_context, *m_manager);
        if (Fwd::RenderPass* pass = m_manager->FindRenderPass(Fwd::RenderPass::kDeferredGBuffer))
            Fwd::RunRenderJobs(pass->m_postJobs, m_context, *m_manager);
    }

    std::vector<uint8_t> Composition(const Fwd::RenderLayer& layer) const
    {
        return ReadBack(layer.m_compositionBuffer->GetTexture()->GetTexture2D());
    }
    static std::vector<uint8_t> PixelAt(const std::vector<uint8_t>& pixels, int x, int y)
    {
        const size_t i = (static_cast<size_t>(y) * kSize + x) * 4;
        return {pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]};
    }

    Fwd::RenderManager* m_manager = nullptr;
    Fwd::RenderContext m_context;
};

// The projector's box: x and y from -0.5 to 0.5, z from 4 to 6.
Core::Matrix4 ProjectorBox()
{
    Core::Matrix4 world = Core::Matrix4::Scaling(0.5f, 0.5f, 1.0f);
    world.SetTranslation(0.0f, 0.0f, 5.0f);
    return world;
}

const std::vector<uint8_t> kRed{255, 0, 0, 255};
const std::vector<uint8_t> kGrey{64, 64, 64, 255};

} // namespace

TEST_F(ProjectImageTest, QueuesItsJobAfterTheGBufferPassOnlyInDeferredFrames)
{
    Fwd::ProjectImageNode node;
    FrameEnd frameEnd(m_manager);
    EXPECT_TRUE(node.IsKindOf(Scenegraph::Node::kTypeId));
    EXPECT_EQ(node.GetJob()->GetPriority(), 45000);

    BeginFrame(false);
    node.Submit(m_context, *m_manager);
    EXPECT_EQ(node.GetJob()->m_usageRefCount, 0u);
    EXPECT_EQ(m_manager->m_preRenderJobs.GetCount(), 0u);
    EXPECT_EQ(m_manager->m_postRenderJobs.GetCount(), 0u);
    EXPECT_EQ(m_manager->FindRenderPass(Fwd::RenderPass::kForwardColour)->m_postJobs.GetCount(), 0u);

    BeginFrame(true);
    node.Submit(m_context, *m_manager);
    Fwd::RenderPass* gBuffer = m_manager->FindRenderPass(Fwd::RenderPass::kDeferredGBuffer);
    ASSERT_EQ(gBuffer->m_postJobs.GetCount(), 1u);
    EXPECT_EQ(*gBuffer->m_postJobs.At(0), node.GetJob());
    EXPECT_EQ(m_manager->m_preRenderJobs.GetCount(), 0u);
    EXPECT_NE(node.GetCurrentShader(), nullptr);

    // A disabled node queues nothing.
    BeginFrame(true);
    node.m_enabled = 0;
    node.Submit(m_context, *m_manager);
    EXPECT_EQ(m_manager->FindRenderPass(Fwd::RenderPass::kDeferredGBuffer)->m_postJobs.GetCount(), 0u);
}

TEST_F(ProjectImageTest, TheLastVideoNodeThatYieldsATextureWinsElseTheOwnImage)
{
    Fwd::ProjectImageNode node;
    FrameEnd frameEnd(m_manager);
    auto* a = new D3D11::Texture();
    auto* b = new D3D11::Texture();
    auto* own = new D3D11::Texture();
    TestImageNode first;
    TestImageNode second;
    TestImageNode empty;
    first.m_texture = a;
    second.m_texture = b;
    BeginFrame(true);

    EXPECT_EQ(node.FindImage(m_context), nullptr);
    node.m_image = own;
    EXPECT_EQ(node.FindImage(m_context), own);
    node.GetVideoNodeInput().Connect(&empty);
    EXPECT_EQ(node.FindImage(m_context), own);
    node.GetVideoNodeInput().Connect(&first);
    node.GetVideoNodeInput().Connect(&second);
    node.GetVideoNodeInput().Connect(&empty);
    EXPECT_EQ(node.FindImage(m_context), b);
    // An inactive source yields nothing.
    second.m_flags &= ~Core::BaseNode::kFlagActive;
    EXPECT_EQ(node.FindImage(m_context), a);
    node.GetVideoNodeInput().DisconnectAll();
    a->Release();
    b->Release();
    own->Release();
}

TEST_F(ProjectImageTest, TheImageLandsInsideTheBoxOnly)
{
    Fwd::ProjectImageNode node;
    FrameEnd frameEnd(m_manager);
    D3D11::Texture* white = node.GetDefaultTexture();
    ASSERT_NE(white, nullptr);
    node.m_image = white;
    node.m_colour[1] = node.m_colour[2] = 0.0f; // red
    node.m_world = ProjectorBox();

    TechniqueHook hook;
    Fwd::BaseShader::SetTestHook(&hook);
    Fwd::RenderLayer layer;
    BeginFrame(true);
    GiveTargets(layer, false, nullptr);
    m_manager->AddUsedRenderLayer(&layer);
    Project(node);
    Fwd::BaseShader::SetTestHook(nullptr);
    EXPECT_EQ(hook.m_draws, 1);
    ASSERT_FALSE(hook.m_techniques.empty());
    EXPECT_EQ(hook.m_techniques.back(), "ProjectImage");

    const std::vector<uint8_t> pixels = Composition(layer);
    // The box covers x and y from -0.5 to 0.5: pixels 16 to 47.
    for (int y : {2, 14, 17, 32, 46, 49, 61})
        for (int x : {2, 14, 17, 32, 46, 49, 61}) {
            SCOPED_TRACE(testing::Message() << x << ", " << y);
            const bool inside = x >= 16 && x < 48 && y >= 16 && y < 48;
            EXPECT_EQ(PixelAt(pixels, x, y), inside ? kRed : kGrey);
        }
    TakeTargets(layer);
}

TEST_F(ProjectImageTest, AWorldPositionTargetSelectsTheWorldTechnique)
{
    Fwd::ProjectImageNode node;
    FrameEnd frameEnd(m_manager);
    D3D11::Texture* white = node.GetDefaultTexture();
    node.m_image = white;
    node.m_colour[1] = node.m_colour[2] = 0.0f;
    node.m_world = ProjectorBox();

    // Every pixel shows the same point: inside the box, then outside it.
    const float inside[4] = {0.2f, -0.1f, 5.5f, 1.0f};
    const float outside[4] = {0.7f, 0.0f, 5.0f, 1.0f};
    for (const float* position : {inside, outside}) {
        TechniqueHook hook;
        Fwd::BaseShader::SetTestHook(&hook);
        Fwd::RenderLayer layer;
        BeginFrame(true);
        GiveTargets(layer, true, position);
        m_manager->AddUsedRenderLayer(&layer);
        Project(node);
        Fwd::BaseShader::SetTestHook(nullptr);
        ASSERT_FALSE(hook.m_techniques.empty());
        EXPECT_EQ(hook.m_techniques.back(), "ProjectImageWorld");
        const std::vector<uint8_t> pixels = Composition(layer);
        for (int xy : {3, 32, 60})
            EXPECT_EQ(PixelAt(pixels, xy, xy), position == inside ? kRed : kGrey);
        TakeTargets(layer);
    }
}

TEST_F(ProjectImageTest, BlendModesAboveElevenUseBlendStateEleven)
{
    Fwd::ProjectImageNode node;
    FrameEnd frameEnd(m_manager);
    D3D11::Texture* white = node.GetDefaultTexture();
    node.m_image = white;
    node.m_world = ProjectorBox();
    // Blend state 11 subtracts the frame's colour from the image's: 1 - 0.25 on grey.
    // Blend state 0 replaces.
    const struct {
        int32_t m_mode;
        uint8_t m_value;
    } cases[] = {{14, 191}, {11, 191}, {0, 255}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.m_mode);
        node.m_blendMode = c.m_mode;
        Fwd::RenderLayer layer;
        BeginFrame(true);
        GiveTargets(layer, false, nullptr);
        m_manager->AddUsedRenderLayer(&layer);
        Project(node);
        const std::vector<uint8_t> pixels = Composition(layer);
        const std::vector<uint8_t> centre = PixelAt(pixels, 32, 32);
        EXPECT_NEAR(centre[0], c.m_value, 1);
        EXPECT_NEAR(centre[1], c.m_value, 1);
        EXPECT_EQ(PixelAt(pixels, 2, 2), kGrey);
        TakeTargets(layer);
    }
}

TEST_F(ProjectImageTest, WithoutAPieceTheProjectionEndsSilently)
{
    Fwd::ProjectImageNode node;
    FrameEnd frameEnd(m_manager);
    D3D11::Texture* white = node.GetDefaultTexture();
    node.m_world = ProjectorBox();
    TechniqueHook hook;
    Fwd::BaseShader::SetTestHook(&hook);

    // No image.
    Fwd::RenderLayer layer;
    BeginFrame(true);
    GiveTargets(layer, false, nullptr);
    m_manager->AddUsedRenderLayer(&layer);
    Project(node);
    EXPECT_EQ(hook.m_draws, 0);
    TakeTargets(layer);

    // No used layer.
    node.m_image = white;
    BeginFrame(true);
    Project(node);
    EXPECT_EQ(hook.m_draws, 0);

    // A layer without a composition target.
    Fwd::RenderLayer bare;
    BeginFrame(true);
    GiveTargets(bare, false, nullptr);
    Cache()->UnlockRenderTarget(bare.m_compositionBuffer);
    bare.m_compositionBuffer = nullptr;
    m_manager->AddUsedRenderLayer(&bare);
    Project(node);
    EXPECT_EQ(hook.m_draws, 0);
    TakeTargets(bare);
    Fwd::BaseShader::SetTestHook(nullptr);
}

TEST_F(ProjectImageTest, SharedObjectsLiveWhileAnyNodeDoes)
{
    EXPECT_EQ(Fwd::ObjectLoaderHandler::GetCurrent(), nullptr);
    auto* a = new Fwd::ProjectImageNode();
    Fwd::ObjectLoaderHandler* handler = Fwd::ObjectLoaderHandler::GetCurrent();
    ASSERT_NE(handler, nullptr);
    auto* b = new Fwd::ProjectImageNode();
    EXPECT_EQ(Fwd::ObjectLoaderHandler::GetCurrent(), handler);
    ASSERT_NE(a->GetDefaultShader(), nullptr);
    EXPECT_EQ(a->GetDefaultShader(), b->GetDefaultShader());
    EXPECT_EQ(a->GetDefaultTexture(), b->GetDefaultTexture());
    EXPECT_EQ(a->GetDefaultTexture()->GetName(), "_generated_default_texture_");
    EXPECT_EQ(a->GetDefaultShader()->GetRefCount(), 2);
    delete a;
    EXPECT_EQ(b->GetDefaultShader()->GetRefCount(), 1);
    delete b;
    EXPECT_EQ(Fwd::ObjectLoaderHandler::GetCurrent(), nullptr);

    // A new node after the last one makes everything anew.
    Fwd::ProjectImageNode c;
    EXPECT_NE(c.GetDefaultShader(), nullptr);
    EXPECT_EQ(c.GetDefaultShader()->GetRefCount(), 1);
}

TEST_F(ProjectImageTest, TheLoaderHandlersDefaultTextureIsOneOpaqueWhiteTexel)
{
    Fwd::ObjectLoaderHandler* handler = Fwd::ObjectLoaderHandler::Acquire();
    EXPECT_EQ(Fwd::ObjectLoaderHandler::Acquire(), handler);
    EXPECT_EQ(handler->GetRefCount(), 2);
    handler->Release();
    D3D11::Texture* texture = handler->GetDefaultTexture();
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(handler->GetDefaultTexture(), texture);
    EXPECT_EQ(texture->GetRefCount(), 3); // the handler's and the two callers'
    EXPECT_EQ(texture->GetDesc().Width, 1u);
    EXPECT_EQ(texture->GetDesc().Format, static_cast<uint32_t>(Gpu::FORMAT_B8G8R8A8_UNORM));
    EXPECT_EQ(ReadBack(texture->GetTexture2D()), (std::vector<uint8_t>{255, 255, 255, 255}));
    texture->Release();
    texture->Release();
    handler->Release();
    EXPECT_EQ(Fwd::ObjectLoaderHandler::GetCurrent(), nullptr);
}

TEST(ObjectNodeKind, ObjectNodesAreTransformNodesOfTheObjectKind)
{
    Fwd::ObjectNode node;
    EXPECT_EQ(node.GetTypeId(), 633u);
    EXPECT_TRUE(node.IsKindOf(211));
    EXPECT_TRUE(node.IsKindOf(Scenegraph::Node::kTypeId));
    Scenegraph::Node plain;
    EXPECT_FALSE(plain.IsKindOf(Fwd::ObjectNode::kTypeId));
}

} // namespace ProjectImageNodeTests
