#pragma once
// The boundary between the system's paths and the POSIX file system.
//
// Inside the system the backslash is the separator of record: paths stored in projects
// are Windows paths and the path algorithms work on them literally. A Linux absolute
// path reads "\home\user\x" inside. Every POSIX call receives the native form made by
// ToNativePath; names that come from the OS (the working folder, the executable, user
// folders) enter the system through FromNativePath.

#include <string>
#include <string_view>

namespace Orvane::Core {

// "\a\b" -> "/a/b" ('/' kept). Paths that name nothing on this system answer an empty
// string, which every POSIX call refuses: drive-letter paths ("C:\x", "C:x"), network
// paths (two leading backslashes) and texts holding a zero byte.
std::string ToNativePath(std::string_view path);

// "/a/b" -> "\a\b".
std::string FromNativePath(std::string_view nativePath);

// True for "X:..." (a drive letter and a colon).
bool HasDriveLetter(std::string_view path);

// Projects were authored on a case-insensitive file system. Answers the native path
// of an existing file or folder that matches the given native path, each component
// compared without regard to ASCII case where the exact name is missing (of several
// matches the first in byte order wins). Answers an empty string when nothing matches.
std::string FindNativePathNoCase(const std::string& nativePath);

} // namespace Orvane::Core
