#include "FXBase/Application/Event.h"
#include "FXBase/Application/Layer.h"
#include "FXBase/Application/LayerChangeEvent.h"
#include "FXBase/Application/ProcessContext.h"
#include "FXBase/Effect/Effect.h"
#include "FXBase/Property/Property.h"
#include "FXBase/Property/PropertyInfoRequest.h"
#include "FwdNodeTestUtil.h"
#include "fwd/BasePostProcessNode.h"
#include "fwd/DualLevelBrickmap.h"
#include "fwd/RenderOptions.h"
#include "fwd/RenderContext.h"
#include "fwd/Scene.h"
#include "fwdfx/FwdFactory.h"
#include "fwdfx/FwdNodeHierarchy.h"
#include "scenegraph/BaseNode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace NodeHierarchyViewTests {

namespace FXBase = Orvane::FXBase;
namespace FwdFX = Orvane::FwdFX;
namespace Fwd = Orvane::Fwd;
namespace Scenegraph = Orvane::Scenegraph;
namespace Core = Orvane::Core;

// A root node in a layer of its own; the layer holds the only reference.
struct RootInLayer {
    RootInLayer()
    {
        layer = new FXBase::Layer();
        root = static_cast<FwdFX::FwdNodeHierarchy*>(FwdFX::FwdNodeCatalogue(5, 45));
        root->GenerateGuid();
        layer->AddNode(root);
        root->Release();
    }
    ~RootInLayer() { layer->Release(); }
    RootInLayer(const RootInLayer&) = delete;
    RootInLayer& operator=(const RootInLayer&) = delete;

    Fwd::RenderContext& Context() { return *static_cast<Fwd::RenderContext*>(root->GetRenderContext()); }
    void SetInt(const char* group, const char* name, const char* value)
    {
        FXBase::Property* property = root->FindProperty(group, name);
        ASSERT_NE(property, nullptr) << name;
        property->SetValueString(value);
        property->Evaluate(0.0f, true);
    }
    void Frame()
    {
        FXBase::ProcessContext process;
        process.m_time = 100.0;
        root->Process(process);
        root->PostProcess(process);
    }

    FXBase::Layer* layer = nullptr;
    FwdFX::FwdNodeHierarchy* root = nullptr;
};

// An engine node whose accumulation restarts are counted.
class CountingNode : public Scenegraph::BaseNode {
public:
    explicit CountingNode(uint64_t typeId = uint64_t{1}) : m_typeId(typeId) {}
    uint64_t GetTypeId() const override { return m_typeId; }
    bool IsKindOf(uint64_t typeId) const override { return m_typeId % typeId == 0; }
    void ResetAccumulation() override { ++m_resets; }
    uint64_t m_typeId;
    int m_resets = 0;
};

class EngineEffect : public FXBase::Effect {
public:
    explicit EngineEffect(uint64_t typeId) : m_engine(typeId) {}
    Scenegraph::BaseNode* GetEngineNode() override { return &m_engine; }
    CountingNode m_engine;

protected:
    ~EngineEffect() override = default;
};

class TypedEvent : public FXBase::Event {
public:
    explicit TypedEvent(int32_t type) : m_type(type) {}
    int32_t GetType() const override { return m_type; }
    bool DeliverToChildNodes() const override { return false; }
    int32_t m_type;
};

TEST(FwdNodeHierarchyView, TileCountsRoundUpAndAnEmptyAxisIsOneTile)
{
    struct Case {
        int32_t extent, count, size, tiles;
    };
    for (const Case& c : {Case{1920, 7, 275, 7}, Case{1000, 3, 334, 3}, Case{1080, 1, 1080, 1}, Case{5, 4, 2, 3},
                          Case{0, 4, 0, 1}, Case{100, 0, 100, 1}}) {
        SCOPED_TRACE(std::to_string(c.extent) + "/" + std::to_string(c.count));
        int32_t size = -1;
        EXPECT_EQ(FwdFX::FwdNodeHierarchy::ComputeTileCount(c.extent, c.count, &size), c.tiles);
        EXPECT_EQ(size, c.size);
    }

    // Without a render device the viewport is empty: the document's tiling gives one tile
    // on each axis instead of dividing 0 by 0.
    FwdFX::Testing::PlayerDocument document;
    document.Get().m_tilingEnabled = true;
    document.Get().m_tileCounts[0] = 7;
    document.Get().m_tileCounts[1] = 3;
    RootInLayer fixture;
    fixture.SetInt("Attributes", "VR Optimisations", "1");
    fixture.Frame();
    fixture.Frame();
    EXPECT_EQ(fixture.Context().m_tileCounts[0], 1);
    EXPECT_EQ(fixture.Context().m_tileCounts[1], 1);
    EXPECT_EQ(fixture.Context().m_frameCounter, 2u);
    EXPECT_EQ(fixture.Context().m_vrOptimisations, 1);
}

void RecordingHook() {}

TEST(FwdNodeHierarchyView, TheDocumentsRenderOptionsReachTheRendererEveryFrame)
{
    FwdFX::Testing::PlayerDocument document;
    RootInLayer fixture;
    FXBase::Document& doc = document.Get();
    const int32_t options[5] = {3, 50, 77, 1, 1};
    std::copy(options, options + 5, doc.m_renderBudgets);
    doc.m_renderHook = &RecordingHook;
    doc.m_renderBudgetFlag = true;
    FXBase::ProcessContext process;
    process.m_flag = 1;
    fixture.root->Process(process);
    fixture.root->PostProcess(process);
    EXPECT_EQ(Fwd::DualLevelBrickmap::s_rayBudget, 3u);
    EXPECT_EQ(Fwd::DualLevelBrickmap::s_quality, 50u);
    EXPECT_EQ(Fwd::RenderOptions::s_limit, 77);
    EXPECT_EQ(Fwd::RenderOptions::s_hook, &RecordingHook);
    EXPECT_EQ(fixture.root->GetFwdScene().m_applicationSwitch, 1);
    EXPECT_EQ(fixture.root->GetFwdScene().m_perFrameLayerFlag, 1);

    // Negative values count as 0; the document's defaults come back with the next frame.
    doc.m_renderBudgets[1] = -5;
    fixture.Frame();
    EXPECT_EQ(Fwd::DualLevelBrickmap::s_quality, 0u);
    EXPECT_EQ(fixture.root->GetFwdScene().m_perFrameLayerFlag, 0);
    const int32_t defaults[5] = {8, 100, 2147483647, 2048, 2048};
    std::copy(defaults, defaults + 5, doc.m_renderBudgets);
    doc.m_renderHook = nullptr;
    doc.m_renderBudgetFlag = false;
    fixture.Frame();
    EXPECT_EQ(Fwd::DualLevelBrickmap::s_rayBudget, 8u);
    EXPECT_EQ(Fwd::DualLevelBrickmap::s_quality, 100u);
    EXPECT_EQ(Fwd::RenderOptions::s_limit, 2147483647);
    EXPECT_EQ(Fwd::RenderOptions::s_hook, nullptr);
    EXPECT_EQ(fixture.root->GetFwdScene().m_applicationSwitch, 0);
}

TEST(FwdNodeHierarchyView, SizeFactorFollowsTheScenesLargestExtent)
{
    RootInLayer fixture;
    Scenegraph::BaseNode* sceneRoot = fixture.root->GetFwdScene().GetRoot();
    EXPECT_FLOAT_EQ(fixture.root->GetManipulatorScale(), 0.5f);
    sceneRoot->m_cachedBounds = Core::BoundingBox(Core::Vector3(-50.0f, 0.0f, 0.0f), Core::Vector3(50.0f, 1.0f, 1.0f));
    EXPECT_FLOAT_EQ(fixture.root->GetManipulatorScale(), 2.0f);
    sceneRoot->m_cachedBounds = Core::BoundingBox(Core::Vector3(0.0f, 0.0f, 0.0f), Core::Vector3(1.0f, 12.0f, 3.0f));
    EXPECT_FLOAT_EQ(fixture.root->GetManipulatorScale(), 1.2f);
}

TEST(FwdNodeHierarchyView, CurrentCameraSelectsTheViewAndThePointerIsMappedToUnitRange)
{
    RootInLayer fixture;
    Fwd::Scene& scene = fixture.root->GetFwdScene();
    struct Case {
        const char* camera;
        int32_t view;
    };
    for (const Case& c : {Case{"1", 0}, Case{"2", 2}, Case{"3", 1}}) {
        SCOPED_TRACE(c.camera);
        fixture.SetInt("Attributes", "Current Camera", c.camera);
        scene.m_cameraViews = 1;
        fixture.Frame();
        EXPECT_EQ(scene.m_viewIndex, c.view);
        EXPECT_EQ(scene.m_cameraViews, 0);
    }
    fixture.SetInt("Attributes", "Current Camera", "0");
    fixture.Context().m_viewMode = 0x80000006u;
    fixture.Frame();
    EXPECT_EQ(scene.m_viewIndex, 1);
    EXPECT_EQ(scene.m_viewMode, 6u);
    EXPECT_EQ(scene.m_normalView, 0);
    EXPECT_EQ(scene.m_viewModeTopBit, 1);
    fixture.Context().m_viewMode = 0;
    fixture.Frame();
    EXPECT_EQ(scene.m_normalView, 1);
    EXPECT_EQ(scene.m_viewModeTopBit, 0);

    // The last hover position (-1..1) reaches the scene as 0..1.
    fixture.root->PickAt(0.5f, -1.0f);
    fixture.Frame();
    EXPECT_FLOAT_EQ(scene.m_ownerValues[0], 0.75f);
    EXPECT_FLOAT_EQ(scene.m_ownerValues[1], 0.0f);
}

TEST(FwdNodeHierarchyView, EventsRestartOrReleaseTheScenesTemporalState)
{
    RootInLayer fixture;
    Fwd::Scene& scene = fixture.root->GetFwdScene();
    auto* plain = new EngineEffect(uint64_t{1});
    plain->GenerateGuid();
    fixture.layer->AddNode(plain);
    plain->Release();
    auto* postEffect = new EngineEffect(Fwd::BasePostProcessNode::kTypeId * 7);
    postEffect->GenerateGuid();
    fixture.layer->AddNode(postEffect);
    postEffect->Release();
    auto* denoiser = new EngineEffect(2551);
    denoiser->GenerateGuid();
    fixture.layer->AddNode(denoiser);
    denoiser->Release();
    CountingNode animated;
    scene.AddAnimatedNode(&animated);

    // A mouse event restarts keeping the history; the refinement counter stays.
    TypedEvent mouse(FXBase::kEventMouse);
    fixture.root->OnEvent(&mouse);
    EXPECT_EQ(animated.m_resets, 1);

    // A change of this layer restarts, unless it comes from a post effect or a denoiser.
    FXBase::LayerChangeEvent own(fixture.layer, plain);
    fixture.root->OnEvent(&own);
    EXPECT_EQ(animated.m_resets, 2);
    FXBase::LayerChangeEvent fromPost(fixture.layer, postEffect);
    fixture.root->OnEvent(&fromPost);
    FXBase::LayerChangeEvent fromDenoiser(fixture.layer, denoiser);
    fixture.root->OnEvent(&fromDenoiser);
    EXPECT_EQ(animated.m_resets, 2);
    // Another layer's change does nothing here.
    auto* other = new FXBase::Layer();
    FXBase::LayerChangeEvent elsewhere(other, plain);
    fixture.root->OnEvent(&elsewhere);
    EXPECT_EQ(animated.m_resets, 2);
    other->Release();

    // Out of range and reset state release the history without restarting.
    TypedEvent outOfRange(FXBase::kEventOutOfRange);
    fixture.root->OnEvent(&outOfRange);
    TypedEvent resetState(FXBase::kEventResetState);
    fixture.root->OnEvent(&resetState);
    EXPECT_EQ(animated.m_resets, 2);
    scene.ClearAnimatedNodes();
}

TEST(FwdNodeHierarchyView, PropertyInfoTable)
{
    RootInLayer fixture;
    auto ask = [&](int32_t kind, const char* group, const char* name, FXBase::PropertyInfoRequest& request) {
        request.m_infoType = kind;
        request.m_property = fixture.root->FindProperty(group, name);
        EXPECT_NE(request.m_property, nullptr) << name;
        return fixture.root->GetPropertyInfo(request);
    };
    struct ResourceCase {
        const char* name;
        const char* classId;
    };
    for (const ResourceCase& c : {ResourceCase{"Shader", "758CADC4-212C-43dc-BC58-25A46F00C252"},
                                  ResourceCase{"Shadow Shader", "758CADC4-212C-43dc-BC58-25A46F00C252"},
                                  ResourceCase{"Raytrace Lighting Shader", "758CADC4-212C-43dc-BC58-25A46F00C252"},
                                  ResourceCase{"Generate BVH Shader", "758CADC4-212C-43dc-BC58-25A46F00C252"},
                                  ResourceCase{"Offscreen Render Target", "E83908A9-ADF4-4A13-A479-927113109A26"}}) {
        SCOPED_TRACE(c.name);
        FXBase::PropertyInfoRequest request;
        request.m_resourceClassIds.PushBack("stale");
        EXPECT_TRUE(ask(FXBase::kInfoResourceTypes, "Attributes", c.name, request));
        ASSERT_EQ(request.m_resourceClassIds.GetCount(), 1u);
        EXPECT_STREQ(*request.m_resourceClassIds.At(0), c.classId);
    }

    struct EnabledCase {
        const char* group;
        const char* name;
        const char* switchGroup;
        const char* switchName;
    };
    for (const EnabledCase& c : {EnabledCase{"Attributes", "Dither High Dynamic Range", "Attributes", "High Dynamic Range"},
                                 EnabledCase{"Raytracing", "Dynamic", "Raytracing", "Enabled"},
                                 EnabledCase{"Raytracing", "Current Refinement Level", "Raytracing", "Enabled"},
                                 EnabledCase{"Attributes", "Antialiasing - Blend-Aware", "Attributes", "Antialiasing"}}) {
        SCOPED_TRACE(c.name);
        FXBase::PropertyInfoRequest off;
        EXPECT_TRUE(ask(FXBase::kInfoEnabled, c.group, c.name, off));
        EXPECT_FALSE(off.m_enabled);
        fixture.SetInt(c.switchGroup, c.switchName, "1");
        FXBase::PropertyInfoRequest on;
        EXPECT_TRUE(ask(FXBase::kInfoEnabled, c.group, c.name, on));
        EXPECT_TRUE(on.m_enabled);
        fixture.SetInt(c.switchGroup, c.switchName, "0");
    }

    for (const char* name : {"Current Refinement Level", "Max Refinement Level"}) {
        FXBase::PropertyInfoRequest request;
        EXPECT_TRUE(ask(FXBase::kInfoVisible, "Raytracing", name, request));
        EXPECT_FALSE(request.m_visible) << name;
    }
    for (const char* name : {"Background Colour", "Layer Alpha", "Output Render Layers Side By Side"}) {
        FXBase::PropertyInfoRequest request;
        EXPECT_TRUE(ask(FXBase::kInfoExposable, "Attributes", name, request));
        EXPECT_FALSE(request.m_exposable) << name;
    }
    FXBase::PropertyInfoRequest antialiasing;
    ask(FXBase::kInfoExposable, "Attributes", "Antialiasing", antialiasing);
    EXPECT_TRUE(antialiasing.m_exposable);
}

TEST(FwdNodeHierarchyView, ALoadedLayerCentresItsGraphViewOnTheRoot)
{
    FwdFX::Testing::PlayerDocument document;
    FXBase::Node* root = FwdFX::Testing::LoadSingleNode(document.Get(), "D8716FA9-188C-4B31-BF77-BD48D6BF39B0", "");
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->GetGraphRect(), (FXBase::GraphRect{0, 0, 130, 22}));
    const double* offset = root->GetLayer()->GetViewOffset();
    EXPECT_DOUBLE_EQ(offset[0], -959.0);
    EXPECT_DOUBLE_EQ(offset[1], -139.0);
}

} // namespace NodeHierarchyViewTests
