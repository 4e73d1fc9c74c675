#include "scenegraph/BaseResourceModifierNode.h"
#include "scenegraph/ColourNode.h"
#include "scenegraph/ExposedTexture.h"
#include "scenegraph/RenderContext.h"
#include "scenegraph/TextureResourceModifierNode.h"

#include "Core/Renderer/BaseTexture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ResourceModifierNodesTests {

using namespace Orvane;
using Scenegraph::ExposedResource;
using Scenegraph::ExposedShader;
using Scenegraph::ExposedTexture;
using Scenegraph::RenderContext;
using Scenegraph::TextureResourceModifierNode;

namespace {

class FakeTexture : public Core::BaseTexture {
public:
    int32_t GetTextureType() const override { return kTexture2D; }
    bool OnLostDevice() override { return true; }
    bool OnResetDevice() override { return true; }
};

// Textures live by their reference count: the test holds one reference each.
struct Textures {
    Textures() { for (auto*& t : m_textures) t = new FakeTexture(); }
    ~Textures() { for (auto* t : m_textures) t->Release(); }
    FakeTexture* operator[](int i) const { return m_textures[i]; }
    FakeTexture* m_textures[3];
};

std::vector<std::string> EnvelopeNames(Scenegraph::BaseNode& node, std::vector<float>* defaults = nullptr)
{
    Scenegraph::Envelope* buffer[16];
    Scenegraph::EnvelopeList list(buffer, 16);
    node.GetEnvelopes(list);
    std::vector<std::string> names;
    for (uint32_t i = 0; i < list.GetStoredCount(); ++i) {
        names.emplace_back(list.At(i)->m_name);
        if (defaults)
            defaults->push_back(list.At(i)->GetDefaultValue());
    }
    return names;
}

void SetValue(Scenegraph::Envelope& envelope, float value)
{
    envelope.SetDefaultValue(value);
    envelope.Evaluate(0.0f);
}

} // namespace

TEST(ResourceModifierNodesTest, TypeIdsAndKinds)
{
    Scenegraph::BaseResourceModifierNode base;
    TextureResourceModifierNode replace;
    Scenegraph::ColourNode colour;
    EXPECT_EQ(base.GetTypeId(), 709u);
    EXPECT_EQ(replace.GetTypeId(), 709u * 1487u);
    EXPECT_TRUE(replace.IsKindOf(Scenegraph::BaseResourceModifierNode::kTypeId));
    EXPECT_FALSE(base.IsKindOf(TextureResourceModifierNode::kTypeId));
    // The colour node is of the colour sources' kind and adds no prime of its own.
    EXPECT_EQ(colour.GetTypeId(), 619u);
    EXPECT_TRUE(colour.IsKindOf(Scenegraph::BaseColourModifierNode::kTypeId));
}

TEST(ResourceModifierNodesTest, ReplaceTextureListsItsEnvelopesAndTexture)
{
    TextureResourceModifierNode node;
    std::vector<float> defaults;
    EXPECT_EQ(EnvelopeNames(node, &defaults), (std::vector<std::string>{"Blend", "Brightness", "Contrast"}));
    EXPECT_EQ(defaults, (std::vector<float>{1.0f, 1.0f, 1.0f}));

    Scenegraph::AnimatedObject* buffer[4];
    Scenegraph::AnimatedObjectList objects(buffer, 4);
    EXPECT_EQ(node.GetAnimatedObjects(objects), 1u);
    EXPECT_EQ(objects.At(0), &node.GetExposedTexture());
    EXPECT_EQ(node.GetExposedTexture().GetName(), "Texture");
    EXPECT_EQ(node.GetTexture(), nullptr);
}

TEST(ResourceModifierNodesTest, ExposedTextureStartsEachFrameFromItsDefault)
{
    Textures t;
    ExposedTexture slot("Diffuse");
    EXPECT_EQ(slot.GetType(), ExposedResource::kTypeTexture);
    slot.SetDefaultTexture(t[0]);
    slot.SetCurrentTexture(t[1]);
    slot.SetAnimationTime(2.0f);
    EXPECT_EQ(slot.GetCurrentTexture(), t[0]);
}

TEST(ResourceModifierNodesTest, ReplaceTextureOffersItsTextureToExposedTexturesOnly)
{
    RenderContext context;
    Textures t;
    FakeTexture* own = t[0];
    FakeTexture* replacement = t[1];

    TextureResourceModifierNode node;
    ExposedTexture target("Diffuse");
    target.SetDefaultTexture(own);
    target.SetAnimationTime(0.0f);

    // Without a texture of its own the target keeps what it has.
    node.ApplyToResource(&target, context);
    EXPECT_EQ(target.GetCurrentTexture(), own);

    // The node's texture is refreshed from its default before it is offered.
    node.SetTexture(replacement);
    node.ApplyToResource(&target, context);
    EXPECT_EQ(target.GetCurrentTexture(), replacement);
    EXPECT_EQ(target.GetDefaultTexture(), own);

    // A shader slot and a missing target are left alone.
    ExposedShader shader("Shader");
    node.ApplyToResource(&shader, context);
    EXPECT_EQ(shader.GetValue(), nullptr);
    node.ApplyToResource(nullptr, context);

    // The base offers nothing.
    Scenegraph::BaseResourceModifierNode base;
    target.SetAnimationTime(0.0f);
    base.ApplyToResource(&target, context);
    EXPECT_EQ(target.GetCurrentTexture(), own);
}

TEST(ResourceModifierNodesTest, ColourNodeScalesRgbByBrightness)
{
    Scenegraph::ColourNode node;
    std::vector<float> defaults;
    EXPECT_EQ(EnvelopeNames(node, &defaults),
              (std::vector<std::string>{"Colour R", "Colour G", "Colour B", "Colour A", "Colour", "Brightness"}));
    EXPECT_EQ(defaults[0], 1.0f);
    EXPECT_EQ(defaults[3], 1.0f);
    EXPECT_EQ(defaults[5], 1.0f);
    EXPECT_NE(node.FindEnvelope("Colour"), nullptr);

    SetValue(node.GetChannelEnvelope(0), 0.2f);
    SetValue(node.GetChannelEnvelope(1), 0.4f);
    SetValue(node.GetChannelEnvelope(2), 0.5f);
    SetValue(node.GetChannelEnvelope(3), 0.6f);
    SetValue(node.GetBrightnessEnvelope(), 2.0f);
    Core::Colour c;
    node.GetColour(c);
    EXPECT_FLOAT_EQ(c.r, 0.4f);
    EXPECT_FLOAT_EQ(c.g, 0.8f);
    EXPECT_FLOAT_EQ(c.b, 1.0f);
    EXPECT_FLOAT_EQ(c.a, 0.6f); // alpha is not brightened
}

TEST(ResourceModifierNodesTest, ColourNodeFeedsColourEnvelopesAndFollowsItsOwnSource)
{
    RenderContext context;
    context.m_globalTime = 1.0;

    // An upstream colour source drives the node's "Colour" envelope, hence its channels.
    Scenegraph::BaseColourModifierNode upstream;
    upstream.SetEndTime(10.0);
    upstream.m_outputColour = Core::Colour(0.1f, 0.2f, 0.3f, 0.4f);

    Scenegraph::ColourNode node;
    node.SetEndTime(10.0);
    node.GetBrightnessEnvelope().SetDefaultValue(0.5f);
    node.GetChannelEnvelope(0).SetDefaultValue(0.9f);
    node.GetColourEnvelope().GetInput().Connect(&upstream);
    node.EvaluateEnvelopes(context, 1.0, 0);

    // A consumer's colour envelope reads the node as a colour source.
    Scenegraph::Envelope r, g, b, a;
    Scenegraph::ColourEnvelope consumer;
    consumer.SetChannelEnvelopes(&r, &g, &b, &a);
    consumer.GetInput().Connect(&node);
    consumer.ApplyInputs(context, nullptr, 0.0f, 0.0f, 0);
    EXPECT_FLOAT_EQ(consumer.GetColour().r, 0.05f);
    EXPECT_FLOAT_EQ(consumer.GetColour().g, 0.1f);
    EXPECT_FLOAT_EQ(consumer.GetColour().b, 0.15f);
    EXPECT_FLOAT_EQ(consumer.GetColour().a, 0.4f);
}

} // namespace ResourceModifierNodesTests
