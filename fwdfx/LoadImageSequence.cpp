#include "fwdfx/LoadImageSequence.h"

#include "Core/System/StringUtils.h"
#include "FXBase/Property/Property.h"
#include "FXBase/Property/PropertyNumber.h"
#include "FXBase/Resource/ImportDialogService.h"
#include "FXBase/Resource/ImportFileDialog.h"
#include "d3d11/VideoReaderServices.h"
#include "fwdfx/LoadMovie.h"
#include "fwdfx/VideoResource.h"

namespace Orvane::FwdFX {

namespace {

constexpr const char* kModule = "LoadImageSequence";

// The extensions whose sequences list their frames (compared as written when listing files,
// lower-cased when choosing).
bool IsFrameListExtension(const std::string& extension)
{
    return extension == ".png" || extension == ".jpg" || extension == ".tga" || extension == ".exr" ||
           extension == ".jpeg";
}

} // namespace

LoadImageSequence::LoadImageSequence()
{
    AddPropertyString("", "Filename", "", nullptr);
    AddPropertyInt("", "Resource Offline", "1", nullptr);
    AddPropertyInt("", "Alpha", "1", nullptr);
}

bool LoadImageSequence::ShowImportDialog(void* ownerWindow, FXBase::Resource* replacing, void* dialogService)
{
    static constexpr char kFilter[] =
        "Image Sequences (*.jpg;*.png;*.tga;*.exr;*.jpeg)\0*.jpg;*.png;*.tga;*.exr;*.jpeg\0All Files (*,*)\0*.*\0";
    std::string chosen;
    if (!FXBase::ShowImportFileDialog(this, ownerWindow, replacing, kFilter, "Load Image Sequence", chosen))
        return false;
    auto* service = static_cast<FXBase::ImportDialogService*>(dialogService);
    if (service && IsFrameListExtension(Core::ToLower(Core::GetExtension(chosen))))
        return service->ShowImportOptions(this, &m_frameRate, FXBase::ImportDialogService::kFrameRateOptions) == 1;
    return true;
}

bool LoadImageSequence::CreateResource(FXBase::Resource** resource)
{
    return CreateVideoResource(this, kModule, "unable to load image sequence file: ", &m_frameRate, resource);
}

void LoadImageSequence::GetFiles(std::vector<std::string>& files)
{
    const FXBase::Property* offline = FindProperty("", "Resource Offline");
    if (offline && offline->GetPropertyType() == FXBase::kPropertyNumber) {
        const auto* number = static_cast<const FXBase::PropertyNumber*>(offline);
        if (number->GetNumChannels() > 0 && number->GetValue(0) > 0.0f)
            return;
    }
    const FXBase::Property* fileName = FindProperty("", "Filename");
    const std::string path = fileName ? fileName->GetValueString() : std::string();
    if (!IsFrameListExtension(Core::GetExtension(path))) {
        ListFileName(files);
        return;
    }
    const auto* video = dynamic_cast<const VideoResource*>(GetLastResource());
    if (const D3D11::BaseImageSequence* sequence = video ? video->GetImageSequence() : nullptr)
        for (const std::string& frame : sequence->GetFrameFiles())
            files.push_back(frame);
}

std::string LoadImageSequence::GetFolder()
{
    return GetFileNameFolder(*this);
}

} // namespace Orvane::FwdFX
