#pragma once
// Reads a named file (search paths and the mounted project archive apply) into memory in
// one piece, for the text readers that then parse it line by line.

#include <string>

namespace Orvane::Core {
class MemStream;
}

namespace Orvane::OrvaneResource {

// False when the file does not open or its content can't be held in memory; the stream
// then stays empty.
bool ReadWholeFile(const std::string& path, Core::MemStream& stream);

} // namespace Orvane::OrvaneResource
