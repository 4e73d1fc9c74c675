#pragma once
// The display-side layer beside the device: a factory that lists adapters and their outputs,
// device creation on an adapter, and swap chains that present a texture of ours into an SDL
// window.
//
// Adapters come from a provider. The real one reports the one GL renderer (feature level
// 11_0 with GL 4.5 and compute shaders) with the SDL displays as outputs; tests install
// providers of their own to play machines with several adapters. Whatever adapter a device
// is made on, it draws with the process's one GL context.
#include "platform/gpu/GpuTypes.h"
#include "platform/gpu/Object.h"
#include "platform/gpu/PipelineTypes.h"
#include "platform/window/WindowTypes.h"

#include <string>
#include <vector>

namespace Orvane::Gpu {

class Context;
class Device;
class SwapChain;
class Texture2D;

constexpr uint32_t DXGI_USAGE_SHADER_INPUT = 0x10;
constexpr uint32_t DXGI_USAGE_RENDER_TARGET_OUTPUT = 0x20;
constexpr uint32_t DXGI_SWAP_EFFECT_DISCARD = 0;
constexpr uint32_t DXGI_ADAPTER_FLAG_SOFTWARE = 2;
constexpr uint32_t DXGI_PRESENT_TEST = 0x1;
constexpr uint32_t DXGI_MODE_ROTATION_IDENTITY = 1;
constexpr Result DXGI_ERROR_NOT_CURRENTLY_AVAILABLE = static_cast<Result>(0x887A0022u);

constexpr uint32_t FEATURE_LEVEL_9_1 = 0x9100;
constexpr uint32_t FEATURE_LEVEL_9_2 = 0x9200;
constexpr uint32_t FEATURE_LEVEL_9_3 = 0x9300;
constexpr uint32_t FEATURE_LEVEL_10_0 = 0xA000;
constexpr uint32_t FEATURE_LEVEL_10_1 = 0xA100;

struct AdapterDesc {
    std::string Description; // UTF-8
    uint32_t VendorId = 0;
    uint32_t DeviceId = 0;
    uint32_t SubSysId = 0;
    uint32_t Revision = 0;
    uint64_t DedicatedVideoMemory = 0;
    uint64_t DedicatedSystemMemory = 0;
    uint64_t SharedSystemMemory = 0;
    uint32_t AdapterLuidLow = 0;
    int32_t AdapterLuidHigh = 0;
    uint32_t Flags = 0; // DXGI_ADAPTER_FLAG_SOFTWARE
};

struct OutputDesc {
    std::string DeviceName;      // "\\.\DISPLAY1", ...
    Rect DesktopCoordinates;     // desktop pixels
    bool AttachedToDesktop = true;
    uint32_t Rotation = DXGI_MODE_ROTATION_IDENTITY;
    int32_t Monitor = -1;        // display number of the window services, -1 for none
};

struct Rational {
    uint32_t Numerator = 0;
    uint32_t Denominator = 0;
};

struct ModeDesc {
    uint32_t Width = 0;  // 0: the window's client width
    uint32_t Height = 0; // 0: the window's client height
    Rational RefreshRate;
    uint32_t Format = 0;
    uint32_t ScanlineOrdering = 0;
    uint32_t Scaling = 0;
};

struct SwapChainDesc {
    ModeDesc BufferDesc;
    Gpu::SampleDesc SampleDesc;
    uint32_t BufferUsage = DXGI_USAGE_RENDER_TARGET_OUTPUT;
    uint32_t BufferCount = 1;
    Platform::WindowHandle OutputWindow = nullptr;
    bool Windowed = true;
    uint32_t SwapEffect = DXGI_SWAP_EFFECT_DISCARD;
    uint32_t Flags = 0;
};

// ---- adapters and outputs --------------------------------------------------------------------

// What a provider reports of one adapter.
struct AdapterRecord {
    AdapterDesc desc;
    uint32_t featureLevel = FEATURE_LEVEL_11_0; // highest level the adapter offers
    std::vector<OutputDesc> outputs;
};

class AdapterProvider {
public:
    virtual ~AdapterProvider() = default;
    // Adapters in enumeration order. Main thread.
    virtual std::vector<AdapterRecord> ListAdapters() = 0;
};

// Installs the provider of the factories made from now on (not owned; null: the real one).
void SetAdapterProvider(AdapterProvider* provider);

class Output final : public Object {
public:
    Result GetDesc(OutputDesc* desc) const;

private:
    friend class Adapter;
    explicit Output(const OutputDesc& desc) : m_desc(desc) {}
    OutputDesc m_desc;
};

class Adapter final : public Object {
public:
    Result GetDesc1(AdapterDesc* desc) const;
    // DXGI_ERROR_NOT_FOUND past the last output.
    Result EnumOutputs(uint32_t index, Output** output);
    uint32_t GetFeatureLevel() const { return m_record.featureLevel; }

private:
    friend class Factory;
    explicit Adapter(const AdapterRecord& record) : m_record(record) {}
    AdapterRecord m_record;
};

class Factory final : public Object {
public:
    // DXGI_ERROR_NOT_FOUND past the last adapter.
    Result EnumAdapters1(uint32_t index, Adapter** adapter);
    // A swap chain for the description's window (which must be a live window of the window
    // services), drawing through the device.
    Result CreateSwapChain(Device* device, const SwapChainDesc* desc, SwapChain** swapChain);

private:
    friend Result CreateDXGIFactory1(Factory** factory);
    explicit Factory(std::vector<AdapterRecord> adapters) : m_adapters(std::move(adapters)) {}
    std::vector<AdapterRecord> m_adapters;
};

// The adapters are read when the factory is made. Answers E_FAIL when the provider lists
// nothing and no GL context can be made.
Result CreateDXGIFactory1(Factory** factory);

// Makes the device (and its immediate context) on an adapter (null: the real one) at the
// first of the feature levels asked for (null or none: 11_0 down to 9_1) that the adapter
// offers; DXGI_ERROR_UNSUPPORTED when it offers none. With both out pointers null the call
// only probes: S_FALSE and the level. Either out pointer may be null.
Result CreateDeviceOnAdapter(Adapter* adapter, uint32_t flags, const uint32_t* featureLevels, uint32_t levelCount,
                             Device** device, uint32_t* featureLevel, Context** immediateContext);

// ---- swap chains --------------------------------------------------------------------------------

struct SwapChainImpl;

// One window's presentation: the back buffer is a texture of ours (render target, and
// shader resource with DXGI_USAGE_SHADER_INPUT); Present draws it into the window upright
// (multisampled buffers resolved first, sRGB encoding off) and swaps.
class SwapChain final : public Object {
public:
    // Buffer 0 only, with a reference added.
    Result GetBuffer(uint32_t index, Texture2D** buffer);
    // S_OK; DXGI_STATUS_OCCLUDED while the window is minimised or gone; the device's
    // removal reason after removal. A sync interval above 0 waits for vertical sync.
    Result Present(uint32_t syncInterval, uint32_t flags);
    // DXGI_ERROR_INVALID_CALL while references to the back buffer are held (views and
    // bindings count). 0 keeps the count and format; a size of 0 takes the window's client
    // size.
    Result ResizeBuffers(uint32_t bufferCount, uint32_t width, uint32_t height, uint32_t format, uint32_t flags);
    // Full screen on the target's display (null: where the window is).
    Result SetFullscreenState(bool fullscreen, Output* target);
    Result GetFullscreenState(bool* fullscreen, Output** target);
    Result GetDesc(SwapChainDesc* desc) const;

    // Test hooks: Present answers this code from now on (S_OK: presents again); a
    // capturing swap chain keeps a copy of each presented window image (RGBA bytes, top row
    // first).
    void ForcePresentResult(Result result);
    void CapturePresents(bool capture);
    const std::vector<uint8_t>& GetLastPresented(uint32_t* width, uint32_t* height) const;

private:
    friend class Factory;
    explicit SwapChain(SwapChainImpl* impl);
    ~SwapChain() override;
    Result CreateBuffers();
    void ReleaseBuffers();
    SwapChainImpl* m_impl;
};

} // namespace Orvane::Gpu
