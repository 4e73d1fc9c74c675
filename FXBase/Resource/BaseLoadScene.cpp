#include "FXBase/Resource/BaseLoadScene.h"

#include "Core/System/Log.h"
#include "Core/System/StringUtils.h"
#include "FXBase/Application/Document.h"
#include "FXBase/Property/Property.h"
#include "FXBase/Resource/BaseSceneResource.h"
#include "FXBase/Resource/ObjectImportOptions.h"
#include "resource/BaseObjectLoaderHandler.h"
#include "resource/LwsParser.h"

#include <iterator>

namespace Orvane::FXBase {

namespace {

constexpr const char* kBaseLoadSceneModule = "Resource\\BaseLoadScene";

constexpr ObjectOptionField kSceneFields[] = {
    ObjectOptionField::CompressTextures, ObjectOptionField::RetainVertexData, ObjectOptionField::FixUpRotationKeys,
    ObjectOptionField::SceneScale,       ObjectOptionField::Triangulate,
};

// Whether a directory has a ".." part, which would lead out of the folder it is put below.
bool LeadsUpward(const std::string& directory)
{
    size_t start = 0;
    while (start <= directory.size()) {
        size_t end = directory.find_first_of("\\/", start);
        if (end == std::string::npos)
            end = directory.size();
        if (directory.compare(start, end - start, "..") == 0 && end - start == 2)
            return true;
        start = end + 1;
    }
    return false;
}

} // namespace

BaseLoadScene::BaseLoadScene()
{
    AddPropertyString("", "Filename", "", nullptr);
    AddPropertyInt("", "Compress Textures", "0", nullptr);
    AddPropertyInt("", "Fix Up Rotation Keys", "0", nullptr);
    AddPropertyInt("", "Retain Vertex Data", "0", nullptr);
    AddPropertyInt("", "Triangulate", "0", nullptr);
    AddPropertyFloat("", "Scene Scale", "1", nullptr);
}

void BaseLoadScene::ReadOptions()
{
    ReadObjectOptions(*this, m_options, kSceneFields, std::size(kSceneFields));
}

void BaseLoadScene::WriteOptions()
{
    WriteObjectOptions(*this, m_options, kSceneFields, std::size(kSceneFields));
}

bool BaseLoadScene::CreateResource(Resource** resource)
{
    const Document* doc = Document::GetCurrent();
    ORV_ASSERT_AT(kBaseLoadSceneModule, 105, doc != 0) << "invalid doc";
    ReadOptions();
    if (!resource)
        return false;
    BaseSceneResource* scene = CreateResourceObject();
    *resource = scene;
    const Property* fileName = FindProperty("", "Filename");
    const std::string path = fileName ? fileName->GetValueString() : std::string();
    if (path.empty())
        return true;
    const bool loaded = scene->Load(path, m_options);
    if (const OrvaneResource::BaseObjectLoaderHandler* handler = scene->GetLoaderHandler()) {
        m_loadErrors.insert(m_loadErrors.end(), handler->m_loadMessages.begin(), handler->m_loadMessages.end());
        m_missingFiles.insert(m_missingFiles.end(), handler->m_missingFiles.begin(), handler->m_missingFiles.end());
    }
    if (loaded) {
        SetLastResource(scene);
        return true;
    }
    ORV_LOG_AT(2, kBaseLoadSceneModule, 134, "false") << "unable to load lightwave scene: " << path;
    scene->Release();
    *resource = nullptr;
    return false;
}

const BaseSceneResource* BaseLoadScene::LoadedScene(int line) const
{
    const auto* scene = dynamic_cast<const BaseSceneResource*>(GetLastResource());
    if (!scene || !scene->GetScene())
        return nullptr;
    ORV_ASSERT_AT(kBaseLoadSceneModule, line, scene->GetScene()->GetFilename() != "")
        << "pLws->GetFilename() != \"\"";
    return scene;
}

void BaseLoadScene::ListFiles(std::vector<std::string>& files, const std::string& basePath, int line) const
{
    const BaseSceneResource* scene = LoadedScene(line);
    if (!scene)
        return;
    files.push_back(scene->GetScene()->GetFilename());
    scene->GetScene()->GetFiles(files, basePath);
}

void BaseLoadScene::GetFiles(std::vector<std::string>& files)
{
    ListFiles(files, std::string(), 166);
}

void BaseLoadScene::GetFileList(std::vector<std::string>& files, bool inDocumentFolder)
{
    const Document* doc = Document::GetCurrent();
    ListFiles(files, inDocumentFolder && doc ? doc->GetProjectFolder() : std::string(), 178);
}

void BaseLoadScene::GetDocumentFileList(std::vector<std::string>& files)
{
    const Document* doc = Document::GetCurrent();
    const std::string projectFolder = doc ? doc->GetProjectFolder() : std::string();
    const BaseSceneResource* scene = LoadedScene(196);
    if (!scene)
        return;
    OrvaneResource::LwsParser* parser = scene->GetScene();
    std::string drive, directory, name, extension;
    Core::SplitPath(parser->GetFilename(), drive, directory, name, extension);
    if (LeadsUpward(directory)) {
        ORV_WARNING(kBaseLoadSceneModule) << "compiled scene not written, its folder leads outside the project: "
                                          << parser->GetFilename();
    } else {
        parser->SaveCompiled(projectFolder + "\\" + directory + name + ".lwc");
        files.push_back(drive + directory + name + ".lwc");
    }
    std::vector<std::string> sceneFiles;
    parser->GetFiles(sceneFiles, projectFolder);
    for (const std::string& file : sceneFiles)
        if (Core::StrICmp(Core::GetExtension(file), ".lwo") != 0)
            files.push_back(file);
}

bool BaseLoadScene::AcceptsExtension(const std::string& extension)
{
    return Core::StrICmp(extension, ".lws") == 0;
}

void BaseLoadScene::GetLoadErrors(std::vector<std::string>& errors)
{
    errors.insert(errors.end(), m_loadErrors.begin(), m_loadErrors.end());
}

void BaseLoadScene::GetLoadMessages(std::vector<std::string>& messages)
{
    messages.insert(messages.end(), m_missingFiles.begin(), m_missingFiles.end());
}

} // namespace Orvane::FXBase
