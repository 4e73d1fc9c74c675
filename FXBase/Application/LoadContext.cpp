#include "FXBase/Application/LoadContext.h"
#include "FXBase/Application/LoadContextEffect.h"

#include "Core/System/Log.h"
#include "Core/System/XmlDocument.h"
#include "FXBase/Application/Document.h"
#include "FXBase/Application/FactoryManager.h"

namespace Orvane::FXBase {

namespace {
constexpr const char* kModule = "Application\\LoadContext";
}

LoadContext::LoadContext() = default;
LoadContext::~LoadContext() = default;

void LoadContext::SetXmlTree(Core::XmlDocument* tree)
{
    if (tree != m_tree.get())
        m_tree.reset(tree);
}

bool LoadContext::HasResourceIdMapping(uint32_t storedId) const
{
    for (const auto& pair : m_resourceIdMap) {
        if (pair.first == storedId)
            return true;
    }
    return false;
}

uint32_t LoadContext::MapResourceId(uint32_t storedId) const
{
    for (const auto& pair : m_resourceIdMap) {
        if (pair.first == storedId)
            return pair.second;
    }
    return 0;
}

uint32_t LoadContext::MapResourceReference(uint32_t stored) const
{
    if (stored == 0)
        return 0;
    const uint32_t id = stored + m_resourceIdOffset;
    return HasResourceIdMapping(id) ? MapResourceId(id) : id;
}

uint32_t LoadContext::MapResourceReferenceLow16(uint32_t stored) const
{
    if (stored == 0)
        return 0;
    const uint32_t id = stored + m_resourceIdOffset;
    const uint32_t low = id & 0xFFFFu;
    if (!HasResourceIdMapping(low))
        return id;
    return (id & 0xFFFF0000u) | (MapResourceId(low) & 0xFFFFu);
}

Effect* LoadContext::CreateEffect() const
{
    return CreateEffectFromContext(this);
}

PropertyModifier* LoadContext::CreatePropertyModifier() const
{
    if (!m_node) {
        ORV_FAIL(kModule) << "invalid node to create propertyModifier from";
        return nullptr;
    }
    Document* document = Document::GetCurrent();
    if (!document) {
        ORV_FAIL(kModule) << "invalid fxDocument";
        return nullptr;
    }
    Core::XmlAttribute* classId = m_node->GetAttributeValue("classId");
    if (!classId) {
        ORV_FAIL(kModule) << "invalid classId";
        return nullptr;
    }
    FactoryManager* factories = document->GetFactoryManager();
    return factories ? factories->CreatePropertyModifier(classId->m_value) : nullptr;
}

} // namespace Orvane::FXBase
