#include "Core/System/Tokenizer.h"

#include <cstring>
#include <type_traits>

namespace Orvane::Core {

// ---------------------------------------------------------------------------
// BasicTokenizer

template <class CharT>
BasicTokenizer<CharT>::BasicTokenizer()
    : m_position(0)
{
    std::memset(m_separators, 0, sizeof(m_separators));
}

template <class CharT>
BasicTokenizer<CharT>::BasicTokenizer(const String& text, const String& separators)
    : BasicTokenizer()
{
    Init(text, separators);
}

template <class CharT>
BasicTokenizer<CharT>::~BasicTokenizer() = default;

template <class CharT>
void BasicTokenizer<CharT>::Init(const String& text, const String& separators)
{
    m_text = text;
    for (CharT c : separators) {
        const auto code = static_cast<std::make_unsigned_t<CharT>>(c);
        if (code < 256)
            m_separators[code] = true;
        else if (m_wideSeparators.find(c) == String::npos)
            m_wideSeparators.push_back(c);
    }
}

template <class CharT>
bool BasicTokenizer<CharT>::IsSeparator(CharT c) const
{
    const auto code = static_cast<std::make_unsigned_t<CharT>>(c);
    if (code < 256)
        return m_separators[code];
    return m_wideSeparators.find(c) != String::npos;
}

template <class CharT>
bool BasicTokenizer<CharT>::Next(String& token)
{
    token.clear();
    const std::size_t length = m_text.size();
    while (m_position < length && IsSeparator(m_text[m_position]))
        ++m_position;
    if (m_position >= length)
        return false;
    const std::size_t start = m_position;
    while (m_position < length && !IsSeparator(m_text[m_position]))
        ++m_position;
    token.assign(m_text, start, m_position - start);
    return true;
}

template <class CharT>
bool BasicTokenizer<CharT>::NextWithDelimiter(String& token, String& delimiter)
{
    token.clear();
    delimiter.clear();
    const std::size_t length = m_text.size();
    const std::size_t runStart = m_position;
    while (m_position < length && IsSeparator(m_text[m_position]))
        ++m_position;
    const std::size_t runLength = m_position - runStart;
    if (runLength >= 2) {
        // The first separator of the run went out behind the previous token.
        delimiter.assign(m_text, runStart + 1, runLength - 1);
        return true;
    }
    if (m_position >= length)
        return false;
    const std::size_t start = m_position;
    while (m_position < length && !IsSeparator(m_text[m_position]))
        ++m_position;
    token.assign(m_text, start, m_position - start);
    if (m_position < length)
        delimiter.assign(1, m_text[m_position]);
    return true;
}

template <class CharT>
typename BasicTokenizer<CharT>::String BasicTokenizer<CharT>::GetRemainder() const
{
    std::size_t pos = m_position;
    while (pos < m_text.size() && IsSeparator(m_text[pos]))
        ++pos;
    if (pos >= m_text.size())
        return String();
    return m_text.substr(pos);
}

template <class CharT>
typename BasicTokenizer<CharT>::String BasicTokenizer<CharT>::First()
{
    m_position = 0;
    String token;
    Next(token);
    return token;
}

template <class CharT>
void BasicTokenizer<CharT>::TokenizeAll(std::vector<String>& list)
{
    m_position = 0;
    String token;
    while (Next(token))
        list.push_back(token);
}

template class BasicTokenizer<char>;
template class BasicTokenizer<wchar_t>;

// ---------------------------------------------------------------------------
// CharTokenizer

CharTokenizer::CharTokenizer()
    : m_separator(0)
    , m_position(0)
{
}

CharTokenizer::CharTokenizer(const std::string& text, const std::string& separator)
    : m_text(text)
    , m_separator(separator.empty() ? '\0' : separator[0])
    , m_position(0)
{
}

CharTokenizer::~CharTokenizer() = default;

void CharTokenizer::Init(const std::string& text, const std::string& separator)
{
    m_text = text;
    m_separator = separator.empty() ? '\0' : separator[0];
}

bool CharTokenizer::Next(std::string& token)
{
    token.clear();
    const std::size_t length = m_text.size();
    while (m_position < length && m_text[m_position] == m_separator)
        ++m_position;
    if (m_position >= length)
        return false;
    const std::size_t start = m_position;
    while (m_position < length && m_text[m_position] != m_separator)
        ++m_position;
    token.assign(m_text, start, m_position - start);
    return true;
}

std::string CharTokenizer::GetRemainder() const
{
    const std::size_t pos = m_text.find(m_separator, m_position);
    if (pos == std::string::npos)
        return std::string();
    return m_text.substr(pos);
}

std::string CharTokenizer::First()
{
    m_position = 0;
    std::string token;
    Next(token);
    return token;
}

void CharTokenizer::TokenizeAll(std::vector<std::string>& list)
{
    m_position = 0;
    std::string token;
    while (Next(token))
        list.push_back(token);
}

} // namespace Orvane::Core
