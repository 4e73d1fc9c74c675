#include "fwdfx/LoadParticleCache.h"

#include "Core/System/Log.h"
#include "Core/System/StringUtils.h"
#include "FXBase/Application/Document.h"
#include "FXBase/Property/Property.h"
#include "FXBase/Resource/ImportFileDialog.h"
#include "fwdfx/FwdParticleCacheResource.h"

#include <cstdlib>

namespace Orvane::FwdFX {

namespace {
constexpr const char* kLoadParticleCacheModule = "LoadParticleCache";
} // namespace

LoadParticleCache::LoadParticleCache()
{
    AddPropertyString("", "Filename", "", nullptr);
    AddPropertyInt("", "Resource Offline", "1", nullptr);
}

bool LoadParticleCache::ShowImportDialog(void* ownerWindow, FXBase::Resource* replacing, void* /*dialogService*/)
{
    static constexpr char kFilter[] = "Particle Cache Files (*.pcache)\0*.pcache\0All Files (*.*)\0*.*\0";
    std::string chosen;
    return FXBase::ShowImportFileDialog(this, ownerWindow, replacing, kFilter, "Load Particle Cache", chosen);
}

bool LoadParticleCache::CreateResource(FXBase::Resource** resource)
{
    const FXBase::Document* doc = FXBase::Document::GetCurrent();
    ORV_ASSERT_AT(kLoadParticleCacheModule, 107, doc != 0) << "invalid doc";
    if (!resource)
        return false;
    const FXBase::Property* offlineProperty = FindProperty("", "Resource Offline");
    const bool offline = offlineProperty && std::atoi(offlineProperty->GetValueString().c_str()) > 0;
    auto* cache = new FwdParticleCacheResource(this);
    *resource = cache;
    const FXBase::Property* fileName = FindProperty("", "Filename");
    const std::string path = fileName ? fileName->GetValueString() : std::string();
    if (path.empty())
        return true;
    if (cache->Load(path, offline)) {
        SetLastResource(cache);
        return true;
    }
    ORV_LOG_AT(2, kLoadParticleCacheModule, 123, "false") << "unable to load particle cache: " << path;
    cache->Release();
    *resource = nullptr;
    return false;
}

void LoadParticleCache::GetFiles(std::vector<std::string>& files) { ListFileNameUnlessOffline(files); }

bool LoadParticleCache::AcceptsExtension(const std::string& extension)
{
    return Core::StrICmp(extension, ".pcache") == 0;
}

} // namespace Orvane::FwdFX
