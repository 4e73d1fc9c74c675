#include "resource/MaterialReferences.h"

#include "resource/Material.h"

namespace Orvane::OrvaneResource {

namespace {

void ReleaseEveryReference(std::vector<Material*>& materials)
{
    std::vector<Material*> old;
    old.swap(materials);
    for (Material* material : old)
        if (material)
            material->Release();
}

} // namespace

MaterialReferences::MaterialReferences(std::initializer_list<Material*> materials)
{
    Assign(materials.begin(), materials.end());
}

MaterialReferences::MaterialReferences(const MaterialReferences& other)
{
    Assign(other.m_materials.data(), other.m_materials.data() + other.m_materials.size());
}

MaterialReferences::~MaterialReferences() { ReleaseEveryReference(m_materials); }

MaterialReferences& MaterialReferences::operator=(const MaterialReferences& other)
{
    if (&other != this)
        Assign(other.m_materials.data(), other.m_materials.data() + other.m_materials.size());
    return *this;
}

MaterialReferences& MaterialReferences::operator=(std::initializer_list<Material*> materials)
{
    Assign(materials.begin(), materials.end());
    return *this;
}

void MaterialReferences::push_back(Material* material)
{
    if (material)
        material->AddRef();
    m_materials.push_back(material);
}

void MaterialReferences::clear() { ReleaseEveryReference(m_materials); }

void MaterialReferences::Assign(Material* const* first, Material* const* last)
{
    std::vector<Material*> old;
    old.swap(m_materials);
    for (Material* const* at = first; at != last; ++at)
        push_back(*at);
    ReleaseEveryReference(old);
}

} // namespace Orvane::OrvaneResource
