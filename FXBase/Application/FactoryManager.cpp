#include "FXBase/Application/FactoryManager.h"

#include "Core/System/Log.h"
#include "Core/System/XmlDocument.h"
#include "FXBase/Application/Time.h"
#include "FXBase/Effect/Effect.h"
#include "FXBase/Property/PropertyModifier.h"
#include "FXBase/Resource/ResourceImporter.h"

#include <map>

namespace Orvane::FXBase {

namespace {

constexpr const char* kFactoryManagerModule = "Application\\FactoryManager";
constexpr const char* kFactoryModule = "Application\\Factory";
constexpr const char* kFactoryDocumentModule = "Application\\Document";

// ASCII case folding only: class ids are GUID texts, and the comparison must not depend on
// a locale.
bool EqualsIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i];
        char y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

const char* CatalogueText(CatalogueFunction catalogue, int32_t query, int32_t index)
{
    return static_cast<const char*>(catalogue(query, index));
}

std::string CatalogueString(CatalogueFunction catalogue, int32_t query, int32_t index)
{
    const char* text = CatalogueText(catalogue, query, index);
    return text ? std::string(text) : std::string();
}

// "colour": unsigned hexadecimal after leading white space and an optional "0x"; reading
// stops at the first other character, no digits give 0.
uint32_t ReadHexColour(const std::string& text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r' ||
                               text[i] == '\f' || text[i] == '\v'))
        ++i;
    if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X'))
        i += 2;
    uint32_t value = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        uint32_t digit;
        if (c >= '0' && c <= '9')
            digit = static_cast<uint32_t>(c - '0');
        else if (c >= 'a' && c <= 'f')
            digit = static_cast<uint32_t>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            digit = static_cast<uint32_t>(c - 'A' + 10);
        else
            break;
        value = (value << 4) | digit;
    }
    return value;
}

// "nodeShape": decimal with leading white space and sign; no digits give 0; anything
// outside 0..17 becomes 17. The digits are accumulated saturating, so long texts cannot
// overflow.
int32_t ReadNodeShape(const std::string& text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r' ||
                               text[i] == '\f' || text[i] == '\v'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > 1000)
            value = 1000;
    }
    if (negative)
        value = -value;
    if (value < 0 || value > 17)
        return 17;
    return static_cast<int32_t>(value);
}

} // namespace

// =====================================================================================
// Factory
// =====================================================================================

struct Factory::DirectEffect {
    EffectClassInfo m_info;
    EffectConstructor m_construct = nullptr;
};

Factory::Factory(CatalogueFunction modifierCatalogue)
{
    if (modifierCatalogue)
        SetPropertyModifierCatalogue(modifierCatalogue);
}

Factory::~Factory()
{
    Clear();
}

void Factory::Clear()
{
    m_effectCatalogue = nullptr;
    m_importerCatalogue = nullptr;
    m_modifierCatalogue = nullptr;
    m_renderDeviceCreator = nullptr;
    m_extension = nullptr;
    m_effectInfos.clear();
    m_importerInfos.clear();
    m_modifierInfos.clear();
    m_directEffects.clear();
}

bool Factory::SetEffectCatalogue(CatalogueFunction catalogue)
{
    m_effectCatalogue = catalogue;
    if (!catalogue)
        return true;
    for (int32_t index = 0;; ++index) {
        const char* classId = CatalogueText(catalogue, kCatalogueClassId, index);
        if (!classId)
            break;
        EffectClassInfo info;
        info.m_classId = classId;
        info.m_name = CatalogueString(catalogue, kCatalogueName, index);
        info.m_category = CatalogueString(catalogue, kCatalogueCategory, index);
        info.m_description = CatalogueString(catalogue, kCatalogueDescription, index);
        info.m_colour = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(catalogue(kCatalogueColour, index)));
        info.m_shape = -1;
        m_effectInfos.push_back(std::move(info));
    }
    return true;
}

bool Factory::SetResourceImporterCatalogue(CatalogueFunction catalogue)
{
    m_importerCatalogue = catalogue;
    if (!catalogue)
        return true;
    for (int32_t index = 0;; ++index) {
        const char* classId = CatalogueText(catalogue, kCatalogueClassId, index);
        if (!classId)
            break;
        ImporterClassInfo info;
        info.m_classId = classId;
        info.m_name = CatalogueString(catalogue, kCatalogueName, index);
        info.m_category = CatalogueString(catalogue, kCatalogueCategory, index);
        info.m_description = CatalogueString(catalogue, kCatalogueDescription, index);
        m_importerInfos.push_back(std::move(info));
    }
    return true;
}

bool Factory::SetPropertyModifierCatalogue(CatalogueFunction catalogue)
{
    m_modifierCatalogue = catalogue;
    if (!catalogue)
        return true;
    for (int32_t index = 0;; ++index) {
        const char* classId = CatalogueText(catalogue, kCatalogueClassId, index);
        if (!classId)
            break;
        ModifierClassInfo info;
        info.m_classId = classId;
        info.m_name = CatalogueString(catalogue, kCatalogueName, index);
        info.m_category = CatalogueString(catalogue, kCatalogueCategory, index);
        info.m_description = CatalogueString(catalogue, kCatalogueDescription, index);
        m_modifierInfos.push_back(std::move(info));
    }
    return true;
}

Core::BaseRenderDevice* Factory::CreateRenderDevice() const
{
    return m_renderDeviceCreator ? m_renderDeviceCreator() : nullptr;
}

intptr_t Factory::CallExtension(intptr_t a, intptr_t b, intptr_t c)
{
    return m_extension ? m_extension(this, a, b, c) : 0;
}

int32_t Factory::FindCatalogueIndex(CatalogueFunction catalogue, std::string_view classId)
{
    for (int32_t index = 0;; ++index) {
        const char* text = CatalogueText(catalogue, kCatalogueClassId, index);
        if (!text)
            return -1;
        if (EqualsIgnoringCase(text, classId))
            return index;
    }
}

void Factory::ApplyEffectRecord(Effect* effect, std::string_view classId) const
{
    for (const EffectClassInfo& record : m_effectInfos) {
        if (record.m_classId != classId)
            continue;
        if (record.m_colour != 0)
            effect->SetColour(record.m_colour);
        if (record.m_shape != -1)
            effect->SetShape(record.m_shape);
        effect->SetName(record.m_name);
        return;
    }
}

Effect* Factory::CreateEffect(std::string_view classId) const
{
    if (!m_enabled)
        return nullptr;
    if (m_effectCatalogue) {
        const int32_t index = FindCatalogueIndex(m_effectCatalogue, classId);
        if (index >= 0) {
            auto* effect = static_cast<Effect*>(m_effectCatalogue(kCatalogueConstructNode, index));
            if (!effect) {
                ORV_FAIL(kFactoryModule) << "Factory.CreateEffect: unable to create effect: " << classId;
                return nullptr;
            }
            // The record of the catalogue's own spelling of the class id, not the caller's.
            ApplyEffectRecord(effect, CatalogueText(m_effectCatalogue, kCatalogueClassId, index));
            return effect;
        }
    }
    for (const auto& direct : m_directEffects) {
        if (!EqualsIgnoringCase(direct->m_info.m_classId, classId))
            continue;
        Effect* effect = direct->m_construct();
        if (!effect) {
            ORV_FAIL(kFactoryModule) << "Factory.CreateEffect: unable to create effect: " << classId;
            return nullptr;
        }
        effect->SetClassInfo(direct->m_info);
        ApplyEffectRecord(effect, direct->m_info.m_classId);
        return effect;
    }
    return nullptr;
}

ResourceImporter* Factory::CreateResourceImporter(std::string_view classId) const
{
    if (!m_importerCatalogue || !m_enabled)
        return nullptr;
    const int32_t index = FindCatalogueIndex(m_importerCatalogue, classId);
    if (index < 0)
        return nullptr;
    auto* importer = static_cast<ResourceImporter*>(m_importerCatalogue(kCatalogueConstruct, index));
    if (!importer)
        ORV_FAIL(kFactoryModule) << "Factory.CreateResourceImporter: unable to create resourceImporter: " << classId;
    return importer;
}

PropertyModifier* Factory::CreatePropertyModifier(std::string_view classId) const
{
    if (!m_modifierCatalogue || !m_enabled)
        return nullptr;
    const int32_t index = FindCatalogueIndex(m_modifierCatalogue, classId);
    if (index < 0)
        return nullptr;
    auto* modifier = static_cast<PropertyModifier*>(m_modifierCatalogue(kCatalogueConstruct, index));
    if (!modifier)
        ORV_FAIL(kFactoryModule) << "Factory.CreatePropertyModifier: unable to create propertyModifier: " << classId;
    return modifier;
}

const EffectClassInfo* Factory::GetEffectInfo(uint32_t index) const
{
    if (index >= GetNumEffects()) {
        ORV_LOG_AT(2, kFactoryModule, __LINE__, "index < GetNumEffects()") << "index out of bounds";
        return nullptr;
    }
    return &m_effectInfos[index];
}

const ImporterClassInfo* Factory::GetResourceImporterInfo(uint32_t index) const
{
    if (index >= GetNumResourceImporters()) {
        ORV_LOG_AT(2, kFactoryModule, __LINE__, "index < GetNumResourceImporters()") << "index out of bounds";
        return nullptr;
    }
    return &m_importerInfos[index];
}

const ModifierClassInfo* Factory::GetPropertyModifierInfo(uint32_t index) const
{
    if (index >= GetNumPropertyModifiers()) {
        ORV_LOG_AT(2, kFactoryModule, __LINE__, "index < GetNumPropertyModifiers()") << "index out of bounds";
        return nullptr;
    }
    return &m_modifierInfos[index];
}

bool Factory::FindEffectInfo(std::string_view classId, EffectClassInfo& record) const
{
    for (const EffectClassInfo& info : m_effectInfos) {
        if (info.m_classId == classId) {
            record = info;
            return true;
        }
    }
    return false;
}

bool Factory::FindResourceImporterInfo(std::string_view classId, ImporterClassInfo& record) const
{
    for (const ImporterClassInfo& info : m_importerInfos) {
        if (info.m_classId == classId) {
            record = info;
            return true;
        }
    }
    return false;
}

bool Factory::FindPropertyModifierInfo(std::string_view classId, ModifierClassInfo& record) const
{
    for (const ModifierClassInfo& info : m_modifierInfos) {
        if (info.m_classId == classId) {
            record = info;
            return true;
        }
    }
    return false;
}

bool Factory::HasEffect(std::string_view classId) const
{
    for (const EffectClassInfo& info : m_effectInfos) {
        if (info.m_classId == classId)
            return true;
    }
    return false;
}

bool Factory::ApplyClassOverrides(Core::XmlNode* element)
{
    if (!element)
        return false;
    for (uint32_t i = 0; i < element->GetNumChildren(); ++i) {
        Core::XmlNode* child = element->GetChild(i);
        if (!child) {
            ORV_FAIL(kFactoryModule) << "invalid childNode";
            return false;
        }
        Core::XmlAttribute* classId = child->GetAttributeValue("classId");
        if (!classId || classId->m_value.empty())
            continue;
        Core::XmlAttribute* name = child->GetAttributeValue("name");
        Core::XmlAttribute* groupName = child->GetAttributeValue("groupName");
        Core::XmlAttribute* colour = child->GetAttributeValue("colour");
        Core::XmlAttribute* nodeShape = child->GetAttributeValue("nodeShape");
        for (EffectClassInfo& record : m_effectInfos) {
            if (record.m_classId != classId->m_value)
                continue;
            if (name)
                record.m_name = name->m_value;
            if (groupName)
                record.m_category = groupName->m_value;
            if (colour)
                record.m_colour = ReadHexColour(colour->m_value);
            if (nodeShape)
                record.m_shape = ReadNodeShape(nodeShape->m_value);
        }
    }
    return true;
}

bool Factory::AddEffectClass(const EffectClassInfo& info, EffectConstructor construct)
{
    if (!construct)
        return false;
    auto direct = std::make_unique<DirectEffect>();
    direct->m_info = info;
    direct->m_construct = construct;
    m_directEffects.push_back(std::move(direct));
    m_effectInfos.push_back(info);
    return true;
}

// =====================================================================================
// FactoryManager
// =====================================================================================

FactoryManager* FactoryManager::m_instance = nullptr;

FactoryManager* FactoryManager::Acquire()
{
    if (m_instance) {
        m_instance->AddRef();
        return m_instance;
    }
    auto* manager = new FactoryManager();
    manager->Initialise();
    return manager;
}

FactoryManager::FactoryManager()
{
    if (m_instance)
        ORV_LOG_AT(2, kFactoryManagerModule, __LINE__, "m_instance == 0");
    else
        m_instance = this;
}

FactoryManager::~FactoryManager()
{
    RemoveAllFactories();
    if (m_instance != this)
        ORV_LOG_AT(2, kFactoryManagerModule, __LINE__, "m_instance == this");
    m_instance = nullptr;
}

bool FactoryManager::Initialise()
{
    if (!m_factories.empty()) {
        ORV_FAIL(kFactoryManagerModule) << "factoryManager allready initialised";
        return false;
    }
    return true;
}

bool FactoryManager::AddFactory(Factory* factory)
{
    if (!factory) {
        ORV_LOG_AT(2, kFactoryManagerModule, __LINE__, "factory != 0") << "invalid factory";
        return false;
    }
    m_factories.push_back(factory);
    return true;
}

bool FactoryManager::RemoveFactory(Factory* factory)
{
    for (auto it = m_factories.begin(); it != m_factories.end(); ++it) {
        if (*it == factory) {
            m_factories.erase(it);
            delete factory;
            return true;
        }
    }
    return false;
}

void FactoryManager::RemoveAllFactories()
{
    std::vector<Factory*> factories;
    factories.swap(m_factories);
    for (Factory* factory : factories)
        delete factory;
}

Factory* FactoryManager::GetFactory(uint32_t index) const
{
    if (index >= GetNumFactories()) {
        ORV_LOG_AT(2, kFactoryManagerModule, __LINE__, "index < GetNumFactories()") << "index out of bounds";
        return nullptr;
    }
    return m_factories[index];
}

Effect* FactoryManager::CreateEffect(std::string_view classId) const
{
    for (const Factory* factory : m_factories) {
        for (uint32_t i = 0; i < factory->GetNumEffects(); ++i) {
            if (factory->GetEffectInfo(i)->m_classId != classId)
                continue;
            if (Effect* effect = factory->CreateEffect(classId))
                return effect;
        }
    }
    return nullptr;
}

ResourceImporter* FactoryManager::CreateResourceImporter(std::string_view classId) const
{
    for (const Factory* factory : m_factories) {
        for (uint32_t i = 0; i < factory->GetNumResourceImporters(); ++i) {
            if (factory->GetResourceImporterInfo(i)->m_classId != classId)
                continue;
            if (ResourceImporter* importer = factory->CreateResourceImporter(classId))
                return importer;
        }
    }
    return nullptr;
}

PropertyModifier* FactoryManager::CreatePropertyModifier(std::string_view classId) const
{
    for (const Factory* factory : m_factories) {
        for (uint32_t i = 0; i < factory->GetNumPropertyModifiers(); ++i) {
            if (factory->GetPropertyModifierInfo(i)->m_classId != classId)
                continue;
            if (PropertyModifier* modifier = factory->CreatePropertyModifier(classId))
                return modifier;
        }
    }
    return nullptr;
}

bool FactoryManager::HasEffect(std::string_view classId) const
{
    for (const Factory* factory : m_factories) {
        if (factory->HasEffect(classId))
            return true;
    }
    return false;
}

bool FactoryManager::GetEffectInfos(std::vector<EffectClassInfo>& records) const
{
    for (const Factory* factory : m_factories) {
        for (uint32_t i = 0; i < factory->GetNumEffects(); ++i)
            records.push_back(*factory->GetEffectInfo(i));
    }
    return true;
}

bool FactoryManager::GetResourceImporterInfos(std::vector<ImporterClassInfo>& records) const
{
    for (const Factory* factory : m_factories) {
        for (uint32_t i = 0; i < factory->GetNumResourceImporters(); ++i)
            records.push_back(*factory->GetResourceImporterInfo(i));
    }
    return true;
}

bool FactoryManager::GetPropertyModifierInfos(std::vector<ModifierClassInfo>& records) const
{
    for (const Factory* factory : m_factories) {
        for (uint32_t i = 0; i < factory->GetNumPropertyModifiers(); ++i)
            records.push_back(*factory->GetPropertyModifierInfo(i));
    }
    return true;
}

bool FactoryManager::GetRequiredPluginFiles(const std::vector<std::string>& classIds,
                                            std::vector<std::string>& files) const
{
    std::map<std::string, uint32_t> counts;
    for (const std::string& classId : classIds) {
        for (const Factory* factory : m_factories) {
            for (uint32_t i = 0; i < factory->GetNumEffects(); ++i) {
                if (factory->GetEffectInfo(i)->m_classId == classId)
                    ++counts[factory->GetPluginFileName()];
            }
            for (uint32_t i = 0; i < factory->GetNumResourceImporters(); ++i) {
                if (factory->GetResourceImporterInfo(i)->m_classId == classId)
                    ++counts[factory->GetPluginFileName()];
            }
            for (uint32_t i = 0; i < factory->GetNumPropertyModifiers(); ++i) {
                if (factory->GetPropertyModifierInfo(i)->m_classId == classId)
                    ++counts[factory->GetPluginFileName()];
            }
        }
    }
    ++counts["fxbase.dll"];
    for (const auto& entry : counts)
        files.push_back(entry.first);
    return true;
}

bool FactoryManager::ApplyFactorySettings(Core::XmlDocument* document)
{
    Core::XmlNode* root = document ? document->GetRoot() : nullptr;
    if (!root) {
        ORV_FAIL(kFactoryManagerModule) << "unable to get root node";
        return false;
    }
    for (uint32_t i = 0; i < root->GetNumChildren(); ++i) {
        Core::XmlNode* child = root->GetChild(i);
        if (!child) {
            ORV_FAIL(kFactoryManagerModule) << "invalid childNode";
            return false;
        }
        if (child->GetName() != "Factory")
            continue;
        Core::XmlAttribute* name = child->GetAttributeValue("name");
        if (!name)
            continue;
        for (Factory* factory : m_factories) {
            if (factory->GetName() == name->m_value)
                factory->ApplyClassOverrides(child);
        }
    }
    return true;
}

// =====================================================================================
// Creation for documents
// =====================================================================================

Effect* CreateEffectWithFactories(const FactoryManager* factories, std::string_view classId)
{
    Effect* effect = nullptr;
    const uint32_t count = factories ? factories->GetNumFactories() : 0;
    for (uint32_t i = 0; i < count && !effect; ++i)
        effect = factories->GetFactory(i)->CreateEffect(classId);
    if (!effect) {
        ORV_LOG_AT(2, kFactoryDocumentModule, __LINE__, "effect != 0") << "unable to create effect: " << classId;
        return nullptr;
    }
    effect->GenerateGuid();
    effect->GetTime().AddSegment(new TimeSegment(0, 500));
    effect->EvaluateProperties(0.0f);
    if (!effect->Initialise()) {
        ORV_FAIL(kFactoryDocumentModule) << "unable to create/initialise effect";
        effect->Release();
        return nullptr;
    }
    return effect;
}

ResourceImporter* CreateResourceImporterWithFactories(const FactoryManager* factories, std::string_view classId)
{
    ResourceImporter* importer = nullptr;
    const uint32_t count = factories ? factories->GetNumFactories() : 0;
    for (uint32_t i = 0; i < count && !importer; ++i)
        importer = factories->GetFactory(i)->CreateResourceImporter(classId);
    if (!importer)
        ORV_LOG_AT(2, kFactoryDocumentModule, __LINE__, "res != 0") << "unable to create resource importer: " << classId;
    return importer;
}

} // namespace Orvane::FXBase
