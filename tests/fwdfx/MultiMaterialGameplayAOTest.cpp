// The multi-material, gameplay renderer and ray-traced ambient-occlusion nodes: their
// catalogue rows, property answers, and what they hand to their engine nodes.
#include "Core/Renderer/BaseTexture.h"
#include "FXBase/Application/ResourceManager.h"
#include "FXBase/Application/UpdateContext.h"
#include "FXBase/Resource/Image.h"
#include "FwdNodeTestUtil.h"
#include "fwd/Scene.h"
#include "fwdfx/FwdAmbientOcclusionRaytraceNode.h"
#include "fwdfx/FwdGameplayRendererNode.h"
#include "fwdfx/FwdMultiMaterialSelectNode.h"
#include "fwdfx/ShaderResource.h"
#include "scenegraph/Node.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>

namespace MultiMaterialGameplayAOTests {

namespace FXBase = Orvane::FXBase;
namespace FwdFX = Orvane::FwdFX;
namespace Fwd = Orvane::Fwd;
using FwdFX::Testing::Answer;
using FwdFX::Testing::Ask;
using FwdFX::Testing::Edit;
using FwdFX::Testing::OptionsText;
using FwdFX::Testing::PlayerDocument;
using FwdFX::Testing::RootLayer;

constexpr const char* kMultiMaterialId = "B0C27082-241A-43D3-BED1-56CA9077F3AB";
constexpr const char* kGameplayId = "8C8CB7FE-0EAD-40bf-A62C-915854A344E0";
constexpr const char* kTracerId = "133F8829-F46B-40F5-8577-EFEF25557294";

class FakeTexture : public Orvane::Core::BaseTexture {
public:
    int32_t GetTextureType() const override { return kTexture2D; }
    bool OnLostDevice() override { return true; }
    bool OnResetDevice() override { return true; }
};

TEST(MultiMaterialNode, BindsTheSelectionImageOrNullAndItsOwnEnvelopeDefaults)
{
    PlayerDocument document;
    FXBase::ResourceManager* resources = document.Get().GetResourceManager();
    auto* still = new FakeTexture();
    auto* image = new FXBase::Image();
    image->SetId(3);
    ASSERT_TRUE(image->SetTexture(still));
    resources->AddResource(image);

    auto* node = document.Create<FwdFX::FwdMultiMaterialSelectNode>(kMultiMaterialId);
    ASSERT_NE(node, nullptr);
    EXPECT_STREQ(node->GetTypeName(), "Multi Material");
    EXPECT_EQ(node->GetName(), "Multi Material");
    EXPECT_EQ(node->GetNodeKind(), 5);
    Fwd::MultiMaterialSelectNode& engine = node->GetMultiMaterial();
    EXPECT_EQ(node->GetEngineNode(), &engine);

    // The engine's own sharpness default is 10; the first binding gives it 0.5.
    EXPECT_FLOAT_EQ(Fwd::MultiMaterialSelectNode().m_blendSharpness.GetDefaultValue(), 10.0f);
    EXPECT_FLOAT_EQ(engine.m_blendSharpness.GetDefaultValue(), 0.5f);
    EXPECT_FLOAT_EQ(engine.m_selectThreshold.GetDefaultValue(), 0.5f);
    EXPECT_EQ(engine.m_selectionTexture, nullptr);
    EXPECT_EQ(engine.GetSelectTexture(), nullptr);

    Edit(node, "Attributes", "Select Image", "3");
    EXPECT_EQ(engine.m_selectionTexture, still);
    EXPECT_EQ(engine.GetSelectTexture(), still);
    Edit(node, "Falloff", "Falloff Power", "3");
    Edit(node, "Attributes", "Select Threshold", "0.2");
    EXPECT_FLOAT_EQ(engine.m_falloffPower.GetDefaultValue(), 3.0f);
    EXPECT_FLOAT_EQ(engine.m_selectThreshold.GetDefaultValue(), 0.2f);
    Edit(node, "Attributes", "Select Image", "0");
    EXPECT_EQ(engine.m_selectionTexture, nullptr);

    Answer accepted;
    Ask(node, FXBase::kInfoResourceTypes, "Attributes", "Select Image", accepted);
    ASSERT_EQ(accepted.request.m_resourceClassIds.GetCount(), 1u);
    EXPECT_STREQ(*accepted.request.m_resourceClassIds.At(0), "D0A4CD06-9DB6-4a28-BF94-810233742698");

    node->Release();
    image->Release();
    still->Release();
}

TEST(GameplayRendererNode, DebugRenderingReachesTheEngineFlagOnTheNextFrame)
{
    PlayerDocument document;
    auto* node = document.Create<FwdFX::FwdGameplayRendererNode>(kGameplayId);
    ASSERT_NE(node, nullptr);
    EXPECT_STREQ(node->GetTypeName(), "Gameplay Renderer");
    auto* direct = new FwdFX::FwdGameplayRendererNode();
    EXPECT_EQ(direct->GetColour(), 0xF5F5F5u);
    direct->Release();

    Fwd::GameplayRendererNode& engine = node->GetRenderer();
    EXPECT_EQ(node->GetEngineNode(), &engine);
    EXPECT_TRUE(engine.m_debugDrawing);
    node->FindProperty("Attributes", "Debug Rendering")->SetValueString("0");
    node->Update(FXBase::UpdateContext());
    EXPECT_FALSE(engine.m_debugDrawing);
    node->FindProperty("Attributes", "Debug Rendering")->SetValueString("1");
    node->Update(FXBase::UpdateContext());
    EXPECT_TRUE(engine.m_debugDrawing);

    Answer widget;
    Ask(node, FXBase::kInfoWidget, "Attributes", "Debug Rendering", widget);
    EXPECT_EQ(widget.request.m_widget, FXBase::kWidgetCheckBox);
    node->Release();
}

TEST(AmbientOcclusionTracer, ConstructionSetsOcclusionModeAndBindingDrivesTheRayTracedSkyLight)
{
    PlayerDocument document;
    FXBase::ResourceManager& resources = *document.Get().GetResourceManager();
    auto* effect = new FwdFX::ShaderResource(nullptr);
    effect->SetId(7);
    resources.AddResource(effect);

    auto* direct = new FwdFX::FwdAmbientOcclusionRaytraceNode();
    EXPECT_EQ(direct->GetSkyLight().m_ambientOcclusion, 1);
    EXPECT_EQ(direct->GetColour(), 0x969696u);
    EXPECT_EQ(direct->GetName(), "Ambient Occlusion Tracer");
    direct->Release();

    auto* node = document.Create<FwdFX::FwdAmbientOcclusionRaytraceNode>(kTracerId);
    ASSERT_NE(node, nullptr);
    Fwd::SkyLightNode& light = node->GetSkyLight();
    EXPECT_EQ(node->GetEngineNode(), &light);
    EXPECT_EQ(light.m_ambientOcclusion, 1);
    EXPECT_EQ(light.m_rayTraced, 1);
    EXPECT_EQ(light.m_dynamic, 1);
    EXPECT_EQ(light.GetOmnidirectional(), 1);
    EXPECT_EQ(light.m_raytracedSamples, 1u);
    EXPECT_EQ(light.m_aoBlendMode, 2);
    EXPECT_EQ(light.m_customShader, nullptr);
    // "Radius" 5 replaces the sky light's own 100.
    EXPECT_FLOAT_EQ(light.m_radius.GetDefaultValue(), 5.0f);

    Edit(node, "Attributes", "Samples", "8");
    Edit(node, "Attributes", "Ray Bias", "0.05");
    Edit(node, "Attributes", "Blend Mode", "0");
    Edit(node, "Attributes", "Blend Amount", "0.5");
    Edit(node, "Attributes", "Radius", "2");
    Edit(node, "Attributes", "Shader", "7");
    EXPECT_EQ(light.m_raytracedSamples, 8u);
    EXPECT_FLOAT_EQ(light.m_shadowBias, 0.05f);
    EXPECT_EQ(light.m_aoBlendMode, 0);
    EXPECT_FLOAT_EQ(light.m_blendAmount.GetDefaultValue(), 0.5f);
    EXPECT_FLOAT_EQ(light.m_radius.GetDefaultValue(), 2.0f);
    EXPECT_EQ(light.m_customShader, effect->GetEffect());

    // A sky light target takes the settings and the blend amount; the radius stays bound to
    // the own light. Any other target: the own light.
    Fwd::SkyLightNode target;
    node->SyncEngineNode(&target);
    EXPECT_EQ(target.m_raytracedSamples, 8u);
    EXPECT_EQ(target.GetOmnidirectional(), 1);
    EXPECT_EQ(target.m_rayTraced, 1);
    EXPECT_FLOAT_EQ(target.m_blendAmount.GetDefaultValue(), 0.5f);
    EXPECT_FLOAT_EQ(target.m_radius.GetDefaultValue(), 100.0f);
    light.m_raytracedSamples = 0;
    Orvane::Scenegraph::Node other;
    node->SyncEngineNode(&other);
    EXPECT_EQ(light.m_raytracedSamples, 8u);

    node->Release();
    effect->Release();
}

TEST(AmbientOcclusionTracer, PropertyAnswers)
{
    PlayerDocument document;
    auto* node = document.Create<FwdFX::FwdAmbientOcclusionRaytraceNode>(kTracerId);
    ASSERT_NE(node, nullptr);
    Answer options;
    Ask(node, FXBase::kInfoOptions, "Attributes", "Blend Mode", options);
    EXPECT_EQ(OptionsText(options.request.m_options), "0=Add;1=Multiply Ambient;2=Multiply Ambient+Lighting;");
    Answer widget;
    Ask(node, FXBase::kInfoWidget, "Attributes", "Blend Mode", widget);
    EXPECT_EQ(widget.request.m_widget, FXBase::kWidgetDropDown);
    Answer range;
    Ask(node, FXBase::kInfoRange, "Attributes", "Samples", range);
    EXPECT_TRUE(range.answered);
    EXPECT_FLOAT_EQ(range.request.m_rangeMin, 1.0f);
    EXPECT_FLOAT_EQ(range.request.m_rangeMax, 32.0f);
    Answer shaders;
    Ask(node, FXBase::kInfoResourceTypes, "Attributes", "Shader", shaders);
    ASSERT_EQ(shaders.request.m_resourceClassIds.GetCount(), 1u);
    EXPECT_STREQ(*shaders.request.m_resourceClassIds.At(0), "758CADC4-212C-43dc-BC58-25A46F00C252");
    node->Release();
}

TEST(AmbientOcclusionTracer, ReadyOnlyInALayerWhoseRootRendersDeferredWithRayTracing)
{
    PlayerDocument document;
    auto* outside = document.Create<FwdFX::FwdAmbientOcclusionRaytraceNode>(kTracerId);
    ASSERT_NE(outside, nullptr);
    EXPECT_FALSE(outside->IsReady());
    outside->Release();

    RootLayer layer;
    auto* node = document.Create<FwdFX::FwdAmbientOcclusionRaytraceNode>(kTracerId);
    ASSERT_NE(node, nullptr);
    layer.Add(node); // the layer holds it
    Fwd::Scene& scene = layer.Root()->GetFwdScene();
    for (auto [deferred, raytracing, ready] : {std::tuple{0, 0, false}, {1, 0, false}, {0, 1, false}, {1, 1, true}}) {
        scene.m_deferredRendering = static_cast<uint8_t>(deferred);
        scene.m_raytracing = static_cast<uint8_t>(raytracing);
        EXPECT_EQ(node->IsReady(), ready) << deferred << raytracing;
    }
}

} // namespace MultiMaterialGameplayAOTests
