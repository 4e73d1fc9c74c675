#pragma once
// The process's sound device as the document model sees it: an optional singleton whose
// capture stream is the audio source of Capture Sound nodes. The audio subsystem installs
// the device when it opens one; until then there is none.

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

private:
    static inline BaseSoundDevice* s_instance = nullptr;
};

} // namespace Orvane::FXBase
