#include "fwdfx/LoadFieldCache.h"

#include "Core/System/Log.h"
#include "Core/System/StringUtils.h"
#include "FXBase/Application/Document.h"
#include "FXBase/Property/Property.h"
#include "FXBase/Resource/ImportFileDialog.h"
#include "fwdfx/FwdFieldCacheResource.h"

#include <cstdlib>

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
    const FXBase::Document* doc = FXBase::Document::GetCurrent();
    ORV_ASSERT_AT(kLoadFieldCacheModule, 106, doc != 0) << "invalid doc";
    if (!resource)
        return false;
    const FXBase::Property* offlineProperty = FindProperty("", "Resource Offline");
    const bool offline = offlineProperty && std::atoi(offlineProperty->GetValueString().c_str()) > 0;
    auto* cache = new FwdFieldCacheResource(this);
    *resource = cache;
    const FXBase::Property* fileName = FindProperty("", "Filename");
    const std::string path = fileName ? fileName->GetValueString() : std::string();
    if (path.empty())
        return true;
    if (cache->Load(path, offline)) {
        SetLastResource(cache);
        return true;
    }
    ORV_LOG_AT(2, kLoadFieldCacheModule, 122, "false") << "unable to load Field cache: " << path;
    cache->Release();
    *resource = nullptr;
    return false;
}

void LoadFieldCache::GetFiles(std::vector<std::string>& files) { ListFileNameUnlessOffline(files); }

bool LoadFieldCache::AcceptsExtension(const std::string& extension)
{
    return Core::StrICmp(extension, ".field") == 0;
}

} // namespace Orvane::FwdFX
