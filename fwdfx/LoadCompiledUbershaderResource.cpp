#include "fwdfx/LoadCompiledUbershaderResource.h"

#include "Core/System/Log.h"
#include "Core/System/StringUtils.h"
#include "FXBase/Property/Property.h"
#include "fwdfx/FwdCompiledUbershaderResource.h"

namespace Orvane::FwdFX {

LoadCompiledUbershaderResource::LoadCompiledUbershaderResource()
{
    AddPropertyString("", "Filename", "", nullptr);
}

bool LoadCompiledUbershaderResource::CreateResource(FXBase::Resource** resource)
{
    if (!resource)
        return false;
    *resource = nullptr;
    const FXBase::Property* fileName = FindProperty("", "Filename");
    const std::string path = fileName ? fileName->GetValueString() : std::string();
    auto* compiled = new FwdCompiledUbershaderResource(this);
    if (!compiled->Load(path)) {
        ORV_WARNING("LoadCompiledUbershaderResource") << "unable to load compiled ubershader: " << path;
        compiled->Release();
        return false;
    }
    SetLastResource(compiled);
    *resource = compiled;
    return true;
}

void LoadCompiledUbershaderResource::GetFiles(std::vector<std::string>& files)
{
    if (const auto* compiled = dynamic_cast<const FwdCompiledUbershaderResource*>(GetLastResource()))
        ListResourcePath(files, compiled->GetPath(), true);
}

bool LoadCompiledUbershaderResource::AcceptsExtension(const std::string& extension)
{
    return Core::StrICmp(extension, ".ubc") == 0;
}

} // namespace Orvane::FwdFX
