// The select-render-layer-children node: which layer it chooses (through select-input
// nodes, with their index rounding and a chain that comes back to itself), how the target
// list its children record with is built from the mode, bounds and clip plane, when it is
// a plain group, and the clip plane it draws as a helper.
#include "fwd/EditorObjectRenderer.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderLayer.h"
#include "fwd/RenderLayerNode.h"
#include "fwd/RenderManager.h"
#include "fwd/SelectRenderLayerChildrenNode.h"
#include "scenegraph/Node.h"
#include "scenegraph/SelectInputNode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace SelectRenderLayerChildrenNodeTests {

namespace Fwd = Orvane::Fwd;
namespace Scenegraph = Orvane::Scenegraph;
namespace Core = Orvane::Core;

// A child that notes the current layer and the target entries it would record with.
class WatchingNode : public Scenegraph::BaseNode {
public:
    WatchingNode() { SetEndTime(100.0); }
    void Submit(Scenegraph::RenderContext& sceneContext, Scenegraph::BaseRenderManager&) override
    {
        auto& context = static_cast<Fwd::RenderContext&>(sceneContext);
        m_currentLayer = context.m_currentRenderLayer;
        m_targets.clear();
        for (uint32_t i = 0; i < context.m_renderLayerTargets.GetCount(); ++i)
            m_targets.push_back(context.m_renderLayerTargets.At(i));
        ++m_visits;
    }
    Fwd::RenderLayer* m_currentLayer = nullptr;
    std::vector<Fwd::RenderLayerTarget> m_targets;
    int m_visits = 0;
};

class RenderLayerOf : public Fwd::RenderLayerNode {
public:
    RenderLayerOf() { SetEndTime(100.0); }
};

class SelectRenderLayerChildrenNodeTest : public testing::Test {
protected:
    SelectRenderLayerChildrenNodeTest()
    {
        m_context.Reset();
        m_context.m_renderManager = m_manager;
        m_context.m_globalTime = 1.0;
        m_node.SetEndTime(100.0);
        m_node.GetActiveEnvelope().SetDefaultValue(1.0f);
        m_node.AddChild(&m_child);
        SetTargets({&m_outer});
    }
    ~SelectRenderLayerChildrenNodeTest() override { m_manager->Release(); }

    // The list the traversal arrives with; the last entry is the current layer.
    void SetTargets(std::vector<Fwd::RenderLayer*> layers)
    {
        m_context.m_renderLayerTargets.Clear();
        for (Fwd::RenderLayer* layer : layers) {
            Fwd::RenderLayerTarget entry;
            entry.m_layer = layer;
            m_context.m_renderLayerTargets.Add(entry);
        }
        m_context.m_currentRenderLayer = layers.empty() ? nullptr : layers.back();
    }
    std::vector<Fwd::RenderLayer*> SeenLayers() const
    {
        std::vector<Fwd::RenderLayer*> layers;
        for (const Fwd::RenderLayerTarget& entry : m_child.m_targets)
            layers.push_back(entry.m_layer);
        return layers;
    }
    void Update() { m_node.Update(nullptr, &m_context, m_manager); }

    Fwd::RenderManager* m_manager = new Fwd::RenderManager();
    Fwd::RenderContext m_context;
    Fwd::RenderLayer m_outer;
    Fwd::RenderLayer m_inner;
    RenderLayerOf m_layerNodes[3];
    Fwd::SelectRenderLayerChildrenNode m_node;
    WatchingNode m_child;
};

TEST_F(SelectRenderLayerChildrenNodeTest, SelectInputIndexIsTheValuePlusAThousandthTruncated)
{
    Scenegraph::SelectInputNode select;
    select.SetEndTime(100.0);
    for (RenderLayerOf& layerNode : m_layerNodes)
        select.GetInputsInput().Connect(&layerNode);
    m_node.GetRenderLayerInput().Connect(&select);

    struct Case {
        float value;
        int chosen; // -1: none
    };
    const Case cases[] = {{1.9999f, 2}, {-0.5f, 0}, {-1.5f, -1}, {0.0f, 0}, {2.9995f, -1}, {NAN, -1}};
    for (const Case& c : cases) {
        select.GetIndexEnvelope().SetDefaultValue(c.value);
        select.GetIndexEnvelope().m_value = c.value;
        Fwd::RenderLayer* expected = c.chosen < 0 ? nullptr : &m_layerNodes[c.chosen].GetRenderLayer();
        EXPECT_EQ(m_node.ChooseRenderLayer(m_context), expected) << c.value;
    }
}

TEST_F(SelectRenderLayerChildrenNodeTest, SelectInputChainLeadingBackToItselfIsPlain)
{
    Scenegraph::SelectInputNode first;
    Scenegraph::SelectInputNode second;
    first.SetEndTime(100.0);
    second.SetEndTime(100.0);
    // first -> second -> first, and a node that selects itself.
    first.GetInputsInput().Connect(&second);
    second.GetInputsInput().Connect(&first);
    m_node.GetRenderLayerInput().Connect(&first);
    EXPECT_EQ(m_node.ChooseRenderLayer(m_context), nullptr);

    Update();
    EXPECT_EQ(m_child.m_visits, 1);
    EXPECT_EQ(SeenLayers(), std::vector<Fwd::RenderLayer*>{&m_outer});
    EXPECT_EQ(m_child.m_currentLayer, &m_outer);

    Scenegraph::SelectInputNode self;
    self.SetEndTime(100.0);
    self.GetInputsInput().Connect(&self);
    m_node.GetRenderLayerInput().DisconnectAll();
    m_node.GetRenderLayerInput().Connect(&self);
    EXPECT_EQ(m_node.ChooseRenderLayer(m_context), nullptr);

    // A chain that only passes through a node once more further down is fine.
    Scenegraph::SelectInputNode third;
    third.SetEndTime(100.0);
    third.GetInputsInput().Connect(&m_layerNodes[1]);
    second.GetInputsInput().DisconnectAll();
    second.GetInputsInput().Connect(&third);
    m_node.GetRenderLayerInput().DisconnectAll();
    m_node.GetRenderLayerInput().Connect(&first);
    EXPECT_EQ(m_node.ChooseRenderLayer(m_context), &m_layerNodes[1].GetRenderLayer());
}

TEST_F(SelectRenderLayerChildrenNodeTest, FirstLiveConnectionIsFollowedAndMustEndAtALiveLayerNode)
{
    m_layerNodes[0].m_enabled = 0;
    m_node.GetRenderLayerInput().Connect(&m_layerNodes[0]);
    m_node.GetRenderLayerInput().Connect(&m_layerNodes[1]);
    EXPECT_EQ(m_node.ChooseRenderLayer(m_context), &m_layerNodes[1].GetRenderLayer());

    // Reached through a select-input node, a disabled or inactive layer node chooses nothing.
    Scenegraph::SelectInputNode select;
    select.SetEndTime(100.0);
    select.GetInputsInput().Connect(&m_layerNodes[0]);
    select.GetInputsInput().Connect(&m_layerNodes[2]);
    m_node.GetRenderLayerInput().DisconnectAll();
    m_node.GetRenderLayerInput().Connect(&select);
    EXPECT_EQ(m_node.ChooseRenderLayer(m_context), nullptr);
    select.GetIndexEnvelope().m_value = 1.0f;
    EXPECT_EQ(m_node.ChooseRenderLayer(m_context), &m_layerNodes[2].GetRenderLayer());
    m_layerNodes[2].SetEndTime(0.5);
    EXPECT_EQ(m_node.ChooseRenderLayer(m_context), nullptr);
    Update();
    EXPECT_EQ(SeenLayers(), std::vector<Fwd::RenderLayer*>{&m_outer});
}

TEST_F(SelectRenderLayerChildrenNodeTest, TargetListFollowsModeBoundsAndDepth)
{
    m_node.GetRenderLayerInput().Connect(&m_layerNodes[0]);
    Fwd::RenderLayer* chosen = &m_layerNodes[0].GetRenderLayer();
    Scenegraph::Node box;
    box.SetEndTime(100.0);
    box.m_world = Core::Matrix4::Scaling(2.0f, 3.0f, 4.0f);
    box.m_world.SetTranslation(10.0f, 0.0f, 0.0f);

    struct Case {
        int32_t mode;
        bool bounds;
        std::vector<Fwd::RenderLayer*> before;
        std::vector<Fwd::RenderLayer*> seen;
    };
    const std::vector<Case> cases = {
        {0, false, {&m_outer}, {chosen}},
        {0, false, {&m_outer, &m_inner}, {chosen}},
        {1, false, {&m_outer}, {&m_outer, chosen}},
        {0, true, {&m_outer}, {&m_outer, chosen}},
        {0, true, {&m_outer, &m_inner}, {&m_outer, chosen}},
        {1, false, {&m_outer, &m_inner}, {&m_outer, chosen}},
        {1, false, {}, {chosen}},
    };
    for (const Case& c : cases) {
        m_node.m_mode = c.mode;
        m_node.GetBoundsInput().DisconnectAll();
        if (c.bounds)
            m_node.GetBoundsInput().Connect(&box);
        SetTargets(c.before);
        Update();
        EXPECT_EQ(SeenLayers(), c.seen) << c.mode << " " << c.bounds << " " << c.before.size();
        EXPECT_EQ(m_child.m_currentLayer, chosen);
        const Fwd::RenderLayerTarget& entry = m_child.m_targets.back();
        EXPECT_EQ(entry.m_mode, c.mode);
        EXPECT_EQ(entry.m_flags, c.bounds ? Fwd::RenderLayerTarget::kBoundsSet : 0u);
        if (c.bounds) {
            EXPECT_FLOAT_EQ(entry.m_boundsMin[0], 8.0f);
            EXPECT_FLOAT_EQ(entry.m_boundsMax[0], 12.0f);
            EXPECT_FLOAT_EQ(entry.m_boundsMin[1], -3.0f);
            EXPECT_FLOAT_EQ(entry.m_boundsMax[2], 4.0f);
        }
        // The traversal's list and layer come back unchanged.
        ASSERT_EQ(m_context.m_renderLayerTargets.GetCount(), c.before.size());
        for (size_t i = 0; i < c.before.size(); ++i)
            EXPECT_EQ(m_context.m_renderLayerTargets.At(static_cast<uint32_t>(i)).m_layer, c.before[i]);
        EXPECT_EQ(m_context.m_currentRenderLayer, c.before.empty() ? nullptr : c.before.back());
    }

    // A disabled bounds node sets no bounds.
    box.m_enabled = 0;
    SetTargets({&m_outer});
    m_node.m_mode = 0;
    Update();
    EXPECT_EQ(m_child.m_targets.back().m_flags, 0u);
    EXPECT_EQ(SeenLayers(), std::vector<Fwd::RenderLayer*>{chosen});
}

TEST_F(SelectRenderLayerChildrenNodeTest, InactiveOrDisabledNodeIsPlain)
{
    m_node.GetRenderLayerInput().Connect(&m_layerNodes[0]);
    for (float active : {0.5f, 0.0f}) {
        m_node.GetActiveEnvelope().SetDefaultValue(active);
        Update();
        EXPECT_EQ(SeenLayers(), std::vector<Fwd::RenderLayer*>{&m_outer}) << active;
    }
    m_node.GetActiveEnvelope().SetDefaultValue(0.51f);
    Update();
    EXPECT_EQ(SeenLayers(), std::vector<Fwd::RenderLayer*>{&m_layerNodes[0].GetRenderLayer()});

    m_node.m_enabled = 0;
    m_child.m_visits = 0;
    m_node.UpdateChildren(nullptr, &m_context, m_manager);
    EXPECT_EQ(m_child.m_visits, 1);
    EXPECT_EQ(SeenLayers(), std::vector<Fwd::RenderLayer*>{&m_outer});
}

TEST_F(SelectRenderLayerChildrenNodeTest, ClipPlaneFacesBackAlongTheCameraAtTheDistance)
{
    m_node.GetRenderLayerInput().Connect(&m_layerNodes[0]);
    m_node.GetClipPlaneDistanceEnvelope().m_value = 5.0f;

    // A camera at (1, 2, 3) looking along +x (its third axis), free of scale.
    Core::Matrix4 camera(0.0f, 0.0f, -1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 2.0f, 3.0f,
                         1.0f);
    m_context.m_view = Core::Matrix4::Inverse(camera);

    for (int32_t clipMode : {1, 2, -3}) {
        m_node.m_clipPlaneMode = clipMode;
        Fwd::RenderLayerTarget entry;
        m_node.BuildTarget(m_context, &m_layerNodes[0].GetRenderLayer(), entry);
        // n = -(1, 0, 0); w = n . ((1, 2, 3) + (5, 0, 0)) = -6.
        EXPECT_NEAR(entry.m_clipPlane[0], -1.0f, 1e-6f);
        EXPECT_NEAR(entry.m_clipPlane[1], 0.0f, 1e-6f);
        EXPECT_NEAR(entry.m_clipPlane[2], 0.0f, 1e-6f);
        EXPECT_NEAR(entry.m_clipPlane[3], -6.0f, 1e-5f);
        EXPECT_EQ(entry.m_flags, clipMode == 1 ? Fwd::RenderLayerTarget::kClipPlaneA
                                               : Fwd::RenderLayerTarget::kClipPlaneB);
    }

    // A scaled camera's plane is normalised: the same plane.
    m_context.m_view = Core::Matrix4::Inverse(Core::Matrix4::Scaling(2.0f, 2.0f, 2.0f) * camera);
    Fwd::RenderLayerTarget scaled;
    m_node.BuildTarget(m_context, nullptr, scaled);
    EXPECT_NEAR(scaled.m_clipPlane[0], -1.0f, 1e-6f);
    // w = -2 x (1 + 10) / 2.
    EXPECT_NEAR(scaled.m_clipPlane[3], -11.0f, 1e-5f);

    // With a plane but mode 0 the traversal's single target stays.
    m_context.m_view = Core::Matrix4::Inverse(camera);
    m_node.m_clipPlaneMode = 1;
    Update();
    EXPECT_EQ(SeenLayers(), (std::vector<Fwd::RenderLayer*>{&m_outer, &m_layerNodes[0].GetRenderLayer()}));
}

TEST_F(SelectRenderLayerChildrenNodeTest, HelpersDrawTheClipPlaneOnlyWhileAModeIsSet)
{
    m_node.DrawHelpers(m_context);
    EXPECT_EQ(m_node.GetEditorRenderer(), nullptr);

    m_node.m_clipPlaneMode = 2;
    m_node.GetClipPlaneDistanceEnvelope().m_value = 4.0f;
    Core::Matrix4 camera;
    camera.SetTranslation(0.0f, 0.0f, -10.0f);
    m_context.m_view = Core::Matrix4::Inverse(camera);
    m_node.DrawHelpers(m_context);
    m_node.DrawHelpers(m_context);

    Fwd::EditorObjectRenderer* renderer = m_node.GetEditorRenderer();
    ASSERT_NE(renderer, nullptr);
    ASSERT_EQ(renderer->GetCalls().size(), 4u);
    const Fwd::EditorObjectRenderer::Call& quad = renderer->GetCalls()[0];
    EXPECT_EQ(quad.m_kind, Fwd::EditorObjectRenderer::Call::kQuad);
    EXPECT_TRUE(quad.m_softDepth);
    EXPECT_FLOAT_EQ(quad.m_colour.a, 0.2f);
    EXPECT_FLOAT_EQ(quad.m_matrix.m[0][0], 10.0f);
    EXPECT_FLOAT_EQ(quad.m_matrix.m[2][2], 1.0f);
    EXPECT_FLOAT_EQ(quad.m_matrix.m[3][2], -6.0f);
    const Fwd::EditorObjectRenderer::Call& grid = renderer->GetCalls()[1];
    EXPECT_EQ(grid.m_kind, Fwd::EditorObjectRenderer::Call::kGridLines);
    EXPECT_FLOAT_EQ(grid.m_colour.a, 1.0f);
    EXPECT_FLOAT_EQ(grid.m_colour.g, 0.4f);
    EXPECT_FLOAT_EQ(grid.m_matrix.m[1][1], 2.0f);
    EXPECT_FLOAT_EQ(grid.m_matrix.m[3][2], -6.0f);
}

TEST_F(SelectRenderLayerChildrenNodeTest, ListsItsInputsAndEnvelopes)
{
    EXPECT_EQ(m_node.GetTypeId(), 1u);
    EXPECT_EQ(m_node.FindInput("Render Layer"), &m_node.GetRenderLayerInput());
    EXPECT_EQ(m_node.FindInput("Bounds"), &m_node.GetBoundsInput());
    EXPECT_TRUE(m_node.GetRenderLayerInput().AcceptsType(Fwd::RenderLayerNode::kTypeId));
    EXPECT_TRUE(m_node.GetRenderLayerInput().AcceptsType(Scenegraph::SelectInputNode::kTypeId));
    EXPECT_TRUE(m_node.GetBoundsInput().AcceptsType(Scenegraph::Node::kTypeId));
    EXPECT_EQ(m_node.FindEnvelope("Active"), &m_node.GetActiveEnvelope());
    EXPECT_FLOAT_EQ(Fwd::SelectRenderLayerChildrenNode().GetActiveEnvelope().GetDefaultValue(), 0.0f);
    EXPECT_EQ(m_node.FindEnvelope("Camera Clip Plane Distance"), &m_node.GetClipPlaneDistanceEnvelope());
    EXPECT_FLOAT_EQ(m_node.GetClipPlaneDistanceEnvelope().GetDefaultValue(), 10.0f);
}

} // namespace SelectRenderLayerChildrenNodeTests
