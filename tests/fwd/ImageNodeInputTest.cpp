// Image node inputs: child selectors (picking, chains, cycles, activity), the texture each
// image kind supplies to GetFirstTexture and EvaluateTexture, motion sources, depth with
// its placement, and marking the sources used.
#include "FwdGpuTest.h"

#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/Texture.h"
#include "fwd/BaseGeneratorNode.h"
#include "fwd/BasePostProcessNode.h"
#include "fwd/ColourRampNode.h"
#include "fwd/FieldNode.h"
#include "fwd/Image2DNode.h"
#include "fwd/ImagePlaneNode.h"
#include "fwd/NodeInput.h"
#include "fwd/RenderContext.h"
#include "fwd/RenderToTextureNode.h"
#include "fwd/VideoProcessingBaseNode.h"
#include "fwd/VisionResultNodes.h"
#include "scenegraph/SelectInputNode.h"

#include <gtest/gtest.h>

#include <cstring>

namespace ImageNodeInputTests {

namespace Fwd = Orvane::Fwd;
namespace Core = Orvane::Core;
namespace D3D11 = Orvane::D3D11;
namespace Scenegraph = Orvane::Scenegraph;

class VideoNode : public Fwd::VideoProcessingBaseNode {
public:
    VideoNode() { SetEndTime(100.0); }
    bool CreateMipMappedOutput() override
    {
        ++m_mipMaps;
        return false;
    }
    int m_mipMaps = 0;
};

class GeneratorNode : public Fwd::BaseGeneratorNode {
public:
    GeneratorNode() { SetEndTime(100.0); }
    bool CreateMipMappedOutput() override
    {
        ++m_mipMaps;
        return true;
    }
    int m_mipMaps = 0;
};

class RampNode : public Fwd::ColourRampNode {
public:
    void UpdateRampTextures() override { ++m_updates; }
    int m_updates = 0;
};

class Selector : public Scenegraph::SelectInputNode {
public:
    Selector() { SetEndTime(100.0); }
    void Pick(float index) { m_indexEnvelope.m_value = index; }
    void Connect(Core::BaseNode* node) { m_inputs.Connect(node); }
    ~Selector() override { m_inputs.DisconnectAll(); }
};

bool Same(const Core::Matrix4& a, const Core::Matrix4& b) { return std::memcmp(&a, &b, sizeof(a)) == 0; }

class ImageNodeInputTest : public Orvane::Test::FwdGpuTest {
protected:
    void TearDown() override
    {
        m_input.DisconnectAll();
        for (D3D11::Texture* t : m_textures)
            if (t)
                t->Release();
        for (D3D11::RenderTarget* t : m_targets)
            if (t)
                Cache()->UnlockRenderTarget(t);
        Orvane::Test::FwdGpuTest::TearDown();
    }
    D3D11::Texture* NewTexture() { return m_textures[m_textureCount++] = new D3D11::Texture(); }
    // A small target from the cache, given back at the end.
    D3D11::RenderTarget* NewTarget()
    {
        D3D11::RenderTarget* target = Cache()->LockRenderTarget(8, 8, 28, 1);
        EXPECT_NE(target, nullptr);
        m_targets[m_targetCount++] = target;
        return target;
    }

    D3D11::RenderTarget* m_targets[8] = {};
    uint32_t m_targetCount = 0;

    Fwd::ImageNodeInput m_input{"Image", 1000};
    Fwd::RenderContext m_context;
    D3D11::Texture* m_textures[8] = {};
    uint32_t m_textureCount = 0;
};

TEST_F(ImageNodeInputTest, SelectorsPickTheTruncatedIndex)
{
    Fwd::ImagePlaneNode planes[3];
    Selector selector;
    for (Fwd::ImagePlaneNode& plane : planes) {
        plane.m_texture = NewTexture();
        selector.Connect(&plane);
    }
    struct Case {
        float index;
        int picked; // -1: nothing
    };
    const Case cases[] = {{1.9995f, 2}, {-0.5f, 0}, {-1.5f, -1}, {0.0f, 0}, {2.9995f, -1}, {1.4f, 1}};
    for (const Case& c : cases) {
        selector.Pick(c.index);
        EXPECT_EQ(Fwd::NodeInput::FollowSelectors(&selector), c.picked < 0 ? nullptr : &planes[c.picked])
            << c.index;
    }
    m_input.Connect(&selector);
    selector.Pick(1.9995f);
    EXPECT_EQ(Fwd::NodeInput::GetFirstTexture(m_input), planes[2].m_texture);
    selector.Pick(-1.5f);
    EXPECT_EQ(Fwd::NodeInput::GetFirstTexture(m_input), nullptr);
}

TEST_F(ImageNodeInputTest, ChainsAreFollowedAndCyclesYieldNothing)
{
    Fwd::ImagePlaneNode plane;
    plane.m_texture = NewTexture();
    Selector inner, outer;
    inner.Connect(&plane);
    outer.Connect(&inner);
    m_input.Connect(&outer);
    EXPECT_EQ(Fwd::NodeInput::FollowSelectors(&outer), &plane);
    EXPECT_EQ(Fwd::NodeInput::GetFirstTexture(m_input), plane.m_texture);
    EXPECT_EQ(Fwd::NodeInput::EvaluateTexture(m_input, 0, m_context), plane.m_texture);

    // inner picks outer, outer picks inner: the walk stops where it met a selector again.
    inner.Connect(&outer);
    inner.Pick(1.0f);
    EXPECT_EQ(Fwd::NodeInput::FollowSelectors(&outer), nullptr);
    EXPECT_EQ(Fwd::NodeInput::GetFirstTexture(m_input), nullptr);
    EXPECT_EQ(Fwd::NodeInput::EvaluateTexture(m_input, 0, m_context), nullptr);
    EXPECT_EQ(Fwd::NodeInput::FindSourceTexture(m_input, m_context), nullptr);
    // A selector that picks itself.
    Selector self;
    self.Connect(&self);
    EXPECT_EQ(Fwd::NodeInput::FollowSelectors(&self), nullptr);
}

TEST_F(ImageNodeInputTest, AnInactiveSelectorIsSkippedForTexturesAndFollowedForSources)
{
    Fwd::FieldNode field;
    field.SetEndTime(100.0);
    D3D11::RenderTarget* output = NewTarget();
    D3D11::RenderTarget* velocity = NewTarget();
    field.m_outputTarget = output;
    field.m_velocityTarget = velocity;
    Selector selector;
    selector.Connect(&field);
    m_input.Connect(&selector);
    EXPECT_EQ(Fwd::NodeInput::GetFirstTexture(m_input), output->GetTexture());
    selector.m_flags &= ~Core::BaseNode::kFlagActive;
    EXPECT_EQ(Fwd::NodeInput::GetFirstTexture(m_input), nullptr);
    EXPECT_EQ(Fwd::NodeInput::EvaluateTexture(m_input, 0, m_context), nullptr);
    EXPECT_EQ(Fwd::NodeInput::FindSourceTexture(m_input, m_context), velocity->GetTexture());
    // The reached node must be active at the time.
    m_context.m_time = 200.0;
    EXPECT_EQ(Fwd::NodeInput::FindSourceTexture(m_input, m_context), nullptr);

    // A field places its output with its transform.
    m_context.m_time = 0.0;
    selector.m_flags |= Core::BaseNode::kFlagActive;
    field.m_world.SetTranslation(0.0f, 3.0f, 0.0f);
    Core::Matrix4 transform;
    uint8_t placed = 0;
    EXPECT_EQ(Fwd::NodeInput::EvaluateTexture(m_input, 0, m_context, &transform, &placed), output->GetTexture());
    EXPECT_TRUE(Same(transform, field.m_world));
    EXPECT_EQ(placed, 1);
}

TEST_F(ImageNodeInputTest, RenderToTextureGivesItsOutputAndItsLayersMotion)
{
    Fwd::RenderToTextureNode node;
    node.SetEndTime(100.0);
    Fwd::ImagePlaneNode plane;
    plane.m_texture = NewTexture();
    m_input.Connect(&node);
    m_input.Connect(&plane);
    // Without an output yet it still decides.
    EXPECT_EQ(Fwd::NodeInput::GetFirstTexture(m_input), nullptr);
    D3D11::RenderTarget* motion = NewTarget();
    node.GetRenderLayer().m_motionBuffer = motion;
    m_input.DisconnectAll();
    m_input.Connect(&node);
    EXPECT_EQ(Fwd::NodeInput::FindSourceTexture(m_input, m_context), motion->GetTexture());
    node.GetRenderLayer().m_motionBuffer = nullptr; // the fixture gives it back
}

TEST_F(ImageNodeInputTest, FirstTextureCases)
{
    Fwd::ImagePlaneNode plane;
    plane.m_texture = NewTexture();
    GeneratorNode withoutOutput, withOutput;
    withOutput.m_mipMappedOutput = NewTexture();
    Fwd::ImagePlaneNode inactive;
    inactive.m_texture = NewTexture();
    inactive.m_flags &= ~Core::BaseNode::kFlagActive;

    // [inactive node, generator without output, image plane]: the image plane's.
    m_input.Connect(&inactive);
    m_input.Connect(&withoutOutput);
    m_input.Connect(&plane);
    EXPECT_EQ(Fwd::NodeInput::GetFirstTexture(m_input), plane.m_texture);
    m_input.DisconnectAll();

    // [image plane without texture, generator with output]: the image plane decides.
    plane.m_texture = nullptr;
    m_input.Connect(&plane);
    m_input.Connect(&withOutput);
    EXPECT_EQ(Fwd::NodeInput::GetFirstTexture(m_input), nullptr);
    m_input.DisconnectAll();

    // A video-processing node without output moves on; a texture ramp prefers its image.
    VideoNode video;
    Fwd::ColourTextureRampNode textureRamp;
    textureRamp.SetEndTime(100.0);
    textureRamp.m_rampTexture = NewTexture();
    m_input.Connect(&video);
    m_input.Connect(&textureRamp);
    EXPECT_EQ(Fwd::NodeInput::GetFirstTexture(m_input), textureRamp.m_rampTexture);
    textureRamp.GetImageInput().Connect(&withOutput);
    EXPECT_EQ(Fwd::NodeInput::GetFirstTexture(m_input), withOutput.m_mipMappedOutput);
    // EvaluateTexture reads the texture ramp's own ramp only.
    EXPECT_EQ(Fwd::NodeInput::EvaluateTexture(m_input, 1, m_context), textureRamp.m_rampTexture);
    textureRamp.GetImageInput().DisconnectAll();

    // A colour ramp is brought up to date first and answers even without a texture.
    m_input.DisconnectAll();
    RampNode ramp;
    m_input.Connect(&ramp);
    m_input.Connect(&withOutput);
    EXPECT_EQ(Fwd::NodeInput::GetFirstTexture(m_input), nullptr);
    EXPECT_EQ(ramp.m_updates, 1);
}

TEST_F(ImageNodeInputTest, EvaluateTextureWritesThePlacement)
{
    Core::Matrix4 transform;
    transform.m[0][0] = 7.0f;
    uint8_t placed = 1;
    EXPECT_EQ(Fwd::NodeInput::EvaluateTexture(m_input, 3, m_context, &transform, &placed), nullptr);
    EXPECT_TRUE(Same(transform, Core::Matrix4()));
    EXPECT_EQ(placed, 0);

    // An image plane: its texture with its transform.
    Fwd::ImagePlaneNode plane;
    plane.SetEndTime(100.0);
    plane.m_texture = NewTexture();
    plane.m_world.SetTranslation(1.0f, 2.0f, 3.0f);
    m_input.Connect(&plane);
    EXPECT_EQ(Fwd::NodeInput::EvaluateTexture(m_input, 0, m_context, &transform, &placed), plane.m_texture);
    EXPECT_TRUE(Same(transform, plane.m_world));
    EXPECT_EQ(placed, 1);

    // A 2D image: (V x N) x S, S scaling x and y by the projection and pushing z by 1.
    Fwd::Image2DNode image;
    image.SetEndTime(100.0);
    image.m_imageTexture = NewTexture();
    image.m_world.SetTranslation(0.5f, 0.0f, 0.0f);
    m_context.m_inverseView.SetTranslation(0.0f, 0.0f, -4.0f);
    m_context.m_projection = Core::Matrix4::PerspectiveFov(1.0f, 2.0f, 0.1f, 10.0f);
    m_input.Connect(&image);
    EXPECT_EQ(Fwd::NodeInput::EvaluateTexture(m_input, 1, m_context, &transform, &placed), image.m_imageTexture);
    EXPECT_EQ(placed, 1);
    const float p00 = m_context.m_projection.m[0][0];
    const float p11 = m_context.m_projection.m[1][1];
    const Core::Matrix4 s(1.0f / p00, 0, 0, 0, 0, 1.0f / p11, 0, 0, 0, 0, 1, 0, 0, 0, 1, 1);
    EXPECT_TRUE(Same(transform, (m_context.m_inverseView * image.m_world) * s));

    // Outside its time bars the node yields nothing, and the outputs are reset.
    m_context.m_time = 500.0;
    EXPECT_EQ(Fwd::NodeInput::EvaluateTexture(m_input, 1, m_context, &transform, &placed), nullptr);
    EXPECT_TRUE(Same(transform, Core::Matrix4()));
    EXPECT_EQ(placed, 0);
}

TEST_F(ImageNodeInputTest, MotionSourcesAndDepthWithTransform)
{
    Fwd::VideoOpticalFlowNode flow;
    flow.SetEndTime(100.0);
    D3D11::RenderTarget* flowResult = NewTarget();
    flow.m_flowResult = flowResult;
    Fwd::ImagePlaneNode other;
    other.SetEndTime(100.0);
    m_input.Connect(&flow);
    EXPECT_EQ(Fwd::NodeInput::FindSourceTexture(m_input, m_context), flowResult->GetTexture());
    // [optical flow with a result, a node of another kind]: the last connection decides.
    m_input.Connect(&other);
    EXPECT_EQ(Fwd::NodeInput::FindSourceTexture(m_input, m_context), nullptr);
    m_input.DisconnectAll();

    Fwd::VideoRefineMaskSegmentationNode mask;
    mask.SetEndTime(100.0);
    D3D11::RenderTarget* maskResult = NewTarget();
    mask.m_result = maskResult;
    m_input.Connect(&mask);
    EXPECT_EQ(Fwd::NodeInput::FindSourceTexture(m_input, m_context), maskResult->GetTexture());
    m_input.DisconnectAll();

    // Depth: a video node with an output gives its depth copy and its transform.
    VideoNode video;
    D3D11::RenderTarget* depth = NewTarget();
    video.m_depthCopy = depth;
    video.m_world.SetTranslation(4.0f, 5.0f, 6.0f);
    m_input.Connect(&video);
    Core::Matrix4 transform;
    EXPECT_EQ(Fwd::NodeInput::GetTextureWithTransform(m_input, m_context, &transform), nullptr); // no output
    video.m_mipMappedOutput = NewTexture();
    EXPECT_EQ(Fwd::NodeInput::GetTextureWithTransform(m_input, m_context, &transform), depth->GetTexture());
    EXPECT_TRUE(Same(transform, video.m_world));
    m_input.Connect(&other);
    EXPECT_EQ(Fwd::NodeInput::GetTextureWithTransform(m_input, m_context, &transform), depth->GetTexture());
    EXPECT_TRUE(Same(transform, Core::Matrix4())); // the last connection's transform
    // The video's output; the plane without texture yields nothing, then its texture.
    EXPECT_EQ(Fwd::NodeInput::EvaluateLastTexture(m_input, m_context), video.m_mipMappedOutput);
    other.m_texture = NewTexture();
    EXPECT_EQ(Fwd::NodeInput::EvaluateLastTexture(m_input, m_context), other.m_texture);
}

TEST_F(ImageNodeInputTest, MarkingAndRefreshingReachVideoNodesAndGenerators)
{
    VideoNode video;
    GeneratorNode generator;
    GeneratorNode disabled;
    disabled.m_enabled = 0;
    Selector selector;
    selector.Connect(&generator);
    m_input.Connect(&video);
    m_input.Connect(&selector);
    m_input.Connect(&disabled);
    m_input.MarkSourcesUsed();
    EXPECT_EQ(video.m_outputRequested, 1);
    EXPECT_EQ(generator.m_outputRequested, 1);
    EXPECT_EQ(disabled.m_outputRequested, 0);
    Fwd::NodeInput::RefreshConnectedImageOutputs(m_input);
    EXPECT_EQ(video.m_mipMaps, 1);
    EXPECT_EQ(generator.m_mipMaps, 1);
    EXPECT_EQ(disabled.m_mipMaps, 0);
    video.m_flags &= ~Core::BaseNode::kFlagActive;
    Fwd::NodeInput::RefreshConnectedImageOutputs(m_input);
    EXPECT_EQ(video.m_mipMaps, 1);
}

TEST_F(ImageNodeInputTest, AcceptedKindsInOrderAndNoPostEffects)
{
    const uint64_t expected[] = {2027, 1811, 2833, 577, 2963, 1489, 1823, 1747, 2671};
    ASSERT_EQ(m_input.GetAcceptedTypes().GetCount(), 9u);
    for (uint32_t i = 0; i < 9; ++i)
        EXPECT_EQ(m_input.GetAcceptedTypes().At(i), expected[i]);
    EXPECT_FALSE(m_input.AcceptsType(Fwd::BasePostProcessNode::kTypeId));
    EXPECT_TRUE(m_input.AcceptsType(Fwd::VideoOpticalFlowNode::kTypeId));
    EXPECT_TRUE(m_input.AcceptsType(Fwd::Image2DNode::kTypeId));
    EXPECT_TRUE(m_input.AcceptsType(Fwd::RenderToTextureNode::kTypeId));
}

} // namespace ImageNodeInputTests
