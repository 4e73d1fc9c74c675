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
#include "d3d11/Texture.h"
#include "fwdfx/FwdFactory.h"
#include "fwdfx/ImageResource.h"
#include "fwdfx/LoadImage.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "platform/window/GLContext.h"

#include <gtest/gtest.h>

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
        m_device = std::make_unique<D3D11::RenderDevice>();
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

    std::unique_ptr<D3D11::RenderDevice> m_device;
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
    EXPECT_TRUE(capture.Contains("unable to load texture: " + broken));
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
    image->Release();
    source->Release();
}

} // namespace
} // namespace Orvane::FwdFX
