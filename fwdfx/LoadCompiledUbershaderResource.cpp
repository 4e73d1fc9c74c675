#include "fwdfx/LoadCompiledUbershaderResource.h"

#include "Core/System/Log.h"
#include "Core/System/StringUtils.h"
#include "FXBase/Application/Document.h"
#include "FXBase/Property/Property.h"
#include "FXBase/Resource/ImportFileDialog.h"
#include "fwdfx/FwdCompiledUbershaderResource.h"

namespace Orvane::FwdFX {

namespace {
constexpr const char* kLoadCompiledUbershaderResourceModule = "LoadCompiledUbershaderResource";
} // namespace

LoadCompiledUbershaderResource::LoadCompiledUbershaderResource()
{
    AddPropertyString("", "Filename", "", nullptr);
}

bool LoadCompiledUbershaderResource::ShowImportDialog(void* ownerWindow, FXBase::Resource* /*replacing*/,
                                                      void* /*dialogService*/)
{
    static constexpr char kFilter[] = "Compiled Ubershader Files (*.ubc)\0*.ubc\0All Files (*.*)\0*.*\0";
    std::string chosen;
    // The replaced resource's folder is not consulted: only the document's last folder.
    return FXBase::ShowImportFileDialog(this, ownerWindow, nullptr, kFilter, "Load Compiled Ubershader", chosen);
}

bool LoadCompiledUbershaderResource::CreateResource(FXBase::Resource** resource)
{
    const FXBase::Document* doc = FXBase::Document::GetCurrent();
    ORV_ASSERT(kLoadCompiledUbershaderResourceModule, doc != 0) << "invalid doc";
    if (!resource)
        return false;
    auto* compiled = new FwdCompiledUbershaderResource(this);
    *resource = compiled;
    const FXBase::Property* fileName = FindProperty("", "Filename");
    const std::string path = fileName ? fileName->GetValueString() : std::string();
    if (path.empty())
        return true;
    if (compiled->Load(path)) {
        SetLastResource(compiled);
        return true;
    }
    ORV_FAIL(kLoadCompiledUbershaderResourceModule) << "unable to load compiled ubershader data: " << path;
    compiled->Release();
    *resource = nullptr;
    return false;
}

void LoadCompiledUbershaderResource::GetFiles(std::vector<std::string>& files)
{
    if (const auto* compiled = dynamic_cast<const FwdCompiledUbershaderResource*>(GetLastResource()))
        ListResourcePath(files, compiled->GetPath(), true);
}

void LoadCompiledUbershaderResource::GetDocumentFileList(std::vector<std::string>& files) { GetFiles(files); }

bool LoadCompiledUbershaderResource::AcceptsExtension(const std::string& /*extension*/) { return false; }

} // namespace Orvane::FwdFX
