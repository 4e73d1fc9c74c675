#pragma once
// The live Art-Net (DMX) manager. At most one exists; envelopes reach it through
// GetInstance to let a DMX channel override their value while it is enabled.
//
// This is the part the rest of the system reads: the process-wide pointer, the enabled
// flag and the channel buffer. The receiving thread that fills the buffer is added with
// the live-device managers; until then the buffer stays all zeros.

#include <cstdint>

namespace Orvane::Core {

class ArtnetManager {
public:
    // 64 universes of 512 one-byte channels, one after another.
    static constexpr uint32_t kNumUniverses = 64;
    static constexpr uint32_t kChannelsPerUniverse = 512;
    static constexpr uint32_t kDMXBufferSize = kNumUniverses * kChannelsPerUniverse;

    // Becomes the process-wide instance, enabled, with a zeroed channel buffer.
    ArtnetManager();
    // Clears the process-wide pointer when it names this manager.
    virtual ~ArtnetManager();

    ArtnetManager(const ArtnetManager&) = delete;
    ArtnetManager& operator=(const ArtnetManager&) = delete;

    // Null while no manager exists.
    static ArtnetManager* GetInstance() { return m_instance; }

    bool IsEnabled() const { return m_enabled != 0; }
    void SetEnabled(bool enabled) { m_enabled = enabled ? 1 : 0; }

    // The channel buffer as of the last per-frame update (kDMXBufferSize bytes; channel
    // index = universe x 512 + channel). Never null while the manager exists.
    uint8_t* GetDMXData() { return m_dmxData; }
    const uint8_t* GetDMXData() const { return m_dmxData; }

private:
    static ArtnetManager* m_instance;

    uint8_t m_enabled;
    uint8_t* m_dmxData;
};

} // namespace Orvane::Core
