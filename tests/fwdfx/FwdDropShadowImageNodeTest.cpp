// The "Drop Shadow Image" framework node: its catalogue row, what it copies and binds into
// its engine node, the resources it takes and its property answers.
#include "Core/Renderer/BaseTexture.h"
#include "FXBase/Application/ResourceManager.h"
#include "FXBase/Resource/Image.h"
#include "FwdNodeTestUtil.h"
#include "fwd/DropShadowImageNode.h"
#include "fwdfx/FwdDropShadowImageNode.h"
#include "fwdfx/FwdScreenResource.h"

#include <gtest/gtest.h>

#include <string>

namespace DropShadowFrameworkTests {

namespace Core = Orvane::Core;
namespace FXBase = Orvane::FXBase;
namespace FwdFX = Orvane::FwdFX;
namespace Fwd = Orvane::Fwd;

// A texture without GPU side.
class FakeTexture : public Core::BaseTexture {
public:
    int32_t GetTextureType() const override { return kTexture2D; }
    bool OnLostDevice() override { return true; }
    bool OnResetDevice() override { return true; }
};

// An image that can report itself as still loading.
class LoadingImage : public FXBase::Image {
public:
    bool IsLoaded() const override { return m_loaded; }
    bool m_loaded = true;
};

FwdFX::FwdDropShadowImageNode* NewNode()
{
    auto* node = static_cast<FwdFX::FwdDropShadowImageNode*>(FwdFX::FwdNodeCatalogue(5, 105));
    EXPECT_NE(node, nullptr);
    return node;
}

TEST(FwdDropShadowImageNode, SettingsReachTheEngineNodeAndAnimatablesAreBound)
{
    FwdFX::Testing::PlayerDocument document;
    FwdFX::FwdDropShadowImageNode* node = NewNode();
    ASSERT_NE(node, nullptr);
    EXPECT_STREQ(node->GetTypeName(), "Drop Shadow Image");
    EXPECT_EQ(node->GetName(), "Drop Shadow Image");
    auto* engine = static_cast<Fwd::DropShadowImageNode*>(node->GetEngineNode());
    ASSERT_TRUE(engine->IsKindOf(Fwd::DropShadowImageNode::kTypeId));
    node->EvaluateProperties(0.0f);
    node->SyncEngineNode(nullptr);
    // The framework defaults: black, "Loop End Frame" 1000.
    EXPECT_FLOAT_EQ(engine->m_colour[0], 0.0f);
    EXPECT_FLOAT_EQ(engine->m_colour[3], 1.0f);
    EXPECT_FLOAT_EQ(engine->m_loopEndFrame.GetDefaultValue(), 1000.0f);
    EXPECT_FLOAT_EQ(engine->m_frameRate.GetDefaultValue(), 25.0f);

    const struct {
        const char* group;
        const char* name;
        const char* value;
        Orvane::Scenegraph::Envelope* envelope;
    } bound[] = {{"Attributes", "Alpha", "0.5", &engine->m_alpha},
                 {"Attributes", "Alpha Sort Bias", "3", &engine->m_alphaSortBias},
                 {"Video", "Frame Offset", "2", &engine->m_frameOffset},
                 {"Video", "Frame Rate", "12", &engine->m_frameRate},
                 {"Video", "Loop End Frame", "7", &engine->m_loopEndFrame},
                 {"UV Transform", "UV Offset X", "0.1", &engine->m_uvOffsetX},
                 {"UV Transform", "UV Offset Y", "0.2", &engine->m_uvOffsetY},
                 {"UV Transform", "UV Scale X", "4", &engine->m_uvScaleX},
                 {"UV Transform", "UV Scale Y", "5", &engine->m_uvScaleY}};
    for (const auto& b : bound)
        FwdFX::Testing::Edit(node, b.group, b.name, b.value);
    FwdFX::Testing::Edit(node, "Attributes", "Colour", "0.25,0.5,0.75,0.8");
    FwdFX::Testing::Edit(node, "Texture Animation", "Is Texture Animation Page", "1");
    FwdFX::Testing::Edit(node, "Texture Animation", "Num Frames X", "4");
    FwdFX::Testing::Edit(node, "Texture Animation", "Num Frames Y", "2");
    node->EvaluateProperties(0.0f);
    node->SyncEngineNode(nullptr);
    for (const auto& b : bound)
        EXPECT_FLOAT_EQ(b.envelope->GetDefaultValue(), std::stof(b.value)) << b.name;
    EXPECT_FLOAT_EQ(engine->m_colour[1], 0.5f);
    EXPECT_FLOAT_EQ(engine->m_colour[3], 0.8f);
    EXPECT_EQ(engine->m_textureAnimation, 1);
    EXPECT_EQ(engine->m_framesX, 4);
    EXPECT_EQ(engine->m_framesY, 2);

    // A given drop-shadow target receives the settings instead of the own engine node.
    Fwd::DropShadowImageNode other;
    node->SyncEngineNode(&other);
    EXPECT_FLOAT_EQ(other.m_colour[2], 0.75f);
    EXPECT_EQ(other.m_framesX, 4);
    EXPECT_FLOAT_EQ(other.m_alpha.GetDefaultValue(), 0.5f);
    node->Release();
}

TEST(FwdDropShadowImageNode, OnlyALoadedImageResourceGivesTheTexture)
{
    FwdFX::Testing::PlayerDocument document;
    FXBase::ResourceManager* resources = document.Get().GetResourceManager();
    ASSERT_NE(resources, nullptr);
    FakeTexture* texture = new FakeTexture();
    auto* image = new LoadingImage();
    image->SetId(3);
    ASSERT_TRUE(image->SetTexture(texture));
    resources->AddResource(image);
    auto* screen = new FwdFX::FwdScreenResource(nullptr);
    screen->SetId(4);
    resources->AddResource(screen);

    FwdFX::FwdDropShadowImageNode* node = NewNode();
    auto* engine = static_cast<Fwd::DropShadowImageNode*>(node->GetEngineNode());
    FwdFX::Testing::Edit(node, "Attributes", "Image", "3");
    node->EvaluateProperties(0.0f);
    node->SyncEngineNode(nullptr);
    EXPECT_EQ(engine->m_image, texture);
    // Still loading: no texture.
    image->m_loaded = false;
    node->SyncEngineNode(nullptr);
    EXPECT_EQ(engine->m_image, nullptr);
    // A resource of another class: no texture.
    image->m_loaded = true;
    FwdFX::Testing::Edit(node, "Attributes", "Image", "4");
    node->EvaluateProperties(0.0f);
    node->SyncEngineNode(nullptr);
    EXPECT_EQ(engine->m_image, nullptr);
    // The effect stays the built-in one whatever "Shader" names.
    FwdFX::Testing::Edit(node, "Attributes", "Shader", "4");
    node->EvaluateProperties(0.0f);
    node->SyncEngineNode(nullptr);
    EXPECT_EQ(engine->m_effect, nullptr);
    node->Release();
    resources->Clear();
    image->Release();
    screen->Release();
    texture->Release();
}

TEST(FwdDropShadowImageNode, PropertyAnswers)
{
    FwdFX::FwdDropShadowImageNode* node = NewNode();
    FwdFX::Testing::Answer answer;
    FwdFX::Testing::Ask(node, FXBase::kInfoWidget, "Attributes", "Colour", answer);
    EXPECT_TRUE(answer.answered);
    EXPECT_EQ(answer.request.m_widget, 1);
    FwdFX::Testing::Answer page;
    FwdFX::Testing::Ask(node, FXBase::kInfoWidget, "Texture Animation", "Is Texture Animation Page", page);
    EXPECT_EQ(page.request.m_widget, 3);
    FwdFX::Testing::Answer shader;
    FwdFX::Testing::Ask(node, FXBase::kInfoResourceTypes, "Attributes", "Shader", shader);
    ASSERT_EQ(shader.request.m_resourceClassIds.GetCount(), 1u);
    EXPECT_STREQ(*shader.request.m_resourceClassIds.At(0), "758CADC4-212C-43dc-BC58-25A46F00C252");
    FwdFX::Testing::Answer image;
    FwdFX::Testing::Ask(node, FXBase::kInfoResourceTypes, "Attributes", "Image", image);
    ASSERT_EQ(image.request.m_resourceClassIds.GetCount(), 3u);
    EXPECT_STREQ(*image.request.m_resourceClassIds.At(0), "D0A4CD06-9DB6-4a28-BF94-810233742698");
    EXPECT_STREQ(*image.request.m_resourceClassIds.At(1), "0C886B51-8FAF-4820-B536-A50F6966CD31");
    EXPECT_STREQ(*image.request.m_resourceClassIds.At(2), "99F00297-D12B-4231-B2FA-D7E088A2C8BF");
    node->Release();
}

} // namespace DropShadowFrameworkTests
