#include "fwdfx/LoadFwdScene.h"

#include "FXBase/Resource/ImportDialogService.h"
#include "FXBase/Resource/ImportFileDialog.h"
#include "fwdfx/FwdSceneResource.h"

namespace Orvane::FwdFX {

bool LoadFwdScene::ShowImportDialog(void* ownerWindow, FXBase::Resource* replacing, void* dialogService)
{
    static constexpr char kFilter[] = "Lightwave Scene Files (*.lws)\0*.lws\0All Files (*.*)\0*.*\0";
    std::string chosen;
    if (!FXBase::ShowImportFileDialog(this, ownerWindow, replacing, kFilter, "Load Lightwave Scene", chosen))
        return false;
    return ShowOptionsDialog(dialogService);
}

bool LoadFwdScene::ShowOptionsDialog(void* dialogService)
{
    ReadOptions();
    GetOptions().m_formatName = "Lightwave Scene";
    int32_t answer = 0;
    if (auto* service = static_cast<FXBase::ImportDialogService*>(dialogService))
        answer = service->ShowImportOptions(this, &GetOptions(), FXBase::ImportDialogService::kObjectOptions);
    WriteOptions();
    return answer == 1;
}

FXBase::BaseSceneResource* LoadFwdScene::CreateResourceObject()
{
    return new FwdSceneResource(this);
}

} // namespace Orvane::FwdFX
