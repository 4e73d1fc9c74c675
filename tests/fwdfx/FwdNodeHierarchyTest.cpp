#include "FXBase/Application/Layer.h"
#include "FXBase/Application/ProcessContext.h"
#include "FXBase/Effect/Effect.h"
#include "FXBase/Property/Property.h"
#include "FXBase/Property/PropertyGroup.h"
#include "fwdfx/FwdFactory.h"
#include "fwd/ObjectBakeLightingNode.h"
#include "fwd/Scene.h"
#include "fwdfx/FwdNodeHierarchy.h"
#include "scenegraph/BaseCameraNode.h"
#include "scenegraph/EditorObjectRenderer.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace Orvane::FwdFX {
namespace {

TEST(FwdNodeHierarchy, CatalogueRowBuildsTheRootNodeWithItsRenderSettings)
{
    auto* effect = static_cast<FXBase::Effect*>(FwdNodeCatalogue(5, 45));
    ASSERT_NE(effect, nullptr);
    auto* root = dynamic_cast<FwdNodeHierarchy*>(effect);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetName(), "Root Node");
    EXPECT_EQ(root->GetClassInfo().m_classId, "D8716FA9-188C-4B31-BF77-BD48D6BF39B0");
    EXPECT_NE(root->GetEngineScene(), nullptr);

    struct Setting {
        const char* group;
        const char* name;
        int32_t kind;
        const char* value;
    };
    const Setting settings[] = {
        {"Attributes", "Deferred Rendering", FXBase::kPropertyNumber, "0"},
        {"Attributes", "Layer Alpha", FXBase::kPropertyNumber, "1"},
        {"Attributes", "Output Premultiplied Alpha", FXBase::kPropertyNumber, "1"},
        {"Raytracing", "Dynamic", FXBase::kPropertyNumber, "1"},
        {"Attributes", "Offscreen Render Target", FXBase::kPropertyResource, "0"},
    };
    for (const Setting& s : settings) {
        SCOPED_TRACE(s.name);
        FXBase::Property* property = root->FindProperty(s.group, s.name);
        ASSERT_NE(property, nullptr);
        EXPECT_EQ(property->GetPropertyType(), s.kind);
        EXPECT_EQ(property->GetDefaultValueText(), s.value);
    }
    // Base properties stay declared ahead of the render settings.
    EXPECT_NE(root->FindProperty("Attributes", "Current Camera"), nullptr);
    EXPECT_TRUE(root->FindProperty("Raytracing", "Current Refinement Level")->IsOutput());
    EXPECT_FALSE(root->FindProperty("Raytracing", "Enabled")->IsOutput());

    FXBase::PropertyGroup* attributes = root->FindGroup("Attributes");
    ASSERT_NE(attributes, nullptr);
    EXPECT_EQ(attributes->FindPropertyByAlias("Output Layers Side By Side"),
              root->FindProperty("Attributes", "Output Render Layers Side By Side"));
    effect->Release();
}

} // namespace
} // namespace Orvane::FwdFX

// A node whose engine node is a renderer camera or a bake-lighting node.
namespace Orvane::FwdFX {
namespace {

class BakeLightingEngineNode : public Scenegraph::BaseNode {
public:
    uint64_t GetTypeId() const override { return Fwd::ObjectBakeLightingNode::kTypeId; }
};

template <typename EngineNode>
class EngineEffect : public FXBase::Effect {
public:
    Scenegraph::BaseNode* GetEngineNode() override { return &m_engine; }
    EngineNode m_engine;

protected:
    ~EngineEffect() override = default;
};

TEST(FwdNodeHierarchy, OwnsTheRendererSceneAndStoresTheFrameAfterPostProcessing)
{
    auto* layer = new FXBase::Layer();
    auto* root = static_cast<FwdNodeHierarchy*>(FwdNodeCatalogue(5, 45));
    root->GenerateGuid();
    layer->AddNode(root);
    root->Release();
    EXPECT_EQ(root->GetEngineScene(), &root->GetFwdScene());
    EXPECT_EQ(root->GetEngineNode(), root->GetFwdScene().GetRoot());
    EXPECT_STREQ(root->GetTypeName(), "Root Node");

    // The camera walk does not enter a bake-lighting node: its camera is not listed.
    auto* bake = new EngineEffect<BakeLightingEngineNode>();
    bake->GenerateGuid();
    layer->AddNode(bake);
    bake->Release();
    auto* hidden = new EngineEffect<Scenegraph::CameraNode>();
    hidden->GenerateGuid();
    layer->AddNode(hidden);
    hidden->Release();
    auto* shown = new EngineEffect<Scenegraph::CameraNode>();
    shown->GenerateGuid();
    layer->AddNode(shown);
    shown->Release();
    root->AddChildLink(bake);
    root->AddChildLink(shown);
    bake->AddChildLink(hidden);
    layer->RebuildNodeMaps();
    std::vector<Scenegraph::BaseCameraNode*> cameras;
    std::vector<FXBase::Node*> cameraNodes;
    root->CollectViewCameras(cameras, cameraNodes);
    ASSERT_EQ(cameraNodes.size(), 1u);
    EXPECT_EQ(cameraNodes[0], shown);

    auto* context = static_cast<Fwd::RenderContext*>(root->GetRenderContext());
    ASSERT_NE(context, nullptr);
    FXBase::ProcessContext process;
    process.m_time = 250.0;
    root->Process(process);
    root->PostProcess(process);
    // Without a document the time base is 100; the previous frame is 1/30 s earlier.
    EXPECT_DOUBLE_EQ(layer->GetCurrentRenderFrame(), 250.0);
    EXPECT_NEAR(context->m_secondTime, 2.5 - 1.0 / 30.0, 1e-6);
    EXPECT_EQ(process.m_rootData, root->GetFwdScene().GetActiveCamera(2.5, 0));
    EXPECT_NE(process.m_rootData, nullptr);

    // A hover reaches the renderer's context as its pick position.
    root->PickAt(37.0f, 12.0f);
    EXPECT_EQ(context->m_pickPosition, Core::Vector2(37.0f, 12.0f));
    layer->Release();
}

} // namespace
} // namespace Orvane::FwdFX

namespace Orvane::FwdFX {
namespace {

TEST(FwdNodeHierarchy, TheFramesRenderSettingsReachTheScene)
{
    auto* layer = new FXBase::Layer();
    auto* root = static_cast<FwdNodeHierarchy*>(FwdNodeCatalogue(5, 45));
    root->GenerateGuid();
    layer->AddNode(root);
    root->Release();
    const std::pair<const char*, const char*> values[] = {
        {"Deferred Rendering", "1"},    {"Antialiasing", "1"},          {"Linear-Space Lighting", "1"},
        {"High Dynamic Range", "1"},    {"Dither High Dynamic Range", "1"}, {"Composite Blend Mode", "3"},
        {"Clear Screen Enabled", "0"},  {"Background Colour", "0.5,0.25,0.125,1"}, {"Layer Alpha", "0.5"},
        {"Backdrop Glow", "0.75"},      {"View Layer Alpha", "1"},      {"Antialiasing - Blend-Aware", "1"},
        {"Flip All Polygon Culling", "1"}, {"Output Premultiplied Alpha", "0"},
    };
    for (const auto& [name, text] : values) {
        FXBase::Property* property = root->FindProperty("Attributes", name);
        ASSERT_NE(property, nullptr) << name;
        property->SetValueString(text);
        property->Evaluate(0.0f, true);
    }
    FXBase::Property* raytracing = root->FindProperty("Raytracing", "Enabled");
    raytracing->SetValueString("1");
    raytracing->Evaluate(0.0f, true);

    FXBase::ProcessContext process;
    root->Process(process);
    root->PostProcess(process);
    const Fwd::Scene& scene = root->GetFwdScene();
    EXPECT_EQ(scene.m_deferredRendering, 1);
    EXPECT_EQ(scene.m_antialiasing, 1);
    EXPECT_EQ(scene.m_linearSpaceLighting, 1);
    EXPECT_EQ(scene.m_highDynamicRange, 1);
    EXPECT_EQ(scene.m_ditherHighDynamicRange, 1);
    EXPECT_EQ(scene.m_compositeBlendMode, 3);
    EXPECT_EQ(scene.m_clearColour, 0);
    EXPECT_EQ(scene.m_backgroundColour[1], 0.25f);
    EXPECT_EQ(scene.m_layerAlpha.GetDefaultValue(), 0.5f);
    EXPECT_EQ(scene.m_backdropGlow.GetDefaultValue(), 0.75f);
    EXPECT_EQ(scene.m_viewLayerAlpha, 1);
    EXPECT_EQ(scene.m_blendAwareAntialiasing, 1);
    EXPECT_EQ(scene.m_flipPolygonCulling, 1);
    EXPECT_EQ(scene.m_outputPremultipliedAlpha, 0);
    EXPECT_EQ(scene.m_raytracing, 1);
    EXPECT_EQ(scene.m_dynamicRaytracing, 1);
    EXPECT_EQ(scene.m_clearAlpha, 0);
    // The refinement levels are written back as text.
    EXPECT_EQ(root->FindProperty("Raytracing", "Current Refinement Level")->GetValueString(), "0");
    EXPECT_EQ(root->FindProperty("Raytracing", "Max Refinement Level")->GetValueString(), "1000");
    layer->Release();
}

} // namespace
} // namespace Orvane::FwdFX

namespace Orvane::FwdFX {
namespace FwdNodeHierarchyGridTests {

// Keeps the line counts of the DrawLines calls it receives.
class LineCountingRenderer : public Scenegraph::EditorObjectRenderer {
public:
    void DrawCone(Scenegraph::RenderContext*, const Core::Matrix4&, const Core::Colour&) override {}
    void DrawBox(Scenegraph::RenderContext*, const Core::Matrix4&, const Core::Colour&) override {}
    void DrawLines(Scenegraph::RenderContext* context, const Core::Matrix4&, const float*, const float*,
                   uint32_t count) override
    {
        m_context = context;
        m_counts.push_back(count);
    }
    Scenegraph::RenderContext* m_context = nullptr;
    std::vector<uint32_t> m_counts;
};

// A renderer scene whose editor object renderer counts lines.
class GridScene : public Fwd::Scene {
public:
    ~GridScene() override { m_renderer->Release(); }
    Scenegraph::EditorObjectRenderer* GetEditorObjectRenderer() override { return m_renderer; }
    LineCountingRenderer* m_renderer = new LineCountingRenderer();
};

class GridRoot : public FwdNodeHierarchy {
public:
    GridRoot()
        : FwdNodeHierarchy(std::make_unique<GridScene>())
    {
    }
    using FwdNodeHierarchy::DrawViewGrid;
    LineCountingRenderer& Renderer() { return *static_cast<GridScene&>(GetFwdScene()).m_renderer; }

protected:
    ~GridRoot() override = default;
};

TEST(FwdNodeHierarchy, TheViewGridIsDrawnByTheScenesEditorRenderer)
{
    auto* root = new GridRoot();
    Scenegraph::RenderContext& context = *root->GetRenderContext();
    // The scene's grid: 20 units, two lines a unit: 81 lines a direction, the two axes and
    // the two range circles.
    root->DrawViewGrid(context, 1, 20, 2, 1);
    EXPECT_EQ(root->Renderer().m_counts, (std::vector<uint32_t>{81, 81, 2, 1024, 1024}));
    EXPECT_EQ(root->Renderer().m_context, &context);
    root->Release();
}

} // namespace FwdNodeHierarchyGridTests
} // namespace Orvane::FwdFX
