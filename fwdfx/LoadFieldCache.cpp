#include "fwdfx/LoadFieldCache.h"

#include "Core/System/StringUtils.h"
#include "FXBase/Resource/ImportFileDialog.h"
#include "fwdfx/CacheResourceCreation.h"
#include "fwdfx/FwdFieldCacheResource.h"

namespace Orvane::FwdFX {

namespace {
constexpr const char* kLoadFieldCacheModule = "LoadFieldCache";
} // namespace

LoadFieldCache::LoadFieldCache()
{
    AddPropertyString("", "Filename", "", nullptr);
    AddPropertyInt("", "Resource Offline", "1", nullptr);
}

bool LoadFieldCache::ShowImportDialog(void* ownerWindow, FXBase::Resource* replacing, void* /*dialogService*/)
{
    static constexpr char kFilter[] = "Field Cache Files (*.field)\0*.field\0All Files (*.*)\0*.*\0";
    std::string chosen;
    return FXBase::ShowImportFileDialog(this, ownerWindow, replacing, kFilter, "Load Field Cache", chosen);
}

bool LoadFieldCache::CreateResource(FXBase::Resource** resource)
{
    const CacheCreationMessages messages{kLoadFieldCacheModule, 106, 122, "unable to load Field cache: "};
    return CreateCacheResource<FwdFieldCacheResource>(*this, resource, messages);
}

void LoadFieldCache::GetFiles(std::vector<std::string>& files) { ListFileNameUnlessOffline(files); }

bool LoadFieldCache::AcceptsExtension(const std::string& extension)
{
    return Core::StrICmp(extension, ".field") == 0;
}

} // namespace Orvane::FwdFX
