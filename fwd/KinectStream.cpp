#include "fwd/KinectStream.h"

#include "Core/System/FileStream.h"
#include "Core/System/MemStream.h"

#include <cstring>

namespace Orvane::Fwd {

namespace KinectFile {

constexpr uint32_t kDepthEntrySize = 24;
constexpr uint32_t kSkeletonEntrySize = 16;

uint32_t U32(const uint8_t* bytes)
{
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}
uint64_t U64(const uint8_t* bytes) { return U32(bytes) | static_cast<uint64_t>(U32(bytes + 4)) << 32; }
float F32(const uint8_t* bytes)
{
    const uint32_t bits = U32(bytes);
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

// Opens the recording: while a project archive is mounted the whole file is read into
// memory and the file closed, otherwise the file stream itself is kept. Null when the file
// does not open or cannot be read whole.
std::unique_ptr<Core::Stream> OpenRecording(const char* path)
{
    auto file = std::make_unique<Core::FileStream>();
    if (!path || !file->Open(path))
        return nullptr;
    if (!Core::BaseFileStream::GetMountedArchive())
        return file;
    const uint64_t size = file->GetSize();
    auto* bytes = new uint8_t[size ? size : 1];
    const bool complete = file->Read(bytes, size) == size;
    file->Close();
    if (!complete) {
        delete[] bytes;
        return nullptr;
    }
    auto memory = std::make_unique<Core::MemStream>();
    memory->Attach(bytes, size, Core::MemStream::OWNED);
    return memory;
}

// Reads `count` entries of `entrySize` bytes at the position, after checking that they
// fit the rest of the stream (a damaged count must not size the allocation).
bool ReadEntries(Core::Stream& stream, uint32_t count, uint32_t entrySize, std::vector<uint8_t>& bytes)
{
    const uint64_t size = stream.GetSize();
    const uint64_t position = stream.Tell();
    const uint64_t needed = static_cast<uint64_t>(count) * entrySize;
    if (position > size || needed > size - position)
        return false;
    bytes.resize(static_cast<size_t>(needed));
    return needed == 0 || stream.Read(bytes.data(), needed) == needed;
}

} // namespace KinectFile

// ---- depth stream ---------------------------------------------------------------------

KinectStream::KinectStream() = default;

KinectStream::~KinectStream() { Close(); }

void KinectStream::Close()
{
    m_index.clear();
    m_stream.reset();
    m_header = Header();
}

bool KinectStream::Open(const char* path)
{
    Close();
    std::unique_ptr<Core::Stream> stream = KinectFile::OpenRecording(path);
    if (!stream)
        return false;
    uint8_t header[48] = {};
    if (stream->Read(header, 4) != 4)
        return false;
    Header fields;
    fields.m_version = KinectFile::U32(header);
    if (fields.m_version >= 4)
        return false;
    const uint32_t rest = fields.m_version == 2 ? 36 : fields.m_version == 3 ? 44 : 20;
    if (stream->Read(header + 4, rest) != rest)
        return false;
    fields.m_colourWidth = static_cast<int32_t>(KinectFile::U32(header + 4));
    fields.m_colourHeight = static_cast<int32_t>(KinectFile::U32(header + 8));
    fields.m_depthWidth = static_cast<int32_t>(KinectFile::U32(header + 12));
    fields.m_depthHeight = static_cast<int32_t>(KinectFile::U32(header + 16));
    fields.m_frameCount = KinectFile::U32(header + 20);
    if (fields.m_version >= 2) {
        fields.m_cameraKind = static_cast<int32_t>(KinectFile::U32(header + 24));
        fields.m_fovX = KinectFile::F32(header + 28);
        fields.m_fovY = KinectFile::F32(header + 32);
        fields.m_depthMaximum = KinectFile::F32(header + 36);
    }
    if (fields.m_version == 3) {
        fields.m_bodyIndexWidth = static_cast<int32_t>(KinectFile::U32(header + 40));
        fields.m_bodyIndexHeight = static_cast<int32_t>(KinectFile::U32(header + 44));
    }
    std::vector<uint8_t> entries;
    if (!KinectFile::ReadEntries(*stream, fields.m_frameCount, KinectFile::kDepthEntrySize, entries))
        return false;
    const bool bodyIndex = fields.m_version > 2 && fields.m_cameraKind == kKinectDevice4;
    m_index.resize(fields.m_frameCount);
    for (uint32_t i = 0; i < fields.m_frameCount; ++i) {
        const uint8_t* entry = entries.data() + static_cast<size_t>(i) * KinectFile::kDepthEntrySize;
        FrameEntry& frame = m_index[i];
        frame.m_offset = KinectFile::U64(entry);
        frame.m_flags = KinectFile::U32(entry + 8);
        frame.m_colourSize = KinectFile::U32(entry + 12);
        frame.m_depthSize = KinectFile::U32(entry + 16);
        frame.m_bodyIndexSize = bodyIndex ? KinectFile::U32(entry + 20) : 0;
    }
    m_header = fields;
    m_stream = std::move(stream);
    return true;
}

// ---- skeleton stream ------------------------------------------------------------------

KinectSkeletonStream::KinectSkeletonStream() = default;

KinectSkeletonStream::~KinectSkeletonStream() { Close(); }

void KinectSkeletonStream::Close()
{
    m_index.clear();
    m_stream.reset();
    m_cameraKind = 0;
    m_frameCount = 0;
}

bool KinectSkeletonStream::Open(const char* path)
{
    Close();
    std::unique_ptr<Core::Stream> stream = KinectFile::OpenRecording(path);
    if (!stream)
        return false;
    uint8_t header[8] = {};
    if (stream->Read(header, sizeof(header)) != sizeof(header))
        return false;
    const int32_t kind = static_cast<int32_t>(KinectFile::U32(header));
    const uint32_t count = KinectFile::U32(header + 4);
    if (count == 0)
        return false;
    std::vector<uint8_t> entries;
    if (!KinectFile::ReadEntries(*stream, count, KinectFile::kSkeletonEntrySize, entries))
        return false;
    m_index.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* entry = entries.data() + static_cast<size_t>(i) * KinectFile::kSkeletonEntrySize;
        m_index[i].m_offset = KinectFile::U64(entry);
        m_index[i].m_jointCount = KinectFile::U32(entry + 8);
    }
    m_cameraKind = kind;
    m_frameCount = count;
    m_stream = std::move(stream);
    return true;
}

} // namespace Orvane::Fwd
