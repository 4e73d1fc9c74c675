#include "Core/System/StringUtils.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace Orvane::Core {

namespace {

// ASCII-only character rules, independent of the C locale.
inline unsigned char LowerAscii(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

inline unsigned char UpperAscii(unsigned char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 'a' + 'A') : c;
}

inline bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

inline bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

inline bool IsSlash(char c)
{
    return c == '\\' || c == '/';
}

// Byte i of a text, or 0 behind its end (the compare rules of zero-terminated texts).
inline unsigned char ByteAt(std::string_view text, size_t i)
{
    return i < text.size() ? static_cast<unsigned char>(text[i]) : 0;
}

} // namespace

// ---- Formatting and substrings ---------------------------------------------------

std::string FormatString(const char* format, ...)
{
    char buffer[kFormatStringLimit + 1];
    va_list args;
    va_start(args, format);
    const int written = std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    if (written < 0)
        return std::string();
    // vsnprintf answers the untruncated length; the buffer holds at most the limit.
    const size_t length = static_cast<size_t>(written) < kFormatStringLimit ? static_cast<size_t>(written)
                                                                             : kFormatStringLimit;
    return std::string(buffer, length);
}

std::string Mid(std::string_view text, size_t start, size_t count)
{
    if (start >= text.size())
        return std::string();
    return std::string(text.substr(start, count));
}

std::wstring WMid(std::wstring_view text, size_t start, size_t count)
{
    if (start >= text.size())
        return std::wstring();
    return std::wstring(text.substr(start, count));
}

std::string Left(std::string_view text, size_t n)
{
    return std::string(text.substr(0, n));
}

std::string Right(std::string_view text, size_t n)
{
    if (n >= text.size())
        return std::string(text);
    return std::string(text.substr(text.size() - n));
}

std::string FloatToString(float value, int decimals)
{
    // A negative number of decimals has no meaning; it prints as 0 decimals.
    if (decimals < 0)
        decimals = 0;
    return FormatString("%.*f", decimals, static_cast<double>(value));
}

// ---- Comparison and case -----------------------------------------------------------

int StrCmp(std::string_view a, std::string_view b)
{
    const size_t length = a.size() > b.size() ? a.size() : b.size();
    for (size_t i = 0; i < length; ++i) {
        const unsigned char ca = ByteAt(a, i);
        const unsigned char cb = ByteAt(b, i);
        if (ca != cb)
            return ca < cb ? -1 : 1;
        if (ca == 0)
            break;
    }
    return 0;
}

int StrNICmp(std::string_view a, std::string_view b, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        const unsigned char ca = LowerAscii(ByteAt(a, i));
        const unsigned char cb = LowerAscii(ByteAt(b, i));
        if (ca != cb)
            return static_cast<int>(ca) - static_cast<int>(cb);
        if (ca == 0)
            break;
    }
    return 0;
}

int StrICmp(std::string_view a, std::string_view b)
{
    const size_t length = a.size() > b.size() ? a.size() : b.size();
    return StrNICmp(a, b, length);
}

int StrNCmp(std::string_view a, std::string_view b, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        const unsigned char ca = ByteAt(a, i);
        const unsigned char cb = ByteAt(b, i);
        if (ca != cb)
            return static_cast<int>(ca) - static_cast<int>(cb);
        if (ca == 0)
            break;
    }
    return 0;
}

std::string ToLower(std::string_view text)
{
    std::string result(text);
    for (char& c : result)
        c = static_cast<char>(LowerAscii(static_cast<unsigned char>(c)));
    return result;
}

std::string ToUpper(std::string_view text)
{
    std::string result(text);
    for (char& c : result)
        c = static_cast<char>(UpperAscii(static_cast<unsigned char>(c)));
    return result;
}

// ---- Paths -------------------------------------------------------------------------

namespace {

// Where the four parts of a path lie; each part is [begin, end) of the path. The
// extension always runs to the end of the whole text.
struct PathParts {
    size_t driveEnd = 0;
    size_t directoryEnd = 0; // the directory starts at driveEnd
    size_t extensionStart = 0; // the name runs from directoryEnd to here
};

PathParts LocatePathParts(std::string_view path)
{
    PathParts parts;
    const size_t length = path.size();

    // Drive: a first character followed by a colon.
    if (length >= 2 && path[1] == ':')
        parts.driveEnd = 2;

    // The name part ends at the first colon behind the drive (alternate streams, web
    // addresses) or at the end of the text.
    size_t scanEnd = path.find(':', parts.driveEnd);
    if (scanEnd == std::string_view::npos)
        scanEnd = length;

    // Extension: the last dot of the final component, else nothing before the scan end.
    parts.extensionStart = scanEnd;
    for (size_t i = scanEnd; i > parts.driveEnd; --i) {
        const char c = path[i - 1];
        if (IsSlash(c))
            break;
        if (c == '.') {
            parts.extensionStart = i - 1;
            break;
        }
    }

    // Directory: up to and including the last separator before the extension.
    parts.directoryEnd = parts.driveEnd;
    for (size_t i = parts.extensionStart; i > parts.driveEnd; --i) {
        if (IsSlash(path[i - 1])) {
            parts.directoryEnd = i;
            break;
        }
    }
    return parts;
}

// Copies a part into a caller buffer, cut to fit; a null buffer is not wanted.
void CopyPart(std::string_view part, char* out, size_t outSize)
{
    if (!out || outSize == 0)
        return;
    const size_t length = part.size() < outSize - 1 ? part.size() : outSize - 1;
    std::memcpy(out, part.data(), length);
    out[length] = '\0';
}

} // namespace

void SplitPath(std::string_view path, std::string& drive, std::string& directory, std::string& name,
               std::string& extension)
{
    const PathParts parts = LocatePathParts(path);
    drive.assign(path.substr(0, parts.driveEnd));
    directory.assign(path.substr(parts.driveEnd, parts.directoryEnd - parts.driveEnd));
    name.assign(path.substr(parts.directoryEnd, parts.extensionStart - parts.directoryEnd));
    extension.assign(path.substr(parts.extensionStart));
}

void SplitPath(const char* path, char* drive, size_t driveSize, char* directory, size_t directorySize,
               char* name, size_t nameSize, char* extension, size_t extensionSize)
{
    const std::string_view text = path ? std::string_view(path) : std::string_view();
    const PathParts parts = LocatePathParts(text);
    CopyPart(text.substr(0, parts.driveEnd), drive, driveSize);
    CopyPart(text.substr(parts.driveEnd, parts.directoryEnd - parts.driveEnd), directory, directorySize);
    CopyPart(text.substr(parts.directoryEnd, parts.extensionStart - parts.directoryEnd), name, nameSize);
    CopyPart(text.substr(parts.extensionStart), extension, extensionSize);
}

std::string GetDrive(std::string_view path)
{
    return std::string(path.substr(0, LocatePathParts(path).driveEnd));
}

std::string GetDirectory(std::string_view path)
{
    const PathParts parts = LocatePathParts(path);
    return std::string(path.substr(parts.driveEnd, parts.directoryEnd - parts.driveEnd));
}

std::string GetExtension(std::string_view path)
{
    return std::string(path.substr(LocatePathParts(path).extensionStart));
}

std::string GetFileName(std::string_view path)
{
    return std::string(path.substr(LocatePathParts(path).directoryEnd));
}

std::string GetPathWithoutDrive(std::string_view path)
{
    size_t start = LocatePathParts(path).driveEnd;
    while (start < path.size() && IsSlash(path[start]))
        ++start;
    return std::string(path.substr(start));
}

std::string MakePath(std::string_view drive, std::string_view directory, std::string_view name,
                     std::string_view extension)
{
    std::string path;
    path.reserve(drive.size() + directory.size() + name.size() + extension.size() + 3);
    if (!drive.empty()) {
        path += drive[0];
        path += ':';
    }
    // An empty directory adds nothing (no lone separator in front of the name).
    if (!directory.empty()) {
        path += directory;
        if (!IsSlash(directory.back()))
            path += '\\';
    }
    path += name;
    if (!extension.empty()) {
        if (extension[0] != '.')
            path += '.';
        path += extension;
    }
    if (path.size() > kMakePathLimit)
        path.resize(kMakePathLimit);
    return path;
}

void MakePath(char* out, size_t outSize, const char* drive, const char* directory, const char* name,
              const char* extension)
{
    auto view = [](const char* text) { return text ? std::string_view(text) : std::string_view(); };
    CopyPart(MakePath(view(drive), view(directory), view(name), view(extension)), out, outSize);
}

// ---- Other text operations ---------------------------------------------------------

std::vector<std::string> Tokenize(std::string_view text, std::string_view separators)
{
    bool isSeparator[256] = {};
    for (char c : separators)
        isSeparator[static_cast<unsigned char>(c)] = true;

    std::vector<std::string> tokens;
    size_t position = 0;
    while (true) {
        while (position < text.size() && isSeparator[static_cast<unsigned char>(text[position])])
            ++position;
        if (position >= text.size())
            break;
        const size_t start = position;
        while (position < text.size() && !isSeparator[static_cast<unsigned char>(text[position])])
            ++position;
        tokens.emplace_back(text.substr(start, position - start));
    }
    return tokens;
}

void ReplaceAll(std::string& text, std::string_view search, std::string_view replacement)
{
    // An empty search text would match everywhere without advancing.
    if (search.empty())
        return;
    size_t position = 0;
    while ((position = text.find(search, position)) != std::string::npos) {
        text.replace(position, search.size(), replacement);
        position += replacement.size();
    }
}

namespace {

struct XmlEntity {
    char character;
    std::string_view entity;
};

constexpr XmlEntity kXmlEntities[] = {
    {'&', "&amp;"}, {'<', "&lt;"}, {'>', "&gt;"}, {'"', "&quot;"}, {'\'', "&apos;"},
};

} // namespace

std::string XmlEscape(std::string_view text)
{
    std::string result;
    result.reserve(text.size());
    for (char c : text) {
        bool escaped = false;
        for (const XmlEntity& e : kXmlEntities) {
            if (c == e.character) {
                result += e.entity;
                escaped = true;
                break;
            }
        }
        if (!escaped)
            result += c;
    }
    return result;
}

std::string XmlUnescape(std::string_view text)
{
    std::string result;
    result.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        bool decoded = false;
        if (text[i] == '&') {
            for (const XmlEntity& e : kXmlEntities) {
                if (text.compare(i, e.entity.size(), e.entity) == 0) {
                    result += e.character;
                    i += e.entity.size();
                    decoded = true;
                    break;
                }
            }
        }
        if (!decoded)
            result += text[i++];
    }
    return result;
}

// ---- Date and time parsing ---------------------------------------------------------
//
// Our own strptime: the C library's differs from what the system expects in %z, %Z, %y
// and %p, and depends on the locale.

namespace {

constexpr const char* kDayNames[7] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday",
                                      "Saturday"};
constexpr const char* kMonthNames[12] = {"January", "February", "March",     "April",   "May",      "June",
                                         "July",    "August",   "September", "October", "November", "December"};

// Year parts seen so far, so that %C and %y combine in either order.
struct DateParseState {
    int century = -1;
    int yearInCentury = -1;
};

bool MatchesNoCase(const char* text, const char* word, size_t length)
{
    for (size_t i = 0; i < length; ++i) {
        if (text[i] == '\0' || LowerAscii(static_cast<unsigned char>(text[i])) !=
                                   LowerAscii(static_cast<unsigned char>(word[i])))
            return false;
    }
    return true;
}

// Full English name or its three-letter form, without regard to case; the full name
// wins when both match. Answers the position behind the name, or null.
const char* ParseName(const char* text, const char* const* names, int count, int& index)
{
    for (int i = 0; i < count; ++i) {
        const size_t length = std::strlen(names[i]);
        if (MatchesNoCase(text, names[i], length)) {
            index = i;
            return text + length;
        }
    }
    for (int i = 0; i < count; ++i) {
        if (MatchesNoCase(text, names[i], 3)) {
            index = i;
            return text + 3;
        }
    }
    return nullptr;
}

int DigitCount(int upper)
{
    int digits = 1;
    while (upper >= 10) {
        upper /= 10;
        ++digits;
    }
    return digits;
}

// Reads a number of at most as many digits as the upper bound has; at least one digit,
// and the value within [lower, upper].
const char* ParseNumber(const char* text, int lower, int upper, int& value)
{
    if (!IsDigit(*text))
        return nullptr;
    const int maxDigits = DigitCount(upper);
    int result = 0;
    int digits = 0;
    while (digits < maxDigits && IsDigit(*text)) {
        result = result * 10 + (*text - '0');
        ++text;
        ++digits;
    }
    if (result < lower || result > upper)
        return nullptr;
    value = result;
    return text;
}

const char* SkipSpace(const char* text)
{
    while (IsSpace(*text))
        ++text;
    return text;
}

void StoreYear(DateParseState& state, struct tm* time)
{
    int year;
    if (state.century >= 0)
        year = state.century * 100 + (state.yearInCentury >= 0 ? state.yearInCentury : 0);
    else
        year = state.yearInCentury + (state.yearInCentury < 69 ? 2000 : 1900);
    time->tm_year = year - 1900;
}

// Exactly two digits.
const char* ParseTwoDigits(const char* text, int& value)
{
    if (!IsDigit(text[0]) || !IsDigit(text[1]))
        return nullptr;
    value = (text[0] - '0') * 10 + (text[1] - '0');
    return text + 2;
}

// Time zone of %z: +hh, +hhmm, +hh:mm (either sign), GMT, UT, Z, a military zone
// letter or a North American zone name. The offset is checked but not stored.
const char* ParseZone(const char* text, struct tm* time)
{
    if (*text == '+' || *text == '-') {
        int hours = 0;
        if (!(text = ParseTwoDigits(text + 1, hours)))
            return nullptr;
        if (*text == ':' || IsDigit(*text)) {
            int minutes = 0;
            if (!(text = ParseTwoDigits(*text == ':' ? text + 1 : text, minutes)) || minutes >= 60)
                return nullptr;
        }
        if (IsDigit(*text))
            return nullptr;
        time->tm_isdst = 0;
        return text;
    }
    if (std::strncmp(text, "GMT", 3) == 0) {
        time->tm_isdst = 0;
        return text + 3;
    }
    // "UT": a following C is left for the rest of the format.
    if (std::strncmp(text, "UT", 2) == 0) {
        time->tm_isdst = 0;
        return text + 2;
    }
    // EST, CST, MST, PST leave the daylight-saving flag; EDT, CDT, MDT, PDT set it.
    if (text[0] != '\0' && std::strchr("ECMP", text[0]) && (text[1] == 'S' || text[1] == 'D') &&
        text[2] == 'T') {
        if (text[1] == 'D')
            time->tm_isdst = 1;
        return text + 3;
    }
    if (*text == 'Z') {
        time->tm_isdst = 0;
        return text + 1;
    }
    // Military zone letters A-I and L-Y leave the flag as it is.
    if ((*text >= 'A' && *text <= 'I') || (*text >= 'L' && *text <= 'Y'))
        return text + 1;
    return nullptr;
}

const char* ParseWithFormat(const char* text, const char* format, struct tm* time, DateParseState& state);

const char* ParseConversion(const char* text, char conversion, struct tm* time, DateParseState& state)
{
    int value = 0;
    switch (conversion) {
    case '%':
        return *text == '%' ? text + 1 : nullptr;
    case 'a':
    case 'A':
        if ((text = ParseName(text, kDayNames, 7, value)))
            time->tm_wday = value;
        return text;
    case 'b':
    case 'B':
    case 'h':
        if ((text = ParseName(text, kMonthNames, 12, value)))
            time->tm_mon = value;
        return text;
    case 'c':
        return ParseWithFormat(text, "%x %X", time, state);
    case 'C':
        if ((text = ParseNumber(text, 0, 99, value))) {
            state.century = value;
            StoreYear(state, time);
        }
        return text;
    case 'd':
    case 'e':
        if ((text = ParseNumber(text, 1, 31, value)))
            time->tm_mday = value;
        return text;
    case 'D':
    case 'x':
        return ParseWithFormat(text, "%m/%d/%y", time, state);
    case 'F':
        return ParseWithFormat(text, "%Y-%m-%d", time, state);
    case 'H':
    case 'k':
        if ((text = ParseNumber(text, 0, 23, value)))
            time->tm_hour = value;
        return text;
    case 'I':
    case 'l':
        if ((text = ParseNumber(text, 1, 12, value)))
            time->tm_hour = value == 12 ? 0 : value;
        return text;
    case 'j':
        if ((text = ParseNumber(text, 1, 366, value)))
            time->tm_yday = value - 1;
        return text;
    case 'm':
        if ((text = ParseNumber(text, 1, 12, value)))
            time->tm_mon = value - 1;
        return text;
    case 'M':
        if ((text = ParseNumber(text, 0, 59, value)))
            time->tm_min = value;
        return text;
    case 'n':
    case 't':
        return SkipSpace(text);
    case 'p': {
        const bool am = MatchesNoCase(text, "AM", 2);
        const bool pm = !am && MatchesNoCase(text, "PM", 2);
        if (!am && !pm)
            return nullptr;
        if (time->tm_hour > 11)
            return nullptr;
        if (pm)
            time->tm_hour += 12;
        return text + 2;
    }
    case 'r':
        return ParseWithFormat(text, "%I:%M:%S %p", time, state);
    case 'R':
        return ParseWithFormat(text, "%H:%M", time, state);
    case 'S':
        if ((text = ParseNumber(text, 0, 61, value)))
            time->tm_sec = value;
        return text;
    case 'T':
    case 'X':
        return ParseWithFormat(text, "%H:%M:%S", time, state);
    case 'U':
    case 'W':
        return ParseNumber(text, 0, 53, value);
    case 'V':
        return ParseNumber(text, 1, 53, value);
    case 'g':
        return ParseNumber(text, 0, 99, value);
    case 'G':
        while (IsDigit(*text))
            ++text;
        return text;
    case 'u':
        if ((text = ParseNumber(text, 1, 7, value)))
            time->tm_wday = value == 7 ? 0 : value;
        return text;
    case 'w':
        if ((text = ParseNumber(text, 0, 6, value)))
            time->tm_wday = value;
        return text;
    case 'y':
        if ((text = ParseNumber(text, 0, 99, value))) {
            state.yearInCentury = value;
            StoreYear(state, time);
        }
        return text;
    case 'Y':
        if ((text = ParseNumber(text, 0, 9999, value))) {
            time->tm_year = value - 1900;
            // A full year replaces any century and two-digit year seen before.
            state = DateParseState();
        }
        return text;
    case 'Z':
        if (std::strncmp(text, "GMT", 3) == 0) {
            time->tm_isdst = 0;
            return text + 3;
        }
        return text;
    case 'z':
        return ParseZone(text, time);
    default:
        return nullptr;
    }
}

const char* ParseWithFormat(const char* text, const char* format, struct tm* time, DateParseState& state)
{
    while (text && *format) {
        const char f = *format++;
        if (IsSpace(f)) {
            text = SkipSpace(text);
            continue;
        }
        if (f != '%') {
            if (*text != f)
                return nullptr;
            ++text;
            continue;
        }
        char conversion = *format;
        if (conversion == '\0')
            return nullptr;
        ++format;
        // The alternative-representation modifiers change nothing here.
        if (conversion == 'E' || conversion == 'O') {
            conversion = *format;
            if (conversion == '\0')
                return nullptr;
            ++format;
        }
        text = ParseConversion(text, conversion, time, state);
    }
    return text;
}

} // namespace

const char* ParseDateTime(const char* text, const char* format, struct tm* time)
{
    if (!text || !format || !time)
        return nullptr;
    DateParseState state;
    return ParseWithFormat(text, format, time, state);
}

} // namespace Orvane::Core
