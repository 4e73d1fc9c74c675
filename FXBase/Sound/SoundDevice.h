#pragma once
// The sound device of the player: lists the output devices, the ASIO devices and the
// active capture endpoints, and opens one output (with its ASIO and capture choices) at a
// sample rate. An opened device becomes the process's sound device (BaseSoundDevice).
//
// This build carries no audio library: the lists answer false or empty and opening fails.
// The listing and opening steps are virtual so that an audio back end (or a test) can
// provide them; the logging and the fall-back to the default device stay here.

#include "FXBase/Sound/BaseSoundDevice.h"
#include "platform/window/WindowTypes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Orvane::FXBase {

class SoundDevice : public BaseSoundDevice {
public:
    // One entry of a device list.
    struct DeviceEntry {
        int32_t m_number = 0;
        std::string m_name;
    };

    // The number that asks for the system's default output device.
    static constexpr int32_t kDefaultDevice = -1;

    SoundDevice();
    // Closes the device; it stops being the process's sound device.
    ~SoundDevice() override;
    SoundDevice(const SoundDevice&) = delete;
    SoundDevice& operator=(const SoundDevice&) = delete;

    // Appends the output devices; false when no audio library is available.
    virtual bool EnumDevices(std::vector<DeviceEntry>& devices);
    // Appends the ASIO devices; false when none can be listed.
    virtual bool EnumAsioDevices(std::vector<DeviceEntry>& devices);
    // Names of the system's active audio capture endpoints (empty when none).
    virtual std::vector<std::string> EnumCaptureEndpoints();

    // Opens output `device` at `frequency` Hz; when that fails, the default device is tried.
    // On success the device becomes the process's sound device. Logs "SoundDevice.Create",
    // "unable to init soundDevice: " for a failed attempt and "Using sound device: " with
    // the name of the opened one. `window` may be null; `reserved` is not used.
    bool Create(int32_t device, int32_t frequency, uint32_t flags, Platform::WindowHandle window, int32_t asioDevice,
                int32_t captureDevice, int32_t reserved);
    bool IsOpen() const { return m_open; }

    float GetLatency() const override { return m_latency; }

protected:
    // Opens one output device; on success fills its name and output latency (seconds).
    // False here: there is no audio library.
    virtual bool OpenOutput(int32_t device, int32_t frequency, uint32_t flags, Platform::WindowHandle window,
                            int32_t asioDevice, int32_t captureDevice, std::string& name, float& latency);
    // Closes what OpenOutput opened.
    virtual void CloseOutput() {}

private:
    bool m_open = false;
    float m_latency = 0.0f;
};

} // namespace Orvane::FXBase
