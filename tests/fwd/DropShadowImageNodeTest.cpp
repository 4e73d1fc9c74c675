// The drop shadow image: its texture-animation and colour values, the light position the
// effect gets, when it records its drawcall, and the pixels the built-in effect draws.
#include "fwd/DropShadowImageNode.h"

#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/Shader.h"
#include "d3d11/Texture.h"
#include "fwd/BaseShader.h"
#include "fwd/EffectRenderElement.h"
#include "fwd/LightNode.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderManager.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Format.h"
#include "platform/gpu/Resource.h"

#include "FwdGpuTest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace DropShadowImageNodeTests {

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

// x and y pass through, z / 10 becomes the depth.
Core::Matrix4 FlatProjection()
{
    return Core::Matrix4(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0.1f, 0, 0, 0, 0, 1);
}

Core::Matrix4 Placement(float scale, float x, float y, float z)
{
    Core::Matrix4 m = Core::Matrix4::Scaling(scale, scale, scale);
    m.SetTranslation(x, y, z);
    return m;
}

const Fwd::EffectDrawcallParameter* FindParameter(const Fwd::EffectDrawcall& drawcall, const char* name)
{
    for (uint32_t i = 0; i < drawcall.m_parameters.GetCount(); ++i)
        if (drawcall.m_parameters.At(i)->m_name == name)
            return drawcall.m_parameters.At(i);
    return nullptr;
}

} // namespace

TEST(DropShadowImageValues, TextureAnimationPicksTheFrameOfTheTime)
{
    Fwd::DropShadowImageNode node;
    ResetEnvelopes(node);
    EXPECT_EQ(node.GetTypeId(), 3u * 3457u);
    EXPECT_TRUE(node.IsKindOf(Scenegraph::Node::kTypeId));
    node.m_textureAnimation = 1;
    node.m_framesX = 4;
    node.m_framesY = 2;
    Set(node.m_frameRate, 25.0f);
    Set(node.m_frameOffset, 0.0f);
    Set(node.m_loopEndFrame, 10000.0f);
    // Frame 25 of an 8-frame page: f = 1.
    Fwd::DropShadowImageNode::DrawValues values = node.ComputeDrawValues(1.0);
    EXPECT_FLOAT_EQ(values.m_uvScale[0], 0.25f);
    EXPECT_FLOAT_EQ(values.m_uvScale[1], 0.5f);
    EXPECT_FLOAT_EQ(values.m_uvOffset[0], 0.25f);
    EXPECT_FLOAT_EQ(values.m_uvOffset[1], 0.0f);
    // Frame 6: column 2, row 1.
    values = node.ComputeDrawValues(6.0 / 25.0);
    EXPECT_FLOAT_EQ(values.m_uvOffset[0], 0.5f);
    EXPECT_FLOAT_EQ(values.m_uvOffset[1], 0.5f);

    // "Loop End Frame" 3 loops over frames 0 to 2.
    Set(node.m_loopEndFrame, 3.0f);
    Set(node.m_frameRate, 1.0f);
    const float expected[] = {0.0f, 0.25f, 0.5f, 0.0f, 0.25f, 0.5f, 0.0f};
    for (int frame = 0; frame < 7; ++frame)
        EXPECT_FLOAT_EQ(node.ComputeDrawValues(frame).m_uvOffset[0], expected[frame]) << frame;

    // Rates and times out of the int range hold at its ends instead of overflowing; a
    // negative frame counts as 0; an empty grid counts as 1 x 1.
    Set(node.m_loopEndFrame, 10000.0f);
    Set(node.m_frameRate, 1e30f);
    values = node.ComputeDrawValues(1.0);
    EXPECT_FLOAT_EQ(values.m_uvOffset[0], 0.75f); // 2147483647 % 8 = 7
    EXPECT_FLOAT_EQ(values.m_uvOffset[1], 0.5f);
    Set(node.m_frameRate, -1e30f);
    EXPECT_FLOAT_EQ(node.ComputeDrawValues(1.0).m_uvOffset[0], 0.0f);
    Set(node.m_frameRate, NAN);
    EXPECT_FLOAT_EQ(node.ComputeDrawValues(1.0).m_uvOffset[0], 0.0f);
    Set(node.m_loopEndFrame, -1e30f);
    EXPECT_FLOAT_EQ(node.ComputeDrawValues(1.0).m_uvOffset[0], 0.0f);
    node.m_framesX = 0;
    node.m_framesY = -3;
    values = node.ComputeDrawValues(1.0);
    EXPECT_EQ(node.m_framesX, 1);
    EXPECT_EQ(node.m_framesY, 1);
    EXPECT_FLOAT_EQ(values.m_uvScale[0], 1.0f);
}

TEST(DropShadowImageValues, TheUVTransformAndAlphaApplyOnTopOfTheFrame)
{
    Fwd::DropShadowImageNode node;
    node.m_colour[0] = 0.2f;
    node.m_colour[3] = 1.0f;
    Set(node.m_alpha, 0.5f);
    Set(node.m_uvOffsetX, 1.0f);
    Set(node.m_uvOffsetY, 0.5f);
    Set(node.m_uvScaleX, 2.0f);
    Set(node.m_uvScaleY, 3.0f);
    // Without animation the frame is the whole image.
    Fwd::DropShadowImageNode::DrawValues values = node.ComputeDrawValues(1.0);
    EXPECT_FLOAT_EQ(values.m_colour[0], 0.2f);
    EXPECT_FLOAT_EQ(values.m_colour[3], 0.5f);
    EXPECT_FLOAT_EQ(values.m_uvOffset[0], 1.0f);
    EXPECT_FLOAT_EQ(values.m_uvOffset[1], 0.5f);
    EXPECT_FLOAT_EQ(values.m_uvScale[0], 2.0f);
    EXPECT_FLOAT_EQ(values.m_uvScale[1], 3.0f);
    // With a 4 x 2 page at frame 0 the offset is in frame units.
    node.m_textureAnimation = 1;
    node.m_framesX = 4;
    node.m_framesY = 2;
    Set(node.m_frameRate, 0.0f);
    values = node.ComputeDrawValues(1.0);
    EXPECT_FLOAT_EQ(values.m_uvOffset[0], 0.25f);
    EXPECT_FLOAT_EQ(values.m_uvOffset[1], 0.25f);
    EXPECT_FLOAT_EQ(values.m_uvScale[0], 0.5f);
    EXPECT_FLOAT_EQ(values.m_uvScale[1], 1.5f);
}

TEST(DropShadowImageValues, ADirectionalLightStandsOneHundredUnitsBackAlongItsAxis)
{
    Fwd::DropShadowImageNode node;
    node.m_world = Placement(1.0f, 1.0f, 2.0f, 3.0f);
    Fwd::LightNode light;
    // The light's z axis is three times too long and points along +y.
    light.m_world = Core::Matrix4::Scaling(3.0f, 3.0f, 3.0f) * Core::Matrix4::RotationX(-1.5707963f);
    light.m_world.SetTranslation(7.0f, 8.0f, 9.0f);
    light.m_lightType = Fwd::LightNode::kLightDirectional;
    Core::Vector3 p = node.ComputeLightPosition(light);
    EXPECT_NEAR(p.x, 1.0f, 1e-3f);
    EXPECT_NEAR(p.y, 2.0f - 100.0f, 1e-3f);
    EXPECT_NEAR(p.z, 3.0f, 1e-3f);
    // A zero axis leaves the node's position.
    light.m_world = Core::Matrix4::Scaling(1.0f, 1.0f, 0.0f);
    p = node.ComputeLightPosition(light);
    EXPECT_NEAR(p.y, 2.0f, 1e-6f);
    // Other types give the light's own position.
    light.m_world.SetTranslation(7.0f, 8.0f, 9.0f);
    light.m_lightType = Fwd::LightNode::kLightOmni;
    p = node.ComputeLightPosition(light);
    EXPECT_FLOAT_EQ(p.x, 7.0f);
    EXPECT_FLOAT_EQ(p.y, 8.0f);
    EXPECT_FLOAT_EQ(p.z, 9.0f);
}

class DropShadowImageTest : public Orvane::Test::FwdGpuTest {
public:
    void SetUp() override
    {
        FwdGpuTest::SetUp();
        m_manager = new Fwd::RenderManager();
        m_light.m_lightType = Fwd::LightNode::kLightOmni;
        m_light.m_world.SetTranslation(0.0f, 0.0f, -10.0f);
    }
    void TearDown() override
    {
        m_device->GetDeviceContext()->ClearState();
        m_manager->BeginFrame();
        m_manager->Release();
        FwdGpuTest::TearDown();
    }

    // One frame of a 64 x 64 view looking along +z in which the node submits.
    void Submit(Fwd::DropShadowImageNode& node)
    {
        m_manager->BeginFrame();
        m_context.Reset();
        m_context.m_renderManager = m_manager;
        m_context.m_outputRect = m_context.m_viewportRect = Fwd::PixelRect{0, 0, kSize, kSize};
        m_context.m_time = m_context.m_globalTime = 1.0;
        m_context.m_projection = FlatProjection();
        m_context.UpdateViewProjectionMatrices();
        node.Submit(m_context, *m_manager);
        m_manager->PrepareDrawcalls(m_context);
    }

    // The alpha pass into a target cleared to opaque white; answers its pixels.
    std::vector<uint8_t> Draw()
    {
        D3D11::RenderTarget* frame = Cache()->LockRenderTarget(kSize, kSize, Gpu::FORMAT_R8G8B8A8_UNORM, 1);
        frame->Clear(0xFFFFFFFFu);
        D3D11::RenderTarget* targets[1] = {frame};
        EXPECT_TRUE(m_device->PushRenderTargets(targets, 1, nullptr, false));
        m_manager->RenderDrawcallsForRenderPass(m_context, 1);
        m_device->PopRenderTargets();
        // Nothing of the draw stays bound once the test's nodes go.
        m_device->GetDeviceContext()->ClearState();
        std::vector<uint8_t> pixels = ReadBack(frame->GetTexture()->GetTexture2D());
        Cache()->UnlockRenderTarget(frame);
        return pixels;
    }
    static std::vector<int> At(const std::vector<uint8_t>& pixels, int x, int y)
    {
        const size_t i = (static_cast<size_t>(y) * kSize + x) * 4;
        return {pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]};
    }
    static void ExpectGrey(const std::vector<uint8_t>& pixels, int x, int y, int grey)
    {
        const std::vector<int> pixel = At(pixels, x, y);
        for (int c = 0; c < 3; ++c)
            EXPECT_LE(std::abs(pixel[c] - grey), 1) << "pixel " << x << ", " << y << " channel " << c << " is " << pixel[c];
        EXPECT_EQ(pixel[3], 255) << "pixel " << x << ", " << y;
    }

    // A half-size shadow in the middle of the view, black at "Alpha" 0.5.
    void SetUpHalfShadow(Fwd::DropShadowImageNode& node)
    {
        ResetEnvelopes(node);
        node.m_world = Placement(0.5f, 0.0f, 0.0f, 5.0f);
        node.m_colour[0] = node.m_colour[1] = node.m_colour[2] = 0.0f;
        node.m_colour[3] = 1.0f;
        Set(node.m_alpha, 0.5f);
        Set(node.m_alphaSortBias, 2.0f);
        node.GetLightNodeInput().Connect(&m_light);
    }

    Fwd::RenderManager* m_manager = nullptr;
    Fwd::RenderContext m_context;
    Fwd::LightNode m_light;
};

TEST_F(DropShadowImageTest, WithoutALightOrWithANonLightNothingIsRecorded)
{
    Fwd::DropShadowImageNode node;
    EXPECT_TRUE(node.GetLightNodeInput().AcceptsType(m_light.GetTypeId()));
    EXPECT_FALSE(node.GetLightNodeInput().AcceptsType(Scenegraph::Node::kTypeId));
    Submit(node);
    EXPECT_EQ(m_manager->GetEffectDrawcallCount(), 0u);
    Scenegraph::Node notALight;
    node.GetLightNodeInput().Connect(&notALight);
    node.GetLightNodeInput().Connect(&m_light);
    Submit(node);
    EXPECT_EQ(m_manager->GetEffectDrawcallCount(), 0u);
    node.GetLightNodeInput().DisconnectAll();

    // A disabled node, or a context that draws no objects, records nothing either.
    node.GetLightNodeInput().Connect(&m_light);
    node.m_enabled = 0;
    Submit(node);
    EXPECT_EQ(m_manager->GetEffectDrawcallCount(), 0u);
    node.m_enabled = 1;
    m_manager->BeginFrame();
    m_context.Reset();
    m_context.m_visibleSwitch = 0;
    node.Submit(m_context, *m_manager);
    EXPECT_EQ(m_manager->GetEffectDrawcallCount(), 0u);
    node.GetLightNodeInput().DisconnectAll();
}

TEST_F(DropShadowImageTest, TheDrawcallNamesTheFirstTechniqueTheWhiteTextureAndTheLight)
{
    Fwd::DropShadowImageNode node;
    SetUpHalfShadow(node);
    ASSERT_NE(node.GetSharedEffect(), nullptr);
    ASSERT_NE(node.GetWhiteTexture(), nullptr);
    Submit(node);
    ASSERT_EQ(m_manager->GetEffectDrawcallCount(), 1u);
    const Fwd::EffectDrawcall* drawcall = m_manager->GetEffectDrawcallAt(0);
    EXPECT_EQ(node.m_effect, node.GetSharedEffect());
    EXPECT_EQ(drawcall->m_effect, node.GetSharedEffect());
    ASSERT_NE(drawcall->m_technique, nullptr);
    EXPECT_EQ(drawcall->m_technique, node.GetSharedEffect()->GetTechniqueByName("DropShadow"));
    EXPECT_EQ(drawcall->m_geometry, node.GetQuad());
    EXPECT_EQ(drawcall->m_ownerNode, &node);
    EXPECT_FLOAT_EQ(drawcall->m_sortOffset, 2.0f);
    EXPECT_EQ(drawcall->m_material.m_textures[0].m_texture, node.GetWhiteTexture());
    EXPECT_FLOAT_EQ(drawcall->m_material.m_colour[3], 0.5f);
    const Fwd::EffectDrawcallParameter* position = FindParameter(*drawcall, "DROPSHADOWPOSITION");
    ASSERT_NE(position, nullptr);
    EXPECT_EQ(position->m_kind, Fwd::EffectDrawcallParameter::kFloat3);
    EXPECT_FLOAT_EQ(position->m_values[2], -10.0f);

    // A second node shares the effect, quad and white texture.
    Fwd::DropShadowImageNode other;
    EXPECT_EQ(other.GetSharedEffect(), node.GetSharedEffect());
    EXPECT_EQ(other.GetQuad(), node.GetQuad());
    EXPECT_EQ(other.GetWhiteTexture(), node.GetWhiteTexture());
    node.GetLightNodeInput().DisconnectAll();
}

TEST_F(DropShadowImageTest, TheShadowCoversTheQuadOnlyAtTheColoursAlpha)
{
    Fwd::DropShadowImageNode node;
    SetUpHalfShadow(node);
    // The light straight in front: no displacement.
    Submit(node);
    std::vector<uint8_t> pixels = Draw();
    ASSERT_EQ(pixels.size(), static_cast<size_t>(kSize * kSize * 4));
    // The quad spans pixels 16 to 47 both ways: half black over white inside, white outside.
    for (const auto& [x, y] : {std::pair{32, 32}, std::pair{17, 17}, std::pair{46, 46}, std::pair{17, 46}})
        ExpectGrey(pixels, x, y, 128);
    for (const auto& [x, y] : {std::pair{5, 5}, std::pair{14, 32}, std::pair{49, 32}, std::pair{32, 60}})
        ExpectGrey(pixels, x, y, 255);

    // A light far off to the right in the quad's plane slides the shadow a quarter of the
    // quad's half-width to the left: its right strip (pixels 44 to 47) stays empty.
    m_light.m_world.SetTranslation(100.0f, 0.0f, 5.0f);
    Submit(node);
    pixels = Draw();
    ExpectGrey(pixels, 46, 32, 255);
    ExpectGrey(pixels, 42, 32, 128);
    ExpectGrey(pixels, 17, 32, 128);
    ExpectGrey(pixels, 14, 32, 255);
    node.GetLightNodeInput().DisconnectAll();
}

TEST_F(DropShadowImageTest, TheImagesAlphaShapesTheShadow)
{
    // A 2 x 1 image: opaque on the left, clear on the right.
    Gpu::Texture2DDesc desc;
    desc.Width = 2;
    desc.Height = 1;
    desc.MipLevels = 1;
    desc.ArraySize = 1;
    desc.Format = Gpu::FORMAT_R8G8B8A8_UNORM;
    desc.SampleDesc.Count = 1;
    desc.Usage = Gpu::USAGE_DEFAULT;
    desc.BindFlags = Gpu::BIND_SHADER_RESOURCE;
    const uint32_t texels[2] = {0xFFFFFFFFu, 0x00FFFFFFu};
    auto* image = new D3D11::Texture();
    ASSERT_TRUE(image->CreateFromDesc(desc, texels, 8, 0));

    Fwd::DropShadowImageNode node;
    SetUpHalfShadow(node);
    Set(node.m_alpha, 1.0f);
    node.m_image = image;
    Submit(node);
    ASSERT_EQ(m_manager->GetEffectDrawcallCount(), 1u);
    EXPECT_EQ(m_manager->GetEffectDrawcallAt(0)->m_material.m_textures[0].m_texture, image);
    const std::vector<uint8_t> pixels = Draw();
    ExpectGrey(pixels, 18, 32, 0);
    ExpectGrey(pixels, 45, 32, 255);
    node.GetLightNodeInput().DisconnectAll();
    m_manager->BeginFrame();
    image->Release();
}

} // namespace DropShadowImageNodeTests
