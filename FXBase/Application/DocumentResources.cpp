// Resource services of the document: re-importing a resource in place.
#include "Core/System/FileStream.h"
#include "FXBase/Application/Document.h"
#include "FXBase/Application/Layer.h"
#include "FXBase/Application/ResourceManager.h"
#include "FXBase/Application/Scene.h"
#include "FXBase/Resource/Resource.h"
#include "FXBase/TreeNode/Iterators/NotifyPropertyChanged.h"

namespace Orvane::FXBase {

bool Document::ReloadResource(Resource* resource)
{
    // The scenes' per-frame sound lists may hold the old resource's streams.
    for (Scene* scene : m_scenes)
        scene->GetSoundSources().clear();
    if (!resource)
        return false;

    // What the reload opens is read from disk, not from the mounted project archive
    // (frame-indexed videos then stream instead of being read into memory); the mount
    // comes back when this scope ends, whichever way it ends.
    Core::BaseFileStream::ScopedArchiveOverride diskOnly(nullptr);

    Resource* reloaded = nullptr;
    if (!resource->Reload(&reloaded) || !reloaded)
        return false;
    if (m_resourceManager)
        m_resourceManager->ReplaceResource(resource, reloaded);
    const uint32_t id = reloaded->GetId();
    // The manager and the folder hold their own references now.
    reloaded->Release();

    for (uint32_t i = 0; i < GetNumDocuments(); ++i) {
        Document* document = GetDocument(i);
        if (!document)
            continue;
        NotifyPropertyChanged notify(id);
        document->Accept(&notify);
        for (uint32_t s = 0; s < document->GetNumScenes(); ++s) {
            Scene* scene = document->GetScene(s);
            for (uint32_t l = 0; scene && l < scene->GetNumLayers(); ++l) {
                if (Layer* layer = scene->GetLayer(l))
                    layer->RebuildNodeMaps();
            }
        }
    }
    return true;
}

} // namespace Orvane::FXBase
