#include "fwdfx/LoadFwdBakedCloneStream.h"

#include "Core/System/Log.h"
#include "Core/System/StringUtils.h"
#include "FXBase/Application/Document.h"
#include "FXBase/Property/Property.h"
#include "FXBase/Resource/ImportFileDialog.h"
#include "fwdfx/FwdBakedCloneStreamResource.h"

namespace Orvane::FwdFX {

namespace {
constexpr const char* kLoadFwdBakedCloneStreamModule = "LoadFwdBakedCloneStream";
} // namespace

LoadFwdBakedCloneStream::LoadFwdBakedCloneStream() { AddPropertyString("", "Filename", "", nullptr); }

bool LoadFwdBakedCloneStream::ShowImportDialog(void* ownerWindow, FXBase::Resource* replacing,
                                               void* /*dialogService*/)
{
    static constexpr char kFilter[] = "Clone Caches (*.ccache)\0*.ccache\0All Files (*.*)\0*.*\0";
    std::string chosen;
    return FXBase::ShowImportFileDialog(this, ownerWindow, replacing, kFilter, "Load Clone Cache", chosen);
}

bool LoadFwdBakedCloneStream::CreateResource(FXBase::Resource** resource)
{
    const FXBase::Document* doc = FXBase::Document::GetCurrent();
    ORV_ASSERT_AT(kLoadFwdBakedCloneStreamModule, 89, doc != 0) << "invalid doc";
    if (!resource)
        return false;
    *resource = nullptr;
    const FXBase::Property* fileName = FindProperty("", "Filename");
    const std::string path = fileName ? fileName->GetValueString() : std::string();
    if (!path.empty()) {
        auto* clones = new FwdBakedCloneStreamResource(this);
        *resource = clones;
        if (!clones->Load(path)) {
            ORV_LOG_AT(2, kLoadFwdBakedCloneStreamModule, 104, "false") << "unable to load clone cache: " << path;
            clones->Release();
            *resource = nullptr;
        }
        SetLastResource(*resource);
    }
    return true;
}

void LoadFwdBakedCloneStream::GetFiles(std::vector<std::string>& files) { ListFileName(files); }

bool LoadFwdBakedCloneStream::AcceptsExtension(const std::string& extension)
{
    return Core::StrICmp(extension, ".ccache") == 0;
}

} // namespace Orvane::FwdFX
