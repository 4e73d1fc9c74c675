// The image plane, project image, planar reflection, render-to-surfaces and screen
// projection framework nodes: catalogue rows, defaults reaching the engine nodes, resources
// resolved by class, accepted inputs, preview placement and what is bound or copied.

#include "Core/Math/Keyframe.h"
#include "FXBase/Application/GraphRect.h"
#include "FXBase/Application/ResourceManager.h"
#include "FXBase/Application/UpdateContext.h"
#include "FXBase/Resource/Image.h"
#include "FwdNodeTestUtil.h"
#include "PlaybackResourceDoubles.h"
#include "fwd/BasePostProcessNode.h"
#include "fwd/ImagePlaneNode.h"
#include "fwd/PlanarReflectionNode.h"
#include "fwd/ProjectImageNode.h"
#include "fwd/RenderToSurfacesNode.h"
#include "fwd/ScreenProjectionNode.h"
#include "fwd/VideoProcessingBaseNode.h"
#include "fwdfx/FwdFactory.h"
#include "fwdfx/FwdImagePlaneNode.h"
#include "fwdfx/FwdPlanarReflectionNode.h"
#include "fwdfx/FwdProjectImageNode.h"
#include "fwdfx/FwdRenderToSurfacesNode.h"
#include "fwdfx/FwdScreenProjectionNode.h"
#include "fwdfx/ShaderResource.h"
#include "fwdfx/UberShaderResource.h"

#include <gtest/gtest.h>

#include <string>

namespace ImageProjectionNodeTests {

namespace Core = Orvane::Core;
namespace FXBase = Orvane::FXBase;
namespace FwdFX = Orvane::FwdFX;
namespace Fwd = Orvane::Fwd;
namespace Scenegraph = Orvane::Scenegraph;
using FwdFX::Testing::Answer;
using FwdFX::Testing::Ask;
using FwdFX::Testing::Edit;
using FwdFX::Testing::Number;
using FwdFX::Testing::PlainTexture;
using FwdFX::Testing::PlayerDocument;

// Holds one reference and releases it at the end of the scope.
template <typename T>
struct Held {
    explicit Held(T* p) : m_p(p) {}
    ~Held()
    {
        if (m_p)
            m_p->Release();
    }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    T* operator->() const { return m_p; }
    T* get() const { return m_p; }
    T* m_p;
};

// A still image that reports itself not yet loaded until told otherwise.
class LoadingImage : public FXBase::Image {
public:
    bool IsLoaded() const override { return m_loaded; }
    bool m_loaded = false;

protected:
    ~LoadingImage() override = default;
};

// A framework node standing for any source whose engine node is of the given type id.
class SourceEngine : public Scenegraph::BaseNode {
public:
    explicit SourceEngine(uint64_t typeId) : m_typeId(typeId) {}
    uint64_t GetTypeId() const override { return m_typeId; }
    uint64_t m_typeId;
};
class SourceNode : public FXBase::Effect {
public:
    explicit SourceNode(uint64_t typeId, bool hasEngine = true) : m_engine(typeId), m_hasEngine(hasEngine) {}
    Scenegraph::BaseNode* GetEngineNode() override { return m_hasEngine ? &m_engine : nullptr; }
    SourceEngine m_engine;
    bool m_hasEngine;

protected:
    ~SourceNode() override = default;
};

// Resources added to the document under the given ids (the manager takes the reference).
class ResourceFixture : public testing::Test {
protected:
    FXBase::ResourceManager& Resources() { return *m_document.Get().GetResourceManager(); }
    // Adds the resource to the document, which keeps it; the caller's reference goes.
    template <typename T>
    T* Adopt(T* resource)
    {
        Resources().AddResource(resource);
        resource->Release();
        return resource;
    }
    FXBase::Image* AddImage(uint32_t id, Core::BaseTexture* texture)
    {
        auto* image = new FXBase::Image();
        image->SetId(id);
        EXPECT_TRUE(image->SetTexture(texture));
        return Adopt(image);
    }
    FwdFX::ShaderResource* AddEffectResource(uint32_t id)
    {
        auto* effect = new FwdFX::ShaderResource(nullptr);
        effect->SetId(id);
        return Adopt(effect);
    }
    FwdFX::UberShaderResource* AddUberShaderResource(uint32_t id)
    {
        auto* shader = new FwdFX::UberShaderResource(nullptr);
        shader->SetId(id);
        return Adopt(shader);
    }

    PlayerDocument m_document;
};

// ---------------------------------------------------------------------------------------
// Catalogue rows
// ---------------------------------------------------------------------------------------

TEST(ImageProjectionCatalogue, EachIdCreatesItsNodeWithItsNames)
{
    PlayerDocument document;
    const int32_t kConstruct = 5;
    const struct {
        int32_t row;
        const char* classId;
        const char* typeName;
        const char* displayName;
    } cases[] = {
        {6, "240B6939-D204-40EF-83EF-DAC9AAFE79C5", "Image Plane", "Image Plane"},
        {201, "A2CBAD08-A0C6-4693-84C4-0F9FC15815F3", "Project Image", "Project Image"},
        {183, "6901BD6E-D3CB-4265-91D7-798912F04107", "Planar Reflection", "Planar Reflection"},
        {60, "844EB78D-BD0E-4F76-B5C9-15A1F6770D89", "Render To Surfaces", "Render To Texture"},
        {64, "773CCC50-659C-4C71-A29A-34B8BA5D43FA", "Screen Projection", "Screen Projection"},
    };
    const auto typeNameOf = [](FXBase::Effect* effect) -> std::string {
        if (auto* node = dynamic_cast<FwdFX::FwdBaseNode*>(effect))
            return node->GetTypeName();
        if (auto* modifier = dynamic_cast<FwdFX::FwdBaseModifier*>(effect))
            return modifier->GetTypeName();
        return "";
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.classId);
        // The row's constructor, as the node is made before the factory names it.
        Held<FXBase::Effect> made(static_cast<FXBase::Effect*>(FwdFX::FwdNodeCatalogue(kConstruct, c.row)));
        ASSERT_NE(made.get(), nullptr);
        EXPECT_EQ(made->GetName(), c.displayName);
        EXPECT_EQ(typeNameOf(made.get()), c.typeName);
        // The document's factories find the row by its class id.
        Held<FXBase::Effect> created(document.Get().GetFactoryManager()->CreateEffect(c.classId));
        ASSERT_NE(created.get(), nullptr);
        EXPECT_EQ(typeNameOf(created.get()), c.typeName);
        EXPECT_NE(created->GetEngineNode(), nullptr);
    }
}

// ---------------------------------------------------------------------------------------
// Image plane
// ---------------------------------------------------------------------------------------

class ImagePlaneTest : public ResourceFixture {
protected:
    void SetUp() override
    {
        m_node = m_document.Create<FwdFX::FwdImagePlaneNode>(FwdFX::FwdImagePlaneNode::kClassId);
        ASSERT_NE(m_node, nullptr);
    }
    void TearDown() override
    {
        if (m_node)
            m_node->Release();
    }
    Fwd::ImagePlaneNode& Engine() { return m_node->GetImagePlane(); }

    FwdFX::FwdImagePlaneNode* m_node = nullptr;
};

TEST_F(ImagePlaneTest, NewPlaneBlendsAnisotropicRepeatCropsFullRangeAndHasNoImage)
{
    Fwd::ImagePlaneNode& engine = Engine();
    EXPECT_EQ(engine.m_blendMode, 2);
    EXPECT_EQ(engine.m_textureFilterMode, 2);
    EXPECT_EQ(engine.m_wrapModeU, 0);
    EXPECT_EQ(engine.m_wrapModeV, 0);
    EXPECT_EQ(engine.m_cropEnabled, 1);
    EXPECT_FLOAT_EQ(engine.m_cropLeft.GetDefaultValue(), 0.0f);
    EXPECT_FLOAT_EQ(engine.m_cropRight.GetDefaultValue(), 1.0f);
    EXPECT_FLOAT_EQ(engine.m_cropTop.GetDefaultValue(), 0.0f);
    EXPECT_FLOAT_EQ(engine.m_cropBottom.GetDefaultValue(), 1.0f);
    EXPECT_EQ(engine.GetTexture(), nullptr);
    EXPECT_EQ(engine.GetPlaybackObject(), nullptr);
    EXPECT_EQ(engine.m_noImageBehaviour, 0);
    EXPECT_EQ(engine.m_customShader, nullptr);
    EXPECT_TRUE(engine.IsKindOf(Fwd::ImagePlaneNode::kTypeId));

    Answer options;
    Ask(m_node, FXBase::kInfoOptions, "Attributes", "No Image Behaviour", options);
    EXPECT_TRUE(options.answered);
    EXPECT_EQ(FwdFX::Testing::OptionsText(options.request.m_options),
              "0=Opaque White;1=Opaque Black;2=Transparent Black;");
    Answer images;
    Ask(m_node, FXBase::kInfoResourceTypes, "Attributes", "Normal Map", images);
    ASSERT_EQ(images.request.m_resourceClassIds.GetCount(), 6u);
    EXPECT_STREQ(*images.request.m_resourceClassIds.At(4), "B74168AF-AF38-4280-A424-AED06B84F300");
}

TEST_F(ImagePlaneTest, ValuesAreBoundAsEnvelopesAndCopied)
{
    Edit(m_node, "Attributes", "Colour", "0.5,0.25,0.75,1");
    Edit(m_node, "Attributes", "Displacement", "0.2");
    Edit(m_node, "Video", "Frame Rate", "30");
    Edit(m_node, "Crop", "Crop Right", "0.5");
    Edit(m_node, "Attributes", "Blend Function", "4");
    Edit(m_node, "Texture Animation", "Num Frames Y", "3");
    Fwd::ImagePlaneNode& engine = Engine();
    EXPECT_FLOAT_EQ(engine.m_colourG.GetDefaultValue(), 0.25f);
    EXPECT_FLOAT_EQ(engine.m_colourB.GetDefaultValue(), 0.75f);
    EXPECT_FLOAT_EQ(engine.m_displacement.GetDefaultValue(), 0.2f);
    EXPECT_FLOAT_EQ(engine.m_frameRate.GetDefaultValue(), 30.0f);
    EXPECT_FLOAT_EQ(engine.m_cropRight.GetDefaultValue(), 0.5f);
    EXPECT_EQ(engine.m_blendFunction, 4);
    EXPECT_EQ(engine.m_framesY, 3);
    // The engine lists what it was given, under the same names.
    EXPECT_EQ(engine.FindEnvelope("Colour B"), &engine.m_colourB);
    EXPECT_EQ(engine.FindEnvelope("Loop End Frame"), &engine.m_loopEndFrame);

    // A given image-plane target receives the values; any other node leaves the own one.
    Fwd::ImagePlaneNode other;
    m_node->SyncEngineNode(&other);
    EXPECT_EQ(other.m_blendFunction, 4);
    EXPECT_FLOAT_EQ(other.m_colourG.GetDefaultValue(), 0.25f);
    Scenegraph::Node plain;
    Edit(m_node, "Attributes", "Blend Function", "1");
    m_node->SyncEngineNode(&plain);
    EXPECT_EQ(engine.m_blendFunction, 1);
    EXPECT_EQ(other.m_blendFunction, 4);
}

TEST_F(ImagePlaneTest, OnlyAnUberShaderResourceIsTakenAsCustomShader)
{
    AddEffectResource(7);
    AddUberShaderResource(8);
    Edit(m_node, "Attributes", "Shader", "7");
    EXPECT_EQ(Engine().m_customShader, nullptr);
    Answer classes;
    Ask(m_node, FXBase::kInfoResourceTypes, "Attributes", "Shader", classes);
    ASSERT_EQ(classes.request.m_resourceClassIds.GetCount(), 1u);
    EXPECT_STREQ(*classes.request.m_resourceClassIds.At(0), "E7D95F1F-F293-4266-B369-EC3C5865317C");
}

TEST_F(ImagePlaneTest, StillImageNotYetLoadedStaysUnsetUntilTheNextSync)
{
    auto* texture = new PlainTexture();
    auto* image = new LoadingImage();
    image->SetId(3);
    ASSERT_TRUE(image->SetTexture(texture));
    texture->Release();
    Adopt(image);
    Edit(m_node, "Attributes", "Image", "3");
    EXPECT_EQ(Engine().GetTexture(), nullptr);
    // Finishing the load changes nothing by itself ...
    image->m_loaded = true;
    EXPECT_EQ(Engine().GetTexture(), nullptr);
    // ... the next sync picks it up.
    Edit(m_node, "Attributes", "Alpha", "0.5");
    EXPECT_EQ(Engine().GetTexture(), texture);
    EXPECT_EQ(Engine().GetPlaybackObject(), nullptr);
    // The normal map takes loaded image data whatever links it.
    Edit(m_node, "Attributes", "Normal Map", "3");
    EXPECT_EQ(Engine().m_normalMapTexture, texture);
}

TEST_F(ImagePlaneTest, VideoHandsOverItsSecondDataObjectAndOtherPlaybackTypesTheirOwn)
{
    auto* frameTexture = new PlainTexture();
    auto* decoderTexture = new PlainTexture();
    auto* video = FwdFX::Testing::NewTestVideo(4);
    video->GetDataObject(0).m_texture = decoderTexture;
    video->GetDataObject(1).m_texture = frameTexture;
    Adopt(video);
    Edit(m_node, "Attributes", "Image", "4");
    EXPECT_EQ(Engine().GetPlaybackObject(), &video->GetDataObject(1));
    EXPECT_EQ(Engine().GetTexture(), frameTexture);

    uint32_t id = 10;
    for (const char* classId : {"99F00297-D12B-4231-B2FA-D7E088A2C8BF", "0C886B51-8FAF-4820-B536-A50F6966CD31",
                                "A3B9D2AF-A270-4893-877D-D4EC8F37ADDD"}) {
        SCOPED_TRACE(classId);
        auto* resource = FwdFX::Testing::NewTestPlaybackResource(classId, id);
        resource->GetDataObject(0).m_texture = frameTexture;
        Adopt(resource);
        Edit(m_node, "Attributes", "Image", std::to_string(id++));
        EXPECT_EQ(Engine().GetPlaybackObject(), &resource->GetDataObject(0));
        EXPECT_EQ(Engine().GetTexture(), frameTexture);
    }
    // A resource of another class: no image at all.
    Adopt(new FXBase::Resource(20u));
    Edit(m_node, "Attributes", "Image", "20");
    EXPECT_EQ(Engine().GetPlaybackObject(), nullptr);
    EXPECT_EQ(Engine().GetTexture(), nullptr);
    frameTexture->Release();
    decoderTexture->Release();
}

TEST_F(ImagePlaneTest, PostProcessAndVideoProcessingSourcesAreRefused)
{
    const struct {
        uint64_t typeId;
        bool hasEngine;
        bool accepted;
    } cases[] = {
        {Fwd::BasePostProcessNode::kTypeId, true, false},
        {Fwd::BasePostProcessNode::kTypeId * 2081, true, false},
        {Fwd::VideoProcessingBaseNode::kTypeId, true, false},
        {Fwd::VideoProcessingBaseNode::kTypeId * 2999, true, false},
        {Scenegraph::Node::kTypeId, true, true},
        {Fwd::ImagePlaneNode::kTypeId, true, true},
        {Fwd::BasePostProcessNode::kTypeId, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typeId);
        Held<SourceNode> source(new SourceNode(c.typeId, c.hasEngine));
        EXPECT_EQ(m_node->CanAcceptInput(source.get()), c.accepted);
    }
}

TEST_F(ImagePlaneTest, PreviewNeedsAnActiveEngineNodeAndKeepsTheTexturesAspect)
{
    EXPECT_TRUE(m_node->CanDrawPreview());
    Engine().m_flags &= ~Core::BaseNode::kFlagActive;
    EXPECT_FALSE(m_node->CanDrawPreview());

    const struct {
        FXBase::GraphRect rect;
        uint32_t width;
        uint32_t height;
        FXBase::GraphRect target;
    } cases[] = {
        // Wider than the rectangle: full width, 25 pixels above and below.
        {{0, 0, 100, 100}, 200, 100, {0, 25, 100, 75}},
        {{10, 20, 110, 120}, 200, 100, {10, 45, 110, 95}},
        // Taller: full height, insets left and right.
        {{0, 0, 100, 100}, 100, 200, {25, 0, 75, 100}},
        // Same aspect: no inset.
        {{0, 0, 100, 50}, 200, 100, {0, 0, 100, 50}},
        // Odd remainders are truncated: (100 - 33) / 2 = 33.
        {{0, 0, 100, 100}, 300, 100, {0, 33, 100, 67}},
    };
    for (const auto& c : cases) {
        const FXBase::GraphRect target = FwdFX::FwdImagePlaneNode::PreviewTarget(c.rect, c.width, c.height);
        EXPECT_EQ(target, c.target) << c.width << "x" << c.height << " in " << c.rect.m_left << "," << c.rect.m_top;
    }
}

TEST_F(ImagePlaneTest, ImageResourceAppliedToTheCatalogueNodeReachesTheEnginePlane)
{
    auto* texture = new PlainTexture();
    FXBase::Image* image = AddImage(6, texture);
    texture->Release();
    image->ApplyToNode(m_node);
    EXPECT_EQ(m_node->FindProperty("Attributes", "Image")->GetValueString(), "6");
    EXPECT_EQ(Engine().GetTexture(), texture);
}

// ---------------------------------------------------------------------------------------
// Project image
// ---------------------------------------------------------------------------------------

class ProjectImageTest : public ResourceFixture {
protected:
    void SetUp() override
    {
        m_node = m_document.Create<FwdFX::FwdProjectImageNode>(FwdFX::FwdProjectImageNode::kClassId);
        ASSERT_NE(m_node, nullptr);
    }
    void TearDown() override
    {
        if (m_node)
            m_node->Release();
    }
    Fwd::ProjectImageNode& Engine() { return m_node->GetProjectImage(); }

    FwdFX::FwdProjectImageNode* m_node = nullptr;
};

TEST_F(ProjectImageTest, NewProjectorBlendsFlipsClampsAndDoesNotCrop)
{
    EXPECT_EQ(Engine().m_blendMode, 1);
    EXPECT_EQ(Engine().m_flipImage, 1);
    EXPECT_EQ(Engine().m_wrapModeU, 0);
    EXPECT_EQ(Engine().m_wrapModeV, 0);
    EXPECT_EQ(Engine().m_uvCropEnabled, 0);
    EXPECT_EQ(Engine().m_image, nullptr);
    Answer options;
    Ask(m_node, FXBase::kInfoOptions, "Attributes", "Wrap Mode U", options);
    EXPECT_EQ(FwdFX::Testing::OptionsText(options.request.m_options), "0=Clamp;1=Wrap;");
    // The opacity and UV transform are bound.
    Edit(m_node, "Attributes", "UV Scale Y", "2");
    EXPECT_FLOAT_EQ(Engine().FindEnvelope("UV Scale Y")->GetDefaultValue(), 2.0f);
}

TEST_F(ProjectImageTest, ColourReachesTheEngineAtEachUpdateWithoutAnEnvelope)
{
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    const float half[4] = {0.5f, 0.5f, 0.5f, 0.5f};
    FXBase::PropertyNumber* colour = Number(m_node, "Attributes", "Colour");
    ASSERT_NE(colour, nullptr);
    colour->SetValuesAtTime(0, white, true, Core::kInterpLinear, true);
    colour->SetValuesAtTime(100, half, true, Core::kInterpLinear, true);
    m_node->OnPropertyChanged(colour);
    EXPECT_EQ(Engine().FindEnvelope("Colour R"), nullptr);
    FXBase::UpdateContext update;
    update.m_time = 100.0;
    m_node->Update(update);
    for (int c = 0; c < 4; ++c)
        EXPECT_FLOAT_EQ(Engine().m_colour[c], 0.5f) << c;
    update.m_time = 50.0;
    m_node->Update(update);
    EXPECT_FLOAT_EQ(Engine().m_colour[0], 0.75f);
}

TEST_F(ProjectImageTest, OnlyAnEffectResourceAndStillOrScreenImagesAreUsed)
{
    auto* texture = new PlainTexture();
    AddImage(3, texture);
    texture->Release();
    AddUberShaderResource(8);
    Edit(m_node, "Attributes", "Image", "3");
    EXPECT_EQ(Engine().m_image, texture);
    Edit(m_node, "Attributes", "Shader", "8");
    EXPECT_EQ(Engine().GetCurrentShader(), nullptr);
    // A video is not an image the projector takes.
    auto* video = FwdFX::Testing::NewTestVideo(4);
    video->GetDataObject(1).m_texture = texture;
    Adopt(video);
    Edit(m_node, "Attributes", "Image", "4");
    EXPECT_EQ(Engine().m_image, nullptr);
    Edit(m_node, "Attributes", "Image", "0");
    EXPECT_EQ(Engine().m_image, nullptr);
}

// ---------------------------------------------------------------------------------------
// Planar reflection
// ---------------------------------------------------------------------------------------

TEST(PlanarReflectionNode, SizesBelowTwoGiveOnePixelAndColourKeysDoNotAnimate)
{
    PlayerDocument document;
    auto* node = document.Create<FwdFX::FwdPlanarReflectionNode>(FwdFX::FwdPlanarReflectionNode::kClassId);
    ASSERT_NE(node, nullptr);
    Held<FwdFX::FwdPlanarReflectionNode> held(node);
    Fwd::PlanarReflectionNode& engine = node->GetPlanarReflection();
    EXPECT_FLOAT_EQ(engine.GetBlendAmountEnvelope().GetDefaultValue(), 0.9f);
    for (float c : engine.m_reflectColour)
        EXPECT_FLOAT_EQ(c, 1.0f);
    EXPECT_EQ(engine.m_width, 1024u);
    Held<FwdFX::FwdPlanarReflectionNode> constructed(new FwdFX::FwdPlanarReflectionNode());
    EXPECT_EQ(constructed->GetColour(), 0xF5F5F5u);

    const struct {
        const char* value;
        uint32_t size;
    } sizes[] = {{"0", 1}, {"1", 1}, {"-5", 1}, {"2", 2}, {"1024", 1024}};
    for (const auto& s : sizes) {
        Edit(node, "Attributes", "Width", s.value);
        Edit(node, "Attributes", "Height", s.value);
        EXPECT_EQ(engine.m_width, s.size) << s.value;
        EXPECT_EQ(engine.m_height, s.size) << s.value;
    }

    // Keys after time 0 do not reach the engine colour: only the value at 0 is copied.
    FXBase::PropertyNumber* colour = Number(node, "Attributes", "Colour");
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    const float black[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    colour->SetValuesAtTime(0, white, true, Core::kInterpLinear, true);
    colour->SetValuesAtTime(100, black, true, Core::kInterpLinear, true);
    node->OnPropertyChanged(colour);
    FXBase::UpdateContext update;
    update.m_time = 100.0;
    node->Update(update);
    for (float c : engine.m_reflectColour)
        EXPECT_FLOAT_EQ(c, 1.0f);
}

// ---------------------------------------------------------------------------------------
// Render to surfaces
// ---------------------------------------------------------------------------------------

TEST(RenderToSurfacesNode, ShowsRenderToTextureWithStyleTwoTransparentAndNotDeferred)
{
    PlayerDocument document;
    auto* node = document.Create<FwdFX::FwdRenderToSurfacesNode>(FwdFX::FwdRenderToSurfacesNode::kClassId);
    ASSERT_NE(node, nullptr);
    Held<FwdFX::FwdRenderToSurfacesNode> held(node);
    Held<FwdFX::FwdRenderToSurfacesNode> constructed(new FwdFX::FwdRenderToSurfacesNode());
    EXPECT_EQ(constructed->GetName(), "Render To Texture");
    EXPECT_STREQ(constructed->GetTypeName(), "Render To Surfaces");
    EXPECT_EQ(constructed->GetShape(), 2);
    EXPECT_EQ(constructed->GetColour(), 0xF5F5F5u);
    Fwd::RenderToSurfacesNode& engine = node->GetRenderToSurfaces();
    EXPECT_EQ(engine.m_width, 1024u);
    for (float c : engine.m_backgroundColour)
        EXPECT_FLOAT_EQ(c, 0.0f);
    EXPECT_EQ(engine.m_deferredLighting, 0);
    EXPECT_EQ(engine.m_shader, nullptr);

    engine.m_deferredLighting = 1;
    Edit(node, "Attributes", "Width", "1");
    Edit(node, "Attributes", "Height", "-3");
    EXPECT_EQ(engine.m_width, 1u);
    EXPECT_EQ(engine.m_height, 1u);
    EXPECT_EQ(engine.m_deferredLighting, 0);
    Edit(node, "Attributes", "Use 360 Degree Camera", "1");
    Edit(node, "Attributes", "Disable Render To Texture (Pass Through)", "1");
    EXPECT_EQ(engine.m_use360, 1);
    EXPECT_EQ(engine.m_passThrough, 1);

    Answer widget;
    Ask(node, FXBase::kInfoWidget, "Attributes", "Background Colour", widget);
    EXPECT_TRUE(widget.answered);
    EXPECT_EQ(widget.request.m_widget, FXBase::kWidgetColourPicker);
}

// ---------------------------------------------------------------------------------------
// Screen projection
// ---------------------------------------------------------------------------------------

TEST(ScreenProjectionNode, MapsIntoTheFullOutputThroughBoundEnvelopes)
{
    PlayerDocument document;
    auto* node = document.Create<FwdFX::FwdScreenProjectionNode>(FwdFX::FwdScreenProjectionNode::kClassId);
    ASSERT_NE(node, nullptr);
    Held<FwdFX::FwdScreenProjectionNode> held(node);
    Fwd::ScreenProjectionNode& engine = node->GetScreenProjection();
    EXPECT_TRUE(engine.IsKindOf(Fwd::ScreenProjectionNode::kTypeId));
    EXPECT_TRUE(engine.IsKindOf(Scenegraph::Node::kTypeId));

    // Start the engine envelopes elsewhere, so the sync shows what it binds.
    for (Scenegraph::Envelope* e : {&engine.m_borderSize, &engine.m_outputX0, &engine.m_outputY0, &engine.m_outputX1,
                                    &engine.m_outputY1, &engine.m_outputRotation})
        e->SetDefaultValue(7.0f);
    node->SyncEngineNode(nullptr);
    const struct {
        const char* group;
        const char* name;
        float value;
    } cases[] = {
        {"Attributes", "Border Size", 0.05f}, {"Output", "Output X0", -1.0f}, {"Output", "Output Y0", -1.0f},
        {"Output", "Output X1", 1.0f},        {"Output", "Output Y1", 1.0f},  {"Output", "Output Rotation", 0.0f},
    };
    for (const auto& c : cases) {
        Core::Envelope* envelope = engine.FindEnvelope(c.name);
        ASSERT_NE(envelope, nullptr) << c.name;
        EXPECT_FLOAT_EQ(envelope->GetDefaultValue(), c.value) << c.name;
    }
    EXPECT_EQ(engine.m_outputEnabled, 1);
    EXPECT_EQ(engine.m_showGeometry, 1);
    EXPECT_EQ(engine.m_rescaleCameraProjection, 1);

    // Keys on the region are evaluated by the engine.
    FXBase::PropertyNumber* x0 = Number(node, "Output", "Output X0");
    const float from = -1.0f;
    const float to = 0.0f;
    x0->SetValuesAtTime(0, &from, true, Core::kInterpLinear, true);
    x0->SetValuesAtTime(100, &to, true, Core::kInterpLinear, true);
    node->OnPropertyChanged(x0);
    EXPECT_EQ(engine.m_outputX0.GetKeyframe(), x0->GetKeyframe());

    // Another screen projection node is a target; a plain transform node (type id 3) is not.
    Fwd::ScreenProjectionNode other;
    Edit(node, "Attributes", "Show Geometry", "0");
    node->SyncEngineNode(&other);
    EXPECT_EQ(other.m_showGeometry, 0);
    Scenegraph::Node plain;
    other.m_showGeometry = 1;
    Edit(node, "Attributes", "Output Enabled", "0");
    engine.m_outputEnabled = 1;
    node->SyncEngineNode(&plain);
    EXPECT_EQ(engine.m_outputEnabled, 0);
    EXPECT_EQ(other.m_showGeometry, 1);
}

} // namespace ImageProjectionNodeTests
