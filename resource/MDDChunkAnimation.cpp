#include "resource/MDDChunkAnimation.h"

#include "Core/System/FileStream.h"
#include "Core/System/Log.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace Orvane::OrvaneResource {

namespace {

// A zero-length vector is left as it is.
Core::Vector3 NormalisedOrZero(Core::Vector3 v)
{
    const float length = v.Length();
    if (length > 0.0f)
        v = v * (1.0f / length);
    return v;
}

uint32_t ChunkFileWord(const uint8_t* b)
{
    return static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) | (static_cast<uint32_t>(b[2]) << 16) |
           (static_cast<uint32_t>(b[3]) << 24);
}

template <typename T>
bool ReadChunkArray(Core::FileStream& file, std::vector<T>& out, uint64_t count)
{
    out.resize(static_cast<size_t>(count));
    const uint64_t bytes = count * sizeof(T);
    return file.Read(out.data(), bytes) == bytes;
}

void WarnDamagedChunkFile(const std::string& path)
{
    ORV_LOG_AT(1, "MDDChunkAnimation", __LINE__, "") << "MDD chunk file shorter than its counts or damaged: " << path;
}

template <typename T>
void ChunkPutArray(std::vector<uint8_t>& out, const std::vector<T>& values, size_t count)
{
    static_assert(sizeof(T) == 4);
    for (size_t i = 0; i < count; ++i) {
        uint32_t bits;
        std::memcpy(&bits, &values[i], 4);
        for (int shift = 0; shift < 32; shift += 8)
            out.push_back(static_cast<uint8_t>(bits >> shift));
    }
}

} // namespace

Core::Matrix4 ChunkFrame(const Core::Vector3& p0, const Core::Vector3& p1, const Core::Vector3& p2)
{
    Core::Matrix4 frame;
    if ((p1 - p0).Length() >= 1e-9f) {
        const Core::Vector3 u = NormalisedOrZero(p1 - p0);
        const Core::Vector3 v = NormalisedOrZero(p2 - p0);
        const Core::Vector3 z = NormalisedOrZero(Core::Cross(u, v));
        const Core::Vector3 y = NormalisedOrZero(Core::Cross(v, z));
        const Core::Vector3 x = NormalisedOrZero(Core::Cross(z, y));
        const Core::Vector3 rows[3] = {x, y, z};
        for (int r = 0; r < 3; ++r) {
            frame.m[r][0] = rows[r].x;
            frame.m[r][1] = rows[r].y;
            frame.m[r][2] = rows[r].z;
            frame.m[r][3] = 0.0f;
        }
    }
    frame.SetTranslation(p0.x, p0.y, p0.z);
    return frame;
}

MDDChunkAnimation::~MDDChunkAnimation() = default;

bool MDDChunkAnimation::OnLoaded() { return true; }

void MDDChunkAnimation::Clear()
{
    m_name.clear();
    m_frameCount = 0;
    m_chunkCount = 0;
    m_pointCount = 0;
    m_localPositions.clear();
    m_pointChunks.clear();
    m_referencePositions.clear();
    m_frameTimes.clear();
}

bool MDDChunkAnimation::Load(const std::string& path)
{
    Core::FileStream file;
    if (!file.Open(path, true))
        return false;
    uint8_t header[16];
    if (file.Read(header, sizeof(header)) != sizeof(header)) {
        WarnDamagedChunkFile(path);
        return false;
    }
    const uint64_t frames = ChunkFileWord(header);
    const uint64_t chunks = ChunkFileWord(header + 4);
    const uint64_t points = ChunkFileWord(header + 8);
    if (frames > INT32_MAX || chunks > INT32_MAX || points > INT32_MAX) {
        WarnDamagedChunkFile(path);
        return false;
    }
    // Every array must fit the file before anything is allocated from the counts.
    uint64_t references = 0;
    if (__builtin_mul_overflow(frames * chunks, uint64_t{9}, &references) || references > (uint64_t{1} << 60) ||
        file.GetSize() < 16 + points * 16 + references * 4 + frames * 4) {
        WarnDamagedChunkFile(path);
        return false;
    }
    std::vector<float> localPositions, referencePositions, frameTimes;
    std::vector<int32_t> pointChunks;
    if (!ReadChunkArray(file, localPositions, points * 3) || !ReadChunkArray(file, referencePositions, references) ||
        !ReadChunkArray(file, pointChunks, points) || !ReadChunkArray(file, frameTimes, frames)) {
        WarnDamagedChunkFile(path);
        return false;
    }
    file.Close();
    // The chunk numbers index the per-chunk transforms: one past them would be read from
    // outside the chunks.
    for (const int32_t chunk : pointChunks) {
        if (chunk < 0 || static_cast<uint64_t>(chunk) >= chunks) {
            WarnDamagedChunkFile(path);
            return false;
        }
    }
    m_localPositions = std::move(localPositions);
    m_referencePositions = std::move(referencePositions);
    m_pointChunks = std::move(pointChunks);
    m_frameTimes = std::move(frameTimes);
    m_frameCount = static_cast<int32_t>(frames);
    m_chunkCount = static_cast<int32_t>(chunks);
    m_pointCount = static_cast<int32_t>(points);
    m_name = path;
    return OnLoaded();
}

bool MDDChunkAnimation::Save(const std::string& path) const
{
    const size_t frames = static_cast<size_t>(std::max(m_frameCount, 0));
    const size_t chunks = static_cast<size_t>(std::max(m_chunkCount, 0));
    const size_t points = static_cast<size_t>(std::max(m_pointCount, 0));
    if (m_localPositions.size() < points * 3 || m_referencePositions.size() < frames * chunks * 9 ||
        m_pointChunks.size() < points || m_frameTimes.size() < frames)
        return false;
    std::vector<uint8_t> bytes;
    bytes.reserve(16 + points * 16 + frames * chunks * 36 + frames * 4);
    const std::vector<uint32_t> header = {static_cast<uint32_t>(frames), static_cast<uint32_t>(chunks),
                                          static_cast<uint32_t>(points), 1u};
    ChunkPutArray(bytes, header, 4);
    ChunkPutArray(bytes, m_localPositions, points * 3);
    ChunkPutArray(bytes, m_referencePositions, frames * chunks * 9);
    ChunkPutArray(bytes, m_pointChunks, points);
    ChunkPutArray(bytes, m_frameTimes, frames);
    Core::FileStream file;
    if (!file.Create(path, true))
        return false;
    const bool written = file.Write(bytes.data(), bytes.size()) == bytes.size();
    file.Close();
    return written;
}

} // namespace Orvane::OrvaneResource
