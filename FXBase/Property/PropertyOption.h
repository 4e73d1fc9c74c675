#pragma once
// Option lists: how a node turns an integer number property into an enumeration. The
// property stores only the chosen integer; the owning node produces the choices on
// demand, appending one PropertyOption per choice to the list of a property-info request
// of kind 2.

#include <cstdint>
#include <string>

namespace Orvane::FXBase {

class PropertyOption {
public:
    PropertyOption() = default;
    // An option with an empty name.
    PropertyOption(int32_t value, const std::string& label);

    int32_t m_value = 0;
    std::string m_name;  // internal name; empty in every option nodes produce
    std::string m_label; // text shown for the choice
};

// A growable list of options: room for 16 at the first Add, then doubling. Entries are
// copied in, in the order they are added.
class PropertyOptionList {
public:
    PropertyOptionList() = default;
    ~PropertyOptionList();

    PropertyOptionList(const PropertyOptionList&) = delete;
    PropertyOptionList& operator=(const PropertyOptionList&) = delete;

    void Add(const PropertyOption& option);
    // Re-allocates the entries to exactly n, keeping the first min(count, n); a smaller
    // n cuts the count.
    void Reserve(uint32_t n);
    // Frees the entries (unless the storage is not the list's own). The list is then
    // empty; a later Add allocates afresh.
    void Clear();

    uint32_t GetCount() const { return m_count; }
    uint32_t GetCapacity() const { return m_capacity; }
    // The caller keeps the index below the count.
    const PropertyOption& Get(uint32_t index) const { return m_entries[index]; }
    PropertyOption& Get(uint32_t index) { return m_entries[index]; }
    // Empties the list for reuse, keeping the storage.
    void SetCountToZero() { m_count = 0; }

private:
    PropertyOption* m_entries = nullptr;
    uint32_t m_count = 0;
    uint32_t m_capacity = 0;
    int32_t m_notOwned = 0;
};

} // namespace Orvane::FXBase
