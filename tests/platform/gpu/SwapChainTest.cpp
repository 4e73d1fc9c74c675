// Factories, adapters and outputs from fake and real providers; swap chains on offscreen
// windows: presentation, resizing, forced present codes.
#include "RenderFixture.h"

#include "LogCapture.h"
#include "platform/gpu/Dxgi.h"
#include "platform/window/NativeWindow.h"

namespace Orvane::Test {

using namespace Gpu;

namespace {

constexpr const char* kWindowClass = "GpuSwapChainTest";

class FakeProvider : public AdapterProvider {
public:
    std::vector<AdapterRecord> ListAdapters() override { return adapters; }
    std::vector<AdapterRecord> adapters;
};

AdapterRecord FakeAdapter(const char* name, uint32_t level, uint32_t outputs)
{
    AdapterRecord record;
    record.desc.Description = name;
    record.desc.VendorId = 0x10DE;
    record.featureLevel = level;
    for (uint32_t i = 0; i < outputs; ++i) {
        OutputDesc output;
        output.DeviceName = "\\\\.\\DISPLAY" + std::to_string(i + 1);
        output.DesktopCoordinates = Rect{static_cast<int32_t>(i) * 1920, 0, static_cast<int32_t>(i + 1) * 1920, 1080};
        record.outputs.push_back(output);
    }
    return record;
}

class SwapChainTest : public RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        Platform::WindowClass cls;
        cls.name = kWindowClass;
        cls.proc = &Platform::DefWindowProc;
        ASSERT_TRUE(Platform::RegisterWindowClass(cls));
        m_window = Platform::CreateWindow(kWindowClass, "swap chain", Platform::WS_POPUP | Platform::WS_VISIBLE, 0, 0,
                                          64, 48, nullptr);
        ASSERT_NE(m_window, nullptr);
        ASSERT_EQ(CreateDXGIFactory1(&m_factory), S_OK);
        Own(m_factory);
    }

    void TearDown() override
    {
        RenderTest::TearDown();
        SetAdapterProvider(nullptr);
        Platform::DestroyWindow(m_window);
        Platform::UnregisterWindowClass(kWindowClass);
    }

    SwapChain* MakeSwapChain(uint32_t samples)
    {
        SwapChainDesc desc;
        desc.BufferDesc.Format = FORMAT_R8G8B8A8_UNORM;
        desc.SampleDesc.Count = samples;
        desc.BufferUsage = DXGI_USAGE_RENDER_TARGET_OUTPUT | DXGI_USAGE_SHADER_INPUT;
        desc.BufferCount = 2;
        desc.OutputWindow = m_window;
        SwapChain* chain = nullptr;
        EXPECT_EQ(m_factory->CreateSwapChain(Dev(), &desc, &chain), S_OK);
        return Own(chain);
    }

    // Draws the top-left triangle of clip space in red on black into the back buffer.
    void DrawInto(SwapChain* chain)
    {
        Texture2D* buffer = nullptr;
        ASSERT_EQ(chain->GetBuffer(0, &buffer), S_OK);
        RenderTargetView* rtv = nullptr;
        ASSERT_EQ(Dev()->CreateRenderTargetView(buffer, nullptr, &rtv), S_OK);
        Target target;
        target.texture = buffer;
        target.rtv = rtv;
        target.width = buffer->Desc().Width;
        target.height = buffer->Desc().Height;
        SetTarget(target);
        Clear(target, 0, 0, 0, 1);
        DrawTriangles({{-1, 1, 0.5f, 1}, {0, 1, 0.5f, 1}, {-1, 0, 0.5f, 1}}, {1, 0, 0, 1});
        Ctx()->ClearState();
        rtv->Release();
        buffer->Release();
    }

    Platform::WindowHandle m_window = nullptr;
    Factory* m_factory = nullptr;
};

} // namespace

TEST_F(SwapChainTest, PresentShowsTheImageUpright)
{
    for (const uint32_t samples : {1u, 4u}) {
        SCOPED_TRACE(samples);
        SwapChain* chain = MakeSwapChain(samples);
        ASSERT_NE(chain, nullptr);
        SwapChainDesc desc;
        chain->GetDesc(&desc);
        EXPECT_EQ(desc.BufferDesc.Width, 64u) << "the window's client size";
        EXPECT_EQ(desc.BufferDesc.Height, 48u);
        DrawInto(chain);
        chain->CapturePresents(true);
        EXPECT_EQ(chain->Present(1, 0), S_OK);
        uint32_t width = 0;
        uint32_t height = 0;
        const std::vector<uint8_t>& shown = chain->GetLastPresented(&width, &height);
        ASSERT_EQ(width, 64u);
        ASSERT_EQ(height, 48u);
        auto pixel = [&](uint32_t x, uint32_t y) { return shown[(y * width + x) * 4]; };
        EXPECT_EQ(pixel(2, 2), 255) << "top left";
        EXPECT_EQ(pixel(60, 2), 0) << "top right";
        EXPECT_EQ(pixel(2, 44), 0) << "bottom left";
    }
}

TEST_F(SwapChainTest, ResizeFailsWhileTheBackBufferIsHeld)
{
    SwapChain* chain = MakeSwapChain(1);
    ASSERT_NE(chain, nullptr);
    Texture2D* buffer = nullptr;
    ASSERT_EQ(chain->GetBuffer(0, &buffer), S_OK);
    RenderTargetView* rtv = nullptr;
    ASSERT_EQ(Dev()->CreateRenderTargetView(buffer, nullptr, &rtv), S_OK);
    buffer->Release();
    LogCapture capture;
    EXPECT_EQ(chain->ResizeBuffers(0, 32, 16, 0, 0), DXGI_ERROR_INVALID_CALL) << "a view holds the buffer";
    EXPECT_TRUE(capture.Contains("ResizeBuffers"));
    rtv->Release();
    EXPECT_EQ(chain->ResizeBuffers(0, 32, 16, 0, 0), S_OK);
    ASSERT_EQ(chain->GetBuffer(0, &buffer), S_OK);
    EXPECT_EQ(buffer->Desc().Width, 32u);
    EXPECT_EQ(buffer->Desc().Height, 16u);
    EXPECT_EQ(buffer->Desc().BindFlags, BIND_RENDER_TARGET | BIND_SHADER_RESOURCE);
    buffer->Release();
    EXPECT_EQ(chain->ResizeBuffers(0, 0, 0, FORMAT_B8G8R8A8_UNORM, 0), S_OK) << "0 takes the client size";
    SwapChainDesc desc;
    chain->GetDesc(&desc);
    EXPECT_EQ(desc.BufferDesc.Width, 64u);
    EXPECT_EQ(desc.BufferDesc.Format, FORMAT_B8G8R8A8_UNORM);
    EXPECT_EQ(chain->Present(0, 0), S_OK);
}

TEST_F(SwapChainTest, ForcedAndRemovedPresentCodes)
{
    SwapChain* chain = MakeSwapChain(1);
    ASSERT_NE(chain, nullptr);
    chain->ForcePresentResult(DXGI_ERROR_DEVICE_HUNG);
    EXPECT_EQ(chain->Present(0, 0), DXGI_ERROR_DEVICE_HUNG);
    chain->ForcePresentResult(DXGI_STATUS_OCCLUDED);
    EXPECT_EQ(chain->Present(0, 0), DXGI_STATUS_OCCLUDED);
    chain->ForcePresentResult(S_OK);
    EXPECT_EQ(chain->Present(0, DXGI_PRESENT_TEST), S_OK);
    Dev()->InjectRemovedReason(DXGI_ERROR_DEVICE_REMOVED);
    EXPECT_EQ(chain->Present(0, 0), DXGI_ERROR_DEVICE_REMOVED);
    Dev()->InjectRemovedReason(S_OK);

    LogCapture capture;
    SwapChainDesc desc;
    desc.BufferDesc.Format = FORMAT_R8G8B8A8_UNORM;
    SwapChain* none = nullptr;
    EXPECT_EQ(m_factory->CreateSwapChain(Dev(), &desc, &none), DXGI_ERROR_INVALID_CALL) << "no window";
    EXPECT_EQ(none, nullptr);
}

TEST_F(SwapChainTest, FullScreenOnAnOutputAndBack)
{
    SwapChain* chain = MakeSwapChain(1);
    ASSERT_NE(chain, nullptr);
    Adapter* adapter = nullptr;
    ASSERT_EQ(m_factory->EnumAdapters1(0, &adapter), S_OK);
    Own(adapter);
    Output* output = nullptr;
    ASSERT_EQ(adapter->EnumOutputs(0, &output), S_OK);
    Own(output);
    ASSERT_EQ(chain->SetFullscreenState(true, output), S_OK);
    bool fullscreen = false;
    Output* target = nullptr;
    EXPECT_EQ(chain->GetFullscreenState(&fullscreen, &target), S_OK);
    EXPECT_TRUE(fullscreen);
    EXPECT_EQ(target, output);
    SafeRelease(target);
    EXPECT_EQ(chain->Present(0, 0), S_OK);
    ASSERT_EQ(chain->SetFullscreenState(false, nullptr), S_OK);
    EXPECT_EQ(chain->GetFullscreenState(&fullscreen, &target), S_OK);
    EXPECT_FALSE(fullscreen);
    EXPECT_EQ(target, nullptr);
}

TEST_F(SwapChainTest, TheRealProviderListsTheRendererAndTheDisplays)
{
    Adapter* adapter = nullptr;
    ASSERT_EQ(m_factory->EnumAdapters1(0, &adapter), S_OK);
    Own(adapter);
    AdapterDesc desc;
    ASSERT_EQ(adapter->GetDesc1(&desc), S_OK);
    EXPECT_FALSE(desc.Description.empty());
    EXPECT_EQ(adapter->GetFeatureLevel(), FEATURE_LEVEL_11_0);
    Adapter* second = nullptr;
    EXPECT_EQ(m_factory->EnumAdapters1(1, &second), DXGI_ERROR_NOT_FOUND);
    Output* output = nullptr;
    ASSERT_EQ(adapter->EnumOutputs(0, &output), S_OK);
    Own(output);
    OutputDesc outputDesc;
    ASSERT_EQ(output->GetDesc(&outputDesc), S_OK);
    EXPECT_EQ(outputDesc.DeviceName, "\\\\.\\DISPLAY1");
    EXPECT_GT(outputDesc.DesktopCoordinates.right, outputDesc.DesktopCoordinates.left);
    uint32_t level = 0;
    EXPECT_EQ(CreateDeviceOnAdapter(adapter, 0, nullptr, 0, nullptr, &level, nullptr), S_FALSE);
    EXPECT_EQ(level, FEATURE_LEVEL_11_0);
}

TEST_F(SwapChainTest, FakeProvidersPlayOtherMachines)
{
    FakeProvider provider;
    provider.adapters = {FakeAdapter("Microsoft Basic Render Driver", FEATURE_LEVEL_11_0, 0),
                         FakeAdapter("NVIDIA GeForce GT 210", FEATURE_LEVEL_10_1, 1),
                         FakeAdapter("AMD Radeon RX 6800", FEATURE_LEVEL_11_0, 2)};
    SetAdapterProvider(&provider);
    Factory* factory = nullptr;
    ASSERT_EQ(CreateDXGIFactory1(&factory), S_OK);
    Own(factory);
    std::vector<Adapter*> adapters;
    Adapter* adapter = nullptr;
    for (uint32_t i = 0; factory->EnumAdapters1(i, &adapter) != DXGI_ERROR_NOT_FOUND; ++i)
        adapters.push_back(Own(adapter));
    ASSERT_EQ(adapters.size(), 3u);
    AdapterDesc desc;
    adapters[2]->GetDesc1(&desc);
    EXPECT_EQ(desc.Description, "AMD Radeon RX 6800");
    Output* output = nullptr;
    EXPECT_EQ(adapters[2]->EnumOutputs(1, &output), S_OK);
    Own(output);
    OutputDesc outputDesc;
    output->GetDesc(&outputDesc);
    EXPECT_EQ(outputDesc.DeviceName, "\\\\.\\DISPLAY2");
    EXPECT_EQ(outputDesc.DesktopCoordinates.left, 1920);
    EXPECT_EQ(adapters[2]->EnumOutputs(2, &output), DXGI_ERROR_NOT_FOUND);
    EXPECT_EQ(adapters[0]->EnumOutputs(0, &output), DXGI_ERROR_NOT_FOUND);

    // Probing: the first level asked for that the adapter offers.
    const uint32_t levels[] = {FEATURE_LEVEL_11_0, FEATURE_LEVEL_10_1, FEATURE_LEVEL_10_0};
    uint32_t level = 0;
    EXPECT_EQ(CreateDeviceOnAdapter(adapters[1], 0, levels, 3, nullptr, &level, nullptr), S_FALSE);
    EXPECT_EQ(level, FEATURE_LEVEL_10_1);
    EXPECT_EQ(CreateDeviceOnAdapter(adapters[1], 0, levels, 1, nullptr, &level, nullptr), DXGI_ERROR_UNSUPPORTED);
    EXPECT_EQ(CreateDeviceOnAdapter(adapters[2], 0, levels, 3, nullptr, &level, nullptr), S_FALSE);
    EXPECT_EQ(level, FEATURE_LEVEL_11_0);
}

} // namespace Orvane::Test
