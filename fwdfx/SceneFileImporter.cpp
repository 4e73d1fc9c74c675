#include "fwdfx/SceneFileImporter.h"

#include "FXBase/Property/Property.h"
#include "FXBase/Resource/ImportDialogService.h"
#include "resource/BaseObjectLoaderHandler.h"

#include <cstdlib>

namespace Orvane::FwdFX {

SceneFileImporter::SceneFileImporter(std::vector<FXBase::ObjectOptionField> fields, std::string formatName)
    : m_fields(std::move(fields)), m_formatName(std::move(formatName))
{
}

void SceneFileImporter::ReadOptions()
{
    FXBase::ReadObjectOptions(*this, m_options, m_fields.data(), m_fields.size());
}

void SceneFileImporter::WriteOptions()
{
    FXBase::WriteObjectOptions(*this, m_options, m_fields.data(), m_fields.size());
}

bool SceneFileImporter::ShowOptionsDialog(void* dialogService)
{
    ReadOptions();
    m_options.m_formatName = m_formatName;
    PrepareOptionsDialog();
    int32_t answer = 0;
    if (auto* service = static_cast<FXBase::ImportDialogService*>(dialogService))
        answer = service->ShowImportOptions(this, &m_options, FXBase::ImportDialogService::kObjectOptions);
    WriteOptions();
    return answer == 1;
}

void SceneFileImporter::GetLoadErrors(std::vector<std::string>& errors)
{
    errors.insert(errors.end(), m_loadErrors.begin(), m_loadErrors.end());
}

void SceneFileImporter::GetLoadMessages(std::vector<std::string>& messages)
{
    messages.insert(messages.end(), m_missingFiles.begin(), m_missingFiles.end());
}

void SceneFileImporter::CollectHandlerMessages(const OrvaneResource::BaseObjectLoaderHandler* handler)
{
    if (!handler)
        return;
    m_loadErrors.insert(m_loadErrors.end(), handler->m_loadMessages.begin(), handler->m_loadMessages.end());
    m_missingFiles.insert(m_missingFiles.end(), handler->m_missingFiles.begin(), handler->m_missingFiles.end());
}

std::string SceneFileImporter::GetFileNameProperty() const
{
    const FXBase::Property* fileName = FindProperty("", "Filename");
    return fileName ? fileName->GetValueString() : std::string();
}

bool SceneFileImporter::ReadOfflineProperty() const
{
    const FXBase::Property* offline = FindProperty("", "Resource Offline");
    return offline && std::atoi(offline->GetValueString().c_str()) != 0;
}

} // namespace Orvane::FwdFX
