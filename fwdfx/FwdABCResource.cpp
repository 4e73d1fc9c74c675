#include "fwdfx/FwdABCResource.h"

#include "Core/System/FileStream.h"
#include "FXBase/Property/Property.h"
#include "fwd/ObjectLoaderHandler.h"
#include "fwdfx/FwdABCParticleCacheResource.h"
#include "fwdfx/LoadABCParticleCache.h"
#include "fwdfx/SceneFileSource.h"
#include "fwdfx/SubResourceRebuild.h"
#include "resource/ABCFile.h"
#include "resource/FileSignature.h"
#include "resource/ObjectLoadOptions.h"

#include <cstdio>

namespace Orvane::FwdFX {

namespace {

// Opens the file and reads the archive, from the archive entry's memory when allowed and
// the entry is held there, else from the open file; keeps the file's size in the scene.
bool ReadArchive(OrvaneResource::ABCFile& scene, const std::string& path, bool triangulate, bool fromMemory)
{
    Core::FileStream file;
    if (!file.Open(path))
        return false;
    Core::Stream* inner = file.GetInnerStream();
    const bool loaded = fromMemory && inner && inner->GetStreamType() == Core::STREAM_TYPE_MEMORY
                            ? scene.LoadFromMemory(*inner, path, triangulate)
                            : scene.Load(file, triangulate);
    scene.m_fileSize = file.GetSize();
    file.Close();
    return loaded;
}

} // namespace

OrvaneResource::ABCFile* FwdABCResource::GetScene() const
{
    return static_cast<OrvaneResource::ABCFile*>(GetSceneFile());
}

bool FwdABCResource::Load(const std::string& path, OrvaneResource::ObjectLoadOptions* options, bool offline,
                          bool rebuild)
{
    if (!BeginLoad(path, options))
        return false;
    OrvaneResource::BaseObjectLoaderHandler* handler = GetLoaderHandler();
    OrvaneResource::ABCFile* scene = CreateABCFile();
    if (!rebuild) {
        auto* renderer = dynamic_cast<Fwd::ObjectLoaderHandler*>(handler);
        OrvaneResource::FileSignatureRecord signature;
        if (renderer && OrvaneResource::ComputeFileSignature(handler, path, signature) &&
            Fwd::ObjectLoaderHandler::LoadSceneCache(renderer, path, *scene, signature))
            return EndLoad(scene, true);
    }
    const bool triangulate = options ? options->m_triangulate != 0 : true;
    bool loaded = false;
    if (offline) {
        // The project archive stays mounted for every other thread; this one reads the disk.
        Core::BaseFileStream::ScopedArchiveOverride diskOnly(nullptr);
        loaded = ReadArchive(*scene, path, triangulate, false);
    } else {
        loaded = ReadArchive(*scene, path, triangulate, true);
    }
    loaded = loaded && scene->Convert(handler, rebuild);
    return EndLoad(scene, loaded);
}

void FwdABCResource::AppendSceneSubResources(std::vector<NewSubResource>& list)
{
    OrvaneResource::ABCFile* scene = GetScene();
    if (!scene)
        return;
    for (uint32_t i = 0; i < scene->GetParticleSystemCount(); ++i) {
        OrvaneResource::ABCParticleSystem& system = scene->m_particleSystems[i];
        char number[32];
        std::snprintf(number, sizeof(number), " %u: ", i);
        const std::string name = GetPath() + number + system.m_name;
        auto* importer = new LoadABCParticleCache();
        if (FXBase::Property* fileName = importer->FindProperty("", "Filename"))
            fileName->SetValueString(GetPath());
        auto* cache = new FwdABCParticleCacheResource(importer);
        cache->SetParticleSystem(name, &system);
        importer->Release();
        list.push_back({cache, name});
    }
}

} // namespace Orvane::FwdFX
