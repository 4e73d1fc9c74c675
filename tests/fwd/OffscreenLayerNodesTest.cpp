#include "fwd/Render2DLayerNode.h"
#include "fwd/RenderToTextureNode.h"

#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/Texture.h"
#include "fwd/BaseGeneratorNode.h"
#include "fwd/BaseGeometry.h"
#include "fwd/BasePostProcessNode.h"
#include "fwd/BaseShader.h"
#include "fwd/BuiltInEffect.h"
#include "fwd/EffectRenderElement.h"
#include "fwd/OffscreenLayerRendering.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderManager.h"
#include "fwd/RenderPass.h"
#include "fwd/Scene.h"
#include "fwd/SkyLightNode.h"
#include "fwd/StandardGeometry.h"
#include "fwd/VideoProcessingBaseNode.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Format.h"
#include "platform/gpu/Resource.h"
#include "scenegraph/BaseCameraNode.h"
#include "scenegraph/LightNode.h"
#include "scenegraph/Node.h"
#include "scenegraph/NodeTypePrimes.h"

#include "FwdGpuTest.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

// The file's helpers and aliases stay in a namespace of their own, apart from the other
// sources compiled with it.
namespace OffscreenLayerNodesTests {

namespace Fwd = Orvane::Fwd;
namespace Core = Orvane::Core;
namespace D3D11 = Orvane::D3D11;
namespace Gpu = Orvane::Gpu;
namespace Scenegraph = Orvane::Scenegraph;

namespace {

constexpr int32_t kSize = 64;
constexpr double kTime = 1.0;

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

// Records an effect drawcall of the unit quad (-1..1) under the given world matrix.
class QuadNode : public Scenegraph::Node {
public:
    QuadNode() { SetEndTime(1000.0); }
    void Submit(Scenegraph::RenderContext& context, Scenegraph::BaseRenderManager& manager) override
    {
        ++m_submits;
        auto& fwdContext = static_cast<Fwd::RenderContext&>(context);
        Fwd::EffectDrawcall* drawcall =
            static_cast<Fwd::RenderManager&>(manager).AddEffectDrawcall(fwdContext, m_geometry, m_effect);
        drawcall->m_techniqueName = "Fill";
        drawcall->m_objectState.m_transform.m_world = m_placement;
    }
    Fwd::BaseGeometry* m_geometry = nullptr;
    Fwd::BaseShader* m_effect = nullptr;
    Core::Matrix4 m_placement;
    int m_submits = 0;
};

Core::Matrix4 Placement(float scale, float x, float y, float z)
{
    Core::Matrix4 m = Core::Matrix4::Scaling(scale, scale, scale);
    m.SetTranslation(x, y, z);
    return m;
}

class OffscreenLayerTest : public Orvane::Test::FwdGpuTest {
public:
    void SetUp() override
    {
        FwdGpuTest::SetUp();
        m_red = MakeEffect("1.0, 0.0, 0.0, 1.0");
        m_green = MakeEffect("0.0, 1.0, 0.0, 1.0");
        m_quad = Fwd::CreateQuadGeometry(false, false, false);
        m_manager = new Fwd::RenderManager();
    }
    void TearDown() override
    {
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

    void Prepare(QuadNode& node, Fwd::BaseShader* effect, const Core::Matrix4& placement)
    {
        node.m_geometry = m_quad;
        node.m_effect = effect;
        node.m_placement = placement;
    }

    // One frame without a scene: the node's traversal, the manager's preparation and its
    // job lists, in the context of a 64 x 64 view.
    void RunFrame(Scenegraph::BaseNode& root, uint32_t sample = 0)
    {
        m_manager->BeginFrame();
        m_manager->m_multisampling = m_multisampling;
        m_manager->m_linearSpaceLighting = m_linear;
        m_context.Reset();
        m_context.m_renderManager = m_manager;
        m_context.m_outputRect = m_context.m_viewportRect = Fwd::PixelRect{0, 0, kSize, kSize};
        m_context.m_time = m_context.m_globalTime = kTime;
        m_context.AccumulatedSamples() = sample;
        root.Update(nullptr, &m_context, m_manager);
        m_manager->PrepareDrawcalls(m_context);
        m_manager->RunPreRenderJobs(m_context);
        m_manager->RunPostRenderJobs(m_context);
    }

    static std::vector<uint8_t> Pixels(const D3D11::RenderTarget* target)
    {
        return target ? ReadBack(target->GetTexture()->GetTexture2D()) : std::vector<uint8_t>();
    }
    static const uint8_t* At(const std::vector<uint8_t>& pixels, int width, int x, int y)
    {
        return &pixels[(static_cast<size_t>(y) * width + x) * 4];
    }
    static bool IsColour(const std::vector<uint8_t>& pixels, int width, int x, int y, uint8_t r, uint8_t g, uint8_t b,
                         uint8_t a)
    {
        const uint8_t* p = At(pixels, width, x, y);
        return p[0] == r && p[1] == g && p[2] == b && p[3] == a;
    }

    Fwd::BaseShader* m_red = nullptr;
    Fwd::BaseShader* m_green = nullptr;
    Fwd::BaseGeometry* m_quad = nullptr;
    Fwd::RenderManager* m_manager = nullptr;
    Fwd::RenderContext m_context;
    uint8_t m_multisampling = 0;
    int32_t m_linear = 0;
};

// A perspective camera at the origin looking along +z with a vertical field of view.
void MakeCamera(Scenegraph::CameraNode& camera, float fieldOfView)
{
    camera.SetEndTime(1000.0);
    // The camera builds this projection itself: the field of view (radians here) at aspect 1.
    const float degrees = fieldOfView * 57.29578f;
    for (auto [envelope, value] : {std::pair{&camera.m_fieldOfView, degrees}, std::pair{&camera.m_aspectRatio, 1.0f},
                                   std::pair{camera.GetNearClipEnvelope(), 0.1f},
                                   std::pair{camera.GetFarClipEnvelope(), 100.0f}}) {
        envelope->SetDefaultValue(value);
        envelope->m_value = value;
    }
    camera.m_useFieldOfView = true;
    camera.m_lockAspectRatio = true;
    camera.m_projection = Core::Matrix4::PerspectiveFov(fieldOfView, 1.0f, 0.1f, 100.0f);
}

} // namespace

// ---- render to texture --------------------------------------------------------------------------

TEST_F(OffscreenLayerTest, RenderToTextureSeesItsSubtreeThroughItsOwnCameraAndTheFrameDoesNot)
{
    for (int32_t passThrough : {0, 1}) {
    SCOPED_TRACE(passThrough);
    auto* target = new D3D11::RenderTarget();
    ASSERT_TRUE(target->Create(kSize, kSize, Gpu::FORMAT_R8G8B8A8_UNORM, 1));
    std::vector<uint8_t> texture;
    {
        Fwd::Scene scene;
        // The main camera's narrow view would fill the frame with the quad; the camera
        // inside the node sees it small.
        Scenegraph::CameraNode mainCamera;
        MakeCamera(mainCamera, 0.3f);
        Fwd::RenderToTextureNode node;
        node.SetEndTime(1000.0);
        node.m_width = node.m_height = kSize;
        node.m_passThrough = passThrough;
        const float green[4] = {0.0f, 1.0f, 0.0f, 1.0f};
        std::copy(green, green + 4, node.m_backgroundColour);
        Scenegraph::CameraNode inner;
        MakeCamera(inner, 1.5707964f);
        inner.m_priority.SetDefaultValue(1.0f); // chosen over the main camera where it is offered
        QuadNode quad;
        Prepare(quad, m_red, Placement(1.0f, 0.0f, 0.0f, 5.0f));
        node.AddChild(&inner);
        node.AddChild(&quad);
        scene.GetRoot()->SetEndTime(1000.0);
        scene.GetRoot()->AddChild(&mainCamera);
        scene.GetRoot()->AddChild(&node);
        scene.AddRegisteredNode(scene.GetRoot());
        scene.PrepareNodes();
        scene.m_clearColour = 1;
        const float blue[4] = {0.0f, 0.0f, 1.0f, 1.0f};
        std::copy(blue, blue + 4, scene.m_backgroundColour);

        D3D11::RenderTarget* targets[1] = {target};
        ASSERT_TRUE(m_device->PushRenderTargets(targets, 1, nullptr, false));
        Fwd::RenderContext context;
        context.m_outputRect = Fwd::PixelRect{0, 0, kSize, kSize};
        context.m_time = kTime;
        scene.RenderView(context, false);
        scene.ReleaseFrame(context);
        m_device->PopRenderTargets();

        if (!passThrough) {
            ASSERT_NE(node.GetOutputTarget(), nullptr);
            EXPECT_EQ(node.GetRenderLayer().m_alpha, 0.0f);
            texture = Pixels(node.GetOutputTarget());
        } else {
            EXPECT_EQ(node.GetOutputTarget(), nullptr);
        }
        m_device->GetDeviceContext()->ClearState();
        m_manager->BeginFrame();
        node.RemoveAllChildren();
        scene.GetRoot()->RemoveAllChildren();
    }
    const std::vector<uint8_t> frame = Pixels(target);
    target->Release();
    if (passThrough) {
        // The quad is drawn into the frame through the camera inside the node, which became
        // the scene's camera: small, in the middle.
        EXPECT_TRUE(IsColour(frame, kSize, 32, 32, 255, 0, 0, 255));
        EXPECT_TRUE(IsColour(frame, kSize, 20, 32, 0, 0, 255, 255));
        continue;
    }
    ASSERT_EQ(texture.size(), kSize * kSize * 4u);
    // The quad spans -0.2..0.2 of the inner camera's view: red in the middle, the node's
    // background around it.
    EXPECT_TRUE(IsColour(texture, kSize, 32, 32, 255, 0, 0, 255));
    EXPECT_TRUE(IsColour(texture, kSize, 20, 32, 0, 255, 0, 255));
    // The frame shows its background only.
    for (int y : {2, 32, 60})
        for (int x : {2, 32, 60})
            EXPECT_TRUE(IsColour(frame, kSize, x, y, 0, 0, 255, 255)) << x << "," << y;
    }
}

TEST_F(OffscreenLayerTest, WithoutACameraTheContextCameraIsUsed)
{
    Fwd::RenderToTextureNode node;
    node.SetEndTime(1000.0);
    node.m_width = node.m_height = kSize;
    QuadNode quad;
    Prepare(quad, m_red, Placement(1.0f, 0.0f, 0.0f, 5.0f));
    node.AddChild(&quad);
    Scenegraph::CameraNode mainCamera;
    MakeCamera(mainCamera, 0.3f);
    // The context's camera fills the texture with the quad.
    m_manager->BeginFrame();
    m_context.Reset();
    m_context.m_renderManager = m_manager;
    m_context.m_outputRect = m_context.m_viewportRect = Fwd::PixelRect{0, 0, kSize, kSize};
    m_context.m_time = m_context.m_globalTime = kTime;
    m_context.m_cameraNode = &mainCamera;
    m_context.m_projection = mainCamera.m_projection;
    m_context.UpdateViewProjectionMatrices();
    node.Update(nullptr, &m_context, m_manager);
    m_manager->PrepareDrawcalls(m_context);
    m_manager->RunPreRenderJobs(m_context);
    EXPECT_EQ(node.GetRenderLayer().m_cameraOverride, nullptr);
    const std::vector<uint8_t> texture = Pixels(node.GetOutputTarget());
    ASSERT_EQ(texture.size(), kSize * kSize * 4u);
    EXPECT_TRUE(IsColour(texture, kSize, 2, 2, 255, 0, 0, 255));
    EXPECT_TRUE(IsColour(texture, kSize, 32, 32, 255, 0, 0, 255));
    m_manager->BeginFrame();
    node.RemoveAllChildren();
}

TEST_F(OffscreenLayerTest, PassThroughDrawsIntoTheFrameAndOffersTheInnerCamera)
{
    Fwd::RenderToTextureNode node;
    node.SetEndTime(1000.0);
    node.m_width = node.m_height = kSize;
    Scenegraph::CameraNode inner;
    MakeCamera(inner, 1.0f);
    QuadNode quad;
    Prepare(quad, m_red, Placement(1.0f, 0.0f, 0.0f, 5.0f));
    node.AddChild(&inner);
    node.AddChild(&quad);

    Scenegraph::BaseCameraNode* best = nullptr;
    node.FindActiveCamera(static_cast<float>(kTime), best, 0);
    EXPECT_EQ(best, nullptr);
    node.m_passThrough = 1;
    node.FindActiveCamera(static_cast<float>(kTime), best, 0);
    EXPECT_EQ(best, &inner);

    RunFrame(node);
    // The quad was recorded for the frame and nothing was rendered offscreen.
    EXPECT_EQ(node.GetOutputTarget(), nullptr);
    EXPECT_EQ(m_manager->m_preRenderJobs.GetCount(), 0u);
    EXPECT_EQ(m_manager->GetEffectDrawcallCount(), 1u);
    EXPECT_EQ(node.GetRenderLayer().m_compositionBuffer, nullptr);
    m_manager->BeginFrame();
    node.RemoveAllChildren();
}

TEST_F(OffscreenLayerTest, RequestedSizeIsClampedEveryFrame)
{
    Fwd::RenderToTextureNode node;
    node.SetEndTime(1000.0);
    // What the framework node hands on for a "Width" of 0 and a "Height" of 20000.
    node.m_width = 1;
    node.m_height = 20000;
    m_manager->BeginFrame();
    m_context.Reset();
    m_context.m_renderManager = m_manager;
    node.UpdateChildren(nullptr, &m_context, m_manager);
    EXPECT_EQ(node.m_width, 4u);
    EXPECT_EQ(node.m_height, 16384u);
    EXPECT_EQ(node.GetRenderLayer().m_sizeOverride[0], 4u);
    EXPECT_EQ(node.GetRenderLayer().m_sizeOverride[1], 16384u);
    // The job is not run here: the texture would be too large for the test.
    m_manager->BeginFrame();
    EXPECT_EQ(Fwd::RenderToTextureNode::ClampSize(0), 4u);
    EXPECT_EQ(Fwd::RenderToTextureNode::ClampSize(16385), 16384u);
    EXPECT_EQ(Fwd::RenderToTextureNode::ClampSize(100), 100u);
}

TEST_F(OffscreenLayerTest, PausedNodeKeepsItsTextureAndSkipsItsChildrenAfterTheFirstFrame)
{
    Fwd::RenderToTextureNode node;
    node.SetEndTime(1000.0);
    node.m_width = node.m_height = 16;
    node.GetRenderingEnabledEnvelope().SetDefaultValue(0.5f);
    Scenegraph::CameraNode inner;
    MakeCamera(inner, 0.3f);
    QuadNode quad;
    Prepare(quad, m_red, Placement(1.0f, 0.0f, 0.0f, 5.0f));
    node.AddChild(&inner);
    node.AddChild(&quad);

    RunFrame(node); // the first frame renders regardless
    ASSERT_NE(node.GetOutputTarget(), nullptr);
    const D3D11::RenderTarget* first = node.GetOutputTarget();
    EXPECT_EQ(quad.m_submits, 1);
    quad.m_effect = m_green;
    RunFrame(node);
    EXPECT_EQ(quad.m_submits, 1);
    EXPECT_EQ(node.GetOutputTarget(), first);
    EXPECT_TRUE(IsColour(Pixels(node.GetOutputTarget()), 16, 8, 8, 255, 0, 0, 255));

    // Above 0.5 it renders again.
    node.GetRenderingEnabledEnvelope().SetDefaultValue(0.51f);
    RunFrame(node);
    EXPECT_EQ(quad.m_submits, 2);
    EXPECT_TRUE(IsColour(Pixels(node.GetOutputTarget()), 16, 8, 8, 0, 255, 0, 255));
    m_manager->BeginFrame();
    node.RemoveAllChildren();
}

TEST_F(OffscreenLayerTest, FlipsMirrorTheTexture)
{
    struct Case {
        int32_t flipX;
        int32_t flipY;
        int x;
        int y;
    };
    // The quad sits in the top-left quarter of the view.
    const Case cases[] = {{0, 0, 19, 19}, {1, 0, 44, 19}, {0, 1, 19, 44}, {1, 1, 44, 44}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flipX * 2 + c.flipY);
        Fwd::RenderToTextureNode node;
        node.SetEndTime(1000.0);
        node.m_width = node.m_height = kSize;
        node.m_flipX = c.flipX;
        node.m_flipY = c.flipY;
        Scenegraph::CameraNode inner;
        MakeCamera(inner, 1.5707964f);
        QuadNode quad;
        Prepare(quad, m_red, Placement(1.0f, -2.0f, 2.0f, 5.0f));
        node.AddChild(&inner);
        node.AddChild(&quad);
        for (int frame = 0; frame < 2; ++frame) {
            RunFrame(node);
            const std::vector<uint8_t> pixels = Pixels(node.GetOutputTarget());
            ASSERT_EQ(pixels.size(), kSize * kSize * 4u);
            for (int y : {19, 44})
                for (int x : {19, 44}) {
                    const bool red = x == c.x && y == c.y;
                    EXPECT_EQ(At(pixels, kSize, x, y)[0], red ? 255 : 0) << x << "," << y;
                }
        }
        m_manager->BeginFrame();
        node.RemoveAllChildren();
    }
}

TEST_F(OffscreenLayerTest, EarlyEvaluationDecidesWhereTheJobIsQueued)
{
    struct Case {
        int32_t early;
        int32_t deferred;
        int32_t priority;
    };
    const Case cases[] = {{1, 0, 2000}, {0, 0, 6001}, {1, 1, 6001}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.early * 2 + c.deferred);
        Fwd::RenderToTextureNode node;
        node.SetEndTime(1000.0);
        node.m_width = node.m_height = 8;
        node.m_earlyEvaluation = c.early;
        node.m_deferredLighting = c.deferred;
        m_manager->BeginFrame();
        Fwd::RenderPass* alpha = m_manager->GetRenderPass(1);
        m_context.Reset();
        m_context.m_renderManager = m_manager;
        node.UpdateChildren(nullptr, &m_context, m_manager);
        EXPECT_EQ(node.GetJob()->GetPriority(), c.priority);
        if (c.priority == 2000) {
            ASSERT_EQ(m_manager->m_preRenderJobs.GetCount(), 1u);
            EXPECT_EQ(*m_manager->m_preRenderJobs.At(0), node.GetJob());
            EXPECT_EQ(alpha->m_postJobs.GetCount(), 0u);
            EXPECT_EQ(m_manager->m_usedLayers.GetCount(), 0u);
        } else {
            EXPECT_EQ(m_manager->m_preRenderJobs.GetCount(), 0u);
            ASSERT_EQ(alpha->m_postJobs.GetCount(), 1u);
            EXPECT_EQ(*alpha->m_postJobs.At(0), node.GetJob());
            ASSERT_EQ(m_manager->m_usedLayers.GetCount(), 1u);
            EXPECT_EQ(*m_manager->m_usedLayers.At(0), &node.GetRenderLayer());
        }
        m_manager->BeginFrame();
    }
    // Without a transparency pass the late job is not queued.
    Fwd::RenderToTextureNode node;
    node.SetEndTime(1000.0);
    node.m_earlyEvaluation = 0;
    m_manager->BeginFrame();
    m_context.Reset();
    m_context.m_renderManager = m_manager;
    node.UpdateChildren(nullptr, &m_context, m_manager);
    EXPECT_EQ(node.GetJob()->m_usageRefCount, 0u);
    m_manager->BeginFrame();
}

TEST_F(OffscreenLayerTest, LateTextureIsSeenByEarlierReadersOneFrameLate)
{
    // Reads the render-to-texture node's output while the scene is traversed, before the
    // frame's passes.
    class Reader : public Scenegraph::Node {
    public:
        Reader() { SetEndTime(1000.0); }
        void Submit(Scenegraph::RenderContext&, Scenegraph::BaseRenderManager&) override
        {
            const D3D11::RenderTarget* output = m_node->GetOutputTarget();
            m_seen = output ? Orvane::Test::FwdGpuTest::ReadBack(output->GetTexture()->GetTexture2D())
                            : std::vector<uint8_t>();
        }
        Fwd::RenderToTextureNode* m_node = nullptr;
        std::vector<uint8_t> m_seen;
    };

    auto* target = new D3D11::RenderTarget();
    ASSERT_TRUE(target->Create(16, 16, Gpu::FORMAT_R8G8B8A8_UNORM, 1));
    {
        Fwd::Scene scene;
        Scenegraph::CameraNode mainCamera;
        MakeCamera(mainCamera, 0.3f);
        Fwd::RenderToTextureNode node;
        node.SetEndTime(1000.0);
        node.m_width = node.m_height = 16;
        node.m_earlyEvaluation = 0;
        QuadNode quad;
        Prepare(quad, m_red, Placement(1.0f, 0.0f, 0.0f, 5.0f));
        node.AddChild(&quad);
        Reader reader;
        reader.m_node = &node;
        scene.GetRoot()->SetEndTime(1000.0);
        scene.GetRoot()->AddChild(&mainCamera);
        scene.GetRoot()->AddChild(&node);
        scene.GetRoot()->AddChild(&reader);
        scene.AddRegisteredNode(scene.GetRoot());
        scene.PrepareNodes();

        D3D11::RenderTarget* targets[1] = {target};
        ASSERT_TRUE(m_device->PushRenderTargets(targets, 1, nullptr, false));
        for (int frame = 0; frame < 2; ++frame) {
            Fwd::RenderContext context;
            context.m_outputRect = Fwd::PixelRect{0, 0, 16, 16};
            context.m_time = kTime;
            scene.RenderView(context, false);
            scene.ReleaseFrame(context);
            if (frame == 0) {
                // No texture yet while the frame was traversed; made after the passes.
                EXPECT_TRUE(reader.m_seen.empty());
                ASSERT_NE(node.GetOutputTarget(), nullptr);
                EXPECT_TRUE(IsColour(Pixels(node.GetOutputTarget()), 16, 8, 8, 255, 0, 0, 255));
                quad.m_effect = m_green;
            } else {
                // The reader saw the previous frame's red; the texture is green now.
                ASSERT_EQ(reader.m_seen.size(), 16u * 16u * 4u);
                EXPECT_TRUE(IsColour(reader.m_seen, 16, 8, 8, 255, 0, 0, 255));
                EXPECT_TRUE(IsColour(Pixels(node.GetOutputTarget()), 16, 8, 8, 0, 255, 0, 255));
            }
        }
        m_device->PopRenderTargets();
        m_device->GetDeviceContext()->ClearState();
        m_manager->BeginFrame();
        node.RemoveAllChildren();
        scene.GetRoot()->RemoveAllChildren();
    }
    target->Release();
}

TEST_F(OffscreenLayerTest, StoredViewProjectionIsViewTimesProjectionAndThePreviousTrailsByOneJob)
{
    Fwd::RenderToTextureNode node;
    node.SetEndTime(1000.0);
    node.m_width = node.m_height = 8;
    Scenegraph::CameraNode inner;
    MakeCamera(inner, 1.0f);
    const auto place = [&inner](float x, float y, float z) {
        inner.GetTransformEnvelope(Scenegraph::Node::kPositionX)->SetDefaultValue(x);
        inner.GetTransformEnvelope(Scenegraph::Node::kPositionY)->SetDefaultValue(y);
        inner.GetTransformEnvelope(Scenegraph::Node::kPositionZ)->SetDefaultValue(z);
    };
    place(1.0f, 2.0f, 3.0f);
    node.AddChild(&inner);

    RunFrame(node);
    const Core::Matrix4 first = inner.m_view * inner.m_projection;
    EXPECT_EQ(node.GetViewProjection(), first);
    EXPECT_EQ(node.GetPreviousViewProjection(), first);

    place(-4.0f, 0.0f, 1.0f);
    m_manager->BeginFrame();
    m_context.Reset();
    m_context.m_renderManager = m_manager;
    m_context.m_outputRect = m_context.m_viewportRect = Fwd::PixelRect{0, 0, kSize, kSize};
    node.UpdateChildren(nullptr, &m_context, m_manager);
    // The camera built its view from its new place.
    const Core::Matrix4 second = inner.m_view * inner.m_projection;
    EXPECT_NE(second, first);
    EXPECT_EQ(node.GetViewProjection(), second);
    EXPECT_EQ(node.GetPreviousViewProjection(), first);
    m_manager->PrepareDrawcalls(m_context);
    m_manager->RunPreRenderJobs(m_context);
    EXPECT_EQ(node.GetPreviousViewProjection(), second);
    m_manager->BeginFrame();
    node.RemoveAllChildren();
}

TEST_F(OffscreenLayerTest, LightListsTakeConnectedAndChildLightsAndSkyLights)
{
    Fwd::RenderToTextureNode node;
    node.SetEndTime(1000.0);
    node.m_width = node.m_height = 8;
    Scenegraph::LightNode connected;
    Fwd::SkyLightNode sky;
    Scenegraph::Node notALight;
    Scenegraph::LightNode child;
    child.SetEndTime(1000.0);
    Scenegraph::LightNode disabledChild;
    disabledChild.SetEndTime(1000.0);
    disabledChild.m_enabled = 0;
    Scenegraph::LightNode excluded;
    node.GetAffectingLightsInput().Connect(&connected);
    node.GetAffectingLightsInput().Connect(&sky);
    node.GetAffectingLightsInput().Connect(&notALight);
    node.GetExcludedLightsInput().Connect(&excluded);
    node.GetExcludedLightsInput().Connect(&notALight);
    node.AddChild(&child);
    node.AddChild(&disabledChild);
    m_manager->BeginFrame();
    m_context.Reset();
    m_context.m_renderManager = m_manager;
    m_context.m_globalTime = kTime;
    node.UpdateChildren(nullptr, &m_context, m_manager);
    const Fwd::RenderLayer& layer = node.GetRenderLayer();
    ASSERT_EQ(layer.m_includedLights.GetCount(), 3u);
    EXPECT_EQ(*layer.m_includedLights.At(0), &connected);
    EXPECT_EQ(*layer.m_includedLights.At(1), &sky);
    EXPECT_EQ(*layer.m_includedLights.At(2), &child);
    ASSERT_EQ(layer.m_excludedLights.GetCount(), 1u);
    EXPECT_EQ(*layer.m_excludedLights.At(0), &excluded);
    m_manager->BeginFrame();
    node.RemoveAllChildren();
}

TEST_F(OffscreenLayerTest, EachNodeFamilyKeepsItsOwnSharedEffect)
{
    Fwd::RenderToTextureNode a;
    Fwd::RenderToTextureNode b;
    Fwd::Render2DLayerNode c;
    Fwd::Render2DLayerNode d;
    ASSERT_NE(a.GetEffect(), nullptr);
    ASSERT_NE(c.GetEffect(), nullptr);
    EXPECT_EQ(a.GetEffect(), b.GetEffect());
    EXPECT_EQ(c.GetEffect(), d.GetEffect());
    EXPECT_NE(a.GetEffect(), c.GetEffect());
}

// ---- 2D layer -----------------------------------------------------------------------------------

TEST_F(OffscreenLayerTest, TwoDLayerRendersThroughItsOrthographicCameraAndIsDrawnOverTheFrame)
{
    auto* target = new D3D11::RenderTarget();
    ASSERT_TRUE(target->Create(kSize, kSize, Gpu::FORMAT_R8G8B8A8_UNORM, 1));
    std::vector<uint8_t> texture;
    {
        Fwd::Scene scene;
        Scenegraph::CameraNode mainCamera;
        MakeCamera(mainCamera, 1.0f);
        Fwd::Render2DLayerNode layer;
        layer.SetEndTime(1000.0);
        // Half the 2D space's height, in its middle.
        QuadNode quad;
        Prepare(quad, m_red, Placement(0.5f, 0.0f, 0.0f, 0.0f));
        layer.AddChild(&quad);
        scene.GetRoot()->SetEndTime(1000.0);
        scene.GetRoot()->AddChild(&mainCamera);
        scene.GetRoot()->AddChild(&layer);
        scene.AddRegisteredNode(scene.GetRoot());
        scene.PrepareNodes();
        scene.m_clearColour = 1;
        const float blue[4] = {0.0f, 0.0f, 1.0f, 1.0f};
        std::copy(blue, blue + 4, scene.m_backgroundColour);

        D3D11::RenderTarget* targets[1] = {target};
        ASSERT_TRUE(m_device->PushRenderTargets(targets, 1, nullptr, false));
        Fwd::RenderContext context;
        context.m_outputRect = Fwd::PixelRect{0, 0, kSize, kSize};
        context.m_time = kTime;
        scene.RenderView(context, false);
        scene.ReleaseFrame(context);
        m_device->PopRenderTargets();

        EXPECT_TRUE(layer.GetCamera().IsOrthographic());
        EXPECT_FLOAT_EQ(layer.GetCamera().GetEyePosition().z, -3.2f);
        EXPECT_EQ(layer.GetRenderLayer().m_alpha, 0.0f);
        EXPECT_EQ(layer.GetJob()->GetPriority(), 2000);
        ASSERT_NE(layer.GetOutputTarget(), nullptr);
        EXPECT_EQ(layer.GetCompositor().m_sourceImage, layer.GetOutputTarget()->GetTexture());
        texture = Pixels(layer.GetOutputTarget());
        m_device->GetDeviceContext()->ClearState();
        m_manager->BeginFrame();
        layer.RemoveAllChildren();
        scene.GetRoot()->RemoveAllChildren();
    }
    const std::vector<uint8_t> frame = Pixels(target);
    target->Release();
    ASSERT_EQ(texture.size(), kSize * kSize * 4u);
    // The quad covers -0.5..0.5 of the 2D space; the rest of the texture is transparent.
    EXPECT_TRUE(IsColour(texture, kSize, 32, 32, 255, 0, 0, 255));
    EXPECT_TRUE(IsColour(texture, kSize, 18, 32, 255, 0, 0, 255));
    EXPECT_TRUE(IsColour(texture, kSize, 12, 32, 0, 0, 0, 0));
    // Drawn over the frame with its alpha.
    EXPECT_TRUE(IsColour(frame, kSize, 32, 32, 255, 0, 0, 255));
    EXPECT_TRUE(IsColour(frame, kSize, 4, 4, 0, 0, 255, 255));
}

TEST_F(OffscreenLayerTest, CameraUnderATwoDRootIsNeverTheSceneCamera)
{
    Fwd::Render2DLayerNode layer;
    layer.SetEndTime(1000.0);
    Scenegraph::CameraNode inner;
    inner.SetEndTime(1000.0);
    layer.AddChild(&inner);
    Scenegraph::BaseCameraNode* best = nullptr;
    layer.FindActiveCamera(static_cast<float>(kTime), best, 0);
    EXPECT_EQ(best, nullptr);
    m_manager->BeginFrame();
    layer.RemoveAllChildren();
}

TEST_F(OffscreenLayerTest, TwoDJobRunsOnlyOnTheFirstTemporalSample)
{
    Fwd::Render2DLayerNode layer;
    layer.SetEndTime(1000.0);
    RunFrame(layer, 1);
    EXPECT_EQ(layer.GetOutputTarget(), nullptr);
    EXPECT_EQ(layer.GetRenderLayer().m_compositionBuffer, nullptr);
    RunFrame(layer, 0);
    EXPECT_NE(layer.GetOutputTarget(), nullptr);
    m_manager->BeginFrame();
}

TEST_F(OffscreenLayerTest, MultisampledTwoDLayerIsResolvedIntoASingleSampledOutput)
{
    m_multisampling = 1;
    m_manager->m_multisampling = 1;
    if (m_manager->GetMultisampleCount() <= 1)
        GTEST_SKIP() << "the device offers no multisampling";
    Fwd::Render2DLayerNode layer;
    layer.SetEndTime(1000.0);
    QuadNode quad;
    Prepare(quad, m_red, Placement(0.5f, 0.0f, 0.0f, 0.0f));
    layer.AddChild(&quad);
    for (int32_t linear : {0, 1}) {
        SCOPED_TRACE(linear);
        m_linear = linear;
        RunFrame(layer);
        const D3D11::RenderTarget* colour = layer.GetRenderLayer().m_compositionBuffer;
        ASSERT_NE(colour, nullptr);
        // The frame's MSAA resolve has already replaced the multisampled composition target.
        EXPECT_EQ(colour->GetDesc().SampleDesc.Count, 1u);
        ASSERT_NE(layer.GetOutputTarget(), nullptr);
        EXPECT_EQ(layer.GetOutputTarget()->GetDesc().SampleDesc.Count, 1u);
        const std::vector<uint8_t> pixels = Pixels(layer.GetOutputTarget());
        EXPECT_TRUE(IsColour(pixels, kSize, 32, 32, 255, 0, 0, 255));
        EXPECT_TRUE(IsColour(pixels, kSize, 4, 4, 0, 0, 0, 0));
    }
    m_manager->BeginFrame();
    layer.RemoveAllChildren();
}

TEST_F(OffscreenLayerTest, LinearSpaceLightingCopiesOutInGammaSpace)
{
    Fwd::BaseShader* grey = MakeEffect("0.25, 0.25, 0.25, 1.0");
    Fwd::Render2DLayerNode layer;
    layer.SetEndTime(1000.0);
    QuadNode quad;
    Prepare(quad, grey, Placement(0.5f, 0.0f, 0.0f, 0.0f));
    layer.AddChild(&quad);
    struct Case {
        int32_t linear;
        int expected;
    };
    // 0.25 stays 64 in a plain copy and becomes 0.25^(1/2.2) = 0.533 in gamma space.
    const Case cases[] = {{0, 64}, {1, 136}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.linear);
        m_linear = c.linear;
        RunFrame(layer);
        const std::vector<uint8_t> pixels = Pixels(layer.GetOutputTarget());
        ASSERT_EQ(pixels.size(), kSize * kSize * 4u);
        EXPECT_NEAR(At(pixels, kSize, 32, 32)[0], c.expected, 1);
        EXPECT_EQ(At(pixels, kSize, 32, 32)[3], 255);
    }
    m_manager->BeginFrame();
    layer.RemoveAllChildren();
    grey->Release();
}

TEST_F(OffscreenLayerTest, TargetSizesRepeatFromFrameToFrame)
{
    Fwd::Render2DLayerNode layer;
    layer.SetEndTime(1000.0);
    Fwd::RenderToTextureNode node;
    node.SetEndTime(1000.0);
    node.m_width = 24;
    node.m_height = 8;
    Scenegraph::Node root;
    root.SetEndTime(1000.0);
    root.AddChild(&layer);
    root.AddChild(&node);
    RunFrame(root);
    const D3D11::RenderTarget* outputs[2] = {layer.GetOutputTarget(), node.GetOutputTarget()};
    const D3D11::RenderTarget* colours[2] = {layer.GetRenderLayer().m_compositionBuffer,
                                             node.GetRenderLayer().m_compositionBuffer};
    ASSERT_NE(outputs[1], nullptr);
    EXPECT_EQ(outputs[1]->GetWidth(), 24u);
    EXPECT_EQ(outputs[1]->GetHeight(), 8u);
    for (int frame = 0; frame < 3; ++frame) {
        RunFrame(root);
        EXPECT_EQ(layer.GetOutputTarget(), outputs[0]);
        EXPECT_EQ(node.GetOutputTarget(), outputs[1]);
        EXPECT_EQ(layer.GetRenderLayer().m_compositionBuffer, colours[0]);
        EXPECT_EQ(node.GetRenderLayer().m_compositionBuffer, colours[1]);
    }
    // Turning inactive gives everything back.
    layer.OnInactive();
    node.OnInactive();
    EXPECT_EQ(layer.GetOutputTarget(), nullptr);
    EXPECT_EQ(layer.GetCompositor().m_sourceImage, nullptr);
    EXPECT_EQ(node.GetOutputTarget(), nullptr);
    EXPECT_EQ(node.GetRenderLayer().m_compositionBuffer, nullptr);
    EXPECT_EQ(node.GetRenderLayer().m_depthStencil, nullptr);
    m_manager->BeginFrame();
    root.RemoveAllChildren();
}

// ---- child images ---------------------------------------------------------------------------

namespace {

// A generator that fills the target it is given with a colour.
class FillGenerator : public Fwd::BaseGeneratorNode {
public:
    explicit FillGenerator(const char* name) : m_name(name) { SetEndTime(1000.0); }
    void DrawOverTarget(Fwd::RenderContext&, D3D11::RenderTarget** target) override
    {
        s_calls.push_back(m_name);
        if (target && *target && (*target)->GetView()) {
            const float yellow[4] = {1.0f, 1.0f, 0.0f, 1.0f};
            D3D11::RenderDevice::GetD3D11Instance()->GetDeviceContext()->ClearRenderTargetView((*target)->GetView(),
                                                                                               yellow);
        }
    }
    const char* m_name;
    static std::vector<std::string> s_calls;
};
std::vector<std::string> FillGenerator::s_calls;

// An image-processing node that returns two borrowed targets.
class ProcessingNode : public Fwd::VideoProcessingBaseNode {
public:
    ProcessingNode() { SetEndTime(1000.0); }
    void ProcessFrame(Fwd::RenderContext&, D3D11::RenderTarget** result, D3D11::RenderTarget** auxiliary,
                      D3D11::RenderTarget* input, D3D11::RenderTarget*) override
    {
        m_input = input;
        D3D11::RenderTargetCache* cache = D3D11::RenderDevice::GetD3D11Instance()->GetRenderTargetCache();
        *result = m_returned[0] = cache->LockRenderTarget(8, 8, Gpu::FORMAT_R8G8B8A8_UNORM, 1);
        *auxiliary = m_returned[1] = cache->LockRenderTarget(4, 4, Gpu::FORMAT_R8G8B8A8_UNORM, 1);
    }
    D3D11::RenderTarget* m_input = nullptr;
    D3D11::RenderTarget* m_returned[2] = {nullptr, nullptr};
};

class PostProcess : public Fwd::BasePostProcessNode {
};

// Of the field kind.
class FieldLike : public Scenegraph::Node {
public:
    uint64_t GetTypeId() const override
    {
        return Scenegraph::Node::kTypeId * Scenegraph::NodeTypePrime("Fwd::FieldNode");
    }
};

} // namespace

TEST_F(OffscreenLayerTest, ChildImageRuleVisitsGeneratorsAndProcessorsAndSkipsTheRest)
{
    FillGenerator::s_calls.clear();
    Scenegraph::Node root;
    FillGenerator direct("direct");
    FillGenerator inactive("inactive");
    inactive.SetEndTime(0.5);
    FillGenerator belowGenerator("below generator");
    direct.AddChild(&belowGenerator);
    PostProcess post;
    FillGenerator belowPost("below post-process");
    post.AddChild(&belowPost);
    Scenegraph::Node disabled;
    disabled.m_enabled = 0;
    FillGenerator belowDisabled("below disabled");
    disabled.AddChild(&belowDisabled);
    Scenegraph::CameraNode camera;
    FillGenerator belowCamera("below camera");
    camera.AddChild(&belowCamera);
    Scenegraph::CameraNode layerCamera;
    FillGenerator belowLayerCamera("below layer camera");
    layerCamera.AddChild(&belowLayerCamera);
    FieldLike field;
    FillGenerator belowField("below field");
    field.AddChild(&belowField);
    Scenegraph::Node plain;
    FillGenerator belowPlain("below plain");
    plain.AddChild(&belowPlain);
    ProcessingNode processing;
    for (Scenegraph::BaseNode* child : std::initializer_list<Scenegraph::BaseNode*>{
             &direct, &inactive, &post, &disabled, &camera, &layerCamera, &field, &plain, &processing})
        root.AddChild(child);

    D3D11::RenderTarget* output = Cache()->LockRenderTarget(8, 8, Gpu::FORMAT_R8G8B8A8_UNORM, 1);
    ASSERT_NE(output, nullptr);
    output->Clear(0);
    m_context.m_globalTime = kTime;
    Fwd::OffscreenLayers::ApplyChildImages(root, m_context, output, &layerCamera);
    EXPECT_EQ(FillGenerator::s_calls,
              (std::vector<std::string>{"direct", "below layer camera", "below plain"}));
    // The generator drew onto the output texture.
    EXPECT_TRUE(IsColour(Pixels(output), 8, 4, 4, 255, 255, 0, 255));
    // The processor got the output as input and its results went back to the cache.
    EXPECT_EQ(processing.m_input, output);
    D3D11::RenderTarget* again = Cache()->LockRenderTarget(8, 8, Gpu::FORMAT_R8G8B8A8_UNORM, 1);
    EXPECT_EQ(again, processing.m_returned[0]);
    Cache()->UnlockRenderTarget(again);
    Cache()->UnlockRenderTarget(output);
    for (Scenegraph::BaseNode* node : std::initializer_list<Scenegraph::BaseNode*>{
             &root, &direct, &post, &disabled, &camera, &layerCamera, &field, &plain})
        node->RemoveAllChildren();
}

// ---- preview --------------------------------------------------------------------------------------

TEST_F(OffscreenLayerTest, PreviewScaleLetterBoxes)
{
    struct Case {
        float viewportWidth, viewportHeight, textureWidth, textureHeight, x, y;
    };
    const Case cases[] = {
        {64, 64, 64, 64, 1.0f, 1.0f},   // same aspect: fills
        {64, 64, 64, 32, 1.0f, 0.5f},   // wider texture: full width, bars above and below
        {64, 64, 32, 64, 0.5f, 1.0f},   // narrower texture: full height, bars at the sides
        {128, 64, 64, 64, 0.5f, 1.0f},
    };
    for (const Case& c : cases) {
        float x = 0.0f;
        float y = 0.0f;
        Fwd::OffscreenLayers::PreviewScale(c.viewportWidth, c.viewportHeight, c.textureWidth, c.textureHeight, x, y);
        EXPECT_FLOAT_EQ(x, c.x);
        EXPECT_FLOAT_EQ(y, c.y);
    }
}

TEST_F(OffscreenLayerTest, PreviewDrawsTheTextureLetterBoxedInTheViewport)
{
    Fwd::BaseShader effect;
    ASSERT_TRUE(Fwd::CreateBuiltInEffect("RenderToTextureShader", effect));
    for (const char* technique : {"CopyResolveLinearToGamma", "ColorNormal", "ColorNormalAlpha"})
        EXPECT_NE(effect.GetTechniqueByName(technique), nullptr) << technique;
    ASSERT_NE(effect.GetParameterBySemantic("RTTTEXTURE"), nullptr);
    ASSERT_NE(effect.GetParameterBySemantic("RTTTEXTURESCALE"), nullptr);

    struct Case {
        uint32_t width, height;
        bool alpha;
        int insideX, insideY, barX, barY;
    };
    const Case cases[] = {{64, 32, false, 32, 20, 32, 10}, {32, 64, false, 20, 32, 10, 32}, {64, 32, true, 32, 20, 32, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        D3D11::RenderTarget* source = Cache()->LockRenderTarget(static_cast<int32_t>(c.width),
                                                                static_cast<int32_t>(c.height),
                                                                Gpu::FORMAT_R8G8B8A8_UNORM, 1);
        const float colour[4] = {1.0f, 0.0f, 0.0f, 0.5f};
        m_device->GetDeviceContext()->ClearRenderTargetView(source->GetView(), colour);
        D3D11::RenderTarget* view = Cache()->LockRenderTarget(kSize, kSize, Gpu::FORMAT_R8G8B8A8_UNORM, 1);
        view->Clear(0);
        D3D11::RenderTarget* targets[1] = {view};
        ASSERT_TRUE(m_device->PushRenderTargets(targets, 1, nullptr, false));
        m_context.m_viewportRect = Fwd::PixelRect{0, 0, kSize, kSize};
        Fwd::OffscreenLayers::DrawPreview(&effect, m_quad, source->GetTexture(), c.alpha, m_context);
        m_device->PopRenderTargets();
        const std::vector<uint8_t> pixels = Pixels(view);
        if (c.alpha)
            EXPECT_NEAR(At(pixels, kSize, c.insideX, c.insideY)[0], 128, 1);
        else
            EXPECT_TRUE(IsColour(pixels, kSize, c.insideX, c.insideY, 255, 0, 0, 255));
        EXPECT_TRUE(IsColour(pixels, kSize, c.barX, c.barY, 0, 0, 0, 0));
        Cache()->UnlockRenderTarget(view);
        Cache()->UnlockRenderTarget(source);
    }
    m_device->GetDeviceContext()->ClearState();
}

TEST_F(OffscreenLayerTest, ShowRenderedTextureQueuesThePreviewJob)
{
    Fwd::RenderToTextureNode node;
    node.SetEndTime(1000.0);
    node.m_width = node.m_height = 8;
    Fwd::Render2DLayerNode layer;
    layer.SetEndTime(1000.0);
    Scenegraph::Node root;
    root.SetEndTime(1000.0);
    root.AddChild(&node);
    root.AddChild(&layer);
    RunFrame(root);
    EXPECT_EQ(node.GetPreviewJob()->m_usageRefCount, 0u);
    EXPECT_EQ(layer.GetPreviewJob()->m_usageRefCount, 0u);
    node.m_showAlpha = 1;
    layer.m_showTexture = 1;
    m_manager->BeginFrame();
    m_context.Reset();
    m_context.m_renderManager = m_manager;
    root.Update(nullptr, &m_context, m_manager);
    EXPECT_EQ(node.GetPreviewJob()->m_usageRefCount, 1u);
    EXPECT_EQ(layer.GetPreviewJob()->m_usageRefCount, 1u);
    EXPECT_EQ(node.GetPreviewJob()->GetPriority(), 5000);
    m_manager->BeginFrame();
    m_manager->BeginFrame();
    root.RemoveAllChildren();
}

} // namespace OffscreenLayerNodesTests
