#include "FXBase/Property/PropertyString.h"

namespace Orvane::FXBase {

bool PropertyString::Create(const std::string& name, const std::string& defaultValue, std::string* member)
{
    SetName(name);
    SetDefaultValueText(defaultValue);
    m_text = defaultValue;
    m_boundString = member;
    return true;
}

void PropertyString::Evaluate(float, bool applyModifiers)
{
    if (!applyModifiers || !m_boundString || m_boundString == &m_text)
        return;
    *m_boundString = m_text;
}

void PropertyString::SetValueString(const std::string& text)
{
    // Each pair of consecutive carriage returns becomes one (three in a row become two).
    std::string result;
    result.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        result += text[i];
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\r')
            ++i;
    }
    m_text = std::move(result);
}

std::string& PropertyString::GetValue(std::string& out) const
{
    if (&out != &m_text)
        out = m_text;
    return out;
}

} // namespace Orvane::FXBase
