#include "Core/Math/Crc32.h"

#include <array>

namespace Orvane::Core {

namespace {

// table[i]: the CRC of the single byte i shifted into the top of the register.
constexpr std::array<uint32_t, 256> MakeTable()
{
    std::array<uint32_t, 256> table{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t crc = i << 24;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
        table[i] = crc;
    }
    return table;
}

constexpr std::array<uint32_t, 256> s_table = MakeTable();

} // namespace

uint32_t Crc32(const void* bytes, std::size_t length)
{
    const auto* p = static_cast<const unsigned char*>(bytes);
    uint32_t crc = 0;
    for (std::size_t i = 0; i < length; ++i)
        crc = (crc << 8) ^ s_table[p[i] ^ (crc >> 24)];
    return crc;
}

uint32_t Crc32(const std::string& bytes)
{
    return Crc32(bytes.data(), bytes.size());
}

} // namespace Orvane::Core
