#include "fwdfx/SubResourceRebuild.h"

#include "FXBase/Property/Property.h"
#include "FXBase/Resource/DummyResource.h"
#include "FXBase/Resource/Image.h"
#include "d3d11/Texture.h"
#include "fwdfx/FwdObjectResource.h"
#include "fwdfx/LoadFwdObject.h"
#include "fwdfx/LoadImage.h"
#include "resource/BaseObjectLoaderHandler.h"

#include <algorithm>
#include <cstring>

namespace Orvane::FwdFX {

void AppendObjectSubResource(std::vector<NewSubResource>& list, const std::string& fileName,
                             OrvaneResource::Object** entry, OrvaneResource::BaseObjectLoaderHandler* handler)
{
    if (!entry || !handler)
        return;
    auto* importer = new LoadFwdObject();
    if (FXBase::Property* name = importer->FindProperty("", "Filename"))
        name->SetValueString(fileName);
    auto* object = static_cast<FwdObjectResource*>(importer->CreateResourceObject());
    handler->AddRef();
    object->SetObject(fileName, entry, handler);
    importer->Release();
    list.push_back({object, fileName});
}

void AppendImageSubResources(std::vector<NewSubResource>& list, const std::vector<std::string>& textureFiles,
                             OrvaneResource::BaseObjectLoaderHandler* handler)
{
    if (!handler)
        return;
    for (const std::string& file : textureFiles) {
        D3D11::Texture* texture = handler->GetTexture(file);
        if (!texture)
            continue;
        auto* importer = new LoadImageA();
        if (FXBase::Property* name = importer->FindProperty("", "Filename"))
            name->SetValueString(file);
        FXBase::Image* image = importer->CreateImageResource();
        image->SetTexture(texture);
        texture->Release();
        importer->Release();
        list.push_back({image, file});
    }
}

void ReplaceSubResources(FXBase::Resource& parent, std::vector<NewSubResource>& fresh)
{
    const uint32_t count = parent.GetNumSubResources();
    uint32_t nextId = 1;
    for (uint32_t i = 0; i < count; ++i)
        nextId = std::max(nextId, parent.GetSubResource(i)->GetId() + 1);
    for (NewSubResource& item : fresh) {
        uint32_t id = 0;
        for (uint32_t i = 0; i < count; ++i) {
            const auto* placeholder = dynamic_cast<const FXBase::DummyResource*>(parent.GetSubResource(i));
            if (placeholder && std::strcmp(placeholder->GetTypeId(), FXBase::DummyResource::kTypeId) == 0 &&
                placeholder->GetFileName() == item.m_fileName)
                id = placeholder->GetId();
        }
        item.m_resource->SetId(id ? id : nextId++);
    }
    parent.ReleaseSubResources();
    for (NewSubResource& item : fresh) {
        parent.AddSubResource(item.m_resource);
        item.m_resource->Release();
        item.m_resource = nullptr;
    }
    fresh.clear();
}

} // namespace Orvane::FwdFX
