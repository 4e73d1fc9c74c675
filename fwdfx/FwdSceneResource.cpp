#include "fwdfx/FwdSceneResource.h"

#include "fwdfx/ObjectLoaderHandlerSource.h"
#include "fwdfx/SubResourceRebuild.h"
#include "resource/BaseObjectLoaderHandler.h"
#include "resource/LwsParser.h"

namespace Orvane::FwdFX {

OrvaneResource::BaseObjectLoaderHandler* FwdSceneResource::CreateLoaderHandler()
{
    return FwdFX::CreateLoaderHandler();
}

void FwdSceneResource::RebuildSubResources()
{
    OrvaneResource::LwsParser* scene = GetScene();
    OrvaneResource::BaseObjectLoaderHandler* handler = GetLoaderHandler();
    if (!scene || !handler)
        return;
    std::vector<NewSubResource> fresh;
    std::vector<std::string> objects;
    scene->GetObjectFiles(objects);
    for (const std::string& file : objects)
        AppendObjectSubResource(fresh, file, handler->LoadObject(file, nullptr, false), handler);
    std::vector<std::string> textures;
    scene->GetObjectTextureFiles(textures);
    AppendImageSubResources(fresh, textures, handler);
    ReplaceSubResources(*this, fresh);
}

} // namespace Orvane::FwdFX
