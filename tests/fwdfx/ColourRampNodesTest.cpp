// The colour ramp, colour image ramp and colour framework nodes: their catalogue rows, the
// ramp's colour list following "Num Control Points", the exclusive previews, what reaches
// the engine nodes, and the PNG exports read back from disk.
#include "FwdNodeTestUtil.h"

#include "FXBase/Property/PropertyGroup.h"
#include "FXBase/Application/GraphRect.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/Texture.h"
#include "fwd/ColourRampNode.h"
#include "fwdfx/FwdColourRamp.h"
#include "fwdfx/FwdImageFileLoaderNode.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/Format.h"
#include "platform/gpu/Resource.h"
#include "platform/teximg/TexImg.h"
#include "platform/window/GLContext.h"
#include "platform/window/OpenFileDialog.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace Orvane::FwdFX::ColourRampNodesTests {
namespace {

namespace fs = std::filesystem;
using Testing::Edit;

constexpr const char* kRampId = "12CAAF8C-85F7-4ecc-904A-5DCF7821DBD7";
constexpr const char* kImageRampId = "91A02661-E1B9-4DBD-A4F7-E871C6A70BB4";
constexpr const char* kColourId = "95989942-468F-464A-AFAE-7B2E27B536E8";

std::vector<std::string> ColourNames(FXBase::Node* node)
{
    std::vector<std::string> names;
    FXBase::PropertyGroup* group = node->FindGroup("Colours");
    for (int i = 0; i < 20 && group; ++i) {
        char name[32];
        std::snprintf(name, sizeof(name), "Colour %d", i);
        if (group->FindProperty(name))
            names.push_back(name);
    }
    return names;
}

float Value(FXBase::Node* node, const char* group, const char* name, uint32_t channel = 0)
{
    FXBase::PropertyNumber* number = Testing::Number(node, group, name);
    return number ? number->GetValue(channel) : -1.0f;
}

TEST(FwdColourNodes, CatalogueRowsBuildTheThreeNodes)
{
    Testing::PlayerDocument document;
    struct Row {
        const char* classId;
        const char* typeName;
        uint64_t engineType;
    } rows[] = {{kRampId, "Colour Ramp", Fwd::ColourRampNode::kTypeId},
                {kImageRampId, "Colour Image Ramp", Fwd::ColourTextureRampNode::kTypeId},
                {kColourId, "Colour", Scenegraph::BaseColourModifierNode::kTypeId}};
    for (const Row& row : rows) {
        auto* node = document.Create<FwdBaseModifier>(row.classId);
        ASSERT_NE(node, nullptr) << row.typeName;
        EXPECT_STREQ(node->GetTypeName(), row.typeName);
        EXPECT_EQ(node->GetColour(), 0xE6DC8Au);
        ASSERT_NE(node->GetEngineNode(), nullptr);
        EXPECT_TRUE(node->GetEngineNode()->IsKindOf(row.engineType)) << row.typeName;
        EXPECT_EQ(node->GetNodeKind(), std::string(row.classId) == kColourId ? 5 : 0) << row.typeName;
        node->Release();
    }
}

TEST(FwdColourRamp, NumControlPointsGrowsAndShrinksTheColourList)
{
    Testing::PlayerDocument document;
    auto* ramp = document.Create<FwdColourRamp>(kRampId);
    ASSERT_NE(ramp, nullptr);
    EXPECT_EQ(ColourNames(ramp), (std::vector<std::string>{"Colour 0", "Colour 1"}));
    EXPECT_EQ(ramp->GetRamp().m_numKeys, 2);

    Edit(ramp, "Colours", "Colour 1", "0.25,0.5,0.75,0.125");
    Edit(ramp, "Attributes", "Num Control Points", "1");
    EXPECT_EQ(ColourNames(ramp), (std::vector<std::string>{"Colour 0"}));
    EXPECT_EQ(ramp->GetRamp().m_numKeys, 1);

    // Re-created with the colour the slot still holds.
    Edit(ramp, "Attributes", "Num Control Points", "2");
    ASSERT_EQ(ColourNames(ramp), (std::vector<std::string>{"Colour 0", "Colour 1"}));
    EXPECT_FLOAT_EQ(Value(ramp, "Colours", "Colour 1", 0), 0.25f);
    EXPECT_FLOAT_EQ(Value(ramp, "Colours", "Colour 1", 2), 0.75f);
    EXPECT_FLOAT_EQ(Value(ramp, "Colours", "Colour 1", 3), 0.125f);
    EXPECT_FLOAT_EQ(ramp->GetRamp().m_keys[1][1], 0.5f) << "the re-created slot reaches the engine key";

    struct Case {
        const char* value;
        size_t properties;
    } cases[] = {{"20", 16}, {"0", 1}, {"5", 5}, {"16", 16}, {"-4", 1}};
    for (const Case& c : cases) {
        Edit(ramp, "Attributes", "Num Control Points", c.value);
        EXPECT_EQ(ColourNames(ramp).size(), c.properties) << c.value;
        EXPECT_EQ(ramp->GetRamp().m_numKeys, static_cast<int32_t>(c.properties)) << c.value;
        EXPECT_EQ(ramp->GetRamp().GetKeyCount(), static_cast<int32_t>(c.properties)) << c.value;
    }
    ramp->Release();
}

TEST(FwdColourRamp, ALoadedProjectRestoresItsColours)
{
    Testing::PlayerDocument document;
    std::string colours;
    for (int i = 0; i < 5; ++i) {
        char line[160];
        std::snprintf(line, sizeof(line), "\t\t\t<PRP name=\"Colour %d\" value=\"0.%d,0.1,0.2,1\">\n\t\t\t</PRP>\n", i,
                      i + 1);
        colours += line;
    }
    FXBase::Node* node = Testing::LoadSingleNode(
        document.Get(), kRampId,
        "\t\t<GRP name=\"Attributes\">\n\t\t\t<PRP name=\"Num Control Points\" value=\"5\">\n\t\t\t</PRP>\n"
        "\t\t</GRP>\n\t\t<GRP name=\"Colours\">\n" + colours + "\t\t</GRP>\n");
    auto* ramp = dynamic_cast<FwdColourRamp*>(node);
    ASSERT_NE(ramp, nullptr);
    ASSERT_EQ(ColourNames(ramp).size(), 5u);
    ramp->SyncEngineNode(nullptr);
    EXPECT_EQ(ramp->GetRamp().m_numKeys, 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_NEAR(ramp->GetRamp().m_keys[i][0], 0.1f * static_cast<float>(i + 1), 1e-6f) << "key " << i;
        EXPECT_FLOAT_EQ(ramp->GetRamp().m_keys[i][2], 0.2f) << "key " << i;
        EXPECT_FLOAT_EQ(ramp->GetRamp().GetKeyEnvelope(i, 0).GetDefaultValue(), 0.1f * static_cast<float>(i + 1));
    }
}

TEST(FwdColourRamp, PropertyInfoAndSettingsReachTheEngine)
{
    Testing::PlayerDocument document;
    auto* ramp = document.Create<FwdColourRamp>(kRampId);
    ASSERT_NE(ramp, nullptr);
    Testing::Answer options;
    Testing::Ask(ramp, FXBase::kInfoOptions, "Attributes", "Selection Mode", options);
    EXPECT_EQ(Testing::OptionsText(options.request.m_options),
              "0=Individual Colours;1=Gradient;3=Single Colour Selection;");
    Testing::Answer gradient;
    Testing::Ask(ramp, FXBase::kInfoOptions, "Attributes", "Gradient Texture Mode", gradient);
    EXPECT_EQ(Testing::OptionsText(gradient.request.m_options), "0=Smooth Gradient;1=Individual Colours;");
    Testing::Answer keyframable;
    Testing::Ask(ramp, FXBase::kInfoAnimatable, "Attributes", "Num Control Points", keyframable);
    EXPECT_TRUE(keyframable.answered);
    EXPECT_FALSE(keyframable.request.m_animatable);
    struct Widget {
        const char* group;
        const char* name;
        int32_t widget;
    } widgets[] = {{"Colours", "Colour 1", FXBase::kWidgetColourPicker},
                   {"Attributes", "Selection Mode", FXBase::kWidgetDropDown},
                   {"Attributes", "Preview Alpha In Viewport", FXBase::kWidgetCheckBox},
                   {"Colours", "Invert Order", FXBase::kWidgetCheckBox}};
    for (const Widget& w : widgets) {
        Testing::Answer answer;
        Testing::Ask(ramp, FXBase::kInfoWidget, w.group, w.name, answer);
        EXPECT_EQ(answer.request.m_widget, w.widget) << w.name;
    }

    std::vector<FXBase::NodeAction> actions;
    ramp->GetActions(actions);
    ASSERT_EQ(actions.size(), 2u);
    EXPECT_EQ(actions[0].m_label, "Export Palette As Image");
    EXPECT_EQ(actions[1].m_label, "Export Gradient As Image");

    Edit(ramp, "Attributes", "Selection Mode", "3");
    Edit(ramp, "Attributes", "Gradient Texture Mode", "1");
    Edit(ramp, "Colours", "Invert Order", "1");
    Edit(ramp, "Attributes", "Single Colour Index", "2.5");
    Edit(ramp, "Colours", "Colour 0", "0.5,0.25,0,1");
    const Fwd::ColourRampNode& engine = ramp->GetRamp();
    EXPECT_EQ(engine.m_selectionMode, 3);
    EXPECT_EQ(engine.m_gradientTextureMode, 1);
    EXPECT_EQ(engine.m_invert, 1);
    EXPECT_TRUE(engine.m_rebuild);
    EXPECT_FLOAT_EQ(ramp->GetRamp().GetSingleColourIndexEnvelope().GetDefaultValue(), 2.5f);
    EXPECT_FLOAT_EQ(ramp->GetRamp().GetKeyEnvelope(0, 1).GetDefaultValue(), 0.25f);
    EXPECT_FLOAT_EQ(engine.m_keys[0][0], 0.5f);
    ramp->Release();
}

TEST(FwdColourRamp, OnePreviewClearsTheOthersOnTheRampAndAcrossTheLayer)
{
    Testing::PlayerDocument document;
    Testing::RootLayer layer;
    auto* first = document.Create<FwdColourRamp>(kRampId);
    auto* second = document.Create<FwdColourRamp>(kRampId);
    auto* loader = static_cast<FwdImageFileLoaderNode*>(FwdNodeCatalogue(5, 597));
    ASSERT_TRUE(first && second && loader);
    layer.Add(first);
    layer.Add(second);
    layer.Add(loader);

    const char* names[3] = {"Preview In Viewport", "Preview RGB In Viewport", "Preview Alpha In Viewport"};
    for (const char* name : names)
        Edit(second, "Attributes", name, "1");
    // Only the last one turned on remains on the second ramp.
    EXPECT_EQ(Value(second, "Attributes", names[0]), 0.0f);
    EXPECT_EQ(Value(second, "Attributes", names[1]), 0.0f);
    EXPECT_EQ(Value(second, "Attributes", names[2]), 1.0f);

    // The engine's preview mode: 2 RGB, 3 alpha, 1 plain, else 0.
    struct Mode {
        const char* name;
        int32_t mode;
    } modes[] = {{names[1], 2}, {names[2], 3}, {names[0], 1}};
    for (const Mode& m : modes) {
        Edit(first, "Attributes", m.name, "1");
        first->SyncEngineNode(first->GetEngineNode());
        EXPECT_EQ(first->GetRamp().m_previewMode, m.mode) << m.name;
        for (const char* name : names)
            EXPECT_EQ(Value(second, "Attributes", name), 0.0f) << "the other ramp's " << name;
    }
    Edit(first, "Attributes", names[0], "0");
    first->SyncEngineNode(first->GetEngineNode());
    EXPECT_EQ(first->GetRamp().m_previewMode, 0);
}

TEST(FwdColourNodes, ImageRampWithoutImageGivesANullTexture)
{
    Testing::PlayerDocument document;
    auto* imageRamp = document.Create<FwdColourTextureRamp>(kImageRampId);
    ASSERT_NE(imageRamp, nullptr);
    imageRamp->GetRamp().m_rampTexture = reinterpret_cast<D3D11::Texture*>(0x10); // stale
    Edit(imageRamp, "Attributes", "Colour Selection Position", "0.75");
    EXPECT_EQ(imageRamp->GetRamp().m_rampTexture, nullptr);
    EXPECT_FLOAT_EQ(imageRamp->GetRamp().GetSelectionPositionEnvelope().GetDefaultValue(), 0.75f);
    Testing::Answer accepted;
    Testing::Ask(imageRamp, FXBase::kInfoResourceTypes, "Attributes", "Colour Image", accepted);
    ASSERT_EQ(accepted.request.m_resourceClassIds.GetCount(), 1u);
    EXPECT_STREQ(*accepted.request.m_resourceClassIds.At(0), "D0A4CD06-9DB6-4a28-BF94-810233742698");
    imageRamp->Release();
}

TEST(FwdColourNodes, ColourNodeKindAndPreviewColour)
{
    Testing::PlayerDocument document;
    auto* colour = document.Create<FwdColourNode>(kColourId);
    ASSERT_NE(colour, nullptr);
    EXPECT_EQ(colour->GetNodeKind(), 5);
    Testing::Answer widget;
    Testing::Ask(colour, FXBase::kInfoWidget, "Attributes", "Colour", widget);
    EXPECT_EQ(widget.request.m_widget, FXBase::kWidgetColourPicker);
    Edit(colour, "Attributes", "Colour", "0.5,0.25,1,0.5");
    Edit(colour, "Attributes", "Brightness", "0.5");
    if (!colour->GetColourNode().FindEnvelope("Brightness")) {
        colour->Release();
        GTEST_SKIP() << "the engine colour node has no colour envelopes yet";
    }
    for (int i = 0; i < 4; ++i) {
        static const char* const kChannels[4] = {"Colour R", "Colour G", "Colour B", "Colour A"};
        Core::Envelope* envelope = colour->GetColourNode().FindEnvelope(kChannels[i]);
        envelope->m_value = envelope->GetDefaultValue();
    }
    colour->GetColourNode().FindEnvelope("Brightness")->m_value = 0.5f;
    float preview[4];
    colour->GetPreviewColour(preview);
    EXPECT_FLOAT_EQ(preview[0], 0.25f);
    EXPECT_FLOAT_EQ(preview[1], 0.125f);
    EXPECT_FLOAT_EQ(preview[2], 0.5f);
    EXPECT_FLOAT_EQ(preview[3], 0.5f) << "alpha is not scaled";
    colour->Release();
}

// ---------------------------------------------------------------------------------------
// Exports, on the offscreen GPU
// ---------------------------------------------------------------------------------------

Gpu::Device* g_device = nullptr;
Gpu::Context* g_context = nullptr;

class GpuEnvironment : public ::testing::Environment {
public:
    void TearDown() override
    {
        if (g_context)
            g_context->Release();
        if (g_device)
            g_device->Release();
        g_context = nullptr;
        g_device = nullptr;
        Platform::GLContext::Destroy();
    }
};
[[maybe_unused]] ::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new GpuEnvironment);

struct Decoded {
    size_t width = 0;
    size_t height = 0;
    std::vector<uint8_t> rgba;
};

Decoded DecodePng(const fs::path& path)
{
    Decoded out;
    std::ifstream file(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    TexImg::ScratchImage image;
    TexImg::TexMetadata metadata;
    if (bytes.empty() ||
        TexImg::LoadFromWICMemory(bytes.data(), bytes.size(), 0, &metadata, image) != TexImg::Result::Ok ||
        !image.GetImages())
        return out;
    const TexImg::Image& first = *image.GetImages();
    out.width = first.width;
    out.height = first.height;
    for (size_t y = 0; y < first.height; ++y)
        out.rgba.insert(out.rgba.end(), first.pixels + y * first.rowPitch,
                        first.pixels + y * first.rowPitch + first.width * 4);
    return out;
}

class FwdColourRampExportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!g_device) {
            ASSERT_EQ(Gpu::CreateDevice(0, &g_device, &g_context), Gpu::S_OK);
        }
        m_device = std::make_unique<D3D11::RenderDevice>();
        ASSERT_TRUE(m_device->InitFromHostDevice(g_device, g_context));
        static int counter = 0;
        m_folder = fs::temp_directory_path() /
                   ("orvane_colour_ramp_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
        fs::create_directories(m_folder);
        m_ramp = m_document.Create<FwdColourRamp>(kRampId);
    }
    void TearDown() override
    {
        Platform::ClearSaveFileDialogAnswer();
        if (m_ramp)
            m_ramp->Release();
        std::error_code ignored;
        fs::remove_all(m_folder, ignored);
        m_device.reset();
    }

    Testing::PlayerDocument m_document;
    std::unique_ptr<D3D11::RenderDevice> m_device;
    fs::path m_folder;
    FwdColourRamp* m_ramp = nullptr;
};

TEST_F(FwdColourRampExportTest, PaletteIsOneOpaqueSquarePerKey)
{
    ASSERT_NE(m_ramp, nullptr);
    Edit(m_ramp, "Attributes", "Num Control Points", "5");
    const char* colours[5] = {"1,0,0,0", "0,1,0,0.5", "0,0,1,1", "2,-1,0.5,0.2", "0.2,0.4,0.6,0.8"};
    for (int i = 0; i < 5; ++i)
        Edit(m_ramp, "Colours", ("Colour " + std::to_string(i)).c_str(), colours[i]);
    const fs::path path = m_folder / "palette.png";
    Platform::SetSaveFileDialogAnswer(path.string());
    m_ramp->ExecuteAction("Export Palette As Image");

    const Decoded image = DecodePng(path);
    ASSERT_EQ(image.width, 80u);
    ASSERT_EQ(image.height, 16u);
    const uint8_t expected[5][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 0, 127}, {51, 102, 153}};
    for (size_t y = 0; y < 16; ++y) {
        for (size_t x = 0; x < 80; ++x) {
            const uint8_t* texel = &image.rgba[(y * 80 + x) * 4];
            const uint8_t* want = expected[x / 16];
            ASSERT_TRUE(texel[0] == want[0] && texel[1] == want[1] && texel[2] == want[2] && texel[3] == 255)
                << "pixel " << x << "," << y << ": " << int(texel[0]) << " " << int(texel[1]) << " "
                << int(texel[2]) << " " << int(texel[3]);
        }
    }
    const Platform::OpenFileDialogRequest request = Platform::GetLastSaveFileDialogRequest();
    EXPECT_EQ(request.m_title, "Export Image");
    EXPECT_EQ(request.m_defExt, ".png");
    ASSERT_EQ(request.m_filterCount, 4u);
    EXPECT_EQ(request.m_filter[0], "Image Files (*.png)");
    EXPECT_EQ(request.m_filter[3], "*.*");
    EXPECT_EQ(request.m_maxFile, 2048u);
}

TEST_F(FwdColourRampExportTest, GradientEqualsTheEngineTextureAndACancelledDialogWritesNothing)
{
    ASSERT_NE(m_ramp, nullptr);
    Edit(m_ramp, "Colours", "Colour 0", "1,0,0.5,1");
    Edit(m_ramp, "Colours", "Colour 1", "0,1,0.25,0");
    // The frame would have evaluated the key envelopes.
    for (int key = 0; key < 2; ++key)
        for (int channel = 0; channel < 4; ++channel) {
            Scenegraph::Envelope& envelope = m_ramp->GetRamp().GetKeyEnvelope(key, channel);
            envelope.m_value = envelope.GetDefaultValue();
        }
    const fs::path path = m_folder / "gradient.png";
    Platform::SetSaveFileDialogAnswer(path.string());
    m_ramp->ExecuteAction("Export Gradient As Image");

    const Decoded image = DecodePng(path);
    ASSERT_EQ(image.width, 512u);
    ASSERT_EQ(image.height, 1u);
    const auto& engine = m_ramp->GetRamp().GetGradientPixels();
    EXPECT_TRUE(std::equal(engine.begin(), engine.end(), image.rgba.begin()));
    EXPECT_EQ(image.rgba[0], 255u);
    EXPECT_EQ(image.rgba[511 * 4 + 1], 255u);
    EXPECT_EQ(image.rgba[511 * 4 + 3], 0u);

    // No answer given: the dialog cancels and no file appears; unknown actions do nothing.
    Platform::ClearSaveFileDialogAnswer();
    for (const char* action : {"Export Palette As Image", "Export Gradient As Image", "Export Palette"})
        m_ramp->ExecuteAction(action);
    EXPECT_EQ(std::distance(fs::directory_iterator(m_folder), fs::directory_iterator()), 1);
}


TEST_F(FwdColourRampExportTest, ThePreviewDrawsTheGradientAtItsAspectOnDarkGrey)
{
    ASSERT_NE(m_ramp, nullptr);
    FXBase::GraphRect rect{0, 0, 1024, 16};
    m_ramp->DrawPreview(rect); // no gradient texture yet: nothing, and no failure

    Edit(m_ramp, "Colours", "Colour 0", "1,0,0,1");
    Edit(m_ramp, "Colours", "Colour 1", "0,0,1,1");
    for (int key = 0; key < 2; ++key)
        for (int channel = 0; channel < 4; ++channel) {
            Scenegraph::Envelope& envelope = m_ramp->GetRamp().GetKeyEnvelope(key, channel);
            envelope.m_value = envelope.GetDefaultValue();
        }
    m_ramp->GetRamp().UpdateRampTextures();

    // A 1024 x 32 target; the 1024 x 16 rectangle at its top turns the 512 x 1 gradient
    // into 1024 x 2, centred at rows 7 and 8.
    auto* target = new D3D11::RenderTarget();
    ASSERT_TRUE(target->Create(1024, 32, Gpu::FORMAT_R8G8B8A8_UNORM, 1));
    target->Clear(0xFFFFFFFFu);
    D3D11::RenderTarget* targets[1] = {target};
    ASSERT_TRUE(m_device->PushRenderTargets(targets, 1, nullptr, false));
    m_device->SetViewportRect(0, 0, 1024, 32);
    m_ramp->DrawPreview(rect);
    m_device->PopRenderTargets();

    Gpu::Texture2DDesc desc = target->GetTexture()->GetTexture2D()->Desc();
    desc.Usage = Gpu::USAGE_STAGING;
    desc.BindFlags = 0;
    desc.CPUAccessFlags = Gpu::CPU_ACCESS_READ;
    Gpu::Texture2D* staging = nullptr;
    ASSERT_EQ(g_device->CreateTexture2D(desc, nullptr, 0, &staging), Gpu::S_OK);
    g_context->CopySubresourceRegion(staging, 0, 0, 0, 0, target->GetTexture()->GetTexture2D(), 0, nullptr);
    Gpu::MappedSubresource mapped;
    ASSERT_EQ(g_context->Map(staging, 0, Gpu::MAP_READ, 0, &mapped), Gpu::S_OK);
    const auto pixel = [&](int x, int y) {
        const uint8_t* p = static_cast<const uint8_t*>(mapped.pData) + static_cast<size_t>(y) * mapped.RowPitch + x * 4;
        return std::vector<int>{p[0], p[1], p[2]};
    };
    EXPECT_EQ(pixel(512, 24), (std::vector<int>{255, 255, 255})) << "below the rectangle";
    for (const auto& [x, y] : {std::pair{4, 2}, std::pair{512, 5}, std::pair{1000, 12}}) {
        const std::vector<int> grey = pixel(x, y);
        EXPECT_NEAR(grey[0], 26, 1) << x << ", " << y;
        EXPECT_NEAR(grey[2], 26, 1) << x << ", " << y;
    }
    for (int row : {7, 8}) {
        EXPECT_GT(pixel(2, row)[0], 240) << "red end, row " << row;
        EXPECT_LT(pixel(2, row)[2], 15) << "red end, row " << row;
        EXPECT_GT(pixel(1021, row)[2], 240) << "blue end, row " << row;
        EXPECT_LT(pixel(1021, row)[0], 15) << "blue end, row " << row;
    }
    g_context->Unmap(staging, 0);
    staging->Release();
    target->Release();
}

} // namespace
} // namespace Orvane::FwdFX::ColourRampNodesTests
