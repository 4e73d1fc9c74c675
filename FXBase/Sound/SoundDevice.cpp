#include "FXBase/Sound/SoundDevice.h"

#include "Core/System/Log.h"

namespace Orvane::FXBase {

namespace {
constexpr const char* kModule = "Sound\\SoundDevice";
}

SoundDevice::SoundDevice() = default;

SoundDevice::~SoundDevice()
{
    // A back end closes its own device in its destructor; only the registration is left.
    if (GetInstance() == this)
        SetInstance(nullptr);
}

bool SoundDevice::EnumDevices(std::vector<DeviceEntry>&)
{
    return false;
}

bool SoundDevice::EnumAsioDevices(std::vector<DeviceEntry>&)
{
    return false;
}

std::vector<std::string> SoundDevice::EnumCaptureEndpoints()
{
    return {};
}

bool SoundDevice::OpenOutput(int32_t, int32_t, uint32_t, Platform::WindowHandle, int32_t, int32_t, std::string&,
                             float&)
{
    return false;
}

bool SoundDevice::Create(int32_t device, int32_t frequency, uint32_t flags, Platform::WindowHandle window,
                         int32_t asioDevice, int32_t captureDevice, int32_t /*reserved*/)
{
    ORV_LOG(0, kModule) << "SoundDevice.Create";
    if (m_open) {
        CloseOutput();
        m_open = false;
        m_latency = 0.0f;
    }
    std::string name;
    float latency = 0.0f;
    bool opened = OpenOutput(device, frequency, flags, window, asioDevice, captureDevice, name, latency);
    if (!opened) {
        ORV_LOG(1, kModule) << "unable to init soundDevice: " << device;
        if (device != kDefaultDevice) {
            opened = OpenOutput(kDefaultDevice, frequency, flags, window, asioDevice, captureDevice, name, latency);
            if (!opened)
                ORV_LOG(1, kModule) << "unable to init soundDevice: " << kDefaultDevice;
        }
    }
    if (!opened)
        return false;
    ORV_LOG(0, kModule) << "Using sound device: " << name;
    m_open = true;
    m_latency = latency;
    SetInstance(this);
    return true;
}

} // namespace Orvane::FXBase
