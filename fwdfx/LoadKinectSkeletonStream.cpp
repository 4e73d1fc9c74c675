#include "fwdfx/LoadKinectSkeletonStream.h"

#include "Core/System/Log.h"
#include "Core/System/StringUtils.h"
#include "FXBase/Application/Document.h"
#include "FXBase/Property/Property.h"
#include "FXBase/Resource/ImportFileDialog.h"
#include "fwdfx/FwdKinectStreamResource.h"

namespace Orvane::FwdFX {

namespace {
constexpr const char* kLoadKinectSkeletonStreamModule = "LoadKinectSkeletonStream";
} // namespace

LoadKinectSkeletonStream::LoadKinectSkeletonStream()
{
    AddPropertyString("", "Filename", "", nullptr);
    AddPropertyInt("", "Resource Offline", "1", nullptr);
}

bool LoadKinectSkeletonStream::ShowImportDialog(void* ownerWindow, FXBase::Resource* replacing, void* /*dialogService*/)
{
    static constexpr char kFilter[] = "Kinect Skeleton Stream Files (*.kskel)\0*.kskel\0All Files (*.*)\0*.*\0";
    std::string chosen;
    return FXBase::ShowImportFileDialog(this, ownerWindow, replacing, kFilter, "Load Kinect Skeleton Stream", chosen);
}

bool LoadKinectSkeletonStream::CreateResource(FXBase::Resource** resource)
{
    const FXBase::Document* doc = FXBase::Document::GetCurrent();
    ORV_ASSERT(kLoadKinectSkeletonStreamModule, doc != 0) << "invalid doc";
    if (!resource)
        return false;
    auto* stream = new FwdKinectSkeletonStreamResource(this);
    *resource = stream;
    SetLastResource(stream);
    const FXBase::Property* fileName = FindProperty("", "Filename");
    const std::string path = fileName ? fileName->GetValueString() : std::string();
    if (path.empty())
        return true;
    const bool offline = stream->IsOffline();
    if (!stream->Load(path, offline))
        ORV_WARNING(kLoadKinectSkeletonStreamModule) << "unable to load Kinect Skeleton stream: " << path;
    return true;
}

void LoadKinectSkeletonStream::GetFiles(std::vector<std::string>& files)
{
    if (GetLastResource() && GetLastResource()->IsOffline())
        return;
    if (const auto* last = dynamic_cast<const FwdKinectSkeletonStreamResource*>(GetLastResource()))
        ListResourcePath(files, last->GetPath(), false);
}

bool LoadKinectSkeletonStream::AcceptsExtension(const std::string& extension)
{
    return Core::StrICmp(extension, ".kskel") == 0;
}

} // namespace Orvane::FwdFX
