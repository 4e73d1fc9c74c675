#include "resource/SubMaterial.h"
#include "resource/TextureBlenderNode.h"

#include "Core/Renderer/BaseTexture.h"
#include "scenegraph/BaseRenderManager.h"
#include "scenegraph/ExposedTexture.h"
#include "scenegraph/Node.h"
#include "scenegraph/RenderContext.h"
#include "scenegraph/TextureResourceModifierNode.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace TextureBlenderNodeTests {

using namespace Orvane;
using OrvaneResource::TextureBlenderNode;
using Scenegraph::RenderContext;
using Scenegraph::TextureResourceModifierNode;

namespace {

class FakeTexture : public Core::BaseTexture {
public:
    int32_t GetTextureType() const override { return kTexture2D; }
    bool OnLostDevice() override { return true; }
    bool OnResetDevice() override { return true; }
};

struct BlendCall {
    Core::BaseTexture* a;
    Core::BaseTexture* b;
    float amount;
    float brightnessA;
    float brightnessB;
};

// Records what it is asked to blend and keeps texture A as its result.
class RecordingBlender : public TextureBlenderNode {
public:
    RecordingBlender() { SetEndTime(10.0); }
    void BlendTextures(RenderContext&, Core::BaseTexture* a, Core::BaseTexture* b, float amount, float brightnessA,
                       float brightnessB) override
    {
        m_calls.push_back({a, b, amount, brightnessA, brightnessB});
        m_blendedTexture = a;
    }
    std::vector<BlendCall> m_calls;
};

// Records the lightmap texture the context holds when it is updated.
class Probe : public Scenegraph::Node {
public:
    void Update(Scenegraph::BaseNode*, RenderContext* context, Scenegraph::BaseRenderManager*) override
    {
        m_seen = context->m_projectedLightmap;
        ++m_visits;
    }
    Core::BaseTexture* m_seen = nullptr;
    int m_visits = 0;
};

// A "Replace Texture" node active at global time 1 with a texture and its values.
std::unique_ptr<TextureResourceModifierNode> MakeReplace(Core::BaseTexture* texture, float blend, float brightness)
{
    auto node = std::make_unique<TextureResourceModifierNode>();
    node->SetEndTime(10.0);
    node->SetTexture(texture);
    node->GetBlendEnvelope().SetDefaultValue(blend);
    node->GetBlendEnvelope().Evaluate(0.0f);
    node->GetBrightnessEnvelope().SetDefaultValue(brightness);
    node->GetBrightnessEnvelope().Evaluate(0.0f);
    return node;
}

class TextureBlenderNodeTest : public ::testing::Test {
protected:
    TextureBlenderNodeTest()
    {
        m_context.m_time = m_context.m_secondTime = m_context.m_globalTime = 1.0;
        m_manager = new Scenegraph::BaseRenderManager();
        for (auto*& texture : m_textures)
            texture = new FakeTexture();
    }
    ~TextureBlenderNodeTest() override
    {
        for (auto* texture : m_textures)
            texture->Release();
        m_manager->Release();
    }

    RenderContext m_context;
    Scenegraph::BaseRenderManager* m_manager;
    // The last two stand in for the parent's lightmap and an exposed slot's own texture.
    FakeTexture* m_textures[5];
};

} // namespace

TEST_F(TextureBlenderNodeTest, TypeIdInputsAndEnvelopes)
{
    RecordingBlender node;
    // The prime stands over the root's id, not over the resource modifier's.
    EXPECT_EQ(node.GetTypeId(), 1471u);
    EXPECT_FALSE(node.IsKindOf(Scenegraph::BaseResourceModifierNode::kTypeId));

    Core::NodeInput* inputs[8];
    Scenegraph::InputList list(inputs, 8);
    node.GetInputs(list);
    ASSERT_GE(list.GetStoredCount(), 2u);
    EXPECT_STREQ(list.At(0)->GetName(), "Textures");
    EXPECT_STREQ(list.At(1)->GetName(), "Projection Camera");
    EXPECT_TRUE(node.GetTexturesInput().AcceptsType(TextureResourceModifierNode::kTypeId));
    EXPECT_FALSE(node.GetTexturesInput().AcceptsType(Scenegraph::BaseResourceModifierNode::kTypeId));
    EXPECT_TRUE(node.GetProjectionCameraInput().AcceptsType(5));

    Scenegraph::Envelope* envelopes[4];
    Scenegraph::EnvelopeList envelopeList(envelopes, 4);
    ASSERT_EQ(node.GetEnvelopes(envelopeList), 2u);
    EXPECT_STREQ(envelopeList.At(0)->m_name, "Brightness");
    EXPECT_STREQ(envelopeList.At(1)->m_name, "Contrast");
    EXPECT_EQ(envelopeList.At(0)->GetDefaultValue(), 1.0f);
    EXPECT_EQ(envelopeList.At(1)->GetDefaultValue(), 1.0f);

    EXPECT_EQ(node.m_applyMode, TextureBlenderNode::kApplyColourMap);
    EXPECT_EQ(node.GetBlendedTexture(), nullptr);
    EXPECT_EQ(node.GetTextureProjection(), Core::Matrix4());
}

TEST_F(TextureBlenderNodeTest, SubmitTakesTheLastTwoUsableReplaceTextures)
{
    FakeTexture* const* t = m_textures;
    struct Input {
        int texture; // -1: none
        float blend;
        float brightness;
    };
    struct Case {
        const char* name;
        std::vector<Input> inputs;
        BlendCall expected;
    };
    const Case cases[] = {
        {"two", {{0, 0.5f, 0.3f}, {1, 0.7f, 0.9f}}, {t[0], t[1], 0.7f, 0.3f, 0.9f}},
        {"tiny blend ignored", {{0, 0.0001f, 0.3f}, {1, 0.7f, 0.9f}}, {t[1], nullptr, 1.0f, 0.9f, 0.9f}},
        {"zero blend ignored", {{0, 0.5f, 0.3f}, {1, 0.0f, 0.9f}}, {t[0], nullptr, 1.0f, 0.3f, 0.3f}},
        {"three drop the first", {{0, 0.5f, 0.2f}, {1, 0.6f, 0.4f}, {2, 0.8f, 0.6f}}, {t[1], t[2], 0.8f, 0.4f, 0.6f}},
        {"no texture ignored", {{0, 0.5f, 0.3f}, {-1, 0.7f, 0.9f}}, {t[0], nullptr, 1.0f, 0.3f, 0.3f}},
        {"nothing connected", {}, {nullptr, nullptr, 1.0f, 1.0f, 1.0f}},
        {"nothing usable", {{-1, 0.5f, 0.3f}}, {nullptr, nullptr, 1.0f, 1.0f, 1.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingBlender blender;
        std::vector<std::unique_ptr<TextureResourceModifierNode>> nodes;
        for (const Input& in : c.inputs) {
            nodes.push_back(MakeReplace(in.texture < 0 ? nullptr : t[in.texture], in.blend, in.brightness));
            blender.GetTexturesInput().Connect(nodes.back().get());
        }
        blender.Submit(m_context, *m_manager);
        ASSERT_EQ(blender.m_calls.size(), 1u);
        const BlendCall& got = blender.m_calls[0];
        EXPECT_EQ(got.a, c.expected.a);
        EXPECT_EQ(got.b, c.expected.b);
        EXPECT_FLOAT_EQ(got.amount, c.expected.amount);
        EXPECT_FLOAT_EQ(got.brightnessA, c.expected.brightnessA);
        EXPECT_FLOAT_EQ(got.brightnessB, c.expected.brightnessB);
    }
}

TEST_F(TextureBlenderNodeTest, SubmitSkipsUnusableConnections)
{
    FakeTexture* const* t = m_textures;
    RecordingBlender blender;
    auto usable = MakeReplace(t[0], 0.5f, 0.5f);
    auto inactive = MakeReplace(t[1], 0.5f, 0.5f);
    inactive->m_flags &= ~Core::BaseNode::kFlagActive;
    auto disabled = MakeReplace(t[1], 0.5f, 0.5f);
    disabled->m_enabled = 0;
    auto later = MakeReplace(t[1], 0.5f, 0.5f);
    later->SetStartTime(5.0); // its time bars start after the context's time
    Scenegraph::Node other;
    other.SetEndTime(10.0);
    for (Core::BaseNode* node : {static_cast<Core::BaseNode*>(usable.get()), static_cast<Core::BaseNode*>(inactive.get()),
                                 static_cast<Core::BaseNode*>(disabled.get()), static_cast<Core::BaseNode*>(later.get()),
                                 static_cast<Core::BaseNode*>(&other)})
        blender.GetTexturesInput().Connect(node);
    blender.Submit(m_context, *m_manager);
    ASSERT_EQ(blender.m_calls.size(), 1u);
    EXPECT_EQ(blender.m_calls[0].a, t[0]);
    EXPECT_EQ(blender.m_calls[0].b, nullptr);
    EXPECT_EQ(blender.m_calls[0].amount, 1.0f);
}

TEST_F(TextureBlenderNodeTest, LightmapModesHoldForTheSubtreeOnly)
{
    FakeTexture* parentTexture = m_textures[3];
    FakeTexture* const* t = m_textures;
    RecordingBlender blender;
    auto replace = MakeReplace(t[0], 1.0f, 1.0f);
    blender.GetTexturesInput().Connect(replace.get());
    Probe probe;
    blender.AddChild(&probe);

    struct Case {
        int32_t mode;
        bool active;
        Core::BaseTexture* seen;
        size_t blends;
    };
    const Case cases[] = {
        {TextureBlenderNode::kApplyColourMap, true, parentTexture, 1},
        {TextureBlenderNode::kApplyDiffuseLightmap, true, t[0], 1},
        {TextureBlenderNode::kApplyDiffuseProjectedLightmap, true, nullptr, 1},
        {TextureBlenderNode::kApplyDiffuseLightmap, false, parentTexture, 0},
        {TextureBlenderNode::kApplyDiffuseProjectedLightmap, false, parentTexture, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode * 2 + c.active);
        blender.m_calls.clear();
        blender.m_applyMode = c.mode;
        if (c.active)
            blender.m_flags |= Core::BaseNode::kFlagActive;
        else
            blender.m_flags &= ~Core::BaseNode::kFlagActive;
        m_context.m_projectedLightmap = parentTexture;
        blender.Submit(m_context, *m_manager);
        EXPECT_EQ(blender.m_calls.size(), c.blends);
        probe.m_visits = 0;
        blender.UpdateChildren(nullptr, &m_context, m_manager);
        EXPECT_EQ(probe.m_visits, 1);
        EXPECT_EQ(probe.m_seen, c.seen);
        EXPECT_EQ(m_context.m_projectedLightmap, parentTexture);
    }
    blender.RemoveAllChildren();
}

TEST_F(TextureBlenderNodeTest, ApplyToResourceOffersTheBlendToTexturesOnly)
{
    FakeTexture* own = m_textures[4];
    FakeTexture* const* t = m_textures;
    RecordingBlender blender;
    Scenegraph::ExposedTexture slot("Diffuse");
    slot.SetDefaultTexture(own);
    slot.SetAnimationTime(0.0f);

    // Nothing blended yet: the slot keeps its texture.
    blender.ApplyToResource(&slot, m_context);
    EXPECT_EQ(slot.GetCurrentTexture(), own);

    auto replace = MakeReplace(t[2], 1.0f, 1.0f);
    blender.GetTexturesInput().Connect(replace.get());
    blender.Submit(m_context, *m_manager);
    ASSERT_EQ(blender.GetBlendedTexture(), t[2]);
    blender.ApplyToResource(&slot, m_context);
    EXPECT_EQ(slot.GetCurrentTexture(), t[2]);

    Scenegraph::ExposedShader shader("Shader");
    blender.ApplyToResource(&shader, m_context);
    EXPECT_EQ(shader.GetValue(), nullptr);
    EXPECT_EQ(shader.GetType(), 2);
    blender.ApplyToResource(nullptr, m_context);
}

namespace {
int g_freedSubMaterials = 0;
class CountedSubMaterial : public OrvaneResource::SubMaterial {
public:
    ~CountedSubMaterial() override { ++g_freedSubMaterials; }
};
} // namespace

TEST(SubMaterialTest, FreedByItsLastRelease)
{
    g_freedSubMaterials = 0;
    auto* record = new CountedSubMaterial();
    EXPECT_EQ(record->GetRefCount(), 1u);
    record->AddRef();
    EXPECT_EQ(record->Release(), 1u);
    EXPECT_EQ(g_freedSubMaterials, 0);
    EXPECT_EQ(record->Release(), 0u);
    EXPECT_EQ(g_freedSubMaterials, 1);

    // A plain record created and released once is freed (the leak check would see it).
    OrvaneResource::SubMaterial* plain = new OrvaneResource::SubMaterial();
    EXPECT_EQ(plain->Release(), 0u);
}

} // namespace TextureBlenderNodeTests
