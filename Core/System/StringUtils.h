#pragma once
// String and path helpers: printf-style formatting, substrings, ASCII-only case rules,
// path splitting and joining (either separator, '\' or '/'), XML entity escaping,
// replacing, and parsing of date-and-time texts. Everything works on bytes; nothing
// depends on the C locale.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

struct tm;

namespace Orvane::Core {

// ---- Formatting and substrings ---------------------------------------------------

// Longest result of FormatString; longer results are cut to this many characters.
inline constexpr size_t kFormatStringLimit = 16383;

std::string FormatString(const char* format, ...) __attribute__((format(printf, 1, 2)));

// count characters from start; count is cut to the end of the string, and a start
// beyond the end answers an empty string.
std::string Mid(std::string_view text, size_t start, size_t count);
std::wstring WMid(std::wstring_view text, size_t start, size_t count);
// The first / last n characters, or the whole string when it is shorter.
std::string Left(std::string_view text, size_t n);
std::string Right(std::string_view text, size_t n);

// The value printed with exactly `decimals` digits after the decimal point
// (no decimal point at all for 0).
std::string FloatToString(float value, int decimals);

// ---- Comparison and case (ASCII rules only) ----------------------------------------

// Byte-wise, bytes taken as unsigned; answers exactly -1, 0 or 1.
int StrCmp(std::string_view a, std::string_view b);
// Case-insensitive whole-string compare; negative, zero or positive.
int StrICmp(std::string_view a, std::string_view b);
// First n characters, lower-cased; the difference of the first differing characters.
int StrNICmp(std::string_view a, std::string_view b, size_t n);
// First n characters, case-sensitive; negative, zero or positive.
int StrNCmp(std::string_view a, std::string_view b, size_t n);
std::string ToLower(std::string_view text);
std::string ToUpper(std::string_view text);

// ---- Paths -------------------------------------------------------------------------

// Longest result of MakePath; longer results are cut to this many characters.
inline constexpr size_t kMakePathLimit = 2047;

// Splits a path into drive ("X:" or empty), directory (up to and including the last
// separator), file name and extension (dot included). A colon behind the drive ends
// the name: "D:stream:x" gives drive "D:", name "stream", extension ":x".
void SplitPath(std::string_view path, std::string& drive, std::string& directory, std::string& name,
               std::string& extension);
// The same split into caller buffers. Each output is optional (null = not wanted); a
// part longer than its buffer is cut to fit (the buffer always ends in a zero byte).
void SplitPath(const char* path, char* drive, size_t driveSize, char* directory, size_t directorySize,
               char* name, size_t nameSize, char* extension, size_t extensionSize);

std::string GetDrive(std::string_view path);
std::string GetDirectory(std::string_view path);
std::string GetExtension(std::string_view path);
// Name and extension, without drive and directory.
std::string GetFileName(std::string_view path);
// Directory, name and extension, every leading '\' and '/' removed.
std::string GetPathWithoutDrive(std::string_view path);

// Joins drive (its first character and ':'), directory (with '\' added unless it ends
// in a separator), name and extension ('.' added unless it begins with one). The
// result holds at most kMakePathLimit characters.
std::string MakePath(std::string_view drive, std::string_view directory, std::string_view name,
                     std::string_view extension);
// The same into a caller buffer of outSize bytes (always zero-terminated when outSize > 0).
void MakePath(char* out, size_t outSize, const char* drive, const char* directory, const char* name,
              const char* extension);

// ---- Other text operations ---------------------------------------------------------

// The tokens of a text for a set of separator characters; runs of separators give no
// empty tokens.
std::vector<std::string> Tokenize(std::string_view text, std::string_view separators);

// In place: every occurrence of search becomes replacement; the search resumes behind
// the inserted text. An empty search text changes nothing.
void ReplaceAll(std::string& text, std::string_view search, std::string_view replacement);

// & < > " ' to and from &amp; &lt; &gt; &quot; &apos; (each entity decoded once).
std::string XmlEscape(std::string_view text);
std::string XmlUnescape(std::string_view text);

// Parses a date-and-time text against a strptime-style format into the calendar-time
// record. Answers the position behind the consumed text, or null on the first mismatch
// or out-of-range value (fields stored before that stay). Fields the format does not
// mention keep what the caller set.
const char* ParseDateTime(const char* text, const char* format, struct tm* time);

} // namespace Orvane::Core
