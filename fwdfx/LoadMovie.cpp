#include "fwdfx/LoadMovie.h"

#include "Core/System/StringUtils.h"
#include "FXBase/Property/Property.h"
#include "FXBase/Resource/ImportFileDialog.h"
#include "fwdfx/VideoResource.h"
#include "platform/window/MessageBox.h"

namespace Orvane::FwdFX {

namespace {
constexpr const char* kModule = "LoadMovie";
}

std::string GetFileNameFolder(const FXBase::ResourceImporter& importer)
{
    const FXBase::Property* fileName = importer.FindProperty("", "Filename");
    if (!fileName)
        return std::string();
    std::string drive, directory, name, extension;
    Core::SplitPath(fileName->GetValueString(), drive, directory, name, extension);
    return drive + directory;
}

LoadMovie::LoadMovie()
{
    AddPropertyString("", "Filename", "", nullptr);
    AddPropertyInt("", "Resource Offline", "1", nullptr);
    AddPropertyInt("", "Alpha", "1", nullptr);
}

bool LoadMovie::ShowImportDialog(void* ownerWindow, FXBase::Resource* replacing, void* /*dialogService*/)
{
    static constexpr char kFilter[] =
        "Video Files (*.avi;*.mov;*.mp4;*.dxv;*.vxv;*.mkv;*.m4v;*.mpg;*.mpeg;*.webm;*.wmv;*.yuv;*.flv;*.mpe;*.mp2;"
        "*.m2v;*.dv;*.ogv;*.vob;*.3gp;*.3g2)\0"
        "*.avi;*.mov;*.mp4;*.dxv;*.vxv;*.mkv;*.m4v;*.mpg;*.mpeg;*.webm;*.wmv;*.yuv;*.flv;*.mpe;*.mp2;*.m2v;*.dv;*.ogv;"
        "*.vob;*.3gp;*.3g2\0"
        "All Files (*,*)\0*.*\0";
    std::string chosen;
    if (!FXBase::ShowImportFileDialog(this, ownerWindow, replacing, kFilter, "Load Video", chosen))
        return false;
    if (Core::ToLower(Core::GetExtension(chosen)) == ".avi") {
        const int32_t answer = Platform::MessageBox(static_cast<Platform::WindowHandle>(ownerWindow),
                                                    "Use Alpha Channel?", "Use Alpha Channel?", Platform::MB_YESNO);
        if (FXBase::Property* alpha = FindProperty("", "Alpha"))
            alpha->SetValueText(answer == Platform::IDYES ? "1" : "0");
    }
    return true;
}

bool LoadMovie::CreateResource(FXBase::Resource** resource)
{
    return CreateVideoResource(this, kModule, "unable to load video file: ", &m_frameRate, resource);
}

void LoadMovie::GetFiles(std::vector<std::string>& files)
{
    ListFileNameUnlessOffline(files);
}

bool LoadMovie::AcceptsExtension(const std::string& extension)
{
    static const char* const kExtensions[] = {".avi",  ".mov", ".mp4", ".dxv", ".vxv", ".mkv", ".m4v", ".mpg",
                                              ".mpeg", ".webm", ".wmv", ".yuv", ".flv", ".mpe", ".mp2", ".m2v",
                                              ".dv",   ".ogg", ".ogv", ".vob", ".3gp", ".3g2"};
    for (const char* accepted : kExtensions)
        if (Core::StrICmp(extension, accepted) == 0)
            return true;
    return false;
}

std::string LoadMovie::GetFolder()
{
    return GetFileNameFolder(*this);
}

void LoadMovie::GetLoadErrors(std::vector<std::string>& errors)
{
    if (const FXBase::Resource* resource = GetLastResource(); resource && !resource->IsLoaded())
        errors.emplace_back("Failed to load video.");
}

} // namespace Orvane::FwdFX
