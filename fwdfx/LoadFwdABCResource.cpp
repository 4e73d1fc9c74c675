#include "fwdfx/LoadFwdABCResource.h"

#include "fwdfx/FwdABCResource.h"
#include "resource/ABCFile.h"

namespace Orvane::FwdFX {

namespace {
using F = FXBase::ObjectOptionField;
} // namespace

LoadFwdABCResource::LoadFwdABCResource()
    : SceneFileResourceImporter({F::CompressTextures, F::RetainVertexData, F::FixUpRotationKeys, F::SceneScale,
                                 F::FlipUVs, F::Triangulate, F::FlipZAxis, F::FlattenScene, F::FlipXAxis},
                                "Alembic", ".ABC", {"LoadFwdABCResource", 211, 248, "unable to load ABC file: "},
                                false)
{
    AddPropertyString("", "Filename", "", nullptr);
    AddPropertyInt("", "Resource Offline", "0", nullptr);
    AddPropertyInt("", "Compress Textures", "0", nullptr);
    AddPropertyInt("", "Fix Up Rotation Keys", "0", nullptr);
    AddPropertyInt("", "Retain Vertex Data", "0", nullptr);
    AddPropertyInt("", "Flip UVs", "0", nullptr);
    AddPropertyInt("", "Triangulate", "0", nullptr);
    AddPropertyFloat("", "Scene Scale", "1", nullptr);
    AddPropertyInt("", "Flip X Axis", "0", nullptr);
    AddPropertyInt("", "Flip Z Axis", "0", nullptr);
    AddPropertyInt("", "Flatten Scene", "0", nullptr);
}

bool LoadFwdABCResource::ShowImportDialog(void* ownerWindow, FXBase::Resource* replacing, void* dialogService)
{
    static constexpr char kFilter[] = ".ABC Files (*.ABC)\0*.ABC\0All Files (*.*)\0*.*\0";
    return ShowSceneFileDialog(ownerWindow, replacing, dialogService, kFilter, "Load ABC File");
}

FwdSceneFileResource* LoadFwdABCResource::CreateSceneResource() { return new FwdABCResource(this); }

bool LoadFwdABCResource::LoadSceneResource(FwdSceneFileResource& resource, const std::string& path, bool offline)
{
    return static_cast<FwdABCResource&>(resource).Load(path, &GetOptions(), offline, true);
}

void LoadFwdABCResource::OnSceneLoaded(FwdSceneFileResource& resource)
{
    const OrvaneResource::ABCFile* scene = static_cast<FwdABCResource&>(resource).GetScene();
    if (scene && scene->m_fileSize > kLargestProjectFile)
        resource.SetOffline(true);
}

} // namespace Orvane::FwdFX
