#pragma once
// The resource creation the streamed cache importers (particle and field caches) share: the
// resource is handed out for an empty "Filename", kept as the importer's last resource when
// its file loads, and released (out set to null) with one log line when it does not.

#include "Core/System/Log.h"
#include "FXBase/Application/Document.h"
#include "FXBase/Property/Property.h"
#include "FXBase/Resource/ResourceImporter.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace Orvane::FwdFX {

struct CacheCreationMessages {
    const char* module;
    int32_t documentLine; // of the "invalid doc" assertion
    int32_t failureLine;  // of the failed-load log line
    const char* failure;  // the failed-load text before the path
};

template <class CacheResource>
bool CreateCacheResource(FXBase::ResourceImporter& importer, FXBase::Resource** resource,
                         const CacheCreationMessages& messages)
{
    const FXBase::Document* doc = FXBase::Document::GetCurrent();
    ORV_ASSERT_AT(messages.module, messages.documentLine, doc != 0) << "invalid doc";
    if (!resource)
        return false;
    const FXBase::Property* offlineProperty = importer.FindProperty("", "Resource Offline");
    const bool offline = offlineProperty && std::atoi(offlineProperty->GetValueString().c_str()) > 0;
    auto* cache = new CacheResource(&importer);
    *resource = cache;
    const FXBase::Property* fileName = importer.FindProperty("", "Filename");
    const std::string path = fileName ? fileName->GetValueString() : std::string();
    if (path.empty())
        return true;
    if (cache->Load(path, offline)) {
        importer.SetLastResource(cache);
        return true;
    }
    ORV_LOG_AT(2, messages.module, messages.failureLine, "false") << messages.failure << path;
    cache->Release();
    *resource = nullptr;
    return false;
}

} // namespace Orvane::FwdFX
