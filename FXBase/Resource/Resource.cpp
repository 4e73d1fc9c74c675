#include "FXBase/Resource/Resource.h"

#include "Core/System/Log.h"
#include "Core/System/StringUtils.h"
#include "Core/System/Timer.h"
#include "FXBase/Application/Document.h"
#include "FXBase/Application/FactoryManager.h"
#include "FXBase/Application/Node.h"
#include "FXBase/Effect/Effect.h"
#include "FXBase/Property/Property.h"
#include "FXBase/Property/PropertyGroup.h"
#include "FXBase/Property/PropertyNumber.h"
#include "FXBase/Resource/ResourceImporter.h"

namespace Orvane::FXBase {

namespace {

constexpr const char* kModule = "Resource\\Resource";
constexpr const char* kOfflineProperty = "Resource Offline";

// The importer's "Resource Offline" number property, or null.
PropertyNumber* FindOfflineProperty(ResourceImporter* importer)
{
    if (!importer)
        return nullptr;
    Property* property = importer->FindProperty("", kOfflineProperty);
    if (!property || property->GetPropertyType() != kPropertyNumber)
        return nullptr;
    return static_cast<PropertyNumber*>(property);
}

// Copies the settings of one importer into another of the same class, by position:
// group i takes the other's group i name and expanded flag, property j of it the other's
// property j. Positions without a counterpart are skipped.
void CopySettingsByPosition(const ResourceImporter& from, ResourceImporter& to)
{
    for (uint32_t i = 0; i < from.GetNumGroups() && i < to.GetNumGroups(); ++i) {
        PropertyGroup* source = from.GetGroup(i);
        PropertyGroup* target = to.GetGroup(i);
        if (!source || !target)
            continue;
        target->SetName(source->GetName());
        target->SetExpanded(source->IsExpanded());
        for (uint32_t j = 0; j < source->GetNumProperties() && j < target->GetNumProperties(); ++j) {
            Property* property = source->GetProperty(j);
            Property* destination = target->GetProperty(j);
            if (property && destination)
                property->CopyTo(destination);
        }
    }
}

} // namespace

Resource::Resource(ResourceImporter* importer)
    : m_importer(importer)
{
    if (m_importer)
        m_importer->AddRef();
}

Resource::Resource(uint32_t id)
    : m_id(id)
{
}

Resource::~Resource()
{
    // The importer keeps a plain pointer to the last resource it made; it must not outlive
    // that resource.
    if (m_importer && m_importer->GetLastResource() == this)
        m_importer->SetLastResource(nullptr);
    for (Resource* resource : m_subResources)
        resource->Release();
    m_subResources.clear();
    if (m_importer)
        m_importer->Release();
}

std::string Resource::GetInfo() const
{
    if (m_loadTime > 0.0f)
        return Core::FormatString("Loaded in %.2fs", static_cast<double>(m_loadTime));
    return std::string();
}

void Resource::ApplyToNode(Node* /*node*/) {}

void Resource::GetActions(std::vector<ResourceAction>& /*actions*/) {}

void Resource::ExecuteAction(const std::string& /*action*/, void* /*ownerWindow*/) {}

bool Resource::IsOffline() const
{
    const PropertyNumber* offline = FindOfflineProperty(m_importer);
    return offline && offline->GetNumChannels() > 0 && offline->GetValue(0) > 0.0f;
}

void Resource::SetOffline(bool offline)
{
    if (PropertyNumber* property = FindOfflineProperty(m_importer))
        property->SetValueText(offline ? "1" : "0");
}

bool Resource::HasOfflineSetting() const
{
    return FindOfflineProperty(m_importer) != nullptr;
}

bool Resource::GetMediaInfo(MediaInfo* /*info*/)
{
    return false;
}

bool Resource::DrawFrame(FrameRequest* /*request*/, uint32_t /*flags*/)
{
    return true;
}

void Resource::Accept(TreeNodeIterator* iterator)
{
    ORV_ASSERT(kModule, iterator != 0) << "invalid iterator";
    if (iterator)
        iterator->Visit(this);
}

bool Resource::AddSubResource(Resource* resource)
{
    if (!resource || resource == this)
        return false;
    resource->AddRef();
    resource->SetParent(this);
    m_subResources.push_back(resource);
    return true;
}

void Resource::ReleaseSubResources()
{
    std::vector<Resource*> released;
    released.swap(m_subResources);
    for (Resource* resource : released)
        resource->Release();
}

Resource* Resource::GetSubResource(uint32_t index) const
{
    return index < m_subResources.size() ? m_subResources[index] : nullptr;
}

Resource* Resource::FindSubResource(uint32_t id) const
{
    for (Resource* resource : m_subResources) {
        if (resource->GetId() == id)
            return resource;
    }
    return nullptr;
}

uint32_t Resource::GetReferenceNumber() const
{
    if (!m_parent)
        return m_id;
    return (m_parent->GetId() & 0xFFFFu) | (m_id << 16);
}

bool Resource::SetupNodeProperty(Node* node, const char* name, int32_t value)
{
    return SetupNodeProperty(node, name, Core::FormatString("%d", value));
}

bool Resource::SetupNodeProperty(Node* node, const char* name, const std::string& text)
{
    if (!node || node->GetNodeKind() != Node::kNodeKindEffect)
        return false;
    Property* property = node->FindProperty("Attributes", name);
    if (!property)
        return false;
    property->SetValueString(text);
    node->OnPropertyChanged(property);
    return true;
}

bool Resource::IsNodeOfClass(const Node* node, const char* classId)
{
    const auto* effect = dynamic_cast<const Effect*>(node);
    return effect && classId && effect->GetClassId() == classId;
}

bool Resource::Reload(Resource** resource)
{
    if (!resource) {
        ORV_FAIL(kModule) << "invalid resource ptr";
        return false;
    }
    // Without a current document there are no factories to make the importer with.
    Document* document = Document::GetCurrent();
    if (!document || !document->GetFactoryManager()) {
        ORV_FAIL(kModule) << "invalid fxDocument";
        return false;
    }
    // A resource made by code without an importer cannot be made again.
    if (!m_importer) {
        ORV_FAIL(kModule) << "invalid resourceImporter";
        return false;
    }
    ResourceImporter* importer =
        document->GetFactoryManager()->CreateResourceImporter(m_importer->GetClassInfo().m_classId);
    if (!importer) {
        ORV_FAIL(kModule) << "unable to create resourceImporter";
        return false;
    }
    CopySettingsByPosition(*m_importer, *importer);

    Core::Timer timer(true);
    Resource* made = nullptr;
    if (!importer->CreateResource(&made) || !made) {
        ORV_FAIL(kModule) << "unable to create resource";
        importer->Release();
        return false;
    }
    importer->Release();

    made->SetId(m_id);
    made->SetDescription(m_description);
    timer.Tick();
    const double seconds = timer.GetTime();
    ORV_LOG(0, kModule) << "Resource " << made->GetName() << " load took " << seconds << " seconds.";
    made->SetLoadTime(static_cast<float>(seconds));
    made->SetReflectChanges(m_reflectChanges);
    *resource = made;
    return true;
}

} // namespace Orvane::FXBase
