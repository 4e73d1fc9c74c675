#pragma once
// The creation record of the render device, and the adapter list the setup dialog shows.
#include "Core/System/DynamicArray.h"

#include <cstdint>
#include <string>

namespace Orvane::Core {

struct RenderDeviceSettings {
    // Display name of the wanted adapter (as EnumDevices lists it), or "Microsoft WARP Driver"
    // for the software rasteriser.
    std::string adapterName;
    // Device name of the wanted monitor.
    std::string outputName;
    int32_t width = 640;
    int32_t height = 480;
    uint8_t fullscreen = 0;
    // When set, Present passes its sync interval on; otherwise 0.
    uint8_t vsync = 0;
    // Multisampling setting read by the renderer; Create stores 1 for 0.
    int32_t multisample = 0;
    // Kept for the application; the device layer does not read them.
    int32_t reserved1 = 0;
    int32_t reserved2 = 0;
    int32_t reserved3 = 3;
    // Refresh-rate numerator; the denominator is 1 when it is non-zero, else 0.
    int32_t refreshRate = 0;
    // Aspect preset read by SetAspectViewport.
    int32_t aspectPreset = 0;
    int32_t reserved4 = 0;
    // When non-zero, Reset takes the back-buffer size from the window rectangle.
    int32_t resetFromWindow = 0;
};

// One monitor of an adapter.
struct AdapterOutputInfo {
    std::string deviceName;
    int32_t index = 0;
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

// One adapter as EnumDevices lists it: name and description are both the display name
// (description, " (", index, ")").
struct AdapterInfo {
    std::string name;
    std::string description;
    int32_t index = 0;
    DynamicArray<AdapterOutputInfo> outputs;
};

} // namespace Orvane::Core
