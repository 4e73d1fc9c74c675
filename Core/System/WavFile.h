#pragma once
// Minimal RIFF WAVE reader and PCM writer. The reader walks the chunks through a small
// handler table and keeps the format fields and the raw sample bytes; samples are never
// converted.

#include <cstdint>

namespace Orvane::Core {

class Stream;

struct ChunkHandlerEntry {
    const char* id; // null ends the table
    int index;
};

// Position of the chunk id in a handler table, or -1.
int FindChunkHandler(const ChunkHandlerEntry* table, const char id[4]);

bool WriteWavFile(const char* path, uint16_t channels, uint32_t sampleRate, uint16_t bitsPerSample,
                  uint32_t dataSize, const void* data);

class WavFile {
public:
    WavFile() = default;
    ~WavFile();
    WavFile(const WavFile&) = delete;
    WavFile& operator=(const WavFile&) = delete;

    bool Load(const char* path);
    bool IsValid() const { return m_riffSeen && m_formatSeen && m_dataSeen; }
    bool IsStereo() const { return m_channels == 2; }
    bool IsMono() const { return m_channels == 1; }
    uint16_t GetNumChannels() const { return m_channels; }
    uint32_t GetSampleRate() const { return m_sampleRate; }
    uint16_t GetBitsPerSample() const { return m_bitsPerSample; }
    uint16_t GetFormatTag() const { return m_formatTag; }
    uint16_t GetExtraSize() const { return m_extraSize; }
    uint32_t GetFormatCopySize() const { return m_formatCopySize; }
    uint32_t GetDataSize() const { return m_dataSize; }
    const uint8_t* GetData() const { return m_samples; }

    // Index of the next known chunk's handler, or -1 at the end.
    int FindNextChunk(Stream& stream, uint64_t size);

private:
    bool HandleRiff(Stream& stream, uint32_t size);
    bool HandleFormat(Stream& stream, uint32_t size);
    bool HandleData(Stream& stream, uint32_t size);
    bool ReadRawSamples(Stream& stream, uint32_t size);

    bool m_riffSeen = false;
    bool m_formatSeen = false;
    bool m_dataSeen = false;
    char m_chunkId[4] = {};
    uint32_t m_chunkSize = 0;
    uint16_t m_formatTag = 0;
    uint16_t m_channels = 0;
    uint32_t m_sampleRate = 0;
    uint32_t m_byteRate = 0;
    uint16_t m_blockAlign = 0;
    uint16_t m_bitsPerSample = 0;
    uint16_t m_extraSize = 0;
    uint8_t m_extensionStart[2] = {};
    uint32_t m_dataSize = 0;
    uint8_t* m_formatCopy = nullptr;
    uint32_t m_formatCopySize = 0;
    uint8_t* m_samples = nullptr;
};

} // namespace Orvane::Core
