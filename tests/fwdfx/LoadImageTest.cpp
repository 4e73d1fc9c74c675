#include "Core/Renderer/SaveImageFile.h"
#include "FXBase/Application/Document.h"
#include "FXBase/Application/FactoryManager.h"
#include "FXBase/Application/LoadContext.h"
#include "FXBase/Application/ResourceManager.h"
#include "FXBase/Application/ResourceSubtreeReader.h"
#include "FXBase/Property/Property.h"
#include "FXBase/Resource/DummyResource.h"
#include "FXBase/Resource/Image.h"
#include "FXBase/Resource/ResourceImporter.h"
#include "LogCapture.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/Texture.h"
#include "fwdfx/FwdFactory.h"
#include "fwdfx/ImageResource.h"
#include "fwdfx/LoadImage.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/Format.h"
#include "platform/gpu/Resource.h"
#include "platform/window/GLContext.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <memory>
#include <unistd.h>
#include <vector>

namespace Orvane::FwdFX {
namespace {

Gpu::Device* g_device = nullptr;
Gpu::Context* g_context = nullptr;

// The offscreen GPU device lives for the whole test program and goes with the GL context.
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

// The render device of the tests, whose output size a test may set.
class TestRenderDevice : public D3D11::RenderDevice {
public:
    void SetOutputSize(int32_t width, int32_t height)
    {
        m_settings.width = width;
        m_settings.height = height;
    }
};

// An image whose texture a test sets without the thumbnail being made.
class BareImage : public ImageResource {
public:
    using ImageResource::ImageResource;
    void Hold(Core::BaseTexture* texture) { ReplaceTexture(texture); }
};

// A texture of the size and format, its bytes zero.
D3D11::Texture* MakeTexture(uint32_t width, uint32_t height, uint32_t format, const std::string& name = "")
{
    auto* texture = new D3D11::Texture();
    const Gpu::FormatInfo* info = Gpu::GetFormatInfo(format);
    const uint32_t rowPitch = info ? Gpu::GetRowBytes(*info, width) : 0;
    std::vector<uint8_t> bytes(static_cast<size_t>(rowPitch) * (info ? Gpu::GetBlocksHigh(*info, height) : 0));
    EXPECT_TRUE(texture->Create(width, height, 1, format, false, bytes.data(), rowPitch, 0, false, 0)) << format;
    texture->SetName(name);
    return texture;
}

// A render device on the offscreen GPU, and a current document whose factories are the
// renderer's, placed in a fresh folder that holds a 16 x 8 PNG: red on the left half,
// blue on the right.
class LoadImageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!g_device) {
            ASSERT_EQ(Gpu::CreateDevice(0, &g_device, &g_context), Gpu::S_OK);
        }
        m_device = std::make_unique<TestRenderDevice>();
        ASSERT_TRUE(m_device->InitFromHostDevice(g_device, g_context));
        // Mip generation borrows its targets from the cache.
        ASSERT_TRUE(m_device->CreateRenderTargetCache());

        m_folder = std::filesystem::temp_directory_path() / ("orvane_images_" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_folder);
        std::vector<uint8_t> pixels(16 * 8 * 4);
        for (uint32_t y = 0; y < 8; ++y) {
            for (uint32_t x = 0; x < 16; ++x) {
                uint8_t* pixel = &pixels[(y * 16 + x) * 4];
                pixel[0] = x < 8 ? 255 : 0;
                pixel[1] = 0;
                pixel[2] = x < 8 ? 0 : 255;
                pixel[3] = 255;
            }
        }
        m_png = (m_folder / "card.png").string();
        ASSERT_TRUE(Core::SaveImageFile(m_png, ".png", pixels.data(), 16, 8, nullptr, 0, true));

        auto* factories = new FXBase::FactoryManager();
        auto* factory = new FXBase::Factory();
        ASSERT_TRUE(FillFwdFactory(*factory));
        factories->AddFactory(factory);
        ASSERT_TRUE(m_document.Initialise());
        m_document.SetFactoryManager(factories);
        factories->Release();
        FXBase::Document::SetCurrent(&m_document);
    }
    void TearDown() override
    {
        FXBase::Document::SetCurrent(nullptr);
        m_document.ReleaseContents();
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
        m_device->DestroyRenderTargetCache();
        m_device.reset();
    }

    FXBase::ResourceImporter* MakeImporter(const std::string& path)
    {
        FXBase::ResourceImporter* importer = m_document.CreateResourceImporter(LoadImageA::kClassId);
        EXPECT_NE(dynamic_cast<LoadImageA*>(importer), nullptr);
        if (importer)
            importer->FindProperty("", "Filename")->SetValueText(path.c_str());
        return importer;
    }

    std::unique_ptr<TestRenderDevice> m_device;
    FXBase::Document m_document;
    std::filesystem::path m_folder;
    std::string m_png;
};

TEST_F(LoadImageTest, APngGivesItsTextureAndAThumbnail)
{
    FXBase::ResourceImporter* importer = MakeImporter(m_png);
    ASSERT_NE(importer, nullptr);
    FXBase::Resource* resource = nullptr;
    ASSERT_TRUE(importer->CreateResource(&resource));
    importer->Release();
    auto* image = dynamic_cast<ImageResource*>(resource);
    ASSERT_NE(image, nullptr);

    auto* texture = dynamic_cast<D3D11::Texture*>(FXBase::GetResourceData(image));
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetDesc().Width, 16u);
    EXPECT_EQ(texture->GetDesc().Height, 8u);
    EXPECT_EQ(texture->GetDesc().MipLevels, 1u);
    EXPECT_EQ(image->GetName(), m_png.substr(1));

    // The thumbnail is 64 x 64 BGRA: red on the left, blue on the right.
    const FXBase::ImageThumbnail& thumbnail = image->GetThumbnail();
    ASSERT_EQ(thumbnail.GetWidth(), 64u);
    ASSERT_EQ(thumbnail.GetHeight(), 64u);
    ASSERT_NE(thumbnail.GetPixels(), nullptr);
    ASSERT_NE(thumbnail.GetBitmap(), nullptr);
    EXPECT_EQ(thumbnail.GetPixels()[32 * 64 + 4], 0xFFFF0000u);
    EXPECT_EQ(thumbnail.GetPixels()[32 * 64 + 60], 0xFF0000FFu);

    // Finishing the load builds the mip chain the device makes: 16 x 8, 8 x 4, 4 x 2.
    image->FinishLoading();
    texture = dynamic_cast<D3D11::Texture*>(FXBase::GetResourceData(image));
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetDesc().MipLevels, 3u);

    std::vector<FXBase::ResourceAction> actions;
    image->GetActions(actions);
    ASSERT_EQ(actions.size(), 3u);
    EXPECT_EQ(actions[0].m_name, "Compress to DXT1 (RGB)");
    EXPECT_EQ(actions[1].m_name, "Compress to DXT5 (RGBA)");
    EXPECT_EQ(actions[2].m_name, "Compress to BC4 (Greyscale)");
    image->Release();
}

TEST_F(LoadImageTest, AMissingFileFailsAndTheLoaderKeepsAPlaceholder)
{
    const std::string missing = (m_folder / "gone.png").string();
    FXBase::ResourceImporter* importer = MakeImporter(missing);
    FXBase::Resource* resource = nullptr;
    {
        Orvane::Test::LogCapture capture;
        EXPECT_FALSE(importer->CreateResource(&resource));
        EXPECT_EQ(resource, nullptr);
        EXPECT_TRUE(capture.Contains("unable to open texure: " + missing));
    }
    importer->Release();

    // The same entry read from a project fragment: a placeholder keeps class id and file.
    FXBase::LoadContext context;
    FXBase::ResourceManager* manager = m_document.GetResourceManager();
    FXBase::ResourceSubtreeReader reader(&context, &m_document, manager, m_document.GetFactoryManager());
    const char* managerAttributes[] = {"numResources", "1"};
    const char* resourceAttributes[] = {"id", "7", "classId", LoadImageA::kClassId};
    ASSERT_TRUE(reader.ElementStart("ResourceManager", 2, managerAttributes));
    ASSERT_TRUE(reader.ElementStart("Resource", 4, resourceAttributes));
    ASSERT_NE(reader.GetCurrentImporter(), nullptr);
    reader.GetCurrentImporter()->FindProperty("", "Filename")->SetValueText(missing.c_str());
    {
        Orvane::Test::LogCapture capture;
        ASSERT_TRUE(reader.ElementEnd("Resource"));
    }
    ASSERT_TRUE(reader.ElementEnd("ResourceManager"));

    ASSERT_EQ(manager->GetNumResources(), 1u);
    FXBase::Resource* placeholder = manager->GetResource(0);
    EXPECT_EQ(std::string(placeholder->GetTypeId()), FXBase::DummyResource::kTypeId);
    EXPECT_EQ(placeholder->GetId(), 1u);
    ASSERT_NE(placeholder->GetImporter(), nullptr);
    EXPECT_EQ(placeholder->GetImporter()->GetClassInfo().m_classId, LoadImageA::kClassId);
    FXBase::Property* fileName = placeholder->GetImporter()->FindProperty("", "Filename");
    ASSERT_NE(fileName, nullptr);
    EXPECT_EQ(fileName->GetValueString(), missing);
}

TEST_F(LoadImageTest, AnUndecodableFileGivesNoTexture)
{
    const std::string broken = (m_folder / "broken.png").string();
    FILE* file = std::fopen(broken.c_str(), "wb");
    std::fputs("not a picture", file);
    std::fclose(file);
    FXBase::ResourceImporter* importer = MakeImporter(broken);
    FXBase::Resource* resource = nullptr;
    Orvane::Test::LogCapture capture;
    EXPECT_FALSE(importer->CreateResource(&resource));
    EXPECT_EQ(resource, nullptr);
    // Once from the loader of the texture, once from the importer.
    std::vector<std::string> sources;
    for (const auto& record : capture.Records()) {
        if (record.text == "unable to load texture: " + broken)
            sources.push_back(record.file);
    }
    EXPECT_EQ(sources, (std::vector<std::string>{"LoadImage", "Resource\\LoadImage"}));
    importer->Release();
}

TEST_F(LoadImageTest, WrapsAnOutsideTexture)
{
    auto* source = new D3D11::Texture();
    std::vector<uint32_t> pixels(4 * 4, 0xFF00FF00u);
    ASSERT_TRUE(source->Create(4, 4, 1, 28, false, pixels.data(), 16, 0, false, 0));
    FXBase::ResourceImporter* importer = MakeImporter("");
    FXBase::Resource* resource = nullptr;
    ASSERT_TRUE(importer->CreateResource(&resource));
    importer->Release();
    auto* image = static_cast<ImageResource*>(resource);
    EXPECT_EQ(image->GetTexture(), nullptr);

    image->AttachExternalTexture(source->GetTexture2D(), source->GetShaderView());
    auto* wrapped = dynamic_cast<D3D11::Texture*>(image->GetTexture());
    ASSERT_NE(wrapped, nullptr);
    EXPECT_EQ(wrapped->GetTexture2D(), source->GetTexture2D());
    image->DetachExternalTexture();
    EXPECT_EQ(image->GetTexture(), nullptr);

    // Without a view of its own the wrapper makes one, so the picture can be sampled.
    image->AttachExternalTexture(source->GetTexture2D(), nullptr);
    wrapped = dynamic_cast<D3D11::Texture*>(image->GetTexture());
    ASSERT_NE(wrapped, nullptr);
    EXPECT_NE(wrapped->GetShaderView(), nullptr);
    EXPECT_NE(wrapped->GetShaderView(), source->GetShaderView());
    image->Release();
    source->Release();
}

TEST_F(LoadImageTest, InfoLineNamesSizeFormatAndLoadTime)
{
    struct Case {
        uint32_t width, height, format;
        float loadTime;
        const char* expected;
    } cases[] = {
        {1920, 1080, Gpu::FORMAT_R8G8B8A8_UNORM, -1.0f, "1920 x 1080, RGBA8;\t 7.9 MB"},
        {100, 100, Gpu::FORMAT_R8G8B8A8_UNORM, 0.0f, "100 x 100, RGBA8;\t 39.1 kB"},
        {100, 100, Gpu::FORMAT_R8G8B8A8_UNORM, 1.234f, "100 x 100, RGBA8;\t 39.1 kB, loaded in 1.23s"},
        {4, 4, Gpu::FORMAT_R10G10B10A2_UNORM, -1.0f, "4 x 4, R10G10B10A2_UNORM;\t 64.0 B"},
        {8, 4, Gpu::FORMAT_R16_FLOAT, -1.0f, "8 x 4, R16F;\t 64.0 B"},
        {1000, 604, Gpu::FORMAT_BC1_UNORM, -1.0f, "1000 x 604, DXT1;\t 294.9 kB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        auto* image = new BareImage(nullptr);
        EXPECT_EQ(image->GetInfo(), "");
        D3D11::Texture* texture = MakeTexture(c.width, c.height, c.format);
        image->Hold(texture);
        texture->Release();
        image->SetLoadTime(c.loadTime);
        EXPECT_EQ(image->GetInfo(), c.expected);
        image->Release();
    }
}

TEST_F(LoadImageTest, FormatNamesCoverEveryCode)
{
    const std::pair<int32_t, const char*> cases[] = {{2, "R32G32B32A32_FLOAT"}, {106, "420_OPAQUE"},
                                                     {115, "B4G4R4A4_UNORM"},   {-1, "FORCE_UINT"},
                                                     {116, "UNKNOWN"},          {0, "UNKNOWN"},
                                                     {24, "R10G10B10A2_UNORM"}, {-2, "UNKNOWN"}};
    for (const auto& [code, name] : cases)
        EXPECT_EQ(ImageResource::GetFormatName(code), name) << code;
}

TEST_F(LoadImageTest, PreviewShowsThePictureAtPixelSizeTopLeft)
{
    constexpr uint32_t kTarget = 16;
    m_device->SetOutputSize(kTarget, kTarget);
    auto* target = new D3D11::RenderTarget();
    ASSERT_TRUE(target->Create(kTarget, kTarget, Gpu::FORMAT_R8G8B8A8_UNORM, 1));
    Gpu::RenderTargetView* view = target->GetView();
    g_context->OMSetRenderTargets(1, &view, nullptr);
    Gpu::Viewport viewport;
    viewport.Width = static_cast<float>(kTarget);
    viewport.Height = static_cast<float>(kTarget);
    viewport.MaxDepth = 1.0f;
    g_context->RSSetViewports(1, &viewport);
    auto readBack = [&]() {
        auto* staging = new D3D11::Texture();
        EXPECT_TRUE(staging->CreateStaging(kTarget, kTarget, Gpu::FORMAT_R8G8B8A8_UNORM));
        g_context->CopyResource(staging->GetTexture2D(), target->GetTexture()->GetTexture2D());
        std::vector<std::array<uint8_t, 4>> pixels(kTarget * kTarget);
        Gpu::MappedSubresource mapping;
        if (staging->LockRead(0, mapping, true)) {
            for (uint32_t y = 0; y < kTarget; ++y)
                std::memcpy(&pixels[y * kTarget], static_cast<const uint8_t*>(mapping.pData) + y * mapping.RowPitch,
                            kTarget * 4);
            staging->Unlock(0);
        }
        staging->Release();
        return pixels;
    };
    const std::array<uint8_t, 4> marker = {0x40, 0x40, 0x40, 0x40};
    target->Clear(0x40404040u);

    // Without a texture nothing is drawn, and the answer is still true.
    auto* image = new BareImage(nullptr);
    EXPECT_TRUE(image->DrawPreview());
    for (const auto& pixel : readBack())
        ASSERT_EQ(pixel, marker);

    std::vector<uint32_t> texels(4 * 4, 0xFF1EC80Au); // R 10, G 200, B 30, A 255
    auto* texture = new D3D11::Texture();
    ASSERT_TRUE(texture->Create(4, 4, 1, Gpu::FORMAT_R8G8B8A8_UNORM, false, texels.data(), 16, 0, false, 0));
    image->Hold(texture);
    texture->Release();
    EXPECT_TRUE(image->DrawPreview());
    const std::array<uint8_t, 4> picture = {10, 200, 30, 255};
    const auto pixels = readBack();
    for (uint32_t y = 0; y < kTarget; ++y)
        for (uint32_t x = 0; x < kTarget; ++x)
            EXPECT_EQ(pixels[y * kTarget + x], (x < 4 && y < 4) ? picture : marker) << x << "," << y;

    g_context->ClearState();
    image->Release();
    target->Release();
}

TEST_F(LoadImageTest, ARedPictureGivesARedThumbnail)
{
    std::vector<uint8_t> pixels(8 * 8 * 4);
    for (size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i] = 255;
        pixels[i + 3] = 255;
    }
    const std::string red = (m_folder / "red.png").string();
    ASSERT_TRUE(Core::SaveImageFile(red, ".png", pixels.data(), 8, 8, nullptr, 0, true));
    FXBase::ResourceImporter* importer = MakeImporter(red);
    FXBase::Resource* resource = nullptr;
    ASSERT_TRUE(importer->CreateResource(&resource));
    importer->Release();
    auto* image = dynamic_cast<ImageResource*>(resource);
    ASSERT_NE(image, nullptr);
    // No "Resource Offline" property: never offline.
    EXPECT_FALSE(image->HasOfflineSetting());
    EXPECT_FALSE(image->IsOffline());
    const FXBase::ImageThumbnail& thumbnail = image->GetThumbnail();
    ASSERT_NE(thumbnail.GetPixels(), nullptr);
    for (uint32_t at : {0u, 31u * 64u + 17u, 64u * 64u - 1u}) {
        uint8_t bgra[4];
        std::memcpy(bgra, &thumbnail.GetPixels()[at], 4);
        EXPECT_EQ(bgra[0], 0);
        EXPECT_EQ(bgra[1], 0);
        EXPECT_EQ(bgra[2], 255);
        EXPECT_EQ(bgra[3], 255);
    }
    image->Release();
}

// The compression actions write into a project folder of their own.
class CompressImageTest : public LoadImageTest {
protected:
    void SetUp() override
    {
        LoadImageTest::SetUp();
        m_project = m_folder / "project";
        std::filesystem::create_directories(m_project / "dir");
        m_document.SetProjectFolder(m_project.string());
    }

    // An image made by the image importer (whose "Filename" is the texture's name) that
    // holds a zeroed texture of the size and format.
    BareImage* MakeImage(uint32_t width, uint32_t height, uint32_t format, const std::string& name)
    {
        FXBase::ResourceImporter* importer = MakeImporter(name);
        auto* image = new BareImage(importer);
        importer->Release();
        D3D11::Texture* texture = MakeTexture(width, height, format, name);
        image->Hold(texture);
        texture->Release();
        return image;
    }
    static std::string FileNameOf(const FXBase::Resource* image)
    {
        return image->GetImporter()->FindProperty("", "Filename")->GetValueString();
    }
    static const Gpu::Texture2DDesc& DescOf(const FXBase::Image* image)
    {
        return static_cast<const D3D11::Texture*>(image->GetTexture())->GetDesc();
    }

    std::filesystem::path m_project;
};

TEST_F(CompressImageTest, DXT1CopyReplacesThePicture)
{
    BareImage* image = MakeImage(1000, 602, Gpu::FORMAT_R8G8B8A8_UNORM, "C:\\dir\\name.png");
    std::vector<FXBase::ResourceAction> actions;
    image->GetActions(actions);
    const std::array<uint8_t, 4> flags = {1, 0, 1, 1};
    ASSERT_EQ(actions.size(), 3u);
    EXPECT_EQ(actions[0], FXBase::ResourceAction("Compress to DXT1 (RGB)", flags));
    EXPECT_EQ(actions[1], FXBase::ResourceAction("Compress to DXT5 (RGBA)", flags));
    EXPECT_EQ(actions[2], FXBase::ResourceAction("Compress to BC4 (Greyscale)", flags));

    {
        Orvane::Test::LogCapture capture;
        image->ExecuteAction("Compress to DXT1 (RGB)", nullptr);
        EXPECT_TRUE(capture.Records().empty());
    }
    EXPECT_EQ(DescOf(image).Width, 1000u);
    EXPECT_EQ(DescOf(image).Height, 604u);
    EXPECT_EQ(DescOf(image).Format, static_cast<uint32_t>(Gpu::FORMAT_BC1_UNORM));
    EXPECT_TRUE(std::filesystem::is_regular_file(m_project / "dir" / "name_dxt.dds"));
    EXPECT_EQ(FileNameOf(image), "C:\\dir\\name_dxt.dds");
    EXPECT_EQ(image->GetTexture()->GetName(), "C:\\dir\\name_dxt.dds");
    EXPECT_NE(image->GetInfo().find("DXT1"), std::string::npos) << image->GetInfo();
    actions.clear();
    image->GetActions(actions);
    EXPECT_TRUE(actions.empty());
    image->Release();
}

TEST_F(CompressImageTest, BlockFormatsAndActionNames)
{
    // BC7 lies outside the BC1 to BC5 range: the actions are listed but change nothing.
    BareImage* bc7 = MakeImage(8, 8, Gpu::FORMAT_BC7_UNORM, "C:\\dir\\seven.png");
    std::vector<FXBase::ResourceAction> actions;
    bc7->GetActions(actions);
    EXPECT_EQ(actions.size(), 3u);
    const Core::BaseTexture* before = bc7->GetTexture();
    for (const auto& action : actions)
        bc7->ExecuteAction(action.m_name, nullptr);
    EXPECT_EQ(bc7->GetTexture(), before);
    EXPECT_EQ(FileNameOf(bc7), "C:\\dir\\seven.png");
    bc7->Release();

    BareImage* bc2 = MakeImage(8, 8, Gpu::FORMAT_BC2_UNORM, "C:\\dir\\two.png");
    actions.clear();
    bc2->GetActions(actions);
    EXPECT_TRUE(actions.empty());
    bc2->Release();

    // "Compress to BC7" is not listed but runs by name; names compare with their case.
    BareImage* plain = MakeImage(8, 6, Gpu::FORMAT_R8G8B8A8_UNORM, "C:\\dir\\plain.png");
    before = plain->GetTexture();
    plain->ExecuteAction("compress to dxt1 (rgb)", nullptr);
    plain->ExecuteAction("Export Header", nullptr);
    EXPECT_EQ(plain->GetTexture(), before);
    plain->ExecuteAction("Compress to BC7", nullptr);
    EXPECT_EQ(DescOf(plain).Format, static_cast<uint32_t>(Gpu::FORMAT_BC7_UNORM));
    EXPECT_EQ(DescOf(plain).Height, 8u);
    EXPECT_TRUE(std::filesystem::is_regular_file(m_project / "dir" / "plain_dxt.dds"));
    EXPECT_EQ(FileNameOf(plain), "C:\\dir\\plain_dxt.dds");
    EXPECT_NE(plain->GetInfo().find("BC7"), std::string::npos);
    plain->Release();

    // Without a current document nothing runs.
    BareImage* orphan = MakeImage(8, 8, Gpu::FORMAT_R8G8B8A8_UNORM, "C:\\dir\\orphan.png");
    FXBase::Document::SetCurrent(nullptr);
    before = orphan->GetTexture();
    orphan->ExecuteAction("Compress to DXT5 (RGBA)", nullptr);
    EXPECT_EQ(orphan->GetTexture(), before);
    FXBase::Document::SetCurrent(&m_document);
    orphan->Release();
}

TEST_F(CompressImageTest, CopiesThatCannotBeWrittenInsideTheProjectAreRefused)
{
    struct Case {
        const char* name;
        const char* leftOver; // a file that must not appear, relative to the project folder
    } cases[] = {
        {"C:\\missing\\name.png", "missing/name_dxt.dds"}, // folder absent: the write fails
        {"C:\\..\\escape.png", "../escape_dxt.dds"},
        {"C:\\dir\\..\\..\\escape2.png", "../escape2_dxt.dds"},
        {"../escape3.png", "../escape3_dxt.dds"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BareImage* image = MakeImage(8, 8, Gpu::FORMAT_R8G8B8A8_UNORM, c.name);
        const Core::BaseTexture* before = image->GetTexture();
        Orvane::Test::LogCapture capture;
        image->ExecuteAction("Compress to DXT5 (RGBA)", nullptr);
        EXPECT_TRUE(capture.Contains("unable to compress image to file"));
        EXPECT_EQ(image->GetTexture(), before);
        EXPECT_EQ(DescOf(image).Format, static_cast<uint32_t>(Gpu::FORMAT_R8G8B8A8_UNORM));
        EXPECT_EQ(FileNameOf(image), c.name);
        EXPECT_FALSE(std::filesystem::exists(m_project / c.leftOver));
        image->Release();
    }

    // A relative name goes below the project folder too.
    BareImage* relative = MakeImage(8, 8, Gpu::FORMAT_R8G8B8A8_UNORM, "dir\\relative.png");
    relative->ExecuteAction("Compress to DXT5 (RGBA)", nullptr);
    EXPECT_TRUE(std::filesystem::is_regular_file(m_project / "dir" / "relative_dxt.dds"));
    EXPECT_EQ(FileNameOf(relative), "dir\\relative_dxt.dds");
    relative->Release();

    // A directory that steps down and back up stays inside and is written.
    BareImage* inside = MakeImage(8, 8, Gpu::FORMAT_R8G8B8A8_UNORM, "C:\\other\\..\\dir\\back.png");
    std::filesystem::create_directories(m_project / "other");
    inside->ExecuteAction("Compress to DXT5 (RGBA)", nullptr);
    EXPECT_EQ(DescOf(inside).Format, static_cast<uint32_t>(Gpu::FORMAT_BC3_UNORM));
    EXPECT_TRUE(std::filesystem::is_regular_file(m_project / "dir" / "back_dxt.dds"));
    inside->Release();
}

} // namespace
} // namespace Orvane::FwdFX
