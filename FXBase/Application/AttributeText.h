#pragma once
// Text of project-file attributes, shared by every writer and streaming reader of the
// document model.
//
// Attribute values stand in double quotes and are otherwise written as they are. Two
// codings keep a double quote inside a value from ending it early:
//   - names, exposure texts, class ids, link texts and display names carry "&quot;" in
//     place of each double quote (EscapeQuotes); the streaming readers turn it back
//     (UnescapeQuotes), the tree reader's XML library does so by itself;
//   - string property values carry the byte 0xA2 in place of each double quote
//     (StoreQuotes / RestoreQuotes), which stored projects rely on.
//
// The attribute number readers follow the C library's rules: leading blanks and a sign
// allowed, reading stops at the first character that does not belong to the number, and
// a text that does not begin with a number reads as 0.

#include <cstdint>
#include <string>
#include <string_view>

namespace Orvane::Core {
class Stream;
}

namespace Orvane::FXBase {

// Each '"' becomes "&quot;".
std::string EscapeQuotes(std::string_view text);
// Each "&quot;" becomes '"'; nothing else changes.
std::string UnescapeQuotes(std::string_view text);
// Writes the text with its quotes escaped, without the formatting buffer (any length).
void WriteAttributeText(Core::Stream& stream, std::string_view text);

// Each '"' byte becomes 0xA2, and back.
void StoreQuotes(std::string& text);
void RestoreQuotes(std::string& text);

// A decimal integer saturated to the 32-bit range; null reads as 0.
int32_t ParseIntAttribute(const char* text);
// A decimal integer in 64 bits (saturated); null reads as 0.
int64_t ParseInt64Attribute(const char* text);
// A decimal floating-point number read in double precision and rounded to a float.
float ParseFloatAttribute(const char* text);
// The comma-separated numbers of a list, in order, into at most `capacity` floats;
// answers how many were read. Empty fields give no number.
uint32_t ParseFloatList(const char* text, float* out, uint32_t capacity);

} // namespace Orvane::FXBase
