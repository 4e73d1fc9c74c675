// The shading node types: their catalogue rows, the property answers the editor gets, and
// what a binding hands to the engine shading nodes.
#include "Core/Renderer/BaseTexture.h"
#include "FXBase/Application/ResourceManager.h"
#include "FXBase/Application/UpdateContext.h"
#include "FXBase/Resource/Image.h"
#include "FwdNodeTestUtil.h"
#include "fwd/ShadingBaseNode.h"
#include "fwdfx/FwdShadingNodes.h"
#include "scenegraph/Node.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <utility>

namespace ShadingNodesTests {

namespace FXBase = Orvane::FXBase;
namespace FwdFX = Orvane::FwdFX;
namespace Fwd = Orvane::Fwd;
using FwdFX::Testing::Answer;
using FwdFX::Testing::Ask;
using FwdFX::Testing::Edit;
using FwdFX::Testing::OptionsText;
using FwdFX::Testing::PlayerDocument;

constexpr const char* kGroup = "Shading Node Attributes";

struct TypeRow {
    const char* classId;
    const char* typeName;
    const char* ownGroup;
};
constexpr TypeRow kTypes[] = {
    {"6E0C1168-1C09-460B-A63C-0A811E0D5005", "Grid", "Grid Attributes"},
    {"A97B7544-1DC4-4A6B-B979-E1A75C104E98", "Gradient", "Gradient Attributes"},
    {"8FEC830D-D186-4945-BF2E-17BE0F0DA6DE", "Noise", "Noise Attributes"},
    {"CF93D34B-568B-497E-A1E3-11DBF393411C", "Fractal Noise", "Fractal Noise Attributes"},
    {"17ECC23A-930C-4FE1-990E-C7CA45A97EFD", "Texture", "Texture Attributes"},
    {"FE997FDB-14E0-4BEA-8A59-C91851CB460B", "Null", "Null Attributes"},
    {"A720A079-2B61-4506-928C-8C5F39607B6E", "Procedural", nullptr},
};

class FakeTexture : public Orvane::Core::BaseTexture {
public:
    int32_t GetTextureType() const override { return kTexture2D; }
    bool OnLostDevice() override { return true; }
    bool OnResetDevice() override { return true; }
};

FwdFX::FwdShadingNode* Make(PlayerDocument& document, const char* typeName)
{
    for (const TypeRow& row : kTypes)
        if (std::string(row.typeName) == typeName)
            return document.Create<FwdFX::FwdShadingNode>(row.classId);
    return nullptr;
}

std::string Options(FXBase::Node* node, const char* group, const char* name)
{
    Answer answer;
    Ask(node, FXBase::kInfoOptions, group, name, answer);
    EXPECT_TRUE(answer.answered) << name;
    return OptionsText(answer.request.m_options);
}

TEST(ShadingNodes, EachRowMakesItsTypeNamedAfterItWithTheSharedGroupAndAllPassesButOnGrid)
{
    PlayerDocument document;
    for (const TypeRow& row : kTypes) {
        SCOPED_TRACE(row.typeName);
        auto* node = document.Create<FwdFX::FwdShadingNode>(row.classId);
        ASSERT_NE(node, nullptr);
        EXPECT_STREQ(node->GetTypeName(), row.typeName);
        EXPECT_EQ(node->GetName(), std::string(row.typeName) + " Shading Node"); // the registry's row name
        EXPECT_EQ(node->GetEngineNode(), &node->GetShadingEngineNode());
        EXPECT_TRUE(node->GetEngineNode()->IsKindOf(Fwd::ShadingBaseNode::kTypeId));

        const bool procedural = row.ownGroup == nullptr;
        EXPECT_EQ(node->FindProperty(kGroup, "Mapping Type") != nullptr, !procedural);
        for (const char* name : {"Output Channel", "Blend Mode", "Shader Pass", "Blend Amount"})
            EXPECT_NE(node->FindProperty(kGroup, name), nullptr) << name;
        EXPECT_EQ(node->FindProperty(kGroup, "Shader Pass")->GetValueString(), "2");

        const bool grid = std::string(row.typeName) == "Grid";
        EXPECT_EQ(Options(node, kGroup, "Shader Pass"), grid ? "2=Pixel;" : "0=Vertex;1=Tessellation;2=Pixel;");
        EXPECT_EQ(Options(node, kGroup, "Blend Mode"),
                  "0=Replace;1=Add;2=Subtract;3=Multiply;4=Blend;5=Max;6=Min;7=Screen;");
        EXPECT_EQ(Options(node, kGroup, "Output Channel"),
                  "0=Colour RGBA;1=Colour RGB;2=Colour Alpha;3=Normal;4=Texture Coordinate;5=Position;");
        Answer widget;
        Ask(node, FXBase::kInfoWidget, kGroup, "Blend Mode", widget);
        EXPECT_EQ(widget.request.m_widget, FXBase::kWidgetDropDown);

        // Only the procedural type hides its transform.
        for (const char* group : {"Transform", "Inherit Transform Channels"}) {
            Answer visible;
            Ask(node, FXBase::kInfoVisible, group, "Position X", visible);
            EXPECT_EQ(visible.request.m_visible, !procedural) << group;
        }
        node->Release();
    }
}

TEST(ShadingNodes, MadeDirectlyEachTypeIsNamedAfterItself)
{
    FXBase::Effect* nodes[] = {new FwdFX::FwdGridShadingNode(),         new FwdFX::FwdGradientShadingNode(),
                               new FwdFX::FwdNoiseShadingNode(),        new FwdFX::FwdFractalNoiseShadingNode(),
                               new FwdFX::FwdTextureShadingNode(),      new FwdFX::FwdNullShadingNode(),
                               new FwdFX::FwdProceduralShadingNode()};
    for (size_t i = 0; i < std::size(nodes); ++i) {
        EXPECT_EQ(nodes[i]->GetName(), kTypes[i].typeName);
        EXPECT_EQ(nodes[i]->GetColour(), 0x808080u);
        nodes[i]->Release();
    }
}

TEST(ShadingNodes, TypeOptionListsAndOffsetAmountIsEnabledOnlyAboveNoiseType1)
{
    PlayerDocument document;
    const struct {
        const char* type;
        const char* group;
        const char* name;
        const char* options;
    } lists[] = {
        {"Grid", "Grid Attributes", "Dimension", "1=1D;2=2D;3=3D;"},
        {"Gradient", "Gradient Attributes", "Axis", "0=X;1=Y;2=Z;"},
        {"Fractal Noise", "Fractal Noise Attributes", "Noise Type",
         "0=FBM;1=Turbulence;2=Ridged Multifractal;3=Marble;"},
        {"Texture", "Texture Attributes", "Texture Channel", "0=RGBA;1=Red;2=Green;3=Blue;4=Alpha;5=RGB;6=Luminance;"},
        {"Null", "Null Attributes", "Swizzle Mask",
         "0=xyzw;1=x;2=y;3=z;4=w;5=xyz (biased);6=xyz (normalised biased);"},
        {"Noise", kGroup, "Mapping Type",
         "0=World Position;1=Object Local Position;2=View-Space Position;3=Texture Coordinate;4=World Normal;"},
    };
    for (const auto& l : lists) {
        auto* node = Make(document, l.type);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(Options(node, l.group, l.name), l.options) << l.type;
        node->Release();
    }

    auto* fractal = Make(document, "Fractal Noise");
    ASSERT_NE(fractal, nullptr);
    for (auto [type, enabled] : {std::pair{"0", false}, {"1", false}, {"2", true}, {"3", true}}) {
        Edit(fractal, "Fractal Noise Attributes", "Noise Type", type);
        Answer answer;
        Ask(fractal, FXBase::kInfoEnabled, "Fractal Noise Attributes", "Offset Amount", answer);
        EXPECT_TRUE(answer.answered);
        EXPECT_EQ(answer.request.m_enabled, enabled) << type;
    }
    fractal->Release();

    auto* texture = Make(document, "Texture");
    Answer resources;
    Ask(texture, FXBase::kInfoResourceTypes, "Texture Attributes", "Texture", resources);
    ASSERT_EQ(resources.request.m_resourceClassIds.GetCount(), 1u);
    EXPECT_STREQ(*resources.request.m_resourceClassIds.At(0), "D0A4CD06-9DB6-4a28-BF94-810233742698");
    texture->Release();
}

TEST(ShadingNodes, BindingCopiesIntegersUnchangedAndBindsEnvelopesUnderTheirEngineNames)
{
    PlayerDocument document;
    auto* grid = Make(document, "Grid");
    auto& gridEngine = static_cast<Fwd::GridShadingNode&>(grid->GetShadingEngineNode());
    // Defaults reach the engine at initialisation, overriding its own.
    EXPECT_EQ(gridEngine.m_dimension, 1);
    EXPECT_FLOAT_EQ(gridEngine.m_lineWidth.GetDefaultValue(), 0.1f);
    EXPECT_FLOAT_EQ(gridEngine.m_contrast.GetDefaultValue(), 0.5f);
    // A stored pass outside the grid's list still passes unchanged, as do the others.
    Edit(grid, kGroup, "Shader Pass", "0");
    Edit(grid, kGroup, "Blend Mode", "7");
    Edit(grid, kGroup, "Output Channel", "5");
    Edit(grid, kGroup, "Mapping Type", "4");
    Edit(grid, "Grid Attributes", "Dimension", "9");
    Edit(grid, kGroup, "Blend Amount", "0.25");
    EXPECT_EQ(gridEngine.m_shaderStage, 0);
    EXPECT_EQ(gridEngine.m_blendMode, 7);
    EXPECT_EQ(gridEngine.m_outputChannel, 5);
    EXPECT_EQ(gridEngine.m_mappingType, 4);
    EXPECT_EQ(gridEngine.m_dimension, 9);
    EXPECT_FLOAT_EQ(gridEngine.m_blendAmount.GetDefaultValue(), 0.25f);
    grid->Release();

    auto* noise = Make(document, "Noise");
    auto& noiseEngine = static_cast<Fwd::NoiseShadingNode&>(noise->GetShadingEngineNode());
    Edit(noise, "Noise Attributes", "Scale", "3.5");
    Edit(noise, "Noise Attributes", "Amount", "0.75");
    EXPECT_FLOAT_EQ(noiseEngine.m_noiseScale.GetDefaultValue(), 3.5f);
    EXPECT_FLOAT_EQ(noiseEngine.m_amount.GetDefaultValue(), 0.75f);
    noise->Release();

    auto* fractal = Make(document, "Fractal Noise");
    auto& fractalEngine = static_cast<Fwd::FractalNoiseShadingNode&>(fractal->GetShadingEngineNode());
    EXPECT_EQ(fractalEngine.m_octaves, 1);
    Edit(fractal, "Fractal Noise Attributes", "Offset Amount", "0.3");
    Edit(fractal, "Fractal Noise Attributes", "Scale", "2");
    Edit(fractal, "Fractal Noise Attributes", "Num Octaves", "40");
    Edit(fractal, "Fractal Noise Attributes", "Noise Type", "3");
    EXPECT_FLOAT_EQ(fractalEngine.m_offsetScale.GetDefaultValue(), 0.3f);
    EXPECT_FLOAT_EQ(fractalEngine.m_noiseScale.GetDefaultValue(), 2.0f);
    EXPECT_EQ(fractalEngine.m_octaves, 40); // the engine clamps when it builds code
    EXPECT_EQ(fractalEngine.GetOctaves(), 16);
    EXPECT_EQ(fractalEngine.m_noiseType, 3);
    fractal->Release();

    auto* gradient = Make(document, "Gradient");
    auto& gradientEngine = static_cast<Fwd::GradientShadingNode&>(gradient->GetShadingEngineNode());
    Edit(gradient, "Gradient Attributes", "Axis", "2");
    Edit(gradient, "Gradient Attributes", "Max Position", "4");
    EXPECT_EQ(gradientEngine.m_axis, 2);
    EXPECT_FLOAT_EQ(gradientEngine.m_maxPosition.GetDefaultValue(), 4.0f);
    gradient->Release();

    auto* null = Make(document, "Null");
    Edit(null, "Null Attributes", "Swizzle Mask", "6");
    EXPECT_EQ(static_cast<Fwd::NullShadingNode&>(null->GetShadingEngineNode()).m_swizzle, 6);
    null->Release();
}

TEST(ShadingNodes, TextureNodeHandsTheImageTextureOrNullAndBindsItsUVEnvelopes)
{
    PlayerDocument document;
    FXBase::ResourceManager* resources = document.Get().GetResourceManager();
    auto* still = new FakeTexture();
    auto* image = new FXBase::Image();
    image->SetId(3);
    ASSERT_TRUE(image->SetTexture(still));
    resources->AddResource(image);
    auto* other = new FXBase::Resource(4u);
    resources->AddResource(other);

    auto* node = Make(document, "Texture");
    auto& engine = static_cast<Fwd::TextureShadingNode&>(node->GetShadingEngineNode());
    EXPECT_EQ(engine.m_texture, nullptr);
    Edit(node, "Texture Attributes", "Texture", "3");
    EXPECT_EQ(engine.m_texture, still);
    EXPECT_EQ(engine.GetTexture(), still);
    Edit(node, "Texture Attributes", "Texture", "4"); // not an image
    EXPECT_EQ(engine.m_texture, nullptr);
    Edit(node, "Texture Attributes", "Texture", "0");
    EXPECT_EQ(engine.m_texture, nullptr);

    Edit(node, "Texture Attributes", "Texture Channel", "6");
    Edit(node, "Texture Attributes", "UV Scale Y", "2");
    Edit(node, "Texture Attributes", "UV Offset X", "0.5");
    Edit(node, "Texture Attributes", "Intensity", "3");
    EXPECT_EQ(engine.m_textureChannel, 6);
    EXPECT_FLOAT_EQ(engine.m_uvScaleY.GetDefaultValue(), 2.0f);
    EXPECT_FLOAT_EQ(engine.m_uvOffsetX.GetDefaultValue(), 0.5f);
    EXPECT_FLOAT_EQ(engine.m_intensity.GetDefaultValue(), 3.0f);
    for (const char* name : {"UV Scale X", "UV Scale Y", "UV Offset X", "UV Offset Y", "Intensity"})
        EXPECT_NE(engine.FindEnvelope(name), nullptr) << name;

    node->Release();
    image->Release();
    other->Release();
    still->Release();
}

TEST(ShadingNodes, EveryBindingRaisesTheCodeChangedFlagAndAnUnchangedFrameDoesNot)
{
    PlayerDocument document;
    auto* node = Make(document, "Gradient");
    Fwd::ShadingBaseNode& engine = node->GetShadingEngineNode();
    EXPECT_TRUE(engine.m_codeChanged); // from initialisation
    engine.m_codeChanged = false;
    node->Update(FXBase::UpdateContext());
    node->Update(FXBase::UpdateContext());
    EXPECT_FALSE(engine.m_codeChanged);
    Edit(node, "Gradient Attributes", "Power", "2");
    EXPECT_TRUE(engine.m_codeChanged);
    node->Release();
}

TEST(ShadingNodes, ATargetOfAnotherKindBindsTheOwnEngineNodeAndAnotherShadingKindTakesTheSharedPart)
{
    PlayerDocument document;
    auto* grid = Make(document, "Grid");
    auto& own = static_cast<Fwd::GridShadingNode&>(grid->GetShadingEngineNode());
    Edit(grid, kGroup, "Blend Mode", "3");
    Edit(grid, "Grid Attributes", "Dimension", "3");

    own.m_blendMode = 0;
    own.m_dimension = 0;
    own.m_codeChanged = false;
    Orvane::Scenegraph::Node other;
    grid->SyncEngineNode(&other);
    EXPECT_EQ(own.m_blendMode, 3);
    EXPECT_EQ(own.m_dimension, 3);
    EXPECT_TRUE(own.m_codeChanged);

    // A shading target of another kind takes the shared settings; it has no grid values.
    own.m_codeChanged = false;
    Fwd::NoiseShadingNode noise;
    grid->SyncEngineNode(&noise);
    EXPECT_EQ(noise.m_blendMode, 3);
    EXPECT_TRUE(noise.m_codeChanged);
    EXPECT_FALSE(own.m_codeChanged);

    Fwd::GridShadingNode target;
    grid->SyncEngineNode(&target);
    EXPECT_EQ(target.m_dimension, 3);
    grid->Release();
}

TEST(ShadingNodes, AStoredShaderPassOutsideTheGridListLoadsAndReachesTheEngine)
{
    PlayerDocument document;
    auto* node = dynamic_cast<FwdFX::FwdGridShadingNode*>(FwdFX::Testing::LoadSingleNode(
        document.Get(), kTypes[0].classId,
        "<GRP name=\"Shading Node Attributes\"><PRP name=\"Shader Pass\" propertyType=\"1\" numChannels=\"1\" "
        "value=\"0\"/></GRP>\n"));
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->FindProperty(kGroup, "Shader Pass")->GetValueString(), "0");
    EXPECT_EQ(node->GetShadingEngineNode().m_shaderStage, 0);
}

} // namespace ShadingNodesTests
