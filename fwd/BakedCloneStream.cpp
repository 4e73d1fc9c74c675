#include "fwd/BakedCloneStream.h"

#include "Core/System/FileStream.h"

#include <cstring>

namespace Orvane::Fwd {

bool BakedCloneStream::Read(const std::string& path)
{
    Core::FileStream file;
    if (!file.Open(path))
        return false;
    m_frames.clear();
    m_records.clear();
    m_maxClones = 0;
    m_framesPerSecond = 30.0f;

    uint8_t header[kHeaderSize] = {};
    const uint64_t size = file.GetSize();
    uint64_t position = file.Read(header, kHeaderSize);
    uint32_t frameCount = 0;
    std::memcpy(&frameCount, header + 4, 4);
    std::memcpy(&m_maxClones, header + 8, 4);
    std::memcpy(&m_framesPerSecond, header + 12, 4);

    // The record memory holds frame count x largest clone count records; it is sized by
    // what the file can hold, so a damaged header cannot ask for more.
    const uint64_t wanted = static_cast<uint64_t>(frameCount) * m_maxClones;
    const uint64_t present = size > position ? (size - position) / kRecordSize : 0;
    const uint64_t capacity = wanted < present ? wanted : present;
    m_records.resize(static_cast<size_t>(capacity * kRecordSize));

    uint64_t used = 0;
    for (uint32_t i = 0; i < frameCount; ++i) {
        uint8_t section[kSectionHeaderSize] = {};
        if (file.Read(section, kSectionHeaderSize) != kSectionHeaderSize)
            break;
        position += kSectionHeaderSize;
        uint32_t count = 0;
        std::memcpy(&count, section + 4, 4);
        const uint64_t bytes = static_cast<uint64_t>(count) * kRecordSize;
        if (used + count > capacity || bytes > size - position)
            break;
        if (count > 0 && file.Read(m_records.data() + used * kRecordSize, bytes) != bytes)
            break;
        position += bytes;
        m_frames.push_back({static_cast<uint32_t>(used), count});
        used += count;
    }
    m_records.resize(static_cast<size_t>(used * kRecordSize));
    file.Close();
    return true;
}

const uint8_t* BakedCloneStream::GetFrameRecords(uint32_t frame) const
{
    if (frame >= m_frames.size() || m_frames[frame].m_cloneCount == 0)
        return nullptr;
    return m_records.data() + static_cast<size_t>(m_frames[frame].m_firstRecord) * kRecordSize;
}

} // namespace Orvane::Fwd
