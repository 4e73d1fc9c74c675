// The loader handler's shared objects, point caches and chunk animations, and the object
// and scene caches.
#include "fwd/ObjectLoaderHandler.h"

#include "Core/Renderer/BaseRenderDevice.h"
#include "Core/System/FileStream.h"
#include "Core/System/FileUtils.h"
#include "Core/System/Log.h"
#include "Core/System/StringUtils.h"
#include "fwd/MDDChunkAnimation.h"
#include "fwd/MDDFile.h"
#include "resource/FileSignature.h"
#include "resource/Object.h"

#include <algorithm>

namespace Orvane::Fwd {

namespace {

constexpr const char* kModule = "Fwd\\ObjectLoaderHandler";

// The first entry that matches the path. An entry whose names hold the path itself wins
// over one that only shares the file name, so a different file of the same name is not
// handed out while the requested one is loaded.
template <typename Entry>
Entry* FindFirstEntry(const std::vector<Entry*>& entries, const std::string& path)
{
    Entry* byName = nullptr;
    for (Entry* entry : entries) {
        if (entry->HasName(path))
            return entry;
        if (!byName && entry->MatchesName(path))
            byName = entry;
    }
    return byName;
}

// The entry a load goes to: the last one that names the path, else the last one that
// matches it by file name (a relocated project finds its files under their new folders).
template <typename Entry>
Entry* FindLoadCandidate(const std::vector<Entry*>& entries, const std::string& path)
{
    Entry* exact = nullptr;
    Entry* byName = nullptr;
    for (Entry* entry : entries) {
        if (entry->HasName(path))
            exact = entry;
        else if (entry->MatchesName(path))
            byName = entry;
    }
    return exact ? exact : byName;
}

// Gives one use of the entry back; the use that finds exactly one user also takes the
// entry out of the list (order of the rest kept). Entries the list does not hold are
// ignored.
template <typename Entry, typename Match>
void ReleaseEntry(std::vector<Entry*>& entries, Match matches)
{
    const auto found = std::find_if(entries.begin(), entries.end(), matches);
    if (found == entries.end())
        return;
    Entry* entry = *found;
    if (entry->GetRefCount() == 1)
        entries.erase(found);
    entry->Release();
}

// Steps common to the loads: with a candidate in the player's situation the candidate is
// handed out untouched; otherwise the path joins its names and the file is read again.
template <typename Entry>
Entry* TakeCandidate(const std::vector<Entry*>& entries, const std::string& path, bool& handedOut)
{
    Entry* candidate = FindLoadCandidate(entries, path);
    handedOut = false;
    if (!candidate)
        return nullptr;
    if (!candidate->HasName(path))
        candidate->AddUserName(path);
    if (ObjectLoaderHandler::IsPlayerSituation()) {
        candidate->AddRef();
        handedOut = true;
    }
    return candidate;
}

// Stores a freshly read object: into the candidate (which takes over the creation
// reference and gains a user) or into a new entry keyed by the file name.
template <typename Entry, typename T>
Entry* StoreLoaded(std::vector<Entry*>& entries, Entry* candidate, const std::string& path, T* object)
{
    if (candidate) {
        candidate->SetObject(object);
        object->Release();
        candidate->AddRef();
        return candidate;
    }
    auto* entry = new Entry(Core::GetFileName(path), path, object);
    entries.push_back(entry);
    return entry;
}

bool ListedByName(const std::vector<std::string>& listed, const std::string& path)
{
    const std::string name = Core::GetFileName(path);
    for (const std::string& item : listed)
        if (Core::StrICmp(Core::GetFileName(item), name) == 0)
            return true;
    return false;
}

} // namespace

bool ObjectLoaderHandler::IsPlayerSituation()
{
    return Core::BaseFileStream::GetMountedArchive() != nullptr || !Core::BaseFileStream::GetSearchPaths().empty();
}

ObjectLoaderHandler::Reader ObjectLoaderHandler::ChooseReader(const std::string& path)
{
    const std::string extension = Core::ToLower(Core::GetExtension(path));
    if (extension == ".obj")
        return Reader::OBJ;
    if (extension == ".c4d")
        return Reader::C4D;
    if (extension == ".fbx")
        return Reader::FBX;
    if (extension == ".svg")
        return Reader::SVG;
    return Reader::LightWave;
}

// ---------------------------------------------------------------------------------------
// Objects
// ---------------------------------------------------------------------------------------

OrvaneResource::Object** ObjectLoaderHandler::FindObject(const std::string& path)
{
    LoadedObjectEntry* entry = FindFirstEntry(m_objects, path);
    return entry ? &entry->m_object : nullptr;
}

OrvaneResource::Object** ObjectLoaderHandler::LoadObject(const std::string& path, OrvaneResource::Object* loaderContext,
                                                         bool skipCache)
{
    bool handedOut = false;
    LoadedObjectEntry* candidate = TakeCandidate(m_objects, path, handedOut);
    if (handedOut)
        return &candidate->m_object;

    OrvaneResource::FileSignatureRecord signature;
    if (!OrvaneResource::ComputeFileSignature(this, path, signature))
        return nullptr;
    OrvaneResource::Object* object = CreateObject();
    bool loaded = !skipCache && LoadObjectCache(path, object, signature);
    if (!loaded) {
        // Textures the reader asks for are looked for around this file.
        const std::string previous = m_loadingObjectPath;
        m_loadingObjectPath = path;
        loaded = ReadObjectFile(ChooseReader(path), path, object, loaderContext);
        m_loadingObjectPath = previous;
    }
    if (!loaded) {
        object->Release();
        return nullptr;
    }
    return &StoreLoaded(m_objects, candidate, path, object)->m_object;
}

bool ObjectLoaderHandler::ReadObjectFile(Reader reader, const std::string& path, OrvaneResource::Object* object,
                                         void* loaderContext)
{
    switch (reader) {
    case Reader::OBJ:
        return object->LoadOBJ(path, this, loaderContext, -1);
    case Reader::C4D:
        return object->LoadC4D(path, this, loaderContext);
    case Reader::FBX:
        return object->LoadFBX(path, this, loaderContext);
    case Reader::SVG:
        return object->LoadSVG(path, this, loaderContext);
    case Reader::LightWave:
        return object->LoadLightWaveObject(path, this, loaderContext);
    }
    return false;
}

OrvaneResource::Object** ObjectLoaderHandler::AddLoadedObject(OrvaneResource::Object* object, const std::string& name)
{
    if (object)
        object->AddRef();
    auto* entry = new LoadedObjectEntry(name, name, object);
    m_objects.push_back(entry);
    return &entry->m_object;
}

void ObjectLoaderHandler::ReleaseObject(OrvaneResource::Object** slot)
{
    ReleaseEntry(m_objects, [slot](LoadedObjectEntry* entry) { return &entry->m_object == slot; });
}

// ---------------------------------------------------------------------------------------
// MDD point caches and chunk animations
// ---------------------------------------------------------------------------------------

OrvaneResource::MDDFileEntry* ObjectLoaderHandler::FindMDDFile(const std::string& path)
{
    return FindFirstEntry(m_mddFiles, path);
}

OrvaneResource::MDDFileEntry* ObjectLoaderHandler::LoadMDDFile(const std::string& path)
{
    bool handedOut = false;
    LoadedMDDEntry* candidate = TakeCandidate(m_mddFiles, path, handedOut);
    if (handedOut)
        return candidate;
    OrvaneResource::MDDFile* file = CreateMDDFile();
    if (!file->Load(path)) {
        file->Release();
        return nullptr;
    }
    return StoreLoaded(m_mddFiles, candidate, path, file);
}

void ObjectLoaderHandler::ReleaseMDDFile(OrvaneResource::MDDFileEntry* entry)
{
    ReleaseEntry(m_mddFiles, [entry](LoadedMDDEntry* own) { return own == entry; });
}

OrvaneResource::MDDChunkAnimationEntry* ObjectLoaderHandler::FindMDDChunkAnimation(const std::string& path)
{
    return FindFirstEntry(m_chunkAnimations, path);
}

OrvaneResource::MDDChunkAnimationEntry* ObjectLoaderHandler::LoadMDDChunkAnimation(const std::string& path)
{
    bool handedOut = false;
    LoadedMDDChunkAnimationEntry* candidate = TakeCandidate(m_chunkAnimations, path, handedOut);
    if (handedOut)
        return candidate;
    OrvaneResource::MDDChunkAnimation* animation = CreateMDDChunkAnimation();
    if (!animation->Load(path)) {
        animation->Release();
        return nullptr;
    }
    return StoreLoaded(m_chunkAnimations, candidate, path, animation);
}

void ObjectLoaderHandler::ReleaseMDDChunkAnimation(OrvaneResource::MDDChunkAnimationEntry* entry)
{
    ReleaseEntry(m_chunkAnimations, [entry](LoadedMDDChunkAnimationEntry* own) { return own == entry; });
}

// ---------------------------------------------------------------------------------------
// Object and scene caches
// ---------------------------------------------------------------------------------------

std::string ObjectLoaderHandler::GetCacheFolder()
{
    Core::BaseRenderDevice* device = Core::BaseRenderDevice::GetInstance();
    return device ? device->GetCacheFolder() : std::string();
}

std::string ObjectLoaderHandler::ObjectCacheName(const std::string& cacheFolder, const std::string& sourcePath,
                                                 uint32_t n)
{
    return cacheFolder + "\\" + Core::GetFileName(sourcePath) + ".cache.00" + std::to_string(n);
}

std::vector<std::string> ObjectLoaderHandler::ListCaches(const std::string& sourcePath, const char* suffix)
{
    std::vector<std::string> paths;
    const std::string folder = GetCacheFolder();
    if (folder.empty())
        return paths;
    std::vector<Core::FileEntry> listed;
    Core::FindFiles(folder, Core::GetFileName(sourcePath) + suffix, listed, false);
    for (const Core::FileEntry& entry : listed)
        if (!entry.isFolder)
            paths.push_back(entry.path);
    return paths;
}

bool ObjectLoaderHandler::SaveObjectCache(const std::string& sourcePath, OrvaneResource::Object* object,
                                          const OrvaneResource::FileSignatureRecord& signature)
{
    const std::string folder = GetCacheFolder();
    if (folder.empty() || !object)
        return false;
    const std::vector<std::string> listed = ListCaches(sourcePath, ".cache.*");
    uint32_t n = 1;
    while (ListedByName(listed, ObjectCacheName(folder, sourcePath, n)))
        ++n;
    const std::string cachePath = ObjectCacheName(folder, sourcePath, n);
    Core::FileStream file;
    if (!file.Create(cachePath)) {
        ORV_LOG(1, kModule) << "SaveObjectCache: unable to create cache file " << cachePath;
        return false;
    }
    object->WriteCache(file, signature);
    file.Close();
    return true;
}

bool ObjectLoaderHandler::LoadObjectCache(const std::string& sourcePath, OrvaneResource::Object* object,
                                          const OrvaneResource::FileSignatureRecord& signature)
{
    if (!object)
        return false;
    for (const std::string& cachePath : ListCaches(sourcePath, ".cache.*"))
        if (ReadObjectCache(cachePath, sourcePath, object, signature))
            return true;
    return false;
}

bool ObjectLoaderHandler::ReadObjectCache(const std::string& cachePath, const std::string& sourcePath,
                                          OrvaneResource::Object* object,
                                          const OrvaneResource::FileSignatureRecord& signature)
{
    return object->LoadFromCache(cachePath, sourcePath, this, signature);
}

} // namespace Orvane::Fwd
