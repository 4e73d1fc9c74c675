#include "Core/System/StringUtils.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdint>
#include <cstring>
#include <ctime>

namespace Orvane::Core {
namespace {

// ---- Formatting and substrings ---------------------------------------------------

TEST(StringUtilsTest, FormatStringPrintsAndTruncatesAtItsLimit)
{
    EXPECT_EQ(FormatString("%s(%d): %s", "System\\Window", 80, "x"), "System\\Window(80): x");
    // 64-bit hexadecimal: lower case, no leading zeros.
    EXPECT_EQ(FormatString("%" PRIx64, static_cast<uint64_t>(0x1234abcdef0ULL)), "1234abcdef0");
    EXPECT_EQ(FormatString("%x_%x ", 0x1fu, 0u), "1f_0 ");

    const std::string longText(20000, 'q');
    const std::string result = FormatString("<%s>", longText.c_str());
    ASSERT_EQ(result.size(), kFormatStringLimit);
    EXPECT_EQ(result[0], '<');
    EXPECT_EQ(result.back(), 'q');
}

TEST(StringUtilsTest, Substrings)
{
    struct Case {
        const char* text;
        size_t start, count;
        const char* expected;
    };
    const Case mids[] = {
        {"abcdef", 4, 10, "ef"}, {"abcdef", 0, 3, "abc"}, {"abcdef", 6, 2, ""},
        {"abcdef", 9, 2, ""},    // start beyond the end
        {"", 0, 1, ""},
    };
    for (const Case& c : mids) {
        SCOPED_TRACE(std::string(c.text) + " from " + std::to_string(c.start));
        EXPECT_EQ(Mid(c.text, c.start, c.count), c.expected);
    }
    EXPECT_EQ(WMid(L"abcdef", 4, 10), L"ef");
    EXPECT_EQ(WMid(L"abc", 7, 1), L"");

    EXPECT_EQ(Right("abc", 5), "abc");
    EXPECT_EQ(Right("abc", 2), "bc");
    EXPECT_EQ(Right("abc", 0), "");
    EXPECT_EQ(Left("abc", 5), "abc");
    EXPECT_EQ(Left("abc", 2), "ab");
}

TEST(StringUtilsTest, FloatToString)
{
    struct Case {
        float value;
        int decimals;
        const char* expected;
    };
    const Case cases[] = {
        {2.5f, 3, "2.500"}, {1.75f, 0, "2"}, {-0.125f, 2, "-0.12"}, {3.0f, 1, "3.0"}, {0.1f, 6, "0.100000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(FloatToString(c.value, c.decimals), c.expected);
    }
}

// ---- Comparison and case -----------------------------------------------------------

int Sign(int v)
{
    return (v > 0) - (v < 0);
}

TEST(StringUtilsTest, Comparisons)
{
    EXPECT_EQ(StrCmp("abc", "abd"), -1);
    EXPECT_EQ(StrCmp("abd", "abc"), 1);
    EXPECT_EQ(StrCmp("abc", "abc"), 0);
    EXPECT_EQ(StrCmp("ab", "abc"), -1);
    EXPECT_EQ(StrCmp("\xc3\xa9", "z"), 1); // a byte above 127 sorts after every ASCII byte
    EXPECT_EQ(StrCmp("~", "\x80"), -1);

    struct Case {
        const char* a;
        const char* b;
        size_t n;
        int sign;
    };
    const Case nicmp[] = {
        {"Hello", "HELP", 3, 0}, {"Hello", "HELP", 4, -1}, {"Hello", "HELP", 0, 0},
        {"abc", "ABC", 10, 0},   {"ab", "ABC", 3, -1},     {"[", "a", 1, -1}, // '[' is below 'a', above 'A'
    };
    for (const Case& c : nicmp) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b + " / " + std::to_string(c.n));
        EXPECT_EQ(Sign(StrNICmp(c.a, c.b, c.n)), c.sign);
    }
    EXPECT_EQ(StrNICmp("Hello", "HELP", 4), 'l' - 'p');

    EXPECT_EQ(StrICmp("Segoe UI", "segoe ui"), 0);
    EXPECT_LT(StrICmp("abc", "ABD"), 0);
    EXPECT_GT(StrICmp("abcd", "ABC"), 0);
    EXPECT_EQ(StrNCmp("abcx", "abcy", 3), 0);
    EXPECT_LT(StrNCmp("abcx", "abcy", 4), 0);
    EXPECT_NE(StrNCmp("abc", "ABC", 3), 0);
}

TEST(StringUtilsTest, CaseConversionTouchesOnlyAscii)
{
    EXPECT_EQ(ToLower("AbC-Z@[\xc3\x89"), "abc-z@[\xc3\x89");
    EXPECT_EQ(ToUpper("abz{`\xc3\xa9"), "ABZ{`\xc3\xa9");
}

// ---- Paths -------------------------------------------------------------------------

TEST(StringUtilsTest, SplitPath)
{
    struct Case {
        const char* path;
        const char* drive;
        const char* directory;
        const char* name;
        const char* extension;
    };
    const Case cases[] = {
        {"C:\\media\\clip.final.mov", "C:", "\\media\\", "clip.final", ".mov"},
        {".hidden", "", "", "", ".hidden"},
        {"a/b", "", "a/", "b", ""},
        {"D:stream:x", "D:", "", "stream", ":x"},
        {"http://host/a.html", "", "", "http", "://host/a.html"},
        {"dir.v2\\file", "", "dir.v2\\", "file", ""},
        {"C:\\dir\\", "C:", "\\dir\\", "", ""},
        {"a\\b/c.d.e", "", "a\\b/", "c.d", ".e"},
        {"", "", "", "", ""},
        {"x", "", "", "x", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::string drive = "?", directory = "?", name = "?", extension = "?";
        SplitPath(c.path, drive, directory, name, extension);
        EXPECT_EQ(drive, c.drive);
        EXPECT_EQ(directory, c.directory);
        EXPECT_EQ(name, c.name);
        EXPECT_EQ(extension, c.extension);
        EXPECT_EQ(GetDrive(c.path), c.drive);
        EXPECT_EQ(GetDirectory(c.path), c.directory);
        EXPECT_EQ(GetExtension(c.path), c.extension);
        EXPECT_EQ(GetFileName(c.path), std::string(c.name) + c.extension);

        // The buffer form splits the same way, whichever outputs are wanted.
        char b1[64], b2[64], b3[64], b4[64];
        SplitPath(c.path, b1, sizeof(b1), b2, sizeof(b2), b3, sizeof(b3), b4, sizeof(b4));
        EXPECT_STREQ(b1, c.drive);
        EXPECT_STREQ(b2, c.directory);
        EXPECT_STREQ(b3, c.name);
        EXPECT_STREQ(b4, c.extension);
        char only[64];
        SplitPath(c.path, nullptr, 0, nullptr, 0, only, sizeof(only), nullptr, 0);
        EXPECT_STREQ(only, c.name);
    }
}

TEST(StringUtilsTest, SplitPathIntoSmallBuffersCutsEachPart)
{
    char drive[3], directory[4], name[5], extension[2];
    std::memset(directory, 'X', sizeof(directory));
    SplitPath("C:\\media\\clip.final.mov", drive, sizeof(drive), directory, sizeof(directory), name, sizeof(name),
              extension, sizeof(extension));
    EXPECT_STREQ(drive, "C:");
    EXPECT_STREQ(directory, "\\me");
    EXPECT_STREQ(name, "clip");
    EXPECT_STREQ(extension, ".");
}

TEST(StringUtilsTest, PathsWithoutDrive)
{
    EXPECT_EQ(GetPathWithoutDrive("C:\\media\\clip.mov"), "media\\clip.mov");
    EXPECT_EQ(GetPathWithoutDrive("\\/x/y.z"), "x/y.z");
    EXPECT_EQ(GetPathWithoutDrive("clip.mov"), "clip.mov");
}

TEST(StringUtilsTest, MakePath)
{
    struct Case {
        const char* drive;
        const char* directory;
        const char* name;
        const char* extension;
        const char* expected;
    };
    const Case cases[] = {
        {"C:", "dir", "f", "txt", "C:dir\\f.txt"},
        {"C", "\\media\\", "clip.final", ".mov", "C:\\media\\clip.final.mov"},
        {"", "a/", "b", "", "a/b"},
        {"", "", "f", "txt", "f.txt"},
        {"", "", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(MakePath(c.drive, c.directory, c.name, c.extension), c.expected);
        char buffer[64];
        MakePath(buffer, sizeof(buffer), c.drive, c.directory, c.name, c.extension);
        EXPECT_STREQ(buffer, c.expected);
    }
    // A split path joins back into the same path.
    std::string d, p, n, e;
    SplitPath("C:\\media\\clip.final.mov", d, p, n, e);
    EXPECT_EQ(MakePath(d, p, n, e), "C:\\media\\clip.final.mov");
}

TEST(StringUtilsTest, MakePathTruncatesAtItsLimit)
{
    const std::string longDirectory(3000, 'd');
    const std::string path = MakePath("C:", longDirectory, "name", "ext");
    ASSERT_EQ(path.size(), kMakePathLimit);
    EXPECT_EQ(path.substr(0, 3), "C:d");

    char small[8];
    MakePath(small, sizeof(small), "C:", "dir", "file", "txt");
    EXPECT_STREQ(small, "C:dir\\f");
    char big[4096];
    std::memset(big, 'X', sizeof(big));
    MakePath(big, sizeof(big), "C:", longDirectory.c_str(), "name", "ext");
    EXPECT_EQ(std::strlen(big), kMakePathLimit);
}

// ---- Other text operations ---------------------------------------------------------

TEST(StringUtilsTest, Tokenize)
{
    EXPECT_EQ(Tokenize("  a,,b ", " ,"), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(Tokenize("0 0 640 480", " "), (std::vector<std::string>{"0", "0", "640", "480"}));
    EXPECT_TRUE(Tokenize("", " ").empty());
    EXPECT_TRUE(Tokenize(" ,, ", " ,").empty());
    EXPECT_EQ(Tokenize("whole line", ""), (std::vector<std::string>{"whole line"}));
}

TEST(StringUtilsTest, ReplaceAll)
{
    struct Case {
        const char* text;
        const char* search;
        const char* replacement;
        const char* expected;
    };
    const Case cases[] = {
        {"aaaa", "aa", "a", "aa"},     // inserted text is not searched again
        {"a", "a", "aa", "aa"},        // a replacement containing the search text ends
        {"x.y.z", ".", "\\", "x\\y\\z"},
        {"abc", "", "x", "abc"},       // an empty search text changes nothing
        {"abc", "d", "x", "abc"},
        {"abcabc", "abc", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + std::string(" / ") + c.search);
        std::string text = c.text;
        ReplaceAll(text, c.search, c.replacement);
        EXPECT_EQ(text, c.expected);
    }
}

TEST(StringUtilsTest, XmlEscapeAndUnescape)
{
    struct Case {
        const char* text;
        const char* escaped;
    };
    const Case cases[] = {
        {"a<b & \"c\"", "a&lt;b &amp; &quot;c&quot;"},
        {"&lt;", "&amp;lt;"},
        {"<>&\"'", "&lt;&gt;&amp;&quot;&apos;"},
        {"plain", "plain"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(XmlEscape(c.text), c.escaped);
        EXPECT_EQ(XmlUnescape(c.escaped), c.text);
    }
    // Texts that are not one of the five entities stay as they are.
    EXPECT_EQ(XmlUnescape("a & b &amp &nbsp; &"), "a & b &amp &nbsp; &");
}

// ---- Date and time parsing ---------------------------------------------------------

std::tm Sentinel()
{
    std::tm t{};
    t.tm_sec = t.tm_min = t.tm_hour = t.tm_mday = t.tm_mon = t.tm_year = t.tm_wday = t.tm_yday = -7;
    t.tm_isdst = -7;
    return t;
}

TEST(StringUtilsTest, ParseDateTimeOfAFeedDate)
{
    const char* text = "Tue, 10 Jun 2003 04:00:00 GMT";
    std::tm t = Sentinel();
    const char* end = ParseDateTime(text, "%a, %d %b %Y %H:%M:%S", &t);
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(end, text + std::strlen("Tue, 10 Jun 2003 04:00:00"));
    EXPECT_STREQ(end, " GMT");
    EXPECT_EQ(t.tm_wday, 2);
    EXPECT_EQ(t.tm_mday, 10);
    EXPECT_EQ(t.tm_mon, 5);
    EXPECT_EQ(t.tm_year, 103);
    EXPECT_EQ(t.tm_hour, 4);
    EXPECT_EQ(t.tm_min, 0);
    EXPECT_EQ(t.tm_sec, 0);
    EXPECT_EQ(t.tm_yday, -7); // fields the format does not mention stay
    EXPECT_EQ(t.tm_isdst, -7);
}

// One conversion result per row: the text must be consumed to its end (or the parse
// must fail), and the listed field must hold the value.
enum Field { kSec, kMin, kHour, kMday, kMon, kYear, kWday, kYday, kIsDst, kNone };

int Get(const std::tm& t, Field f)
{
    switch (f) {
    case kSec: return t.tm_sec;
    case kMin: return t.tm_min;
    case kHour: return t.tm_hour;
    case kMday: return t.tm_mday;
    case kMon: return t.tm_mon;
    case kYear: return t.tm_year;
    case kWday: return t.tm_wday;
    case kYday: return t.tm_yday;
    case kIsDst: return t.tm_isdst;
    case kNone: return 0;
    }
    return 0;
}

struct DateCase {
    const char* text;
    const char* format;
    bool ok;
    Field field;
    int value;
};

TEST(StringUtilsTest, ParseDateTimeConversions)
{
    const DateCase cases[] = {
        // Names: full or three letters, any case.
        {"tuesday", "%A", true, kWday, 2},
        {"SAT", "%a", true, kWday, 6},
        {"Tues", "%a", false, kNone, 0}, // "Tue" matches, the "s" is left over
        {"september", "%B", true, kMon, 8},
        {"dec", "%h", true, kMon, 11},
        {"Foo", "%b", false, kNone, 0},
        // Numbers within bounds, at most as many digits as the bound has.
        {"31", "%d", true, kMday, 31},
        {"0", "%d", false, kNone, 0},
        {"32", "%e", false, kNone, 0},
        {"7", "%e", true, kMday, 7},
        {"23", "%H", true, kHour, 23},
        {"24", "%k", false, kNone, 0},
        {"12", "%I", true, kHour, 0},
        {"11", "%l", true, kHour, 11},
        {"13", "%I", false, kNone, 0},
        {"59", "%M", true, kMin, 59},
        {"60", "%M", false, kNone, 0},
        {"61", "%S", true, kSec, 61},
        {"62", "%S", false, kNone, 0},
        {"12", "%m", true, kMon, 11},
        {"13", "%m", false, kNone, 0},
        {"366", "%j", true, kYday, 365},
        {"367", "%j", false, kNone, 0},
        {"1999", "%Y", true, kYear, 99},
        {"0", "%Y", true, kYear, -1900},
        {"12345", "%Y", false, kNone, 0}, // four digits read, the fifth left over
        {"6", "%w", true, kWday, 6},
        {"7", "%w", false, kNone, 0},
        {"7", "%u", true, kWday, 0},
        {"1", "%u", true, kWday, 1},
        {"x", "%d", false, kNone, 0},
        // Two-digit years and centuries.
        {"69", "%y", true, kYear, 69},
        {"99", "%y", true, kYear, 99},
        {"00", "%y", true, kYear, 100},
        {"68", "%y", true, kYear, 168},
        {"19 05", "%C %y", true, kYear, 5},
        {"05 19", "%y %C", true, kYear, 5},
        {"21", "%C", true, kYear, 200},
        // AM and PM.
        {"1 PM", "%I %p", true, kHour, 13},
        {"12 am", "%I %p", true, kHour, 0},
        {"12 PM", "%I %p", true, kHour, 12},
        {"11 AM", "%H %p", true, kHour, 11},
        {"13 PM", "%H %p", false, kNone, 0},
        {"1 XM", "%I %p", false, kNone, 0},
        // Compound forms.
        {"06/10/03", "%D", true, kYear, 103},
        {"06/10/03", "%x", true, kMday, 10},
        {"2003-06-10", "%F", true, kMon, 5},
        {"04:05", "%R", true, kMin, 5},
        {"04:05:06", "%T", true, kSec, 6},
        {"04:05:06", "%X", true, kHour, 4},
        {"04:05:06 PM", "%r", true, kHour, 16},
        {"06/10/03 04:05:06", "%c", true, kSec, 6},
        // White space matches any amount, none included; ordinary characters exactly.
        {"10Jun", "%d %b", true, kMon, 5},
        {"10 \t\n Jun", "%d%n%b", true, kMon, 5},
        {"10  Jun", "%d%t%b", true, kMon, 5},
        {"10-Jun", "%d/%b", false, kNone, 0},
        {"100%", "%j%%", true, kYday, 99},
        // Modifiers and read-only conversions.
        {"03", "%Ey", true, kYear, 103},
        {"07", "%Od", true, kMday, 7},
        {"53", "%U", true, kYday, -7},
        {"54", "%W", false, kNone, 0},
        {"0", "%V", false, kNone, 0},
        {"99", "%g", true, kNone, 0},
        {"2003", "%G", true, kYear, -7},
        {"", "%Q", false, kNone, 0},
        {"x", "%", false, kNone, 0},
    };
    for (const DateCase& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\" with \"" + c.format + "\"");
        std::tm t = Sentinel();
        const char* end = ParseDateTime(c.text, c.format, &t);
        if (!c.ok) {
            // Parses that stop early leave text behind: those count as failures here.
            EXPECT_TRUE(end == nullptr || *end != '\0');
            continue;
        }
        ASSERT_NE(end, nullptr);
        EXPECT_EQ(*end, '\0');
        if (c.field != kNone) {
            EXPECT_EQ(Get(t, c.field), c.value);
        }
    }
}

TEST(StringUtilsTest, ParseDateTimeFailuresAnswerNull)
{
    std::tm t = Sentinel();
    EXPECT_EQ(ParseDateTime("13 PM", "%H %p", &t), nullptr);
    EXPECT_EQ(t.tm_hour, 13); // what was stored before the failure stays
    EXPECT_EQ(ParseDateTime("Tues", "%a!", &t), nullptr);
    EXPECT_EQ(ParseDateTime("10-Jun", "%d/%b", &t), nullptr);
    EXPECT_EQ(ParseDateTime("", "%d", &t), nullptr);
}

TEST(StringUtilsTest, ParseDateTimeZones)
{
    struct Case {
        const char* text;
        const char* format;
        bool ok;
        int isdst;        // expected flag (the caller set 5)
        const char* rest; // text left behind
    };
    const Case cases[] = {
        {"+0130", "%z", true, 0, ""},
        {"-05:00", "%z", true, 0, ""},
        {"+01", "%z", true, 0, ""},
        {"Z", "%z", true, 0, ""},
        {"GMT", "%z", true, 0, ""},
        {"UTC", "%z", true, 0, "C"},
        {"UTC", "%zC", true, 0, ""},
        {"EST", "%z", true, 5, ""},
        {"PST", "%z", true, 5, ""},
        {"EDT", "%z", true, 1, ""},
        {"CDT", "%z", true, 1, ""},
        {"A", "%z", true, 5, ""},
        {"Y", "%z", true, 5, ""},
        {"+0160", "%z", false, 0, nullptr},
        {"+01:60", "%z", false, 0, nullptr},
        {"+013", "%z", false, 0, nullptr},
        {"+01300", "%z", false, 0, nullptr},
        {"+1", "%z", false, 0, nullptr},
        {"0130", "%z", false, 0, nullptr},
        {"J", "%z", false, 0, nullptr},
        {"K", "%z", false, 0, nullptr},
        {"est", "%z", false, 0, nullptr},
        {"", "%z", false, 0, nullptr},
        // %Z takes GMT only and otherwise consumes nothing.
        {"GMT", "%Z", true, 0, ""},
        {"CET", "%Z", true, 5, "CET"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\" with \"" + c.format + "\"");
        std::tm t{};
        t.tm_isdst = 5;
        const char* end = ParseDateTime(c.text, c.format, &t);
        if (!c.ok) {
            EXPECT_EQ(end, nullptr);
            continue;
        }
        ASSERT_NE(end, nullptr);
        EXPECT_STREQ(end, c.rest);
        EXPECT_EQ(t.tm_isdst, c.isdst);
    }
}

} // namespace
} // namespace Orvane::Core
