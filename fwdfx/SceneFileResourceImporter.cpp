#include "fwdfx/SceneFileResourceImporter.h"

#include "Core/System/Log.h"
#include "Core/System/StringUtils.h"
#include "Core/System/Tokenizer.h"
#include "FXBase/Application/Document.h"
#include "FXBase/Property/Property.h"
#include "FXBase/Resource/ImportFileDialog.h"
#include "fwdfx/FwdSceneFileResource.h"
#include "resource/SceneFile.h"

#include <cstdlib>

namespace Orvane::FwdFX {

SceneFileResourceImporter::SceneFileResourceImporter(std::vector<FXBase::ObjectOptionField> fields,
                                                     std::string formatName, std::string extension,
                                                     const LogTexts& texts, bool usesReplacementFiles)
    : SceneFileImporter(std::move(fields), std::move(formatName)),
      m_extension(std::move(extension)),
      m_texts(texts),
      m_usesReplacementFiles(usesReplacementFiles)
{
}

bool SceneFileResourceImporter::ShowSceneFileDialog(void* ownerWindow, FXBase::Resource* replacing,
                                                    void* dialogService, const char* filter, const char* title)
{
    std::string chosen;
    if (!FXBase::ShowImportFileDialog(this, ownerWindow, replacing, filter, title, chosen))
        return false;
    return ShowOptionsDialog(dialogService);
}

void SceneFileResourceImporter::ReadReplacementFiles()
{
    std::vector<std::string>& replacements = GetOptions().m_replacementFiles;
    replacements.clear();
    const FXBase::Property* list = FindProperty("", "ResolveFilenameList");
    Core::Tokenizer tokens(list ? list->GetValueString() : std::string(), ";");
    std::string piece;
    while (tokens.Next(piece)) {
        if (piece[0] == ' ')
            piece.erase(0, 1);
        replacements.push_back(piece);
    }
}

bool SceneFileResourceImporter::CreateResource(FXBase::Resource** resource)
{
    const FXBase::Document* doc = FXBase::Document::GetCurrent();
    ORV_ASSERT_AT(m_texts.m_module, m_texts.m_missingDocumentLine, doc != 0) << "invalid doc";
    ReadOptions();
    const bool offline = ReadOfflineProperty();
    if (!resource)
        return false;
    FwdSceneFileResource* scene = CreateSceneResource();
    *resource = scene;
    const std::string path = GetFileNameProperty();
    if (path.empty())
        return true;
    if (m_usesReplacementFiles)
        ReadReplacementFiles();
    const bool loaded = LoadSceneResource(*scene, path, offline);
    CollectHandlerMessages(scene->GetLoaderHandler());
    if (loaded) {
        SetLastResource(scene);
        OnSceneLoaded(*scene);
        return true;
    }
    ORV_LOG_AT(2, m_texts.m_module, m_texts.m_failureLine, "false") << m_texts.m_failurePrefix << path;
    scene->Release();
    *resource = nullptr;
    return false;
}

void SceneFileResourceImporter::GetFiles(std::vector<std::string>& files)
{
    const FXBase::Property* offline = FindProperty("", "Resource Offline");
    if (offline && std::atoi(offline->GetValueString().c_str()) > 0)
        return;
    ListFileName(files);
    const auto* scene = dynamic_cast<const FwdSceneFileResource*>(GetLastResource());
    if (scene && scene->GetSceneFile())
        scene->GetSceneFile()->GetTextureFiles(files, std::string());
}

bool SceneFileResourceImporter::AcceptsExtension(const std::string& extension)
{
    return Core::StrICmp(extension, m_extension) == 0;
}

} // namespace Orvane::FwdFX
