// The device's service slots, window capture, frame timing and statistics, and read-back.
#include "D3D11Fixture.h"
#include "LogCapture.h"
#include "RenderDeviceTestSupport.h"

#include "Core/Renderer/StbImageIO.h"
#include "Core/System/ArtnetManager.h"
#include "Core/Renderer/ProfilerCapture.h"
#include "d3d11/RenderDeviceWindowCapture.h"
#include "d3d11/RenderTargetCache.h"
#include "platform/window/WindowGrab.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

namespace Orvane::Test {

namespace {

// Every call a fake service receives, in order.
std::vector<std::string>* g_calls = nullptr;

void Note(const std::string& call)
{
    if (g_calls)
        g_calls->push_back(call);
}

class FakeDirectShow : public OrvaneVideo::DirectShowHandler {
public:
    ~FakeDirectShow() override { Note("ds deleted"); }
    int32_t GetCaptureCount() const override { return 0; }
    OrvaneVideo::CaptureCounters GetCaptureCounters(int32_t) const override { return {}; }
    void UpdateCaptures() override { Note("ds"); }
    void StopAllCaptures() override { Note("ds stop"); }
};

class FakeMediaFoundation : public OrvaneVideo::MediaFoundationHandler {
public:
    ~FakeMediaFoundation() override { Note("mf deleted"); }
    int32_t GetCaptureCount() const override { return 1; }
    OrvaneVideo::CaptureCounters GetCaptureCounters(int32_t) const override { return {9, 5, 7}; }
    void UpdateCaptures() override { Note("mf"); }
    void Shutdown() override { Note("mf shutdown"); }
};

class ServicesFakeHMD : public Core::BaseHMD {
public:
    ServicesFakeHMD(bool initialises, bool opens) : m_initialises(initialises), m_opens(opens)
    {
        m_renderWidth = 32;
        m_renderHeight = 16;
    }
    ~ServicesFakeHMD() override { Note("hmd deleted"); }
    void BeginFrame() override { Note("hmd"); }
    bool Initialise() override { return m_initialises; }
    bool Open() override { return m_opens; }
    void Shutdown() override { Note("hmd shutdown"); }
    bool SubmitFrame(Core::BaseTexture*) override { return true; }
    void EndFrame() override {}

private:
    bool m_initialises;
    bool m_opens;
};

class FakeService : public D3D11::DeviceService {
public:
    explicit FakeService(std::string name) : m_name(std::move(name)) {}
    ~FakeService() override { Note(m_name + " deleted"); }
    void Start() override { Note(m_name + " start"); }
    void Update() override { Note(m_name); }

private:
    std::string m_name;
};

class FakeNDI : public Core::NDIHandler {
public:
    explicit FakeNDI(bool initialises) : m_initialises(initialises) {}
    ~FakeNDI() override { Note("ndi deleted"); }
    bool Initialise() override { return m_initialises; }
    void UpdateReceivers() override { Note("ndi"); }

private:
    bool m_initialises;
};

template <typename Base>
class FakeList : public Base {
public:
    explicit FakeList(std::string name) : m_name(std::move(name)) {}
    void Update() override { Note(m_name); }

private:
    std::string m_name;
};

void RegisterFakes(bool hmdInitialises = true, bool hmdOpens = true, bool ndiInitialises = true)
{
    D3D11::RenderDeviceServices& s = D3D11::GetRenderDeviceServices();
    s.makeDirectShowHandler = [] { return new FakeDirectShow(); };
    s.makeMediaFoundationHandler = [] { return new FakeMediaFoundation(); };
    s.makeNDIHandler = [ndiInitialises] { return new FakeNDI(ndiInitialises); };
    s.makeVideoPrefetcher = [] { return new FakeService("prefetcher"); };
    s.makeKinect1Handler = [] { return new FakeService("kinect1"); };
    s.makeKinect2Handler = [] { return new FakeService("kinect2"); };
    s.makeKinect4Handler = [] { return new FakeService("kinect4"); };
    s.makeRealsense2Handler = [] { return new FakeService("realsense2"); };
    s.makeNCAMHandler = [] { return new FakeService("ncam"); };
    s.makeRealsense2StreamerHandler = [] { return new FakeService("streamer"); };
    s.makeHMD = [hmdInitialises, hmdOpens](int32_t) { return new ServicesFakeHMD(hmdInitialises, hmdOpens); };
    s.makePerceptionNeuronConnections = [] { return new FakeList<Core::PerceptionNeuronConnections>("neuron"); };
    s.makeEnlivenConnections = [] { return new FakeList<Core::EnlivenConnections>("enliven"); };
    s.makeXSensReaders = [] { return new FakeList<Core::XSensReaders>("xsens"); };
    s.makeBlacktraxReaders = [] { return new FakeList<Core::BlacktraxReaders>("blacktrax"); };
    s.updateProcessManagers = [] { Note("managers"); };
}

class ServiceSlotTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_calls = &m_calls;
        RegisterFakes();
    }
    void TearDown() override
    {
        delete m_device;
        g_calls = nullptr;
        D3D11::GetRenderDeviceServices() = D3D11::RenderDeviceServices();
    }
    bool Called(const std::string& call) const
    {
        return std::find(m_calls.begin(), m_calls.end(), call) != m_calls.end();
    }

    std::vector<std::string> m_calls;
    TestRenderDevice* m_device = new TestRenderDevice();
};

} // namespace

// ---- service slots --------------------------------------------------------------------------

TEST_F(ServiceSlotTest, OnlyOneCaptureBackEndExists)
{
    EXPECT_EQ(m_device->GetDirectShowHandler(), nullptr) << "never made by the getter";
    OrvaneVideo::MediaFoundationHandler* mf = m_device->CreateMediaFoundationHandler();
    ASSERT_NE(mf, nullptr);
    EXPECT_EQ(m_device->CreateMediaFoundationHandler(), mf);
    LogCapture cap;
    ASSERT_NE(m_device->CreateDirectShowHandler(), nullptr);
    EXPECT_TRUE(cap.Contains("Releasing MediaFoundation"));
    EXPECT_TRUE(Called("mf shutdown"));
    EXPECT_TRUE(Called("mf deleted"));
    EXPECT_EQ(m_device->GetMediaFoundationHandler(), nullptr);
    cap.Clear();
    m_device->CreateMediaFoundationHandler();
    EXPECT_TRUE(cap.Contains("Releasing DirectShow"));
    EXPECT_TRUE(Called("ds stop"));
    EXPECT_EQ(m_device->GetDirectShowHandler(), nullptr);
}

TEST_F(ServiceSlotTest, HeadMountedDisplayResults)
{
    EXPECT_EQ(m_device->CreateHMD(5), 3);
    EXPECT_TRUE(m_calls.empty()) << "an unknown kind makes nothing";
    LogCapture cap;
    EXPECT_TRUE(m_device->DestroyHMD());
    EXPECT_FALSE(cap.Contains("Resetting")) << "no display, no reset";

    RegisterFakes(false, true);
    EXPECT_EQ(m_device->CreateHMD(0), 1);
    EXPECT_TRUE(Called("hmd deleted"));
    RegisterFakes(true, false);
    EXPECT_EQ(m_device->CreateHMD(1), 2);
    EXPECT_EQ(m_device->GetHMD(), nullptr);
    D3D11::GetRenderDeviceServices().makeHMD = nullptr;
    EXPECT_EQ(m_device->CreateHMD(0), 1) << "no display library: the runtime cannot start";

    RegisterFakes();
    ASSERT_EQ(m_device->CreateHMD(0), 0);
    Core::BaseHMD* hmd = m_device->GetHMD();
    ASSERT_NE(hmd, nullptr);
    int32_t x, y, w, h;
    m_device->GetViewportRect(x, y, w, h);
    EXPECT_EQ(w, 32);
    EXPECT_EQ(h, 16);
    EXPECT_EQ(m_device->CreateHMD(1), 0);
    EXPECT_EQ(m_device->GetHMD(), hmd);
}

TEST_F(ServiceSlotTest, DepthCamerasNDIListsAndRecords)
{
    EXPECT_TRUE(m_device->StartKinect2());
    EXPECT_TRUE(m_device->StartKinect2());
    EXPECT_EQ(std::count(m_calls.begin(), m_calls.end(), "kinect2 start"), 2);
    D3D11::DeviceService* kinect2 = m_device->GetKinect2Handler();
    EXPECT_NE(kinect2, nullptr);
    EXPECT_TRUE(m_device->StopKinect2());
    EXPECT_TRUE(Called("kinect2 deleted"));
    EXPECT_TRUE(m_device->StartRealsense2());
    m_device->SetDepthCameraHandler(new FakeService("depth"));
    EXPECT_TRUE(m_device->StopRealsense2());
    EXPECT_TRUE(Called("realsense2 deleted"));
    EXPECT_TRUE(Called("depth deleted"));
    EXPECT_TRUE(m_device->StopKinect1()) << "stopping what never started";

    EXPECT_TRUE(m_device->CreateNDIHandler());
    EXPECT_NE(m_device->GetNDIHandler(), nullptr);
    EXPECT_EQ(m_device->GetNDIHandler()->GetSenderName(), "Vantrel NDI Sender");
    EXPECT_TRUE(m_device->DestroyNDIHandler());
    EXPECT_EQ(m_device->GetNDIHandler(), nullptr);
    RegisterFakes(true, true, false);
    EXPECT_FALSE(m_device->CreateNDIHandler());
    EXPECT_EQ(m_device->GetNDIHandler(), nullptr);

    Core::XSensReaders* xsens = m_device->GetXSensReaders();
    ASSERT_NE(xsens, nullptr);
    EXPECT_EQ(m_device->GetXSensReaders(), xsens);
    EXPECT_NE(m_device->GetPerceptionNeuronConnections(), nullptr);
    EXPECT_NE(m_device->GetEnlivenConnections(), nullptr);
    EXPECT_NE(m_device->GetBlacktraxReaders(), nullptr);

    EXPECT_EQ(m_device->GetVideoPrefetcher(false), nullptr);
    D3D11::DeviceService* prefetcher = m_device->GetVideoPrefetcher(true);
    ASSERT_NE(prefetcher, nullptr);
    EXPECT_TRUE(Called("prefetcher start"));
    EXPECT_EQ(m_device->GetVideoPrefetcher(false), prefetcher);

    // keep, create -> record afterwards, from none and from one.
    struct Case {
        bool before;
        bool keep;
        bool create;
        bool after;
    };
    const Case cases[] = {{false, false, false, false}, {false, false, true, true}, {false, true, false, true},
                          {true, true, false, true},    {true, false, true, false}, {true, false, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.before << c.keep << c.create);
        m_device->SetAuxiliaryRecord(nullptr, false, false);
        if (c.before)
            m_device->SetAuxiliaryRecord(nullptr, false, true);
        ASSERT_EQ(m_device->HasAuxiliaryRecord(), c.before);
        m_device->SetAuxiliaryRecord(nullptr, c.keep, c.create);
        EXPECT_EQ(m_device->HasAuxiliaryRecord(), c.after);
        EXPECT_EQ(m_device->HasAuxiliaryRecord2(), c.after);
    }
    EXPECT_EQ(m_device->GetRendererType(), 2);
}

TEST_F(ServiceSlotTest, BeginFrameStepsTheServicesInOrder)
{
    m_device->CreateDirectShowHandler();
    m_device->StartKinect4();
    m_device->StartKinect2();
    m_device->CreateNDIHandler();
    m_device->CreateHMD(0);
    m_device->GetBlacktraxReaders();
    m_device->GetXSensReaders();
    m_device->GetEnlivenConnections();
    m_device->GetPerceptionNeuronConnections();
    m_calls.clear();
    ASSERT_TRUE(m_device->BeginFrame());
    const std::vector<std::string> expected = {"ds",     "hmd",     "ndi",   "neuron",    "enliven",
                                               "kinect2", "kinect4", "xsens", "blacktrax", "managers"};
    EXPECT_EQ(m_calls, expected);
    m_device->EndFrame();

    // Shutdown: the DirectShow captures stop and the display goes before the context.
    LogCapture cap;
    m_device->Close();
    EXPECT_TRUE(cap.Contains("Releasing DirectShow"));
    EXPECT_TRUE(cap.Contains("Releasing Oculus Rift"));
    EXPECT_TRUE(Called("ds stop"));
    EXPECT_TRUE(Called("hmd shutdown") || Called("hmd deleted"));
    EXPECT_EQ(m_device->GetDirectShowHandler(), nullptr);
}

using RenderDeviceServiceObjectsTest = D3D11Test;

TEST_F(RenderDeviceServiceObjectsTest, DeviceObjectsIncludeTheNCAMAndStreamerHandlers)
{
    std::vector<std::string> calls;
    g_calls = &calls;
    RegisterFakes();
    m_device->CreateDeviceObjects();
    EXPECT_NE(m_device->GetNCAMHandler(), nullptr);
    EXPECT_NE(m_device->GetRealsense2StreamerHandler(), nullptr);
    EXPECT_NE(m_device->GetRenderTargetCache(), nullptr);
    EXPECT_NE(m_device->GetGPUTimer(), nullptr);
    m_device->BeginFrame();
    m_device->EndFrame();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "ncam"), calls.end());
    m_device->ReleaseResources();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "streamer deleted"), calls.end());
    EXPECT_EQ(m_device->GetRenderTargetCache(), nullptr);
    g_calls = nullptr;
    D3D11::GetRenderDeviceServices() = D3D11::RenderDeviceServices();
}

// ---- window capture -------------------------------------------------------------------------

namespace {

// Fills every grab with a pattern that names the grab: byte = grab number + position.
class SyntheticGrab : public Platform::WindowGrabProvider {
public:
    bool Grab(Platform::WindowHandle, int32_t x, int32_t y, uint32_t width, uint32_t height, uint8_t* pixels) override
    {
        ++grabs;
        lastX = x;
        lastY = y;
        lastWidth = width;
        lastHeight = height;
        if (fail)
            return false;
        for (uint32_t i = 0; i < width * height * 4; ++i)
            pixels[i] = static_cast<uint8_t>(grabs * 16 + i);
        return true;
    }
    int grabs = 0;
    int32_t lastX = 0;
    int32_t lastY = 0;
    uint32_t lastWidth = 0;
    uint32_t lastHeight = 0;
    bool fail = false;
};

} // namespace

class WindowCaptureTest : public D3D11Test {
protected:
    void SetUp() override
    {
        D3D11Test::SetUp();
        Platform::SetWindowGrabProvider(&m_grab);
    }
    void TearDown() override
    {
        Platform::SetWindowGrabProvider(nullptr);
        D3D11Test::TearDown();
    }
    SyntheticGrab m_grab;
};

TEST_F(WindowCaptureTest, GrabsUploadThroughAlternatingStagingTextures)
{
    auto capture = std::make_unique<D3D11::WindowCapture>();
    ASSERT_TRUE(capture->CaptureRect(nullptr, 10, 20, 12, 22));
    EXPECT_EQ(capture->GetWidth(), 4u);
    EXPECT_EQ(capture->GetHeight(), 4u);
    EXPECT_EQ(m_grab.lastX, 10);
    EXPECT_EQ(m_grab.lastY, 20);
    EXPECT_EQ(m_grab.lastWidth, 4u);
    EXPECT_EQ(capture->GetPixels().size(), 64u);

    std::vector<int32_t> used;
    used.push_back(capture->GetStagingIndex());
    ASSERT_TRUE(capture->UploadTexture());
    used.push_back(capture->GetStagingIndex());
    EXPECT_FALSE(capture->UploadTexture()) << "no new grab";
    EXPECT_EQ(capture->GetStagingIndex(), used.back());
    ASSERT_TRUE(capture->CaptureRect(nullptr, 0, 0, 4, 4));
    ASSERT_TRUE(capture->UploadTexture());
    used.push_back(capture->GetStagingIndex());
    EXPECT_EQ(used, (std::vector<int32_t>{0, 1, 0}));

    // The texture holds the last grab (blue, green, red; the fourth byte is not stored).
    const std::vector<uint8_t> texels = ReadSubresource(capture->GetTexture()->GetTexture2D(), 0);
    ASSERT_EQ(texels.size(), 64u);
    for (size_t i = 0; i < 64; ++i) {
        if (i % 4 != 3) {
            ASSERT_EQ(texels[i], capture->GetPixels()[i]) << i;
        }
    }
    EXPECT_EQ(capture->GetTexture()->GetDesc().Format, 88u);

    // A failed grab keeps the pixels and still counts as a new frame.
    const std::vector<uint8_t> before = capture->GetPixels();
    m_grab.fail = true;
    ASSERT_TRUE(capture->CaptureRect(nullptr, 0, 0, 4, 4));
    EXPECT_EQ(capture->GetPixels(), before);
    EXPECT_TRUE(capture->HasNewFrame());

    // A new size replaces the grab now and the textures on the next upload.
    m_grab.fail = false;
    ASSERT_TRUE(capture->CaptureRect(nullptr, 0, 0, 8, 6));
    EXPECT_EQ(capture->GetPixels().size(), 8u * 6u * 4u);
    ASSERT_TRUE(capture->UploadTexture());
    EXPECT_EQ(capture->GetTexture()->GetDesc().Width, 8u);
    EXPECT_EQ(capture->GetStaging(1)->GetDesc().Height, 6u);
    EXPECT_EQ(capture->GetStagingIndex(), 1);
}

TEST_F(WindowCaptureTest, DeviceSlotMakesItsCaptureOnFirstUse)
{
    EXPECT_EQ(m_device->GetWindowCapture(), nullptr);
    EXPECT_TRUE(m_device->CaptureWindow(nullptr));
    ASSERT_NE(m_device->GetWindowCapture(), nullptr);
    EXPECT_EQ(m_grab.grabs, 1);
    m_device->ReleaseResources();
    EXPECT_EQ(m_device->GetWindowCapture(), nullptr);
}

TEST(WindowCaptureDefaultTest, AGrabWithNothingToReadKeepsThePixels)
{
    // Offscreen there is no desktop to read: the grab leaves the (zeroed) pixels in place.
    D3D11::WindowCapture capture;
    ASSERT_TRUE(capture.CaptureRect(nullptr, 0, 0, 6, 5));
    EXPECT_TRUE(capture.HasNewFrame());
    EXPECT_EQ(capture.GetPixels(), std::vector<uint8_t>(6 * 5 * 4, 0));
}

// ---- frame timing and statistics ------------------------------------------------------------

TEST(RenderDeviceStatisticsTest, FrameTimingRing)
{
    TestRenderDevice device;
    EXPECT_EQ(device.GetFramesPerSecond(), 0.0);
    EXPECT_DOUBLE_EQ(device.GetFrameTime(), 100000.0);
    device.RecordFrameInterval(0.0001);
    EXPECT_DOUBLE_EQ(device.GetFramesPerSecond(), 5000.0 / 30.0) << "0.1 ms is limited to 5000";
    for (double interval : {0.0, -1.0, 0.00001})
        device.RecordFrameInterval(interval);
    EXPECT_DOUBLE_EQ(device.GetFramesPerSecond(), 5000.0 / 30.0) << "empty intervals record 0";
    for (int i = 0; i < 26; ++i)
        device.RecordFrameInterval(0.01);
    EXPECT_NEAR(device.GetFramesPerSecond(), (5000.0 + 26 * 100.0) / 30.0, 1e-9);
    device.RecordFrameInterval(0.01); // the 31st overwrites the first
    EXPECT_NEAR(device.GetFramesPerSecond(), 27 * 100.0 / 30.0, 1e-9);
    EXPECT_NEAR(device.GetFrameTime(), 1.0 / 90.0, 1e-12);
}

TEST(RenderDeviceStatisticsTest, OverlayLayoutAndLines)
{
    std::vector<std::string> calls;
    g_calls = &calls;
    RegisterFakes();
    {
        TestRenderDevice device;
        device.SetViewportSize(1920.0f, 1080.0f);
        D3D11::RenderDevice::StatisticsLayout layout;
        ASSERT_TRUE(device.ComputeStatisticsLayout(layout));
        EXPECT_NEAR(layout.size, 1.641, 1e-3);
        EXPECT_NEAR(layout.step, 0.041, 1e-3);
        EXPECT_FLOAT_EQ(layout.x, -0.95f);
        EXPECT_FLOAT_EQ(layout.y, 0.9f);

        device.CreateDirectShowHandler();
        const char* extra[] = {"extra one", "", "extra two"};
        std::vector<std::string> lines = device.BuildStatisticsLines(extra, 3);
        ASSERT_EQ(lines.size(), 9u);
        EXPECT_EQ(lines[0], "GPU Frames per second: 0.0   ( 100000000.0 milliseconds )");
        EXPECT_EQ(lines[1].rfind("Main Memory used: ", 0), 0u);
        EXPECT_NE(lines[1], "Main Memory used: 0 mb") << "the working set is read from the process";
        EXPECT_EQ(lines[2], "VRAM used: 0 mb");
        EXPECT_EQ(lines[3], "Viewport resolution: 640 x 480");
        EXPECT_EQ(lines[4], "Artnet disabled");
        EXPECT_EQ(lines[5], "DirectShow: Captured: 0 frames; App: 0 frames; Sent to GPU: 0 frames");
        EXPECT_EQ(lines[6], "DirectShow: Captured but dropped: 0 frames; App got old frame: 0 frames");
        EXPECT_EQ(lines[7], "extra one");
        EXPECT_EQ(lines[8], "extra two");

        device.CreateMediaFoundationHandler();
        Core::ArtnetManager artnet;
        D3D11::GetRenderDeviceServices().artnetSecondsSinceReceive = [] { return 1.5; };
        lines = device.BuildStatisticsLines(nullptr, 0);
        ASSERT_EQ(lines.size(), 7u);
        EXPECT_EQ(lines[4], "Artnet active, last received 1.50 seconds ago");
        EXPECT_EQ(lines[5], "MediaFoundation: Captured: 9 frames; App: 7 frames; Sent to GPU: 5 frames");
        EXPECT_EQ(lines[6], "MediaFoundation: Captured but dropped: 4 frames; App got old frame: 2 frames");

        // An empty viewport has no layout, and the overlay draws nothing.
        device.SetViewportSize(0.0f, 1080.0f);
        EXPECT_FALSE(device.ComputeStatisticsLayout(layout));
        device.SetViewportSize(1920.0f, 0.0f);
        EXPECT_FALSE(device.ComputeStatisticsLayout(layout));
        device.DrawStatistics(nullptr, 0);
    }
    g_calls = nullptr;
    D3D11::GetRenderDeviceServices() = D3D11::RenderDeviceServices();
}

class RenderDeviceOutputTest : public CreatedDeviceTest {
protected:
    std::string TempPath(const std::string& name)
    {
        const std::string path = (std::filesystem::temp_directory_path() /
                                  ("orvane_d4_" + std::to_string(::getpid()) + "_" + name))
                                     .string();
        m_files.push_back(path);
        return path;
    }
    void TearDown() override
    {
        for (const std::string& file : m_files)
            std::remove(file.c_str());
        CreatedDeviceTest::TearDown();
    }
    static std::vector<uint8_t> ReadFile(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Decoded RGBA of a PNG of the given size.
    static std::vector<uint8_t> DecodePng(const std::string& path, uint32_t width, uint32_t height)
    {
        const std::vector<uint8_t> file = ReadFile(path);
        std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
        Core::StbImageIO::Image image;
        if (!Core::StbImageIO::LoadMemory(file.data(), file.size(), pixels.data(), width * 4, "test", "format", image) ||
            image.width != width || image.height != height)
            pixels.clear();
        return pixels;
    }

    std::vector<std::string> m_files;
};

TEST_F(RenderDeviceOutputTest, StatisticsOverlayDrawsIntoTheFrame)
{
    ASSERT_TRUE(CreateDevice(1, 256, 128));
    ASSERT_TRUE(m_device->BeginFrame());
    m_device->DrawStatistics(nullptr, 0);
    ASSERT_TRUE(m_device->EndFrame());
    const std::vector<uint8_t> frame = ReadTexture(m_device->GetPresentTarget()->GetTexture());
    int lit = 0;
    for (uint32_t y = 0; y < 64; ++y)
        for (uint32_t x = 0; x < 128; ++x)
            lit += Pixel(frame, 256, x, y)[0] > 100 ? 1 : 0;
    EXPECT_GT(lit, 0) << "text in the top-left corner";

    // A viewport without height has no layout: the overlay draws nothing.
    m_device->SetViewportRect(0, 0, 256, 0);
    ASSERT_TRUE(m_device->BeginFrame());
    m_device->DrawStatistics(nullptr, 0);
    ASSERT_TRUE(m_device->EndFrame());
    const std::vector<uint8_t> empty = ReadTexture(m_device->GetPresentTarget()->GetTexture());
    lit = 0;
    for (size_t i = 0; i < empty.size(); i += 4)
        lit += empty[i] != 0 ? 1 : 0;
    EXPECT_EQ(lit, 0);
}

TEST_F(RenderDeviceOutputTest, MemoryStatisticsAndProfilerSwitch)
{
    ASSERT_TRUE(CreateDevice(1, 32, 32));
    const uint64_t cacheKB = m_device->GetRenderTargetCache()->GetMemorySizeKB();
    EXPECT_GT(cacheKB, 0u);
    EXPECT_GE(m_device->GetVideoMemoryUsed(), cacheKB);
    EXPECT_GE(m_device->GetRecentVideoMemoryUsed(0), m_device->GetRenderTargetCache()->GetLockedMemorySizeKB());
    EXPECT_FALSE(m_device->IsGPUTimerEnabled());
    Core::ProfilerCapture timings;
    EXPECT_FALSE(m_device->GetGPUTimings(&timings));
    m_device->SetGPUTimerEnabled(1);
    EXPECT_TRUE(m_device->IsGPUTimerEnabled());
    EXPECT_TRUE(m_device->GetGPUTimings(&timings));
    m_device->SetGPUTimerEnabled(0);

    // Frame timing reads sets of two frames back once seven sets exist.
    for (int frame = 0; frame < 4; ++frame) {
        ASSERT_TRUE(m_device->BeginFrame());
        ASSERT_TRUE(m_device->EndFrame());
        m_device->UpdateFrameTiming();
    }
    EXPECT_EQ(m_device->GetFrameQueryCount(), 8);
    EXPECT_GE(m_device->GetFramesPerSecond(), 0.0);
    EXPECT_LE(m_device->GetFramesPerSecond(), 5000.0 / 30.0 * 2.0);
}

TEST_F(RenderDeviceOutputTest, ReadbackCopiesTheFrame)
{
    ASSERT_TRUE(CreateDevice(1, 32, 16));
    EXPECT_FALSE(m_device->ReadbackFrame()) << "read-back is off";
    // The buffer takes the size of the frame it reads, whatever size was asked for.
    m_device->EnableReadback(64, 64);
    ASSERT_EQ(m_device->GetReadbackBuffer().size(), 32u * 16u * 4u);
    ASSERT_TRUE(m_device->BeginFrame());
    ClearFrame(1.0f, 0.5f, 0.0f, 0.5f);
    ASSERT_TRUE(m_device->EndFrame());
    ASSERT_TRUE(m_device->ReadbackFrame());
    ExpectPixelNear(Pixel(m_device->GetReadbackBuffer(), 32, 31, 15), {255, 128, 0, 128});

    const std::string unknown = TempPath("frame.xyz");
    EXPECT_FALSE(m_device->SaveFrameImage(unknown.c_str(), false));
    EXPECT_FALSE(std::filesystem::exists(unknown));

    const std::string opaque = TempPath("opaque.PNG");
    ASSERT_TRUE(m_device->SaveFrameImage(opaque.c_str(), false));
    const std::vector<uint8_t> file = ReadFile(opaque);
    ASSERT_GE(file.size(), 8u);
    EXPECT_EQ(file[1], 'P');
    EXPECT_EQ(file[2], 'N');
    EXPECT_EQ(file[3], 'G');
    std::vector<uint8_t> pixels = DecodePng(opaque, 32, 16);
    ASSERT_FALSE(pixels.empty());
    ExpectPixelNear(Pixel(pixels, 32, 3, 3), {255, 128, 0, 255});

    const std::string kept = TempPath("kept.png");
    ASSERT_TRUE(m_device->SaveFrameImage(kept.c_str(), true));
    pixels = DecodePng(kept, 32, 16);
    ASSERT_FALSE(pixels.empty());
    ExpectPixelNear(Pixel(pixels, 32, 3, 3), {255, 128, 0, 128});

    // A map that fails leaves nothing read and says so.
    m_device->GetDevice()->InjectRemovedReason(Gpu::DXGI_ERROR_DEVICE_REMOVED);
    const std::vector<uint8_t> held = m_device->GetReadbackBuffer();
    EXPECT_FALSE(m_device->ReadbackFrame());
    EXPECT_FALSE(m_device->SaveFrameImage(TempPath("lost.png").c_str(), false));
    EXPECT_EQ(m_device->GetReadbackBuffer(), held);
    m_device->GetDevice()->InjectRemovedReason(Gpu::S_OK);

    m_device->DisableReadback();
    EXPECT_FALSE(m_device->ReadbackFrame());
    EXPECT_FALSE(m_device->SaveFrameImage(kept.c_str(), true));
}

TEST_F(RenderDeviceOutputTest, ThumbnailsCopyTheFrameCentre)
{
    uint32_t region[4];
    D3D11::RenderDevice::ThumbnailRegion(1920, 1080, region);
    EXPECT_EQ((std::array<uint32_t, 4>{region[0], region[1], region[2], region[3]}),
              (std::array<uint32_t, 4>{832, 412, 1088, 668}));
    D3D11::RenderDevice::ThumbnailRegion(200, 100, region);
    EXPECT_EQ((std::array<uint32_t, 4>{region[0], region[1], region[2], region[3]}),
              (std::array<uint32_t, 4>{0, 0, 200, 100}));

    ASSERT_TRUE(CreateDevice(1, 200, 100));
    ASSERT_TRUE(m_device->BeginFrame());
    ClearFrame(0.0f, 0.0f, 1.0f, 1.0f);
    ASSERT_TRUE(m_device->EndFrame());
    const std::string path = TempPath("thumb.png");
    ASSERT_TRUE(m_device->SaveThumbnail(path.c_str()));
    const std::vector<uint8_t> pixels = DecodePng(path, 200, 100);
    ASSERT_FALSE(pixels.empty());
    ExpectPixelNear(Pixel(pixels, 200, 0, 0), {0, 0, 255, 255});
    ExpectPixelNear(Pixel(pixels, 200, 199, 99), {0, 0, 255, 255});

    EXPECT_FALSE(m_device->SaveThumbnail("/nonexistent-folder/orvane/thumb.png")) << "a failed save is reported";

    // A full-HD frame whose pixels name their position: the thumbnail is its 256 x 256 centre.
    delete m_device;
    m_device = nullptr;
    ASSERT_TRUE(CreateDevice(1, 1920, 1080));
    ASSERT_TRUE(m_device->BeginFrame());
    ASSERT_TRUE(m_device->EndFrame());
    std::vector<uint8_t> pattern(1920u * 1080u * 4u);
    for (uint32_t y = 0; y < 1080; ++y)
        for (uint32_t x = 0; x < 1920; ++x) {
            uint8_t* p = &pattern[(static_cast<size_t>(y) * 1920 + x) * 4];
            p[0] = static_cast<uint8_t>(x & 0xFF);
            p[1] = static_cast<uint8_t>(y & 0xFF);
            p[2] = static_cast<uint8_t>((x >> 8) * 16 + (y >> 8));
            p[3] = 255;
        }
    m_device->GetDeviceContext()->UpdateSubresource(m_device->GetPresentTarget()->GetTexture()->GetTexture2D(), 0,
                                                    nullptr, pattern.data(), 1920 * 4, 0);
    const std::string centre = TempPath("centre.png");
    ASSERT_TRUE(m_device->SaveThumbnail(centre.c_str()));
    const std::vector<uint8_t> thumb = DecodePng(centre, 256, 256);
    ASSERT_FALSE(thumb.empty());
    auto named = [](uint32_t x, uint32_t y) -> std::array<uint8_t, 4> {
        return {static_cast<uint8_t>(x & 0xFF), static_cast<uint8_t>(y & 0xFF),
                static_cast<uint8_t>((x >> 8) * 16 + (y >> 8)), 255};
    };
    EXPECT_EQ(Pixel(thumb, 256, 0, 0), named(832, 412));
    EXPECT_EQ(Pixel(thumb, 256, 255, 255), named(1087, 667));
    EXPECT_EQ(Pixel(thumb, 256, 100, 30), named(932, 442));
}

TEST(RenderDeviceReadbackTest, NothingToReadWithoutAFrame)
{
    TestRenderDevice device;
    EXPECT_FALSE(device.ReadbackFrame());
    EXPECT_FALSE(device.SaveThumbnail("x.png"));
    EXPECT_FALSE(device.SaveFrameImage("x.png", false));
}

} // namespace Orvane::Test
