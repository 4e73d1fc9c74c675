#include "FXBase/Property/StringCoding.h"

#include <cstdint>
#include <vector>

namespace Orvane::FXBase {

namespace {

constexpr unsigned char kMarker = 0xFE;

// Windows-1252 bytes 0x80..0x9F; the five bytes the code page leaves undefined map to the
// control character of the same number, as the platform's conversion does.
constexpr char16_t kWindows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// The UTF-16 code units of the text. Characters beyond U+FFFF become surrogate pairs;
// values that are no character become U+FFFD.
std::vector<uint16_t> ToUtf16(const std::wstring& text)
{
    std::vector<uint16_t> units;
    units.reserve(text.size());
    for (wchar_t wc : text) {
        const uint32_t c = static_cast<uint32_t>(wc);
        if (c <= 0xFFFF) {
            units.push_back(static_cast<uint16_t>(c));
        } else if (c <= 0x10FFFF) {
            const uint32_t v = c - 0x10000;
            units.push_back(static_cast<uint16_t>(0xD800 + (v >> 10)));
            units.push_back(static_cast<uint16_t>(0xDC00 + (v & 0x3FF)));
        } else {
            units.push_back(0xFFFD);
        }
    }
    return units;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return 0;
}

// Appends the code units as wide characters; with 32-bit wide characters a high surrogate
// followed by a low one becomes the one character they encode, lone surrogates stay.
void AppendUtf16(std::wstring& out, const std::vector<uint16_t>& units)
{
    for (size_t i = 0; i < units.size(); ++i) {
        const uint32_t u = units[i];
        if constexpr (sizeof(wchar_t) >= 4) {
            if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
                units[i + 1] <= 0xDFFF) {
                const uint32_t c = 0x10000 + ((u - 0xD800) << 10) + (units[i + 1] - 0xDC00u);
                out.push_back(static_cast<wchar_t>(c));
                ++i;
                continue;
            }
        }
        out.push_back(static_cast<wchar_t>(u));
    }
}

} // namespace

void EncodeWideString(std::string& out, const std::wstring& text)
{
    const std::vector<uint16_t> units = ToUtf16(text);
    bool marked = false;
    for (uint16_t u : units) {
        if (u >= 128) {
            marked = true;
            break;
        }
    }
    out.clear();
    if (!marked) {
        for (uint16_t u : units)
            out.push_back(static_cast<char>(u & 0xFF));
        return;
    }
    static const char kDigits[] = "0123456789abcdef";
    out.reserve(1 + units.size() * 4);
    out.push_back(static_cast<char>(kMarker));
    for (uint16_t u : units) {
        out.push_back(kDigits[(u >> 12) & 0xF]);
        out.push_back(kDigits[(u >> 8) & 0xF]);
        out.push_back(kDigits[(u >> 4) & 0xF]);
        out.push_back(kDigits[u & 0xF]);
    }
}

void DecodeStringToWide(std::wstring& out, const std::string& text)
{
    out.clear();
    if (!text.empty() && static_cast<unsigned char>(text[0]) == kMarker) {
        std::vector<uint16_t> units;
        for (size_t i = 1; i + 4 <= text.size(); i += 4) {
            const uint32_t u = (HexDigit(text[i]) << 12) | (HexDigit(text[i + 1]) << 8) |
                               (HexDigit(text[i + 2]) << 4) | HexDigit(text[i + 3]);
            units.push_back(static_cast<uint16_t>(u));
        }
        AppendUtf16(out, units);
        // The marked form ends with a zero character that counts in the length.
        out.push_back(L'\0');
        return;
    }
    for (char ch : text) {
        const unsigned char b = static_cast<unsigned char>(ch);
        if (b == 0)
            break;
        if (b >= 0x80 && b <= 0x9F)
            out.push_back(static_cast<wchar_t>(kWindows1252High[b - 0x80]));
        else
            out.push_back(static_cast<wchar_t>(b));
    }
}

} // namespace Orvane::FXBase
