// The ResourceManager element of the project file, as far as the manager can write and
// read it before resource importers exist: the element itself, and the checks of its
// Resource entries.
#include "Core/System/Log.h"
#include "Core/System/Stream.h"
#include "Core/System/XmlDocument.h"
#include "FXBase/Application/AttributeText.h"
#include "FXBase/Application/Document.h"
#include "FXBase/Application/LoadContext.h"
#include "FXBase/Application/SaveContext.h"
#include "FXBase/Resource/ResourceManager.h"

namespace Orvane::FXBase {

namespace {
constexpr const char* kModule = "Application\\ResourceManager";
}

bool ResourceManager::Save(SaveContext* context) const
{
    if (!context) {
        ORV_FAIL(kModule) << "invalid saveContext";
        return false;
    }
    Core::Stream* stream = context->GetStream();
    if (!stream) {
        ORV_FAIL(kModule) << "invalid scriptStream";
        return false;
    }
    if (!m_resources.empty())
        ORV_LOG(1, kModule) << "resources without importers are not written: " << m_resources.size();
    stream->Printf("\t<ResourceManager numResources=\"%d\">\n", 0);
    stream->Printf("\t</ResourceManager>\n");
    return true;
}

bool ResourceManager::Load(LoadContext* context)
{
    if (!context) {
        ORV_FAIL(kModule) << "invalid loadContext";
        return false;
    }
    Core::XmlNode* element = context->GetXmlNode();
    if (!element) {
        ORV_FAIL(kModule) << "invalid xmlNode";
        return false;
    }
    if (!Document::GetCurrent()) {
        ORV_FAIL(kModule) << "invalid fxDocument";
        return false;
    }
    for (uint32_t i = 0; i < element->GetNumChildren(); ++i) {
        Core::XmlNode* child = element->GetChild(i);
        if (!child) {
            ORV_FAIL(kModule) << "invalid childNode";
            return false;
        }
        if (child->GetName() != "Resource")
            continue;
        Core::XmlAttribute* id = child->GetAttributeValue("id");
        Core::XmlAttribute* classId = child->GetAttributeValue("classId");
        if (!id || !classId) {
            ORV_FAIL(kModule) << "invalid resource";
            return false;
        }
        const uint32_t resourceId =
            static_cast<uint32_t>(ParseIntAttribute(id->m_value.c_str())) + context->GetResourceIdOffset();
        if (FindResource(resourceId))
            continue;
        // No factory makes resource importers yet, so no entry can be made into a resource.
        ORV_FAIL(kModule) << "unable to create resourceImporter: " << classId->m_value;
    }
    return true;
}

} // namespace Orvane::FXBase
