#include "resource/TextNumbers.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace Orvane::OrvaneResource {

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool StartsWithNoCase(std::string_view text, size_t at, std::string_view word)
{
    if (text.size() - at < word.size())
        return false;
    for (size_t i = 0; i < word.size(); ++i) {
        char c = text[at + i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != word[i])
            return false;
    }
    return true;
}

// Length of the decimal number at the position (sign, digits, fraction, exponent), 0
// when there is none.
size_t DecimalLength(std::string_view text, size_t at)
{
    size_t i = at;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    size_t digits = 0;
    while (i < text.size() && IsDigit(text[i])) {
        ++i;
        ++digits;
    }
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && IsDigit(text[i])) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        return 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-'))
            ++j;
        if (j < text.size() && IsDigit(text[j])) {
            while (j < text.size() && IsDigit(text[j]))
                ++j;
            i = j;
        }
    }
    return i - at;
}

// Converts the decimal number of the given length; the sign is handled here because
// from_chars takes no '+'.
double ConvertDecimal(std::string_view text, size_t at, size_t length)
{
    bool negative = false;
    if (text[at] == '+' || text[at] == '-') {
        negative = text[at] == '-';
        ++at;
        --length;
    }
    double value = 0.0;
    const char* first = text.data() + at;
    const auto result = std::from_chars(first, first + length, value, std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range) {
        // Too large or too small for a double: infinity or zero, as strtod gives.
        const std::string_view number(first, length);
        const size_t e = number.find_first_of("eE");
        const bool tiny = e != std::string_view::npos && e + 1 < number.size() && number[e + 1] == '-';
        value = tiny ? 0.0 : std::numeric_limits<double>::infinity();
    }
    return negative ? -value : value;
}

} // namespace

double TextToDouble(std::string_view text)
{
    size_t at = 0;
    while (at < text.size() && IsBlank(text[at]))
        ++at;
    const size_t length = DecimalLength(text, at);
    if (length != 0)
        return ConvertDecimal(text, at, length);
    size_t word = at;
    bool negative = false;
    if (word < text.size() && (text[word] == '+' || text[word] == '-')) {
        negative = text[word] == '-';
        ++word;
    }
    if (StartsWithNoCase(text, word, "inf"))
        return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    if (StartsWithNoCase(text, word, "nan"))
        return std::numeric_limits<double>::quiet_NaN();
    return 0.0;
}

int32_t TextToInt(std::string_view text)
{
    size_t at = 0;
    while (at < text.size() && IsBlank(text[at]))
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        negative = text[at] == '-';
        ++at;
    }
    int64_t value = 0;
    const int64_t limit = negative ? -static_cast<int64_t>(INT32_MIN) : INT32_MAX;
    while (at < text.size() && IsDigit(text[at])) {
        value = value * 10 + (text[at] - '0');
        if (value > limit)
            value = limit; // held: further digits cannot bring it back
        ++at;
    }
    return static_cast<int32_t>(negative ? -value : value);
}

void NumberScanner::SkipBlanks()
{
    while (m_position < m_text.size() && IsBlank(m_text[m_position]))
        ++m_position;
}

bool NumberScanner::AtEnd()
{
    if (m_failed)
        return true;
    SkipBlanks();
    return m_position >= m_text.size();
}

bool NumberScanner::ReadUnsigned(uint32_t& value)
{
    if (m_failed)
        return false;
    SkipBlanks();
    size_t i = m_position;
    bool negative = false;
    if (i < m_text.size() && (m_text[i] == '+' || m_text[i] == '-')) {
        negative = m_text[i] == '-';
        ++i;
    }
    uint64_t number = 0;
    size_t digits = 0;
    while (i < m_text.size() && IsDigit(m_text[i])) {
        number = number * 10 + static_cast<uint64_t>(m_text[i] - '0');
        if (number > UINT32_MAX) {
            m_failed = true;
            return false;
        }
        ++i;
        ++digits;
    }
    if (digits == 0) {
        m_failed = true;
        return false;
    }
    m_position = i;
    value = static_cast<uint32_t>(negative ? (0u - number) : number);
    return true;
}

bool NumberScanner::ReadDouble(double& value)
{
    if (m_failed)
        return false;
    SkipBlanks();
    const size_t length = DecimalLength(m_text, m_position);
    if (length == 0) {
        m_failed = true;
        return false;
    }
    value = ConvertDecimal(m_text, m_position, length);
    m_position += length;
    return true;
}

} // namespace Orvane::OrvaneResource
