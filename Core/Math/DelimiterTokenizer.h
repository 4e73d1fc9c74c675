#pragma once
// Splits one line of text at a single delimiter character and hands out the fields
// one by one as NUL-terminated strings, without allocating per field. Fields are
// terminated in place in a work copy of the line, so the line itself is never
// modified and every field stays valid until the tokenizer is destroyed.
//
// Runs of delimiters count as one; leading and trailing delimiters give no empty
// fields. An empty delimiter string makes the delimiter the 0 byte, so the whole
// line is one field.

#include <cstddef>
#include <string>

namespace Orvane::Core {

class DelimiterTokenizer {
public:
    DelimiterTokenizer(const std::string& text, const std::string& delimiter);
    ~DelimiterTokenizer();

    DelimiterTokenizer(const DelimiterTokenizer&) = delete;
    DelimiterTokenizer& operator=(const DelimiterTokenizer&) = delete;

    // True and the next field, or false at the end with the field set to null.
    bool NextToken(const char*& token);

private:
    std::string m_text;
    std::string m_workCopy; // the text followed by three spaces
    char m_delimiter;
    std::size_t m_position;
    std::size_t m_length;
};

} // namespace Orvane::Core
