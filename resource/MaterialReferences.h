#pragma once
// Materials that a holder other than their object keeps (an object layer's list of the
// materials its parts use): each entry takes a reference when it is added and releases it
// when it goes, so a material outlives its object's list while a layer still names it.

#include <cstddef>
#include <initializer_list>
#include <vector>

namespace Orvane::OrvaneResource {

class Material;

class MaterialReferences {
public:
    using const_iterator = std::vector<Material*>::const_iterator;

    MaterialReferences() = default;
    MaterialReferences(std::initializer_list<Material*> materials);
    MaterialReferences(const MaterialReferences& other);
    ~MaterialReferences();
    MaterialReferences& operator=(const MaterialReferences& other);
    MaterialReferences& operator=(std::initializer_list<Material*> materials);

    size_t size() const { return m_materials.size(); }
    bool empty() const { return m_materials.empty(); }
    Material* operator[](size_t index) const { return m_materials[index]; }
    const_iterator begin() const { return m_materials.begin(); }
    const_iterator end() const { return m_materials.end(); }
    const std::vector<Material*>& GetMaterials() const { return m_materials; }

    // Appends the material with a reference of its own (a null entry holds none).
    void push_back(Material* material);
    // Releases every entry's reference.
    void clear();

    friend bool operator==(const MaterialReferences& a, const std::vector<Material*>& b) { return a.m_materials == b; }
    friend bool operator==(const MaterialReferences& a, const MaterialReferences& b)
    {
        return a.m_materials == b.m_materials;
    }

private:
    // The new entries take their references before the old ones are released, so an entry
    // that stays never reaches 0.
    void Assign(Material* const* first, Material* const* last);

    std::vector<Material*> m_materials;
};

} // namespace Orvane::OrvaneResource
