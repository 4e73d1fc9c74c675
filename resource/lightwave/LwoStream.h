#pragma once
// The byte stream of a LightWave read and its element readers (all big-endian).
//
// The stream borrows the file's bytes. Every read is bounded by the data: bytes past
// the end read as 0, and after each read the position is clamped to the size, so no
// malformed file makes a reader leave the buffer. One stream exists at a time, created
// by ReadLwoFile on the main thread.

#include <cstdint>

namespace Orvane::OrvaneResource {

class LwoStream {
public:
    // Longest text an S0 read keeps; longer strings are cut (the stream still passes
    // over the whole string).
    static constexpr uint32_t kMaxText = 1023;

    LwoStream(const uint8_t* data, uint32_t size);

    uint8_t ReadU1();
    uint16_t ReadU2();
    uint32_t ReadU4();
    int16_t ReadI2();
    uint32_t ReadID4() { return ReadU4(); }
    float ReadF4();
    // 2 bytes, or 4 (low 24 bits kept) when the first byte is 0xFF.
    uint32_t ReadVX();
    // Reads a zero-terminated string and its pad byte into an arena copy (null when
    // there is no arena). length receives the kept length when given.
    char* ReadS0(uint32_t* length = nullptr);
    // Copies count bytes (bounded by the data) into an arena block and passes over
    // them; length receives the bytes copied (null data for none).
    uint8_t* ReadBytes(uint32_t count, int32_t& length);

    uint32_t GetPosition() const { return m_position; }
    uint32_t GetSize() const { return m_size; }
    // Any position; beyond the size it is clamped to the size.
    void SetPosition(uint64_t position);
    // start + length clamped to the size (the end of a chunk that may run past the data).
    uint32_t EndOf(uint32_t start, uint64_t length) const;
    const uint8_t* GetData() const { return m_data; }

private:
    uint32_t ReadBigEndian(uint32_t bytes);

    const uint8_t* m_data;
    uint32_t m_position;
    uint32_t m_size;
};

} // namespace Orvane::OrvaneResource
