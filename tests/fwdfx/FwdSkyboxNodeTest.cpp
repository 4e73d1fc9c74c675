// The framework skybox node: its catalogue row, defaults, loading of older documents, the
// property answers and what binding hands to the engine skybox.
#include "FXBase/Application/ResourceManager.h"
#include "FXBase/Property/PropertyGroup.h"
#include "FXBase/Resource/Image.h"
#include "FwdNodeTestUtil.h"
#include "fwd/SkyboxNode.h"
#include "fwdfx/FwdSkyboxNode.h"
#include "fwdfx/ShaderResource.h"
#include "scenegraph/Node.h"

#include <gtest/gtest.h>

#include <string>

namespace FwdSkyboxNodeTests {

namespace FXBase = Orvane::FXBase;
namespace FwdFX = Orvane::FwdFX;
namespace Fwd = Orvane::Fwd;
using FwdFX::Testing::Answer;
using FwdFX::Testing::Ask;
using FwdFX::Testing::Edit;
using FwdFX::Testing::PlayerDocument;

constexpr const char* kSkyboxId = "7B59AB8D-22A4-56EB-800A-B58F9D32DC76";

std::string Value(FXBase::Node* node, const char* name)
{
    return node->FindProperty("Attributes", name)->GetValueString();
}

TEST(FwdSkyboxNode, CatalogueRowMakesTheNodeAndTheFirstBindingGivesTheEngineItsSettings)
{
    PlayerDocument document;
    auto* node = document.Create<FwdFX::FwdSkyboxNode>(kSkyboxId);
    ASSERT_NE(node, nullptr);
    EXPECT_STREQ(node->GetTypeName(), "Skybox");
    // The registry colours the nodes it makes after its row; made directly, the node has
    // its own colour.
    auto* direct = new FwdFX::FwdSkyboxNode();
    EXPECT_EQ(direct->GetColour(), 0x969696u);
    EXPECT_EQ(direct->GetName(), "Skybox");
    direct->Release();
    Fwd::SkyboxNode& engine = node->GetSkybox();
    EXPECT_EQ(node->GetEngineNode(), &engine);

    const struct {
        const char* name;
        const char* value;
    } defaults[] = {{"Shader", "0"},         {"Texture", "0"},           {"Brightness", "1.000000"},
                    {"Size", "100.000000"},  {"Render Skybox", "1"},     {"Skybox Resolution", "1024"},
                    {"Dynamic", "0"},        {"Image Source Mapping", "1"}, {"Stereoscopic", "0"},
                    {"Lock To Camera", "1"}, {"Blur Amount", "0.000000"}};
    for (const auto& d : defaults)
        EXPECT_EQ(Value(node, d.name), d.value) << d.name;

    // The engine's own "Size" default is 500; binding gives it the node's 100.
    Fwd::SkyboxNode fresh;
    EXPECT_FLOAT_EQ(fresh.GetSizeEnvelope().GetDefaultValue(), 500.0f);
    EXPECT_FLOAT_EQ(engine.GetSizeEnvelope().GetDefaultValue(), 100.0f);
    EXPECT_EQ(engine.m_dynamic, 0);
    EXPECT_EQ(engine.m_lockToCamera, 1);

    // Plain settings pass unchanged, envelopes follow their properties.
    Edit(node, "Attributes", "Skybox Resolution", "77");
    Edit(node, "Attributes", "Image Source Mapping", "5");
    Edit(node, "Attributes", "Stereoscopic", "1");
    Edit(node, "Attributes", "Render Skybox", "0");
    Edit(node, "Attributes", "Blur Amount", "0.25");
    Edit(node, "Attributes", "Dual Paraboloid Brightness", "0.5");
    EXPECT_EQ(engine.m_resolution, 77);
    EXPECT_EQ(engine.m_imageSourceMapping, 5);
    EXPECT_EQ(engine.m_stereoscopic, 1);
    EXPECT_EQ(engine.m_renderSkybox, 0);
    EXPECT_FLOAT_EQ(engine.GetBlurAmountEnvelope().GetDefaultValue(), 0.25f);
    EXPECT_FLOAT_EQ(engine.GetImageBrightnessEnvelope().GetDefaultValue(), 0.5f);
    // The source scales have no property and keep their engine defaults.
    EXPECT_FLOAT_EQ(engine.GetSourceScaleXEnvelope().GetDefaultValue(), 1.0f);

    // A given target of another kind: the own engine node is bound instead.
    Orvane::Scenegraph::Node other;
    engine.m_resolution = 1;
    node->SyncEngineNode(&other);
    EXPECT_EQ(engine.m_resolution, 77);
    node->Release();
}

TEST(FwdSkyboxNode, OlderDocumentsLoadSkyboxBrightnessAndAnUnlockedSky)
{
    PlayerDocument document;
    auto* node = dynamic_cast<FwdFX::FwdSkyboxNode*>(FwdFX::Testing::LoadSingleNode(
        document.Get(), kSkyboxId,
        "<GRP name=\"Attributes\"><PRP name=\"Skybox Brightness\" propertyType=\"1\" numChannels=\"1\" "
        "value=\"0.5\"/></GRP>\n"));
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(Value(node, "Brightness"), "0.500000");
    EXPECT_EQ(Value(node, "Lock To Camera"), "0");
    EXPECT_EQ(node->GetSkybox().m_lockToCamera, 0);
    EXPECT_FLOAT_EQ(node->GetSkybox().GetBrightnessEnvelope().GetDefaultValue(), 0.5f);

    // A document that stores the lock keeps it.
    PlayerDocument second;
    auto* locked = dynamic_cast<FwdFX::FwdSkyboxNode*>(FwdFX::Testing::LoadSingleNode(
        second.Get(), kSkyboxId,
        "<GRP name=\"Attributes\"><PRP name=\"Lock To Camera\" propertyType=\"1\" numChannels=\"1\" "
        "value=\"1\"/></GRP>\n"));
    ASSERT_NE(locked, nullptr);
    EXPECT_EQ(Value(locked, "Lock To Camera"), "1");
    EXPECT_EQ(locked->GetSkybox().m_lockToCamera, 1);
}

TEST(FwdSkyboxNode, TheTextureGivesAnImageOnlyForImageResourcesAndTheShaderOnlyForEffects)
{
    PlayerDocument document;
    FXBase::ResourceManager& resources = *document.Get().GetResourceManager();
    auto* effect = new FwdFX::ShaderResource(nullptr);
    effect->SetId(7);
    resources.AddResource(effect);
    effect->Release();
    auto* node = document.Create<FwdFX::FwdSkyboxNode>(kSkyboxId);
    ASSERT_NE(node, nullptr);

    // An effect resource linked as the texture gives no image.
    Edit(node, "Attributes", "Texture", "7");
    EXPECT_EQ(node->GetSkybox().GetImage(), nullptr);
    Edit(node, "Attributes", "Shader", "7");
    EXPECT_EQ(node->GetSkybox().m_customShader, effect->GetEffect());

    Answer textures;
    Ask(node, FXBase::kInfoResourceTypes, "Attributes", "Texture", textures);
    ASSERT_TRUE(textures.answered);
    ASSERT_EQ(textures.request.m_resourceClassIds.GetCount(), 2u);
    EXPECT_STREQ(*textures.request.m_resourceClassIds.At(0), "D0A4CD06-9DB6-4a28-BF94-810233742698");
    EXPECT_STREQ(*textures.request.m_resourceClassIds.At(1), "E83908A9-ADF4-4A13-A479-927113109A26");
    Answer shaders;
    Ask(node, FXBase::kInfoResourceTypes, "Attributes", "Shader", shaders);
    ASSERT_EQ(shaders.request.m_resourceClassIds.GetCount(), 1u);
    EXPECT_STREQ(*shaders.request.m_resourceClassIds.At(0), "758CADC4-212C-43dc-BC58-25A46F00C252");

    const struct {
        const char* name;
        const char* options;
    } lists[] = {{"Render Skybox", "0=No;1=Yes;"},
                 {"Skybox Resolution", "1024=1024;2048=2048;3072=3072;4096=4096;"},
                 {"Image Source Mapping", "0=Dual Parabaloid;1=Spherical;2=Equirectangular;"}};
    for (const auto& l : lists) {
        Answer answer;
        Ask(node, FXBase::kInfoOptions, "Attributes", l.name, answer);
        EXPECT_TRUE(answer.answered) << l.name;
        EXPECT_EQ(FwdFX::Testing::OptionsText(answer.request.m_options), l.options);
    }
    for (const char* name : {"Render Skybox", "Dynamic", "Stereoscopic", "Lock To Camera"}) {
        Answer answer;
        Ask(node, FXBase::kInfoWidget, "Attributes", name, answer);
        EXPECT_EQ(answer.request.m_widget, FXBase::kWidgetCheckBox) << name;
    }
    for (const char* name : {"Skybox Resolution", "Image Source Mapping"}) {
        Answer answer;
        Ask(node, FXBase::kInfoWidget, "Attributes", name, answer);
        EXPECT_EQ(answer.request.m_widget, FXBase::kWidgetDropDown) << name;
    }
    node->Release();
}

} // namespace FwdSkyboxNodeTests
