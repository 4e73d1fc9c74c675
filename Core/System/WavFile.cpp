#include "Core/System/WavFile.h"

#include "Core/System/FileStream.h"
#include "Core/System/NativePath.h"

#include <cstdio>
#include <cstring>
#include <new>

namespace Orvane::Core {

namespace {

enum Handler { kRiff = 0, kFormat = 1, kData = 2 };

const ChunkHandlerEntry kChunkHandlers[] = {{"RIFF", kRiff}, {"fmt ", kFormat}, {"data", kData}, {nullptr, -1}};

// Format tags whose samples are kept as raw bytes.
const uint16_t kRawSampleFormats[] = {1, 34, 0};

bool IsRawSampleFormat(uint16_t tag)
{
    for (const uint16_t* t = kRawSampleFormats; *t; ++t)
        if (*t == tag)
            return true;
    return false;
}

// The remaining bytes of the stream; a chunk claiming more cannot be read whole.
uint64_t Remaining(Stream& stream)
{
    const uint64_t size = stream.GetSize();
    const uint64_t position = stream.Tell();
    return position < size ? size - position : 0;
}

} // namespace

int FindChunkHandler(const ChunkHandlerEntry* table, const char id[4])
{
    for (int i = 0; table[i].id; ++i)
        if (std::memcmp(table[i].id, id, 4) == 0)
            return i;
    return -1;
}

WavFile::~WavFile()
{
    delete[] m_formatCopy;
    delete[] m_samples;
}

bool WavFile::Load(const char* path)
{
    m_riffSeen = m_formatSeen = m_dataSeen = false;
    FileStream stream;
    if (!stream.Open(path))
        return false;
    const uint64_t size = stream.GetSize();
    for (;;) {
        const int handler = FindNextChunk(stream, size);
        if (handler < 0)
            break;
        bool ok = false;
        switch (kChunkHandlers[handler].index) {
        case kRiff:
            ok = HandleRiff(stream, m_chunkSize);
            break;
        case kFormat:
            ok = HandleFormat(stream, m_chunkSize);
            break;
        case kData:
            ok = HandleData(stream, m_chunkSize);
            break;
        }
        if (!ok) {
            stream.Close();
            return false;
        }
    }
    stream.Close();
    return IsValid();
}

int WavFile::FindNextChunk(Stream& stream, uint64_t size)
{
    while (stream.Tell() < size) {
        uint8_t header[8];
        if (stream.Read(header, 8) != 8)
            return kRiff;
        std::memcpy(m_chunkId, header, 4);
        std::memcpy(&m_chunkSize, header + 4, 4);
        const int index = FindChunkHandler(kChunkHandlers, m_chunkId);
        if (index >= 0)
            return index;
        // Unknown chunks are skipped with the pad byte that follows an odd size.
        const uint64_t skip = static_cast<uint64_t>(m_chunkSize) + (m_chunkSize & 1u);
        stream.Seek(static_cast<int64_t>(skip), SEEK_ORIGIN_CURRENT);
    }
    return -1;
}

bool WavFile::HandleRiff(Stream& stream, uint32_t /*size*/)
{
    char wave[4];
    if (stream.Read(wave, 4) != 4 || std::memcmp(wave, "WAVE", 4) != 0)
        return false;
    m_riffSeen = true;
    return true;
}

bool WavFile::HandleFormat(Stream& stream, uint32_t size)
{
    if (!m_riffSeen)
        return false;
    if (size > Remaining(stream))
        return false;
    m_formatTag = m_channels = m_blockAlign = m_bitsPerSample = m_extraSize = 0;
    m_sampleRate = m_byteRate = 0;
    m_extensionStart[0] = m_extensionStart[1] = 0;

    uint8_t fields[20] = {};
    const uint32_t head = size < 20 ? size : 20;
    if (stream.Read(fields, head) != head)
        return false;
    std::memcpy(&m_formatTag, fields + 0, 2);
    std::memcpy(&m_channels, fields + 2, 2);
    std::memcpy(&m_sampleRate, fields + 4, 4);
    std::memcpy(&m_byteRate, fields + 8, 4);
    std::memcpy(&m_blockAlign, fields + 12, 2);
    std::memcpy(&m_bitsPerSample, fields + 14, 2);
    std::memcpy(&m_extraSize, fields + 16, 2);
    std::memcpy(m_extensionStart, fields + 18, 2);

    const uint32_t wanted = static_cast<uint32_t>(m_extraSize) + 20u;
    delete[] m_formatCopy;
    m_formatCopySize = size > wanted ? size : wanted;
    m_formatCopy = new (std::nothrow) uint8_t[m_formatCopySize]();
    if (!m_formatCopy)
        return false;
    std::memcpy(m_formatCopy, fields, head);
    const uint32_t rest = size - head;
    if (rest && stream.Read(m_formatCopy + head, rest) != rest)
        return false;
    if (size & 1u)
        stream.Seek(1, SEEK_ORIGIN_CURRENT);
    m_formatSeen = true;
    return true;
}

bool WavFile::HandleData(Stream& stream, uint32_t size)
{
    if (!m_formatSeen)
        return false;
    delete[] m_samples;
    m_samples = nullptr;
    m_dataSize = 0;
    if (!IsRawSampleFormat(m_formatTag))
        return false;
    if (!ReadRawSamples(stream, size))
        return false;
    if (size & 1u)
        stream.Seek(1, SEEK_ORIGIN_CURRENT);
    m_dataSeen = true;
    return true;
}

bool WavFile::ReadRawSamples(Stream& stream, uint32_t size)
{
    // A chunk larger than what is left cannot be read whole; refuse it before allocating.
    if (size > Remaining(stream))
        return false;
    m_samples = new (std::nothrow) uint8_t[size ? size : 1];
    if (!m_samples)
        return false;
    if (stream.Read(m_samples, size) != size)
        return false;
    m_dataSize = size;
    return true;
}

bool WriteWavFile(const char* path, uint16_t channels, uint32_t sampleRate, uint16_t bitsPerSample,
                  uint32_t dataSize, const void* data)
{
    std::FILE* file = std::fopen(ToNativePath(path ? path : "").c_str(), "wb");
    if (!file)
        return false;
    const uint16_t blockAlign = static_cast<uint16_t>(channels * (bitsPerSample / 8));
    const uint32_t byteRate = sampleRate * blockAlign;
    const uint32_t riffSize = dataSize + 40;
    const uint32_t formatSize = 20;
    const uint16_t formatTag = 1;
    const uint16_t zero = 0;
    uint8_t header[48];
    uint8_t* p = header;
    auto put = [&p](const void* v, size_t n) {
        std::memcpy(p, v, n);
        p += n;
    };
    put("RIFF", 4);
    put(&riffSize, 4);
    put("WAVE", 4);
    put("fmt ", 4);
    put(&formatSize, 4);
    put(&formatTag, 2);
    put(&channels, 2);
    put(&sampleRate, 4);
    put(&byteRate, 4);
    put(&blockAlign, 2);
    put(&bitsPerSample, 2);
    put(&zero, 2);
    put(&zero, 2);
    put("data", 4);
    put(&dataSize, 4);
    bool ok = std::fwrite(header, 1, sizeof(header), file) == sizeof(header);
    if (ok && dataSize)
        ok = data && std::fwrite(data, 1, dataSize, file) == dataSize;
    ok = std::fclose(file) == 0 && ok;
    return ok;
}

} // namespace Orvane::Core
