#pragma once
// Tokenizers that split a text into tokens separated by runs of separator
// characters. Readers create one per line or per value list and pull the tokens
// one by one.
//
//   Core::Tokenizer  narrow text, any number of separator characters
//   Core::WTokenizer wide text (std::wstring), any number of separator characters
//   Core::CharTokenizer narrow text, one separator byte
//
// Runs of separators count as one; leading and trailing separators give no empty
// tokens. Wide separators are compared as whole characters, so a character that
// only shares its low byte with a separator is an ordinary character.

#include <cstddef>
#include <string>
#include <vector>

namespace Orvane::Core {

template <class CharT>
class BasicTokenizer {
public:
    using String = std::basic_string<CharT>;

    BasicTokenizer();
    BasicTokenizer(const String& text, const String& separators);
    ~BasicTokenizer();

    // Copies the text and adds every character of separators to the set. Neither
    // clears the set nor resets the position.
    void Init(const String& text, const String& separators);

    // The next token (true), or false when only separators (or nothing) remain.
    // The output is emptied first in both cases.
    bool Next(String& token);

    // The next token together with the separator text that follows it. A run of
    // two or more separators answers an empty token with the run less its first
    // character (which went out behind the previous token). The pairs handed out
    // spell the text again, less a single leading separator.
    bool NextWithDelimiter(String& token, String& delimiter);

    // The rest of the text from the next token on; the position does not change.
    String GetRemainder() const;

    // Rewinds and answers the first token (empty when there is none).
    String First();

    // Rewinds and appends every token to the list, after what it already holds.
    void TokenizeAll(std::vector<String>& list);

private:
    bool IsSeparator(CharT c) const;

    String m_text;
    bool m_separators[256];   // characters below 256, by value
    String m_wideSeparators;  // wide separators of 256 and above (never used for narrow text)
    std::size_t m_position;
};

using Tokenizer = BasicTokenizer<char>;
using WTokenizer = BasicTokenizer<wchar_t>;

extern template class BasicTokenizer<char>;
extern template class BasicTokenizer<wchar_t>;

// Splits a narrow text at one separator byte: the first byte of the separator
// string (0 when that string is empty, so the whole text is one token).
class CharTokenizer {
public:
    CharTokenizer();
    CharTokenizer(const std::string& text, const std::string& separator);
    ~CharTokenizer();

    // Replaces the text and the separator; the position is not reset.
    void Init(const std::string& text, const std::string& separator);

    bool Next(std::string& token);

    // The rest of the text from the next separator byte on, that separator
    // included; empty when no separator follows. The position does not change.
    std::string GetRemainder() const;

    std::string First();
    void TokenizeAll(std::vector<std::string>& list);

private:
    std::string m_text;
    char m_separator;
    std::size_t m_position;
};

} // namespace Orvane::Core
