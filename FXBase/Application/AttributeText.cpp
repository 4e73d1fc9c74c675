#include "FXBase/Application/AttributeText.h"

#include "Core/System/Stream.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace Orvane::FXBase {

namespace {

constexpr char kQuote = '"';
constexpr char kStoredQuote = static_cast<char>(0xA2);
constexpr std::string_view kQuoteEntity = "&quot;";

} // namespace

std::string EscapeQuotes(std::string_view text)
{
    std::string result;
    result.reserve(text.size());
    for (const char c : text) {
        if (c == kQuote)
            result += kQuoteEntity;
        else
            result += c;
    }
    return result;
}

std::string UnescapeQuotes(std::string_view text)
{
    std::string result;
    result.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        if (text.compare(i, kQuoteEntity.size(), kQuoteEntity) == 0) {
            result += kQuote;
            i += kQuoteEntity.size();
        } else {
            result += text[i++];
        }
    }
    return result;
}

void WriteAttributeText(Core::Stream& stream, std::string_view text)
{
    stream.WriteString(EscapeQuotes(text));
}

void StoreQuotes(std::string& text)
{
    for (char& c : text) {
        if (c == kQuote)
            c = kStoredQuote;
    }
}

void RestoreQuotes(std::string& text)
{
    for (char& c : text) {
        if (c == kStoredQuote)
            c = kQuote;
    }
}

int64_t ParseInt64Attribute(const char* text)
{
    if (!text)
        return 0;
    const long long value = std::strtoll(text, nullptr, 10);
    return static_cast<int64_t>(value);
}

int32_t ParseIntAttribute(const char* text)
{
    const int64_t value = ParseInt64Attribute(text);
    if (value > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (value < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

float ParseFloatAttribute(const char* text)
{
    if (!text)
        return 0.0f;
    const double value = std::strtod(text, nullptr);
    // Out-of-range doubles saturate to the float range instead of overflowing the conversion.
    if (std::isfinite(value)) {
        if (value > std::numeric_limits<float>::max())
            return std::numeric_limits<float>::infinity();
        if (value < -std::numeric_limits<float>::max())
            return -std::numeric_limits<float>::infinity();
    }
    return static_cast<float>(value);
}

uint32_t ParseFloatList(const char* text, float* out, uint32_t capacity)
{
    if (!text || !out)
        return 0;
    uint32_t count = 0;
    const char* p = text;
    while (*p && count < capacity) {
        while (*p == ',')
            ++p;
        if (!*p)
            break;
        const char* end = p;
        while (*end && *end != ',')
            ++end;
        out[count++] = ParseFloatAttribute(std::string(p, end).c_str());
        p = end;
    }
    return count;
}

} // namespace Orvane::FXBase
