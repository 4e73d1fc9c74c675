// The ResourceManager element of the project file: the writer, and the tree-based reader.
// The streaming project loader reads the element through ResourceSubtreeReader.
#include "Core/System/Log.h"
#include "Core/System/Stream.h"
#include "Core/System/StringUtils.h"
#include "Core/System/XmlDocument.h"
#include "FXBase/Application/AttributeText.h"
#include "FXBase/Application/Document.h"
#include "FXBase/Application/FactoryManager.h"
#include "FXBase/Application/LoadContext.h"
#include "FXBase/Application/ResourceCallback.h"
#include "FXBase/Application/ResourceFolder.h"
#include "FXBase/Application/ResourceManager.h"
#include "FXBase/Application/SaveContext.h"
#include "FXBase/Application/Settings.h"
#include "FXBase/Property/Property.h"
#include "FXBase/Resource/DummyResource.h"
#include "FXBase/Resource/Resource.h"
#include "FXBase/Resource/ResourceImporter.h"

#include <algorithm>

namespace Orvane::FXBase {

namespace {

constexpr const char* kModule = "Application\\ResourceManager";

// The resources in the order they are written: the loading-screen resources of the
// current document's settings first, each group in the given order. Without a current
// document there are no loading-screen ids and the given order stays.
std::vector<Resource*> WritingOrder(const std::vector<Resource*>& resources)
{
    const Document* document = Document::GetCurrent();
    if (!document)
        return resources;
    const auto first = static_cast<uint32_t>(document->GetSettings().GetLoadingScreenResource());
    const auto second = static_cast<uint32_t>(document->GetSettings().GetLoadingScreenResource2());
    std::vector<Resource*> ordered;
    ordered.reserve(resources.size());
    for (Resource* resource : resources) {
        if (resource && (resource->GetId() == first || resource->GetId() == second))
            ordered.push_back(resource);
    }
    for (Resource* resource : resources) {
        if (resource && resource->GetId() != first && resource->GetId() != second)
            ordered.push_back(resource);
    }
    return ordered;
}

// The SubResource line a sub-resource writes, when it has one: the "Filename" of its
// importer, or the file name of a placeholder without an importer.
void WriteSubResource(Core::Stream& stream, Resource* sub)
{
    std::string fileName;
    if (ResourceImporter* importer = sub->GetImporter()) {
        if (const Property* property = importer->FindProperty("", "Filename"))
            fileName = property->GetValueString();
    } else if (std::string_view(sub->GetTypeId()) == DummyResource::kTypeId) {
        fileName = static_cast<const DummyResource*>(sub)->GetFileName();
    }
    if (!fileName.empty())
        stream.Printf("\t\t<SubResource id=\"%d\" filename=\"%s\" />\n", static_cast<int32_t>(sub->GetId()),
                      EscapeQuotes(fileName).c_str());
}

} // namespace

bool ResourceManager::Save(SaveContext* context) const
{
    return SaveResources(context, m_resources, true);
}

bool ResourceManager::SaveResources(SaveContext* context, const std::vector<Resource*>& resources,
                                    bool withFolders) const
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
    const std::vector<Resource*> ordered = WritingOrder(resources);
    stream->Printf("\t<ResourceManager numResources=\"%d\">\n", static_cast<int32_t>(ordered.size()));
    for (Resource* resource : ordered) {
        resource->SyncToImporter();
        ResourceImporter* importer = resource->GetImporter();
        // Every managed resource has an importer; one made by code without it is written
        // with an empty class id rather than lost.
        const std::string classId = importer ? context->EncodeClassId(importer->GetClassInfo().m_classId) : "";
        const int32_t id = static_cast<int32_t>(resource->GetId());
        const int32_t reflect = resource->GetReflectChanges() ? 1 : 0;
        if (resource->GetDescription().empty())
            stream->Printf("\t\t<Resource id=\"%d\" classId=\"%s\" reflectChanges=\"%d\" >\n", id, classId.c_str(),
                           reflect);
        else
            stream->Printf("\t\t<Resource id=\"%d\" classId=\"%s\" exdesc=\"%s\" reflectChanges=\"%d\" >\n", id,
                           classId.c_str(), EscapeQuotes(resource->GetDescription()).c_str(), reflect);
        if (importer) {
            importer->EvaluateProperties(0.0f);
            importer->PropertyManager::Save(context);
        }
        for (uint32_t i = 0; i < resource->GetNumSubResources(); ++i)
            WriteSubResource(*stream, resource->GetSubResource(i));
        stream->Printf("\t\t</Resource>\n");
    }
    if (withFolders) {
        for (const ResourceFolder* folder : m_folders)
            folder->Save(context);
    }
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
    Document* document = Document::GetCurrent();
    if (!document) {
        ORV_FAIL(kModule) << "invalid fxDocument";
        return false;
    }
    const uint32_t idBase = context->GetResourceIdOffset();

    // The resources still to be made, for the progress.
    uint32_t count = 0;
    for (uint32_t i = 0; i < element->GetNumChildren(); ++i) {
        Core::XmlNode* child = element->GetChild(i);
        if (!child) {
            ORV_FAIL(kModule) << "invalid childNode";
            return false;
        }
        if (child->GetName() != "Resource")
            continue;
        Core::XmlAttribute* id = child->GetAttributeValue("id");
        if (!id) {
            ORV_FAIL(kModule) << "invalid resource";
            return false;
        }
        if (!FindResource(static_cast<uint32_t>(ParseIntAttribute(id->m_value.c_str())) + idBase))
            ++count;
    }

    const std::vector<uint32_t>& filter = context->GetResourceIdFilter();
    uint32_t done = 0;
    for (uint32_t i = 0; i < element->GetNumChildren(); ++i) {
        Core::XmlNode* child = element->GetChild(i);
        if (!child) {
            ORV_FAIL(kModule) << "invalid childNode";
            return false;
        }
        context->SetXmlNode(child);
        if (child->GetName() != "Resource")
            continue;
        Core::XmlAttribute* idAttribute = child->GetAttributeValue("id");
        Core::XmlAttribute* classId = child->GetAttributeValue("classId");
        Core::XmlAttribute* description = child->GetAttributeValue("exdesc");
        if (!idAttribute || !classId) {
            ORV_FAIL(kModule) << "invalid resource";
            return false;
        }
        const uint32_t id = static_cast<uint32_t>(ParseIntAttribute(idAttribute->m_value.c_str())) + idBase;
        if (FindResource(id))
            continue;
        if (!filter.empty() && std::find(filter.begin(), filter.end(), id) == filter.end())
            continue;
        FactoryManager* factories = document->GetFactoryManager();
        ResourceImporter* importer = factories ? factories->CreateResourceImporter(classId->m_value) : nullptr;
        if (!importer) {
            ORV_FAIL(kModule) << "unable to create resourceImporter: " << classId->m_value;
            continue;
        }
        if (!importer->LoadProperties(context)) {
            ORV_FAIL(kModule) << "unable to load resourceImporter";
            importer->Release();
            continue;
        }
        Resource* resource = nullptr;
        if (!importer->CreateResource(&resource) || !resource) {
            ORV_FAIL(kModule) << "unable to create resource";
            importer->Release();
            ++done;
            continue;
        }
        importer->Release();
        resource->SetId(id);
        if (description)
            resource->SetDescription(description->m_value);

        bool added = false;
        Resource* merged = nullptr;
        if ((context->GetFlags() & LoadContext::kFlagMergeResources) && !resource->GetName().empty()) {
            for (Resource* existing : m_resources) {
                if (Core::StrICmp(existing->GetName(), resource->GetName()) == 0 &&
                    Core::StrICmp(existing->GetTypeId(), resource->GetTypeId()) == 0) {
                    merged = existing;
                    break;
                }
            }
        }
        if (merged) {
            context->AddResourceIdMapping(id, merged->GetId());
        } else {
            AddResource(resource);
            added = true;
        }
        resource->Release();
        if (added && !context->GetProgressScene() && document->GetHost())
            document->GetHost()->OnLoadProgress(resource, count ? static_cast<float>(done) / count : 0.0f);
        ++done;
    }
    context->SetXmlNode(element);
    return true;
}

} // namespace Orvane::FXBase
