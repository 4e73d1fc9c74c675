// The sound device: without an audio library every list is unavailable and opening fails;
// a back end that opens devices makes the device the process's sound device.
#include "FXBase/Sound/SoundDevice.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Orvane::FXBase {
namespace {

std::vector<std::string> Texts(const Orvane::Test::LogCapture& capture)
{
    std::vector<std::string> texts;
    for (const auto& record : capture.Records())
        texts.push_back(record.text);
    return texts;
}

TEST(SoundDevice, WithoutAnAudioLibraryNothingListsOrOpens)
{
    SoundDevice device;
    std::vector<SoundDevice::DeviceEntry> devices;
    EXPECT_FALSE(device.EnumDevices(devices));
    EXPECT_FALSE(device.EnumAsioDevices(devices));
    EXPECT_TRUE(devices.empty());
    EXPECT_TRUE(device.EnumCaptureEndpoints().empty());

    Orvane::Test::LogCapture capture;
    EXPECT_FALSE(device.Create(2, 44100, 0, nullptr, 0, 0, 0));
    EXPECT_EQ(Texts(capture), (std::vector<std::string>{"SoundDevice.Create", "unable to init soundDevice: 2",
                                                          "unable to init soundDevice: -1"}));
    EXPECT_FALSE(device.IsOpen());
    EXPECT_EQ(BaseSoundDevice::GetInstance(), nullptr);
    EXPECT_EQ(device.GetLatency(), 0.0f);
}

// Opens only the default device.
class FakeSoundDevice : public SoundDevice {
protected:
    bool OpenOutput(int32_t device, int32_t frequency, uint32_t, Platform::WindowHandle, int32_t, int32_t,
                    std::string& name, float& latency) override
    {
        if (device != kDefaultDevice || frequency != 44100)
            return false;
        name = "Speakers";
        latency = 0.05f;
        return true;
    }
};

TEST(SoundDevice, AFailedDeviceFallsBackToTheDefault)
{
    {
        FakeSoundDevice device;
        Orvane::Test::LogCapture capture;
        EXPECT_TRUE(device.Create(3, 44100, 0, nullptr, 0, 0, 0));
        EXPECT_EQ(Texts(capture), (std::vector<std::string>{"SoundDevice.Create", "unable to init soundDevice: 3",
                                                              "Using sound device: Speakers"}));
        EXPECT_TRUE(device.IsOpen());
        EXPECT_EQ(BaseSoundDevice::GetInstance(), &device);
        EXPECT_FLOAT_EQ(BaseSoundDevice::GetInstance()->GetLatency(), 0.05f);
    }
    EXPECT_EQ(BaseSoundDevice::GetInstance(), nullptr);
}

} // namespace
} // namespace Orvane::FXBase
