#pragma once
// The materials of a mesh object: a growable array of counted references, in creation
// order (a material's position is its number in the layer and mesh records and in the
// object cache).
//
// The list holds one reference on each of its materials and releases it when the entry
// goes (removed, cleared, or the list destroyed); anyone who keeps a material beyond that
// takes a reference of their own (the object's layers do, MaterialReferences), so each
// material is deleted by its last holder. Entries are reached as materials (with the
// standard container's operation names) and their addresses stay put while the list grows.

#include "resource/Material.h"

#include <cstddef>
#include <iterator>
#include <vector>

namespace Orvane::OrvaneResource {

class MaterialList {
public:
    template <typename Value>
    class Iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = Material;
        using difference_type = std::ptrdiff_t;
        using pointer = Value*;
        using reference = Value&;

        Iterator() = default;
        explicit Iterator(Material* const* at) : m_at(at) {}
        Value& operator*() const { return **m_at; }
        Value* operator->() const { return *m_at; }
        Value& operator[](difference_type n) const { return *m_at[n]; }
        Iterator& operator++() { ++m_at; return *this; }
        Iterator operator++(int) { Iterator old = *this; ++m_at; return old; }
        Iterator& operator--() { --m_at; return *this; }
        Iterator operator--(int) { Iterator old = *this; --m_at; return old; }
        Iterator& operator+=(difference_type n) { m_at += n; return *this; }
        Iterator& operator-=(difference_type n) { m_at -= n; return *this; }
        friend Iterator operator+(Iterator i, difference_type n) { return i += n; }
        friend Iterator operator+(difference_type n, Iterator i) { return i += n; }
        friend Iterator operator-(Iterator i, difference_type n) { return i -= n; }
        friend difference_type operator-(const Iterator& a, const Iterator& b) { return a.m_at - b.m_at; }
        friend bool operator==(const Iterator& a, const Iterator& b) { return a.m_at == b.m_at; }
        friend bool operator!=(const Iterator& a, const Iterator& b) { return a.m_at != b.m_at; }
        friend bool operator<(const Iterator& a, const Iterator& b) { return a.m_at < b.m_at; }

    private:
        Material* const* m_at = nullptr;
    };
    using iterator = Iterator<Material>;
    using const_iterator = Iterator<const Material>;

    MaterialList() = default;
    ~MaterialList() { clear(); }
    MaterialList(const MaterialList&) = delete;
    MaterialList& operator=(const MaterialList&) = delete;

    size_t size() const { return m_materials.size(); }
    bool empty() const { return m_materials.empty(); }
    void reserve(size_t count) { m_materials.reserve(count); }

    Material& operator[](size_t index) { return *m_materials[index]; }
    const Material& operator[](size_t index) const { return *m_materials[index]; }
    Material& front() { return *m_materials.front(); }
    const Material& front() const { return *m_materials.front(); }
    Material& back() { return *m_materials.back(); }
    const Material& back() const { return *m_materials.back(); }

    iterator begin() { return iterator(m_materials.data()); }
    iterator end() { return iterator(m_materials.data() + m_materials.size()); }
    const_iterator begin() const { return const_iterator(m_materials.data()); }
    const_iterator end() const { return const_iterator(m_materials.data() + m_materials.size()); }

    // Appends a new default material; the list holds its first reference.
    Material& emplace_back() { return Adopt(new Material()); }
    // Appends a new copy of the material.
    void push_back(const Material& material) { Adopt(new Material(material)); }
    // Appends a material made elsewhere, taking over the reference its maker handed over.
    Material& Adopt(Material* material)
    {
        m_materials.push_back(material);
        return *material;
    }
    // Releases the last entry's reference.
    void pop_back()
    {
        Material* last = m_materials.back();
        m_materials.pop_back();
        last->Release();
    }
    // New default materials at the end, or the last entries' references released.
    void resize(size_t count)
    {
        while (m_materials.size() > count)
            pop_back();
        m_materials.reserve(count);
        while (m_materials.size() < count)
            emplace_back();
    }
    // Releases every entry's reference, last first.
    void clear()
    {
        while (!m_materials.empty())
            pop_back();
    }

private:
    std::vector<Material*> m_materials; // one reference each
};

} // namespace Orvane::OrvaneResource
