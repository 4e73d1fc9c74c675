#include "app/LaunchSettings.h"

#include "Core/Renderer/BaseRenderDevice.h"
#include "Core/Renderer/RenderDeviceSettings.h"

namespace Orvane::FXApplication {

LaunchSettings::LaunchSettings() = default;
LaunchSettings::~LaunchSettings() = default;

namespace {

// The last output named `name`, else output 0 (also when the adapter has no outputs).
int32_t FindOutputByName(const Core::AdapterInfo& adapter, const std::string& name)
{
    int32_t found = 0;
    for (uint32_t i = 0; i < adapter.outputs.GetCount(); ++i)
        if (adapter.outputs.At(i)->deviceName == name)
            found = static_cast<int32_t>(i);
    return found;
}

} // namespace

void LaunchSettings::SelectOutputs(uint32_t adapterIndex, int32_t displayIndex, int32_t keyDisplayIndex)
{
    Core::BaseRenderDevice* device = Core::BaseRenderDevice::GetInstance();
    if (!device)
        return;
    Core::DynamicArray<Core::AdapterInfo> adapters;
    device->EnumDevices(&adapters);
    if (adapters.GetCount() == 0)
        return;

    // Adapter.
    const Core::AdapterInfo* adapter = nullptr;
    if (adapterIndex == static_cast<uint32_t>(-1)) {
        adapter = adapters.At(0);
        for (uint32_t i = 0; i < adapters.GetCount(); ++i)
            if (adapters.At(i)->name == m_adapterName)
                adapter = adapters.At(i);
    } else if (adapterIndex < adapters.GetCount()) {
        adapter = adapters.At(adapterIndex);
        m_adapterName = adapter->name;
    } else {
        m_adapterName.clear();
    }

    // Display and key display.
    int32_t display = displayIndex;
    if (displayIndex == -1 && adapter)
        display = FindOutputByName(*adapter, m_displayName);
    int32_t key = keyDisplayIndex;
    if (keyDisplayIndex == -1 && adapter) {
        key = FindOutputByName(*adapter, m_displayName);
        const int32_t outputs = static_cast<int32_t>(adapter->outputs.GetCount());
        if (key == display && outputs > 1)
            key = (display + 1) % outputs;
    }

    if (adapter) {
        const uint32_t outputs = adapter->outputs.GetCount();
        m_numDisplays = static_cast<int32_t>(outputs);
        // Any index outside the list (one below -1 included) names no display.
        if (display >= 0 && static_cast<uint32_t>(display) < outputs) {
            const Core::AdapterOutputInfo& output = *adapter->outputs.At(static_cast<uint32_t>(display));
            m_displayName = output.deviceName;
            m_displayRect = DisplayRect{output.left, output.top, output.right, output.bottom};
        }
        for (uint32_t i = 0; i < outputs; ++i) {
            const Core::AdapterOutputInfo& output = *adapter->outputs.At(i);
            m_displayRects.push_back(DisplayRect{output.left, output.top, output.right, output.bottom});
        }
    }
    m_keyDisplayIndex = key;
}

} // namespace Orvane::FXApplication
