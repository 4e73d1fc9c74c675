#include "Core/Math/DelimiterTokenizer.h"

namespace Orvane::Core {

DelimiterTokenizer::DelimiterTokenizer(const std::string& text, const std::string& delimiter)
    : m_text(text)
    , m_workCopy(text + "   ")
    , m_delimiter(delimiter.empty() ? '\0' : delimiter[0])
    , m_position(0)
    , m_length(text.size())
{
}

DelimiterTokenizer::~DelimiterTokenizer() = default;

bool DelimiterTokenizer::NextToken(const char*& token)
{
    token = nullptr;
    while (m_position < m_length && m_text[m_position] == m_delimiter)
        ++m_position;
    if (m_position >= m_length)
        return false;
    const std::size_t start = m_position;
    while (m_position < m_length && m_text[m_position] != m_delimiter)
        ++m_position;
    // Terminate the field in the work copy: on the delimiter that ended it, or on
    // the first of the trailing spaces.
    m_workCopy[m_position] = '\0';
    token = m_workCopy.data() + start;
    return true;
}

} // namespace Orvane::Core
