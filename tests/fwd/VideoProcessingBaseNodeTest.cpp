#include "FwdGpuTest.h"

#include "Core/Math/Colour.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/Texture.h"
#include "fwd/BaseGeneratorNode.h"
#include "fwd/BaseObjectDeformerNode.h"
#include "fwd/BasePostProcessNode.h"
#include "fwd/BaseShader.h"
#include "fwd/ExportVideoPostProcessNode.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderManager.h"
#include "fwd/RenderPass.h"
#include "fwd/VideoProcessingBaseNode.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Format.h"
#include "platform/gpu/Resource.h"
#include "scenegraph/BaseModifierNode.h"
#include "scenegraph/Node.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace VideoProcessingBaseNodeTests {

namespace Core = Orvane::Core;
namespace D3D11 = Orvane::D3D11;
namespace Fwd = Orvane::Fwd;
namespace Gpu = Orvane::Gpu;
namespace Scenegraph = Orvane::Scenegraph;

constexpr int32_t kSize = 16;
constexpr double kTime = 1.0;

// Multiplies the input image by a colour, pixel for pixel.
const char kTintSource[] = R"(
Texture2D<float4> InputTexture : INPUTTEXTURE;
float4 Tint : TINTCOLOUR;
RasterizerState NoCull { CullMode = None; };
DepthStencilState NoDepth { DepthEnable = FALSE; DepthWriteMask = ZERO; };
BlendState NoBlend { BlendEnable[0] = FALSE; };
float4 FullVS(uint id : SV_VertexID) : SV_Position
{
    float2 uv = float2((id << 1) & 2, id & 2);
    return float4(uv * float2(2.0, -2.0) + float2(-1.0, 1.0), 0.0, 1.0);
}
float4 TintPS(float4 position : SV_Position) : SV_Target
{
    return InputTexture.Load(int3(position.xy, 0)) * Tint;
}
technique11 Tint { pass P0 { SetRasterizerState(NoCull); SetDepthStencilState(NoDepth, 0);
    SetBlendState(NoBlend, float4(0, 0, 0, 0), 0xFFFFFFFF);
    SetVertexShader(CompileShader(vs_5_0, FullVS())); SetPixelShader(CompileShader(ps_5_0, TintPS())); } }
)";

D3D11::RenderTargetCache* Cache() { return D3D11::RenderDevice::CurrentRenderTargetCache(); }

uint32_t LockedCount(D3D11::RenderTargetCache::Kind kind)
{
    uint32_t count = 0;
    for (const D3D11::RenderTargetCache::CacheEntry* entry : Cache()->GetEntries(kind))
        count += entry->IsLocked() ? 1 : 0;
    return count;
}
uint32_t LockedTargets() { return LockedCount(D3D11::RenderTargetCache::kRenderTargets); }
uint32_t LockedTextures() { return LockedCount(D3D11::RenderTargetCache::kTextures); }

D3D11::RenderTarget* NewTarget(uint32_t colour, int32_t width = kSize, int32_t height = kSize)
{
    D3D11::RenderTarget* target = Cache()->LockRenderTarget(width, height, Gpu::FORMAT_R8G8B8A8_UNORM, 1);
    if (target)
        target->Clear(colour);
    return target;
}

// A processing node: a source (no input) delivers a flat image of its colour; a processing
// step delivers its input multiplied by its colour; a pass-through node delivers nothing.
class TintNode : public Fwd::VideoProcessingBaseNode {
public:
    enum Mode { kTint, kPassThrough };

    explicit TintNode(const Core::Colour& colour = Core::Colour(1, 1, 1, 1), Mode mode = kTint)
        : m_colour(colour)
        , m_mode(mode)
    {
        SetEndTime(1000.0);
    }
    ~TintNode() override
    {
        OnInactive();
        if (m_effect)
            m_effect->Release();
    }

    void ProcessImage(Fwd::RenderContext&, D3D11::RenderTarget** out, D3D11::RenderTarget* source) override
    {
        ++m_calls;
        m_input = source;
        if (m_mode == kPassThrough)
            return;
        if (!source) {
            *out = NewTarget(PackedColour());
            m_output = *out;
            return;
        }
        *out = Cache()->LockRenderTarget(static_cast<int32_t>(source->GetWidth()),
                                         static_cast<int32_t>(source->GetHeight()), source->GetDesc().Format, 1);
        m_output = *out;
        Draw(*out, source);
    }

    uint32_t PackedColour() const
    {
        const auto byte = [](float v) { return static_cast<uint32_t>(v * 255.0f + 0.5f); };
        return byte(m_colour.a) << 24 | byte(m_colour.r) << 16 | byte(m_colour.g) << 8 | byte(m_colour.b);
    }

    void Draw(D3D11::RenderTarget* target, D3D11::RenderTarget* source)
    {
        D3D11::RenderDevice* device = D3D11::RenderDevice::GetD3D11Instance();
        if (!m_effect) {
            m_effect = new Fwd::BaseShader();
            EXPECT_TRUE(m_effect->CreateFromSource("tint.fx", kTintSource, sizeof(kTintSource) - 1, nullptr, nullptr,
                                                   0));
        }
        D3D11::RenderTarget* targets[1] = {target};
        device->PushRenderTargets(targets, 1, nullptr, false);
        m_effect->SelectTechnique(m_effect->GetTechniqueByName("Tint"));
        m_effect->GetParameterBySemantic("INPUTTEXTURE")->SetTexture(source->GetTexture());
        m_effect->GetParameterBySemantic("TINTCOLOUR")->SetRawValue(&m_colour, sizeof(float) * 4);
        Gpu::Context* gpu = device->GetDeviceContext();
        gpu->IASetInputLayout(nullptr);
        gpu->IASetPrimitiveTopology(Gpu::PRIMITIVE_TOPOLOGY_TRIANGLELIST);
        if (m_effect->ApplyPass(0)) {
            gpu->Draw(3, 0);
            m_effect->EndPass();
        }
        m_effect->GetParameterBySemantic("INPUTTEXTURE")->SetTexture(nullptr);
        device->PopRenderTargets();
    }

    Core::Colour m_colour;
    Mode m_mode;
    Fwd::BaseShader* m_effect = nullptr;
    int m_calls = 0;
    D3D11::RenderTarget* m_input = nullptr;
    D3D11::RenderTarget* m_output = nullptr;
};

// A post effect that records what it is applied to.
class RecordingPost : public Fwd::BasePostProcessNode {
public:
    RecordingPost() { SetEndTime(1000.0); }
    void Apply(D3D11::RenderTarget*& target, Fwd::RenderContext&) override { m_applied.push_back(target); }
    std::vector<D3D11::RenderTarget*> m_applied;
};

class VideoProcessingTest : public Orvane::Test::FwdGpuTest {
public:
    void SetUp() override
    {
        FwdGpuTest::SetUp();
        m_context.m_time = m_context.m_globalTime = kTime;
        m_context.m_outputRect = m_context.m_viewportRect = Fwd::PixelRect{0, 0, kSize, kSize};
    }
    void TearDown() override
    {
        EXPECT_EQ(LockedTargets(), 0u) << "a borrowed render target was not given back";
        EXPECT_EQ(LockedTextures(), 0u) << "a borrowed texture was not given back";
        FwdGpuTest::TearDown();
    }

    static std::vector<uint8_t> Pixels(const D3D11::RenderTarget* target)
    {
        return target ? ReadBack(target->GetTexture()->GetTexture2D()) : std::vector<uint8_t>();
    }
    static std::vector<uint8_t> Pixel(const D3D11::RenderTarget* target, int x = 0, int y = 0)
    {
        const std::vector<uint8_t> pixels = Pixels(target);
        const size_t at = (static_cast<size_t>(y) * target->GetWidth() + x) * 4;
        return std::vector<uint8_t>(pixels.begin() + at, pixels.begin() + at + 4);
    }

    // Runs a chain from its source as the source's job does; answers the result slot.
    D3D11::RenderTarget* RunChain(Fwd::VideoProcessingBaseNode& source, D3D11::RenderTarget** depth = nullptr)
    {
        D3D11::RenderTarget* result = nullptr;
        D3D11::RenderTarget* depthResult = nullptr;
        source.ProcessFrame(m_context, &result, &depthResult, nullptr, nullptr);
        if (depth)
            *depth = depthResult;
        else if (depthResult)
            Cache()->UnlockRenderTarget(depthResult);
        return result;
    }

    Fwd::RenderContext m_context;
};

using Bytes = std::vector<uint8_t>;

// ---- chains -----------------------------------------------------------------------------------

TEST_F(VideoProcessingTest, NodeWithoutAnImageOfItsOwnPassesItsSourceOn)
{
    TintNode passThrough(Core::Colour(1, 1, 1, 1), TintNode::kPassThrough);
    TintNode child(Core::Colour(1, 0, 0, 1));
    passThrough.AddChild(&child);
    D3D11::RenderTarget* source = NewTarget(0xFFFFFFFFu);
    D3D11::RenderTarget* result = nullptr;
    D3D11::RenderTarget* depth = nullptr;
    passThrough.ProcessFrame(m_context, &result, &depth, source, nullptr);
    EXPECT_EQ(passThrough.m_calls, 1);
    EXPECT_EQ(child.m_input, source);
    ASSERT_EQ(result, child.m_output);
    EXPECT_EQ(Pixel(result), (Bytes{255, 0, 0, 255}));
    EXPECT_EQ(depth, nullptr);
    EXPECT_EQ(LockedTargets(), 2u); // the caller's source and the child's result
    Cache()->UnlockRenderTarget(result);
    Cache()->UnlockRenderTarget(source);

    // Nothing of its own and no source: the caller's slots stay as they were.
    D3D11::RenderTarget* untouched = nullptr;
    passThrough.m_outputRequested = 1;
    passThrough.ProcessFrame(m_context, &untouched, nullptr, nullptr, nullptr);
    EXPECT_EQ(untouched, nullptr);
    EXPECT_EQ(passThrough.GetOutputCopy(), nullptr);
    passThrough.RemoveAllChildren();
}

TEST_F(VideoProcessingTest, TwoChildrenGetTheParentsResultAndTheFirstResultWins)
{
    TintNode source(Core::Colour(1, 1, 1, 1));
    TintNode red(Core::Colour(1, 0, 0, 1));
    TintNode green(Core::Colour(0, 1, 0, 1));
    // A grouping node between processing nodes is transparent; a deformer is not entered.
    Scenegraph::Node group;
    Fwd::BaseObjectDeformerNode deformer;
    TintNode belowDeformer;
    deformer.AddChild(&belowDeformer);
    source.AddChild(&red);
    source.AddChild(&deformer);
    source.AddChild(&group);
    group.AddChild(&green);

    D3D11::RenderTarget* result = RunChain(source);
    EXPECT_EQ(red.m_input, source.m_output);
    EXPECT_EQ(green.m_input, source.m_output);
    EXPECT_EQ(belowDeformer.m_calls, 0);
    ASSERT_EQ(result, red.m_output);
    EXPECT_EQ(Pixel(result), (Bytes{255, 0, 0, 255}));
    // The source's image and the second branch's result went back.
    EXPECT_EQ(LockedTargets(), 1u);
    Cache()->UnlockRenderTarget(result);
    source.RemoveAllChildren();
    group.RemoveAllChildren();
    deformer.RemoveAllChildren();
}

TEST_F(VideoProcessingTest, DisabledOrInactiveNodePassesThroughWithoutAlphaMaskOrEffects)
{
    for (const bool disable : {true, false}) {
        SCOPED_TRACE(disable ? "disabled" : "out of its time range");
        TintNode node(Core::Colour(0, 0, 1, 1));
        TintNode alpha(Core::Colour(0, 0, 0, 0));
        alpha.m_outputRequested = 1;
        D3D11::RenderTarget* alphaSource = NewTarget(0);
        alpha.ProcessFrame(m_context, nullptr, nullptr, alphaSource, nullptr);
        node.m_alphaImage.Connect(&alpha);
        node.m_effectMask.Connect(&alpha);
        RecordingPost post;
        TintNode child(Core::Colour(1, 1, 1, 1));
        node.AddChild(&post);
        node.AddChild(&child);
        if (disable)
            node.m_enabled = 0;
        else
            node.SetEndTime(0.5);

        D3D11::RenderTarget* source = NewTarget(0xFFFF0000u);
        D3D11::RenderTarget* result = nullptr;
        node.ProcessFrame(m_context, &result, nullptr, source, nullptr);
        EXPECT_EQ(node.m_calls, 0);
        EXPECT_TRUE(post.m_applied.empty());
        EXPECT_EQ(child.m_input, source);
        EXPECT_EQ(Pixel(source), (Bytes{255, 0, 0, 255})); // no alpha written
        EXPECT_FALSE(node.IsChainActive());
        Cache()->UnlockRenderTarget(result);
        Cache()->UnlockRenderTarget(source);
        alpha.OnInactive();
        Cache()->UnlockRenderTarget(alphaSource);
        node.RemoveAllChildren();
    }
}

TEST_F(VideoProcessingTest, OutputAndDepthCopiesExistOnlyOnceRequested)
{
    TintNode node(Core::Colour(0, 1, 0, 1));
    D3D11::RenderTarget* source = NewTarget(0xFFFFFFFFu);
    D3D11::RenderTarget* depth = NewTarget(0xFF808080u);
    for (int frame = 0; frame < 3; ++frame) {
        const bool requested = frame > 0;
        node.m_outputRequested = requested ? 1 : 0;
        if (frame == 2)
            node.m_outputRequested = 1; // a latch: nothing clears it, the copy stays each frame
        D3D11::RenderTarget* result = nullptr;
        D3D11::RenderTarget* depthResult = nullptr;
        node.ProcessFrame(m_context, &result, &depthResult, source, depth);
        EXPECT_EQ(depthResult, depth);
        if (!requested) {
            EXPECT_EQ(node.GetOutputCopy(), nullptr);
            EXPECT_EQ(node.m_depthCopy, nullptr);
            EXPECT_EQ(node.GetOutputTexture(), nullptr);
            EXPECT_EQ(LockedTargets(), 3u);
        } else {
            ASSERT_NE(node.GetOutputCopy(), nullptr);
            ASSERT_NE(node.m_depthCopy, nullptr);
            EXPECT_NE(node.GetOutputCopy(), result);
            EXPECT_EQ(node.GetOutputTexture(), node.GetOutputCopy()->GetTexture());
            EXPECT_EQ(Pixel(node.GetOutputCopy()), (Bytes{0, 255, 0, 255}));
            EXPECT_EQ(Pixel(node.m_depthCopy), (Bytes{128, 128, 128, 255}));
            // Source, depth, result and the two copies kept for consumers.
            EXPECT_EQ(LockedTargets(), 5u);
        }
        Cache()->UnlockRenderTarget(result);
    }
    node.OnInactive();
    EXPECT_EQ(node.GetOutputCopy(), nullptr);
    EXPECT_EQ(node.m_depthCopy, nullptr);
    Cache()->UnlockRenderTarget(source);
    Cache()->UnlockRenderTarget(depth);
}

TEST_F(VideoProcessingTest, ImageSizeReadsZeroUntilTheFirstImage)
{
    TintNode node(Core::Colour(1, 1, 1, 1));
    EXPECT_EQ(node.FindEnvelope("Image Width")->GetValue(), 0.0f);
    EXPECT_EQ(node.FindEnvelope("Image Height")->GetDefaultValue(), 0.0f);
    D3D11::RenderTarget* source = NewTarget(0xFFFFFFFFu, 32, 8);
    D3D11::RenderTarget* result = nullptr;
    node.ProcessFrame(m_context, &result, nullptr, source, nullptr);
    EXPECT_EQ(node.FindEnvelope("Image Width")->GetValue(), 32.0f);
    EXPECT_EQ(node.FindEnvelope("Image Width")->GetDefaultValue(), 32.0f);
    EXPECT_EQ(node.FindEnvelope("Image Height")->GetValue(), 8.0f);
    EXPECT_EQ(node.GetOutputWidth(), 32u);
    EXPECT_EQ(node.GetOutputHeight(), 8u);
    Cache()->UnlockRenderTarget(result);
    Cache()->UnlockRenderTarget(source);
}

TEST_F(VideoProcessingTest, ChainSourceAndActiveFlagsAndOutputNeed)
{
    TintNode source;
    TintNode child;
    Scenegraph::Node plain;
    Fwd::ExportVideoPostProcessNode exporter;
    source.AddChild(&child);
    source.AddChild(&plain);
    source.SetChainSource(&source);
    source.SetChainActive(true);
    EXPECT_EQ(child.GetChainSource(), &source);
    EXPECT_TRUE(child.IsChainActive());
    source.SetChainActive(false);
    EXPECT_FALSE(child.IsChainActive());

    EXPECT_FALSE(source.IsOutputNeeded());
    child.m_outputRequested = 1;
    EXPECT_TRUE(source.IsOutputNeeded());
    child.m_enabled = 0;
    EXPECT_FALSE(source.IsOutputNeeded());
    child.AddChild(&exporter);
    child.m_enabled = 1;
    child.m_outputRequested = 0;
    EXPECT_TRUE(source.IsOutputNeeded()); // a video export below
    EXPECT_FALSE(source.HasActiveExport());
    exporter.m_capture = true;
    EXPECT_TRUE(source.HasActiveExport());
    source.m_enabled = 0;
    EXPECT_FALSE(source.IsOutputNeeded());
    child.RemoveAllChildren();
    source.RemoveAllChildren();
}

// ---- alpha and mask ---------------------------------------------------------------------------

// A generator whose output is a flat image the test chooses; drawn over a target it fills
// the target with its colour.
class FlatGenerator : public Fwd::BaseGeneratorNode {
public:
    FlatGenerator(uint32_t colour, int32_t blendMode)
        : m_packed(colour)
    {
        SetEndTime(1000.0);
        m_blendMode = blendMode;
        m_outputTarget = NewTarget(colour);
    }
    ~FlatGenerator() override { OnInactive(); }
    void Generate2D(Fwd::RenderContext&, D3D11::RenderTarget* target) override
    {
        ++m_draws;
        if (target)
            target->Clear(m_packed);
    }
    uint32_t m_packed;
    int m_draws = 0;
};

// A post effect that notes the alpha it finds and fills the target with opaque red.
class RedPost : public Fwd::BasePostProcessNode {
public:
    RedPost() { SetEndTime(1000.0); }
    void Apply(D3D11::RenderTarget*& target, Fwd::RenderContext&) override
    {
        const std::vector<uint8_t> pixels = Orvane::Test::FwdGpuTest::ReadBack(target->GetTexture()->GetTexture2D());
        m_seenAlpha = pixels[3];
        target->Clear(0xFFFF0000u);
    }
    int m_seenAlpha = -1;
};

// A source node of the test whose output copy holds a flat image.
struct ImageSource {
    explicit ImageSource(uint32_t colour)
    {
        node.m_outputRequested = 1;
        D3D11::RenderTarget* flat = NewTarget(colour);
        node.ProcessFrame(*context, nullptr, nullptr, flat, nullptr);
        Cache()->UnlockRenderTarget(flat);
    }
    ~ImageSource() { node.OnInactive(); }
    static Fwd::RenderContext* context;
    TintNode node{Core::Colour(1, 1, 1, 1)};
};
Fwd::RenderContext* ImageSource::context = nullptr;

TEST_F(VideoProcessingTest, AlphaLayersAreCountedAndCombinedInOrder)
{
    ImageSource::context = &m_context;
    // The render manager holds the blend states of the blend modes.
    Fwd::RenderManager* manager = new Fwd::RenderManager();
    m_context.m_renderManager = manager;
    struct Case {
        const char* name;
        bool movieFirst;
        int expectedAlpha;
    };
    // Movie 0.5 (solid), then x 0.5 (Multiply), then + 0.5 (Additive): 0.75. With a generator
    // first, the movie's image alone (the last one delivered): 0.5.
    for (const Case& c : {Case{"movie then generators", true, 191}, Case{"generator then movie", false, 128}}) {
        SCOPED_TRACE(c.name);
        ImageSource movie(0xFF808080u);
        FlatGenerator multiply(0xFF808080u, Fwd::BaseGeneratorNode::kMultiply);
        FlatGenerator additive(0xFF808080u, Fwd::BaseGeneratorNode::kAdditive);
        TintNode node(Core::Colour(0, 0, 1, 1));
        if (c.movieFirst) {
            node.m_alphaImage.Connect(&movie.node);
            node.m_alphaImage.Connect(&multiply);
            node.m_alphaImage.Connect(&additive);
        } else {
            node.m_alphaImage.Connect(&multiply);
            node.m_alphaImage.Connect(&movie.node);
        }
        D3D11::RenderTarget* source = NewTarget(0xFFFFFFFFu);
        D3D11::RenderTarget* result = nullptr;
        node.ProcessFrame(m_context, &result, nullptr, source, nullptr);
        ASSERT_NE(result, nullptr);
        const Bytes pixel = Pixel(result, 3, 3);
        EXPECT_EQ(Bytes(pixel.begin(), pixel.begin() + 3), (Bytes{0, 0, 255}));
        EXPECT_NEAR(pixel[3], c.expectedAlpha, 2);
        // Source, result, the movie's copy and the generators' outputs: the combined target
        // went back.
        EXPECT_EQ(LockedTargets(), 5u);
        Cache()->UnlockRenderTarget(result);
        Cache()->UnlockRenderTarget(source);
    }
    m_context.m_renderManager = nullptr;
    manager->Release();
}

TEST_F(VideoProcessingTest, LegacyFlagWritesTheAlphaImageAfterTheChildEffects)
{
    ImageSource::context = &m_context;
    for (const int32_t legacy : {0, 1}) {
        SCOPED_TRACE(legacy);
        ImageSource alpha(0xFF808080u);
        TintNode node(Core::Colour(1, 1, 1, 1));
        RedPost post;
        node.AddChild(&post);
        node.m_alphaImage.Connect(&alpha.node);
        node.m_alphaAfterEffects = legacy;
        D3D11::RenderTarget* source = NewTarget(0xFFFFFFFFu);
        D3D11::RenderTarget* result = nullptr;
        node.ProcessFrame(m_context, &result, nullptr, source, nullptr);
        const Bytes pixel = Pixel(result, 5, 5);
        EXPECT_EQ(Bytes(pixel.begin(), pixel.begin() + 3), (Bytes{255, 0, 0}));
        if (legacy) {
            EXPECT_EQ(post.m_seenAlpha, 255);  // the effect ran before the alpha image
            EXPECT_NEAR(pixel[3], 128, 1);     // and the alpha image survived it
        } else {
            EXPECT_NEAR(post.m_seenAlpha, 128, 1); // the effect saw the alpha image
            EXPECT_EQ(pixel[3], 255);              // and changed it
        }
        Cache()->UnlockRenderTarget(result);
        Cache()->UnlockRenderTarget(source);
        node.RemoveAllChildren();
    }
}

TEST_F(VideoProcessingTest, EffectMaskBringsTheUnmaskedImageBackOutsideTheMask)
{
    ImageSource::context = &m_context;
    // The mask: white on the left half, black on the right.
    TintNode mask(Core::Colour(1, 1, 1, 1));
    mask.m_outputRequested = 1;
    D3D11::RenderTarget* maskImage = NewTarget(0xFF000000u);
    D3D11::RenderTarget* white = NewTarget(0xFFFFFFFFu, kSize / 2, kSize);
    D3D11::RenderDevice::CurrentContext()->CopySubresourceRegion(maskImage->GetTexture()->GetTexture2D(), 0, 0, 0, 0,
                                                                 white->GetTexture()->GetTexture2D(), 0, nullptr);
    Cache()->UnlockRenderTarget(white);
    mask.ProcessFrame(m_context, nullptr, nullptr, maskImage, nullptr);
    Cache()->UnlockRenderTarget(maskImage);

    enum Child { kNone, kPost, kGenerator };
    for (const Child kind : {kNone, kPost, kGenerator}) {
        SCOPED_TRACE(kind);
        TintNode node(Core::Colour(0, 0, 1, 1)); // blue
        node.m_effectMask.Connect(&mask);
        RedPost post;
        FlatGenerator generator(0xFFFF0000u, Fwd::BaseGeneratorNode::kSolid);
        Scenegraph::Node plain; // neither: the mask needs a post effect or a generator
        node.AddChild(&plain);
        if (kind == kPost)
            node.AddChild(&post);
        if (kind == kGenerator)
            node.AddChild(&generator);
        D3D11::RenderTarget* source = NewTarget(0xFFFFFFFFu);
        D3D11::RenderTarget* result = nullptr;
        node.ProcessFrame(m_context, &result, nullptr, source, nullptr);
        const Bytes inside = Pixel(result, 2, 8);
        const Bytes outside = Pixel(result, kSize - 3, 8);
        EXPECT_EQ(outside, (Bytes{0, 0, 255, 255}));
        EXPECT_EQ(inside, kind == kNone ? (Bytes{0, 0, 255, 255}) : (Bytes{255, 0, 0, 255}));
        EXPECT_EQ(generator.m_draws, kind == kGenerator ? 1 : 0);
        // Source, result, the mask's copy and the generator's output: the unmasked copy
        // went back.
        EXPECT_EQ(LockedTargets(), 4u);
        Cache()->UnlockRenderTarget(result);
        Cache()->UnlockRenderTarget(source);
        node.RemoveAllChildren();
    }
    mask.OnInactive();
}

// ---- mip levels -------------------------------------------------------------------------------

TEST_F(VideoProcessingTest, MipLevelsFollowTheHalvingRule)
{
    EXPECT_EQ(Fwd::VideoProcessingBaseNode::MipLevelCount(1920, 1080), 10u);
    EXPECT_EQ(Fwd::VideoProcessingBaseNode::MipLevelCount(4, 4), 1u);
    EXPECT_EQ(Fwd::VideoProcessingBaseNode::MipLevelCount(256, 256), 7u);

    for (const auto& [size, levels] : {std::pair<int32_t, uint32_t>{64, 5}, {4, 1}}) {
        SCOPED_TRACE(size);
        TintNode node(Core::Colour(1, 0, 0, 1));
        EXPECT_FALSE(node.CreateMipMappedOutput()); // no output copy yet
        node.m_outputRequested = 1;
        D3D11::RenderTarget* source = NewTarget(0xFFFFFFFFu, size, size);
        D3D11::RenderTarget* result = nullptr;
        node.ProcessFrame(m_context, &result, nullptr, source, nullptr);
        ASSERT_TRUE(node.CreateMipMappedOutput());
        D3D11::Texture* mipMapped = node.GetMipMappedOutput();
        ASSERT_NE(mipMapped, nullptr);
        EXPECT_TRUE(node.CreateMipMappedOutput()); // made once
        EXPECT_EQ(node.GetMipMappedOutput(), mipMapped);
        EXPECT_EQ(node.GetOutputTexture(), mipMapped);
        EXPECT_EQ(mipMapped->GetDesc().MipLevels, levels);
        EXPECT_EQ(mipMapped->GetDesc().Width, static_cast<uint32_t>(size));
        // The last level holds the output's colour.
        D3D11::RenderTarget* last = NewTarget(0, size >> (levels - 1), size >> (levels - 1));
        D3D11::RenderDevice::CurrentContext()->CopySubresourceRegion(last->GetTexture()->GetTexture2D(), 0, 0, 0, 0,
                                                                     mipMapped->GetTexture2D(), levels - 1, nullptr);
        EXPECT_EQ(Pixel(last), (Bytes{255, 0, 0, 255}));
        Cache()->UnlockRenderTarget(last);
        EXPECT_EQ(LockedTextures(), 1u);
        // The next frame starts without the previous frame's outputs.
        node.ProcessFrame(m_context, &result, nullptr, source, nullptr);
        EXPECT_EQ(node.GetMipMappedOutput(), nullptr);
        EXPECT_EQ(LockedTextures(), 0u);
        Cache()->UnlockRenderTarget(result);
        Cache()->UnlockRenderTarget(source);
    }
}

// ---- preview ----------------------------------------------------------------------------------

class VideoPreviewTest : public VideoProcessingTest {
public:
    void SetUp() override
    {
        VideoProcessingTest::SetUp();
        m_manager = new Fwd::RenderManager();
        m_manager->BeginFrame();
        m_context.m_renderManager = m_manager;
    }
    void TearDown() override
    {
        m_manager->BeginFrame();
        m_manager->Release();
        VideoProcessingTest::TearDown();
    }
    uint32_t PostJobs(int32_t pass)
    {
        Fwd::RenderPass* found = m_manager->FindRenderPass(pass);
        return found ? found->m_postJobs.GetCount() : 0;
    }
    Fwd::RenderManager* m_manager = nullptr;
};

TEST_F(VideoPreviewTest, PreviewJobIsQueuedAfterPassOneOnly)
{
    TintNode node;
    EXPECT_FALSE(node.HasPreview());
    node.m_thumbnailFlag = 1;
    EXPECT_TRUE(node.HasPreview());
    m_manager->GetRenderPass(1);
    EXPECT_TRUE(node.IsActive(m_context, *m_manager));
    EXPECT_EQ(PostJobs(1), 0u); // the thumbnail needs no job
    EXPECT_EQ(node.m_outputRequested, 0);

    TintNode withoutPass;
    withoutPass.m_previewMode = Fwd::VideoProcessingBaseNode::kPreviewBlend;
    m_manager->BeginFrame();
    withoutPass.Submit(m_context, *m_manager);
    EXPECT_EQ(m_manager->FindRenderPass(1), nullptr);
    EXPECT_EQ(withoutPass.m_outputRequested, 0);

    m_manager->GetRenderPass(1);
    withoutPass.Submit(m_context, *m_manager);
    ASSERT_EQ(PostJobs(1), 1u);
    EXPECT_EQ(m_manager->FindRenderPass(1)->m_postJobs.At(0)[0], withoutPass.GetPreviewJob());
    EXPECT_EQ(withoutPass.GetPreviewJob()->GetPriority(), 200000);
    EXPECT_EQ(withoutPass.m_outputRequested, 1);

    // A disabled node queues nothing.
    TintNode disabled;
    disabled.m_previewMode = Fwd::VideoProcessingBaseNode::kPreviewRGB;
    disabled.m_enabled = 0;
    EXPECT_FALSE(disabled.IsActive(m_context, *m_manager));
    disabled.Submit(m_context, *m_manager);
    EXPECT_EQ(PostJobs(1), 1u);
    m_manager->BeginFrame(); // the queued job goes before its node
}

TEST_F(VideoPreviewTest, BlendPreviewShowsTheCheckerboardUnderTheImageAndAlphaPreviewShowsAlpha)
{
    TintNode node(Core::Colour(1, 1, 1, 1));
    node.m_outputRequested = 1;
    // Left half opaque white, right half transparent.
    D3D11::RenderTarget* source = NewTarget(0x00000000u, 64, 64);
    D3D11::RenderTarget* half = NewTarget(0xFFFFFFFFu, 32, 64);
    D3D11::RenderDevice::CurrentContext()->CopySubresourceRegion(source->GetTexture()->GetTexture2D(), 0, 0, 0, 0,
                                                                 half->GetTexture()->GetTexture2D(), 0, nullptr);
    Cache()->UnlockRenderTarget(half);
    D3D11::RenderTarget* result = nullptr;
    node.ProcessFrame(m_context, &result, nullptr, source, nullptr);
    Cache()->UnlockRenderTarget(result);

    D3D11::RenderTarget* screen = NewTarget(0xFF0000FFu, 64, 64);
    m_context.m_outputRect = m_context.m_viewportRect = Fwd::PixelRect{0, 0, 64, 64};
    D3D11::RenderTarget* targets[1] = {screen};
    m_device->PushRenderTargets(targets, 1, nullptr, false);
    node.m_previewMode = Fwd::VideoProcessingBaseNode::kPreviewBlend;
    node.GetPreviewJob()->Execute(m_context, *m_manager);
    m_device->PopRenderTargets();
    EXPECT_EQ(m_context.m_previewedTexture, node.GetOutputTexture());
    EXPECT_EQ(Pixel(screen, 8, 8), (Bytes{255, 255, 255, 255}));
    // Two cells of 32 pixels on the transparent half: the two greys.
    const Bytes upper = Pixel(screen, 40, 8);
    const Bytes lower = Pixel(screen, 40, 40);
    EXPECT_NE(upper, lower);
    for (const Bytes& grey : {upper, lower}) {
        EXPECT_EQ(grey[0], grey[1]);
        EXPECT_TRUE((grey[0] >= 50 && grey[0] <= 52) || (grey[0] >= 88 && grey[0] <= 90)) << int(grey[0]);
    }

    node.m_previewMode = Fwd::VideoProcessingBaseNode::kPreviewAlpha;
    m_device->PushRenderTargets(targets, 1, nullptr, false);
    node.DrawPreview(m_context);
    m_device->PopRenderTargets();
    EXPECT_EQ(Pixel(screen, 8, 8), (Bytes{255, 255, 255, 255}));
    EXPECT_EQ(Pixel(screen, 40, 8), (Bytes{0, 0, 0, 255}));

    node.OnInactive();
    Cache()->UnlockRenderTarget(screen);
    Cache()->UnlockRenderTarget(source);
}

// ---- ordering and change tests ---------------------------------------------------------------

TEST_F(VideoProcessingTest, SiblingFeedingAnotherThroughAlphaImageMovesInFront)
{
    TintNode parent;
    TintNode reader;
    TintNode other;
    TintNode feeder;
    reader.m_alphaImage.Connect(&feeder);
    for (TintNode* child : {&reader, &other, &feeder})
        parent.AddChild(child);
    parent.ResetTransforms(nullptr);
    EXPECT_EQ(parent.GetChild(0), &feeder);
    EXPECT_EQ(parent.GetChild(1), &other);
    EXPECT_EQ(parent.GetChild(2), &reader);
    EXPECT_EQ(parent.m_settingsChanged, 1);

    Scenegraph::BaseNode* buffer[4];
    Scenegraph::NodeList sources(buffer, 1);
    reader.m_effectMask.Connect(&other);
    EXPECT_EQ(reader.GetSourceNodes(sources), 2u); // counted past the capacity
    EXPECT_EQ(sources.GetStoredCount(), 1u);
    EXPECT_EQ(sources.At(0), &other);
    parent.RemoveAllChildren();
}

TEST_F(VideoProcessingTest, HasChangedIsGuardedAndClearChangeFlagsClearsTheTree)
{
    TintNode parent;
    TintNode child;
    RecordingPost post;
    parent.AddChild(&child);
    parent.AddChild(&post);
    TintNode a;
    TintNode b;
    // Two nodes feeding each other: the guard ends the walk.
    a.m_alphaImage.Connect(&b);
    b.m_alphaImage.Connect(&a);
    parent.m_effectMask.Connect(&a);

    child.m_settingsChanged = 1;
    post.m_settingsChanged = 1;
    EXPECT_TRUE(parent.HasChanged());
    parent.ClearVisitFlags();
    parent.ClearChangeFlags();
    EXPECT_EQ(child.m_settingsChanged, 0);
    EXPECT_EQ(post.m_settingsChanged, 0);
    EXPECT_FALSE(parent.HasChanged());
    parent.ClearVisitFlags();

    post.m_settingsChanged = 1;
    EXPECT_TRUE(parent.HasChanged());
    parent.ClearVisitFlags();
    parent.ClearChangeFlags();

    child.m_enabled = 0; // differs from the enabled flag latched at the last clear
    EXPECT_TRUE(parent.HasChanged());
    parent.ClearVisitFlags();
    parent.ClearChangeFlags();
    EXPECT_FALSE(parent.HasChanged());
    parent.ClearVisitFlags();

    // Visited nodes answer false until the visit flags are cleared.
    b.m_settingsChanged = 1;
    EXPECT_TRUE(parent.HasChanged()); // through a, then b
    parent.ClearVisitFlags();
    b.m_settingsChanged = 0;
    EXPECT_FALSE(parent.HasChanged());
    b.m_settingsChanged = 1;
    EXPECT_FALSE(parent.HasChanged()); // visited: not asked again
    parent.ClearVisitFlags();
    a.ClearVisitFlags();
    EXPECT_TRUE(parent.HasChanged());
    parent.ClearVisitFlags();
    parent.RemoveAllChildren();
}

TEST_F(VideoProcessingTest, IsAnimatedForKeysDmxOrDriversAndEndsOnCycles)
{
    TintNode node;
    TintNode a;
    TintNode b;
    a.m_alphaImage.Connect(&b);
    b.m_effectMask.Connect(&a);
    node.m_alphaImage.Connect(&a);
    EXPECT_FALSE(node.IsAnimated());

    b.m_imageWidth.CreateKeyframe();
    EXPECT_TRUE(node.IsAnimated());
    TintNode dmx;
    dmx.m_imageHeight.m_dmxChannel = 3;
    EXPECT_TRUE(dmx.IsAnimated());
    TintNode driven;
    Scenegraph::BaseModifierNode driver;
    driven.m_imageWidth.Connect(&driver);
    EXPECT_TRUE(driven.IsAnimated());

    // A post effect below the node with an animated envelope of its own.
    class AnimatedPost : public Fwd::BasePostProcessNode {
    public:
        uint32_t GetEnvelopes(Scenegraph::EnvelopeList& out) override
        {
            out.Add(&m_amount);
            return out.GetCount();
        }
        Scenegraph::Envelope m_amount{"Amount", 1.0f};
    } post;
    TintNode parent;
    parent.AddChild(&post);
    EXPECT_FALSE(parent.IsAnimated());
    post.m_amount.m_dmxChannel = 1;
    EXPECT_TRUE(parent.IsAnimated());
    parent.RemoveAllChildren();
}

TEST_F(VideoProcessingTest, PlaceholderKindsAndFlags)
{
    Fwd::ExportVideoPostProcessNode exporter;
    EXPECT_TRUE(exporter.IsKindOf(Fwd::BasePostProcessNode::kTypeId));
    EXPECT_EQ(Fwd::ExportVideoPostProcessNode::kTypeId, 431u * 2081u);
    Fwd::BaseObjectDeformerNode deformer;
    EXPECT_TRUE(deformer.IsKindOf(499));
    EXPECT_EQ(exporter.m_settingsChanged, 0);
    exporter.ResetTransforms(nullptr);
    EXPECT_EQ(exporter.m_settingsChanged, 1);

    // The export's traversal requests the output of its video-processing parent.
    TintNode parent;
    parent.AddChild(&exporter);
    exporter.AddParent(&parent);
    Fwd::RenderManager* manager = new Fwd::RenderManager();
    exporter.Submit(m_context, *manager);
    EXPECT_EQ(parent.m_outputRequested, 1);
    manager->Release();
    parent.RemoveAllChildren();
    exporter.RemoveAllParents();
}

} // namespace VideoProcessingBaseNodeTests
