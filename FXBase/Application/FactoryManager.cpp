#include "FXBase/Application/FactoryManager.h"

#include "FXBase/Effect/Effect.h"
#include "FXBase/Property/PropertyModifier.h"

namespace Orvane::FXBase {

namespace {

std::string CatalogueText(ModifierCatalogue catalogue, int32_t query, int32_t index)
{
    const char* text = static_cast<const char*>(catalogue(query, index));
    return text ? std::string(text) : std::string();
}

} // namespace

Factory::Factory(ModifierCatalogue modifierCatalogue) : m_modifierCatalogue(modifierCatalogue)
{
    if (!m_modifierCatalogue)
        return;
    for (int32_t index = 0;; ++index) {
        const char* classId = static_cast<const char*>(m_modifierCatalogue(kCatalogueClassId, index));
        if (!classId)
            break;
        ModifierEntry entry;
        entry.m_classId = classId;
        entry.m_name = CatalogueText(m_modifierCatalogue, kCatalogueName, index);
        entry.m_category = CatalogueText(m_modifierCatalogue, kCatalogueCategory, index);
        entry.m_description = CatalogueText(m_modifierCatalogue, kCatalogueDescription, index);
        m_modifiers.push_back(std::move(entry));
    }
}

struct Factory::EffectRow {
    EffectClassInfo m_info;
    EffectConstructor m_construct = nullptr;
};

Factory::~Factory() = default;

PropertyModifier* Factory::CreatePropertyModifier(std::string_view classId) const
{
    for (size_t i = 0; i < m_modifiers.size(); ++i) {
        if (m_modifiers[i].m_classId == classId)
            return static_cast<PropertyModifier*>(m_modifierCatalogue(kCatalogueConstruct, static_cast<int32_t>(i)));
    }
    return nullptr;
}

bool Factory::AddEffectClass(const EffectClassInfo& info, EffectConstructor construct)
{
    if (!construct)
        return false;
    auto row = std::make_unique<EffectRow>();
    row->m_info = info;
    row->m_construct = construct;
    m_effects.push_back(std::move(row));
    return true;
}

const EffectClassInfo* Factory::GetEffectInfo(uint32_t index) const
{
    return index < m_effects.size() ? &m_effects[index]->m_info : nullptr;
}

bool Factory::HasEffect(std::string_view classId) const
{
    for (const auto& row : m_effects) {
        if (row->m_info.m_classId == classId)
            return true;
    }
    return false;
}

Effect* Factory::CreateEffect(std::string_view classId) const
{
    for (const auto& row : m_effects) {
        if (row->m_info.m_classId != classId)
            continue;
        Effect* effect = row->m_construct();
        if (!effect)
            return nullptr;
        effect->SetClassInfo(row->m_info);
        if (row->m_info.m_colour != 0)
            effect->SetColour(row->m_info.m_colour);
        if (row->m_info.m_shape != -1)
            effect->SetShape(row->m_info.m_shape);
        effect->SetName(row->m_info.m_name);
        return effect;
    }
    return nullptr;
}

FactoryManager* FactoryManager::m_instance = nullptr;

FactoryManager* FactoryManager::Acquire()
{
    if (m_instance) {
        m_instance->AddRef();
        return m_instance;
    }
    FactoryManager* manager = new FactoryManager();
    manager->Initialise();
    return manager;
}

FactoryManager::FactoryManager()
{
    if (!m_instance)
        m_instance = this;
}

FactoryManager::~FactoryManager()
{
    if (m_instance == this)
        m_instance = nullptr;
}

bool FactoryManager::Initialise()
{
    if (!m_factories.empty())
        return false;
    // The system's node and importer factories register here as their node families are
    // built; neither lists a modifier class.
    return true;
}

void FactoryManager::AddFactory(std::unique_ptr<Factory> factory)
{
    if (factory)
        m_factories.push_back(std::move(factory));
}

PropertyModifier* FactoryManager::CreatePropertyModifier(std::string_view classId) const
{
    for (const auto& factory : m_factories) {
        if (PropertyModifier* modifier = factory->CreatePropertyModifier(classId))
            return modifier;
    }
    return nullptr;
}

Effect* FactoryManager::CreateEffect(std::string_view classId) const
{
    // A factory that lists the class but cannot make it does not end the search: another
    // factory may list the same class.
    for (const auto& factory : m_factories) {
        if (!factory->HasEffect(classId))
            continue;
        if (Effect* effect = factory->CreateEffect(classId))
            return effect;
    }
    return nullptr;
}

} // namespace Orvane::FXBase
