// The framework nodes of render layers: the catalogue rows make them around their engine
// nodes, their properties reach the engine nodes (values copied, animatable ones bound to
// the engine envelopes), and the preview buttons of the render layer toggle its preview.
#include "FXBase/Application/FactoryManager.h"
#include "FXBase/Application/Layer.h"
#include "FXBase/Application/UpdateContext.h"
#include "FXBase/Effect/Effect.h"
#include "FXBase/Property/PropertyGroup.h"
#include "FXBase/Property/PropertyInfoRequest.h"
#include "FXBase/Property/PropertyNumber.h"
#include "fwd/RenderLayerNode.h"
#include "fwd/SelectRenderLayerChildrenNode.h"
#include "FXBase/StreamFeeder.h"
#include "fwdfx/FwdFactory.h"
#include "fwdfx/FwdNodeHierarchy.h"
#include "fwdfx/FwdRenderLayerNode.h"
#include "fwdfx/FwdSelectRenderLayerChildrenNode.h"
#include "scenegraph/Node.h"

#include <gtest/gtest.h>

#include <string>

namespace FwdRenderLayerNodeTests {

namespace FXBase = Orvane::FXBase;
namespace Fwd = Orvane::Fwd;
namespace FwdFX = Orvane::FwdFX;

constexpr const char* kRenderLayerId = "D957EBF1-16FB-4232-A96F-508AA2DC3920";
constexpr const char* kSelectId = "2AA1A5E3-1982-4B9A-B3EF-EFBEEB71C4EF";

// The effect-side factory in a factory manager.
class FwdRenderLayerNodeTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_manager->Initialise());
        auto* effects = new FXBase::Factory();
        ASSERT_TRUE(FwdFX::FillFwdFactory(*effects));
        ASSERT_TRUE(m_manager->AddFactory(effects));
    }
    void TearDown() override
    {
        if (m_node)
            m_node->Release();
        m_manager->Release();
    }
    FXBase::PropertyNumber* Number(const char* name)
    {
        return dynamic_cast<FXBase::PropertyNumber*>(m_node->FindProperty("Attributes", name));
    }
    std::string Value(const char* name) { return m_node->FindProperty("Attributes", name)->GetValueString(); }
    // A property changed as the editor changes it.
    void Set(const char* name, const char* value)
    {
        FXBase::Property* property = m_node->FindProperty("Attributes", name);
        property->SetValueString(value);
        m_node->OnPropertyChanged(property);
    }
    void Press(const char* name) { m_node->OnButtonPressed(m_node->FindProperty("Attributes", name)); }

    FXBase::FactoryManager* m_manager = new FXBase::FactoryManager();
    FXBase::Effect* m_node = nullptr;
};

TEST_F(FwdRenderLayerNodeTest, RenderLayerRowMakesTheNodeWithItsDefaults)
{
    m_node = m_manager->CreateEffect(kRenderLayerId);
    ASSERT_NE(dynamic_cast<FwdFX::FwdRenderLayerNode*>(m_node), nullptr);
    auto* engine = dynamic_cast<Fwd::RenderLayerNode*>(m_node->GetEngineNode());
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(m_node->GetName(), "Render Layer");
    EXPECT_EQ(m_node->GetColour(), 0xF5F5F5u);

    const char* names[] = {"Layer Blend Mode", "Alpha", "Composition Order", "Own Depth Buffer",
                           "Deferred Lighting Enabled", "Composite Output Position", "Background Colour",
                           "Preview In Viewport", "Preview RGB In Viewport", "Preview Alpha In Viewport"};
    const char* defaults[] = {"2", "1.000000", "0.000000", "0", "1", "0", "0.000000,0.000000,0.000000,0.000000",
                              "0", "0", "0"};
    FXBase::PropertyGroup* group = m_node->FindGroup("Attributes");
    ASSERT_NE(group, nullptr);
    for (size_t i = 0; i < std::size(names); ++i) {
        ASSERT_NE(m_node->FindProperty("Attributes", names[i]), nullptr) << names[i];
        EXPECT_EQ(Value(names[i]), defaults[i]) << names[i];
    }
    EXPECT_EQ(group->FindPropertyByAlias("Layer Alpha"), m_node->FindProperty("Attributes", "Alpha"));

    // Initialising binds the engine node: the framework's own-depth default (0) replaces
    // the engine's (1).
    engine->m_halfResolution = 1;
    ASSERT_TRUE(m_node->Initialise());
    EXPECT_EQ(engine->m_ownDepthBuffer, 0);
    EXPECT_EQ(engine->m_deferredLighting, 1);
    EXPECT_EQ(engine->m_blendMode, 2);
    EXPECT_EQ(engine->m_halfResolution, 0);
    EXPECT_EQ(engine->m_previewMode, 0);
}

TEST_F(FwdRenderLayerNodeTest, RenderLayerValuesAndEnvelopesReachTheEngineNode)
{
    m_node = m_manager->CreateEffect(kRenderLayerId);
    auto* engine = static_cast<Fwd::RenderLayerNode*>(m_node->GetEngineNode());
    ASSERT_TRUE(m_node->Initialise());

    Set("Layer Blend Mode", "7"); // not offered by the editor, passed on unchanged
    Set("Own Depth Buffer", "1");
    Set("Deferred Lighting Enabled", "0");
    Set("Composite Output Position", "1");
    Set("Background Colour", "0.25,0.5,0.75,1");
    Set("Alpha", "0.5");
    Set("Composition Order", "3");
    EXPECT_EQ(engine->m_blendMode, 7);
    EXPECT_EQ(engine->m_ownDepthBuffer, 1);
    EXPECT_EQ(engine->m_deferredLighting, 0);
    EXPECT_EQ(engine->m_compositeOutputPosition, 1);
    EXPECT_FLOAT_EQ(engine->m_backgroundColour[1], 0.5f);
    EXPECT_FLOAT_EQ(engine->m_backgroundColour[3], 1.0f);
    EXPECT_FLOAT_EQ(engine->GetAlphaEnvelope().GetDefaultValue(), 0.5f);
    EXPECT_FLOAT_EQ(engine->GetCompositeOrderEnvelope().GetDefaultValue(), 3.0f);

    // Every frame's update copies the values again.
    engine->m_blendMode = 0;
    engine->m_compositeOutputPosition = 0;
    m_node->Update(FXBase::UpdateContext());
    EXPECT_EQ(engine->m_blendMode, 7);
    EXPECT_EQ(engine->m_compositeOutputPosition, 1);

    // A target of another kind: the node's own engine node is bound instead.
    Orvane::Scenegraph::Node other;
    engine->m_blendMode = 0;
    m_node->SyncEngineNode(&other);
    EXPECT_EQ(engine->m_blendMode, 7);
    // A render-layer engine node of someone else's is bound as given.
    Fwd::RenderLayerNode foreign;
    m_node->SyncEngineNode(&foreign);
    EXPECT_EQ(foreign.m_blendMode, 7);
    EXPECT_FLOAT_EQ(foreign.GetAlphaEnvelope().GetDefaultValue(), 0.5f);
}

TEST_F(FwdRenderLayerNodeTest, StoredLayerAlphaLoadsIntoAlphaAndTheEngineEnvelope)
{
    m_node = m_manager->CreateEffect(kRenderLayerId);
    auto* engine = static_cast<Fwd::RenderLayerNode*>(m_node->GetEngineNode());
    FXBase::Testing::StreamFeeder feeder;
    feeder.m_properties.SetManagerTarget(m_node);
    ASSERT_TRUE(feeder.Parse("<PropertyManager><GRP name=\"Attributes\"><PRP name=\"Layer Alpha\" "
                             "propertyType=\"1\" numChannels=\"1\" value=\"0.5\"/></GRP></PropertyManager>"));
    EXPECT_EQ(Value("Alpha"), "0.500000");
    ASSERT_TRUE(m_node->Initialise());
    EXPECT_FLOAT_EQ(engine->GetAlphaEnvelope().GetDefaultValue(), 0.5f);
}

TEST_F(FwdRenderLayerNodeTest, PreviewButtonsToggleOneModeAtATime)
{
    m_node = m_manager->CreateEffect(kRenderLayerId);
    auto* layerNode = static_cast<FwdFX::FwdRenderLayerNode*>(m_node);
    auto* engine = static_cast<Fwd::RenderLayerNode*>(m_node->GetEngineNode());
    ASSERT_TRUE(m_node->Initialise());

    struct Step {
        const char* button;
        int32_t mode;
    };
    const Step steps[] = {
        {"Preview RGB In Viewport", 2},   {"Preview RGB In Viewport", 0}, {"Preview RGB In Viewport", 2},
        {"Preview Alpha In Viewport", 3}, {"Preview In Viewport", 1},     {"Layer Blend Mode", 1},
        {"Preview In Viewport", 0},
    };
    const char* buttons[] = {"Preview In Viewport", "Preview RGB In Viewport", "Preview Alpha In Viewport"};
    for (const Step& step : steps) {
        Press(step.button);
        EXPECT_EQ(layerNode->GetPreviewMode(), step.mode) << step.button;
        EXPECT_EQ(engine->m_previewMode, step.mode) << step.button;
        for (int32_t b = 0; b < 3; ++b)
            EXPECT_EQ(Value(buttons[b]), step.mode == b + 1 ? "1" : "0") << step.button << " " << buttons[b];
    }
    m_node->OnButtonPressed(nullptr);
    EXPECT_EQ(layerNode->GetPreviewMode(), 0);
}

TEST_F(FwdRenderLayerNodeTest, PropertyInfoOffersWidgetsOptionsAndTheOutputHalfOnlySideBySide)
{
    m_node = m_manager->CreateEffect(kRenderLayerId);
    EXPECT_STREQ(static_cast<FwdFX::FwdRenderLayerNode*>(m_node)->GetTypeName(), "Render Layer");
    auto ask = [this](int32_t kind, const char* name, FXBase::PropertyInfoRequest& request) {
        request.m_infoType = kind;
        request.m_property = m_node->FindProperty("Attributes", name);
        return m_node->GetPropertyInfo(request);
    };

    const std::pair<const char*, int32_t> widgets[] = {
        {"Own Depth Buffer", FXBase::kWidgetCheckBox},      {"Deferred Lighting Enabled", FXBase::kWidgetCheckBox},
        {"Layer Blend Mode", FXBase::kWidgetDropDown},      {"Composite Output Position", FXBase::kWidgetDropDown},
        {"Preview In Viewport", FXBase::kWidgetPushButton}, {"Preview RGB In Viewport", FXBase::kWidgetPushButton},
        {"Preview Alpha In Viewport", FXBase::kWidgetPushButton}, {"Background Colour", FXBase::kWidgetColourPicker},
    };
    for (const auto& [name, widget] : widgets) {
        FXBase::PropertyInfoRequest request;
        EXPECT_TRUE(ask(FXBase::kInfoWidget, name, request)) << name;
        EXPECT_EQ(request.m_widget, widget) << name;
    }

    FXBase::PropertyInfoRequest blend;
    ASSERT_TRUE(ask(FXBase::kInfoOptions, "Layer Blend Mode", blend));
    const int32_t values[] = {0, 1, 2, 3, 4, 5, 6, 8};
    ASSERT_EQ(blend.m_options.GetCount(), 8u);
    for (uint32_t i = 0; i < 8; ++i)
        EXPECT_EQ(blend.m_options.Get(i).m_value, values[i]);
    EXPECT_EQ(blend.m_options.Get(6).m_label, "Additive");
    EXPECT_EQ(blend.m_options.Get(7).m_label, "Blend - Unmul Alpha");
    FXBase::PropertyInfoRequest half;
    ASSERT_TRUE(ask(FXBase::kInfoOptions, "Composite Output Position", half));
    ASSERT_EQ(half.m_options.GetCount(), 2u);
    EXPECT_EQ(half.m_options.Get(0).m_label, "Left");
    EXPECT_EQ(half.m_options.Get(1).m_label, "Right");
    FXBase::PropertyInfoRequest step;
    ASSERT_TRUE(ask(FXBase::kInfoStep, "Alpha", step));
    EXPECT_FLOAT_EQ(step.m_step, 0.01f);

    // Without a layer (and so without a root) the base answers: enabled.
    FXBase::PropertyInfoRequest alone;
    ask(FXBase::kInfoEnabled, "Composite Output Position", alone);
    EXPECT_TRUE(alone.m_enabled);

    // In a layer with a root node: enabled exactly while the root outputs side by side.
    auto* layer = new FXBase::Layer();
    auto* root = static_cast<FwdFX::FwdNodeHierarchy*>(FwdFX::FwdNodeCatalogue(5, 45));
    root->GenerateGuid();
    layer->AddNode(root);
    root->Release();
    m_node->GenerateGuid();
    layer->AddNode(m_node);
    FXBase::Property* sideBySide = root->FindProperty("Attributes", "Output Render Layers Side By Side");
    ASSERT_NE(sideBySide, nullptr);
    for (const char* mode : {"0", "1", "3"}) {
        sideBySide->SetValueString(mode);
        FXBase::PropertyInfoRequest request;
        EXPECT_TRUE(ask(FXBase::kInfoEnabled, "Composite Output Position", request)) << mode;
        EXPECT_EQ(request.m_enabled, mode[0] != '0') << mode;
    }
    // Other properties keep the base answer.
    FXBase::PropertyInfoRequest other;
    ask(FXBase::kInfoEnabled, "Alpha", other);
    EXPECT_TRUE(other.m_enabled);
    layer->RemoveAndReleaseNode(m_node);
    layer->Release();
}

TEST_F(FwdRenderLayerNodeTest, SelectRowMakesTheNodeAndBindsItsSettings)
{
    m_node = m_manager->CreateEffect(kSelectId);
    ASSERT_NE(dynamic_cast<FwdFX::FwdSelectRenderLayerChildrenNode*>(m_node), nullptr);
    auto* engine = dynamic_cast<Fwd::SelectRenderLayerChildrenNode*>(m_node->GetEngineNode());
    ASSERT_NE(engine, nullptr);
    // The registry names the nodes it makes; made directly, the node has its own name.
    EXPECT_EQ(m_node->GetName(), "Select Render Layer For Child Nodes");
    auto* direct = new FwdFX::FwdSelectRenderLayerChildrenNode();
    EXPECT_EQ(direct->GetName(), "Select Render Layer Children");
    direct->Release();
    EXPECT_EQ(Value("Active"), "1.000000");
    EXPECT_EQ(Value("Mode"), "0");
    EXPECT_EQ(Value("Camera Clip Plane Mode"), "0");
    EXPECT_EQ(Value("Camera Clip Plane Distance"), "10.000000");

    // The engine's own "Active" default is 0: binding gives it the property's 1.
    EXPECT_FLOAT_EQ(engine->GetActiveEnvelope().GetDefaultValue(), 0.0f);
    ASSERT_TRUE(m_node->Initialise());
    EXPECT_FLOAT_EQ(engine->GetActiveEnvelope().GetDefaultValue(), 1.0f);
    EXPECT_FLOAT_EQ(engine->GetClipPlaneDistanceEnvelope().GetDefaultValue(), 10.0f);

    Set("Mode", "2"); // out of range, passed on unchanged
    Set("Camera Clip Plane Mode", "1");
    Set("Camera Clip Plane Distance", "25");
    Set("Active", "0.5");
    EXPECT_EQ(engine->m_mode, 2);
    EXPECT_EQ(engine->m_clipPlaneMode, 1);
    EXPECT_FLOAT_EQ(engine->GetClipPlaneDistanceEnvelope().GetDefaultValue(), 25.0f);
    EXPECT_FLOAT_EQ(engine->GetActiveEnvelope().GetDefaultValue(), 0.5f);

    engine->m_clipPlaneMode = 0;
    m_node->Update(FXBase::UpdateContext());
    EXPECT_EQ(engine->m_clipPlaneMode, 1);

    Fwd::SelectRenderLayerChildrenNode foreign;
    m_node->SyncEngineNode(&foreign);
    EXPECT_EQ(foreign.m_mode, 2);
    Orvane::Scenegraph::Node other;
    engine->m_mode = 0;
    m_node->SyncEngineNode(&other);
    EXPECT_EQ(engine->m_mode, 2);
}

} // namespace FwdRenderLayerNodeTests
