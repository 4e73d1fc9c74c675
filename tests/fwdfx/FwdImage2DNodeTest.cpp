// The "Image 2D" framework node: its catalogue row, what it binds and copies into its
// engine node, the edge properties, pixel and unit conversions, edge edits and the corner
// drag of mouse events, and its property answers.
#include "Core/Renderer/BaseTexture.h"
#include "Core/Renderer/Envelope.h"
#include "FXBase/Application/MouseEvent.h"
#include "FXBase/Application/ResourceManager.h"
#include "FXBase/Resource/Image.h"
#include "FXBase/Resource/PlaybackObject.h"
#include "FwdNodeTestUtil.h"
#include "FXBase/Application/GraphRect.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/Texture.h"
#include "fwd/Image2DNode.h"
#include "fwdfx/FwdImage2DNode.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/Format.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Image2DFrameworkTests {

namespace Core = Orvane::Core;
namespace D3D11 = Orvane::D3D11;
namespace FXBase = Orvane::FXBase;
namespace FwdFX = Orvane::FwdFX;
namespace Fwd = Orvane::Fwd;
namespace Gpu = Orvane::Gpu;
namespace Scenegraph = Orvane::Scenegraph;
using FwdFX::Testing::Edit;
using FwdFX::Testing::Number;

// A texture without GPU side.
class FakeTexture : public Core::BaseTexture {
public:
    int32_t GetTextureType() const override { return kTexture2D; }
    bool OnLostDevice() override { return true; }
    bool OnResetDevice() override { return true; }
};

// A video-like resource whose playback object counts the frames it is asked for.
class FakeVideo : public FXBase::Resource, public FXBase::PlaybackSource, public FXBase::PlaybackObject {
public:
    const char* GetTypeId() const override { return FwdFX::FwdImage2DNode::kVideoResourceClassId; }
    FXBase::PlaybackObject* GetPlaybackObject() const override { return const_cast<FakeVideo*>(this); }
    void AdvanceToFrame(float frame, float, double, bool) override { m_frame = frame; }
    Core::BaseTexture* GetCurrentTexture() const override { return m_texture; }
    Core::BaseTexture* m_texture = nullptr;
    float m_frame = -1.0f;
};

class FwdImage2DNodeTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_document.Get().m_renderWidth = 1920;
        m_document.Get().m_renderHeight = 1080;
        m_node = m_document.Create<FwdFX::FwdImage2DNode>(FwdFX::FwdImage2DNode::kClassId);
        ASSERT_NE(m_node, nullptr);
    }
    void TearDown() override
    {
        m_document.Get().GetSelection().clear();
        if (m_node)
            m_node->Release();
    }

    float Value(const char* group, const char* name) { return Number(m_node, group, name)->GetValue(0); }
    // An edit as the editor makes it: the value, the change, then the edit hook.
    void EditByUser(const char* group, const char* name, const std::string& value)
    {
        Edit(m_node, group, name, value);
        m_node->OnPropertyEdited(m_node->FindProperty(group, name));
    }
    void ExpectEdges(float left, float right, float top, float bottom)
    {
        EXPECT_NEAR(Value("Transform", "Left"), left, 1e-4f);
        EXPECT_NEAR(Value("Transform", "Right"), right, 1e-4f);
        EXPECT_NEAR(Value("Transform", "Top"), top, 1e-4f);
        EXPECT_NEAR(Value("Transform", "Bottom"), bottom, 1e-4f);
    }
    FXBase::MouseEvent Mouse(float x, float y, bool down)
    {
        FXBase::MouseEvent event;
        event.m_x = x;
        event.m_y = y;
        event.m_buttons[0] = down;
        event.m_createTrack = true;
        event.m_createKey = true;
        event.SetTime(20.0);
        return event;
    }

    FwdFX::Testing::PlayerDocument m_document;
    FwdFX::FwdImage2DNode* m_node = nullptr;
};

TEST_F(FwdImage2DNodeTest, IsTheCataloguesImage2DAndReportsTheFullViewEdges)
{
    EXPECT_STREQ(m_node->GetTypeName(), "Image 2D");
    EXPECT_EQ(m_node->GetName(), "Image 2D");
    auto* fromRow = static_cast<FwdFX::FwdImage2DNode*>(FwdFX::FwdNodeCatalogue(5, 46));
    ASSERT_NE(fromRow, nullptr);
    EXPECT_STREQ(fromRow->GetTypeName(), "Image 2D");
    fromRow->Release();
    EXPECT_TRUE(m_node->GetEngineNode()->IsKindOf(Fwd::Image2DNode::kTypeId));
    FXBase::UpdateContext update;
    m_node->Update(update);
    ExpectEdges(-1.0f, 1.0f, 1.0f, -1.0f);
    for (const char* edge : {"Left", "Right", "Top", "Bottom"})
        EXPECT_TRUE(Number(m_node, "Transform", edge)->IsOutput()) << edge;
    EXPECT_FLOAT_EQ(Number(m_node, "Transform", "Position X")->GetRangeMin(), -1.0f);
    EXPECT_FLOAT_EQ(Number(m_node, "Transform", "Position Y")->GetRangeMax(), 1.0f);
    // Moving and scaling move the edges.
    Edit(m_node, "Transform", "Position X", "0.25");
    Edit(m_node, "Transform", "Scale Y", "0.5");
    ExpectEdges(-0.75f, 1.25f, 0.5f, -0.5f);
}

TEST_F(FwdImage2DNodeTest, SettingsAndEnvelopesReachTheEngineNode)
{
    Fwd::Image2DNode& engine = m_node->GetImage2D();
    // The framework's defaults differ from the engine's: blend 1, filter 1, clamp.
    EXPECT_EQ(engine.m_blendMode, 1);
    EXPECT_EQ(engine.m_textureFilterMode, 1);
    EXPECT_EQ(engine.m_wrapModeU, 1);
    EXPECT_FLOAT_EQ(engine.m_loopEndFrame.GetDefaultValue(), 1000.0f);
    const struct {
        const char* group;
        const char* name;
        const char* value;
        int32_t* member;
        int32_t expected;
    } ints[] = {{"Attributes", "Blend Mode", "9", &engine.m_blendMode, 9},
                {"Attributes", "Aspect-Based Scaling Mode", "2", &engine.m_aspectMode, 2},
                {"Attributes", "Apply Aspect Before Rotation", "0", &engine.m_applyAspectBeforeRotation, 0},
                {"Attributes", "UV Remap Filtering", "1", &engine.m_uvRemapFiltering, 1},
                {"Attributes", "No Image Behaviour", "2", &engine.m_noImageBehaviour, 2},
                {"Attributes", "Set As Background", "2", &engine.m_backgroundMode, 2},
                {"Attributes", "Texture Filter Mode", "0", &engine.m_textureFilterMode, 0},
                {"Attributes", "Texture Wrap Mode U", "3", &engine.m_wrapModeU, 3},
                {"Attributes", "Texture Wrap Mode V", "2", &engine.m_wrapModeV, 2},
                {"Texture Animation", "Is Texture Animation Page", "1", &engine.m_textureAnimation, 1},
                {"Texture Animation", "Num Frames X", "4", &engine.m_framesX, 4},
                {"Texture Animation", "Num Frames Y", "3", &engine.m_framesY, 3},
                {"Crop", "Crop In Pixels", "1", &engine.m_cropInPixels, 1}};
    for (const auto& row : ints) {
        Edit(m_node, row.group, row.name, row.value);
        EXPECT_EQ(*row.member, row.expected) << row.name;
    }
    const struct {
        const char* group;
        const char* name;
        Scenegraph::Envelope* envelope;
    } bound[] = {{"Attributes", "Alpha", &engine.m_alpha},
                 {"Attributes", "Frame", &engine.m_frame},
                 {"Attributes", "Alpha Sort Bias", &engine.m_alphaSortBias},
                 {"Video", "Frame Offset", &engine.m_frameOffset},
                 {"Video", "Frame Rate", &engine.m_frameRate},
                 {"Video", "Loop End Frame", &engine.m_loopEndFrame},
                 {"UV Transform", "UV Offset X", &engine.m_uvOffsetX},
                 {"UV Transform", "UV Scale Y", &engine.m_uvScaleY},
                 {"Crop", "Crop Left", &engine.m_cropLeft},
                 {"Crop", "Crop Bottom", &engine.m_cropBottom},
                 {"Transform", "Rotation Bank", engine.GetTransformEnvelope(Scenegraph::Node::kRotationBank)},
                 {"Transform", "Scale X", engine.GetTransformEnvelope(Scenegraph::Node::kScaleX)}};
    for (const auto& row : bound) {
        Edit(m_node, row.group, row.name, "7");
        EXPECT_FLOAT_EQ(row.envelope->GetDefaultValue(), 7.0f) << row.name;
    }
    Edit(m_node, "Attributes", "Colour", "0.25,0.5,0.75,0.8");
    EXPECT_FLOAT_EQ(engine.m_colourG.GetDefaultValue(), 0.5f);
    EXPECT_FLOAT_EQ(engine.m_colourA.GetDefaultValue(), 0.8f);

    // Unit flags: y always measures against the height; pixels only with the switch.
    using Envelope = Core::Envelope;
    Scenegraph::Envelope* px = engine.GetTransformEnvelope(Scenegraph::Node::kPositionX);
    Scenegraph::Envelope* py = engine.GetTransformEnvelope(Scenegraph::Node::kPositionY);
    Scenegraph::Envelope* sx = engine.GetTransformEnvelope(Scenegraph::Node::kScaleX);
    Scenegraph::Envelope* sy = engine.GetTransformEnvelope(Scenegraph::Node::kScaleY);
    EXPECT_EQ(py->m_flags & Envelope::kFlagUseHeight, Envelope::kFlagUseHeight);
    EXPECT_EQ(sy->m_flags & Envelope::kFlagUseHeight, Envelope::kFlagUseHeight);
    EXPECT_EQ(px->m_flags & (Envelope::kFlagUseHeight | Envelope::kFlagPixelPosition), 0u);
    Edit(m_node, "Transform", "Transform In Pixels", "1");
    EXPECT_EQ(px->m_flags & Envelope::kFlagPixelPosition, Envelope::kFlagPixelPosition);
    EXPECT_EQ(py->m_flags & Envelope::kFlagPixelPosition, Envelope::kFlagPixelPosition);
    EXPECT_EQ(sx->m_flags & Envelope::kFlagPixelSize, Envelope::kFlagPixelSize);
    EXPECT_EQ(sy->m_flags & (Envelope::kFlagPixelSize | Envelope::kFlagUseHeight),
              Envelope::kFlagPixelSize | Envelope::kFlagUseHeight);
    Edit(m_node, "Transform", "Transform In Pixels", "0");
    EXPECT_EQ(px->m_flags & Envelope::kFlagPixelPosition, 0u);
    EXPECT_EQ(sy->m_flags & Envelope::kFlagPixelSize, 0u);
}

TEST_F(FwdImage2DNodeTest, ResourcesByClassGiveTexturesAPlaybackObjectOrNothing)
{
    FXBase::ResourceManager* resources = m_document.Get().GetResourceManager();
    ASSERT_NE(resources, nullptr);
    auto* still = new FakeTexture();
    auto* image = new FXBase::Image();
    image->SetId(3);
    ASSERT_TRUE(image->SetTexture(still));
    resources->AddResource(image);
    auto* videoTexture = new FakeTexture();
    auto* video = new FakeVideo();
    video->SetId(4);
    video->m_texture = videoTexture;
    resources->AddResource(video);
    auto* other = new FXBase::Resource(5u);
    resources->AddResource(other);

    Fwd::Image2DNode& engine = m_node->GetImage2D();
    Edit(m_node, "Attributes", "Image", "3");
    EXPECT_EQ(engine.m_imageTexture, still);
    EXPECT_EQ(engine.GetPlaybackObject(), nullptr);
    Edit(m_node, "Attributes", "Alpha Image", "3");
    Edit(m_node, "Attributes", "UV Remap Image", "3");
    EXPECT_EQ(engine.m_defaultAlphaTexture, still);
    EXPECT_EQ(engine.m_defaultUVRemapTexture, still);
    // A video: its playback object and current texture.
    Edit(m_node, "Attributes", "Image", "4");
    EXPECT_EQ(engine.GetPlaybackObject(), static_cast<FXBase::PlaybackObject*>(video));
    EXPECT_EQ(engine.m_imageTexture, videoTexture);
    EXPECT_EQ(engine.GetImageTexture(), videoTexture);
    // A video is no alpha image; another type is no image at all.
    Edit(m_node, "Attributes", "Alpha Image", "4");
    EXPECT_EQ(engine.m_defaultAlphaTexture, nullptr);
    Edit(m_node, "Attributes", "Image", "5");
    EXPECT_EQ(engine.m_imageTexture, nullptr);
    EXPECT_EQ(engine.GetPlaybackObject(), nullptr);
    // A "Shader" of another type leaves the shared effect in use.
    Edit(m_node, "Attributes", "Shader", "3");
    EXPECT_EQ(engine.m_customEffect, nullptr);
    image->Release();
    video->Release();
    other->Release();
    still->Release();
    videoTexture->Release();
}

TEST_F(FwdImage2DNodeTest, TransformInPixelsConvertsUnkeyedPositionAndScale)
{
    Edit(m_node, "Transform", "Position Y", "0.5");
    EditByUser("Transform", "Transform In Pixels", "1");
    EXPECT_FLOAT_EQ(Value("Transform", "Position X"), 960.0f);
    EXPECT_FLOAT_EQ(Value("Transform", "Position Y"), 810.0f);
    EXPECT_FLOAT_EQ(Value("Transform", "Scale X"), 960.0f);
    EXPECT_FLOAT_EQ(Value("Transform", "Scale Y"), 540.0f);
    EXPECT_FLOAT_EQ(Number(m_node, "Transform", "Position X")->GetRangeMin(), 0.0f);
    EXPECT_FLOAT_EQ(Number(m_node, "Transform", "Position X")->GetRangeMax(), 1920.0f);
    EditByUser("Transform", "Transform In Pixels", "0");
    EXPECT_FLOAT_EQ(Value("Transform", "Position X"), 0.0f);
    EXPECT_FLOAT_EQ(Value("Transform", "Position Y"), 0.5f);
    EXPECT_FLOAT_EQ(Value("Transform", "Scale X"), 1.0f);
    EXPECT_FLOAT_EQ(Number(m_node, "Transform", "Position X")->GetRangeMax(), 1.0f);

    // A keyed "Position X" holds everything as it is.
    ASSERT_TRUE(Number(m_node, "Transform", "Position X")->CreateKeyframeTrack());
    EditByUser("Transform", "Transform In Pixels", "1");
    EXPECT_FLOAT_EQ(Value("Transform", "Position Y"), 0.5f);
    EXPECT_FLOAT_EQ(Value("Transform", "Scale X"), 1.0f);

    // Without a render size nothing converts either.
    Number(m_node, "Transform", "Position X")->SetKeyframeTrack(nullptr);
    m_document.Get().m_renderWidth = 0;
    EditByUser("Transform", "Transform In Pixels", "0");
    EditByUser("Transform", "Transform In Pixels", "1");
    EXPECT_FLOAT_EQ(Value("Transform", "Scale X"), 1.0f);
}

TEST_F(FwdImage2DNodeTest, EditingAnEdgeDragsItsCorner)
{
    EditByUser("Transform", "Left", "-0.5");
    EXPECT_FLOAT_EQ(Value("Transform", "Position X"), 0.25f);
    EXPECT_FLOAT_EQ(Value("Transform", "Scale X"), 0.75f);
    EXPECT_FLOAT_EQ(Value("Transform", "Scale Y"), 1.0f);
    ExpectEdges(-0.5f, 1.0f, 1.0f, -1.0f);
    EditByUser("Transform", "Bottom", "0");
    EXPECT_FLOAT_EQ(Value("Transform", "Position Y"), 0.5f);
    EXPECT_FLOAT_EQ(Value("Transform", "Scale Y"), 0.5f);
    ExpectEdges(-0.5f, 1.0f, 1.0f, 0.0f);
    // The right edge: the largest x of the corners.
    EditByUser("Transform", "Right", "0.5");
    ExpectEdges(-0.5f, 0.5f, 1.0f, 0.0f);
    EXPECT_FLOAT_EQ(Value("Transform", "Position X"), 0.0f);
    EXPECT_FLOAT_EQ(Value("Transform", "Scale X"), 0.5f);
    // Other properties are not edit hooks.
    EXPECT_FALSE(m_node->OnPropertyEdited(m_node->FindProperty("Attributes", "Alpha")));
}

TEST_F(FwdImage2DNodeTest, AMouseDragMovesTheCornerKeysTheTransformAndRecordsOnce)
{
    m_document.Get().GetSelection().push_back({m_node, nullptr});
    FXBase::MouseEvent press = Mouse(0.99f, 0.995f, true);
    m_node->OnEvent(&press);
    EXPECT_TRUE(m_node->IsDragging());
    EXPECT_EQ(m_node->GetPickedCorner(), 1);
    EXPECT_EQ(m_node->GetImage2D().m_selectedCorner, 1);
    for (const float to : {0.7f, 0.5f}) {
        FXBase::MouseEvent drag = Mouse(to, to, true);
        m_node->OnEvent(&drag);
    }
    EXPECT_FLOAT_EQ(Value("Transform", "Position X"), -0.25f);
    EXPECT_FLOAT_EQ(Value("Transform", "Position Y"), -0.25f);
    EXPECT_FLOAT_EQ(Value("Transform", "Scale X"), 0.75f);
    EXPECT_FLOAT_EQ(Value("Transform", "Scale Y"), 0.75f);
    for (const char* name : {"Position X", "Position Y", "Scale X", "Scale Y"})
        EXPECT_NE(Number(m_node, "Transform", name)->GetKeyframe(), nullptr) << name;
    FXBase::Node* recorded = m_document.Get().GetRecordedEffectChange(m_node);
    ASSERT_NE(recorded, nullptr);
    // The record keeps the node as it was before the drag.
    EXPECT_FLOAT_EQ(static_cast<FXBase::PropertyNumber*>(recorded->FindProperty("Transform", "Scale X"))->GetValue(0),
                    1.0f);
    FXBase::MouseEvent release = Mouse(0.5f, 0.5f, false);
    m_node->OnEvent(&release);
    EXPECT_FALSE(m_node->IsDragging());

    // A press away from every corner picks nothing and a drag then changes nothing.
    FXBase::MouseEvent miss = Mouse(0.0f, 0.0f, true);
    m_node->OnEvent(&miss);
    EXPECT_EQ(m_node->GetPickedCorner(), -1);
    FXBase::MouseEvent nowhere = Mouse(0.3f, 0.3f, true);
    m_node->OnEvent(&nowhere);
    EXPECT_FLOAT_EQ(Value("Transform", "Scale X"), 0.75f);
    FXBase::MouseEvent up = Mouse(0.3f, 0.3f, false);
    m_node->OnEvent(&up);
}

TEST_F(FwdImage2DNodeTest, MarkedFlaggedOrUnselectedEventsAreIgnored)
{
    FwdFX::FwdImage2DNode* other = m_document.Create<FwdFX::FwdImage2DNode>(FwdFX::FwdImage2DNode::kClassId);
    ASSERT_NE(other, nullptr);
    for (int c = 0; c < 3; ++c) {
        SCOPED_TRACE(c);
        m_document.Get().GetSelection().clear();
        m_document.Get().GetSelection().push_back({c == 0 ? other : m_node, nullptr});
        FXBase::MouseEvent press = Mouse(1.0f, 1.0f, true);
        if (c == 1)
            press.m_flags = FXBase::MouseEvent::kFlagNoEdit;
        if (c == 2)
            press.m_used = true;
        m_node->OnEvent(&press);
        FXBase::MouseEvent drag = Mouse(0.5f, 0.5f, true);
        drag.m_flags = press.m_flags;
        drag.m_used = press.m_used;
        m_node->OnEvent(&drag);
        EXPECT_FALSE(m_node->IsDragging());
        EXPECT_FLOAT_EQ(Value("Transform", "Scale X"), 1.0f);
        EXPECT_EQ(m_document.Get().GetRecordedEffectChange(m_node), nullptr);
    }
    m_document.Get().GetSelection().clear();
    other->Release();
}

TEST_F(FwdImage2DNodeTest, LinkedPropertiesAndPropertyAnswers)
{
    std::vector<FXBase::Property*> list{m_node->FindProperty("Transform", "Left")};
    EXPECT_TRUE(m_node->GetLinkedProperties(list));
    ASSERT_EQ(list.size(), 5u);
    EXPECT_EQ(list[1], m_node->FindProperty("Transform", "Position X"));
    EXPECT_EQ(list[4], m_node->FindProperty("Transform", "Scale Y"));
    list = {m_node->FindProperty("Crop", "Crop In Pixels")};
    EXPECT_TRUE(m_node->GetLinkedProperties(list));
    ASSERT_EQ(list.size(), 5u);
    EXPECT_EQ(list[4], m_node->FindProperty("Crop", "Crop Bottom"));
    list = {m_node->FindProperty("Attributes", "Alpha")};
    EXPECT_FALSE(m_node->GetLinkedProperties(list));

    using FwdFX::Testing::Answer;
    using FwdFX::Testing::Ask;
    using FwdFX::Testing::OptionsText;
    Answer blend;
    Ask(m_node, FXBase::kInfoOptions, "Attributes", "Blend Mode", blend);
    EXPECT_EQ(OptionsText(blend.request.m_options), "0=Solid;1=Blend;2=Additive;3=Subtractive;4=Multiply;5=Max;6=Min;"
                                                    "7=Screen;8=Light;9=Pre-Mul Blend;");
    Answer background;
    Ask(m_node, FXBase::kInfoOptions, "Attributes", "Set As Background", background);
    EXPECT_EQ(OptionsText(background.request.m_options),
              "0=Render In Foreground;1=Render In Background;2=Render In Layer Background (Pre-composite);");
    Answer animatable;
    Ask(m_node, FXBase::kInfoAnimatable, "Transform", "Top", animatable);
    EXPECT_TRUE(animatable.answered);
    EXPECT_FALSE(animatable.request.m_animatable);
    Answer toggle;
    Ask(m_node, FXBase::kInfoWidget, "Crop", "Crop In Pixels", toggle);
    EXPECT_EQ(toggle.request.m_widget, FXBase::kWidgetCheckBox);
    Answer dropDown;
    Ask(m_node, FXBase::kInfoWidget, "Attributes", "Texture Wrap Mode V", dropDown);
    EXPECT_EQ(dropDown.request.m_widget, FXBase::kWidgetDropDown);
    Answer images;
    Ask(m_node, FXBase::kInfoResourceTypes, "Attributes", "Image", images);
    EXPECT_EQ(images.request.m_resourceClassIds.GetCount(), 6u);
    Answer alphaImages;
    Ask(m_node, FXBase::kInfoResourceTypes, "Attributes", "Alpha Image", alphaImages);
    ASSERT_EQ(alphaImages.request.m_resourceClassIds.GetCount(), 2u);
    EXPECT_STREQ(*alphaImages.request.m_resourceClassIds.At(1), "E83908A9-ADF4-4A13-A479-927113109A26");
}

// Crop units and the preview need images of a known size: real textures on a device.
class FwdImage2DNodeGpu : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(Gpu::CreateDevice(0, &m_gpu, &m_gpuContext), Gpu::S_OK);
        m_device = std::make_unique<D3D11::RenderDevice>();
        ASSERT_TRUE(m_device->AdoptHostDevice(m_gpu, m_gpuContext));
        m_document = std::make_unique<FwdFX::Testing::PlayerDocument>();
    }
    void TearDown() override
    {
        if (m_node)
            m_node->Release();
        m_document.reset();
        for (D3D11::Texture* texture : m_textures)
            texture->Release();
        if (m_gpuContext)
            m_gpuContext->ClearState();
        m_device.reset();
        if (m_gpuContext)
            m_gpuContext->Release();
        if (m_gpu)
            m_gpu->Release();
    }

    // A node whose "Image" is resource 3, a texture of the size filled with one texel.
    void CreateNodeWithImage(uint32_t width, uint32_t height, uint32_t texel)
    {
        Gpu::Texture2DDesc desc;
        desc.Width = width;
        desc.Height = height;
        desc.MipLevels = 1;
        desc.ArraySize = 1;
        desc.Format = Gpu::FORMAT_R8G8B8A8_UNORM;
        desc.SampleDesc.Count = 1;
        desc.Usage = Gpu::USAGE_DEFAULT;
        desc.BindFlags = Gpu::BIND_SHADER_RESOURCE;
        const std::vector<uint32_t> texels(static_cast<size_t>(width) * height, texel);
        auto* texture = new D3D11::Texture();
        ASSERT_TRUE(texture->CreateFromDesc(desc, texels.data(), width * 4, 0));
        m_textures.push_back(texture);
        auto* image = new FXBase::Image();
        image->SetId(3);
        ASSERT_TRUE(image->SetTexture(texture));
        m_document->Get().GetResourceManager()->AddResource(image);
        image->Release();
        m_node = m_document->Create<FwdFX::FwdImage2DNode>(FwdFX::FwdImage2DNode::kClassId);
        ASSERT_NE(m_node, nullptr);
    }

    Gpu::Device* m_gpu = nullptr;
    Gpu::Context* m_gpuContext = nullptr;
    std::unique_ptr<D3D11::RenderDevice> m_device;
    std::unique_ptr<FwdFX::Testing::PlayerDocument> m_document;
    std::vector<D3D11::Texture*> m_textures;
    FwdFX::FwdImage2DNode* m_node = nullptr;
};

TEST_F(FwdImage2DNodeGpu, CropInPixelsScalesByTheImageSize)
{
    CreateNodeWithImage(200, 100, 0xFFFFFFFFu);
    FwdFX::FwdImage2DNode* node = m_node;
    const auto editCropUnits = [&](const char* value) {
        Edit(node, "Crop", "Crop In Pixels", value);
        node->OnPropertyEdited(node->FindProperty("Crop", "Crop In Pixels"));
    };
    // Without an image nothing converts.
    editCropUnits("1");
    EXPECT_FLOAT_EQ(Number(node, "Crop", "Crop Right")->GetValue(0), 1.0f);
    editCropUnits("0");

    Edit(node, "Attributes", "Image", "3");
    Edit(node, "Crop", "Crop Left", "0.25");
    editCropUnits("1");
    EXPECT_FLOAT_EQ(Number(node, "Crop", "Crop Left")->GetValue(0), 50.0f);
    EXPECT_FLOAT_EQ(Number(node, "Crop", "Crop Right")->GetValue(0), 200.0f);
    EXPECT_FLOAT_EQ(Number(node, "Crop", "Crop Bottom")->GetValue(0), 100.0f);
    EXPECT_FLOAT_EQ(Number(node, "Crop", "Crop Bottom")->GetRangeMax(), 100.0f);
    EXPECT_FLOAT_EQ(node->GetImage2D().m_cropRight.GetDefaultValue(), 200.0f);
    editCropUnits("0");
    EXPECT_FLOAT_EQ(Number(node, "Crop", "Crop Right")->GetValue(0), 1.0f);
    EXPECT_FLOAT_EQ(Number(node, "Crop", "Crop Left")->GetValue(0), 0.25f);
}

TEST_F(FwdImage2DNodeGpu, ThePreviewShowsTheImageAtItsAspectOnDarkGrey)
{
    constexpr uint32_t kSize = 64;
    CreateNodeWithImage(4, 2, 0xFF0000FFu); // red, twice as wide as high
    Edit(m_node, "Attributes", "Image", "3");
    auto* target = new D3D11::RenderTarget();
    ASSERT_TRUE(target->Create(kSize, kSize, Gpu::FORMAT_R8G8B8A8_UNORM, 1));
    target->Clear(0xFFFFFFFFu);
    D3D11::RenderTarget* targets[1] = {target};
    ASSERT_TRUE(m_device->PushRenderTargets(targets, 1, nullptr, false));
    m_device->SetViewportRect(0, 0, kSize, kSize);
    // The right half of the target: 32 wide, so the image is 16 high, centred.
    FXBase::GraphRect rect;
    rect.m_left = 32;
    rect.m_top = 0;
    rect.m_right = 64;
    rect.m_bottom = 64;
    m_node->DrawPreview(rect);
    m_device->PopRenderTargets();

    Gpu::Texture2DDesc desc = target->GetTexture()->GetTexture2D()->Desc();
    desc.Usage = Gpu::USAGE_STAGING;
    desc.BindFlags = 0;
    desc.CPUAccessFlags = Gpu::CPU_ACCESS_READ;
    Gpu::Texture2D* staging = nullptr;
    ASSERT_EQ(m_gpu->CreateTexture2D(desc, nullptr, 0, &staging), Gpu::S_OK);
    m_gpuContext->CopySubresourceRegion(staging, 0, 0, 0, 0, target->GetTexture()->GetTexture2D(), 0, nullptr);
    Gpu::MappedSubresource mapped;
    ASSERT_EQ(m_gpuContext->Map(staging, 0, Gpu::MAP_READ, 0, &mapped), Gpu::S_OK);
    const auto pixel = [&](int x, int y) {
        const uint8_t* p = static_cast<const uint8_t*>(mapped.pData) + static_cast<size_t>(y) * mapped.RowPitch + x * 4;
        return std::vector<int>{p[0], p[1], p[2]};
    };
    EXPECT_EQ(pixel(10, 32), (std::vector<int>{255, 255, 255}));  // outside the rectangle
    EXPECT_EQ(pixel(48, 32), (std::vector<int>{255, 0, 0}));      // the image
    EXPECT_EQ(pixel(34, 25), (std::vector<int>{255, 0, 0}));
    for (const auto& [x, y] : {std::pair{48, 5}, std::pair{48, 22}, std::pair{48, 41}, std::pair{60, 60}}) {
        const std::vector<int> grey = pixel(x, y);
        EXPECT_NEAR(grey[0], 26, 1) << x << ", " << y;
        EXPECT_NEAR(grey[2], 26, 1) << x << ", " << y;
    }
    m_gpuContext->Unmap(staging, 0);
    staging->Release();
    target->Release();
}

} // namespace Image2DFrameworkTests
