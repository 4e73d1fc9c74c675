#include "video/MovFile.h"

#include "Core/System/FileStream.h"

#include <cstring>

namespace Orvane {

namespace {

// Boxes nest a few levels (moov/trak/mdia/minf/stbl); deeper trees are not movies we read.
constexpr int kMaxDepth = 8;

uint32_t BigEndian32(const uint8_t* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

uint64_t BigEndian64(const uint8_t* p)
{
    return (uint64_t(BigEndian32(p)) << 32) | BigEndian32(p + 4);
}

bool ReadAt(Core::Stream& stream, uint64_t offset, void* out, uint64_t count)
{
    if (stream.Seek(static_cast<int64_t>(offset), 0) != offset)
        return false;
    return stream.Read(out, count) == count;
}

bool IsContainer(const char* type)
{
    static const char* const kContainers[] = {"moov", "trak", "mdia", "minf", "stbl"};
    for (const char* container : kContainers)
        if (std::memcmp(type, container, 4) == 0)
            return true;
    return false;
}

} // namespace

// What one track's boxes say; kept only when its handler is "vide".
struct MovFile::Track {
    bool video = false;
    std::string codec;
    int32_t width = 0;
    int32_t height = 0;
    uint32_t timeScale = 0;
    uint32_t samples = 0;
    uint32_t firstDelta = 0;
};

bool MovFile::Open(const std::string& path)
{
    Core::FileStream file;
    if (!file.Open(path))
        return false;
    return Parse(file);
}

bool MovFile::Parse(Core::Stream& stream)
{
    m_codec.clear();
    m_width = m_height = 0;
    m_frameRate = 0.0f;
    m_length = 0;
    m_foundMovie = m_foundVideo = false;
    ParseBoxes(stream, 0, stream.GetSize(), 0, nullptr);
    return m_foundMovie;
}

// Every box must lie inside its parent: a size that runs past the parent's end, or is smaller
// than its own header, ends the walk of that level.
bool MovFile::ParseBoxes(Core::Stream& stream, uint64_t begin, uint64_t end, int depth, Track* track)
{
    if (depth > kMaxDepth)
        return false;
    uint64_t position = begin;
    while (position + 8 <= end) {
        uint8_t header[16];
        if (!ReadAt(stream, position, header, 8))
            return false;
        uint64_t size = BigEndian32(header);
        char type[4];
        std::memcpy(type, header + 4, 4);
        uint64_t headerSize = 8;
        if (size == 1) {
            if (position + 16 > end || !ReadAt(stream, position + 8, header + 8, 8))
                return false;
            size = BigEndian64(header + 8);
            headerSize = 16;
        } else if (size == 0) {
            size = end - position;
        }
        if (size < headerSize || size > end - position)
            return false;
        const uint64_t bodyBegin = position + headerSize;
        const uint64_t bodyEnd = position + size;
        const uint64_t bodySize = bodyEnd - bodyBegin;

        if (std::memcmp(type, "moov", 4) == 0)
            m_foundMovie = true;
        if (std::memcmp(type, "trak", 4) == 0) {
            Track found;
            ParseBoxes(stream, bodyBegin, bodyEnd, depth + 1, &found);
            if (found.video && !m_foundVideo) {
                m_foundVideo = true;
                m_codec = found.codec;
                m_width = found.width;
                m_height = found.height;
                m_length = found.samples;
                if (found.firstDelta > 0)
                    m_frameRate = static_cast<float>(double(found.timeScale) / double(found.firstDelta));
            }
        } else if (IsContainer(type)) {
            ParseBoxes(stream, bodyBegin, bodyEnd, depth + 1, track);
        } else if (track) {
            uint8_t body[8 + 36] = {};
            if (std::memcmp(type, "hdlr", 4) == 0 && bodySize >= 12 && ReadAt(stream, bodyBegin, body, 12)) {
                track->video = std::memcmp(body + 8, "vide", 4) == 0;
            } else if (std::memcmp(type, "mdhd", 4) == 0 && bodySize >= 24 && ReadAt(stream, bodyBegin, body, 24)) {
                // Version 1 has 64-bit times before the time scale.
                if (body[0] == 1) {
                    if (bodySize >= 24)
                        track->timeScale = BigEndian32(body + 20);
                } else {
                    track->timeScale = BigEndian32(body + 12);
                }
            } else if (std::memcmp(type, "stsd", 4) == 0 && bodySize >= 8 + 36 &&
                       ReadAt(stream, bodyBegin, body, 8 + 36)) {
                // First sample description: size, format, 6 reserved bytes, reference index,
                // 16 bytes of video fields, then width and height.
                if (BigEndian32(body + 4) > 0 && BigEndian32(body + 8) >= 36) {
                    track->codec.assign(reinterpret_cast<const char*>(body + 12), 4);
                    track->width = (int32_t(body[8 + 32]) << 8) | body[8 + 33];
                    track->height = (int32_t(body[8 + 34]) << 8) | body[8 + 35];
                }
            } else if (std::memcmp(type, "stts", 4) == 0 && bodySize >= 8 && ReadAt(stream, bodyBegin, body, 8)) {
                const uint32_t entries = BigEndian32(body + 4);
                uint64_t total = 0;
                for (uint32_t i = 0; i < entries && 8 + uint64_t(i + 1) * 8 <= bodySize; ++i) {
                    uint8_t entry[8];
                    if (!ReadAt(stream, bodyBegin + 8 + uint64_t(i) * 8, entry, 8))
                        break;
                    total += BigEndian32(entry);
                    if (i == 0)
                        track->firstDelta = BigEndian32(entry + 4);
                }
                track->samples = total > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(total);
            }
        }
        position = bodyEnd;
    }
    return true;
}

} // namespace Orvane
