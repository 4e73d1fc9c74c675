#include "fwdfx/LoadFwdObject.h"

#include "Core/System/StringUtils.h"
#include "FXBase/Property/Property.h"
#include "FXBase/Resource/ImportDialogService.h"
#include "FXBase/Resource/ImportFileDialog.h"
#include "fwdfx/FwdObjectResource.h"

namespace Orvane::FwdFX {

bool LoadFwdObject::ShowImportDialog(void* ownerWindow, FXBase::Resource* replacing, void* dialogService)
{
    static constexpr char kFilter[] = "3D Object Files (*.lwo;*.obj;*.c4d;*.fbx;*.svg)\0*.lwo;*.obj;*.c4d;*.fbx;*.svg\0"
                                      "All Files (*.*)\0*.*\0";
    std::string chosen;
    if (!FXBase::ShowImportFileDialog(this, ownerWindow, replacing, kFilter, "Load 3D Object", chosen))
        return false;
    return ShowOptionsDialog(dialogService);
}

bool LoadFwdObject::ShowOptionsDialog(void* dialogService)
{
    ReadOptions();
    const FXBase::Property* fileName = FindProperty("", "Filename");
    const std::string extension = Core::GetExtension(fileName ? fileName->GetValueString() : std::string());
    static constexpr const char* kFormats[][2] = {
        {".c4d", "Cinema 4D"}, {".obj", "OBJ"}, {".fbx", "FBX"}, {".lwo", "Lightwave"}, {".svg", "SVG"},
    };
    for (const auto& format : kFormats)
        if (Core::StrICmp(extension, format[0]) == 0)
            GetOptions().m_formatName = format[1];
    int32_t answer = 0;
    if (auto* service = static_cast<FXBase::ImportDialogService*>(dialogService))
        answer = service->ShowImportOptions(this, &GetOptions(), FXBase::ImportDialogService::kObjectOptions);
    WriteOptions();
    return answer == 1;
}

FXBase::BaseObjectResource* LoadFwdObject::CreateResourceObject()
{
    return new FwdObjectResource(this);
}

} // namespace Orvane::FwdFX
