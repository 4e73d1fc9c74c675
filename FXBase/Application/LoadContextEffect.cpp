#include "FXBase/Application/LoadContextEffect.h"

#include "Core/System/Log.h"
#include "Core/System/XmlDocument.h"
#include "FXBase/Application/Document.h"
#include "FXBase/Application/FactoryManager.h"
#include "FXBase/Application/LoadContext.h"
#include "FXBase/Effect/Effect.h"

namespace Orvane::FXBase {

namespace {
constexpr const char* kModule = "Application\\LoadContext";
}

Effect* CreateEffectFromContext(const LoadContext* context)
{
    Core::XmlNode* node = context ? context->GetXmlNode() : nullptr;
    if (!node) {
        ORV_FAIL(kModule) << "invalid node to create effect from";
        return nullptr;
    }
    Document* document = Document::GetCurrent();
    if (!document) {
        ORV_FAIL(kModule) << "invalid fxDocument";
        return nullptr;
    }
    Core::XmlAttribute* classId = node->GetAttributeValue("classId");
    if (!classId) {
        ORV_FAIL(kModule) << "invalid classId";
        return nullptr;
    }
    FactoryManager* factories = document->GetFactoryManager();
    return factories ? factories->CreateEffect(classId->m_value) : nullptr;
}

} // namespace Orvane::FXBase
