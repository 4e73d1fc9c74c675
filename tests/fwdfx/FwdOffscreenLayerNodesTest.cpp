// The framework nodes of the offscreen layers and of the baked lightmap: the catalogue rows
// make them around their engine nodes, and their properties reach the engine nodes (values
// copied, animatable ones bound to the engine envelopes).
#include "FXBase/Application/FactoryManager.h"
#include "FXBase/Application/UpdateContext.h"
#include "FXBase/Effect/Effect.h"
#include "FXBase/Property/Property.h"
#include "FXBase/Property/PropertyResource.h"
#include "FXBase/Resource/BakedLightmapAnimation.h"
#include "fwd/ApplyBakedLightmapNode.h"
#include "fwd/Render2DLayerNode.h"
#include "fwd/RenderToTextureNode.h"
#include "fwdfx/FwdApplyBakedLightmap.h"
#include "fwdfx/FwdFactory.h"
#include "fwdfx/FwdRender2DLayerNode.h"
#include "fwdfx/FwdRenderToTextureNode.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>

namespace FwdOffscreenLayerNodesTests {

namespace FXBase = Orvane::FXBase;
namespace Fwd = Orvane::Fwd;
namespace FwdFX = Orvane::FwdFX;

constexpr const char* kRenderToTextureId = "5226E74C-3D13-4953-9CAC-18B4916AE0B4";
constexpr const char* kTwoDRootId = "D4663C9A-A535-4327-B781-6C7A68C23471";
constexpr const char* kApplyBakedLightmapId = "0D524B5C-30D9-4CD4-A0C5-CEBDA56E5103";

class FwdOffscreenLayerNodesTest : public testing::Test {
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
    std::string Value(const char* name) { return m_node->FindProperty("Attributes", name)->GetValueString(); }
    void Set(const char* name, const char* value)
    {
        FXBase::Property* property = m_node->FindProperty("Attributes", name);
        ASSERT_NE(property, nullptr) << name;
        property->SetValueString(value);
        m_node->OnPropertyChanged(property);
    }
    void ExpectDefaults(const char* const* names, const char* const* defaults, size_t count)
    {
        for (size_t i = 0; i < count; ++i) {
            ASSERT_NE(m_node->FindProperty("Attributes", names[i]), nullptr) << names[i];
            EXPECT_EQ(Value(names[i]), defaults[i]) << names[i];
        }
    }

    FXBase::FactoryManager* m_manager = new FXBase::FactoryManager();
    FXBase::Effect* m_node = nullptr;
};

TEST_F(FwdOffscreenLayerNodesTest, RenderToTextureValuesReachTheEngineNode)
{
    m_node = m_manager->CreateEffect(kRenderToTextureId);
    ASSERT_NE(dynamic_cast<FwdFX::FwdRenderToTextureNode*>(m_node), nullptr);
    auto* engine = dynamic_cast<Fwd::RenderToTextureNode*>(m_node->GetEngineNode());
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(m_node->GetName(), "Render To Texture");
    const char* names[] = {"Show Rendered Texture", "Show Rendered Texture Alpha",
                           "Disable Render To Texture (Pass Through)", "Width", "Height", "Background Colour",
                           "Use Main Output Aspect Ratio", "Rendering Enabled", "Deferred Lighting Enabled",
                           "Use Main Output Eye Position", "Early Evaluation", "Flip X", "Flip Y"};
    const char* defaults[] = {"0", "0", "0", "1024", "1024", "0.000000,0.000000,0.000000,0.000000", "0",
                              "1.000000", "0", "0", "1", "0", "0"};
    ExpectDefaults(names, defaults, std::size(names));
    ASSERT_TRUE(m_node->Initialise());

    Set("Width", "0");
    Set("Height", "20000");
    Set("Disable Render To Texture (Pass Through)", "1");
    Set("Show Rendered Texture Alpha", "1");
    Set("Use Main Output Aspect Ratio", "1");
    Set("Deferred Lighting Enabled", "1");
    Set("Use Main Output Eye Position", "1");
    Set("Early Evaluation", "0");
    Set("Flip X", "1");
    Set("Flip Y", "1");
    Set("Background Colour", "0.25,0.5,0.75,1");
    Set("Rendering Enabled", "0.5");
    // Sizes below 2 reach the engine node as 1; it clamps them when it renders.
    EXPECT_EQ(engine->m_width, 1u);
    EXPECT_EQ(engine->m_height, 20000u);
    EXPECT_EQ(engine->m_passThrough, 1);
    EXPECT_EQ(engine->m_showAlpha, 1);
    EXPECT_EQ(engine->m_mainAspect, 1);
    EXPECT_EQ(engine->m_deferredLighting, 1);
    EXPECT_EQ(engine->m_mainEye, 1);
    EXPECT_EQ(engine->m_earlyEvaluation, 0);
    EXPECT_EQ(engine->m_flipX, 1);
    EXPECT_EQ(engine->m_flipY, 1);
    EXPECT_FLOAT_EQ(engine->m_backgroundColour[2], 0.75f);
    EXPECT_FLOAT_EQ(engine->GetRenderingEnabledEnvelope().GetDefaultValue(), 0.5f);

    engine->m_width = 77;
    m_node->Update(FXBase::UpdateContext());
    EXPECT_EQ(engine->m_width, 1u);
    Set("Width", "2");
    EXPECT_EQ(engine->m_width, 2u);
}

TEST_F(FwdOffscreenLayerNodesTest, TwoDRootValuesReachTheEngineNodeAndItsCompositor)
{
    m_node = m_manager->CreateEffect(kTwoDRootId);
    ASSERT_NE(dynamic_cast<FwdFX::FwdRender2DLayerNode*>(m_node), nullptr);
    auto* engine = dynamic_cast<Fwd::Render2DLayerNode*>(m_node->GetEngineNode());
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(m_node->GetName(), "2D Root");
    const char* names[] = {"Blend Amount", "Blend Mode (RGB)", "Blend Mode (Alpha)", "Background Colour",
                           "Show Rendered Texture", "Show Rendered Texture Alpha"};
    const char* defaults[] = {"1.000000", "1", "1", "0.000000,0.000000,0.000000,0.000000", "0", "0"};
    ExpectDefaults(names, defaults, std::size(names));
    ASSERT_TRUE(m_node->Initialise());

    Set("Blend Amount", "0.25");
    Set("Blend Mode (RGB)", "3");
    Set("Blend Mode (Alpha)", "4");
    Set("Background Colour", "1,0,0,0.5");
    Set("Show Rendered Texture", "1");
    EXPECT_FLOAT_EQ(engine->GetCompositor().GetBlendAmountEnvelope().GetDefaultValue(), 0.25f);
    EXPECT_EQ(engine->GetCompositor().m_blendModeRGB, 3);
    EXPECT_EQ(engine->GetCompositor().m_blendModeAlpha, 4);
    EXPECT_FLOAT_EQ(engine->m_backgroundColour[0], 1.0f);
    EXPECT_FLOAT_EQ(engine->m_backgroundColour[3], 0.5f);
    EXPECT_EQ(engine->m_showTexture, 1);
    EXPECT_EQ(engine->m_showAlpha, 0);
}

TEST_F(FwdOffscreenLayerNodesTest, ApplyBakedLightmapSetsTheModeAndTheAnimation)
{
    m_node = m_manager->CreateEffect(kApplyBakedLightmapId);
    ASSERT_NE(dynamic_cast<FwdFX::FwdApplyBakedLightmap*>(m_node), nullptr);
    auto* engine = dynamic_cast<Fwd::ApplyBakedLightmapNode*>(m_node->GetEngineNode());
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(m_node->GetName(), "Apply Baked Lightmap");
    ASSERT_TRUE(m_node->Initialise());
    Set("Apply Type", "1");
    EXPECT_EQ(engine->m_applyMode, 1);
    EXPECT_EQ(engine->m_animation, nullptr);

    // The animation is a resource reference, resolved through the document when the node
    // is evaluated; without one it stays unset.
    auto* property = dynamic_cast<FXBase::PropertyResource*>(m_node->FindProperty("Attributes", "Lightmap Animation"));
    ASSERT_NE(property, nullptr);
    EXPECT_EQ(property->GetResourceId(), 0u);
}

TEST(BakedLightmapAnimationTest, FramesFollowTheTimeAndTheRowPitch)
{
    auto* animation = new FXBase::BakedLightmapAnimation();
    Orvane::Core::Matrix4 projection;
    projection.SetTranslation(1.0f, 2.0f, 3.0f);
    // Three frames of 2 x 2 at 10 frames per second: frame f holds 10 f + pixel index.
    const std::vector<uint8_t> pixels = {0, 1, 2, 3, 10, 11, 12, 13, 20, 21, 22, 23, 99};
    ASSERT_TRUE(animation->SetFrames(2, 2, 10.0f, pixels, projection));
    EXPECT_EQ(animation->GetFrameCount(), 3u);
    struct Case {
        double time;
        uint8_t first;
    };
    const Case cases[] = {{-1.0, 0}, {0.0, 0}, {0.15, 10}, {0.25, 20}, {5.0, 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        uint8_t mapped[2 * 4];
        std::fill(std::begin(mapped), std::end(mapped), 0xEE);
        Orvane::Core::Matrix4 out;
        animation->WriteFrame(mapped, 4, c.time, out);
        EXPECT_EQ(out, projection);
        const uint8_t expected[8] = {c.first, static_cast<uint8_t>(c.first + 1), 0xEE, 0xEE,
                                     static_cast<uint8_t>(c.first + 2), static_cast<uint8_t>(c.first + 3), 0xEE, 0xEE};
        EXPECT_TRUE(std::equal(std::begin(mapped), std::end(mapped), expected));
    }
    EXPECT_FALSE(animation->SetFrames(0, 2, 10.0f, pixels, projection));
    EXPECT_EQ(animation->GetFrameCount(), 0u);
    animation->Release();
}

} // namespace FwdOffscreenLayerNodesTests
