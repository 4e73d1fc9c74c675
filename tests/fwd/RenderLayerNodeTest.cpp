// The render-layer node: the layer's place in the frame and its composite order, its light
// lists, side-by-side output, the targets its children record with, the bounds of what
// reaches it, its preview job and the preview drawn into the viewport, and the targets it
// gives back when it goes inactive.
#include "FwdGpuTest.h"

#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/Texture.h"
#include "fwd/EditorObjectRenderer.h"
#include "fwd/EffectRenderElement.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderLayer.h"
#include "fwd/RenderLayerNode.h"
#include "fwd/RenderManager.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Format.h"
#include "platform/gpu/Resource.h"
#include "scenegraph/LightNode.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace RenderLayerNodeTests {

namespace Fwd = Orvane::Fwd;
namespace Scenegraph = Orvane::Scenegraph;
namespace Core = Orvane::Core;

// What a recording child saw when it recorded.
struct Seen {
    Fwd::RenderLayer* m_currentLayer = nullptr;
    std::vector<Fwd::RenderLayer*> m_targets;
};

// A child that records one effect drawcall with its box and notes the layer it recorded for.
class RecordingNode : public Scenegraph::BaseNode {
public:
    RecordingNode(const Core::Vector3& minimum, const Core::Vector3& maximum)
        : m_minimum(minimum)
        , m_maximum(maximum)
    {
        SetEndTime(100.0);
    }
    void Submit(Scenegraph::RenderContext& sceneContext, Scenegraph::BaseRenderManager& sceneManager) override
    {
        auto& context = static_cast<Fwd::RenderContext&>(sceneContext);
        auto& manager = static_cast<Fwd::RenderManager&>(sceneManager);
        Seen seen;
        seen.m_currentLayer = context.m_currentRenderLayer;
        for (uint32_t i = 0; i < context.m_renderLayerTargets.GetCount(); ++i)
            seen.m_targets.push_back(context.m_renderLayerTargets.At(i).m_layer);
        m_seen.push_back(seen);
        Fwd::EffectDrawcall* drawcall = manager.AddEffectDrawcall(context, nullptr, nullptr);
        const float minimum[3] = {m_minimum.x, m_minimum.y, m_minimum.z};
        const float maximum[3] = {m_maximum.x, m_maximum.y, m_maximum.z};
        drawcall->SetLocalBounds(minimum, maximum, Core::Matrix4());
    }
    Core::Vector3 m_minimum;
    Core::Vector3 m_maximum;
    std::vector<Seen> m_seen;
};

// A frame of a render manager without a device, with the scene's main layer in use.
class RenderLayerNodeTest : public testing::Test {
protected:
    RenderLayerNodeTest()
    {
        m_manager->BeginFrame();
        m_context.Reset();
        m_context.m_renderManager = m_manager;
        m_manager->AddUsedRenderLayer(&m_mainLayer);
        m_context.m_currentRenderLayer = &m_mainLayer;
        Fwd::RenderLayerTarget main;
        main.m_layer = &m_mainLayer;
        m_context.m_renderLayerTargets.Add(main);
    }
    ~RenderLayerNodeTest() override
    {
        m_manager->BeginFrame();
        m_manager->Release();
    }
    // Kept to the end of the test: the frame's lists name their layers until it ends.
    Fwd::RenderLayerNode* NewNode(float compositeOrder = 0.0f)
    {
        m_nodes.push_back(std::make_unique<Fwd::RenderLayerNode>());
        Fwd::RenderLayerNode* node = m_nodes.back().get();
        node->SetEndTime(100.0);
        node->GetCompositeOrderEnvelope().SetDefaultValue(compositeOrder);
        return node;
    }
    // One update of the node as the scene's traversal runs it.
    void Update(Scenegraph::BaseNode& node) { node.Update(nullptr, &m_context, m_manager); }

    Fwd::RenderManager* m_manager = new Fwd::RenderManager();
    Fwd::RenderContext m_context;
    Fwd::RenderLayer m_mainLayer;
    std::vector<std::unique_ptr<Fwd::RenderLayerNode>> m_nodes;
};

TEST_F(RenderLayerNodeTest, JoinsTheFrameOnceWithItsCompositeOrderKeyAndSettings)
{
    auto first = NewNode(0.0f);
    auto second = NewNode(0.0f);
    auto later = NewNode(1.0f);
    first->m_blendMode = 6;
    first->m_deferredLighting = 0;
    first->m_compositeOutputPosition = 1;
    first->GetAlphaEnvelope().SetDefaultValue(0.25f);
    first->m_backgroundColour[0] = 0.5f;
    m_manager->m_multisampling = 1;
    m_context.m_eyePosition = Core::Vector3(1.0f, 2.0f, 3.0f);
    m_context.m_viewMultiViewSet.m_count = 2;

    Update(*first);
    Update(*second);
    Update(*later);
    Update(*first); // a second path to the same node in the frame

    // The scene's main layer is k = 0: the nodes follow as 1 and 2, order 1 as 1000 + 3.
    ASSERT_EQ(m_manager->m_usedLayers.GetCount(), 4u);
    EXPECT_EQ(*m_manager->m_usedLayers.At(1), &first->GetRenderLayer());
    EXPECT_EQ(*m_manager->m_usedLayers.At(2), &second->GetRenderLayer());
    EXPECT_EQ(*m_manager->m_usedLayers.At(3), &later->GetRenderLayer());
    EXPECT_EQ(first->GetRenderLayer().m_usageRefCount, 1);
    EXPECT_FLOAT_EQ(second->GetRenderLayer().m_compositeOrder, 2.0f);
    EXPECT_FLOAT_EQ(later->GetRenderLayer().m_compositeOrder, 1003.0f);
    // The second path found four layers in use.
    EXPECT_FLOAT_EQ(first->GetRenderLayer().m_compositeOrder, 4.0f);

    const Fwd::RenderLayer& layer = first->GetRenderLayer();
    EXPECT_EQ(layer.m_owner, first);
    EXPECT_EQ(layer.m_enabled, 1);
    EXPECT_EQ(layer.m_alphaMode, 6);
    EXPECT_FLOAT_EQ(layer.m_alpha, 0.25f);
    EXPECT_EQ(layer.m_deferred, 0);
    EXPECT_EQ(layer.m_ownDepth, 1);
    EXPECT_EQ(layer.m_halfResolution, 0);
    EXPECT_EQ(layer.m_outputSelection, 1u);
    EXPECT_EQ(layer.m_msaa, 1);
    EXPECT_EQ(layer.m_alphaBlend, 1);
    EXPECT_EQ(layer.m_useLighting, 1);
    EXPECT_EQ(layer.m_projectionFlag, 0);
    EXPECT_EQ(layer.m_multiViewSet.m_count, 2);
    EXPECT_FLOAT_EQ(layer.m_cameraPosition[2], 3.0f);
    EXPECT_FLOAT_EQ(layer.m_backgroundColour[0], 0.5f);
}

TEST_F(RenderLayerNodeTest, ClearColourIsTakenOnlyOnceALayerIsInUse)
{
    m_manager->BeginFrame();
    auto node = NewNode();
    node->m_backgroundColour[1] = 0.75f;
    Update(*node);
    EXPECT_FLOAT_EQ(node->GetRenderLayer().m_backgroundColour[1], 0.0f);
    Update(*node);
    EXPECT_FLOAT_EQ(node->GetRenderLayer().m_backgroundColour[1], 0.75f);
}

TEST_F(RenderLayerNodeTest, LightListsTakeConnectedLightsAndLiveChildLights)
{
    auto node = NewNode();
    Scenegraph::LightNode connected;
    Scenegraph::LightNode excludedChild;
    Scenegraph::LightNode disabledChild;
    Scenegraph::LightNode outsideTimeBar;
    Scenegraph::BaseNode notALight;
    for (Scenegraph::BaseNode* light : std::vector<Scenegraph::BaseNode*>{&connected, &excludedChild, &disabledChild, &notALight})
        light->SetEndTime(100.0);
    disabledChild.m_enabled = 0;
    outsideTimeBar.SetEndTime(100.0);
    outsideTimeBar.AddTimeBar(50.0, 60.0);
    node->GetAffectingLightsInput().Connect(&connected);
    node->GetAffectingLightsInput().Connect(&notALight);
    node->GetExcludedLightsInput().Connect(&excludedChild);
    for (Scenegraph::BaseNode* child : std::vector<Scenegraph::BaseNode*>{&excludedChild, &disabledChild, &outsideTimeBar, &notALight})
        node->AddChild(child);

    Update(*node);

    const Fwd::RenderLayer& layer = node->GetRenderLayer();
    ASSERT_EQ(layer.m_includedLights.GetCount(), 2u);
    EXPECT_EQ(*layer.m_includedLights.At(0), &connected);
    EXPECT_EQ(*layer.m_includedLights.At(1), &excludedChild);
    ASSERT_EQ(layer.m_excludedLights.GetCount(), 1u);
    EXPECT_EQ(*layer.m_excludedLights.At(0), &excludedChild);

    // The lists are rebuilt, not grown, every frame.
    Update(*node);
    EXPECT_EQ(layer.m_includedLights.GetCount(), 2u);
    EXPECT_EQ(layer.m_excludedLights.GetCount(), 1u);
}

TEST_F(RenderLayerNodeTest, SideBySideOutputRendersOnlyTheLayersOfItsHalf)
{
    struct Case {
        int32_t outputIndex;
        int32_t position;
        bool runs;
    };
    const Case cases[] = {{0, 0, true}, {0, 1, true}, {1, 0, true}, {1, 1, true},
                          {2, 0, true}, {2, 1, false}, {3, 0, false}, {3, 1, true}, {3, 3, true}};
    for (const Case& c : cases) {
        m_manager->BeginFrame();
        m_manager->m_sideBySideMode = c.outputIndex;
        auto node = NewNode();
        node->m_compositeOutputPosition = c.position;
        RecordingNode child{Core::Vector3(), Core::Vector3()};
        node->AddChild(&child);
        Update(*node);
        EXPECT_EQ(node->GetRenderLayer().m_usageRefCount == 1, c.runs) << c.outputIndex << " " << c.position;
        EXPECT_EQ(child.m_seen.size() == 1, c.runs) << c.outputIndex << " " << c.position;
    }
}

TEST_F(RenderLayerNodeTest, DisabledNodeDoesNothingAtAll)
{
    auto node = NewNode();
    node->m_enabled = 0;
    RecordingNode child{Core::Vector3(), Core::Vector3()};
    node->AddChild(&child);
    node->UpdateChildren(nullptr, &m_context, m_manager);
    EXPECT_EQ(node->GetRenderLayer().m_usageRefCount, 0);
    EXPECT_TRUE(child.m_seen.empty());
}

TEST_F(RenderLayerNodeTest, ChildrenRecordIntoTheLayerAndTheContextComesBack)
{
    Fwd::RenderLayer outer;
    Fwd::RenderLayerTarget second;
    second.m_layer = &outer;
    second.m_flags = Fwd::RenderLayerTarget::kBoundsSet;
    m_context.m_renderLayerTargets.Add(second);
    m_context.m_currentRenderLayer = &outer;

    auto node = NewNode();
    RecordingNode child(Core::Vector3(-1.0f, -2.0f, -3.0f), Core::Vector3(1.0f, 2.0f, 3.0f));
    node->AddChild(&child);
    Update(*node);

    ASSERT_EQ(child.m_seen.size(), 1u);
    EXPECT_EQ(child.m_seen[0].m_currentLayer, &node->GetRenderLayer());
    EXPECT_EQ(child.m_seen[0].m_targets, std::vector<Fwd::RenderLayer*>{&node->GetRenderLayer()});

    EXPECT_EQ(m_context.m_currentRenderLayer, &outer);
    ASSERT_EQ(m_context.m_renderLayerTargets.GetCount(), 2u);
    EXPECT_EQ(m_context.m_renderLayerTargets.At(0).m_layer, &m_mainLayer);
    EXPECT_EQ(m_context.m_renderLayerTargets.At(1).m_layer, &outer);
    EXPECT_EQ(m_context.m_renderLayerTargets.At(1).m_flags, Fwd::RenderLayerTarget::kBoundsSet);
}

TEST_F(RenderLayerNodeTest, BoundsEncloseTheElementsThatReachTheLayer)
{
    auto node = NewNode();
    // Recorded earlier in the frame: one for every layer (no targets), one for another layer.
    Fwd::RenderLayer other;
    m_context.m_renderLayerTargets.Clear();
    const float everyMin[3] = {5.0f, 0.0f, 0.0f};
    const float everyMax[3] = {6.0f, 1.0f, 1.0f};
    m_manager->AddEffectDrawcall(m_context, nullptr, nullptr)->SetLocalBounds(everyMin, everyMax, Core::Matrix4());
    Fwd::RenderLayerTarget elsewhere;
    elsewhere.m_layer = &other;
    m_context.m_renderLayerTargets.Add(elsewhere);
    const float otherMin[3] = {-50.0f, -50.0f, -50.0f};
    const float otherMax[3] = {50.0f, 50.0f, 50.0f};
    m_manager->AddEffectDrawcall(m_context, nullptr, nullptr)->SetLocalBounds(otherMin, otherMax, Core::Matrix4());

    RecordingNode child(Core::Vector3(-1.0f, -2.0f, -3.0f), Core::Vector3(1.0f, 2.0f, 3.0f));
    node->AddChild(&child);
    Update(*node);

    const float expected[6] = {-1.0f, -2.0f, -3.0f, 6.0f, 2.0f, 3.0f};
    for (int i = 0; i < 6; ++i)
        EXPECT_FLOAT_EQ(node->GetBounds()[i], expected[i]) << i;
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(node->GetRenderLayer().m_boundsMin[i], expected[i]);
        EXPECT_FLOAT_EQ(node->GetRenderLayer().m_boundsMax[i], expected[i + 3]);
    }
}

TEST_F(RenderLayerNodeTest, PreviewJobIsQueuedOnlyWhileAPreviewModeIsSet)
{
    for (int32_t mode = 0; mode <= 3; ++mode) {
        m_manager->BeginFrame();
        auto node = NewNode();
        node->m_previewMode = mode;
        Update(*node);
        ASSERT_EQ(m_manager->m_postRenderJobs.GetCount(), mode == 0 ? 0u : 1u) << mode;
        if (mode != 0) {
            EXPECT_EQ(*m_manager->m_postRenderJobs.At(0), node->GetPreviewJob());
            EXPECT_EQ(node->GetPreviewJob()->GetPriority(), 5000);
            EXPECT_EQ(node->GetPreviewJob()->m_usageRefCount, 1u);
        }
        m_manager->BeginFrame();
    }
}

TEST_F(RenderLayerNodeTest, ListsItsInputsAndEnvelopes)
{
    auto node = NewNode();
    EXPECT_EQ(node->GetTypeId(), 433u);
    EXPECT_TRUE(node->IsKindOf(Fwd::RenderLayerNode::kTypeId));
    EXPECT_EQ(node->FindInput("Affecting Lights"), &node->GetAffectingLightsInput());
    EXPECT_EQ(node->FindInput("Excluded Lights"), &node->GetExcludedLightsInput());
    EXPECT_TRUE(node->GetAffectingLightsInput().AcceptsType(Scenegraph::LightNode::kTypeId));
    EXPECT_EQ(node->FindEnvelope("Composite Order"), &node->GetCompositeOrderEnvelope());
    EXPECT_EQ(node->FindEnvelope("Alpha"), &node->GetAlphaEnvelope());
    EXPECT_FLOAT_EQ(node->GetAlphaEnvelope().GetDefaultValue(), 1.0f);
}

// ---- on the GPU --------------------------------------------------------------------------------

class RenderLayerNodeGpuTest : public Orvane::Test::FwdGpuTest {
protected:
    static constexpr int32_t kSize = 64;

    void SetUp() override
    {
        Orvane::Test::FwdGpuTest::SetUp();
        m_node = std::make_unique<Fwd::RenderLayerNode>();
        m_node->SetEndTime(100.0);
        m_viewport = Cache()->LockRenderTarget(kSize, kSize, Orvane::Gpu::FORMAT_R8G8B8A8_UNORM, 1);
        ASSERT_NE(m_viewport, nullptr);
    }
    void TearDown() override
    {
        m_device->GetDeviceContext()->ClearState();
        m_node.reset();
        Cache()->UnlockRenderTarget(m_viewport);
        m_manager->Release();
        Orvane::Test::FwdGpuTest::TearDown();
    }
    void Clear(Orvane::D3D11::RenderTarget* target, float r, float g, float b, float a)
    {
        const float colour[4] = {r, g, b, a};
        m_device->GetDeviceContext()->ClearRenderTargetView(target->GetView(), colour);
    }
    // The layer's composed picture: one flat colour.
    void Compose(float r, float g, float b, float a)
    {
        Fwd::RenderLayer& layer = m_node->GetRenderLayer();
        if (!layer.m_compositionBuffer)
            layer.m_compositionBuffer = Cache()->LockRenderTarget(kSize, kSize, Orvane::Gpu::FORMAT_R8G8B8A8_UNORM, 1);
        Clear(layer.m_compositionBuffer, r, g, b, a);
    }
    // Runs the queued preview into the blue viewport and answers its centre pixel.
    std::vector<uint8_t> Preview()
    {
        Clear(m_viewport, 0.0f, 0.0f, 1.0f, 1.0f);
        Orvane::D3D11::RenderTarget* targets[1] = {m_viewport};
        EXPECT_TRUE(m_device->PushRenderTargets(targets, 1, nullptr, false));
        Orvane::Gpu::Viewport viewport;
        viewport.Width = kSize;
        viewport.Height = kSize;
        m_device->GetDeviceContext()->RSSetViewports(1, &viewport);
        m_node->GetPreviewJob()->Execute(m_context, *m_manager);
        m_device->PopRenderTargets();
        std::vector<uint8_t> pixels = ReadBack(m_viewport->GetTexture()->GetTexture2D());
        const size_t centre = (static_cast<size_t>(kSize / 2) * kSize + kSize / 2) * 4;
        return std::vector<uint8_t>(pixels.begin() + centre, pixels.begin() + centre + 4);
    }

    std::unique_ptr<Fwd::RenderLayerNode> m_node;
    Fwd::RenderManager* m_manager = new Fwd::RenderManager();
    Fwd::RenderContext m_context;
    Orvane::D3D11::RenderTarget* m_viewport = nullptr;
};

TEST_F(RenderLayerNodeGpuTest, PreviewShowsColourOrAlphaOfTheComposedPicture)
{
    // Without a composed picture nothing is drawn.
    m_node->m_previewMode = Fwd::RenderLayerNode::kPreviewColour;
    EXPECT_EQ(Preview(), (std::vector<uint8_t>{0, 0, 255, 255}));
    EXPECT_EQ(m_context.m_previewedTexture, nullptr);

    Compose(1.0f, 0.0f, 0.0f, 0.5f);
    const std::vector<uint8_t> colour = Preview();
    EXPECT_EQ(colour[0], 255);
    EXPECT_EQ(colour[1], 0);
    EXPECT_EQ(colour[2], 0);
    EXPECT_EQ(m_context.m_previewedTexture, m_node->GetRenderLayer().m_compositionBuffer->GetTexture());

    m_node->m_previewMode = Fwd::RenderLayerNode::kPreviewAlpha;
    const std::vector<uint8_t> alpha = Preview();
    EXPECT_NEAR(alpha[0], 128, 1);
    EXPECT_NEAR(alpha[1], 128, 1);
    EXPECT_NEAR(alpha[2], 128, 1);
    EXPECT_EQ(m_node->GetEditorRenderer(), nullptr);
}

TEST_F(RenderLayerNodeGpuTest, CompositePreviewBlendsOverACheckerboardOfOneEditorRenderer)
{
    m_node->m_previewMode = Fwd::RenderLayerNode::kPreviewComposite;
    Compose(1.0f, 0.0f, 0.0f, 0.5f);
    // Half red over the checkerboard's 0.2 grey square at the centre (32, 32), which hides the
    // viewport's blue.
    const std::vector<uint8_t> blended = Preview();
    EXPECT_NEAR(blended[0], 153, 1);
    EXPECT_NEAR(blended[1], 26, 1);
    EXPECT_NEAR(blended[2], 26, 1);

    Fwd::EditorObjectRenderer* renderer = m_node->GetEditorRenderer();
    ASSERT_NE(renderer, nullptr);
    ASSERT_EQ(renderer->GetCalls().size(), 1u);
    const Fwd::EditorObjectRenderer::Call& call = renderer->GetCalls()[0];
    EXPECT_EQ(call.m_kind, Fwd::EditorObjectRenderer::Call::kCheckerboard);
    EXPECT_EQ(call.m_context, &m_context);
    EXPECT_FLOAT_EQ(call.m_checkerSize, 32.0f);
    EXPECT_FLOAT_EQ(call.m_colour.r, 0.2f);
    EXPECT_FLOAT_EQ(call.m_secondColour.g, 0.35f);
    EXPECT_FLOAT_EQ(call.m_secondColour.a, 1.0f);

    Preview();
    EXPECT_EQ(m_node->GetEditorRenderer(), renderer);
    EXPECT_EQ(renderer->GetCallCount(), 2u);
}

TEST_F(RenderLayerNodeGpuTest, GoingInactiveGivesTheLayersTargetsBack)
{
    Compose(0.0f, 0.0f, 0.0f, 0.0f);
    const uint64_t locked = Cache()->GetLockedMemorySizeKB();
    EXPECT_GT(locked, 0u);

    m_context.m_globalTime = 10.0;
    m_node->BeginFrame(nullptr, &m_context, m_manager);
    EXPECT_NE(m_node->GetRenderLayer().m_compositionBuffer, nullptr);

    m_context.m_globalTime = 200.0;
    m_node->BeginFrame(nullptr, &m_context, m_manager);
    EXPECT_EQ(m_node->GetRenderLayer().m_compositionBuffer, nullptr);
    EXPECT_LT(Cache()->GetLockedMemorySizeKB(), locked);
}

} // namespace RenderLayerNodeTests
