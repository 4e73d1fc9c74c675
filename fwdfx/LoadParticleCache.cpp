#include "fwdfx/LoadParticleCache.h"

#include "Core/System/StringUtils.h"
#include "FXBase/Resource/ImportFileDialog.h"
#include "fwdfx/CacheResourceCreation.h"
#include "fwdfx/FwdParticleCacheResource.h"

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
    const CacheCreationMessages messages{kLoadParticleCacheModule, 107, 123, "unable to load particle cache: "};
    return CreateCacheResource<FwdParticleCacheResource>(*this, resource, messages);
}

void LoadParticleCache::GetFiles(std::vector<std::string>& files) { ListFileNameUnlessOffline(files); }

bool LoadParticleCache::AcceptsExtension(const std::string& extension)
{
    return Core::StrICmp(extension, ".pcache") == 0;
}

} // namespace Orvane::FwdFX
