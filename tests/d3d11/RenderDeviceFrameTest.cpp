// The frame cycle and presentation: the 8-bit copy of the frame, fit rules, the key window,
// feeds, secondary swap chains and a lost device.
#include "LogCapture.h"
#include "RenderDeviceTestSupport.h"

#include "Core/Math/Half.h"
#include "Core/System/OutputFeedManager.h"
#include "d3d11/RenderTargetStack.h"

namespace Orvane::Test {

namespace {

using Rgb = std::array<uint8_t, 3>;

Rgb RgbAt(const std::vector<uint8_t>& bytes, uint32_t width, uint32_t x, uint32_t y)
{
    const size_t at = (static_cast<size_t>(y) * width + x) * 4;
    if (at + 3 >= bytes.size())
        return {1, 2, 3};
    return {bytes[at], bytes[at + 1], bytes[at + 2]};
}

// What the swap chain last showed in its window, at a pixel.
Rgb PresentedAt(D3D11::SwapChain* swapChain, uint32_t x, uint32_t y)
{
    uint32_t width = 0;
    uint32_t height = 0;
    const std::vector<uint8_t>& image = swapChain->GetSwapChain()->GetLastPresented(&width, &height);
    return RgbAt(image, width, x, y);
}

Core::OutputDisplay* Display(int32_t width, int32_t height)
{
    auto* display = new Core::OutputDisplay();
    display->m_right = width;
    display->m_bottom = height;
    return display;
}

Core::OutputFeed* Feed(int32_t display, Core::OutputFeedRect source, Core::OutputFeedRect dest)
{
    auto* feed = new Core::OutputFeed();
    feed->m_targetDisplay = display;
    feed->m_sourceRect = source;
    feed->m_destRect = dest;
    return feed;
}

} // namespace

class RenderDeviceFrameTest : public CreatedDeviceTest {
protected:
    // Fills the float frame: left half red, right half green, alpha 1.
    void FillHalves()
    {
        D3D11::RenderTarget* frame = m_device->GetOutputTarget();
        const uint32_t w = frame->GetWidth();
        const uint32_t h = frame->GetHeight();
        std::vector<uint16_t> texels(static_cast<size_t>(w) * h * 4);
        const uint16_t one = Core::FloatToHalf(1.0f);
        const uint16_t zero = Core::FloatToHalf(0.0f);
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x) {
                uint16_t* t = &texels[(static_cast<size_t>(y) * w + x) * 4];
                t[0] = x < w / 2 ? one : zero;
                t[1] = x < w / 2 ? zero : one;
                t[2] = zero;
                t[3] = one;
            }
        m_device->GetDeviceContext()->UpdateSubresource(frame->GetTexture()->GetTexture2D(), 0, nullptr, texels.data(),
                                                        w * 8, 0);
    }

    // One frame whose float frame is filled by the callback.
    template <typename Fill>
    void RunFrame(Fill fill)
    {
        ASSERT_TRUE(m_device->BeginFrame());
        fill();
        ASSERT_TRUE(m_device->EndFrame());
    }

    void CaptureAll()
    {
        for (uint32_t i = 0; i < m_device->GetSwapChains().GetCount(); ++i)
            SwapChainAt(i)->GetSwapChain()->CapturePresents(true);
    }
};

TEST_F(RenderDeviceFrameTest, PresentTargetIsTheFloatFrameInEightBits)
{
    ASSERT_TRUE(CreateDevice(1, 32, 32));
    CaptureAll();
    RunFrame([this] { ClearFrame(0.25f, 0.5f, 0.75f, 1.0f); });
    EXPECT_EQ(m_device->GetFrameQueryCount(), 2);
    EXPECT_EQ(m_device->GetRenderTargetStack().GetDepth(), 0u);
    EXPECT_FALSE(m_device->IsInFrame());
    const std::vector<uint8_t> present = ReadTexture(m_device->GetPresentTarget()->GetTexture());
    ExpectPixelNear(Pixel(present, 32, 0, 0), {64, 128, 191, 255});
    ExpectPixelNear(Pixel(present, 32, 31, 31), {64, 128, 191, 255});
    ASSERT_TRUE(m_device->Present(1));
    const Rgb shown = PresentedAt(SwapChainAt(0), 16, 16);
    EXPECT_NEAR(shown[0], 64, 1);
    EXPECT_NEAR(shown[1], 128, 1);
    EXPECT_NEAR(shown[2], 191, 1);
}

TEST_F(RenderDeviceFrameTest, FrameBeginsClearedAndWarnsOnMisuse)
{
    ASSERT_TRUE(CreateDevice(1, 16, 16));
    LogCapture cap;
    EXPECT_TRUE(m_device->EndFrame());
    EXPECT_TRUE(cap.Contains("Not began frame."));
    ClearFrame(1.0f, 1.0f, 1.0f, 1.0f);
    ASSERT_TRUE(m_device->BeginFrame());
    EXPECT_EQ(m_device->GetRenderTargetStack().GetRenderTarget(0), m_device->GetOutputTarget());
    const std::vector<uint8_t> cleared = ReadTexture(m_device->GetOutputTarget()->GetTexture());
    EXPECT_EQ(cleared[0] | cleared[1] | cleared[6] | cleared[7], 0) << "the frame starts at (0, 0, 0, 0)";
    cap.Clear();
    m_device->BeginFrame();
    EXPECT_TRUE(cap.Contains("Already began frame."));
    m_device->EndFrame();
    m_device->EndFrame();
}

TEST(RenderDevicePresentScaleTest, FitModesScaleTheFrameIntoTheWindow)
{
    TestRenderDevice device;
    struct Case {
        int32_t fitMode;
        float x;
        float y;
    };
    const Case cases[] = {{0, 1.0f, 1.0f}, {1, 1.0f, 0.703125f}, {2, 1.5f, 1.0546875f}, {7, 1.0f, 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fitMode);
        device.SetFitMode(c.fitMode);
        float scale[2];
        device.ComputePresentScale(1920, 1080, 1280, 1024, scale);
        EXPECT_NEAR(scale[0], c.x, 1e-4);
        EXPECT_NEAR(scale[1], c.y, 1e-4);
    }
    // A tall frame narrows instead; the present scale is the starting point.
    device.SetFitMode(1);
    device.SetPresentScale(2.0f, 1.0f);
    float scale[2];
    device.ComputePresentScale(500, 1000, 1000, 1000, scale);
    EXPECT_FLOAT_EQ(scale[0], 1.0f);
    EXPECT_FLOAT_EQ(scale[1], 1.0f);
    device.ComputePresentScale(0, 1000, 1000, 1000, scale);
    EXPECT_FLOAT_EQ(scale[0], 2.0f) << "no frame size: the present scale as it is";
}

TEST_F(RenderDeviceFrameTest, KeyOutputWindowShowsAlphaAsGrey)
{
    m_fake.Add("NVIDIA GeForce", Gpu::FEATURE_LEVEL_11_0, 2);
    UseFakeAdapters();
    ASSERT_TRUE(CreateDevice(2, 16, 16));
    ASSERT_EQ(m_device->GetSwapChains().GetCount(), 2u);
    CaptureAll();
    m_device->SetKeyOutputWindow(1);
    RunFrame([this] { ClearFrame(1.0f, 0.0f, 0.0f, 0.5f); });
    ASSERT_TRUE(m_device->Present(0));
    EXPECT_EQ(PresentedAt(SwapChainAt(0), 8, 8), (Rgb{255, 0, 0}));
    const Rgb key = PresentedAt(SwapChainAt(1), 8, 8);
    EXPECT_NEAR(key[0], 128, 1);
    EXPECT_EQ(key[0], key[1]);
    EXPECT_EQ(key[0], key[2]);
}

TEST_F(RenderDeviceFrameTest, FeedsDrawTheirRegionsOnTheirDisplaysOnly)
{
    m_fake.Add("NVIDIA GeForce", Gpu::FEATURE_LEVEL_11_0, 2);
    UseFakeAdapters();
    ASSERT_TRUE(CreateDevice(2, 32, 32));
    CaptureAll();
    RunFrame([this] { FillHalves(); });

    Core::OutputFeedManager feeds;
    feeds.AddDisplay(Display(32, 32));
    feeds.AddDisplay(Display(32, 32));
    feeds.AddFeedRegion(Feed(0, {0, 0, 16, 32}, {0, 0, 32, 32}));  // the red half fills display 0
    feeds.AddFeedRegion(Feed(1, {16, 0, 32, 32}, {0, 0, 32, 32})); // the green half fills display 1
    feeds.AddFeedRegion(Feed(3, {0, 0, 32, 32}, {0, 0, 32, 32}));  // no such display
    m_device->SetFitMode(1);
    ASSERT_TRUE(m_device->PresentFeeds(&feeds, 0));
    for (uint32_t p : {2u, 29u}) {
        EXPECT_EQ(PresentedAt(SwapChainAt(0), p, p), (Rgb{255, 0, 0}));
        EXPECT_EQ(PresentedAt(SwapChainAt(1), p, p), (Rgb{0, 255, 0}));
    }

    // With fit mode 0 the feeds are ignored and the whole frame is shown in each window.
    m_device->SetFitMode(0);
    ASSERT_TRUE(m_device->PresentFeeds(&feeds, 0));
    for (uint32_t i = 0; i < 2; ++i) {
        EXPECT_EQ(PresentedAt(SwapChainAt(i), 2, 16), (Rgb{255, 0, 0}));
        EXPECT_EQ(PresentedAt(SwapChainAt(i), 29, 16), (Rgb{0, 255, 0}));
    }
}

TEST_F(RenderDeviceFrameTest, FeedsSkipDisplaysAndSourcesWithoutArea)
{
    m_fake.Add("NVIDIA GeForce", Gpu::FEATURE_LEVEL_11_0, 2);
    UseFakeAdapters();
    ASSERT_TRUE(CreateDevice(2, 16, 16));
    CaptureAll();
    RunFrame([this] { FillHalves(); });
    Core::OutputFeedManager feeds;
    feeds.AddDisplay(Display(16, 16));
    feeds.AddDisplay(Display(0, 16));
    feeds.AddFeedRegion(Feed(0, {0, 0, 16, 16}, {0, 0, 16, 16}));
    feeds.AddFeedRegion(Feed(1, {0, 0, 16, 16}, {0, 0, 16, 16}));
    m_device->SetFitMode(2);
    ASSERT_TRUE(m_device->PresentFeeds(&feeds, 0));
    EXPECT_EQ(PresentedAt(SwapChainAt(0), 2, 8), (Rgb{255, 0, 0}));
    EXPECT_EQ(PresentedAt(SwapChainAt(1), 8, 8), (Rgb{0, 0, 0})) << "an empty display is left black";
}

TEST_F(RenderDeviceFrameTest, SecondarySwapChainIsSkippedButCountsInTheDisplayIndex)
{
    m_fake.Add("NVIDIA GeForce", Gpu::FEATURE_LEVEL_11_0, 2);
    UseFakeAdapters();
    ASSERT_TRUE(CreateDevice(2, 16, 16));
    Core::BaseSwapChain* secondary = m_device->CreateSwapChain(MakeWindow(16, 16));
    ASSERT_NE(secondary, nullptr);
    // List order: the secondary first, then the two main swap chains.
    auto& list = m_device->SwapChainList();
    Core::BaseSwapChain* order[3] = {secondary, *list.At(0), *list.At(1)};
    for (uint32_t i = 0; i < 3; ++i)
        *list.At(i) = order[i];
    CaptureAll();
    RunFrame([this] { FillHalves(); });
    Core::OutputFeedManager feeds;
    for (int i = 0; i < 3; ++i)
        feeds.AddDisplay(Display(16, 16));
    feeds.AddFeedRegion(Feed(1, {0, 0, 8, 16}, {0, 0, 16, 16}));
    feeds.AddFeedRegion(Feed(2, {8, 0, 16, 16}, {0, 0, 16, 16}));
    m_device->SetFitMode(1);
    ASSERT_TRUE(m_device->PresentFeeds(&feeds, 0));
    EXPECT_EQ(PresentedAt(SwapChainAt(1), 8, 8), (Rgb{255, 0, 0}));
    EXPECT_EQ(PresentedAt(SwapChainAt(2), 8, 8), (Rgb{0, 255, 0}));
    uint32_t width = 0;
    uint32_t height = 0;
    SwapChainAt(0)->GetSwapChain()->GetLastPresented(&width, &height);
    EXPECT_EQ(width, 0u) << "the secondary swap chain is not presented";
    ASSERT_TRUE(m_device->Present(0));
    SwapChainAt(0)->GetSwapChain()->GetLastPresented(&width, &height);
    EXPECT_EQ(width, 0u);
}

TEST_F(RenderDeviceFrameTest, RemovedDeviceIsReportedAndEndsNoFrame)
{
    ASSERT_TRUE(CreateDevice(1, 16, 16));
    m_device->GetDevice()->InjectRemovedReason(Gpu::DXGI_ERROR_DEVICE_HUNG);
    LogCapture cap;
    EXPECT_TRUE(m_device->BeginFrame());
    ASSERT_FALSE(cap.Records().empty());
    EXPECT_EQ(cap.Records()[0].level, 1);
    EXPECT_EQ(cap.Records()[0].text, "The D3D11 Device has been lost (DXGI_ERROR_DEVICE_HUNG). This is bad. If in "
                                     "Kestrin, the host application should determine why the device has been lost.");
    EXPECT_TRUE(m_device->IsDeviceLost());
    EXPECT_FALSE(m_device->EndFrame());
    EXPECT_TRUE(m_device->IsInFrame());
    EXPECT_FALSE(m_device->Present(0));
    Core::OutputFeedManager feeds;
    EXPECT_FALSE(m_device->PresentFeeds(&feeds, 0));
    // Frame after frame the stack does not grow.
    for (int frame = 0; frame < 3; ++frame) {
        cap.Clear();
        m_device->BeginFrame();
        EXPECT_TRUE(cap.Contains("Already began frame."));
        EXPECT_FALSE(m_device->EndFrame());
        EXPECT_EQ(m_device->GetRenderTargetStack().GetDepth(), 0u);
    }
    m_device->GetDevice()->InjectRemovedReason(Gpu::S_OK);
}

} // namespace Orvane::Test
