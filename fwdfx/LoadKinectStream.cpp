#include "fwdfx/LoadKinectStream.h"

#include "Core/System/Log.h"
#include "Core/System/StringUtils.h"
#include "FXBase/Application/Document.h"
#include "FXBase/Property/Property.h"
#include "FXBase/Resource/ImportFileDialog.h"
#include "fwdfx/FwdKinectStreamResource.h"

namespace Orvane::FwdFX {

namespace {
constexpr const char* kLoadKinectStreamModule = "LoadKinectStream";
} // namespace

LoadKinectStream::LoadKinectStream()
{
    AddPropertyString("", "Filename", "", nullptr);
    AddPropertyInt("", "Resource Offline", "1", nullptr);
}

bool LoadKinectStream::ShowImportDialog(void* ownerWindow, FXBase::Resource* replacing, void* /*dialogService*/)
{
    static constexpr char kFilter[] = "Kinect Stream Files (*.kinect)\0*.kinect\0All Files (*.*)\0*.*\0";
    std::string chosen;
    return FXBase::ShowImportFileDialog(this, ownerWindow, replacing, kFilter, "Load Kinect Stream", chosen);
}

bool LoadKinectStream::CreateResource(FXBase::Resource** resource)
{
    const FXBase::Document* doc = FXBase::Document::GetCurrent();
    ORV_ASSERT(kLoadKinectStreamModule, doc != 0) << "invalid doc";
    if (!resource)
        return false;
    auto* stream = new FwdKinectStreamResource(this);
    *resource = stream;
    SetLastResource(stream);
    const FXBase::Property* fileName = FindProperty("", "Filename");
    const std::string path = fileName ? fileName->GetValueString() : std::string();
    if (path.empty())
        return true;
    const bool offline = stream->IsOffline();
    if (!stream->Load(path, offline))
        ORV_WARNING(kLoadKinectStreamModule) << "unable to load Kinect stream: " << path;
    return true;
}

void LoadKinectStream::GetFiles(std::vector<std::string>& files)
{
    if (GetLastResource() && GetLastResource()->IsOffline())
        return;
    if (const auto* last = dynamic_cast<const FwdKinectStreamResource*>(GetLastResource()))
        ListResourcePath(files, last->GetPath(), false);
}

bool LoadKinectStream::AcceptsExtension(const std::string& extension)
{
    return Core::StrICmp(extension, ".kinect") == 0;
}

} // namespace Orvane::FwdFX
