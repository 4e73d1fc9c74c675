// Material texture inputs: which connected node supplies a slot's texture (the last one
// that qualifies), how child selectors pick, and what a slot falls back to.
#include "fwd/ImagePlaneNode.h"
#include "fwd/MaterialTextureInputs.h"
#include "fwd/VideoProcessingBaseNode.h"
#include "resource/ObjectMaterialProperties.h"
#include "scenegraph/RenderContext.h"
#include "scenegraph/SelectInputNode.h"

#include <gtest/gtest.h>

namespace MaterialTextureInputsTests {

namespace Fwd = Orvane::Fwd;
namespace Core = Orvane::Core;
namespace Scenegraph = Orvane::Scenegraph;
using Group = Orvane::OrvaneResource::ObjectMaterialProperties;

// Stand-in textures: the group only stores the pointers.
Core::BaseTexture* FakeTexture(uintptr_t n) { return reinterpret_cast<Core::BaseTexture*>(n * 0x100); }

class Plane : public Fwd::ImagePlaneNode {
public:
    explicit Plane(uintptr_t n)
        : m_image(FakeTexture(n))
    {
        SetEndTime(10.0);
    }
    Core::BaseTexture* GetTexture() const override { return m_image; }
    Core::BaseTexture* m_image;
};

class Video : public Fwd::VideoProcessingBaseNode {
public:
    Video() { SetEndTime(10.0); }
    bool CreateMipMappedOutput() override
    {
        ++m_mipMaps;
        return false;
    }
    int m_mipMaps = 0;
};

class Selector : public Scenegraph::SelectInputNode {
public:
    Selector() { SetEndTime(10.0); }
    ~Selector() override { m_inputs.DisconnectAll(); }
};

class MaterialTextureInputsTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        for (uint32_t i = 0; i < Group::kTextureInputCount; ++i)
            m_group.GetTextureInput(static_cast<Group::TextureInput>(i)).DisconnectAll();
    }
    Core::NodeInput& Colour() { return m_group.GetTextureInput(Group::kColourTextureInput); }
    Core::BaseTexture* ColourTexture() const { return m_group.m_textures[Group::kColourTexture]; }

    Group m_group;
    Scenegraph::RenderContext m_context;
};

TEST_F(MaterialTextureInputsTest, TheLastQualifyingConnectionWins)
{
    Plane first(1), second(2);
    Colour().Connect(&first);
    Colour().Connect(&second);
    m_context.m_time = 1.0f;

    Fwd::ResolveMaterialTextureInputs(&m_context, m_group);
    EXPECT_EQ(ColourTexture(), FakeTexture(2));

    // Not active at the context's time: the first one supplies.
    second.SetStartTime(5.0);
    Fwd::ResolveMaterialTextureInputs(&m_context, m_group);
    EXPECT_EQ(ColourTexture(), FakeTexture(1));
    // Without a context only the enabled state counts.
    Fwd::ResolveMaterialTextureInputs(nullptr, m_group);
    EXPECT_EQ(ColourTexture(), FakeTexture(2));

    // Disabled: passed over.
    second.m_flags &= ~Core::BaseNode::kFlagActive;
    Fwd::ResolveMaterialTextureInputs(nullptr, m_group);
    EXPECT_EQ(ColourTexture(), FakeTexture(1));
}

TEST_F(MaterialTextureInputsTest, SelectorsPickByTheirIndexAndThePickIsTestedAgain)
{
    Plane a(1), b(2), c(3);
    Selector selector;
    selector.GetInputsInput().Connect(&a);
    selector.GetInputsInput().Connect(&b);
    selector.GetInputsInput().Connect(&c);
    m_group.GetTextureInput(Group::kNormalMapInput).Connect(&selector);
    m_context.m_time = 1.0f;

    const struct {
        float index;
        Core::BaseTexture* expected;
    } cases[] = {
        {1.9995f, FakeTexture(3)}, // 1.9995 + 0.001 reaches the third input
        {0.0f, FakeTexture(1)},
        {3.0f, nullptr},  // outside the inputs: nothing qualifies
        {-0.5f, FakeTexture(1)}, // truncation towards zero
        {-1.5f, nullptr},
    };
    for (const auto& c : cases) {
        selector.GetIndexEnvelope().m_value = c.index;
        Fwd::ResolveMaterialTextureInputs(&m_context, m_group);
        EXPECT_EQ(m_group.m_textures[Group::kNormalMap], c.expected) << c.index;
    }

    // A picked node that is not active is passed over like a direct connection.
    selector.GetIndexEnvelope().m_value = 0.0f;
    a.SetStartTime(5.0);
    Fwd::ResolveMaterialTextureInputs(&m_context, m_group);
    EXPECT_EQ(m_group.m_textures[Group::kNormalMap], nullptr);
}

TEST_F(MaterialTextureInputsTest, AnEmptySlotFallsBackToItsDefaultAndVideoSourcesAreMarkedUsed)
{
    m_group.m_defaultTextures[Group::kColourTexture] = FakeTexture(7);
    Video video; // no output yet: supplies null, but is asked for one
    Colour().Connect(&video);
    Fwd::ResolveMaterialTextureInputs(nullptr, m_group);
    EXPECT_EQ(ColourTexture(), FakeTexture(7));
    EXPECT_EQ(video.m_outputRequested, 1);
    EXPECT_EQ(video.m_mipMaps, 0);

    // A later node that supplies nothing still replaces an earlier candidate.
    Plane plane(4);
    Colour().DisconnectAll();
    Colour().Connect(&plane);
    Colour().Connect(&video);
    Fwd::ResolveMaterialTextureInputs(nullptr, m_group);
    EXPECT_EQ(ColourTexture(), FakeTexture(7));
}

} // namespace MaterialTextureInputsTests
