#include "fwdfx/LoadBVHResource.h"

#include "Core/System/Log.h"
#include "Core/System/StringUtils.h"
#include "FXBase/Application/Document.h"
#include "FXBase/Property/Property.h"
#include "FXBase/Resource/ImportFileDialog.h"
#include "fwdfx/FwdBVHResource.h"

namespace Orvane::FwdFX {

namespace {
constexpr const char* kBVHModule = "LoadBVHResource";
} // namespace

LoadBVHResource::LoadBVHResource()
{
    AddPropertyString("", "Filename", "", nullptr);
}

bool LoadBVHResource::ShowImportDialog(void* ownerWindow, FXBase::Resource* replacing, void* /*dialogService*/)
{
    static constexpr char kFilter[] = "BVH Stream Files (*.bvh)\0*.bvh\0All Files (*.*)\0*.*\0";
    std::string chosen;
    return FXBase::ShowImportFileDialog(this, ownerWindow, replacing, kFilter, "Load Mocap Stream", chosen);
}

bool LoadBVHResource::CreateResource(FXBase::Resource** resource)
{
    const FXBase::Document* doc = FXBase::Document::GetCurrent();
    ORV_ASSERT(kBVHModule, doc != 0) << "invalid doc";
    if (!resource)
        return false;
    auto* motion = new FwdBVHResource(this);
    *resource = motion;
    const FXBase::Property* fileName = FindProperty("", "Filename");
    const std::string path = fileName ? fileName->GetValueString() : std::string();
    if (path.empty())
        return true;
    SetLastResource(motion);
    if (!motion->Load(path))
        ORV_WARNING(kBVHModule) << "unable to mocap stream: " << path;
    return true;
}

void LoadBVHResource::GetFiles(std::vector<std::string>& files)
{
    if (const auto* motion = dynamic_cast<const FwdBVHResource*>(GetLastResource()))
        ListResourcePath(files, motion->GetPath(), false);
}

bool LoadBVHResource::AcceptsExtension(const std::string& extension)
{
    return Core::StrICmp(extension, ".bvh") == 0;
}

} // namespace Orvane::FwdFX
