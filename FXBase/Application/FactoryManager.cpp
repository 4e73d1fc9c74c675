#include "FXBase/Application/FactoryManager.h"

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

PropertyModifier* Factory::CreatePropertyModifier(std::string_view classId) const
{
    for (size_t i = 0; i < m_modifiers.size(); ++i) {
        if (m_modifiers[i].m_classId == classId)
            return static_cast<PropertyModifier*>(m_modifierCatalogue(kCatalogueConstruct, static_cast<int32_t>(i)));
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

} // namespace Orvane::FXBase
