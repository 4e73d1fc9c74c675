#pragma once
// The default password of the project archive, set at build time (the CMake cache
// variable ORVANE_ARCHIVE_PASSWORD). It is a secret: carry it to the zip reader only,
// never log or print it.

#include <string>

namespace Orvane::Core {

// Answers the build's default archive password (empty when the build sets none).
std::string GetDefaultArchivePassword();

} // namespace Orvane::Core
