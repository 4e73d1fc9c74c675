// The 2D image engine node: its sprite-sheet, sampler, blend and technique arithmetic, the
// aspect fit and world matrix, corner picking, the drawcall it records, the background job,
// and the pixels the built-in effect draws.
#include "fwd/Image2DNode.h"

#include "FXBase/Resource/PlaybackObject.h"
#include "d3d11/DepthStencil.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/Shader.h"
#include "d3d11/Texture.h"
#include "fwd/BaseShader.h"
#include "fwd/ColourRampNode.h"
#include "fwd/EffectRenderElement.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderManager.h"
#include "fwd/RenderPass.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Format.h"
#include "platform/gpu/Resource.h"
#include "scenegraph/ColourCorrectModifierNode.h"

#include "FwdGpuTest.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace Image2DNodeTests {

namespace Fwd = Orvane::Fwd;
namespace Core = Orvane::Core;
namespace D3D11 = Orvane::D3D11;
namespace Gpu = Orvane::Gpu;
namespace Scenegraph = Orvane::Scenegraph;

namespace {

constexpr int32_t kSize = 64;

void Set(Scenegraph::Envelope& envelope, float value)
{
    envelope.SetDefaultValue(value);
    envelope.m_value = value;
}

// Every envelope of the node at its default, as an evaluation without keys leaves it.
void ResetEnvelopes(Scenegraph::BaseNode& node)
{
    Scenegraph::Envelope* buffer[64];
    Scenegraph::EnvelopeList envelopes(buffer, 64);
    node.GetEnvelopes(envelopes);
    for (uint32_t i = 0; i < envelopes.GetStoredCount(); ++i)
        envelopes.At(i)->m_value = envelopes.At(i)->GetDefaultValue();
}

D3D11::Texture* NewTexture(uint32_t width, uint32_t height, uint32_t texel)
{
    Gpu::Texture2DDesc desc;
    desc.Width = width;
    desc.Height = height;
    desc.MipLevels = 1;
    desc.ArraySize = 1;
    desc.Format = Gpu::FORMAT_R8G8B8A8_UNORM;
    desc.SampleDesc.Count = 1;
    desc.Usage = Gpu::USAGE_DEFAULT;
    desc.BindFlags = Gpu::BIND_SHADER_RESOURCE;
    const std::vector<uint32_t> texels(static_cast<size_t>(width) * height, texel);
    auto* texture = new D3D11::Texture();
    EXPECT_TRUE(texture->CreateFromDesc(desc, texels.data(), width * 4, 0));
    return texture;
}

const Fwd::EffectDrawcallParameter* FindParameter(const Fwd::EffectDrawcall& drawcall, const char* name)
{
    for (uint32_t i = 0; i < drawcall.m_parameters.GetCount(); ++i)
        if (drawcall.m_parameters.At(i)->m_name == name)
            return drawcall.m_parameters.At(i);
    return nullptr;
}

bool Same(const Core::Matrix4& a, const Core::Matrix4& b, float tolerance = 1e-5f)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (std::fabs(a.m[r][c] - b.m[r][c]) > tolerance)
                return false;
    return true;
}

// A colour ramp whose current colour the test sets.
class FixedRamp : public Fwd::ColourRampNode {
public:
    void GetCurrentColour(float colour[4], Fwd::RenderContext&) override
    {
        for (int i = 0; i < 4; ++i)
            colour[i] = m_fixed[i];
    }
    float m_fixed[4] = {1.0f, 1.0f, 1.0f, 1.0f};
};

} // namespace

// ---------------------------------------------------------------------------------------
// Values without a device
// ---------------------------------------------------------------------------------------

TEST(Image2DValues, SpriteSheetPicksTheFrameOfTheTimeAndLoops)
{
    Fwd::Image2DNode node;
    ResetEnvelopes(node);
    EXPECT_EQ(node.GetTypeId(), 3u * 1747u);
    node.m_textureAnimation = 1;
    node.m_framesX = 4;
    node.m_framesY = 2;
    // 25 frames a second at 0.1 s: frame 2, third column of the first row.
    Fwd::Image2DNode::UVTransform uv = node.ComputeUVTransform(0.1);
    EXPECT_FLOAT_EQ(uv.m_scale[0], 0.25f);
    EXPECT_FLOAT_EQ(uv.m_scale[1], 0.5f);
    EXPECT_FLOAT_EQ(uv.m_offset[0], 0.5f);
    EXPECT_FLOAT_EQ(uv.m_offset[1], 0.0f);
    // Frame 6: third column of the second row.
    uv = node.ComputeUVTransform(6.0 / 25.0);
    EXPECT_FLOAT_EQ(uv.m_offset[0], 0.5f);
    EXPECT_FLOAT_EQ(uv.m_offset[1], 0.5f);

    // "Loop End Frame" 5 repeats every 5 frames.
    Set(node.m_loopEndFrame, 5.0f);
    Set(node.m_frameRate, 1.0f);
    for (int frame = 0; frame < 12; ++frame) {
        const Fwd::Image2DNode::UVTransform a = node.ComputeUVTransform(frame);
        const Fwd::Image2DNode::UVTransform b = node.ComputeUVTransform(frame % 5);
        EXPECT_FLOAT_EQ(a.m_offset[0], b.m_offset[0]) << frame;
        EXPECT_FLOAT_EQ(a.m_offset[1], b.m_offset[1]) << frame;
    }
    EXPECT_FLOAT_EQ(node.ComputeUVTransform(4.0).m_offset[1], 0.5f);

    // Frame numbers beyond the int range, negative or NaN, and loop ends likewise, hold at
    // the range's ends instead of overflowing.
    Set(node.m_loopEndFrame, 10000.0f);
    Set(node.m_frameRate, 1e30f);
    EXPECT_FLOAT_EQ(node.ComputeUVTransform(1.0).m_offset[0], 0.75f); // 2147483647 % 8 = 7
    Set(node.m_frameRate, -1e30f);
    EXPECT_FLOAT_EQ(node.ComputeUVTransform(1.0).m_offset[0], 0.0f);
    Set(node.m_frameRate, NAN);
    EXPECT_FLOAT_EQ(node.ComputeUVTransform(1.0).m_offset[0], 0.0f);
    Set(node.m_frameRate, 1.0f);
    Set(node.m_loopEndFrame, -1e30f);
    EXPECT_FLOAT_EQ(node.ComputeUVTransform(3.0).m_offset[0], 0.0f);

    // A grid whose cell count overflows 32 bits still gives a valid cell.
    Set(node.m_loopEndFrame, 3e9f);
    node.m_framesX = 65536;
    node.m_framesY = 65536;
    uv = node.ComputeUVTransform(65537.0);
    EXPECT_FLOAT_EQ(uv.m_offset[0], 1.0f / 65536.0f);
    EXPECT_FLOAT_EQ(uv.m_offset[1], 1.0f / 65536.0f);
}

TEST(Image2DValues, FramesOfZeroOrBelowAreStoredAsOne)
{
    for (const int32_t frames : {0, -3}) {
        SCOPED_TRACE(frames);
        Fwd::Image2DNode node;
        ResetEnvelopes(node);
        node.m_textureAnimation = 1;
        node.m_framesX = frames;
        node.m_framesY = frames;
        const Fwd::Image2DNode::UVTransform uv = node.ComputeUVTransform(1.0);
        EXPECT_EQ(node.m_framesX, 1);
        EXPECT_EQ(node.m_framesY, 1);
        EXPECT_FLOAT_EQ(uv.m_scale[0], 1.0f);
        EXPECT_FLOAT_EQ(uv.m_offset[0], 0.0f);
    }
}

TEST(Image2DValues, UVScaleMultipliesAndUVOffsetAdds)
{
    Fwd::Image2DNode node;
    ResetEnvelopes(node);
    node.m_textureAnimation = 1;
    node.m_framesX = 4;
    node.m_framesY = 2;
    Set(node.m_frameRate, 0.0f);
    Set(node.m_frameOffset, 1.0f);
    Set(node.m_uvScaleX, 2.0f);
    Set(node.m_uvScaleY, 3.0f);
    Set(node.m_uvOffsetX, 0.5f);
    Set(node.m_uvOffsetY, 0.25f);
    const Fwd::Image2DNode::UVTransform uv = node.ComputeUVTransform(0.0);
    EXPECT_FLOAT_EQ(uv.m_scale[0], 0.5f);
    EXPECT_FLOAT_EQ(uv.m_scale[1], 1.5f);
    EXPECT_FLOAT_EQ(uv.m_offset[0], 0.75f);
    EXPECT_FLOAT_EQ(uv.m_offset[1], 0.25f);
}

TEST(Image2DValues, SamplerIndexBlendModeAndTechniqueStayInTheirTables)
{
    struct Row {
        int32_t u, v, filter;
        uint32_t index;
    };
    // Negative wraps wrap to 0..3; filters outside 0..2 are held to it.
    const Row rows[] = {{0, 0, 0, 0},   {1, 0, 2, 5},    {3, 3, 2, 47},  {-1, 0, 0, 9},
                        {0, -1, 1, 37}, {-5, -6, 0, 33}, {4, 5, 2, 14},  {0, 0, -7, 0},
                        {0, 0, 9, 2},   {2, 1, 1, 19}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.u << ", " << row.v << ", " << row.filter);
        EXPECT_EQ(Fwd::Image2DNode::SamplerIndex(row.u, row.v, row.filter), row.index);
        EXPECT_LT(row.index, Fwd::RenderManager::kSamplerCount);
    }
    EXPECT_EQ(Fwd::Image2DNode::ClampBlendMode(-4), 0u);
    EXPECT_EQ(Fwd::Image2DNode::ClampBlendMode(9), 9u);
    EXPECT_EQ(Fwd::Image2DNode::ClampBlendMode(11), 11u);
    EXPECT_EQ(Fwd::Image2DNode::ClampBlendMode(400), 11u);

    EXPECT_STREQ(Fwd::Image2DNode::TechniqueName(false, false, false), "Alpha");
    EXPECT_STREQ(Fwd::Image2DNode::TechniqueName(false, true, false), "Alpha");
    EXPECT_STREQ(Fwd::Image2DNode::TechniqueName(true, true, false), "AlphaUvRemap");
    EXPECT_STREQ(Fwd::Image2DNode::TechniqueName(true, false, false), "AlphaUvRemapNoFilter");
    EXPECT_STREQ(Fwd::Image2DNode::TechniqueName(false, false, true), "AlphaBackground");
    EXPECT_STREQ(Fwd::Image2DNode::TechniqueName(true, true, true), "AlphaUvRemapBackground");
    EXPECT_STREQ(Fwd::Image2DNode::TechniqueName(true, false, true), "AlphaUvRemapNoFilterBackground");
}

TEST(Image2DValues, WithoutADeviceTheFitIsIdentityAndAsserted)
{
    Orvane::Test::LogCapture log;
    Fwd::Image2DNode node;
    node.m_aspectMode = Fwd::Image2DNode::kAspectScaleX;
    node.m_world = Core::Matrix4::Scaling(0.5f, 0.5f, 1.0f);
    const Fwd::Image2DNode::AspectFit fit = node.ComputeAspectFit(nullptr);
    EXPECT_TRUE(Same(fit.m_a, Core::Matrix4()));
    EXPECT_TRUE(Same(fit.m_b, Core::Matrix4()));
    EXPECT_TRUE(Same(node.ComputeImageWorldMatrix(nullptr), node.m_world));
    const std::vector<Orvane::Test::LogRecord> records = log.Records();
    ASSERT_EQ(records.size(), 2u);
    for (const Orvane::Test::LogRecord& record : records) {
        EXPECT_EQ(record.level, 2);
        EXPECT_EQ(record.file, "Image2DNode");
        EXPECT_EQ(record.expression, "false");
    }
}

TEST(Image2DValues, CornersArePickedWithinTwoHundredthsTheLowerIndexOnTies)
{
    Fwd::Image2DNode node;
    // Without a device the final matrix is the node's own.
    Orvane::Test::LogCapture log;
    node.m_world = Core::Matrix4::Scaling(0.5f, 0.25f, 1.0f);
    node.m_world.SetTranslation(0.1f, 0.0f, 0.0f);
    node.ComputeImageWorldMatrix(nullptr);
    EXPECT_EQ(node.HitTestCorner(-0.4f, 0.25f), 0);
    EXPECT_EQ(node.HitTestCorner(0.61f, 0.26f), 1);
    EXPECT_EQ(node.HitTestCorner(-0.4f, -0.235f), 2);
    EXPECT_EQ(node.HitTestCorner(0.6f, -0.25f), 3);
    EXPECT_EQ(node.HitTestCorner(0.6f + 0.0201f, -0.25f), -1);
    EXPECT_EQ(node.HitTestCorner(0.1f, 0.0f), -1);
    // A collapsed image: every corner at one point; the lowest index wins.
    node.m_world = Core::Matrix4::Scaling(0.0f, 0.0f, 1.0f);
    node.ComputeImageWorldMatrix(nullptr);
    EXPECT_EQ(node.HitTestCorner(0.01f, 0.0f), 0);
    // Two corners at equal distance: the lower index.
    node.m_world = Core::Matrix4::Scaling(0.01f, 0.0f, 1.0f);
    node.ComputeImageWorldMatrix(nullptr);
    EXPECT_EQ(node.HitTestCorner(0.0f, 0.0f), 0);
    EXPECT_EQ(node.HitTestCorner(0.011f, 0.0f), 1);
}

// A playback object that records the frame it is moved to and hands out one texture.
class FakePlayback : public Orvane::FXBase::PlaybackObject {
public:
    void AdvanceToFrame(float frame, float frameRate, double timeStep, bool wait) override
    {
        m_frame = frame;
        m_rate = frameRate;
        m_step = timeStep;
        m_wait = wait;
    }
    Core::BaseTexture* GetCurrentTexture() const override { return m_texture; }
    Core::BaseTexture* m_texture = nullptr;
    float m_frame = -1.0f;
    float m_rate = 0.0f;
    double m_step = 0.0;
    bool m_wait = false;
};

// ---------------------------------------------------------------------------------------
// With a device
// ---------------------------------------------------------------------------------------

class Image2DNodeTest : public Orvane::Test::FwdGpuTest {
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
        for (D3D11::Texture* texture : m_textures)
            texture->Release();
        FwdGpuTest::TearDown();
    }

    D3D11::Texture* Texture(uint32_t width, uint32_t height, uint32_t texel = 0xFFFFFFFFu)
    {
        m_textures.push_back(NewTexture(width, height, texel));
        return m_textures.back();
    }

    // One frame of a 64 x 64 view in which the node submits.
    void Submit(Fwd::Image2DNode& node, uint32_t width = kSize, uint32_t height = kSize)
    {
        m_manager->BeginFrame();
        m_manager->m_linearSpaceLighting = m_linear;
        m_context.Reset();
        m_context.m_renderManager = m_manager;
        m_context.m_outputRect = m_context.m_viewportRect = Fwd::PixelRect{0, 0, kSize, kSize};
        m_context.m_time = m_context.m_globalTime = 1.0;
        m_context.UpdateViewProjectionMatrices();
        m_device->SetViewportRect(0, 0, width, height);
        node.Submit(m_context, *m_manager);
        m_manager->PrepareDrawcalls(m_context);
    }

    const Fwd::EffectDrawcall& OnlyDrawcall()
    {
        EXPECT_EQ(m_manager->GetEffectDrawcallCount(), 1u);
        return *m_manager->GetEffectDrawcallAt(0);
    }

    // The alpha pass (or the given job) into a target cleared to `clear`; answers its
    // pixels. A depth buffer cleared to `depth` is bound when asked.
    std::vector<uint8_t> Draw(uint32_t clear, float depth = -1.0f, Fwd::RenderJob* job = nullptr)
    {
        D3D11::RenderTarget* frame = Cache()->LockRenderTarget(kSize, kSize, Gpu::FORMAT_R8G8B8A8_UNORM, 1);
        frame->Clear(clear);
        D3D11::DepthStencil* depthTarget = nullptr;
        if (depth >= 0.0f) {
            depthTarget = Cache()->LockDepthStencil(kSize, kSize, Gpu::FORMAT_D32_FLOAT, 1);
            m_device->GetDeviceContext()->ClearDepthStencilView(depthTarget->GetView(), Gpu::CLEAR_DEPTH, depth, 0);
        }
        D3D11::RenderTarget* targets[1] = {frame};
        EXPECT_TRUE(m_device->PushRenderTargets(targets, 1, depthTarget, false));
        if (job)
            job->Execute(m_context, *m_manager);
        else
            m_manager->RenderDrawcallsForRenderPass(m_context, 1);
        m_device->PopRenderTargets();
        m_device->GetDeviceContext()->ClearState();
        std::vector<uint8_t> pixels = ReadBack(frame->GetTexture()->GetTexture2D());
        Cache()->UnlockRenderTarget(frame);
        if (depthTarget)
            Cache()->UnlockDepthStencil(depthTarget);
        return pixels;
    }
    static std::vector<int> At(const std::vector<uint8_t>& pixels, int x, int y)
    {
        const size_t i = (static_cast<size_t>(y) * kSize + x) * 4;
        return {pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]};
    }
    // Drawcalls blend with the render manager's second state set, which writes the
    // layer's coverage into alpha rather than keeping it: only colour channels are
    // compared unless `alpha` asks.
    static void Expect(const std::vector<uint8_t>& pixels, int x, int y, std::vector<int> rgba, bool alpha = false)
    {
        const std::vector<int> pixel = At(pixels, x, y);
        for (int c = 0; c < (alpha ? 4 : 3); ++c)
            EXPECT_LE(std::abs(pixel[c] - rgba[c]), 1)
                << "pixel " << x << ", " << y << " channel " << c << " is " << pixel[c] << ", not " << rgba[c];
    }

    // A node drawn plainly blended over the whole view.
    static void Plain(Fwd::Image2DNode& node)
    {
        ResetEnvelopes(node);
        node.m_blendMode = 1;
    }

    Fwd::RenderManager* m_manager = nullptr;
    Fwd::RenderContext m_context;
    std::vector<D3D11::Texture*> m_textures;
    int32_t m_linear = 0; // the render manager's linear-lighting flag for the frame
};

TEST_F(Image2DNodeTest, AspectFitScalesTheQuadToTheImageOnTheViewport)
{
    Fwd::Image2DNode node;
    D3D11::Texture* wide = Texture(192, 108); // 16 : 9
    struct Row {
        int32_t mode;
        uint32_t viewportWidth, viewportHeight;
        float x, y; // the final matrix's x and y scale
    };
    const Row rows[] = {
        {Fwd::Image2DNode::kAspectDisabled, 1920, 1080, 1.0f, 1.0f},
        {Fwd::Image2DNode::kAspectDisabled, 1080, 1080, 1.0f, 1.0f},
        {Fwd::Image2DNode::kAspectScaleX, 1920, 1080, 1.0f, 1.0f},
        {Fwd::Image2DNode::kAspectScaleX, 1080, 1080, 1920.0f / 1080.0f, 1.0f},
        {Fwd::Image2DNode::kAspectScaleY, 1920, 1080, 0.5625f, 0.5625f},
        {Fwd::Image2DNode::kAspectLarger, 1920, 1080, 1.0f, 1.0f},
        {Fwd::Image2DNode::kAspectSmaller, 1920, 1080, 0.5625f, 0.5625f},
        {Fwd::Image2DNode::kAspectAuto, 1920, 1080, 0.5625f, 0.5625f},
        {17, 1920, 1080, 0.5625f, 1.0f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.mode << " on " << row.viewportWidth << " x " << row.viewportHeight);
        node.m_aspectMode = row.mode;
        m_device->SetViewportRect(0, 0, row.viewportWidth, row.viewportHeight);
        const Core::Matrix4& world = node.ComputeImageWorldMatrix(wide);
        EXPECT_NEAR(world.m[0][0], row.x, 1e-5f);
        EXPECT_NEAR(world.m[1][1], row.y, 1e-5f);
        EXPECT_NEAR(world.m[0][1], 0.0f, 1e-6f);
    }

    // Without the flag the fit is applied before the node's matrix and corrects for the
    // viewport itself: Scale X on a square viewport is again 1.78 wide.
    node.m_applyAspectBeforeRotation = 0;
    node.m_aspectMode = Fwd::Image2DNode::kAspectScaleX;
    m_device->SetViewportRect(0, 0, 1080, 1080);
    EXPECT_NEAR(node.ComputeImageWorldMatrix(wide).m[0][0], 1920.0f / 1080.0f, 1e-5f);
    m_device->SetViewportRect(0, 0, 1920, 1080);
    EXPECT_NEAR(node.ComputeImageWorldMatrix(wide).m[0][0], 1.0f, 1e-5f);
}

TEST_F(Image2DNodeTest, WithTheFlagARotatedImageKeepsItsShapeAndTheNodesTranslation)
{
    Fwd::Image2DNode node;
    D3D11::Texture* wide = Texture(192, 108);
    node.m_aspectMode = Fwd::Image2DNode::kAspectScaleX;
    m_device->SetViewportRect(0, 0, 1920, 1080);
    node.m_world = Core::Matrix4::RotationZ(1.5707963f);
    node.m_world.SetTranslation(0.25f, -0.5f, 0.0f);
    const Core::Matrix4& world = node.ComputeImageWorldMatrix(wide);
    // Turned a quarter: the image's x axis (16/9 long in square units) now runs up the
    // screen at full height units; its y axis (1) across, squeezed by 1080 / 1920.
    EXPECT_NEAR(std::hypot(world.m[0][0], world.m[0][1]), 1920.0f / 1080.0f, 1e-4f);
    EXPECT_NEAR(std::hypot(world.m[1][0], world.m[1][1]), 0.5625f, 1e-4f);
    EXPECT_FLOAT_EQ(world.m[3][0], 0.25f);
    EXPECT_FLOAT_EQ(world.m[3][1], -0.5f);
    EXPECT_TRUE(Same(node.GetRotationPart(), Core::Matrix4::RotationZ(1.5707963f)));
}

TEST_F(Image2DNodeTest, TheDrawcallNamesTechniqueSortKeyAndSwitches)
{
    Fwd::Image2DNode node;
    Plain(node);
    ASSERT_NE(node.GetSharedEffect(), nullptr);
    for (const char* name : {"Alpha", "AlphaUvRemap", "AlphaUvRemapNoFilter", "AlphaBackground",
                             "AlphaUvRemapBackground", "AlphaUvRemapNoFilterBackground", "DrawLines"})
        EXPECT_NE(node.GetSharedEffect()->GetTechniqueByName(name), nullptr) << name;
    Set(node.m_alphaSortBias, 3.0f);
    D3D11::Texture* remap = Texture(2, 2);
    D3D11::Texture* alpha = Texture(2, 2);
    struct Row {
        int32_t background;
        bool remap, filtering, alpha;
        const char* technique;
        float sortKey;
    };
    const Row rows[] = {
        {0, false, false, false, "Alpha", 3.0f},
        {0, true, true, true, "AlphaUvRemap", 3.0f},
        {0, true, false, false, "AlphaUvRemapNoFilter", 3.0f},
        {1, false, false, true, "AlphaBackground", 3.0f + 1e8f},
        {1, true, true, false, "AlphaUvRemapBackground", 3.0f + 1e8f},
        {1, true, false, false, "AlphaUvRemapNoFilterBackground", 3.0f + 1e8f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.technique);
        node.m_backgroundMode = row.background;
        node.m_defaultUVRemapTexture = row.remap ? remap : nullptr;
        node.m_uvRemapFiltering = row.filtering ? 1 : 0;
        node.m_defaultAlphaTexture = row.alpha ? alpha : nullptr;
        m_linear = row.alpha ? 1 : 0;
        const int32_t draws = m_context.m_drawCounter;
        Submit(node);
        const Fwd::EffectDrawcall& drawcall = OnlyDrawcall();
        ASSERT_NE(drawcall.m_techniqueName, nullptr);
        EXPECT_STREQ(drawcall.m_techniqueName, row.technique);
        EXPECT_FLOAT_EQ(drawcall.m_sortOffset, row.sortKey);
        EXPECT_EQ(drawcall.m_effect, node.GetSharedEffect());
        EXPECT_EQ(drawcall.m_geometry, node.GetQuad());
        EXPECT_EQ(drawcall.m_ownerNode, &node);
        EXPECT_TRUE(drawcall.IsTransparent());
        EXPECT_TRUE(const_cast<Fwd::EffectDrawcall&>(drawcall).UsesPass(1, m_context));
        EXPECT_FALSE(const_cast<Fwd::EffectDrawcall&>(drawcall).UsesPass(-5, m_context));
        EXPECT_FALSE(const_cast<Fwd::EffectDrawcall&>(drawcall).UsesPass(0, m_context));
        const Fwd::EffectDrawcallParameter* alphaEnabled = FindParameter(drawcall, "ALPHAIMAGEENABLED");
        ASSERT_NE(alphaEnabled, nullptr);
        EXPECT_EQ(alphaEnabled->m_int, row.alpha ? 1 : 0);
        const Fwd::EffectDrawcallParameter* linear = FindParameter(drawcall, "LINEARSPACELIGHTING");
        ASSERT_NE(linear, nullptr);
        EXPECT_EQ(linear->m_int, row.alpha ? 1 : 0);
        EXPECT_EQ(drawcall.m_material.m_textures[5].m_texture, row.remap ? remap : nullptr);
        EXPECT_EQ(m_context.m_drawCounter, draws + 1);
    }

    // A disabled node, or a context that draws nothing, records nothing.
    node.m_enabled = 0;
    Submit(node);
    EXPECT_EQ(m_manager->GetEffectDrawcallCount(), 0u);
    node.m_enabled = 1;
    m_manager->BeginFrame();
    m_context.m_visibleSwitch = 0;
    node.Submit(m_context, *m_manager);
    EXPECT_EQ(m_manager->GetEffectDrawcallCount(), 0u);
    m_context.m_visibleSwitch = 1;
}

TEST_F(Image2DNodeTest, APlaybackObjectIsAdvancedAndAConnectedImageWins)
{
    Fwd::Image2DNode node;
    Plain(node);
    FakePlayback playback;
    D3D11::Texture* frame = Texture(4, 4);
    playback.m_texture = frame;
    node.SetPlaybackObject(&playback);
    EXPECT_EQ(node.m_imageTexture, frame);
    Set(node.m_frameRate, 30.0f);
    Set(node.m_frameOffset, 2.0f);
    m_context.m_deltaTime = 0.04;
    Submit(node);
    // Context time 1 s: frame 30 + 2.
    EXPECT_FLOAT_EQ(playback.m_frame, 32.0f);
    EXPECT_FLOAT_EQ(playback.m_rate, 30.0f);
    EXPECT_TRUE(playback.m_wait);
    EXPECT_EQ(OnlyDrawcall().m_material.m_textures[0].m_texture, frame);
    EXPECT_EQ(OnlyDrawcall().m_material.m_textures[0].m_input, &node.GetVideoNodeInput());

    // An active node on "Video Node" supplies the image instead.
    Fwd::Image2DNode source;
    D3D11::Texture* connected = Texture(2, 2);
    source.m_imageTexture = connected;
    source.SetEndTime(100.0);
    EXPECT_TRUE(node.GetVideoNodeInput().AcceptsType(source.GetTypeId()));
    node.GetVideoNodeInput().Connect(&source);
    EXPECT_EQ(node.GetImageTexture(), connected);
    Submit(node);
    EXPECT_EQ(OnlyDrawcall().m_material.m_textures[0].m_texture, connected);
    node.GetVideoNodeInput().DisconnectAll();
    node.SetPlaybackObject(nullptr);
    EXPECT_EQ(node.m_imageTexture, nullptr);
}

TEST_F(Image2DNodeTest, CropInPixelsIsDividedByTheImageSize)
{
    Fwd::Image2DNode node;
    Plain(node);
    node.m_imageTexture = Texture(200, 100);
    node.m_cropInPixels = 1;
    Set(node.m_cropLeft, 50.0f);
    Set(node.m_cropRight, 200.0f);
    Set(node.m_cropTop, 10.0f);
    Set(node.m_cropBottom, 50.0f);
    Submit(node);
    const float expected[4] = {0.25f, 1.0f, 0.1f, 0.5f};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(node.GetLastUVCrop()[i], expected[i]) << i;
        EXPECT_FLOAT_EQ(OnlyDrawcall().m_material.m_uvCrop[i], expected[i]) << i;
    }
    // Without the flag the values pass as they are.
    node.m_cropInPixels = 0;
    Set(node.m_cropLeft, 0.5f);
    Submit(node);
    EXPECT_FLOAT_EQ(node.GetLastUVCrop()[0], 0.5f);
}

TEST_F(Image2DNodeTest, ColourRampsAlphaAndPremultipliedModesShapeTheColour)
{
    Fwd::Image2DNode node;
    Plain(node);
    Set(node.m_colourR, 0.5f);
    Set(node.m_alpha, 0.5f);
    // Without a ramp: alpha times "Alpha", RGB untouched except in Screen and Pre-Mul Blend.
    for (int32_t mode = 0; mode <= 11; ++mode) {
        SCOPED_TRACE(mode);
        node.m_blendMode = mode;
        Submit(node);
        const float* colour = OnlyDrawcall().m_material.m_colour;
        const bool darkened = mode == 7 || mode == 9;
        EXPECT_FLOAT_EQ(colour[0], darkened ? 0.25f : 0.5f);
        EXPECT_FLOAT_EQ(colour[1], darkened ? 0.5f : 1.0f);
        EXPECT_FLOAT_EQ(colour[3], 0.5f);
        EXPECT_EQ(OnlyDrawcall().m_material.m_blendMode, mode);
    }

    // A ramp replaces the colour, and its alpha gets "Alpha" twice.
    node.m_blendMode = 1;
    FixedRamp ramp;
    ramp.SetEndTime(100.0);
    ramp.m_fixed[0] = 0.2f;
    ramp.m_fixed[3] = 0.8f;
    EXPECT_TRUE(node.GetColourCorrectionInput().AcceptsType(ramp.GetTypeId()));
    node.GetColourCorrectionInput().Connect(&ramp);
    Submit(node);
    EXPECT_FLOAT_EQ(OnlyDrawcall().m_material.m_colour[0], 0.2f);
    EXPECT_FLOAT_EQ(OnlyDrawcall().m_material.m_colour[3], 0.8f * 0.25f);
    // A disabled ramp counts for nothing.
    ramp.m_enabled = 0;
    Submit(node);
    EXPECT_FLOAT_EQ(OnlyDrawcall().m_material.m_colour[3], 0.5f);
    node.GetColourCorrectionInput().DisconnectAll();
}

TEST_F(Image2DNodeTest, ColourCorrectMatricesMultiplyInConnectionOrder)
{
    Fwd::Image2DNode node;
    Plain(node);
    Scenegraph::ColourCorrectModifierNode first;
    Scenegraph::ColourCorrectModifierNode second;
    Scenegraph::ColourCorrectModifierNode late; // outside its time range
    for (Scenegraph::ColourCorrectModifierNode* modifier : {&first, &second})
        modifier->SetEndTime(100.0);
    late.SetStartTime(50.0);
    late.SetEndTime(100.0);
    EXPECT_EQ(first.GetTypeId() % 1531u, 0u);
    first.SetColourMatrix(Core::Matrix4::Scaling(2.0f, 1.0f, 1.0f));
    Core::Matrix4 mix;
    mix.m[0][1] = 1.0f; // red also feeds green
    second.SetColourMatrix(mix);
    late.SetColourMatrix(Core::Matrix4::Scaling(0.0f, 0.0f, 0.0f));
    EXPECT_TRUE(node.GetColourCorrectionInput().AcceptsType(first.GetTypeId()));
    EXPECT_FALSE(node.GetColourCorrectionInput().AcceptsType(Scenegraph::Node::kTypeId));
    node.GetColourCorrectionInput().Connect(&first);
    node.GetColourCorrectionInput().Connect(&late);
    node.GetColourCorrectionInput().Connect(&second);
    Submit(node);
    const Core::Matrix4 expected = first.GetColourMatrix() * second.GetColourMatrix();
    EXPECT_TRUE(Same(OnlyDrawcall().m_material.m_colourCorrection, expected));
    EXPECT_FALSE(Same(expected, second.GetColourMatrix() * first.GetColourMatrix()));
    node.GetColourCorrectionInput().DisconnectAll();
}

TEST_F(Image2DNodeTest, LayerBackgroundQueuesOneJobThatDrawsFromItsSnapshot)
{
    Fwd::Image2DNode node;
    Plain(node);
    node.m_backgroundMode = Fwd::Image2DNode::kLayerBackground;
    node.m_imageTexture = Texture(2, 2, 0xFF0000FFu); // red
    Submit(node);
    EXPECT_EQ(m_manager->GetEffectDrawcallCount(), 0u);
    Fwd::RenderPass* pass = m_manager->FindRenderPass(1);
    ASSERT_NE(pass, nullptr);
    ASSERT_EQ(pass->m_postJobs.GetCount(), 1u);
    Fwd::RenderJob* job = *pass->m_postJobs.At(0);
    EXPECT_EQ(job, node.GetBackgroundJob());
    EXPECT_EQ(job->GetPriority(), 99900);

    // The context changes after the submission; the job draws what was recorded.
    m_context.m_material.Reset();
    m_context.m_world = Core::Matrix4::Scaling(0.0f, 0.0f, 0.0f);
    m_context.UpdateWorldMatrices();
    const std::vector<uint8_t> pixels = Draw(0xFF0000FFu /* blue */, -1.0f, job);
    Expect(pixels, 5, 5, {255, 0, 0, 255}, true);
    Expect(pixels, 60, 40, {255, 0, 0, 255}, true);

    // A second frame keeps the one job.
    Submit(node);
    ASSERT_EQ(m_manager->FindRenderPass(1)->m_postJobs.GetCount(), 1u);
    EXPECT_EQ(*m_manager->FindRenderPass(1)->m_postJobs.At(0), job);
    // The frame lets go of the job before the node goes.
    m_manager->BeginFrame();
}

TEST_F(Image2DNodeTest, WithoutAnImageTheBehaviourPicksWhiteBlackOrTransparent)
{
    Fwd::Image2DNode node;
    Plain(node);
    const std::vector<int> blue = {0, 0, 255, 255};
    const std::vector<int> expected[3] = {{255, 255, 255, 255}, {0, 0, 0, 255}, blue};
    for (int32_t behaviour = 0; behaviour < 3; ++behaviour) {
        SCOPED_TRACE(behaviour);
        node.m_noImageBehaviour = behaviour;
        Submit(node);
        const std::vector<uint8_t> pixels = Draw(0xFF0000FFu);
        for (const auto& [x, y] : {std::pair{0, 0}, std::pair{32, 32}, std::pair{63, 63}})
            Expect(pixels, x, y, expected[behaviour]);
    }
}

TEST_F(Image2DNodeTest, ACropOfTheLeftHalfFillsTheQuadsLeftHalfOnly)
{
    Fwd::Image2DNode node;
    Plain(node);
    node.m_imageTexture = Texture(4, 4, 0xFF0000FFu); // red
    node.m_world = Core::Matrix4::Scaling(0.5f, 0.5f, 1.0f); // pixels 16 to 47
    Set(node.m_cropRight, 0.5f);
    Submit(node);
    const std::vector<uint8_t> pixels = Draw(0xFFFFFFFFu);
    const std::vector<int> red = {255, 0, 0, 255};
    const std::vector<int> white = {255, 255, 255, 255};
    Expect(pixels, 17, 20, red);
    Expect(pixels, 30, 45, red);
    Expect(pixels, 34, 30, white);
    Expect(pixels, 46, 30, white);
    Expect(pixels, 10, 30, white);
    Expect(pixels, 30, 10, white);
}

TEST_F(Image2DNodeTest, SpriteCellsColourAndAlphaImageReachThePixels)
{
    Fwd::Image2DNode node;
    Plain(node);
    // A 2 x 1 page: red on the left, green on the right; frame 1 shows green.
    Gpu::Texture2DDesc desc;
    const uint32_t texels[2] = {0xFF0000FFu, 0xFF00FF00u};
    desc.Width = 2;
    desc.Height = 1;
    desc.MipLevels = 1;
    desc.ArraySize = 1;
    desc.Format = Gpu::FORMAT_R8G8B8A8_UNORM;
    desc.SampleDesc.Count = 1;
    desc.Usage = Gpu::USAGE_DEFAULT;
    desc.BindFlags = Gpu::BIND_SHADER_RESOURCE;
    auto* page = new D3D11::Texture();
    ASSERT_TRUE(page->CreateFromDesc(desc, texels, 8, 0));
    m_textures.push_back(page);
    node.m_imageTexture = page;
    node.m_textureAnimation = 1;
    node.m_framesX = 2;
    node.m_textureFilterMode = 0;
    Set(node.m_frameRate, 1.0f); // context time 1 s: frame 1
    Set(node.m_colourB, 0.5f);
    Submit(node);
    std::vector<uint8_t> pixels = Draw(0xFF000000u);
    Expect(pixels, 10, 10, {0, 255, 0, 255});

    // A UV remap image sending every point to (0.25, 0.5) of the page: the red texel,
    // through either remap technique.
    node.m_textureAnimation = 0;
    node.m_defaultUVRemapTexture = Texture(1, 1, 0xFF008040u);
    for (const int32_t filtering : {0, 1}) {
        node.m_uvRemapFiltering = filtering;
        Submit(node);
        EXPECT_STREQ(OnlyDrawcall().m_techniqueName, filtering ? "AlphaUvRemap" : "AlphaUvRemapNoFilter");
        pixels = Draw(0xFF000000u);
        Expect(pixels, 50, 50, {255, 0, 0, 255});
    }
    node.m_defaultUVRemapTexture = nullptr;
    node.m_textureAnimation = 1;

    // An alpha image of red 0 makes the image transparent over the black target.
    node.m_defaultAlphaTexture = Texture(1, 1, 0xFFFFFF00u);
    Set(node.m_colourB, 1.0f);
    Submit(node);
    pixels = Draw(0xFF000000u);
    Expect(pixels, 10, 10, {0, 0, 0, 255});
}

TEST_F(Image2DNodeTest, TheBackgroundFormDrawsOnlyBehindTheScene)
{
    Fwd::Image2DNode node;
    Plain(node);
    node.m_backgroundMode = Fwd::Image2DNode::kBackground;
    Submit(node);
    // Depth at 1: nothing drawn there yet, the image shows.
    Expect(Draw(0xFF0000FFu, 1.0f), 32, 32, {255, 255, 255, 255});
    // Depth at 0.5: the scene is in front.
    Expect(Draw(0xFF0000FFu, 0.5f), 32, 32, {0, 0, 255, 255});
    // The foreground form ignores depth.
    node.m_backgroundMode = Fwd::Image2DNode::kForeground;
    Submit(node);
    Expect(Draw(0xFF0000FFu, 0.5f), 32, 32, {255, 255, 255, 255});
}

TEST_F(Image2DNodeTest, ShareObjectsAndDrawTheGizmo)
{
    Fwd::Image2DNode node;
    Fwd::Image2DNode other;
    EXPECT_EQ(node.GetSharedEffect(), other.GetSharedEffect());
    EXPECT_EQ(node.GetQuad(), other.GetQuad());
    for (int32_t behaviour = 0; behaviour < 3; ++behaviour) {
        ASSERT_NE(node.GetDefaultTexture(behaviour), nullptr);
        EXPECT_EQ(node.GetDefaultTexture(behaviour), other.GetDefaultTexture(behaviour));
    }
    EXPECT_EQ(node.GetDefaultTexture(7), node.GetDefaultTexture(2));

    // The outline's corners land on the image's corners.
    node.m_world = Core::Matrix4::Scaling(0.5f, 0.5f, 1.0f);
    node.m_editorColour[0] = 1.0f;
    node.m_editorColour[1] = 0.0f;
    node.m_editorColour[2] = 0.0f;
    node.m_selectedCorner = 1;
    m_device->SetViewportRect(0, 0, kSize, kSize);
    node.ComputeImageWorldMatrix(nullptr);
    D3D11::RenderTarget* frame = Cache()->LockRenderTarget(kSize, kSize, Gpu::FORMAT_R8G8B8A8_UNORM, 1);
    frame->Clear(0xFF000000u);
    D3D11::RenderTarget* targets[1] = {frame};
    ASSERT_TRUE(m_device->PushRenderTargets(targets, 1, nullptr, false));
    m_context.Reset();
    node.DrawGizmo(m_context);
    m_device->PopRenderTargets();
    m_device->GetDeviceContext()->ClearState();
    const std::vector<uint8_t> pixels = ReadBack(frame->GetTexture()->GetTexture2D());
    Cache()->UnlockRenderTarget(frame);
    int red = 0;
    for (int y = 0; y < kSize; ++y)
        red += std::max(At(pixels, 15, y)[0], At(pixels, 16, y)[0]) > 128 ? 1 : 0;
    EXPECT_GT(red, 20); // the outline's left edge
    Expect(pixels, 32, 32, {0, 0, 0, 255});
}

} // namespace Image2DNodeTests
