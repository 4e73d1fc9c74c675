#include "FXBase/TreeNode/Iterators/RemapResourceIds.h"

#include "Core/System/Log.h"
#include "FXBase/Application/Document.h"
#include "FXBase/Application/FactoryManager.h"
#include "FXBase/Application/ResourceManager.h"
#include "FXBase/Property/Property.h"
#include "FXBase/Property/PropertyGroup.h"
#include "FXBase/Property/PropertyResource.h"
#include "FXBase/Resource/DummyResourceImporter.h"
#include "FXBase/Resource/Resource.h"
#include "FXBase/Resource/ResourceImporter.h"
#include "FXBase/TreeNode/Iterators/ResourceIterators.h"

#include <vector>

namespace Orvane::FXBase {

namespace {
constexpr const char* kModule = "TreeNode\\Iterators\\RemapResourceIds";
}

void RemapResourceIds::Visit(TreeNode* node)
{
    ORV_ASSERT(kModule, node != 0) << "invalid node";
    PropertyResource* property = ResourceIterators::AsResourceProperty(node);
    if (!property || property->GetResourceId() == 0)
        return;

    const uint32_t value = property->GetResourceId();
    uint32_t mapped = 0;
    // The reference must resolve in the source (its sub-resource too); the parent is
    // what is carried over, and the sub-resource part stays as it was.
    Resource* found = m_source ? m_source->FindResource(value) : nullptr;
    Resource* parent = found ? m_source->FindResource(value & 0xFFFFu) : nullptr;
    if (parent && m_target) {
        if (Resource* resource = MapResource(parent)) {
            mapped = (resource->GetId() & 0xFFFFu) | (value & 0xFFFF0000u);
            resource->Release();
        }
    }
    property->SetResourceId(mapped);
    if (m_notify)
        ResourceIterators::NotifyOwner(property);
}

Resource* RemapResourceIds::MapResource(Resource* source)
{
    if (!Document::GetCurrent()) {
        ORV_FAIL(kModule) << "invalid fxDocument";
        return nullptr;
    }
    if (Resource* existing = FindByName(source)) {
        existing->AddRef();
        return existing;
    }
    return m_asPlaceholders ? MakePlaceholder(source) : Import(source);
}

Resource* RemapResourceIds::FindByName(Resource* source) const
{
    const std::string name = source->GetName();
    for (uint32_t i = 0; i < m_target->GetNumResources(); ++i) {
        Resource* candidate = m_target->GetResource(i);
        if (candidate && candidate->GetName() == name)
            return candidate;
    }
    return nullptr;
}

Resource* RemapResourceIds::Import(Resource* source)
{
    ResourceImporter* sourceImporter = source->GetImporter();
    FactoryManager* factories = Document::GetCurrent()->GetFactoryManager();
    if (!sourceImporter || !factories)
        return nullptr;
    ResourceImporter* importer = factories->CreateResourceImporter(sourceImporter->GetClassInfo().m_classId);
    if (!importer)
        return nullptr;
    for (uint32_t j = 0; j < sourceImporter->GetNumGroups() && j < importer->GetNumGroups(); ++j)
        sourceImporter->GetGroup(j)->CopyPropertiesTo(importer->GetGroup(j));

    Resource* resource = nullptr;
    if (!importer->CreateResource(&resource) || !resource) {
        ORV_LOG(1, kModule) << "unable to create resource";
        importer->Release();
        return nullptr;
    }
    AddToTarget(resource);
    importer->Release();
    return resource;
}

Resource* RemapResourceIds::MakePlaceholder(Resource* source)
{
    ResourceImporter* sourceImporter = source->GetImporter();
    auto* importer = new DummyResourceImporter();
    if (sourceImporter) {
        importer->SetClassInfo(sourceImporter->GetClassInfo());
        std::vector<Property*> properties;
        sourceImporter->CollectProperties(properties);
        for (Property* property : properties) {
            const PropertyGroup* group = property->GetParentGroup();
            importer->AddProperty(group ? group->GetName() : std::string(), property->Clone());
        }
    }
    Resource* resource = nullptr;
    if (!importer->CreateResource(&resource) || !resource) {
        ORV_LOG(1, kModule) << "unable to create resource";
        importer->Release();
        return nullptr;
    }
    AddToTarget(resource);
    importer->Release();
    return resource;
}

void RemapResourceIds::AddToTarget(Resource* resource)
{
    resource->SetId(m_target->GetFreeResourceId());
    m_target->AddResource(resource);
}

} // namespace Orvane::FXBase
