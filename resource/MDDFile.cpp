#include "resource/MDDFile.h"

#include "Core/Math/Half.h"
#include "Core/System/FileStream.h"
#include "Core/System/StringUtils.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Orvane::OrvaneResource {

namespace {

uint32_t MddBigEndian(uint32_t value)
{
    const auto* b = reinterpret_cast<const uint8_t*>(&value);
    return (static_cast<uint32_t>(b[0]) << 24) | (static_cast<uint32_t>(b[1]) << 16) |
           (static_cast<uint32_t>(b[2]) << 8) | static_cast<uint32_t>(b[3]);
}

uint32_t MddLittleEndian(const uint8_t* b)
{
    return static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) | (static_cast<uint32_t>(b[2]) << 16) |
           (static_cast<uint32_t>(b[3]) << 24);
}

// Frames x points x bytes per point, or false when it cannot be a real file's size.
bool PositionBytes(uint64_t frames, uint64_t points, uint64_t bytesPerPoint, uint64_t& out)
{
    uint64_t count = 0;
    if (__builtin_mul_overflow(frames, points, &count) || __builtin_mul_overflow(count, bytesPerPoint, &out))
        return false;
    return true;
}

} // namespace

bool FindMDDFramePair(const float* frameTimes, int32_t frameCount, float position, bool looping, float loopStart,
                      MDDFramePair& out)
{
    out = MDDFramePair();
    if (frameCount <= 0 || !frameTimes)
        return false;
    if (frameCount == 1)
        return true;
    const int32_t n = looping ? frameCount : frameCount - 1;
    float t = position;
    if (looping) {
        const float last = frameTimes[n - 1];
        if (last > 0.0f && t >= last)
            t = last > loopStart ? std::fmod(t - loopStart, last - loopStart) + loopStart : last;
    } else if (t < 0.0f) {
        return false;
    }
    for (int32_t i = n; i >= 1; --i) {
        const float a = frameTimes[i - 1];
        if (t < a)
            continue;
        float b = frameTimes[i % frameCount];
        // The wrap from the last frame back to the first takes one frame at 25 per second.
        if (looping && a > b)
            b = a + 0.04f;
        out.m_frame0 = (i - 1) % frameCount;
        out.m_frame1 = i % frameCount;
        out.m_fraction = std::min((t - a) / (b - a), 1.0f);
        return true;
    }
    out.m_frame0 = frameCount - 1;
    out.m_frame1 = frameCount - 1;
    return true;
}

MDDFile::~MDDFile() = default;

bool MDDFile::Upload() { return true; }

void MDDFile::Clear()
{
    m_name.clear();
    m_frameCount = 0;
    m_pointCount = 0;
    m_frameTimes.clear();
    m_positions.clear();
}

const float* MDDFile::GetFramePositions(int32_t frame) const
{
    if (frame < 0 || frame >= m_frameCount)
        return nullptr;
    return m_positions.data() + static_cast<size_t>(frame) * static_cast<size_t>(m_pointCount) * 3;
}

bool MDDFile::Load(const std::string& path)
{
    if (Core::StrICmp(Core::GetExtension(path), ".mddopt") == 0)
        return LoadOptimised(path);
    Core::FileStream file;
    if (!file.Open(path, true))
        return false;
    int32_t counts[2] = {0, 0};
    if (file.Read(counts, sizeof(counts)) != sizeof(counts))
        return false;
    const auto frames = static_cast<int32_t>(MddBigEndian(static_cast<uint32_t>(counts[0])));
    const auto points = static_cast<int32_t>(MddBigEndian(static_cast<uint32_t>(counts[1])));
    if (frames <= 0 || points <= 0)
        return false;
    // The counts must fit the file before anything is allocated from them.
    uint64_t positionBytes = 0;
    if (!PositionBytes(static_cast<uint64_t>(frames), static_cast<uint64_t>(points), 12, positionBytes) ||
        file.GetSize() < 8 + 4 * static_cast<uint64_t>(frames) + positionBytes)
        return false;
    std::vector<uint32_t> times(static_cast<size_t>(frames));
    std::vector<uint32_t> words(static_cast<size_t>(positionBytes / 4));
    if (file.Read(times.data(), times.size() * 4) != times.size() * 4 ||
        file.Read(words.data(), positionBytes) != positionBytes)
        return false;
    file.Close();
    Clear();
    m_frameTimes.resize(times.size());
    m_positions.resize(words.size());
    for (size_t i = 0; i < times.size(); ++i) {
        const uint32_t bits = MddBigEndian(times[i]);
        std::memcpy(&m_frameTimes[i], &bits, 4);
    }
    for (size_t i = 0; i < words.size(); ++i) {
        const uint32_t bits = MddBigEndian(words[i]);
        std::memcpy(&m_positions[i], &bits, 4);
    }
    m_frameCount = frames;
    m_pointCount = points;
    m_name = path;
    return Upload();
}

bool MDDFile::LoadOptimised(const std::string& path)
{
    Core::FileStream file;
    if (!file.Open(path, true))
        return false;
    uint8_t header[8];
    if (file.Read(header, sizeof(header)) != sizeof(header))
        return false;
    const uint32_t frames = MddLittleEndian(header);
    const uint32_t points = MddLittleEndian(header + 4);
    if (frames == 0 || points == 0 || frames > INT32_MAX || points > INT32_MAX)
        return false;
    uint64_t halfBytes = 0;
    if (!PositionBytes(frames, points, 6, halfBytes) || file.GetSize() < 8 + 4 * uint64_t{frames} + halfBytes)
        return false;
    std::vector<uint8_t> times(size_t{frames} * 4);
    std::vector<uint8_t> halves(static_cast<size_t>(halfBytes));
    if (file.Read(times.data(), times.size()) != times.size() || file.Read(halves.data(), halfBytes) != halfBytes)
        return false;
    file.Close();
    Clear();
    m_frameTimes.resize(frames);
    for (uint32_t i = 0; i < frames; ++i) {
        const uint32_t bits = MddLittleEndian(times.data() + 4 * i);
        std::memcpy(&m_frameTimes[i], &bits, 4);
    }
    m_positions.resize(halves.size() / 2);
    for (size_t i = 0; i < m_positions.size(); ++i)
        m_positions[i] = Core::HalfToFloat(static_cast<uint16_t>(halves[2 * i] | (halves[2 * i + 1] << 8)));
    m_frameCount = static_cast<int32_t>(frames);
    m_pointCount = static_cast<int32_t>(points);
    m_name = path;
    return Upload();
}

} // namespace Orvane::OrvaneResource
