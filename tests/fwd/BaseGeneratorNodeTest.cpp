#include "fwd/BaseGeneratorNode.h"

#include "Core/Math/Half.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/Texture.h"
#include "fwd/BasePostProcessNode.h"
#include "fwd/BaseShader.h"
#include "fwd/BuiltInEffect.h"
#include "fwd/ColourRampNode.h"
#include "fwd/ExportVideoPostProcessNode.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderManager.h"
#include "fwd/RenderPass.h"
#include "fwd/VideoProcessingBaseNode.h"
#include "platform/fx/Effect.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Format.h"
#include "platform/gpu/PipelineTypes.h"
#include "platform/gpu/Resource.h"

#include "FwdGpuTest.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace BaseGeneratorNodeTests {

namespace Fwd = Orvane::Fwd;
namespace Core = Orvane::Core;
namespace D3D11 = Orvane::D3D11;
namespace Gpu = Orvane::Gpu;
namespace Scenegraph = Orvane::Scenegraph;

namespace {

// "FlatColour2D" draws BASECOLOUR through the blend state of the blend mode; "Flags2D"
// writes the flag parameters as a colour: (BLENDMODEUSESALPHA, BLENDMODEMLTIPLY,
// USECOLOURRAMP, 1).
const char kFlatEffect[] = R"(
float4 BaseColour : BASECOLOUR = float4(1, 1, 1, 1);
int UseColourRamp : USECOLOURRAMP;
Texture2D ColourRampTexture : COLOURRAMPTEXTURE;
int BlendModeUsesAlpha : BLENDMODEUSESALPHA;
int BlendModeMultiply : BLENDMODEMLTIPLY;
BlendState CurrentBlendState { BlendEnable[0] = FALSE; };
BlendState NoBlend { BlendEnable[0] = FALSE; };
DepthStencilState NoDepth { DepthEnable = FALSE; DepthWriteMask = ZERO; };
RasterizerState NoCull { CullMode = NONE; FillMode = SOLID; };
float4 CoverVS(uint id : SV_VertexID) : SV_Position
{
    float2 uv = float2((id << 1) & 2, id & 2);
    return float4(uv.x * 2.0 - 1.0, 1.0 - uv.y * 2.0, 0.5, 1.0);
}
float4 FlatPS(float4 p : SV_Position) : SV_Target { return BaseColour; }
float4 FlagsPS(float4 p : SV_Position) : SV_Target
{
    return float4(BlendModeUsesAlpha, BlendModeMultiply, UseColourRamp, 1);
}
technique11 FlatColour2D
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, CoverVS()));
        SetPixelShader(CompileShader(ps_5_0, FlatPS()));
        SetBlendState(CurrentBlendState, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(NoDepth, 0);
        SetRasterizerState(NoCull);
    }
}
technique11 Flags2D
{
    pass P0
    {
        SetVertexShader(CompileShader(vs_5_0, CoverVS()));
        SetPixelShader(CompileShader(ps_5_0, FlagsPS()));
        SetBlendState(NoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
        SetDepthStencilState(NoDepth, 0);
        SetRasterizerState(NoCull);
    }
}
)";

Fwd::SharedBuiltInEffect<Fwd::BaseShader> g_flatEffect("FlatColourGenerator", kFlatEffect);

// The test double: a generator drawing a flat colour through SetBlendShaderParameters, as
// a derived generator does.
class FlatGenerator : public Fwd::BaseGeneratorNode {
public:
    FlatGenerator() { SetEndTime(1000.0); }
    ~FlatGenerator() override
    {
        m_effect = nullptr;
        g_flatEffect.Release(m_own);
    }

    void Generate2D(Fwd::RenderContext& context, D3D11::RenderTarget* target) override
    {
        ++m_generations;
        if (!m_effect) {
            if (!m_own)
                m_own = g_flatEffect.Acquire();
            m_effect = m_own;
        }
        m_generatorTime += context.m_deltaTime;
        if (m_active.GetValue() < 0.001f || !m_effect)
            return;
        D3D11::ShaderTechnique* technique = m_effect->GetTechniqueByName(m_technique);
        if (!technique || !m_effect->SelectTechnique(technique))
            return;
        SetBlendShaderParameters(context, *m_effect);
        D3D11::RenderDevice* device = D3D11::RenderDevice::GetD3D11Instance();
        D3D11::RenderTarget* targets[1] = {target};
        device->PushRenderTargets(targets, 1, nullptr, false);
        Gpu::Context* gpu = device->GetDeviceContext();
        gpu->IASetInputLayout(nullptr);
        gpu->IASetPrimitiveTopology(Gpu::PRIMITIVE_TOPOLOGY_TRIANGLELIST);
        if (m_effect->ApplyPass(0)) {
            gpu->Draw(3, 0);
            m_effect->EndPass();
        }
        device->PopRenderTargets();
        D3D11::RenderTarget* current = target;
        ApplyChildEffects(current, context);
        m_afterEffects = current;
    }

    int m_generations = 0;
    const char* m_technique = "FlatColour2D";
    D3D11::RenderTarget* m_afterEffects = nullptr;
    Fwd::BaseShader* m_own = nullptr;
};

// A post effect that counts its applications and fills the target with a colour.
class FillPost : public Fwd::BasePostProcessNode {
public:
    FillPost() { SetEndTime(1000.0); }
    void Apply(D3D11::RenderTarget*& target, Fwd::RenderContext&) override
    {
        ++m_applied;
        m_seen = target;
        const float colour[4] = {0.0f, 0.0f, 1.0f, 1.0f};
        D3D11::RenderDevice::GetD3D11Instance()->GetDeviceContext()->ClearRenderTargetView(target->GetView(), colour);
    }
    int m_applied = 0;
    D3D11::RenderTarget* m_seen = nullptr;
};

// A processing child that hands back a borrowed result.
class ProcessingChild : public Fwd::VideoProcessingBaseNode {
public:
    ProcessingChild() { SetEndTime(1000.0); }
    void ProcessFrame(Fwd::RenderContext&, D3D11::RenderTarget** result, D3D11::RenderTarget** depthResult,
                      D3D11::RenderTarget* input, D3D11::RenderTarget*) override
    {
        m_input = input;
        *result = D3D11::RenderDevice::GetD3D11Instance()->GetRenderTargetCache()->LockRenderTarget(
            8, 8, Gpu::FORMAT_R8G8B8A8_UNORM, 1);
        *depthResult = D3D11::RenderDevice::GetD3D11Instance()->GetRenderTargetCache()->LockRenderTarget(
            8, 8, Gpu::FORMAT_R8G8B8A8_UNORM, 1);
    }
    D3D11::RenderTarget* m_input = nullptr;
};

class Ramp : public Fwd::ColourRampNode {
public:
    Ramp() { SetEndTime(1000.0); }
    void UpdateRampTextures() override { ++m_updates; }
    int m_updates = 0;
};

uint32_t LockedTargets(const D3D11::RenderTargetCache& cache, D3D11::RenderTargetCache::Kind kind)
{
    uint32_t count = 0;
    for (const auto* entry : cache.GetEntries(kind))
        count += entry->IsLocked() ? 1u : 0u;
    return count;
}

class BaseGeneratorTest : public Orvane::Test::FwdGpuTest {
protected:
    void SetUp() override
    {
        FwdGpuTest::SetUp();
        m_manager = new Fwd::RenderManager();
        m_manager->BeginFrame();
        m_context.Reset();
        m_context.m_renderManager = m_manager;
        m_context.m_outputRect = m_context.m_viewportRect = Fwd::PixelRect{0, 0, 64, 64};
        m_context.m_time = m_context.m_globalTime = 1.0;
        m_targetsBefore = Targets();
        m_texturesBefore = LockedTargets(*Cache(), D3D11::RenderTargetCache::kTextures);
    }
    void TearDown() override
    {
        m_manager->BeginFrame();
        m_manager->Release();
        m_device->GetDeviceContext()->ClearState();
        FwdGpuTest::TearDown();
    }
    // A frame's visit of the generator: its envelopes at the frame time, then Submit.
    void Run(Fwd::BaseGeneratorNode& generator)
    {
        generator.EvaluateEnvelopes(m_context, m_context.m_time, 0);
        generator.Submit(m_context, *m_manager);
    }
    uint32_t Targets() const { return LockedTargets(*Cache(), D3D11::RenderTargetCache::kRenderTargets); }
    // Every borrowed target is back but those the generator keeps.
    void ExpectTally(uint32_t kept)
    {
        EXPECT_EQ(Targets(), m_targetsBefore + kept);
        EXPECT_EQ(LockedTargets(*Cache(), D3D11::RenderTargetCache::kTextures), m_texturesBefore);
    }
    // The first texel of an RGBA16F target.
    std::vector<float> Pixel(D3D11::RenderTarget* target)
    {
        const std::vector<uint8_t> bytes = ReadBack(target->GetTexture()->GetTexture2D());
        std::vector<float> texel(4);
        for (size_t i = 0; i < 4; ++i) {
            uint16_t half = 0;
            std::memcpy(&half, &bytes[i * 2], 2);
            texel[i] = Core::HalfToFloat(half);
        }
        return texel;
    }

    Fwd::RenderManager* m_manager = nullptr;
    Fwd::RenderContext m_context;
    uint32_t m_targetsBefore = 0;
    uint32_t m_texturesBefore = 0;
};

} // namespace

TEST(BaseGeneratorRules, SizesClampUnsignedAndBlendIndicesStayInTheTable)
{
    struct Case {
        int32_t size;
        uint32_t expected;
    };
    for (const Case& c : {Case{0, 4}, Case{3, 4}, Case{4, 4}, Case{256, 256}, Case{9000, 8192}, Case{-1, 8192}})
        EXPECT_EQ(Fwd::BaseGeneratorNode::ClampSize(c.size), c.expected) << c.size;
    EXPECT_EQ(Fwd::BaseGeneratorNode::BlendStateIndex(15), 11u);
    EXPECT_EQ(Fwd::BaseGeneratorNode::BlendStateIndex(-3), 0u) << "a negative mode stays in the table";
    EXPECT_EQ(Fwd::BaseGeneratorNode::BlendStateIndex(4), 4u);
    for (int32_t mode : {0, 4, 5, 6, 7, 8})
        EXPECT_EQ(Fwd::BaseGeneratorNode::BlendModeUsesAlpha(mode), 0) << mode;
    for (int32_t mode : {1, 2, 3, 9})
        EXPECT_EQ(Fwd::BaseGeneratorNode::BlendModeUsesAlpha(mode), 1) << mode;
}

TEST_F(BaseGeneratorTest, GeneratesTheFlatColourOnlyOnceRequestedAndSizesItsTarget)
{
    FlatGenerator generator;
    generator.m_blendMode = Fwd::BaseGeneratorNode::kSolid;
    generator.m_colour[0] = 0.25f;
    generator.m_colour[1] = 0.5f;
    generator.m_colour[2] = 0.75f;
    generator.m_width = 3;
    generator.m_height = 16;
    Run(generator);
    EXPECT_EQ(generator.m_generations, 0) << "never requested, no preview";
    EXPECT_EQ(generator.m_outputTarget, nullptr);
    EXPECT_FALSE(generator.HasPreview());

    generator.m_outputRequested = 1;
    Run(generator);
    ASSERT_NE(generator.m_outputTarget, nullptr);
    EXPECT_EQ(generator.m_outputTarget->GetWidth(), 4u);
    EXPECT_EQ(generator.m_outputTarget->GetHeight(), 16u);
    EXPECT_EQ(generator.m_outputTarget->GetDesc().Format, static_cast<uint32_t>(Gpu::FORMAT_R16G16B16A16_FLOAT));
    EXPECT_EQ(Pixel(generator.m_outputTarget), (std::vector<float>{0.25f, 0.5f, 0.75f, 1.0f}));
    EXPECT_EQ(generator.GetOutputTexture(), generator.m_outputTarget->GetTexture());
    ExpectTally(1);

    // A disabled generator does not generate.
    generator.m_enabled = 0;
    Run(generator);
    EXPECT_EQ(generator.m_generations, 1);
    generator.m_enabled = 1;

    // A new size gives the old target back.
    generator.m_width = 32;
    Run(generator);
    EXPECT_EQ(generator.m_outputTarget->GetWidth(), 32u);
    ExpectTally(1);

    // The mip chain of a 32 x 16 output: 4 levels (halved until neither side exceeds 4).
    ASSERT_TRUE(generator.CreateMipMappedOutput());
    ASSERT_NE(generator.m_mipMappedOutput, nullptr);
    EXPECT_EQ(generator.m_mipMappedOutput->GetDesc().MipLevels, 4u);
    EXPECT_EQ(generator.GetOutputTexture(), generator.m_mipMappedOutput);
    EXPECT_TRUE(generator.OnInactive());
    EXPECT_EQ(generator.m_outputTarget, nullptr);
    EXPECT_EQ(generator.m_mipMappedOutput, nullptr);
    EXPECT_FALSE(generator.CreateMipMappedOutput());
    ExpectTally(0);
}

TEST_F(BaseGeneratorTest, StaticImageKeepsItsOutputUntilSomethingChanges)
{
    FlatGenerator generator;
    generator.m_staticImage = 1;
    generator.m_outputRequested = 1;
    Run(generator);
    EXPECT_EQ(generator.m_generations, 1);
    EXPECT_EQ(generator.m_outputUpdated, 1);
    D3D11::RenderTarget* kept = generator.m_outputTarget;

    Run(generator);
    EXPECT_EQ(generator.m_generations, 1);
    EXPECT_EQ(generator.m_outputUpdated, 0) << "kept, not updated";
    EXPECT_EQ(generator.m_outputTarget, kept);

    // A property change (the framework node's synchronisation) redraws once.
    generator.m_settingsChanged = 1;
    Run(generator);
    Run(generator);
    EXPECT_EQ(generator.m_generations, 2);
    EXPECT_EQ(generator.m_settingsChanged, 0);

    // A changed post-effect child redraws too, and its flag is cleared.
    FillPost post;
    generator.AddChild(&post);
    post.m_settingsChanged = 1;
    Run(generator);
    EXPECT_EQ(generator.m_generations, 3);
    EXPECT_EQ(post.m_settingsChanged, 0);

    // Going inactive loses the target: the next generation redraws regardless.
    generator.OnInactive();
    Run(generator);
    EXPECT_EQ(generator.m_generations, 4);
    generator.RemoveAllChildren();
    ExpectTally(1);
    generator.OnInactive();
    ExpectTally(0);
}

TEST_F(BaseGeneratorTest, BlendParametersFollowTheModeAndTheFirstActiveRamp)
{
    FlatGenerator generator;
    generator.m_technique = "Flags2D";
    generator.m_outputRequested = 1;
    struct Case {
        int32_t mode;
        float usesAlpha;
        float multiply;
    };
    for (const Case& c : {Case{0, 0, 0}, Case{1, 1, 0}, Case{4, 0, 1}, Case{8, 0, 0}, Case{9, 1, 0}, Case{15, 1, 0},
                          Case{-2, 1, 0}}) {
        generator.m_blendMode = c.mode;
        generator.m_settingsChanged = 1;
        Run(generator);
        EXPECT_EQ(Pixel(generator.m_outputTarget), (std::vector<float>{c.usesAlpha, c.multiply, 0.0f, 1.0f}))
            << c.mode;
    }

    // "CurrentBlendState" gets the state of the clamped index.
    for (int32_t mode : {15, -4, 4}) {
        generator.m_blendMode = mode;
        generator.SetBlendShaderParameters(m_context, *generator.m_effect);
        D3D11::ShaderParam* state = generator.m_effect->GetParameterByName("CurrentBlendState");
        ASSERT_NE(state, nullptr);
        EXPECT_EQ(state->GetVariable()->AsBlend()->GetBlendState(0),
                  m_manager->GetBlendState(Fwd::BaseGeneratorNode::BlendStateIndex(mode)))
            << mode;
    }

    // Ramps: a disabled one and an inactive one are passed over; the first enabled active
    // one is taken.
    D3D11::Texture* rampTexture = D3D11::RenderDevice::GetD3D11Instance()->GetRenderTargetCache()->LockTexture(
        8, 1, Gpu::FORMAT_R8G8B8A8_UNORM, Gpu::FORMAT_R8G8B8A8_UNORM, 1, false, 0);
    Ramp disabled;
    disabled.m_enabled = 0;
    disabled.m_rampTexture = rampTexture;
    Ramp inactive;
    inactive.SetEndTime(0.5);
    inactive.m_rampTexture = rampTexture;
    Ramp used;
    used.m_rampTexture = rampTexture;
    Ramp later;
    later.m_rampTexture = rampTexture;
    generator.GetColourRampInput().Connect(&disabled);
    generator.GetColourRampInput().Connect(&inactive);
    generator.m_blendMode = 0;
    generator.m_settingsChanged = 1;
    Run(generator);
    EXPECT_EQ(Pixel(generator.m_outputTarget)[2], 0.0f) << "no active ramp";
    generator.GetColourRampInput().Connect(&used);
    generator.GetColourRampInput().Connect(&later);
    generator.m_settingsChanged = 1;
    Run(generator);
    EXPECT_EQ(Pixel(generator.m_outputTarget)[2], 1.0f);
    EXPECT_EQ(used.m_updates, 1);
    EXPECT_EQ(later.m_updates + disabled.m_updates + inactive.m_updates, 0);
    generator.GetColourRampInput().DisconnectAll();
    for (Ramp* ramp : {&disabled, &inactive, &used, &later})
        ramp->m_rampTexture = nullptr;
    Cache()->UnlockTexture(rampTexture);
    generator.OnInactive();
    ExpectTally(0);
}

TEST_F(BaseGeneratorTest, ChildEffectsRunOnTheOutputAndProcessingResultsGoBack)
{
    FlatGenerator generator;
    FillPost post;
    FillPost disabledPost;
    disabledPost.m_enabled = 0;
    ProcessingChild child;
    ProcessingChild inactiveChild;
    inactiveChild.SetEndTime(0.5);
    generator.AddChild(&child);
    generator.AddChild(&post);
    generator.AddChild(&disabledPost);
    generator.AddChild(&inactiveChild);

    // A child that needs its output makes the generator generate.
    child.m_outputRequested = 1;
    Run(generator);
    EXPECT_EQ(generator.m_outputRequested, 1);
    EXPECT_EQ(generator.m_generations, 1);
    EXPECT_EQ(post.m_applied, 1);
    EXPECT_EQ(disabledPost.m_applied, 0);
    EXPECT_EQ(post.m_seen, generator.m_outputTarget);
    // The post effect ran first, the processing child saw its result.
    EXPECT_EQ(child.m_input, generator.m_outputTarget);
    EXPECT_EQ(inactiveChild.m_input, nullptr);
    EXPECT_EQ(Pixel(generator.m_outputTarget), (std::vector<float>{0.0f, 0.0f, 1.0f, 1.0f}));
    ExpectTally(1);

    generator.RemoveAllChildren();
    generator.OnInactive();
    ExpectTally(0);
}

TEST_F(BaseGeneratorTest, PreviewQueuesItsJobOnlyWithPassOneAndDrawsTheModes)
{
    FlatGenerator generator;
    generator.m_blendMode = Fwd::BaseGeneratorNode::kSolid;
    generator.m_colour[0] = 1.0f;
    generator.m_colour[1] = 0.0f;
    generator.m_colour[2] = 0.0f;
    generator.m_colour[3] = 0.5f;

    generator.m_thumbnail = 1;
    EXPECT_TRUE(generator.HasPreview());
    Run(generator);
    EXPECT_EQ(generator.m_generations, 0) << "the thumbnail queues nothing";
    generator.m_thumbnail = 0;

    generator.m_previewMode = 1;
    m_manager->GetRenderPass(Fwd::RenderPass::kForwardColour);
    Run(generator);
    EXPECT_EQ(generator.m_generations, 1) << "a preview requests the output";
    EXPECT_EQ(generator.GetPreviewJob()->m_usageRefCount, 0u) << "no pass 1";

    Fwd::RenderPass* alpha = m_manager->GetRenderPass(Fwd::RenderPass::kAlpha);
    Run(generator);
    ASSERT_EQ(alpha->m_postJobs.GetCount(), 1u);
    EXPECT_EQ(*alpha->m_postJobs.At(0), generator.GetPreviewJob());

    // Mode 1 over a 64 x 64 screen: the checkerboard shows through the half-transparent red.
    D3D11::RenderTarget* screen = Cache()->LockRenderTarget(64, 64, Gpu::FORMAT_R8G8B8A8_UNORM, 1);
    D3D11::RenderTarget* targets[1] = {screen};
    m_device->PushRenderTargets(targets, 1, nullptr, false);
    generator.GetPreviewJob()->Execute(m_context, *m_manager);
    m_device->PopRenderTargets();
    std::vector<uint8_t> pixels = ReadBack(screen->GetTexture()->GetTexture2D());
    const uint8_t* first = &pixels[0];
    const uint8_t* second = &pixels[(5 * 64 + 40) * 4]; // the neighbouring 32-pixel cell
    EXPECT_NEAR(first[0], 0.5 * 255 + 0.5 * 0.2 * 255, 3);
    EXPECT_NEAR(second[0], 0.5 * 255 + 0.5 * 0.35 * 255, 3);
    EXPECT_NEAR(first[1], 0.5 * 0.2 * 255, 3);
    EXPECT_EQ(m_context.m_previewedTexture, generator.GetOutputTexture());

    // Mode 3 shows the alpha as grey.
    generator.m_previewMode = 3;
    m_device->PushRenderTargets(targets, 1, nullptr, false);
    generator.DrawPreview(m_context);
    m_device->PopRenderTargets();
    pixels = ReadBack(screen->GetTexture()->GetTexture2D());
    EXPECT_NEAR(pixels[0], 128, 2);
    EXPECT_NEAR(pixels[1], 128, 2);
    Cache()->UnlockRenderTarget(screen);

    // The next generation forgets the previewed texture when it is the output.
    Run(generator);
    EXPECT_EQ(m_context.m_previewedTexture, nullptr);
    m_manager->BeginFrame();
    generator.OnInactive();
    ExpectTally(0);
}

TEST_F(BaseGeneratorTest, IsActiveRequestsForExportsAndGeneratesOnlyWhileActive)
{
    FlatGenerator generator;
    Fwd::ExportVideoPostProcessNode exporter;
    generator.AddChild(&exporter);
    generator.SetEndTime(0.5); // inactive at the frame time 1
    EXPECT_FALSE(generator.IsActive(m_context, *m_manager));
    EXPECT_EQ(generator.m_outputRequested, 1) << "a video export below needs the output";
    EXPECT_EQ(generator.m_generations, 0);

    generator.SetEndTime(1000.0);
    generator.EvaluateEnvelopes(m_context, m_context.m_time, 0);
    EXPECT_TRUE(generator.IsActive(m_context, *m_manager));
    EXPECT_EQ(generator.m_generations, 1);
    generator.RemoveAllChildren();
    generator.OnInactive();
    ExpectTally(0);
}

} // namespace BaseGeneratorNodeTests
