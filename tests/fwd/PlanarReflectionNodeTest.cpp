#include "fwd/PlanarReflectionNode.h"

#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/Texture.h"
#include "fwd/BaseGeometry.h"
#include "fwd/BasePostProcessNode.h"
#include "fwd/BaseShader.h"
#include "fwd/EffectRenderElement.h"
#include "fwd/FieldAffectorNode.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderManager.h"
#include "fwd/StandardGeometry.h"
#include "fwd/VideoProcessingBaseNode.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Format.h"
#include "platform/gpu/Resource.h"
#include "scenegraph/Node.h"

#include "FwdGpuTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

// The file's helpers and aliases stay in a namespace of their own, apart from the other
// sources compiled with it.
namespace PlanarReflectionNodeTests {

namespace Fwd = Orvane::Fwd;
namespace Core = Orvane::Core;
namespace D3D11 = Orvane::D3D11;
namespace Gpu = Orvane::Gpu;
namespace Scenegraph = Orvane::Scenegraph;

namespace {

constexpr int32_t kSize = 64;

// x and y pass through, z / 10 becomes the depth.
Core::Matrix4 FlatProjection()
{
    return Core::Matrix4(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0.1f, 0, 0, 0, 0, 1);
}

// A flat colour through the world-view-projection matrix.
std::string FillSource(const char* colour)
{
    return std::string("float4x4 WorldViewProjection : WORLDVIEWPROJECTION;\n"
                       "RasterizerState NoCull { CullMode = None; };\n"
                       "DepthStencilState NoDepth { DepthEnable = FALSE; DepthWriteMask = ZERO; };\n"
                       "float4 FillVS(float3 position : POSITION) : SV_Position "
                       "{ return mul(float4(position, 1.0), WorldViewProjection); }\n"
                       "float4 FillPS() : SV_Target { return float4(") +
           colour +
           "); }\n"
           "technique11 Fill { pass P0 { SetRasterizerState(NoCull); SetDepthStencilState(NoDepth, 0); "
           "SetVertexShader(CompileShader(vs_5_0, FillVS())); SetPixelShader(CompileShader(ps_5_0, FillPS())); } }\n";
}

// Records an effect drawcall of the unit quad (-1..1) under its placement.
class QuadNode : public Scenegraph::Node {
public:
    QuadNode() { SetEndTime(1000.0); }
    void Submit(Scenegraph::RenderContext& context, Scenegraph::BaseRenderManager& manager) override
    {
        auto& fwdContext = static_cast<Fwd::RenderContext&>(context);
        fwdContext.m_currentNode = this;
        Fwd::EffectDrawcall* drawcall =
            static_cast<Fwd::RenderManager&>(manager).AddEffectDrawcall(fwdContext, m_geometry, m_effect);
        drawcall->m_techniqueName = "Fill";
        drawcall->m_objectState.m_transform.m_world = m_placement;
        fwdContext.m_currentNode = nullptr;
    }
    Fwd::BaseGeometry* m_geometry = nullptr;
    Fwd::BaseShader* m_effect = nullptr;
    Core::Matrix4 m_placement;
};

// A quad of half size (sx, sy) about (x, y) at z = 5.
Core::Matrix4 Placement(float sx, float sy, float x, float y)
{
    Core::Matrix4 m = Core::Matrix4::Scaling(sx, sy, 1.0f);
    m.SetTranslation(x, y, 5.0f);
    return m;
}

// Counts the draws of one effect.
class DrawCounter : public Fwd::ShaderTestHook {
public:
    void OnShaderEvent(const Fwd::ShaderEvent& event) override
    {
        if (event.m_kind == Fwd::ShaderEvent::kDraw)
            ++m_draws[event.m_shader];
    }
    int Draws(const Fwd::BaseShader* shader) const
    {
        const auto it = m_draws.find(shader);
        return it == m_draws.end() ? 0 : it->second;
    }
    std::map<const Fwd::BaseShader*, int> m_draws;
};

// A post effect that swaps the reflection for a target of its own, filled with blue.
class SwapPostProcess : public Fwd::BasePostProcessNode {
public:
    SwapPostProcess() { SetEndTime(1000.0); }
    void Apply(D3D11::RenderTarget*& target, Fwd::RenderContext&) override
    {
        ++m_applied;
        D3D11::RenderTargetCache* cache = D3D11::RenderDevice::GetD3D11Instance()->GetRenderTargetCache();
        D3D11::RenderTarget* own = cache->LockRenderTarget(static_cast<int32_t>(target->GetWidth()),
                                                           static_cast<int32_t>(target->GetHeight()),
                                                           target->GetDesc().Format, 1);
        own->Clear(0xFF0000FFu);
        cache->UnlockRenderTarget(target);
        target = own;
    }
    int m_applied = 0;
};

// Empties the manager's frame lists before the test's nodes, whose jobs they count, go.
class FrameEnd {
public:
    explicit FrameEnd(Fwd::RenderManager* manager) : m_manager(manager) {}
    ~FrameEnd() { m_manager->BeginFrame(); }

private:
    Fwd::RenderManager* m_manager;
};

// An image-processing node that answers a green copy of its own and a second image.
class GreenProcessor : public Fwd::VideoProcessingBaseNode {
public:
    GreenProcessor() { SetEndTime(1000.0); }
    void ProcessFrame(Fwd::RenderContext&, D3D11::RenderTarget** result, D3D11::RenderTarget** auxiliary,
                      D3D11::RenderTarget* input, D3D11::RenderTarget*) override
    {
        ++m_processed;
        m_input = input;
        D3D11::RenderTargetCache* cache = D3D11::RenderDevice::GetD3D11Instance()->GetRenderTargetCache();
        *result = cache->LockRenderTarget(static_cast<int32_t>(input->GetWidth()),
                                          static_cast<int32_t>(input->GetHeight()), input->GetDesc().Format, 1);
        (*result)->Clear(0xFF00FF00u);
        *auxiliary = cache->LockRenderTarget(4, 4, Gpu::FORMAT_R8G8B8A8_UNORM, 1);
    }
    int m_processed = 0;
    D3D11::RenderTarget* m_input = nullptr;
};

// A field affector that records what it is given; a painting one answers a yellow image of its
// own and, when it has none, a small second buffer for the next affector.
class RecordingAffector : public Fwd::FieldAffectorNode {
public:
    RecordingAffector(bool accepts, bool paints) : m_accepts(accepts), m_paints(paints) { SetEndTime(1000.0); }
    bool AcceptsTexture(const D3D11::Texture* texture) const override { return m_accepts && texture; }
    void Apply2D(Fwd::RenderContext&, Fwd::Field2D& field) override
    {
        ++m_applied;
        m_input = field.m_input;
        m_secondIn = field.m_secondBuffer;
        if (!m_paints)
            return;
        D3D11::RenderTargetCache* cache = D3D11::RenderDevice::GetD3D11Instance()->GetRenderTargetCache();
        field.m_output = cache->LockRenderTarget(kSize, kSize, Gpu::FORMAT_R8G8B8A8_UNORM, 1);
        field.m_output->Clear(0xFFFFFF00u);
        if (!field.m_secondBuffer)
            field.m_secondBuffer = cache->LockRenderTarget(4, 4, Gpu::FORMAT_R8G8B8A8_UNORM, 1);
    }
    bool m_accepts;
    bool m_paints;
    int m_applied = 0;
    const D3D11::Texture* m_input = nullptr;
    D3D11::RenderTarget* m_secondIn = nullptr;
};

class PlanarReflectionTest : public Orvane::Test::FwdGpuTest {
public:
    void SetUp() override
    {
        FwdGpuTest::SetUp();
        m_red = MakeEffect("1.0, 0.0, 0.0, 1.0");
        m_green = MakeEffect("0.0, 1.0, 0.0, 1.0");
        m_quad = Fwd::CreateQuadGeometry(false, false, false);
        m_manager = new Fwd::RenderManager();
        for (QuadNode* node : {&m_redQuad, &m_greenQuad})
            node->m_geometry = m_quad;
        m_redQuad.m_effect = m_red;
        m_greenQuad.m_effect = m_green;
    }
    void TearDown() override
    {
        Fwd::BaseShader::SetTestHook(nullptr);
        m_device->GetDeviceContext()->ClearState();
        m_manager->BeginFrame();
        m_manager->Release();
        m_quad->Release();
        m_red->Release();
        m_green->Release();
        FwdGpuTest::TearDown();
    }

    Fwd::BaseShader* MakeEffect(const char* colour)
    {
        const std::string source = FillSource(colour);
        auto* effect = new Fwd::BaseShader();
        EXPECT_TRUE(effect->CreateFromSource("fill.fx", source.c_str(), source.size(), nullptr, nullptr, 0))
            << effect->GetErrorText();
        return effect;
    }

    // One frame of a 64 x 64 view looking along +z: the nodes submit, the manager prepares
    // and runs its pre-render jobs.
    void RunFrame(Fwd::PlanarReflectionNode& mirror, std::initializer_list<QuadNode*> quads, uint32_t sample = 0)
    {
        m_manager->BeginFrame();
        m_context.Reset();
        m_context.m_renderManager = m_manager;
        m_context.m_outputRect = m_context.m_viewportRect = Fwd::PixelRect{0, 0, kSize, kSize};
        m_context.m_time = m_context.m_globalTime = 1.0;
        m_context.AccumulatedSamples() = sample;
        m_context.m_view = m_view;
        m_context.m_projection = FlatProjection();
        m_context.UpdateViewProjectionMatrices();
        for (QuadNode* quad : quads)
            quad->Submit(m_context, *m_manager);
        mirror.EvaluateEnvelopes(m_context, 1.0, 0);
        mirror.Submit(m_context, *m_manager);
        m_manager->PrepareDrawcalls(m_context);
        m_manager->RunPreRenderJobs(m_context);
    }

    static std::vector<uint8_t> Pixels(const D3D11::RenderTarget* target)
    {
        return target ? ReadBack(target->GetTexture()->GetTexture2D()) : std::vector<uint8_t>();
    }
    static std::vector<uint8_t> At(const std::vector<uint8_t>& pixels, int x, int y)
    {
        const size_t i = (static_cast<size_t>(y) * kSize + x) * 4;
        return {pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]};
    }

    Fwd::BaseShader* m_red = nullptr;
    Fwd::BaseShader* m_green = nullptr;
    Fwd::BaseGeometry* m_quad = nullptr;
    Fwd::RenderManager* m_manager = nullptr;
    Fwd::RenderContext m_context;
    Core::Matrix4 m_view;
    QuadNode m_redQuad;
    QuadNode m_greenQuad;
};

const std::vector<uint8_t> kRed{255, 0, 0, 255};
const std::vector<uint8_t> kGreen{0, 255, 0, 255};
const std::vector<uint8_t> kClear{0, 0, 0, 0};

bool Near(const Core::Matrix4& a, const Core::Matrix4& b)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (std::fabs(a.m[r][c] - b.m[r][c]) > 1e-5f)
                return false;
    return true;
}

} // namespace

TEST(PlanarReflectionMath, SizesClampToOneAndEightThousandOneHundredNinetyTwo)
{
    const struct {
        uint32_t m_in, m_out;
    } cases[] = {{0, 1}, {1, 1}, {1024, 1024}, {8192, 8192}, {10000, 8192}};
    for (const auto& c : cases)
        EXPECT_EQ(Fwd::PlanarReflectionNode::ClampSize(c.m_in), c.m_out) << c.m_in;
}

TEST(PlanarReflectionMath, ThePlaneReflectionMirrorsPointsThroughTheNormalisedPlane)
{
    // The plane y = 1 given with a normal of length 3: (0, 3, 0, -3).
    const Core::Matrix4 m = Fwd::PlanarReflectionNode::PlaneReflection(0.0f, 3.0f, 0.0f, -3.0f);
    const Core::Vector3 above = Core::TransformPoint(Core::Vector3(2.0f, 4.0f, -1.0f), m);
    EXPECT_NEAR(above.x, 2.0f, 1e-5f);
    EXPECT_NEAR(above.y, -2.0f, 1e-5f);
    EXPECT_NEAR(above.z, -1.0f, 1e-5f);
    const Core::Vector3 on = Core::TransformPoint(Core::Vector3(5.0f, 1.0f, 3.0f), m);
    EXPECT_NEAR(on.y, 1.0f, 1e-5f);
    // A slanted plane x = z through the origin swaps x and z.
    const Core::Matrix4 s = Fwd::PlanarReflectionNode::PlaneReflection(1.0f, 0.0f, -1.0f, 0.0f);
    const Core::Vector3 p = Core::TransformPoint(Core::Vector3(1.0f, 2.0f, 3.0f), s);
    EXPECT_NEAR(p.x, 3.0f, 1e-5f);
    EXPECT_NEAR(p.y, 2.0f, 1e-5f);
    EXPECT_NEAR(p.z, 1.0f, 1e-5f);
    // A zero normal leaves the plane as given.
    EXPECT_TRUE(Near(Fwd::PlanarReflectionNode::PlaneReflection(0.0f, 0.0f, 0.0f, 0.0f), Core::Matrix4()));
}

TEST_F(PlanarReflectionTest, TheReflectionTargetIsBorrowedPerFrameWithTheClampedSize)
{
    Fwd::PlanarReflectionNode mirror;
    FrameEnd frameEnd(m_manager);
    EXPECT_TRUE(mirror.IsKindOf(Fwd::PlanarReflectionNode::kTypeId));
    EXPECT_EQ(mirror.GetTypeId(), 3u * 1637u);
    EXPECT_EQ(mirror.GetJob()->GetPriority(), 5000);
    mirror.m_width = 0;
    mirror.m_height = 3;
    RunFrame(mirror, {});
    ASSERT_NE(mirror.GetReflectionTarget(), nullptr);
    EXPECT_EQ(mirror.GetReflectionTarget()->GetWidth(), 1u);
    EXPECT_EQ(mirror.GetReflectionTarget()->GetHeight(), 3u);
    EXPECT_EQ(mirror.GetReflectionTarget()->GetDesc().Format, static_cast<uint32_t>(Gpu::FORMAT_R8G8B8A8_UNORM));
    ASSERT_EQ(m_manager->m_preRenderJobs.GetCount(), 1u);
    EXPECT_EQ(*m_manager->m_preRenderJobs.At(0), mirror.GetJob());
    // The plane's drawcall: transparent, unlit, always visible, drawn by the callback.
    ASSERT_EQ(m_manager->GetEffectDrawcallCount(), 1u);
    const Fwd::EffectDrawcall* plane = m_manager->GetEffectDrawcallAt(0);
    EXPECT_EQ(plane->m_transparent, 1);
    EXPECT_EQ(plane->m_lit, 0);
    EXPECT_EQ(plane->m_boundsTest, 0);
    EXPECT_EQ(plane->m_castsShadows, 0);
    EXPECT_EQ(plane->m_ownerNode, &mirror);
    EXPECT_EQ(plane->m_geometry, mirror.GetPlaneGeometry());

    // Disabled, the node gives its target back and queues nothing.
    mirror.m_enabled = 0;
    RunFrame(mirror, {});
    EXPECT_EQ(mirror.GetReflectionTarget(), nullptr);
    EXPECT_EQ(m_manager->m_preRenderJobs.GetCount(), 0u);
    EXPECT_EQ(m_manager->GetEffectDrawcallCount(), 0u);
}

TEST_F(PlanarReflectionTest, AnObjectAboveThePlaneAppearsMirroredInTheReflection)
{
    Fwd::PlanarReflectionNode mirror;
    FrameEnd frameEnd(m_manager);
    mirror.m_width = mirror.m_height = kSize;
    // The red quad spans y 0.2 to 0.8 above the plane y = 0: rows 12 to 25 of the view.
    m_redQuad.m_placement = Placement(0.3f, 0.3f, 0.0f, 0.5f);
    // Single-sampled, and multisampled with the resolve into the reflection target.
    for (uint8_t multisampling : {0, 1}) {
        SCOPED_TRACE(static_cast<int>(multisampling));
        m_manager->m_multisampling = multisampling;
        RunFrame(mirror, {&m_redQuad});
        const std::vector<uint8_t> pixels = Pixels(mirror.GetReflectionTarget());
        ASSERT_EQ(pixels.size(), static_cast<size_t>(kSize * kSize * 4));
        EXPECT_EQ(mirror.GetReflectionTarget()->GetDesc().SampleDesc.Count, 1u);
        // Mirrored, it spans y -0.8 to -0.2: rows 38 to 51.
        EXPECT_EQ(At(pixels, 32, 45), kRed);
        EXPECT_EQ(At(pixels, 32, 18), kClear);
        EXPECT_EQ(At(pixels, 5, 45), kClear);
        EXPECT_EQ(At(pixels, 32, 32), kClear);
        // The frame's camera and culling come back after the reflection.
        EXPECT_TRUE(Near(m_context.m_view, m_view));
        EXPECT_TRUE(Near(m_context.m_viewProjection, m_view * FlatProjection()));
        EXPECT_EQ(m_context.m_flipCulling, 0);
        EXPECT_FALSE(mirror.IsReflecting());
    }
}

TEST_F(PlanarReflectionTest, AScaledNodeReflectsInThePlaneThroughItsOrigin)
{
    Fwd::PlanarReflectionNode mirror;
    FrameEnd frameEnd(m_manager);
    mirror.m_width = mirror.m_height = kSize;
    // The plane y = 0.1, its y axis three times too long.
    Core::Matrix4 world = Core::Matrix4::Scaling(1.0f, 3.0f, 1.0f);
    world.SetTranslation(0.0f, 0.1f, 0.0f);
    mirror.m_world = world;
    m_redQuad.m_placement = Placement(0.3f, 0.2f, 0.0f, 0.5f); // y 0.3 to 0.7
    RunFrame(mirror, {&m_redQuad});
    EXPECT_TRUE(Near(mirror.GetMirroredViewProjection(),
                     Fwd::PlanarReflectionNode::PlaneReflection(0.0f, 1.0f, 0.0f, -0.1f) * FlatProjection()));
    EXPECT_TRUE(Near(mirror.GetCameraViewProjection(), FlatProjection()));
    // Mirrored in y = 0.1 the quad spans y -0.5 to -0.1: rows 35 to 47.
    const std::vector<uint8_t> pixels = Pixels(mirror.GetReflectionTarget());
    EXPECT_EQ(At(pixels, 32, 41), kRed);
    EXPECT_EQ(At(pixels, 32, 51), kClear);
    EXPECT_EQ(At(pixels, 32, 22), kClear);
}

TEST_F(PlanarReflectionTest, WithReflectedNodesConnectedOnlyThoseAppear)
{
    Fwd::PlanarReflectionNode mirror;
    FrameEnd frameEnd(m_manager);
    mirror.m_width = mirror.m_height = kSize;
    m_redQuad.m_placement = Placement(0.2f, 0.2f, -0.5f, 0.5f);
    m_greenQuad.m_placement = Placement(0.2f, 0.2f, 0.5f, 0.5f);
    RunFrame(mirror, {&m_redQuad, &m_greenQuad});
    std::vector<uint8_t> pixels = Pixels(mirror.GetReflectionTarget());
    EXPECT_EQ(At(pixels, 16, 48), kRed);
    EXPECT_EQ(At(pixels, 48, 48), kGreen);

    mirror.GetReflectedNodesInput().Connect(&m_greenQuad);
    RunFrame(mirror, {&m_redQuad, &m_greenQuad});
    pixels = Pixels(mirror.GetReflectionTarget());
    EXPECT_EQ(At(pixels, 16, 48), kClear);
    EXPECT_EQ(At(pixels, 48, 48), kGreen);
    mirror.GetReflectedNodesInput().DisconnectAll();
}

TEST_F(PlanarReflectionTest, ThePlaneIsSkippedInItsOwnReflectionAndDrawnInTheFrame)
{
    Fwd::PlanarReflectionNode mirror;
    FrameEnd frameEnd(m_manager);
    mirror.m_width = mirror.m_height = kSize;
    // The view looks down at the plane from above.
    m_view = Core::Matrix4::LookAtView(Core::Vector3(0, 0, 0), Core::Vector3(0, 5, 0), Core::Vector3(0, 0, 1));
    DrawCounter counter;
    Fwd::BaseShader::SetTestHook(&counter);
    RunFrame(mirror, {});
    EXPECT_EQ(counter.Draws(mirror.GetCurrentShader()), 0);
    EXPECT_FALSE(mirror.IsReflecting());

    // In the frame's transparency pass the plane draws the reflection over the frame.
    D3D11::RenderTarget* frame = Cache()->LockRenderTarget(kSize, kSize, Gpu::FORMAT_R8G8B8A8_UNORM, 1);
    frame->Clear(0xFF000000u);
    mirror.GetReflectionTarget()->Clear(0xFFFF0000u); // red, as 0xAARRGGBB
    D3D11::RenderTarget* targets[1] = {frame};
    ASSERT_TRUE(m_device->PushRenderTargets(targets, 1, nullptr, false));
    m_manager->RenderDrawcallsForRenderPass(m_context, 1);
    m_device->PopRenderTargets();
    Fwd::BaseShader::SetTestHook(nullptr);
    EXPECT_EQ(counter.Draws(mirror.GetCurrentShader()), 1);
    const std::vector<uint8_t> pixels = Pixels(frame);
    EXPECT_EQ(At(pixels, 32, 32), kRed);
    Cache()->UnlockRenderTarget(frame);
}

TEST_F(PlanarReflectionTest, OnlyTheFirstAccumulationSampleRendersTheReflection)
{
    Fwd::PlanarReflectionNode mirror;
    FrameEnd frameEnd(m_manager);
    mirror.m_width = mirror.m_height = kSize;
    m_redQuad.m_placement = Placement(0.3f, 0.3f, 0.0f, 0.5f);
    DrawCounter counter;
    Fwd::BaseShader::SetTestHook(&counter);
    RunFrame(mirror, {&m_redQuad}, 1);
    EXPECT_EQ(counter.Draws(m_red), 0);
    RunFrame(mirror, {&m_redQuad}, 0);
    EXPECT_EQ(counter.Draws(m_red), 1);
    Fwd::BaseShader::SetTestHook(nullptr);
}

TEST_F(PlanarReflectionTest, PostProcessChildrenReplaceTheReflection)
{
    Fwd::PlanarReflectionNode mirror;
    FrameEnd frameEnd(m_manager);
    mirror.m_width = mirror.m_height = kSize;
    mirror.SetEndTime(1000.0);
    SwapPostProcess post;
    SwapPostProcess disabled;
    disabled.m_enabled = 0;
    mirror.AddChild(&post);
    mirror.AddChild(&disabled);
    RunFrame(mirror, {});
    EXPECT_EQ(post.m_applied, 1);
    EXPECT_EQ(disabled.m_applied, 0);
    const std::vector<uint8_t> pixels = Pixels(mirror.GetReflectionTarget());
    EXPECT_EQ(At(pixels, 10, 10), (std::vector<uint8_t>{0, 0, 255, 255}));
    mirror.RemoveAllChildren();
}

TEST_F(PlanarReflectionTest, ImageProcessingChildrenReplaceTheReflectionAndGiveBackTheRest)
{
    Fwd::PlanarReflectionNode mirror;
    FrameEnd frameEnd(m_manager);
    mirror.m_width = mirror.m_height = kSize;
    GreenProcessor processor;
    mirror.AddChild(&processor);
    RunFrame(mirror, {});
    EXPECT_EQ(processor.m_processed, 1);
    // Only the green copy stays borrowed: 64 x 64 x 4 bytes.
    EXPECT_EQ(Cache()->GetLockedMemorySizeKB(), 16u);
    ASSERT_NE(processor.m_input, nullptr);
    EXPECT_NE(mirror.GetReflectionTarget(), processor.m_input);
    EXPECT_EQ(At(Pixels(mirror.GetReflectionTarget()), 5, 5), kGreen);
    mirror.RemoveAllChildren();
}

TEST_F(PlanarReflectionTest, FieldAffectorsThatAcceptTheReflectionReplaceItAndShareTheirSecondBuffer)
{
    Fwd::PlanarReflectionNode mirror;
    FrameEnd frameEnd(m_manager);
    mirror.m_width = mirror.m_height = kSize;
    RecordingAffector refusing(false, true);
    RecordingAffector first(true, true);
    RecordingAffector second(true, false);
    RecordingAffector third(true, true);
    for (RecordingAffector* affector : {&refusing, &first, &second, &third})
        mirror.AddChild(affector);
    RunFrame(mirror, {});
    EXPECT_EQ(refusing.m_applied, 0);
    ASSERT_EQ(first.m_applied, 1);
    EXPECT_EQ(first.m_secondIn, nullptr);
    ASSERT_NE(first.m_input, nullptr);
    // The second one works on the first one's image and gets its second buffer; leaving no
    // output keeps the image; the third sees the same buffer again.
    EXPECT_NE(second.m_input, first.m_input);
    ASSERT_NE(second.m_secondIn, nullptr);
    EXPECT_EQ(third.m_input, second.m_input);
    EXPECT_EQ(third.m_secondIn, second.m_secondIn);
    EXPECT_NE(static_cast<const D3D11::Texture*>(mirror.GetReflectionTarget()->GetTexture()), third.m_input);
    EXPECT_EQ(At(Pixels(mirror.GetReflectionTarget()), 5, 5), (std::vector<uint8_t>{255, 255, 0, 255}));
    // The replaced images and the second buffer went back: only the final image stays borrowed.
    EXPECT_EQ(Cache()->GetLockedMemorySizeKB(), 16u);
    mirror.RemoveAllChildren();
}

TEST_F(PlanarReflectionTest, TheGizmoOutlinesThePlaneInItsColour)
{
    Fwd::PlanarReflectionNode mirror;
    FrameEnd frameEnd(m_manager);
    mirror.m_world = Core::Matrix4::Scaling(0.5f, 0.5f, 0.5f);
    D3D11::RenderTarget* frame = Cache()->LockRenderTarget(kSize, kSize, Gpu::FORMAT_R8G8B8A8_UNORM, 1);
    frame->Clear(0x00000000u);
    m_context.Reset();
    m_context.m_view =
        Core::Matrix4::LookAtView(Core::Vector3(0, 0, 0), Core::Vector3(0, 5, 0), Core::Vector3(0, 0, 1));
    m_context.m_projection = FlatProjection();
    m_context.UpdateViewProjectionMatrices();
    D3D11::RenderTarget* targets[1] = {frame};
    ASSERT_TRUE(m_device->PushRenderTargets(targets, 1, nullptr, false));
    mirror.DrawGizmo(m_context);
    m_device->PopRenderTargets();
    const std::vector<uint8_t> pixels = Pixels(frame);
    Cache()->UnlockRenderTarget(frame);
    // (0.6, 0.6, 0.9) at alpha 0.4 over black; the outline lies in the node's x-z plane, which
    // the view from above sees as a square: lines in rows far apart.
    const std::vector<uint8_t> expected{61, 61, 92, 102};
    int lowest = kSize;
    int highest = -1;
    int others = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const std::vector<uint8_t> p = At(pixels, x, y);
            if (p == kClear)
                continue;
            bool match = true;
            for (int c = 0; c < 4; ++c)
                match = match && std::abs(p[c] - expected[c]) <= 1;
            if (!match) {
                ++others;
                continue;
            }
            lowest = std::min(lowest, y);
            highest = std::max(highest, y);
        }
    // Only the corners, where two lines meet, are blended twice.
    EXPECT_LE(others, 4);
    EXPECT_GT(highest - lowest, 20);
}

} // namespace PlanarReflectionNodeTests
