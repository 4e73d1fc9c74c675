#include "fwdfx/FwdObjectResource.h"

#include "fwdfx/ObjectLoaderHandlerSource.h"
#include "fwdfx/SubResourceRebuild.h"
#include "resource/Object.h"

namespace Orvane::FwdFX {

OrvaneResource::BaseObjectLoaderHandler* FwdObjectResource::CreateLoaderHandler()
{
    return FwdFX::CreateLoaderHandler();
}

void FwdObjectResource::RebuildSubResources()
{
    if (!GetObjectEntry() || !GetObject())
        return;
    std::vector<std::string> textures;
    GetObject()->GetTextureFiles(textures);
    std::vector<NewSubResource> fresh;
    AppendImageSubResources(fresh, textures, GetLoaderHandler());
    ReplaceSubResources(*this, fresh);
}

} // namespace Orvane::FwdFX
