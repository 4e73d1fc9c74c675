#include "resource/LwsParser.h"

#include "Core/System/Log.h"
#include "resource/BaseObjectLoaderHandler.h"
#include "resource/Object.h"
#include "scenegraph/BaseNode.h"

#include <cstdio>

namespace Orvane::OrvaneResource {

LwsParser::~LwsParser()
{
    ORV_ASSERT("LwsParser", m_sceneNodes.size() == 0) << "m_sceneNodes.size() == 0";
    ORV_ASSERT("LwsParser", m_sceneObjects.size() == 0) << "m_sceneObjects.size() == 0";
    for (Scenegraph::BaseNode* node : m_sceneNodes)
        delete node;
}

bool LwsParser::Load(const std::string& path, BaseObjectLoaderHandler*)
{
    m_fileName = path;
    ORV_WARNING("LwsParser") << "unable to load LightWave scene, no scene reader: " << path;
    return false;
}

bool LwsParser::SaveCompiled(const std::string&) { return false; }

bool LwsParser::AddSceneObject(const std::string& path, BaseObjectLoaderHandler* handler)
{
    Object** entry = handler ? handler->LoadObject(path, nullptr, false) : nullptr;
    if (!entry || !*entry) {
        if (handler) {
            if (entry)
                handler->ReleaseObject(entry);
            char message[4096];
            std::snprintf(message, sizeof message,
                          "Error: while loading scene %s:\n\tunable to find object filename %s - failed to locate and "
                          "resolve filename\n",
                          m_fileName.c_str(), path.c_str());
            handler->m_loadMessages.emplace_back(message);
            handler->m_missingFiles.push_back(path);
        }
        return false;
    }
    m_sceneObjects.push_back({path, entry});
    return true;
}

bool LwsParser::AddMDDFile(const std::string& path, BaseObjectLoaderHandler* handler)
{
    MDDFileEntry* entry = handler ? handler->LoadMDDFile(path) : nullptr;
    if (!entry)
        return false;
    m_mddFiles.push_back({path, entry});
    return true;
}

void LwsParser::AddSceneNode(Scenegraph::BaseNode* node)
{
    if (node)
        m_sceneNodes.push_back(node);
}

void LwsParser::ReleaseContents(BaseObjectLoaderHandler* handler)
{
    for (Scenegraph::BaseNode* node : m_sceneNodes)
        delete node;
    m_sceneNodes.clear();
    if (handler) {
        for (const SceneObject& object : m_sceneObjects)
            handler->ReleaseObject(object.m_entry);
        for (const SceneCache& cache : m_mddFiles)
            handler->ReleaseMDDFile(cache.m_entry);
    }
    m_sceneObjects.clear();
    m_mddFiles.clear();
}

void LwsParser::GetFiles(std::vector<std::string>& list, const std::string&) const
{
    for (const SceneObject& object : m_sceneObjects) {
        list.push_back(object.m_fileName);
        if (object.m_entry && *object.m_entry)
            (*object.m_entry)->GetTextureFiles(list);
    }
    for (const SceneCache& cache : m_mddFiles)
        list.push_back(cache.m_fileName);
}

void LwsParser::GetObjectFiles(std::vector<std::string>& list) const
{
    for (const SceneObject& object : m_sceneObjects)
        list.push_back(object.m_fileName);
}

void LwsParser::GetObjectTextureFiles(std::vector<std::string>& list) const
{
    for (const SceneObject& object : m_sceneObjects)
        if (object.m_entry && *object.m_entry)
            (*object.m_entry)->GetTextureFiles(list);
}

} // namespace Orvane::OrvaneResource
