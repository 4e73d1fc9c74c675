#include "fwdfx/LoadFwdC4DResource.h"

#include "fwdfx/FwdC4DResource.h"

namespace Orvane::FwdFX {

namespace {
using F = FXBase::ObjectOptionField;
} // namespace

LoadFwdC4DResource::LoadFwdC4DResource()
    : SceneFileResourceImporter({F::CompressTextures, F::RetainVertexData, F::FixUpRotationKeys, F::SceneScale,
                                 F::FlipUVs, F::Triangulate, F::FlipZAxis, F::FlattenScene},
                                "Cinema 4D", ".c4d", {"LoadFwdC4DResource", 207, 254, "unable to load c4d file: "},
                                true)
{
    AddPropertyString("", "Filename", "", nullptr);
    AddPropertyString("", "ResolveFilenameList", "", nullptr);
    AddPropertyInt("", "Compress Textures", "0", nullptr);
    AddPropertyInt("", "Fix Up Rotation Keys", "0", nullptr);
    AddPropertyInt("", "Retain Vertex Data", "0", nullptr);
    AddPropertyInt("", "Triangulate", "0", nullptr);
    AddPropertyInt("", "Flip UVs", "0", nullptr);
    AddPropertyFloat("", "Scene Scale", "0.01", nullptr);
    AddPropertyInt("", "Flip Z Axis", "0", nullptr);
    AddPropertyInt("", "Flatten Scene", "0", nullptr);
}

bool LoadFwdC4DResource::ShowImportDialog(void* ownerWindow, FXBase::Resource* replacing, void* dialogService)
{
    static constexpr char kFilter[] = ".Cinema 4D Files (*.c4d)\0*.c4d\0All Files (*.*)\0*.*\0";
    return ShowSceneFileDialog(ownerWindow, replacing, dialogService, kFilter, "Load .c4d File");
}

FwdSceneFileResource* LoadFwdC4DResource::CreateSceneResource() { return new FwdC4DResource(this); }

bool LoadFwdC4DResource::LoadSceneResource(FwdSceneFileResource& resource, const std::string& path, bool)
{
    return static_cast<FwdC4DResource&>(resource).Load(path, &GetOptions(), true);
}

} // namespace Orvane::FwdFX
