#include "FXBase/Resource/BaseLoadObject.h"

#include "Core/System/Log.h"
#include "Core/System/StringUtils.h"
#include "FXBase/Application/Document.h"
#include "FXBase/Property/Property.h"
#include "FXBase/Resource/BaseObjectResource.h"
#include "FXBase/Resource/ObjectImportOptions.h"
#include "resource/BaseObjectLoaderHandler.h"
#include "resource/Object.h"

#include <iterator>

namespace Orvane::FXBase {

namespace {

constexpr const char* kBaseLoadObjectModule = "Resource\\BaseLoadObject";

constexpr ObjectOptionField kObjectFields[] = {
    ObjectOptionField::CompressTextures, ObjectOptionField::RetainVertexData, ObjectOptionField::FlipUVs,
    ObjectOptionField::Triangulate,      ObjectOptionField::SceneScale,       ObjectOptionField::FlipXAxis,
    ObjectOptionField::FlipZAxis,        ObjectOptionField::FixUpRotationKeys, ObjectOptionField::AxisConvert,
    ObjectOptionField::FlattenScene,
};

bool IsAbsolute(const std::string& path)
{
    return (path.size() > 1 && path[1] == ':') || (!path.empty() && (path[0] == '\\' || path[0] == '/'));
}

} // namespace

BaseLoadObject::BaseLoadObject()
{
    AddPropertyString("", "Filename", "", nullptr);
    AddPropertyInt("", "Compress Textures", "0", nullptr);
    AddPropertyInt("", "Retain Vertex Data", "1", nullptr);
    AddPropertyInt("", "Flip UVs", "0", nullptr);
    AddPropertyInt("", "Triangulate", "0", nullptr);
    AddPropertyFloat("", "Scene Scale", "1", nullptr);
    AddPropertyInt("", "Flip X Axis", "0", nullptr);
    AddPropertyInt("", "Flip Z Axis", "0", nullptr);
    AddPropertyInt("", "Fix Up Rotation Keys", "0", nullptr);
    AddPropertyInt("", "Axis Convert", "0", nullptr);
    AddPropertyInt("", "Flatten Scene", "0", nullptr);
}

void BaseLoadObject::ReadOptions()
{
    ReadObjectOptions(*this, m_options, kObjectFields, std::size(kObjectFields));
}

void BaseLoadObject::WriteOptions()
{
    WriteObjectOptions(*this, m_options, kObjectFields, std::size(kObjectFields));
}

bool BaseLoadObject::CreateResource(Resource** resource)
{
    m_loadErrors.clear();
    m_missingFiles.clear();
    const Document* doc = Document::GetCurrent();
    ORV_ASSERT_AT(kBaseLoadObjectModule, 162, doc != 0) << "invalid doc";
    ReadOptions();
    if (!resource)
        return false;
    BaseObjectResource* object = CreateResourceObject();
    *resource = object;
    const Property* fileName = FindProperty("", "Filename");
    const std::string path = fileName ? fileName->GetValueString() : std::string();
    if (path.empty())
        return true;
    const bool loaded = object->Load(path, m_options);
    if (const OrvaneResource::BaseObjectLoaderHandler* handler = object->GetLoaderHandler()) {
        m_loadErrors.insert(m_loadErrors.end(), handler->m_loadMessages.begin(), handler->m_loadMessages.end());
        m_missingFiles.insert(m_missingFiles.end(), handler->m_missingFiles.begin(), handler->m_missingFiles.end());
    }
    if (loaded) {
        SetLastResource(object);
        return true;
    }
    ORV_LOG_AT(2, kBaseLoadObjectModule, 190, "false") << "unable to load Lightwave LWO object: " << path;
    object->Release();
    *resource = nullptr;
    return false;
}

void BaseLoadObject::ListFiles(std::vector<std::string>& files, const std::string& basePath) const
{
    ListFileName(files);
    const auto* object = dynamic_cast<const BaseObjectResource*>(GetLastResource());
    if (!object || !object->GetObject())
        return;
    std::vector<std::string> textures;
    object->GetObject()->GetTextureFiles(textures);
    for (const std::string& texture : textures)
        files.push_back(basePath.empty() || IsAbsolute(texture) ? texture : basePath + "\\" + texture);
}

void BaseLoadObject::GetFiles(std::vector<std::string>& files)
{
    ListFiles(files, std::string());
}

void BaseLoadObject::GetFileList(std::vector<std::string>& files, bool inDocumentFolder)
{
    const Document* doc = Document::GetCurrent();
    ListFiles(files, inDocumentFolder && doc ? doc->GetProjectFolder() : std::string());
}

void BaseLoadObject::GetDocumentFileList(std::vector<std::string>& files)
{
    const Document* doc = Document::GetCurrent();
    ListFiles(files, doc ? doc->GetProjectFolder() : std::string());
}

bool BaseLoadObject::AcceptsExtension(const std::string& extension)
{
    return Core::StrICmp(extension, ".lwo") == 0 || Core::StrICmp(extension, ".obj") == 0 ||
           Core::StrICmp(extension, ".svg") == 0;
}

void BaseLoadObject::GetLoadErrors(std::vector<std::string>& errors)
{
    errors.insert(errors.end(), m_loadErrors.begin(), m_loadErrors.end());
}

void BaseLoadObject::GetLoadMessages(std::vector<std::string>& messages)
{
    messages.insert(messages.end(), m_missingFiles.begin(), m_missingFiles.end());
}

} // namespace Orvane::FXBase
