#include "LogCapture.h"

#include "d3d11/RenderDevice.h"
#include "d3d11/RenderDeviceServices.h"
#include "video/CaptureHandlers.h"
#include "video/MTVideoPrefetcher.h"
#include "video/NDIHandler.h"
#include "video/VideoServices.h"

#include <gtest/gtest.h>

namespace Orvane::Test {

class VideoServicesTest : public ::testing::Test {
protected:
    void SetUp() override { Video::RegisterVideoServices(); }
    void TearDown() override
    {
        delete m_device;
        D3D11::GetRenderDeviceServices() = D3D11::RenderDeviceServices();
    }
    D3D11::RenderDevice* m_device = new D3D11::RenderDevice();
};

TEST_F(VideoServicesTest, DirectShowHandlerStartsEmptyAndCountsItsCaptures)
{
    auto* handler = dynamic_cast<D3D11::DirectShowHandler*>(m_device->CreateDirectShowHandler());
    ASSERT_NE(handler, nullptr);
    EXPECT_EQ(handler->GetCaptureCount(), 0);
    const std::vector<std::string> empty = m_device->BuildStatisticsLines(nullptr, 0);
    EXPECT_EQ(empty[5], "DirectShow: Captured: 0 frames; App: 0 frames; Sent to GPU: 0 frames");

    auto* filter = new D3D11::TextureTransformVideoFilter();
    filter->m_framesCaptured = 10;
    filter->m_framesSentToGpu = 8;
    filter->m_framesTakenByApp = 9;
    handler->AddCapture(filter);
    const std::vector<std::string> lines = m_device->BuildStatisticsLines(nullptr, 0);
    EXPECT_EQ(lines[5], "DirectShow: Captured: 10 frames; App: 9 frames; Sent to GPU: 8 frames");
    EXPECT_EQ(lines[6], "DirectShow: Captured but dropped: 2 frames; App got old frame: 1 frames");
    EXPECT_TRUE(m_device->BeginFrame());
    m_device->EndFrame();

    Orvane::Test::LogCapture cap;
    m_device->ReleaseDirectShowHandler();
    EXPECT_TRUE(cap.Contains("Releasing DirectShow"));
    EXPECT_EQ(m_device->GetDirectShowHandler(), nullptr);
}

TEST_F(VideoServicesTest, MediaFoundationCaptureLogsItsFirstRequest)
{
    auto* handler = dynamic_cast<D3D11::MediaFoundationHandler*>(m_device->CreateMediaFoundationHandler());
    ASSERT_NE(handler, nullptr);
    EXPECT_EQ(handler->GetCaptureCount(), 0);
    EXPECT_EQ(m_device->BuildStatisticsLines(nullptr, 0).size(), 5u) << "no capture, no lines";
    auto* texture = new D3D11::MediaFoundationCaptureTexture();
    handler->AddCapture(texture);
    Orvane::Test::LogCapture cap;
    m_device->BeginFrame();
    EXPECT_TRUE(cap.Records().empty()) << "the reader is not running";
    texture->m_readerRunning = true;
    m_device->BeginFrame();
    m_device->BeginFrame();
    int requests = 0;
    for (const Orvane::Test::LogRecord& record : cap.Records())
        requests += record.text == "Requesting first capture frame." ? 1 : 0;
    EXPECT_EQ(requests, 1);
    m_device->EndFrame();
    handler->Shutdown();
    EXPECT_EQ(handler->GetCaptureCount(), 0);
}

TEST_F(VideoServicesTest, NDIHandlerInitialisesAndNamesItsSender)
{
    ASSERT_TRUE(m_device->CreateNDIHandler());
    auto* handler = dynamic_cast<D3D11::NDIHandler*>(m_device->GetNDIHandler());
    ASSERT_NE(handler, nullptr);
    EXPECT_EQ(handler->GetSenderName(), "Vantrel NDI Sender");
    EXPECT_FALSE(handler->IsSending());
    handler->SetSenderName("");
    handler->SendFrame(nullptr);
    EXPECT_EQ(handler->GetSenderName(), "Vantrel NDI Sender");
    EXPECT_EQ(handler->GetFramesSent(), 0u);
    EXPECT_TRUE(m_device->DestroyNDIHandler());
}

TEST_F(VideoServicesTest, PrefetcherStartsIdleAndStopsWithTheDevice)
{
    EXPECT_EQ(m_device->GetVideoPrefetcher(false), nullptr);
    auto* prefetcher = dynamic_cast<D3D11::MTVideoPrefetcher*>(m_device->GetVideoPrefetcher(true));
    ASSERT_NE(prefetcher, nullptr);
    EXPECT_TRUE(prefetcher->IsRunning());
    EXPECT_EQ(prefetcher->GetPendingRequestCount(), 0u);
    m_device->ReleaseResources(); // joins the worker
    EXPECT_EQ(m_device->GetVideoPrefetcher(false), nullptr);
}

} // namespace Orvane::Test
