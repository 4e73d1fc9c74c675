#include "resource/MDDChunkAnimation.h"

#include "Core/System/FileStream.h"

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

bool MDDChunkAnimation::Upload() { return true; }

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
    if (file.Read(header, sizeof(header)) != sizeof(header))
        return false;
    const uint64_t frames = ChunkFileWord(header);
    const uint64_t chunks = ChunkFileWord(header + 4);
    const uint64_t points = ChunkFileWord(header + 8);
    if (frames > INT32_MAX || chunks > INT32_MAX || points > INT32_MAX)
        return false;
    // Every array must fit the file before anything is allocated from the counts.
    uint64_t references = 0;
    if (__builtin_mul_overflow(frames * chunks, uint64_t{9}, &references) || references > (uint64_t{1} << 60) ||
        file.GetSize() < 16 + points * 16 + references * 4 + frames * 4)
        return false;
    std::vector<float> localPositions, referencePositions, frameTimes;
    std::vector<int32_t> pointChunks;
    if (!ReadChunkArray(file, localPositions, points * 3) || !ReadChunkArray(file, referencePositions, references) ||
        !ReadChunkArray(file, pointChunks, points) || !ReadChunkArray(file, frameTimes, frames))
        return false;
    file.Close();
    m_localPositions = std::move(localPositions);
    m_referencePositions = std::move(referencePositions);
    m_pointChunks = std::move(pointChunks);
    m_frameTimes = std::move(frameTimes);
    m_frameCount = static_cast<int32_t>(frames);
    m_chunkCount = static_cast<int32_t>(chunks);
    m_pointCount = static_cast<int32_t>(points);
    m_name = path;
    return Upload();
}

} // namespace Orvane::OrvaneResource
