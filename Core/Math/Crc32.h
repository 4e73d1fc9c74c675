#pragma once
// CRC-32 over bytes: the non-reflected CRC with polynomial 0x04C11DB7, initial value 0
// and no final XOR. The empty input gives 0.

#include <cstddef>
#include <cstdint>
#include <string>

namespace Orvane::Core {

uint32_t Crc32(const void* bytes, std::size_t length);
uint32_t Crc32(const std::string& bytes);

} // namespace Orvane::Core
