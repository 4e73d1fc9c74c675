#pragma once
// How wide text travels in the 8-bit string of a string property.
//
// Text whose UTF-16 code units are all below 128 is stored as plain bytes. Otherwise the
// whole text is marked: the byte 0xFE followed by every UTF-16 code unit as four
// lower-case hexadecimal digits. Plain strings that come from stored projects are
// Windows-1252 text.
//
// Wide strings here hold one character per element (UTF-32 where wchar_t has 32 bits):
// characters beyond U+FFFF are stored as their two UTF-16 surrogate units and joined again
// when decoded.

#include <string>

namespace Orvane::FXBase {

// The stored form of the wide text. An empty text gives an empty string.
void EncodeWideString(std::string& out, const std::wstring& text);

// The wide text of a stored string. A marked string decodes every complete group of four
// hexadecimal digits (other characters count 0; an incomplete last group is ignored) and
// ends with one zero character that is part of the length. Any other string is read as
// Windows-1252 up to its first zero byte.
void DecodeStringToWide(std::wstring& out, const std::string& text);

} // namespace Orvane::FXBase
