#include "fwdfx/FwdFBXResource.h"

#include "Core/System/FileStream.h"
#include "fwd/ObjectLoaderHandler.h"
#include "fwdfx/SceneFileSource.h"
#include "resource/FBXFile.h"
#include "resource/FileSignature.h"
#include "resource/ObjectLoadOptions.h"

namespace Orvane::FwdFX {

OrvaneResource::FBXFile* FwdFBXResource::GetScene() const
{
    return static_cast<OrvaneResource::FBXFile*>(GetSceneFile());
}

bool FwdFBXResource::Load(const std::string& path, OrvaneResource::ObjectLoadOptions* options, bool rebuild)
{
    if (!BeginLoad(path, options))
        return false;
    OrvaneResource::BaseObjectLoaderHandler* handler = GetLoaderHandler();
    OrvaneResource::FBXFile* scene = CreateFBXFile();
    if (!rebuild) {
        auto* renderer = dynamic_cast<Fwd::ObjectLoaderHandler*>(handler);
        OrvaneResource::FileSignatureRecord signature;
        if (renderer && OrvaneResource::ComputeFileSignature(handler, path, signature) &&
            Fwd::ObjectLoaderHandler::LoadSceneCache(renderer, path, *scene, signature))
            return EndLoad(scene, true);
    }
    const bool triangulate = options ? options->m_triangulate != 0 : true;
    const bool axisConvert = options ? options->m_axisConvert != 0 : false;
    bool loaded = false;
    Core::FileStream file;
    if (file.Open(path)) {
        loaded = scene->Load(path, file, triangulate, axisConvert);
        file.Close();
    }
    loaded = loaded && scene->Convert(handler, rebuild);
    return EndLoad(scene, loaded);
}

} // namespace Orvane::FwdFX
