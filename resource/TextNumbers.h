#pragma once
// Number conversions of the text readers (lookup tables, light profiles). They do what
// the C conversions atof and atoi do - leading blanks skipped, the longest numeric prefix
// converted, 0 when there is none - but never consult the process locale, so a reader
// gives the same table on every machine.

#include <cstdint>
#include <string_view>

namespace Orvane::OrvaneResource {

// atof: decimal numbers with an optional sign, fraction and exponent, and "inf",
// "infinity" and "nan" in any case. Values beyond the double range become infinities.
double TextToDouble(std::string_view text);
// atoi: an optional sign and decimal digits; a value beyond the 32-bit range is held at
// the nearest end of that range.
int32_t TextToInt(std::string_view text);

// Reads white-space separated numbers one after the other the way stream extraction
// does: each read skips white space and takes the longest number at the position. The
// first read that finds no number stops the scanner for good; every later read fails.
class NumberScanner {
public:
    explicit NumberScanner(std::string_view text) : m_text(text) {}

    // A decimal integer taken modulo 2^32 after an optional sign (so "-1" reads as
    // 4294967295); a value beyond 32 bits fails.
    bool ReadUnsigned(uint32_t& value);
    bool ReadDouble(double& value);

    bool Failed() const { return m_failed; }
    // True when only white space (or nothing) remains, or the scanner has stopped.
    bool AtEnd();

private:
    void SkipBlanks();

    std::string_view m_text;
    size_t m_position = 0;
    bool m_failed = false;
};

} // namespace Orvane::OrvaneResource
