#include "resource/RealflowData.h"

#include "resource/RealflowBinFrame.h"

#include "Core/Math/SplineOptimiser.h"
#include "Core/System/FileStream.h"
#include "Core/System/Log.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Orvane::OrvaneResource {

namespace {

constexpr const char* kModule = "RealflowData";
static_assert(sizeof(RealflowKey) == 20, "keys are 20 bytes in the cache file");

RealflowKey InvalidKey(int32_t frame)
{
    return {{0.0f, 0.0f, 0.0f}, RealflowData::FrameTime(frame), 0};
}

Core::Vector3 PositionOf(const RealflowKey& key)
{
    return {key.m_position[0], key.m_position[1], key.m_position[2]};
}

} // namespace

int32_t RealflowData::GetTrackOfId(int32_t id) const
{
    if (id < 0 || static_cast<size_t>(id) >= m_idToIndexLookupTable.size())
        return -1;
    return m_idToIndexLookupTable[static_cast<size_t>(id)];
}

void RealflowData::InitFromFirstFrame(const RealflowBinFrame& first, int32_t frameCount)
{
    m_numFrames = frameCount;
    m_trackCount = 0;
    m_tracks.clear();
    m_fullKeys.clear();
    m_compactKeys.clear();
    m_idToIndexLookupTable.clear();
    m_lookupTableSize = -1;
    m_maxKeyTime = 0.0f;
    AddFrame(first, 0);
}

void RealflowData::SetTrackRows()
{
    for (int32_t i = 0; i < m_trackCount; ++i)
        m_tracks[static_cast<size_t>(i)].m_keys = m_fullKeys.data() + static_cast<size_t>(i) * m_numFrames;
}

void RealflowData::AddTracks(int32_t count, int32_t frame)
{
    const size_t frames = static_cast<size_t>(m_numFrames);
    const size_t tracks = static_cast<size_t>(m_trackCount) + static_cast<size_t>(count);
    // The rows stay in place: the store only grows at its end.
    m_fullKeys.resize(tracks * frames, RealflowKey{{0.0f, 0.0f, 0.0f}, 0.0f, 0});
    for (size_t t = static_cast<size_t>(m_trackCount); t < tracks; ++t)
        for (int32_t f = 0; f < frame; ++f)
            m_fullKeys[t * frames + static_cast<size_t>(f)] = InvalidKey(f);
    m_tracks.resize(tracks);
    m_trackCount = static_cast<int32_t>(tracks);
    SetTrackRows();
}

void RealflowData::AddFrame(const RealflowBinFrame& frame, int32_t index)
{
    if (index < 0 || index >= m_numFrames) {
        ORV_LOG_AT(2, kModule, 105, "frame < m_numFrames") << "frame " << index << " ignored";
        return;
    }
    const std::vector<RealflowBinFrame::Particle>& particles = frame.m_particles;

    // Grow the id table to the largest id of the frame.
    int32_t largest = -1;
    bool skipped = false;
    for (const RealflowBinFrame::Particle& particle : particles) {
        if (particle.m_id >= kMaxParticleId)
            skipped = true;
        else
            largest = std::max(largest, particle.m_id);
    }
    if (skipped)
        ORV_WARNING(kModule) << "particle ids of " << kMaxParticleId << " and above are skipped";
    const int32_t needed = largest + 1;
    if (needed > m_lookupTableSize) {
        m_idToIndexLookupTable.resize(static_cast<size_t>(needed), -1);
        m_lookupTableSize = needed;
    }

    // Every id without a track gets the next one, in particle order.
    int32_t added = 0;
    for (const RealflowBinFrame::Particle& particle : particles) {
        if (particle.m_id < 0 || particle.m_id >= kMaxParticleId)
            continue;
        int32_t& track = m_idToIndexLookupTable[static_cast<size_t>(particle.m_id)];
        if (track == -1)
            track = m_trackCount + added++;
    }
    if (added > 0)
        AddTracks(added, index);

    for (RealflowTrack& track : m_tracks)
        track.m_keys[index] = InvalidKey(index);
    for (const RealflowBinFrame::Particle& particle : particles) {
        if (particle.m_id < 0 || particle.m_id >= kMaxParticleId)
            continue;
        const int32_t track = m_idToIndexLookupTable[static_cast<size_t>(particle.m_id)];
        if (track == -1) {
            ORV_LOG_AT(2, kModule, 157, "m_idToIndexLookupTable[id] != -1") << "";
            continue;
        }
        RealflowKey& key = m_tracks[static_cast<size_t>(track)].m_keys[index];
        std::memcpy(key.m_position, particle.m_position, sizeof(key.m_position));
        key.m_valid = 1;
    }
}

bool RealflowData::HasKeyRows() const
{
    return m_numFrames > 0 && m_fullKeys.size() == static_cast<size_t>(m_trackCount) * static_cast<size_t>(m_numFrames);
}

void RealflowData::CompactKeys()
{
    // A cache load keeps compact keys only: there is nothing to compact.
    if (!HasKeyRows())
        return;
    const size_t frames = static_cast<size_t>(std::max(m_numFrames, 0));
    m_compactKeys.assign(static_cast<size_t>(m_trackCount) * frames, RealflowKey{{0.0f, 0.0f, 0.0f}, 0.0f, 0});
    m_maxKeyTime = 0.0f;
    for (size_t t = 0; t < m_tracks.size(); ++t) {
        RealflowTrack& track = m_tracks[t];
        track.m_compactKeys = m_compactKeys.data() + t * frames;
        track.m_compactKeyCount = 0;
        for (size_t f = 0; f < frames; ++f) {
            const RealflowKey& key = track.m_keys[f];
            if (key.m_valid == 0)
                continue;
            track.m_compactKeys[track.m_compactKeyCount++] = key;
            m_maxKeyTime = std::max(m_maxKeyTime, key.m_time);
        }
    }
}

void RealflowData::OptimiseKeys()
{
    if (!HasKeyRows())
        return;
    const size_t frames = static_cast<size_t>(std::max(m_numFrames, 0));
    m_compactKeys.assign(static_cast<size_t>(m_trackCount) * frames, RealflowKey{{0.0f, 0.0f, 0.0f}, 0.0f, 0});
    m_maxKeyTime = 0.0f;
    size_t stored = 0;
    for (RealflowTrack& track : m_tracks) {
        track.m_compactKeys = m_compactKeys.data() + stored;
        track.m_compactKeyCount = 0;
        Core::SplineOptimiser optimiser;
        Core::SplineOptimiser::KeyList& keys = optimiser.GetKeys();
        for (size_t f = 0; f < frames; ++f) {
            const RealflowKey& key = track.m_keys[f];
            if (key.m_valid != 0)
                keys.PushBack({PositionOf(key), FrameTime(static_cast<int32_t>(f)), 1});
        }
        optimiser.Optimise(1000, 0.2f);
        // The optimiser only removes keys: they fit in the track's share of the store.
        const uint32_t count = std::min<uint32_t>(keys.GetCount(), static_cast<uint32_t>(frames));
        for (uint32_t k = 0; k < count; ++k) {
            const Core::SplineOptimiser::Key& key = *keys.At(k);
            track.m_compactKeys[k] = {{key.m_position.x, key.m_position.y, key.m_position.z}, key.m_time, 1};
            m_maxKeyTime = std::max(m_maxKeyTime, key.m_time);
        }
        track.m_compactKeyCount = static_cast<int32_t>(count);
        stored += count;
    }
}

bool RealflowData::SaveCache(const std::string& path) const
{
    Core::FileStream stream;
    if (!stream.Create(path, true))
        return false;
    // The whole file in one buffer, one write.
    std::vector<uint8_t> bytes;
    auto put = [&bytes](const void* data, size_t size) {
        const auto* p = static_cast<const uint8_t*>(data);
        bytes.insert(bytes.end(), p, p + size);
    };
    const uint32_t magic = kCacheMagic;
    const int32_t version = kCacheVersion;
    put(&magic, 4);
    put(&version, 4);
    put(&m_trackCount, 4);
    put(&m_numFrames, 4);
    for (const RealflowTrack& track : m_tracks) {
        const uint32_t count = static_cast<uint32_t>(std::max(track.m_compactKeyCount, 0));
        put(&count, 4);
        if (count != 0)
            put(track.m_compactKeys, count * sizeof(RealflowKey));
    }
    const bool ok = stream.Write(bytes.data(), bytes.size()) == bytes.size();
    stream.Close();
    return ok;
}

bool RealflowData::LoadCache(Core::Stream& stream)
{
    int32_t header[4] = {};
    if (stream.Read(header, sizeof(header)) != sizeof(header))
        return false;
    if (static_cast<uint32_t>(header[0]) != kCacheMagic || header[1] != kCacheVersion)
        return false;
    const uint64_t start = stream.Tell();
    const uint64_t size = stream.GetSize();
    const uint64_t remaining = size > start ? size - start : 0;
    // Every track record takes at least its 4-byte count.
    if (header[2] < 0 || static_cast<uint64_t>(header[2]) * 4 > remaining) {
        ORV_WARNING(kModule) << "RealFlow cache track count exceeds the file";
        return false;
    }
    const uint32_t trackCount = static_cast<uint32_t>(header[2]);
    uint64_t totalKeys = 0;
    uint64_t at = start;
    for (uint32_t t = 0; t < trackCount; ++t) {
        uint32_t count = 0;
        stream.Seek(static_cast<int64_t>(at), Core::SEEK_ORIGIN_BEGIN);
        if (stream.ReadUInt32(count) != 4 || count > INT32_MAX ||
            static_cast<uint64_t>(count) * sizeof(RealflowKey) > size - at - 4) {
            ORV_WARNING(kModule) << "RealFlow cache key counts exceed the file";
            return false;
        }
        at += 4 + static_cast<uint64_t>(count) * sizeof(RealflowKey);
        totalKeys += count;
    }
    stream.Seek(static_cast<int64_t>(start), Core::SEEK_ORIGIN_BEGIN);

    m_numFrames = header[3];
    m_trackCount = static_cast<int32_t>(trackCount);
    m_tracks.assign(trackCount, RealflowTrack());
    m_fullKeys.clear();
    m_compactKeys.assign(static_cast<size_t>(totalKeys), RealflowKey{{0.0f, 0.0f, 0.0f}, 0.0f, 0});
    m_idToIndexLookupTable.clear();
    m_lookupTableSize = -1;
    m_maxKeyTime = 0.0f;
    size_t stored = 0;
    for (RealflowTrack& track : m_tracks) {
        uint32_t count = 0;
        stream.ReadUInt32(count);
        track.m_compactKeys = m_compactKeys.data() + stored;
        track.m_compactKeyCount = static_cast<int32_t>(count);
        if (count != 0)
            stream.Read(track.m_compactKeys, static_cast<uint64_t>(count) * sizeof(RealflowKey));
        for (uint32_t k = 0; k < count; ++k)
            m_maxKeyTime = std::max(m_maxKeyTime, track.m_compactKeys[k].m_time);
        stored += count;
    }
    return true;
}

int32_t RealflowData::FindKey(const RealflowKey* keys, int32_t count, float time)
{
    if (count <= 0 || std::isnan(time))
        return 0;
    if (time > keys[count - 1].m_time)
        return count - 1;
    if (time < keys[0].m_time)
        return 0;
    int32_t lo = 0;
    int32_t hi = count - 1;
    while (hi - lo > 3) {
        const int32_t mid = (lo + hi) / 2;
        const float t = keys[mid].m_time;
        if (time == t)
            return mid;
        if (time > t)
            lo = mid;
        else if (time < t)
            hi = mid;
        else
            break; // a key time that is not a number: search no further
    }
    if (lo != hi) {
        if (time < keys[lo].m_time)
            ORV_LOG_AT(2, kModule, 279, "time >= keys[k0].m_time") << "";
        if (time > keys[hi].m_time)
            ORV_LOG_AT(2, kModule, 280, "time <= keys[k1].m_time") << "";
        for (int32_t i = lo; i < hi; ++i) {
            if (keys[i].m_time <= time && time < keys[i + 1].m_time)
                return i;
        }
        // The time of the last key of the range (or keys out of order): the last key
        // at or before the time.
        return time >= keys[hi].m_time ? hi : lo;
    }
    return hi;
}

Core::Vector3 RealflowData::EvaluatePosition(const RealflowKey* keys, int32_t count, float time)
{
    if (count <= 0)
        return {0.0f, 0.0f, 0.0f};
    if (time <= keys[0].m_time)
        return PositionOf(keys[0]);
    if (time >= keys[count - 1].m_time)
        return PositionOf(keys[count - 1]);
    const int32_t i = FindKey(keys, count, time);
    if (i + 1 >= count)
        return PositionOf(keys[count - 1]);
    const float s = (time - keys[i].m_time) / (keys[i + 1].m_time - keys[i].m_time);
    const Core::Vector3 p1 = PositionOf(keys[i]);
    const Core::Vector3 p2 = PositionOf(keys[i + 1]);
    if (i <= 0 || i + 1 >= count - 1)
        return p1 * (1.0f - s) + p2 * s;
    const Core::Vector3 p0 = PositionOf(keys[i - 1]);
    const Core::Vector3 p3 = PositionOf(keys[i + 1 + 1]);
    const float s2 = s * s;
    const float s3 = s2 * s;
    const float w0 = s2 - 0.5f * s3 - 0.5f * s;
    const float w1 = 1.5f * s3 - 2.5f * s2 + 1.0f;
    const float w2 = 2.0f * s2 - 1.5f * s3 + 0.5f * s;
    const float w3 = 0.5f * s3 - 0.5f * s2;
    return p0 * w0 + p1 * w1 + p2 * w2 + p3 * w3;
}

} // namespace Orvane::OrvaneResource
