#include "Core/System/PNMocapStream.h"

#include "Core/System/FileStream.h"

#include <cstring>

namespace Orvane::Core {

namespace PNMocapStreamDetail {
uint32_t LoadU32(const uint8_t* bytes)
{
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}
} // namespace PNMocapStreamDetail

bool PNMocapStream::Load(const std::string& path)
{
    Free();
    FileStream file;
    if (!file.Open(path))
        return false;
    uint8_t header[kHeaderSize] = {};
    if (file.Read(header, kHeaderSize) != kHeaderSize || PNMocapStreamDetail::LoadU32(header) != kMagic) {
        file.Close();
        return false;
    }
    const uint32_t count = PNMocapStreamDetail::LoadU32(header + 4);
    // The header's count is checked against the file before anything is allocated.
    const uint64_t available = file.GetSize() > kHeaderSize ? file.GetSize() - kHeaderSize : 0;
    if (static_cast<uint64_t>(count) * kFrameSize > available) {
        file.Close();
        return false;
    }
    std::vector<uint8_t> frames(static_cast<size_t>(count) * kFrameSize);
    const bool complete = frames.empty() || file.Read(frames.data(), frames.size()) == frames.size();
    file.Close();
    if (!complete)
        return false;
    m_frames = std::move(frames);
    m_numFrames = count;
    return true;
}

void PNMocapStream::Free()
{
    m_frames.clear();
    m_frames.shrink_to_fit();
    m_numFrames = 0;
}

const uint8_t* PNMocapStream::GetFrame(uint32_t index) const
{
    return index < m_numFrames ? m_frames.data() + static_cast<size_t>(index) * kFrameSize : nullptr;
}

double PNMocapStream::GetFrameTime(uint32_t index) const
{
    const uint8_t* frame = GetFrame(index);
    if (!frame)
        return 0.0;
    double time = 0.0;
    std::memcpy(&time, frame + kTimeOffset, sizeof(time));
    return time;
}

double PNMocapStream::GetDuration() const
{
    return m_numFrames ? GetFrameTime(m_numFrames - 1) : 0.0;
}

} // namespace Orvane::Core
