#include "fwdfx/FwdC4DResource.h"

#include "Core/System/FileStream.h"
#include "fwd/ObjectLoaderHandler.h"
#include "fwdfx/SceneFileSource.h"
#include "resource/C4DFile.h"
#include "resource/FileSignature.h"

namespace Orvane::FwdFX {

OrvaneResource::C4DFile* FwdC4DResource::GetScene() const
{
    return static_cast<OrvaneResource::C4DFile*>(GetSceneFile());
}

bool FwdC4DResource::Load(const std::string& path, OrvaneResource::ObjectLoadOptions* options, bool rebuild)
{
    if (!BeginLoad(path, options))
        return false;
    OrvaneResource::BaseObjectLoaderHandler* handler = GetLoaderHandler();
    OrvaneResource::C4DFile* scene = CreateC4DFile();
    if (!rebuild) {
        auto* renderer = dynamic_cast<Fwd::ObjectLoaderHandler*>(handler);
        OrvaneResource::FileSignatureRecord signature;
        if (renderer && OrvaneResource::ComputeFileSignature(handler, path, signature) &&
            Fwd::ObjectLoaderHandler::LoadSceneCache(renderer, path, *scene, signature))
            return EndLoad(scene, true);
    }
    bool loaded = false;
    Core::FileStream file;
    if (file.Open(path)) {
        loaded = scene->Load(path, file);
        file.Close();
    }
    // The converter flattens the scene itself when the options ask for it.
    loaded = loaded && scene->Convert(handler, rebuild);
    return EndLoad(scene, loaded);
}

} // namespace Orvane::FwdFX
