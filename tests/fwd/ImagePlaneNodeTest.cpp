// The image plane: sprite-sheet cells, the frame conversion, the blend-function table and
// aspect scaling, the shared quad, and the drawcall it records.
#include "FwdGpuTest.h"

#include "FXBase/Resource/PlaybackObject.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "fwd/BaseGeometry.h"
#include "fwd/EffectRenderElement.h"
#include "fwd/ImagePlaneNode.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderManager.h"
#include "fwd/ShaderSharedStructures.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Format.h"
#include "platform/gpu/Resource.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace ImagePlaneNodeTests {

using namespace Orvane;
using Fwd::ImagePlaneNode;

D3D11::Texture* NewTexture(uint32_t width, uint32_t height)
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
    const std::vector<uint32_t> texels(static_cast<size_t>(width) * height, 0xFF0000FFu);
    auto* texture = new D3D11::Texture();
    EXPECT_TRUE(texture->CreateFromDesc(desc, texels.data(), width * 4, 0));
    return texture;
}

// A video that records where it is moved and hands out one texture.
class TestVideo : public FXBase::PlaybackObject {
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

// Envelope values as their defaults, as a frame's evaluation would leave them.
void ResetEnvelopes(Scenegraph::BaseNode& node)
{
    Scenegraph::Envelope* buffer[64];
    Scenegraph::EnvelopeList envelopes(buffer, 64);
    node.GetEnvelopes(envelopes);
    for (uint32_t i = 0; i < envelopes.GetStoredCount(); ++i)
        envelopes.At(i)->m_value = envelopes.At(i)->GetDefaultValue();
}

TEST(ImagePlaneSpriteSheet, CellsOfAFourByTwoSheet)
{
    // 25 fps at 1 s: frame 25 of 8 cells is cell 1.
    ImagePlaneNode::SpriteCell cell = ImagePlaneNode::ComputeSpriteCell(25.0, 4, 2, 10000.0f);
    EXPECT_FLOAT_EQ(cell.m_scale[0], 0.25f);
    EXPECT_FLOAT_EQ(cell.m_scale[1], 0.5f);
    EXPECT_FLOAT_EQ(cell.m_offset[0], 0.25f);
    EXPECT_FLOAT_EQ(cell.m_offset[1], 0.0f);

    // "Loop End Frame" 5: frames run through cells 0 to 4 and start again.
    const float expectedX[] = {0.0f, 0.25f, 0.5f, 0.75f, 0.0f, 0.0f, 0.25f};
    const float expectedY[] = {0.0f, 0.0f, 0.0f, 0.0f, 0.5f, 0.0f, 0.0f};
    for (int frame = 0; frame < 7; ++frame) {
        SCOPED_TRACE(frame);
        cell = ImagePlaneNode::ComputeSpriteCell(frame + 0.5, 4, 2, 5.0f);
        EXPECT_FLOAT_EQ(cell.m_offset[0], expectedX[frame]);
        EXPECT_FLOAT_EQ(cell.m_offset[1], expectedY[frame]);
    }

    // Before the first frame, and far beyond the int range: no overflow, a valid cell.
    cell = ImagePlaneNode::ComputeSpriteCell(-37.0, 4, 2, 10000.0f);
    EXPECT_FLOAT_EQ(cell.m_offset[0], 0.0f);
    EXPECT_FLOAT_EQ(cell.m_offset[1], 0.0f);
    EXPECT_EQ(ImagePlaneNode::FrameFromTime(1e15), INT_MAX);
    EXPECT_EQ(ImagePlaneNode::FrameFromTime(-1e15), INT_MIN);
    cell = ImagePlaneNode::ComputeSpriteCell(1e15, 4, 2, 10000.0f);
    EXPECT_LT(cell.m_offset[0], 1.0f);
    EXPECT_LT(cell.m_offset[1], 1.0f);

    // Counts below 1 are taken as 1.
    cell = ImagePlaneNode::ComputeSpriteCell(3.0, 0, -2, 10000.0f);
    EXPECT_EQ(cell.m_framesX, 1);
    EXPECT_EQ(cell.m_framesY, 1);
    EXPECT_FLOAT_EQ(cell.m_scale[0], 1.0f);
}

TEST(ImagePlaneBlend, FunctionTable)
{
    const int32_t written[] = {1, 2, 3, 0, 4, 5, 6, 7, 11, 10};
    for (int32_t f = 0; f < 10; ++f)
        EXPECT_EQ(ImagePlaneNode::TranslateBlendFunction(f), written[f]) << f;
}

class ImagePlaneNodeTest : public Test::FwdGpuTest {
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
    D3D11::Texture* Texture(uint32_t width, uint32_t height)
    {
        m_textures.push_back(NewTexture(width, height));
        return m_textures.back();
    }
    // One frame in which the node submits at the time; answers the drawcall count.
    uint32_t Submit(ImagePlaneNode& node, double time = 1.0)
    {
        m_manager->BeginFrame();
        m_context.Reset();
        m_context.m_renderManager = m_manager;
        m_context.m_time = m_context.m_globalTime = time;
        m_context.m_deltaTime = 0.04;
        m_context.UpdateViewProjectionMatrices();
        node.Submit(m_context, *m_manager);
        return m_manager->GetEffectDrawcallCount();
    }
    const Fwd::EffectDrawcall& Drawcall() const { return *m_manager->GetEffectDrawcallAt(0); }

    Fwd::RenderManager* m_manager = nullptr;
    Fwd::RenderContext m_context;
    std::vector<D3D11::Texture*> m_textures;
};

TEST_F(ImagePlaneNodeTest, PlanesShareOneQuadWithItsBuffersAndFallbacks)
{
    EXPECT_EQ(ImagePlaneNode::GetSharedObjectCount(), 0u);
    {
        ImagePlaneNode first;
        EXPECT_EQ(ImagePlaneNode::GetSharedObjectCount(), 9u);
        Fwd::BaseGeometry* quad = ImagePlaneNode::GetSharedQuad();
        ASSERT_NE(quad, nullptr);
        EXPECT_EQ(quad->m_vertexCount, 6u);
        EXPECT_EQ(quad->m_primitiveCount, 2u);
        EXPECT_FLOAT_EQ(quad->m_boundsMin[2], -0.01f);
        const std::vector<uint8_t> indices = ReadBuffer(*ImagePlaneNode::GetSharedBuffers().m_indices);
        ASSERT_EQ(indices.size(), 24u);
        const auto* index = reinterpret_cast<const uint32_t*>(indices.data());
        EXPECT_EQ(std::vector<uint32_t>(index, index + 6), (std::vector<uint32_t>{2, 1, 0, 3, 1, 2}));
        ImagePlaneNode second;
        EXPECT_EQ(ImagePlaneNode::GetSharedQuad(), quad);
        first.m_noImageBehaviour = 1;
        const std::vector<uint8_t> black = ReadBack(first.GetFallbackTexture()->GetTexture2D());
        EXPECT_EQ(black, (std::vector<uint8_t>{0, 0, 0, 255}));
        first.m_noImageBehaviour = 2;
        EXPECT_EQ(ReadBack(first.GetFallbackTexture()->GetTexture2D()), (std::vector<uint8_t>{0, 0, 0, 0}));
    }
    EXPECT_EQ(ImagePlaneNode::GetSharedObjectCount(), 0u);
    ImagePlaneNode again;
    EXPECT_EQ(ImagePlaneNode::GetSharedObjectCount(), 9u);
}

TEST_F(ImagePlaneNodeTest, AspectScalingOfAWideImage)
{
    ImagePlaneNode node;
    ResetEnvelopes(node);
    D3D11::Texture* wide = Texture(1920, 1080);
    EXPECT_EQ(node.GetAspectMatrix(wide), Core::Matrix4());
    node.m_aspectMode = 1;
    EXPECT_FLOAT_EQ(node.GetAspectMatrix(wide).m[0][0], 1.7777778f);
    EXPECT_FLOAT_EQ(node.GetAspectMatrix(wide).m[1][1], 1.0f);
    node.m_aspectMode = 4;
    EXPECT_FLOAT_EQ(node.GetAspectMatrix(wide).m[0][0], 1.0f);
    EXPECT_FLOAT_EQ(node.GetAspectMatrix(wide).m[1][1], 0.5625f);
    node.m_aspectMode = 3;
    EXPECT_FLOAT_EQ(node.GetAspectMatrix(wide).m[0][0], 1.7777778f);
    EXPECT_EQ(node.GetAspectMatrix(nullptr), Core::Matrix4());

    // The drawcall's world carries the scale.
    node.m_aspectMode = 1;
    node.m_texture = wide;
    ASSERT_EQ(Submit(node), 1u);
    EXPECT_FLOAT_EQ(m_context.m_world.m[0][0], 1.7777778f);
}

TEST_F(ImagePlaneNodeTest, WithoutAnImageTheFallbackIsDrawnButNotAnswered)
{
    ImagePlaneNode node;
    ResetEnvelopes(node);
    for (int32_t behaviour : {0, 1, 2}) {
        SCOPED_TRACE(behaviour);
        node.m_noImageBehaviour = behaviour;
        ASSERT_EQ(Submit(node), 1u);
        EXPECT_EQ(Drawcall().m_material.m_textures[0].m_texture, node.GetFallbackTexture());
        EXPECT_EQ(Drawcall().m_material.m_textures[0].m_input, &node.GetVideoNodeInput());
        EXPECT_EQ(node.GetTexture(), nullptr);
    }
}

TEST_F(ImagePlaneNodeTest, DrawcallFlagsFollowVisibilityRaysAndBlending)
{
    ImagePlaneNode node;
    ResetEnvelopes(node);
    ASSERT_EQ(Submit(node), 1u);
    EXPECT_EQ(Drawcall().m_visible, 1);
    EXPECT_EQ(Drawcall().m_seenByRays, 1);
    EXPECT_EQ(Drawcall().m_transparent, 1); // alpha blend by default
    EXPECT_EQ(Drawcall().m_ownerNode, &node);
    // Blended, it draws in the transparent pass.
    EXPECT_TRUE(m_manager->GetEffectDrawcallAt(0)->UsesPass(1, m_context));

    node.m_visible.m_value = 0.0f;
    node.m_seenByRays.m_value = 0.01f;
    ASSERT_EQ(Submit(node), 1u);
    EXPECT_EQ(Drawcall().m_visible, 0);
    EXPECT_EQ(Drawcall().m_seenByRays, 0);
    EXPECT_EQ(m_context.m_visibleSwitch, 1); // restored
    // Hidden, it takes part in none of the mesh passes.
    for (int32_t pass : {1, 0, -5, -18})
        EXPECT_FALSE(m_manager->GetEffectDrawcallAt(0)->UsesPass(pass, m_context)) << pass;

    for (int32_t mode : {0, 1}) {
        node.m_blendMode = mode;
        ASSERT_EQ(Submit(node), 1u);
        EXPECT_EQ(Drawcall().m_transparent, 0) << mode;
    }
    node.m_blendFunction = 3;
    ASSERT_EQ(Submit(node), 1u);
    EXPECT_EQ(Drawcall().m_material.m_blendMode, 0);
    node.m_blendFunction = 8;
    ASSERT_EQ(Submit(node), 1u);
    EXPECT_EQ(Drawcall().m_material.m_blendMode, 11);

    node.m_enabled = 0;
    EXPECT_EQ(Submit(node), 0u);
}

TEST_F(ImagePlaneNodeTest, SpriteSheetAndVideoFollowTheContextTime)
{
    ImagePlaneNode node;
    ResetEnvelopes(node);
    node.m_textureAnimationPage = 1;
    node.m_framesX = 4;
    node.m_framesY = 2;
    node.m_uvScaleX.m_value = 2.0f;
    ASSERT_EQ(Submit(node, 1.0), 1u);
    EXPECT_FLOAT_EQ(Drawcall().m_material.m_uvScale[0], 0.5f);
    EXPECT_FLOAT_EQ(Drawcall().m_material.m_uvScale[1], 0.5f);
    EXPECT_FLOAT_EQ(Drawcall().m_material.m_uvOffset[0], 0.25f);
    ASSERT_EQ(Submit(node, -2.0), 1u);
    EXPECT_FLOAT_EQ(Drawcall().m_material.m_uvOffset[0], 0.0f);

    TestVideo video;
    video.m_texture = Texture(4, 4);
    node.SetImage(&video);
    EXPECT_EQ(node.GetTexture(), video.m_texture);
    node.m_frameOffset.m_value = 3.0f;
    node.m_frameRate.m_value = 30.0f;
    ASSERT_EQ(Submit(node, 2.0), 1u);
    EXPECT_FLOAT_EQ(video.m_frame, 63.0f);
    EXPECT_FLOAT_EQ(video.m_rate, 30.0f);
    EXPECT_DOUBLE_EQ(video.m_step, 0.04);
    EXPECT_TRUE(video.m_wait);
    EXPECT_EQ(Drawcall().m_material.m_textures[0].m_texture, video.m_texture);
    node.SetImage(nullptr);
}

TEST_F(ImagePlaneNodeTest, ATexturedPlaneShowsItsImageUnlitAndLit)
{
    // Red, green over blue, white: the plane spans the view, so each quarter of the target
    // shows one texel, upright.
    Gpu::Texture2DDesc desc;
    desc.Width = desc.Height = 2;
    desc.MipLevels = desc.ArraySize = 1;
    desc.Format = Gpu::FORMAT_R8G8B8A8_UNORM;
    desc.SampleDesc.Count = 1;
    desc.Usage = Gpu::USAGE_DEFAULT;
    desc.BindFlags = Gpu::BIND_SHADER_RESOURCE;
    const uint32_t texels[4] = {0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u, 0xFFFFFFFFu};
    auto* image = new D3D11::Texture();
    ASSERT_TRUE(image->CreateFromDesc(desc, texels, 8, 0));
    m_textures.push_back(image);

    ImagePlaneNode node;
    ResetEnvelopes(node);
    node.m_texture = image;
    node.m_blendMode = 0;
    node.m_textureFilterMode = 0;
    node.m_wrapModeU = node.m_wrapModeV = 1;
    node.m_world.SetTranslation(0.0f, 0.0f, 0.5f);
    // A white directional light along +z meets the plane's -z normal head on at half strength.
    Fwd::LightListEntry light;
    light.m_record.m_type = 0;
    light.m_record.m_direction = Core::Vector3(0.0f, 0.0f, 1.0f);
    for (float& c : light.m_record.m_colour)
        c = 0.5f;

    constexpr uint32_t kSize = 64;
    const float expected[4][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}};
    const uint32_t samples[4][2] = {{8, 8}, {56, 8}, {8, 56}, {56, 56}};
    // Colour pass 0 drawn into a float target; answers its texels.
    const auto render = [&](bool lit) {
        EXPECT_EQ(Submit(node), 1u);
        if (lit)
            m_context.m_lights.PushBack(light);
        m_manager->PrepareDrawcalls(m_context);
        auto* target = new D3D11::RenderTarget();
        EXPECT_TRUE(target->Create(kSize, kSize, Gpu::FORMAT_R32G32B32A32_FLOAT, 1));
        target->Clear(0);
        EXPECT_TRUE(m_device->SetRenderTargets(&target, 1, nullptr, false));
        m_device->SetViewport(0.0f, static_cast<float>(kSize), static_cast<float>(kSize));
        EXPECT_GT(m_manager->RenderDrawcallsForRenderPass(m_context, 0), 0u);
        m_device->SetRenderTargets(nullptr, 0, nullptr, false);
        std::vector<float> f = ReadFloats(target->GetTexture()->GetTexture2D());
        target->Release();
        m_context.m_lights.Clear();
        f.resize(kSize * kSize * 4);
        return f;
    };
    const auto texel = [&](const std::vector<float>& f, int quarter) {
        return &f[(static_cast<size_t>(samples[quarter][1]) * kSize + samples[quarter][0]) * 4];
    };
    for (int32_t lit : {0, 1}) {
        SCOPED_TRACE(lit ? "lit" : "unlit");
        node.m_lit = lit;
        const std::vector<float> f = render(lit != 0);
        const float scale = lit ? 0.5f : 1.0f;
        for (int q = 0; q < 4; ++q)
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(texel(f, q)[c], expected[q][c] * scale, 0.02f) << "quarter " << q << " channel " << c;
    }

    // The crop rectangle (left, right, top, bottom) keeps the left half of the image.
    node.m_lit = 0;
    node.m_cropRight.m_value = 0.5f;
    const std::vector<float> cropped = render(false);
    for (int q = 0; q < 4; ++q)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(texel(cropped, q)[c], q % 2 == 0 ? expected[q][c] : 0.0f, 0.02f)
                << "quarter " << q << " channel " << c;
}

} // namespace ImagePlaneNodeTests
