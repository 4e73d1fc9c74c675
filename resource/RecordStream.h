#pragma once
// Helpers of the binary cache records (object layers, saved meshes, point-level animations,
// morphs): exact reads, counts checked against the bytes the stream still holds before
// anything is allocated, and writes of arrays that may be shorter than their stored count.

#include "Core/System/Stream.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace Orvane::OrvaneResource::RecordStream {

// Bytes between the position and the end.
inline uint64_t BytesLeft(Core::Stream& stream)
{
    const uint64_t size = stream.GetSize();
    const uint64_t at = stream.Tell();
    return at < size ? size - at : 0;
}

// True when count records of recordSize bytes fit in `left` bytes (no product overflows).
inline bool Fits(uint64_t count, uint64_t recordSize, uint64_t left)
{
    return recordSize == 0 || count <= left / recordSize;
}

inline bool ReadExact(Core::Stream& stream, void* buffer, uint64_t bytes)
{
    return bytes == 0 || stream.Read(buffer, bytes) == bytes;
}

// Reads count records into the array after checking that the stream holds them.
template <typename T>
bool ReadArray(Core::Stream& stream, std::vector<T>& array, uint64_t count)
{
    if (!Fits(count, sizeof(T), BytesLeft(stream)))
        return false;
    array.resize(static_cast<size_t>(count));
    return ReadExact(stream, array.data(), count * sizeof(T));
}

// Moves past bytes the reader has no use for; false when the stream ends first.
inline bool Skip(Core::Stream& stream, uint64_t bytes)
{
    if (bytes > BytesLeft(stream))
        return false;
    if (bytes != 0)
        stream.Seek(static_cast<int64_t>(bytes), Core::SEEK_ORIGIN_CURRENT);
    return true;
}

inline void WriteZeros(Core::Stream& stream, uint64_t bytes)
{
    static const uint8_t zeros[256] = {};
    while (bytes > 0) {
        const uint64_t n = std::min<uint64_t>(bytes, sizeof zeros);
        stream.Write(zeros, n);
        bytes -= n;
    }
}

// Writes exactly count records: those the array has, zeros for any it lacks.
template <typename T>
void WriteArray(Core::Stream& stream, const std::vector<T>& array, uint64_t count)
{
    const uint64_t have = std::min<uint64_t>(count, array.size());
    if (have != 0)
        stream.Write(array.data(), have * sizeof(T));
    WriteZeros(stream, (count - have) * sizeof(T));
}

// A text into a fixed field: at most `limit` characters, the rest of the field zero.
inline void PutText(uint8_t* field, size_t fieldSize, const std::string& text, size_t limit)
{
    std::memset(field, 0, fieldSize);
    std::memcpy(field, text.data(), std::min({text.size(), limit, fieldSize}));
}

// A text from a fixed field: up to the first zero byte, at most the field.
inline std::string GetText(const uint8_t* field, size_t fieldSize)
{
    const auto* end = static_cast<const uint8_t*>(std::memchr(field, 0, fieldSize));
    return std::string(reinterpret_cast<const char*>(field), end ? static_cast<size_t>(end - field) : fieldSize);
}

template <typename T>
void Put(uint8_t* at, const T& value)
{
    std::memcpy(at, &value, sizeof(T));
}

template <typename T>
T Get(const uint8_t* at)
{
    T value;
    std::memcpy(&value, at, sizeof(T));
    return value;
}

} // namespace Orvane::OrvaneResource::RecordStream
