// The screen importer, its size dialog and the screen resource.
#include "FXBase/Application/Document.h"
#include "FXBase/Application/FactoryManager.h"
#include "FXBase/Effect/Effect.h"
#include "FXBase/Property/Property.h"
#include "FXBase/Resource/ResourceImporter.h"
#include "LogCapture.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "fwdfx/FwdFactory.h"
#include "fwdfx/FwdScreenResource.h"
#include "fwdfx/LoadScreen.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/Format.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace LoadScreenTests {

using namespace Orvane;

// A current document with the renderer's factories; a render device on the offscreen GPU
// only for the tests that ask for one (the GL context is shared by the whole program).
class LoadScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto* factories = new FXBase::FactoryManager();
        auto* factory = new FXBase::Factory();
        ASSERT_TRUE(FwdFX::FillFwdFactory(*factory));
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
        m_device.reset();
        if (m_gpuContext)
            m_gpuContext->Release();
        if (m_gpuDevice)
            m_gpuDevice->Release();
    }

    void OpenDevice()
    {
        ASSERT_EQ(Gpu::CreateDevice(0, &m_gpuDevice, &m_gpuContext), Gpu::S_OK);
        m_device = std::make_unique<D3D11::RenderDevice>();
        ASSERT_TRUE(m_device->AdoptHostDevice(m_gpuDevice, m_gpuContext));
    }

    FXBase::ResourceImporter* MakeImporter(const char* width = nullptr, const char* height = nullptr)
    {
        FXBase::ResourceImporter* importer = m_document.CreateResourceImporter(FwdFX::LoadScreen::kClassId);
        EXPECT_NE(dynamic_cast<FwdFX::LoadScreen*>(importer), nullptr);
        if (importer && width)
            importer->FindProperty("", "Width")->SetValueText(width);
        if (importer && height)
            importer->FindProperty("", "Height")->SetValueText(height);
        return importer;
    }

    FXBase::Document m_document;
    Gpu::Device* m_gpuDevice = nullptr;
    Gpu::Context* m_gpuContext = nullptr;
    std::unique_ptr<D3D11::RenderDevice> m_device;
};

TEST_F(LoadScreenTest, ScreensAreHeldToFourTo8192PixelsASide)
{
    OpenDevice();
    const struct {
        const char* width;
        const char* height;
        uint32_t expectedWidth;
        uint32_t expectedHeight;
        const char* name;
    } cases[] = {
        {nullptr, nullptr, 1024, 1024, "Screen: Width 1024, Height 1024"},
        {"2", "10000", 4, 8192, "Screen: Width 4, Height 8192"},
        {"-1", "64", 8192, 64, "Screen: Width 8192, Height 64"},
        {"99999999999", "0", 8192, 4, "Screen: Width 8192, Height 4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FXBase::ResourceImporter* importer = MakeImporter(c.width, c.height);
        FXBase::Resource* resource = nullptr;
        ASSERT_TRUE(importer->CreateResource(&resource));
        auto* screen = dynamic_cast<FwdFX::FwdScreenResource*>(resource);
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->GetWidth(), c.expectedWidth);
        EXPECT_EQ(screen->GetHeight(), c.expectedHeight);
        EXPECT_EQ(screen->GetName(), c.name);
        ASSERT_NE(screen->GetRenderTarget(), nullptr);
        EXPECT_EQ(screen->GetRenderTarget()->GetWidth(), c.expectedWidth);
        EXPECT_EQ(screen->GetRenderTarget()->GetHeight(), c.expectedHeight);
        EXPECT_EQ(screen->GetRenderTarget()->GetDesc().Format, static_cast<uint32_t>(Gpu::FORMAT_R8G8B8A8_UNORM));
        EXPECT_EQ(std::string(screen->GetTypeId()), "E83908A9-ADF4-4A13-A479-927113109A26");
        EXPECT_EQ(screen->GetTypeName(), "Screen");
        EXPECT_EQ(screen->GetResourceKind(), 0);
        // A screen has one target for its life.
        EXPECT_FALSE(screen->Create(64, 64));
        EXPECT_EQ(screen->GetRenderTarget()->GetWidth(), c.expectedWidth);
        std::vector<std::string> files;
        importer->GetFiles(files);
        EXPECT_TRUE(files.empty());
        resource->Release();
        importer->Release();
    }
}

TEST_F(LoadScreenTest, WithoutARenderDeviceNoScreenIsMade)
{
    FXBase::ResourceImporter* importer = MakeImporter();
    FXBase::Resource* resource = nullptr;
    {
        Orvane::Test::LogCapture capture;
        EXPECT_FALSE(importer->CreateResource(&resource));
        EXPECT_EQ(resource, nullptr);
        EXPECT_TRUE(capture.Contains("unable to create screen"));
    }
    importer->Release();
}

TEST_F(LoadScreenTest, OnlyAVideoLoaderIsSetUp)
{
    FXBase::ResourceImporter* importer = MakeImporter();
    auto* screen = new FwdFX::FwdScreenResource(importer);
    importer->Release();
    screen->SetId(3);

    FXBase::Effect* loader = m_document.CreateEffect(FwdFX::FwdScreenResource::kVideoLoaderClassId);
    ASSERT_NE(loader, nullptr);
    loader->AddPropertyResource("Attributes", "Video", "0", nullptr);
    loader->AddPropertyInt("Attributes", "Static Image (Process Only Once)", "1", nullptr);
    screen->ApplyToNode(loader);
    EXPECT_EQ(loader->FindProperty("Attributes", "Video")->GetValueString(), "3");
    EXPECT_EQ(loader->FindProperty("Attributes", "Static Image (Process Only Once)")->GetValueString(), "0");
    loader->Release();

    FXBase::Effect* plane = m_document.CreateEffect("240B6939-D204-40EF-83EF-DAC9AAFE79C5");
    ASSERT_NE(plane, nullptr);
    plane->AddPropertyResource("Attributes", "Video", "0", nullptr);
    plane->AddPropertyResource("Attributes", "Image", "0", nullptr);
    plane->AddPropertyInt("Attributes", "Static Image (Process Only Once)", "1", nullptr);
    screen->ApplyToNode(plane);
    EXPECT_EQ(plane->FindProperty("Attributes", "Video")->GetValueString(), "0");
    EXPECT_EQ(plane->FindProperty("Attributes", "Image")->GetValueString(), "0");
    EXPECT_EQ(plane->FindProperty("Attributes", "Static Image (Process Only Once)")->GetValueString(), "1");
    plane->Release();
    screen->Release();
}

TEST_F(LoadScreenTest, TheSizeDialogShowsAndStoresTheProperties)
{
    using FwdFX::ScreenSizeDialog;
    FXBase::ResourceImporter* importer = MakeImporter("1920", "1080");
    EXPECT_TRUE(importer->ShowImportDialog(nullptr, nullptr, nullptr));
    EXPECT_EQ(importer->FindProperty("", "Width")->GetValueString(), "1920");
    const auto parameter = reinterpret_cast<int64_t>(importer);

    // Cancel keeps the properties.
    ScreenSizeDialog cancelled;
    EXPECT_EQ(FwdFX::LoadScreenDialogProc(&cancelled, ScreenSizeDialog::kInitDialogMessage, 0, parameter), 1);
    EXPECT_EQ(cancelled.GetItemText(ScreenSizeDialog::kWidthControl), "1920");
    EXPECT_EQ(cancelled.GetItemText(ScreenSizeDialog::kHeightControl), "1080");
    cancelled.SetItemText(ScreenSizeDialog::kWidthControl, "640");
    EXPECT_EQ(FwdFX::LoadScreenDialogProc(&cancelled, 0x0100, 0, 0), 0);
    EXPECT_FALSE(cancelled.IsEnded());
    EXPECT_EQ(FwdFX::LoadScreenDialogProc(&cancelled, ScreenSizeDialog::kCommandMessage, ScreenSizeDialog::kCancel, 0), 1);
    EXPECT_TRUE(cancelled.IsEnded());
    EXPECT_EQ(cancelled.GetResult(), ScreenSizeDialog::kCancel);
    EXPECT_EQ(importer->FindProperty("", "Width")->GetValueString(), "1920");

    // OK stores both.
    ScreenSizeDialog confirmed;
    FwdFX::LoadScreenDialogProc(&confirmed, ScreenSizeDialog::kInitDialogMessage, 0, parameter);
    confirmed.SetItemText(ScreenSizeDialog::kWidthControl, "640");
    confirmed.SetItemText(ScreenSizeDialog::kHeightControl, "480");
    EXPECT_EQ(FwdFX::LoadScreenDialogProc(&confirmed, ScreenSizeDialog::kCommandMessage, ScreenSizeDialog::kOk, 0), 1);
    EXPECT_EQ(confirmed.GetResult(), ScreenSizeDialog::kOk);
    EXPECT_EQ(importer->FindProperty("", "Width")->GetValueString(), "640");
    EXPECT_EQ(importer->FindProperty("", "Height")->GetValueString(), "480");

    // Without an importer nothing is shown, and OK stores nothing.
    ScreenSizeDialog orphan;
    {
        Orvane::Test::LogCapture capture;
        FwdFX::LoadScreenDialogProc(&orphan, ScreenSizeDialog::kInitDialogMessage, 0, 0);
        const auto records = capture.Records();
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].expression, "screenResource != 0");
        EXPECT_EQ(records[0].text, "invalid importer");
    }
    EXPECT_EQ(orphan.GetItemText(ScreenSizeDialog::kWidthControl), "");
    orphan.SetItemText(ScreenSizeDialog::kWidthControl, "32");
    FwdFX::LoadScreenDialogProc(&orphan, ScreenSizeDialog::kCommandMessage, ScreenSizeDialog::kOk, 0);
    EXPECT_EQ(orphan.GetResult(), ScreenSizeDialog::kOk);
    EXPECT_EQ(importer->FindProperty("", "Width")->GetValueString(), "640");
    importer->Release();
}

} // namespace LoadScreenTests
