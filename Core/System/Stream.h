#pragma once
// The one byte-stream abstraction of the system. Readers and writers of the system's
// file formats talk to a Core::Stream, so the same code reads a file on disk, an entry
// of the mounted project archive or a buffer in memory.
//
// Positions, sizes and counts are unsigned 64-bit; a seek offset is signed 64-bit with
// the origin 0 (start), 1 (current position) or 2 (end). Typed values move as their raw
// little-endian bytes.

#include <cstdint>
#include <string>

namespace Orvane::Core {

// Record of one asynchronous (positioned) transfer. The Linux streams complete every
// transfer before they return, so the record only carries its offset and outcome.
struct AsyncIORecord {
    uint64_t offset = 0;      // absolute file offset of the transfer
    uint64_t transferred = 0; // bytes moved by the transfer
    bool completed = false;   // a transfer was issued and finished without error
};

// Type codes answered by GetStreamType.
enum StreamType : int32_t {
    STREAM_TYPE_NONE = 0,
    STREAM_TYPE_MEMORY = 1,
    STREAM_TYPE_FILE = 2,
};

// Seek origins.
enum SeekOrigin : int32_t {
    SEEK_ORIGIN_BEGIN = 0,
    SEEK_ORIGIN_CURRENT = 1,
    SEEK_ORIGIN_END = 2,
};

class Stream {
public:
    virtual ~Stream() = default;

    virtual int32_t GetStreamType() const { return STREAM_TYPE_NONE; }
    // Bytes actually read (0 for an unusable stream or a bad argument).
    virtual uint64_t Read(void* buffer, uint64_t count) = 0;
    // True when the positioned read completed or was started; not supported here.
    virtual bool ReadAt(void* buffer, uint64_t count, uint64_t offset, AsyncIORecord* record = nullptr);
    // Bytes actually written.
    virtual uint64_t Write(const void* buffer, uint64_t count) = 0;
    virtual uint64_t GetSize() = 0;
    virtual uint64_t Tell() = 0;
    // Answers the position after the move.
    virtual uint64_t Seek(int64_t offset, int32_t origin) = 0;

    // True when the position is at or past the size.
    bool IsEOF();
    // One text line (line mode: CR, LF or CRLF end it) or one zero-terminated text
    // (CR dropped, LF kept). A zero byte ends both. Empty at the end of the stream.
    void ReadLine(std::string& line, bool zeroTerminated = false);
    // Writes the text with every LF expanded to CR LF; a zero byte follows when asked.
    void WriteString(const std::string& text, bool terminate = false);
    // printf-style text written with the same LF expansion, no zero byte.
    void Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));

    // Raw fixed-width values; each answers the byte count actually moved.
    uint64_t ReadUInt8(uint8_t& value) { return Read(&value, 1); }
    uint64_t ReadUInt16(uint16_t& value) { return Read(&value, 2); }
    uint64_t ReadUInt32(uint32_t& value) { return Read(&value, 4); }
    uint64_t ReadFloat(float& value) { return Read(&value, 4); }
    uint64_t WriteUInt8(const uint8_t& value) { return Write(&value, 1); }
    uint64_t WriteUInt16(const uint16_t& value) { return Write(&value, 2); }
    uint64_t WriteUInt32(const uint32_t& value) { return Write(&value, 4); }
    uint64_t WriteFloat(const float& value) { return Write(&value, 4); }

private:
    void WriteExpanded(const char* text, size_t length);
};

} // namespace Orvane::Core
