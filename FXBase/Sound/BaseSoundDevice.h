#pragma once
// The process's sound device as the document model sees it: an optional singleton whose
// capture stream is the audio source of Capture Sound nodes and whose output latency
// keeps the playback clock in step with what is heard. A sound device installs itself
// when it opens; until then there is none.

#include <string>

namespace Orvane::FXBase {

// A stream of audio that audio-reactive nodes can analyse; opaque to the document model.
class AudioStream {
public:
    virtual ~AudioStream() = default;
};

class BaseSoundDevice {
public:
    virtual ~BaseSoundDevice() = default;

    // The installed device, or null.
    static BaseSoundDevice* GetInstance() { return s_instance; }
    // Installs the device (not owned); null removes it.
    static void SetInstance(BaseSoundDevice* device) { s_instance = device; }

    // The capture stream; null when nothing captures.
    virtual AudioStream* GetCaptureStream() const { return nullptr; }
    // Seconds between handing audio to the device and hearing it.
    virtual float GetLatency() const { return 0.0f; }
    // Names of the devices in use; empty when none.
    virtual std::string GetPlaybackDeviceName() const { return {}; }
    virtual std::string GetCaptureDeviceName() const { return {}; }
    virtual std::string GetAsioCaptureDeviceName() const { return {}; }

private:
    static inline BaseSoundDevice* s_instance = nullptr;
};

} // namespace Orvane::FXBase

