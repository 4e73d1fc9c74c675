#include "FXBase/Resource/LoadArtnetRecording.h"

#include "Core/System/Log.h"
#include "Core/System/StringUtils.h"
#include "FXBase/Application/Document.h"
#include "FXBase/Property/Property.h"
#include "FXBase/Resource/ArtnetRecordingResource.h"
#include "FXBase/Resource/ImportFileDialog.h"

namespace Orvane::FXBase {

namespace {
constexpr const char* kModule = "Resource\\LoadArtnetRecording";
}

LoadArtnetRecording::LoadArtnetRecording()
{
    AddPropertyString("", "Filename", "", nullptr);
}

LoadArtnetRecording::~LoadArtnetRecording() = default;

bool LoadArtnetRecording::ShowImportDialog(void* ownerWindow, Resource* replacing, void* /*dialogService*/)
{
    static constexpr char kFilter[] = "Artnet Recording Files (*.artnet)\0*.artnet\0All Files (*,*)\0*.*\0";
    std::string chosen;
    return ShowImportFileDialog(this, ownerWindow, replacing, kFilter, "Load Artnet Recording", chosen);
}

bool LoadArtnetRecording::CreateResource(Resource** resource)
{
    ORV_ASSERT(kModule, Document::GetCurrent() != 0) << "invalid doc";
    if (!resource)
        return false;
    auto* recording = new ArtnetRecordingResource(this);
    *resource = recording;
    SetLastResource(recording);

    const Property* fileName = FindProperty("", "Filename");
    const std::string path = fileName ? fileName->GetValueString() : std::string();
    if (!path.empty() && !recording->Load(path))
        ORV_LOG(1, kModule) << "unable to load Artnet recording: " << path;
    return true;
}

void LoadArtnetRecording::GetFiles(std::vector<std::string>& files)
{
    ListFileName(files);
}

bool LoadArtnetRecording::AcceptsExtension(const std::string& extension)
{
    return Core::StrICmp(extension, ".artnet") == 0;
}

} // namespace Orvane::FXBase
