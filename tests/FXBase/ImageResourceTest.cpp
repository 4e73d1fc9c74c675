#include "Core/Renderer/BaseTexture.h"
#include "FXBase/Application/Instance.h"
#include "FXBase/Property/Property.h"
#include "FXBase/Resource/Image.h"
#include "FXBase/Resource/LoadImage.h"
#include "FXBaseTestUtil.h"
#include "ImporterTestDocument.h"
#include "LogCapture.h"
#include "platform/window/OpenFileDialog.h"

#include <gtest/gtest.h>

#include <fstream>

namespace Orvane::FXBase {
namespace {

using Testing::ImporterTestDocument;
using Testing::RecordingNode;

// A texture without a device; counts the textures alive.
int g_textures = 0;
class FakeTexture : public Core::BaseTexture {
public:
    FakeTexture() { ++g_textures; }
    ~FakeTexture() override { --g_textures; }
    int32_t GetTextureType() const override { return kTexture2D; }
    bool OnLostDevice() override { return true; }
    bool OnResetDevice() override { return true; }
};

// The image of the tests: counts its thumbnails.
class TestImage : public Image {
public:
    explicit TestImage(ResourceImporter* importer) : Image(importer) {}
    void MakeThumbnail() override { ++m_thumbnails; }
    int m_thumbnails = 0;
};

// The framework importer with the two device operations filled in: a file whose text is
// "bad" gives no texture.
class TestLoadImage : public LoadImageA {
public:
    Image* CreateImageResource() override { return new TestImage(this); }
    Core::BaseTexture* LoadTexture(const std::string& path) override
    {
        std::ifstream file(path);
        std::string text;
        file >> text;
        if (text == "bad")
            return nullptr;
        auto* texture = new FakeTexture();
        texture->SetName(path);
        return texture;
    }
};

constexpr CatalogueRow kImageRows[] = {{Image::kImporterClassId, "Image", "Loads an image", "Image", 0}};
ResourceImporter* ConstructImageImporter(int32_t)
{
    return new TestLoadImage();
}
void* ImageCatalogue(int32_t query, int32_t index)
{
    return AnswerImporterCatalogue(kImageRows, 1, &ConstructImageImporter, query, index);
}

Image* Import(const std::string& path, bool expected = true)
{
    auto* importer = new TestLoadImage();
    importer->FindProperty("", "Filename")->SetValueText(path.c_str());
    Resource* resource = reinterpret_cast<Resource*>(1);
    EXPECT_EQ(importer->CreateResource(&resource), expected);
    importer->Release();
    return static_cast<Image*>(resource);
}

TEST(ImageResourceTest, ImportsTheTextureAndMakesTheThumbnail)
{
    ImporterTestDocument document;
    const std::string path = document.PathOf("picture.png");
    std::ofstream(path) << "good";
    Image* image = Import(path);
    ASSERT_NE(image, nullptr);
    ASSERT_NE(GetResourceData(image), nullptr);
    EXPECT_EQ(image->GetName(), path.substr(1));
    EXPECT_EQ(static_cast<TestImage*>(image)->m_thumbnails, 1);
    EXPECT_EQ(std::string(image->GetTypeId()), "D0A4CD06-9DB6-4a28-BF94-810233742698");
    EXPECT_EQ(image->GetTypeName(), "Image");
    EXPECT_EQ(image->GetNodeClassId(), "5C8AF616-ED13-4b88-A967-91ED9186E18F");
    EXPECT_EQ(image->GetAlternateNodeClassId(), "5C8AF616-ED13-4b88-A967-91ED9186E18F");
    EXPECT_EQ(image->GetResourceKind(), kResourceKindImage);
    image->Release();
    EXPECT_EQ(g_textures, 0);

    // An empty file name is not a failure: an image without texture.
    image = Import("");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetTexture(), nullptr);
    EXPECT_EQ(image->GetName(), "");
    image->Release();
}

TEST(ImageResourceTest, FailuresHandNothingBack)
{
    ImporterTestDocument document;
    const std::string missing = document.PathOf("missing.png");
    const std::string bad = document.PathOf("bad.png");
    std::ofstream(bad) << "bad";
    Orvane::Test::LogCapture capture;
    EXPECT_EQ(Import(missing, false), nullptr);
    EXPECT_TRUE(capture.Contains("unable to open texure: " + missing));
    EXPECT_EQ(Import(bad, false), nullptr);
    EXPECT_TRUE(capture.Contains("unable to load texture: " + bad));
    EXPECT_EQ(g_textures, 0);
}

TEST(ImageResourceTest, SettingATextureTwiceKeepsTheSecond)
{
    auto* image = new TestImage(nullptr);
    auto* first = new FakeTexture();
    auto* second = new FakeTexture();
    Orvane::Test::LogCapture capture;
    EXPECT_TRUE(image->SetTexture(first));
    EXPECT_TRUE(capture.Records().empty());
    EXPECT_TRUE(image->SetTexture(second));
    EXPECT_TRUE(capture.Contains("image allready created"));
    EXPECT_EQ(image->GetTexture(), second);
    EXPECT_FALSE(image->SetTexture(nullptr));
    EXPECT_TRUE(capture.Contains("invalid texture"));
    first->Release();
    second->Release();
    EXPECT_EQ(g_textures, 1);
    image->Release();
    EXPECT_EQ(g_textures, 0);
}

TEST(ImageResourceTest, AppliesItsReferenceToImageNodes)
{
    auto makeNode = [](const char* classId, bool withStatic) {
        auto* node = new RecordingNode();
        node->SetClassInfo({classId, "Node", "Test", "Test"});
        node->AddPropertyResource("Attributes", "Image", "0", nullptr);
        node->AddPropertyResource("Attributes", "Video", "0", nullptr);
        if (withStatic)
            node->AddPropertyInt("Attributes", "Static Image (Process Only Once)", "0", nullptr);
        return node;
    };
    auto value = [](Node* node, const char* name) { return node->FindProperty("Attributes", name)->GetValueString(); };

    auto* image = new TestImage(nullptr);
    image->SetId(7);
    auto* plane = makeNode(Image::kImagePlaneClassId, false);
    image->ApplyToNode(plane);
    EXPECT_EQ(value(plane, "Image"), "7");
    EXPECT_EQ(value(plane, "Video"), "0");
    EXPECT_EQ(plane->m_changed.size(), 1u);

    // Image 3 inside resource 12.
    auto* parent = new TestImage(nullptr);
    parent->SetId(12);
    auto* sub = new TestImage(nullptr);
    sub->SetId(3);
    parent->AddSubResource(sub);
    sub->ApplyToNode(plane);
    EXPECT_EQ(value(plane, "Image"), "196620");

    auto* loader = makeNode(Image::kVideoLoaderClassId, true);
    image->ApplyToNode(loader);
    EXPECT_EQ(value(loader, "Video"), "7");
    EXPECT_EQ(value(loader, "Static Image (Process Only Once)"), "1");
    EXPECT_EQ(loader->m_changed.size(), 2u);
    // Without the static-image property the video is still set.
    auto* bareLoader = makeNode(Image::kVideoLoaderClassId, false);
    image->ApplyToNode(bareLoader);
    EXPECT_EQ(value(bareLoader, "Video"), "7");

    // An instance of an image plane refers to another node's data: left alone.
    auto* instance = new Instance();
    instance->SetClassInfo({Image::kImagePlaneClassId, "Node", "Test", "Test"});
    instance->AddPropertyResource("Attributes", "Image", "0", nullptr);
    image->ApplyToNode(instance);
    EXPECT_EQ(value(instance, "Image"), "0");
    instance->Release();

    auto* other = makeNode("240b6939-d204-40ef-83ef-dac9aafe79c5", true);
    image->ApplyToNode(other);
    EXPECT_EQ(value(other, "Image"), "0");
    EXPECT_TRUE(other->m_changed.empty());

    for (Node* node : {static_cast<Node*>(plane), static_cast<Node*>(loader), static_cast<Node*>(bareLoader),
                       static_cast<Node*>(other)})
        node->Release();
    sub->Release();
    parent->Release();
    image->Release();
}

TEST(ImageResourceTest, ExtensionsAndDialog)
{
    ImporterTestDocument document(&ImageCatalogue);
    ResourceImporter* importer = document->CreateResourceImporter(Image::kImporterClassId);
    ASSERT_NE(importer, nullptr);
    for (const char* accepted : {".jpg", ".JPG", ".jpeg", ".png", ".tga", ".bmp", ".dds", ".hdr", ".pfm", ".ppm",
                                 ".Exr", ".tif", ".gif"})
        EXPECT_TRUE(importer->AcceptsExtension(accepted)) << accepted;
    for (const char* refused : {".jpe", ".tiff", ".webp", "png", ""})
        EXPECT_FALSE(importer->AcceptsExtension(refused)) << refused;

    Platform::SetOpenFileDialogAnswer("D:\\media\\stills\\a.png");
    EXPECT_TRUE(importer->ShowImportDialog(nullptr, nullptr, nullptr));
    EXPECT_EQ(Platform::GetLastOpenFileDialogRequest().m_title, "Load Image");
    EXPECT_EQ(Platform::GetLastOpenFileDialogRequest().m_filter[2], "All Files (*.*)");
    EXPECT_EQ(importer->FindProperty("", "Filename")->GetValueString(), "D:\\media\\stills\\a.png");
    EXPECT_EQ(document->GetLastImportDirectory(Image::kImporterClassId), "D:\\media\\stills\\");
    std::vector<std::string> files;
    importer->GetFiles(files);
    EXPECT_EQ(files, std::vector<std::string>{"D:\\media\\stills\\a.png"});

    // The next dialog opens in that folder when the resource being replaced has none.
    Platform::ClearOpenFileDialogAnswer();
    EXPECT_FALSE(importer->ShowImportDialog(nullptr, nullptr, nullptr));
    EXPECT_EQ(Platform::GetLastOpenFileDialogRequest().m_initialDir, "D:\\media\\stills\\");
    importer->Release();
}

TEST(ImageResourceTest, CreateFromTextureAddsAnImageToTheDocument)
{
    {
        ImporterTestDocument document(&ImageCatalogue);
        auto* texture = new FakeTexture();
        Image* image = Image::CreateFromTexture("C:\\grabs\\frame.png", texture);
        texture->Release();
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->GetId(), 1u);
        EXPECT_EQ(document.Resources()->FindResource(1), image);
        EXPECT_EQ(image->GetName(), "grabs\\frame.png");
        EXPECT_EQ(image->GetImporter()->FindProperty("", "Filename")->GetValueString(), "C:\\grabs\\frame.png");
        image->Release();
    }
    EXPECT_EQ(g_textures, 0);

    ImporterTestDocument withoutImages;
    Orvane::Test::LogCapture capture;
    auto* texture = new FakeTexture();
    EXPECT_EQ(Image::CreateFromTexture("x.png", texture), nullptr);
    EXPECT_TRUE(capture.Contains("Error: resource importer not found for object resource?"));
    texture->Release();
}

} // namespace
} // namespace Orvane::FXBase
