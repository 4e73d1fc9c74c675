#include "fwdfx/LoadFwdFBXResource.h"

#include "FXBase/Property/Property.h"
#include "FXBase/Resource/ImportFileDialog.h"
#include "fwdfx/FwdFBXResource.h"

namespace Orvane::FwdFX {

namespace {
using F = FXBase::ObjectOptionField;
} // namespace

LoadFwdFBXResource::LoadFwdFBXResource()
    : SceneFileResourceImporter({F::CompressTextures, F::RetainVertexData, F::FixUpRotationKeys, F::SceneScale,
                                 F::FlipUVs, F::Triangulate, F::FlipZAxis, F::FlattenScene, F::FlipXAxis,
                                 F::AxisConvert},
                                "FBX", ".fbx", {"LoadFwdFBXResource", 235, 281, "unable to load FBX file: "}, true)
{
    AddPropertyString("", "Filename", "", nullptr);
    AddPropertyString("", "ResolveFilenameList", "", nullptr);
    AddPropertyInt("", "Compress Textures", "0", nullptr);
    AddPropertyInt("", "Fix Up Rotation Keys", "0", nullptr);
    AddPropertyInt("", "Retain Vertex Data", "0", nullptr);
    AddPropertyInt("", "Flip UVs", "0", nullptr);
    AddPropertyInt("", "Triangulate", "0", nullptr);
    AddPropertyFloat("", "Scene Scale", "1", nullptr);
    AddPropertyInt("", "Axis Convert", "0", nullptr);
    AddPropertyInt("", "Flip X Axis", "0", nullptr);
    AddPropertyInt("", "Flip Z Axis", "0", nullptr);
    AddPropertyInt("", "Flatten Scene", "0", nullptr);
}

bool LoadFwdFBXResource::ShowImportDialog(void* ownerWindow, FXBase::Resource* replacing, void* dialogService)
{
    static constexpr char kFilter[] = ".FBX Files (*.fbx)\0*.fbx\0All Files (*.*)\0*.*\0";
    std::string chosen;
    if (!FXBase::ShowImportFileDialog(this, ownerWindow, replacing, kFilter, "Load FBX File", chosen))
        return false;
    if (!replacing)
        if (FXBase::Property* axisConvert = FindProperty("", "Axis Convert"))
            axisConvert->SetValueString("1");
    return ShowOptionsDialog(dialogService);
}

void LoadFwdFBXResource::PrepareOptionsDialog() { GetOptions().m_axisConvert = 1; }

FwdSceneFileResource* LoadFwdFBXResource::CreateSceneResource() { return new FwdFBXResource(this); }

bool LoadFwdFBXResource::LoadSceneResource(FwdSceneFileResource& resource, const std::string& path, bool)
{
    return static_cast<FwdFBXResource&>(resource).Load(path, &GetOptions(), true);
}

} // namespace Orvane::FwdFX
