#include "fwd/ApplyBakedLightmapNode.h"

#include "FXBase/Resource/BakedLightmapAnimation.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/Texture.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderManager.h"
#include "fwd/RenderToTextureNode.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Format.h"
#include "platform/gpu/Resource.h"
#include "scenegraph/BaseCameraNode.h"
#include "scenegraph/Node.h"

#include "FwdGpuTest.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

// The file's helpers and aliases stay in a namespace of their own, apart from the other
// sources compiled with it.
namespace ApplyBakedLightmapNodeTests {

namespace Fwd = Orvane::Fwd;
namespace Core = Orvane::Core;
namespace FXBase = Orvane::FXBase;
namespace Gpu = Orvane::Gpu;
namespace Scenegraph = Orvane::Scenegraph;

namespace {

// Records the projected-lightmap texture its subtree sees.
class Probe : public Scenegraph::Node {
public:
    Probe() { SetEndTime(1000.0); }
    void Submit(Scenegraph::RenderContext& context, Scenegraph::BaseRenderManager&) override
    {
        m_seen = context.m_projectedLightmap;
        ++m_visits;
    }
    Core::BaseTexture* m_seen = nullptr;
    int m_visits = 0;
};

// An animation of frames whose pixels count up from a first value.
FXBase::BakedLightmapAnimation* MakeAnimation(uint32_t width, uint32_t height, uint8_t first,
                                              const Core::Matrix4& projection)
{
    auto* animation = new FXBase::BakedLightmapAnimation();
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<uint8_t>(first + i);
    EXPECT_TRUE(animation->SetFrames(width, height, 30.0f, pixels, projection));
    return animation;
}

class ApplyBakedLightmapTest : public Orvane::Test::FwdGpuTest {
public:
    void SetUp() override
    {
        FwdGpuTest::SetUp();
        m_manager = new Fwd::RenderManager();
        m_context.m_renderManager = m_manager;
        m_context.m_time = m_context.m_globalTime = 1.0;
    }
    void TearDown() override
    {
        m_manager->BeginFrame();
        m_manager->Release();
        FwdGpuTest::TearDown();
    }

    Fwd::RenderManager* m_manager = nullptr;
    Fwd::RenderContext m_context;
};

} // namespace

TEST_F(ApplyBakedLightmapTest, ConnectedRenderToTextureSuppliesItsTextureAndMatrix)
{
    Fwd::RenderToTextureNode source;
    source.SetEndTime(1000.0);
    source.m_width = source.m_height = 8;
    Scenegraph::CameraNode camera;
    camera.SetEndTime(1000.0);
    camera.m_projection = Core::Matrix4::PerspectiveFov(1.0f, 1.0f, 0.1f, 10.0f);
    camera.m_view.SetTranslation(0.0f, 1.0f, 2.0f);
    source.AddChild(&camera);
    m_context.m_viewportRect = m_context.m_outputRect = Fwd::PixelRect{0, 0, 8, 8};
    source.Update(nullptr, &m_context, m_manager);
    m_manager->PrepareDrawcalls(m_context);
    m_manager->RunPreRenderJobs(m_context);
    ASSERT_NE(source.GetOutputTexture(), nullptr);

    Fwd::ApplyBakedLightmapNode node;
    // An animation is set too: the connection wins.
    FXBase::BakedLightmapAnimation* animation = MakeAnimation(2, 2, 0, Core::Matrix4());
    node.m_animation = animation;
    node.GetLightmapTextureInput().Connect(&source);
    node.Submit(m_context, *m_manager);
    EXPECT_EQ(node.GetCurrentLightmap(), source.GetOutputTexture());
    EXPECT_EQ(node.GetSourceProjection(), camera.m_view * camera.m_projection);
    EXPECT_EQ(node.GetUploadTexture(), nullptr);

    // A connection of another kind does not count.
    Scenegraph::Node other;
    node.GetLightmapTextureInput().DisconnectAll();
    node.GetLightmapTextureInput().Connect(&other);
    node.Submit(m_context, *m_manager);
    EXPECT_EQ(node.GetCurrentLightmap(), node.GetUploadTexture());
    EXPECT_NE(node.GetUploadTexture(), nullptr);
    animation->Release();
    m_manager->BeginFrame();
    source.RemoveAllChildren();
}

TEST_F(ApplyBakedLightmapTest, AnimationIsUploadedIntoAnR8TextureOfItsSize)
{
    Fwd::ApplyBakedLightmapNode node;
    const Core::Matrix4 projection = Core::Matrix4::PerspectiveFov(0.8f, 1.0f, 0.5f, 20.0f);
    FXBase::BakedLightmapAnimation* first = MakeAnimation(4, 4, 10, projection);
    FXBase::BakedLightmapAnimation* second = MakeAnimation(8, 2, 100, projection);
    const FXBase::BakedLightmapAnimation* animations[] = {first, first, second};
    Orvane::D3D11::Texture* previous = nullptr;
    for (int frame = 0; frame < 3; ++frame) {
        SCOPED_TRACE(frame);
        const FXBase::BakedLightmapAnimation* animation = animations[frame];
        node.m_animation = animation;
        node.Submit(m_context, *m_manager);
        Orvane::D3D11::Texture* texture = node.GetUploadTexture();
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(node.GetCurrentLightmap(), texture);
        const Gpu::Texture2DDesc& desc = texture->GetDesc();
        EXPECT_EQ(desc.Width, animation->GetWidth());
        EXPECT_EQ(desc.Height, animation->GetHeight());
        EXPECT_EQ(desc.Format, 61u);
        EXPECT_EQ(desc.MipLevels, 1u);
        // The same texture while the size holds, a new one once it changes.
        if (frame == 1) {
            EXPECT_EQ(texture, previous);
        }
        if (frame == 2) {
            EXPECT_NE(texture, previous);
        }
        previous = texture;
        const std::vector<uint8_t> pixels = ReadBack(texture->GetTexture2D());
        ASSERT_EQ(pixels.size(), static_cast<size_t>(desc.Width) * desc.Height);
        for (size_t i = 0; i < pixels.size(); ++i)
            EXPECT_EQ(pixels[i], static_cast<uint8_t>((frame == 2 ? 100 : 10) + i)) << i;
        // The projection maps device coordinates to texture coordinates.
        EXPECT_EQ(node.GetSourceProjection(), projection);
        EXPECT_EQ(node.GetLightmapProjection(), projection * Fwd::ApplyBakedLightmapNode::TextureMapping());
    }
    const Core::Matrix4 t = Fwd::ApplyBakedLightmapNode::TextureMapping();
    const Core::Vector4 corners[2] = {Core::Vector4(-1.0f, 1.0f, 0.0f, 1.0f), Core::Vector4(1.0f, -1.0f, 0.0f, 1.0f)};
    const float expected[2][2] = {{0.0f, 0.0f}, {1.0f, 1.0f}};
    for (int i = 0; i < 2; ++i) {
        const Core::Vector4& c = corners[i];
        EXPECT_FLOAT_EQ(c.x * t.m[0][0] + c.y * t.m[1][0] + c.w * t.m[3][0], expected[i][0]);
        EXPECT_FLOAT_EQ(c.x * t.m[0][1] + c.y * t.m[1][1] + c.w * t.m[3][1], expected[i][1]);
    }
    first->Release();
    second->Release();
}

TEST_F(ApplyBakedLightmapTest, UploadTextureThatCannotBeMadeSuppliesNoLightmap)
{
    Fwd::ApplyBakedLightmapNode node;
    FXBase::BakedLightmapAnimation* good = MakeAnimation(2, 2, 0, Core::Matrix4());
    node.m_animation = good;
    node.Submit(m_context, *m_manager);
    ASSERT_NE(node.GetCurrentLightmap(), nullptr);
    // Wider than any texture the device makes.
    FXBase::BakedLightmapAnimation* tooWide = MakeAnimation(40000, 1, 0, Core::Matrix4());
    node.m_animation = tooWide;
    {
        Orvane::Test::LogCapture capture;
        node.Submit(m_context, *m_manager);
    }
    EXPECT_EQ(node.GetCurrentLightmap(), nullptr);
    EXPECT_EQ(node.GetUploadTexture(), nullptr);
    // The next frame with a good animation has its lightmap again.
    node.m_animation = good;
    node.Submit(m_context, *m_manager);
    EXPECT_NE(node.GetCurrentLightmap(), nullptr);
    good->Release();
    tooWide->Release();
}

TEST_F(ApplyBakedLightmapTest, ApplyModeDecidesWhatTheSubtreeSees)
{
    Fwd::ApplyBakedLightmapNode node;
    node.SetEndTime(1000.0);
    Probe probe;
    node.AddChild(&probe);
    FXBase::BakedLightmapAnimation* animation = MakeAnimation(2, 2, 0, Core::Matrix4());
    node.m_animation = animation;
    auto* parentTexture = new Orvane::D3D11::Texture();
    struct Case {
        int32_t mode;
        uint8_t enabled;
        bool seesOwn;
    };
    const Case cases[] = {{0, 1, true}, {1, 1, false}, {0, 0, false}, {1, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode * 2 + c.enabled);
        node.m_applyMode = c.mode;
        node.m_enabled = c.enabled;
        m_context.m_projectedLightmap = parentTexture;
        node.Submit(m_context, *m_manager);
        ASSERT_NE(node.GetCurrentLightmap(), nullptr);
        probe.m_seen = nullptr;
        node.UpdateChildren(nullptr, &m_context, m_manager);
        EXPECT_EQ(probe.m_visits > 0, true);
        Core::BaseTexture* expected = c.seesOwn ? node.GetCurrentLightmap() : nullptr;
        // A disabled node leaves the parent's texture.
        if (!c.enabled)
            expected = parentTexture;
        EXPECT_EQ(probe.m_seen, expected);
        EXPECT_EQ(m_context.m_projectedLightmap, parentTexture);
    }
    m_manager->BeginFrame();
    node.RemoveAllChildren();
    animation->Release();
    parentTexture->Release();
}

} // namespace ApplyBakedLightmapNodeTests
