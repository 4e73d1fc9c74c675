#pragma once
// Conversion between UTF-8 text and wide strings (UTF-32 where wchar_t has 32 bits, UTF-16
// where it has 16). Malformed input never throws: each bad byte or unpaired surrogate becomes
// U+FFFD, so no text is dropped silently.
#include <string>

namespace Orvane::Core {

class WideStringConverter {
public:
    std::wstring FromBytes(const std::string& utf8) const;
    std::wstring FromBytes(const char* utf8) const;
    std::string ToBytes(const std::wstring& wide) const;
    std::string ToBytes(const wchar_t* wide) const;
};

// The process-wide converter, constructed before the application's entry point.
extern const WideStringConverter g_wideStringConverter;

} // namespace Orvane::Core
