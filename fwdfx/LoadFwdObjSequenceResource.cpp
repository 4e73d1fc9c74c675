#include "fwdfx/LoadFwdObjSequenceResource.h"

#include "Core/System/Log.h"
#include "Core/System/StringUtils.h"
#include "FXBase/Application/Document.h"
#include "FXBase/Property/Property.h"
#include "FXBase/Resource/ImportFileDialog.h"
#include "fwdfx/FwdObjSequenceResource.h"
#include "resource/OBJSequenceFile.h"

#include <cstdlib>

namespace Orvane::FwdFX {

namespace {

constexpr const char* kModule = "LoadFwdObjSequenceResource";
using F = FXBase::ObjectOptionField;

} // namespace

LoadFwdObjSequenceResource::LoadFwdObjSequenceResource()
    : SceneFileImporter({F::CompressTextures, F::RetainVertexData, F::FixUpRotationKeys, F::SceneScale, F::FlipUVs,
                         F::Triangulate, F::FlipZAxis, F::FlattenScene, F::FlipXAxis},
                        "OBJ Sequence")
{
    AddPropertyString("", "Filename", "", nullptr);
    AddPropertyInt("", "Resource Offline", "0", nullptr);
    AddPropertyInt("", "Compress Textures", "0", nullptr);
    AddPropertyInt("", "Fix Up Rotation Keys", "0", nullptr);
    AddPropertyInt("", "Retain Vertex Data", "0", nullptr);
    AddPropertyInt("", "Flip UVs", "0", nullptr);
    AddPropertyInt("", "Triangulate", "1", nullptr);
    AddPropertyFloat("", "Scene Scale", "1", nullptr);
    AddPropertyInt("", "Flip X Axis", "0", nullptr);
    AddPropertyInt("", "Flip Z Axis", "1", nullptr);
    AddPropertyInt("", "Flatten Scene", "0", nullptr);
}

bool LoadFwdObjSequenceResource::ShowImportDialog(void* ownerWindow, FXBase::Resource* replacing, void* dialogService)
{
    static constexpr char kFilter[] = "Wavefront .obj Files (*.obj)\0*.obj\0All Files (*.*)\0*.*\0";
    std::string chosen;
    if (!FXBase::ShowImportFileDialog(this, ownerWindow, replacing, kFilter, "Load Wavefront Obj File", chosen))
        return false;
    return ShowOptionsDialog(dialogService);
}

bool LoadFwdObjSequenceResource::CreateResource(FXBase::Resource** resource)
{
    const FXBase::Document* doc = FXBase::Document::GetCurrent();
    ORV_ASSERT_AT(kModule, 211, doc != 0) << "invalid doc";
    ReadOptions();
    const bool offline = ReadOfflineProperty();
    if (!resource)
        return false;
    auto* sequence = new FwdObjSequenceResource(this);
    *resource = sequence;
    const std::string path = GetFileNameProperty();
    if (path.empty())
        return true;
    const bool loaded = sequence->Load(path, &GetOptions(), offline, true);
    CollectHandlerMessages(sequence->GetLoaderHandler());
    if (loaded) {
        SetLastResource(sequence);
        return true;
    }
    ORV_LOG_AT(2, kModule, 248, "false") << "unable to load OBJ sequence: " << path;
    sequence->Release();
    *resource = nullptr;
    return false;
}

void LoadFwdObjSequenceResource::GetFiles(std::vector<std::string>& files)
{
    const FXBase::Property* offline = FindProperty("", "Resource Offline");
    if (offline && std::atoi(offline->GetValueString().c_str()) > 0)
        return;
    ListFileName(files);
    const auto* sequence = dynamic_cast<const FwdObjSequenceResource*>(GetLastResource());
    if (sequence && sequence->GetSequence())
        sequence->GetSequence()->GetFiles(files, std::string());
}

bool LoadFwdObjSequenceResource::AcceptsExtension(const std::string& extension)
{
    return Core::StrICmp(extension, ".obj") == 0;
}

} // namespace Orvane::FwdFX
