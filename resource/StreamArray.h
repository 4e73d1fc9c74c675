#pragma once
// Arrays of fixed-size records read from a stream in one piece.

#include "Core/System/Stream.h"

#include <cstdint>
#include <vector>

namespace Orvane::OrvaneResource {

// Resizes the array to `count` records and fills it from the stream; false when the stream
// holds fewer bytes. The caller bounds `count` by what the file can hold before calling.
template <typename T>
bool ReadStreamArray(Core::Stream& stream, std::vector<T>& array, uint64_t count)
{
    array.resize(static_cast<size_t>(count));
    const uint64_t bytes = count * sizeof(T);
    return bytes == 0 || stream.Read(array.data(), bytes) == bytes;
}

} // namespace Orvane::OrvaneResource
