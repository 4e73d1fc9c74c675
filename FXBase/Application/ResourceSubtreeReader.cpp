#include "FXBase/Application/ResourceSubtreeReader.h"

#include "Core/System/Log.h"
#include "Core/System/StringUtils.h"
#include "Core/System/Timer.h"
#include "FXBase/Application/AttributeText.h"
#include "FXBase/Application/Document.h"
#include "FXBase/Application/FactoryManager.h"
#include "FXBase/Application/LoadContext.h"
#include "FXBase/Application/ResourceCallback.h"
#include "FXBase/Application/ResourceFolder.h"
#include "FXBase/Application/ResourceManager.h"
#include "FXBase/Application/Settings.h"
#include "FXBase/Property/Property.h"
#include "FXBase/Property/PropertyGroup.h"
#include "FXBase/Resource/DummyResource.h"
#include "FXBase/Resource/DummyResourceImporter.h"
#include "FXBase/Resource/Resource.h"
#include "FXBase/Resource/ResourceImporter.h"

#include <algorithm>

namespace Orvane::FXBase {

namespace {

constexpr const char* kModule = "Application\\DocumentLoader";

bool IsSubtreeName(const char* name, const char* wanted)
{
    return name && Core::StrICmp(name, wanted) == 0;
}

// The value of the named attribute (any letter case), or null.
const char* SubtreeAttribute(int count, const char** strings, const char* name)
{
    for (int i = 0; i + 1 < count; i += 2) {
        if (IsSubtreeName(strings[i], name))
            return strings[i + 1] ? strings[i + 1] : "";
    }
    return nullptr;
}

// The top-level group a property belongs to, whose name the copy is filed under.
std::string TopGroupName(const Property* property)
{
    const PropertyGroup* group = property->GetParentGroup();
    while (group && group->GetParentGroup())
        group = group->GetParentGroup();
    return group ? group->GetName() : std::string();
}

// Whether the resource's importer reads the same file through the same importer class.
bool SameSource(const ResourceImporter& importer, const Resource& resource)
{
    const ResourceImporter* other = resource.GetImporter();
    if (!other || other->GetClassInfo().m_classId != importer.GetClassInfo().m_classId)
        return false;
    const Property* fileName = importer.FindProperty("", "Filename");
    const Property* otherFileName = other->FindProperty("", "Filename");
    if (!fileName || !otherFileName)
        return false;
    const std::string value = fileName->GetValueString();
    return !value.empty() && value == otherFileName->GetValueString();
}

} // namespace

ResourceSubtreeReader::ResourceSubtreeReader(LoadContext* context, Document* document, ResourceManager* manager,
                                             FactoryManager* factories, uint32_t options)
    : m_context(context)
    , m_document(document)
    , m_manager(manager)
    , m_factories(factories)
    , m_options(options)
{
}

ResourceSubtreeReader::~ResourceSubtreeReader()
{
    ResetResourceState();
}

bool ResourceSubtreeReader::IsSubtreeElement(const char* name)
{
    return IsSubtreeName(name, "ResourceManager") || IsSubtreeName(name, "Resource") || IsSubtreeName(name, "SubResource") || IsSubtreeName(name, "Folder") ||
           IsSubtreeName(name, "FolderResource");
}

void ResourceSubtreeReader::ResetResourceState()
{
    if (m_importer)
        m_importer->Release();
    m_importer = nullptr;
    m_resourceId = -1;
    m_description.clear();
    m_hasDescription = false;
    m_reflectChanges = false;
    m_subResources.clear();
}

bool ResourceSubtreeReader::ElementStart(const char* name, int count, const char** strings)
{
    if (count < 0 || (count > 0 && !strings))
        count = 0;
    if (IsSubtreeName(name, "ResourceManager")) {
        if (const char* declared = SubtreeAttribute(count, strings, "numResources"))
            m_declaredCount = ParseIntAttribute(declared);
        return true;
    }
    if (IsSubtreeName(name, "Resource"))
        return StartResource(count, strings);
    if (IsSubtreeName(name, "SubResource")) {
        const char* id = SubtreeAttribute(count, strings, "id");
        const char* fileName = SubtreeAttribute(count, strings, "filename");
        m_subResources.emplace_back(id ? static_cast<uint32_t>(ParseIntAttribute(id)) : 0u,
                                    fileName ? UnescapeQuotes(fileName) : std::string());
        return true;
    }
    if (IsSubtreeName(name, "Folder"))
        return StartFolder(count, strings);
    if (IsSubtreeName(name, "FolderResource")) {
        StartFolderResource(count, strings);
        return true;
    }
    return true;
}

bool ResourceSubtreeReader::ElementEnd(const char* name)
{
    if (IsSubtreeName(name, "Resource"))
        return EndResource();
    if (IsSubtreeName(name, "Folder")) {
        if (!m_folders.empty())
            m_folders.pop_back();
        return true;
    }
    return true;
}

bool ResourceSubtreeReader::StartResource(int count, const char** strings)
{
    if (m_importer || m_resourceId >= 0) {
        ORV_LOG(1, kModule) << "Resource inside a resource";
        return false;
    }
    ResetResourceState();
    const char* classId = nullptr;
    for (int i = 0; i + 1 < count; i += 2) {
        const char* value = strings[i + 1] ? strings[i + 1] : "";
        if (IsSubtreeName(strings[i], "id")) {
            const int64_t offset = m_context ? m_context->GetResourceIdOffset() : 0;
            m_resourceId = static_cast<int64_t>(ParseIntAttribute(value)) + offset;
        } else if (IsSubtreeName(strings[i], "classId")) {
            classId = value;
        } else if (IsSubtreeName(strings[i], "exdesc")) {
            m_description = UnescapeQuotes(value);
            m_hasDescription = true;
        } else if (IsSubtreeName(strings[i], "reflectChanges")) {
            m_reflectChanges = ParseIntAttribute(value) != 0;
        }
    }
    if (m_resourceId < 0 || !classId || !m_manager)
        return true;
    if (m_options & kPlaceholderImporters) {
        auto* placeholder = new DummyResourceImporter();
        placeholder->SetClassInfo({classId, "", "", ""});
        m_importer = placeholder;
        return true;
    }
    m_importer = m_factories ? m_factories->CreateResourceImporter(classId) : nullptr;
    if (!m_importer)
        ORV_FAIL(kModule) << "unable to create resourceImporter: " << classId;
    return true;
}

Resource* ResourceSubtreeReader::FindSharedResource() const
{
    if (!(m_options & kShareLoadedResources) || !m_document || !m_importer)
        return nullptr;
    const auto id = static_cast<uint32_t>(m_resourceId);
    // The id must be free here: the shared resource keeps the id it has.
    for (uint32_t i = 0; i < m_manager->GetNumResources(); ++i) {
        if (m_manager->GetResource(i)->GetId() == id)
            return nullptr;
    }
    for (uint32_t i = 0; i < Document::GetNumDocuments(); ++i) {
        const Document* other = Document::GetDocument(i);
        if (!other || other == m_document || !other->GetResourceManager())
            continue;
        Resource* found = other->GetResourceManager()->FindResource(id);
        if (found && found->GetId() == id && SameSource(*m_importer, *found))
            return found;
    }
    return nullptr;
}

Resource* ResourceSubtreeReader::MakePlaceholder()
{
    auto* placeholder = new DummyResourceImporter();
    placeholder->SetClassInfo(m_importer->GetClassInfo());
    std::vector<Property*> properties;
    m_importer->CollectProperties(properties);
    for (const Property* property : properties) {
        if (Property* copy = property->Clone())
            placeholder->AddProperty(TopGroupName(property), copy);
    }
    m_importer->Release();
    m_importer = placeholder;
    Resource* resource = nullptr;
    placeholder->CreateResource(&resource);
    return resource;
}

void ResourceSubtreeReader::AttachSubResourceRecords(Resource* resource) const
{
    for (const auto& [id, fileName] : m_subResources) {
        // Id 0 would name the resource itself, and ids above 16 bits cannot be referred to.
        if (id == 0 || id > 0xFFFFu || resource->FindSubResource(id))
            continue;
        auto* sub = new DummyResource();
        sub->SetId(id);
        sub->SetFileName(fileName);
        sub->SetDisplayName(Core::GetPathWithoutDrive(fileName));
        resource->AddSubResource(sub);
        sub->Release();
    }
}

bool ResourceSubtreeReader::EndResource()
{
    if (!m_importer || m_resourceId < 0) {
        ORV_LOG_AT(2, kModule, __LINE__, "m_resourceImporter && m_resourceId >= 0");
        const bool hadImporter = m_importer != nullptr;
        ResetResourceState();
        return hadImporter;
    }

    if (Resource* shared = FindSharedResource()) {
        m_manager->AddResource(shared);
        if (m_context)
            m_context->AddResourceIdMapping(static_cast<uint32_t>(m_resourceId), shared->GetId());
        ResetResourceState();
        return true;
    }

    Core::Timer timer(true);
    Resource* resource = nullptr;
    if (!m_importer->CreateResource(&resource) || !resource) {
        ORV_FAIL(kModule) << "unable to create resource";
        resource = MakePlaceholder();
        if (!resource) {
            ResetResourceState();
            return true;
        }
    }
    m_importer->Release();
    m_importer = nullptr;
    if (m_hasDescription)
        resource->SetDescription(m_description);

    const auto storedId = static_cast<uint32_t>(m_resourceId);
    Resource* merged = nullptr;
    if (m_context && (m_context->GetFlags() & LoadContext::kFlagMergeResources) && !resource->GetName().empty()) {
        const std::string name = resource->GetName();
        for (uint32_t i = 0; i < m_manager->GetNumResources(); ++i) {
            Resource* existing = m_manager->GetResource(i);
            if (Core::StrICmp(existing->GetName(), name) == 0 &&
                Core::StrICmp(existing->GetTypeId(), resource->GetTypeId()) == 0) {
                merged = existing;
                break;
            }
        }
    }
    if (merged) {
        m_context->AddResourceIdMapping(storedId, merged->GetId());
    } else {
        resource->SetId(m_manager->GetFreeResourceId());
        if (m_context)
            m_context->AddResourceIdMapping(storedId, resource->GetId());
        m_manager->AddResource(resource);
        AttachSubResourceRecords(resource);
        ResourceCallback* host = m_document ? m_document->GetHost() : nullptr;
        if (host && !(m_context && m_context->GetSuppressLoadingScreens())) {
            const Settings& settings = m_document->GetSettings();
            if (m_resourceId == settings.GetLoadingScreenResource())
                host->SetLoadingScreenResource(resource);
            if (m_resourceId == settings.GetLoadingScreenResource2())
                host->SetLoadingScreenResource2(resource);
        }
        if (host && !(m_context && m_context->GetProgressScene())) {
            float progress = 0.5f;
            if (m_declaredCount >= 1)
                progress = std::clamp(static_cast<float>(m_manager->GetNumResources()) /
                                          static_cast<float>(m_declaredCount),
                                      0.0f, 1.0f);
            host->OnLoadProgress(resource, progress);
        }
    }

    timer.Tick();
    const double seconds = timer.GetTime();
    ORV_LOG(0, kModule) << "Resource " << resource->GetName() << " load took " << seconds << " seconds.";
    resource->SetLoadTime(static_cast<float>(seconds));
    resource->SetReflectChanges(m_reflectChanges);
    resource->Release();
    ResetResourceState();
    return true;
}

bool ResourceSubtreeReader::StartFolder(int count, const char** strings)
{
    if (m_folders.size() >= kMaxFolderDepth) {
        ORV_LOG_AT(2, kModule, __LINE__, "m_folderStackPosition < 1024") << "folders nested too deeply";
        return false;
    }
    if (!m_manager) {
        m_folders.push_back(nullptr);
        return true;
    }
    auto* folder = new ResourceFolder();
    if (const char* name = SubtreeAttribute(count, strings, "name"))
        folder->SetName(UnescapeQuotes(name));
    if (const char* expanded = SubtreeAttribute(count, strings, "expanded"))
        folder->SetExpanded(ParseIntAttribute(expanded) != 0);
    ResourceFolder* parent = m_folders.empty() ? nullptr : m_folders.back();
    if (parent)
        parent->AddFolder(folder);
    else
        m_manager->AddFolder(folder);
    folder->Release();
    m_folders.push_back(folder);
    return true;
}

void ResourceSubtreeReader::StartFolderResource(int count, const char** strings)
{
    if (count < 2)
        return;
    const char* idText = SubtreeAttribute(count, strings, "id");
    const int32_t id = idText ? ParseIntAttribute(idText) : -1;
    if (id == -1)
        return;
    ResourceFolder* folder = m_folders.empty() ? nullptr : m_folders.back();
    if (!folder) {
        ORV_WARNING(kModule) << "Invalid folder";
        return;
    }
    const auto reference = m_context ? m_context->MapResourceReference(static_cast<uint32_t>(id))
                                     : static_cast<uint32_t>(id);
    Resource* resource = m_manager->FindResource(reference);
    if (!resource) {
        ORV_WARNING(kModule) << "Invalid resource for folder";
        return;
    }
    if (!m_manager->FindFolderOfResource(resource))
        folder->AddResource(resource);
}

} // namespace Orvane::FXBase
