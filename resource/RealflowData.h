#pragma once
// The particles of a RealFlow sequence as one key track per particle id: frames are
// added in order (frame k at k x 0.04 s), the tracks are then compacted to their valid
// keys or reduced by the spline optimiser, and kept in a cache file (".rfa") beside the
// sequence. The playing nodes search and evaluate a track's compact keys.
//
// Cache file, little-endian: magic 0x000F131D, version 1, track count, frame count, then
// per track its key count and that many keys of 20 bytes (x, y, z, time, valid).

#include "Core/Math/Vector.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Orvane::Core {
class Stream;
}

namespace Orvane::OrvaneResource {

class RealflowBinFrame;

struct RealflowKey {
    float m_position[3];
    float m_time; // seconds
    int32_t m_valid; // 1 when the particle exists at this key
};

struct RealflowTrack {
    RealflowKey* m_keys = nullptr;        // one per frame (none after a cache load)
    RealflowKey* m_compactKeys = nullptr; // into the compact key store
    int32_t m_compactKeyCount = 0;
};

class RealflowData {
public:
    static constexpr uint32_t kCacheMagic = 0x000F131D;
    static constexpr int32_t kCacheVersion = 1;
    static constexpr float kFrameTime = 0.04f;
    // Ids at or above this are skipped (with a warning): the lookup table stops here.
    static constexpr int32_t kMaxParticleId = 1 << 24;

    RealflowData() = default;
    RealflowData(const RealflowData&) = delete;
    RealflowData& operator=(const RealflowData&) = delete;

    static float FrameTime(int32_t frame) { return static_cast<float>(frame) * kFrameTime; }

    void InitFromFirstFrame(const RealflowBinFrame& first, int32_t frameCount);
    // Adds frame `index` (0 ... frame count - 1; any other index is reported and the
    // frame ignored). Every particle id not seen before gets a new track.
    void AddFrame(const RealflowBinFrame& frame, int32_t index);
    // Keeps each track's valid keys. Both need the per-frame rows: after a cache load
    // (which keeps compact keys only) they leave the keys as they are.
    void CompactKeys();
    // Keeps the keys the spline optimiser needs (1,000 passes, tolerance 0.2).
    void OptimiseKeys();

    // False when the file can't be created or a write falls short.
    bool SaveCache(const std::string& path) const;
    // False for another magic or version, or counts beyond what the stream holds.
    bool LoadCache(Core::Stream& stream);

    // The key whose span holds the time (key i with time(i) <= t < time(i + 1)); 0
    // before the first key, count - 1 after the last; 0 without keys.
    static int32_t FindKey(const RealflowKey* keys, int32_t count, float time);
    // Linear in the first and last span, uniform Catmull-Rom between; (0, 0, 0)
    // without keys.
    static Core::Vector3 EvaluatePosition(const RealflowKey* keys, int32_t count, float time);

    int32_t GetTrackCount() const { return m_trackCount; }
    int32_t GetFrameCount() const { return m_numFrames; }
    const RealflowTrack* GetTracks() const { return m_tracks.data(); }
    const RealflowTrack& GetTrack(int32_t index) const { return m_tracks[static_cast<size_t>(index)]; }
    // Track index of a particle id, -1 when none.
    int32_t GetTrackOfId(int32_t id) const;
    int32_t GetLookupTableSize() const { return m_lookupTableSize; }
    float GetMaxKeyTime() const { return m_maxKeyTime; }

private:
    void AddTracks(int32_t count, int32_t frame);
    bool HasKeyRows() const;
    void SetTrackRows();

    int32_t m_trackCount = 0;
    int32_t m_numFrames = 0;
    std::vector<RealflowTrack> m_tracks;
    std::vector<RealflowKey> m_fullKeys;
    std::vector<RealflowKey> m_compactKeys;
    std::vector<int32_t> m_idToIndexLookupTable;
    int32_t m_lookupTableSize = -1;
    float m_maxKeyTime = 0.0f;
};

} // namespace Orvane::OrvaneResource
