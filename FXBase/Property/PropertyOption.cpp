#include "FXBase/Property/PropertyOption.h"

namespace Orvane::FXBase {

PropertyOption::PropertyOption(int32_t value, const std::string& label) : m_value(value), m_label(label) {}

PropertyOptionList::~PropertyOptionList()
{
    Clear();
}

void PropertyOptionList::Add(const PropertyOption& option)
{
    if (m_count >= m_capacity) {
        // The option may live in the current storage: copy it before that is freed.
        const PropertyOption copy = option;
        Reserve(m_capacity == 0 ? 16u : m_capacity * 2u);
        m_entries[m_count++] = copy;
        return;
    }
    m_entries[m_count++] = option;
}

void PropertyOptionList::Reserve(uint32_t n)
{
    PropertyOption* entries = n ? new PropertyOption[n] : nullptr;
    const uint32_t keep = m_count < n ? m_count : n;
    for (uint32_t i = 0; i < keep; ++i)
        entries[i] = m_entries[i];
    Clear();
    m_entries = entries;
    m_count = keep;
    m_capacity = n;
    m_notOwned = 0;
}

void PropertyOptionList::Clear()
{
    if (m_notOwned == 0)
        delete[] m_entries;
    m_entries = nullptr;
    m_notOwned = 0;
    // Without storage there are no entries: a later Add must allocate rather than write
    // through a null pointer.
    m_count = 0;
    m_capacity = 0;
}

} // namespace Orvane::FXBase
