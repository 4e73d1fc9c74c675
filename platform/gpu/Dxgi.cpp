// The factory with its adapters and outputs, the real adapter provider (the GL renderer and
// the SDL displays) and device creation on an adapter.
#include "platform/gpu/Dxgi.h"

#include "Core/System/Log.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/ResourceImpl.h"
#include "platform/window/Display.h"
#include "platform/window/GLContext.h"

#include <algorithm>

namespace Orvane::Gpu {

namespace {

uint32_t VendorIdOf(const std::string& vendor)
{
    auto has = [&vendor](const char* word) { return vendor.find(word) != std::string::npos; };
    if (has("NVIDIA"))
        return 0x10DE;
    if (has("AMD") || has("ATI"))
        return 0x1002;
    if (has("Intel"))
        return 0x8086;
    return 0;
}

// The one GL renderer, and the SDL displays as its outputs.
class RealAdapterProvider final : public AdapterProvider {
public:
    std::vector<AdapterRecord> ListAdapters() override
    {
        std::vector<AdapterRecord> adapters;
        if (!Platform::GLContext::Create(false))
            return adapters;
        AdapterRecord record;
        record.desc.Description = Platform::GLContext::GetRendererName();
        const auto* vendor = reinterpret_cast<const char*>(glGetString(GL_VENDOR));
        record.desc.VendorId = VendorIdOf(vendor ? vendor : "");
        const std::string& renderer = record.desc.Description;
        if (renderer.find("llvmpipe") != std::string::npos || renderer.find("softpipe") != std::string::npos ||
            renderer.find("swrast") != std::string::npos)
            record.desc.Flags |= DXGI_ADAPTER_FLAG_SOFTWARE;
        if (epoxy_has_gl_extension("GL_NVX_gpu_memory_info")) {
            constexpr GLenum kDedicatedVideoMemoryKb = 0x9047;
            GLint kilobytes = 0;
            glGetIntegerv(kDedicatedVideoMemoryKb, &kilobytes);
            record.desc.DedicatedVideoMemory = static_cast<uint64_t>(std::max(kilobytes, 0)) << 10;
        }
        GLint invocations = 0;
        glGetIntegerv(GL_MAX_COMPUTE_WORK_GROUP_INVOCATIONS, &invocations);
        record.featureLevel = epoxy_gl_version() >= 45 && invocations > 0 ? FEATURE_LEVEL_11_0 : FEATURE_LEVEL_10_0;
        const int32_t displays = Platform::GetDisplayCount();
        for (int32_t i = 0; i < displays; ++i) {
            Platform::DisplayInfo info;
            if (!Platform::GetDisplayInfo(i, &info))
                continue;
            OutputDesc output;
            output.DeviceName = info.deviceName;
            output.DesktopCoordinates = Rect{info.monitor.left, info.monitor.top, info.monitor.right, info.monitor.bottom};
            output.Monitor = i;
            record.outputs.push_back(output);
        }
        adapters.push_back(std::move(record));
        return adapters;
    }
};

AdapterProvider* g_provider = nullptr;

AdapterProvider& Provider()
{
    static RealAdapterProvider real;
    return g_provider ? *g_provider : real;
}

} // namespace

void SetAdapterProvider(AdapterProvider* provider)
{
    g_provider = provider;
}

Result Output::GetDesc(OutputDesc* desc) const
{
    if (!desc)
        return E_INVALIDARG;
    *desc = m_desc;
    return S_OK;
}

Result Adapter::GetDesc1(AdapterDesc* desc) const
{
    if (!desc)
        return E_INVALIDARG;
    *desc = m_record.desc;
    return S_OK;
}

Result Adapter::EnumOutputs(uint32_t index, Output** output)
{
    if (!output)
        return E_INVALIDARG;
    *output = nullptr;
    if (index >= m_record.outputs.size())
        return DXGI_ERROR_NOT_FOUND;
    *output = new Output(m_record.outputs[index]);
    return S_OK;
}

Result Factory::EnumAdapters1(uint32_t index, Adapter** adapter)
{
    if (!adapter)
        return E_INVALIDARG;
    *adapter = nullptr;
    if (index >= m_adapters.size())
        return DXGI_ERROR_NOT_FOUND;
    *adapter = new Adapter(m_adapters[index]);
    return S_OK;
}

Result CreateDXGIFactory1(Factory** factory)
{
    if (!factory)
        return E_INVALIDARG;
    *factory = nullptr;
    std::vector<AdapterRecord> adapters = Provider().ListAdapters();
    if (adapters.empty() && !Platform::GLContext::Exists()) {
        ORV_LOG(1, kGpuModule) << "CreateDXGIFactory1: no graphics adapter";
        return E_FAIL;
    }
    *factory = new Factory(std::move(adapters));
    return S_OK;
}

Result CreateDeviceOnAdapter(Adapter* adapter, uint32_t flags, const uint32_t* featureLevels, uint32_t levelCount,
                             Device** device, uint32_t* featureLevel, Context** immediateContext)
{
    if (device)
        *device = nullptr;
    if (immediateContext)
        *immediateContext = nullptr;
    if (featureLevel)
        *featureLevel = 0;
    static const uint32_t kDefaultLevels[] = {FEATURE_LEVEL_11_0, FEATURE_LEVEL_10_1, FEATURE_LEVEL_10_0,
                                              FEATURE_LEVEL_9_3,  FEATURE_LEVEL_9_2,  FEATURE_LEVEL_9_1};
    if (!featureLevels || levelCount == 0) {
        featureLevels = kDefaultLevels;
        levelCount = static_cast<uint32_t>(std::size(kDefaultLevels));
    }
    uint32_t offered = 0;
    if (adapter) {
        offered = adapter->GetFeatureLevel();
    } else {
        Factory* factory = nullptr;
        Adapter* first = nullptr;
        if (Succeeded(CreateDXGIFactory1(&factory)) && Succeeded(factory->EnumAdapters1(0, &first)))
            offered = first->GetFeatureLevel();
        SafeRelease(first);
        SafeRelease(factory);
    }
    uint32_t chosen = 0;
    for (uint32_t i = 0; i < levelCount && chosen == 0; ++i)
        if (featureLevels[i] <= offered)
            chosen = featureLevels[i];
    if (chosen == 0)
        return DXGI_ERROR_UNSUPPORTED;
    if (featureLevel)
        *featureLevel = chosen;
    if (!device && !immediateContext)
        return S_FALSE;
    return CreateDevice(flags, device, immediateContext);
}

} // namespace Orvane::Gpu
