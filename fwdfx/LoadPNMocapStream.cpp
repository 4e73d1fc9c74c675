#include "fwdfx/LoadPNMocapStream.h"

#include "Core/System/Log.h"
#include "Core/System/StringUtils.h"
#include "FXBase/Application/Document.h"
#include "FXBase/Property/Property.h"
#include "FXBase/Resource/ImportFileDialog.h"
#include "fwdfx/FwdPNMocapStreamResource.h"

namespace Orvane::FwdFX {

namespace {
constexpr const char* kLoadPNMocapStreamModule = "LoadPNMocapStream";
} // namespace

LoadPNMocapStream::LoadPNMocapStream()
{
    AddPropertyString("", "Filename", "", nullptr);
}

bool LoadPNMocapStream::ShowImportDialog(void* ownerWindow, FXBase::Resource* replacing, void* /*dialogService*/)
{
    static constexpr char kFilter[] = "Mocap Stream Files (*.pnmocap)\0*.pnmocap\0All Files (*.*)\0*.*\0";
    std::string chosen;
    return FXBase::ShowImportFileDialog(this, ownerWindow, replacing, kFilter, "Load Mocap Stream", chosen);
}

bool LoadPNMocapStream::CreateResource(FXBase::Resource** resource)
{
    const FXBase::Document* doc = FXBase::Document::GetCurrent();
    ORV_ASSERT(kLoadPNMocapStreamModule, doc != 0) << "invalid doc";
    if (!resource)
        return false;
    auto* stream = new FwdPNMocapStreamResource(this);
    *resource = stream;
    SetLastResource(stream);
    const FXBase::Property* fileName = FindProperty("", "Filename");
    const std::string path = fileName ? fileName->GetValueString() : std::string();
    if (path.empty())
        return true;
    if (!stream->Load(path))
        ORV_WARNING(kLoadPNMocapStreamModule) << "unable to mocap stream: " << path;
    return true;
}

void LoadPNMocapStream::GetFiles(std::vector<std::string>& files)
{
    if (const auto* last = dynamic_cast<const FwdPNMocapStreamResource*>(GetLastResource()))
        ListResourcePath(files, last->GetPath(), false);
}

bool LoadPNMocapStream::AcceptsExtension(const std::string& extension)
{
    return Core::StrICmp(extension, ".pnmocap") == 0;
}

} // namespace Orvane::FwdFX
