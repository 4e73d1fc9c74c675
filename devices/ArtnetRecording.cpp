#include "devices/ArtnetRecording.h"

#include "Core/System/FileStream.h"
#include "Core/System/Log.h"

#include <cstring>

namespace Orvane::Core {

namespace {
constexpr const char* kModule = "System\\ArtnetManager";
constexpr uint64_t kTimeBytes = 8;
} // namespace

ArtnetRecording::~ArtnetRecording()
{
    Free();
}

void ArtnetRecording::Free()
{
    delete[] m_fileData;
    m_fileData = nullptr;
    m_frames = DynamicArray<ArtnetRecordingFrame>();
    m_numUniverses = 0;
}

bool ArtnetRecording::Load(const std::string& path)
{
    Free();
    FileStream file;
    if (!file.Open(path))
        return false;
    const uint64_t size = file.GetSize();
    if (size > 0) {
        m_fileData = new uint8_t[size];
        if (file.Read(m_fileData, size) != size) {
            file.Close();
            Free();
            return false;
        }
    }
    file.Close();
    IndexRecords(size);
    return true;
}

void ArtnetRecording::IndexRecords(uint64_t size)
{
    if (size < 4)
        return;
    uint32_t count = 0;
    std::memcpy(&count, m_fileData, sizeof(count));
    // The frame entries have room for 64 universes; a larger count cannot be replayed and
    // would index past them, so the file is taken as holding no frames.
    if (count > kMaxUniverses) {
        ORV_LOG(1, kModule) << "invalid Artnet recording universe count: " << count;
        return;
    }
    m_numUniverses = count;

    const uint8_t* latest[kMaxUniverses] = {};
    uint64_t offset = 4;
    while (offset < size) {
        const uint64_t rest = size - offset;
        if (rest < kTimeBytes + count)
            break;
        const uint8_t* mask = m_fileData + offset + kTimeBytes;
        uint64_t dataBytes = 0;
        for (uint32_t i = 0; i < count; ++i) {
            if (mask[i] != 0)
                dataBytes += kChannelsPerUniverse;
        }
        // A record whose data runs past the end of the file ends the recording.
        if (rest - kTimeBytes - count < dataBytes)
            break;

        ArtnetRecordingFrame frame;
        std::memcpy(&frame.m_time, m_fileData + offset, sizeof(frame.m_time));
        frame.m_mask = mask;
        frame.m_firstData = mask + count;
        const uint8_t* cursor = frame.m_firstData;
        for (uint32_t i = 0; i < count; ++i) {
            if (mask[i] != 0) {
                latest[i] = cursor;
                cursor += kChannelsPerUniverse;
            }
        }
        std::memcpy(frame.m_universes, latest, sizeof(latest));
        m_frames.PushBack(frame);
        offset += kTimeBytes + count + dataBytes;
    }
}

const ArtnetRecordingFrame* ArtnetRecording::GetFrame(uint32_t index) const
{
    return index < m_frames.GetCount() ? m_frames.At(index) : nullptr;
}

const ArtnetRecordingFrame* ArtnetRecording::FindFrame(double time) const
{
    const uint32_t count = m_frames.GetCount();
    if (count == 0)
        return nullptr;
    uint32_t found = 0;
    for (uint32_t i = 0; i < count; ++i) {
        if (m_frames.At(i)->m_time <= time)
            found = i;
        else
            break;
    }
    return m_frames.At(found);
}

} // namespace Orvane::Core
