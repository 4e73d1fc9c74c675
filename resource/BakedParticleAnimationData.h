#pragma once
// The baked particle animation (".pba"): a frame table and per-particle records, read
// whole and handed to the users of the resource as they are. Little-endian:
//
//   0   version 2            12  a value kept unchanged
//   4   frame count F        16  F frame entries (8 bytes), N records (16 bytes), then
//   8   record count N           one 16-bit value per record

#include <cstdint>
#include <string>
#include <vector>

namespace Orvane::Core {
class Stream;
}

namespace Orvane::OrvaneResource {

class BakedParticleAnimationData {
public:
    struct FrameEntry {
        uint32_t m_values[2];
    };
    struct Record {
        uint32_t m_values[4];
    };

    static constexpr int32_t kVersion = 2;

    // False for another version (logged "Bad baked particle animation version") or for
    // counts the file can't hold; the record is then left empty.
    bool Read(Core::Stream& stream);
    void Clear();

    std::string m_name;
    std::vector<Record> m_records;
    std::vector<uint16_t> m_values; // one per record
    std::vector<FrameEntry> m_frames;
    uint32_t m_frameCount = 0;
    uint32_t m_recordCount = 0;
    uint32_t m_headerValue = 0; // the value at offset 12
};

} // namespace Orvane::OrvaneResource
