// The overlay layer: the pass it takes, the layer and camera its children record with, and
// the context it gives back.
#include "fwd/OverlayLayerNode.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderLayer.h"
#include "fwd/RenderManager.h"
#include "fwd/RenderPass.h"
#include "scenegraph/BaseCameraNode.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace OverlayLayerNodeTests {

namespace Fwd = Orvane::Fwd;
namespace Scenegraph = Orvane::Scenegraph;
namespace Core = Orvane::Core;

// A child that notes the layer, targets and camera it recorded with.
class RecordingNode : public Scenegraph::BaseNode {
public:
    RecordingNode() { SetEndTime(100.0); }
    void Submit(Scenegraph::RenderContext& sceneContext, Scenegraph::BaseRenderManager&) override
    {
        auto& context = static_cast<Fwd::RenderContext&>(sceneContext);
        m_layer = context.m_currentRenderLayer;
        m_targets.clear();
        for (uint32_t i = 0; i < context.m_renderLayerTargets.GetCount(); ++i)
            m_targets.push_back(context.m_renderLayerTargets.At(i).m_layer);
        m_camera = context.m_cameraNode;
        m_view = context.m_view;
        ++m_submits;
    }
    Fwd::RenderLayer* m_layer = nullptr;
    std::vector<Fwd::RenderLayer*> m_targets;
    Core::BaseNode* m_camera = nullptr;
    Core::Matrix4 m_view;
    int m_submits = 0;
};

class OverlayLayerNodeTest : public testing::Test {
protected:
    OverlayLayerNodeTest()
    {
        m_manager->BeginFrame();
        m_context.Reset();
        m_context.m_renderManager = m_manager;
        m_manager->AddUsedRenderLayer(&m_mainLayer);
        m_context.m_currentRenderLayer = &m_mainLayer;
        m_context.m_cameraNode = &m_sceneCamera;
        // Six entries: the list's overflow beyond its inline ones must come back too.
        for (Fwd::RenderLayer& layer : m_outerLayers) {
            Fwd::RenderLayerTarget target;
            target.m_layer = &layer;
            m_context.m_renderLayerTargets.Add(target);
        }
    }
    ~OverlayLayerNodeTest() override
    {
        m_manager->BeginFrame();
        m_manager->Release();
    }
    Fwd::OverlayLayerNode* NewOverlay()
    {
        m_overlays.push_back(std::make_unique<Fwd::OverlayLayerNode>());
        m_overlays.back()->SetEndTime(100.0);
        return m_overlays.back().get();
    }
    void Update(Scenegraph::BaseNode& node) { node.Update(nullptr, &m_context, m_manager); }
    void ExpectContextRestored()
    {
        EXPECT_EQ(m_context.m_currentRenderLayer, &m_mainLayer);
        ASSERT_EQ(m_context.m_renderLayerTargets.GetCount(), 6u);
        for (uint32_t i = 0; i < 6; ++i)
            EXPECT_EQ(m_context.m_renderLayerTargets.At(i).m_layer, &m_outerLayers[i]);
        EXPECT_EQ(m_context.m_cameraNode, &m_sceneCamera);
    }

    Fwd::RenderManager* m_manager = new Fwd::RenderManager();
    Fwd::RenderContext m_context;
    Fwd::RenderLayer m_mainLayer;
    Fwd::RenderLayer m_outerLayers[6];
    Scenegraph::CameraNode m_sceneCamera;
    std::vector<std::unique_ptr<Fwd::OverlayLayerNode>> m_overlays;
};

TEST_F(OverlayLayerNodeTest, OverlaysTakePassesInOrderAndTheSixtyFifthDrawsNothing)
{
    std::vector<std::unique_ptr<RecordingNode>> children;
    for (int i = 0; i < 65; ++i) {
        Fwd::OverlayLayerNode* overlay = NewOverlay();
        children.push_back(std::make_unique<RecordingNode>());
        overlay->AddChild(children.back().get());
        Update(*overlay);
        if (i < 64) {
            Fwd::RenderPass* pass = m_manager->FindRenderPass(16 + i);
            ASSERT_NE(pass, nullptr) << i;
            EXPECT_EQ(pass->m_renderLayer, &overlay->GetRenderLayer());
            EXPECT_EQ(pass->m_perLayer, 0u);
            EXPECT_EQ(children.back()->m_submits, 1);
        }
    }
    EXPECT_EQ(children.back()->m_submits, 0);
    EXPECT_EQ(m_manager->FindRenderPass(80), nullptr);
    ExpectContextRestored();
}

TEST_F(OverlayLayerNodeTest, ChildrenDrawIntoTheOverlaysLayerThroughItsLastCamera)
{
    Fwd::OverlayLayerNode* plain = NewOverlay();
    RecordingNode plainChild;
    plain->AddChild(&plainChild);
    Update(*plain);
    EXPECT_EQ(plainChild.m_layer, &plain->GetRenderLayer());
    EXPECT_EQ(plainChild.m_targets, std::vector<Fwd::RenderLayer*>{&plain->GetRenderLayer()});
    EXPECT_EQ(plainChild.m_camera, &m_sceneCamera);
    EXPECT_EQ(m_manager->FindRenderPass(16)->m_camera, nullptr);
    ExpectContextRestored();

    Fwd::OverlayLayerNode* withCameras = NewOverlay();
    Scenegraph::CameraNode first;
    Scenegraph::CameraNode second;
    first.SetEndTime(100.0);
    second.SetEndTime(100.0);
    second.m_view.m[3][2] = 5.0f;
    RecordingNode child;
    withCameras->AddChild(&first);
    withCameras->AddChild(&child);
    withCameras->AddChild(&second);
    Update(*withCameras);
    EXPECT_EQ(child.m_camera, &second);
    EXPECT_EQ(child.m_view, second.m_view);
    EXPECT_EQ(m_manager->FindRenderPass(17)->m_camera, &second);
    ExpectContextRestored();
}

TEST_F(OverlayLayerNodeTest, ADisabledOrEmptyOverlayTakesNoPass)
{
    Fwd::OverlayLayerNode* empty = NewOverlay();
    Update(*empty);
    Fwd::OverlayLayerNode* disabled = NewOverlay();
    RecordingNode child;
    disabled->AddChild(&child);
    disabled->m_enabled = 0;
    disabled->UpdateChildren(nullptr, &m_context, m_manager);
    EXPECT_EQ(m_manager->FindRenderPass(16), nullptr);
    EXPECT_EQ(child.m_submits, 0);
    EXPECT_EQ(disabled->GetRenderLayer().m_enabled, 0);
    EXPECT_EQ(disabled->GetRenderLayer().m_ownDepth, 1);
}

} // namespace OverlayLayerNodeTests
